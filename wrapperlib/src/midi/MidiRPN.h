#pragma once

#include <cstdint>

namespace Velkaro::WrapperLib
{

// Assembles RPN and NRPN messages from the controller bytes that arrive one
// by one (numbers on 101/100 or 99/98, data on 6 and 38). A byte value of
// 255 marks a part not received yet.
class MidiRPN
{
public:
    static constexpr uint8_t kAbsent = 255;

    // A complete message: the 14-bit number and data, the channel and
    // whether the number is non-registered.
    struct RpnMessage
    {
        uint16_t mNumber; // parameter number, MSB x 128 + LSB
        uint16_t mValue;  // data entry, MSB x 128 + LSB
        int32_t mChannel;
        bool mIsNrpn;
    };

    // Feeds one controller byte; true when it completes a message (read it
    // with GetMessage). Other controllers answer false and change nothing.
    bool ProcessCC(int32_t controller, uint8_t value, int32_t channel);

    RpnMessage GetMessage() const;

    // After a message was applied: number and data forgotten, back to RPN.
    void Clear();

    // The 14-bit data read as signed: 0..8191 -> 0..<1, 8192.. -> -1..<0.
    static float SignedValue(uint16_t data);

    uint8_t GetNumberMSB() const { return mParamMsb; }
    uint8_t GetNumberLSB() const { return mParamLsb; }
    uint8_t GetDataMSB() const { return mDataMsb; }
    uint8_t GetDataLSB() const { return mDataLsb; }
    int32_t GetChannel() const { return mChannel; }
    bool IsNRPN() const { return mIsNrpn; }

private:
    bool NumberComplete() const { return mParamMsb < 128 && mParamLsb < 128; }

    uint8_t mParamMsb = 0;
    uint8_t mParamLsb = 0;
    uint8_t mDataMsb = 0;
    uint8_t mDataLsb = 0;
    int32_t mChannel = -1;
    bool mIsNrpn = false;
};

} // namespace Velkaro::WrapperLib
