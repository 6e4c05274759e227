#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include "wrapperlib/src/midi/MidiRPN.h"

namespace
{

using Velkaro::WrapperLib::MidiRPN;

struct Byte
{
    int32_t controller;
    uint8_t value;
    int32_t channel;
    bool completes;
};

struct RpnCase
{
    const char* name;
    std::vector<Byte> bytes;
    // The message after the last byte, when that byte completes one.
    uint16_t number;
    uint16_t data;
    bool isNRPN;
};

class MidiRPNSequences : public testing::TestWithParam<RpnCase>
{
};

TEST_P(MidiRPNSequences, CompleteExactlyWhenNumberAndBothDataBytesAreThere)
{
    const RpnCase& c = GetParam();
    MidiRPN rpn;
    for (size_t i = 0; i < c.bytes.size(); ++i)
    {
        const Byte& b = c.bytes[i];
        EXPECT_EQ(rpn.ProcessCC(b.controller, b.value, b.channel), b.completes) << c.name << " byte " << i;
    }
    if (!c.bytes.empty() && c.bytes.back().completes)
    {
        const MidiRPN::RpnMessage m = rpn.GetMessage();
        EXPECT_EQ(m.mNumber, c.number) << c.name;
        EXPECT_EQ(m.mValue, c.data) << c.name;
        EXPECT_EQ(m.mIsNrpn, c.isNRPN) << c.name;
        EXPECT_EQ(m.mChannel, c.bytes.back().channel) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MidiRPNSequences,
    testing::Values(
        RpnCase{"registered number then data MSB and LSB",
                {{101, 0, 0, false}, {100, 2, 0, false}, {6, 64, 0, false}, {38, 5, 0, true}},
                2,
                64 * 128 + 5,
                false},
        RpnCase{"data LSB first, then MSB completes",
                {{99, 1, 3, false}, {98, 7, 3, false}, {38, 1, 3, false}, {6, 2, 3, true}},
                1 * 128 + 7,
                2 * 128 + 1,
                true},
        // Another channel forgets the data bytes received so far.
        RpnCase{
            "channel change clears the data",
            {{101, 0, 0, false}, {100, 1, 0, false}, {6, 10, 0, false}, {38, 3, 1, false}, {6, 10, 1, true}},
            1,
            10 * 128 + 3,
            false},
        // A new number byte clears the data as well.
        RpnCase{"number byte between data bytes",
                {{101, 0, 0, false},
                 {100, 1, 0, false},
                 {6, 10, 0, false},
                 {100, 2, 0, false},
                 {38, 3, 0, false}},
                0,
                0,
                false},
        // The fresh assembler holds number 0 and data 0 on no channel: the
        // first channel resets the data, so one byte is not enough.
        RpnCase{"fresh assembler needs both data bytes",
                {{6, 1, 0, false}, {38, 2, 0, true}},
                0,
                1 * 128 + 2,
                false},
        RpnCase{"other controllers are ignored",
                {{7, 100, 0, false}, {0, 1, 0, false}, {64, 127, 0, false}},
                0,
                0,
                false},
        RpnCase{"out-of-range data byte never completes",
                {{101, 0, 0, false}, {100, 0, 0, false}, {38, 0, 0, false}, {6, 200, 0, false}},
                0,
                0,
                false}));

TEST(MidiRPN, ClearForgetsTheNumberUntilBothNumberBytesArriveAgain)
{
    MidiRPN rpn;
    ASSERT_FALSE(rpn.ProcessCC(99, 3, 0));
    ASSERT_FALSE(rpn.ProcessCC(98, 4, 0));
    ASSERT_FALSE(rpn.ProcessCC(6, 1, 0));
    ASSERT_TRUE(rpn.ProcessCC(38, 1, 0));
    rpn.Clear();
    EXPECT_FALSE(rpn.IsNRPN());
    EXPECT_FALSE(rpn.ProcessCC(6, 1, 0));
    EXPECT_FALSE(rpn.ProcessCC(38, 1, 0));
    EXPECT_FALSE(rpn.ProcessCC(101, 0, 0));
    EXPECT_FALSE(rpn.ProcessCC(38, 1, 0));
    EXPECT_FALSE(rpn.ProcessCC(100, 0, 0));
    EXPECT_FALSE(rpn.ProcessCC(6, 0, 0));
    EXPECT_TRUE(rpn.ProcessCC(38, 0, 0));
}

TEST(MidiRPN, DataIsReadAsSignedFourteenBits)
{
    EXPECT_FLOAT_EQ(MidiRPN::SignedValue(0), 0.0f);
    EXPECT_FLOAT_EQ(MidiRPN::SignedValue(4096), 0.5f);
    EXPECT_FLOAT_EQ(MidiRPN::SignedValue(8191), 8191.0f / 8192.0f);
    EXPECT_FLOAT_EQ(MidiRPN::SignedValue(8192), -1.0f);
    EXPECT_FLOAT_EQ(MidiRPN::SignedValue(16383), 16383.0f / 8192.0f - 2.0f);
}

// The toolkit's own generator writes the controller bytes and its detector
// reads them as a second reference; both must agree with the assembler.
TEST(MidiRPN, AgreesWithTheToolkitsGeneratorAndDetector)
{
    const struct
    {
        int channel; // 1..16, the toolkit's numbering
        int number;
        int value;
        bool isNRPN;
    } cases[] = {{1, 0, 0, false},     {16, 16383, 16383, true}, {5, 8191, 8192, false},
                 {3, 300, 8191, true}, {9, 128, 127, false},     {12, 1, 16256, true}};
    for (const auto& c : cases)
    {
        MidiRPN rpn;
        juce::MidiRPNDetector detector;
        juce::MidiRPNMessage reference{};
        bool completed = false;
        bool detected = false;
        for (const juce::MidiMessageMetadata event :
             juce::MidiRPNGenerator::generate(c.channel, c.number, c.value, c.isNRPN, true))
        {
            const juce::MidiMessage m = event.getMessage();
            ASSERT_TRUE(m.isController());
            completed = rpn.ProcessCC(m.getControllerNumber(), static_cast<uint8_t>(m.getControllerValue()),
                                      m.getChannel() - 1);
            detected = detector.parseControllerMessage(m.getChannel(), m.getControllerNumber(),
                                                       m.getControllerValue(), reference);
        }
        ASSERT_TRUE(completed) << c.number;
        ASSERT_TRUE(detected) << c.number;
        const MidiRPN::RpnMessage mine = rpn.GetMessage();
        EXPECT_EQ(mine.mNumber, reference.parameterNumber) << c.number;
        EXPECT_EQ(mine.mValue, reference.value) << c.number;
        EXPECT_EQ(mine.mIsNrpn, reference.isNRPN) << c.number;
        EXPECT_EQ(mine.mChannel, reference.channel - 1) << c.number;
        EXPECT_EQ(mine.mNumber, c.number);
        EXPECT_EQ(mine.mValue, c.value);
    }
}

} // namespace
