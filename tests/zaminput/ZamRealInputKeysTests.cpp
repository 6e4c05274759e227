// The product's editor under a real keyboard, and gestures on its value
// fields: the editor embedded in a host window on the test program's own X
// server, keys and pointer events sent through the server (RealPointer.h),
// as a musician's hands make them. What is checked is what the musician
// hears or sees: the sound the plug-in object renders, the editor's size,
// a control's value.

#include "tests/zam/controller/ZamControllerFixture.h"
#include "tests/zam/controller/ZamSoundRender.h"
#include "tests/zaminput/EditHistory.h"
#include "tests/zaminput/HostedEditor.h"
#include "tests/zaminput/MenuClick.h"
#include "tests/zaminput/RealPointer.h"
#include "tests/zaminput/Watch.h"

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/midi/MidiConfigManager.h"
#include "jucevelkarolib/src/midilearn/MidiAssignmentResultList.h"
#include "jucevelkarolib/src/midilearn/MidiAssignmentRowWidgets.h"
#include "jucevelkarolib/src/widgets/tooltips/MessageManager.h"
#include "wrapperlib/src/gui/JucedEditorContent.h"

#include "tests/support/NamedHostApplication.h"
#include "tests/support/OpenMenuItems.h"
#include "tests/support/WaitUntil.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

// A namespace of its own: the unity build compiles this file together with
// the gesture table's, whose file-local names would meet these.
namespace Velkaro::ZamInputTests::Keys
{
namespace
{

using JuceVelkaroLib::DeclarativeUI::IViewControlled;
using JuceVelkaroLib::DeclarativeUI::SmartComponent;
using ZamTests::OnMessageThread;

// How long an event may take before the editor's window is woken.
constexpr auto kWakeAfter = std::chrono::milliseconds(250);

// A rendered stretch this loud or louder is a note sounding.
constexpr double kSoundingDb = -60.0;
// A stretch this quiet is the note ended (its release faded).
constexpr double kSilentDb = -90.0;
constexpr double kStretchSeconds = 0.05;

// Every press, drag, release, double-click and wheel step the editor handled.
class CPointerLog : public juce::MouseListener
{
public:
    enum EKind
    {
        kMove,
        kDown,
        kDrag,
        kUp,
        kDoubleClick,
        kWheel,
    };

    void mouseEnter(const juce::MouseEvent& e) override { Add(kMove, e); }
    void mouseMove(const juce::MouseEvent& e) override { Add(kMove, e); }
    void mouseDown(const juce::MouseEvent& e) override { Add(kDown, e); }
    void mouseDrag(const juce::MouseEvent& e) override { Add(kDrag, e); }
    void mouseUp(const juce::MouseEvent& e) override { Add(kUp, e); }
    void mouseDoubleClick(const juce::MouseEvent& e) override { Add(kDoubleClick, e); }
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails&) override
    {
        Add(kWheel, e);
    }

    // Message thread only: the component that took the first event of the
    // kind logged from the index on, null when none.
    juce::Component* Took(std::size_t from, EKind kind) const
    {
        for (std::size_t i = from; i < mEvents.size(); ++i)
            if (mEvents[i].first == kind)
                return mEvents[i].second.getComponent();
        return nullptr;
    }
    std::size_t Count() const noexcept { return mEvents.size(); }

private:
    void Add(EKind kind, const juce::MouseEvent& e) { mEvents.emplace_back(kind, e.eventComponent); }

    std::vector<std::pair<EKind, juce::Component::SafePointer<juce::Component>>> mEvents;
};

// The plug-in object (under a host of the given name, or none), its editor
// opened in a host window of the test's own, and the real keyboard and
// pointer.
class CRealEditor : public ZamTests::ZamControllerFixture
{
protected:
    void OpenEditor(const char* hostName)
    {
        Watched("the plug-in object's start", [&] { ZamControllerFixture::SetUp(); });
        if (HasFatalFailure())
            return;
        if (hostName != nullptr)
        {
            mHost = std::make_unique<Testing::NamedHostApplication>(hostName);
            Watched("the plug-in object's start under its host",
                    [&]
                    {
                        mController->terminate();
                        ASSERT_EQ(mController->initialize(mHost.get()), Steinberg::kResultOk);
                    });
            if (HasFatalFailure())
                return;
        }
        mPointer = std::make_unique<CRealPointer>();
        if (!mPointer->GetError().empty())
            GTEST_SKIP() << "no X server of the test's own: " << mPointer->GetError();
        mPointer->MoveTo(1900, 1070);
        OpenHostedEditor(*mController, *mPointer, mView, mAttached);
        if (HasFatalFailure())
            return;
        OnMessageThread(
            [&]
            {
                mRoot = mController->GetUIBuilder(0)->FindComponent("Page_Zones")->getTopLevelComponent();
                mRoot->addMouseListener(&mLog, true);
            });
        ASSERT_NE(mRoot, nullptr);
        ASSERT_TRUE(AwaitEditorWindow(
            *mPointer, [&] { return mRoot; }, mWindow));
    }

    void TearDown() override
    {
        if (mRendering)
            mController->setActive(false);
        if (mRoot != nullptr)
            OnMessageThread([&] { mRoot->removeMouseListener(&mLog); });
        CloseHostedEditor(mView, mAttached);
        mPointer.reset();
        if (mController != nullptr)
            Watched("the plug-in object's end", [&] { ZamControllerFixture::TearDown(); });
    }

    // Waits for the condition, waking the editor's window now and then: an
    // event Xlib has already read from the connection (a reply read on
    // another thread carries it along) waits in its queue, which the
    // toolkit's wait on the connection cannot see.
    template <typename Condition> bool WaitWaking(Condition&& condition)
    {
        auto wakeAt = std::chrono::steady_clock::now() + kWakeAfter;
        return Testing::WaitUntil(
            [&]
            {
                if (std::chrono::steady_clock::now() >= wakeAt)
                {
                    mPointer->Nudge(mWindow);
                    wakeAt = std::chrono::steady_clock::now() + kWakeAfter;
                }
                return condition();
            });
    }

    // fn's value, computed on the message thread.
    template <typename Fn> auto OnMessageThreadValue(Fn&& fn)
    {
        decltype(fn()) value{};
        OnMessageThread([&] { value = fn(); });
        return value;
    }

    SmartComponent* Find(const char* name) { return mController->GetUIBuilder(0)->FindComponent(name); }

    // The screen position of a point of a control (its centre by default).
    juce::Point<int> ScreenOf(const char* name, juce::Point<int> offset = {})
    {
        juce::Point<int> local;
        OnMessageThread(
            [&]
            {
                SmartComponent* control = Find(name);
                ASSERT_NE(control, nullptr) << name;
                ASSERT_TRUE(control->isShowing()) << name << " is not shown";
                local = mRoot->getLocalPoint(control, control->getLocalBounds().getCentre()) + offset;
            });
        juce::Point<int> screen;
        EXPECT_TRUE(TopPointOnScreen(*mPointer, static_cast<unsigned long>(mWindow), *mRoot, local, screen));
        return screen;
    }

    // Waits until the editor has handled an event of the kind logged from
    // the index on; the component that took it.
    juce::Component* WaitFor(std::size_t from, CPointerLog::EKind kind, const char* what)
    {
        juce::Component* took = nullptr;
        EXPECT_TRUE(WaitWaking(
            [&]
            {
                OnMessageThread([&] { took = mLog.Took(from, kind); });
                return took != nullptr;
            }))
            << "the editor never handled " << what;
        return took;
    }

    std::size_t LogCount()
    {
        std::size_t count = 0;
        OnMessageThread([&] { count = mLog.Count(); });
        return count;
    }

    // The pointer onto a control (by way of a point beside it, so that it
    // moves even when it lies there already), the control what takes it.
    void MoveOnto(const char* name)
    {
        const juce::Point<int> at = ScreenOf(name);
        if (HasFatalFailure())
            return;
        const std::size_t from = LogCount();
        mPointer->MoveTo(at.x + 3, at.y + 3);
        mPointer->MoveTo(at.x, at.y);
        juce::Component* took =
            WaitFor(from, CPointerLog::kMove, std::string("the move onto ").append(name).c_str());
        bool within = false;
        OnMessageThread([&] { within = IsWithin(took, *Find(name)); });
        ASSERT_TRUE(within) << "the pointer on " << name << " reaches another control";
    }

    // A press and release of the left button where the pointer is, each
    // waited for.
    void Click()
    {
        std::size_t from = LogCount();
        mPointer->Button(1, true);
        WaitFor(from, CPointerLog::kDown, "the press");
        from = LogCount();
        mPointer->Button(1, false);
        WaitFor(from, CPointerLog::kUp, "the release");
    }

    // A click on a spot of the editor no control takes: the editor takes the
    // keyboard, as a musician's click into a plug-in's window gives it.
    void FocusTheEditor()
    {
        MoveOnto("Page_Zones_Tab");
        if (HasFatalFailure())
            return;
        Click();
        std::string holder = "nothing";
        ASSERT_TRUE(WaitWaking(
            [&]
            {
                bool focused = false;
                OnMessageThread(
                    [&]
                    {
                        juce::Component* has = juce::Component::getCurrentlyFocusedComponent();
                        holder = has == nullptr ? "nothing" : "\"" + has->getName().toStdString() + "\"";
                        focused = has != nullptr && has->getPeer() == mRoot->getPeer() &&
                                  mRoot->getPeer()->isFocused();
                    });
                return focused;
            }))
            << "the keyboard is on " << holder << ", not in the editor's window";
    }

    // ---- The sound ----

    void StartRendering()
    {
        if (mRendering)
            return;
        ZamTests::ZamStartProcessing(*mController);
        mRendering = !HasFatalFailure();
    }

    // The level of the next stretch the plug-in object renders, no note
    // sent by the host.
    double NextStretchDb()
    {
        const ZamTests::Stereo sound = ZamTests::ZamPlay(*mController, {}, kStretchSeconds);
        return ZamTests::Db(sound.Rms(0, sound.mLeft.size()));
    }

    // The editor's content: what plays the computer keyboard's notes.
    WrapperLib::JucedEditorContent* Content()
    {
        for (juce::Component* c = Find("Page_Zones"); c != nullptr; c = c->getParentComponent())
            if (auto* content = dynamic_cast<WrapperLib::JucedEditorContent*>(c))
                return content;
        return nullptr;
    }

    std::unique_ptr<Testing::NamedHostApplication> mHost;
    std::unique_ptr<CRealPointer> mPointer;
    Steinberg::IPlugView* mView = nullptr;
    bool mAttached = false;
    bool mRendering = false;
    juce::Component* mRoot = nullptr;
    unsigned long mWindow = 0;
    CPointerLog mLog;
};

// ---- The computer keyboard ----

// A key of the computer keyboard held while the editor has the keyboard:
// the note it plays sounds until the key is let go. The keys play by their
// place on the keyboard (the middle letter row from A, at note 48, and the
// keys above it), whatever letters the layout puts there; Z and X move the
// octave first.
struct SPlayRow
{
    const char* mLabel;
    const char* mOctaveKeys; // typed before, one by one
    int mPosition;           // the X key code of the key held (A's is 38)
    char mTyped;             // what that key types in the row's layout
    int mNote;               // the note it plays, -1 for none
    // The host's name: only the standalone application plays the keys.
    const char* mHost = WrapperLib::kStandaloneHostName;
    // The layout swaps the letters of the keys at A and Q, as French
    // keyboards have them.
    bool mSwappedLayout = false;
};

void PrintTo(const SPlayRow& row, std::ostream* os)
{
    *os << row.mLabel;
}

constexpr int kKeyA = 38;
constexpr int kKeyK = 45;
constexpr int kKeyL = 46;
constexpr int kKeyQ = 24;

const SPlayRow kPlayRows[] = {
    {"AKeyPlaysItsNote", "", kKeyA, 'a', 48},
    {"TheRowsKeysGoUpInSemitones", "", kKeyK, 'k', 60},
    {"XMovesTheOctaveUp", "x", kKeyA, 'a', 60},
    {"ZMovesTheOctaveDown", "z", kKeyA, 'a', 36},
    {"TheOctaveStopsTwoAbove", "xxxx", kKeyA, 'a', 72},
    {"TheOctaveStopsThreeBelow", "zzzz", kKeyL, 'l', 26},
    {"ALetterAboveTheRowPlaysNothing", "", kKeyQ, 'q', -1},
    // The key at A's place types Q there and plays A's note; the key that
    // types A lies at Q's place, which plays nothing.
    {"AKeyPlaysByItsPlaceNotItsLetter", "", kKeyA, 'q', 48, WrapperLib::kStandaloneHostName, true},
    {"TheLetterAAtAnotherPlacePlaysNothing", "", kKeyQ, 'a', -1, WrapperLib::kStandaloneHostName, true},
    // In a host's window the keys are the host's.
    {"InAHostTheKeysPlayNothing", "", kKeyA, 'a', -1, "a host"},
};

class ZamRealKeysPlay : public CRealEditor, public testing::WithParamInterface<SPlayRow>
{
protected:
    void SetUp() override
    {
        OpenEditor(GetParam().mHost);
        if (IsSkipped() || HasFatalFailure())
            return;
        if (GetParam().mSwappedLayout)
        {
            ASSERT_TRUE(mPointer->MapKey(kKeyA, "q", "Q"));
            ASSERT_TRUE(mPointer->MapKey(kKeyQ, "a", "A"));
            mSwapped = true;
        }
    }

    void TearDown() override
    {
        if (mSwapped)
        {
            mPointer->MapKey(kKeyA, "a", "A");
            mPointer->MapKey(kKeyQ, "q", "Q");
        }
        CRealEditor::TearDown();
    }

    // Whether the toolkit sees the key of the character down: it has handled
    // the key's press (the editor's keys with it).
    bool SeenDown(char typed)
    {
        bool down = false;
        OnMessageThread([&] { down = juce::KeyPress::isKeyCurrentlyDown(typed); });
        return down;
    }

    bool mSwapped = false;
};

TEST_P(ZamRealKeysPlay, AKeyHeldSoundsItsNoteUntilItIsLetGo)
{
    const SPlayRow& row = GetParam();
    StartRendering();
    ASSERT_FALSE(HasFatalFailure());
    FocusTheEditor();
    ASSERT_FALSE(HasFatalFailure());
    for (const char* key = row.mOctaveKeys; *key != '\0'; ++key)
    {
        const int octave = OnMessageThreadValue([&] { return Content()->GetComputerKeyboard().GetOctave(); });
        mPointer->Type(std::string(1, *key));
        // The octave moves with the key, but not past its ends.
        const int wanted =
            std::clamp(octave + (*key == 'x' ? 1 : -1), WrapperLib::ComputerKeyboard::kLowestOctave,
                       WrapperLib::ComputerKeyboard::kHighestOctave);
        ASSERT_TRUE(WaitWaking(
            [&]
            {
                return OnMessageThreadValue([&] { return Content()->GetComputerKeyboard().GetOctave(); }) ==
                           wanted ||
                       wanted == octave;
            }))
            << "the octave never moved to " << wanted << " after " << *key;
    }
    ASSERT_LT(NextStretchDb(), kSoundingDb) << "the instrument sounds before any key is pressed";

    mPointer->KeyAt(row.mPosition, true);
    if (row.mNote < 0)
    {
        ASSERT_TRUE(WaitWaking([&] { return SeenDown(row.mTyped); }))
            << "the press of " << row.mTyped << " never reached the editor";
        const ZamTests::Stereo sound = ZamTests::ZamPlay(*mController, {}, 0.3);
        mPointer->KeyAt(row.mPosition, false);
        EXPECT_LT(ZamTests::Db(sound.Rms(0, sound.mLeft.size())), kSoundingDb)
            << "the key " << row.mTyped << " sounds a note";
        return;
    }
    double level = -200.0;
    const bool sounding = WaitWaking(
        [&]
        {
            level = NextStretchDb();
            return level >= kSoundingDb;
        });
    if (!sounding)
        mPointer->KeyAt(row.mPosition, false);
    ASSERT_TRUE(sounding) << "the key held sounds nothing (" << level << " dB)";
    const ZamTests::Stereo held = ZamTests::ZamPlay(*mController, {}, 0.4);
    const double hertz = ZamTests::EstimateFundamental(held.mLeft, 0, held.mLeft.size());
    const double cents = 1200.0 * std::log2(hertz / ZamTests::NoteHertz(row.mNote));
    std::cout << "[ HEARD    ] " << row.mLabel << ": " << hertz << " Hz, " << cents << " cents from note "
              << row.mNote << "\n";
    EXPECT_LT(std::abs(cents), 50.0) << "the key sounds at " << hertz << " Hz, not note " << row.mNote;

    mPointer->KeyAt(row.mPosition, false);
    EXPECT_TRUE(WaitWaking(
        [&]
        {
            level = NextStretchDb();
            return level <= kSilentDb;
        }))
        << "the note sounds on after its key was let go (" << level << " dB)";
}

INSTANTIATE_TEST_SUITE_P(ComputerKeyboard, ZamRealKeysPlay, testing::ValuesIn(kPlayRows),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// ---- The zoom keys ----

// Chords of keys, each pressed in turn and let go in reverse (the key
// symbols as the X library names them), then the size the editor is at.
struct SZoomRow
{
    const char* mLabel;
    std::vector<std::vector<const char*>> mChords;
    const char* mSize;
};

void PrintTo(const SZoomRow& row, std::ostream* os)
{
    *os << row.mLabel;
}

const SZoomRow kZoomRows[] = {
    {"ControlMinusZoomsOut", {{"Control_L", "minus"}}, "75%"},
    {"ControlPlusZoomsBackIn", {{"Control_L", "minus"}, {"Control_L", "Shift_L", "equal"}}, "100%"},
    {"ControlKeypadPlusZoomsIn", {{"Control_L", "minus"}, {"Control_L", "KP_Add"}}, "100%"},
    {"ControlKeypadMinusZoomsOut", {{"Control_L", "KP_Subtract"}}, "75%"},
};

class ZamRealKeysZoom : public CRealEditor, public testing::WithParamInterface<SZoomRow>
{
protected:
    void SetUp() override { OpenEditor(nullptr); }
};

TEST_P(ZamRealKeysZoom, TheZoomKeysStepTheEditorsSize)
{
    const SZoomRow& row = GetParam();
    FocusTheEditor();
    ASSERT_FALSE(HasFatalFailure());
    std::vector<std::string> sizes;
    std::string current;
    OnMessageThread(
        [&]
        {
            const auto* builder = mController->GetUIBuilder(0);
            current = builder->GetCurrentResolution();
            for (const auto& resolution : builder->GetResolutions())
                sizes.push_back(resolution.name);
        });
    ASSERT_EQ(current, "100%") << "the editor opens at another size";
    for (const auto& chord : row.mChords)
    {
        for (const char* key : chord)
            ASSERT_TRUE(mPointer->Key(key, true)) << "no key types " << key;
        for (auto key = chord.rbegin(); key != chord.rend(); ++key)
            mPointer->Key(*key, false);
        // Each chord steps the size before the next one is pressed.
        const std::string before = current;
        ASSERT_TRUE(WaitWaking(
            [&]
            {
                current = OnMessageThreadValue(
                    [&] { return mController->GetUIBuilder(0)->GetCurrentResolution(); });
                return current != before;
            }))
            << "the editor stayed at " << before << " after the chord starting " << chord.front()
            << " and ending " << chord.back();
    }
    EXPECT_EQ(current, row.mSize);
    // The host is told the new size.
    int width = -1;
    int height = -1;
    OnMessageThread(
        [&]
        {
            for (const auto& resolution : mController->GetUIBuilder(0)->GetResolutions())
                if (resolution.name == row.mSize)
                {
                    width = resolution.width;
                    height = resolution.height;
                }
        });
    Steinberg::ViewRect size;
    ASSERT_EQ(mView->getSize(&size), Steinberg::kResultOk);
    EXPECT_EQ(size.getWidth(), width) << "the host is told another width";
    EXPECT_GE(size.getHeight(), height) << "the host is told a lower height";
}

INSTANTIATE_TEST_SUITE_P(Zoom, ZamRealKeysZoom, testing::ValuesIn(kZoomRows),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// ---- Gestures on a value field ----

// The value fields under the master knobs (a number the musician drags or
// double-clicks, as a knob; their wheel is the page's): the gestures in
// turn, then what the field's parameter holds.
enum class EGesture
{
    kDrag,        // 40 pixels up (down when the value is in its upper half)
    kDoubleClick, // two clicks in a row
};

struct SFieldRow
{
    const char* mLabel;
    const char* mField;
    std::vector<EGesture> mGestures;
    // The parameter ends at its default; else it moved, and the field's text
    // with it.
    bool mAtDefault;
};

void PrintTo(const SFieldRow& row, std::ostream* os)
{
    *os << row.mLabel;
}

const SFieldRow kFieldRows[] = {
    {"ADragOnTheVolumeFieldMovesIt", "Master_Volume_Value", {EGesture::kDrag}, false},
    {"ADragOnTheTuneFieldMovesIt", "Master_Tune_Value", {EGesture::kDrag}, false},
    {"ADoubleClickResetsTheVolumeField",
     "Master_Volume_Value",
     {EGesture::kDrag, EGesture::kDoubleClick},
     true},
    {"ADoubleClickResetsTheTransposeField",
     "Master_Transpose_Value",
     {EGesture::kDrag, EGesture::kDoubleClick},
     true},
};

class ZamRealValueField : public CRealEditor, public testing::WithParamInterface<SFieldRow>
{
protected:
    void SetUp() override { OpenEditor(nullptr); }

    std::uint32_t FieldParam(const char* name)
    {
        std::uint32_t id = IViewControlled::kNoParamId;
        OnMessageThread(
            [&]
            {
                auto* view = dynamic_cast<IViewControlled*>(Find(name));
                ASSERT_NE(view, nullptr) << name << " is bound to no parameter";
                for (std::size_t i = 0; i < view->GetBindingCount() && id == IViewControlled::kNoParamId; ++i)
                    id = view->GetBinding(i).paramId;
            });
        return id;
    }

    // The master volume's value field's parameter, once the history
    // records edits; kNoParamId when the field is bound to none.
    std::uint32_t VolumeFieldOnceTheHistoryRecords()
    {
        const std::uint32_t id = FieldParam("Master_Volume_Value");
        auto& history = mController->GetUndoSystem();
        EXPECT_TRUE(WaitWaking(
            [&] { return OnMessageThreadValue([&] { return history.WillStartNewTransaction(); }); }))
            << "the history never records";
        return id;
    }

    void Perform(EGesture gesture, const char* name, bool upperHalf)
    {
        MoveOnto(name);
        if (HasFatalFailure())
            return;
        juce::Component* took = nullptr;
        switch (gesture)
        {
        case EGesture::kDrag:
        {
            const juce::Point<int> start = ScreenOf(name);
            std::size_t from = LogCount();
            mPointer->Button(1, true);
            took = WaitFor(from, CPointerLog::kDown, "the press");
            for (int k = 1; k <= 8; ++k)
            {
                from = LogCount();
                mPointer->MoveTo(start.x, start.y + (upperHalf ? 5 : -5) * k);
                WaitFor(from, CPointerLog::kDrag, "a step of the drag");
            }
            from = LogCount();
            mPointer->Button(1, false);
            WaitFor(from, CPointerLog::kUp, "the release");
            break;
        }
        case EGesture::kDoubleClick:
        {
            const std::size_t from = LogCount();
            for (int k = 0; k < 2; ++k)
            {
                mPointer->Button(1, true);
                mPointer->Button(1, false);
            }
            took = WaitFor(from, CPointerLog::kDoubleClick, "the double-click");
            break;
        }
        }
        bool within = false;
        OnMessageThread([&] { within = IsWithin(took, *Find(name)); });
        EXPECT_TRUE(within) << "the gesture reached another control than " << name;
    }
};

TEST_P(ZamRealValueField, AGestureOnAValueFieldSetsItsParameter)
{
    const SFieldRow& row = GetParam();
    const std::uint32_t id = FieldParam(row.mField);
    ASSERT_NE(id, IViewControlled::kNoParamId);
    float defaultValue = 0.0f;
    OnMessageThread(
        [&]
        {
            defaultValue = dynamic_cast<IViewControlled*>(Find(row.mField))
                               ->GetParameterController(id)
                               ->GetDefaultValue();
        });
    const float before = mController->GetParamValue(id);
    const std::string shownBefore = OnMessageThreadValue([&] { return Find(row.mField)->GetText(); });
    for (const EGesture gesture : row.mGestures)
    {
        Perform(gesture, row.mField, mController->GetParamValue(id) > 0.5f);
        ASSERT_FALSE(HasFatalFailure());
    }
    std::string seen;
    EXPECT_TRUE(WaitWaking(
        [&]
        {
            const float value = mController->GetParamValue(id);
            const std::string shown = OnMessageThreadValue([&] { return Find(row.mField)->GetText(); });
            seen = std::to_string(before) + " -> " + std::to_string(value) + " (default " +
                   std::to_string(defaultValue) + "), the field shows \"" + shownBefore + "\" -> \"" + shown +
                   "\"";
            if (row.mAtDefault)
                return std::abs(value - defaultValue) < 1e-4f;
            return std::abs(value - before) > 1e-6f && shown != shownBefore;
        }))
        << "after the gestures: " << seen;
}

INSTANTIATE_TEST_SUITE_P(ValueFields, ZamRealValueField, testing::ValuesIn(kFieldRows),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// ---- The wheel over a value field and over its knob ----

// The value field takes a drag or a typed number but leaves the wheel to the
// page, which stays where it is: the field's number, its text and the edit
// history are as they were. The same notches over the knob above it turn it
// by its wheel step a notch (once the first has started the turn), and the
// field shows the value reached.
class ZamRealValueFieldWheel : public ZamRealValueField
{
protected:
    // One notch of the wheel (X button 4 up, 5 down) where the pointer is,
    // waited for until the editor has handled it; the component it reached.
    juce::Component* Notch(int button)
    {
        const std::size_t from = LogCount();
        mPointer->Button(button, true);
        mPointer->Button(button, false);
        return WaitFor(from, CPointerLog::kWheel, "a notch of the wheel");
    }

    void ExpectWithin(juce::Component* took, const char* name)
    {
        bool within = false;
        OnMessageThread([&] { within = IsWithin(took, *Find(name)); });
        EXPECT_TRUE(within) << "a notch over " << name << " reached another control";
    }

    std::string TextOf(const char* name)
    {
        return OnMessageThreadValue([&] { return Find(name)->GetText(); });
    }

    juce::Rectangle<int> ScreenBoundsOf(const char* name)
    {
        return OnMessageThreadValue([&] { return Find(name)->getScreenBounds(); });
    }
};

TEST_F(ZamRealValueFieldWheel, TheWheelTurnsTheVolumeKnobAndLeavesItsValueFieldAsItWas)
{
    const char* field = "Master_Volume_Value";
    const char* knob = "Master_Volume_Knob";
    constexpr int kNotches = 3;
    const std::uint32_t id = VolumeFieldOnceTheHistoryRecords();
    ASSERT_NE(id, IViewControlled::kNoParamId);
    ASSERT_FALSE(HasFailure());

    const float first = mController->GetParamValue(id);
    // Towards the middle of the range, so that no notch runs into its end.
    const bool down = first > 0.5f;
    const int button = down ? 5 : 4;
    const std::string firstText = TextOf(field);
    const std::string firstHistory = HistoryText(*mController);
    const juce::Rectangle<int> fieldAt = ScreenBoundsOf(field);

    ASSERT_NO_FATAL_FAILURE(MoveOnto(field));
    for (int k = 0; k < kNotches; ++k)
    {
        ExpectWithin(Notch(button), field);
        ASSERT_FALSE(HasFatalFailure());
    }
    // The field has handled each notch once the log holds it.
    EXPECT_FLOAT_EQ(mController->GetParamValue(id), first) << "the wheel over the field moved the volume";
    EXPECT_EQ(TextOf(field), firstText);
    EXPECT_EQ(HistoryText(*mController), firstHistory) << "the wheel over the field left an edit";
    EXPECT_EQ(ScreenBoundsOf(field), fieldAt) << "the page under the field moved";

    // A notch of the server's wheel is 50/256 of the toolkit's wheel unit,
    // which the knob turns as a drag of 20 pixels: 4 pixels rounded, at the
    // knob's drag step of 0.004 a pixel, from the first notch after the
    // pointer came onto the knob on.
    constexpr float kNotchStep = 0.016f;
    const float way = down ? -1.0f : 1.0f;
    const float expectedSteps[kNotches] = {way * kNotchStep, way * kNotchStep, way * kNotchStep};
    ASSERT_NO_FATAL_FAILURE(MoveOnto(knob));
    float last = first;
    for (int k = 0; k < kNotches; ++k)
    {
        ExpectWithin(Notch(button), knob);
        ASSERT_FALSE(HasFatalFailure());
        const float now = mController->GetParamValue(id);
        EXPECT_NEAR(now - last, expectedSteps[k], 1e-4f) << "notch " << k + 1 << " over the knob";
        last = now;
    }
    std::string shown;
    const std::string expected = OnMessageThreadValue(
        [&]
        { return dynamic_cast<IViewControlled*>(Find(field))->GetParameterController(id)->GetValueText(); });
    EXPECT_TRUE(WaitWaking(
        [&]
        {
            shown = TextOf(field);
            return shown != firstText && shown.rfind(expected, 0) == 0;
        }))
        << "the field shows \"" << shown << "\" (before \"" << firstText << "\"), the volume reads \""
        << expected << "\"";
    EXPECT_NE(HistoryText(*mController), firstHistory) << "the knob's wheel left no edit to undo";
}

// ---- The history keys and the message line ----

// The standalone application's Ctrl+Z and Ctrl+Y undo and redo the last edit
// and say which on the editor's message line for a while, in place of the
// readout of the control under the pointer.
class ZamRealHistoryKeys : public ZamRealValueField
{
protected:
    void SetUp() override { OpenEditor(WrapperLib::kStandaloneHostName); }

    // The message line's text while it shows; empty else.
    std::string MessageLine()
    {
        return OnMessageThreadValue(
            [&]
            {
                JuceVelkaroLib::MessageManager* messages =
                    mController->GetUIBuilder(0)->GetShared().mMessageManager;
                if (messages == nullptr || !messages->isShowing() ||
                    !messages->GetNotificationLine().isVisible())
                    return std::string();
                return messages->GetNotificationLine().GetText();
            });
    }

    // The key of symbol pressed and released with the control key held.
    void WithControl(const char* symbol)
    {
        ASSERT_TRUE(mPointer->Key("Control_L", true));
        ASSERT_TRUE(mPointer->Key(symbol, true));
        mPointer->Key(symbol, false);
        mPointer->Key("Control_L", false);
    }
};

struct SHistoryKey
{
    const char* mSymbol;
    const char* mVerb;
    bool mEdited; // the value after the key is the edited one, else the first
};

TEST_F(ZamRealHistoryKeys, UndoAndRedoKeysSayWhatTheyDidOnTheMessageLine)
{
    const char* field = "Master_Volume_Value";
    const std::uint32_t id = VolumeFieldOnceTheHistoryRecords();
    ASSERT_NE(id, IViewControlled::kNoParamId);
    ASSERT_FALSE(HasFailure());
    auto& history = mController->GetUndoSystem();
    ASSERT_NO_FATAL_FAILURE(FocusTheEditor());
    const float first = mController->GetParamValue(id);
    ASSERT_NO_FATAL_FAILURE(Perform(EGesture::kDrag, field, first > 0.5f));
    float edited = first;
    ASSERT_TRUE(WaitWaking(
        [&]
        {
            edited = mController->GetParamValue(id);
            return std::abs(edited - first) > 1e-6f &&
                   OnMessageThreadValue([&] { return history.CanUndo(); });
        }))
        << "the drag left no step to undo";
    const std::string description = OnMessageThreadValue(
        [&]
        {
            return history.GetTransactionDescription(
                static_cast<std::uint32_t>(history.GetCurrentTransactionNumber()));
        });
    ASSERT_FALSE(description.empty());

    for (const SHistoryKey& key : {SHistoryKey{"z", "Undone", false}, SHistoryKey{"y", "Redone", true}})
    {
        ASSERT_NO_FATAL_FAILURE(WithControl(key.mSymbol));
        const std::string said = "\"" + description + "\" " + key.mVerb + " !";
        std::string seen;
        float value = 0.0f;
        EXPECT_TRUE(WaitWaking(
            [&]
            {
                seen = MessageLine();
                value = mController->GetParamValue(id);
                return seen == said && std::abs(value - (key.mEdited ? edited : first)) < 1e-6f;
            }))
            << "Ctrl+" << key.mSymbol << ": the line reads \"" << seen << "\", the volume " << value;
        // Its time over, the line goes back to what the pointer rests on.
        EXPECT_TRUE(WaitWaking([&] { return MessageLine() != said; }))
            << "after Ctrl+" << key.mSymbol << " the message line kept \"" << said << "\"";
    }
}

// In a host the history keys are the host's: the editor undoes nothing and
// passes Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y on (no component of its window
// takes them, so its window's last listener hears each).
class ZamRealHostHistoryKeys : public ZamRealHistoryKeys
{
protected:
    void SetUp() override
    {
        OpenEditor("Some Host");
        if (!HasFatalFailure() && mRoot != nullptr)
            OnMessageThread([&] { mRoot->addKeyListener(&mPassed); });
    }
    void TearDown() override
    {
        if (mRoot != nullptr)
            OnMessageThread([&] { mRoot->removeKeyListener(&mPassed); });
        ZamRealHistoryKeys::TearDown();
    }

    // The keys no component of the editor's window took.
    class CPassedKeys : public juce::KeyListener
    {
    public:
        bool keyPressed(const juce::KeyPress& key, juce::Component*) override
        {
            mKeys.push_back(key);
            return false;
        }
        std::vector<juce::KeyPress> mKeys;
    };
    CPassedKeys mPassed;

    bool Passed(int code, bool shift)
    {
        return OnMessageThreadValue(
            [&]
            {
                for (const juce::KeyPress& key : mPassed.mKeys)
                    if (juce::CharacterFunctions::toUpperCase(
                            static_cast<juce::juce_wchar>(key.getKeyCode())) == code &&
                        key.getModifiers().isCtrlDown() && key.getModifiers().isShiftDown() == shift)
                        return true;
                return false;
            });
    }
};

TEST_F(ZamRealHostHistoryKeys, TheHistoryKeysGoToTheHostAndUndoNothingInTheEditor)
{
    const char* field = "Master_Volume_Value";
    const std::uint32_t id = VolumeFieldOnceTheHistoryRecords();
    ASSERT_NE(id, IViewControlled::kNoParamId);
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(FocusTheEditor());
    const float first = mController->GetParamValue(id);
    ASSERT_NO_FATAL_FAILURE(Perform(EGesture::kDrag, field, first > 0.5f));
    auto& history = mController->GetUndoSystem();
    float edited = first;
    ASSERT_TRUE(WaitWaking(
        [&]
        {
            edited = mController->GetParamValue(id);
            return std::abs(edited - first) > 1e-6f &&
                   OnMessageThreadValue([&] { return history.CanUndo(); });
        }))
        << "the drag left no step to undo";
    const std::string historyBefore = HistoryText(*mController);

    const struct
    {
        const char* mSymbol;
        int mCode;
        bool mShift;
    } keys[] = {{"z", 'Z', false}, {"z", 'Z', true}, {"y", 'Y', false}};
    for (const auto& key : keys)
    {
        if (key.mShift)
            ASSERT_TRUE(mPointer->Key("Shift_L", true));
        ASSERT_NO_FATAL_FAILURE(WithControl(key.mSymbol));
        if (key.mShift)
            mPointer->Key("Shift_L", false);
        EXPECT_TRUE(WaitWaking([&] { return Passed(key.mCode, key.mShift); }))
            << "Ctrl+" << (key.mShift ? "Shift+" : "") << key.mSymbol << " was taken by the editor";
    }
    EXPECT_FLOAT_EQ(mController->GetParamValue(id), edited) << "a history key undid the edit in a host";
    EXPECT_EQ(HistoryText(*mController), historyBefore);

    // A host that offers the keys to the view first (before its own menu
    // shortcuts) hears them refused, so that they stay the host's. The
    // view's key modifiers (the SDK's bits: Shift 1, Command 4, Control 8;
    // hosts here send Ctrl as either of the last two).
    constexpr Steinberg::int16 kShift = 1, kCommand = 4, kControl = 8;
    for (const Steinberg::int16 ctrl : {kCommand, kControl})
        for (const Steinberg::int16 shift : {Steinberg::int16{0}, kShift})
        {
            const auto modifiers = static_cast<Steinberg::int16>(ctrl | shift);
            EXPECT_EQ(mView->onKeyDown(u'z', 0, modifiers), Steinberg::kResultFalse)
                << "the view took Ctrl+" << (shift != 0 ? "Shift+" : "") << "Z (modifiers " << modifiers
                << ")";
            EXPECT_EQ(mView->onKeyUp(u'z', 0, modifiers), Steinberg::kResultFalse);
        }
    EXPECT_FLOAT_EQ(mController->GetParamValue(id), edited) << "a key offered to the view undid the edit";
    EXPECT_EQ(HistoryText(*mController), historyBefore);
}

// ---- A learnt control's channel, picked from its row's menu ----

class ZamRealLearnChannel : public CRealEditor
{
protected:
    static constexpr std::int32_t kController = 20;

    void SetUp() override { OpenEditor(nullptr); }

    // The parameter the controller drives on a channel, -1 for none.
    std::int32_t DrivenOn(std::int32_t channel)
    {
        const JuceVelkaroLib::MidiConfigData config = mController->GetCurrentConfig(false);
        return config.mCCAssignments[JuceVelkaroLib::MidiAssignmentConfig::Key(kController, channel)]
            .mParamId;
    }
};

// A click on the channel of a row of the learn list opens the channels'
// menu; the channel picked there is the one the controller now drives the
// parameter from.
TEST_F(ZamRealLearnChannel, AChannelPickedInALearnRowsMenuIsWhereItsControllerActs)
{
    std::uint32_t id = 0;
    OnMessageThread(
        [&]
        {
            auto* view = dynamic_cast<IViewControlled*>(Find("Master_Volume_Knob"));
            ASSERT_NE(view, nullptr);
            id = view->GetBinding(0).paramId;
        });
    ASSERT_TRUE(mController->SetMIDICCAssigned(id, kController, 0, false, true));
    ASSERT_EQ(DrivenOn(0), static_cast<std::int32_t>(id));
    MoveOnto("ShowMidiLearn");
    ASSERT_FALSE(HasFatalFailure());
    Click();

    // The row's channel cell, once the list shows it.
    juce::Point<int> cell;
    ASSERT_TRUE(WaitWaking(
        [&]
        {
            bool shown = false;
            OnMessageThread(
                [&]
                {
                    auto* list =
                        dynamic_cast<JuceVelkaroLib::MidiAssignmentResultList*>(Find("MidiLearn_List"));
                    if (list == nullptr || list->GetRows().empty() || !list->isShowing())
                        return;
                    juce::Component* channel = list->GetRows().front().mChannelSelector.get();
                    if (channel == nullptr || !channel->isShowing())
                        return;
                    const float scale = static_cast<float>(mRoot->getPeer()->getPlatformScaleFactor()) *
                                        mRoot->getDesktopScaleFactor();
                    const juce::Point<int> at =
                        mRoot->getLocalPoint(channel, channel->getLocalBounds().getCentre());
                    cell = {juce::roundToInt(static_cast<float>(at.x) * scale),
                            juce::roundToInt(static_cast<float>(at.y) * scale)};
                    shown = true;
                });
            return shown;
        }))
        << "the learn list never showed its row's channel";
    int x = 0;
    int y = 0;
    ASSERT_TRUE(mPointer->ToScreen(mWindow, cell.x, cell.y, x, y));
    std::size_t from = LogCount();
    mPointer->MoveTo(x + 3, y + 1);
    mPointer->MoveTo(x, y);
    WaitFor(from, CPointerLog::kMove, "the move onto the row's channel");
    Click();

    // The menu's item, once its window shows.
    unsigned long menuWindow = 0;
    juce::Point<int> item;
    ASSERT_TRUE(WaitWaking(
        [&]
        {
            OnMessageThread(
                [&]
                {
                    const SShownMenuItem shown = FindShownMenuItem("3");
                    if (shown.mItem == nullptr)
                        return;
                    menuWindow = shown.mWindow;
                    item = shown.mAt;
                    shown.mMenu->addMouseListener(&mLog, true);
                });
            return menuWindow != 0 && mPointer->IsMapped(menuWindow);
        }))
        << "the channels' menu never showed its item 3";
    // The item is clicked until the menu takes the click: a menu drops a
    // release that comes soon after it opened.
    ASSERT_TRUE(mPointer->ToScreen(menuWindow, item.x, item.y, x, y));
    from = LogCount();
    mPointer->MoveTo(x + 3, y + 1);
    mPointer->MoveTo(x, y);
    WaitFor(from, CPointerLog::kMove, "the move onto the menu's item");
    const std::string dropped =
        ClickOpenMenuItemUntilTaken(*mPointer, "3",
                                    [&](const std::function<bool()>& condition)
                                    {
                                        return WaitWaking(
                                            [&]
                                            {
                                                bool met = false;
                                                OnMessageThread([&] { met = condition(); });
                                                return met;
                                            });
                                    });
    EXPECT_TRUE(dropped.empty()) << dropped;

    std::int32_t onFirst = -1;
    std::int32_t onThird = -1;
    EXPECT_TRUE(WaitWaking(
        [&]
        {
            onFirst = DrivenOn(0);
            onThird = DrivenOn(2);
            return onFirst == -1 && onThird == static_cast<std::int32_t>(id);
        }))
        << "after the pick the controller drives " << onFirst << " on channel 1 and " << onThird
        << " on channel 3 (the parameter is " << id << ")";
}

} // namespace
} // namespace Velkaro::ZamInputTests::Keys
