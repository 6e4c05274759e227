// The guided tours and the A/B comparison of the product, through the real
// plug-in object and the shipped GUI: the footer's TUTORIALS lists the
// shipped tours, a tour shows its steps framed on the product's own
// controls and moves on when the user does what a step asks, and every
// component a shipped tour names exists; the header's A/B button changes
// over between two versions of the sound, as steps of the edit history.

#include "tests/zam/controller/ZamControllerFixture.h"

#include "jucevelkarolib/src/actions/presets/ABComparison.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/tutorials/TutoFocusComponent.h"
#include "jucevelkarolib/src/tutorials/TutoListComponent.h"
#include "jucevelkarolib/src/tutorials/TutoTextDisplay.h"
#include "jucevelkarolib/src/tutorials/TutorialAction.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "wrapperlib/interfaces/ParamValue.h"
#include "wrapperlib/src/gui/JucedViewComp.h"

#include "tests/jucevelkarolib/support/SnapshotComparison.h"
#include "tests/support/IgnoreXErrors.h"
#include "tests/support/LogCapture.h"
#include "tests/support/UndoClockAhead.h"
#include "tests/support/WaitUntil.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace Velkaro::ZamTests
{
namespace
{

using JuceVelkaroLib::TutoFocusComponent;
using JuceVelkaroLib::TutoListComponent;
using JuceVelkaroLib::TutorialAction;
using JuceVelkaroLib::TutoTextDisplay;
using JuceVelkaroLib::DeclarativeUI::IViewControlled;
using JuceVelkaroLib::DeclarativeUI::SmartComponent;

namespace fs = std::filesystem;

const std::vector<std::string> kShippedTutorials = {"01_Getting Started", "02_Shaping the Sound",
                                                    "03_Arpeggiator"};

class ZamTutorials : public ZamEditorFixture
{
protected:
    // A step counts only clicks on controls that are on screen.
    void SetUp() override
    {
        ZamEditorFixture::SetUp();
        // The test's X server has no window manager to name window types.
        Testing::IgnoreXErrors();
        OnMessageThread(
            [&]
            {
                mWindow = mController->GetEditorGui().GetViewComp()->getTopLevelComponent();
                // The X pointer is left alone: every test program on the
                // server shares it, and where it lies over the window the
                // pictures are painted with nothing hovered.
                mWindow->addToDesktop(0);
                mWindow->setVisible(true);
            });
    }
    void TearDown() override
    {
        if (mWindow != nullptr)
            OnMessageThread([&] { mWindow->removeFromDesktop(); });
        ZamEditorFixture::TearDown();
    }

    juce::Component* mWindow = nullptr;

    SmartComponent* Find(const std::string& name)
    {
        SmartComponent* found = mController->GetUIBuilder(0)->FindComponent(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    TutorialAction& Tuto()
    {
        auto* action = dynamic_cast<TutorialAction*>(
            ::UIBuilderUtils::FindAction(mController->GetUIBuilder(0)->GetShared(), "Tutorial"));
        EXPECT_NE(action, nullptr);
        return *action;
    }

    TutoFocusComponent& Frame()
    {
        auto* frame = dynamic_cast<TutoFocusComponent*>(Find("Tutorial_Focus"));
        EXPECT_NE(frame, nullptr);
        return *frame;
    }

    // The texts the step's text box shows, in order.
    std::vector<std::string> ShownTexts()
    {
        std::vector<std::string> texts;
        auto* display = dynamic_cast<TutoTextDisplay*>(Find("Tutorial_TextDisplay"));
        if (display == nullptr)
            return texts;
        for (const SmartComponent* item : display->GetItems())
            texts.push_back(item->GetText());
        return texts;
    }

    // The frame lets clicks through at the centre of a component and dims it
    // no longer.
    void ExpectFramed(const std::string& name)
    {
        SmartComponent* target = Find(name);
        ASSERT_NE(target, nullptr);
        TutoFocusComponent& frame = Frame();
        EXPECT_TRUE(frame.isVisible());
        const juce::Point<int> centre = frame.getLocalPoint(target, target->getLocalBounds().getCentre());
        EXPECT_TRUE(frame.GetHighlight().containsPoint(centre)) << name;
        EXPECT_FALSE(frame.hitTest(centre.x, centre.y)) << name << " takes its clicks";
    }

    // Moves a knob as a drag does, through its own parameter controller.
    void Turn(const std::string& knob, float value)
    {
        auto* view = dynamic_cast<IViewControlled*>(Find(knob));
        ASSERT_NE(view, nullptr) << knob;
        auto* controller = view->GetParameterController(view->GetParamIdFromIdx(0));
        ASSERT_NE(controller, nullptr);
        controller->BeginEdit();
        controller->SetValue(true, value);
        controller->EndEdit();
    }
};

TEST_F(ZamTutorials, TheFooterOpensTheListOfTheShippedTours)
{
    OnMessageThread(
        [&]
        {
            SmartComponent* list = Find("TutorialList");
            ASSERT_NE(list, nullptr);
            EXPECT_FALSE(list->isVisible());
            ZamClick(*Find("ShowTutorials"));
            EXPECT_TRUE(list->isVisible());

            EXPECT_EQ(Tuto().GetTutorialNames(), kShippedTutorials);
            auto* tutoList = dynamic_cast<TutoListComponent*>(Find("Tuto_List"));
            ASSERT_NE(tutoList, nullptr);
            std::vector<std::string> rows;
            for (const SmartComponent* row : tutoList->GetRows())
                rows.push_back(row->GetText());
            EXPECT_EQ(rows, (std::vector<std::string>{"Basics", "Getting Started", "Shaping the Sound",
                                                      "Arpeggiator"}));
            for (const SmartComponent* row : tutoList->GetRows())
                EXPECT_TRUE(list->getLocalBounds().contains(list->getLocalArea(row, row->getLocalBounds())))
                    << row->GetText() << " lies outside the list panel";
        });
}

// Every shipped tour names the factory preset it starts from, so reading
// them at the editor's opening reports no tour without one.
class ZamTutorialFiles : public ZamControllerFixture
{
};

TEST_F(ZamTutorialFiles, OpeningTheEditorReportsNoTourWithoutAPreset)
{
    Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\nTutorials error\n");
    Steinberg::IPlugView* view = mController->createView("editor");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(mController->GetUIBuilder(0)->GetLastError(), "");
    EXPECT_FALSE(log.Contains("Tutorials", "error", "A preset must be specified"));
    view->release();
}

// A tour starts from its factory preset, found among the presets the
// product ships whatever sound was loaded; with unsaved edits it asks first
// and loads nothing until the user agrees.
TEST_F(ZamTutorials, EveryTourStartsFromItsFactoryPresetAndAsksBeforeDroppingEdits)
{
    auto* presets = mController->GetPresetManager();
    ASSERT_TRUE(presets->HasPresetBrowserController());
    const auto currentName = [presets] { return presets->GetCurrentPresetData().mId.mName; };
    for (std::size_t tour = 0; tour < kShippedTutorials.size(); ++tour)
    {
        OnMessageThread(
            [&]
            {
                // A shipped preset named by its place under the presets root.
                ASSERT_TRUE(presets->GetPresetBrowserController().LoadPresetFile(
                    0, "Tavorin/Factory/Arpeggios/Arp Bass", 0))
                    << kShippedTutorials[tour];
                ASSERT_EQ(currentName(), "Arp Bass");
                ASSERT_FALSE(presets->IsModified());
                Tuto().StartTutorialByName(Tuto().GetTutorialNames()[tour]);
                ASSERT_TRUE(Tuto().IsRunning()) << kShippedTutorials[tour];
                EXPECT_EQ(currentName(), "Init") << kShippedTutorials[tour];
                ZamClick(*Find("tuto_TextBox_Close"));
            });
    }
    OnMessageThread(
        [&]
        {
            ASSERT_TRUE(presets->GetPresetBrowserController().LoadPresetFile(
                0, "Tavorin/Factory/Arpeggios/Arp Bass", 0));
            Turn("Filter_Cutoff_Knob", 0.3f);
            ASSERT_TRUE(presets->IsModified());
            Tuto().StartTutorialByName(Tuto().GetTutorialNames()[0]);
            EXPECT_FALSE(Tuto().IsRunning()) << "the tour waits for the answer";
            EXPECT_TRUE(Find("MessagePopup")->isVisible());
            EXPECT_EQ(currentName(), "Arp Bass") << "the edited sound is kept until the user agrees";
        });
}

// Presets named for a load stay under the presets roots.
// The question before a tour over an edited sound offers Cancel, which
// Escape answers too, and a click beside the popup answers nothing; once a
// tour the musician agreed to has ended, undo gives back the edited sound.
TEST_F(ZamTutorials, ATourOverAnEditedSoundCanBeRefusedAndUndoneAfterwards)
{
    auto* presets = mController->GetPresetManager();
    const auto currentName = [presets] { return presets->GetCurrentPresetData().mId.mName; };
    auto& undo = mController->GetUndoSystem();
    const std::uint32_t cutoff = IdOf("GlobalParams_FilterFreq");
    OnMessageThread(
        [&]
        {
            ASSERT_TRUE(presets->GetPresetBrowserController().LoadPresetFile(
                0, "Tavorin/Factory/Arpeggios/Arp Bass", 0));
            Turn("Filter_Cutoff_Knob", 0.3f);
        });
    const float edited = mController->GetParamValue(cutoff);
    auto* popup = dynamic_cast<JuceVelkaroLib::MessagePopup*>(Find("MessagePopup"));
    ASSERT_NE(popup, nullptr);
    struct Refusal
    {
        const char* what;
        std::function<void()> answer;
        bool closes;
    };
    const Refusal refusals[] = {
        {"Cancel", [&] { ZamClick(*popup->GetButton(1)); }, true},
        {"Escape", [&] { popup->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)); }, true},
        {"a click beside the popup", [&] { ZamClick(popup->GetTransparentPanel()); }, false},
    };
    for (const Refusal& refusal : refusals)
    {
        SCOPED_TRACE(refusal.what);
        OnMessageThread(
            [&]
            {
                Tuto().StartTutorialByName(Tuto().GetTutorialNames()[0]);
                ASSERT_TRUE(popup->isVisible());
                ASSERT_NE(popup->GetButton(1), nullptr) << "the question offers no Cancel";
                ASSERT_TRUE(popup->GetButton(1)->isVisible()) << "the question offers no Cancel";
                EXPECT_EQ(popup->GetButton(1)->GetText(), "Cancel");
                refusal.answer();
                EXPECT_EQ(popup->isVisible(), !refusal.closes);
                EXPECT_FALSE(Tuto().IsRunning());
                EXPECT_EQ(currentName(), "Arp Bass");
                EXPECT_TRUE(presets->IsModified());
                if (!refusal.closes)
                    ZamClick(*popup->GetButton(1));
            });
        EXPECT_FLOAT_EQ(mController->GetParamValue(cutoff), edited);
    }

    // The history takes steps again once the start's own load has settled.
    ASSERT_TRUE(Testing::WaitUntil([&] { return undo.WillStartNewTransaction(); }));
    OnMessageThread(
        [&]
        {
            Tuto().StartTutorialByName(Tuto().GetTutorialNames()[0]);
            ZamClick(*popup->GetButton(0));
            ASSERT_TRUE(Tuto().IsRunning());
            EXPECT_EQ(currentName(), "Init");
            ZamClick(*Find("tuto_TextBox_Close"));
            ASSERT_FALSE(Tuto().IsRunning());
            ASSERT_TRUE(undo.CanUndo()) << "the tour left nothing to undo";
            undo.Undo();
        });
    EXPECT_EQ(currentName(), "Arp Bass");
    EXPECT_FLOAT_EQ(mController->GetParamValue(cutoff), edited);
    EXPECT_TRUE(presets->IsModified()) << "the sound given back is the edited one";
}

TEST_F(ZamTutorials, APresetNameNeverLeavesThePresetsRoots)
{
    auto* presets = mController->GetPresetManager();
    ASSERT_TRUE(presets->HasPresetBrowserController());
    OnMessageThread(
        [&]
        {
            auto& browser = presets->GetPresetBrowserController();
            // The shipped root's parent holds the product's own files.
            for (const char* name : {"../Tavorin.xml", "Tavorin/Factory/../../../Tavorin.xml",
                                     "../../../../../../../../etc/passwd", "Tavorin/Factory/Basics/None"})
                EXPECT_FALSE(browser.LoadPresetFile(0, name, 0)) << name;
            EXPECT_TRUE(browser.LoadPresetFile(0, "/Tavorin/Factory/Basics/Raw Pulse", 0))
                << "a leading slash still names a place under a root";
            EXPECT_EQ(presets->GetCurrentPresetData().mId.mName, "Raw Pulse");
        });
}

// Started from its entry, the first tour shows its text, frames the control
// each step names, moves on when the user clicks it, and is gone once quit.
TEST_F(ZamTutorials, ATourFramesEachStepsControlAndFollowsTheUser)
{
    OnMessageThread(
        [&]
        {
            ZamClick(*Find("ShowTutorials"));
            auto* tutoList = dynamic_cast<TutoListComponent*>(Find("Tuto_List"));
            ASSERT_NE(tutoList, nullptr);
            ASSERT_FALSE(tutoList->GetGroups().empty());
            ASSERT_FALSE(tutoList->GetGroups()[0].mButtons.empty());
            ZamClick(*tutoList->GetGroups()[0].mButtons[0]);

            TutorialAction& tuto = Tuto();
            ASSERT_TRUE(tuto.IsRunning());
            EXPECT_EQ(tuto.GetRunningTutorialIndex(), 0);
            EXPECT_FALSE(Find("TutorialList")->isVisible()) << "the list makes way for the tour";
            EXPECT_TRUE(Find("Tutorial_Main")->isVisible());
            EXPECT_EQ(Find("Tutorial_Title")->GetText(), "Getting Started");
            ASSERT_FALSE(ShownTexts().empty());
            EXPECT_EQ(ShownTexts()[0], "Welcome to Tavorin");
            EXPECT_EQ(Find("tuto_TextBox_Steps")->GetText(), "1/6");

            ZamClick(*Find("tuto_TextBox_Next"));
            EXPECT_EQ(tuto.GetStepIndex(), 1u);
            EXPECT_EQ(ShownTexts().at(0), "The Zones page");
            ExpectFramed("Page_Zones_Tab");
            EXPECT_FALSE(Find("tuto_TextBox_Next")->isVisible()) << "this step waits for the click";

            ZamClick(*Find("Page_Zones_Tab"));
            EXPECT_EQ(tuto.GetStepIndex(), 2u) << "clicking the tab is what the step asked";
            EXPECT_EQ(ShownTexts().at(0), "Pick a zone");
            ExpectFramed("Zone_1_Select");

            ZamClick(*Find("Zone_1_Select"));
            EXPECT_EQ(tuto.GetStepIndex(), 3u);
            ExpectFramed("Zones_Browse");
            ExpectFramed("Zones_Sample");

            ZamClick(*Find("tuto_TextBox_Close"));
            EXPECT_FALSE(tuto.IsRunning());
            EXPECT_FALSE(Frame().isVisible());
            EXPECT_FALSE(Find("Tutorial_Main")->isVisible());
        });
}

// A step that asks for a knob moves on when the user turns that knob.
TEST_F(ZamTutorials, TurningTheKnobAStepAsksForMovesTheTourOn)
{
    OnMessageThread(
        [&]
        {
            TutorialAction& tuto = Tuto();
            tuto.StartTutorialByName("02_Shaping the Sound");
            ASSERT_TRUE(tuto.IsRunning());
            ZamClick(*Find("Page_Voice_Tab"));
            ASSERT_EQ(tuto.GetStepIndex(), 1u);
            ExpectFramed("Filter_Cutoff_Knob");
        });
    OnMessageThread([&] { Turn("Filter_Cutoff_Knob", 0.3f); });
    ASSERT_TRUE(Testing::WaitUntil(
        [&]
        {
            bool moved = false;
            OnMessageThread([&] { moved = Tuto().GetStepIndex() == 2u; });
            return moved;
        },
        std::chrono::seconds(10)));
    OnMessageThread(
        [&]
        {
            ExpectFramed("Filter_Resonance_Knob");
            Tuto().StopTutorial();
            EXPECT_FALSE(Frame().isVisible());
        });
}

// Every shipped tour reads, and every component its steps name (listeners
// and framed components) is a component of the product's GUI.
TEST_F(ZamTutorials, EveryShippedTourNamesOnlyComponentsOfTheProductGui)
{
    const fs::path folder = fs::path(TAVORIN_SOURCE_DIR) / "resources" / "gui_xml" / "tutorials";
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files.insert(entry.path().stem().string());
    EXPECT_EQ(files, std::set<std::string>(kShippedTutorials.begin(), kShippedTutorials.end()))
        << "a file left out of the list did not read";
    OnMessageThread(
        [&]
        {
            TutorialAction& tuto = Tuto();
            for (const std::string& name : kShippedTutorials)
            {
                SCOPED_TRACE(name);
                const int index = tuto.FindTutorialByName(name);
                ASSERT_GE(index, 0);
                const auto& steps = tuto.GetTutorial(index)->mSteps;
                EXPECT_GE(steps.size(), 4u);
                for (std::size_t s = 0; s < steps.size(); ++s)
                {
                    EXPECT_FALSE(steps[s].mTitle.empty()) << "step " << s;
                    for (const std::string* list : {&steps[s].mListeners, &steps[s].mComponents})
                    {
                        std::string names = *list;
                        std::size_t start = 0;
                        while (start <= names.size() && !names.empty())
                        {
                            const std::size_t end = std::min(names.find(';', start), names.size());
                            const std::string piece = names.substr(start, end - start);
                            EXPECT_NE(mController->GetUIBuilder(0)->FindComponent(piece), nullptr)
                                << "step " << s << " names " << piece;
                            start = end + 1;
                        }
                    }
                }
            }
        });
}

// The list and a running tour's text box, as the user sees them over the
// master panel, with nothing hovered even where the shared X pointer has
// been left over the window.
TEST_F(ZamTutorials, TheListAndARunningTourPaintAsTheStoredPictures)
{
    const auto expectPicture = [&](const char* picture)
    {
        // With an empty history, whenever the clicks came: the UNDO button
        // lit in a run whose clicks came late.
        ASSERT_TRUE(SettleWithAnEmptyHistory());
        juce::Image image;
        OnMessageThread(
            [&]
            {
                juce::Component* view = mController->GetEditorGui().GetViewComp();
                ASSERT_NE(view->getPeer(), nullptr);
                image = SnapshotComparison::PaintWithNothingHovered(*view, true);
            });
        SnapshotComparison::ExpectMatchesStoredPicture(
            image, juce::File(juce::String(TAVORIN_TEST_DATA_DIR) + "/controller/golden/" + picture),
            std::string("zam_") + picture, 12);
    };
    OnMessageThread([&] { ZamClick(*Find("ShowTutorials")); });
    // As another program's drag may leave it: the pointer over a row of the
    // list, which has seen it come in. The move goes to the window's own
    // pointer handling, since the shared X pointer is moved by the other
    // test programs too.
    OnMessageThread(
        [&]
        {
            auto* tutoList = dynamic_cast<TutoListComponent*>(Find("Tuto_List"));
            ASSERT_NE(tutoList, nullptr);
            SmartComponent* row = nullptr;
            for (SmartComponent* candidate : tutoList->GetRows())
                if (candidate->GetText() == "Shaping the Sound")
                    row = candidate;
            ASSERT_NE(row, nullptr);
            juce::ComponentPeer* peer = row->getPeer();
            ASSERT_NE(peer, nullptr);
            const juce::Point<float> centre =
                peer->getComponent().getLocalPoint(row, row->getLocalBounds().getCentre()).toFloat();
            peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, centre,
                                   juce::ModifierKeys(), juce::MouseInputSource::defaultPressure,
                                   juce::MouseInputSource::defaultOrientation,
                                   juce::Time::currentTimeMillis());
            ASSERT_TRUE(row->IsHovered());
        });
    expectPicture("ProductGui_TutorialList_100.png");
    OnMessageThread(
        [&]
        {
            Tuto().StartTutorialByName("02_Shaping the Sound");
            ZamClick(*Find("Page_Voice_Tab"));
            ASSERT_EQ(Tuto().GetStepIndex(), 1u);
        });
    expectPicture("ProductGui_Tutorial_100.png");
}

// ---- A/B ----------------------------------------------------------------------

class ZamABCompare : public ZamTutorials
{
protected:
    float Get(const char* name) { return mController->GetParamValue(FullIdOf(name)); }

    // Each gesture a step of its own: the history merges the changes that
    // follow each other closely, so its clock is stepped on past that
    // window between them.
    void ClickSwitch()
    {
        Apart();
        OnMessageThread([&] { ZamClick(*Find("AB_Switch")); });
    }
    void Apart()
    {
        mHistoryAhead += std::chrono::milliseconds(200);
        OnMessageThread([&] { Testing::RunUndoClockAhead(mController->GetUndoSystem(), mHistoryAhead); });
    }

    // The comparison has seen a value once the GUI's notifications are in:
    // what the change posted to the message thread has run.
    static void Settle() { DrainMessages(); }

    // How far the history's clock runs ahead: past the quiet spell after the
    // start's load, and on with each step apart.
    std::chrono::milliseconds mHistoryAhead{3100};
};

TEST_F(ZamABCompare, TheOtherVersionComesBackAndUndoFlipsTheView)
{
    // The history takes no steps for a while after the start's preset
    // cleared it.
    OnMessageThread(
        [&] { Testing::RunUndoClockAhead(mController->GetUndoSystem(), std::chrono::milliseconds(3100)); });
    OnMessageThread([&] { ZamClick(*Find("Page_Voice_Tab")); });
    OnMessageThread([&] { Turn("Filter_Cutoff_Knob", 0.25f); });
    Settle();
    const float a = Get("GlobalParams_FilterFreq");
    ASSERT_NEAR(a, 0.25f, 1e-4f);
    EXPECT_EQ(Get("ABView"), 0.0f);

    ClickSwitch();
    EXPECT_EQ(Get("ABView"), 1.0f) << "the button shows B";
    Apart();
    OnMessageThread([&] { Turn("Filter_Cutoff_Knob", 0.75f); });
    Settle();
    ASSERT_NEAR(Get("GlobalParams_FilterFreq"), 0.75f, 1e-4f);

    ClickSwitch();
    EXPECT_EQ(Get("ABView"), 0.0f);
    EXPECT_NEAR(Get("GlobalParams_FilterFreq"), a, 1e-4f) << "A's cutoff is back";

    auto& undo = mController->GetUndoSystem();
    ASSERT_GT(undo.GetTransactionCount(), 0u);
    EXPECT_EQ(undo.GetTransactionDescription(static_cast<std::uint32_t>(undo.GetCurrentTransactionNumber())),
              "Switch A / B");
    Apart();
    OnMessageThread([&] { undo.Undo(); });
    EXPECT_NEAR(Get("GlobalParams_FilterFreq"), 0.75f, 1e-4f) << "undo goes back to B";
    EXPECT_EQ(Get("ABView"), 1.0f) << "and flips the view";
    OnMessageThread([&] { undo.Redo(); });
    EXPECT_NEAR(Get("GlobalParams_FilterFreq"), a, 1e-4f);
    EXPECT_EQ(Get("ABView"), 0.0f);

    // COPY makes B equal to A: a change over then changes nothing.
    Apart();
    OnMessageThread([&] { ZamClick(*Find("AB_Copy")); });
    ClickSwitch();
    EXPECT_NEAR(Get("GlobalParams_FilterFreq"), a, 1e-4f);
}

// A version's sample and its zone's start come back together, although a
// new sample puts the start back where it begins.
TEST_F(ZamABCompare, AVersionsSampleComesBackWithItsStart)
{
    const auto samplePath = [](const char* name)
    {
        return fs::weakly_canonical(fs::path(TAVORIN_SOURCE_DIR) / "resources/Samples/Factory/Waveforms" /
                                    name)
            .string();
    };
    const auto setSample = [&](const std::string& path)
    {
        WrapperLib::ParamValue data(path.data(), path.size());
        OnMessageThread([&] { mController->SetParamValue(2, IdOf("KeyboardZone1_SamplePath"), data); });
    };
    const auto setStart = [&](float value)
    {
        WrapperLib::ParamValue start(value);
        OnMessageThread([&] { mController->SetParamValue(2, IdOf("KeyboardZone1_Simpler_Start"), start); });
    };
    const std::string sine = samplePath("Sine.wav");
    const std::string square = samplePath("Square.wav");
    ASSERT_TRUE(fs::exists(sine));
    ASSERT_TRUE(fs::exists(square));
    setSample(sine);
    setStart(0.4f);
    Settle();
    ClickSwitch();
    setSample(square);
    setStart(0.1f);
    Settle();
    ASSERT_EQ(SamplePathOf(1), square);

    ClickSwitch();
    EXPECT_EQ(SamplePathOf(1), sine);
    EXPECT_NEAR(Get("KeyboardZone1_Simpler_Start"), 0.4f, 1e-4f);
    ClickSwitch();
    EXPECT_EQ(SamplePathOf(1), square);
    EXPECT_NEAR(Get("KeyboardZone1_Simpler_Start"), 0.1f, 1e-4f);
}

} // namespace
} // namespace Velkaro::ZamTests
