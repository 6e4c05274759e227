// A guided tour taken as a musician takes it: the editor embedded in a host
// window on the program's own X server (started for the whole program by the
// real-input cases), the tour picked from the footer's list with the
// server's pointer, and each step done by hand: a click on the control the
// step asks for, a knob turned, NEXT pressed. What the musician sees at each
// step (its counter, the page shown, the dimmed rest that takes no clicks and
// no wheel) and what the host and a saved state read after the knobs the tour
// asked to turn are checked, not only that the tour moved on.

#include "tests/engine/voices/SampleFileFixtures.h"
#include "tests/zam/controller/ZamControllerFixture.h"
#include "tests/zam/controller/ZamSoundRender.h"
#include "tests/zaminput/EditHistory.h"
#include "tests/zaminput/HostedEditor.h"
#include "tests/zaminput/MenuClick.h"
#include "tests/zaminput/PopupOnScreen.h"
#include "tests/zaminput/RealPointer.h"
#include "tests/zaminput/RestoredState.h"
#include "tests/zaminput/Watch.h"
#include "tests/zaminput/ZamHostedEditorFixture.h"

#include "basictools/UserDataRoot.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/midi/MidiConfigManager.h"
#include "jucevelkarolib/src/midilearn/MidiAssignmentResultList.h"
#include "jucevelkarolib/src/samplebrowser/SampleBrowser.h"
#include "jucevelkarolib/src/samplebrowser/SampleList.h"
#include "jucevelkarolib/src/tutorials/TutoFocusComponent.h"
#include "jucevelkarolib/src/widgets/samples/SampleViewer.h"
#include "wrapperlib/interfaces/ParamValue.h"

#include "tests/support/OpenMenuItems.h"
#include "tests/support/WaitUntil.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace Velkaro::ZamInputTests::RealTour
{
namespace
{
using JuceVelkaroLib::DeclarativeUI::SmartComponent;
using ZamTests::OnMessageThread;

// Counts the pointer events the editor's components took, so that a step
// waits until the editor has handled the event it sent.
class CEventCount : public juce::MouseListener
{
public:
    void mouseMove(const juce::MouseEvent&) override { ++mMoves; }
    void mouseEnter(const juce::MouseEvent&) override { ++mMoves; }
    void mouseDown(const juce::MouseEvent&) override { ++mDowns; }
    void mouseDrag(const juce::MouseEvent&) override { ++mDrags; }
    void mouseUp(const juce::MouseEvent&) override { ++mUps; }
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++mWheels; }

    // Message thread only.
    int mMoves = 0;
    int mDowns = 0;
    int mDrags = 0;
    int mUps = 0;
    int mWheels = 0;
};

class ZamRealTour : public CZamOpenEditor<CEventCount>
{
protected:
    // A control by name: the builder's, or one a list made for itself (the
    // tour list's entries). Message thread.
    SmartComponent* FindControl(const std::string& name)
    {
        if (SmartComponent* built = mController->GetUIBuilder(0)->FindComponent(name))
            return built;
        return FindNamedIn<SmartComponent>({mRoot}, name);
    }

    // Waits until the editor has taken one more event of a kind.
    void WaitForEvent(int CEventCount::*kind, int before, const char* what)
    {
        EXPECT_TRUE(WaitOnMessageThread([&] { return mEvents.*kind > before; }))
            << "the editor never handled the " << what;
    }

    int CountOf(int CEventCount::*kind)
    {
        int count = 0;
        OnMessageThread([&] { count = mEvents.*kind; });
        return count;
    }

    // The server's pointer onto the centre of a shown control (moved by
    // way of a point beside it, so that the editor sees a move).
    void MoveOnto(const std::string& name, juce::Point<int>* centre = nullptr)
    {
        juce::Point<int> local;
        bool shown = false;
        OnMessageThread(
            [&]
            {
                SmartComponent* control = FindControl(name);
                shown = IsShownIn(control, *mRoot);
                if (!shown)
                    return;
                local = mRoot->getLocalPoint(control, control->getLocalBounds().getCentre());
            });
        ASSERT_TRUE(shown) << name << " is not shown";
        juce::Point<int> at;
        ASSERT_NO_FATAL_FAILURE(MoveOntoPoint(local, {3, 3}, "pointer's move", at));
        if (centre != nullptr)
            *centre = at;
    }

    // The pointer moved onto a point of the editor (local: in the top
    // component's pixels) by way of the point aside from it, once the editor
    // took the move; at: the point on screen.
    void MoveOntoPoint(juce::Point<int> local, juce::Point<int> aside, const char* what, juce::Point<int>& at)
    {
        juce::Point<int> screen;
        ASSERT_TRUE(TopPointOnScreen(*mPointer, static_cast<unsigned long>(mWindow), *mRoot, local, screen));
        const int moves = CountOf(&CEventCount::mMoves);
        mPointer->MoveTo(screen.x + aside.x, screen.y + aside.y);
        mPointer->MoveTo(screen.x, screen.y);
        WaitForEvent(&CEventCount::mMoves, moves, what);
        at = screen;
    }

    // A click (button 1) or a right-click (button 3) on a control.
    void Click(const std::string& name, int button = 1)
    {
        ASSERT_NO_FATAL_FAILURE(MoveOnto(name));
        const int ups = CountOf(&CEventCount::mUps);
        mPointer->Button(button, true);
        mPointer->Button(button, false);
        WaitForEvent(&CEventCount::mUps, ups, "click");
    }

    // A knob turned: pressed on its centre and dragged 40 pixels, up (down
    // when its parameter lies in the upper half of its range).
    void Turn(const std::string& name, const char* param)
    {
        const int step = ValueOf(param) > 0.5f ? 5 : -5;
        juce::Point<int> at;
        ASSERT_NO_FATAL_FAILURE(MoveOnto(name, &at));
        mPointer->Button(1, true);
        for (int k = 1; k <= 8; ++k)
        {
            const int drags = CountOf(&CEventCount::mDrags);
            mPointer->MoveTo(at.x, at.y + step * k);
            WaitForEvent(&CEventCount::mDrags, drags, "drag");
        }
        const int ups = CountOf(&CEventCount::mUps);
        mPointer->Button(1, false);
        WaitForEvent(&CEventCount::mUps, ups, "release");
    }

    // Three notches of the wheel over a control, up (down when the
    // parameter lies in the upper half of its range), as would turn it.
    void WheelOver(const std::string& name, const char* param)
    {
        const int button = ValueOf(param) > 0.5f ? 5 : 4;
        ASSERT_NO_FATAL_FAILURE(MoveOnto(name));
        for (int k = 0; k < 3; ++k)
        {
            const int wheels = CountOf(&CEventCount::mWheels);
            mPointer->Button(button, true);
            mPointer->Button(button, false);
            WaitForEvent(&CEventCount::mWheels, wheels, "wheel");
        }
    }

    // A click on the item of an open menu, made again until the menu takes
    // it (a menu drops a release that comes soon after it opened, which is
    // the release of the click that opened it); waits until the menu goes.
    // With click false the pointer only rests on the item (its submenu
    // opens).
    void ChooseMenuItem(const std::string& text, bool click = true)
    {
        SShownMenuItem shown;
        ASSERT_TRUE(Testing::WaitUntil(
            [&]
            {
                OnMessageThread([&] { shown = FindShownMenuItem(text); });
                return shown.mItem != nullptr && mPointer->IsMapped(shown.mWindow);
            }))
            << "no open menu holds \"" << text << "\"";
        int x = 0;
        int y = 0;
        ASSERT_TRUE(mPointer->ToScreen(shown.mWindow, shown.mAt.x, shown.mAt.y, x, y));
        mPointer->MoveTo(x + 3, y + 1);
        mPointer->MoveTo(x, y);
        if (!click)
            return;
        const std::string dropped = ClickOpenMenuItemUntilTaken(*mPointer, text,
                                                                [&](const std::function<bool()>& condition)
                                                                { return WaitOnMessageThread(condition); });
        ASSERT_TRUE(dropped.empty()) << dropped;
        EXPECT_TRUE(WaitOnMessageThread(
            [&]
            {
                juce::Component* open = nullptr;
                return Testing::FindOpenMenuItem(text, open) == nullptr;
            }))
            << "the menu stayed open after the click on \"" << text << "\"";
    }

    // Whether an open menu shows an item; waits for a menu holding present.
    bool MenuHolds(const std::string& present, const std::string& text)
    {
        EXPECT_TRUE(WaitOnMessageThread([&] { return IsMenuItemOpen(present); }))
            << "no menu with \"" << present << "\" opened";
        bool holds = false;
        OnMessageThread([&] { holds = IsMenuItemOpen(text); });
        return holds;
    }

    // Keys typed once the keyboard focus is in a text field of the named
    // control and the editor's window holds the X focus.
    void TypeInto(const std::string& name, const std::string& keys)
    {
        std::string holder = "nothing";
        ASSERT_TRUE(WaitOnMessageThread(
            [&]
            {
                auto* focused = juce::Component::getCurrentlyFocusedComponent();
                SmartComponent* into = FindControl(name);
                holder = focused == nullptr ? std::string("nothing") : focused->getName().toStdString();
                return focused != nullptr && into != nullptr && into->isParentOf(focused) &&
                       dynamic_cast<juce::TextEditor*>(focused) != nullptr && focused->getPeer() != nullptr &&
                       focused->getPeer()->isFocused();
            }))
            << "the keyboard focus is on " << holder << ", not in a field of " << name;
        mPointer->Type(keys);
    }

    // A right-click on the first row of the learn list, on its parameter's
    // name, once the list shows it.
    void RightClickFirstLearnRow()
    {
        juce::Point<int> local;
        ASSERT_TRUE(WaitOnMessageThread(
            [&]
            {
                auto* list =
                    dynamic_cast<JuceVelkaroLib::MidiAssignmentResultList*>(FindControl("MidiLearn_List"));
                if (list == nullptr || list->GetRows().empty() || !IsShownIn(list, *mRoot))
                    return false;
                const auto& column = list->GetColumns()[2];
                local = mRoot->getLocalPoint(
                    list, juce::Point<int>(column.pixelX + column.pixelWidth / 2, list->GetRowHeight() / 2));
                return true;
            }))
            << "the learn list never showed a row";
        juce::Point<int> at;
        ASSERT_NO_FATAL_FAILURE(MoveOntoPoint(local, {3, 1}, "pointer's move onto the learn row", at));
        const int ups = CountOf(&CEventCount::mUps);
        mPointer->Button(3, true);
        mPointer->Button(3, false);
        WaitForEvent(&CEventCount::mUps, ups, "right-click");
    }

    // The parameter a controller drives on the first channel, -1 for none.
    std::int32_t DrivenBy(std::int32_t controller)
    {
        const JuceVelkaroLib::MidiConfigData config = mController->GetCurrentConfig(false);
        return config.mCCAssignments[JuceVelkaroLib::MidiAssignmentConfig::Key(controller, 0)].mParamId;
    }

    // A controller keyboard's knob turned: the host hands the plug-in the
    // controller on the first channel, to its controller side and with the
    // next block it renders.
    void SendController(std::int32_t controller, double value)
    {
        const Steinberg::Vst::ParamID helper =
            ZamTests::ZamControllerParamId(*mController, static_cast<Steinberg::Vst::CtrlNumber>(controller));
        EXPECT_EQ(mController->setParamNormalized(helper, value), Steinberg::kResultOk);
        ZamTests::ZamPlay(*mController, {}, 0.05, {{helper, value}});
    }

    std::uint32_t BoundIdOf(const std::string& name)
    {
        std::uint32_t id = 0;
        OnMessageThread(
            [&]
            {
                auto* view = dynamic_cast<JuceVelkaroLib::DeclarativeUI::IViewControlled*>(FindControl(name));
                ASSERT_NE(view, nullptr) << name;
                id = view->GetBinding(0).paramId;
            });
        return id;
    }

    // Answers the toolkit's open file dialog (its own, where no desktop
    // dialog is installed) with a file: the name typed into its browser (or
    // picked from its list) and its Save or Open button clicked with the
    // server's pointer.
    void AnswerFileDialog(const std::string& path)
    {
        juce::Component::SafePointer<juce::Button> confirm;
        ASSERT_TRUE(WaitOnMessageThread(
            [&]
            {
                juce::Desktop& desktop = juce::Desktop::getInstance();
                for (int i = 0; i < desktop.getNumComponents(); ++i)
                {
                    auto* dialog = dynamic_cast<juce::FileChooserDialogBox*>(desktop.getComponent(i));
                    if (dialog == nullptr || !dialog->isShowing())
                        continue;
                    juce::FileBrowserComponent* browser = nullptr;
                    juce::Button* button = nullptr;
                    std::vector<juce::Component*> pending{dialog};
                    for (std::size_t k = 0; k < pending.size(); ++k)
                    {
                        if (auto* b = dynamic_cast<juce::FileBrowserComponent*>(pending[k]))
                            browser = b;
                        if (auto* b = dynamic_cast<juce::TextButton*>(pending[k]);
                            b != nullptr && (b->getButtonText() == "Save" || b->getButtonText() == "Open"))
                            button = b;
                        for (juce::Component* child : pending[k]->getChildren())
                            pending.push_back(child);
                    }
                    if (browser == nullptr || button == nullptr)
                        continue;
                    // A dialog choosing several files takes them from its
                    // list only: the file's folder shown, the file selected
                    // once the list has read it.
                    const juce::File file{juce::String(path)};
                    if (file.getParentDirectory().isDirectory() &&
                        browser->getRoot() != file.getParentDirectory())
                        browser->setRoot(file.getParentDirectory());
                    browser->setFileName(browser->getRoot() == file.getParentDirectory()
                                             ? file.getFileName()
                                             : juce::String(path));
                    if (browser->getNumSelectedFiles() == 0)
                        return false;
                    confirm = button;
                    return true;
                }
                return false;
            }))
            << "no file dialog opened";
        juce::Point<int> centre;
        OnMessageThread(
            [&]
            {
                if (confirm != nullptr)
                    centre = confirm->getScreenBounds().getCentre();
            });
        mPointer->MoveTo(centre.x + 3, centre.y + 3);
        mPointer->MoveTo(centre.x, centre.y);
        mPointer->Button(1, true);
        mPointer->Button(1, false);
        EXPECT_TRUE(WaitOnMessageThread([&] { return confirm == nullptr || !confirm->isShowing(); }))
            << "the file dialog stayed open after its button's click";
    }

    std::string TextOf(const std::string& name)
    {
        std::string text;
        OnMessageThread(
            [&]
            {
                if (SmartComponent* control = FindControl(name))
                    text = control->GetText();
            });
        return text;
    }

    // Waits until the MIDI configuration toolbar names a configuration.
    void SeeConfig(const std::string& name)
    {
        EXPECT_TRUE(WaitOnMessageThread([&] { return TextOf("Toolbar_MidiConfig_ConfigName") == name; }))
            << "the toolbar names the configuration " << TextOf("Toolbar_MidiConfig_ConfigName") << ", not "
            << name;
    }

    bool Shown(const std::string& name)
    {
        bool shown = false;
        OnMessageThread([&] { shown = IsShownIn(FindControl(name), *mRoot); });
        return shown;
    }

    // The musician reads the tour's step counter: waits until it shows text.
    void SeeStep(const std::string& text)
    {
        std::string seen;
        EXPECT_TRUE(WaitOnMessageThread(
            [&]
            {
                SmartComponent* counter = FindControl("tuto_TextBox_Steps");
                seen = IsShownIn(counter, *mRoot) ? counter->GetText() : std::string("(no counter shown)");
                return seen == text;
            }))
            << "the tour's counter shows " << seen << ", not " << text;
    }

    float ValueOf(const char* param) { return mController->GetParamValue(FullIdOf(param)); }

    // The value a fresh plug-in object restored from this one's saved state
    // gives a parameter; -1 when none could be restored.
    float RestoredValueOf(const char* param)
    {
        const std::uint32_t id = FullIdOf(param);
        const std::map<std::uint32_t, float> values = RestoredValues(*mController, {id});
        return values.empty() ? -1.0f : values.at(id);
    }

    // Whether zone 1's waveform draws a sample. Message thread.
    bool Zone1Drawn()
    {
        auto* viewer = dynamic_cast<JuceVelkaroLib::SampleViewer*>(FindControl("Zone_1_Waveform"));
        return viewer != nullptr && !viewer->GetOutline(0).empty();
    }

    // Where IMPORT SAMPLES puts its copy of a file.
    std::filesystem::path ImportedCopyOf(const std::filesystem::path& file)
    {
        return std::filesystem::path(GetUserCopyOfResource("Samples")) / "User" / "Default" / file.filename();
    }

    // The zone page's sample browser opened and `source` imported with its
    // IMPORT SAMPLES and the file dialog, which copies it into the user bank
    // and offers the copy to zone 1.
    void ImportThroughTheSampleBrowser(const std::filesystem::path& source)
    {
        ASSERT_NO_FATAL_FAILURE(Click("Zones_Browse"));
        ASSERT_TRUE(
            WaitOnMessageThread([&] { return IsShownIn(FindControl("SampleBrowser_ImportSample"), *mRoot); }))
            << "the sample browser never showed its import button";
        ASSERT_NO_FATAL_FAILURE(Click("SampleBrowser_ImportSample"));
        ASSERT_NO_FATAL_FAILURE(AnswerFileDialog(source.string()));
    }

    // Writes `bytes` as the file `file` under the test's root, imports it
    // through IMPORT SAMPLES and the file dialog, which copies it and offers
    // the copy to zone 1, and waits for the message popup to read "Error: "
    // and `reason` (or, with `reasonGoesOn`, to begin so and go on).
    void ImportAndSeeRefusal(const std::string& file, const std::vector<unsigned char>& bytes,
                             const std::string& reason, bool reasonGoesOn)
    {
        namespace fs = std::filesystem;
        const fs::path source = ZamControllerFixture::mRoot.GetPath() / "Mine" / file;
        fs::create_directories(source.parent_path());
        voices_test::WriteBytes(source.string(), bytes);

        ASSERT_NO_FATAL_FAILURE(ImportThroughTheSampleBrowser(source));

        const std::string told = "Error: " + reason;
        std::string shown;
        EXPECT_TRUE(WaitOnMessageThread(
            [&]
            {
                auto* popup = dynamic_cast<JuceVelkaroLib::MessagePopup*>(FindControl("MessagePopup"));
                shown = popup != nullptr && IsShownIn(popup, *mRoot) && popup->GetTitleWidget() != nullptr &&
                                popup->GetMessageWidget() != nullptr
                            ? popup->GetTitleWidget()->GetText() + ": " + popup->GetMessageWidget()->GetText()
                            : std::string();
                return reasonGoesOn ? shown.size() > told.size() && shown.rfind(told, 0) == 0 : shown == told;
            }))
            << "the message popup shows \"" << shown << "\", not \"" << told
            << (reasonGoesOn ? "...\"" : "\"");
    }

    // The file `file` of `bytes` imported and refused with `prefix`, the
    // copy's path and `why` (and more, with `whyGoesOn`): zone 1 keeps the
    // sample it had (its path, its name and its drawn waveform), and the
    // zones' settings stay as they were.
    void ImportRefusedAndKeptByZone1(const std::string& file, const std::vector<unsigned char>& bytes,
                                     const std::string& prefix, const std::string& why,
                                     bool whyGoesOn = false)
    {
        namespace fs = std::filesystem;
        const fs::path copy = ImportedCopyOf(file);
        struct Cleanup
        {
            fs::path mPath;
            ~Cleanup()
            {
                std::error_code ignored;
                fs::remove(mPath, ignored);
            }
        } cleanup{copy};
        ASSERT_TRUE(WaitOnMessageThread([&] { return Zone1Drawn(); }))
            << "zone 1's waveform never drew the preset's sample";
        const std::string before = SamplePathOf(1);
        ASSERT_FALSE(before.empty());
        const std::string nameBefore = TextOf("Zones_Sample_Name");
        ASSERT_FALSE(nameBefore.empty());
        std::vector<float> valuesBefore;
        OnMessageThread([&] { valuesBefore = AllZoneValues(); });

        ASSERT_NO_FATAL_FAILURE(ImportAndSeeRefusal(file, bytes, prefix + copy.string() + why, whyGoesOn));
        // The refusal comes before the popup: by now a taken path would be set.
        EXPECT_EQ(SamplePathOf(1), before) << "zone 1's sample parameter names the refused copy";
        EXPECT_EQ(TextOf("Zones_Sample_Name"), nameBefore) << "zone 1's name label changed";
        bool stillDrawn = false;
        OnMessageThread([&] { stillDrawn = Zone1Drawn(); });
        EXPECT_TRUE(stillDrawn) << "zone 1's waveform no longer draws its sample";
        std::vector<float> valuesAfter;
        OnMessageThread([&] { valuesAfter = AllZoneValues(); });
        EXPECT_EQ(valuesAfter, valuesBefore) << "the refused sample changed the zones' settings";
    }
};

// The voice page's tour, from its first step to its last: a click on VOICE,
// the cutoff and resonance turned, NEXT, the amplifier's release turned,
// then the tour closed from its last step. The rest of the editor is dimmed
// all along: a click on another page's tab and the wheel over a knob the
// step does not point at reach nothing. The edit history keeps the tour's
// preset load and, once the tour is closed, what it changed as one step.
TEST_F(ZamRealTour, TheVoiceTourIsTakenStepByStepAndKeepsWhatTheMusicianTurned)
{
    ASSERT_NO_FATAL_FAILURE(Click("ShowTutorials"));
    ASSERT_TRUE(WaitOnMessageThread([&] { return IsShownIn(FindControl("02_Shaping the Sound"), *mRoot); }))
        << "the footer's TUTORIALS never listed the voice tour";
    ASSERT_NO_FATAL_FAILURE(Click("02_Shaping the Sound"));
    SeeStep("1/6");
    EXPECT_FALSE(Shown("TutorialList")) << "starting a tour closes the list";

    // The first step asks for VOICE: FX, dimmed, takes no click.
    ASSERT_NO_FATAL_FAILURE(Click("Page_Fx_Tab"));
    EXPECT_FALSE(Shown("Page_Fx")) << "a click on a dimmed tab opened its page";
    SeeStep("1/6");
    ASSERT_NO_FATAL_FAILURE(Click("Page_Voice_Tab"));
    SeeStep("2/6");
    EXPECT_TRUE(Shown("Page_Voice"));
    EXPECT_FALSE(Shown("tuto_TextBox_Next")) << "a step that waits for a knob offers no NEXT";

    const float cutoff = ValueOf("GlobalParams_FilterFreq");
    const float resonance = ValueOf("GlobalParams_FilterRes");
    const float release = ValueOf("GlobalParams_VCAEnvR");
    // The resonance knob is dimmed while the cutoff is asked for.
    ASSERT_NO_FATAL_FAILURE(WheelOver("Filter_Resonance_Knob", "GlobalParams_FilterRes"));
    ASSERT_NO_FATAL_FAILURE(Turn("Filter_Cutoff_Knob", "GlobalParams_FilterFreq"));
    SeeStep("3/6");
    EXPECT_EQ(ValueOf("GlobalParams_FilterRes"), resonance) << "the wheel over a dimmed knob moved it";
    EXPECT_NE(ValueOf("GlobalParams_FilterFreq"), cutoff) << "the cutoff the tour asked for did not move";

    ASSERT_NO_FATAL_FAILURE(Turn("Filter_Resonance_Knob", "GlobalParams_FilterRes"));
    SeeStep("4/6");
    EXPECT_NE(ValueOf("GlobalParams_FilterRes"), resonance);

    ASSERT_TRUE(WaitOnMessageThread([&] { return IsShownIn(FindControl("tuto_TextBox_Next"), *mRoot); }))
        << "a step that only explains offers no NEXT";
    ASSERT_NO_FATAL_FAILURE(Click("tuto_TextBox_Next"));
    SeeStep("5/6");
    ASSERT_NO_FATAL_FAILURE(Turn("Envelopes_AmpRelease_Knob", "GlobalParams_VCAEnvR"));
    SeeStep("6/6");
    EXPECT_NE(ValueOf("GlobalParams_VCAEnvR"), release);

    EXPECT_EQ(TextOf("tuto_TextBox_Next"), "Close") << "the last step's NEXT closes the tour";
    ASSERT_NO_FATAL_FAILURE(Click("tuto_TextBox_Next"));
    EXPECT_TRUE(WaitOnMessageThread([&] { return !IsShownIn(FindControl("Tutorial_Main"), *mRoot); }))
        << "the tour's panel stays after its last step";
    EXPECT_FALSE(Shown("Tutorial_Focus")) << "the editor stays dimmed after the tour";

    // Once the tour is closed the editor takes clicks again, and the sound
    // keeps what the musician turned.
    ASSERT_NO_FATAL_FAILURE(Click("Page_Fx_Tab"));
    EXPECT_TRUE(WaitOnMessageThread([&] { return IsShownIn(FindControl("Page_Fx"), *mRoot); }))
        << "the FX tab takes no click after the tour";
    const float turned = ValueOf("GlobalParams_FilterFreq");
    EXPECT_NE(turned, cutoff);
    EXPECT_EQ(RestoredValueOf("GlobalParams_FilterFreq"), turned) << "the saved state lost the turned cutoff";
    // What the tour set on its own and what was turned during it enter the
    // history as one step once it ends, after the tour's preset load.
    std::uint32_t steps = 0;
    std::string first;
    std::string second;
    OnMessageThread(
        [&]
        {
            steps = mController->GetUndoSystem().GetTransactionCount();
            first = mController->GetUndoSystem().GetTransactionDescription(1);
            second = mController->GetUndoSystem().GetTransactionDescription(2);
        });
    EXPECT_TRUE(steps == 2 && first.rfind("Preset Load : ", 0) == 0 &&
                second == "Tutorial : Shaping the Sound")
        << "the history holds other than the tour's preset load and what the tour changed; "
        << HistoryText(*mController);
}

// A step that asks for a click on a tab takes only a click: the tab pressed
// and the pointer dragged off it onto the dimmed page before the release is
// a press the musician took back, which neither opens the page nor moves the
// tour on. The click that follows does both.
TEST_F(ZamRealTour, ATabPressedAndDraggedOffIsNoClickTheTourStepTakes)
{
    ASSERT_NO_FATAL_FAILURE(Click("ShowTutorials"));
    ASSERT_TRUE(WaitOnMessageThread([&] { return IsShownIn(FindControl("02_Shaping the Sound"), *mRoot); }))
        << "the footer's TUTORIALS never listed the voice tour";
    ASSERT_NO_FATAL_FAILURE(Click("02_Shaping the Sound"));
    SeeStep("1/6");
    ASSERT_FALSE(Shown("Page_Voice")) << "the tour starts on the voice page it asks to open";

    juce::Point<int> at;
    ASSERT_NO_FATAL_FAILURE(MoveOnto("Page_Voice_Tab", &at));
    mPointer->Button(1, true);
    for (int k = 1; k <= 6; ++k)
    {
        const int drags = CountOf(&CEventCount::mDrags);
        mPointer->MoveTo(at.x, at.y + 20 * k);
        WaitForEvent(&CEventCount::mDrags, drags, "drag off the tab");
    }
    const int ups = CountOf(&CEventCount::mUps);
    mPointer->Button(1, false);
    WaitForEvent(&CEventCount::mUps, ups, "release beside the tab");
    // The step the click would show is shown from the release's own
    // handling, which is over once the editor has taken the release.
    EXPECT_FALSE(Shown("Page_Voice")) << "a press dragged off VOICE opened its page";
    EXPECT_EQ(TextOf("tuto_TextBox_Steps"), "1/6") << "a press dragged off VOICE moved the tour on";

    ASSERT_NO_FATAL_FAILURE(Click("Page_Voice_Tab"));
    SeeStep("2/6");
    EXPECT_TRUE(Shown("Page_Voice")) << "the click on VOICE the step asks for opened no page";
}

// The editor closed while a tour waits on a step and opened again: the
// tour is still on that step, the rest still dimmed, and the knob the step
// asks for moves it on in the window opened again. The turns made during
// the tour stay out of the history while it runs and are one step once the
// musician quits it; a knob turned then is an edit like any other, which
// UNDO takes back.
TEST_F(ZamRealTour, ATourLeftOpenWithTheEditorGoesOnWhenTheEditorIsOpenedAgain)
{
    ASSERT_NO_FATAL_FAILURE(Click("ShowTutorials"));
    ASSERT_TRUE(WaitOnMessageThread([&] { return IsShownIn(FindControl("02_Shaping the Sound"), *mRoot); }))
        << "the footer's TUTORIALS never listed the voice tour";
    ASSERT_NO_FATAL_FAILURE(Click("02_Shaping the Sound"));
    SeeStep("1/6");
    const std::string before = HistoryText(*mController);
    ASSERT_NO_FATAL_FAILURE(Click("Page_Voice_Tab"));
    SeeStep("2/6");
    ASSERT_NO_FATAL_FAILURE(Turn("Filter_Cutoff_Knob", "GlobalParams_FilterFreq"));
    SeeStep("3/6");

    CloseEditor();
    ASSERT_NO_FATAL_FAILURE(OpenEditor());
    SeeStep("3/6");
    EXPECT_TRUE(Shown("Tutorial_Focus")) << "the editor opened again mid-tour is not dimmed";
    const float resonance = ValueOf("GlobalParams_FilterRes");
    ASSERT_NO_FATAL_FAILURE(Click("Page_Fx_Tab"));
    EXPECT_FALSE(Shown("Page_Fx")) << "a dimmed tab took a click in the editor opened again";
    ASSERT_NO_FATAL_FAILURE(Turn("Filter_Resonance_Knob", "GlobalParams_FilterRes"));
    SeeStep("4/6");
    EXPECT_NE(ValueOf("GlobalParams_FilterRes"), resonance) << "the knob the step asked for did not turn";

    EXPECT_EQ(HistoryText(*mController), before) << "the turns made during the tour entered the history";
    ASSERT_NO_FATAL_FAILURE(Click("tuto_TextBox_Close"));
    ASSERT_TRUE(WaitOnMessageThread([&] { return !IsShownIn(FindControl("Tutorial_Main"), *mRoot); }))
        << "QUIT left the tour's panel";
    EXPECT_FALSE(Shown("Tutorial_Focus")) << "the editor stays dimmed after QUIT";
    // Once the tour ends, what was turned in it is one step.
    EXPECT_TRUE(WaitOnMessageThread(
        [&]
        {
            const auto& undo = mController->GetUndoSystem();
            return undo.GetTransactionDescription(static_cast<std::uint32_t>(
                       undo.GetCurrentTransactionNumber())) == "Tutorial : Shaping the Sound";
        }))
        << "the turns made during the tour are no step of the history; " << HistoryText(*mController);

    auto& history = mController->GetUndoSystem();

    ASSERT_TRUE(WaitOnMessageThread([&] { return history.WillStartNewTransaction(); }))
        << "the history never took a new step; " << HistoryText(*mController);
    std::uint32_t steps = 0;
    OnMessageThread([&] { steps = history.GetTransactionCount(); });
    const float turned = ValueOf("GlobalParams_FilterRes");
    ASSERT_NO_FATAL_FAILURE(Turn("Filter_Resonance_Knob", "GlobalParams_FilterRes"));
    ASSERT_NE(ValueOf("GlobalParams_FilterRes"), turned) << "the resonance knob did not turn after the tour";
    ASSERT_TRUE(WaitOnMessageThread([&] { return history.GetTransactionCount() > steps; }))
        << "the turn after the tour made no step in the history; " << HistoryText(*mController);
    ASSERT_NO_FATAL_FAILURE(Click("Undo"));
    EXPECT_TRUE(WaitOnMessageThread(
        [&] { return ValueOf("GlobalParams_FilterRes") == turned && !history.IsApplying(); }))
        << "UNDO left the resonance at " << ValueOf("GlobalParams_FilterRes") << ", not " << turned << "; "
        << HistoryText(*mController);
}

// The first tour, taken to its sample step and left midway: the step frames
// the zone's sample name and BROWSE, each on its own; BROWSE opens the
// sample browser and the frame takes its window in, so that the musician
// picks a sample in it while the rest stays dimmed. QUIT on a later step
// ends the tour with the zone keeping the sample, and what the tour changed
// is one step of the history: UNDO gives the tour's sound as it began, REDO
// the sample picked again. The tour picked again asks first about that
// unsaved sample: Cancel keeps it and starts nothing, Ok starts the tour
// over from its first step on its own sound.
TEST_F(ZamRealTour, TheFirstToursBrowserWindowTakesClicksAndTheTourLeftMidwayStartsOver)
{
    // The list is still open after a start the musician cancelled.
    const auto startFirstTour = [&]
    {
        if (!Shown("TutorialList"))
            ASSERT_NO_FATAL_FAILURE(Click("ShowTutorials"));
        ASSERT_TRUE(WaitOnMessageThread([&] { return IsShownIn(FindControl("01_Getting Started"), *mRoot); }))
            << "the footer's TUTORIALS never listed the first tour";
        ASSERT_NO_FATAL_FAILURE(Click("01_Getting Started"));
    };
    // Whether the focus frame lets a point of a control through (the
    // musician sees it lit and it takes clicks).
    const auto lit = [&](const std::string& name)
    {
        bool through = false;
        OnMessageThread(
            [&]
            {
                auto* frame =
                    dynamic_cast<JuceVelkaroLib::TutoFocusComponent*>(FindControl("Tutorial_Focus"));
                SmartComponent* control = FindControl(name);
                if (frame == nullptr || !IsShownIn(control, *mRoot))
                    return;
                const juce::Point<int> centre =
                    frame->getLocalPoint(control, control->getLocalBounds().getCentre());
                through = frame->GetHighlight().containsPoint(centre) && !frame->hitTest(centre.x, centre.y);
            });
        return through;
    };

    ASSERT_NO_FATAL_FAILURE(startFirstTour());
    SeeStep("1/6");
    ASSERT_NO_FATAL_FAILURE(Click("tuto_TextBox_Next"));
    SeeStep("2/6");
    ASSERT_NO_FATAL_FAILURE(Click("Page_Zones_Tab"));
    SeeStep("3/6");
    ASSERT_NO_FATAL_FAILURE(Click("Zone_1_Select"));
    SeeStep("4/6");
    EXPECT_TRUE(WaitOnMessageThread([&] { return lit("Zones_Sample") && lit("Zones_Browse"); }))
        << "the sample step does not light the zone's sample and BROWSE";
    EXPECT_FALSE(lit("Zone_2_Select")) << "the sample step lights another zone";

    ASSERT_NO_FATAL_FAILURE(Click("Zones_Browse"));
    ASSERT_TRUE(WaitOnMessageThread([&] { return IsShownIn(FindControl("SampleBrowser"), *mRoot); }))
        << "BROWSE on the tour's sample step opened no browser";
    EXPECT_TRUE(WaitOnMessageThread([&] { return lit("SampleBrowser_SampleList"); }))
        << "the browser's window stays dimmed on the step that asks for it";

    // A click on a sample row shown whole, other than the selected one.
    std::string picked;
    juce::Point<int> local;
    ASSERT_TRUE(WaitOnMessageThread(
        [&]
        {
            auto* list = dynamic_cast<JuceVelkaroLib::SampleList*>(FindControl("SampleBrowser_SampleList"));
            if (list == nullptr || !IsShownIn(list, *mRoot))
                return false;
            const juce::Component* view = list->getParentComponent();
            for (std::size_t i = 0; i < list->GetItems().size(); ++i)
            {
                const auto& row = *list->GetItems()[i];
                const juce::Rectangle<int> shown =
                    view->getLocalArea(list, row.getBounds()).getIntersection(view->getLocalBounds());
                if (shown.getHeight() < row.getHeight() ||
                    static_cast<std::int64_t>(i) == list->GetSelectedIndex())
                    continue;
                picked = row.getName().toStdString();
                local = mRoot->getLocalPoint(list, row.getBounds().getCentre());
                return true;
            }
            return false;
        }))
        << "the browser shows no sample row whole";
    juce::Point<int> at;
    ASSERT_NO_FATAL_FAILURE(MoveOntoPoint(local, {3, 1}, "pointer's move onto the sample row", at));
    const int ups = CountOf(&CEventCount::mUps);
    mPointer->Button(1, true);
    mPointer->Button(1, false);
    WaitForEvent(&CEventCount::mUps, ups, "click on the sample row");
    EXPECT_TRUE(WaitOnMessageThread([&] { return SamplePathOf(1) == picked; }))
        << "the click in the tour's browser gave zone 1 " << SamplePathOf(1) << ", not " << picked;

    ASSERT_NO_FATAL_FAILURE(Click("SampleBrowser_Close"));
    ASSERT_TRUE(WaitOnMessageThread([&] { return !IsShownIn(FindControl("SampleBrowser"), *mRoot); }))
        << "CLOSE left the browser open";
    EXPECT_TRUE(WaitOnMessageThread([&] { return !lit("SampleBrowser_SampleList") && lit("Zones_Browse"); }));
    ASSERT_NO_FATAL_FAILURE(Click("tuto_TextBox_Next"));
    SeeStep("5/6");

    ASSERT_NO_FATAL_FAILURE(Click("tuto_TextBox_Close"));
    EXPECT_TRUE(WaitOnMessageThread([&] { return !IsShownIn(FindControl("Tutorial_Main"), *mRoot); }))
        << "QUIT left the tour's panel";
    EXPECT_FALSE(Shown("Tutorial_Focus")) << "the editor stays dimmed after QUIT";
    EXPECT_EQ(SamplePathOf(1), picked) << "leaving the tour lost the sample picked in it";
    EXPECT_EQ(RestoredText(*mController, IdOf("KeyboardZone1_SamplePath")), picked)
        << "the saved state lost the sample picked in the tour";

    auto& history = mController->GetUndoSystem();
    ASSERT_TRUE(WaitOnMessageThread([&] { return history.CanUndo(); }))
        << "the tour left nothing to undo; " << HistoryText(*mController);
    ASSERT_NO_FATAL_FAILURE(Click("Undo"));
    EXPECT_TRUE(WaitOnMessageThread([&] { return !history.IsApplying() && SamplePathOf(1) != picked; }))
        << "UNDO after the tour kept " << picked << "; " << HistoryText(*mController);
    const std::string undone = SamplePathOf(1);
    EXPECT_TRUE(WaitOnMessageThread(
        [&]
        {
            const auto step = static_cast<std::uint32_t>(history.GetCurrentTransactionNumber());
            return history.GetTransactionDescription(step).rfind("Preset Load : ", 0) == 0;
        }))
        << "UNDO after the tour went past its sound as it began (zone 1 plays " << undone << "); "
        << HistoryText(*mController);
    EXPECT_TRUE(WaitOnMessageThread([&] { return !mController->GetPresetManager()->IsModified(); }))
        << "UNDO back to the tour's sound as it began left it marked";
    ASSERT_NO_FATAL_FAILURE(Click("Redo"));
    EXPECT_TRUE(WaitOnMessageThread([&] { return !history.IsApplying() && SamplePathOf(1) == picked; }))
        << "REDO gave zone 1 " << SamplePathOf(1) << ", not the sample picked in the tour, " << picked << "; "
        << HistoryText(*mController);
    EXPECT_TRUE(WaitOnMessageThread([&] { return mController->GetPresetManager()->IsModified(); }))
        << "the sample the tour left, brought back by REDO, is unmarked";

    const struct
    {
        const char* answer;
        const char* button;
        bool starts;
    } answers[] = {{"Cancel", "MessagePopup Buttons 2", false}, {"Ok", "MessagePopup Buttons 1", true}};
    for (const auto& row : answers)
    {
        SCOPED_TRACE(row.answer);
        ASSERT_NO_FATAL_FAILURE(startFirstTour());
        ASSERT_TRUE(WaitOnMessageThread([&] { return IsShownIn(FindControl(row.button), *mRoot); }))
            << "the tour picked again over an unsaved sample asked nothing";
        EXPECT_EQ(TextOf(row.button), row.answer);
        ASSERT_NO_FATAL_FAILURE(Click(row.button));
        ASSERT_TRUE(WaitOnMessageThread([&] { return !IsShownIn(FindControl(row.button), *mRoot); }))
            << "the question stayed after " << row.answer;
        if (!row.starts)
        {
            EXPECT_FALSE(Shown("Tutorial_Main")) << "Cancel started the tour";
            EXPECT_EQ(SamplePathOf(1), picked) << "Cancel lost the unsaved sample";
            continue;
        }
        SeeStep("1/6");
        EXPECT_TRUE(WaitOnMessageThread([&] { return SamplePathOf(1) != picked; }))
            << "the tour started over on the musician's sample, not on its own sound";
    }
}

// The MIDI configuration toolbar's Save As, its name typed and then
// escaped: the dialog goes, nothing is saved under the typed name and the
// working configuration keeps its name.
TEST_F(ZamRealTour, ANameEscapedInTheMidiConfigurationsSaveDialogSavesNothing)
{
    ASSERT_NO_FATAL_FAILURE(Click("ShowMidiLearn"));
    ASSERT_TRUE(
        WaitOnMessageThread([&] { return IsShownIn(FindControl("Toolbar_MidiConfig_MidiMenu"), *mRoot); }))
        << "the learn panel never showed its configuration menu";
    const std::string name = TextOf("Toolbar_MidiConfig_ConfigName");
    ASSERT_NO_FATAL_FAILURE(Click("Toolbar_MidiConfig_MidiMenu"));
    ASSERT_NO_FATAL_FAILURE(ChooseMenuItem("Save Current Config As... "));
    ASSERT_NO_FATAL_FAILURE(TypeInto("MidiSavePopup", std::string(12, '\x7f') + "escaped\x1b"));
    EXPECT_TRUE(WaitOnMessageThread([&] { return !IsShownIn(FindControl("MidiSavePopup"), *mRoot); }))
        << "Escape left the save dialog open";
    EXPECT_EQ(TextOf("Toolbar_MidiConfig_ConfigName"), name);
    ASSERT_NO_FATAL_FAILURE(Click("Toolbar_MidiConfig_MidiMenu"));
    EXPECT_FALSE(MenuHolds("Empty", "escaped")) << "the escaped name was saved as a configuration";
    mPointer->Type("\x1b");
}

// The MIDI configurations' save dialog is a card of its own over the editor,
// as the X server shows it: around its widgets, every pixel inside the
// card's edge is the dialog's own painting, and nothing of the learn panel
// or the page that showed there before it opened comes through.
TEST_F(ZamRealTour, NothingOfTheEditorBeneathShowsThroughTheMidiConfigurationsSaveDialog)
{
    ASSERT_NO_FATAL_FAILURE(Click("ShowMidiLearn"));
    ASSERT_TRUE(
        WaitOnMessageThread([&] { return IsShownIn(FindControl("Toolbar_MidiConfig_MidiMenu"), *mRoot); }))
        << "the learn panel never showed its configuration menu";
    SScreenPicture beneath;
    OnMessageThread(
        [&]
        { beneath = ReadScreen(*mPointer, static_cast<unsigned long>(mWindow), mRoot->getLocalBounds()); });
    ASSERT_TRUE(beneath.IsValid()) << "the server gave no picture of the editor";
    ASSERT_NO_FATAL_FAILURE(Click("Toolbar_MidiConfig_MidiMenu"));
    ASSERT_NO_FATAL_FAILURE(ChooseMenuItem("Save Current Config As... "));
    ASSERT_TRUE(WaitOnMessageThread([&] { return IsShownIn(FindControl("MidiSavePopup"), *mRoot); }))
        << "the save dialog never showed";
    // Off the editor, so that nothing is hovered.
    mPointer->MoveTo(1900, 1070);

    // The screen catches up with the dialog's showing; what it shows then,
    // or at the end of the wait, is checked below.
    SCardLook look;
    WaitOnMessageThread(
        [&]
        {
            auto* popup =
                dynamic_cast<JuceVelkaroLib::OpenGLRenderedSmartComponent*>(FindControl("MidiSavePopup"));
            SmartComponent* card = FindControl("MidiSavePopup_Panel");
            if (popup == nullptr || card == nullptr)
            {
                look.mProblem = "the dialog or its card is missing";
                return false;
            }
            look = LookAtTheCard(*mPointer, static_cast<unsigned long>(mWindow), *mRoot, *popup, *card,
                                 WidgetsOver(*popup, *card), beneath);
            return look.mProblem.empty() && look.mForeign == 0;
        });
    ExpectTheCardsOwnFace(look, "dialog");
}

// A learnt row's menu, Change Parameter, and another parameter picked from
// the list of parameters: the row's controller now moves that parameter
// and no longer the one it was learnt on, also once the configuration is
// saved under a name and chosen again.
TEST_F(ZamRealTour, ALearntRowMovedToAnotherParameterIsWhatItsControllerThenMoves)
{
    constexpr std::int32_t kController = 20;
    const std::uint32_t volume = BoundIdOf("Master_Volume_Knob");
    const std::uint32_t tune = FullIdOf("MasterTune");
    ASSERT_TRUE(mController->SetMIDICCAssigned(volume, kController, 0, false, true));
    ASSERT_EQ(DrivenBy(kController), static_cast<std::int32_t>(volume));
    ASSERT_NO_FATAL_FAILURE(Click("ShowMidiLearn"));
    ASSERT_NO_FATAL_FAILURE(RightClickFirstLearnRow());
    ASSERT_NO_FATAL_FAILURE(ChooseMenuItem("Change Parameter"));
    ASSERT_NO_FATAL_FAILURE(ChooseMenuItem("Master", false));
    ASSERT_NO_FATAL_FAILURE(ChooseMenuItem("Master Tune"));
    std::int32_t driven = -1;
    EXPECT_TRUE(WaitOnMessageThread(
        [&]
        {
            driven = DrivenBy(kController);
            return driven == static_cast<std::int32_t>(tune);
        }))
        << "the controller drives " << driven << ", not the tune " << tune << " (the volume is " << volume
        << ")";

    // Saved under a name, another configuration chosen and the saved one
    // chosen again: what comes back is the moved assignment.
    ASSERT_NO_FATAL_FAILURE(Click("Toolbar_MidiConfig_MidiMenu"));
    ASSERT_NO_FATAL_FAILURE(ChooseMenuItem("Save Current Config As... "));
    ASSERT_NO_FATAL_FAILURE(TypeInto("MidiSavePopup", std::string(12, '\x7f') + "moved\n"));
    SeeConfig("moved");
    ASSERT_NO_FATAL_FAILURE(Click("Toolbar_MidiConfig_MidiMenu"));
    ASSERT_NO_FATAL_FAILURE(ChooseMenuItem("Empty"));
    SeeConfig("Empty");
    EXPECT_EQ(DrivenBy(kController), -1) << "the empty configuration drives a parameter";
    ASSERT_NO_FATAL_FAILURE(Click("Toolbar_MidiConfig_MidiMenu"));
    ASSERT_NO_FATAL_FAILURE(ChooseMenuItem("moved"));
    SeeConfig("moved");
    EXPECT_TRUE(WaitOnMessageThread([&] { return DrivenBy(kController) == static_cast<std::int32_t>(tune); }))
        << "the saved configuration chosen again drives " << DrivenBy(kController) << ", not the tune "
        << tune;

    const float volumeBefore = mController->GetParamValue(volume);
    const double sent = mController->GetParamValue(tune) > 0.5f ? 0.2 : 0.8;
    SendController(kController, sent);
    EXPECT_TRUE(WaitOnMessageThread([&] { return std::abs(mController->GetParamValue(tune) - sent) < 0.01; }))
        << "the controller left the tune at " << mController->GetParamValue(tune) << ", not " << sent;
    EXPECT_EQ(mController->GetParamValue(volume), volumeBefore) << "the controller still moves the volume";
}

// A controller number typed into a learnt row's controller box and taken
// with Return: the row shows the number it took (one past the highest
// controller stands as the highest), its parameter follows that controller
// from then on and the controller it was learnt on drives nothing.
TEST_F(ZamRealTour, AControllerTypedIntoALearntRowIsWhatThenMovesItsParameter)
{
    constexpr std::int32_t kLearnt = 20;
    const std::uint32_t volume = BoundIdOf("Master_Volume_Knob");
    ASSERT_TRUE(mController->SetMIDICCAssigned(volume, kLearnt, 0, false, true));
    ASSERT_NO_FATAL_FAILURE(Click("ShowMidiLearn"));
    const std::string box = "CC_Selector_" + std::to_string(volume);
    ASSERT_TRUE(WaitOnMessageThread([&] { return IsShownIn(FindControl(box), *mRoot); }))
        << "the learn list never showed the volume's row";

    struct STyped
    {
        const char* mKeys;
        std::int32_t mController;
    };
    std::int32_t from = kLearnt;
    for (const STyped typed : {STyped{"33", 33}, STyped{"200", 127}})
    {
        SCOPED_TRACE(typed.mKeys);
        ASSERT_NO_FATAL_FAILURE(Click(box));
        // The box holds three digits at most: three keys each way clear it
        // wherever the click left the caret.
        ASSERT_NO_FATAL_FAILURE(TypeInto(box, std::string("\x7f\x7f\x7f\b\b\b") + typed.mKeys + "\n"));
        std::int32_t driven = -1;
        EXPECT_TRUE(WaitOnMessageThread(
            [&]
            {
                driven = DrivenBy(typed.mController);
                return driven == static_cast<std::int32_t>(volume);
            }))
            << "the controller " << typed.mController << " drives " << driven << ", not the volume "
            << volume;
        EXPECT_EQ(DrivenBy(from), -1) << "the controller " << from << " still drives a parameter";
        // The row is built again for its new controller (the box typed
        // into shows the number before that: the next click and keys must
        // not go to a box the rebuild then takes away).
        const std::string shown = std::to_string(typed.mController);
        EXPECT_TRUE(WaitOnMessageThread(
            [&]
            {
                auto* list =
                    dynamic_cast<JuceVelkaroLib::MidiAssignmentResultList*>(FindControl("MidiLearn_List"));
                SmartComponent* control = FindControl(box);
                return list != nullptr && !list->HasPendingRebuild() && control != nullptr &&
                       control->GetText() == shown;
            }))
            << "the row shows " << TextOf(box) << ", not " << shown;
        from = typed.mController;

        const double sent = mController->GetParamValue(volume) > 0.5f ? 0.2 : 0.8;
        SendController(typed.mController, sent);
        EXPECT_TRUE(
            WaitOnMessageThread([&] { return std::abs(mController->GetParamValue(volume) - sent) < 0.01; }))
            << "the controller left the volume at " << mController->GetParamValue(volume) << ", not " << sent;
    }
}

// The sample browser opened on the zone's sample: a click on another
// sample gives the zone that sample, the arrow keys then step the zone to the
// next sample of the list and back, a double-click on another row gives the
// zone that sample and closes the browser, and, opened again, Up on a bank's
// first sample steps to the bank before it. What the zone plays (its
// sample path, for the host and in the saved state) follows each gesture,
// not only the list's highlight.
TEST_F(ZamRealTour, TheSampleBrowsersKeysAndDoubleClickGiveTheZoneTheSampleStepped)
{
    ASSERT_NO_FATAL_FAILURE(Click("Zones_Browse"));
    const auto sampleRows = [&]
    {
        auto* list = dynamic_cast<JuceVelkaroLib::SampleList*>(FindControl("SampleBrowser_SampleList"));
        return list != nullptr && IsShownIn(list, *mRoot) ? list : nullptr;
    };
    std::vector<std::string> names;
    ASSERT_TRUE(WaitOnMessageThread(
        [&]
        {
            JuceVelkaroLib::SampleList* list = sampleRows();
            if (list == nullptr || list->GetItems().size() < 3 || list->GetSelectedIndex() < 0)
                return false;
            names.clear();
            for (const auto& row : list->GetItems())
                names.push_back(row->getName().toStdString());
            return true;
        }))
        << "the browser never showed a list of three samples or more with the zone's sample selected";

    // Clicks on a row shown whole, other than the selected one and not the
    // last (the first row, whichever is selected, when first); its index.
    const auto clickRow = [&](int clicks, bool first)
    {
        juce::Point<int> local;
        std::int64_t index = -1;
        OnMessageThread(
            [&]
            {
                JuceVelkaroLib::SampleList* list = sampleRows();
                if (list == nullptr)
                    return;
                const juce::Component* view = list->getParentComponent();
                for (std::size_t i = 0; i + 1 < list->GetItems().size() && index < 0; ++i)
                {
                    const auto& row = *list->GetItems()[i];
                    const juce::Rectangle<int> shown =
                        view->getLocalArea(list, row.getBounds()).getIntersection(view->getLocalBounds());
                    if (shown.getHeight() < row.getHeight() ||
                        (first ? i != 0 : static_cast<std::int64_t>(i) == list->GetSelectedIndex()))
                        continue;
                    index = static_cast<std::int64_t>(i);
                    local = mRoot->getLocalPoint(list, row.getBounds().getCentre());
                }
            });
        EXPECT_GE(index, 0) << "the list shows no other sample row whole";
        if (index < 0)
            return index;
        juce::Point<int> screen;
        EXPECT_TRUE(TopPointOnScreen(*mPointer, static_cast<unsigned long>(mWindow), *mRoot, local, screen));
        const int moves = CountOf(&CEventCount::mMoves);
        mPointer->MoveTo(screen.x + 3, screen.y + 1);
        mPointer->MoveTo(screen.x, screen.y);
        WaitForEvent(&CEventCount::mMoves, moves, "pointer's move onto the sample row");
        // The clicks go out together: the server stamps them as the hand
        // made them, so a slow editor still reads two as a double-click.
        const int ups = CountOf(&CEventCount::mUps);
        for (int k = 0; k < clicks; ++k)
        {
            mPointer->Button(1, true);
            mPointer->Button(1, false);
        }
        WaitForEvent(&CEventCount::mUps, ups + clicks - 1, "click on the sample row");
        return index;
    };

    const std::int64_t clicked = clickRow(1, false);
    ASSERT_GE(clicked, 0);
    const auto row = static_cast<std::size_t>(clicked);
    ASSERT_TRUE(WaitOnMessageThread([&] { return SamplePathOf(1) == names[row]; }))
        << "the click gave the zone " << SamplePathOf(1) << ", not the clicked " << names[row];

    // The keys go to the browser once it holds the keyboard in the window
    // that has the X focus.
    ASSERT_TRUE(WaitOnMessageThread(
        [&]
        {
            SmartComponent* browser = FindControl("SampleBrowser");
            return browser != nullptr && browser->hasKeyboardFocus(true) && browser->getPeer() != nullptr &&
                   browser->getPeer()->isFocused();
        }))
        << "the browser never took the keyboard after the click";
    const auto press = [&](const char* key)
    {
        ASSERT_TRUE(mPointer->Key(key, true)) << key;
        mPointer->Key(key, false);
    };
    ASSERT_NO_FATAL_FAILURE(press("Down"));
    EXPECT_TRUE(WaitOnMessageThread([&] { return SamplePathOf(1) == names[row + 1]; }))
        << "Down gave the zone " << SamplePathOf(1) << ", not the next sample " << names[row + 1];
    ASSERT_NO_FATAL_FAILURE(press("Up"));
    EXPECT_TRUE(WaitOnMessageThread([&] { return SamplePathOf(1) == names[row]; }))
        << "Up gave the zone " << SamplePathOf(1) << ", not the sample before " << names[row];

    const std::int64_t doubled = clickRow(2, false);
    ASSERT_GE(doubled, 0);
    const std::string& picked = names[static_cast<std::size_t>(doubled)];
    EXPECT_TRUE(WaitOnMessageThread([&] { return !IsShownIn(FindControl("SampleBrowser"), *mRoot); }))
        << "the double-click left the browser open";
    EXPECT_EQ(SamplePathOf(1), picked);
    EXPECT_EQ(RestoredText(*mController, IdOf("KeyboardZone1_SamplePath")), picked)
        << "the saved state lost the double-clicked sample";

    // Opened again, Up on the first sample of the bank steps to the last
    // sample of the bank before it.
    ASSERT_NO_FATAL_FAILURE(Click("Zones_Browse"));
    ASSERT_TRUE(WaitOnMessageThread([&] { return sampleRows() != nullptr; }))
        << "the browser never opened again";
    ASSERT_EQ(clickRow(1, true), 0);
    ASSERT_TRUE(WaitOnMessageThread([&] { return SamplePathOf(1) == names[0]; }))
        << "the click gave the zone " << SamplePathOf(1) << ", not the bank's first sample " << names[0];
    ASSERT_NO_FATAL_FAILURE(press("Up"));
    std::string last;
    EXPECT_TRUE(WaitOnMessageThread(
        [&]
        {
            JuceVelkaroLib::SampleList* list = sampleRows();
            last = list == nullptr || list->GetItems().empty()
                       ? std::string("(no list)")
                       : list->GetItems().back()->getName().toStdString();
            return std::find(names.begin(), names.end(), SamplePathOf(1)) == names.end() &&
                   SamplePathOf(1) == last;
        }))
        << "Up on the bank's first sample gave the zone " << SamplePathOf(1)
        << ", not the last sample of the bank before (the list ends with " << last << ")";
}

// A configuration exported to a file, deleted, and imported again from that
// file through the toolbar's menu and the file dialog: chosen, it drives the
// parameter it was saved with.
TEST_F(ZamRealTour, AMidiConfigurationExportedDeletedAndImportedDrivesWhatItWasSavedWith)
{
    constexpr std::int32_t kController = 21;
    const std::uint32_t volume = BoundIdOf("Master_Volume_Knob");
    ASSERT_TRUE(mController->SetMIDICCAssigned(volume, kController, 0, false, true));
    ASSERT_NO_FATAL_FAILURE(Click("ShowMidiLearn"));
    ASSERT_NO_FATAL_FAILURE(Click("Toolbar_MidiConfig_MidiMenu"));
    ASSERT_NO_FATAL_FAILURE(ChooseMenuItem("Save Current Config As... "));
    ASSERT_NO_FATAL_FAILURE(TypeInto("MidiSavePopup", std::string(12, '\x7f') + "live\n"));
    SeeConfig("live");

    const std::filesystem::path folder = ZamControllerFixture::mRoot.GetPath() / "Exported";
    std::filesystem::create_directories(folder);
    ASSERT_NO_FATAL_FAILURE(Click("Toolbar_MidiConfig_MidiMenu"));
    ASSERT_NO_FATAL_FAILURE(ChooseMenuItem("Export Current Config"));
    ASSERT_NO_FATAL_FAILURE(AnswerFileDialog((folder / "live").string()));
    std::filesystem::path exported;
    ASSERT_TRUE(Testing::WaitUntil(
        [&]
        {
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                exported = entry.path();
            return !exported.empty();
        }))
        << "the export wrote no file";

    ASSERT_NO_FATAL_FAILURE(Click("Toolbar_MidiConfig_MidiMenu"));
    ASSERT_NO_FATAL_FAILURE(ChooseMenuItem("Delete Current Config"));
    ASSERT_TRUE(WaitOnMessageThread([&] { return IsShownIn(FindControl("MessagePopup Buttons 1"), *mRoot); }))
        << "the delete asked nothing";
    ASSERT_NO_FATAL_FAILURE(Click("MessagePopup Buttons 1"));
    SeeConfig("Default");
    ASSERT_NO_FATAL_FAILURE(Click("Toolbar_MidiConfig_MidiMenu"));
    ASSERT_FALSE(MenuHolds("Empty", "live")) << "the deleted configuration is still offered";
    mPointer->Type("\x1b");
    EXPECT_TRUE(WaitOnMessageThread(
        [&]
        {
            juce::Component* menu = nullptr;
            return Testing::FindOpenMenuItem("Empty", menu) == nullptr;
        }))
        << "Escape left the configurations' menu open";

    ASSERT_NO_FATAL_FAILURE(Click("Toolbar_MidiConfig_MidiMenu"));
    ASSERT_NO_FATAL_FAILURE(ChooseMenuItem("Import Config"));
    ASSERT_NO_FATAL_FAILURE(AnswerFileDialog(exported.string()));
    ASSERT_NO_FATAL_FAILURE(Click("Toolbar_MidiConfig_MidiMenu"));
    ASSERT_NO_FATAL_FAILURE(ChooseMenuItem("live"));
    SeeConfig("live");
    EXPECT_TRUE(
        WaitOnMessageThread([&] { return DrivenBy(kController) == static_cast<std::int32_t>(volume); }))
        << "the imported configuration drives " << DrivenBy(kController) << ", not the volume " << volume;
}

// Configuration files handed from one musician to another, imported through
// the toolbar's menu and the file dialog: one that is no XML adds nothing;
// one written by hand adds its configuration, in which the assignment stated
// as the product states it, with a takeover mode, moves its parameter, and
// those stated wrongly (an unknown takeover mode, a parameter given both by
// id and by name) move nothing.
TEST_F(ZamRealTour, AHandWrittenMidiConfigurationImportsTheAssignmentsItStatesRightly)
{
    namespace fs = std::filesystem;
    constexpr std::int32_t kStated = 24;
    constexpr std::int32_t kUnknownTakeover = 25;
    constexpr std::int32_t kNamedTwice = 26;
    const std::uint32_t volume = BoundIdOf("Master_Volume_Knob");
    const std::uint32_t tune = FullIdOf("MasterTune");
    const fs::path folder = ZamControllerFixture::mRoot.GetPath() / "Handed";
    fs::create_directories(folder);
    const fs::path broken = folder / "damaged.prefmidi.xml";
    const fs::path handWritten = folder / "handwritten.prefmidi.xml";
    {
        std::ofstream(broken) << "These notes were never a MIDI configuration.\n";
        std::ofstream file(handWritten);
        file
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n  <midiconfig name=\"handwritten\">\n"
            << "    <assignment controller=\"" << kStated << "\" channel=\"0\" paramid=\"" << volume
            << "\" min=\"0.000000\" max=\"1.000000\" isrelative=\"0\" takeover=\"hook\"/>\n"
            << "    <assignment controller=\"" << kUnknownTakeover << "\" channel=\"0\" paramid=\"" << tune
            << "\" takeover=\"sticky\"/>\n"
            << "    <assignment controller=\"" << kNamedTwice << "\" channel=\"0\" paramid=\"" << tune
            << "\" param=\"MasterTune\"/>\n  </midiconfig>\n</rootnode>\n";
    }
    std::vector<std::string> before;
    OnMessageThread([&] { before = mController->GetMidiConfigManager()->GetConfigNames(); });

    ASSERT_NO_FATAL_FAILURE(Click("ShowMidiLearn"));
    for (const fs::path& file : {broken, handWritten})
    {
        ASSERT_NO_FATAL_FAILURE(Click("Toolbar_MidiConfig_MidiMenu"));
        ASSERT_NO_FATAL_FAILURE(ChooseMenuItem("Import Config"));
        ASSERT_NO_FATAL_FAILURE(AnswerFileDialog(file.string()));
    }
    // The imports run in the order chosen: the second's configuration
    // offered, the first has added what it adds.
    ASSERT_NO_FATAL_FAILURE(Click("Toolbar_MidiConfig_MidiMenu"));
    ASSERT_NO_FATAL_FAILURE(ChooseMenuItem("handwritten"));
    SeeConfig("handwritten");
    std::vector<std::string> after;
    OnMessageThread([&] { after = mController->GetMidiConfigManager()->GetConfigNames(); });
    before.push_back("handwritten");
    EXPECT_EQ(after, before) << "the configurations offered after both imports";

    const float tuneBefore = mController->GetParamValue(tune);
    const double sent = mController->GetParamValue(volume) > 0.5f ? 0.2 : 0.8;
    SendController(kStated, sent);
    EXPECT_TRUE(
        WaitOnMessageThread([&] { return std::abs(mController->GetParamValue(volume) - sent) < 0.01; }))
        << "the stated controller left the volume at " << mController->GetParamValue(volume) << ", not "
        << sent;
    for (const std::int32_t wrong : {kUnknownTakeover, kNamedTwice})
    {
        SendController(wrong, tuneBefore > 0.5f ? 0.1 : 0.9);
        EXPECT_EQ(DrivenBy(wrong), -1) << "the controller " << wrong << " stated wrongly was assigned";
    }
    // The last controller's block rendered, nothing moved the tune.
    EXPECT_EQ(mController->GetParamValue(tune), tuneBefore) << "a controller stated wrongly moves the tune";
}

// A named configuration changed by a further learnt controller and then left
// for another from the toolbar's menu: the toolbar asks whether to save the
// change, and the configuration chosen again holds the change only where
// the musician saved it (by the question's Save, or by the menu's Save
// Current Config beforehand, after which leaving asks nothing).
TEST_F(ZamRealTour, AChangedMidiConfigurationLeftForAnotherKeepsTheChangeOnlyWhereSaved)
{
    constexpr std::int32_t kKept = 22;
    constexpr std::int32_t kAdded = 23;
    const std::uint32_t volume = BoundIdOf("Master_Volume_Knob");
    const std::uint32_t tune = FullIdOf("MasterTune");
    const struct
    {
        const char* mName;
        const char* mAnswer; // the question's answer; none: saved from the menu first
        const char* mButton;
        bool mKeeps;
    } rows[] = {{"asksave", "Save", "MessagePopup Buttons 2", true},
                {"askdiscard", "Discard", "MessagePopup Buttons 1", false},
                {"menusaved", nullptr, nullptr, true}};
    ASSERT_NO_FATAL_FAILURE(Click("ShowMidiLearn"));
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.mName);
        // Each configuration starts from the empty one (the one left at the
        // end of a row is unchanged, so leaving it asks nothing).
        ASSERT_NO_FATAL_FAILURE(Click("Toolbar_MidiConfig_MidiMenu"));
        ASSERT_NO_FATAL_FAILURE(ChooseMenuItem("Empty"));
        SeeConfig("Empty");
        ASSERT_TRUE(mController->SetMIDICCAssigned(volume, kKept, 0, false, true));
        ASSERT_NO_FATAL_FAILURE(Click("Toolbar_MidiConfig_MidiMenu"));
        ASSERT_NO_FATAL_FAILURE(ChooseMenuItem("Save Current Config As... "));
        ASSERT_NO_FATAL_FAILURE(TypeInto("MidiSavePopup", std::string(12, '\x7f') + row.mName + "\n"));
        SeeConfig(row.mName);

        ASSERT_TRUE(mController->SetMIDICCAssigned(tune, kAdded, 0, false, true));
        ASSERT_TRUE(WaitOnMessageThread([&] { return DrivenBy(kAdded) == static_cast<std::int32_t>(tune); }))
            << "the further controller was not learnt";
        if (row.mAnswer == nullptr)
        {
            ASSERT_NO_FATAL_FAILURE(Click("Toolbar_MidiConfig_MidiMenu"));
            ASSERT_NO_FATAL_FAILURE(ChooseMenuItem("Save Current Config"));
        }
        ASSERT_NO_FATAL_FAILURE(Click("Toolbar_MidiConfig_MidiMenu"));
        ASSERT_NO_FATAL_FAILURE(ChooseMenuItem("Empty"));
        if (row.mAnswer != nullptr)
        {
            ASSERT_TRUE(WaitOnMessageThread([&] { return IsShownIn(FindControl(row.mButton), *mRoot); }))
                << "leaving a changed configuration asked nothing";
            EXPECT_EQ(TextOf("Toolbar_MidiConfig_ConfigName"), std::string(row.mName) + "*")
                << "the toolbar does not show the configuration changed and unanswered";
            EXPECT_EQ(TextOf(row.mButton), row.mAnswer);
            ASSERT_NO_FATAL_FAILURE(Click(row.mButton));
        }
        else
        {
            EXPECT_FALSE(Shown("MessagePopup Buttons 1")) << "leaving a saved configuration asked to save it";
        }
        SeeConfig("Empty");
        EXPECT_EQ(DrivenBy(kAdded), -1) << "the empty configuration drives a parameter";

        ASSERT_NO_FATAL_FAILURE(Click("Toolbar_MidiConfig_MidiMenu"));
        ASSERT_NO_FATAL_FAILURE(ChooseMenuItem(row.mName));
        SeeConfig(row.mName);
        EXPECT_TRUE(WaitOnMessageThread([&] { return DrivenBy(kKept) == static_cast<std::int32_t>(volume); }))
            << "the configuration chosen again lost the assignment it was saved with";
        const std::int32_t wanted = row.mKeeps ? static_cast<std::int32_t>(tune) : -1;
        EXPECT_TRUE(WaitOnMessageThread([&] { return DrivenBy(kAdded) == wanted; }))
            << "the configuration chosen again has the further controller drive " << DrivenBy(kAdded)
            << ", not " << wanted;
        if (!row.mKeeps)
            continue;
        const double sent = mController->GetParamValue(tune) > 0.5f ? 0.2 : 0.8;
        SendController(kAdded, sent);
        EXPECT_TRUE(
            WaitOnMessageThread([&] { return std::abs(mController->GetParamValue(tune) - sent) < 0.01; }))
            << "the saved controller left the tune at " << mController->GetParamValue(tune) << ", not "
            << sent;
    }
}

// Save As given the name of a configuration already saved: the toolbar
// asks whether to overwrite it. Overwrite puts the working assignments
// under that name; Cancel leaves the saved configuration as it was and the
// working one still changed.
TEST_F(ZamRealTour, AMidiConfigurationSavedAsANameInUseIsOverwrittenOnlyOnceConfirmed)
{
    constexpr std::int32_t kSaved = 24;
    constexpr std::int32_t kAdded = 25;
    const std::uint32_t volume = BoundIdOf("Master_Volume_Knob");
    const std::uint32_t tune = FullIdOf("MasterTune");
    const auto choose = [&](const std::string& name)
    {
        ASSERT_NO_FATAL_FAILURE(Click("Toolbar_MidiConfig_MidiMenu"));
        ASSERT_NO_FATAL_FAILURE(ChooseMenuItem(name));
    };
    const auto saveAs = [&](const std::string& name)
    {
        ASSERT_NO_FATAL_FAILURE(choose("Save Current Config As... "));
        ASSERT_NO_FATAL_FAILURE(TypeInto("MidiSavePopup", std::string(12, '\x7f') + name + "\n"));
    };
    const struct
    {
        const char* mName;
        const char* mAnswer;
        const char* mButton;
        bool mOverwrites;
    } rows[] = {{"overwriteyes", "Overwrite", "MessagePopup Buttons 1", true},
                {"overwriteno", "Cancel", "MessagePopup Buttons 2", false}};
    ASSERT_NO_FATAL_FAILURE(Click("ShowMidiLearn"));
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.mName);
        ASSERT_NO_FATAL_FAILURE(choose("Empty"));
        SeeConfig("Empty");
        ASSERT_TRUE(mController->SetMIDICCAssigned(volume, kSaved, 0, false, true));
        ASSERT_NO_FATAL_FAILURE(saveAs(row.mName));
        SeeConfig(row.mName);

        ASSERT_TRUE(mController->SetMIDICCAssigned(tune, kAdded, 0, false, true));
        SeeConfig(std::string(row.mName) + "*");
        ASSERT_NO_FATAL_FAILURE(saveAs(row.mName));
        ASSERT_TRUE(WaitOnMessageThread([&] { return IsShownIn(FindControl(row.mButton), *mRoot); }))
            << "a name in use was taken without asking";
        EXPECT_EQ(TextOf(row.mButton), row.mAnswer);
        ASSERT_NO_FATAL_FAILURE(Click(row.mButton));
        ASSERT_TRUE(WaitOnMessageThread([&] { return !IsShownIn(FindControl(row.mButton), *mRoot); }))
            << "the question stayed after " << row.mAnswer;
        SeeConfig(row.mOverwrites ? std::string(row.mName) : std::string(row.mName) + "*");

        ASSERT_NO_FATAL_FAILURE(choose("Empty"));
        if (!row.mOverwrites)
        {
            // Still changed: leaving it asks again, and Discard drops it.
            ASSERT_TRUE(
                WaitOnMessageThread([&] { return IsShownIn(FindControl("MessagePopup Buttons 1"), *mRoot); }))
                << "the working configuration left after Cancel asked nothing";
            EXPECT_EQ(TextOf("MessagePopup Buttons 1"), "Discard");
            ASSERT_NO_FATAL_FAILURE(Click("MessagePopup Buttons 1"));
        }
        SeeConfig("Empty");
        ASSERT_NO_FATAL_FAILURE(choose(row.mName));
        SeeConfig(row.mName);
        EXPECT_TRUE(
            WaitOnMessageThread([&] { return DrivenBy(kSaved) == static_cast<std::int32_t>(volume); }))
            << "the saved configuration lost the assignment it was first saved with";
        const std::int32_t wanted = row.mOverwrites ? static_cast<std::int32_t>(tune) : -1;
        EXPECT_TRUE(WaitOnMessageThread([&] { return DrivenBy(kAdded) == wanted; }))
            << "the saved configuration has the further controller drive " << DrivenBy(kAdded) << ", not "
            << wanted;
    }
}

// LEARN switches learning on and a click on a knob picks it; LEARN again
// hides the panel and ends learning: a controller moved then is learnt on
// nothing, while the same steps with the panel left open learn it.
TEST_F(ZamRealTour, TheLearnPanelHiddenEndsLearningAndAControllerMovedThenLearnsNothing)
{
    const std::uint32_t transpose = BoundIdOf("Master_Transpose_Knob");
    const struct
    {
        const char* mWhat;
        bool mHidden;
        std::int32_t mController;
    } rows[] = {{"panel open", false, 26}, {"panel hidden", true, 27}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.mWhat);
        if (!Shown("MidiLearn_List"))
            ASSERT_NO_FATAL_FAILURE(Click("ShowMidiLearn"));
        ASSERT_TRUE(WaitOnMessageThread([&] { return IsShownIn(FindControl("MidiLearn_List"), *mRoot); }))
            << "LEARN showed no learn list";
        ASSERT_NO_FATAL_FAILURE(Click("Master_Transpose_Knob"));
        if (row.mHidden)
        {
            ASSERT_NO_FATAL_FAILURE(Click("ShowMidiLearn"));
            ASSERT_TRUE(
                WaitOnMessageThread([&] { return !IsShownIn(FindControl("MidiLearn_List"), *mRoot); }))
                << "LEARN again left the learn list shown";
        }
        SendController(row.mController, 0.7);
        const std::int32_t wanted = row.mHidden ? -1 : static_cast<std::int32_t>(transpose);
        EXPECT_TRUE(WaitOnMessageThread([&] { return DrivenBy(row.mController) == wanted; }))
            << "the controller moved drives " << DrivenBy(row.mController) << ", not " << wanted;
    }
}

// A sample of the musician's own imported through the sample browser's
// IMPORT SAMPLES button and the file dialog: the copy lands in the user's
// default bank below the per-user root, the zone plays it from there, a
// fresh instance restored from the saved state finds it again, and nothing
// is written into the installed resources.
TEST_F(ZamRealTour, ASampleImportedThroughTheBrowserLandsBelowThePerUserRootAndPlays)
{
    namespace fs = std::filesystem;
    const fs::path source = ZamControllerFixture::mRoot.GetPath() / "Mine" / "Imported Pulse Of Mine.wav";
    fs::create_directories(source.parent_path());
    voices_test::WritePulseWav(source.string(), 400, 24000);
    // What an import wrote into the installed resources (the source tree's,
    // which the test plug-in runs from), removed again whatever the outcome.
    const fs::path installed = fs::path(TAVORIN_SOURCE_DIR) / "resources" / "Samples";
    const auto writtenIntoTheBundle = [&]
    {
        std::vector<fs::path> found;
        for (const auto& entry : fs::recursive_directory_iterator(installed))
            if (entry.path().filename() == source.filename())
                found.push_back(entry.path());
        return found;
    };
    struct Cleanup
    {
        std::function<std::vector<fs::path>()> mFind;
        ~Cleanup()
        {
            for (const fs::path& path : mFind())
                fs::remove(path);
        }
    } cleanup{writtenIntoTheBundle};

    ASSERT_NO_FATAL_FAILURE(ImportThroughTheSampleBrowser(source));

    const fs::path expected =
        fs::path(GetUserCopyOfResource("Samples")) / "User" / "Default" / source.filename();
    EXPECT_TRUE(WaitOnMessageThread([&] { return SamplePathOf(1) == expected.string(); }))
        << "the zone plays " << SamplePathOf(1) << ", not the imported copy " << expected;
    EXPECT_TRUE(fs::is_regular_file(expected)) << "no copy at " << expected;
    EXPECT_EQ(writtenIntoTheBundle(), std::vector<fs::path>{})
        << "the import wrote into the installed resources";
    EXPECT_EQ(RestoredText(*mController, IdOf("KeyboardZone1_SamplePath")), expected.string())
        << "a fresh instance restored from the saved state does not find the imported sample";
}

// A sound WAV of four channels imported through IMPORT SAMPLES: the import
// copies it (it checks the extension) and offers the copy to zone 1, which
// the sample browser refuses before the zone takes it. The message popup
// names the copy and the reason, and zone 1 keeps the sample it had.
TEST_F(ZamRealTour, AFourChannelSampleImportedIsRefusedWithAMessageAndTheZoneKeepsItsSample)
{
    ImportRefusedAndKeptByZone1("Four Channels Of Mine.wav",
                                voices_test::MakeWav(voices_test::PulseSpec(4, 4800)), "",
                                " has 4 channels: only mono and stereo samples can be loaded.");
}

// A sound mono WAV of 20 frames at 48 kHz, shorter than the shortest sample
// the instrument plays (1 ms), imported through IMPORT SAMPLES: refused with
// the reason the zone page's memory gives, and zone 1 keeps the sample it
// had (the engine takes nothing that short either, so a zone naming it would
// fall silent).
TEST_F(ZamRealTour, ASampleShorterThanAMillisecondImportedIsRefusedAndTheZoneKeepsItsSample)
{
    voices_test::WavSpec spec;
    spec.rate = 48000;
    for (int frame = 0; frame < 20; ++frame)
        spec.interleaved.push_back((frame % 10) < 5 ? 0.5f : -0.5f);
    ImportRefusedAndKeptByZone1("Too Short Of Mine.wav", voices_test::MakeWav(spec), "",
                                " length is less than 1ms.");
}

// A WAV cut off inside its header (a copy that stopped early), imported
// through IMPORT SAMPLES: the sound-file library cannot open it, and it is
// refused with the library's reason; zone 1 keeps the sample it had rather
// than naming a file that neither sounds nor draws.
TEST_F(ZamRealTour, AWavCutOffInItsHeaderImportedIsRefusedAndTheZoneKeepsItsSample)
{
    std::vector<unsigned char> bytes = voices_test::MakeWav(voices_test::PulseSpec(1, 4800));
    bytes.resize(20);
    ImportRefusedAndKeptByZone1("Cut Off Of Mine.wav", bytes,
                                "The following error occured when trying to load the sample ", ": ", true);
}

// A user sample, then a user bank, deleted in the sample browser with the
// row's remove button and the confirmation's Ok: every zone that played what
// went is left without a sample, as the confirmation tells the musician, and
// a zone playing another user sample keeps it.
TEST_F(ZamRealTour, ASampleOrBankDeletedInTheBrowserLeavesEveryZoneThatPlayedIt)
{
    namespace fs = std::filesystem;
    const fs::path user = fs::path(GetUserCopyOfResource("Samples")) / "User";
    const fs::path kept = user / "Default" / "Kept Pulse Of Mine.wav";
    const fs::path gone = user / "Default" / "Gone Pulse Of Mine.wav";
    const fs::path bank = user / "Mine Removed";
    struct Cleanup
    {
        std::vector<fs::path> mPaths;
        ~Cleanup()
        {
            std::error_code ignored;
            for (const fs::path& path : mPaths)
                fs::remove_all(path, ignored);
        }
    } cleanup{{kept, gone, bank}};
    voices_test::WavSpec spec;
    spec.rate = 48000;
    for (int frame = 0; frame < 4800; ++frame)
        spec.interleaved.push_back((frame % 200) < 50 ? 0.5f : -0.5f);
    for (const fs::path& file : {kept, gone, bank / "One.wav", bank / "Two.wav"})
    {
        fs::create_directories(file.parent_path());
        voices_test::WriteWav(file.string(), spec);
    }
    const auto play = [&](int zone, const fs::path& file)
    {
        const std::string path = file.string();
        WrapperLib::ParamValue data(path.data(), path.size());
        OnMessageThread(
            [&] {
                mController->SetParamValue(2, IdOf("KeyboardZone" + std::to_string(zone) + "_SamplePath"),
                                           data);
            });
    };

    struct Row
    {
        const char* what;
        fs::path zone1;
        fs::path zone2;
        fs::path removed;
        std::string rowName; // the list's row of what is removed
    };
    const Row rows[] = {
        {"a sample two zones play", gone, gone, gone, gone.string()},
        {"a bank whose samples two zones play", bank / "One.wav", bank / "Two.wav", bank,
         bank.filename().string()},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        play(1, row.zone1);
        play(2, row.zone2);
        play(3, kept);
        ASSERT_TRUE(WaitOnMessageThread(
            [&]
            {
                return SamplePathOf(1) == row.zone1.string() && SamplePathOf(2) == row.zone2.string() &&
                       SamplePathOf(3) == kept.string();
            }))
            << "the zones never took the samples: " << SamplePathOf(1) << ", " << SamplePathOf(2) << ", "
            << SamplePathOf(3);

        ASSERT_NO_FATAL_FAILURE(Click("Zones_Browse"));
        ASSERT_TRUE(WaitOnMessageThread([&] { return IsShownIn(FindControl(row.rowName), *mRoot); }))
            << "the browser never showed the row " << row.rowName;
        // The remove button shows while the pointer is over its row.
        ASSERT_NO_FATAL_FAILURE(MoveOnto(row.rowName));
        ASSERT_TRUE(
            WaitOnMessageThread([&] { return IsShownIn(FindControl(row.rowName + "_Remove"), *mRoot); }))
            << "the row " << row.rowName << " offers no remove button under the pointer";
        ASSERT_NO_FATAL_FAILURE(Click(row.rowName + "_Remove"));
        // Its first button, Ok.
        ASSERT_TRUE(
            WaitOnMessageThread([&] { return IsShownIn(FindControl("MessagePopup Buttons 1"), *mRoot); }))
            << "the removal asked nothing";
        ASSERT_NO_FATAL_FAILURE(Click("MessagePopup Buttons 1"));

        EXPECT_TRUE(Testing::WaitUntil([&] { return !fs::exists(row.removed); }))
            << row.removed << " is still on disk";
        EXPECT_TRUE(WaitOnMessageThread([&] { return SamplePathOf(1).empty() && SamplePathOf(2).empty(); }))
            << "the zones still play " << SamplePathOf(1) << " and " << SamplePathOf(2);
        EXPECT_TRUE(WaitOnMessageThread([&] { return TextOf("Zones_Sample_Name") == "No sample"; }))
            << "the selected zone's sample reads " << TextOf("Zones_Sample_Name");
        EXPECT_EQ(SamplePathOf(3), kept.string()) << "a zone playing another sample lost it";

        ASSERT_NO_FATAL_FAILURE(Click("SampleBrowser_Close"));
        ASSERT_TRUE(WaitOnMessageThread([&] { return !IsShownIn(FindControl("SampleBrowser"), *mRoot); }))
            << "CLOSE left the browser open";
    }
}

// A folder of the musician's own imported through the sample browser's
// IMPORT FOLDER button and the folder dialog: the browser shows it as a new
// user bank, picked, listing its samples and nothing else it held, copied
// below the per-user root; a click on one of them gives it to the zone.
TEST_F(ZamRealTour, AFolderImportedThroughTheBrowserIsAUserBankItsSamplesPlayFrom)
{
    namespace fs = std::filesystem;
    const fs::path source = ZamControllerFixture::mRoot.GetPath() / "Mine" / "Pulses To Import";
    const fs::path bank = fs::path(GetUserCopyOfResource("Samples")) / "User" / source.filename();
    struct Cleanup
    {
        fs::path mBank;
        ~Cleanup()
        {
            std::error_code ignored;
            fs::remove_all(mBank, ignored);
        }
    } cleanup{bank};
    fs::create_directories(source);
    voices_test::WavSpec spec;
    spec.rate = 48000;
    for (int frame = 0; frame < 4800; ++frame)
        spec.interleaved.push_back((frame % 300) < 75 ? 0.5f : -0.5f);
    for (const char* name : {"First Pulse.wav", "Second Pulse.wav"})
        voices_test::WriteWav((source / name).string(), spec);
    std::FILE* notes = std::fopen((source / "notes.txt").string().c_str(), "w");
    ASSERT_NE(notes, nullptr);
    std::fputs("not a sample", notes);
    std::fclose(notes);

    ASSERT_NO_FATAL_FAILURE(Click("Zones_Browse"));
    ASSERT_TRUE(
        WaitOnMessageThread([&] { return IsShownIn(FindControl("SampleBrowser_ImportFolder"), *mRoot); }))
        << "the sample browser never showed its import folder button";
    ASSERT_NO_FATAL_FAILURE(Click("SampleBrowser_ImportFolder"));
    ASSERT_NO_FATAL_FAILURE(AnswerFileDialog(source.string()));

    const std::vector<std::string> copies{(bank / "First Pulse.wav").string(),
                                          (bank / "Second Pulse.wav").string()};
    std::string picked;
    std::vector<std::string> rows;
    EXPECT_TRUE(WaitOnMessageThread(
        [&]
        {
            auto* browser = dynamic_cast<JuceVelkaroLib::SampleBrowser*>(FindControl("SampleBrowser"));
            if (browser == nullptr || browser->GetUserBankList() == nullptr ||
                browser->GetSampleList() == nullptr)
                return false;
            picked = IsShownIn(browser->GetUserBankList(), *mRoot)
                         ? browser->GetUserBankList()->GetSelectedName()
                         : std::string("(user banks not shown)");
            rows.clear();
            for (const auto& row : browser->GetSampleList()->GetItems())
                rows.push_back(row->getName().toStdString());
            return picked == source.filename().string() && rows == copies &&
                   IsShownIn(FindControl(source.filename().string()), *mRoot);
        }))
        << "the browser shows the bank " << picked << " with " << rows.size() << " samples, not the imported "
        << source.filename() << " with its two";
    EXPECT_TRUE(fs::is_regular_file(copies[0]) && fs::is_regular_file(copies[1])) << "no copies in " << bank;
    EXPECT_FALSE(fs::exists(bank / "notes.txt")) << "a file that is no sample was imported";

    ASSERT_NO_FATAL_FAILURE(Click(copies[1]));
    EXPECT_TRUE(WaitOnMessageThread([&] { return SamplePathOf(1) == copies[1]; }))
        << "the click gave the zone " << SamplePathOf(1) << ", not the imported " << copies[1];
}

// A sample imported through IMPORT SAMPLES under a name long enough that
// its copy's path reaches the limit of what a zone keeps (255 bytes, the
// engine's 256 with the terminator): a path of just the limit plays in the
// zone and is saved; one byte more and the browser says why it cannot load
// it, and the zone keeps what it played.
TEST_F(ZamRealTour, AnImportedSampleWhosePathIsLongerThanAZoneKeepsIsRefusedAndSaysWhy)
{
    namespace fs = std::filesystem;
    const fs::path bank = fs::path(GetUserCopyOfResource("Samples")) / "User" / "Default";
    const std::size_t limit = 255;
    // The name that makes the copy's path the given length.
    const auto named = [&](const std::string& stem, std::size_t length)
    {
        const std::size_t folder = (bank / "").string().size();
        std::string name = stem;
        name.resize(length - folder - 4, 'x');
        return name + ".wav";
    };
    struct Row
    {
        const char* what;
        std::size_t length;
        bool plays;
    };
    const Row rows[] = {
        {"one byte beyond the limit", limit + 1, false},
        {"just the limit", limit, true},
    };
    std::vector<fs::path> copies;
    for (const Row& row : rows)
        copies.push_back(bank /
                         named(row.plays ? "Longest Pulse Of Mine " : "Overlong Pulse Of Mine ", row.length));
    struct Cleanup
    {
        std::vector<fs::path> mPaths;
        ~Cleanup()
        {
            std::error_code ignored;
            for (const fs::path& path : mPaths)
                fs::remove(path, ignored);
        }
    } cleanup{copies};
    ASSERT_LE(copies.front().filename().string().size(), 255u) << "this machine's user root is too long";
    ASSERT_GE(copies.back().filename().string().size(), 30u) << "this machine's user root is too long";
    ASSERT_NO_FATAL_FAILURE(Click("Zones_Browse"));

    for (std::size_t i = 0; i < std::size(rows); ++i)
    {
        const Row& row = rows[i];
        SCOPED_TRACE(row.what);
        const fs::path source = ZamControllerFixture::mRoot.GetPath() / "Mine Long" / copies[i].filename();
        fs::create_directories(source.parent_path());
        voices_test::WritePulseWav(source.string(), 300 + 100 * static_cast<int>(i), 24000);
        const std::string before = SamplePathOf(1);

        ASSERT_TRUE(
            WaitOnMessageThread([&] { return IsShownIn(FindControl("SampleBrowser_ImportSample"), *mRoot); }))
            << "the sample browser never showed its import button";
        ASSERT_NO_FATAL_FAILURE(Click("SampleBrowser_ImportSample"));
        ASSERT_NO_FATAL_FAILURE(AnswerFileDialog(source.string()));
        ASSERT_EQ(copies[i].string().size(), row.length);
        EXPECT_TRUE(Testing::WaitUntil([&] { return fs::is_regular_file(copies[i]); }))
            << "no copy at " << copies[i];

        if (row.plays)
        {
            EXPECT_TRUE(WaitOnMessageThread([&] { return SamplePathOf(1) == copies[i].string(); }))
                << "the zone plays " << SamplePathOf(1) << ", not the imported copy";
            EXPECT_EQ(RestoredText(*mController, IdOf("KeyboardZone1_SamplePath")), copies[i].string())
                << "a fresh instance restored from the saved state does not find the imported sample";
            continue;
        }
        std::string shown;
        EXPECT_TRUE(WaitOnMessageThread(
            [&]
            {
                auto* popup = dynamic_cast<JuceVelkaroLib::MessagePopup*>(
                    mController->GetUIBuilder(0)->FindComponent(JuceVelkaroLib::MessagePopup::kName));
                shown = popup != nullptr && IsShownIn(popup, *mRoot) && popup->GetMessageWidget() != nullptr
                            ? popup->GetMessageWidget()->GetText()
                            : std::string("(no popup shown)");
                return shown == "Failed to load sample: Sample path is too long.";
            }))
            << "the browser says " << shown;
        EXPECT_EQ(SamplePathOf(1), before) << "the zone took a sample path the engine refuses";
        ASSERT_NO_FATAL_FAILURE(Click("MessagePopup Buttons 1"));
        ASSERT_TRUE(WaitOnMessageThread([&] { return !IsShownIn(FindControl("MessagePopup"), *mRoot); }))
            << "OK left the popup open";
    }
}

} // namespace
} // namespace Velkaro::ZamInputTests::RealTour
