/*
 * Checks that the builder takes a MIDI assignment manager only if the manager supports a table of
 * 16 channels with 130 controllers each, and otherwise throws and keeps none.
 */
#include "tests/jucevelkarolib/builder/BuilderTestSupport.h"

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "tests/jucevelkarolib/midilearn/MidiLearnTestSupport.h"

namespace BuilderTest
{
namespace
{

// A plug-in side whose assignment table has the given shape.
class ShapedAssignmentManager : public MidiLearnTest::FakeAssignmentManager
{
public:
    ShapedAssignmentManager(std::int32_t channels, std::int32_t perChannel)
        : mChannels(channels), mPerChannel(perChannel)
    {
    }
    // Says yes to its own shape alone, so the answer depends on the exact pair of numbers the
    // builder asks about.
    bool IsAssignmentLayoutSupported(std::int32_t channels, std::int32_t perChannel) const override
    {
        return channels == mChannels && perChannel == mPerChannel;
    }

private:
    std::int32_t mChannels;
    std::int32_t mPerChannel;
};

class MidiAssignmentLimits : public Fixture
{
protected:
    SmartComponent mRoot{"root"};
};

// The refused shapes miss in one number each, which shows that both are checked and that a larger
// table is refused like a smaller one.
TEST_F(MidiAssignmentLimits, OnlyATableOfSixteenChannelsOf130ControllersIsTaken)
{
    struct Case
    {
        std::int32_t channels;
        std::int32_t perChannel;
        bool taken;
    } const cases[] = {{16, 130, true}, {16, 128, false}, {15, 130, false}, {32, 130, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.channels) + " x " + std::to_string(c.perChannel));
        // A new builder for each case, so the null pointer expected after a refusal can't be
        // affected by the manager accepted earlier.
        TestBuilder builder(&mRoot);
        ShapedAssignmentManager manager(c.channels, c.perChannel);
        if (c.taken)
        {
            builder.SetMidiAssignmentManager(&manager);
            EXPECT_EQ(builder.GetMidiAssignmentManager(), &manager);
            continue;
        }
        ExpectFailure(
            [&] { builder.SetMidiAssignmentManager(&manager); },
            "MidiAssignmentConfig NbChannels/kNbControllersPerChannel not linked to values on VST3 side",
            "UIBuilder");
        EXPECT_EQ(builder.GetMidiAssignmentManager(), nullptr);
    }
}

} // namespace
} // namespace BuilderTest
