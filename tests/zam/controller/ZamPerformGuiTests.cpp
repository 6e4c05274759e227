// The playlists panel in the product's editor, through the real plug-in
// object and the shipped GUI XML: the footer's PLAYLISTS opens it, a new
// playlist takes a factory preset dragged from the preset browser's list
// and a click on the entry loads it, the shipped demo playlist plays its
// factory presets from the stage, a saved playlist comes back when it is
// opened again from the list, and an editor closed with the panel open comes
// back with it and shuts down cleanly.

#include "tests/zam/controller/ZamControllerFixture.h"

#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/host/FileChooserLaunch.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/views/PlaylistComponent.h"
#include "jucevelkarolib/src/presetbrowser/views/PlaylistLivePanel.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserResultList.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserViewNames.h"
#include "jucevelkarolib/src/project/ProjectComponent.h"
#include "jucevelkarolib/src/project/ProjectController.h"
#include "jucevelkarolib/src/project/ProjectList.h"
#include "jucevelkarolib/src/project/ProjectSavePopup.h"
#include "jucevelkarolib/src/widgets/controls/TextBox.h"
#include "wrapperlib/src/gui/JucedViewComp.h"
#include "wrapperlib/src/params/ControllerIds.h"
#include "wrapperlib/src/params/UndoSystem.h"

#include "pluginterfaces/gui/iplugview.h"

#include "tests/support/IgnoreXErrors.h"
#include "tests/support/LogCapture.h"
#include "tests/support/WaitUntil.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace Velkaro::ZamTests
{
namespace
{

namespace fs = std::filesystem;
using JuceVelkaroLib::MessagePopup;
using JuceVelkaroLib::PlaylistComponent;
using JuceVelkaroLib::PlaylistController;
using JuceVelkaroLib::PlaylistLivePanel;
using JuceVelkaroLib::PresetBrowserResultList;
using JuceVelkaroLib::PresetData;
using JuceVelkaroLib::ProjectComponent;
using JuceVelkaroLib::ProjectController;
using JuceVelkaroLib::ProjectList;
using JuceVelkaroLib::ProjectSavePopup;
using JuceVelkaroLib::DeclarativeUI::SmartComponent;
using SourceDetails = juce::DragAndDropTarget::SourceDetails;

// The shipped demo playlist's presets, in its order.
const std::vector<std::string> kDemoPresets = {"Layered Organ", "Split Bass Lead", "Chorus Strings"};

// A left-button drag from (x, y) to (x + dx, y) of a component.
juce::MouseEvent DragIn(juce::Component& component, float x, float y, float dx)
{
    const juce::Point<float> from(x, y);
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), from.translated(dx, 0.0f),
                            juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component,
                            &component, juce::Time::getCurrentTime(), from, juce::Time::getCurrentTime(), 1,
                            true);
}

class ZamPerformGui : public ZamEditorFixture
{
protected:
    void SetUp() override
    {
        // The playlists and the projects live in the user's data folder,
        // which the tests of one process share: each test starts without
        // them, as a first run does.
        const fs::path data = ProjectController::GetUserDataFolder();
        std::error_code ignored;
        if (!data.empty())
        {
            fs::remove_all(data / "projects", ignored);
            fs::remove_all(data / "User" / "Playlist", ignored);
        }
        ZamControllerFixture::SetUp();
        IndexPresetLibrary();
        mPresetManager = mController->GetPresetManager();
        ZamEditorFixture::OpenEditor();
        // The store reads its projects once the preset library is indexed.
        ASSERT_TRUE(Testing::WaitUntil([this] { return Projects().IsInitialized(); }))
            << "the project store did not read its projects within " << Testing::kWaitBound.count() << " s";
        DrainMessages();
    }

    ProjectController& Projects()
    {
        return mPresetManager->GetPresetBrowserController().GetProjectController();
    }
    PlaylistController& Playlists()
    {
        return mPresetManager->GetPresetBrowserController().GetPlaylistController();
    }
    std::string CurrentPreset() { return mPresetManager->GetCurrentPreset().mId.mName; }

    // The entries' names of every playlist, in order.
    std::vector<std::string> EntryNames()
    {
        std::vector<std::string> names;
        for (const auto& playlist : Playlists().GetPlaylists())
            for (const auto& entry : playlist.mEntries)
                names.push_back(entry.mName);
        return names;
    }

    // The component and every one of its parents up to the editor's root
    // are visible (the editor is on no screen in the tests).
    bool ShownInEditor(const juce::Component& component)
    {
        const juce::Component* root = mController->GetEditorGui().GetViewComp();
        for (const juce::Component* c = &component; c != root; c = c->getParentComponent())
            if (c == nullptr || !c->isVisible())
                return false;
        return true;
    }

    // Everything posted to the message thread so far has run.
    static void DrainMessages()
    {
        for (int pass = 0; pass < 2; ++pass)
        {
            // Shared with the message, which may run after a wait that gave up.
            auto done = std::make_shared<std::promise<void>>();
            std::future<void> ran = done->get_future();
            juce::MessageManager::callAsync([done] { done->set_value(); });
            ASSERT_EQ(ran.wait_for(Testing::kWaitBound), std::future_status::ready)
                << "the message thread did not run what was posted to it within "
                << Testing::kWaitBound.count() << " s";
        }
    }

    // The footer's PLAYLISTS opens the panel, with the list of playlists.
    void OpenPlaylists()
    {
        OnMessageThread(
            [&]
            {
                auto* panel = Find<SmartComponent>("Perform");
                ASSERT_NE(panel, nullptr);
                if (!panel->isVisible())
                    ZamClick(*Find<SmartComponent>("ShowPlaylists"));
                ASSERT_TRUE(panel->isVisible());
                ASSERT_TRUE(Find<ProjectList>(ProjectList::kName)->isVisible());
            });
    }

    // NEW, a name typed into the name popup, OK: the new playlist is open.
    void CreatePlaylist(const std::string& name)
    {
        OnMessageThread(
            [&]
            {
                ZamClick(*Find<SmartComponent>("Project_New"));
                auto* popup = Find<ProjectSavePopup>(ProjectSavePopup::kName);
                ASSERT_TRUE(popup != nullptr && popup->isVisible()) << "NEW asks for the name";
                popup->GetNameEditor()->SetText(name);
                ZamClick(*popup->GetOkButton());
                EXPECT_FALSE(popup->isVisible());
            });
        DrainMessages();
        ASSERT_EQ(Projects().GetCurrentProjectName(), name);
    }

    // The browser's row of a factory preset dragged onto the first row of
    // the open playlist's editor.
    void DropFactoryPreset(const std::string& preset)
    {
        OnMessageThread(
            [&]
            {
                if (!Find<SmartComponent>("PresetBrowser")->isVisible())
                    ZamClick(*Find<SmartComponent>("ShowPresetBrowser"));
                auto* list = Find<PresetBrowserResultList>("PRL Body");
                auto* editor = Find<PlaylistComponent>("Playlists Filter");
                ASSERT_TRUE(list != nullptr && editor != nullptr);
                ASSERT_TRUE(ShownInEditor(*editor));
                ASSERT_TRUE(ShownInEditor(*list));
                auto* root = mController->GetEditorGui().GetViewComp();
                EXPECT_FALSE(root->getLocalArea(editor, editor->getLocalBounds())
                                 .intersects(root->getLocalArea(list, list->getLocalBounds())))
                    << "the editor lies beside the browser's list, not over it";
                const auto& rows = list->GetRows().GetRows();
                std::size_t row = 0;
                while (row < rows.size() && rows[row].mPresetName != preset)
                    ++row;
                ASSERT_LT(row, rows.size()) << preset;
                const float y = (static_cast<float>(row) + 0.5f) * static_cast<float>(list->GetRowHeight());
                const float x = static_cast<float>(list->GetColumns()[0].textX + 20);
                list->mouseDown(ZamMouseAt(*list, x, y));
                // Towards the editor, on the left.
                list->mouseDrag(DragIn(*list, x, y, -12.0f));
                ASSERT_EQ(list->GetSelectedCount(), 1) << "the row is dragged";
                // On the lower half of the last row: the preset goes last.
                juce::Point<int> at(4, 4);
                if (editor->GetItemCount() > 0)
                    at = editor->GetItem(editor->GetItemCount() - 1)
                             ->getBounds()
                             .getCentre()
                             .translated(0, 10);
                ASSERT_TRUE(editor->isInterestedInDragSource(SourceDetails(
                    juce::var(JuceVelkaroLib::PresetBrowserViewNames::kRowPresetDrag), list, at)));
                editor->itemDropped(SourceDetails(
                    juce::var(JuceVelkaroLib::PresetBrowserViewNames::kRowPresetDrag), list, at));
                list->mouseUp(ZamMouseAt(*list, x - 12.0f, y, juce::ModifierKeys()));
                // The first drop tells that the playlist keeps a copy.
                if (auto* message = Find<MessagePopup>(MessagePopup::kName); message->isVisible())
                    message->Hide({});
            });
        DrainMessages();
    }

    WrapperLib::PresetManager* mPresetManager = nullptr;
};

TEST_F(ZamPerformGui, ANewPlaylistTakesADraggedFactoryPresetAndAClickOnTheEntryLoadsIt)
{
    OnMessageThread(
        [&]
        {
            auto* panel = Find<SmartComponent>("Perform");
            ASSERT_NE(panel, nullptr);
            EXPECT_FALSE(panel->isVisible()) << "the editor opens without the playlists";
            EXPECT_EQ(Projects().GetProjectComponent(), Find<ProjectComponent>(ProjectComponent::kName))
                << "the strip is the store's menu";
            ZamClick(*Find<SmartComponent>("ShowPlaylists"));
            EXPECT_TRUE(panel->isVisible()) << "PLAYLISTS opens the panel";
            ZamClick(*Find<SmartComponent>("ShowPlaylists"));
            EXPECT_FALSE(panel->isVisible()) << "PLAYLISTS closes it again";
        });
    OpenPlaylists();
    CreatePlaylist("Evening Set");
    OnMessageThread(
        [&]
        {
            EXPECT_TRUE(Find<SmartComponent>("Perform_Editor")->isVisible()) << "the new playlist is edited";
            const std::vector<std::string> listed = Find<ProjectList>(ProjectList::kName)->GetItems();
            EXPECT_NE(std::find(listed.begin(), listed.end(), "Evening Set"), listed.end())
                << "the list shows it";
            EXPECT_EQ(Playlists().GetPlaylists().size(), 1u);
        });

    ASSERT_NE(CurrentPreset(), "Saw Bass");
    DropFactoryPreset("Saw Bass");
    ASSERT_EQ(EntryNames(), std::vector<std::string>{"Saw Bass"});
    EXPECT_TRUE(Projects().IsProjectModified());
    EXPECT_NE(CurrentPreset(), "Saw Bass") << "a drop adds, it does not load";

    OnMessageThread(
        [&]
        {
            auto* editor = Find<PlaylistComponent>("Playlists Filter");
            ASSERT_EQ(editor->GetItemCount(), 2u) << "the playlist's header and its entry";
            EXPECT_EQ(editor->GetItem(1)->GetText(), "1    Saw Bass");
            EXPECT_TRUE(Find<SmartComponent>("Save Current Project Container")->isVisible())
                << "SAVE shows while there is something to save";
            ZamClick(*editor->GetItem(1));
        });
    DrainMessages();
    EXPECT_EQ(CurrentPreset(), "Saw Bass");
    EXPECT_EQ(Playlists().GetCurrentPresetInfo().mName, "Saw Bass");
    OnMessageThread(
        [&] { EXPECT_EQ(Find<SmartComponent>("Stage_Now")->GetText(), "Saw Bass") << "the stage names it"; });
}

// The project menu reaches the playlist editor: "Save Preset As" is offered
// for one selected entry and opens the preset save popup, and
// "Import Preset" asks for a file to import into the playlists. Without a
// playlist the panel names the unsaved one.
TEST_F(ZamPerformGui, TheProjectMenuSavesAndImportsPresetsThroughThePlaylistEditor)
{
    // The file chooser's window needs no window manager's types.
    Testing::IgnoreXErrors();
    OpenPlaylists();
    OnMessageThread(
        [&]
        {
            // An earlier test of the process may have left playlists that
            // the store turns into a project of their own at start-up.
            const std::string shown = Find<SmartComponent>("Current Concert Name Display")->GetText();
            if (Projects().GetCurrentProjectName().empty())
                EXPECT_EQ(shown.rfind(ProjectComponent::kUnsavedName, 0), 0u)
                    << "no playlist open: " << shown;
        });
    CreatePlaylist("Menu Set");
    DropFactoryPreset("Saw Bass");
    OnMessageThread(
        [&]
        {
            auto* menu = Find<ProjectComponent>(ProjectComponent::kName);
            const auto offers = [menu](int id)
            {
                for (const ProjectComponent::MenuEntry& entry : menu->BuildMenuEntries())
                    if (entry.mId == id)
                        return true;
                return false;
            };
            EXPECT_FALSE(offers(7)) << "no entry selected";
            auto* editor = Find<PlaylistComponent>("Playlists Filter");
            ZamClick(*editor->GetItem(1));
            ASSERT_TRUE(offers(7));
            menu->HandleMenuResult(7);
        });
    DrainMessages();
    OnMessageThread(
        [&]
        {
            EXPECT_TRUE(Find<SmartComponent>("PresetSavePopup")->isVisible())
                << "Save Preset As asks for a name";
            auto* editor = Find<PlaylistComponent>("Playlists Filter");
            EXPECT_FALSE(editor->HasAskedForImportFile());
            Find<ProjectComponent>(ProjectComponent::kName)->HandleMenuResult(4);
            EXPECT_TRUE(editor->HasAskedForImportFile()) << "Import Preset asks for the file";
        });
}

// A toolkit that could not open its X display has no screen: asked for a
// file to import, the playlist editor says so in the log and imports
// nothing, as a cancel, instead of centring a chooser on no screen.
class ZamPerformGuiWithoutScreen : public ZamPerformGui
{
protected:
    void SetUp() override
    {
        if (const char* display = std::getenv("DISPLAY"))
            mDisplay = display;
        // No server listens there: the toolkit starts without a display.
        ::setenv("DISPLAY", ":65000", 1);
        ZamPerformGui::SetUp();
    }
    void TearDown() override
    {
        ZamPerformGui::TearDown();
        if (mDisplay.has_value())
            ::setenv("DISPLAY", mDisplay->c_str(), 1);
        else
            ::unsetenv("DISPLAY");
    }

    std::optional<std::string> mDisplay;
};

TEST_F(ZamPerformGuiWithoutScreen, ImportPresetOnADesktopWithoutAScreenIsRefusedInTheLog)
{
    Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\ngui error\n");
    OpenPlaylists();
    CreatePlaylist("No Screen Set");
    OnMessageThread(
        [&]
        {
            ASSERT_FALSE(JuceVelkaroLib::HasScreenForDialogs())
                << "the toolkit was already up with a display";
            const int windows = juce::Desktop::getInstance().getNumComponents();
            Find<ProjectComponent>(ProjectComponent::kName)->HandleMenuResult(4);
            EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), windows) << "no chooser window";
        });
    DrainMessages();
    EXPECT_TRUE(log.Contains("gui", "error", "no screen to show the file chooser on"));
    EXPECT_TRUE(EntryNames().empty()) << "nothing was imported";
}

// Without a screen the playlist's menu is not shown either: the log says so
// and the menu answers as dismissed, instead of placing itself on no screen.
TEST_F(ZamPerformGuiWithoutScreen, AMenuOnADesktopWithoutAScreenIsRefusedInTheLog)
{
    Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\ngui error\n");
    OpenPlaylists();
    CreatePlaylist("No Screen Menu");
    int windows = 0;
    OnMessageThread(
        [&]
        {
            ASSERT_FALSE(JuceVelkaroLib::HasScreenForDialogs())
                << "the toolkit was already up with a display";
            windows = juce::Desktop::getInstance().getNumComponents();
            Find<ProjectComponent>(ProjectComponent::kName)->ShowCurrentConcertMenu();
        });
    DrainMessages();
    OnMessageThread(
        [&]
        {
            EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), windows) << "no menu window";
            EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus()) << "no menu is open";
        });
    EXPECT_TRUE(log.Contains("gui", "error", "no screen to show the menu on"));
    EXPECT_EQ(Projects().GetCurrentProjectName(), "No Screen Menu") << "the dismissal chose nothing";
}

// DEMO over an edited sound asks first, as a tour does: Escape (or Cancel)
// keeps the sound and the current project; Ok opens the demo, and undo then
// gives the edited sound back.
TEST_F(ZamPerformGui, TheDemoAsksBeforeReplacingAnEditedSound)
{
    OpenPlaylists();
    const std::string projectBefore = Projects().GetCurrentProjectName();
    const std::uint32_t cutoff = IdOf("GlobalParams_FilterFreq");
    WrapperLib::ParamValue edited(0.25f);
    OnMessageThread([&] { mController->SetParamValue(WrapperLib::kFirstListenerId, cutoff, edited); });
    ASSERT_TRUE(mPresetManager->IsModified());
    const std::string presetBefore = CurrentPreset();
    auto* popup = Find<JuceVelkaroLib::MessagePopup>("MessagePopup");
    ASSERT_NE(popup, nullptr);
    OnMessageThread(
        [&]
        {
            ZamClick(*Find<SmartComponent>("Project_Demo"));
            ASSERT_TRUE(popup->isVisible()) << "the demo replaced the edited sound without asking";
            ASSERT_NE(popup->GetButton(1), nullptr) << "the question offers no Cancel";
            ASSERT_TRUE(popup->GetButton(1)->isVisible());
            EXPECT_EQ(popup->GetButton(1)->GetText(), "Cancel");
            EXPECT_TRUE(popup->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
            EXPECT_FALSE(popup->isVisible());
        });
    DrainMessages();
    EXPECT_EQ(Projects().GetCurrentProjectName(), projectBefore);
    EXPECT_EQ(CurrentPreset(), presetBefore);
    EXPECT_FLOAT_EQ(mController->GetParamValue(cutoff), 0.25f);

    // The history takes steps again once the start's own load has settled.
    ASSERT_TRUE(Testing::WaitUntil([&] { return mController->GetUndoSystem().WillStartNewTransaction(); }))
        << "the history did not take steps again within " << Testing::kWaitBound.count() << " s";
    OnMessageThread(
        [&]
        {
            ZamClick(*Find<SmartComponent>("Project_Demo"));
            ASSERT_TRUE(popup->isVisible());
            ZamClick(*popup->GetButton(0));
        });
    ASSERT_TRUE(Testing::WaitUntil(
        [&]
        {
            DrainMessages();
            return Projects().GetCurrentProjectName() == ProjectController::kDemoProjectName;
        }))
        << "the demo project did not open within " << Testing::kWaitBound.count() << " s";
    EXPECT_EQ(CurrentPreset(), kDemoPresets[0]);
    OnMessageThread([&] { mController->GetUndoSystem().Undo(); });
    EXPECT_EQ(CurrentPreset(), presetBefore);
    EXPECT_FLOAT_EQ(mController->GetParamValue(cutoff), 0.25f);
}

// The demo's entries are copies of factory presets; the stage's NEXT and
// PREVIOUS load them in the playlist's order and never wrap.
TEST_F(ZamPerformGui, TheShippedDemoPlaylistPlaysItsFactoryPresetsFromTheStage)
{
    OpenPlaylists();
    OnMessageThread([&] { ZamClick(*Find<SmartComponent>("Project_Demo")); });
    DrainMessages();
    ASSERT_EQ(Projects().GetCurrentProjectName(), ProjectController::kDemoProjectName);
    ASSERT_EQ(EntryNames(), kDemoPresets);
    const fs::path factory = fs::path(TAVORIN_SOURCE_DIR) / "resources/Presets/Tavorin/Factory";
    for (const auto& entry : Playlists().GetPlaylists().front().mEntries)
    {
        PresetData copy;
        ASSERT_TRUE(JuceVelkaroLib::IPresetManager::ReadPresetFile(entry.mFilePath, copy, true))
            << entry.mName;
        EXPECT_TRUE(fs::is_regular_file(factory / copy.mId.mPackName / copy.mId.mName))
            << copy.mId.mPackName << "/" << copy.mId.mName << " is no factory preset";
    }
    OnMessageThread(
        [&]
        {
            auto* live = Find<PlaylistLivePanel>("Playlist Live Panel");
            ASSERT_NE(live, nullptr);
            ASSERT_EQ(live->GetSongButtons().size(), 1u);
            ASSERT_NE(live->GetLiveList(), nullptr);
            EXPECT_EQ(live->GetLiveList()->GetButtons().size(), kDemoPresets.size());
        });

    EXPECT_EQ(CurrentPreset(), kDemoPresets[0]) << "opening a playlist plays its first preset";

    // PREVIOUS on the first preset finds only the song's header before it,
    // which is never selected: the first preset stays current and named.
    struct Step
    {
        const char* mButton;
        std::string mLoaded;
        std::string mShown;
    };
    const Step steps[] = {
        {"Stage_Next", kDemoPresets[1], kDemoPresets[1]},
        {"Stage_Next", kDemoPresets[2], kDemoPresets[2]},
        {"Stage_Next", kDemoPresets[2], kDemoPresets[2]},
        {"Stage_Previous", kDemoPresets[1], kDemoPresets[1]},
        {"Stage_Previous", kDemoPresets[0], kDemoPresets[0]},
        {"Stage_Previous", kDemoPresets[0], kDemoPresets[0]},
        {"Stage_Next", kDemoPresets[1], kDemoPresets[1]},
    };
    int n = 0;
    for (const Step& step : steps)
    {
        OnMessageThread([&] { ZamClick(*Find<SmartComponent>(step.mButton)); });
        DrainMessages();
        EXPECT_EQ(CurrentPreset(), step.mLoaded) << "step " << n << " " << step.mButton;
        OnMessageThread(
            [&]
            {
                EXPECT_EQ(Find<SmartComponent>("Stage_Now")->GetText(), step.mShown) << "step " << n;
                auto* live = Find<PlaylistLivePanel>("Playlist Live Panel");
                const auto& buttons = live->GetLiveList()->GetButtons();
                for (std::size_t b = 0; b < buttons.size(); ++b)
                    EXPECT_EQ(buttons[b]->GetToggleState(), buttons[b]->GetText() == step.mShown)
                        << "step " << n << " button " << b;
            });
        ++n;
    }

    // At another size the stage's presets stay as wide as their list.
    OnMessageThread(
        [&]
        {
            mController->GetUIBuilder(0)->SetResolution("75%");
            auto* live = Find<PlaylistLivePanel>("Playlist Live Panel");
            const auto* list = live->GetLiveList();
            ASSERT_EQ(list->GetButtons().size(), kDemoPresets.size());
            for (const auto& button : list->GetButtons())
                EXPECT_EQ(button->getWidth(), list->getWidth()) << button->GetText();
            EXPECT_EQ(live->GetSongButtons().front()->getWidth(), live->getWidth());
        });
}

TEST_F(ZamPerformGui, ASavedPlaylistComesBackWhenItIsOpenedAgainFromTheList)
{
    OpenPlaylists();
    CreatePlaylist("Late Show");
    DropFactoryPreset("Arp Glass");
    DropFactoryPreset("Sub Bass");
    ASSERT_EQ(EntryNames(), (std::vector<std::string>{"Arp Glass", "Sub Bass"}));
    OnMessageThread([&] { ZamClick(*Find<SmartComponent>("Project_Save")); });
    DrainMessages();
    EXPECT_FALSE(Projects().IsProjectModified());

    OnMessageThread([&] { ZamClick(*Find<SmartComponent>("Project_Demo")); });
    DrainMessages();
    ASSERT_EQ(Projects().GetCurrentProjectName(), ProjectController::kDemoProjectName);
    ASSERT_EQ(EntryNames(), kDemoPresets);

    OnMessageThread(
        [&]
        {
            auto* list = Find<ProjectList>(ProjectList::kName);
            const std::vector<std::string> names = list->GetItems();
            const auto at = std::find(names.begin(), names.end(), "Late Show");
            ASSERT_NE(at, names.end());
            auto* row = list->GetRow(static_cast<int>(at - names.begin()));
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->getName().toStdString(), std::string(ProjectList::kRowPrefix) + "Late Show");
            ZamClick(*row);
        });
    DrainMessages();
    EXPECT_EQ(Projects().GetCurrentProjectName(), "Late Show");
    EXPECT_EQ(EntryNames(), (std::vector<std::string>{"Arp Glass", "Sub Bass"}));
    OnMessageThread(
        [&]
        {
            EXPECT_EQ(Find<PlaylistComponent>("Playlists Filter")->GetItemCount(), 3u);
            EXPECT_TRUE(Find<SmartComponent>("Perform_Editor")->isVisible());
        });
}

// Deleting entries asks first, and the question can be declined: its
// Cancel and the Escape key keep the entry, Ok deletes it.
TEST_F(ZamPerformGui, TheQuestionBeforeDeletingAPlaylistEntryCanBeDeclined)
{
    enum class EAnswer
    {
        kCancel,
        kEscape,
        kOk,
    };
    struct Case
    {
        const char* mLabel;
        EAnswer mAnswer;
        std::vector<std::string> mLeft;
    };
    const Case cases[] = {
        {"Cancel", EAnswer::kCancel, kDemoPresets},
        {"Escape", EAnswer::kEscape, kDemoPresets},
        {"Ok", EAnswer::kOk, {kDemoPresets[0], kDemoPresets[2]}},
    };
    OpenPlaylists();
    OnMessageThread([&] { ZamClick(*Find<SmartComponent>("Project_Demo")); });
    DrainMessages();
    ASSERT_EQ(EntryNames(), kDemoPresets);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mLabel);
        OnMessageThread(
            [&]
            {
                auto* editor = Find<PlaylistComponent>("Playlists Filter");
                ASSERT_EQ(editor->GetItemCount(), 1u + kDemoPresets.size());
                ZamClick(*editor->GetItem(2));
                ASSERT_EQ(editor->GetSelection(), std::set<int>{2});
                ZamClick(*Find<SmartComponent>("Perform_Delete"));
                auto* popup = Find<MessagePopup>(MessagePopup::kName);
                ASSERT_TRUE(popup != nullptr && popup->isVisible()) << "DELETE asks first";
                juce::Component* cancel = popup->GetButton(1);
                ASSERT_NE(cancel, nullptr) << "the question has a second button";
                EXPECT_TRUE(cancel->isVisible());
                EXPECT_EQ(popup->GetButton(1)->GetText(), "Cancel");
                switch (c.mAnswer)
                {
                case EAnswer::kCancel:
                    ZamClick(*cancel);
                    break;
                case EAnswer::kEscape:
                    EXPECT_TRUE(popup->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
                    break;
                case EAnswer::kOk:
                    ZamClick(*popup->GetButton(0));
                    break;
                }
                EXPECT_FALSE(popup->isVisible()) << "the answer closes the question";
            });
        DrainMessages();
        EXPECT_EQ(EntryNames(), c.mLeft);
    }
}

// The GUI outlives its views; the project store keeps no pointer to the
// closed editor's widgets and takes the next editor's.
TEST_F(ZamPerformGui, AnEditorClosedWithThePlaylistsOpenReopensThemAndShutsDownCleanly)
{
    OpenPlaylists();
    OnMessageThread([&] { ZamClick(*Find<SmartComponent>("Project_Demo")); });
    DrainMessages();
    OnMessageThread([&] { ZamClick(*Find<SmartComponent>("Stage_Next")); });
    DrainMessages();
    ASSERT_EQ(CurrentPreset(), kDemoPresets[1]);
    ProjectComponent* strip = nullptr;
    OnMessageThread([&] { strip = Find<ProjectComponent>(ProjectComponent::kName); });

    mView->release();
    mView = nullptr;
    DrainMessages();
    mView = mController->createView("editor");
    ASSERT_NE(mView, nullptr);
    ASSERT_EQ(mController->GetUIBuilder(0)->GetLastError(), "");
    DrainMessages();
    OnMessageThread(
        [&]
        {
            EXPECT_EQ(Find<ProjectComponent>(ProjectComponent::kName), strip)
                << "the next editor shows the same strip";
            EXPECT_EQ(Projects().GetProjectComponent(), strip);
            EXPECT_EQ(Projects().GetListComponent(), Find<ProjectList>(ProjectList::kName));
            EXPECT_TRUE(Find<SmartComponent>("Perform")->isVisible());
            auto* live = Find<PlaylistLivePanel>("Playlist Live Panel");
            ASSERT_TRUE(live != nullptr && live->GetLiveList() != nullptr);
            EXPECT_EQ(live->GetLiveList()->GetButtons().size(), kDemoPresets.size());
            ZamClick(*Find<SmartComponent>("Stage_Next"));
        });
    DrainMessages();
    EXPECT_EQ(CurrentPreset(), kDemoPresets[2]) << "the stage still plays";

    mView->release();
    mView = nullptr;
    DrainMessages();
    EXPECT_EQ(mController->terminate(), Steinberg::kResultOk);
    EXPECT_FALSE(mController->IsInitialized());
}

} // namespace
} // namespace Velkaro::ZamTests
