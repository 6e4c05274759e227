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
    struct Message
    {
        uint16_t number;
        uint16_t data;
        int32_t channel;
        bool isNRPN;
    };

    // Feeds one controller byte; true when it completes a message (read it
    // with GetMessage). Other controllers answer false and change nothing.
    bool ProcessCC(int32_t controller, uint8_t value, int32_t channel);

    Message GetMessage() const;

    // After a message was applied: number and data forgotten, back to RPN.
    void Clear();

    // The 14-bit data read as signed: 0..8191 -> 0..<1, 8192.. -> -1..<0.
    static float SignedValue(uint16_t data);

    uint8_t GetNumberMSB() const { return mNumberMSB; }
    uint8_t GetNumberLSB() const { return mNumberLSB; }
    uint8_t GetDataMSB() const { return mDataMSB; }
    uint8_t GetDataLSB() const { return mDataLSB; }
    int32_t GetChannel() const { return mChannel; }
    bool IsNRPN() const { return mIsNRPN; }

private:
    bool NumberComplete() const { return mNumberMSB < 128 && mNumberLSB < 128; }

    uint8_t mNumberMSB = 0;
    uint8_t mNumberLSB = 0;
    uint8_t mDataMSB = 0;
    uint8_t mDataLSB = 0;
    int32_t mChannel = -1;
    bool mIsNRPN = false;
};

} // namespace Velkaro::WrapperLib
