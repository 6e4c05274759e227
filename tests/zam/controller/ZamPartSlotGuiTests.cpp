// The GUIs of the parts of a multi preset inside the product's editor: a
// part's instrument GUI is built into the main GUI's slot view, its specific
// toolbars and settings panel move into the main GUI's holders, and closing
// puts everything back. The main and part GUIs are small ones of the test's
// own, so the placement numbers are known.

#include "tests/zam/controller/ZamControllerFixture.h"

#include "wrapperlib/src/gui/JucedBaseView.h"
#include "wrapperlib/src/gui/JucedViewComp.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"

#include "basictools/Resources.h"

#include "pluginterfaces/gui/iplugview.h"

#include "tests/support/LogCapture.h"
#include "tests/support/WaitUntil.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

namespace Velkaro::ZamTests
{
namespace
{

using JuceVelkaroLib::DeclarativeUI::SmartComponent;

// Parts whose GUIs the tests write: one that fits, one whose specific
// toolbar is wider than its holder, and one without a GUI file.
constexpr std::uint32_t kFitting = 4;
constexpr std::uint32_t kTooWide = 7;
constexpr std::uint32_t kNoGui = 14;

std::string MainGui()
{
    std::string holders;
    for (const char* n : {"1", "2"})
        holders += std::string("<smartcomponent title=\"Slot ") + n +
                   " Toolbar_Specific\" x=\"500\" y=\"0\" w=\"250\" h=\"60\"/>"
                   "<button title=\"Close Instrument View " +
                   n + "\" x=\"760\" y=\"10\" w=\"30\" h=\"30\"/>";
    std::string bottom;
    std::string views;
    for (const char* n : {"1", "2"})
    {
        bottom += std::string("<smartcomponent title=\"Slot ") + n +
                  " Toolbar_bottom_Specific\" x=\"0\" y=\"0\" w=\"10\" h=\"40\"/>";
        views += std::string("<smartcomponent title=\"Slot ") + n +
                 " View\" x=\"0\" y=\"60\" w=\"10\" h=\"10\"/>"
                 "<smartcomponent title=\"Settings Slot " +
                 n + " Content\" x=\"0\" y=\"100\" w=\"200\" h=\"200\"/>";
    }
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>"
           "<components x=\"0\" y=\"0\" w=\"800\" h=\"600\">"
           "<smartcomponent title=\"Toolbar\" x=\"0\" y=\"0\" w=\"800\" h=\"60\">"
           "<smartcomponent title=\"Toolbar_Instrument_Back\" x=\"0\" y=\"0\" w=\"100\" h=\"60\"/>" +
           holders + "</smartcomponent>" + views +
           "<smartcomponent title=\"Toolbar_bottom_BG\" x=\"0\" y=\"560\" w=\"800\" h=\"40\">" + bottom +
           "</smartcomponent></components>"
           "<resolutions><resolution name=\"100%\" w=\"800\" h=\"600\"/></resolutions></rootnode>\n";
}

// A part's GUI: its specific top toolbar (a button ending at x 60 and a
// label ending at x 180, the toolbar 40 high), a bottom one, a settings
// panel, its two colours and a connection from the main root view.
std::string PartGui(int specificWidth)
{
    const std::string width = std::to_string(specificWidth);
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>"
           "<components x=\"0\" y=\"0\" w=\"400\" h=\"300\">"
           "<smartcomponent title=\"toolbarfile\" x=\"0\" y=\"0\" w=\"400\" h=\"40\">"
           "<smartcomponent title=\"Toolbar_Right_Section\" x=\"0\" y=\"0\" w=\"400\" h=\"40\">"
           "<smartcomponent title=\"Toolbar_Specific\" x=\"0\" y=\"0\" w=\"" +
           width +
           "\" h=\"40\">"
           "<button title=\"part_button\" x=\"10\" y=\"5\" w=\"50\" h=\"30\"/>"
           "<smartcomponent title=\"part_label\" x=\"70\" y=\"5\" w=\"110\" h=\"30\"/>"
           "</smartcomponent></smartcomponent></smartcomponent>"
           "<smartcomponent title=\"bottomtoolbarfile\" x=\"0\" y=\"260\" w=\"400\" h=\"40\">"
           "<smartcomponent title=\"Toolbar_bottom_BG\" x=\"0\" y=\"0\" w=\"400\" h=\"40\">"
           "<smartcomponent title=\"Toolbar_bottom_Specific\" x=\"20\" y=\"4\" w=\"120\" h=\"32\"/>"
           "</smartcomponent></smartcomponent>"
           "<smartcomponent title=\"Settings_Content\" x=\"0\" y=\"40\" w=\"400\" h=\"200\">"
           "<smartcomponent title=\"Settings_Content_Fixed\" x=\"0\" y=\"0\" w=\"400\" h=\"200\">"
           "<smartcomponent title=\"settingsPanel\" x=\"0\" y=\"0\" w=\"180\" h=\"150\"/>"
           "</smartcomponent></smartcomponent></components>"
           "<actions><connect title=\"part_hears_the_main_view\" src=\"View Component\" "
           "signal=\"SlotLoaded\" slot=\"CloseComponentVoid\" dest=\"part_label\"/></actions>"
           "<resolutions><resolution name=\"100%\" w=\"400\" h=\"300\"/></resolutions>"
           "<constants><color name=\"BROWSER_SPEC_COLOR_1\" value=\"FF112233\"/>"
           "<color name=\"BROWSER_SPEC_COLOR_2\" value=\"FF445566\"/></constants></rootnode>\n";
}

class ZamPartSlotGui : public ZamControllerFixture
{
protected:
    void SetUp() override
    {
        ZamControllerFixture::SetUp();
        const auto folder = mRoot.GetPath() / "slotgui";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "SlotGuiHost_gui.xml") << MainGui();
        std::ofstream(folder / (JuceVelkaroLib::GetInstrumentName(kFitting) + "_gui.xml")) << PartGui(200);
        std::ofstream(folder / (JuceVelkaroLib::GetInstrumentName(kTooWide) + "_gui.xml")) << PartGui(300);
        // The test's GUIs are found behind the product's resources.
        auto* resources = CSingleton<Resources>::GetInstance();
        const std::string main = resources->GetResourcesFolder();
        resources->AddNewResourcesPath(folder.string());
        resources->AddNewResourcesPath(main);
        mController->SetXMLDescriptionFiles((folder / "SlotGuiHost").string());
        mView = mController->createView("editor");
        ASSERT_NE(mView, nullptr);
        ASSERT_NE(Main("Slot 1 View"), nullptr) << "the test's main GUI was not built";
        // The view's own timer reports the never-shown window hidden at its
        // first check; made here, the check cannot land in the middle of a
        // test and hide the part it opened. Then the host shows the editor.
        auto* base = dynamic_cast<Velkaro::WrapperLib::JucedBaseView*>(mView);
        ASSERT_NE(base, nullptr);
        OnMessageThread([&] { base->CheckWindowState(); });
        OnMessageThread([&] { mController->SetGuiVisible(true); });
    }
    void TearDown() override
    {
        if (mView != nullptr)
            mView->release();
        ZamControllerFixture::TearDown();
    }

    // The multi preset the manager holds has these parts.
    void HoldParts(std::uint32_t part1, std::uint32_t part2)
    {
        auto& slots = mController->GetPresetManager()->GetCurrentPresetRef().mSlots;
        slots.assign(2, JuceVelkaroLib::PresetDataId());
        slots[0].mInstrumentId = part1;
        slots[1].mInstrumentId = part2;
    }
    // Shows a part slot as the preset manager does, and waits for the
    // posted build.
    void EditPart(int slot)
    {
        OnMessageThread([&] { mController->GetPresetManager()->SetCurrentSlot(slot); });
        DrainMessages();
    }
    // Everything posted so far has run.
    SmartComponent* Main(const std::string& name) const
    {
        return mController->GetUIBuilder(0)->FindComponent(name);
    }

    Steinberg::IPlugView* mView = nullptr;
};

TEST_F(ZamPartSlotGui, APartsToolbarsAndSettingsMoveIntoTheMainGuiAndComeBackOnClose)
{
    const auto connections = [this]
    { return mController->GetEditorGui().GetViewComp()->GetConnections().size(); };
    const std::size_t before = connections();
    HoldParts(kFitting, 0);
    EditPart(1);
    EXPECT_EQ(connections(), before + 1) << "the part did not connect to the main root view";
    const std::string name = JuceVelkaroLib::GetInstrumentName(kFitting);
    ASSERT_EQ(mController->GetGuiInstrumentName(1), name);
    EXPECT_TRUE(mController->IsGuiVisible(1));
    auto* part = mController->GetUIBuilder(1);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(Main("Slot 1 View")->FindChild("Slot 1 View Comp", false, 0)->getWidth(), 400);

    // Height 40 in a holder 60 high: centred 10 down, pulled in by 10; the
    // holder takes its toolbar's width (800) and the toolbar ends at the
    // right edge of its last piece.
    SmartComponent* holder = Main("Slot 1 Toolbar_Specific");
    SmartComponent* specific = holder->FindChild("Toolbar_Specific", false, 0);
    ASSERT_NE(specific, nullptr);
    EXPECT_EQ(holder->getWidth(), 800);
    EXPECT_EQ(specific->getBounds(), juce::Rectangle<int>(610, 10, 180, 40));
    EXPECT_EQ(mController->GetSlotViewOffset(1), 500);
    EXPECT_EQ(Main("Toolbar_Instrument_Back")->getX(), 500);
    EXPECT_FALSE(part->FindComponent("toolbarfile")->isVisible());

    auto* close = dynamic_cast<JuceVelkaroLib::Button*>(Main("Close Instrument View 1"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->GetTextColourActive().getARGB(), 0xFF112233u);
    EXPECT_EQ(close->GetBackgroundColour().getARGB(), 0xFF445566u);
    auto* partButton = dynamic_cast<JuceVelkaroLib::Button*>(part->FindComponent("part_button"));
    ASSERT_NE(partButton, nullptr);
    EXPECT_EQ(partButton->GetTextColourActive().getARGB(), 0xFF445566u);

    SmartComponent* bottom = Main("Slot 1 Toolbar_bottom_Specific");
    ASSERT_NE(bottom->FindChild("Toolbar_bottom_Specific", false, 0), nullptr);
    EXPECT_EQ(bottom->getWidth(), 119);
    EXPECT_EQ(bottom->FindChild("Toolbar_bottom_Specific", false, 0)->getX(), 0);
    EXPECT_NE(Main("Settings Slot 1 Content")->FindChild("settingsPanel", false, 0), nullptr);

    OnMessageThread([&] { mController->CloseSlotGui(1); });
    EXPECT_EQ(mController->GetGuiInstrumentName(1), "");
    EXPECT_FALSE(mController->IsGuiVisible(1));
    EXPECT_EQ(mController->GetUIBuilder(1), nullptr);
    for (const char* holderName :
         {"Slot 1 Toolbar_Specific", "Slot 1 Toolbar_bottom_Specific", "Settings Slot 1 Content"})
        EXPECT_EQ(Main(holderName)->GetAttachedComponentCount(), 0u) << holderName;
    EXPECT_EQ(Main("Slot 1 View")->GetAttachedComponentCount(), 0u);
    EXPECT_EQ(connections(), before);
    EXPECT_EQ(mController->GetSlotViewOffset(1), 500) << "the last placement is kept";
}

TEST_F(ZamPartSlotGui, TheEditedPartIsShownExactlyWhileTheEditorIs)
{
    HoldParts(kFitting, 0);
    EditPart(1);
    ASSERT_TRUE(mController->IsGuiVisible(1));
    OnMessageThread([&] { mController->SetGuiVisible(false); });
    EXPECT_FALSE(mController->IsGuiVisible(0));
    EXPECT_FALSE(mController->IsGuiVisible(1)) << "a hidden editor's part kept its read-outs flowing";
    OnMessageThread([&] { mController->SetGuiVisible(true); });
    EXPECT_TRUE(mController->IsGuiVisible(1));
    EXPECT_FALSE(mController->IsGuiVisible(2)) << "a part nobody edits stays hidden";
}

TEST_F(ZamPartSlotGui, TheSameInstrumentAgainIsOnlyPlacedNotRebuilt)
{
    HoldParts(kFitting, kFitting);
    EditPart(2);
    auto* built = mController->GetUIBuilder(2);
    ASSERT_NE(built, nullptr);
    // Someone moved the background meanwhile; showing the slot puts it back.
    OnMessageThread([&] { Main("Toolbar_Instrument_Back")->setTopLeftPosition(3, 0); });
    EditPart(2);
    EXPECT_EQ(mController->GetUIBuilder(2), built) << "the part's GUI was built again";
    EXPECT_EQ(Main("Toolbar_Instrument_Back")->getX(), 500);
}

TEST_F(ZamPartSlotGui, APartThatCannotBeShownLeavesTheSlotEmptyAndSaysWhy)
{
    struct Case
    {
        std::uint32_t instrument;
        const char* logged;
    } const cases[] = {
        {kNoGui, "Building gui failed for "},
        {kTooWide, "Error when loading specific toolbar - w:300 must be < 250"},
    };
    for (const Case& c : cases)
    {
        Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\ngui error\n");
        HoldParts(c.instrument, 0);
        EditPart(1);
        const std::string name = JuceVelkaroLib::GetInstrumentName(c.instrument);
        EXPECT_TRUE(log.Contains("gui", "error", c.logged)) << name;
        EXPECT_TRUE(log.Contains("gui", "error", "Building gui failed for " + name)) << name;
        EXPECT_EQ(mController->GetGuiInstrumentName(1), "") << name;
        EXPECT_EQ(mController->GetUIBuilder(1), nullptr) << name;
        EXPECT_FALSE(mController->IsGuiVisible(1)) << name;
        EXPECT_EQ(Main("Slot 1 Toolbar_Specific")->GetAttachedComponentCount(), 0u) << name;
        EXPECT_EQ(Main("Slot 1 View")->GetAttachedComponentCount(), 0u) << name;
    }
}

TEST_F(ZamPartSlotGui, OnlyPartSlotsThePresetHoldsAreShown)
{
    HoldParts(kFitting, kFitting);
    for (std::uint32_t slot : {0u, 3u})
    {
        OnMessageThread([&] { mController->BuildSlotGui(slot); });
        EXPECT_EQ(mController->GetUIBuilder(1), nullptr);
        EXPECT_EQ(mController->GetUIBuilder(2), nullptr);
    }
    mController->GetPresetManager()->GetCurrentPresetRef().mSlots.resize(1);
    EditPart(2);
    EXPECT_EQ(mController->GetUIBuilder(2), nullptr) << "a slot the preset does not have was built";
}

TEST_F(ZamPartSlotGui, ReplacingAPartsInstrumentTakesItsGuiDownAndTerminateClosesTheRest)
{
    HoldParts(kFitting, kFitting);
    OnMessageThread(
        [&]
        {
            mController->PreloadEngine(1, kFitting);
            mController->PreloadEngine(2, kFitting);
        });
    EditPart(1);
    EditPart(2);
    ASSERT_NE(mController->GetUIBuilder(1), nullptr);
    ASSERT_NE(mController->GetUIBuilder(2), nullptr);
    OnMessageThread([&] { mController->PreloadEngine(1, 0); });
    EXPECT_EQ(mController->GetUIBuilder(1), nullptr);
    EXPECT_EQ(mController->GetGuiInstrumentName(1), "");
    ASSERT_EQ(mController->terminate(), Steinberg::kResultOk);
    EXPECT_EQ(mController->GetUIBuilder(2), nullptr);
    EXPECT_EQ(mController->GetGuiInstrumentName(2), "");
}

// The build waits in the message queue behind the splash; the object or
// its GUI may be gone when it arrives.
TEST_F(ZamPartSlotGui, APostedBuildAfterTheGuiOrTheObjectWentDoesNothing)
{
    HoldParts(kFitting, kFitting);
    OnMessageThread(
        [&]
        {
            mController->BuildSlotGui(1);
            mController->terminate();
        });
    DrainMessages();
    EXPECT_EQ(mController->GetUIBuilder(1), nullptr);
    EXPECT_EQ(mController->GetGuiInstrumentName(1), "");

    // Under the sanitizer a build that touched the destroyed object fails.
    mView->release();
    mView = nullptr;
    mController->release();
    mController = new Zam::ZamController();
    mController->SetXMLDescriptionFiles(std::string(TAVORIN_SOURCE_DIR) + "/resources/Tavorin");
    ASSERT_EQ(mController->initialize(nullptr), Steinberg::kResultOk);
    mController->SetXMLDescriptionFiles((mRoot.GetPath() / "slotgui" / "SlotGuiHost").string());
    mView = mController->createView("editor");
    ASSERT_NE(mView, nullptr);
    HoldParts(kFitting, kFitting);
    // Another object keeps the message thread while this one is destroyed
    // on it.
    auto* keeper = new Zam::ZamController();
    OnMessageThread(
        [&]
        {
            mController->BuildSlotGui(2);
            mView->release();
            mView = nullptr;
            mController->terminate();
            mController->release();
            mController = keeper;
        });
    DrainMessages();
    EXPECT_EQ(mController->GetUIBuilder(2), nullptr);
}

} // namespace
} // namespace Velkaro::ZamTests
