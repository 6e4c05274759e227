/*
 * Tests a chain of effect slots and the required attributes of the cable between two slots.
 * BuildStomps lays out a picture per item and slot; the tests then change slot parameters through
 * mBuilder and check which pictures are visible and what the widget itself wrote to the log.
 * Outside a preset load, choosing an effect held elsewhere swaps the two slots; at the end of a
 * load, empty slots are filled and unused effects reset. The log is cleared after the preparing
 * changes, so the expectations cover one step.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/effects/StompCable.h"
#include "jucevelkarolib/src/widgets/effects/Stomps.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::StompCable;
using Velkaro::JuceVelkaroLib::Stomps;

// Three slots (150 .. 152) over the items empty, A, B, C, D (values 0, 0.25,
// 0.5, 0.75, 1); 153 and 154 mark a preset load. Every slot has a picture
// per item ("Effect<item>_<slot>"); the first slot's D has a bound control
// (parameter 160, default 0.3).
class StompsTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        for (std::uint32_t id = 150; id < 153; ++id)
            mTable.parameters[id] =
                WidgetParam{"slot" + std::to_string(id), {"empty", "A", "B", "C", "D"}, 0.0f};
        mTable.parameters[153] = WidgetParam{"start"};
        mTable.parameters[154] = WidgetParam{"stop"};
        // The current 0.8 differs from the default 0.3, so a reset is a real change.
        mTable.parameters[160] = WidgetParam{"drive", {}, 0.8f, 0.3f};
    }

    Stomps* BuildStomps()
    {
        std::string children =
            R"(<multiple_params param="150" title="s1"/><multiple_params param="151" title="s2"/>)"
            R"(<multiple_params param="152" title="s3"/>)"
            R"(<multiple_params param="153" title="Start Loading Stomps"/>)"
            R"(<multiple_params param="154" title="Stop Loading Stomps"/>)";
        for (int slot = 1; slot <= 3; ++slot)
            for (int item = 0; item < 5; ++item)
            {
                // Items count from 0 and slots from 1, so B in the first slot is Effect2_1.
                const std::string name = "Effect" + std::to_string(item) + "_" + std::to_string(slot);
                children += R"(<smartcomponent title=")" + name + R"(" x="0" y="0" w="20" h="20">)";
                if (slot == 1 && item == 4)
                    children += R"(<distortion-screen title="drive" x="0" y="0" w="10" h="10" param="160"/>)";
                children += "</smartcomponent>";
            }
        children += R"(<smartcomponent title="Effect0" x="0" y="0" w="5" h="5"/>)";
        children += R"(<smartcomponent title="Effect1_4" x="0" y="0" w="5" h="5"/>)";
        children += R"(<smartcomponent title="NoEffect_1" x="0" y="0" w="5" h="5"/>)";
        const bool built =
            Build(R"(<stomps title="st" x="0" y="0" w="300" h="100" nb-effects="3" empty-index="0">)" +
                  children + "</stomps>");
        EXPECT_TRUE(built) << mBuilder->GetLastError();
        return built ? Widget<Stomps>("st") : nullptr;
    }

    bool Shown(int item, int slot) const
    {
        return Component("Effect" + std::to_string(item) + "_" + std::to_string(slot))->isVisible();
    }
};

TEST_F(StompsTest, ChoosingAnEffectAnotherSlotHoldsSwapsTheTwo)
{
    Stomps* stomps = BuildStomps();
    ASSERT_NE(stomps, nullptr);
    ASSERT_EQ(stomps->GetSlotEffects().size(), 3u);
    EXPECT_EQ(stomps->GetSlotEffects()[0].size(), 5u) << "Effect0 names no slot";
    EXPECT_TRUE(Component("Effect0")->isVisible()) << "and stays as built";
    EXPECT_TRUE(Component("Effect1_4")->isVisible()) << "a slot beyond the count is no slot either";
    EXPECT_TRUE(Component("NoEffect_1")->isVisible()) << "a name must begin with Effect";

    mBuilder->Change(150, 0.25f);
    mBuilder->Change(151, 0.5f);
    mBuilder->Change(152, 0.75f);
    EXPECT_TRUE(Shown(1, 1) && Shown(2, 2) && Shown(3, 3));
    mTable.log.clear();
    // Slot 2 held B, so it receives the 0.25 that slot 1 had before. The log holds a single line
    // because the change of slot 1 comes from the host and is not a write by the widget.
    mBuilder->Change(150, 0.5f); // B into slot 1
    EXPECT_EQ(mTable.log, (GestureLog{"set 151 0.250"})) << "slot 2 takes slot 1's A";
    EXPECT_TRUE(Shown(2, 1));
    EXPECT_TRUE(Shown(1, 2));
    EXPECT_FALSE(Shown(2, 2));

    mTable.log.clear();
    // Slots 2 and 3 both end up empty, the one item that may occur more than once. A swap here
    // would write the old effect into the other slot.
    mBuilder->Change(151, 0.0f);
    mBuilder->Change(152, 0.0f);
    EXPECT_TRUE(mTable.log.empty()) << "empty slots swap nothing";
}

TEST_F(StompsTest, TheEndOfALoadFillsEmptySlotsAndResetsUnusedEffects)
{
    Stomps* stomps = BuildStomps();
    ASSERT_NE(stomps, nullptr);
    mBuilder->Change(153, 1.0f);
    EXPECT_TRUE(stomps->IsLoading());
    // A and C occupy slots 1 and 3, so B is the first effect left for slot 2, and D remains unused
    // once the load ends.
    mBuilder->Change(150, 0.25f); // A
    mBuilder->Change(152, 0.75f); // C, slot 2 empty
    mTable.log.clear();
    mBuilder->Change(154, 1.0f);
    EXPECT_FALSE(stomps->IsLoading());
    // Guards the index below. The fill must come first in the log, while the reset may stand
    // anywhere in it.
    ASSERT_GE(mTable.log.size(), 2u);
    EXPECT_EQ(mTable.log[0], "set 151 0.500") << "the empty slot gets B, the first unused effect";
    EXPECT_NE(std::find(mTable.log.begin(), mTable.log.end(), "set 160 0.300"), mTable.log.end())
        << "D is unused: its controls return to their defaults";
    EXPECT_TRUE(Shown(2, 2));
}

TEST_F(StompsTest, RequiredAttributes)
{
    // from-slot is present, so the missing to-slot is what the message has to name.
    EXPECT_FALSE(Build(R"(<stomp-cable title="c" x="0" y="0" w="10" h="10" from-slot="1"/>)"));
    EXPECT_NE(mBuilder->GetLastError().find("Attribute (to-slot) required not defined"), std::string::npos)
        << mBuilder->GetLastError();
    // The builder is destroyed before the root it points to is replaced.
    mBuilder.reset();
    mRoot = std::make_unique<SmartComponent>("root");
    mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
    mBuilder->SetFactoryRegistries(&mComponents, &mActions);
    ASSERT_TRUE(Build(R"(<stomp-cable title="c2" x="0" y="0" w="10" h="10" from-slot="1" to-slot="3"/>)"));
    EXPECT_EQ(Widget<StompCable>("c2")->GetToSlot(), 3);
    EXPECT_FALSE(Build(R"(<stomps title="s" x="0" y="0" w="10" h="10" param="150"/>)"));
    EXPECT_NE(mBuilder->GetLastError().find("Attribute (nb-effects) required not defined"),
              std::string::npos);
}

} // namespace
