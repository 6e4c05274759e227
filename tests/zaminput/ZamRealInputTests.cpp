// The product's editor under a real mouse and keyboard: the editor embedded
// in a host window on an X server of the test's own, driven by pointer and
// key events sent through the server, which reach the editor as a
// musician's hand does: through the toolkit's X event handling and its hit
// testing, down the product's GUI layers to the widget under the pointer.
//
// Each row of the table below is a short gesture (steps on named controls,
// placed from the editor's own component tree) and what the musician sees
// after it. A row whose feature is still missing names what is missing and
// is skipped; take the mark out once the feature is mended.

#include "tests/jucevelkarolib/support/SnapshotComparison.h"
#include "tests/zam/controller/ZamControllerFixture.h"
#include "tests/zam/controller/ZamSoundRender.h"
#include "tests/zaminput/EditHistory.h"
#include "tests/zaminput/HostedEditor.h"
#include "tests/zaminput/MenuClick.h"
#include "tests/zaminput/RealPointer.h"
#include "tests/zaminput/RestoredState.h"
#include "tests/zaminput/Watch.h"

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/host/PopupMenuLaunch.h"
#include "jucevelkarolib/src/midi/MidiConfigManager.h"
#include "jucevelkarolib/src/midilearn/MidiAssignmentResultList.h"
#include "jucevelkarolib/src/midilearn/MidiAssignmentRowWidgets.h"
#include "jucevelkarolib/src/preset/PresetLoaderComponent.h"
#include "jucevelkarolib/src/presetbrowser/EditableButton.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserResultList.h"
#include "jucevelkarolib/src/presetbrowser/views/SimpleFilledComponent.h"
#include "jucevelkarolib/src/presetbrowser/views/SmartSearchBar.h"
#include "jucevelkarolib/src/samplebrowser/SampleList.h"
#include "jucevelkarolib/src/widgets/info/UndoSystemDisplayList.h"
#include "jucevelkarolib/src/widgets/tooltips/MessageManager.h"
#include "wrapperlib/src/macros/MacroContentPanel.h"
#include "wrapperlib/src/macros/ParamMappingMgr.h"
#include "wrapperlib/src/params/ConvertUtf8ToUtf16.h"
#include "wrapperlib/src/params/EditorParamLabels.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"
#include "zam/src/controller/gui/ZamKeyboardSelector.h"

#include "tests/support/IgnoreXErrors.h"
#include "tests/support/LogCapture.h"
#include "tests/support/OpenMenuItems.h"
#include "tests/support/PrivateXServer.h"
#include "tests/support/WaitUntil.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace Velkaro::ZamInputTests
{
namespace
{

using JuceVelkaroLib::DeclarativeUI::IViewControlled;
using JuceVelkaroLib::DeclarativeUI::SmartComponent;
using ZamTests::OnMessageThread;

// The test program's own X server, for the whole run.
class CServerEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        // A bare server lacks the window manager's atoms the toolkit asks for.
        Testing::IgnoreXErrors();
        EndTheProgramOnALostServer();
        if (!Testing::CPrivateXServer::Start(mError))
            std::cerr << "no X server of the test's own: " << mError << "\n";
    }
    void TearDown() override
    {
        NoteTheServerEnds();
        Testing::CPrivateXServer::Stop();
    }
    static const std::string& GetError() { return mError; }

private:
    static inline std::string mError;
};

[[maybe_unused]] testing::Environment* const kServer =
    testing::AddGlobalTestEnvironment(new CServerEnvironment);

// Anti-aliased text may differ by this much per channel between runs.
constexpr int kPictureTolerance = 12;

// ---- The table's words ----

enum class EAct
{
    kClick,
    kRightClick,
    kDoubleClick,
    kDrag,       // press on the control's centre, 40 pixels up (down when its value is in its upper half)
    kDragAcross, // the same, 30 pixels right (left when the value is in its upper half)
    kWheel,      // three notches of the wheel, up (down when the value is in its upper half)
    kWheelNotch, // one notch of the wheel, the pointer just come onto the control, as kWheel
    // Notches of the wheel (mText, their count) as kWheelNotch, one by one:
    // each must move the control's first parameter on in the wheel's
    // direction, by one item where the parameter has a list of them.
    kWheelNotches,
    kHover,              // the pointer rests on the control
    kType,               // keys typed (mText) to what has the keyboard focus
    kClickOtherPreset,   // a click on a row of the preset list other than the current preset's
    kClickOtherSample,   // a click on a row of the sample browser's list other than the selected one
    kRightClickLearnRow, // a right-click on the learn list's first row, on its parameter's name
    kChooseMenuItem,     // a click on the item of the open menu whose text is mText
    kHoverMenuItem,  // the pointer rests on the item of an open menu whose text is mText (its submenu opens)
    kClickLastEntry, // a click on the last entry of a preset browser column, two pixels above its bottom edge
    kTypeInto, // keys typed (mText) once the keyboard focus is in the named control (its text field if it has
               // one)
    kClickPlaylistEntry,       // a click on the entry mText of the playlist list mControl (the preset picked)
    kDoubleClickPlaylistEntry, // a double-click on it
    // a press on the entry mText of the playlist list mControl, dragged onto
    // the lower half of the list's last entry
    kDragPlaylistEntry,
    // The musician looks at the header: it waits until the well shows the
    // current preset's name followed by mText; the watched control's values
    // then are the edit's.
    kSeeWell,
    // A click on the preset list's row of the preset that was current before
    // the last kClickOtherPreset (back to the preset left).
    kClickPresetLeft,
    kRightClickPresetRow,   // a right-click on the row of the preset list that shows the preset mText
    kRightClickColumnEntry, // a right-click on the entry mText of the preset browser column mControl
    // A controller keyboard's knob turned: the host hands the plug-in
    // controller kLearnedController on the first channel at the normalised
    // value mText, as hosts do, to its controller side and with the next
    // block it renders.
    kSendController,
    // Keys typed (mText) once the editor's window holds the keyboard focus,
    // wherever in it (a list or panel that a click before it selected in).
    kPressKeys,
    kClickLearnRow, // a click on the learn list's first row, on its parameter's name
    // A click on the control while an open panel closes on a press beside
    // it: the press must end short of the control.
    kClickBeside,
    // The musician reads the control mControl: it waits until its text is
    // mText.
    kSeeText,
    // The musician waits until a tooltip bubble is on the screen.
    kSeeTooltip,
    // A drag 40 pixels down on the MAX range slider of the learn list's first
    // row.
    kDragLearnRowMax,
    // The musician sees the preset picked last in the header's well,
    // unmarked: it waits until the well shows it and it is the current
    // preset.
    kSeeLoaded,
    // The musician takes note of the values of the control mControl under
    // the name mText (for kSeeNoted and kNoted).
    kNote,
    // The musician reads the control mControl: it waits until its values are
    // the ones noted under the name mText.
    kSeeNoted,
    // It waits until the control's values differ from the ones noted under
    // the name mText.
    kSeeMovedFrom,
    // The musician reads the history: it waits until the last step in
    // effect is named starting with mText ("Initial State" for none).
    kSeeStep,
    // The host moves the first parameter of the control mControl to the
    // normalised value mText, as automation does (no step of the history).
    kHostSets,
    // The musician reads the open history panel: it waits until the list's
    // row of the step in effect starts with mText.
    kSeeHistoryLine,
    // As kSeeHistoryLine, until the row reads mText and nothing more.
    kSeeWholeHistoryLine,
};

enum class EExpect
{
    kShown,          // mWhat is shown
    kParamMoves,     // a parameter the watched control is bound to moves, and the saved state keeps it
    kParamAtDefault, // every parameter of the watched control is at its default
    kReadout,        // the read-out line starts with mWhat and ends with mText
    kNoReadout,      // the read-out line shows nothing
    kTooltip,        // a tooltip bubble is on the screen, its text starting with mText
    kNoTooltip,      // no tooltip bubble is on the screen
    // A tooltip bubble is on the screen beside the watched control, level
    // with it, and reads the value the read-out line gives the control.
    kValueTooltip,
    // mWhat, as the X server shows it with the pointer off the editor, has
    // its text drawn and no menu arrow at its right end (no light pixel
    // there).
    kNoMenuArrow,
    kLearnTarget,   // MIDI learn's target is the watched control's parameter
    kPresetChanges, // the picked preset is loaded and the sound differs
    kSamplePicked,  // a sample parameter of the sample browser names the picked sample
    kSearchText,    // the preset search field holds mText
    kSearchFilters, // the preset list holds fewer presets than before the typing
    kNotAssigned,   // the watched control's parameter answers to no MIDI controller
    kValueLine,     // the watched value line's parameter moved, and the line shows the host's text for it
    kHostText,      // the watched value line's parameter reads mText to the host, and the line shows it
    kTypingRefused, // the log says the typed text is no number, and the watched parameter stayed
    kColumnFilters, // the clicked column entry (mText) is lit, and the preset list holds mPresetCount presets
    // mWhat is hidden.
    kHidden,
    // mWhat is shown and on top: what the editor finds at its centre lies in it.
    kOnTop,
    // The watched control's parameter moved to a whole number of its unit,
    // and the saved state keeps it.
    kWholeValue,
    // The watched control's parameter, as the saved state restores it, reads
    // in its unit at least the number mText.
    kReachesAtLeast,
    // mWhat, as the X server shows it with the pointer off the editor, is the
    // stored picture mText (tests/zaminput/golden/).
    kPicture,
    // The header's preset well shows the current preset's name followed by mText,
    // and the preset manager and the state the host saves are marked
    // modified when mText is not empty, and only then.
    kWellShows,
    kTourNotStarted, // no tour runs, the warning is gone and the edited sound is kept, still marked
    kRestoredText,   // a plug-in object restored from the saved state holds mText in the data parameter mWhat
    // The first playlist's entries are, in order, the names in mText
    // (separated by '|'), and the playlist file holds them in that order.
    kPlaylistOrder,
    // The editor is at the size named mText, and tells the host so.
    kEditorSize,
    // The open menu lies within the screen, and its items are no taller than
    // mWhat, the editor's control that opened it (then the menu is closed).
    kMenuFits,
    // The open menu lies within the screen and is no taller than the editor
    // (then the menu is closed).
    kMenuWithinEditor,
    // mWhat is shown, and as the X server shows it with the pointer off the
    // editor it is drawn: at most a tenth of its pixels are black.
    kDrawn,
    // The well shows the current preset's name unmarked; it is the preset
    // picked last, a preset of the user's, and the watched control holds
    // the values it had when kSeeWell saw the edit.
    kEditKept,
    // The user bank of the row's user preset holds exactly the presets named
    // in mText (separated by '|', none when empty), and the preset list
    // shows each of them and not the row's user preset unless it is named.
    kUserPresets,
    // The text field that holds the keyboard focus lies within mWhat and
    // holds exactly mText.
    kFieldText,
    // The macro clicked on last (the last kDrag's control) drives the
    // watched control: its parameter moved with the macro's drag, a row of
    // the macro panel names it, and the assign mode is over.
    kMacroDrives,
    // The watched control's parameter answers to kLearnedController on the
    // first channel, the learn list shows it in a row with that controller,
    // and the parameter holds mText: a normalised value, "+x" the value
    // before the gesture and x, or "max" the row's MAX (below the top).
    kControllerValue,
    // The watched control's parameter stayed where it was, and no row of the
    // macro panel names it.
    kMacroLeaves,
    // The open menu holds the item mWhat and none named mText (then the
    // menu is closed).
    kMenuLacks,
    // The control mWhat holds the values noted under the name mText.
    kNoted,
    // The zone the zones page edits, as the plug-in's "SelectedZone" holds
    // it, is zone mText.
    kSelectedZone,
    // The effects page shows the page of the type the selected zone's
    // effect has, as the plug-in holds it, and no other type's page; that
    // page is mWhat when it is given.
    kEffectPage,
};

struct SStep
{
    EAct mAct;
    const char* mControl;
    const char* mText = nullptr;
    // Where on the control, in its pixels from its top left; its centre
    // when negative.
    juce::Point<int> mAt{-1, -1};
};

struct SRow
{
    const char* mLabel;
    std::vector<SStep> mSteps;
    EExpect mExpect;
    // The component the expectation looks at (page, panel, watched control;
    // the last step's control when null); the read-out's start for kReadout.
    const char* mWhat = nullptr;
    const char* mText = nullptr;
    // Set while the feature itself is missing: why the row is skipped.
    const char* mMissing = nullptr;
    bool mPresets = false; // the row needs the indexed preset library
    // The watched control's parameter answers to a MIDI controller
    // (kLearnedController on the first channel) before the gesture.
    bool mLearned = false;
    // The presets the list holds after the gesture, for kColumnFilters.
    std::size_t mPresetCount = 0;
    // A user preset of this name, in the user bank kUserBank, is there before
    // the gesture (with mPresets).
    const char* mUserPreset = nullptr;
    // A note rendered after the gesture differs in level from the same note
    // rendered before it (by more than kHeardDb).
    bool mHeard = false;
};

constexpr double kHeardDb = 1.0;

// A name typed into a name field that proposes a name of at most twelve
// characters, the caret at its start: Delete clears it first. The MIDI
// configurations a row saves stay for the rows after it in the process (the
// instance's private folder is the process's): each row saves its own name.
constexpr const char* kTypeStage = "\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7fstage\n";
constexpr const char* kTypeGig = "\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7fgig\n";
constexpr const char* kTypeSet = "\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7fset\n";

constexpr const char* kUserBank = "My Sounds";

constexpr std::int32_t kLearnedController = 20;

void PrintTo(const SRow& row, std::ostream* os)
{
    *os << row.mLabel;
}

// ---- What the toolkit saw: every pointer event the editor handled ----

enum class EEvent
{
    kEnter,
    kMove,
    kDown,
    kDrag,
    kUp,
    kDoubleClick,
    kWheel,
};

struct SEvent
{
    EEvent mKind;
    juce::Component::SafePointer<juce::Component> mComponent;
    juce::Point<int> mAt; // in the editor's top component
};

class CEventLog : public juce::MouseListener
{
public:
    explicit CEventLog(juce::Component& root) : mRoot(root) {}

    void mouseEnter(const juce::MouseEvent& e) override { Add(EEvent::kEnter, e); }
    void mouseMove(const juce::MouseEvent& e) override { Add(EEvent::kMove, e); }
    void mouseDown(const juce::MouseEvent& e) override { Add(EEvent::kDown, e); }
    void mouseDrag(const juce::MouseEvent& e) override { Add(EEvent::kDrag, e); }
    void mouseUp(const juce::MouseEvent& e) override { Add(EEvent::kUp, e); }
    void mouseDoubleClick(const juce::MouseEvent& e) override { Add(EEvent::kDoubleClick, e); }
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails&) override
    {
        Add(EEvent::kWheel, e);
    }

    // Message thread only.
    const std::vector<SEvent>& GetEvents() const noexcept { return mEvents; }

private:
    void Add(EEvent kind, const juce::MouseEvent& e)
    {
        mEvents.push_back({kind, e.eventComponent, e.getEventRelativeTo(&mRoot).getPosition()});
    }

    juce::Component& mRoot;
    std::vector<SEvent> mEvents;
};

// The first text editor in a control's tree, breadth first.
juce::TextEditor* FirstTextEditorIn(juce::Component& control)
{
    std::vector<juce::Component*> pending{&control};
    for (std::size_t i = 0; i < pending.size(); ++i)
    {
        if (auto* field = dynamic_cast<juce::TextEditor*>(pending[i]))
            return field;
        for (juce::Component* child : pending[i]->getChildren())
            pending.push_back(child);
    }
    return nullptr;
}

// The item of an open menu whose text is given, and its menu's window.
juce::Component* FindMenuItem(const std::string& text, juce::Component*& menu)
{
    return Testing::FindOpenMenuItem(text, menu);
}

class ZamRealInput : public ZamTests::ZamControllerFixture, public testing::WithParamInterface<SRow>
{
protected:
    void SetUp() override
    {
        if (!CServerEnvironment::GetError().empty())
            GTEST_SKIP() << "no X server of the test's own: " << CServerEnvironment::GetError();
        if (GetParam().mMissing != nullptr)
            GTEST_SKIP() << "missing for now: " << GetParam().mMissing;
        Watched("the plug-in object's start", [&] { ZamControllerFixture::SetUp(); });
        if (HasFatalFailure())
            return;
        if (GetParam().mUserPreset != nullptr)
            WriteUserPreset(GetParam().mUserPreset);
        if (GetParam().mPresets)
            Watched("the preset library's index", [&] { IndexPresetLibrary(); });
        mPointer = std::make_unique<CRealPointer>();
        ASSERT_EQ(mPointer->GetError(), "");
        // Off the window, so that the first step's move is one the editor sees.
        mPointer->MoveTo(1900, 1070);

        OpenHostedEditor(*mController, *mPointer, mView, mAttached);
        if (HasFatalFailure())
            return;
        OnMessageThread(
            [&]
            {
                mRoot = Find("Page_Zones")->getTopLevelComponent();
                mLog = std::make_unique<CEventLog>(*mRoot);
                mRoot->addMouseListener(mLog.get(), true);
            });
        ASSERT_NE(mRoot, nullptr);
        unsigned long window = 0;
        ASSERT_TRUE(AwaitEditorWindow(
            *mPointer, [&] { return mRoot; }, window));
        mWindow = window;
    }

    void TearDown() override
    {
        if (mRoot != nullptr)
            OnMessageThread([&] { mRoot->removeMouseListener(mLog.get()); });
        CloseHostedEditor(mView, mAttached);
        mPointer.reset();
        if (mController != nullptr)
            Watched("the plug-in object's end", [&] { ZamControllerFixture::TearDown(); });
    }

    // The shipped Init preset as the user preset name of kUserBank, where a
    // save puts it.
    void WriteUserPreset(const std::string& name)
    {
        JuceVelkaroLib::PresetData preset;
        ASSERT_TRUE(JuceVelkaroLib::IPresetManager::ReadPresetFile(
            std::string(TAVORIN_SOURCE_DIR) + "/resources/Presets/Tavorin/Factory/Basics/Init", preset,
            true));
        preset.mId.mName = name;
        preset.mId.mPackName = kUserBank;
        preset.mId.mIsFactory = false;
        const std::filesystem::path file = UserBankFolder() / name;
        std::filesystem::create_directories(file.parent_path());
        ASSERT_TRUE(JuceVelkaroLib::IPresetManager::WritePresetFile(file.string(), preset));
    }

    std::filesystem::path UserBankFolder() const { return mPresets / "Tavorin" / "User" / kUserBank; }

    // A control by its name: the builder's, or one a list made for itself
    // (the tutorial list's entries), found in the shown tree or in a window
    // of its own (a dialog).
    SmartComponent* Find(const std::string& name)
    {
        if (SmartComponent* built = mController->GetUIBuilder(0)->FindComponent(name))
            return built;
        std::vector<juce::Component*> roots{mRoot};
        juce::Desktop& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (desktop.getComponent(i) != mRoot)
                roots.push_back(desktop.getComponent(i));
        return FindNamedIn<SmartComponent>(roots, name);
    }

    // ---- Positions, from the component tree ----

    // A point of the top component on the screen, in the server's pixels.
    juce::Point<int> ScreenOf(juce::Point<int> local)
    {
        juce::Point<int> screen;
        EXPECT_TRUE(TopPointOnScreen(*mPointer, static_cast<unsigned long>(mWindow), *mRoot, local, screen));
        return screen;
    }

    // A point of a control (its centre for a negative one), in the top
    // component; fails on a control the editor does not show.
    juce::Point<int> PointOn(const char* name, juce::Point<int> local, juce::Component*& control)
    {
        juce::Point<int> at;
        OnMessageThread(
            [&]
            {
                control = Find(name);
                ASSERT_NE(control, nullptr) << name;
                ASSERT_TRUE(IsShownIn(control, *mRoot)) << name << " is not shown";
                const juce::Point<int> on = local.x < 0 ? control->getLocalBounds().getCentre() : local;
                at = mRoot->getLocalPoint(control, on);
            });
        return at;
    }

    // ---- Events, and waiting for the editor to have handled them ----

    std::size_t EventCount()
    {
        std::size_t count = 0;
        OnMessageThread([&] { count = mLog->GetEvents().size(); });
        return count;
    }

    // Waits for an event of one of the kinds, logged after from, at a point
    // of the top component (anywhere for a null point); the component that
    // took it.
    juce::Component* WaitForEvent(std::size_t from, const std::vector<EEvent>& kinds,
                                  const juce::Point<int>* at)
    {
        juce::Component* took = nullptr;
        const bool seen =
            WaitNudging(*mPointer, static_cast<unsigned long>(mWindow),
                        [&]
                        {
                            bool found = false;
                            OnMessageThread(
                                [&]
                                {
                                    const auto& events = mLog->GetEvents();
                                    for (std::size_t i = from; i < events.size() && !found; ++i)
                                    {
                                        const SEvent& e = events[i];
                                        if (std::find(kinds.begin(), kinds.end(), e.mKind) == kinds.end())
                                            continue;
                                        if (at != nullptr &&
                                            (std::abs(e.mAt.x - at->x) > 1 || std::abs(e.mAt.y - at->y) > 1))
                                            continue;
                                        found = true;
                                        took = e.mComponent.getComponent();
                                    }
                                });
                            return found;
                        });
        EXPECT_TRUE(seen) << "the editor never handled the event";
        return took;
    }

    // The pointer moves onto a point of a control; the control (or a part of
    // it) must be what the editor finds there.
    void MoveOnto(juce::Component& control, juce::Point<int> at, const char* name)
    {
        const std::size_t from = EventCount();
        const juce::Point<int> screen = ScreenOf(at);
        // By way of a point beside it: a pointer already there (where a knob
        // put it back after its drag) moves nowhere and tells nothing.
        mPointer->MoveTo(screen.x + 3, screen.y + 3);
        mPointer->MoveTo(screen.x, screen.y);
        juce::Component* took = WaitForEvent(from, {EEvent::kEnter, EEvent::kMove}, &at);
        ASSERT_TRUE(IsWithin(took, control))
            << "the pointer on " << name << " at " << at.x << "," << at.y << " reaches " << NameOf(took);
    }

    void Press(int button, juce::Component& control, const char* name)
    {
        const std::size_t from = EventCount();
        mPointer->Button(button, true);
        juce::Component* took = WaitForEvent(from, {EEvent::kDown}, nullptr);
        ASSERT_TRUE(IsWithin(took, control)) << "a press on " << name << " reaches " << NameOf(took);
    }

    void Release(int button)
    {
        const std::size_t from = EventCount();
        mPointer->Button(button, false);
        WaitForEvent(from, {EEvent::kUp}, nullptr);
    }

    void Drag(juce::Component& control, juce::Point<int> from, juce::Point<int> by, const char* name)
    {
        MoveOnto(control, from, name);
        if (HasFatalFailure())
            return;
        Press(1, control, name);
        constexpr int kSteps = 8;
        for (int k = 1; k <= kSteps; ++k)
        {
            const juce::Point<int> at = from + by * k / kSteps;
            const std::size_t before = EventCount();
            const juce::Point<int> screen = ScreenOf(at);
            mPointer->MoveTo(screen.x, screen.y);
            // No position: a knob keeps the pointer where its drag began.
            WaitForEvent(before, {EEvent::kDrag}, nullptr);
        }
        Release(1);
    }

    // A point on the row of the preset list that shows the preset name.
    juce::Point<int> PresetRow(const std::string& name, juce::Component*& list)
    {
        juce::Point<int> at;
        OnMessageThread(
            [&]
            {
                auto* results = dynamic_cast<JuceVelkaroLib::PresetBrowserResultList*>(Find("PRL Body"));
                ASSERT_NE(results, nullptr);
                list = results;
                const auto& rows = results->GetRows().GetRows();
                std::size_t row = 0;
                while (row < rows.size() && rows[row].mPresetName != name)
                    ++row;
                ASSERT_LT(row, rows.size()) << "the preset list shows " << name;
                const int y = static_cast<int>((static_cast<float>(row) + 0.5f) *
                                               static_cast<float>(results->GetRowHeight()));
                const int x = results->GetColumns()[0].textX + 20;
                at = mRoot->getLocalPoint(results, juce::Point<int>(x, y));
            });
        return at;
    }

    // A point on a row of the preset list other than the current preset's.
    juce::Point<int> OtherPresetRow(juce::Component*& list)
    {
        juce::Point<int> at;
        OnMessageThread(
            [&]
            {
                auto* results = dynamic_cast<JuceVelkaroLib::PresetBrowserResultList*>(Find("PRL Body"));
                ASSERT_NE(results, nullptr);
                list = results;
                const auto& rows = results->GetRows().GetRows();
                const std::string current = mController->GetPresetManager()->GetCurrentPreset().mId.mName;
                mLeftPreset = current;
                std::size_t pick = 0;
                while (pick < rows.size() &&
                       (rows[pick].mPresetName == current || !RowShownWhole(*results, pick)))
                    ++pick;
                ASSERT_LT(pick, rows.size()) << "the preset list shows no other preset's row whole";
                mPickedPreset = rows[pick].mPresetName;
                const int y = static_cast<int>((static_cast<float>(pick) + 0.5f) *
                                               static_cast<float>(results->GetRowHeight()));
                const int x = results->GetColumns()[0].textX + 20;
                at = mRoot->getLocalPoint(results, juce::Point<int>(x, y));
            });
        return at;
    }

    // Whether the list's view shows the row whole (a list longer than its
    // view scrolls).
    static bool RowShownWhole(const JuceVelkaroLib::PresetBrowserResultList& list, std::size_t row)
    {
        const int height = list.GetRowHeight();
        const juce::Rectangle<int> bounds(0, static_cast<int>(row) * height, list.getWidth(), height);
        const juce::Component* view = list.findParentComponentOfClass<juce::Viewport>();
        if (view == nullptr)
            view = list.getParentComponent();
        if (view == nullptr)
            return true;
        const juce::Rectangle<int> shown =
            view->getLocalArea(&list, bounds).getIntersection(view->getLocalBounds());
        return shown.getHeight() >= height;
    }

    // The row of the preset left by the last kClickOtherPreset, once the
    // list holds it (a preset saved a moment ago joins the list when the
    // index has taken it), the list scrolled with the wheel until its view
    // shows the row whole.
    juce::Point<int> LeftPresetRow(juce::Component*& list)
    {
        juce::Point<int> at;
        bool shown = false;
        int wheel = 0; // the button that scrolls towards the row; 0: none yet
        juce::Point<int> viewCentre;
        EXPECT_TRUE(Testing::WaitUntil(
            [&]
            {
                wheel = 0;
                OnMessageThread(
                    [&]
                    {
                        auto* results =
                            dynamic_cast<JuceVelkaroLib::PresetBrowserResultList*>(Find("PRL Body"));
                        if (results == nullptr)
                            return;
                        const auto& rows = results->GetRows().GetRows();
                        for (std::size_t pick = 0; pick < rows.size(); ++pick)
                        {
                            if (rows[pick].mPresetName != mLeftPreset)
                                continue;
                            const int height = results->GetRowHeight();
                            const int y = static_cast<int>(pick) * height + height / 2;
                            if (!RowShownWhole(*results, pick))
                            {
                                const juce::Component* view =
                                    results->findParentComponentOfClass<juce::Viewport>();
                                if (view == nullptr)
                                    return;
                                viewCentre = mRoot->getLocalArea(view, view->getLocalBounds()).getCentre();
                                wheel = view->getLocalPoint(results, juce::Point<int>(0, y)).y < 0 ? 4 : 5;
                                return;
                            }
                            list = results;
                            mPickedPreset = mLeftPreset;
                            at = mRoot->getLocalPoint(
                                results, juce::Point<int>(results->GetColumns()[0].textX + 20, y));
                            shown = true;
                            return;
                        }
                    });
                if (wheel != 0)
                {
                    const juce::Point<int> screen = ScreenOf(viewCentre);
                    mPointer->MoveTo(screen.x, screen.y);
                    mPointer->Button(wheel, true);
                    mPointer->Button(wheel, false);
                }
                return shown;
            }))
            << "the preset list shows no row of \"" << mLeftPreset << "\"";
        if (!shown)
            list = nullptr;
        return at;
    }

    // What the header's preset well shows.
    std::string WellText()
    {
        std::string shown;
        OnMessageThread(
            [&]
            {
                if (auto* well =
                        dynamic_cast<JuceVelkaroLib::PresetLoaderComponent*>(Find("PresetArea_Loader")))
                    shown = well->GetShownText();
            });
        return shown;
    }

    // The middle of the first sample row, not the selected one, that the
    // sample list's view shows whole.
    juce::Point<int> OtherSampleRow(juce::Component*& list)
    {
        juce::Point<int> at;
        OnMessageThread(
            [&]
            {
                auto* samples = dynamic_cast<JuceVelkaroLib::SampleList*>(Find("SampleBrowser_SampleList"));
                ASSERT_NE(samples, nullptr);
                const juce::Component* view = samples->getParentComponent();
                ASSERT_NE(view, nullptr);
                const auto& rows = samples->GetItems();
                for (std::size_t i = 0; i < rows.size(); ++i)
                {
                    const JuceVelkaroLib::SampleBrowserItem& row = *rows[i];
                    const juce::Rectangle<int> shown =
                        view->getLocalArea(samples, row.getBounds()).getIntersection(view->getLocalBounds());
                    if (row.IsDefault() || static_cast<std::int64_t>(i) == samples->GetSelectedIndex() ||
                        shown.getHeight() < row.getHeight())
                        continue;
                    list = samples;
                    mPickedSample = row.getName().toStdString();
                    mSamplePathsBefore = SampleBrowserPaths();
                    at = mRoot->getLocalPoint(samples, row.getBounds().getCentre());
                    return;
                }
                FAIL() << "the sample list shows no other sample row (" << rows.size() << " rows)";
            });
        return at;
    }

    // The paths the sample browser's sample parameters hold, in binding
    // order (message thread).
    std::vector<std::string> SampleBrowserPaths()
    {
        std::vector<std::string> paths;
        auto* browser = dynamic_cast<IViewControlled*>(Find("SampleBrowser"));
        if (browser == nullptr)
            return paths;
        for (std::size_t i = 0; i < browser->GetBindingCount(); ++i)
        {
            auto* controller = browser->GetBinding(i).controller.get();
            if (controller == nullptr || !controller->IsData())
                continue;
            const std::vector<std::uint8_t> data = controller->GetData();
            paths.emplace_back(data.begin(), std::find(data.begin(), data.end(), 0));
        }
        return paths;
    }

    // A point on the parameter's name in the learn list's first row.
    juce::Point<int> LearnRow(const char* name, juce::Component*& list)
    {
        juce::Point<int> at;
        OnMessageThread(
            [&]
            {
                auto* rows = dynamic_cast<JuceVelkaroLib::MidiAssignmentResultList*>(Find(name));
                ASSERT_NE(rows, nullptr) << name;
                ASSERT_FALSE(rows->GetRows().empty()) << "the learn list is empty";
                list = rows;
                const auto& column = rows->GetColumns()[2];
                at = mRoot->getLocalPoint(
                    rows, juce::Point<int>(column.pixelX + column.pixelWidth / 2, rows->GetRowHeight() / 2));
            });
        return at;
    }

    // The middle of the MAX range slider of the learn list's first row.
    juce::Point<int> LearnRowMax(const char* name, juce::Component*& slider)
    {
        juce::Point<int> at;
        OnMessageThread(
            [&]
            {
                auto* rows = dynamic_cast<JuceVelkaroLib::MidiAssignmentResultList*>(Find(name));
                ASSERT_NE(rows, nullptr) << name;
                ASSERT_FALSE(rows->GetRows().empty()) << "the learn list is empty";
                slider = rows->GetRows().front().mMaxSlider.get();
                ASSERT_NE(slider, nullptr) << "the learn list's first row has no MAX slider";
                ASSERT_TRUE(IsShownIn(slider, *mRoot)) << "the first row's MAX slider is not shown";
                at = mRoot->getLocalPoint(slider, slider->getLocalBounds().getCentre());
            });
        return at;
    }

    // ---- The sound, rendered by the plug-in object as a host renders it ----

    void StartRendering()
    {
        if (mRendering)
            return;
        ZamTests::ZamStartProcessing(*mController);
        mRendering = !HasFatalFailure();
    }

    // The host's parameter that carries a MIDI controller on the first channel.
    Steinberg::Vst::ParamID ControllerId(Steinberg::Vst::CtrlNumber controller)
    {
        return ZamTests::ZamControllerParamId(*mController, controller);
    }

    // The level of middle C held for 0.3 s, in dB.
    double NoteLevelDb()
    {
        const ZamTests::Stereo sound = ZamTests::ZamPlay(*mController, {{60, 0.0, 0.3}}, 0.5);
        return ZamTests::Db(sound.Rms(0, sound.mLeft.size()));
    }

    // A point two pixels above the bottom edge of a column's last shown
    // entry: an entry the column cuts off at its bottom does not take it.
    juce::Point<int> LastColumnEntry(const char* name, juce::Component*& entry)
    {
        juce::Point<int> at;
        OnMessageThread(
            [&]
            {
                auto* column = dynamic_cast<JuceVelkaroLib::SimpleFilledComponent*>(Find(name));
                ASSERT_NE(column, nullptr) << name;
                ASSERT_TRUE(IsShownIn(column, *mRoot)) << name << " is not shown";
                JuceVelkaroLib::EditableButton* last = nullptr;
                for (int i = 0; i < column->GetItemCount(); ++i)
                {
                    JuceVelkaroLib::EditableButton* item = column->GetItem(i);
                    if (item != nullptr && item->isVisible() && !item->GetText().empty())
                        last = item;
                }
                ASSERT_NE(last, nullptr) << name << " shows no entry";
                entry = last;
                mPickedEntry = last->GetText();
                mRowsBefore = PresetRowCount();
                at =
                    mRoot->getLocalPoint(last, juce::Point<int>(last->getWidth() / 2, last->getHeight() - 2));
            });
        return at;
    }

    // What holds the keyboard focus, with the text it holds when it is a text
    // editor: where keys typed last have gone.
    std::string FocusedFieldText()
    {
        std::string what = "nothing";
        OnMessageThread(
            [&]
            {
                juce::Component* holder = juce::Component::getCurrentlyFocusedComponent();
                what = NameOf(holder);
                if (auto* editor = dynamic_cast<juce::TextEditor*>(holder))
                    what += " holding \"" + editor->getText().toStdString() + "\"";
            });
        return what;
    }

    // A point on the entry of a preset browser column that shows text.
    juce::Point<int> ColumnEntry(const char* name, const std::string& text, juce::Component*& entry)
    {
        juce::Point<int> at;
        OnMessageThread(
            [&]
            {
                auto* column = dynamic_cast<JuceVelkaroLib::SimpleFilledComponent*>(Find(name));
                ASSERT_NE(column, nullptr) << name;
                ASSERT_TRUE(IsShownIn(column, *mRoot)) << name << " is not shown";
                JuceVelkaroLib::EditableButton* found = nullptr;
                for (int i = 0; i < column->GetItemCount() && found == nullptr; ++i)
                {
                    JuceVelkaroLib::EditableButton* item = column->GetItem(i);
                    if (item != nullptr && item->isVisible() && item->GetText() == text)
                        found = item;
                }
                ASSERT_NE(found, nullptr) << name << " shows no entry " << text;
                entry = found;
                at = mRoot->getLocalPoint(found, found->getLocalBounds().getCentre());
            });
        return at;
    }

    // A point on the entry of a playlist list (the playlists' editor or the
    // stage's list) that shows the preset name, in its left part, where its
    // name is.
    juce::Point<int> PlaylistEntry(const char* list, const char* name, juce::Component*& entry)
    {
        juce::Point<int> at;
        OnMessageThread(
            [&]
            {
                SmartComponent* holder = Find(list);
                ASSERT_NE(holder, nullptr) << list;
                const std::string wanted = name;
                for (juce::Component* child : holder->getChildren())
                {
                    auto* item = dynamic_cast<SmartComponent*>(child);
                    if (item == nullptr || !item->isVisible())
                        continue;
                    const std::string text = item->GetText();
                    if (text.size() < wanted.size() ||
                        text.compare(text.size() - wanted.size(), wanted.size(), wanted) != 0)
                        continue;
                    entry = item;
                    at = mRoot->getLocalPoint(item,
                                              juce::Point<int>(item->getWidth() / 4, item->getHeight() / 2));
                    return;
                }
                FAIL() << list << " shows no entry " << name;
            });
        return at;
    }

    // The lower half of the last shown entry of a playlist list.
    juce::Point<int> LastPlaylistEntry(const char* list)
    {
        juce::Point<int> at;
        OnMessageThread(
            [&]
            {
                SmartComponent* holder = Find(list);
                ASSERT_NE(holder, nullptr) << list;
                juce::Component* last = nullptr;
                for (juce::Component* child : holder->getChildren())
                    if (child->isVisible() && dynamic_cast<SmartComponent*>(child) != nullptr &&
                        (last == nullptr || child->getY() > last->getY()))
                        last = child;
                ASSERT_NE(last, nullptr) << list << " shows no entry";
                at = mRoot->getLocalPoint(last,
                                          juce::Point<int>(last->getWidth() / 4, last->getHeight() * 3 / 4));
            });
        return at;
    }

    JuceVelkaroLib::PlaylistController& Playlists()
    {
        return mController->GetPresetManager()->GetPresetBrowserController().GetPlaylistController();
    }

    // The texts of the open menus' items, for a failure's message.
    std::string OpenMenuItemTexts()
    {
        std::string texts;
        OnMessageThread(
            [&]
            {
                juce::Desktop& desktop = juce::Desktop::getInstance();
                for (int i = 0; i < desktop.getNumComponents(); ++i)
                    if (juce::Component* window = desktop.getComponent(i);
                        window != nullptr && window->isVisible())
                        for (juce::Component* child : window->getChildren())
                            if (auto* handler = child->getAccessibilityHandler();
                                handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem)
                                texts += "\"" + handler->getTitle().toStdString() + "\" ";
            });
        return texts.empty() ? std::string("none") : texts;
    }

    // A click on an item of the menu that the last step opened, made again
    // until the menu takes it (a menu drops a release that comes soon after
    // it opened, which is the release of the click that opened it).
    void ChooseMenuItem(const char* text, bool click = true)
    {
        SShownMenuItem shown;
        const bool open = Testing::WaitUntil(
            [&]
            {
                OnMessageThread(
                    [&]
                    {
                        shown = FindShownMenuItem(text);
                        if (shown.mItem != nullptr)
                            shown.mMenu->addMouseListener(mLog.get(), true);
                    });
                return shown.mItem != nullptr && mPointer->IsMapped(shown.mWindow);
            });
        ASSERT_TRUE(open) << "no open menu holds \"" << text
                          << "\"; the open menus' items: " << OpenMenuItemTexts();
        int x = 0;
        int y = 0;
        ASSERT_TRUE(mPointer->ToScreen(shown.mWindow, shown.mAt.x, shown.mAt.y, x, y));
        const std::size_t from = EventCount();
        mPointer->MoveTo(x + 3, y + 1);
        mPointer->MoveTo(x, y);
        // Resting on an item opens its submenu; the next step waits for the
        // item it looks for.
        if (!click)
            return;
        WaitForEvent(from, {EEvent::kEnter, EEvent::kMove}, nullptr);
        const std::string dropped = ClickOpenMenuItemUntilTaken(
            *mPointer, text,
            [&](const std::function<bool()>& condition) {
                return WaitNudgingOnMessageThread(*mPointer, static_cast<unsigned long>(mWindow), condition);
            });
        ASSERT_TRUE(dropped.empty()) << dropped;
        EXPECT_TRUE(Testing::WaitUntil(
            [&]
            {
                bool stillOpen = false;
                OnMessageThread([&] { stillOpen = IsMenuItemOpen(text); });
                return !stillOpen;
            }))
            << "the menu stayed open after the click on \"" << text << "\"";
    }

    void Run(const SStep& step)
    {
        SCOPED_TRACE(std::string("step on ") + (step.mControl != nullptr ? step.mControl
                                                : step.mText != nullptr  ? step.mText
                                                                         : "(keys)"));
        if (step.mAct == EAct::kTypeInto)
        {
            // A dialog in a window of its own hands the keys to its first
            // field once shown, its text selected: the musician types.
            std::string holderName = "nothing";
            EXPECT_TRUE(Testing::WaitUntil(
                [&]
                {
                    bool focused = false;
                    OnMessageThread(
                        [&]
                        {
                            auto* holder = juce::Component::getCurrentlyFocusedComponent();
                            juce::Component* into = Find(step.mControl);
                            holderName = NameOf(holder);
                            // A popup with a name field takes its keys there, once
                            // the field is editing (a popup may put it into editing
                            // a while after it opened); a message popup takes them
                            // itself.
                            const bool hasField = into != nullptr && FirstTextEditorIn(*into) != nullptr;
                            focused = holder != nullptr && into != nullptr && IsWithin(holder, *into) &&
                                      (!hasField || dynamic_cast<juce::TextEditor*>(holder) != nullptr) &&
                                      holder->getPeer() != nullptr && holder->getPeer()->isFocused();
                        });
                    return focused;
                }))
                << "the keyboard focus is on " << holderName << ", not in " << step.mControl;
            mPointer->Type(step.mText);
            return;
        }
        if (step.mAct == EAct::kType)
        {
            // A musician types once the field has taken the keyboard: the
            // keys go to the window that holds the X focus, which a busy
            // machine hands over a while after the click.
            // The keys are for the field clicked last: the focus anywhere
            // else (a knob dragged before it, a popup) would take them.
            std::string holderName = "nothing";
            EXPECT_TRUE(Testing::WaitUntil(
                [&]
                {
                    bool focused = false;
                    OnMessageThread(
                        [&]
                        {
                            auto* holder = juce::Component::getCurrentlyFocusedComponent();
                            holderName = NameOf(holder);
                            const bool inField =
                                holder != nullptr && (mClicked == nullptr || IsWithin(holder, *mClicked));
                            focused =
                                inField && holder->getPeer() != nullptr && holder->getPeer()->isFocused();
                            if (holder != nullptr && holder->getPeer() != nullptr &&
                                !holder->getPeer()->isFocused())
                                holderName += " (its window lacks the X focus)";
                        });
                    return focused;
                }))
                << "the keyboard focus is on " << holderName << ", not on the field clicked to type into";
            mPointer->Type(step.mText);
            return;
        }
        if (step.mAct == EAct::kSeeWell)
        {
            std::string expected;
            std::string shown;
            EXPECT_TRUE(Testing::WaitUntil(
                [&]
                {
                    expected = mController->GetPresetManager()->GetCurrentPreset().mId.mName +
                               (step.mText != nullptr ? step.mText : "");
                    shown = WellText();
                    return shown == expected;
                }))
                << "the well shows \"" << shown << "\", not \"" << expected << "\"";
            mEdited = ValuesOf(mIds);
            return;
        }
        if (step.mAct == EAct::kPressKeys)
        {
            std::string holderName = "nothing";
            EXPECT_TRUE(Testing::WaitUntil(
                [&]
                {
                    bool focused = false;
                    OnMessageThread(
                        [&]
                        {
                            auto* holder = juce::Component::getCurrentlyFocusedComponent();
                            holderName = NameOf(holder);
                            focused = holder != nullptr && holder->getPeer() != nullptr &&
                                      holder->getPeer() == mRoot->getPeer() && holder->getPeer()->isFocused();
                        });
                    return focused;
                }))
                << "the keyboard focus is on " << holderName << ", not in the editor's window";
            mPointer->Type(step.mText);
            return;
        }
        if (step.mAct == EAct::kSeeLoaded)
        {
            std::string shown;
            std::string current;
            EXPECT_TRUE(Testing::WaitUntil(
                [&]
                {
                    current = mController->GetPresetManager()->GetCurrentPreset().mId.mName;
                    shown = WellText();
                    return !mPickedPreset.empty() && current == mPickedPreset && shown == current;
                }))
                << "the well shows \"" << shown << "\" of the current preset \"" << current
                << "\", not the picked \"" << mPickedPreset << "\"";
            return;
        }
        if (step.mAct == EAct::kSeeStep)
        {
            std::string named;
            EXPECT_TRUE(Testing::WaitUntil(
                [&]
                {
                    OnMessageThread(
                        [&]
                        {
                            const auto& history = mController->GetUndoSystem();
                            named = history.GetTransactionDescription(
                                static_cast<std::uint32_t>(history.GetCurrentTransactionNumber()));
                        });
                    return named.rfind(step.mText, 0) == 0;
                }))
                << "the last step in effect is \"" << named << "\", not \"" << step.mText
                << "...\"; the history: " << HistoryText(*mController);
            return;
        }
        if (step.mAct == EAct::kSeeHistoryLine || step.mAct == EAct::kSeeWholeHistoryLine)
        {
            const bool whole = step.mAct == EAct::kSeeWholeHistoryLine;
            std::string row;
            EXPECT_TRUE(Testing::WaitUntil(
                [&]
                {
                    OnMessageThread(
                        [&]
                        {
                            auto* list =
                                dynamic_cast<JuceVelkaroLib::UndoSystemDisplayList*>(Find("History_List"));
                            const int current = mController->GetUndoSystem().GetCurrentTransactionNumber();
                            row = list != nullptr && list->isShowing() ? list->GetText(current, 0)
                                                                       : std::string();
                        });
                    return whole ? row == step.mText : row.rfind(step.mText, 0) == 0;
                }))
                << "the history panel's current row reads \"" << row << "\", not \"" << step.mText
                << (whole ? "\"" : "...\"") << "; the history: " << HistoryText(*mController);
            return;
        }
        if (step.mAct == EAct::kHostSets)
        {
            const std::vector<std::uint32_t> ids = BoundParams(step.mControl);
            ASSERT_FALSE(ids.empty()) << step.mControl;
            OnMessageThread(
                [&] {
                    EXPECT_EQ(mController->setParamNormalized(ids.front(), std::stod(step.mText)),
                              Steinberg::kResultOk);
                });
            return;
        }
        if (step.mAct == EAct::kNote)
        {
            mNoted[step.mText] = NotedValuesOf(step.mControl);
            ASSERT_FALSE(mNoted[step.mText].empty()) << step.mControl << " is bound to no parameter";
            return;
        }
        if (step.mAct == EAct::kSeeNoted || step.mAct == EAct::kSeeMovedFrom)
        {
            ASSERT_EQ(mNoted.count(step.mText), 1u) << "nothing noted as " << step.mText;
            const SNoted& noted = mNoted.at(step.mText);
            const bool same = step.mAct == EAct::kSeeNoted;
            std::string seen;
            EXPECT_TRUE(Testing::WaitUntil(
                [&]
                {
                    const SNoted now = NotedValuesOf(step.mControl);
                    seen = CompareWithNoted(noted, now);
                    return (now == noted) == same;
                }))
                << step.mControl << (same ? " never came back to" : " never moved from")
                << " the values noted as " << step.mText << ": " << seen
                << "; the history: " << HistoryText(*mController);
            return;
        }
        if (step.mAct == EAct::kSeeText)
        {
            std::string shown = "(not shown)";
            EXPECT_TRUE(Testing::WaitUntil(
                [&]
                {
                    OnMessageThread(
                        [&]
                        {
                            SmartComponent* control = Find(step.mControl);
                            shown = IsShownIn(control, *mRoot) ? control->GetText() : "(not shown)";
                        });
                    return shown == step.mText;
                }))
                << step.mControl << " shows \"" << shown << "\", not \"" << step.mText
                << "\"; the keyboard focus is on " << FocusedFieldText();
            return;
        }
        if (step.mAct == EAct::kSeeTooltip)
        {
            std::string text;
            EXPECT_TRUE(Testing::WaitUntil([&] { return ShownBubble(text); }))
                << "no tooltip bubble came on the screen (last text \"" << text << "\")";
            return;
        }
        if (step.mAct == EAct::kSendController)
        {
            StartRendering();
            if (HasFatalFailure())
                return;
            mSentValue = std::stod(step.mText);
            const Steinberg::Vst::ParamID helper =
                ControllerId(static_cast<Steinberg::Vst::CtrlNumber>(kLearnedController));
            EXPECT_EQ(mController->setParamNormalized(helper, mSentValue), Steinberg::kResultOk);
            ZamTests::ZamPlay(*mController, {}, 0.05, {{helper, mSentValue}});
            return;
        }
        if (step.mAct == EAct::kChooseMenuItem || step.mAct == EAct::kHoverMenuItem)
        {
            // A menu item named like a preset is the preset picked.
            if (step.mAct == EAct::kChooseMenuItem)
                mPickedPreset = step.mText;
            ChooseMenuItem(step.mText, step.mAct == EAct::kChooseMenuItem);
            return;
        }
        juce::Component* control = nullptr;
        const juce::Point<int> at =
            step.mAct == EAct::kClickOtherPreset   ? OtherPresetRow(control)
            : step.mAct == EAct::kClickPresetLeft  ? LeftPresetRow(control)
            : step.mAct == EAct::kClickOtherSample ? OtherSampleRow(control)
            : step.mAct == EAct::kRightClickLearnRow || step.mAct == EAct::kClickLearnRow
                ? LearnRow(step.mControl, control)
            : step.mAct == EAct::kDragLearnRowMax       ? LearnRowMax(step.mControl, control)
            : step.mAct == EAct::kRightClickPresetRow   ? PresetRow(step.mText, control)
            : step.mAct == EAct::kRightClickColumnEntry ? ColumnEntry(step.mControl, step.mText, control)
            : step.mAct == EAct::kClickLastEntry        ? LastColumnEntry(step.mControl, control)
            : step.mAct == EAct::kClickPlaylistEntry || step.mAct == EAct::kDoubleClickPlaylistEntry ||
                    step.mAct == EAct::kDragPlaylistEntry
                ? PlaylistEntry(step.mControl, step.mText, control)
                : PointOn(step.mControl, step.mAt, control);
        if (control == nullptr || HasFatalFailure())
            return;
        const char* name = step.mControl != nullptr               ? step.mControl
                           : step.mAct == EAct::kClickOtherSample ? "the sample list"
                                                                  : "the preset list";
        mClicked = control;
        if (step.mAct == EAct::kClickPlaylistEntry || step.mAct == EAct::kDoubleClickPlaylistEntry)
        {
            // Opening the playlist loaded its first entry: the click is to
            // load another one over it.
            mPickedPreset = step.mText;
            mPresetBefore = mController->GetPresetManager()->GetCurrentPreset().mId.mName;
            mSoundBefore = AllZoneValues();
        }
        switch (step.mAct)
        {
        case EAct::kDragPlaylistEntry:
        {
            const juce::Point<int> onto = LastPlaylistEntry(step.mControl);
            if (HasFatalFailure())
                return;
            Drag(*control, at, onto - at, name);
            break;
        }
        case EAct::kClickPlaylistEntry:
        case EAct::kClick:
        case EAct::kClickOtherPreset:
        case EAct::kClickPresetLeft:
        case EAct::kClickOtherSample:
        case EAct::kClickLastEntry:
        case EAct::kRightClick:
        case EAct::kRightClickLearnRow:
        case EAct::kClickLearnRow:
        case EAct::kRightClickPresetRow:
        case EAct::kRightClickColumnEntry:
        {
            const int button = step.mAct == EAct::kRightClick || step.mAct == EAct::kRightClickLearnRow ||
                                       step.mAct == EAct::kRightClickPresetRow ||
                                       step.mAct == EAct::kRightClickColumnEntry
                                   ? 3
                                   : 1;
            MoveOnto(*control, at, name);
            if (HasFatalFailure())
                return;
            Press(button, *control, name);
            Release(button);
            break;
        }
        case EAct::kClickBeside:
        {
            // The pointer over the control meets the panel's catcher first,
            // which lies over the editor: the editor sees none of it.
            const juce::Point<int> screen = ScreenOf(at);
            mPointer->MoveTo(screen.x + 3, screen.y + 3);
            mPointer->MoveTo(screen.x, screen.y);
            const auto pressed = [](bool down)
            {
                return Testing::WaitUntil(
                    [down]
                    {
                        bool now = !down;
                        OnMessageThread(
                            [&] { now = juce::Desktop::getInstance().getMainMouseSource().isDragging(); });
                        return now == down;
                    });
            };
            mPointer->Button(1, true);
            ASSERT_TRUE(pressed(true)) << "the toolkit never took the press beside the panel";
            juce::Component* took = nullptr;
            OnMessageThread(
                [&] { took = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse(); });
            EXPECT_FALSE(IsWithin(took, *control)) << "the press that closes the panel reaches " << name;
            mPointer->Button(1, false);
            ASSERT_TRUE(pressed(false)) << "the toolkit never took the release beside the panel";
            break;
        }
        case EAct::kDoubleClickPlaylistEntry:
        case EAct::kDoubleClick:
        {
            MoveOnto(*control, at, name);
            if (HasFatalFailure())
                return;
            const std::size_t from = EventCount();
            for (int k = 0; k < 2; ++k)
            {
                mPointer->Button(1, true);
                mPointer->Button(1, false);
            }
            juce::Component* took = WaitForEvent(from, {EEvent::kDoubleClick}, nullptr);
            EXPECT_TRUE(IsWithin(took, *control)) << "a double-click reaches " << NameOf(took);
            break;
        }
        case EAct::kDrag:
            Drag(*control, at, {0, UpperHalf(step.mControl) ? 40 : -40}, name);
            break;
        case EAct::kDragAcross:
            Drag(*control, at, {UpperHalf(step.mControl) ? -30 : 30, 0}, name);
            break;
        case EAct::kDragLearnRowMax:
            Drag(*control, at, {0, 40}, name);
            break;
        case EAct::kWheel:
        case EAct::kWheelNotch:
        {
            const int button = UpperHalf(step.mControl) ? 5 : 4;
            MoveOnto(*control, at, name);
            if (HasFatalFailure())
                return;
            const int notches = step.mAct == EAct::kWheelNotch ? 1 : 3;
            for (int k = 0; k < notches; ++k)
            {
                const std::size_t from = EventCount();
                mPointer->Button(button, true);
                mPointer->Button(button, false);
                juce::Component* took = WaitForEvent(from, {EEvent::kWheel}, nullptr);
                EXPECT_TRUE(IsWithin(took, *control)) << "the wheel reaches " << NameOf(took);
            }
            break;
        }
        case EAct::kWheelNotches:
        {
            const bool down = UpperHalf(step.mControl);
            const std::uint32_t id = BoundParams(step.mControl).front();
            int items = 0;
            OnMessageThread(
                [&]
                {
                    if (auto* view = dynamic_cast<IViewControlled*>(control))
                        if (view->GetBindingCount() > 0 && view->GetBinding(0).controller != nullptr)
                            items = view->GetBinding(0).controller->GetItemCount();
                });
            MoveOnto(*control, at, name);
            if (HasFatalFailure())
                return;
            const int notches = std::atoi(step.mText);
            const float start = mController->GetParamValue(id);
            float before = start;
            for (int k = 1; k <= notches; ++k)
            {
                const std::size_t from = EventCount();
                mPointer->Button(down ? 5 : 4, true);
                mPointer->Button(down ? 5 : 4, false);
                juce::Component* took = WaitForEvent(from, {EEvent::kWheel}, nullptr);
                ASSERT_TRUE(IsWithin(took, *control)) << "notch " << k << " reaches " << NameOf(took);
                float now = before;
                EXPECT_TRUE(Testing::WaitUntil(
                    [&]
                    {
                        now = mController->GetParamValue(id);
                        return down ? now < before : now > before;
                    }))
                    << "notch " << k << " of " << notches << " left " << name << " at " << before;
                before = now;
            }
            if (items > 1)
                EXPECT_NEAR(std::abs(before - start) * static_cast<float>(items - 1),
                            static_cast<float>(notches), 1e-3f)
                    << name << " moved from " << start << " to " << before << " in " << notches << " notches";
            break;
        }
        case EAct::kHover:
            MoveOnto(*control, at, name);
            break;
        case EAct::kType:
        case EAct::kTypeInto:
        case EAct::kChooseMenuItem:
        case EAct::kHoverMenuItem:
        case EAct::kSeeWell:
        case EAct::kSendController:
        case EAct::kSeeText:
        case EAct::kSeeTooltip:
        case EAct::kPressKeys:
        case EAct::kSeeLoaded:
        case EAct::kNote:
        case EAct::kSeeNoted:
        case EAct::kSeeMovedFrom:
        case EAct::kHostSets:
        case EAct::kSeeStep:
        case EAct::kSeeHistoryLine:
        case EAct::kSeeWholeHistoryLine:
            break;
        }
        if (step.mAct == EAct::kDrag)
            mDragged = step.mControl;
    }

    // Whether the control's first parameter lies in the upper half of its
    // range, so that a gesture moves it down rather than into its end.
    bool UpperHalf(const char* name)
    {
        const auto ids = BoundParams(name);
        return !ids.empty() && mController->GetParamValue(ids.front()) > 0.5f;
    }

    // The values of the parameters a control is bound to, by id, as texts:
    // a number exactly, a data parameter's bytes (a sample's path).
    using SNoted = std::map<std::uint32_t, std::string>;
    SNoted NotedValuesOf(const char* name)
    {
        SNoted values;
        OnMessageThread(
            [&]
            {
                auto* view = dynamic_cast<IViewControlled*>(Find(name));
                ASSERT_NE(view, nullptr) << name << " is bound to no parameter";
                for (std::size_t i = 0; i < view->GetBindingCount(); ++i)
                {
                    const auto& binding = view->GetBinding(i);
                    if (binding.paramId == IViewControlled::kNoParamId)
                        continue;
                    if (binding.controller != nullptr && binding.controller->IsData())
                    {
                        const std::vector<std::uint8_t> data = binding.controller->GetData();
                        values[binding.paramId] =
                            "\"" + std::string(data.begin(), std::find(data.begin(), data.end(), 0)) + "\"";
                        continue;
                    }
                    char text[32];
                    std::snprintf(text, sizeof text, "%.9g", mController->GetParamValue(binding.paramId));
                    values[binding.paramId] = text;
                }
            });
        return values;
    }

    // Each noted value beside the value now.
    static std::string CompareWithNoted(const SNoted& noted, const SNoted& now)
    {
        std::string seen;
        for (const auto& [id, value] : noted)
        {
            const auto at = now.find(id);
            seen += value + " noted, " + (at != now.end() ? at->second : std::string("(unbound)")) + " now; ";
        }
        return seen;
    }

    // ---- What the musician sees ----

    std::vector<std::uint32_t> BoundParams(const char* name)
    {
        std::vector<std::uint32_t> ids;
        OnMessageThread(
            [&]
            {
                auto* view = dynamic_cast<IViewControlled*>(Find(name));
                ASSERT_NE(view, nullptr) << name << " is bound to no parameter";
                for (std::size_t i = 0; i < view->GetBindingCount(); ++i)
                    if (view->GetBinding(i).paramId != IViewControlled::kNoParamId)
                        ids.push_back(view->GetBinding(i).paramId);
            });
        return ids;
    }

    // What the macro panel's row of a target reads: the label the editor
    // gives its control, else the name the mapping shows.
    std::string RowNameOf(std::uint32_t id)
    {
        if (std::optional<std::string> labelled =
                WrapperLib::EditorParamLabels({}, mController->GetEditorControlNames())
                    .LabelledNameOf(mController->GetDescriptorProxy().GetDescriptor(id)))
            return *labelled;
        return mController->GetParamMappingMgr().GetParamDisplayText(static_cast<std::int32_t>(id), false);
    }

    std::map<std::uint32_t, float> ValuesOf(const std::vector<std::uint32_t>& ids)
    {
        std::map<std::uint32_t, float> values;
        for (const std::uint32_t id : ids)
            values[id] = mController->GetParamValue(id);
        return values;
    }

    // Whether the message manager's tooltip bubble is on the screen; its
    // text, shown or not, goes to text.
    bool ShownBubble(std::string& text)
    {
        bool shown = false;
        OnMessageThread(
            [&]
            {
                if (auto* manager = dynamic_cast<JuceVelkaroLib::MessageManager*>(Find("Message Manager")))
                {
                    const auto& bubble = manager->GetPopup();
                    shown = bubble.isOnDesktop() && bubble.isVisible();
                    text = bubble.GetText();
                }
            });
        return shown;
    }

    std::string ReadoutText()
    {
        std::string text;
        OnMessageThread(
            [&]
            {
                if (auto* manager = dynamic_cast<JuceVelkaroLib::MessageManager*>(Find("Message Manager")))
                    text = manager->GetNotificationLine().GetText();
            });
        return text;
    }

    // The controller the watched parameter answers to on the first
    // channel, -1 for none.
    std::int32_t AssignedController()
    {
        const JuceVelkaroLib::MidiConfigData config = mController->GetCurrentConfig(false);
        for (std::int32_t number = 0;
             number <
             static_cast<std::int32_t>(JuceVelkaroLib::MidiAssignmentConfig::kNbControllersPerChannel);
             ++number)
            for (const std::uint32_t id : mIds)
                if (config.mCCAssignments[JuceVelkaroLib::MidiAssignmentConfig::Key(number, 0)].mParamId ==
                    static_cast<std::int32_t>(id))
                    return number;
        return -1;
    }

    std::size_t PresetRowCount()
    {
        std::size_t count = 0;
        OnMessageThread(
            [&]
            {
                if (auto* list = dynamic_cast<JuceVelkaroLib::PresetBrowserResultList*>(Find("PRL Body")))
                    count = list->GetRows().GetRows().size();
            });
        return count;
    }

    // Whether the row's expectation holds now; what was seen goes to seen.
    bool Holds(const SRow& row, const char* watched, std::string& seen)
    {
        switch (row.mExpect)
        {
        case EExpect::kShown:
        {
            bool shown = false;
            OnMessageThread([&] { shown = IsShownIn(Find(row.mWhat), *mRoot); });
            seen = shown ? "shown" : "hidden";
            return shown;
        }
        case EExpect::kParamMoves:
        {
            seen.clear();
            bool moved = false;
            for (const auto& [id, value] : ValuesOf(mIds))
            {
                seen += std::to_string(mBefore.at(id)) + " -> " + std::to_string(value) + "; ";
                moved = moved || std::abs(value - mBefore.at(id)) > 1e-6f;
            }
            return moved;
        }
        case EExpect::kParamAtDefault:
        {
            bool atDefault = true;
            seen.clear();
            OnMessageThread(
                [&]
                {
                    auto* view = dynamic_cast<IViewControlled*>(Find(watched));
                    for (const std::uint32_t id : mIds)
                    {
                        const float expected = view->GetParameterController(id)->GetDefaultValue();
                        const float value = mController->GetParamValue(id);
                        seen += std::to_string(value) + " (default " + std::to_string(expected) + "); ";
                        atDefault = atDefault && std::abs(value - expected) < 1e-4f;
                    }
                });
            return atDefault;
        }
        case EExpect::kReadout:
        {
            seen = "\"" + ReadoutText() + "\"";
            const std::string text = ReadoutText();
            const std::string start = row.mWhat;
            const std::string end = row.mText != nullptr ? row.mText : "";
            // Something between the start and the end, the value when the end
            // is not given.
            return text.rfind(start, 0) == 0 &&
                   text.size() >= start.size() + end.size() + (end.empty() ? 1 : 0) &&
                   text.compare(text.size() - end.size(), end.size(), end) == 0;
        }
        case EExpect::kNoReadout:
        {
            const std::string text = ReadoutText();
            seen = "\"" + text + "\"";
            return text.empty();
        }
        case EExpect::kNoMenuArrow:
        {
            const juce::Image shown = ShownPicture(watched);
            int lit = 0;
            int arrow = 0;
            const auto light = [](juce::Colour c) {
                return std::max({c.getRed(), c.getGreen(), c.getBlue()}) > 0x60;
            };
            for (int y = 0; y < shown.getHeight(); ++y)
                for (int x = 0; x < shown.getWidth(); ++x)
                    if (light(shown.getPixelAt(x, y)))
                    {
                        // Where a selector's arrow lies: the last tenth, around
                        // the middle height.
                        const bool atEnd = x >= shown.getWidth() * 88 / 100 &&
                                           x < shown.getWidth() * 99 / 100 &&
                                           std::abs(2 * y - shown.getHeight()) <= shown.getHeight() / 3;
                        ++(atEnd ? arrow : lit);
                    }
            seen = std::to_string(lit) + " light pixels drawn, " + std::to_string(arrow) +
                   " where an arrow lies";
            return lit > 0 && arrow == 0;
        }
        case EExpect::kTooltip:
        {
            std::string text;
            const bool shown = ShownBubble(text);
            seen = std::string(shown ? "a bubble reading \"" : "no bubble (last text \"") + text + "\"" +
                   (shown ? "" : ")");
            return shown && text.rfind(row.mText, 0) == 0;
        }
        case EExpect::kNoTooltip:
        {
            std::string text;
            const bool shown = ShownBubble(text);
            seen = shown ? "a bubble reading \"" + text + "\"" : "no bubble";
            return !shown;
        }
        case EExpect::kValueTooltip:
        {
            bool shown = false;
            bool beside = false;
            std::string text;
            OnMessageThread(
                [&]
                {
                    auto* manager = dynamic_cast<JuceVelkaroLib::MessageManager*>(Find("Message Manager"));
                    juce::Component* control = Find(watched);
                    if (manager == nullptr || control == nullptr)
                        return;
                    const auto& bubble = manager->GetPopup();
                    shown = bubble.isOnDesktop() && bubble.isVisible();
                    text = bubble.GetText();
                    const juce::Rectangle<int> at = bubble.getScreenBounds();
                    const juce::Rectangle<int> of = control->getScreenBounds();
                    beside = (at.getX() >= of.getRight() || at.getRight() <= of.getX()) &&
                             at.getCentreY() >= of.getY() && at.getCentreY() <= of.getBottom();
                });
            const std::string line = ReadoutText();
            const std::string value = ": " + text;
            seen = std::string(shown ? "a bubble reading \"" : "no bubble (last text \"") + text + "\"" +
                   (shown ? (beside ? " beside the control" : " away from the control") : ")") +
                   ", the read-out \"" + line + "\"";
            return shown && beside && !text.empty() && line.size() > value.size() &&
                   line.compare(line.size() - value.size(), value.size(), value) == 0;
        }
        case EExpect::kLearnTarget:
        {
            const float target =
                mController->GetParamValue(IdOf("CurrentParamIdSelectedForMidiCCAssignment"));
            seen = "learn target " + std::to_string(target);
            for (const std::uint32_t id : mIds)
                if (std::lround(target) == static_cast<long>(id))
                    return true;
            return false;
        }
        case EExpect::kPresetChanges:
        {
            const std::string now = mController->GetPresetManager()->GetCurrentPreset().mId.mName;
            seen = "preset \"" + now + "\" (picked \"" + mPickedPreset + "\")";
            return now != mPresetBefore && now == mPickedPreset && AllZoneValues() != mSoundBefore;
        }
        case EExpect::kSamplePicked:
        {
            // A parameter that did not name the picked sample before the
            // click names it now.
            bool named = false;
            seen.clear();
            OnMessageThread(
                [&]
                {
                    const std::vector<std::string> now = SampleBrowserPaths();
                    for (std::size_t i = 0; i < now.size(); ++i)
                    {
                        seen += "\"" + now[i] + "\"; ";
                        const bool before =
                            i < mSamplePathsBefore.size() && mSamplePathsBefore[i] == mPickedSample;
                        named = named || (now[i] == mPickedSample && !before);
                    }
                });
            seen += "(picked \"" + mPickedSample + "\")";
            return !mPickedSample.empty() && named;
        }
        case EExpect::kSearchText:
        {
            OnMessageThread(
                [&]
                {
                    auto* search = dynamic_cast<JuceVelkaroLib::SmartSearchBar*>(Find("searchbar"));
                    seen = search != nullptr ? search->GetText() : "(no search field)";
                });
            return seen.find(row.mText) != std::string::npos;
        }
        case EExpect::kNotAssigned:
        {
            // Nor does a controller's message move it.
            const bool stayed = ValuesOf(mIds) == mBefore;
            seen = "controller of the parameter " + std::to_string(AssignedController()) +
                   (stayed ? ", unchanged" : ", moved");
            return AssignedController() == -1 && stayed;
        }
        case EExpect::kValueLine:
        {
            const std::uint32_t id = mIds.front();
            const float value = mController->GetParamValue(id);
            Steinberg::Vst::String128 host{};
            mController->getParamStringByValue(id, value, host);
            const std::string expected = WrapperLib::ConvertUtf16ToUtf8(host);
            std::string shown;
            OnMessageThread(
                [&]
                {
                    if (SmartComponent* line = Find(watched))
                        shown = line->GetText();
                });
            seen = "\"" + shown + "\" (the host: \"" + expected + "\")";
            return std::abs(value - mBefore.at(id)) > 1e-6f && !shown.empty() && shown == expected;
        }
        case EExpect::kHostText:
        {
            const std::uint32_t id = mIds.front();
            Steinberg::Vst::String128 host{};
            mController->getParamStringByValue(id, mController->GetParamValue(id), host);
            const std::string text = WrapperLib::ConvertUtf16ToUtf8(host);
            std::string shown;
            OnMessageThread(
                [&]
                {
                    if (SmartComponent* line = Find(watched))
                        shown = line->GetText();
                });
            seen = "\"" + shown + "\" (the host: \"" + text + "\")";
            return text == row.mText && shown == text;
        }
        case EExpect::kTypingRefused:
        {
            const bool said = mCapture.has_value() && mCapture->Contains("gui", "warning", "is not a number");
            const bool stayed = ValuesOf(mIds) == mBefore;
            seen = std::string(said ? "refused in the log" : "no refusal in the log") +
                   (stayed ? ", unchanged" : ", changed");
            return said && stayed;
        }
        case EExpect::kColumnFilters:
        {
            bool lit = false;
            OnMessageThread(
                [&]
                {
                    if (auto* column = dynamic_cast<JuceVelkaroLib::SimpleFilledComponent*>(Find(watched)))
                        lit = column->IsSelected(mPickedEntry);
                });
            const std::size_t now = PresetRowCount();
            seen = "\"" + mPickedEntry + "\" " + (lit ? "lit" : "not lit") + ", " +
                   std::to_string(mRowsBefore) + " presets -> " + std::to_string(now);
            return mPickedEntry == row.mText && lit && now == row.mPresetCount;
        }
        case EExpect::kEditorSize:
        {
            std::string current;
            int wantedWidth = -1;
            int wantedHeight = -1;
            OnMessageThread(
                [&]
                {
                    const auto* builder = mController->GetUIBuilder(0);
                    current = builder->GetCurrentResolution();
                    for (const auto& resolution : builder->GetResolutions())
                        if (resolution.name == row.mText)
                        {
                            wantedWidth = resolution.width;
                            wantedHeight = resolution.height;
                        }
                });
            Steinberg::ViewRect size;
            const bool answered = mView->getSize(&size) == Steinberg::kResultOk;
            seen = current + ", the host is told " + std::to_string(size.getWidth()) + "x" +
                   std::to_string(size.getHeight());
            return answered && current == row.mText && wantedWidth > 0 && size.getWidth() == wantedWidth &&
                   size.getHeight() >= wantedHeight;
        }
        case EExpect::kMenuFits:
        case EExpect::kMenuWithinEditor:
        {
            bool fits = false;
            OnMessageThread(
                [&]
                {
                    juce::Component* menu = nullptr;
                    juce::Component* item = nullptr;
                    juce::Desktop& desktop = juce::Desktop::getInstance();
                    for (int i = 0; i < desktop.getNumComponents() && item == nullptr; ++i)
                        if (juce::Component* window = desktop.getComponent(i);
                            window != nullptr && window->isVisible())
                            for (juce::Component* child : window->getChildren())
                                if (auto* handler = child->getAccessibilityHandler();
                                    handler != nullptr &&
                                    handler->getRole() == juce::AccessibilityRole::menuItem)
                                {
                                    menu = window;
                                    item = child;
                                    break;
                                }
                    juce::Component* opener = Find(row.mWhat);
                    if (menu == nullptr || opener == nullptr)
                    {
                        seen = "no open menu";
                        return;
                    }
                    const juce::Rectangle<int> window = menu->getScreenBounds();
                    const juce::Rectangle<int> screen =
                        desktop.getDisplays().getDisplayForRect(window)->totalArea;
                    const int itemHeight = item->getScreenBounds().getHeight();
                    const int openerHeight = opener->getScreenBounds().getHeight();
                    seen = "menu " + std::to_string(window.getWidth()) + "x" +
                           std::to_string(window.getHeight()) + " on a " + std::to_string(screen.getWidth()) +
                           "x" + std::to_string(screen.getHeight()) + " screen, items " +
                           std::to_string(itemHeight) + " px high, " + row.mWhat + " " +
                           std::to_string(openerHeight) + " px, the editor " +
                           std::to_string(mRoot->getScreenBounds().getHeight()) + " px high";
                    fits = screen.contains(window) &&
                           (row.mExpect == EExpect::kMenuFits
                                ? itemHeight <= openerHeight
                                : window.getHeight() <= mRoot->getScreenBounds().getHeight());
                    if (fits)
                        juce::PopupMenu::dismissAllActiveMenus();
                });
            return fits;
        }
        case EExpect::kHidden:
        {
            bool shown = true;
            OnMessageThread([&] { shown = IsShownIn(Find(row.mWhat), *mRoot); });
            seen = shown ? "shown" : "hidden";
            return !shown;
        }
        case EExpect::kOnTop:
        {
            bool onTop = false;
            OnMessageThread(
                [&]
                {
                    SmartComponent* panel = Find(row.mWhat);
                    if (!IsShownIn(panel, *mRoot))
                    {
                        seen = "hidden";
                        return;
                    }
                    const juce::Point<int> centre =
                        mRoot->getLocalPoint(panel, panel->getLocalBounds().getCentre());
                    juce::Component* found = mRoot->getComponentAt(centre);
                    seen = "at its centre: " + NameOf(found);
                    onTop = IsWithin(found, *panel);
                });
            return onTop;
        }
        case EExpect::kWholeValue:
        {
            // The host's text of the value the saved state restores: its
            // number is a whole one ("5.00 st", never "5.76 st").
            const std::uint32_t id = mIds.front();
            const float value = RestoredValues(*mController, {id}).at(id);
            Steinberg::Vst::String128 host{};
            mController->getParamStringByValue(id, value, host);
            const std::string text = WrapperLib::ConvertUtf16ToUtf8(host);
            seen = "\"" + text + "\" (restored " + std::to_string(value) + ")";
            double number = 0.0;
            try
            {
                number = std::stod(text);
            }
            catch (const std::exception&)
            {
                return false;
            }
            return std::abs(value - mBefore.at(id)) > 1e-6f && std::abs(number - std::round(number)) < 1e-6;
        }
        case EExpect::kReachesAtLeast:
        {
            const std::uint32_t id = mIds.front();
            const float value = RestoredValues(*mController, {id}).at(id);
            Steinberg::Vst::String128 host{};
            mController->getParamStringByValue(id, value, host);
            const std::string text = WrapperLib::ConvertUtf16ToUtf8(host);
            seen = "\"" + text + "\" (restored " + std::to_string(value) + ")";
            try
            {
                return std::stod(text) >= std::stod(row.mText);
            }
            catch (const std::exception&)
            {
                return false;
            }
        }
        case EExpect::kPicture:
        {
            // Every frame the editor draws reaches the screen: what lies there
            // once the drawing has caught up is the picture.
            mShownPicture = ShownPicture(watched);
            const juce::Image stored = juce::ImageFileFormat::loadFrom(StoredPicture(row.mText));
            if (!stored.isValid() || stored.getBounds() != mShownPicture.getBounds())
            {
                seen = "no stored picture of that size";
                return !stored.isValid();
            }
            juce::Point<int> where;
            const int worst = SnapshotComparison::WorstChannelDifference(stored, mShownPicture, where);
            seen = "worst channel difference " + std::to_string(worst) + " at " + std::to_string(where.x) +
                   "," + std::to_string(where.y);
            return worst <= kPictureTolerance;
        }
        case EExpect::kDrawn:
        {
            bool shown = false;
            OnMessageThread([&] { shown = IsShownIn(Find(row.mWhat), *mRoot); });
            if (!shown)
            {
                seen = "hidden";
                return false;
            }
            mShownPicture = ShownPicture(row.mWhat);
            if (!mShownPicture.isValid())
            {
                seen = "no picture";
                return false;
            }
            std::size_t black = 0;
            const std::size_t all =
                static_cast<std::size_t>(mShownPicture.getWidth()) * mShownPicture.getHeight();
            for (int y = 0; y < mShownPicture.getHeight(); ++y)
                for (int x = 0; x < mShownPicture.getWidth(); ++x)
                {
                    const juce::Colour c = mShownPicture.getPixelAt(x, y);
                    black += c.getRed() <= 4 && c.getGreen() <= 4 && c.getBlue() <= 4 ? 1 : 0;
                }
            seen = std::to_string(black) + " of " + std::to_string(all) + " pixels black";
            return black * 10 <= all;
        }
        case EExpect::kWellShows:
        {
            std::string shown;
            OnMessageThread(
                [&]
                {
                    if (auto* well =
                            dynamic_cast<JuceVelkaroLib::PresetLoaderComponent*>(Find("PresetArea_Loader")))
                        shown = well->GetShownText();
                });
            const std::string expected = mController->GetPresetManager()->GetCurrentPreset().mId.mName +
                                         (row.mText != nullptr ? row.mText : "");
            seen = "\"" + shown + "\" (expected \"" + expected + "\")" +
                   (mController->GetPresetManager()->IsModified() ? ", modified" : ", unmodified") +
                   (mController->GetControllerState().IsPresetModified() ? ", the state modified"
                                                                         : ", the state unmodified") +
                   "; the history: " + HistoryText(*mController);
            // The manager's flag is set at once; the well follows it later.
            const bool marked = row.mText != nullptr && *row.mText != '\0';
            return shown == expected && mController->GetPresetManager()->IsModified() == marked &&
                   mController->GetControllerState().IsPresetModified() == marked &&
                   (mPickedPreset.empty() || expected.rfind(mPickedPreset, 0) == 0);
        }
        case EExpect::kEditKept:
        {
            const std::string shown = WellText();
            auto* presets = mController->GetPresetManager();
            const JuceVelkaroLib::PresetDataId id = presets->GetCurrentPreset().mId;
            const bool kept = !mEdited.empty() && ValuesOf(mIds) == mEdited;
            seen = "\"" + shown + "\" (expected \"" + id.mName + "\", picked \"" + mPickedPreset + "\")" +
                   (presets->IsModified() ? ", modified" : ", unmodified") +
                   (id.mIsFactory ? ", a factory preset" : ", the user's") +
                   (kept ? ", the edit kept" : ", the edit not kept");
            return shown == id.mName && id.mName == mPickedPreset && !presets->IsModified() &&
                   !id.mIsFactory && kept;
        }
        case EExpect::kTourNotStarted:
        {
            bool popup = true;
            bool tour = true;
            OnMessageThread(
                [&]
                {
                    popup = IsShownIn(Find("MessagePopup"), *mRoot);
                    tour = IsShownIn(Find("Tutorial_Main"), *mRoot);
                });
            auto* presets = mController->GetPresetManager();
            const bool kept = presets->GetCurrentPreset().mId.mName == mPresetBefore &&
                              presets->IsModified() && ValuesOf(mIds) != mBefore;
            seen = std::string(popup ? "warning shown" : "warning gone") +
                   (tour ? ", tour running" : ", no tour") + ", preset \"" +
                   presets->GetCurrentPreset().mId.mName + "\"" + (kept ? " kept" : " not kept");
            return !popup && !tour && kept;
        }
        case EExpect::kFieldText:
        {
            bool within = false;
            OnMessageThread(
                [&]
                {
                    auto* field =
                        dynamic_cast<juce::TextEditor*>(juce::Component::getCurrentlyFocusedComponent());
                    juce::Component* into = Find(row.mWhat);
                    within = field != nullptr && into != nullptr && IsWithin(field, *into);
                    seen = field != nullptr
                               ? "\"" + field->getText().toStdString() + "\"" + (within ? "" : " elsewhere")
                               : "no field has the keyboard";
                });
            return within && seen == "\"" + std::string(row.mText) + "\"";
        }
        case EExpect::kSelectedZone:
        {
            float selected = 0.0f;
            OnMessageThread([&] { selected = mController->GetParamValue(FullIdOf("SelectedZone")); });
            const long zone = std::lround(selected * Zam::ZamKeyboardSelector::kSelectedZoneSteps);
            seen = "zone " + std::to_string(zone);
            return zone == std::stol(row.mText);
        }
        case EExpect::kEffectPage:
        {
            // The type pages in the order of the effect type's items.
            static const char* const kPages[] = {
                "FxType_None",  "FxType_Chorus",     "FxType_Phaser",
                "FxType_TS808", "FxType_BitCrusher", "FxType_Dattorro",
                "FxType_Delay", "FxType_ParamEq",    "FxType_MultiModeBiquad"};
            constexpr long kPageCount = static_cast<long>(std::size(kPages));
            bool holds = false;
            OnMessageThread(
                [&]
                {
                    const long zone =
                        std::max(1L, std::lround(mController->GetParamValue(FullIdOf("SelectedZone")) *
                                                 Zam::ZamKeyboardSelector::kSelectedZoneSteps));
                    const float type = mController->GetParamValue(
                        FullIdOf("KeyboardZone" + std::to_string(zone) + "_FX_ModuleType"));
                    const long item = std::clamp(std::lround(type * (kPageCount - 1)), 0L, kPageCount - 1);
                    seen = "zone " + std::to_string(zone) + " holds " + kPages[item] + ", shown:";
                    holds = row.mWhat == nullptr || std::string(row.mWhat) == kPages[item];
                    for (long i = 0; i < kPageCount; ++i)
                    {
                        const bool shown = IsShownIn(Find(kPages[i]), *mRoot);
                        if (shown)
                            seen += std::string(" ") + kPages[i];
                        holds = holds && shown == (i == item);
                    }
                });
            return holds;
        }
        case EExpect::kRestoredText:
        {
            const std::string restored = RestoredText(*mController, IdOf(row.mWhat));
            seen = "\"" + restored + "\"";
            return restored == row.mText;
        }
        case EExpect::kPlaylistOrder:
        {
            const std::string expected = row.mText;
            const auto join = [](const std::vector<JuceVelkaroLib::PlaylistInfo>& playlists)
            {
                std::string names;
                if (!playlists.empty())
                    for (const auto& entry : playlists.front().mEntries)
                        names += (names.empty() ? "" : "|") + entry.mName;
                return names;
            };
            std::string live;
            std::string file;
            OnMessageThread(
                [&]
                {
                    live = join(Playlists().GetPlaylists());
                    std::vector<JuceVelkaroLib::PlaylistInfo> stored;
                    if (JuceVelkaroLib::PlaylistController::ParseFromFile(Playlists().GetConcertFile(),
                                                                          stored))
                        file = join(stored);
                });
            seen = "playlist \"" + live + "\", its file \"" + file + "\"";
            return live == expected && file == expected;
        }
        case EExpect::kSearchFilters:
        {
            const std::size_t now = PresetRowCount();
            seen = std::to_string(mRowsBefore) + " presets -> " + std::to_string(now);
            return now > 0 && now < mRowsBefore;
        }
        case EExpect::kMacroDrives:
        {
            auto& macros = mController->GetParamMappingMgr();
            const std::string target = RowNameOf(mIds.front());
            bool named = false;
            std::string rows;
            OnMessageThread(
                [&]
                {
                    auto* content = dynamic_cast<WrapperLib::MacroContentPanel*>(Find("MacroContent"));
                    if (content == nullptr)
                        return;
                    for (const auto& line : content->GetRows())
                        if (line.container != nullptr && !line.container->GetText().empty())
                        {
                            rows += (rows.empty() ? "" : "|") + line.container->GetText();
                            named = named || line.container->GetText() == target;
                        }
                });
            const bool moved = ValuesOf(mIds) != mBefore;
            const bool assigning = macros.IsMappingMode();
            seen = "rows \"" + rows + "\" (target \"" + target + "\"), " + (moved ? "moved" : "not moved") +
                   (assigning ? ", still assigning" : ", assigning over") + " after " +
                   (mDragged != nullptr ? mDragged : "no drag");
            return named && moved && !assigning;
        }
        case EExpect::kMenuLacks:
        {
            bool holds = false;
            bool lacks = false;
            OnMessageThread(
                [&]
                {
                    juce::Component* menu = nullptr;
                    holds = FindMenuItem(row.mWhat, menu) != nullptr;
                    lacks = FindMenuItem(row.mText, menu) == nullptr;
                    if (holds && lacks)
                        juce::PopupMenu::dismissAllActiveMenus();
                });
            seen = std::string(holds ? "a menu with \"" : "no menu with \"") + row.mWhat + "\", " +
                   (lacks ? "without \"" : "with \"") + row.mText + "\"";
            if (!holds || !lacks)
                OnMessageThread([&] { seen += ": " + Testing::DescribeOpenMenus(); });
            return holds && lacks;
        }
        case EExpect::kNoted:
        {
            if (mNoted.count(row.mText) == 0)
            {
                seen = std::string("nothing noted as ") + row.mText;
                return false;
            }
            const SNoted& noted = mNoted.at(row.mText);
            const SNoted now = NotedValuesOf(watched);
            seen = CompareWithNoted(noted, now) + "the history: " + HistoryText(*mController);
            return now == noted;
        }
        case EExpect::kMacroLeaves:
        {
            const std::string target = RowNameOf(mIds.front());
            bool named = false;
            std::string rows;
            OnMessageThread(
                [&]
                {
                    auto* content = dynamic_cast<WrapperLib::MacroContentPanel*>(Find("MacroContent"));
                    if (content == nullptr)
                        return;
                    for (const auto& line : content->GetRows())
                        if (line.container != nullptr && !line.container->GetText().empty())
                        {
                            rows += (rows.empty() ? "" : "|") + line.container->GetText();
                            named = named || line.container->GetText() == target;
                        }
                });
            const bool stayed = ValuesOf(mIds) == mBefore;
            seen = "rows \"" + rows + "\" (target \"" + target + "\"), " + (stayed ? "unchanged" : "moved");
            return !named && stayed;
        }
        case EExpect::kControllerValue:
        {
            const std::uint32_t id = mIds.front();
            std::string shown = "no row";
            float maximum = -1.0f;
            std::int32_t rowController = -1;
            OnMessageThread(
                [&]
                {
                    auto* list =
                        dynamic_cast<JuceVelkaroLib::MidiAssignmentResultList*>(Find("MidiLearn_List"));
                    if (list == nullptr)
                        return;
                    for (const auto& line : list->GetRows())
                        if (line.mParamId == static_cast<std::int32_t>(id))
                        {
                            rowController = line.mController;
                            maximum = line.mMax;
                            shown =
                                line.mMaxSlider != nullptr ? line.mMaxSlider->ValueText(line.mMax) : "no MAX";
                        }
                });
            const std::string wanted = row.mText;
            const float expected = wanted == "max"    ? maximum
                                   : wanted[0] == '+' ? mBefore.at(id) + std::stof(wanted.substr(1))
                                                      : std::stof(wanted);
            const float value = mController->GetParamValue(id);
            Steinberg::Vst::String128 host{};
            mController->getParamStringByValue(id, value, host);
            const std::string text = WrapperLib::ConvertUtf16ToUtf8(host);
            seen = "controller " + std::to_string(AssignedController()) +
                   ", the learn list's row controller " + std::to_string(rowController) + " MAX \"" + shown +
                   "\"; value " + std::to_string(value) + " (\"" + text + "\", expected " +
                   std::to_string(expected) + ")";
            // A controller's value comes in 128 steps.
            return AssignedController() == kLearnedController && rowController == kLearnedController &&
                   std::abs(value - expected) <= 0.5f / 127.0f && (wanted != "max" || maximum < 0.95f);
        }
        case EExpect::kUserPresets:
        {
            std::set<std::string> expected;
            std::istringstream names(row.mText != nullptr ? row.mText : "");
            for (std::string name; std::getline(names, name, '|');)
                expected.insert(name);
            std::set<std::string> files;
            std::error_code error;
            for (const auto& item : std::filesystem::directory_iterator(UserBankFolder(), error))
                if (item.is_regular_file() && item.path().extension().empty())
                    files.insert(item.path().filename().string());
            std::set<std::string> shown;
            OnMessageThread(
                [&]
                {
                    if (auto* list = dynamic_cast<JuceVelkaroLib::PresetBrowserResultList*>(Find("PRL Body")))
                        for (const auto& result : list->GetRows().GetRows())
                            if (result.mPresetName == row.mUserPreset ||
                                expected.count(result.mPresetName) != 0)
                                shown.insert(result.mPresetName);
                });
            const auto join = [](const std::set<std::string>& items)
            {
                std::string text;
                for (const std::string& item : items)
                    text += (text.empty() ? "" : "|") + item;
                return "\"" + text + "\"";
            };
            seen = "bank files " + join(files) + ", listed " + join(shown);
            return files == expected && shown == expected;
        }
        }
        return false;
    }

    static juce::File StoredPicture(const char* name)
    {
        return juce::File(juce::String(TAVORIN_TEST_DATA_DIR) + "/golden/" + name);
    }

    // A control's area of the editor's window as the X server shows it,
    // with the pointer off the window, so that nothing is hovered.
    juce::Image ShownPicture(const char* name)
    {
        mPointer->MoveTo(1900, 1070);
        juce::Rectangle<int> area;
        float scale = 1.0f;
        OnMessageThread(
            [&]
            {
                juce::Component* control = Find(name);
                if (control == nullptr || mRoot->getPeer() == nullptr)
                    return;
                area = mRoot->getLocalArea(control, control->getLocalBounds());
                scale = static_cast<float>(mRoot->getPeer()->getPlatformScaleFactor()) *
                        mRoot->getDesktopScaleFactor();
            });
        const juce::Rectangle<int> pixels = (area.toFloat() * scale).getSmallestIntegerContainer();
        const std::vector<unsigned> shown =
            mPointer->ReadPixels(static_cast<unsigned long>(mWindow), pixels.getX(), pixels.getY(),
                                 pixels.getWidth(), pixels.getHeight());
        if (shown.size() != static_cast<std::size_t>(pixels.getWidth()) * pixels.getHeight())
            return {};
        juce::Image image(juce::Image::ARGB, pixels.getWidth(), pixels.getHeight(), false);
        for (int y = 0; y < pixels.getHeight(); ++y)
            for (int x = 0; x < pixels.getWidth(); ++x)
                image.setPixelAt(
                    x, y,
                    juce::Colour(
                        0xFF000000u |
                        shown[static_cast<std::size_t>(y) * static_cast<std::size_t>(pixels.getWidth()) +
                              static_cast<std::size_t>(x)]));
        return image;
    }

    std::unique_ptr<CRealPointer> mPointer;
    juce::Image mShownPicture;
    Steinberg::IPlugView* mView = nullptr;
    bool mAttached = false;
    juce::Component* mRoot = nullptr;
    std::unique_ptr<CEventLog> mLog;
    juce::pointer_sized_uint mWindow = 0;
    std::string mPickedPreset;
    // The preset current before the last kClickOtherPreset.
    std::string mLeftPreset;
    // The watched control's values when kSeeWell saw the edit.
    std::map<std::uint32_t, float> mEdited;
    // The values kNote took note of, by their names.
    std::map<std::string, SNoted> mNoted;
    std::string mPickedSample;
    std::string mPickedEntry;
    std::vector<std::string> mSamplePathsBefore;
    // The control of the last pointer step: what typed keys are for.
    juce::Component* mClicked = nullptr;
    // Before the row's gesture.
    std::vector<std::uint32_t> mIds;
    std::map<std::uint32_t, float> mBefore;
    std::string mPresetBefore;
    std::vector<float> mSoundBefore;
    std::size_t mRowsBefore = 0;
    // The log, for a row that reads it.
    std::optional<Testing::LogCapture> mCapture;
    // The control of the last kDrag.
    const char* mDragged = nullptr;
    // The value of the last kSendController.
    double mSentValue = 0.0;
    bool mRendering = false;
};

TEST_P(ZamRealInput, AGestureOfARealHandDoesWhatTheMusicianExpects)
{
    const SRow& row = GetParam();
    const char* watched = row.mWhat != nullptr ? row.mWhat : row.mSteps.back().mControl;
    if (row.mExpect == EExpect::kParamMoves || row.mExpect == EExpect::kParamAtDefault ||
        row.mExpect == EExpect::kLearnTarget || row.mExpect == EExpect::kNotAssigned ||
        row.mExpect == EExpect::kValueLine || row.mExpect == EExpect::kHostText ||
        row.mExpect == EExpect::kTypingRefused || row.mExpect == EExpect::kWholeValue ||
        row.mExpect == EExpect::kReachesAtLeast || row.mExpect == EExpect::kTourNotStarted ||
        row.mExpect == EExpect::kEditKept || row.mExpect == EExpect::kMacroDrives ||
        row.mExpect == EExpect::kControllerValue || row.mExpect == EExpect::kMacroLeaves)
    {
        mIds = BoundParams(watched);
        ASSERT_FALSE(mIds.empty()) << watched;
        mBefore = ValuesOf(mIds);
    }
    if (row.mLearned)
    {
        ASSERT_TRUE(mController->SetMIDICCAssigned(mIds.front(), kLearnedController, 0, false, true));
        ASSERT_EQ(AssignedController(), kLearnedController);
    }
    mPresetBefore = mController->GetPresetManager()->GetCurrentPreset().mId.mName;
    mSoundBefore = AllZoneValues();
    double levelBefore = 0.0;
    if (row.mHeard)
    {
        StartRendering();
        ASSERT_FALSE(HasFatalFailure());
        levelBefore = NoteLevelDb();
    }
    if (row.mExpect == EExpect::kTypingRefused)
        mCapture.emplace(ZamControllerFixture::mRoot.GetPath(), "LogInRelease 1\ngui warning\n");

    for (const SStep& step : row.mSteps)
    {
        if (step.mAct == EAct::kType)
            mRowsBefore = PresetRowCount();
        Run(step);
        ASSERT_FALSE(HasFatalFailure());
    }

    std::string seen;
    EXPECT_TRUE(Testing::WaitUntil([&] { return Holds(row, watched, seen); }))
        << "after the gesture: " << seen;
    if (row.mExpect == EExpect::kPicture)
        SnapshotComparison::ExpectMatchesStoredPicture(
            mShownPicture, StoredPicture(row.mText), std::string("zaminput_") + row.mText, kPictureTolerance);
    // The capture holds the console while it lasts.
    mCapture.reset();
    std::cout << "[ SEEN     ] " << row.mLabel << ": " << seen << "\n";
    if (row.mHeard)
    {
        const double levelAfter = NoteLevelDb();
        std::cout << "[ HEARD    ] " << row.mLabel << ": middle C at " << levelBefore << " dB before, "
                  << levelAfter << " dB after\n";
        EXPECT_GT(std::abs(levelAfter - levelBefore), kHeardDb)
            << "the note sounds as before the gesture: " << levelBefore << " dB, then " << levelAfter
            << " dB";
    }

    if (row.mExpect == EExpect::kParamMoves)
    {
        const auto live = ValuesOf(mIds);
        const auto restored = RestoredValues(*mController, mIds);
        for (const auto& [id, value] : live)
            EXPECT_NEAR(restored.at(id), value, 1e-5f) << "the saved state lost parameter " << id;
    }
}

const SRow kRows[] = {
    // The page tabs: each shows its page.
    {"TabVoice", {{EAct::kClick, "Page_Voice_Tab"}}, EExpect::kShown, "Page_Voice"},
    {"TabArp", {{EAct::kClick, "Page_Arp_Tab"}}, EExpect::kShown, "Page_Arp"},
    {"TabFx", {{EAct::kClick, "Page_Fx_Tab"}}, EExpect::kShown, "Page_Fx"},
    {"TabMod", {{EAct::kClick, "Page_Mod_Tab"}}, EExpect::kShown, "Page_Mod"},
    {"TabZones",
     {{EAct::kClick, "Page_Mod_Tab"}, {EAct::kClick, "Page_Zones_Tab"}},
     EExpect::kShown,
     "Page_Zones"},
    // Knobs: a drag and the wheel move the parameter; a double-click resets it.
    {"DragMasterVolume", {{EAct::kDrag, "Master_Volume_Knob"}}, EExpect::kParamMoves},
    {"DragZoneVolume", {{EAct::kDrag, "ZoneTone_Volume_Knob"}}, EExpect::kParamMoves},
    {"DragAmpAttack",
     {{EAct::kClick, "Page_Voice_Tab"}, {EAct::kDrag, "Envelopes_AmpAttack_Knob"}},
     EExpect::kParamMoves},
    {"WheelMasterVolume", {{EAct::kWheel, "Master_Volume_Knob"}}, EExpect::kParamMoves},
    {"WheelAmpRelease",
     {{EAct::kClick, "Page_Voice_Tab"}, {EAct::kWheel, "Envelopes_AmpRelease_Knob"}},
     EExpect::kParamMoves},
    {"DoubleClickResetsMasterVolume",
     {{EAct::kDrag, "Master_Volume_Knob"}, {EAct::kDoubleClick, "Master_Volume_Knob"}},
     EExpect::kParamAtDefault},
    // A slider: the velocity range's end.
    {"DragVelocityEnd", {{EAct::kDragAcross, "Ranges_Velocity1"}}, EExpect::kParamMoves},
    // A press on a zone's key range selects that zone for editing.
    {"PressOnAZonesKeysSelectsIt", {{EAct::kClick, "Ranges_Zone2"}}, EExpect::kSelectedZone, nullptr, "2"},
    // Switches.
    {"ClickLoop", {{EAct::kClick, "ZoneSample_Loop"}}, EExpect::kParamMoves},
    {"ClickArpOn", {{EAct::kClick, "Page_Arp_Tab"}, {EAct::kClick, "Arp_On_Switch"}}, EExpect::kParamMoves},
    // The read-out while hovering: name, value and unit.
    {"HoverMasterVolume", {{EAct::kHover, "Master_Volume_Knob"}}, EExpect::kReadout, "VOLUME: ", " dB"},
    {"HoverZoneVolume", {{EAct::kHover, "ZoneTone_Volume_Knob"}}, EExpect::kReadout, "VOLUME: ", " dB"},
    // Each control is named by its label on the page; a switch says On or
    // Off, a zone tile its zone.
    {"HoverZoneWidthByItsLabel",
     {{EAct::kHover, "ZoneTone_Width_Knob"}},
     EExpect::kReadout,
     "WIDTH: ",
     nullptr},
    // A pan reads as its side: at the centre, then dragged to the right.
    {"HoverZonePanAtTheCentre", {{EAct::kHover, "ZoneTone_Pan_Knob"}}, EExpect::kReadout, "PAN: ", "C"},
    {"DragZonePanToTheRight",
     {{EAct::kDrag, "ZoneTone_Pan_Knob"}, {EAct::kHover, "ZoneTone_Pan_Knob"}},
     EExpect::kReadout,
     "PAN: R ",
     nullptr},
    {"HoverZoneTileNamesItsZone", {{EAct::kHover, "Zone_3_Select"}}, EExpect::kReadout, "ZONE ", "3"},
    {"HoverArpSyncSwitchSaysOff",
     {{EAct::kClick, "Page_Arp_Tab"}, {EAct::kHover, "Arp_Sync_Switch"}},
     EExpect::kReadout,
     "SYNC: ",
     "Off"},
    {"HoverVoiceDelayTimeByItsLabel",
     {{EAct::kClick, "Page_Voice_Tab"}, {EAct::kHover, "Effects_DelayTime_Knob"}},
     EExpect::kReadout,
     "TIME: ",
     " ms"},
    // MIDI learn: the footer's LEARN opens the panel and switches learn on;
    // a click on a knob beside the panel then picks the knob to learn. (LEARN
    // A PARAMETER opens a menu of the parameters instead, which holds the
    // pointer until it closes.)
    {"LearnPicksAKnob",
     {{EAct::kClick, "ShowMidiLearn"}, {EAct::kClick, "Master_Transpose_Knob"}},
     EExpect::kLearnTarget,
     "Master_Transpose_Knob",
     nullptr,
     nullptr},
    // The VOICE page's global delay and chorus clocks and the chorus depth.
    {"ClickDelaySync",
     {{EAct::kClick, "Page_Voice_Tab"}, {EAct::kClick, "FxClock_DelaySync_Switch"}},
     EExpect::kParamMoves},
    {"ClickChorusSync",
     {{EAct::kClick, "Page_Voice_Tab"}, {EAct::kClick, "FxClock_ChorusSync_Switch"}},
     EExpect::kParamMoves},
    {"DragChorusDepth",
     {{EAct::kClick, "Page_Voice_Tab"}, {EAct::kDrag, "FxClock_ChorusDepth_Knob"}},
     EExpect::kParamMoves},
    {"WheelDelaySyncTime",
     {{EAct::kClick, "Page_Voice_Tab"}, {EAct::kWheel, "FxClock_DelaySynced_Knob"}},
     EExpect::kValueLine,
     "FxClock_DelaySynced_Value"},
    // The ARPEGGIATOR page: its choices show their names at rest, its
    // repeat switch and sync type answer.
    {"WheelArpPattern",
     {{EAct::kClick, "Page_Arp_Tab"}, {EAct::kWheel, "Arp_Pattern_Knob"}},
     EExpect::kValueLine,
     "Arp_Pattern_Value"},
    {"DragArpMode",
     {{EAct::kClick, "Page_Arp_Tab"}, {EAct::kDrag, "Arp_Mode_Knob"}},
     EExpect::kValueLine,
     "Arp_Mode_Value"},
    {"WheelArpSyncRate",
     {{EAct::kClick, "Page_Arp_Tab"}, {EAct::kWheel, "Arp_SyncRate_Knob"}},
     EExpect::kValueLine,
     "Arp_SyncRate_Value"},
    {"DragArpSyncType",
     {{EAct::kClick, "Page_Arp_Tab"}, {EAct::kDrag, "Arp_SyncType_Knob"}},
     EExpect::kValueLine,
     "Arp_SyncType_Value"},
    {"ClickArpRepeats",
     {{EAct::kClick, "Page_Arp_Tab"}, {EAct::kClick, "Arp_Repeats_Switch"}},
     EExpect::kParamMoves},
    {"HoverArpSwing",
     {{EAct::kClick, "Page_Arp_Tab"}, {EAct::kHover, "Arp_Swing_Knob"}},
     EExpect::kReadout,
     "SWING: ",
     " %"},
    // A zone's tune, in cents.
    {"HoverZoneTune", {{EAct::kHover, "ZoneTone_Tune_Knob"}}, EExpect::kReadout, "TUNE: ", " ct"},
    {"DragZoneTune", {{EAct::kDrag, "ZoneTone_Tune_Knob"}}, EExpect::kValueLine, "ZoneTone_Tune_Value"},
    // A zone's transposition counts semitones: drag and wheel land on whole
    // ones (the fine pitch is TUNE's).
    {"DragZoneTransposeLandsOnASemitone", {{EAct::kDrag, "ZoneTone_Transpose_Knob"}}, EExpect::kWholeValue},
    {"WheelZoneTransposeLandsOnASemitone", {{EAct::kWheel, "ZoneTone_Transpose_Knob"}}, EExpect::kWholeValue},
    // The first notch of a turn moves a knob as every later one does.
    {"FirstNotchMovesZoneTranspose", {{EAct::kWheelNotch, "ZoneTone_Transpose_Knob"}}, EExpect::kWholeValue},
    {"FirstNotchMovesLfoVariation",
     {{EAct::kClick, "Page_Voice_Tab"}, {EAct::kWheelNotch, "Lfo_Variation_Knob"}},
     EExpect::kParamMoves},
    {"FirstNotchMovesLfoDelay",
     {{EAct::kClick, "Page_Voice_Tab"}, {EAct::kWheelNotch, "Lfo_Delay_Knob"}},
     EExpect::kParamMoves},
    {"FirstNotchMovesMasterVolume", {{EAct::kWheelNotch, "Master_Volume_Knob"}}, EExpect::kParamMoves},
    // An effect type's choices: the phaser's shape by name.
    {"WheelPhaserShape",
     {{EAct::kClick, "Page_Fx_Tab"},
      {EAct::kClick, "FxSlot_Type_Phaser"},
      {EAct::kWheel, "FxPhaser_LFOWaveform_Knob"}},
     EExpect::kValueLine,
     "FxPhaser_LFOWaveform_Value"},
    // An effect type with a mix picked on Init's zone is heard at once: its
    // pick brings the voice's dry/wet up from 0 %, which the page names as
    // the place of its mix.
    {"PickingAnEffectTypeBringsUpItsMix",
     {{EAct::kClick, "Page_Fx_Tab"}, {EAct::kClick, "FxSlot_Type_Phaser"}},
     EExpect::kParamMoves,
     "Effects_FxDryWet_Knob",
     nullptr,
     nullptr,
     false,
     false,
     0,
     nullptr,
     true},
    {"TheEffectsPageSaysWhereTheMixLives",
     {{EAct::kClick, "Page_Fx_Tab"},
      {EAct::kSeeText, "FxSlot_MixHint", "CHORUS TO DELAY MIX:  VOICE  >  EFFECTS  >  DRY/WET"}},
     EExpect::kShown,
     "FxSlot_MixHint"},
    // A right-click in learn mode: on a knob it lets go of the knob's
    // controller; on a row of the learn list it opens the row's menu
    // (absolute, relative, delete, change parameter), whose Delete lets go
    // of the row's controller.
    {"RightClickUnlearnsAKnob",
     {{EAct::kClick, "ShowMidiLearn"}, {EAct::kRightClick, "Master_Transpose_Knob"}},
     EExpect::kNotAssigned,
     "Master_Transpose_Knob",
     nullptr,
     nullptr,
     false,
     true},
    {"RightClickALearnRowDeletesIt",
     {{EAct::kClick, "ShowMidiLearn"},
      {EAct::kRightClickLearnRow, "MidiLearn_List"},
      {EAct::kChooseMenuItem, nullptr, "Delete"}},
     EExpect::kNotAssigned,
     "Master_Transpose_Knob",
     nullptr,
     nullptr,
     false,
     true},
    // MIDI learn from a controller turned: LEARN, a click on the knob, and
    // the controller's next messages are the knob's; the sound follows.
    {"LearnAKnobFromAControllerTurned",
     {{EAct::kClick, "ShowMidiLearn"},
      {EAct::kClick, "Master_Volume_Knob"},
      {EAct::kSendController, nullptr, "0.6"},
      {EAct::kSendController, nullptr, "0.25"}},
     EExpect::kControllerValue,
     "Master_Volume_Knob",
     "0.25",
     nullptr,
     false,
     false,
     0,
     nullptr,
     true},
    // A learnt control's range: its row's MAX dragged down is where the
    // controller's top now takes the knob.
    {"ALearntControlsMaxIsWhereItsControllerEnds",
     {{EAct::kClick, "ShowMidiLearn"},
      {EAct::kDragLearnRowMax, "MidiLearn_List"},
      {EAct::kSendController, nullptr, "1"}},
     EExpect::kControllerValue,
     "Master_Volume_Knob",
     "max",
     nullptr,
     false,
     true,
     0,
     nullptr,
     true},
    // Its row's menu makes it relative: a message above the centre steps the
    // knob up from where it is, by the message's distance from the centre.
    {"ARelativeLearntControlStepsFromWhereItIs",
     {{EAct::kClick, "ShowMidiLearn"},
      {EAct::kRightClickLearnRow, "MidiLearn_List"},
      {EAct::kChooseMenuItem, nullptr, "Relative"},
      {EAct::kSendController, nullptr, "0.6"}},
     EExpect::kControllerValue,
     "ZoneTone_Pan_Knob",
     "+0.096063",
     nullptr,
     false,
     true},
    // Forgotten through its row's Delete, the controller moves it no more.
    {"AForgottenControlNoLongerFollowsItsController",
     {{EAct::kClick, "ShowMidiLearn"},
      {EAct::kRightClickLearnRow, "MidiLearn_List"},
      {EAct::kChooseMenuItem, nullptr, "Delete"},
      {EAct::kSendController, nullptr, "0.1"}},
     EExpect::kNotAssigned,
     "Master_Volume_Knob",
     nullptr,
     nullptr,
     false,
     true},
    // The learn list's configurations: the working one saved under a name
    // typed in the save dialog, another chosen (which leaves the control
    // unlearnt) and the saved one chosen again (which learns it again).
    {"AnotherMidiConfigurationLeavesTheControlUnlearnt",
     {{EAct::kClick, "ShowMidiLearn"},
      {EAct::kClick, "Toolbar_MidiConfig_MidiMenu"},
      {EAct::kChooseMenuItem, nullptr, "Save Current Config As... "},
      {EAct::kTypeInto, "MidiSavePopup", kTypeStage},
      {EAct::kSeeText, "Toolbar_MidiConfig_ConfigName", "stage"},
      {EAct::kClick, "Toolbar_MidiConfig_MidiMenu"},
      {EAct::kChooseMenuItem, nullptr, "Empty"},
      {EAct::kSeeText, "Toolbar_MidiConfig_ConfigName", "Empty"},
      {EAct::kSendController, nullptr, "0.25"}},
     EExpect::kNotAssigned,
     "Master_Volume_Knob",
     nullptr,
     nullptr,
     false,
     true},
    {"ASavedMidiConfigurationChosenAgainLearnsTheControlAgain",
     {{EAct::kClick, "ShowMidiLearn"},
      {EAct::kClick, "Toolbar_MidiConfig_MidiMenu"},
      {EAct::kChooseMenuItem, nullptr, "Save Current Config As... "},
      {EAct::kTypeInto, "MidiSavePopup", kTypeGig},
      {EAct::kSeeText, "Toolbar_MidiConfig_ConfigName", "gig"},
      {EAct::kClick, "Toolbar_MidiConfig_MidiMenu"},
      {EAct::kChooseMenuItem, nullptr, "Empty"},
      {EAct::kSeeText, "Toolbar_MidiConfig_ConfigName", "Empty"},
      {EAct::kClick, "Toolbar_MidiConfig_MidiMenu"},
      {EAct::kChooseMenuItem, nullptr, "gig"},
      {EAct::kSeeText, "Toolbar_MidiConfig_ConfigName", "gig"},
      {EAct::kSendController, nullptr, "0.25"}},
     EExpect::kControllerValue,
     "Master_Volume_Knob",
     "0.25",
     nullptr,
     false,
     true,
     0,
     nullptr,
     true},
    // The saved configuration deleted through the menu, confirmed with Ok:
    // the toolbar goes back to "Default" and the menu lists it no more.
    {"ADeletedMidiConfigurationLeavesTheMenu",
     {{EAct::kClick, "ShowMidiLearn"},
      {EAct::kClick, "Toolbar_MidiConfig_MidiMenu"},
      {EAct::kChooseMenuItem, nullptr, "Save Current Config As... "},
      {EAct::kTypeInto, "MidiSavePopup", kTypeSet},
      {EAct::kSeeText, "Toolbar_MidiConfig_ConfigName", "set"},
      {EAct::kClick, "Toolbar_MidiConfig_MidiMenu"},
      {EAct::kChooseMenuItem, nullptr, "Delete Current Config"},
      {EAct::kSeeText, "MessagePopup Buttons 1", "Ok"},
      {EAct::kClick, "MessagePopup Buttons 1"},
      {EAct::kSeeText, "Toolbar_MidiConfig_ConfigName", "Default"},
      {EAct::kClick, "Toolbar_MidiConfig_MidiMenu"}},
     EExpect::kMenuLacks,
     "Empty",
     "set"},
    // A destination's MAX dragged down with the macro at its top takes the
    // control down with it.
    {"ADestinationsMaxDraggedTakesTheControlAlong",
     {{EAct::kClick, "ShowMacros"},
      {EAct::kClick, "Panel Macro Add Destination"},
      {EAct::kClick, "Master_Volume_Knob"},
      {EAct::kSeeText, "Macro Container 2", "VOLUME"},
      {EAct::kDrag, "Macro Max 2 Knob"}},
     EExpect::kParamMoves,
     "Master_Volume_Knob",
     nullptr,
     nullptr,
     false,
     false,
     0,
     nullptr,
     true},
    // A destination's row removed through its right-click menu: the macro
    // drives it no more.
    {"ARemovedDestinationNoLongerFollowsTheMacro",
     {{EAct::kClick, "ShowMacros"},
      {EAct::kClick, "Panel Macro Add Destination"},
      {EAct::kClick, "Master_Volume_Knob"},
      {EAct::kSeeText, "Macro Container 2", "VOLUME"},
      {EAct::kRightClick, "Macro Container 2"},
      {EAct::kChooseMenuItem, nullptr, "Delete"},
      {EAct::kDrag, "Macro 1 Knob"}},
     EExpect::kMacroLeaves,
     "Master_Volume_Knob"},
    // Delete removes the selected row: a destination clicked in the macro
    // panel, a row clicked in the learn list.
    {"DeleteRemovesTheDestinationClicked",
     {{EAct::kClick, "ShowMacros"},
      {EAct::kClick, "Panel Macro Add Destination"},
      {EAct::kClick, "Master_Volume_Knob"},
      {EAct::kSeeText, "Macro Container 2", "VOLUME"},
      {EAct::kClick, "Macro Container 2"},
      {EAct::kPressKeys, nullptr, "\x7f"},
      {EAct::kDrag, "Macro 1 Knob"}},
     EExpect::kMacroLeaves,
     "Master_Volume_Knob"},
    // (The click also picks the row's control to learn: the controller's
    // next message would learn it again.)
    {"DeleteForgetsTheLearnRowClicked",
     {{EAct::kClick, "ShowMidiLearn"},
      {EAct::kClickLearnRow, "MidiLearn_List"},
      {EAct::kPressKeys, nullptr, "\x7f"}},
     EExpect::kNotAssigned,
     "Master_Volume_Knob",
     nullptr,
     nullptr,
     false,
     true},
    // The second macro edited through its selector: a control clicked in
    // assign mode follows that macro's knob.
    {"AControlAssignedToTheSecondMacroFollowsIt",
     {{EAct::kClick, "ShowMacros"},
      {EAct::kClick, "MacroPanel_Macro2_Select"},
      {EAct::kClick, "Panel Macro Add Destination"},
      {EAct::kClick, "Master_Tune_Knob"},
      {EAct::kDrag, "Macro 2 Knob"}},
     EExpect::kMacroDrives,
     "Master_Tune_Knob"},
    // Macro assign mode: ADD DESTINATION, a click on a control, and the
    // edited macro drives it; the mode ends with that click.
    {"AControlClickedInAssignModeFollowsTheMacro",
     {{EAct::kClick, "ShowMacros"},
      {EAct::kClick, "Panel Macro Add Destination"},
      {EAct::kClick, "Master_Volume_Knob"},
      {EAct::kDrag, "Macro 1 Knob"}},
     EExpect::kMacroDrives,
     "Master_Volume_Knob",
     nullptr,
     nullptr,
     false,
     false,
     0,
     nullptr,
     true},
    // A destination assigned, then undone: the macro drives it no more; and
    // redone: it drives it again.
    {"AnAssignedDestinationUndoneNoLongerFollowsTheMacro",
     {{EAct::kClick, "ShowMacros"},
      {EAct::kClick, "Panel Macro Add Destination"},
      {EAct::kClick, "Master_Volume_Knob"},
      {EAct::kSeeText, "Macro Container 2", "VOLUME"},
      {EAct::kClick, "Undo"},
      {EAct::kSeeStep, nullptr, "Initial State"},
      {EAct::kDrag, "Macro 1 Knob"}},
     EExpect::kMacroLeaves,
     "Master_Volume_Knob"},
    // The undo leaves the assign mode over: a control clicked after it is
    // no destination (the press only closes the panel, which opens again).
    {"AControlClickedAfterAnAssignmentUndoneIsNoDestination",
     {{EAct::kClick, "ShowMacros"},
      {EAct::kClick, "Panel Macro Add Destination"},
      {EAct::kClick, "Master_Volume_Knob"},
      {EAct::kSeeText, "Macro Container 2", "VOLUME"},
      {EAct::kClick, "Undo"},
      {EAct::kSeeStep, nullptr, "Initial State"},
      {EAct::kClickBeside, "Master_Tune_Knob"},
      {EAct::kClick, "ShowMacros"},
      {EAct::kDrag, "Macro 1 Knob"}},
     EExpect::kMacroLeaves,
     "Master_Tune_Knob"},
    {"AnAssignedDestinationUndoneAndRedoneFollowsTheMacroAgain",
     {{EAct::kClick, "ShowMacros"},
      {EAct::kClick, "Panel Macro Add Destination"},
      {EAct::kClick, "Master_Volume_Knob"},
      {EAct::kSeeText, "Macro Container 2", "VOLUME"},
      {EAct::kClick, "Undo"},
      {EAct::kSeeStep, nullptr, "Initial State"},
      {EAct::kClick, "Redo"},
      {EAct::kSeeText, "Macro Container 2", "VOLUME"},
      {EAct::kDrag, "Macro 1 Knob"}},
     EExpect::kMacroDrives,
     "Master_Volume_Knob"},
    // The macro panel's read-outs: a macro by its name, in percent; the ends
    // of a destination's range by their column and row, in percent of the
    // target's course; a name field shows no number.
    {"AMacroKnobReadsInPercent",
     {{EAct::kClick, "ShowMacros"}, {EAct::kHover, "Macro 1 Knob"}},
     EExpect::kReadout,
     "Brightness: ",
     " %"},
    {"ADestinationsMinReadsInPercent",
     {{EAct::kClick, "ShowMacros"},
      {EAct::kClick, "Panel Macro Add Destination"},
      {EAct::kClick, "Master_Volume_Knob"},
      {EAct::kSeeText, "Macro Container 2", "VOLUME"},
      {EAct::kHover, "Macro Min 2 Knob"}},
     EExpect::kReadout,
     "MIN 2: ",
     " %"},
    // A destination is named as the editor labels its control.
    {"ADestinationsMaxReadsInPercent",
     {{EAct::kClick, "Page_Mod_Tab"},
      {EAct::kClick, "ShowMacros"},
      {EAct::kClick, "Panel Macro Add Destination"},
      {EAct::kClick, "ModControls_BendRange_Knob"},
      {EAct::kSeeText, "Macro Container 2", "BEND RANGE"},
      {EAct::kHover, "Macro Max 2 Knob"}},
     EExpect::kReadout,
     "MAX 2: ",
     " %"},
    {"AMacroNameFieldHasNoReadout",
     {{EAct::kClick, "ShowMacros"}, {EAct::kHover, "Macro 1 Knob"}, {EAct::kHover, "Macro 1 Name"}},
     EExpect::kNoReadout},
    // The destinations listed say whose they are.
    {"TheDestinationsNameTheMacroEdited",
     {{EAct::kClick, "ShowMacros"},
      {EAct::kSeeText, "MacroPanel_Destinations_Caption", "DESTINATIONS OF BRIGHTNESS"},
      {EAct::kClick, "MacroPanel_Macro2_Select"},
      {EAct::kSeeText, "MacroPanel_Destinations_Caption", "DESTINATIONS OF TIMBRE"}},
     EExpect::kShown,
     "macroPanel"},
    {"TheDestinationsFollowTheEditedMacrosNewName",
     {{EAct::kClick, "ShowMacros"},
      {EAct::kDoubleClick, "Macro 1 Name"},
      {EAct::kType, nullptr, "glow\n"},
      {EAct::kSeeText, "MacroPanel_Destinations_Caption", "DESTINATIONS OF GLOW"}},
     EExpect::kShown,
     "macroPanel"},
    // Tooltips: the pointer resting on a button shows what it does in a
    // bubble, under the name the button shows; UNDO names the step it takes
    // back.
    {"AFooterButtonShowsItsTooltip",
     {{EAct::kHover, "ShowMacros"}},
     EExpect::kTooltip,
     nullptr,
     "MACROS: open or close the macro panel"},
    {"UndoShowsTheStepItTakesBack",
     {{EAct::kDrag, "Master_Volume_Knob"}, {EAct::kHover, "Undo"}},
     EExpect::kTooltip,
     nullptr,
     "Undo \""},
    {"TheAddDestinationButtonShowsItsTooltip",
     {{EAct::kClick, "ShowMacros"}, {EAct::kHover, "Panel Macro Add Destination"}},
     EExpect::kTooltip,
     nullptr,
     "ADD DESTINATION: "},
    {"APageTabShowsItsTooltip",
     {{EAct::kHover, "Page_Mod_Tab"}},
     EExpect::kTooltip,
     nullptr,
     "MODULATION: controls and the matrix"},
    {"APanelsCloseButtonShowsItsTooltip",
     {{EAct::kClick, "ShowHistory"}, {EAct::kHover, "History_Close"}},
     EExpect::kTooltip,
     nullptr,
     "CLOSE: close the edit history"},
    // A switch bound to a parameter keeps its own tooltip's bubble.
    {"TheComparisonSwitchShowsItsTooltip",
     {{EAct::kHover, "AB_Switch"}},
     EExpect::kTooltip,
     nullptr,
     "Compare two versions of the sound"},
    // The pointer resting on a knob or a slider shows its value in a bubble
    // beside it, as the read-out line gives it, and the bubble follows the
    // value while the wheel turns it.
    {"AKnobShowsItsValueInATooltip", {{EAct::kHover, "Master_Volume_Knob"}}, EExpect::kValueTooltip},
    {"AZoneKnobShowsItsValueInATooltip", {{EAct::kHover, "ZoneTone_Transpose_Knob"}}, EExpect::kValueTooltip},
    {"AnEnvelopeKnobShowsItsValueInATooltip",
     {{EAct::kClick, "Page_Voice_Tab"}, {EAct::kHover, "Envelopes_AmpAttack_Knob"}},
     EExpect::kValueTooltip},
    // The bubble goes once the pointer leaves the knob.
    {"AKnobsTooltipGoesWithThePointer",
     {{EAct::kHover, "Master_Volume_Knob"}, {EAct::kSeeTooltip}, {EAct::kHover, "Readout_Well"}},
     EExpect::kNoTooltip},
    // The next knob, where the bubble may lie, takes the hand's drag.
    {"TheKnobBesideAShownTooltipTakesTheDrag",
     {{EAct::kHover, "Master_Volume_Knob"}, {EAct::kSeeTooltip}, {EAct::kDrag, "Master_Tune_Knob"}},
     EExpect::kParamMoves},
    {"AKnobsTooltipFollowsTheWheel",
     {{EAct::kClick, "Page_Voice_Tab"},
      {EAct::kHover, "Lfo_Variation_Knob"},
      {EAct::kWheel, "Lfo_Variation_Knob"}},
     EExpect::kValueTooltip},
    // A macro's selector opens no menu (a click edits the macro), and shows
    // no menu's arrow.
    {"AMacroSelectorShowsNoMenuArrow",
     {{EAct::kClick, "ShowMacros"},
      {EAct::kSeeText, "MacroPanel_Destinations_Caption", "DESTINATIONS OF BRIGHTNESS"}},
     EExpect::kNoMenuArrow,
     "MacroPanel_Macro1_Select"},
    // The footer's panels.
    {"OpenPlaylists", {{EAct::kClick, "ShowPlaylists"}}, EExpect::kShown, "Perform"},
    {"OpenPresets",
     {{EAct::kClick, "ShowPresetBrowser"}},
     EExpect::kShown,
     "PresetBrowser",
     nullptr,
     nullptr,
     true},
    {"OpenHistory", {{EAct::kClick, "ShowHistory"}}, EExpect::kShown, "History"},
    // The history names a knob's step by the knob's label, its zone first,
    // with the values as the knob's read-out shows them.
    {"AKnobDraggedReadsInTheHistoryByItsLabel",
     {{EAct::kDrag, "ZoneTone_Transpose_Knob"},
      {EAct::kClick, "ShowHistory"},
      {EAct::kSeeHistoryLine, nullptr, "Zone 1 TRANSPOSE : 0 st > "}},
     EExpect::kShown,
     "History"},
    // A sample picked in the browser is one change of the musician's, read
    // once however many values of the zone keep it.
    {"ASamplePickedReadsOnceInTheHistory",
     {{EAct::kClick, "Page_Zones_Tab"},
      {EAct::kClick, "Zones_Browse"},
      {EAct::kClickOtherSample, nullptr},
      {EAct::kClick, "SampleBrowser_Close"},
      {EAct::kClick, "ShowHistory"},
      {EAct::kSeeWholeHistoryLine, nullptr, "Zone 1 Sample modified"}},
     EExpect::kShown,
     "History"},
    {"OpenMatrix", {{EAct::kClick, "ShowModMatrix"}}, EExpect::kShown, "ModMatrix"},
    {"OpenMacros", {{EAct::kClick, "ShowMacros"}}, EExpect::kShown, "macroPanel"},
    {"OpenLearn", {{EAct::kClick, "ShowMidiLearn"}}, EExpect::kShown, "MidiLearn"},
    {"OpenTutorials", {{EAct::kClick, "ShowTutorials"}}, EExpect::kShown, "TutorialList"},
    // The footer panel opened last lies on top of those open before it, and
    // each closes with its CLOSE.
    {"HistoryOverMacros",
     {{EAct::kClick, "ShowMacros"}, {EAct::kClick, "ShowHistory"}},
     EExpect::kOnTop,
     "History"},
    {"MatrixOverLearn",
     {{EAct::kClick, "ShowMidiLearn"}, {EAct::kClick, "ShowModMatrix"}},
     EExpect::kOnTop,
     "ModMatrix"},
    {"LearnOverMatrix",
     {{EAct::kClick, "ShowModMatrix"}, {EAct::kClick, "ShowMidiLearn"}},
     EExpect::kOnTop,
     "MidiLearn"},
    {"MacrosOverHistory",
     {{EAct::kClick, "ShowHistory"}, {EAct::kClick, "ShowMacros"}},
     EExpect::kOnTop,
     "macroPanel"},
    // The About panel (a click on the logo) closes with its CLOSE and with a
    // click beside it.
    {"CloseAbout", {{EAct::kClick, "Header_Logo"}, {EAct::kClick, "About_Close"}}, EExpect::kHidden, "About"},
    {"ClickBesideAboutClosesIt",
     {{EAct::kClick, "Header_Logo"}, {EAct::kClick, "About_TransparentPanel", nullptr, {40, 40}}},
     EExpect::kHidden,
     "About"},
    {"CloseHistory",
     {{EAct::kClick, "ShowHistory"}, {EAct::kClick, "History_Close"}},
     EExpect::kHidden,
     "History"},
    // A press beside the history closes it, and only closes it: the control
    // pressed is left as it was. UNDO leaves it open.
    {"ClickBesideHistoryClosesIt",
     {{EAct::kClick, "ShowHistory"}, {EAct::kClickBeside, "Page_Voice_Tab"}},
     EExpect::kHidden,
     "History"},
    {"ClickBesideHistoryLeavesTheControlPressed",
     {{EAct::kNote, "ZoneSample_Loop", "loop"},
      {EAct::kClick, "ShowHistory"},
      {EAct::kClickBeside, "ZoneSample_Loop"}},
     EExpect::kNoted,
     "ZoneSample_Loop",
     "loop"},
    {"UndoLeavesTheHistoryOpen",
     {{EAct::kDrag, "Master_Volume_Knob"}, {EAct::kClick, "ShowHistory"}, {EAct::kClick, "Undo"}},
     EExpect::kShown,
     "History"},
    // Samples: BROWSE opens the sample browser, and a click on a sample
    // there names it in the selected zone's sample parameter.
    {"OpenSamples",
     {{EAct::kClick, "Page_Mod_Tab"}, {EAct::kClick, "Page_Zones_Tab"}, {EAct::kClick, "Zones_Browse"}},
     EExpect::kShown,
     "SampleBrowser"},
    {"ClickASample",
     {{EAct::kClick, "Page_Mod_Tab"},
      {EAct::kClick, "Page_Zones_Tab"},
      {EAct::kClick, "Zones_Browse"},
      {EAct::kClickOtherSample, nullptr}},
     EExpect::kSamplePicked},
    // Another bank: the browser lists its samples and stays drawn.
    {"ClickABankKeepsTheSamplesDrawn",
     {{EAct::kClick, "Page_Mod_Tab"},
      {EAct::kClick, "Page_Zones_Tab"},
      {EAct::kClick, "Zones_Browse"},
      {EAct::kClick, "Drums"}},
     EExpect::kPicture,
     "SampleBrowser",
     "SampleBrowser_Drums.png"},
    // Presets: a click on a row of the browser loads it.
    {"ClickAPreset",
     {{EAct::kClick, "ShowPresetBrowser"}, {EAct::kClickOtherPreset, nullptr}},
     EExpect::kPresetChanges,
     nullptr,
     nullptr,
     nullptr,
     true},
    // Playlists: a click or a double-click on an entry, in the playlists'
    // editor or on the stage, loads it; an entry dragged onto the last one
    // goes last, and the playlist's file follows.
    {"ClickAPlaylistEntry",
     {{EAct::kClick, "ShowPlaylists"},
      {EAct::kClick, "Project_Demo"},
      {EAct::kClickPlaylistEntry, "Playlists Filter", "Chorus Strings"}},
     EExpect::kPresetChanges,
     nullptr,
     nullptr,
     nullptr,
     true},
    {"DoubleClickAPlaylistEntry",
     {{EAct::kClick, "ShowPlaylists"},
      {EAct::kClick, "Project_Demo"},
      {EAct::kDoubleClickPlaylistEntry, "Playlists Filter", "Split Bass Lead"}},
     EExpect::kPresetChanges,
     nullptr,
     nullptr,
     nullptr,
     true},
    {"ClickAStageEntry",
     {{EAct::kClick, "ShowPlaylists"},
      {EAct::kClick, "Project_Demo"},
      {EAct::kClickPlaylistEntry, "Live Playlist Component", "Chorus Strings"}},
     EExpect::kPresetChanges,
     nullptr,
     nullptr,
     nullptr,
     true},
    {"DragAPlaylistEntryLast",
     {{EAct::kClick, "ShowPlaylists"},
      {EAct::kClick, "Project_Demo"},
      {EAct::kDragPlaylistEntry, "Playlists Filter", "Layered Organ"}},
     EExpect::kPlaylistOrder,
     "Playlists Filter",
     "Split Bass Lead|Chorus Strings|Layered Organ",
     nullptr,
     true},
    // The header's preset well: a click opens its menu, and a preset picked
    // there through the packs and types is loaded.
    {"PickAPresetInTheWell",
     {{EAct::kClick, "PresetArea_Loader"},
      {EAct::kHoverMenuItem, nullptr, "All Packs"},
      {EAct::kHoverMenuItem, nullptr, "All Types"},
      {EAct::kChooseMenuItem, nullptr, "Split Bass Lead"}},
     EExpect::kPresetChanges,
     nullptr,
     nullptr,
     nullptr,
     true},
    // The preset search: typed keys reach the field, and the list follows.
    {"TypeIntoSearch",
     {{EAct::kClick, "ShowPresetBrowser"}, {EAct::kClick, "searchbar"}, {EAct::kType, nullptr, "bass"}},
     EExpect::kSearchText,
     "searchbar",
     "bass",
     nullptr,
     true},
    // Tab hands the keyboard to the result list and Tab again back to the
    // search: the keys typed then go on after the text, wherever the caret
    // was left in it.
    {"TabBackFromTheResultListTypesOnAfterTheSearch",
     {{EAct::kClick, "ShowPresetBrowser"},
      {EAct::kClick, "searchbar"},
      {EAct::kType, nullptr, "bass\x02\x02\t\te"}},
     EExpect::kFieldText,
     "searchbar",
     "basse",
     nullptr,
     true},
    // The search filters the list, the ranges' ends and markers show their
    // values, zone tiles and effect cells select their zone, and a tutorial
    // entry starts its tour.
    {"SearchFilters",
     {{EAct::kClick, "ShowPresetBrowser"}, {EAct::kClick, "searchbar"}, {EAct::kType, nullptr, "bass"}},
     EExpect::kSearchFilters,
     "searchbar",
     nullptr,
     nullptr,
     true},
    // A range's ends, a sample's markers and a matrix amount are named as
    // the musician knows them: the zone's row and the end, the marker, the
    // source's amount.
    {"HoverKeyEnd",
     {{EAct::kHover, "Ranges_Zone1"}},
     EExpect::kReadout,
     "ZONE 1 LOW KEY: ",
     nullptr,
     nullptr},
    // The root key is named as the key strip names its keys (note 69 is A3,
    // the strip's C3 being note 60).
    {"HoverRootNoteNamesTheStripsKey",
     {{EAct::kHover, "ZoneTone_RootNote_Knob"}},
     EExpect::kReadout,
     "ROOT NOTE: ",
     "A3"},
    {"HoverVelocityEnd",
     {{EAct::kHover, "Ranges_Velocity1"}},
     EExpect::kReadout,
     "ZONE 1 ",
     nullptr,
     nullptr},
    {"HoverMarkers",
     {{EAct::kHover, "ZoneSample_Markers"}},
     EExpect::kReadout,
     "SAMPLE START: ",
     " %",
     nullptr},
    {"ClickZoneTile", {{EAct::kClick, "Zone_3_Select"}}, EExpect::kParamMoves, nullptr, nullptr, nullptr},
    // A zone's LED is lit while the zone holds a sample: dark on an empty
    // zone, lit once the browser gives it one.
    {"AnEmptyZonesLedIsDark", {{EAct::kHover, "Zone_8_Select"}}, EExpect::kHidden, "Zone_8_Led"},
    {"ASampleGivenToAnEmptyZoneLightsItsLed",
     {{EAct::kClick, "Zone_8_Select"}, {EAct::kClick, "Zones_Browse"}, {EAct::kClickOtherSample, nullptr}},
     EExpect::kShown,
     "Zone_8_Led"},
    // An effect cell: its centre is its type menu, its top row (the zone's
    // number) selects the zone.
    {"ClickFxZoneCell",
     {{EAct::kClick, "Page_Fx_Tab"}, {EAct::kClick, "FxZone_3_Select", nullptr, {60, 18}}},
     EExpect::kParamMoves},
    // The effects page follows the selected zone's effect type whichever
    // way it changes: chosen in a zone's type menu, set by the host, the
    // zone selected, a preset loaded.
    {"AnEffectTypeChosenInTheZonesMenuShowsItsPage",
     {{EAct::kClick, "Page_Fx_Tab"},
      {EAct::kClick, "FxZone_1_Select", nullptr, {60, 18}},
      {EAct::kClick, "FxZone_1_Type"},
      {EAct::kChooseMenuItem, nullptr, "Phaser"}},
     EExpect::kEffectPage,
     "FxType_Phaser"},
    {"AnEffectTypeTheHostSetsShowsItsPage",
     {{EAct::kClick, "Page_Fx_Tab"},
      {EAct::kClick, "FxZone_1_Select", nullptr, {60, 18}},
      {EAct::kHostSets, "FxZone_1_Type", "0.75"}},
     EExpect::kEffectPage,
     "FxType_Delay"},
    // Zone 2's type changed while zone 1 is edited, then zone 2 selected.
    {"AZoneSelectedShowsItsOwnEffectsPage",
     {{EAct::kClick, "Page_Fx_Tab"},
      {EAct::kClick, "FxZone_1_Select", nullptr, {60, 18}},
      {EAct::kClick, "FxZone_2_Type"},
      {EAct::kChooseMenuItem, nullptr, "Reverb"},
      {EAct::kClick, "FxZone_2_Select", nullptr, {60, 18}}},
     EExpect::kEffectPage,
     "FxType_Dattorro"},
    {"AnEffectTypeTheHostSetsForTheSecondZoneShowsItsPageOnceItIsSelected",
     {{EAct::kClick, "Page_Fx_Tab"},
      {EAct::kClick, "FxZone_2_Select", nullptr, {60, 18}},
      {EAct::kHostSets, "FxZone_2_Type", "0.875"}},
     EExpect::kEffectPage,
     "FxType_ParamEq"},
    // A type button writes the selected zone's type only: zone 1, selected
    // again, shows its own.
    {"ATypeButtonOfTheSecondZoneLeavesTheFirstZonesPage",
     {{EAct::kClick, "Page_Fx_Tab"},
      {EAct::kClick, "FxZone_2_Select", nullptr, {60, 18}},
      {EAct::kClick, "FxSlot_Type_Phaser"},
      {EAct::kClick, "FxZone_1_Select", nullptr, {60, 18}}},
     EExpect::kEffectPage,
     "FxType_Chorus"},
    {"AZonePickedOnTheZonesPageShowsItsEffectsPage",
     {{EAct::kClick, "Page_Fx_Tab"},
      {EAct::kClick, "FxZone_3_Type"},
      {EAct::kChooseMenuItem, nullptr, "Delay"},
      {EAct::kClick, "Page_Zones_Tab"},
      {EAct::kClick, "Zone_3_Select"},
      {EAct::kClick, "Page_Fx_Tab"}},
     EExpect::kEffectPage,
     "FxType_Delay"},
    {"AnEffectTypeChosenAndUndoneShowsThePageBefore",
     {{EAct::kClick, "Page_Fx_Tab"},
      {EAct::kClick, "FxZone_1_Type"},
      {EAct::kChooseMenuItem, nullptr, "Phaser"},
      {EAct::kSeeStep, nullptr, "ZONE 1 EFFECT : Chorus > Phaser"},
      {EAct::kClick, "Undo"},
      {EAct::kSeeStep, nullptr, "Initial State"}},
     EExpect::kEffectPage,
     "FxType_Chorus"},
    {"APresetLoadedShowsItsEffectsPage",
     {{EAct::kClick, "Page_Fx_Tab"},
      {EAct::kClick, "FxZone_1_Select", nullptr, {60, 18}},
      {EAct::kClick, "FxZone_1_Type"},
      {EAct::kChooseMenuItem, nullptr, "Filter"},
      {EAct::kClick, "ShowPresetBrowser"},
      {EAct::kClickOtherPreset, nullptr},
      {EAct::kSeeLoaded, nullptr},
      // The effect type chosen was an edit the load did not keep.
      {EAct::kSeeText, "MessagePopup Title", "Edits not kept"},
      {EAct::kClick, "MessagePopup Buttons 1"},
      {EAct::kClick, "ShowPresetBrowser"}},
     EExpect::kEffectPage,
     nullptr,
     nullptr,
     nullptr,
     true},
    {"StartATutorial",
     {{EAct::kClick, "ShowTutorials"}, {EAct::kClick, "01_Getting Started"}},
     EExpect::kShown,
     "Tutorial_Main",
     nullptr,
     nullptr},
    // A source's AMOUNT knob in the matrix edits its control.
    {"DragMatrixAmount",
     {{EAct::kClick, "ShowModMatrix"}, {EAct::kDrag, "ModMatrix_Src1_Knob"}},
     EExpect::kParamMoves,
     nullptr,
     nullptr,
     nullptr},
    // A master value takes a typed number: a click on it, the keys, Return.
    // The tune is moved off 440 Hz first, to come back to it.
    {"TypeMasterTune",
     {{EAct::kDrag, "Master_Tune_Knob"},
      {EAct::kClick, "Master_Tune_Value"},
      {EAct::kType, nullptr, "440\n"}},
     EExpect::kHostText,
     "Master_Tune_Value",
     "440 Hz"},
    {"TypeMasterTranspose",
     {{EAct::kClick, "Master_Transpose_Value"}, {EAct::kType, nullptr, "-7\n"}},
     EExpect::kHostText,
     "Master_Transpose_Value",
     "-7 st"},
    {"TypeMasterVolume",
     {{EAct::kClick, "Master_Volume_Value"}, {EAct::kType, nullptr, "-12\n"}},
     EExpect::kHostText,
     "Master_Volume_Value",
     "-12.0 dB"},
    // Every value line whose number reads in its unit takes one too.
    {"TypeArpRate",
     {{EAct::kClick, "Page_Arp_Tab"}, {EAct::kClick, "Arp_Rate_Value"}, {EAct::kType, nullptr, "2\n"}},
     EExpect::kHostText,
     "Arp_Rate_Value",
     "2.00 Hz"},
    // From its slowest, a short drag of the arpeggiator's rate knob already
    // reaches a step every few seconds, not one a minute.
    {"DragArpRateUpFromItsSlowest",
     {{EAct::kClick, "Page_Arp_Tab"},
      {EAct::kClick, "Arp_Rate_Value"},
      {EAct::kType, nullptr, "0.01\n"},
      {EAct::kSeeText, "Arp_Rate_Value", "0.010 Hz"},
      {EAct::kDrag, "Arp_Rate_Knob"}},
     EExpect::kReachesAtLeast,
     "Arp_Rate_Knob",
     "0.15"},
    {"TypeLfoRate",
     {{EAct::kClick, "Page_Voice_Tab"}, {EAct::kClick, "Lfo_Rate_Value"}, {EAct::kType, nullptr, "5\n"}},
     EExpect::kHostText,
     "Lfo_Rate_Value",
     "5.00 Hz"},
    {"TypeDelayTime",
     {{EAct::kClick, "Page_Voice_Tab"},
      {EAct::kClick, "Effects_DelayTime_Value"},
      {EAct::kType, nullptr, "250\n"}},
     EExpect::kHostText,
     "Effects_DelayTime_Value",
     "250 ms"},
    // A text that is no number sets nothing and is said in the log.
    {"TypeNoNumberLeavesTheTune",
     {{EAct::kClick, "Master_Tune_Value"}, {EAct::kType, nullptr, "4..0\n"}},
     EExpect::kTypingRefused,
     "Master_Tune_Value"},
    // The modified mark: a preset picked in the header's well shows
    // unmarked; the first drag of a knob after a load marks it.
    {"PickingAPresetInTheWellShowsItUnmarked",
     {{EAct::kClick, "PresetArea_Loader"},
      {EAct::kHoverMenuItem, nullptr, "All Packs"},
      {EAct::kHoverMenuItem, nullptr, "All Types"},
      {EAct::kChooseMenuItem, nullptr, "Sub Bass"}},
     EExpect::kWellShows,
     nullptr,
     "",
     nullptr,
     true},
    {"ADragAfterALoadMarksThePreset",
     {{EAct::kClick, "PresetArea_Loader"},
      {EAct::kHoverMenuItem, nullptr, "All Packs"},
      {EAct::kHoverMenuItem, nullptr, "All Types"},
      {EAct::kChooseMenuItem, nullptr, "Sub Bass"},
      {EAct::kDrag, "Master_Volume_Knob"}},
     EExpect::kWellShows,
     nullptr,
     "*",
     nullptr,
     true},
    // Choosing which zone the zones or effects page shows changes no sound:
    // a zone tile clicked after a load leaves the preset unmarked.
    {"AZoneTileClickedAfterALoadLeavesThePresetUnmarked",
     {{EAct::kClick, "PresetArea_Loader"},
      {EAct::kHoverMenuItem, nullptr, "All Packs"},
      {EAct::kHoverMenuItem, nullptr, "All Types"},
      {EAct::kChooseMenuItem, nullptr, "Sub Bass"},
      {EAct::kClick, "Zone_3_Select"}},
     EExpect::kWellShows,
     nullptr,
     "",
     nullptr,
     true},
    {"AnEffectsZoneTileClickedAfterALoadLeavesThePresetUnmarked",
     {{EAct::kClick, "PresetArea_Loader"},
      {EAct::kHoverMenuItem, nullptr, "All Packs"},
      {EAct::kHoverMenuItem, nullptr, "All Types"},
      {EAct::kChooseMenuItem, nullptr, "Saw Bass"},
      {EAct::kClick, "Page_Fx_Tab"},
      {EAct::kClick, "FxZone_2_Select", nullptr, {60, 18}}},
     EExpect::kWellShows,
     nullptr,
     "",
     nullptr,
     true},
    // UNDO back to the sound as loaded takes the mark away, from the well
    // and from the state the host saves: after a load and at the start.
    {"AnEditUndoneBackToTheLoadedPresetUnmarksIt",
     {{EAct::kClick, "PresetArea_Loader"},
      {EAct::kHoverMenuItem, nullptr, "All Packs"},
      {EAct::kHoverMenuItem, nullptr, "All Types"},
      {EAct::kChooseMenuItem, nullptr, "Sub Bass"},
      {EAct::kDrag, "Master_Volume_Knob"},
      {EAct::kSeeWell, nullptr, "*"},
      {EAct::kClick, "Undo"},
      {EAct::kSeeStep, nullptr, "Preset Load : "}},
     EExpect::kWellShows,
     nullptr,
     "",
     nullptr,
     true},
    {"AnEditUndoneBackToTheFirstSoundUnmarksIt",
     {{EAct::kDrag, "Master_Volume_Knob"},
      {EAct::kSeeWell, nullptr, "*"},
      {EAct::kClick, "Undo"},
      {EAct::kSeeStep, nullptr, "Initial State"}},
     EExpect::kWellShows,
     nullptr,
     ""},
    // A macro renamed is an edit of the sound: marked, one step of the
    // history, and UNDO gives the old name back unmarked.
    {"AMacroRenamedMarksThePreset",
     {{EAct::kClick, "ShowMacros"},
      {EAct::kDoubleClick, "Macro 1 Name"},
      {EAct::kType, nullptr, "glow\n"},
      {EAct::kSeeStep, nullptr, "Macro 1 Name modified"}},
     EExpect::kWellShows,
     nullptr,
     "*"},
    {"AMacroRenameUndoneGivesTheNameBackUnmarked",
     {{EAct::kClick, "ShowMacros"},
      {EAct::kDoubleClick, "Macro 1 Name"},
      {EAct::kType, nullptr, "glow\n"},
      {EAct::kSeeText, "MacroPanel_Destinations_Caption", "DESTINATIONS OF GLOW"},
      {EAct::kClick, "Undo"},
      {EAct::kSeeStep, nullptr, "Initial State"},
      {EAct::kSeeText, "MacroPanel_Destinations_Caption", "DESTINATIONS OF BRIGHTNESS"}},
     EExpect::kWellShows,
     nullptr,
     ""},
    // The same through the preset browser: a preset clicked there, the
    // browser closed with PRESETS at once, then VOLUME dragged.
    {"ADragAfterALoadFromThePresetsMarksThePreset",
     {{EAct::kClick, "ShowPresetBrowser"},
      {EAct::kClickOtherPreset, nullptr},
      {EAct::kClick, "ShowPresetBrowser"},
      {EAct::kDrag, "Master_Volume_Knob"}},
     EExpect::kWellShows,
     nullptr,
     "*",
     nullptr,
     true},
    {"AnEditUndoneBackToAPresetFromThePresetsUnmarksIt",
     {{EAct::kClick, "ShowPresetBrowser"},
      {EAct::kClickOtherPreset, nullptr},
      {EAct::kClick, "ShowPresetBrowser"},
      {EAct::kDrag, "Master_Volume_Knob"},
      {EAct::kSeeWell, nullptr, "*"},
      {EAct::kClick, "Undo"},
      {EAct::kSeeStep, nullptr, "Preset Load : "}},
     EExpect::kWellShows,
     nullptr,
     "",
     nullptr,
     true},
    // The whole session: the mark seen after the drag, then the preset saved
    // from PRESETS under a name of the musician's, typed as soon as the save
    // popup is there and ended with Return, another preset picked and the
    // saved one picked again: unmarked, with the edit.
    {"AnEditSavedFromThePresetsComesBackUnmarkedWithTheEdit",
     {{EAct::kClick, "ShowPresetBrowser"},
      {EAct::kClickOtherPreset, nullptr},
      {EAct::kClick, "ShowPresetBrowser"},
      {EAct::kDrag, "Master_Volume_Knob"},
      {EAct::kSeeWell, nullptr, "*"},
      {EAct::kClick, "ShowPresetBrowser"},
      {EAct::kClick, "PresetBrowser_Save"},
      {EAct::kTypeInto, "PresetSavePopup", "my \n"},
      {EAct::kSeeWell, nullptr, ""},
      {EAct::kClickOtherPreset, nullptr},
      {EAct::kClickPresetLeft, nullptr}},
     EExpect::kEditKept,
     "Master_Volume_Knob",
     nullptr,
     nullptr,
     true},
    // A tour started over an edited sound asks first; Escape answers Cancel
    // and keeps the sound.
    {"ATourOverAnEditIsCancelledWithEscape",
     {{EAct::kDrag, "Master_Volume_Knob"},
      {EAct::kClick, "ShowTutorials"},
      {EAct::kClick, "01_Getting Started"},
      {EAct::kTypeInto, "MessagePopup", "\x1b"}},
     EExpect::kTourNotStarted,
     "Master_Volume_Knob"},
    // A macro's name typed in the macro panel is the session's.
    {"AMacroNameTypedIsKeptInTheSession",
     {{EAct::kClick, "ShowMacros"}, {EAct::kDoubleClick, "Macro 1 Name"}, {EAct::kType, nullptr, "glow\n"}},
     EExpect::kRestoredText,
     "Macro1_Name",
     "glow"},
    {"HoverMatrixAmount",
     {{EAct::kClick, "ShowModMatrix"}, {EAct::kHover, "ModMatrix_Src1_Knob"}},
     EExpect::kReadout,
     "VELOCITY AMOUNT: ",
     " %",
     nullptr},
    // A long menu is drawn at the editor's text size, within the screen.
    {"LearnAParameterMenuFits",
     {{EAct::kClick, "ShowMidiLearn"}, {EAct::kClick, "Midi Assign From List"}},
     EExpect::kMenuFits,
     "Midi Assign From List"},
    // Its thousands of parameters come in sub-menus, each within the screen
    // and the editor's height; a parameter picked through them is learned.
    {"LearnAParameterMenuWithinEditor",
     {{EAct::kClick, "ShowMidiLearn"}, {EAct::kClick, "Midi Assign From List"}},
     EExpect::kMenuWithinEditor,
     "Midi Assign From List"},
    {"LearnAParameterThroughItsSubMenus",
     {{EAct::kClick, "ShowMidiLearn"},
      {EAct::kClick, "Midi Assign From List"},
      {EAct::kHoverMenuItem, nullptr, "Master"},
      {EAct::kChooseMenuItem, nullptr, "Master Volume"}},
     EExpect::kLearnTarget,
     "Master_Volume_Knob"},
    // A menu is titled as the editor names the control that opened it.
    {"TheVelocityDestinationMenuIsTitledAsTheEditorNamesIt",
     {{EAct::kClick, "Page_Mod_Tab"}, {EAct::kClick, "ModControls_Velocity_Dest"}},
     EExpect::kMenuLacks,
     "VELOCITY DESTINATION",
     "Velocity Control Dest"},
    {"VelocityDestinationMenuFits",
     {{EAct::kClick, "Page_Mod_Tab"}, {EAct::kClick, "ModControls_Velocity_Dest"}},
     EExpect::kMenuWithinEditor,
     "ModControls_Velocity_Dest"},
    // The name dialogs are drawn: Save Preset As, a new playlist's name and
    // a playlist's new name.
    {"SavePresetAsIsDrawn",
     {{EAct::kClick, "ShowPresetBrowser"},
      {EAct::kClick, "Toolbar_Settings_Button"},
      {EAct::kChooseMenuItem, nullptr, "Save Preset As..."}},
     EExpect::kDrawn,
     "PresetSavePopup"},
    {"NewPlaylistNameIsDrawn",
     {{EAct::kClick, "ShowPlaylists"}, {EAct::kClick, "Project_New"}},
     EExpect::kDrawn,
     "ProjectSavePopup"},
    {"RenamePlaylistIsDrawn",
     {{EAct::kClick, "ShowPlaylists"},
      {EAct::kClick, "Project_Demo"},
      {EAct::kClick, "Current Concert Menu Button"},
      {EAct::kChooseMenuItem, nullptr, "Rename Playlist"}},
     EExpect::kDrawn,
     "ProjectSavePopup",
     nullptr,
     nullptr,
     true},
    // A user preset's row: a right-click opens its menu, whose Rename Preset
    // renames the file and the row; its Delete Preset asks first: Cancel
    // keeps the preset, Ok deletes it.
    {"RenameAUserPresetFromItsRowMenu",
     {{EAct::kClick, "ShowPresetBrowser"},
      {EAct::kRightClickPresetRow, nullptr, "a lead"},
      {EAct::kChooseMenuItem, nullptr, "Rename Preset"},
      {EAct::kTypeInto, "Rename Preset", "\b\b\b\b\b\ba new lead\n"}},
     EExpect::kUserPresets,
     nullptr,
     "a new lead",
     nullptr,
     true,
     false,
     0,
     "a lead"},
    {"DeleteAUserPresetFromItsRowMenuCancelled",
     {{EAct::kClick, "ShowPresetBrowser"},
      {EAct::kRightClickPresetRow, nullptr, "a lead"},
      {EAct::kChooseMenuItem, nullptr, "Delete Preset"},
      {EAct::kClick, "MessagePopup Buttons 2"}},
     EExpect::kUserPresets,
     nullptr,
     "a lead",
     nullptr,
     true,
     false,
     0,
     "a lead"},
    {"DeleteAUserPresetFromItsRowMenu",
     {{EAct::kClick, "ShowPresetBrowser"},
      {EAct::kRightClickPresetRow, nullptr, "a lead"},
      {EAct::kChooseMenuItem, nullptr, "Delete Preset"},
      {EAct::kClick, "MessagePopup Buttons 1"}},
     EExpect::kUserPresets,
     nullptr,
     "",
     nullptr,
     true,
     false,
     0,
     "a lead"},
    // What a musician types into a name dialog replaces the name it
    // proposes, also when the dialog opens a second time.
    {"ASavePresetAsNameTypedReplacesTheProposedOne",
     {{EAct::kClick, "ShowPresetBrowser"},
      {EAct::kClick, "Toolbar_Settings_Button"},
      {EAct::kChooseMenuItem, nullptr, "Save Preset As..."},
      {EAct::kClick, "Save Buttons Cancel"},
      {EAct::kClick, "Toolbar_Settings_Button"},
      {EAct::kChooseMenuItem, nullptr, "Save Preset As..."},
      {EAct::kTypeInto, "PresetSavePopup", "dusk"}},
     EExpect::kFieldText,
     "PresetSavePopup",
     "dusk"},
    {"ANewPlaylistNameTypedReplacesTheProposedOne",
     {{EAct::kClick, "ShowPlaylists"},
      {EAct::kClick, "Project_New"},
      {EAct::kClick, "Project Save Button Cancel"},
      {EAct::kClick, "Project_New"},
      {EAct::kTypeInto, "ProjectSavePopup", "dusk"}},
     EExpect::kFieldText,
     "ProjectSavePopup",
     "dusk"},
    {"APlaylistsNewNameTypedReplacesTheOldOne",
     {{EAct::kClick, "ShowPlaylists"},
      {EAct::kClick, "Project_Demo"},
      {EAct::kClick, "Current Concert Menu Button"},
      {EAct::kChooseMenuItem, nullptr, "Rename Playlist"},
      {EAct::kClick, "Project Save Button Cancel"},
      {EAct::kClick, "Current Concert Menu Button"},
      {EAct::kChooseMenuItem, nullptr, "Rename Playlist"},
      {EAct::kTypeInto, "ProjectSavePopup", "dusk"}},
     EExpect::kFieldText,
     "ProjectSavePopup",
     "dusk",
     nullptr,
     true},
    // The bank's rename dialog, a window of its own, its field taking the keys.
    {"ABanksNewNameTypedReplacesTheOldOne",
     {{EAct::kClick, "ShowPresetBrowser"},
      {EAct::kRightClickColumnEntry, "Packs Filter", kUserBank},
      {EAct::kChooseMenuItem, nullptr, "Rename bank My Sounds"},
      {EAct::kTypeInto, "Rename bank", "dusk"}},
     EExpect::kFieldText,
     "Rename bank",
     "dusk",
     nullptr,
     true,
     false,
     0,
     "Dusk Pad"},
    // The preset browser's MENU steps the editor through its sizes.
    {"MenuZoomOut",
     {{EAct::kClick, "ShowPresetBrowser"},
      {EAct::kClick, "Toolbar_Settings_Button"},
      {EAct::kHoverMenuItem, nullptr, "Resize Window"},
      {EAct::kChooseMenuItem, nullptr, "Zoom Out"}},
     EExpect::kEditorSize,
     nullptr,
     "75%"},
    {"MenuZoomInAt75",
     {{EAct::kClick, "ShowPresetBrowser"},
      {EAct::kClick, "Toolbar_Settings_Button"},
      {EAct::kHoverMenuItem, nullptr, "Resize Window"},
      {EAct::kChooseMenuItem, nullptr, "75%"},
      {EAct::kClick, "Toolbar_Settings_Button"},
      {EAct::kHoverMenuItem, nullptr, "Resize Window"},
      {EAct::kChooseMenuItem, nullptr, "Zoom In"}},
     EExpect::kEditorSize,
     nullptr,
     "100%"},
};

INSTANTIATE_TEST_SUITE_P(Gestures, ZamRealInput, testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// Undo and redo from the footer: one UNDO takes the musician's last gesture
// back whole, to the values the control had before it (a drag from where it
// was pressed, not from a point inside it), and REDO brings the gesture's
// values back. The steps before the gesture lead to it.
SRow UndoRow(const char* label, std::vector<SStep> steps, const std::vector<SStep>& gesture,
             const char* control, bool presets = false, const char* stepBefore = "Initial State")
{
    steps.push_back({EAct::kNote, control, "before"});
    steps.insert(steps.end(), gesture.begin(), gesture.end());
    steps.push_back({EAct::kSeeMovedFrom, control, "before"});
    steps.push_back({EAct::kNote, control, "after"});
    steps.push_back({EAct::kClick, "Undo"});
    steps.push_back({EAct::kSeeNoted, control, "before"});
    // One step back: the one before the gesture is in effect again.
    steps.push_back({EAct::kSeeStep, nullptr, stepBefore});
    steps.push_back({EAct::kClick, "Redo"});
    return {label, std::move(steps), EExpect::kNoted, control, "after", nullptr, presets};
}

std::vector<SRow> UndoRows()
{
    const std::vector<SStep> loadAPreset{{EAct::kClick, "ShowPresetBrowser"},
                                         {EAct::kClickOtherPreset, nullptr},
                                         {EAct::kSeeLoaded, nullptr},
                                         {EAct::kClick, "ShowPresetBrowser"}};
    return {
        UndoRow("ADrag", {}, {{EAct::kDrag, "Master_Volume_Knob"}}, "Master_Volume_Knob"),
        // The musician drags as soon as the preset is there.
        UndoRow("ADragAtOnceAfterALoad", loadAPreset, {{EAct::kDrag, "Master_Volume_Knob"}},
                "Master_Volume_Knob", true, "Preset Load : "),
        UndoRow("AnEffectTypeChosenFromItsMenu", {{EAct::kClick, "Page_Fx_Tab"}},
                {{EAct::kClick, "FxZone_1_Type"}, {EAct::kChooseMenuItem, nullptr, "Phaser"}},
                "FxZone_1_Type"),
        UndoRow("AValueTyped", {}, {{EAct::kClick, "Master_Volume_Value"}, {EAct::kType, nullptr, "-12\n"}},
                "Master_Volume_Value"),
        // The knob away from its start by automation, which the history
        // leaves out: the double-click's reset is the only step.
        UndoRow("ADoubleClickReset", {{EAct::kHostSets, "Master_Volume_Knob", "0.3"}},
                {{EAct::kDoubleClick, "Master_Volume_Knob"}}, "Master_Volume_Knob"),
        UndoRow("ASampleChosenForAZone",
                {{EAct::kClick, "Page_Mod_Tab"},
                 {EAct::kClick, "Page_Zones_Tab"},
                 {EAct::kClick, "Zones_Browse"}},
                {{EAct::kClickOtherSample, nullptr}}, "SampleBrowser"),
    };
}

INSTANTIATE_TEST_SUITE_P(Undo, ZamRealInput, testing::ValuesIn(UndoRows()),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// The learn list offers what a musician plays, by the words of the editor's
// pages: a control's parameter is there, and the editor's own state, the
// engine's inner settings, the host's controller inputs and the values the
// engine reports are not. Each row opens the menu (and the submenu of the
// word given) and looks for one offered and one left out.
std::vector<SRow> LearnListRows()
{
    struct SOffer
    {
        const char* mLabel;
        const char* mSubmenu; // the word whose submenu is opened, or null
        const char* mOffered;
        const char* mLeftOut;
    };
    const SOffer offers[] = {
        {"TheLearnListLeavesOutTheEditorsOpenMode", nullptr, "Master", "Open Mode"},
        {"TheLearnListLeavesOutTheRetuningMode", nullptr, "Master", "MTS Retuning Mode"},
        {"TheLearnListLeavesOutTheZoneTheEditorShows", nullptr, "Master", "Selected Zone"},
        {"TheLearnListOffersTheArpSwitchAlone", "Arp", "Arp On/Off", "Arp Playing On/Off"},
        {"TheLearnListLeavesOutTheArpsClockSettings", "Arp", "Arp Hold", "Arp Spp Hard Follow"},
    };
    std::vector<SRow> rows;
    for (const SOffer& offer : offers)
    {
        std::vector<SStep> steps{{EAct::kClick, "ShowMidiLearn"}, {EAct::kClick, "Midi Assign From List"}};
        if (offer.mSubmenu != nullptr)
            steps.push_back({EAct::kHoverMenuItem, nullptr, offer.mSubmenu});
        rows.push_back({offer.mLabel, std::move(steps), EExpect::kMenuLacks, offer.mOffered, offer.mLeftOut});
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(LearnList, ZamRealInput, testing::ValuesIn(LearnListRows()),
                         [](const auto& info) { return std::string(info.param.mLabel); });
// The pointer resting on a control that sets no value of its own (an
// effect type's button, the sample well, BROWSE) reads on the read-out line
// what the control does, under the name it shows; a value reads in its
// unit.
std::vector<SRow> ReadoutRows()
{
    struct SShown
    {
        const char* mLabel;
        const char* mPage;
        const char* mType; // the effect type shown first, or null
        const char* mControl;
        const char* mStart;
        const char* mEnd;
    };
    const SShown shown[] = {
        {"TheNoEffectButtonSaysWhatItDoes", "Page_Fx_Tab", nullptr, "FxSlot_Type_None",
         "NONE: ", " effect off"},
        {"TheChorusButtonSaysWhatItDoes", "Page_Fx_Tab", nullptr, "FxSlot_Type_Chorus", "CHORUS: ", "zone"},
        {"ThePhaserButtonSaysWhatItDoes", "Page_Fx_Tab", nullptr, "FxSlot_Type_Phaser", "PHASER: ", "zone"},
        {"TheDriveButtonSaysWhatItDoes", "Page_Fx_Tab", nullptr, "FxSlot_Type_TS808", "DRIVE: ", "zone"},
        {"TheCrusherButtonSaysWhatItDoes", "Page_Fx_Tab", nullptr, "FxSlot_Type_BitCrusher",
         "CRUSHER: ", "zone"},
        {"TheReverbButtonSaysWhatItDoes", "Page_Fx_Tab", nullptr, "FxSlot_Type_Dattorro", "REVERB: ", "zone"},
        {"TheDelayButtonSaysWhatItDoes", "Page_Fx_Tab", nullptr, "FxSlot_Type_Delay", "DELAY: ", "zone"},
        {"TheEqButtonSaysWhatItDoes", "Page_Fx_Tab", nullptr, "FxSlot_Type_ParamEq", "EQ: ", "zone"},
        {"TheFilterButtonSaysWhatItDoes", "Page_Fx_Tab", nullptr, "FxSlot_Type_MultiModeBiquad",
         "FILTER: ", "zone"},
        {"TheSampleWellSaysWhatItShows", "Page_Zones_Tab", nullptr, "Zones_Sample_Name",
         "SAMPLE: ", "another"},
        {"BrowseSaysWhatItDoes", "Page_Zones_Tab", nullptr, "Zones_Browse", "BROWSE: ", "plays"},
        {"TheReverbsModRateReadsInHertz", "Page_Fx_Tab", "FxSlot_Type_Dattorro", "FxDattorro_EMKFosc_Knob",
         "MOD RATE: ", " Hz"},
        {"TheDryWetReadsToATenthAtNone", "Page_Voice_Tab", nullptr, "Effects_FxDryWet_Knob",
         "DRY/WET: ", "0.0 %"},
        {"TheDrivesLevelReadsInDecibelsAsItsInput", "Page_Fx_Tab", "FxSlot_Type_TS808", "FxTS808_Level_Knob",
         "LEVEL: -12.0", " dB"},
    };
    std::vector<SRow> rows;
    for (const SShown& control : shown)
    {
        std::vector<SStep> steps{{EAct::kClick, control.mPage}};
        if (control.mType != nullptr)
            steps.push_back({EAct::kClick, control.mType});
        steps.push_back({EAct::kHover, control.mControl});
        rows.push_back({control.mLabel, std::move(steps), EExpect::kReadout, control.mStart, control.mEnd});
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Readouts, ZamRealInput, testing::ValuesIn(ReadoutRows()),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// The footer's panels that close on a press beside them, one rule for all:
// the press on a page's tab beside the open panel closes it and only closes
// it (the page it would show stays hidden); a press on the panel itself
// leaves it open.
std::vector<SRow> FooterPanelBesideRows()
{
    struct SPanel
    {
        const char* mShow;
        const char* mPanel;
        const char* mInside;
        const char* mClosesLabel;
        const char* mOnlyClosesLabel;
        const char* mStaysLabel;
        const char* mSwitchLabel;
    };
    const SPanel panels[] = {
        {"ShowHistory", "History", "History_Caption", "PressBesideHistoryClosesIt",
         "PressBesideHistoryLeavesThePageBeneath", "PressInsideHistoryLeavesItOpen",
         "PressBesideHistoryLeavesLoopAsItWas"},
        {"ShowModMatrix", "ModMatrix", "ModMatrix_Caption", "PressBesideMatrixClosesIt",
         "PressBesideMatrixLeavesThePageBeneath", "PressInsideMatrixLeavesItOpen",
         "PressBesideMatrixLeavesLoopAsItWas"},
        {"ShowMacros", "macroPanel", "MacroPanel_Caption", "PressBesideMacrosClosesThem",
         "PressBesideMacrosLeavesThePageBeneath", "PressInsideMacrosLeavesThemOpen",
         "PressBesideMacrosLeavesLoopAsItWas"},
    };
    std::vector<SRow> rows;
    for (const SPanel& panel : panels)
    {
        const std::vector<SStep> beside{{EAct::kClick, panel.mShow}, {EAct::kClickBeside, "Page_Voice_Tab"}};
        rows.push_back({panel.mClosesLabel, beside, EExpect::kHidden, panel.mPanel});
        rows.push_back({panel.mOnlyClosesLabel, beside, EExpect::kHidden, "Page_Voice"});
        rows.push_back({panel.mStaysLabel,
                        {{EAct::kClick, panel.mShow}, {EAct::kClick, panel.mInside}},
                        EExpect::kShown,
                        panel.mPanel});
        // The press that closes the panel over a switch of the page leaves
        // the switch, the sound and the preset's mark as they were.
        rows.push_back({panel.mSwitchLabel,
                        {{EAct::kClick, panel.mShow}, {EAct::kClickBeside, "ZoneSample_Loop"}},
                        EExpect::kWellShows,
                        nullptr,
                        ""});
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(FooterPanels, ZamRealInput, testing::ValuesIn(FooterPanelBesideRows()),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// A turn of the wheel over a knob steps it once a notch, the first notch as
// every later one, whatever the pointer did on the knob before the turn: N
// notches give N steps.
std::vector<SRow> WheelTurnRows()
{
    struct SKnob
    {
        const char* mLabel;
        const char* mPage; // the tab that shows the knob; null for the first page
        const char* mKnob;
    };
    const SKnob knobs[] = {
        {"ZoneTranspose", nullptr, "ZoneTone_Transpose_Knob"},
        {"LfoVariation", "Page_Voice_Tab", "Lfo_Variation_Knob"},
        {"LfoDelay", "Page_Voice_Tab", "Lfo_Delay_Knob"},
        {"MasterVolume", nullptr, "Master_Volume_Knob"},
        {"Cutoff", "Page_Voice_Tab", "Filter_Cutoff_Knob"},
    };
    struct SBefore
    {
        const char* mLabel;
        std::optional<EAct> mAct; // on the knob, before the turn
        const char* mNotches;
    };
    const SBefore befores[] = {
        {"FiveNotches", std::nullopt, "5"},
        {"NotchesAfterAClick", EAct::kClick, "2"},
        {"NotchesAfterADrag", EAct::kDrag, "2"},
    };
    static std::vector<std::string> labels;
    labels.clear();
    std::vector<SRow> rows;
    for (const SBefore& before : befores)
        for (const SKnob& knob : knobs)
        {
            std::vector<SStep> steps;
            if (knob.mPage != nullptr)
                steps.push_back({EAct::kClick, knob.mPage});
            if (before.mAct)
                steps.push_back({*before.mAct, knob.mKnob});
            steps.push_back({EAct::kWheelNotches, knob.mKnob, before.mNotches});
            labels.push_back(std::string(before.mLabel) + "Step" + knob.mLabel);
            rows.push_back({nullptr, steps, EExpect::kParamMoves});
        }
    // The knob bound to another zone's parameter once that zone is picked.
    labels.push_back("NotchesStepTheTransposeOfTheZonePicked");
    rows.push_back({nullptr,
                    {{EAct::kWheelNotches, "ZoneTone_Transpose_Knob", "2"},
                     {EAct::kClick, "Zone_3_Select"},
                     {EAct::kWheelNotches, "ZoneTone_Transpose_Knob", "2"}},
                    EExpect::kParamMoves});
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].mLabel = labels[i].c_str();
    return rows;
}

INSTANTIATE_TEST_SUITE_P(WheelTurns, ZamRealInput, testing::ValuesIn(WheelTurnRows()),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// A right-click on a knob, with or without LEARN open, is a press without a
// drag (with LEARN it forgets the knob's controller, which these knobs have
// none of), and the wheel over a list is handed to what holds the list: the
// sound stays as it was, and the preset unmarked. (LEARN's panel lies over
// the zone's knobs.)
std::vector<SRow> HarmlessGestureRows()
{
    struct SGesture
    {
        const char* mLabel;
        const char* mPage; // the tab that shows the control; null for the first page
        EAct mAct;
        const char* mControl;
        bool mBesideLearn = false; // seen beside LEARN's open panel
    };
    const SGesture gestures[] = {
        {"RightClickOnMasterVolume", nullptr, EAct::kRightClick, "Master_Volume_Knob", true},
        {"RightClickOnCutoff", "Page_Voice_Tab", EAct::kRightClick, "Filter_Cutoff_Knob", true},
        {"RightClickOnZoneTranspose", nullptr, EAct::kRightClick, "ZoneTone_Transpose_Knob"},
        {"WheelOverVelocityDestination", "Page_Mod_Tab", EAct::kWheel, "ModControls_Velocity_Dest"},
        {"WheelOverPlayDirection", nullptr, EAct::kWheel, "ZoneSample_Direction"},
        {"WheelOverPolyphony", nullptr, EAct::kWheel, "ZoneSample_Polyphony"},
    };
    static std::vector<std::string> labels;
    labels.clear();
    std::vector<SRow> rows;
    for (const bool learn : {false, true})
        for (const SGesture& gesture : gestures)
        {
            if (learn && !gesture.mBesideLearn)
                continue;
            std::vector<SStep> steps;
            if (learn)
                steps.push_back({EAct::kClick, "ShowMidiLearn"});
            if (gesture.mPage != nullptr)
                steps.push_back({EAct::kClick, gesture.mPage});
            steps.push_back({gesture.mAct, gesture.mControl});
            labels.push_back(std::string(gesture.mLabel) + (learn ? "WithLearnOpen" : "") + "LeavesTheSound");
            rows.push_back({nullptr, steps, EExpect::kWellShows, nullptr, ""});
        }
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].mLabel = labels[i].c_str();
    return rows;
}

INSTANTIATE_TEST_SUITE_P(HarmlessGestures, ZamRealInput, testing::ValuesIn(HarmlessGestureRows()),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// Each column of the preset browser, at the editor's first size and at each
// size the browser's MENU offers: its last entry is shown whole, a click on
// it lands on it, and the list narrows to that entry's factory presets.
std::vector<SRow> ColumnEndRows()
{
    struct SSize
    {
        const char* mLabel;
        std::vector<const char*> mChoices; // under MENU's "Resize Window", in turn
    };
    const SSize sizes[] = {
        {"AtOpeningSize", {}},
        {"At75", {"75%"}},
        {"At100After75", {"75%", "100%"}},
    };
    struct SColumn
    {
        const char* mLabel;
        const char* mName;
        const char* mLastEntry;
        std::size_t mPresets; // the factory presets the entry lists
    };
    const SColumn columns[] = {
        {"Type", "Types Filter", "Custom", 1},
        {"Bank", "Packs Filter", "Pads", 5},
        {"Designer", "Designers Filter", "Tavorin", 34},
    };
    static std::vector<std::string> labels;
    labels.clear();
    std::vector<SRow> rows;
    for (const SColumn& column : columns)
        for (const SSize& size : sizes)
        {
            std::vector<SStep> steps{{EAct::kClick, "ShowPresetBrowser"}};
            for (const char* choice : size.mChoices)
            {
                steps.push_back({EAct::kClick, "Toolbar_Settings_Button"});
                steps.push_back({EAct::kHoverMenuItem, nullptr, "Resize Window"});
                steps.push_back({EAct::kChooseMenuItem, nullptr, choice});
            }
            steps.push_back({EAct::kClickLastEntry, column.mName});
            labels.push_back(std::string("LastEntryOf") + column.mLabel + size.mLabel);
            SRow row{nullptr, steps, EExpect::kColumnFilters, column.mName, column.mLastEntry, nullptr, true};
            row.mPresetCount = column.mPresets;
            rows.push_back(row);
        }
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].mLabel = labels[i].c_str();
    return rows;
}

INSTANTIATE_TEST_SUITE_P(ColumnEnds, ZamRealInput, testing::ValuesIn(ColumnEndRows()),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// ---- A menu's item that opens a name field, outside the editor ----

// A window of the test's own: a list that takes the keyboard when clicked, a
// button whose menu's "Rename" item shows a name field and gives it the
// keyboard, as the editor's name popups do.
class CMenuWindow : public juce::Component
{
public:
    CMenuWindow()
    {
        mList.setName("list");
        mList.setWantsKeyboardFocus(true);
        mButton.setName("menu button");
        mField.setName("name field");
        mButton.onClick = [this]
        {
            juce::PopupMenu menu;
            menu.addItem(1, "Rename");
            JuceVelkaroLib::LaunchPopupMenu(menu, juce::PopupMenu::Options().withTargetComponent(&mButton),
                                            [this](int chosen)
                                            {
                                                if (chosen != 1)
                                                    return;
                                                mField.setVisible(true);
                                                mField.grabKeyboardFocus();
                                            });
        };
        addAndMakeVisible(mList);
        addAndMakeVisible(mButton);
        addChildComponent(mField);
        mList.setBounds(10, 10, 200, 100);
        mButton.setBounds(220, 10, 100, 30);
        mField.setBounds(10, 150, 200, 30);
    }

    juce::Component mList;
    juce::TextButton mButton;
    juce::TextEditor mField;
};

// The presses and releases the toolkit has handled, on any window.
class CPressCount : public juce::MouseListener
{
public:
    void mouseDown(const juce::MouseEvent&) override { ++mPresses; }
    void mouseUp(const juce::MouseEvent&) override { ++mReleases; }
    std::atomic<int> mPresses{0};
    std::atomic<int> mReleases{0};
};

class MenuItemField : public ZamTests::ZamControllerFixture
{
protected:
    void SetUp() override
    {
        if (!CServerEnvironment::GetError().empty())
            GTEST_SKIP() << "no X server of the test's own: " << CServerEnvironment::GetError();
        // The plug-in object runs the toolkit's message thread.
        Watched("the plug-in object's start", [&] { ZamControllerFixture::SetUp(); });
        if (HasFatalFailure())
            return;
        mPointer = std::make_unique<CRealPointer>();
        ASSERT_EQ(mPointer->GetError(), "");
        mPointer->MoveTo(1900, 1070);
        // Embedded in a host's window, as the editor is.
        const unsigned long host = mPointer->OpenHostWindow(400, 300);
        OnMessageThread(
            [&]
            {
                mWindow = std::make_unique<CMenuWindow>();
                mWindow->setBounds(0, 0, 400, 300);
                mWindow->addToDesktop(0, reinterpret_cast<void*>(host));
                mWindow->setVisible(true);
                juce::Desktop::getInstance().addGlobalMouseListener(&mPresses);
            });
        ASSERT_TRUE(Testing::WaitUntil(
            [&]
            {
                const unsigned long window = WindowId();
                return window != 0 && mPointer->IsMapped(window);
            }))
            << "the test's window never showed";
    }

    void TearDown() override
    {
        if (mWindow != nullptr)
            OnMessageThread(
                [&]
                {
                    juce::PopupMenu::dismissAllActiveMenus();
                    juce::Desktop::getInstance().removeGlobalMouseListener(&mPresses);
                    mWindow.reset();
                });
        mPointer.reset();
        if (mController != nullptr)
            Watched("the plug-in object's end", [&] { ZamControllerFixture::TearDown(); });
    }

    // A press and release of the left button on the centre of a control,
    // the release once the toolkit has handled the press; back once it has
    // handled the release.
    void Click(juce::Component& control)
    {
        const unsigned long window = MoveOnto(control);
        if (window == 0)
            return;
        const int presses = mPresses.mPresses;
        const int releases = mPresses.mReleases;
        mPointer->Button(1, true);
        const bool pressed = WaitNudging(window, [&] { return mPresses.mPresses > presses; });
        mPointer->Button(1, false);
        ASSERT_TRUE(pressed) << "the press on " << NameOf(&control) << " was never handled";
        ASSERT_TRUE(WaitNudging(window, [&] { return mPresses.mReleases > releases; }))
            << "the release on " << NameOf(&control) << " was never handled";
    }

    // The pointer onto the centre of a control; the control's window, 0
    // (with a failure) when it has none.
    unsigned long MoveOnto(juce::Component& control)
    {
        unsigned long window = 0;
        juce::Point<int> local;
        OnMessageThread(
            [&]
            {
                juce::Component* top = control.getTopLevelComponent();
                juce::ComponentPeer* peer = top->getPeer();
                if (peer == nullptr)
                    return;
                window = WindowOf(*top);
                const float scale =
                    static_cast<float>(peer->getPlatformScaleFactor()) * top->getDesktopScaleFactor();
                const juce::Point<int> at =
                    top->getLocalPoint(&control, control.getLocalBounds().getCentre());
                local = {juce::roundToInt(static_cast<float>(at.x) * scale),
                         juce::roundToInt(static_cast<float>(at.y) * scale)};
            });
        EXPECT_NE(window, 0ul) << NameOf(&control) << " has no window";
        int x = 0;
        int y = 0;
        if (window == 0 || !mPointer->ToScreen(window, local.x, local.y, x, y))
        {
            ADD_FAILURE() << NameOf(&control) << " is not on the screen";
            return 0;
        }
        mPointer->MoveTo(x + 3, y + 1);
        mPointer->MoveTo(x, y);
        return window;
    }

    // Waits for a condition, waking the toolkit with one more event for a
    // window now and then: an event Xlib has already read from the
    // connection waits in its queue, which the toolkit's wait on the
    // connection cannot see (as the gesture table's waits do).
    template <typename Condition> bool WaitNudging(unsigned long window, Condition&& condition)
    {
        return ZamInputTests::WaitNudging(*mPointer, window, condition);
    }

    // The test's window's X window; 0 while it has none.
    unsigned long WindowId()
    {
        unsigned long window = 0;
        OnMessageThread([&] { window = WindowOf(*mWindow); });
        return window;
    }

    // What holds the keyboard, as the toolkit sees it, and whether the X
    // server gives that window the keys.
    std::pair<juce::Component*, bool> KeyboardHolder()
    {
        std::pair<juce::Component*, bool> holder{nullptr, false};
        OnMessageThread(
            [&]
            {
                holder.first = juce::Component::getCurrentlyFocusedComponent();
                holder.second = holder.first != nullptr && holder.first->getPeer() != nullptr &&
                                holder.first->getPeer()->isFocused();
            });
        return holder;
    }

    // The list clicked (it takes the keyboard), the menu button clicked and
    // the pointer rested on the menu's "Rename".
    void OpenTheMenuOnRename()
    {
        Click(mWindow->mList);
        ASSERT_TRUE(Testing::WaitUntil(
            [&]
            {
                const auto holder = KeyboardHolder();
                return holder.first == &mWindow->mList && holder.second;
            }))
            << "the clicked list never took the keyboard";
        Click(mWindow->mButton);
        juce::Component* item = nullptr;
        ASSERT_TRUE(Testing::WaitUntil(
            [&]
            {
                unsigned long menuWindow = 0;
                OnMessageThread(
                    [&]
                    {
                        juce::Component* menu = nullptr;
                        item = FindMenuItem("Rename", menu);
                        if (item != nullptr)
                            menuWindow = WindowOf(*menu);
                    });
                return menuWindow != 0 && mPointer->IsMapped(menuWindow);
            }))
            << "the menu never showed its item";
        ASSERT_NE(MoveOnto(*item), 0ul);
    }

    // "Rename" clicked until the menu takes the click (a menu drops a
    // release that comes soon after it opened), whileHeld run between each
    // press and its release; the test's window is woken meanwhile (the
    // menu's may be gone). Empty when taken, else why not.
    std::string ClickRenameUntilTaken(const WhileHeld& whileHeld = {})
    {
        const unsigned long window = WindowId();
        return ClickOpenMenuItemUntilTaken(
            *mPointer, "Rename",
            [&](const std::function<bool()>& condition)
            {
                return WaitNudging(window,
                                   [&]
                                   {
                                       bool met = false;
                                       OnMessageThread([&] { met = condition(); });
                                       return met;
                                   });
            },
            whileHeld);
    }

    // The field the menu opened holds the keyboard, and "dusk" typed lands
    // in it.
    void ExpectTheFieldTakesWhatIsTyped()
    {
        const unsigned long window = WindowId();
        std::string holderName;
        ASSERT_TRUE(WaitNudging(window,
                                [&]
                                {
                                    const auto holder = KeyboardHolder();
                                    holderName = NameOf(holder.first);
                                    return holder.first == &mWindow->mField && holder.second;
                                }))
            << "the keyboard is on " << holderName << ", not on the field the menu opened";
        mPointer->Type("dusk");
        std::string text;
        EXPECT_TRUE(WaitNudging(window,
                                [&]
                                {
                                    OnMessageThread([&] { text = mWindow->mField.getText().toStdString(); });
                                    return text == "dusk";
                                }))
            << "the field holds \"" << text << "\", not \"dusk\"; the keyboard is on "
            << NameOf(KeyboardHolder().first);
    }

    std::unique_ptr<CRealPointer> mPointer;
    std::unique_ptr<CMenuWindow> mWindow;
    CPressCount mPresses;
};

// The press on the menu's item hands the X focus to the menu's window; the
// name field the item opens must still get the keys typed into it, not the
// list that held the keyboard before the menu.
TEST_F(MenuItemField, KeysTypedIntoAFieldAMenuItemOpenedReachIt)
{
    ASSERT_NO_FATAL_FAILURE(OpenTheMenuOnRename());
    const std::string dropped = ClickRenameUntilTaken();
    ASSERT_TRUE(dropped.empty()) << dropped;
    ExpectTheFieldTakesWhatIsTyped();
}

// The menu's window takes the X focus while the button is held on the item,
// after the press gave it back to the test's window (as the toolkit's own
// grab for a pressed window does when it comes late): when the menu answers,
// nothing of the test's window holds the keyboard, and the window's focus-in
// comes only after the answer asked for the focus again. The field the item
// opens must still get the keys typed into it, not what held the keyboard
// before the menu, which that focus-in hands it back to.
TEST_F(MenuItemField, KeysTypedIntoTheFieldReachItWhenTheMenuTookTheFocusDuringThePress)
{
    ASSERT_NO_FATAL_FAILURE(OpenTheMenuOnRename());
    const unsigned long window = WindowId();
    const std::string dropped = ClickRenameUntilTaken(
        [&]() -> std::string
        {
            // The press handled has given the window its keyboard back (a
            // press the menu dropped before leaves it with the menu); the
            // menu's window then takes the X focus from it.
            unsigned long menuWindow = 0;
            OnMessageThread([&] { menuWindow = FindShownMenuItem("Rename").mWindow; });
            if (menuWindow == 0)
                return std::string("the menu went during the press on its item");
            mPointer->FocusWindow(menuWindow);
            if (!WaitNudging(window, [&] { return KeyboardHolder().first == nullptr; }))
                return "the window kept the keyboard after the menu's window took the X focus, on " +
                       NameOf(KeyboardHolder().first);
            return {};
        });
    ASSERT_TRUE(dropped.empty()) << dropped;
    ExpectTheFieldTakesWhatIsTyped();
}

} // namespace
} // namespace Velkaro::ZamInputTests
