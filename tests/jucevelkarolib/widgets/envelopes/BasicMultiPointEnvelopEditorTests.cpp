/*
 * Checks a multi-point envelope editor by building it from XML over a fake parameter table and
 * then clicking, moving points or changing parameters. SetUp fills the table, and BuildEditor
 * makes a fresh editor whose extra parameters are recognised by their titles. The tests compare
 * the editor's state with the table, since corrections and linked values have to be written back.
 * Parameter changes, gestures and undo steps share one log, which is cleared after a successful
 * build.
 */
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/envelopes/BasicMultiPointEnvelopEditor.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::BasicMultiPointEnvelopEditor;
namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;

// Four points at most on a 1000 x 200 editor: time and level of point i on
// 200 + 2i and 201 + 2i, curves on 208 .. 210, the count on 211 (four
// steps), the selection on 212, the grid switch on 213, the first/last link
// on 214. Three points to start with: (0, 0), (0.5, 1), (1, 0).
class MultiSegmentTest : public WidgetFixture
{
protected:
    // The fourth point already has values, (1, 0), although only three points are active. Tests
    // that raise the count to four therefore start from a defined point.
    void SetUp() override
    {
        WidgetFixture::SetUp();
        const std::vector<std::pair<std::uint32_t, float>> start{{200, 0.0f}, {201, 0.0f}, {202, 0.5f},
                                                                 {203, 1.0f}, {204, 1.0f}, {205, 0.0f},
                                                                 {206, 1.0f}, {207, 0.0f}};
        for (const auto& [id, value] : start)
        {
            mTable.parameters[id] = WidgetParam{"p" + std::to_string(id)};
            mTable.parameters[id].value = value;
        }
        for (std::uint32_t id = 208; id <= 210; ++id)
        {
            mTable.parameters[id] = WidgetParam{"curve"};
            mTable.parameters[id].value = 0.5f;
        }
        mTable.parameters[211] = WidgetParam{"count", {"1", "2", "3", "4"}};
        // Steps count from 0: 0.5 of four steps is step 2, which stands for three points.
        mTable.parameters[211].value = 0.5f;
        mTable.parameters[212] = WidgetParam{"selection", {"1", "2", "3", "4"}};
        mTable.parameters[213] = WidgetParam{"grid"};
        mTable.parameters[214] = WidgetParam{"link"};
    }

    // The eleven numbered parameters are four times, four levels and three curves, as
    // max-points="4" needs. Their titles carry no role, unlike the extra ones, whose titles tell
    // the editor what they are for.
    static std::string Params(const std::vector<std::pair<int, std::string>>& extra)
    {
        std::string params;
        for (int id = 200; id <= 210; ++id)
            params += R"(<multiple_params param=")" + std::to_string(id) + R"(" title="v)" +
                      std::to_string(id) + R"("/>)";
        for (const auto& [id, title] : extra)
            params += R"(<multiple_params param=")" + std::to_string(id) + R"(" title=")" + title + R"("/>)";
        return params;
    }

    static std::vector<std::pair<int, std::string>> Roles()
    {
        return {{211, "EnvelopLastActivePointIndex"}, {212, "Env Edited Point"}};
    }
    // With the grid switch present the element must also have a grid-size, otherwise it is
    // refused.
    static std::vector<std::pair<int, std::string>> RolesWithGrid()
    {
        return {{211, "EnvelopLastActivePointIndex"}, {212, "Env Edited Point"}, {213, "Env Snap To Grid"}};
    }

    // Can be called several times in one test. Earlier components are detached first, so the
    // lookup by name finds the new editor; pointers from a previous call should not be used
    // afterwards. On failure it returns null and keeps the builder's message in mLastError,
    // without failing the test, because some tests expect a refusal.
    BasicMultiPointEnvelopEditor* BuildEditor(const std::string& attributes,
                                              const std::vector<std::pair<int, std::string>>& roles = Roles())
    {
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        mBuilder->mPresetManager = &mPresets;
        // The editor is wider than the fixture's root.
        mBuilder->GetShared().mCheckBounds = false;
        mRoot->RemoveAllAttachedComponents();
        const std::string xml =
            R"(<multisegment title="env" x="0" y="0" w="1000" h="200" segment-color="ffff8000" )"
            R"(max-points="4" )" +
            attributes + ">" + Params(roles) + "</multisegment>";
        if (!Build(xml))
        {
            mLastError = mBuilder->GetLastError();
            return nullptr;
        }
        // Writes made while loading are dropped, so an empty log later means that the action under
        // test wrote nothing.
        mTable.log.clear();
        return Widget<BasicMultiPointEnvelopEditor>("env");
    }

    static void Click(BasicMultiPointEnvelopEditor& editor, float x, float y)
    {
        editor.mouseDown(MouseAt(editor, x, y));
        editor.mouseUp(MouseAt(editor, x, y));
    }

    float Value(std::uint32_t id) { return mTable.parameters[id].value; }

    // Writes its undo marks into the table's log, which puts them in order with the parameter
    // writes. The log belongs to the base class and so exists before this member is constructed.
    FakePresetManager mPresets{mTable.log};
    std::string mLastError;
};

struct SnapCase
{
    float x;
    float time;
};

class MultiSegmentSnapping : public MultiSegmentTest, public ::testing::WithParamInterface<SnapCase>
{
};

// Both click positions lie between point 0 at time 0 and point 1 at 0.5, so the new point takes
// index 1 and the later ones move up by one.
TEST_P(MultiSegmentSnapping, AClickInsertsOnTheGridWithinTheMagnetismAsOneUndoStep)
{
    BasicMultiPointEnvelopEditor* editor = BuildEditor(R"(grid-size="16" magnetism="0.2")", RolesWithGrid());
    ASSERT_NE(editor, nullptr) << mLastError;
    // The switch is a parameter, so snapping is turned on after the build; the log is cleared
    // again to keep this change out of the counts.
    mBuilder->Change(213, 1.0f);
    ASSERT_TRUE(editor->IsSnapping());
    mTable.log.clear();
    Click(*editor, GetParam().x, 100.0f);
    EXPECT_EQ(editor->GetPointCount(), 4);
    EXPECT_FLOAT_EQ(editor->GetTime(1), GetParam().time);
    EXPECT_FLOAT_EQ(Value(202), GetParam().time) << "the new point is point 1";
    EXPECT_FLOAT_EQ(Value(211), 1.0f) << "four points: the last of four steps";
    EXPECT_EQ(std::count(mTable.log.begin(), mTable.log.end(), "undo begin"), 1);
    EXPECT_EQ(std::count(mTable.log.begin(), mTable.log.end(), "undo end"), 1);
    ExpectBalancedGestures(mTable.log);
}

// 309 px is 4.944 columns, within 0.2 of column 5; 330 px is 5.28.
INSTANTIATE_TEST_SUITE_P(Cases, MultiSegmentSnapping,
                         ::testing::Values(SnapCase{309.0f, 5.0f / 16.0f}, SnapCase{330.0f, 0.33f}));

// The values fit three equal parts of 0 to 1: 0.34 * 3 = 1.02 falls in the second and 0.7 * 3 =
// 2.1 in the third. Values at or beyond the ends take the nearest size, so -1 gives 128 and 1
// gives 32.
TEST_F(MultiSegmentTest, TheGridSizeSlotPicksOneOfThreeSizes)
{
    BasicMultiPointEnvelopEditor* editor = BuildEditor(R"(grid-size="16")", RolesWithGrid());
    ASSERT_NE(editor, nullptr) << mLastError;
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(editor->GetSlot("SetGridSize", entry));
    const auto slot = boost::any_cast<UI::SlotFunctionOf<UI::e_void_double_double>>(entry.value);
    for (const auto& [value, size] : std::vector<std::pair<double, int>>{
             {0.0, 128}, {0.5, 64}, {1.0, 32}, {0.7, 32}, {-1.0, 128}, {0.34, 64}})
    {
        slot(value, 0.0);
        EXPECT_EQ(editor->GetGridSizeX(), size) << value;
    }
}

TEST_F(MultiSegmentTest, ASelectionPastTheLastPointIsCorrectedAndWrittenBack)
{
    BasicMultiPointEnvelopEditor* editor = BuildEditor("");
    ASSERT_NE(editor, nullptr) << mLastError;
    mBuilder->Change(212, 0.3f); // step 1
    EXPECT_EQ(editor->GetSelectedPoint(), 1);
    // Step 3 would be a fourth point, but the last of three has index 2. The correction reaches
    // the parameter too, as 2 / 3, so the table and the editor agree.
    mBuilder->Change(212, 0.8f); // step 3: the point count
    EXPECT_EQ(editor->GetSelectedPoint(), 2);
    EXPECT_FLOAT_EQ(Value(212), 2.0f / 3.0f);
}

TEST_F(MultiSegmentTest, LinkedEndsShareTheirLevel)
{
    BasicMultiPointEnvelopEditor* editor = BuildEditor(
        R"(link-first-last="1")", {{211, "EnvelopLastActivePointIndex"}, {214, "LinkFirstAndLast"}});
    ASSERT_NE(editor, nullptr) << mLastError;
    // Half the height of 200 px is a level of about 0.5. The check leaves a little room for the
    // pixel conversion.
    editor->MovePoint(0, 100, 0, true, false);
    EXPECT_NEAR(Value(201), 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(Value(205), Value(201)) << "the last point follows the first";
    editor->MovePoint(1000, 150, 2, true, false);
    EXPECT_FLOAT_EQ(Value(201), Value(205)) << "and the first follows the last";
    // While the ends are linked, the last point cannot be removed.
    EXPECT_FALSE(editor->CanRemoveLastPoint());

    // With the link off the ends may differ. The last level is set to 0.9 so that the alignment on
    // switching back has something to correct, and it is the first point that wins.
    mBuilder->Change(214, 0.0f);
    EXPECT_FALSE(editor->IsLinkActive());
    mBuilder->Change(203, 0.1f);
    mBuilder->Change(205, 0.9f);
    mBuilder->Change(214, 1.0f);
    EXPECT_TRUE(editor->IsLinkActive());
    EXPECT_FLOAT_EQ(Value(205), Value(201)) << "switching the link on aligns the last point";
}

TEST_F(MultiSegmentTest, FixedEndsCannotBeDraggedAndFollowTheRestLevel)
{
    BasicMultiPointEnvelopEditor* editor = BuildEditor(R"(zero-first-last="1")");
    ASSERT_NE(editor, nullptr) << mLastError;
    editor->MovePoint(0, 20, 0, true, false);
    editor->MovePoint(1000, 20, 2, true, false);
    // The log is empty, so the refused moves did not even open a gesture.
    EXPECT_TRUE(mTable.log.empty());
    // The rest level moves from the bottom to the middle, and both fixed ends are rewritten to 0.5
    // at once.
    editor->SetBipolar(true);
    EXPECT_FLOAT_EQ(Value(201), 0.5f);
    EXPECT_FLOAT_EQ(Value(205), 0.5f);
}

TEST_F(MultiSegmentTest, AMiddleTimeBeforeItsPredecessorIsCorrected)
{
    // Step 3 of 0 to 3 means four points. With the two changes below the times are 0, 0.25, 0.5
    // and 1, in rising order as the editor requires.
    mTable.parameters[211].value = 1.0f; // four points
    mTable.parameters[202].value = 0.25f;
    mTable.parameters[204].value = 0.5f;
    BasicMultiPointEnvelopEditor* editor = BuildEditor("");
    ASSERT_NE(editor, nullptr) << mLastError;
    ASSERT_EQ(editor->GetPointCount(), 4);
    // 0.1 would put point 2 before point 1. It is held at its predecessor's time, 0.25, so the two
    // may coincide but not cross.
    mBuilder->Change(204, 0.1f);
    EXPECT_FLOAT_EQ(editor->GetTime(2), 0.25f);
    EXPECT_FLOAT_EQ(Value(204), 0.25f) << "written back";
}

TEST_F(MultiSegmentTest, OnlyTheEditableStatusTakesClicks)
{
    BasicMultiPointEnvelopEditor* editor =
        BuildEditor(R"(index="2" display-color="ff00ff00" hl-color="ff0000ff")");
    ASSERT_NE(editor, nullptr) << mLastError;
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(editor->GetSlot("Status", entry));
    const auto status = boost::any_cast<UI::SlotFunctionOf<UI::e_void_int_int>>(entry.value);
    // The index attribute counts from 1 and the slot's target from 0, so index 2 answers to target
    // 1.
    status(0, 1);
    EXPECT_EQ(editor->GetStatus(), 3) << "another editor's status";
    status(1, 1);
    EXPECT_EQ(editor->GetStatus(), 1);
    EXPECT_EQ(editor->GetSegmentColour(), 0xff00ff00u);
    // Both start as true, so the false results below must have been written by the call.
    bool self = true;
    bool children = true;
    editor->getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);
    EXPECT_FALSE(editor->GetPointHandle(0)->isVisible());
    status(1, 3);
    editor->getInterceptsMouseClicks(self, children);
    EXPECT_TRUE(self);
    EXPECT_EQ(editor->GetSegmentColour(), 0xffff8000u);
}

// The phase point names the end of the segment being played: point 1 means the segment from point
// 0 to point 1.
TEST_F(MultiSegmentTest, ThePhaseMarkerRidesTheDrawnSegment)
{
    mTable.parameters[215] = WidgetParam{"phase point", {"0", "1", "2", "3"}};
    mTable.parameters[216] = WidgetParam{"phase position"};
    BasicMultiPointEnvelopEditor* editor = BuildEditor("", {{211, "EnvelopLastActivePointIndex"},
                                                            {215, "Feedback Current Phase"},
                                                            {216, "Current Phase Position"}});
    ASSERT_NE(editor, nullptr) << mLastError;
    EXPECT_TRUE(editor->GetPhaseMarkerBounds().isEmpty());
    mBuilder->Change(215, 0.3f); // point 1
    mBuilder->Change(216, 0.5f);
    const juce::Rectangle<float> straight = editor->GetPhaseMarkerBounds();
    ASSERT_FALSE(straight.isEmpty());
    // Half of the segment from time 0 to 0.5 is 0.25, or 250 px of 1000.
    EXPECT_NEAR(straight.getCentreX(), 250.0f, 1.0f);
    // The curves start at 0.5, which draws a straight line, so the marker is at the mean of both
    // heights.
    EXPECT_NEAR(straight.getCentreY(), (editor->DrawnY(0) + editor->DrawnY(1)) / 2.0f, 0.5f);
    mBuilder->Change(208, 0.9f); // bend the first segment
    // Bending moves the marker without any change of phase, because its height is taken from the
    // drawn curve.
    EXPECT_GT(std::abs(editor->GetPhaseMarkerBounds().getCentreY() - straight.getCentreY()), 5.0f);
    // Step 3 is not below the count of three points, so there is no such segment and the marker
    // disappears.
    mBuilder->Change(215, 0.9f); // point 3: not below the count
    EXPECT_TRUE(editor->GetPhaseMarkerBounds().isEmpty());
}

TEST_F(MultiSegmentTest, BadElementsAreRefused)
{
    // The first two cases include the grid switch, since it is what makes grid-size necessary. The
    // last two fail on the titles: one lacks the point count, the other has a randomness name
    // without a point number.
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"(grid-size="0")", "grid-size must be above 0"},
        {"", "Attribute (grid-size) required not defined"},
    };
    for (const auto& [attributes, message] : cases)
    {
        EXPECT_EQ(BuildEditor(attributes, RolesWithGrid()), nullptr) << attributes;
        EXPECT_NE(mLastError.find(message), std::string::npos) << mLastError;
    }
    EXPECT_EQ(BuildEditor("", {{212, "Env Edited Point"}}), nullptr);
    EXPECT_NE(mLastError.find("Missing required parameter EnvelopLastActivePointIndex"), std::string::npos)
        << mLastError;
    EXPECT_EQ(BuildEditor("", {{211, "EnvelopLastActivePointIndex"}, {212, "RandX"}}), nullptr);
    EXPECT_NE(mLastError.find("no point number in parameter name RandX"), std::string::npos) << mLastError;
}

TEST_F(MultiSegmentTest, RandomnessNamesReachTheLastPointAndMagnetismStaysWithinHalfACell)
{
    // Gives 0.1, 0.2 and 0.3, so a mix-up between the three would show in the values.
    for (std::uint32_t id = 215; id <= 217; ++id)
        mTable.parameters[id] = WidgetParam{"rand", {}, 0.1f * static_cast<float>(id - 214)};
    // Point 5 of a four-point editor has no slot.
    BasicMultiPointEnvelopEditor* editor = BuildEditor(
        "", {{211, "EnvelopLastActivePointIndex"}, {215, "RandX4"}, {216, "RandY4"}, {217, "RandX5"}});
    ASSERT_NE(editor, nullptr) << mLastError;
    // Names count points from 1 and the getters from 0, so RandX4 is read at 3. RandX5 does not
    // stop the build, and reading index 4 gives 0.
    EXPECT_FLOAT_EQ(editor->GetPointRandomX(3), 0.1f);
    EXPECT_FLOAT_EQ(editor->GetPointRandomY(3), 0.2f);
    EXPECT_FLOAT_EQ(editor->GetPointRandomX(4), 0.0f);

    // Both ends of 0 to 0.5 are accepted. A value outside is not moved to the nearest end but
    // replaced by 0.2, for 0.6 and -0.1 alike.
    const std::pair<const char*, float> magnetisms[] = {
        {"0.5", 0.5f}, {"0", 0.0f}, {"0.6", 0.2f}, {"-0.1", 0.2f}};
    for (const auto& [text, kept] : magnetisms)
    {
        editor = BuildEditor(std::string(R"(magnetism=")") + text + "\"");
        ASSERT_NE(editor, nullptr) << mLastError;
        EXPECT_FLOAT_EQ(editor->GetMagnetism(), kept) << text;
    }
}

} // namespace
