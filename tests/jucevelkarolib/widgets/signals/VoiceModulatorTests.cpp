/*
 * Drives a voice modulator through parameter changes and checks which of its indicators are lit.
 * Each parameter in the element's list belongs to one voice, and a value of 1 lights that voice's
 * indicator in the active colour. A falling value starts the delay timer, which the tests run out
 * by calling timerCallback themselves. The widget has to be showing for this, so BuildModulator
 * puts the root on the desktop.
 */
#include <string>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/signals/VoiceModulator.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::VoiceModulator;

// Four indicators bound to 100..103; 105 wraps to indicator 1.
class VoiceModulatorTest : public WidgetFixture
{
protected:
    VoiceModulator* BuildModulator(const std::string& indicators)
    {
        // Six parameters face at most four indicators, so the last two have to wrap: 105 is the
        // sixth, index 5, and 5 modulo 4 is 1.
        for (std::uint32_t id = 100; id < 106; ++id)
            mTable.parameters[id] = WidgetParam{"voice" + std::to_string(id)};
        std::string params;
        for (std::uint32_t id = 100; id < 106; ++id)
            params += R"(<multiple_params param=")" + std::to_string(id) + R"("/>)";
        const bool built =
            Build(R"(<voicemodulator title="vm" x="0" y="0" w="100" h="20" active-color="ffff0000">)" +
                  params + indicators + "</voicemodulator>");
        EXPECT_TRUE(built) << mBuilder->GetLastError();
        // A JUCE component counts as showing only if it and its parents are visible and the
        // topmost one is on the desktop. Without this the changes would be ignored, as they are
        // for a hidden modulator.
        mRoot->addToDesktop(0);
        mRoot->setVisible(true);
        return built ? Widget<VoiceModulator>("vm") : nullptr;
    }

    void TearDown() override
    {
        // Undoes addToDesktop while the root still exists, before the base class tears the fixture
        // down.
        mRoot->removeFromDesktop();
        WidgetFixture::TearDown();
    }

    // The indicators stand side by side, 20 pixels each, in dark blue. Red as the active colour
    // makes a lit one easy to tell apart.
    static std::string Indicators(int count)
    {
        std::string children;
        for (int i = 0; i < count; ++i)
            children += R"(<smartcomponent title="led)" + std::to_string(i) + R"(" x=")" +
                        std::to_string(i * 20) + R"(" y="0" w="20" h="20" fg-color="ff000080"/>)";
        return children;
    }
};

TEST_F(VoiceModulatorTest, AFullValueLightsItsVoiceUntilTheDelayRunsOut)
{
    VoiceModulator* modulator = BuildModulator(Indicators(4));
    ASSERT_NE(modulator, nullptr);
    // Lighting needs the full value: 0.99 is not enough.
    mBuilder->Change(102, 0.99f);
    EXPECT_FALSE(modulator->IsLit(2));
    mBuilder->Change(102, 1.0f);
    EXPECT_TRUE(modulator->IsLit(2));
    EXPECT_EQ(Component("led2")->GetForegroundColour(), juce::Colour(0xffff0000u));
    mBuilder->Change(105, 1.0f);
    EXPECT_TRUE(modulator->IsLit(1)) << "ids beyond the indicators wrap round";
    // Calling the callback directly ends the delay at once. It puts out all lit voices, gives the
    // indicators their own colour back and stops the timer.
    modulator->timerCallback();
    EXPECT_FALSE(modulator->IsLit(1));
    EXPECT_FALSE(modulator->IsLit(2));
    EXPECT_EQ(Component("led2")->GetForegroundColour(), juce::Colour(0xff000080u));
    EXPECT_FALSE(modulator->IsLightTimerRunning());

    modulator->setVisible(false);
    mBuilder->Change(103, 1.0f);
    EXPECT_FALSE(modulator->IsLit(3)) << "hidden: ignored";
}

TEST_F(VoiceModulatorTest, AFallingValueKeepsOnlyTheLastLitVoiceLit)
{
    VoiceModulator* modulator = BuildModulator(Indicators(4));
    ASSERT_NE(modulator, nullptr);
    mBuilder->Change(101, 1.0f);
    // Voice 2 is now the one lit last, and only that one is granted the delay when its value
    // falls.
    mBuilder->Change(102, 1.0f);
    mBuilder->Change(102, 0.5f);
    EXPECT_TRUE(modulator->IsLit(2)) << "the voice lit last stays lit for the delay";
    EXPECT_TRUE(modulator->IsLightTimerRunning());
    mBuilder->Change(101, 0.5f);
    EXPECT_FALSE(modulator->IsLit(1)) << "an earlier one goes dark at once";
    EXPECT_TRUE(modulator->IsLit(2));
}

TEST_F(VoiceModulatorTest, WithoutIndicatorsChangesAreIgnored)
{
    // With no indicators there is nothing to wrap an index onto, so a change has to return before
    // it picks a voice or starts the timer.
    VoiceModulator* modulator = BuildModulator("");
    ASSERT_NE(modulator, nullptr);
    mBuilder->Change(101, 1.0f);
    EXPECT_FALSE(modulator->IsLightTimerRunning());
}

} // namespace
