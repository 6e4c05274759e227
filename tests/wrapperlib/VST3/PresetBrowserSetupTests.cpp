#include "tests/wrapperlib/VST3/ControllerFixture.h"

#include "jucevelkarolib/src/Preset/InstrumentTable.h"
#include "jucevelkarolib/src/PresetBrowser/PresetBrowserController.h"
#include "tests/support/TempRoot.h"
#include "wrapperlib/src/VST3/PresetManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace Velkaro::Testing
{
namespace
{

// The plug-in object's GUI XML decides whether it has a preset browser and
// which instruments that browser lists; a bad instrument name stops the
// instance from initialising.
TEST(PresetBrowserSetup, TheGuiXmlsDatabaseElementNamesTheBrowsersInstruments)
{
    const std::string own = JuceVelkaroLib::GetInstrumentRowName(53);
    const std::string tableName = JuceVelkaroLib::GetInstrumentRowName(1);
    const std::string displayName = JuceVelkaroLib::GetInstrumentName(2);
    struct Case
    {
        const char* label;
        std::optional<std::string> gui; // no file when empty
        bool initialises;
        bool hasBrowser;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"no GUI XML", std::nullopt, true, false, {}},
        {"GUI XML without rootnode", std::string("<other/>"), true, false, {}},
        {"no database element", std::string("<rootnode/>"), true, true, {own}},
        {"database without a list", std::string("<rootnode><database/></rootnode>"), true, true, {own}},
        {"listed by table and display name",
         "<rootnode><database instruments=\"" + tableName + "," + displayName + "\"/></rootnode>",
         true,
         true,
         {tableName, displayName}},
        {"an unknown name",
         std::string("<rootnode><database instruments=\"Nobody\"/></rootnode>"),
         false,
         false,
         {}},
    };
    // The cases share the presets folder: each starts without the database
    // file the one before made.
    std::string madeDatabase;
    for (const Case& c : cases)
    {
        for (const char* suffix : {"", "-wal", "-shm"})
            if (!madeDatabase.empty())
                std::filesystem::remove(madeDatabase + suffix);
        TempRoot root("tavorin-browser-setup");
        const std::filesystem::path folder(root.GetPath());
        std::ofstream(folder / "fixture.xml") << "<rootnode/>";
        if (c.gui)
            std::ofstream(folder / "fixture_gui.xml") << *c.gui;
        ControllerHandle plugin;
        plugin->SetXMLDescriptionFiles((folder / "fixture.xml").string());
        EXPECT_EQ(plugin->initialize(nullptr) == Steinberg::kResultOk, c.initialises) << c.label;
        if (!c.initialises)
            continue;
        WrapperLib::PresetManager* presets = plugin->GetPresetManager();
        ASSERT_NE(presets, nullptr) << c.label;
        ASSERT_EQ(presets->HasPresetBrowserController(), c.hasBrowser) << c.label;
        if (!c.hasBrowser)
            continue;
        const auto& browser = presets->GetPresetBrowserController();
        EXPECT_EQ(browser.GetInstrumentNames(), c.names) << c.label;
        std::string presetsFolder = presets->mPresetsRootFolder;
        if (presetsFolder.back() != '/')
            presetsFolder += '/';
        EXPECT_EQ(browser.GetDatabasePath(), presetsFolder + "db.db3") << c.label;
        EXPECT_FALSE(browser.DidDatabaseExist()) << c.label;
        madeDatabase = browser.GetDatabasePath();
    }
}

} // namespace
} // namespace Velkaro::Testing
