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
        mDataMSB = kAbsent;
        mDataLSB = kAbsent;
        mChannel = channel;
    }
    switch (controller)
    {
    case 101:
    case 99:
        mNumberMSB = value;
        mIsNRPN = controller == 99;
        mDataMSB = kAbsent;
        mDataLSB = kAbsent;
        return false;
    case 100:
    case 98:
        mNumberLSB = value;
        mIsNRPN = controller == 98;
        mDataMSB = kAbsent;
        mDataLSB = kAbsent;
        return false;
    case 6:
        mDataMSB = value;
        return NumberComplete() && mDataLSB < 128 && value < 128;
    default: // 38
        mDataLSB = value;
        return NumberComplete() && value < 128 && mDataMSB < 128;
    }
}

MidiRPN::Message MidiRPN::GetMessage() const
{
    return Message{static_cast<uint16_t>(mNumberMSB * 128 + mNumberLSB),
                   static_cast<uint16_t>(mDataMSB * 128 + mDataLSB), mChannel, mIsNRPN};
}

void MidiRPN::Clear()
{
    mNumberMSB = kAbsent;
    mNumberLSB = kAbsent;
    mDataMSB = kAbsent;
    mDataLSB = kAbsent;
    mIsNRPN = false;
}

float MidiRPN::SignedValue(uint16_t data)
{
    const float scaled = static_cast<float>(data) / 8192.0f;
    return data >= 8192 ? scaled - 2.0f : scaled;
}

} // namespace Velkaro::WrapperLib
