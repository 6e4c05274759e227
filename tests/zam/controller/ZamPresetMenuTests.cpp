// The header's preset well through the real plug-in object and its editor:
// the menu lists the shipped factory presets by pack, a pick loads one, and
// a preset saved through the save dialog is offered at once.

#include "basictools/UserDataRoot.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/dialogs/OkCancelDialog.h"
#include "jucevelkarolib/src/presetbrowser/BrowserToolbarPreset.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserResultList.h"
#include "jucevelkarolib/src/presetbrowser/views/SmartFilledComponent.h"
#include "tests/engine/voices/SampleFileFixtures.h"
#include "tests/support/IgnoreXErrors.h"
#include "tests/support/OpenMenuItems.h"
#include "tests/zam/controller/ZamControllerFixture.h"

#include "wrapperlib/src/params/ControllerIds.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/preset/FactoryContent.h"
#include "jucevelkarolib/src/preset/PresetLoaderComponent.h"
#include "jucevelkarolib/src/preset/PresetPopupMenu.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/presetbrowser/PresetSavePopup.h"
#include "jucevelkarolib/src/presetbrowser/SavePopupFields.h"
#include "jucevelkarolib/src/presetbrowser/SavePopupListener.h"
#include "jucevelkarolib/src/widgets/controls/TextBox.h"

#include "pluginterfaces/gui/iplugview.h"
#include "tests/support/WaitUntil.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if defined(TAVORIN_TESTHOST_PATH) && defined(TAVORIN_PRODUCT_BUNDLE_PATH)
#include "tests/integration/HostRunner.h"
#include "tests/integration/WavFile.h"
#endif

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace Velkaro::ZamTests
{
namespace
{

namespace fs = std::filesystem;
using JuceVelkaroLib::PresetLoaderComponent;
using JuceVelkaroLib::PresetPopupMenu;

// Every item of a menu as its path of titles ("Basics>All Types>Init"),
// with its id; separators and submenus themselves are not listed.
void CollectPresetMenuItems(const juce::PopupMenu& menu, const std::string& prefix,
                            std::vector<std::pair<std::string, int>>& out)
{
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const juce::PopupMenu::Item& item = it.getItem();
        const std::string title = prefix + item.text.toStdString();
        if (item.subMenu != nullptr)
            CollectPresetMenuItems(*item.subMenu, title + ">", out);
        else if (!item.isSeparator)
            out.emplace_back(title, item.itemID);
    }
}

std::vector<std::string> TopLevelTitles(const juce::PopupMenu& menu)
{
    std::vector<std::string> titles;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        titles.push_back(it.getItem().isSeparator ? std::string("-") : it.getItem().text.toStdString());
    return titles;
}

// What the editor's owner does with a confirmed name: save the edited
// preset under it and make it current.
class SaveAsCurrent : public JuceVelkaroLib::SavePopupListener
{
public:
    explicit SaveAsCurrent(JuceVelkaroLib::IPresetManager& manager) : mManager(manager) {}
    void OnSaveValidated(const JuceVelkaroLib::PresetDataId& id) override
    {
        JuceVelkaroLib::PresetData target = mManager.GetCurrentPreset();
        target.mId = id;
        mSaved = mManager.SavePresetAs(target, 0, true);
    }
    bool mSaved = false;

private:
    JuceVelkaroLib::IPresetManager& mManager;
};

// Whether an open menu window shows an item of that text.
bool IsMenuItemShown(const std::string& text)
{
    juce::Component* menu = nullptr;
    return Velkaro::Testing::FindOpenMenuItem(text, menu) != nullptr;
}

class ZamPresetMenu : public ZamEditorFixture
{
protected:
    void SetUp() override
    {
        ZamControllerFixture::SetUp();
        IndexPresetLibrary();
        mPresetManager = mController->GetPresetManager();
        ZamEditorFixture::OpenEditor();
        mLoader = dynamic_cast<PresetLoaderComponent*>(
            mController->GetUIBuilder(0)->FindComponent("PresetArea_Loader"));
        ASSERT_NE(mLoader, nullptr);
    }

    // Builds the well's menu by pack, as a click opens it.
    std::vector<std::pair<std::string, int>> BuildMenu(std::vector<std::string>* topLevel = nullptr)
    {
        std::vector<std::pair<std::string, int>> items;
        OnMessageThread(
            [&]
            {
                juce::PopupMenu menu;
                ASSERT_TRUE(mLoader->GetPopupMenu().BuildMenu(PresetPopupMenu::kByPack, menu));
                CollectPresetMenuItems(menu, "", items);
                if (topLevel != nullptr)
                    *topLevel = TopLevelTitles(menu);
            });
        return items;
    }

    static int IdOfItem(const std::vector<std::pair<std::string, int>>& items, const std::string& path)
    {
        for (const auto& [title, id] : items)
            if (title == path)
                return id;
        ADD_FAILURE() << "no menu item " << path;
        return 0;
    }

    // Saves the current sound through the save dialog as the user preset
    // `name` of the pack "My Sounds".
    void SaveThroughTheDialog(const std::string& name)
    {
        auto* dialog = dynamic_cast<JuceVelkaroLib::PresetSavePopup*>(
            mController->GetUIBuilder(0)->FindComponent(JuceVelkaroLib::PresetSavePopup::kName));
        ASSERT_NE(dialog, nullptr);
        SaveAsCurrent listener(*mPresetManager);
        OnMessageThread(
            [&]
            {
                JuceVelkaroLib::PresetDataId id = mPresetManager->GetCurrentPreset().mId;
                id.mPackName = "My Sounds";
                id.mIsFactory = false;
                dialog->Prepare(id, &listener, 0);
                dialog->Show("save");
                ASSERT_NE(dialog->GetPackBox(), nullptr) << "the dialog has a bank field";
                dialog->GetPackBox()->SetText("My Sounds");
                dialog->GetNameBox()->SetText(name);
                EXPECT_TRUE(dialog->Save());
                dialog->ForgetListener(&listener);
            });
        ASSERT_TRUE(listener.mSaved);
    }

    // Renames the preset of the browser's row that shows from, typing
    // typed into the row menu's naming dialog and confirming it. Message
    // thread.
    void RenameThroughTheRowMenu(const std::string& from, const std::string& typed)
    {
        auto* toolbar = Find<JuceVelkaroLib::BrowserToolbarPreset>("PresetBrowser_Toolbar");
        ASSERT_NE(toolbar, nullptr);
        const int row = ShownRowOf(from);
        ASSERT_GE(row, 0) << from;
        juce::PopupMenu menu;
        ASSERT_TRUE(toolbar->BuildPresetRowMenu(row, menu));
        // (Shown, the dialog is a window of its own: the test fills it unshown.)
        JuceVelkaroLib::OkCancelDialog& dialog = toolbar->BuildRenamePresetDialog();
        EXPECT_EQ(dialog.GetTitle(), "Rename Preset");
        EXPECT_EQ(dialog.GetTextEditor(0)->getText().toStdString(), from) << "the field starts filled";
        dialog.GetTextEditor(0)->setText(typed, false);
        EXPECT_TRUE(toolbar->OnRenamePresetConfirmed(dialog));
    }

    // The name of the preset that plays and the name the header shows.
    std::pair<std::string, std::string> CurrentAndShown()
    {
        std::pair<std::string, std::string> names;
        OnMessageThread(
            [&] {
                names = {mPresetManager->GetCurrentPreset().mId.mName, mLoader->GetShownText()};
            });
        return names;
    }

    // The pointer enters the browser's result list and right-clicks the
    // row's name. Message thread.
    static void RightClickRow(JuceVelkaroLib::PresetBrowserResultList& list, int row)
    {
        const float y = (static_cast<float>(row) + 0.5f) * static_cast<float>(list.GetRowHeight());
        const float x = static_cast<float>(list.GetColumns()[0].textX + 20);
        const auto right = juce::ModifierKeys::rightButtonModifier;
        list.mouseEnter(ZamMouseAt(list, x, y, juce::ModifierKeys()));
        list.mouseDown(ZamMouseAt(list, x, y, right));
        list.mouseUp(ZamMouseAt(list, x, y, right));
    }

    // Whether a row's preset menu opened (it offers "Rename Preset") within
    // the tests' bound.
    static bool WaitForTheRowMenu()
    {
        return Testing::WaitUntil(
            []
            {
                bool open = false;
                OnMessageThread([&] { open = IsMenuItemShown("Rename Preset"); });
                return open;
            });
    }

    // The row of the browser's result list that shows the preset name; -1
    // when none does.
    int ShownRowOf(const std::string& name)
    {
        auto* list = Find<JuceVelkaroLib::PresetBrowserResultList>("PRL Body");
        if (list == nullptr)
            return -1;
        const auto& rows = list->GetRows().GetRows();
        for (std::size_t row = 0; row < rows.size(); ++row)
            if (rows[row].mPresetName == name)
                return static_cast<int>(row);
        return -1;
    }

    WrapperLib::PresetManager* mPresetManager = nullptr;
    PresetLoaderComponent* mLoader = nullptr;
};

TEST_F(ZamPresetMenu, TheWellListsTheFactoryPacksAndAPickLoadsThePreset)
{
    std::vector<std::string> topLevel;
    const auto items = BuildMenu(&topLevel);
    EXPECT_EQ(topLevel, (std::vector<std::string>{"All Packs", "-", "Arpeggios", "Basics", "Basses", "Drums",
                                                  "Effects", "Keys", "Leads", "Pads", "-"}))
        << "the factory packs, and no user pack yet";
    for (const char* path : {"Basics>All Types>Init", "Basics>All Types>Layered Organ",
                             "Basics>All Types>Split Bass Lead", "Effects>All Types>Chorus Strings",
                             "Arpeggios>All Types>Arp Pulse", "All Packs>All Types>Arp Pulse"})
        EXPECT_GT(IdOfItem(items, path), 0) << path;

    const int pick = IdOfItem(items, "Basics>All Types>Split Bass Lead");
    OnMessageThread([&] { mLoader->GetPopupMenu().AnswerMenu(pick); });
    // What the load posted has run: bringing the sample tables back to this
    // machine afterwards must not mark the fresh preset modified.
    std::promise<void> drained;
    juce::MessageManager::callAsync([&drained] { drained.set_value(); });
    ASSERT_EQ(drained.get_future().wait_for(Velkaro::Testing::kWaitBound), std::future_status::ready);
    const auto& loaded = mPresetManager->GetCurrentPreset().mId;
    EXPECT_EQ(loaded.mName, "Split Bass Lead");
    EXPECT_EQ(loaded.mPackName, "Basics");
    EXPECT_TRUE(loaded.mIsFactory);
    EXPECT_EQ(mLoader->GetShownText(), "Split Bass Lead");
    // Factory presets name their samples inside the resources; loaded from
    // the menu, both zones play files that are there.
    for (int zone : {1, 2})
        EXPECT_TRUE(fs::is_regular_file(SamplePathOf(zone))) << zone << ": " << SamplePathOf(zone);
}

// The preset database indexes every factory preset the resources ship, and
// the well offers each one in its pack; the library's presets keep the type
// and subtype their files give (the showcase's older types are brought into
// the browser's taxonomy when read).
TEST_F(ZamPresetMenu, TheDatabaseIndexesEveryFactoryPresetWithItsType)
{
    const auto& browser = mPresetManager->GetPresetBrowserController();
    const std::vector<JuceVelkaroLib::PresetDataId> indexed = browser.GetPresetsOfInstrument(
        0, static_cast<std::uint32_t>(WrapperLib::BaseController::kThisInstrumentId));
    std::set<std::string> library;
    for (const JuceVelkaroLib::PresetData& preset : JuceVelkaroLib::FactoryContent::MakeLibraryPresets())
        library.insert(preset.mId.mPackName + "/" + preset.mId.mName);
    const auto items = BuildMenu();
    for (const JuceVelkaroLib::PresetData& preset : JuceVelkaroLib::FactoryContent::MakeFactoryPresets())
    {
        const JuceVelkaroLib::PresetDataId& id = preset.mId;
        SCOPED_TRACE(id.mPackName + "/" + id.mName);
        const auto found = std::find_if(indexed.begin(), indexed.end(),
                                        [&](const JuceVelkaroLib::PresetDataId& entry) {
                                            return entry.mPackName == id.mPackName && entry.mName == id.mName;
                                        });
        ASSERT_NE(found, indexed.end()) << "not in the database";
        EXPECT_TRUE(found->mIsFactory);
        if (library.count(id.mPackName + "/" + id.mName) != 0)
        {
            EXPECT_EQ(found->mType, id.mType);
            EXPECT_EQ(found->mSubtype, id.mSubtype);
        }
        EXPECT_GT(IdOfItem(items, id.mPackName + ">All Types>" + id.mName), 0);
    }
}

TEST_F(ZamPresetMenu, APresetSavedThroughTheDialogIsOfferedWithoutARestart)
{
    ASSERT_NO_FATAL_FAILURE(SaveThroughTheDialog("Fresh Lead"));
    EXPECT_TRUE(fs::is_regular_file(mPresets / "Tavorin" / "User" / "My Sounds" / "Fresh Lead"));

    std::vector<std::string> topLevel;
    const auto items = BuildMenu(&topLevel);
    EXPECT_EQ(topLevel, (std::vector<std::string>{"All Packs", "-", "Arpeggios", "Basics", "Basses", "Drums",
                                                  "Effects", "Keys", "Leads", "Pads", "-", "My Sounds"}));
    EXPECT_GT(IdOfItem(items, "My Sounds>All Types>Fresh Lead"), 0);
    // The saved preset loads back from its file like any other.
    OnMessageThread([&] { mLoader->GetPopupMenu().AnswerMenu(IdOfItem(items, "Basics>All Types>Init")); });
    ASSERT_EQ(mPresetManager->GetCurrentPreset().mId.mName, "Init");
    EXPECT_TRUE(fs::is_regular_file(SamplePathOf(1))) << "Init keeps its sample";
    const int pick = IdOfItem(BuildMenu(), "My Sounds>All Types>Fresh Lead");
    OnMessageThread([&] { mLoader->GetPopupMenu().AnswerMenu(pick); });
    EXPECT_EQ(mPresetManager->GetCurrentPreset().mId.mName, "Fresh Lead");
    EXPECT_FALSE(mPresetManager->GetCurrentPreset().mId.mIsFactory);
}

// A preset picked in the header's well shows unmarked; an edit marks it; the
// edited sound saved and picked again later shows unmarked, with the edit.
TEST_F(ZamPresetMenu, AnEditShowsItsMarkAndSavedAndPickedAgainIsKeptUnmarked)
{
    const std::uint32_t cutoff = IdOf("GlobalParams_FilterFreq");
    const auto pick = [&](const std::string& item)
    {
        const int id = IdOfItem(BuildMenu(), item);
        ASSERT_GT(id, 0) << item;
        OnMessageThread([&] { mLoader->GetPopupMenu().AnswerMenu(id); });
        DrainMessages();
    };
    ASSERT_NO_FATAL_FAILURE(pick("Basses>All Types>Sub Bass"));
    EXPECT_EQ(mLoader->GetShownText(), "Sub Bass");
    EXPECT_FALSE(mPresetManager->IsModified());

    const float edited = mController->GetParamValue(cutoff) > 0.5f ? 0.2f : 0.8f;
    WrapperLib::ParamValue value(edited);
    OnMessageThread([&] { mController->SetParamValue(WrapperLib::kFirstListenerId, cutoff, value); });
    DrainMessages();
    EXPECT_EQ(mLoader->GetShownText(), "Sub Bass*");

    ASSERT_NO_FATAL_FAILURE(SaveThroughTheDialog("Deep Sub"));

    ASSERT_NO_FATAL_FAILURE(pick("Basics>All Types>Init"));
    ASSERT_NO_FATAL_FAILURE(pick("My Sounds>All Types>Deep Sub"));
    EXPECT_EQ(mLoader->GetShownText(), "Deep Sub");
    EXPECT_FALSE(mPresetManager->IsModified());
    EXPECT_FLOAT_EQ(mController->GetParamValue(cutoff), edited) << "the saved edit was not kept";
}

// A GUI load refreshes the browser's columns and results, except while the
// list shows only favourites or recent presets: those stay as they were.
TEST_F(ZamControllerFixture, AGuiLoadRefreshesTheResultsUnlessAnExclusiveListingIsOn)
{
    auto* presets = mController->GetPresetManager();
    ASSERT_NE(presets, nullptr);
    auto& browser = presets->GetPresetBrowserController();
    IndexPresetLibrary();
    const struct
    {
        const char* listing;
        bool favourites;
        bool recent;
        bool refreshed;
    } cases[] = {{"everything", false, false, true},
                 {"favourites", true, false, false},
                 {"recent", false, true, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.listing);
        OnMessageThread(
            [&]
            {
                browser.SetFavoritesOnly(c.favourites);
                browser.SetRecentlyOpenedOnly(c.recent);
                browser.SetResultRows({JuceVelkaroLib::PresetBrowserController::PresetResultRow{}});
                EXPECT_TRUE(mController->LoadGui(false));
                // Nothing is a favourite or was opened yet: a refresh under
                // either switch would empty the list.
                if (c.refreshed)
                    EXPECT_GT(browser.GetResultRows().size(), 1u);
                else
                    EXPECT_EQ(browser.GetResultRows().size(), 1u);
            });
    }
}

// A file's bytes; empty when it cannot be read.
std::string ReadFileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The ids and texts of a menu's items.
std::vector<std::pair<int, std::string>> ItemsOf(const juce::PopupMenu& menu)
{
    std::vector<std::pair<int, std::string>> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().itemID != 0)
            items.emplace_back(it.getItem().itemID, it.getItem().text.toStdString());
    return items;
}

// A right-click on a row of the preset browser opens that row's preset's
// menu and loads nothing; the menu's "Delete Preset" asks first, Cancel
// keeps the file and Ok deletes it.
TEST_F(ZamPresetMenu, ARightClickOnAPresetRowOpensItsMenuWhoseDeleteAsksFirst)
{
    // The menu's window on a server without a window manager.
    Testing::IgnoreXErrors();
    ASSERT_NO_FATAL_FAILURE(SaveThroughTheDialog("Doomed Lead"));
    const fs::path file = mPresets / "Tavorin" / "User" / "My Sounds" / "Doomed Lead";
    ASSERT_TRUE(fs::is_regular_file(file));
    // Another preset is current before the click.
    OnMessageThread([&]
                    { mLoader->GetPopupMenu().AnswerMenu(IdOfItem(BuildMenu(), "Basics>All Types>Init")); });
    ASSERT_EQ(mPresetManager->GetCurrentPreset().mId.mName, "Init");

    int row = -1;
    OnMessageThread(
        [&]
        {
            ZamClick(*Find<JuceVelkaroLib::DeclarativeUI::SmartComponent>("ShowPresetBrowser"));
            auto* list = Find<JuceVelkaroLib::PresetBrowserResultList>("PRL Body");
            ASSERT_NE(list, nullptr);
            row = ShownRowOf("Doomed Lead");
            ASSERT_GE(row, 0) << "the list shows the saved preset";
            RightClickRow(*list, row);
        });
    ASSERT_GE(row, 0);
    ASSERT_TRUE(WaitForTheRowMenu()) << "the right-click opens the row's preset's menu";
    EXPECT_EQ(mPresetManager->GetCurrentPreset().mId.mName, "Init") << "the right-click loads nothing";
    OnMessageThread([] { juce::PopupMenu::dismissAllActiveMenus(); });
    DrainMessages();

    struct Case
    {
        const char* mLabel;
        std::size_t mButton;
        bool mKept;
    };
    for (const Case& c : {Case{"Cancel", 1, true}, Case{"Ok", 0, false}})
    {
        SCOPED_TRACE(c.mLabel);
        OnMessageThread(
            [&]
            {
                auto* toolbar = Find<JuceVelkaroLib::BrowserToolbarPreset>("PresetBrowser_Toolbar");
                juce::PopupMenu menu;
                ASSERT_TRUE(toolbar->BuildPresetRowMenu(row, menu));
                // (Add Preset To Playlist follows while a playlist is open.)
                std::vector<std::pair<int, std::string>> items = ItemsOf(menu);
                items.resize(std::min<std::size_t>(items.size(), 2));
                EXPECT_EQ(items, (std::vector<std::pair<int, std::string>>{{7, "Rename Preset"},
                                                                           {5, "Delete Preset"}}))
                    << "a user preset that is not the current one";
                toolbar->HandlePresetRowMenuResult(5);
                auto* popup = Find<JuceVelkaroLib::MessagePopup>(JuceVelkaroLib::MessagePopup::kName);
                ASSERT_TRUE(popup->isVisible()) << "deleting asks first";
                ASSERT_NE(popup->GetButton(1), nullptr);
                EXPECT_TRUE(popup->GetButton(1)->isVisible());
                EXPECT_EQ(popup->GetButton(1)->GetText(), "Cancel");
                ZamClick(*popup->GetButton(c.mButton));
                EXPECT_FALSE(popup->isVisible());
            });
        DrainMessages();
        EXPECT_EQ(fs::exists(file), c.mKept);
        EXPECT_EQ(mPresetManager->GetCurrentPreset().mId.mName, "Init") << "the current sound stays";
    }
    EXPECT_EQ(ShownRowOf("Doomed Lead"), -1) << "the deleted preset leaves the list";
}

// The row menu's Rename Preset renames a single user preset in its bank: the
// file takes the new name, the old one goes, the list shows it; a name the
// bank already has or a name that is not allowed is refused under
// "Operation canceled" and both files stay as they were.
TEST_F(ZamPresetMenu, RenamePresetInTheRowMenuRenamesTheFileOrSaysWhyNot)
{
    ASSERT_NO_FATAL_FAILURE(SaveThroughTheDialog("Other Lead"));
    ASSERT_NO_FATAL_FAILURE(SaveThroughTheDialog("Old Lead"));
    const auto currentIs = [&](const char* name)
    {
        std::string current;
        OnMessageThread([&] { current = mPresetManager->GetCurrentPreset().mId.mName; });
        return current == name;
    };
    ASSERT_TRUE(Testing::WaitUntil([&] { return currentIs("Old Lead"); }))
        << "the preset saved last is the one playing";
    const fs::path bank = mPresets / "Tavorin" / "User" / "My Sounds";
    OnMessageThread([&]
                    { ZamClick(*Find<JuceVelkaroLib::DeclarativeUI::SmartComponent>("ShowPresetBrowser")); });

    struct Case
    {
        const char* mFrom;
        const char* mTyped;
        const char* mFile;       // the file the preset is in afterwards
        const char* mPopupTitle; // "" when nothing is refused
    };
    const Case cases[] = {
        {"Old Lead", "Other Lead", "Old Lead", "Operation canceled"},
        {"Old Lead", "Bad/Name", "Old Lead", "Operation canceled"},
        {"Old Lead", "  New Lead ", "New Lead", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mTyped);
        const std::string otherBefore = ReadFileBytes(bank / "Other Lead");
        OnMessageThread(
            [&]
            {
                auto* popup = Find<JuceVelkaroLib::MessagePopup>(JuceVelkaroLib::MessagePopup::kName);
                ASSERT_NO_FATAL_FAILURE(RenameThroughTheRowMenu(c.mFrom, c.mTyped));
                EXPECT_EQ(popup->isVisible(), *c.mPopupTitle != '\0');
                if (popup->isVisible())
                {
                    EXPECT_EQ(popup->GetTitleWidget()->GetText(), c.mPopupTitle);
                    EXPECT_FALSE(popup->GetMessageWidget()->GetText().empty()) << "the refusal says why";
                    ZamClick(*popup->GetButton(0));
                }
            });
        DrainMessages();
        EXPECT_TRUE(fs::is_regular_file(bank / c.mFile));
        EXPECT_EQ(fs::exists(bank / c.mFrom), std::string(c.mFile) == c.mFrom);
        EXPECT_EQ(ReadFileBytes(bank / "Other Lead"), otherBefore) << "the other preset is untouched";
        OnMessageThread([&] { EXPECT_GE(ShownRowOf(c.mFile), 0) << "the list shows the preset's name"; });
    }
    JuceVelkaroLib::PresetData renamed;
    ASSERT_TRUE(JuceVelkaroLib::IPresetManager::ReadPresetFile((bank / "New Lead").string(), renamed, true));
    EXPECT_EQ(renamed.mId.mName, "New Lead") << "the file holds its new name";
    EXPECT_EQ(renamed.mId.mPackName, "My Sounds");
    // The renamed preset was the one playing (the last saved): it plays on
    // under its new name, which the editor's header shows.
    using Names = std::pair<std::string, std::string>;
    EXPECT_TRUE(Testing::WaitUntil(
        [&] {
            return CurrentAndShown() == Names{"New Lead", "New Lead"};
        }))
        << "the renamed preset plays on under its new name, shown in the header; playing and shown: "
        << CurrentAndShown().first << ", " << CurrentAndShown().second;
}

// Renaming follows the preset that plays, not the browser's record of the
// current row: a save reselects that row before the saved preset becomes
// current, so the record may still name the preset saved before. Renaming
// that one leaves the playing preset's name alone; renaming the playing one
// gives it, and the header, the new name.
TEST_F(ZamPresetMenu, ARenameRightAfterASaveFollowsThePresetThatPlays)
{
    ASSERT_NO_FATAL_FAILURE(SaveThroughTheDialog("Other Lead"));
    ASSERT_NO_FATAL_FAILURE(SaveThroughTheDialog("Old Lead"));
    using Names = std::pair<std::string, std::string>;
    ASSERT_TRUE(Testing::WaitUntil(
        [&] {
            return CurrentAndShown() == Names{"Old Lead", "Old Lead"};
        }))
        << "the preset saved last plays and is shown";
    const fs::path bank = mPresets / "Tavorin" / "User" / "My Sounds";
    OnMessageThread(
        [&]
        {
            ZamClick(*Find<JuceVelkaroLib::DeclarativeUI::SmartComponent>("ShowPresetBrowser"));
            auto& browser = mPresetManager->GetPresetBrowserController();
            JuceVelkaroLib::PresetDataId other = mPresetManager->GetCurrentPreset().mId;
            other.mName = "Other Lead";
            browser.SetCurrentResult(other, (bank / "Other Lead").string(), -1);
        });

    const struct
    {
        const char* mFrom;
        const char* mTyped;
        Names mAfter; // playing and shown
    } cases[] = {
        {"Other Lead", "Second Lead", {"Old Lead", "Old Lead"}},
        {"Old Lead", "New Lead", {"New Lead", "New Lead"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mFrom);
        OnMessageThread([&] { ASSERT_NO_FATAL_FAILURE(RenameThroughTheRowMenu(c.mFrom, c.mTyped)); });
        DrainMessages();
        EXPECT_TRUE(fs::is_regular_file(bank / c.mTyped));
        EXPECT_TRUE(Testing::WaitUntil([&] { return CurrentAndShown() == c.mAfter; }))
            << "playing and shown: " << CurrentAndShown().first << ", " << CurrentAndShown().second;
    }
}

// Save Preset As from the toolbar opens the dialog with the preset's bank,
// author, type, comment and characteristic lists; what the user sets there
// is what the saved preset holds, not the source's.
TEST_F(ZamPresetMenu, SavePresetAsGivesTheSavedPresetTheTypeAuthorCommentAndCharacteristicsChosen)
{
    auto* dialog = Find<JuceVelkaroLib::PresetSavePopup>(JuceVelkaroLib::PresetSavePopup::kName);
    ASSERT_NE(dialog, nullptr);
    std::string chosenStyle;
    OnMessageThread(
        [&]
        {
            ZamClick(*Find<JuceVelkaroLib::DeclarativeUI::SmartComponent>("ShowPresetBrowser"));
            Find<JuceVelkaroLib::BrowserToolbarPreset>("PresetBrowser_Toolbar")->SavePreset(true, 0);
            ASSERT_TRUE(dialog->isVisible()) << "a factory preset is saved as a new one";
            ASSERT_NE(dialog->GetAuthorBox(), nullptr);
            ASSERT_NE(dialog->GetCommentBox(), nullptr);
            ASSERT_NE(dialog->GetPackSelector(), nullptr);
            ASSERT_NE(dialog->GetTypeSelector(), nullptr);
            EXPECT_EQ(dialog->GetCharacteristicKinds(),
                      (std::vector<std::string>{"Styles", "Genres", "Characteristics"}));
            // The offered bank is one the user may write: "User", or a user
            // bank of the source's name that an earlier case of this process
            // left in the shared index.
            const std::vector<std::string> userPacks =
                mPresetManager->GetPresetBrowserController().GetPackNames(1);
            const std::string offered = dialog->GetPackBox()->GetValue();
            EXPECT_TRUE(offered == "User" ||
                        std::find(userPacks.begin(), userPacks.end(), offered) != userPacks.end())
                << "a factory bank is not offered: " << offered;
            dialog->GetPackBox()->SetText("My Sounds");
            dialog->GetNameBox()->SetText("Deep One");
            dialog->GetAuthorBox()->SetText("Ann");
            dialog->GetTypeSelector()->SetText("Sub Bass");
            dialog->GetTypeSelector()->SetSelectedType("Bass", "Bass");
            dialog->GetCommentBox()->SetText("Low and round");
            // One style the source does not carry, and no genre, whatever
            // the source carried.
            auto* styles = Find<JuceVelkaroLib::SmartFilledComponent>(
                std::string(JuceVelkaroLib::PresetSavePopup::kCharacteristicListPrefix) + "Styles");
            auto* genres = Find<JuceVelkaroLib::SmartFilledComponent>(
                std::string(JuceVelkaroLib::PresetSavePopup::kCharacteristicListPrefix) + "Genres");
            ASSERT_NE(styles, nullptr);
            ASSERT_NE(genres, nullptr);
            const std::vector<std::string> sourceStyles = styles->GetSelectedNames();
            for (const std::string& name : styles->GetItemNames())
                if (name.find('+') == std::string::npos &&
                    std::find(sourceStyles.begin(), sourceStyles.end(), name) == sourceStyles.end())
                    chosenStyle = name;
            ASSERT_FALSE(chosenStyle.empty()) << "the styles list offers a style the source lacks";
            styles->SetSelectedNames({chosenStyle}, true);
            genres->SetSelectedNames({}, true);
            EXPECT_TRUE(dialog->Save());
        });
    DrainMessages();
    const fs::path file = mPresets / "Tavorin" / "User" / "My Sounds" / "Deep One";
    JuceVelkaroLib::PresetData saved;
    ASSERT_TRUE(JuceVelkaroLib::IPresetManager::ReadPresetFile(file.string(), saved, true));
    EXPECT_EQ(saved.mId.mSoundDesigner, "Ann");
    EXPECT_EQ(saved.mId.mType, "Bass");
    EXPECT_EQ(saved.mId.mSubtype, "Sub Bass");
    EXPECT_EQ(saved.mId.mComment, "Low and round");
    EXPECT_FALSE(saved.mId.mIsFactory);
    const auto kept = [&](const std::string& kind)
    {
        const auto found = saved.mId.mCharacteristics.find(kind);
        return found == saved.mId.mCharacteristics.end() ? std::vector<std::string>() : found->second;
    };
    EXPECT_EQ(kept("Styles"), std::vector<std::string>{chosenStyle});
    EXPECT_TRUE(kept("Genres").empty()) << "the source's genres stay";
}

#if defined(TAVORIN_TESTHOST_PATH) && defined(TAVORIN_PRODUCT_BUNDLE_PATH)
// A user preset that plays a sample of the user's own, exported and then
// imported on another machine (a fresh home the test host runs in, where
// neither the sample nor the preset is), plays as it did where it was made:
// the test host renders it by name on a copy of the first machine and,
// after the import, on the second.
TEST_F(ZamPresetMenu, AnExportedPresetPlaysItsUserSampleImportedIntoAFreshHome)
{
    using IntegrationTests::CScratchFolder;
    const fs::path samplesRoot = GetUserSamplesRoot();
    ASSERT_FALSE(samplesRoot.empty());
    const fs::path relative = fs::path("Own") / "Buzz.wav";
    const fs::path sample = samplesRoot / relative;
    fs::create_directories(sample.parent_path());
    // A pulse of a quarter duty at 110 Hz, unlike any shipped sample.
    voices_test::WritePulseWav(sample.string(), 436, 48000);
    OnMessageThread(
        [&]
        {
            const std::string path = sample.string();
            WrapperLib::ParamValue data(path.data(), path.size());
            ASSERT_TRUE(mController->SetParamValue(2, FullIdOf("KeyboardZone1_SamplePath"), data));
        });
    ASSERT_EQ(SamplePathOf(1), sample.string());
    ASSERT_NO_FATAL_FAILURE(SaveThroughTheDialog("Own Buzz"));
    ASSERT_TRUE(Testing::WaitUntil(
        [&]
        {
            std::string current;
            OnMessageThread([&] { current = mPresetManager->GetCurrentPreset().mId.mName; });
            return current == "Own Buzz";
        }))
        << "the saved preset becomes the one playing";
    const fs::path saved = mPresets / "Tavorin" / "User" / "My Sounds" / "Own Buzz";
    ASSERT_TRUE(fs::is_regular_file(saved));

    const std::vector<std::string> note = {"--notes", "48:0:0.5:100", "--duration", "1"};
    const auto render = [&](const CScratchFolder& home, std::vector<std::string> lines, const char* out)
    {
        std::vector<std::string> args = {"render", TAVORIN_PRODUCT_BUNDLE_PATH};
        for (const std::string& line : lines)
            args.insert(args.end(), {"--console", line});
        args.insert(args.end(), note.begin(), note.end());
        args.insert(args.end(), {"--out", out});
        const IntegrationTests::SHostRun run = IntegrationTests::RunHost(home, args);
        EXPECT_EQ(run.mExitCode, 0) << run.mStderr;
        EXPECT_EQ(IntegrationTests::ConsoleReply(run.mStdout, lines.back()), "")
            << "the preset loads by its name\n"
            << run.mStdout << run.mStderr;
        return IntegrationTests::ReadWavFile(home / out);
    };
    const std::string load = "load \"Own Buzz\" \"My Sounds\"";
    const fs::path dataBelowHome = fs::path(".local") / "share" / "Velkaro";

    // The first machine: the user's preset and sample where the product
    // keeps them.
    CScratchFolder first;
    const fs::path firstPreset = first / (dataBelowHome / "Presets/Tavorin/User/My Sounds/Own Buzz").string();
    fs::create_directories(firstPreset.parent_path());
    fs::copy_file(saved, firstPreset);
    const fs::path firstSample = first / (dataBelowHome / "Samples/Tavorin" / relative).string();
    fs::create_directories(firstSample.parent_path());
    fs::copy_file(sample, firstSample);
    const IntegrationTests::SWavFile before = render(first, {load}, "before.wav");
    const IntegrationTests::SWavFile plain = render(first, {"load Init Basics"}, "plain.wav");

    CScratchFolder second;
    const fs::path exported = second / "Documents/Own Buzz.bundle";
    OnMessageThread(
        [&]
        {
            auto* toolbar = Find<JuceVelkaroLib::BrowserToolbarPreset>("PresetBrowser_Toolbar");
            ASSERT_TRUE(toolbar->ExportPresetTo(juce::File(exported.string())));
            auto* popup = Find<JuceVelkaroLib::MessagePopup>(JuceVelkaroLib::MessagePopup::kName);
            if (popup->isVisible() && popup->GetButton(0) != nullptr)
                ZamClick(*popup->GetButton(0));
        });
    DrainMessages();
    ASSERT_TRUE(fs::is_regular_file(exported));
    // Nothing of the first machine is left for the second to find.
    fs::remove_all(first.GetPath() / dataBelowHome);
    fs::rename(sample, sample.string() + ".away");
    const IntegrationTests::SWavFile after =
        render(second, {"import \"" + exported.string() + "\"", load}, "after.wav");

    ASSERT_GT(before.GetFrames(), 0u);
    ASSERT_EQ(after.GetFrames(), before.GetFrames());
    const auto level = [](const IntegrationTests::SWavFile& wav)
    { return IntegrationTests::RmsDecibels(wav.mSamples[0], 0, wav.GetFrames()); };
    EXPECT_GT(level(before), -40.0) << "the user's preset sounds where it was made";
    EXPECT_NE(before.mSamples[0], plain.mSamples[0]) << "the preset plays its own sample, not Init's";
    EXPECT_GT(level(after), -40.0) << "the imported preset is not silent";
    EXPECT_NEAR(level(after), level(before), 0.5) << "the imported preset sounds as before the export";
    double difference = 0.0;
    for (std::size_t frame = 0; frame < before.GetFrames(); ++frame)
        difference = std::max(difference, std::abs(after.mSamples[0][frame] - before.mSamples[0][frame]));
    EXPECT_LT(difference, 0.01) << "the imported preset plays the same sample";
}

// A user preset whose zone plays a raw sample file of the machine (a
// headerless companded tone, ".joxwav"), saved here and played by the test
// host on the built bundle in a fresh home holding the preset and the file
// where the product keeps them: the zone sounds the file's tone, an octave
// up an octave higher, and not Init's sample.
TEST_F(ZamPresetMenu, AUserPresetPlaysTheRawMachineSampleItNames)
{
    using IntegrationTests::CScratchFolder;
    const fs::path samplesRoot = GetUserSamplesRoot();
    ASSERT_FALSE(samplesRoot.empty());
    const fs::path relative = fs::path("Own") / "Tone.joxwav";
    const fs::path sample = samplesRoot / relative;
    fs::create_directories(sample.parent_path());
    // One second of 440 Hz at the machine's rate.
    voices_test::WriteBytes(sample.string(), voices_test::RawFile(27778, voices_test::TonePayload(27778)));
    OnMessageThread(
        [&]
        {
            const std::string path = sample.string();
            WrapperLib::ParamValue data(path.data(), path.size());
            ASSERT_TRUE(mController->SetParamValue(2, FullIdOf("KeyboardZone1_SamplePath"), data));
        });
    ASSERT_EQ(SamplePathOf(1), sample.string());
    ASSERT_NO_FATAL_FAILURE(SaveThroughTheDialog("Own Tone"));
    const fs::path saved = mPresets / "Tavorin" / "User" / "My Sounds" / "Own Tone";
    ASSERT_TRUE(Testing::WaitUntil([&] { return fs::is_regular_file(saved); })) << "the preset is saved";

    const fs::path dataBelowHome = fs::path(".local") / "share" / "Velkaro";
    CScratchFolder home;
    const fs::path homePreset = home / (dataBelowHome / "Presets/Tavorin/User/My Sounds/Own Tone").string();
    fs::create_directories(homePreset.parent_path());
    fs::copy_file(saved, homePreset);
    const fs::path homeSample = home / (dataBelowHome / "Samples/Tavorin" / relative).string();
    fs::create_directories(homeSample.parent_path());
    fs::copy_file(sample, homeSample);

    constexpr int kRate = 48000;
    const auto render = [&](const std::string& load, int note, const std::string& out)
    {
        const IntegrationTests::SHostRun run =
            IntegrationTests::RunHost(home, {"render", TAVORIN_PRODUCT_BUNDLE_PATH, "--console", load,
                                             "--notes", std::to_string(note) + ":0:0.8:100", "--duration",
                                             "1", "--rate", std::to_string(kRate), "--out", out});
        EXPECT_EQ(run.mExitCode, 0) << run.mStderr;
        EXPECT_EQ(IntegrationTests::ConsoleReply(run.mStdout, load), "") << "the preset loads by its name\n"
                                                                         << run.mStdout << run.mStderr;
        return IntegrationTests::ReadWavFile(home / out);
    };
    // The tone's frequency over the held part of the note, by its rising
    // zero crossings.
    const auto frequency = [](const IntegrationTests::SWavFile& wav)
    {
        const std::size_t from = kRate / 10;
        const std::size_t to = std::min<std::size_t>(wav.GetFrames(), kRate * 7 / 10);
        int crossings = 0;
        std::size_t first = 0;
        std::size_t last = 0;
        for (std::size_t i = from + 1; i < to; ++i)
            if (wav.mSamples[0][i - 1] < 0.0f && wav.mSamples[0][i] >= 0.0f)
            {
                if (crossings++ == 0)
                    first = i;
                last = i;
            }
        return crossings < 2
                   ? 0.0
                   : (crossings - 1) * static_cast<double>(kRate) / static_cast<double>(last - first);
    };
    const std::string load = "load \"Own Tone\" \"My Sounds\"";
    const IntegrationTests::SWavFile low = render(load, 60, "low.wav");
    const IntegrationTests::SWavFile high = render(load, 72, "high.wav");
    const IntegrationTests::SWavFile plain = render("load Init Basics", 60, "plain.wav");
    ASSERT_GT(low.GetFrames(), 0u);
    ASSERT_EQ(plain.GetFrames(), low.GetFrames());
    EXPECT_GT(IntegrationTests::RmsDecibels(low.mSamples[0], 0, low.GetFrames()), -40.0)
        << "the raw sample is not heard";
    EXPECT_NE(low.mSamples[0], plain.mSamples[0]) << "the preset plays Init's sample, not its own";
    const double lowHz = frequency(low);
    ASSERT_GT(lowHz, 20.0) << "no tone in the held note";
    EXPECT_NEAR(frequency(high) / lowHz, 2.0, 0.04) << "an octave up does not double the tone";
}
#endif

// An edited factory preset saved as from the toolbar is proposed the bank
// "User" (its own bank is a factory one) and saved there beside the preset
// it came from, under the same name, type and designer: the browser's
// selection is then on the row of the file that plays, not on the factory
// row it was saved from.
TEST_F(ZamPresetMenu, AFactoryPresetSavedAsUnderItsNameSelectsTheRowThatPlays)
{
    const int pick = IdOfItem(BuildMenu(), "Basses>All Types>Saw Bass");
    ASSERT_GT(pick, 0);
    OnMessageThread([&] { mLoader->GetPopupMenu().AnswerMenu(pick); });
    DrainMessages();
    OnMessageThread([&]
                    { ZamClick(*Find<JuceVelkaroLib::DeclarativeUI::SmartComponent>("ShowPresetBrowser")); });
    WrapperLib::ParamValue edited(0.2f);
    OnMessageThread(
        [&] {
            mController->SetParamValue(WrapperLib::kFirstListenerId, IdOf("GlobalParams_FilterFreq"), edited);
        });
    DrainMessages();

    auto* toolbar = Find<JuceVelkaroLib::BrowserToolbarPreset>("PresetBrowser_Toolbar");
    auto* dialog = dynamic_cast<JuceVelkaroLib::PresetSavePopup*>(
        mController->GetUIBuilder(0)->FindComponent(JuceVelkaroLib::PresetSavePopup::kName));
    ASSERT_TRUE(toolbar != nullptr && dialog != nullptr && dialog->GetPackBox() != nullptr);
    OnMessageThread(
        [&]
        {
            toolbar->SavePreset(true, 0);
            EXPECT_EQ(dialog->GetPackBox()->GetText(), "User") << "the bank proposed for a factory preset";
            EXPECT_EQ(dialog->GetNameBox()->GetText(), "Saw Bass");
            EXPECT_TRUE(dialog->Save());
        });
    const fs::path saved = mPresets / "Tavorin" / "User" / "User" / "Saw Bass";
    ASSERT_TRUE(Testing::WaitUntil([&] { return fs::is_regular_file(saved); })) << "the preset is saved";
    DrainMessages();

    OnMessageThread(
        [&]
        {
            const JuceVelkaroLib::PresetDataId& playing = mPresetManager->GetCurrentPreset().mId;
            EXPECT_EQ(playing.mPackName + "/" + playing.mName, "User/Saw Bass");
            EXPECT_FALSE(playing.mIsFactory);
            const auto& results = mPresetManager->GetPresetBrowserController().GetResultRows();
            std::vector<std::string> lookAlikes;
            for (const auto& result : results)
                if (result.mId.mName == "Saw Bass")
                    lookAlikes.push_back(result.mPath);
            EXPECT_EQ(lookAlikes.size(), 2u) << "the factory preset and its copy are both listed";
            auto* list = Find<JuceVelkaroLib::PresetBrowserResultList>("PRL Body");
            ASSERT_NE(list, nullptr);
            ASSERT_EQ(list->GetSelection().size(), 1u) << "a row is selected";
            const auto row = static_cast<std::size_t>(list->GetSelection().front());
            ASSERT_LT(row, results.size());
            EXPECT_EQ(fs::weakly_canonical(results[row].mPath), fs::weakly_canonical(saved))
                << "the selected row is not the preset that plays";
        });
}

} // namespace
} // namespace Velkaro::ZamTests
