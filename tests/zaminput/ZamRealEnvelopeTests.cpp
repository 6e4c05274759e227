// Edits a musician makes in the editor's smaller tools, with a real mouse and
// keyboard on the editor in its host window (the program's own X server,
// started for the whole program by the real-input cases): the points of a
// macro destination's envelope, the A/B comparison, a zone's settings pasted
// onto another zone, a zone's key range on its row and its sample's markers
// on the waveform, a number typed with a host's decimal comma, and Escape
// while a value is typed. Each case checks what the host reads or the plug-in
// holds after the gesture, and where it matters what a saved state restores
// and what a note sounds like.

#include "tests/engine/voices/SampleFileFixtures.h"
#include "tests/zam/controller/ZamControllerFixture.h"
#include "tests/zam/controller/ZamSoundRender.h"
#include "tests/zaminput/EditHistory.h"
#include "tests/zaminput/MenuClick.h"
#include "tests/zaminput/ZamHostedEditorFixture.h"

#include "basictools/UserDataRoot.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/widgets/buttons/CopyIcon.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/controls/TextBox.h"
#include "jucevelkarolib/src/widgets/curves/DraggablePoint.h"
#include "jucevelkarolib/src/widgets/envelopes/BasicMultiPointEnvelopEditor.h"
#include "jucevelkarolib/src/widgets/keyboard/KeyboardSelector.h"
#include "jucevelkarolib/src/widgets/samples/SampleMarker.h"
#include "jucevelkarolib/src/widgets/tooltips/MessageManager.h"
#include "wrapperlib/interfaces/ParamValue.h"
#include "wrapperlib/src/macros/MacroContentPanel.h"
#include "wrapperlib/src/macros/ParamMappingMgr.h"

#include "public.sdk/source/common/memorystream.h"
#include "tests/support/CommaLocale.h"
#include "tests/support/LogCapture.h"
#include "tests/support/OpenMenuItems.h"
#include "tests/support/WaitUntil.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Velkaro::ZamInputTests
{
namespace
{
using JuceVelkaroLib::BasicMultiPointEnvelopEditor;
using ZamTests::OnMessageThread;

enum class EPointer
{
    kEnter,
    kMove,
    kDown,
    kDrag,
    kUp,
    kDoubleClick,
};
constexpr std::size_t kPointerKinds = 6;

// How many events of each kind the editor handled.
class CEventCount : public juce::MouseListener
{
public:
    void mouseEnter(const juce::MouseEvent&) override { ++Of(EPointer::kEnter); }
    void mouseMove(const juce::MouseEvent&) override { ++Of(EPointer::kMove); }
    void mouseDown(const juce::MouseEvent&) override { ++Of(EPointer::kDown); }
    void mouseDrag(const juce::MouseEvent&) override { ++Of(EPointer::kDrag); }
    void mouseUp(const juce::MouseEvent&) override { ++Of(EPointer::kUp); }
    void mouseDoubleClick(const juce::MouseEvent&) override { ++Of(EPointer::kDoubleClick); }

    int& Of(EPointer kind) { return mCount[static_cast<std::size_t>(kind)]; }

private:
    std::array<int, kPointerKinds> mCount{};
};

// The editor in its host window, the server's pointer and keyboard, and a
// note rendered as a host renders it.
class CHostedEditorCase : public CZamOpenEditor<CEventCount>
{
protected:
    juce::Component* Find(const std::string& name)
    {
        return mController->GetUIBuilder(0)->FindComponent(name);
    }

    // A point of a control (its centre for a negative one) on the screen.
    juce::Point<int> ScreenOf(juce::Component& control, juce::Point<int> local)
    {
        if (local.x < 0)
            OnMessageThread([&] { local = control.getLocalBounds().getCentre(); });
        return ScreenPoint(control, local);
    }

    // A point in a control's pixels on the screen, outside the control too.
    juce::Point<int> ScreenPoint(juce::Component& control, juce::Point<int> local)
    {
        juce::Point<int> at;
        OnMessageThread([&] { at = mRoot->getLocalPoint(&control, local); });
        juce::Point<int> screen;
        EXPECT_TRUE(TopPointOnScreen(*mPointer, static_cast<unsigned long>(mWindow), *mRoot, at, screen));
        return screen;
    }

    int Count(EPointer kind)
    {
        int count = 0;
        OnMessageThread([&] { count = mEvents.Of(kind); });
        return count;
    }

    // Waits until the editor has handled one more event of the kind than
    // it had (from).
    void WaitForEvent(EPointer kind, int from, const char* what)
    {
        ASSERT_TRUE(WaitOnMessageThread([&] { return mEvents.Of(kind) > from; }))
            << "the editor never handled " << what;
    }

    // The pointer onto a point of a control, by way of a point beside it.
    void MoveOnto(juce::Component& control, juce::Point<int> local = {-1, -1})
    {
        const int moves = Count(EPointer::kMove) + Count(EPointer::kEnter);
        const juce::Point<int> screen = ScreenOf(control, local);
        mPointer->MoveTo(screen.x + 3, screen.y + 3);
        mPointer->MoveTo(screen.x, screen.y);
        ASSERT_TRUE(WaitOnMessageThread(
            [&] { return mEvents.Of(EPointer::kMove) + mEvents.Of(EPointer::kEnter) > moves; }))
            << "the editor never saw the pointer move onto " << control.getName();
        juce::Component* under = nullptr;
        OnMessageThread(
            [&]
            {
                const juce::Point<int> on = local.x < 0 ? control.getLocalBounds().getCentre() : local;
                under = mRoot->getComponentAt(mRoot->getLocalPoint(&control, on));
            });
        ASSERT_TRUE(under == &control || control.isParentOf(under))
            << "the pointer on " << control.getName() << " reaches "
            << (under == nullptr ? juce::String("nothing") : under->getName());
    }

    void Press(int button)
    {
        const int from = Count(EPointer::kDown);
        mPointer->Button(button, true);
        WaitForEvent(EPointer::kDown, from, "the press");
    }

    void Release(int button)
    {
        const int from = Count(EPointer::kUp);
        mPointer->Button(button, false);
        WaitForEvent(EPointer::kUp, from, "the release");
    }

    void Click(juce::Component& control, juce::Point<int> local = {-1, -1}, int button = 1)
    {
        ASSERT_NO_FATAL_FAILURE(MoveOnto(control, local));
        ASSERT_NO_FATAL_FAILURE(Press(button));
        ASSERT_NO_FATAL_FAILURE(Release(button));
    }

    void ClickOn(const std::string& name)
    {
        juce::Component* control = nullptr;
        OnMessageThread([&] { control = Find(name); });
        ASSERT_NE(control, nullptr) << name;
        Click(*control);
    }

    void DoubleClick(juce::Component& control, juce::Point<int> local = {-1, -1})
    {
        ASSERT_NO_FATAL_FAILURE(MoveOnto(control, local));
        const int from = Count(EPointer::kDoubleClick);
        for (int k = 0; k < 2; ++k)
        {
            mPointer->Button(1, true);
            mPointer->Button(1, false);
        }
        WaitForEvent(EPointer::kDoubleClick, from, "the double-click");
    }

    // A press on a point of a control, moves by the given pixels of the
    // toolkit in eight steps, and the release, once the control shows what
    // the last move did (when told what that is).
    void Drag(juce::Component& control, juce::Point<int> local, juce::Point<int> by, int button = 1,
              const std::function<bool()>& shown = {})
    {
        DragThrough(control, local, {local + by}, button, shown);
    }

    // The same through points of the control (in its pixels, anywhere on
    // the screen), eight steps to each.
    void DragThrough(juce::Component& control, juce::Point<int> local,
                     const std::vector<juce::Point<int>>& through, int button = 1,
                     const std::function<bool()>& shown = {})
    {
        ASSERT_NO_FATAL_FAILURE(MoveOnto(control, local));
        juce::Point<int> last = ScreenOf(control, local);
        ASSERT_NO_FATAL_FAILURE(Press(button));
        constexpr int kSteps = 8;
        for (const juce::Point<int>& stop : through)
        {
            const juce::Point<int> start = last;
            const juce::Point<int> end = ScreenPoint(control, stop);
            for (int k = 1; k <= kSteps; ++k)
            {
                const juce::Point<int> at = start + (end - start) * k / kSteps;
                // A step shorter than a pixel moves nothing and tells nothing.
                if (at == last)
                    continue;
                last = at;
                const int from = Count(EPointer::kDrag);
                mPointer->MoveTo(at.x, at.y);
                WaitForEvent(EPointer::kDrag, from, "a move of the drag");
            }
        }
        if (shown)
            ASSERT_TRUE(WaitOnMessageThread(shown)) << "the control never showed the drag's last move";
        Release(button);
    }

    // The host writes a value, as its automation does.
    void HostWrites(const std::string& name, float value)
    {
        OnMessageThread(
            [&]
            {
                WrapperLib::ParamValue written(value);
                ASSERT_TRUE(mController->SetParamValue(2, FullIdOf(name), written)) << name;
            });
    }

    double HostReads(const std::string& name) { return mController->getParamNormalized(FullIdOf(name)); }

    // A value the plug-in holds (one the host does not see among its own).
    double Holds(const std::string& name) { return mController->GetParamValue(FullIdOf(name)); }

    // A note's level, once every change made so far has reached the engine.
    double NoteDb()
    {
        ZamTests::ZamPlay(*mController, {}, 0.1);
        const ZamTests::Stereo sound = ZamTests::ZamPlay(*mController, {{60, 0.0, 0.3}}, 0.5);
        return ZamTests::Db(sound.Rms(0, sound.mLeft.size()));
    }
};

// ---- A macro destination's envelope ----

enum class EEnvelopeGesture
{
    kDragTheEndDown,      // the end point, down to half its level
    kDragTheEndToAFifth,  // the end point, down to three fifths, between the quarters
    kDoubleClickTheEnd,   // the end point's level to its rest
    kClickOnTheRight,     // a click on the editor inserts a point there (three quarters on, a quarter up)
    kAddAndRemoveAPoint,  // a point inserted, then right-clicked away
    kPullTheSegmentUp,    // the segment's middle, where its handle sits, up to three quarters
    kDragAnInsertedPoint, // a point inserted, then dragged left to a quarter on and up to three quarters
    kDoubleClickTheLine,  // a double-click beside the line: a point inserted there, at its rest
    kShiftDragAPoint,     // a point inserted, then dragged left by half with Shift held
    kControlClickAPoint,  // a point inserted, then clicked away with Control held
    kRightClickTheStart,  // a point inserted, then the first point right-clicked
    kRightClickTheEnd,    // a point inserted, then the end point right-clicked
    kPressBesideAndDrag,  // a press beside the line inserts a point, dragged left to a quarter on and up to
                          // three quarters before the release
};

// Pixels of a small editor: a level within this of the pointer's.
constexpr float kLevelTolerance = 0.08f;

struct SEnvelopeCase
{
    const char* mLabel;
    EEnvelopeGesture mGesture;
    // The points afterwards, and the envelope's value at the macro's middle
    // (the destination's share of the macro there).
    int mPoints;
    float mShare;
    // How far the host's value may lie from that share.
    float mTolerance = kLevelTolerance;
};

void PrintTo(const SEnvelopeCase& c, std::ostream* os)
{
    *os << c.mLabel;
}

// A modifier key held for the life of the object (none for a null name).
class CHeldKey
{
public:
    CHeldKey(CRealPointer& pointer, const char* symbol) : mPointer(pointer), mSymbol(symbol)
    {
        if (mSymbol != nullptr)
            EXPECT_TRUE(mPointer.Key(mSymbol, true)) << "no key types " << mSymbol;
    }
    ~CHeldKey()
    {
        if (mSymbol != nullptr)
            mPointer.Key(mSymbol, false);
    }
    CHeldKey(const CHeldKey&) = delete;
    CHeldKey& operator=(const CHeldKey&) = delete;

private:
    CRealPointer& mPointer;
    const char* mSymbol;
};

// The macro's position: with Master Volume assigned at its top, the
// straight envelope takes the volume there.
constexpr float kMacroMiddle = 0.5f;

class ZamRealEnvelope : public CHostedEditorCase, public testing::WithParamInterface<SEnvelopeCase>
{
protected:
    // Master Volume, at its top, assigned to the first macro with the
    // pointer (ADD DESTINATION, then a click on its knob): its envelope
    // runs from nothing to the top. The macro at its middle; the row's
    // envelope editor.
    BasicMultiPointEnvelopEditor* AssignMasterVolume()
    {
        HostWrites("MasterVolume", 1.0f);
        EXPECT_NO_FATAL_FAILURE(ClickOn("ShowMacros"));
        EXPECT_NO_FATAL_FAILURE(ClickOn("Panel Macro Add Destination"));
        EXPECT_NO_FATAL_FAILURE(ClickOn("Master_Volume_Knob"));
        if (HasFailure())
            return nullptr;
        BasicMultiPointEnvelopEditor* editor = nullptr;
        const bool assigned = WaitOnMessageThread(
            [&]
            {
                auto* content = dynamic_cast<WrapperLib::MacroContentPanel*>(Find("MacroContent"));
                if (content == nullptr)
                    return false;
                int n = 0;
                for (const auto& row : content->GetRows())
                {
                    ++n;
                    if (row.container != nullptr && row.container->GetText() == "VOLUME" &&
                        row.envelopeEditor != nullptr && row.envelopeEditor->isShowing())
                    {
                        editor = row.envelopeEditor;
                        mLine = n;
                    }
                }
                return editor != nullptr;
            });
        EXPECT_TRUE(assigned) << "no row of the macro panel shows Master Volume with its envelope";
        HostWrites("Macro1", kMacroMiddle);
        return editor;
    }

    std::string EnvName(const char* axis, int point) const
    {
        return "Macro1_Env" + std::string(axis) + std::to_string(point) + "_" + std::to_string(mLine);
    }

    // The centre of a point's handle, where it lies within the editor.
    juce::Point<int> PointAt(BasicMultiPointEnvelopEditor& editor, int index)
    {
        juce::Point<int> at{-1, -1};
        OnMessageThread(
            [&]
            {
                auto* handle = editor.GetPointHandle(index);
                ASSERT_NE(handle, nullptr) << "point " << index;
                at = handle->getBounds().getIntersection(editor.getLocalBounds()).getCentre();
            });
        return at;
    }

    // The editor's pixel row of a level: the points' centres keep half a
    // point's size from the top and the bottom.
    int RowOf(BasicMultiPointEnvelopEditor& editor, float level)
    {
        int row = 0;
        OnMessageThread(
            [&]
            {
                const int size = editor.PointSize();
                row = size / 2 +
                      juce::roundToInt((1.0f - level) * static_cast<float>(editor.getHeight() - size));
            });
        return row;
    }

    // A drag on the editor that moves its second point, released once that
    // point stands where the last move put it (across as well, when it
    // moves across: an end point stays at the editor's edge).
    void DragTheSecondPoint(BasicMultiPointEnvelopEditor& editor, juce::Point<int> from, juce::Point<int> by)
    {
        const juce::Point<int> to = from + by;
        Drag(editor, from, by, 1,
             [&]
             {
                 const JuceVelkaroLib::DraggablePoint* point = editor.GetPointHandle(1);
                 if (point == nullptr)
                     return false;
                 const juce::Point<int> at = point->GetCentre();
                 return std::abs(at.y - to.y) <= 1 && (by.x == 0 || std::abs(at.x - to.x) <= 1);
             });
    }

    void Make(EEnvelopeGesture gesture, BasicMultiPointEnvelopEditor& editor)
    {
        int width = 0;
        OnMessageThread([&] { width = editor.getWidth(); });
        // Off the segment's handle, which sits on its middle.
        const juce::Point<int> onTheRight{width * 3 / 4, RowOf(editor, 0.25f)};
        switch (gesture)
        {
        case EEnvelopeGesture::kDragTheEndDown:
        {
            const juce::Point<int> end = PointAt(editor, 1);
            DragTheSecondPoint(editor, end, {0, RowOf(editor, 0.5f) - end.y});
            break;
        }
        case EEnvelopeGesture::kDragTheEndToAFifth:
        {
            const juce::Point<int> end = PointAt(editor, 1);
            DragTheSecondPoint(editor, end, {0, RowOf(editor, 0.6f) - end.y});
            break;
        }
        case EEnvelopeGesture::kDoubleClickTheEnd:
            DoubleClick(editor, PointAt(editor, 1));
            break;
        case EEnvelopeGesture::kClickOnTheRight:
            Click(editor, onTheRight);
            break;
        case EEnvelopeGesture::kAddAndRemoveAPoint:
            ASSERT_NO_FATAL_FAILURE(Click(editor, onTheRight));
            ASSERT_TRUE(WaitOnMessageThread([&] { return editor.GetPointCount() == 3; }))
                << "the click inserted no point";
            // The right button arms the removal, the release removes it.
            Click(editor, PointAt(editor, 1), 3);
            break;
        case EEnvelopeGesture::kDragAnInsertedPoint:
        case EEnvelopeGesture::kShiftDragAPoint:
        {
            ASSERT_NO_FATAL_FAILURE(Click(editor, onTheRight));
            ASSERT_TRUE(WaitOnMessageThread([&] { return editor.GetPointCount() == 3; }))
                << "the click inserted no point";
            const juce::Point<int> inserted = PointAt(editor, 1);
            const bool shift = gesture == EEnvelopeGesture::kShiftDragAPoint;
            const int up = shift ? 0 : RowOf(editor, 0.75f) - inserted.y;
            CHeldKey held(*mPointer, shift ? "Shift_L" : nullptr);
            DragTheSecondPoint(editor, inserted, {-width / 2, up});
            break;
        }
        case EEnvelopeGesture::kPressBesideAndDrag:
            // The editor took the press and keeps the pointer while the
            // point it inserted follows the moves.
            DragTheSecondPoint(editor, onTheRight, {-width / 2, RowOf(editor, 0.75f) - onTheRight.y});
            break;
        case EEnvelopeGesture::kDoubleClickTheLine:
            DoubleClick(editor, onTheRight);
            break;
        case EEnvelopeGesture::kControlClickAPoint:
        {
            ASSERT_NO_FATAL_FAILURE(Click(editor, onTheRight));
            ASSERT_TRUE(WaitOnMessageThread([&] { return editor.GetPointCount() == 3; }))
                << "the click inserted no point";
            CHeldKey held(*mPointer, "Control_L");
            Click(editor, PointAt(editor, 1));
            break;
        }
        case EEnvelopeGesture::kRightClickTheStart:
        case EEnvelopeGesture::kRightClickTheEnd:
            ASSERT_NO_FATAL_FAILURE(Click(editor, onTheRight));
            ASSERT_TRUE(WaitOnMessageThread([&] { return editor.GetPointCount() == 3; }))
                << "the click inserted no point";
            Click(editor, PointAt(editor, gesture == EEnvelopeGesture::kRightClickTheStart ? 0 : 2), 3);
            break;
        case EEnvelopeGesture::kPullTheSegmentUp:
        {
            juce::Point<int> middle;
            OnMessageThread(
                [&]
                {
                    auto* segment = editor.GetSegmentHandle(0);
                    ASSERT_NE(segment, nullptr);
                    middle = segment->getBounds().getCentre();
                });
            DragTheSecondPoint(editor, middle, {0, RowOf(editor, 0.75f) - middle.y});
            break;
        }
        }
    }

    int mLine = 0;
};

TEST_P(ZamRealEnvelope, AnEditedPointReachesTheHostTheSavedStateAndTheSound)
{
    const SEnvelopeCase& c = GetParam();
    BasicMultiPointEnvelopEditor* editor = AssignMasterVolume();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(SettleWithAnEmptyHistory());
    ASSERT_NEAR(Holds(EnvName("Y", 1)), 1.0, 1e-4) << "the envelope ends at the volume it was assigned at";
    EXPECT_NEAR(HostReads("MasterVolume"), kMacroMiddle, 1e-3) << "the straight envelope passes the macro on";
    const double before = NoteDb();

    ASSERT_NO_FATAL_FAILURE(Make(c.mGesture, *editor));

    const float expected = c.mShare;
    EXPECT_TRUE(WaitOnMessageThread([&] { return editor->GetPointCount() == c.mPoints; }))
        << "the envelope holds " << editor->GetPointCount() << " points";
    // The plug-in holds the points the editor shows.
    std::vector<std::pair<float, float>> shown;
    OnMessageThread(
        [&]
        {
            for (int i = 0; i < editor->GetPointCount(); ++i)
                shown.emplace_back(editor->GetTime(i), editor->GetLevel(i));
        });
    std::string shownPoints;
    for (const auto& [time, level] : shown)
        shownPoints += " (" + std::to_string(time) + ", " + std::to_string(level) + ")";
    EXPECT_TRUE(
        Testing::WaitUntil([&] { return std::abs(HostReads("MasterVolume") - expected) < c.mTolerance; }))
        << "the host reads Master Volume at " << HostReads("MasterVolume") << ", not about " << expected
        << ", with the points" << shownPoints;
    std::vector<std::pair<std::string, double>> read;
    for (int i = 0; i < static_cast<int>(shown.size()); ++i)
    {
        EXPECT_NEAR(Holds(EnvName("X", i)), shown[static_cast<std::size_t>(i)].first, 1e-4) << "time " << i;
        EXPECT_NEAR(Holds(EnvName("Y", i)), shown[static_cast<std::size_t>(i)].second, 1e-4) << "level " << i;
        read.emplace_back(EnvName("X", i), Holds(EnvName("X", i)));
        read.emplace_back(EnvName("Y", i), Holds(EnvName("Y", i)));
    }
    const std::string points = "Macro1_EnvPoints" + std::to_string(mLine);
    read.emplace_back(points, Holds(points));
    read.emplace_back("MasterVolume", Holds("MasterVolume"));

    const double after = NoteDb();
    if (c.mShare < kMacroMiddle - kLevelTolerance)
        EXPECT_LT(after, before - 1.0) << "the note sounds quieter with the destination's share lowered";
    else if (c.mShare > kMacroMiddle + kLevelTolerance)
        EXPECT_GT(after, before + 1.0) << "the note sounds louder with the destination's share raised";
    else
        EXPECT_NEAR(after, before, 0.1) << "the note sounds as before";

    // A state the host saves now brings the same values back to a fresh
    // plug-in object.
    Steinberg::MemoryStream state;
    OnMessageThread([&] { ASSERT_EQ(mController->getComponentSideState(&state), Steinberg::kResultOk); });
    CloseEditor();
    Watched("the plug-in object's restart", [&] { Restart(); });
    ASSERT_FALSE(HasFatalFailure());
    state.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    OnMessageThread([&] { ASSERT_EQ(mController->setComponentSideState(&state), Steinberg::kResultOk); });
    for (const auto& [name, value] : read)
        EXPECT_NEAR(Holds(name), value, 1e-4) << name << " after the saved state";
}

INSTANTIATE_TEST_SUITE_P(
    Points, ZamRealEnvelope,
    testing::Values(
        SEnvelopeCase{"TheEndDraggedHalfDown", EEnvelopeGesture::kDragTheEndDown, 2, 0.25f},
        // A level between the quarters: the editor's rows resolve it, so
        // the share is the one dragged to, not the nearest quarter.
        SEnvelopeCase{"TheEndDraggedToThreeFifths", EEnvelopeGesture::kDragTheEndToAFifth, 2, 0.3f, 0.03f},
        SEnvelopeCase{"TheEndDoubleClickedToItsRest", EEnvelopeGesture::kDoubleClickTheEnd, 2, 0.0f},
        SEnvelopeCase{"APointInsertedOnTheRight", EEnvelopeGesture::kClickOnTheRight, 3, 0.25f / 1.5f},
        SEnvelopeCase{"AnInsertedPointRemoved", EEnvelopeGesture::kAddAndRemoveAPoint, 2, 0.5f},
        // The destination follows its points in straight lines: the line
        // drawn is the line it follows, and a pull on it makes a point.
        SEnvelopeCase{"TheSegmentPulledUp", EEnvelopeGesture::kPullTheSegmentUp, 3, 0.75f},
        // (0, 0), (1/4, 3/4), (1, 1).
        SEnvelopeCase{"AnInsertedPointDraggedLeftAndUp", EEnvelopeGesture::kDragAnInsertedPoint, 3,
                      0.75f + 0.25f / 3.0f},
        // The same points, from one press beside the line: (0, 0), (1/4, 3/4), (1, 1).
        SEnvelopeCase{"APointPressedBesideTheLineFollowsTheDragBeforeTheRelease",
                      EEnvelopeGesture::kPressBesideAndDrag, 3, 0.75f + 0.25f / 3.0f},
        // (0, 0), (3/4, 0), (1, 1): the macro's middle lies on the flat part.
        SEnvelopeCase{"TheLineDoubleClicked", EEnvelopeGesture::kDoubleClickTheLine, 3, 0.0f},
        // Shift takes the later points along, but the end stays at the
        // macro's top: (0, 0), (1/4, 1/4), (1, 1).
        SEnvelopeCase{"APointShiftDraggedLeavesTheEndAtTheTop", EEnvelopeGesture::kShiftDragAPoint, 3, 0.5f},
        // The second click, which removes the point, ends a double-click:
        // the end it leaves under the pointer's point handle keeps its level.
        SEnvelopeCase{"AnInsertedPointControlClickedAway", EEnvelopeGesture::kControlClickAPoint, 2, 0.5f},
        // The ends of the macro's course stay: a right-click removes neither,
        // and the envelope keeps the inserted point, (0, 0), (3/4, 1/4), (1, 1).
        SEnvelopeCase{"TheStartRightClickedStays", EEnvelopeGesture::kRightClickTheStart, 3, 0.25f / 1.5f},
        SEnvelopeCase{"TheEndRightClickedStays", EEnvelopeGesture::kRightClickTheEnd, 3, 0.25f / 1.5f}),
    [](const auto& info) { return std::string(info.param.mLabel); });

// ---- The A/B comparison ----

using ZamRealComparison = CHostedEditorCase;

// The switch's value for each version.
constexpr float kA = 0.0f;
constexpr float kB = 1.0f;

// The header's A/B button changes over between two versions of the sound
// and COPY makes the other version the one heard: the host reads the
// version heard, and a note sounds as it.
TEST_F(ZamRealComparison, TheVersionHeardFollowsTheSwitchAndTheCopy)
{
    ASSERT_TRUE(SettleWithAnEmptyHistory());
    const auto heard = [&](float volume, const char* when)
    {
        EXPECT_TRUE(Testing::WaitUntil([&] { return std::abs(HostReads("MasterVolume") - volume) < 1e-4; }))
            << when << ": the host reads Master Volume at " << HostReads("MasterVolume") << ", not "
            << volume;
    };
    const auto shows = [&](float version, const char* when)
    {
        EXPECT_TRUE(
            Testing::WaitUntil([&] { return mController->GetParamValue(FullIdOf("ABView")) == version; }))
            << when << ": the switch does not show " << (version > 0.5f ? "B" : "A");
    };

    HostWrites("MasterVolume", 0.9f);
    const double loud = NoteDb();
    ASSERT_NO_FATAL_FAILURE(ClickOn("AB_Copy"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("AB_Switch"));
    shows(kB, "after the first switch");
    heard(0.9f, "B after COPY in A");

    HostWrites("MasterVolume", 0.3f);
    const double quiet = NoteDb();
    EXPECT_LT(quiet, loud - 1.0) << "B, turned down, sounds quieter";

    ASSERT_NO_FATAL_FAILURE(ClickOn("AB_Switch"));
    shows(kA, "after switching back");
    heard(0.9f, "A again");
    EXPECT_NEAR(NoteDb(), loud, 0.1) << "A sounds as it did";

    ASSERT_NO_FATAL_FAILURE(ClickOn("AB_Switch"));
    shows(kB, "after the third switch");
    heard(0.3f, "B again");
    EXPECT_NEAR(NoteDb(), quiet, 0.1) << "B sounds as it did";

    // COPY in B: A becomes B.
    ASSERT_NO_FATAL_FAILURE(ClickOn("AB_Copy"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("AB_Switch"));
    shows(kA, "after the copy in B and a switch");
    heard(0.3f, "A after COPY in B");
    EXPECT_NEAR(NoteDb(), quiet, 0.1) << "A sounds as B";
}

// The footer's UNDO and REDO walk over the switches and the copies as over
// any edit: an undone switch brings the other version back, the switch
// showing it, and an undone copy leaves the other version as it was before
// the copy, so that the next switch is heard as that version.
TEST_F(ZamRealComparison, UndoAndRedoWalkOverTheSwitchesAndTheCopy)
{
    ASSERT_TRUE(SettleWithAnEmptyHistory());
    auto& history = mController->GetUndoSystem();
    // Each click its own step: the history merges what follows a change
    // closely and, right after a clear, takes gestures only.
    const auto click = [&](const char* name)
    {
        ASSERT_TRUE(WaitOnMessageThread([&] { return history.WillStartNewTransaction(); }))
            << "the history never took a new step before " << name << "; " << HistoryText(*mController);
        std::uint32_t steps = 0;
        OnMessageThread([&] { steps = history.GetTransactionCount(); });
        ASSERT_NO_FATAL_FAILURE(ClickOn(name));
        ASSERT_TRUE(WaitOnMessageThread([&] { return history.GetTransactionCount() > steps; }))
            << name << " made no step; " << HistoryText(*mController);
    };
    const auto walk = [&](const char* name, std::int32_t step)
    {
        ASSERT_NO_FATAL_FAILURE(ClickOn(name));
        ASSERT_TRUE(WaitOnMessageThread(
            [&] { return history.GetCurrentTransactionNumber() == step && !history.IsApplying(); }))
            << name << " did not reach step " << step << "; " << HistoryText(*mController);
    };
    const auto hears = [&](float version, float volume, const char* when)
    {
        EXPECT_TRUE(Testing::WaitUntil(
            [&]
            {
                return mController->GetParamValue(FullIdOf("ABView")) == version &&
                       std::abs(HostReads("MasterVolume") - volume) < 1e-4;
            }))
            << when << ": the switch shows "
            << (mController->GetParamValue(FullIdOf("ABView")) > 0.5f ? "B" : "A") << " ("
            << (version > 0.5f ? "B" : "A") << " wanted) and the host reads Master Volume at "
            << HostReads("MasterVolume") << " (" << volume << " wanted); " << HistoryText(*mController);
    };

    const double before = HostReads("MasterVolume");
    HostWrites("MasterVolume", 0.9f);
    ASSERT_GT(std::abs(before - 0.9), 0.05) << "the volume starts apart from A's";
    ASSERT_NO_FATAL_FAILURE(click("AB_Copy"));   // step 1: B := A
    ASSERT_NO_FATAL_FAILURE(click("AB_Switch")); // step 2: B heard
    hears(kB, 0.9f, "B after the copy");
    HostWrites("MasterVolume", 0.3f);
    ASSERT_NO_FATAL_FAILURE(click("AB_Switch")); // step 3: A heard
    hears(kA, 0.9f, "A again");

    ASSERT_NO_FATAL_FAILURE(walk("Undo", 2));
    hears(kB, 0.3f, "the second switch undone");
    ASSERT_NO_FATAL_FAILURE(walk("Redo", 3));
    hears(kA, 0.9f, "the second switch redone");
    ASSERT_NO_FATAL_FAILURE(walk("Undo", 2));
    ASSERT_NO_FATAL_FAILURE(walk("Undo", 1));
    hears(kA, 0.9f, "both switches undone");

    // The copy undone: B holds what it held before it, the volume the
    // instrument started with.
    ASSERT_NO_FATAL_FAILURE(walk("Undo", 0));
    hears(kA, 0.9f, "the copy undone");
    ASSERT_NO_FATAL_FAILURE(ClickOn("AB_Switch"));
    hears(kB, static_cast<float>(before), "a switch after the copy was undone");
}

// The pointer resting on the A/B switch or on COPY says on the message line
// what the button does, and the line lets the hint go once the pointer
// leaves them. A shaky click on the switch (pressed, moved a little within
// it, released) reads out the version shown while the button is held,
// still changes over, and gives the hint back to the line once let go.
TEST_F(ZamRealComparison, TheSwitchAndCopyHintsShowOnTheMessageLineUnderThePointer)
{
    const auto line = [&]
    {
        std::string text;
        OnMessageThread(
            [&]
            {
                JuceVelkaroLib::MessageManager* messages =
                    mController->GetUIBuilder(0)->GetShared().mMessageManager;
                if (messages != nullptr && messages->isShowing() &&
                    messages->GetNotificationLine().isVisible())
                    text = messages->GetNotificationLine().GetText();
            });
        return text;
    };
    const auto reads = [&](const std::string& hint, const char* when)
    {
        std::string seen;
        EXPECT_TRUE(Testing::WaitUntil(
            [&]
            {
                seen = line();
                return seen == hint;
            }))
            << when << ": the message line reads \"" << seen << "\", not \"" << hint << "\"";
    };
    const std::string compare = "Compare two versions of the sound";
    const std::string copy = "Make the other version equal to this one";

    juce::Component* abSwitch = nullptr;
    juce::Component* abCopy = nullptr;
    juce::Component* aside = nullptr;
    OnMessageThread(
        [&]
        {
            abSwitch = Find("AB_Switch");
            abCopy = Find("AB_Copy");
            aside = Find("Page_Fx_Tab");
        });
    ASSERT_NE(abSwitch, nullptr);
    ASSERT_NE(abCopy, nullptr);
    ASSERT_NE(aside, nullptr);

    ASSERT_NO_FATAL_FAILURE(MoveOnto(*abSwitch));
    reads(compare, "the pointer on A/B");
    ASSERT_NO_FATAL_FAILURE(MoveOnto(*abCopy));
    reads(copy, "the pointer moved on to COPY");

    ASSERT_NO_FATAL_FAILURE(MoveOnto(*abSwitch));
    reads(compare, "the pointer back on A/B");
    const float version = mController->GetParamValue(FullIdOf("ABView"));
    juce::Point<int> start;
    OnMessageThread([&] { start = abSwitch->getLocalBounds().getCentre() - juce::Point<int>(4, 0); });
    ASSERT_NO_FATAL_FAILURE(MoveOnto(*abSwitch, start));
    ASSERT_NO_FATAL_FAILURE(Press(1));
    const juce::Point<int> from = ScreenOf(*abSwitch, start);
    for (int k = 1; k <= 4; ++k)
    {
        const int drags = Count(EPointer::kDrag);
        mPointer->MoveTo(from.x + 2 * k, from.y);
        WaitForEvent(EPointer::kDrag, drags, "a move of the held button");
    }
    // Held, the switch reads out the version it shows under the switch's
    // own name.
    reads(std::string("A/B: ") + (version > 0.5f ? "B" : "A"), "A/B held");
    ASSERT_NO_FATAL_FAILURE(Release(1));
    EXPECT_TRUE(Testing::WaitUntil(
        [&] { return mController->GetParamValue(FullIdOf("ABView")) == (version > 0.5f ? kA : kB); }))
        << "a click moved within A/B did not change over";
    reads(compare, "after the click on A/B");

    ASSERT_NO_FATAL_FAILURE(MoveOnto(*aside));
    std::string seen;
    EXPECT_TRUE(Testing::WaitUntil(
        [&]
        {
            seen = line();
            return seen != compare && seen != copy;
        }))
        << "the line kept the hint \"" << seen << "\" after the pointer left the buttons";
}

// The header's COPY and the edit history: a click on COPY is one step of
// the history, named for the copy, and a pointer on the footer's UNDO and
// REDO walks over it.
class ZamRealComparisonCopy : public CHostedEditorCase
{
protected:
    JuceVelkaroLib::Button* Copy()
    {
        JuceVelkaroLib::Button* copy = nullptr;
        OnMessageThread([&] { copy = dynamic_cast<JuceVelkaroLib::Button*>(Find("AB_Copy")); });
        return copy;
    }

    std::string TopStep()
    {
        std::string name;
        OnMessageThread(
            [&]
            {
                const auto& history = mController->GetUndoSystem();
                name = history.GetTransactionDescription(
                    static_cast<std::uint32_t>(history.GetCurrentTransactionNumber()));
            });
        return name;
    }

    // A click on a header button that makes one new step of the history.
    void Step(const char* name)
    {
        auto& history = mController->GetUndoSystem();
        ASSERT_TRUE(WaitOnMessageThread([&] { return history.WillStartNewTransaction(); }))
            << "the history never took a new step before " << name << "; " << HistoryText(*mController);
        std::uint32_t steps = 0;
        OnMessageThread([&] { steps = history.GetTransactionCount(); });
        ASSERT_NO_FATAL_FAILURE(ClickOn(name));
        ASSERT_TRUE(WaitOnMessageThread([&] { return history.GetTransactionCount() > steps; }))
            << name << " made no step; " << HistoryText(*mController);
        EXPECT_EQ(history.GetTransactionCount(), steps + 1)
            << name << " made more than one step; " << HistoryText(*mController);
    }

    void Walk(const char* name, std::int32_t step)
    {
        auto& history = mController->GetUndoSystem();
        ASSERT_NO_FATAL_FAILURE(ClickOn(name));
        ASSERT_TRUE(WaitOnMessageThread(
            [&] { return history.GetCurrentTransactionNumber() == step && !history.IsApplying(); }))
            << name << " did not reach step " << step << "; " << HistoryText(*mController);
    }

    std::int32_t CurrentStep()
    {
        std::int32_t step = 0;
        OnMessageThread([&] { step = mController->GetUndoSystem().GetCurrentTransactionNumber(); });
        return step;
    }

    void Hears(float version, float volume, const char* when)
    {
        EXPECT_TRUE(Testing::WaitUntil(
            [&]
            {
                return mController->GetParamValue(FullIdOf("ABView")) == version &&
                       std::abs(HostReads("MasterVolume") - volume) < 1e-4;
            }))
            << when << ": the switch shows "
            << (mController->GetParamValue(FullIdOf("ABView")) > 0.5f ? "B" : "A") << " ("
            << (version > 0.5f ? "B" : "A") << " wanted) and the host reads Master Volume at "
            << HostReads("MasterVolume") << " (" << volume << " wanted); " << HistoryText(*mController);
    }
};

// COPY reads which way it copies before it is clicked, in either view and
// after an undone switch has changed the view; a click copies at once (the
// versions equal or not, nothing asks), one step named for the copy, and
// COPY is a push button: let go, it is not lit.
TEST_F(ZamRealComparisonCopy, CopyReadsWhichWayItCopiesAndIsNotLitOnceLetGo)
{
    ASSERT_TRUE(SettleWithAnEmptyHistory());
    JuceVelkaroLib::Button* copy = Copy();
    ASSERT_NE(copy, nullptr) << "COPY is a button";
    const auto reads = [&](const std::string& text, const char* when)
    {
        std::string seen;
        EXPECT_TRUE(WaitOnMessageThread(
            [&]
            {
                seen = copy->GetText();
                return seen == text;
            }))
            << when << ": COPY reads \"" << seen << "\", not \"" << text << "\"";
        float wide = 0.0f;
        float room = 0.0f;
        OnMessageThread(
            [&]
            {
                wide = copy->GetScaledFont().getStringWidthFloat(juce::String(text));
                room = static_cast<float>(copy->getWidth());
            });
        EXPECT_LE(wide, room) << when << ": \"" << text << "\" is wider than COPY";
    };
    const auto copies = [&](const char* when)
    {
        juce::Colour face;
        OnMessageThread([&] { face = copy->GetBackgroundColour(); });
        ASSERT_NO_FATAL_FAILURE(Step("AB_Copy"));
        EXPECT_EQ(TopStep(), "Duplicate A / B") << when << "; " << HistoryText(*mController);
        OnMessageThread(
            [&]
            {
                EXPECT_FALSE(copy->GetToggleState()) << when << ": COPY stays lit after the click";
                EXPECT_EQ(copy->GetBackgroundColour(), face) << when << ": COPY's face changed";
                EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0)
                    << when << ": the copy asked something";
            });
    };

    reads("COPY A > B", "A heard");
    ASSERT_NO_FATAL_FAILURE(copies("A heard, both versions equal"));
    ASSERT_NO_FATAL_FAILURE(Step("AB_Switch"));
    const std::int32_t switched = CurrentStep();
    reads("COPY B > A", "B heard");
    HostWrites("MasterVolume", 0.2f);
    ASSERT_NO_FATAL_FAILURE(copies("B heard, B edited"));
    ASSERT_NO_FATAL_FAILURE(copies("B heard, both versions equal"));

    // Back over the copies and the edit, then the switch: A shown again.
    for (std::int32_t step = CurrentStep() - 1; step >= switched; --step)
        ASSERT_NO_FATAL_FAILURE(Walk("Undo", step));
    reads("COPY B > A", "the copies undone, B heard");
    ASSERT_NO_FATAL_FAILURE(Walk("Undo", switched - 1));
    reads("COPY A > B", "the switch undone");
}

// The musician's case: A edited, B heard, COPY makes A equal to B. One UNDO
// brings the edited A back: the switch then plays it.
TEST_F(ZamRealComparisonCopy, OneUndoBringsBackTheVersionACopyReplaced)
{
    ASSERT_TRUE(SettleWithAnEmptyHistory());
    const double loaded = HostReads("MasterVolume");
    HostWrites("MasterVolume", 0.9f);
    ASSERT_GT(std::abs(loaded - 0.9), 0.05) << "the edit moves the volume away from the loaded sound's";
    ASSERT_NO_FATAL_FAILURE(Step("AB_Switch"));
    Hears(kB, static_cast<float>(loaded), "B heard");
    const std::int32_t before = CurrentStep();
    ASSERT_NO_FATAL_FAILURE(Step("AB_Copy"));
    EXPECT_EQ(TopStep(), "Duplicate A / B") << HistoryText(*mController);

    ASSERT_NO_FATAL_FAILURE(Walk("Undo", before));
    Hears(kB, static_cast<float>(loaded), "the copy undone");
    ASSERT_NO_FATAL_FAILURE(ClickOn("AB_Switch"));
    Hears(kA, 0.9f, "A after the copy was undone");
}

// ---- A zone's settings and sample pasted onto another zone ----

// A case whose zones play samples of the musician's own, written for it.
class CSampledZoneCase : public CHostedEditorCase
{
protected:
    void TearDown() override
    {
        CHostedEditorCase::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(mSamples, ignored);
    }

    // A half-second square wave, sounding for its first frames only (all of
    // them unless told), silent after.
    std::string WriteSample(int soundingFrames = kSampleFrames)
    {
        mSamples = std::filesystem::path(GetUserSamplesRoot()) / "RealInputZones";
        std::filesystem::create_directories(mSamples);
        const std::filesystem::path file = mSamples / "Square.wav";
        voices_test::WavSpec spec;
        spec.rate = 48000;
        for (int frame = 0; frame < kSampleFrames; ++frame)
            spec.interleaved.push_back(frame >= soundingFrames ? 0.0f : (frame % 200) < 100 ? 0.5f : -0.5f);
        voices_test::WriteWav(file.string(), spec);
        return file.string();
    }

    // The sample written given to zone 1, as the browser gives it.
    void LoadIntoZone1(const std::string& sample)
    {
        OnMessageThread(
            [&]
            {
                WrapperLib::ParamValue path(sample.data(), sample.size());
                ASSERT_TRUE(mController->SetParamValue(2, FullIdOf("KeyboardZone1_SamplePath"), path));
            });
        ASSERT_EQ(SamplePathOf(1), sample);
    }

    // The level of a key held for a while.
    double KeyDb(int key)
    {
        ZamTests::ZamPlay(*mController, {}, 0.1);
        const ZamTests::Stereo sound = ZamTests::ZamPlay(*mController, {{key, 0.0, 0.3}}, 0.5);
        return ZamTests::Db(sound.Rms(0, sound.mLeft.size()));
    }

    static constexpr int kSampleFrames = 24000;
    std::filesystem::path mSamples;
};

class ZamRealZoneCopy : public CSampledZoneCase
{
protected:
    // A zone's settings, in the order of its parameters (not the values the
    // engine reports back, as its meters).
    std::vector<std::pair<std::string, float>> ZoneValues(int zone)
    {
        const std::string prefix = "KeyboardZone" + std::to_string(zone);
        const std::uint32_t first = FullIdOf(prefix + "_Owned_FilterFreq");
        const std::uint32_t last = FullIdOf(prefix + "_MTS_ContinuousUpdate");
        std::vector<std::pair<std::string, float>> values;
        for (std::uint32_t id = first; id <= last; ++id)
        {
            if (mController->GetDescriptorProxy().GetDescriptor(id).mEngineListener)
                continue;
            std::string name =
                mController->GetParamMappingMgr().GetParamDisplayText(static_cast<std::int32_t>(id), false);
            values.emplace_back(std::move(name), mController->GetParamValue(id));
        }
        return values;
    }
};

// A zone's COPY mark lights its circle while the pointer is on it, and
// dims again once the pointer has gone on to the next zone's mark.
TEST_F(ZamRealZoneCopy, AMarkLightsUnderThePointerOnly)
{
    ASSERT_NO_FATAL_FAILURE(ClickOn("Page_Zones_Tab"));
    std::array<JuceVelkaroLib::CopyIcon*, 2> marks{};
    std::array<juce::Colour, 2> resting;
    OnMessageThread(
        [&]
        {
            for (std::size_t i = 0; i < marks.size(); ++i)
            {
                marks[i] =
                    dynamic_cast<JuceVelkaroLib::CopyIcon*>(Find("Zone_" + std::to_string(i + 1) + "_Copy"));
                ASSERT_NE(marks[i], nullptr) << "zone " << i + 1 << "'s mark";
                resting[i] = marks[i]->GetCircleColour();
            }
        });
    ASSERT_FALSE(HasFatalFailure());
    for (std::size_t on = 0; on < marks.size(); ++on)
    {
        SCOPED_TRACE("the pointer on zone " + std::to_string(on + 1) + "'s mark");
        ASSERT_NO_FATAL_FAILURE(MoveOnto(*marks[on]));
        std::string seen;
        EXPECT_TRUE(WaitOnMessageThread(
            [&]
            {
                seen.clear();
                bool lit = true;
                for (std::size_t i = 0; i < marks.size(); ++i)
                {
                    const juce::Colour circle = marks[i]->GetCircleColour();
                    seen += " " + circle.toDisplayString(true).toStdString();
                    lit = lit && (i == on ? circle != resting[i] : circle == resting[i]);
                }
                return lit;
            }))
            << "the marks' circles are" << seen;
    }
}

// COPY on zone 1's mark, PASTE on zone 2's: zone 2 takes zone 1's sample and
// settings, and alone sounds as zone 1 alone did.
TEST_F(ZamRealZoneCopy, AZonePastedOntoAnotherPlaysAsTheFirst)
{
    const std::string sample = WriteSample();
    ASSERT_NO_FATAL_FAILURE(LoadIntoZone1(sample));
    HostWrites("KeyboardZone1_VCF_Cutoff", 0.3f);
    HostWrites("KeyboardZone2_VCA_Amp", 0.0f);
    ASSERT_TRUE(SettleWithAnEmptyHistory());
    const double first = NoteDb();
    HostWrites("KeyboardZone1_VCA_Amp", 0.0f);
    const double silent = NoteDb();
    ASSERT_LT(silent, first - 20.0) << "zone 1 alone sounds";
    HostWrites("KeyboardZone1_VCA_Amp", 0.40393f);
    ASSERT_NE(SamplePathOf(2), sample);

    ASSERT_NO_FATAL_FAILURE(ClickOn("Page_Zones_Tab"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("Zone_1_Copy"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("Zone_2_Copy"));

    EXPECT_TRUE(Testing::WaitUntil([&] { return SamplePathOf(2) == sample; }))
        << "zone 2 plays \"" << SamplePathOf(2) << "\" after the paste";
    const auto firstValues = ZoneValues(1);
    const auto secondValues = ZoneValues(2);
    ASSERT_EQ(firstValues.size(), secondValues.size());
    for (std::size_t i = 0; i < firstValues.size(); ++i)
        EXPECT_EQ(secondValues[i].second, firstValues[i].second)
            << secondValues[i].first << " against " << firstValues[i].first;

    HostWrites("KeyboardZone1_VCA_Amp", 0.0f);
    EXPECT_NEAR(NoteDb(), first, 0.1) << "zone 2 alone sounds as zone 1 alone did";
}

// ---- A zone's key range and its sample's markers ----

class ZamRealZoneDrag : public CSampledZoneCase
{
protected:
    // The host's note of one of zone 1's key parameters.
    int HostNote(const char* what)
    {
        return static_cast<int>(std::lround(HostReads(std::string("KeyboardZone1_") + what) * 127.0));
    }

    void HostWritesNote(const char* what, int note)
    {
        HostWrites(std::string("KeyboardZone1_") + what, JuceVelkaroLib::KeyboardSelector::NoteToValue(note));
    }

    // A point of a key of the row, low on the key, under the bar the fades
    // are dragged on, and beside the black keys: the row takes a key by the
    // pointer's column alone.
    juce::Point<int> KeyPoint(JuceVelkaroLib::KeyboardSelector& row, int key)
    {
        juce::Point<int> at;
        OnMessageThread(
            [&]
            {
                const juce::Rectangle<int> bounds = row.GetExposedKeyBounds()[static_cast<std::size_t>(key)];
                at = {bounds.getCentreX(), row.getHeight() * 9 / 10};
            });
        return at;
    }

    // Whether zone 1's row shows the range and the root, and the host
    // reads them.
    ::testing::AssertionResult Shows(JuceVelkaroLib::KeyboardSelector& row, int low, int high, int root)
    {
        int shown[3] = {};
        OnMessageThread(
            [&]
            {
                shown[0] = row.GetFirstNote();
                shown[1] = row.GetLastNote();
                shown[2] = row.GetRootNote();
            });
        const int read[3] = {HostNote("LowNote"), HostNote("HighNote"), HostNote("RootNote")};
        const int wanted[3] = {low, high, root};
        for (int i = 0; i < 3; ++i)
            if (shown[i] != wanted[i] || read[i] != wanted[i])
                return ::testing::AssertionFailure()
                       << "the row shows " << shown[0] << ".." << shown[1] << " rooted at " << shown[2]
                       << ", the host reads " << read[0] << ".." << read[1] << " rooted at " << read[2]
                       << "; wanted " << low << ".." << high << " rooted at " << root;
        return ::testing::AssertionSuccess();
    }

    // Zone 1's sample markers on the zone page, once its history is empty.
    JuceVelkaroLib::SampleMarker* ZoneMarkers()
    {
        JuceVelkaroLib::SampleMarker* markers = nullptr;
        OnMessageThread(
            [&] { markers = dynamic_cast<JuceVelkaroLib::SampleMarker*>(Find("ZoneSample_Markers")); });
        EXPECT_NE(markers, nullptr) << "the zone page shows no sample markers";
        EXPECT_TRUE(markers == nullptr || SettleWithAnEmptyHistory());
        return markers;
    }

    // The middle of a marker's handle.
    juce::Point<int> HandleOf(JuceVelkaroLib::SampleMarker& markers, int marker)
    {
        juce::Point<float> sum;
        OnMessageThread(
            [&]
            {
                for (const auto& corner : markers.GetHandle(marker))
                    sum += corner;
            });
        return (sum / 3.0f).roundToInt();
    }

    // Where a marker stands, as a fraction of the sample.
    float MarkerAt(JuceVelkaroLib::SampleMarker& markers, int marker)
    {
        float position = 0.0f;
        OnMessageThread([&] { position = markers.GetMarkerPosition(marker); });
        return position;
    }

    // A drag on the row from one key to another, released once the row
    // shows what the last move did.
    void DragKeys(JuceVelkaroLib::KeyboardSelector& row, juce::Point<int> from, int toKey,
                  const std::function<bool()>& shown)
    {
        const juce::Point<int> to = KeyPoint(row, toKey);
        Drag(row, from, {to.x - from.x, 0}, 1, shown);
    }
};

// Zone 1 on the keys 48..59, rooted at 54. Its high end dragged an octave
// up, the middle of its range dragged five keys up (both ends move), and
// its root marker dragged down: the row and the host follow each drag, and
// a key above the old end sounds once the range reaches it.
TEST_F(ZamRealZoneDrag, AZonesRangeAndRootFollowTheDragsOnItsRow)
{
    ASSERT_NO_FATAL_FAILURE(LoadIntoZone1(WriteSample()));
    HostWritesNote("LowNote", 48);
    HostWritesNote("HighNote", 59);
    HostWritesNote("RootNote", 54);
    ASSERT_NO_FATAL_FAILURE(ClickOn("Page_Zones_Tab"));
    JuceVelkaroLib::KeyboardSelector* row = nullptr;
    OnMessageThread([&] { row = dynamic_cast<JuceVelkaroLib::KeyboardSelector*>(Find("Ranges_Zone1")); });
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(WaitOnMessageThread([&] { return row->GetLastNote() == 59 && row->GetRootNote() == 54; }));
    const double silent = KeyDb(66);
    const double sounding = KeyDb(55);
    ASSERT_GT(sounding, silent + 20.0) << "a key inside the range sounds, one above it does not";

    const auto lastIs = [&](int note) { return [&, note] { return row->GetLastNote() == note; }; };
    ASSERT_NO_FATAL_FAILURE(DragKeys(*row, KeyPoint(*row, 59), 71, lastIs(71)));
    EXPECT_TRUE(Shows(*row, 48, 71, 54)) << "after the high end's drag";
    EXPECT_GT(KeyDb(66), silent + 20.0) << "the key 66, inside the range now, sounds zone 1";

    ASSERT_NO_FATAL_FAILURE(DragKeys(*row, KeyPoint(*row, 62), 67, lastIs(76)));
    EXPECT_TRUE(Shows(*row, 53, 76, 54)) << "after the range's drag";

    juce::Point<int> marker;
    OnMessageThread([&] { marker = row->GetRootMarkerBounds().getCentre(); });
    ASSERT_NO_FATAL_FAILURE(DragKeys(*row, marker, 60, [&] { return row->GetRootNote() == 60; }));
    EXPECT_TRUE(Shows(*row, 53, 76, 60)) << "after the root marker's drag";
}

// The markers of zone 1's sample, on the zone page's waveform: the trim
// start dragged to three tenths of the sample is what the host reads and the
// note starts there (past the sounding first quarter), one undo step puts it
// back, the trim end dragged past the waveform's end stops at the sample's
// end, and a double-click puts the trim start back to its default.
TEST_F(ZamRealZoneDrag, ASamplesTrimMarkersFollowTheirDragsOnTheWaveform)
{
    ASSERT_NO_FATAL_FAILURE(LoadIntoZone1(WriteSample(kSampleFrames / 4)));
    ASSERT_NO_FATAL_FAILURE(ClickOn("Page_Zones_Tab"));
    JuceVelkaroLib::SampleMarker* markers = ZoneMarkers();
    ASSERT_NE(markers, nullptr);
    using Marker = JuceVelkaroLib::SampleMarker;
    const double sounding = KeyDb(69);

    int width = 0;
    OnMessageThread([&] { width = markers->getWidth(); });
    const float pixel = 1.0f / static_cast<float>(width);
    const auto handle = [&](int marker) { return HandleOf(*markers, marker); };
    const auto at = [&](int marker) { return markers->GetMarkerPosition(marker); };
    const auto host = [&](const char* what)
    { return HostReads(std::string("KeyboardZone1_Simpler_Slot1_") + what); };
    // A drag of a marker's handle to a column of the waveform's (or past its
    // ends), released once the marker stands under the pointer, or at the
    // waveform's end the pointer has passed; where it stands then, its
    // history step taken.
    auto& history = mController->GetUndoSystem();
    const auto drag = [&](int marker, int column)
    {
        EXPECT_TRUE(WaitOnMessageThread([&] { return history.WillStartNewTransaction(); }))
            << "the history never took a new step; " << HistoryText(*mController);
        std::int32_t step = 0;
        OnMessageThread([&] { step = history.GetCurrentTransactionNumber(); });
        const juce::Point<int> from = handle(marker);
        const float to = std::clamp(static_cast<float>(column) / static_cast<float>(width), 0.0f, 1.0f);
        Drag(*markers, from, {column - from.x, 0}, 1,
             [&] { return std::abs(at(marker) - to) <= 0.5f * pixel; });
        EXPECT_TRUE(WaitOnMessageThread([&] { return history.GetCurrentTransactionNumber() == step + 1; }))
            << "the drag is one step of the history; " << HistoryText(*mController);
        return to;
    };

    // The start to three tenths of the sample.
    const int threeTenths = width * 3 / 10;
    const float start = drag(Marker::kSampleStart, threeTenths);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(Testing::WaitUntil([&] { return std::abs(host("TrimStart") - start) <= pixel; }))
        << "the host reads the trim start at " << host("TrimStart") << ", the marker stands at " << start;
    EXPECT_LT(KeyDb(69), sounding - 20.0) << "the note starts past the sample's sounding quarter";
    ASSERT_NO_FATAL_FAILURE(ClickOn("Undo"));
    EXPECT_TRUE(
        WaitOnMessageThread([&] { return host("TrimStart") == 0.0 && at(Marker::kSampleStart) == 0.0f; }))
        << "the undone drag leaves the trim start at " << host("TrimStart") << ", the marker at "
        << at(Marker::kSampleStart) << "; " << HistoryText(*mController);
    EXPECT_NEAR(KeyDb(69), sounding, 0.5) << "the note starts at the sample's start again";

    // The end to the middle, then past the waveform's right end: it stops
    // there, at the sample's end. The pointer stays on the page, in the
    // margin beside the waveform.
    const float middle = drag(Marker::kSampleEnd, width / 2);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(Testing::WaitUntil([&] { return std::abs(host("TrimStop") - middle) <= pixel; }))
        << "the host reads the trim end at " << host("TrimStop") << ", the marker stands at " << middle;
    ASSERT_EQ(drag(Marker::kSampleEnd, width + 12), 1.0f);
    EXPECT_TRUE(
        WaitOnMessageThread([&] { return host("TrimStop") == 1.0 && at(Marker::kSampleEnd) == 1.0f; }))
        << "the trim end dragged past the waveform stands at " << at(Marker::kSampleEnd)
        << ", the host reads " << host("TrimStop");

    // A double-click on the trim start's handle, away from its default,
    // puts it back there.
    const float moved = drag(Marker::kSampleStart, threeTenths);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitOnMessageThread([&] { return std::abs(host("TrimStart") - moved) <= pixel; }));
    ASSERT_NO_FATAL_FAILURE(DoubleClick(*markers, handle(Marker::kSampleStart)));
    EXPECT_TRUE(
        WaitOnMessageThread([&] { return host("TrimStart") == 0.0 && at(Marker::kSampleStart) == 0.0f; }))
        << "the double-clicked trim start reads " << host("TrimStart") << ", stands at "
        << at(Marker::kSampleStart);
}

// Where a trim marker's drag ends: under the pointer's last column (held to
// the waveform), or held by the other trim marker, at the nearest position
// the widget leaves between the two.
enum class ETrimStop
{
    kAtTheColumn,
    kAfterTheStart,
    kBeforeTheEnd,
};

// A point a trim marker's drag passes through: a column of the waveform, in
// tenths of its width and pixels more, at the height of the marker's handle;
// or the editor's first column (its window's left edge); or below the
// editor, off its window.
struct STrimPoint
{
    float mTenths;
    int mPixels = 0;
    bool mAtTheEditorsLeftEdge = false;
    bool mBelowTheEditor = false;
};

struct STrimDrag
{
    const char* mLabel;
    int mMarker;
    std::vector<STrimPoint> mThrough;
    ETrimStop mStop;
    // The handle pressed, when not the marker's own.
    int mHandle = -1;
};

// Each drag starts where the ones before it left the markers.
const std::vector<STrimDrag>& TrimDrags()
{
    using Marker = JuceVelkaroLib::SampleMarker;
    static const std::vector<STrimDrag> drags = {
        {"the start to three tenths", Marker::kSampleStart, {{3.0f}}, ETrimStop::kAtTheColumn},
        {"the start past the waveform's left end, into the panel's margin",
         Marker::kSampleStart,
         {{0.0f, -14}},
         ETrimStop::kAtTheColumn},
        {"the start back to three tenths", Marker::kSampleStart, {{3.0f}}, ETrimStop::kAtTheColumn},
        {"the start out to the left of the waveform and back to two tenths",
         Marker::kSampleStart,
         {{0.0f, -14}, {2.0f}},
         ETrimStop::kAtTheColumn},
        {"the start to the editor's left edge, out of the editor below it and back to three tenths",
         Marker::kSampleStart,
         {{0.0f, 0, true}, {0.0f, 0, true, true}, {3.0f}},
         ETrimStop::kAtTheColumn},
        {"the start out of the editor below it, released there",
         Marker::kSampleStart,
         {{0.0f, 0, true}, {0.0f, 0, true, true}},
         ETrimStop::kAtTheColumn},
        {"the start back to three tenths again", Marker::kSampleStart, {{3.0f}}, ETrimStop::kAtTheColumn},
        {"the end to eight tenths", Marker::kSampleEnd, {{8.0f}}, ETrimStop::kAtTheColumn},
        {"the end left past the start", Marker::kSampleEnd, {{1.0f}}, ETrimStop::kAfterTheStart},
        {"the end back to six tenths", Marker::kSampleEnd, {{6.0f}}, ETrimStop::kAtTheColumn},
        {"the end past the start and the waveform's left end, released there",
         Marker::kSampleEnd,
         {{0.0f, -14}},
         ETrimStop::kAfterTheStart},
        {"the end past the waveform's left end and back to seven tenths",
         Marker::kSampleEnd,
         {{0.0f, -14}, {7.0f}},
         ETrimStop::kAtTheColumn},
        {"the start right past the end", Marker::kSampleStart, {{9.0f}}, ETrimStop::kBeforeTheEnd},
        {"the start past the waveform's left end with the end beside it",
         Marker::kSampleStart,
         {{0.0f, -14}},
         ETrimStop::kAtTheColumn},
        {"the end onto the start at the sample's start, past the waveform's left end",
         Marker::kSampleEnd,
         {{0.0f, -14}},
         ETrimStop::kAfterTheStart},
        // Both handles at the sample's start: the end's lies off the
        // waveform, and the start's takes the end, the one that can move.
        {"the end from the start's handle to four tenths",
         Marker::kSampleEnd,
         {{4.0f}},
         ETrimStop::kAtTheColumn,
         Marker::kSampleStart},
    };
    return drags;
}

// The trim markers dragged past the waveform's left end, off the waveform
// and back, off the editor and back, and past each other: each drag is one
// step of the history, the markers stop at the sample's start and at each
// other, and the host reads where they stand.
TEST_F(ZamRealZoneDrag, TrimMarkersStopAtTheSamplesStartAndAtEachOther)
{
    ASSERT_NO_FATAL_FAILURE(LoadIntoZone1(WriteSample()));
    ASSERT_NO_FATAL_FAILURE(ClickOn("Page_Zones_Tab"));
    JuceVelkaroLib::SampleMarker* markers = ZoneMarkers();
    ASSERT_NE(markers, nullptr);
    using Marker = JuceVelkaroLib::SampleMarker;

    int width = 0;
    juce::Point<int> inEditor;
    int editorHeight = 0;
    float least = 0.0f;
    OnMessageThread(
        [&]
        {
            width = markers->getWidth();
            inEditor = mRoot->getLocalPoint(markers, juce::Point<int>());
            editorHeight = mRoot->getHeight();
            least = markers->GetMinLoopLength();
        });
    const float pixel = 1.0f / static_cast<float>(width);
    const auto shows = [&](int marker) { return MarkerAt(*markers, marker); };
    const auto handle = [&](int marker) { return HandleOf(*markers, marker); };
    const auto host = [&](int marker)
    {
        return HostReads(marker == Marker::kSampleStart ? "KeyboardZone1_Simpler_Slot1_TrimStart"
                                                        : "KeyboardZone1_Simpler_Slot1_TrimStop");
    };
    auto& history = mController->GetUndoSystem();

    for (const STrimDrag& drag : TrimDrags())
    {
        SCOPED_TRACE(drag.mLabel);
        const int other = drag.mMarker == Marker::kSampleStart ? Marker::kSampleEnd : Marker::kSampleStart;
        const float otherBefore = shows(other);
        ASSERT_TRUE(WaitOnMessageThread([&] { return history.WillStartNewTransaction(); }))
            << "the history never took a new step; " << HistoryText(*mController);
        std::int32_t step = 0;
        OnMessageThread([&] { step = history.GetCurrentTransactionNumber(); });

        const juce::Point<int> from = handle(drag.mHandle < 0 ? drag.mMarker : drag.mHandle);
        std::vector<juce::Point<int>> through;
        for (const STrimPoint& point : drag.mThrough)
        {
            const int column =
                point.mAtTheEditorsLeftEdge
                    ? -inEditor.x
                    : static_cast<int>(std::lround(point.mTenths * 0.1f * width)) + point.mPixels;
            const int row = point.mBelowTheEditor ? editorHeight - inEditor.y + 20 : from.y;
            through.push_back({column, row});
        }
        float wanted = 0.0f;
        switch (drag.mStop)
        {
        case ETrimStop::kAtTheColumn:
            wanted = std::clamp(static_cast<float>(through.back().x) / static_cast<float>(width), 0.0f, 1.0f);
            break;
        case ETrimStop::kAfterTheStart:
            wanted = otherBefore + least;
            break;
        case ETrimStop::kBeforeTheEnd:
            wanted = otherBefore - least;
            break;
        }
        ASSERT_NO_FATAL_FAILURE(DragThrough(
            *markers, from, through, 1,
            [&] { return std::abs(markers->GetMarkerPosition(drag.mMarker) - wanted) <= 0.5f * pixel; }));
        EXPECT_TRUE(WaitOnMessageThread([&] { return history.GetCurrentTransactionNumber() == step + 1; }))
            << "the drag is one step of the history; " << HistoryText(*mController);

        const float start = shows(Marker::kSampleStart);
        const float end = shows(Marker::kSampleEnd);
        EXPECT_NEAR(shows(drag.mMarker), wanted, 0.5f * pixel);
        EXPECT_EQ(shows(other), otherBefore) << "the other trim marker moved";
        EXPECT_GE(start, 0.0f);
        EXPECT_LE(start + least, end) << "the start stands past the end";
        EXPECT_LE(end, 1.0f);
        EXPECT_TRUE(Testing::WaitUntil(
            [&]
            {
                return std::abs(host(Marker::kSampleStart) - start) <= 1e-6 &&
                       std::abs(host(Marker::kSampleEnd) - end) <= 1e-6;
            }))
            << "the host reads the trim at " << host(Marker::kSampleStart) << ".." << host(Marker::kSampleEnd)
            << ", the markers stand at " << start << ".." << end;
    }
}

// ---- A value typed into a text slider ----

using ZamRealTypedValue = CHostedEditorCase;

// A host may run with a numeric locale that writes a decimal comma; the
// value lines then show their numbers with it, and a musician types the
// number as it is shown.
TEST_F(ZamRealTypedValue, ANumberTypedWithTheShownDecimalMarkIsRead)
{
    const std::uint32_t id = FullIdOf("MasterVolume");
    const float start = mController->GetParamValue(id);
    const auto typeInto = [&](const std::function<void()>& keys)
    {
        ASSERT_NO_FATAL_FAILURE(ClickOn("Master_Volume_Value"));
        keys();
        EXPECT_TRUE(Testing::WaitUntil([&] { return mController->GetParamValue(id) != start; }))
            << "the typed value never reached Master Volume";
    };
    const auto shown = [&]
    {
        std::string text;
        OnMessageThread(
            [&] { text = mController->GetUIBuilder(0)->FindComponent("Master_Volume_Value")->GetText(); });
        return text;
    };

    // With the point, in the plain locale.
    ASSERT_NO_FATAL_FAILURE(typeInto([&] { mPointer->Type("-12.5\n"); }));
    const float typed = mController->GetParamValue(id);
    HostWrites("MasterVolume", start);
    ASSERT_TRUE(Testing::WaitUntil([&] { return mController->GetParamValue(id) == start; }));

    Testing::CommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << Testing::CommaLocale::kSkipMessage;
    HostWrites("MasterVolume", typed);
    const std::string withComma = shown();
    EXPECT_NE(withComma.find("12,5"), std::string::npos) << "the line shows \"" << withComma << "\"";
    HostWrites("MasterVolume", start);
    ASSERT_NO_FATAL_FAILURE(typeInto(
        [&]
        {
            mPointer->Type("-12");
            mPointer->Key("comma", true);
            mPointer->Key("comma", false);
            mPointer->Type("5\n");
        }));
    EXPECT_FLOAT_EQ(mController->GetParamValue(id), typed) << "\"-12,5\" reads as \"-12.5\" did";
    EXPECT_EQ(shown(), withComma);
}

// ---- Escape while a value is typed ----

struct SEscapeCase
{
    const char* mLabel;
    const char* mOpen; // clicked first to show the control; null when it shows
    const char* mControl;
    const char* mTyped;
    // The control sets its parameter at every key (a name box), so that
    // Escape only ends the typing; else Escape drops what was typed.
    bool mEachKey;
};

void PrintTo(const SEscapeCase& c, std::ostream* os)
{
    *os << c.mLabel;
}

class ZamRealEscape : public CHostedEditorCase, public testing::WithParamInterface<SEscapeCase>
{
protected:
    // Whether a shown text field of the control holds the text.
    bool FieldHolds(juce::Component& control, const juce::String& text)
    {
        std::vector<juce::Component*> pending{&control};
        for (std::size_t i = 0; i < pending.size(); ++i)
        {
            if (auto* field = dynamic_cast<juce::TextEditor*>(pending[i]);
                field != nullptr && field->isVisible() && field->getText().contains(text))
                return true;
            for (juce::Component* child : pending[i]->getChildren())
                pending.push_back(child);
        }
        return false;
    }

    // The control's parameter as the plug-in holds it: its value and its data.
    std::pair<float, std::string> Held(std::uint32_t id)
    {
        std::uint32_t size = 0;
        const void* data = nullptr;
        mController->GetParamData(id, &size, &data);
        return {mController->GetParamValue(id),
                data == nullptr ? std::string() : std::string(static_cast<const char*>(data), size)};
    }
};

// Escape ends the typing: a value line drops what was typed (its parameter,
// and what it shows, stay as they were); a name box keeps what its keys set.
TEST_P(ZamRealEscape, EscapeEndsTheTyping)
{
    const SEscapeCase& c = GetParam();
    if (c.mOpen != nullptr)
        ASSERT_NO_FATAL_FAILURE(ClickOn(c.mOpen));
    auto* control = dynamic_cast<JuceVelkaroLib::DeclarativeUI::SmartComponent*>(Find(c.mControl));
    ASSERT_NE(control, nullptr) << c.mControl;
    std::uint32_t id = 0;
    std::string shownBefore;
    OnMessageThread(
        [&]
        {
            auto* view = dynamic_cast<JuceVelkaroLib::DeclarativeUI::IViewControlled*>(control);
            ASSERT_NE(view, nullptr);
            id = view->GetBinding(0).paramId;
            shownBefore = control->GetText();
        });
    const auto before = Held(id);

    ASSERT_NO_FATAL_FAILURE(Click(*control));
    mPointer->Type(c.mTyped);
    ASSERT_TRUE(WaitOnMessageThread([&] { return FieldHolds(*control, c.mTyped); }))
        << "the typed \"" << c.mTyped << "\" never showed in " << c.mControl;
    mPointer->Type("\x1b");
    EXPECT_TRUE(WaitOnMessageThread(
        [&]
        {
            if (auto* box = dynamic_cast<JuceVelkaroLib::TextBox*>(control))
                return !box->IsEditing();
            return !FieldHolds(*control, c.mTyped);
        }))
        << "the typing goes on after Escape";

    const auto after = Held(id);
    std::string shownAfter;
    OnMessageThread([&] { shownAfter = control->GetText(); });
    if (c.mEachKey)
    {
        EXPECT_NE(after.second.find(c.mTyped), std::string::npos) << "the name \"" << after.second << "\"";
        EXPECT_EQ(shownAfter, after.second);
    }
    else
    {
        EXPECT_EQ(after, before) << "the parameter took the typed text";
        EXPECT_EQ(shownAfter, shownBefore);
    }
    // A Return after Escape sets nothing more.
    mPointer->Type("\n");
    ZamTests::ZamControllerFixture::DrainMessages();
    EXPECT_EQ(Held(id), after) << "a Return after Escape set the typed text";
}

INSTANTIATE_TEST_SUITE_P(Typed, ZamRealEscape,
                         testing::Values(SEscapeCase{"AValueLine", nullptr, "Master_Volume_Value", "-30",
                                                     false},
                                         SEscapeCase{"ANameBox", "ShowMacros", "Macro 1 Name", "lead", true}),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// ---- A click beside a popup ----

using ZamRealPopupBackground = CHostedEditorCase;

// The configuration name popup lies over the editor on a transparent
// background: a click on that background, beside the popup, is the popup's
// (it reaches no control under it) and leaves it open with its name, as the
// popup asks to be left only by its own buttons.
TEST_F(ZamRealPopupBackground, AClickBesideTheNamePopupLeavesItOpen)
{
    const std::string kSave = "Save Current Config As... ";
    Testing::LogCapture log(ZamControllerFixture::mRoot.GetPath(), "LogInRelease 1\ngui info\n");
    ASSERT_NO_FATAL_FAILURE(ClickOn("ShowMidiLearn"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("Toolbar_MidiConfig_MidiMenu"));
    // The menu's item, in its own window.
    SShownMenuItem shown;
    ASSERT_TRUE(Testing::WaitUntil(
        [&]
        {
            OnMessageThread([&] { shown = FindShownMenuItem(kSave); });
            return shown.mItem != nullptr && mPointer->IsMapped(shown.mWindow);
        }))
        << "the configurations' menu never offered to save";
    CEventCount onMenu;
    OnMessageThread([&] { shown.mMenu->addMouseListener(&onMenu, true); });
    int x = 0;
    int y = 0;
    ASSERT_TRUE(mPointer->ToScreen(shown.mWindow, shown.mAt.x, shown.mAt.y, x, y));
    mPointer->MoveTo(x + 3, y + 1);
    mPointer->MoveTo(x, y);
    ASSERT_TRUE(
        WaitOnMessageThread([&] { return onMenu.Of(EPointer::kMove) + onMenu.Of(EPointer::kEnter) > 0; }))
        << "the menu never saw the pointer";
    OnMessageThread(
        [&]
        {
            juce::Component* open = nullptr;
            if (Testing::FindOpenMenuItem(kSave, open) != nullptr)
                open->removeMouseListener(&onMenu);
        });
    const std::string dropped = ClickOpenMenuItemUntilTaken(*mPointer, kSave,
                                                            [&](const std::function<bool()>& condition)
                                                            { return WaitOnMessageThread(condition); });
    ASSERT_TRUE(dropped.empty()) << dropped;
    juce::Component* popup = nullptr;
    juce::Component* panel = nullptr;
    ASSERT_TRUE(WaitOnMessageThread(
        [&]
        {
            popup = Find("MidiSavePopup");
            panel = nullptr;
            if (popup != nullptr && popup->getParentComponent() != nullptr)
                for (juce::Component* child : popup->getParentComponent()->getChildren())
                    if (child->getName() == "MidiSavePopup_TransparentPanel")
                        panel = child;
            return popup != nullptr && panel != nullptr && popup->isVisible() && panel->isVisible();
        }))
        << "the name popup never showed";

    // Beside the popup: its background's top left corner.
    ASSERT_NO_FATAL_FAILURE(Click(*panel, {12, 12}));
    EXPECT_TRUE(Testing::WaitUntil([&] { return log.Contains("gui", "info", "Click on transparent panel"); }))
        << "the background never heard the click";
    bool open = false;
    OnMessageThread([&] { open = popup->isVisible(); });
    EXPECT_TRUE(open) << "the click beside the popup closed it";
}

} // namespace
} // namespace Velkaro::ZamInputTests
