// The preset browser in the product's editor, through the real plug-in
// object and the shipped GUI XML: the footer's PRESETS opens and closes it,
// it lists the factory presets, a click on a row loads that preset, and an
// editor closed with the browser open comes back with it and shuts down
// cleanly. The browser's preset strip steps through the list, saves, and
// offers the sound-design tool only where its marker file is: its window
// opens beside the editor while the instance plays on.

#include "tests/zam/controller/ZamControllerFixture.h"
#include "tests/zam/controller/ZamSoundRender.h"

#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/presetbrowser/BrowserToolbarPreset.h"
#include "jucevelkarolib/src/presetbrowser/PacksController.h"
#include "jucevelkarolib/src/presetbrowser/PresetSavePopup.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowser.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserResultList.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserResultListHeader.h"
#include "jucevelkarolib/src/sounddesign/SoundDesignerWindow.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"

#include "basictools/Resources.h"
#include "basictools/Singleton.h"

#include "pluginterfaces/gui/iplugview.h"

#include "tests/jucevelkarolib/support/SnapshotComparison.h"
#include "tests/support/IgnoreXErrors.h"
#include "tests/support/WaitUntil.h"
#include "wrapperlib/src/gui/JucedViewComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <set>
#include <string>

namespace Velkaro::ZamTests
{
namespace
{

namespace fs = std::filesystem;
using JuceVelkaroLib::BrowserToolbarPreset;
using JuceVelkaroLib::PresetBrowser;
using JuceVelkaroLib::PresetBrowserResultList;
using JuceVelkaroLib::PresetBrowserResultListHeader;
using JuceVelkaroLib::DeclarativeUI::SmartComponent;

// There are this many presets in the factory packs.
constexpr std::size_t kFactoryPresets = 34;

void GuiClick(juce::Component& component, float x = 4.0f, float y = 4.0f)
{
    component.mouseEnter(ZamMouseAt(component, x, y));
    component.mouseDown(ZamMouseAt(component, x, y));
    component.mouseUp(ZamMouseAt(component, x, y, juce::ModifierKeys()));
}

class ZamPresetBrowserGui : public ZamEditorFixture
{
protected:
    void SetUp() override
    {
        ZamControllerFixture::SetUp();
        IndexPresetLibrary();
        mPresetManager = mController->GetPresetManager();
        ZamEditorFixture::OpenEditor();
    }

    WrapperLib::PresetManager* mPresetManager = nullptr;
};

TEST_F(ZamPresetBrowserGui, BrowseOpensTheFactoryPresetsAndAClickedRowIsLoaded)
{
    PresetBrowserResultList* list = nullptr;
    std::string clicked;
    OnMessageThread(
        [&]
        {
            auto* window = Find<PresetBrowser>("PresetBrowser");
            auto* browse = Find<SmartComponent>("ShowPresetBrowser");
            list = Find<PresetBrowserResultList>("PRL Body");
            auto* header = Find<PresetBrowserResultListHeader>("PRL Header");
            ASSERT_TRUE(window && browse && list && header);
            auto& controller = mPresetManager->GetPresetBrowserController();
            EXPECT_EQ(controller.GetBrowserWindow(), window) << "the window drives the browser controller";
            EXPECT_NE(controller.GetPacksController().GetView(), nullptr) << "the banks column is bound";
            EXPECT_FALSE(window->isVisible()) << "the editor opens without the browser";

            GuiClick(*browse);
            ASSERT_TRUE(window->isVisible()) << "PRESETS opens the browser";
            const auto& rows = list->GetRows().GetRows();
            ASSERT_EQ(rows.size(), kFactoryPresets);
            for (const auto& result : controller.GetResultRows())
                EXPECT_TRUE(result.mId.mIsFactory) << result.mId.mName;
            EXPECT_EQ(header->GetCountText(), std::to_string(kFactoryPresets) + " presets");

            // A row other than the current preset's, clicked on its name past
            // the favourite zone before it.
            const std::string before = mPresetManager->GetCurrentPreset().mId.mName;
            std::size_t pick = 0;
            while (pick < rows.size() && rows[pick].mPresetName == before)
                ++pick;
            ASSERT_LT(pick, rows.size());
            clicked = rows[pick].mPresetName;
            const float y = (static_cast<float>(pick) + 0.5f) * static_cast<float>(list->GetRowHeight());
            const float x = static_cast<float>(list->GetColumns()[0].textX + 20);
            list->mouseDown(ZamMouseAt(*list, x, y));
            list->mouseUp(ZamMouseAt(*list, x, y, juce::ModifierKeys()));
            list->timerCallback(PresetBrowserResultList::kClickTimer);
        });
    DrainMessages();
    const auto& loaded = mPresetManager->GetCurrentPreset().mId;
    EXPECT_EQ(loaded.mName, clicked);
    EXPECT_TRUE(loaded.mIsFactory);

    OnMessageThread(
        [&]
        {
            auto* window = Find<PresetBrowser>("PresetBrowser");
            ASSERT_NE(window, nullptr);
            EXPECT_TRUE(window->isVisible()) << "loading a row keeps the browser open";
            GuiClick(*Find<SmartComponent>("ShowPresetBrowser"));
            EXPECT_FALSE(window->isVisible()) << "PRESETS closes the browser again";
            GuiClick(*Find<SmartComponent>("ShowPresetBrowser"));
            ASSERT_TRUE(window->isVisible());
            GuiClick(*Find<SmartComponent>("PresetBrowser_Close"));
            EXPECT_FALSE(window->isVisible()) << "CLOSE closes the browser";
        });
}

// The GUI outlives its views; the plug-in object releases it before the
// preset side, whose browser controller the browser's views reach from
// their destructors.
TEST_F(ZamPresetBrowserGui, AnEditorClosedWithTheBrowserOpenReopensItAndShutsDownCleanly)
{
    PresetBrowser* window = nullptr;
    OnMessageThread(
        [&]
        {
            window = Find<PresetBrowser>("PresetBrowser");
            auto* browse = Find<SmartComponent>("ShowPresetBrowser");
            ASSERT_TRUE(window && browse);
            GuiClick(*browse);
            ASSERT_TRUE(window->isVisible());
        });
    mView->release();
    mView = nullptr;
    DrainMessages();

    mView = mController->createView("editor");
    ASSERT_NE(mView, nullptr);
    ASSERT_EQ(mController->GetUIBuilder(0)->GetLastError(), "");
    auto& controller = mPresetManager->GetPresetBrowserController();
    OnMessageThread(
        [&]
        {
            EXPECT_EQ(Find<PresetBrowser>("PresetBrowser"), window)
                << "the next editor shows the same browser";
            EXPECT_EQ(controller.GetBrowserWindow(), window);
            EXPECT_EQ(controller.GetResultRows().size(), kFactoryPresets);
        });

    // The last editor closes with the browser open, then the plug-in shuts down.
    mView->release();
    mView = nullptr;
    DrainMessages();
    EXPECT_EQ(mController->terminate(), Steinberg::kResultOk);
    EXPECT_FALSE(mController->IsInitialized());
}

// Every item id of a menu and of its submenus.
void CollectItemIds(const juce::PopupMenu& menu, std::set<int>& ids)
{
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        if (it.getItem().itemID != 0)
            ids.insert(it.getItem().itemID);
}

TEST_F(ZamPresetBrowserGui, TheBrowsersPresetStripStepsToTheNeighbouringPresetsAndSaves)
{
    BrowserToolbarPreset* toolbar = nullptr;
    std::vector<std::string> names;
    OnMessageThread(
        [&]
        {
            toolbar = Find<BrowserToolbarPreset>("PresetBrowser_Toolbar");
            ASSERT_NE(toolbar, nullptr);
            ASSERT_TRUE(toolbar->GetPresetNameButton() && toolbar->GetNextButton() &&
                        toolbar->GetPreviousButton() && toolbar->GetSettingsButton());
            EXPECT_NE(toolbar->GetSavePopup(), nullptr);
            EXPECT_NE(Find<SmartComponent>("PresetArea_Loader"), nullptr)
                << "the header keeps its preset well";
            GuiClick(*Find<SmartComponent>("ShowPresetBrowser"));
            ASSERT_TRUE(Find<PresetBrowser>("PresetBrowser")->isVisible());
            EXPECT_TRUE(toolbar->isVisible()) << "the strip shows with the browser";
            for (const auto& row : Find<PresetBrowserResultList>("PRL Body")->GetRows().GetRows())
                names.push_back(row.mPresetName);
        });
    ASSERT_EQ(names.size(), kFactoryPresets);
    const auto current = [&] { return mPresetManager->GetCurrentPreset().mId.mName; };
    // A step shows the neighbouring row at once and loads it a moment later.
    const auto step = [&](bool next)
    {
        std::string shown;
        OnMessageThread(
            [&]
            {
                GuiClick(next ? *toolbar->GetNextButton() : *toolbar->GetPreviousButton());
                shown = toolbar->GetPresetNameButton()->GetText();
            });
        EXPECT_TRUE(Testing::WaitUntil([&] { return current() == shown; })) << shown << " is not loaded";
        return shown;
    };
    const auto indexOf = [&](const std::string& name)
    { return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin()); };
    // The first step lands on a row of the list, whatever the editor opened on.
    const std::size_t at = indexOf(step(true));
    ASSERT_LT(at + 1, names.size()) << "no row after " << current();
    EXPECT_EQ(step(true), names[at + 1]);
    EXPECT_EQ(step(false), names[at]);

    // The menu offers both window sizes; the smaller one scales the editor.
    OnMessageThread(
        [&]
        {
            juce::PopupMenu menu;
            std::vector<std::string> banks;
            toolbar->BuildSettingsMenu(menu, banks);
            std::set<int> ids;
            CollectItemIds(menu, ids);
            const int firstSize = BrowserToolbarPreset::kFirstBankItem + static_cast<int>(banks.size());
            EXPECT_EQ(ids.count(firstSize) + ids.count(firstSize + 1), 2u) << "75% and 100%";
            toolbar->MakeSettingsMenuAnswer(banks)(firstSize);
            EXPECT_EQ(mController->GetUIBuilder(0)->GetShared().mCurrentResolution, "75%");
            EXPECT_EQ(mController->GetEditorGui().GetViewComp()->getWidth(), 975);
            EXPECT_TRUE(toolbar->isVisible());
        });

    // A factory preset is not saved over: SAVE asks for a new name.
    OnMessageThread(
        [&]
        {
            ASSERT_TRUE(mPresetManager->GetCurrentPreset().mId.mIsFactory);
            GuiClick(*Find<SmartComponent>("PresetBrowser_Save"));
            EXPECT_TRUE(toolbar->GetSavePopup()->isVisible()) << "SAVE opens the save dialog";
        });
}

// The marker files choose the internal tools' mode when the plug-in starts.
struct ToolModeCase
{
    const char* mLabel;
    // The marker written before the plug-in starts, or null.
    const char* mMarker;
    bool mSoundDesign;
    bool mValidator;
    // The tool's pages in that mode, joined by commas; empty where the
    // menu does not offer the tool.
    const char* mTabs;
};

class ZamPresetBrowserTools : public ZamPresetBrowserGui, public testing::WithParamInterface<ToolModeCase>
{
protected:
    void SetUp() override
    {
        // The tool's window is a desktop window: a bare X server lacks some
        // of the window manager's atoms it names, which a host ignores.
        Testing::IgnoreXErrors();
        fs::create_directories(MakerFolder());
        if (GetParam().mMarker != nullptr)
            std::ofstream(MakerFolder() / GetParam().mMarker) << "1";
        ZamPresetBrowserGui::SetUp();
    }
    void TearDown() override
    {
        // A host takes the editor out of its window before closing that.
        if (mView != nullptr && mHostWindow != nullptr)
            mView->removed();
        CloseHostWindow();
        ZamPresetBrowserGui::TearDown();
        for (const char* marker : {"sounddesignmode.txt", "validatormode.txt"})
            fs::remove(MakerFolder() / marker);
    }
    static fs::path MakerFolder()
    {
        return fs::path(CSingleton<Resources>::GetInstance()->GetProgramDataFolder()) / "Velkaro";
    }

    // The editor embedded in a window of the host's, as a host shows it.
    void EmbedTheEditor()
    {
        void* handle = nullptr;
        OnMessageThread(
            [&]
            {
                mHostWindow = std::make_unique<juce::Component>("Host Window");
                mHostWindow->setBounds(0, 0, 1300, 900);
                mHostWindow->addToDesktop(0);
                mHostWindow->setVisible(true);
                handle = mHostWindow->getWindowHandle();
            });
        ASSERT_NE(handle, nullptr);
        ASSERT_EQ(mView->attached(handle, Steinberg::kPlatformTypeX11EmbedWindowID), Steinberg::kResultTrue);
    }
    void CloseHostWindow()
    {
        if (mHostWindow != nullptr)
            OnMessageThread([&] { mHostWindow.reset(); });
    }

    // The tool window the browser's toolbar holds, if it is the tool's own.
    JuceVelkaroLib::SoundDesignerWindow* ToolWindow()
    {
        auto* toolbar = Find<BrowserToolbarPreset>("PresetBrowser_Toolbar");
        return toolbar == nullptr ? nullptr
                                  : dynamic_cast<JuceVelkaroLib::SoundDesignerWindow*>(toolbar->GetToolWindow(
                                        BrowserToolbarPreset::ToolWindow::kSoundDesign));
    }

    // A held note through the plug-in object, as a host's process calls
    // render it; its loudest sample.
    float PlayANote() { return ZamPlay(*mController, {{60, 0.0, -1.0}}, 0.3).Peak(); }

    std::unique_ptr<juce::Component> mHostWindow;
};

// The product's own maker, from the product's menu: the tool's top-level
// window beside the editor, which a host window holds, on the display the
// tests share. The tool's window is a desktop window of its own (no parent
// handle), placed from the main display's area. Nothing here asks for the
// keyboard focus or for this process to be the active one: other test
// programs hold the display's focus meanwhile.
TEST_P(ZamPresetBrowserTools, TheSettingsMenuOpensTheSoundDesignToolOnlyWhereItsMarkerIs)
{
    const ToolModeCase& c = GetParam();
    EmbedTheEditor();
    ASSERT_EQ(mPresetManager->IsSoundDesignMode(), c.mSoundDesign);
    ASSERT_EQ(mPresetManager->IsPresetValidatorMode(), c.mValidator);
    const bool offered = c.mSoundDesign || c.mValidator;
    std::function<void(int)> answer;
    OnMessageThread(
        [&]
        {
            ASSERT_NE(mController->GetEditorGui().GetViewComp(), nullptr);
            EXPECT_TRUE(mController->GetEditorGui().GetViewComp()->isShowing())
                << "the editor shows in the host's window";
            auto* toolbar = Find<BrowserToolbarPreset>("PresetBrowser_Toolbar");
            ASSERT_NE(toolbar, nullptr);
            GuiClick(*Find<SmartComponent>("ShowPresetBrowser"));
            juce::PopupMenu menu;
            std::vector<std::string> banks;
            toolbar->BuildSettingsMenu(menu, banks);
            std::set<int> ids;
            CollectItemIds(menu, ids);
            EXPECT_EQ(ids.count(BrowserToolbarPreset::kItemSoundDesignWindow) == 1, offered);
            EXPECT_EQ(ids.count(BrowserToolbarPreset::kItemSoundDesignMode) == 1, c.mSoundDesign);
            EXPECT_EQ(ids.count(BrowserToolbarPreset::kItemSaveAs), 1u);

            answer = toolbar->MakeSettingsMenuAnswer(banks);
        });
    if (!offered)
        return;

    // The instance plays a factory preset before the tool opens.
    ZamStartProcessing(*mController);
    JuceVelkaroLib::PresetData preset;
    const std::string path =
        std::string(TAVORIN_SOURCE_DIR) + "/resources/Presets/Tavorin/Factory/Basics/Layered Organ";
    ASSERT_TRUE(JuceVelkaroLib::IPresetManager::ReadPresetFile(path, preset, false, true)) << path;
    OnMessageThread([&] { ASSERT_TRUE(mPresetManager->Load(preset, 0)); });
    ZamPlay(*mController, {}, 0.1);
    const float before = PlayANote();
    ASSERT_GT(before, 1e-3f) << "the instance is silent before the tool opens";

    // The menu's answer, as the chosen item gives it, on the message thread
    // itself, where a menu answers.
    std::promise<void> opened;
    juce::MessageManager::callAsync(
        [&]
        {
            answer(BrowserToolbarPreset::kItemSoundDesignWindow);
            opened.set_value();
        });
    ASSERT_EQ(opened.get_future().wait_for(Testing::kWaitBound), std::future_status::ready);
    juce::Component::SafePointer<JuceVelkaroLib::SoundDesignerWindow> tool;
    std::string pack;
    OnMessageThread(
        [&]
        {
            tool = ToolWindow();
            ASSERT_NE(tool, nullptr) << "the item opens the tool's own window";
            EXPECT_TRUE(tool->isOnDesktop()) << "a top-level window of its own";
            EXPECT_EQ(tool->getParentComponent(), nullptr);
            EXPECT_TRUE(tool->isVisible());
            EXPECT_FALSE(tool->isCurrentlyModal());
            EXPECT_EQ(juce::Component::getNumCurrentlyModalComponents(), 0) << "nothing waits on the tool";
            EXPECT_EQ(tool->getName(), "Sound Design Manager");
            EXPECT_TRUE(tool->isUsingNativeTitleBar()) << "the name shows in the system's title bar";
            const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
            ASSERT_NE(display, nullptr);
            const int w = display->totalArea.getWidth();
            const int h = display->totalArea.getHeight();
            EXPECT_EQ(tool->getBounds(),
                      juce::Rectangle<int>(w / 2 - 3 * w / 16, h / 2 - 7 * h / 16, 3 * w / 8, 7 * h / 8));
            EXPECT_FALSE(
                Find<BrowserToolbarPreset>("PresetBrowser_Toolbar")->GetSettingsButton()->GetToggleState())
                << "the menu's button is released";
            // The validator sees only its own page.
            auto& content = tool->GetContent();
            EXPECT_EQ(content.GetTabs().getTabNames().joinIntoString(",").toStdString(), c.mTabs);
            EXPECT_EQ(content.GetToolbar().GetRefreshButton().getButtonText(), "Validate/Refresh");
            auto& packs = content.GetToolbar().GetPackComboBox();
            ASSERT_TRUE(packs.RefillItems());
            ASSERT_GT(packs.getNumItems(), 1) << "the factory packs, then the result list";
            pack = packs.getItemText(0).toStdString();
            // The pack's presets load on the tool's worker while the
            // instance plays. This thread holds the message-manager lock,
            // which the tool's calls to the message thread must not wait on.
            content.GetToolbar().ChoosePack(pack);
        });

    // The instance plays as before with the tool open and at work.
    EXPECT_GT(PlayANote(), 0.5f * before) << "the instance went quiet with the tool open";
    const auto loaded = [&]
    {
        bool done = false;
        OnMessageThread(
            [&]
            {
                ASSERT_NE(tool, nullptr);
                auto& controller = tool->GetContent().GetController();
                done = !controller.IsTaskActive() && !controller.GetPresets().empty();
            });
        return done;
    };
    EXPECT_TRUE(Testing::WaitUntil(loaded)) << "the presets of " << pack << " did not load";
    EXPECT_GT(PlayANote(), 0.5f * before);

    // The tool asks before it rewrites files in the editor's message popup,
    // its own window out of the way meanwhile; Escape cancels.
    OnMessageThread(
        [&]
        {
            ASSERT_NE(tool, nullptr);
            auto* popup = Find<JuceVelkaroLib::MessagePopup>(JuceVelkaroLib::MessagePopup::kName);
            ASSERT_NE(popup, nullptr);
            const bool onTop = tool->isAlwaysOnTop();
            bool done = false;
            tool->GetContent().GetController().AskFirst("Fix All", "Fix All rewrites 1 preset file",
                                                        [&done] { done = true; });
            EXPECT_TRUE(popup->isVisible()) << "the question is not in the editor's popup";
            EXPECT_EQ(popup->GetMessageWidget()->GetText(), "Fix All rewrites 1 preset file");
            EXPECT_FALSE(tool->isVisible()) << "the tool's window covers the question";
            EXPECT_TRUE(popup->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
            EXPECT_FALSE(popup->isVisible());
            EXPECT_TRUE(tool->isVisible()) << "the tool's window is not back";
            EXPECT_EQ(tool->isAlwaysOnTop(), onTop);
            EXPECT_FALSE(done);
        });
    DrainMessages();

    // The editor closes with the tool open, as a host closes it, here with
    // a question of the tool's unanswered: the tool stays, shown, as it
    // works on the preset manager, not on the editor.
    OnMessageThread(
        [&]
        {
            ASSERT_NE(tool, nullptr);
            tool->GetContent().GetController().AskFirst("Fix All", "Fix All rewrites 1 preset file", [] {});
            EXPECT_FALSE(tool->isVisible());
        });
    EXPECT_EQ(mView->removed(), Steinberg::kResultOk);
    mView->release();
    mView = nullptr;
    CloseHostWindow();
    DrainMessages();
    OnMessageThread(
        [&]
        {
            ASSERT_NE(tool, nullptr) << "the tool went with the editor";
            EXPECT_TRUE(tool->isOnDesktop());
            EXPECT_TRUE(tool->isVisible()) << "the tool stays hidden for a question that went";
        });
    EXPECT_GT(PlayANote(), 0.5f * before);

    // The plug-in shuts down with the tool open: the tool goes before the
    // preset manager it works on.
    EXPECT_EQ(mController->setActive(false), Steinberg::kResultOk);
    EXPECT_EQ(mController->terminate(), Steinberg::kResultOk);
    EXPECT_FALSE(mController->IsInitialized());
    OnMessageThread([&] { EXPECT_EQ(tool, nullptr) << "the tool window outlives the plug-in"; });
    DrainMessages();
}

const ToolModeCase kToolModes[] = {
    {"WithoutMarker", nullptr, false, false, ""},
    {"SoundDesign", "sounddesignmode.txt", true, false, "Validation,Featured,Utilities,Leveling,Export"},
    {"Validator", "validatormode.txt", false, true, "Validation"},
};

INSTANTIATE_TEST_SUITE_P(Markers, ZamPresetBrowserTools, testing::ValuesIn(kToolModes),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// The open browser with its preset strip, at each window size.
class ZamPresetBrowserPicture : public ZamPresetBrowserGui, public testing::WithParamInterface<const char*>
{
};

TEST_P(ZamPresetBrowserPicture, PaintsAsTheStoredPicture)
{
    const std::string size = GetParam();
    juce::Image image;
    OnMessageThread(
        [&]
        {
            mController->GetUIBuilder(0)->SetResolution(size);
            GuiClick(*Find<SmartComponent>("ShowPresetBrowser"));
        });
    // The picture shows an empty history, whenever the start's load ended.
    ASSERT_TRUE(SettleWithAnEmptyHistory());
    OnMessageThread(
        [&]
        {
            auto* view = mController->GetEditorGui().GetViewComp();
            ASSERT_NE(view, nullptr);
            image = SnapshotComparison::PaintWithNothingHovered(*view, true);
        });
    const std::string picture = "ProductGui_Presets_" + size.substr(0, size.size() - 1) + ".png";
    SnapshotComparison::ExpectMatchesStoredPicture(
        image, juce::File(juce::String(TAVORIN_TEST_DATA_DIR) + "/controller/golden/" + picture),
        "zam_" + picture, 12);
}

INSTANTIATE_TEST_SUITE_P(BothSizes, ZamPresetBrowserPicture, testing::Values("75%", "100%"),
                         [](const auto& info)
                         { return std::string(info.param[0] == '7' ? "Size75" : "Size100"); });

} // namespace
} // namespace Velkaro::ZamTests
