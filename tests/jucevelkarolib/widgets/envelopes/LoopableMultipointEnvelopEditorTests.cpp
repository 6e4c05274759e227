/*
 * Tests a multi-point envelope editor whose loop is marked by a start pin and an end pin tied to
 * host parameters. The fixture fills the table first and then builds the widget, which takes its
 * points, loop and display mode from there. Changes then arrive by pin drags, by host changes sent
 * through the builder and by inserted or removed points. The tests compare the editor's start and
 * end indices with the values written back to the table, since the two must agree after each
 * change.
 */
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/envelopes/LoopableMultipointEnvelopEditor.h"
#include "tests/jucevelkarolib/declarativeui/DeclarativeUITestSupport.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::LoopableMultipointEnvelopEditor;
namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;

// Five points at most on a 1000 x 200 editor: point i on 300 + 2i (time)
// and 301 + 2i (level), curves on 310 .. 313, the count on 314, loop start
// on 320, sustain point (loop end) on 321, the display switch on 322. Four
// points at times 0, 0.25, 0.5, 1; the loop runs from point 1 to point 2.
class LoopableTest : public WidgetFixture
{
protected:
    // Discrete parameters are read as value * 5 with the fraction dropped, and written as index /
    // 4. The starting values sit in the middle of a step: 0.3 reads as 1.5 and so gives index 1,
    // for which the editor itself would write 0.25.
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // The fifth entry lies beyond the four active points until a test raises the count.
        const float times[] = {0.0f, 0.25f, 0.5f, 1.0f, 1.0f};
        for (int i = 0; i < 5; ++i)
        {
            mTable.parameters[static_cast<std::uint32_t>(300 + 2 * i)] = WidgetParam{"t"};
            mTable.parameters[static_cast<std::uint32_t>(300 + 2 * i)].value = times[i];
            mTable.parameters[static_cast<std::uint32_t>(301 + 2 * i)] = WidgetParam{"l"};
            mTable.parameters[static_cast<std::uint32_t>(301 + 2 * i)].value = 0.2f * static_cast<float>(i);
        }
        for (std::uint32_t id = 310; id <= 313; ++id)
        {
            mTable.parameters[id] = WidgetParam{"c"};
            mTable.parameters[id].value = 0.5f;
        }
        const std::vector<std::string> five{"1", "2", "3", "4", "5"};
        mTable.parameters[314] = WidgetParam{"count", five};
        mTable.parameters[314].value = 0.7f; // step 3: four points
        mTable.parameters[320] = WidgetParam{"loop start", five};
        mTable.parameters[320].value = 0.3f; // step 1
        mTable.parameters[321] = WidgetParam{"sustain", five};
        mTable.parameters[321].value = 0.5f; // step 2
        mTable.parameters[322] = WidgetParam{"display"};
        mTable.parameters[322].value = 1.0f;
    }

    // Can be called several times in one test: a new builder replaces the old one and the root
    // drops its attached components. A failed build returns null without failing the test, because
    // a refusal is one of the outcomes tested.
    LoopableMultipointEnvelopEditor* BuildEditor(const std::string& attributes = "", bool allRoles = true)
    {
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        mBuilder->GetShared().mCheckBounds = false;
        mRoot->RemoveAllAttachedComponents();
        std::string params;
        for (int id = 300; id <= 313; ++id)
            params += R"(<multiple_params param=")" + std::to_string(id) + R"(" title="v"/>)";
        // The titles matter, not just the ids: a missing role is reported by a name that is part
        // of its title, such as Display Sust Point.
        params += R"(<multiple_params param="314" title="EnvelopLastActivePointIndex"/>)"
                  R"(<multiple_params param="320" title="Env Loop Start"/>)"
                  R"(<multiple_params param="321" title="Env Sustain Point"/>)";
        if (allRoles)
            params += R"(<multiple_params param="322" title="Env Display Sust Point"/>)";
        const std::string xml = R"(<loopablemultisegment title="env" x="0" y="0" w="1000" h="200" )"
                                R"(segment-color="ffff8000" max-points="5" pin-size="0.1" )" +
                                attributes + ">" + params + "</loopablemultisegment>";
        if (!Build(xml))
        {
            mLastError = mBuilder->GetLastError();
            return nullptr;
        }
        // Drops whatever the build wrote, so a test sees only the writes that follow.
        mTable.log.clear();
        return Widget<LoopableMultipointEnvelopEditor>("env");
    }

    float Value(std::uint32_t id) { return mTable.parameters[id].value; }

    // The builder's message from the last failed BuildEditor; a later successful build does not
    // clear it.
    std::string mLastError;
};

TEST_F(LoopableTest, PinsFollowTheLoopParameters)
{
    LoopableMultipointEnvelopEditor* editor = BuildEditor();
    ASSERT_NE(editor, nullptr) << mLastError;
    EXPECT_TRUE(editor->IsLoopDisplayed());
    EXPECT_EQ(editor->GetStartIndex(), 1);
    EXPECT_EQ(editor->GetEndIndex(), 2);
    // Both pins stand inside the loop: the start pin's left edge is on point 1 at x 250, the end
    // pin's right edge on point 2 at x 500. Their height is pin-size times the editor height, 0.1
    // * 200 = 20.
    EXPECT_EQ(editor->GetStartPin().getX(), editor->PointCentre(1));
    EXPECT_EQ(editor->GetEndPin().getRight(), editor->PointCentre(2));
    EXPECT_EQ(editor->GetStartPin().getHeight(), 20);
    EXPECT_TRUE(editor->GetEndPin().isVisible());
}

// One pin drag on the loop from 1 to 2, with the indices expected afterwards. A kind of 0 drags
// the start pin and 1 the end pin; x is in editor pixels.
struct PinCase
{
    const char* attributes;
    int kind;
    int x;
    int start;
    int end;
};

class LoopablePins : public LoopableTest, public ::testing::WithParamInterface<PinCase>
{
};

// The pixel picks the nearest point, then the loop rules decide whether the pin may take it. 990
// picks point 3, the last, so the end stays at 2. 480 picks point 2, which the start takes only if
// an empty loop is allowed. 375 is a tie that picks point 1, the start, so the end stays at 2.
TEST_P(LoopablePins, SnapToThePointsWithinTheLoopRules)
{
    LoopableMultipointEnvelopEditor* editor = BuildEditor(GetParam().attributes);
    ASSERT_NE(editor, nullptr) << mLastError;
    editor->DragPin(GetParam().kind, GetParam().x);
    EXPECT_EQ(editor->GetStartIndex(), GetParam().start);
    EXPECT_EQ(editor->GetEndIndex(), GetParam().end);
    // As the parameters read back: the discrete step of five.
    EXPECT_EQ(static_cast<int>(Value(320) * 5.0f), GetParam().start);
    EXPECT_EQ(static_cast<int>(Value(321) * 5.0f), GetParam().end);
}

// Centres at 0, 250, 500 and 1000.
INSTANTIATE_TEST_SUITE_P(Cases, LoopablePins,
                         ::testing::Values(PinCase{"", 1, 990, 1, 2}, // the last point is no loop end
                                           PinCase{"", 0, 480, 1, 2}, // start stays before the end
                                           PinCase{R"(support-empty-loop="1")", 0, 480, 2, 2},
                                           PinCase{"", 0, 125, 0, 2}, // a tie goes to the lower index
                                           PinCase{"", 1, 375, 1, 2}));

TEST_F(LoopableTest, APinDragIsOneGesture)
{
    LoopableMultipointEnvelopEditor* editor = BuildEditor();
    ASSERT_NE(editor, nullptr) << mLastError;
    auto& pin = editor->GetStartPin();
    // Mouse positions are relative to the pin. With the pin at x 250 the drag goes to -248, which
    // is x 2 in the editor and nearest to point 0.
    const int x = pin.getX();
    pin.mouseDown(MouseAt(pin, 2.0f, 2.0f));
    pin.mouseDrag(MouseAt(pin, 2.0f - static_cast<float>(x), 2.0f, juce::ModifierKeys::leftButtonModifier, 1,
                          {2.0f, 2.0f}));
    // The pin now stands at point 0, so the unmoved mouse is at 2 again in the pin's coordinates.
    pin.mouseUp(MouseAt(pin, 2.0f, 2.0f));
    EXPECT_EQ(editor->GetStartIndex(), 0);
    EXPECT_EQ(mTable.log, (GestureLog{"begin 320", "set 320 0.000", "end 320"}));
}

TEST_F(LoopableTest, AHostSustainPointOnTheLastPointIsPulledBack)
{
    LoopableMultipointEnvelopEditor* editor = BuildEditor();
    ASSERT_NE(editor, nullptr) << mLastError;
    // An end on point 0 leaves no room for a start before it, so the editor settles on 0 to 1 and
    // writes both parameters, 0 / 4 = 0 and 1 / 4 = 0.25.
    mBuilder->Change(321, 0.0f); // step 0: no point is left before it
    EXPECT_EQ(editor->GetStartIndex(), 0);
    EXPECT_EQ(editor->GetEndIndex(), 1) << "the loop becomes the first segment";
    EXPECT_FLOAT_EQ(Value(320), 0.0f);
    EXPECT_FLOAT_EQ(Value(321), 0.25f);
    {
        declarativeui_test::LogCapture log;
        mBuilder->Change(321, 0.7f); // step 3: the last point
        EXPECT_EQ(editor->GetEndIndex(), 2);
        EXPECT_FLOAT_EQ(Value(321), 0.5f) << "written back";
        EXPECT_EQ(log.Count("gui", "warning", " [ LoopEndChanged ] [MSEG] Pt 2"), 1u)
            << log.MessageOf("[MSEG]");
    }

    // With 322 at 0 the pins give way to an image on the handle of the sustain point, and that
    // image has to move along with the index.
    mBuilder->Change(322, 0.0f);
    EXPECT_FALSE(editor->IsLoopDisplayed());
    EXPECT_FALSE(editor->GetStartPin().isVisible());
    EXPECT_TRUE(editor->GetPointHandle(2)->GetAppliedAttributes().mDisplayImage) << "the sustain point shows";
    // 0.1 * 5 = 0.5 reads as step 0. In loop display such a change moved the loop to 0 to 1; here
    // the old index is kept.
    mBuilder->Change(321, 0.1f); // point 0
    EXPECT_EQ(editor->GetEndIndex(), 2) << "the first point is no sustain point";
    mBuilder->Change(321, 0.3f);
    EXPECT_EQ(editor->GetEndIndex(), 1);
    EXPECT_FALSE(editor->GetPointHandle(2)->GetAppliedAttributes().mDisplayImage);
    EXPECT_TRUE(editor->GetPointHandle(1)->GetAppliedAttributes().mDisplayImage);
}

// From the loop 1 to 2 of four points, one host change each; steps are
// quarters of the five-step parameters.
TEST_F(LoopableTest, AHostChangeMeetingTheOtherEndMovesItAlong)
{
    struct Case
    {
        const char* what;
        float display;
        std::uint32_t id;
        float value;
        int start, end;
        float loopStart, sustain;
    };
    // The other end is moved by one instead of the change being refused. In the first row the end
    // lands on point 3, the last of four, although a host change of 321 to the last point is
    // pulled back.
    const Case cases[] = {
        {"the start onto the end pushes the end on", 1.0f, 320, 0.5f, 2, 3, 0.5f, 0.75f},
        {"the end onto the start pulls the start back", 1.0f, 321, 0.25f, 0, 1, 0.0f, 0.25f},
        {"a sustain point onto the start pulls it back", 0.0f, 321, 0.25f, 0, 1, 0.0f, 0.25f},
    };
    for (const Case& c : cases)
    {
        // Set before the build, because the editor takes its starting loop from the table and each
        // case needs 1 to 2 again.
        mTable.parameters[320].value = 0.25f;
        mTable.parameters[321].value = 0.5f;
        mTable.parameters[322].value = c.display;
        LoopableMultipointEnvelopEditor* editor = BuildEditor();
        ASSERT_NE(editor, nullptr) << mLastError;
        ASSERT_EQ(editor->GetStartIndex(), 1);
        mBuilder->Change(c.id, c.value);
        EXPECT_EQ(editor->GetStartIndex(), c.start) << c.what;
        EXPECT_EQ(editor->GetEndIndex(), c.end) << c.what;
        EXPECT_FLOAT_EQ(Value(320), c.loopStart) << c.what;
        EXPECT_FLOAT_EQ(Value(321), c.sustain) << c.what;
    }
}

TEST_F(LoopableTest, InsertingBeforeTheLoopShiftsBothIndices)
{
    LoopableMultipointEnvelopEditor* editor = BuildEditor();
    ASSERT_NE(editor, nullptr) << mLastError;
    // x 100 lies between the centres at 0 and 250, so the new point gets index 1. The loop points
    // move on to 2 and 3, written as 2 / 4 and 3 / 4.
    ASSERT_EQ(editor->AddPoint(100, 100, true, 0.5f, 0.5f), 1);
    EXPECT_EQ(editor->GetStartIndex(), 2);
    EXPECT_EQ(editor->GetEndIndex(), 3);
    EXPECT_FLOAT_EQ(Value(320), 0.5f);
    EXPECT_FLOAT_EQ(Value(321), 0.75f);
    editor->RemovePoint(1, false);
    EXPECT_EQ(editor->GetStartIndex(), 2) << "a removal without notify leaves the loop";
}

TEST_F(LoopableTest, ShrinkingKeepsTheLastPointWithTheValuesOfTheLastRemoved)
{
    // 1.0 * 5 would be step 5 and is limited to 4, which means five points. Moving point 3 to 0.75
    // gives all five a different time, so the checks can tell whose values survive.
    mTable.parameters[314].value = 1.0f;
    mTable.parameters[306].value = 0.75f;
    LoopableMultipointEnvelopEditor* editor = BuildEditor();
    ASSERT_NE(editor, nullptr) << mLastError;
    ASSERT_EQ(editor->GetPointCount(), 5);
    mBuilder->Change(314, 0.5f); // three points
    ASSERT_EQ(editor->GetPointCount(), 3);
    // These are the values held by 304 and 305 for point 2, not the 1.0 and 0.8 of the former last
    // point.
    EXPECT_FLOAT_EQ(editor->GetTime(2), 0.5f);
    EXPECT_FLOAT_EQ(editor->GetLevel(2), 0.4f);
}

TEST_F(LoopableTest, PinsShowOnlyWhenEditableInLoopDisplay)
{
    LoopableMultipointEnvelopEditor* editor = BuildEditor();
    ASSERT_NE(editor, nullptr) << mLastError;
    // Status 1 hides and disables the pins and 3 brings them back, but only in loop display. The
    // second round through 1 and 3 shows that a status change does not override the display
    // switch.
    editor->SetStatus(1);
    EXPECT_FALSE(editor->GetStartPin().isVisible());
    EXPECT_FALSE(editor->GetEndPin().isEnabled());
    editor->SetStatus(3);
    EXPECT_TRUE(editor->GetStartPin().isVisible());
    mBuilder->Change(322, 0.0f);
    editor->SetStatus(1);
    editor->SetStatus(3);
    EXPECT_FALSE(editor->GetStartPin().isVisible()) << "sustain display";
}

TEST_F(LoopableTest, EveryLoopRoleMustBeBound)
{
    // Leaves out 322, so a null result is what this test wants.
    EXPECT_EQ(BuildEditor("", false), nullptr);
    EXPECT_NE(mLastError.find("Missing required parameter Display Sust Point"), std::string::npos)
        << mLastError;
}

} // namespace
