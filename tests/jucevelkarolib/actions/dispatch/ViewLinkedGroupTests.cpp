/*
 * Builds a view_linked_group over four parameters and checks how moving one carries over to the
 * others in its group. Tests assign groups by position, move a parameter through the builder as a
 * user would, then read the table to see what was passed on. Copy mode hands over the value
 * itself, while offset mode adds the distance moved to a record kept for each parameter. Links can
 * be paused by SuspendLinks or by holding the chosen modifier key.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/actions/dispatch/ViewLinkedGroup.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::ViewLinkedGroup;

// Parameters have ids 1 to 4, but ChangeGroupValue counts positions from 0, so position 0 is
// parameter 1.
class ViewLinkedGroupTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        for (std::uint32_t id = 1; id <= 4; ++id)
            mTable.parameters[id] = WidgetParam{"p" + std::to_string(id)};
    }

    ViewLinkedGroup* BuildWith(const std::string& attributes)
    {
        // The builder goes first because it was given a raw pointer to the root replaced on the
        // next line. The parameter table is not rebuilt, so values survive from one build to the
        // next within a test.
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("root");
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        if (!Build("", R"(<view_linked_group title="g" )" + attributes +
                           R"(><multiple_params param="1"/><multiple_params param="2"/>)"
                           R"(<multiple_params param="3"/><multiple_params param="4"/></view_linked_group>)"))
            return nullptr;
        return dynamic_cast<ViewLinkedGroup*>(mBuilder->GetShared().mActions.at("g"));
    }

    // A move of the user: the parameter changes, the action hears of it.
    void Move(std::uint32_t id, float value) { mBuilder->Change(id, value); }
    float Value(std::uint32_t id) { return mTable.parameters[id].value; }
};

TEST_F(ViewLinkedGroupTest, ModesAndModifiersAreReadAsWritten)
{
    // Matching is by exact spelling: "OFFSET" falls back to copy and "meta" to no modifier,
    // without a build error. The two attributes are read independently, so the bad mode still
    // leaves "ctrlcmd" in force.
    const struct
    {
        const char* attributes;
        ViewLinkedGroup::Mode mode;
        ViewLinkedGroup::SuspendModifier modifier;
    } cases[] = {
        {"", ViewLinkedGroup::Mode::kCopy, ViewLinkedGroup::SuspendModifier::kNone},
        {R"(mode="offset" suspend-link="shift")", ViewLinkedGroup::Mode::kOffset,
         ViewLinkedGroup::SuspendModifier::kShift},
        {R"(mode="OFFSET" suspend-link="ctrlcmd")", ViewLinkedGroup::Mode::kCopy,
         ViewLinkedGroup::SuspendModifier::kCommand},
        {R"(mode="copy" suspend-link="alt")", ViewLinkedGroup::Mode::kCopy,
         ViewLinkedGroup::SuspendModifier::kAlt},
        {R"(suspend-link="meta")", ViewLinkedGroup::Mode::kCopy, ViewLinkedGroup::SuspendModifier::kNone},
    };
    for (const auto& c : cases)
    {
        ViewLinkedGroup* group = BuildWith(c.attributes);
        ASSERT_NE(group, nullptr) << mBuilder->GetLastError();
        EXPECT_EQ(group->GetMode(), c.mode) << c.attributes;
        EXPECT_EQ(group->GetSuspendModifier(), c.modifier) << c.attributes;
    }
}

TEST_F(ViewLinkedGroupTest, CopyModeMovesTheGroupMatesOnly)
{
    ViewLinkedGroup* group = BuildWith("");
    ASSERT_NE(group, nullptr) << mBuilder->GetLastError();
    Move(1, 0.3f);
    EXPECT_FLOAT_EQ(Value(2), 0.0f) << "no groups, no links";
    for (int position : {0, 1, 2})
        group->ChangeGroupValue(position, 2);
    // Positions 4 and -1 lie just outside the valid 0 to 3 and must be ignored. Parameter 4 is
    // position 3, which is never given a group, so it stays at 0.
    group->ChangeGroupValue(4, 2);
    group->ChangeGroupValue(-1, 2);
    Move(1, 0.7f);
    EXPECT_FLOAT_EQ(Value(2), 0.7f);
    EXPECT_FLOAT_EQ(Value(3), 0.7f);
    EXPECT_FLOAT_EQ(Value(4), 0.0f);
    Move(2, 0.0f);
    EXPECT_FLOAT_EQ(Value(1), 0.0f) << "exactly 0 is passed on too";
    group->SuspendLinks(1);
    Move(1, 0.4f);
    EXPECT_FLOAT_EQ(Value(2), 0.0f);
}

TEST_F(ViewLinkedGroupTest, OffsetModeMovesByTheSameAmountFromItsRecords)
{
    // Set before the build, so the action's records start from 0.5 and 0.9 and the first move
    // counts as 0.7 - 0.5 = 0.2.
    mTable.parameters[1].value = 0.5f;
    mTable.parameters[2].value = 0.9f;
    ViewLinkedGroup* group = BuildWith(R"(mode="offset")");
    ASSERT_NE(group, nullptr) << mBuilder->GetLastError();
    group->ChangeGroupValue(0, 1);
    group->ChangeGroupValue(1, 1);
    Move(1, 0.7f);
    EXPECT_FLOAT_EQ(Value(2), 1.0f) << "clamped";
    EXPECT_NEAR(group->GetRecordedValues()[1].second, 1.1f, 1e-6f) << "the record is not";
    // The move of -0.2 starts from the record: 1.1 - 0.2 = 0.9. Counting from the clamped 1.0
    // would end at 0.8, and the distance between the two would shrink at each limit.
    Move(1, 0.5f);
    EXPECT_NEAR(Value(2), 0.9f, 1e-6f);
    Move(1, 0.7f);
    Move(2, 0.8f);
    EXPECT_NEAR(Value(1), 0.4f, 1e-6f) << "moves by 0.8 - 1.1, not 0.8 - 1.0";

    // While suspended the source's record follows, nothing is passed on.
    group->SuspendLinks(1);
    Move(1, 0.1f);
    EXPECT_NEAR(Value(2), 0.8f, 1e-6f);
    group->SuspendLinks(0);
    // The record moved to 0.1 during the pause, so this is a step of 0.1 and 0.8 becomes 0.9.
    // Measured from the old 0.4 it would be -0.2.
    Move(1, 0.2f);
    EXPECT_NEAR(Value(2), 0.9f, 1e-6f);
}

// The chosen key suspends the link while it is held; another key does not.
TEST_F(ViewLinkedGroupTest, TheChosenModifierKeySuspendsTheLinkWhileHeld)
{
    const struct
    {
        const char* suspend;
        int heldKey;
        bool passedOn;
    } cases[] = {
        {"shift", juce::ModifierKeys::shiftModifier, false},
        {"shift", juce::ModifierKeys::altModifier, true},
        {"alt", juce::ModifierKeys::altModifier, false},
        {"alt", juce::ModifierKeys::shiftModifier, true},
        {"ctrlcmd", juce::ModifierKeys::commandModifier, false},
        {"ctrlcmd", juce::ModifierKeys::shiftModifier, true},
        {"meta", juce::ModifierKeys::shiftModifier, true},
    };
    // The modifier state is a static of JUCE shared by the whole process. It is changed just
    // around the move and put back before the check, so neither the next case nor another test
    // sees a held key.
    const juce::ModifierKeys before = juce::ModifierKeys::currentModifiers;
    for (const auto& c : cases)
    {
        // Without this the 0.6 passed on in one case would still be there in the next and hide a
        // link that failed.
        mTable.parameters[2].value = 0.0f;
        ViewLinkedGroup* group = BuildWith(std::string("suspend-link=\"") + c.suspend + "\"");
        ASSERT_NE(group, nullptr) << mBuilder->GetLastError();
        group->ChangeGroupValue(0, 3);
        group->ChangeGroupValue(1, 3);
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys(c.heldKey);
        Move(1, 0.6f);
        juce::ModifierKeys::currentModifiers = before;
        EXPECT_FLOAT_EQ(Value(2), c.passedOn ? 0.6f : 0.0f) << c.suspend << " " << c.heldKey;
    }
}

} // namespace
