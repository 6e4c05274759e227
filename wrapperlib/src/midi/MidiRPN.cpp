/*
 * Collects a parameter number and its data from single controller bytes, answering true from
 * ProcessCC once all four parts are present. A new number byte discards the data, so old data
 * never completes a new number.
 */
#include "wrapperlib/src/midi/MidiRPN.h"

namespace Velkaro::WrapperLib
{

bool MidiRPN::ProcessCC(int32_t controller, uint8_t value, int32_t channel)
{
    switch (controller)
    {
    case 101:
    case 100:
    case 99:
    case 98:
    case 6:
    case 38:
        break;
    default:
        return false;
    }
    if (channel != mChannel)
    {
        mDataMsb = kAbsent;
        mDataLsb = kAbsent;
        mChannel = channel;
    }
    switch (controller)
    {
    case 101:
    case 99:
        mParamMsb = value;
        mIsNrpn = controller == 99;
        mDataMsb = kAbsent;
        mDataLsb = kAbsent;
        return false;
    case 100:
    case 98:
        mParamLsb = value;
        mIsNrpn = controller == 98;
        mDataMsb = kAbsent;
        mDataLsb = kAbsent;
        return false;
    // The data bytes may come in either order: 6 then 38 completes on 38, and 38 then 6 completes
    // on 6.
    case 6:
        mDataMsb = value;
        return NumberComplete() && mDataLsb < 128 && value < 128;
    default: // 38
        mDataLsb = value;
        return NumberComplete() && value < 128 && mDataMsb < 128;
    }
}

MidiRPN::RpnMessage MidiRPN::GetMessage() const
{
    return RpnMessage{static_cast<uint16_t>(mParamMsb * 128 + mParamLsb),
                      static_cast<uint16_t>(mDataMsb * 128 + mDataLsb), mChannel, mIsNrpn};
}

void MidiRPN::Clear()
{
    mParamMsb = kAbsent;
    mParamLsb = kAbsent;
    mDataMsb = kAbsent;
    mDataLsb = kAbsent;
    mIsNrpn = false;
}

// Upper-half values wrap to negative: 4096 gives 0.5, 8192 gives 1 - 2 = -1, and 12288 gives 1.5 -
// 2 = -0.5.
float MidiRPN::SignedValue(uint16_t data)
{
    const float scaled = static_cast<float>(data) / 8192.0f;
    return data >= 8192 ? scaled - 2.0f : scaled;
}

} // namespace Velkaro::WrapperLib
