/*
 * Checks how a flasher turns fade times into timer steps, refuses bad elements and blends
 * component colours tick by tick. The fixture builds a black box and a black label, one flashing
 * its background and the other its text, and the tests call timerCallback themselves instead of
 * waiting for the timer. State lives in the flasher's entries, one per component, which are
 * released when the flash finishes, when a colour is changed from outside or when the component
 * goes away.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/actions/layout/ComponentFlasher.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::ComponentFlasher;
using Velkaro::JuceVelkaroLib::ComponentFlasherAttributes;

class ComponentFlasherTest : public WidgetFixture
{
protected:
    // The element passed in must carry the title f, under which the action is looked up. Null
    // means that the build failed or that f is another kind of action; GetLastError tells more in
    // the first case.
    ComponentFlasher* BuildFlasher(const std::string& flasher)
    {
        if (!Build(R"(<smartcomponent title="box" x="0" y="0" w="10" h="10" bg-color="ff000000"/>
                      <smartcomponent title="label" x="0" y="20" w="10" h="10" text-color="ff000000"/>)",
                   flasher))
            return nullptr;
        return dynamic_cast<ComponentFlasher*>(mBuilder->GetShared().mActions["f"]);
    }
};

TEST(ComponentFlasherAttributesTest, FadeLengthsBecomeTimerSteps)
{
    const struct
    {
        std::uint32_t rate, in, out, inSteps, outSteps;
    } cases[] = {{20, 0, 1000, 0, 20}, {20, 100, 200, 2, 4}, {50, 30, 10, 1, 1}, {20, 0, 0, 0, 1}};
    // One step lasts 1000 / rate ms and the division truncates. At rate 20 a step is 50 ms, so 100
    // ms in and 200 ms out are 2 and 4 steps. At rate 50 a step is 20 ms: 30 ms in gives 1, and 10
    // ms out gives 0, which is raised to 1. A fade-in may stay at 0 steps.
    for (const auto& c : cases)
    {
        const ComponentFlasherAttributes a(c.rate, c.in, c.out);
        EXPECT_EQ(a.mFadeInSteps, c.inSteps);
        EXPECT_EQ(a.mFadeOutSteps, c.outSteps) << "at least one step out";
        // Without a colour argument the flash is opaque white.
        EXPECT_EQ(a.mFlashColour.getARGB(), 0xFFFFFFFFu);
    }
}

TEST_F(ComponentFlasherTest, BadElementsAreRefused)
{
    const struct
    {
        const char* element;
        const char* message;
    } cases[] = {
        {R"(<component-flasher title="f"><smartcomponent title="nobody" flash-type="bg-color"/></component-flasher>)",
         "[ComponentFlasher] Unknown component nobody"},
        {R"(<component-flasher title="f"><smartcomponent title="box" flash-type="border"/></component-flasher>)",
         "Unknown flash-type in component-flasher f: border"},
        {R"(<component-flasher title="f"><smartcomponent flash-type="bg-color"/></component-flasher>)",
         "title"},
        {R"(<component-flasher title="f" refresh-rate="0"><smartcomponent title="box" flash-type="bg-color"/>
            </component-flasher>)",
         "Invalid refresh-rate in component-flasher f: it must be above 0"},
    };
    for (const auto& c : cases)
    {
        // A fresh tree each time: the components' names are taken otherwise.
        mBuilder.reset();
        // A builder keeps working on the root it was given, so the old one is already gone when
        // this assignment destroys the old root. The new builder is then handed the factory
        // registries again.
        mRoot = std::make_unique<SmartComponent>("root");
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        EXPECT_EQ(BuildFlasher(c.element), nullptr) << c.element;
        EXPECT_NE(mBuilder->GetLastError().find(c.message), std::string::npos) << mBuilder->GetLastError();
    }
}

TEST_F(ComponentFlasherTest, AFlashFadesInThenOutAndEndsOnTheOwnColour)
{
    // The label's own flash-color takes precedence over the one on the flasher element, which only
    // the box uses.
    ComponentFlasher* flasher = BuildFlasher(R"(<component-flasher title="f" refresh-rate="20" fade-in="100"
        fade-out="200" flash-color="80FF0000"><smartcomponent title="box" flash-type="bg-color"/>
        <smartcomponent title="label" flash-type="text-color" flash-color="FF00FF00"/></component-flasher>)");
    ASSERT_NE(flasher, nullptr) << mBuilder->GetLastError();
    SmartComponent* box = Component("box");
    SmartComponent* label = Component("label");
    flasher->FlashComponents();
    EXPECT_TRUE(flasher->isTimerRunning());
    // A refresh rate of 20 per second is a timer interval of 50 ms.
    EXPECT_EQ(flasher->getTimerInterval(), 50);
    // The colours before the first tick are recorded too, so six ticks give the seven values
    // compared below.
    std::vector<int> reds{box->GetBackgroundColour().getRed()};
    std::vector<int> greens{label->GetTextColour().getGreen()};
    for (int tick = 0; tick < 6; ++tick)
    {
        flasher->timerCallback();
        reds.push_back(box->GetBackgroundColour().getRed());
        greens.push_back(label->GetTextColour().getGreen());
    }
    // Strength 128/255 for the box, full for the label; 2 steps in, 4 out.
    const std::vector<int> expectedReds{0, 64, 128, 96, 64, 32, 0};
    const std::vector<int> expectedGreens{0, 128, 255, 191, 128, 64, 0};
    // The box rises to 128 in two steps of 64 and falls in four steps of 32. The label rises to
    // 255 and falls by about 64 a step: 191, 128, 64, 0. The tolerance of 1 allows for rounding in
    // the blend.
    for (std::size_t i = 0; i < reds.size(); ++i)
    {
        EXPECT_NEAR(reds[i], expectedReds[i], 1) << i;
        EXPECT_NEAR(greens[i], expectedGreens[i], 1) << i;
    }
    // No tolerance here: after the last step the box must have its own colour back exactly, not a
    // blend close to it.
    EXPECT_EQ(box->GetBackgroundColour().getARGB(), 0xFF000000u);
    EXPECT_TRUE(flasher->isTimerRunning());
    flasher->timerCallback();
    EXPECT_FALSE(flasher->isTimerRunning()) << "it stops on the tick after the last step";
}

TEST_F(ComponentFlasherTest, AColourChangedDuringAFlashIsKeptAndFinishRestores)
{
    ComponentFlasher* flasher = BuildFlasher(R"(<component-flasher title="f" fade-in="100" fade-out="200">
        <smartcomponent title="box" flash-type="bg-color"/><smartcomponent title="label" flash-type="text-color"/>
        </component-flasher>)");
    ASSERT_NE(flasher, nullptr) << mBuilder->GetLastError();
    SmartComponent* box = Component("box");
    SmartComponent* label = Component("label");
    flasher->FlashComponents();
    flasher->timerCallback();
    // The colour is changed from outside between two ticks. The next tick must notice this, leave
    // the blue alone and release the box's entry, while the label goes on flashing.
    box->SetBackgroundColour(juce::Colour(0xFF0000FFu));
    flasher->timerCallback();
    EXPECT_EQ(box->GetBackgroundColour().getARGB(), 0xFF0000FFu);
    EXPECT_FALSE(flasher->GetEntries().at(box).mActive);
    EXPECT_NE(label->GetTextColour().getARGB(), 0xFF000000u);
    // Called in the middle of the flash, this stops the timer and restores the label at once,
    // without the remaining steps.
    flasher->FinishFlash();
    EXPECT_FALSE(flasher->isTimerRunning());
    EXPECT_EQ(label->GetTextColour().getARGB(), 0xFF000000u);
    EXPECT_FALSE(flasher->GetEntries().at(label).mActive) << "restored entries are released";
    // A second finish while idle leaves a colour set since alone.
    label->SetTextColour(juce::Colour(0xFF00FF00u));
    flasher->FinishFlash();
    EXPECT_EQ(label->GetTextColour().getARGB(), 0xFF00FF00u);

    // One component alone; a destroyed one is forgotten.
    flasher->FlashComponent(label);
    EXPECT_TRUE(flasher->isTimerRunning());
    mRoot->RemoveAllAttachedComponents();
    EXPECT_TRUE(flasher->GetEntries().empty());
    // A tick may still arrive after the components are gone, because the flash was running when
    // they were removed. It must cope with an empty entry list; box and label must not be used
    // from here on.
    flasher->timerCallback();
}

} // namespace
