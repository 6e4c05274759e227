// The preset browser in the product's editor, through the real plug-in
// object and the shipped GUI XML: the footer's PRESETS opens and closes it,
// it lists the factory presets, a click on a row loads that preset, and an
// editor closed with the browser open comes back with it and shuts down
// cleanly.

#include "tests/zam/controller/ZamControllerFixture.h"

#include "jucevelkarolib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelkarolib/src/PresetBrowser/PacksController.h"
#include "jucevelkarolib/src/PresetBrowser/views/PresetBrowser.h"
#include "jucevelkarolib/src/PresetBrowser/views/PresetBrowserResultList.h"
#include "jucevelkarolib/src/PresetBrowser/views/PresetBrowserResultListHeader.h"

#include "pluginterfaces/gui/iplugview.h"

#include "tests/support/WaitUntil.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <future>
#include <string>

namespace Velkaro::ZamTests
{
namespace
{

namespace fs = std::filesystem;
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

    template <typename T> T* Find(const std::string& name)
    {
        auto* found = dynamic_cast<T*>(mController->GetUIBuilder(0)->FindComponent(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Everything posted to the message thread so far has run.
    static void DrainMessages()
    {
        std::promise<void> done;
        juce::MessageManager::callAsync([&done] { done.set_value(); });
        ASSERT_EQ(done.get_future().wait_for(Testing::kWaitBound), std::future_status::ready);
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

} // namespace
} // namespace Velkaro::ZamTests
