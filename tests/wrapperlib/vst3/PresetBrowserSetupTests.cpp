#include "tests/wrapperlib/vst3/ControllerFixture.h"

#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "tests/support/TempRoot.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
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
    // The presets folder is the program's, fixed by whichever case of the
    // program asked for it first: each case starts without the database
    // file there, whether a case before it here or elsewhere left it, and the
    // last one made goes again at the end.
    const auto removeDatabase = [](const std::string& database)
    {
        std::error_code ignored;
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(database + suffix, ignored);
    };
    struct RemoveAtEnd
    {
        const decltype(removeDatabase)& remove;
        std::string made;
        ~RemoveAtEnd()
        {
            if (!made.empty())
                remove(made);
        }
    } madeDatabase{removeDatabase, {}};
    for (const Case& c : cases)
    {
        // Asked inside the case's root: the first ask fixes the folder.
        TempRoot root("tavorin-browser-setup");
        removeDatabase(
            (std::filesystem::path(JuceVelkaroLib::IPresetManager::GetPresetsFolder()) / "db.db3").string());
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
        madeDatabase.made = browser.GetDatabasePath();
    }
}

} // namespace
} // namespace Velkaro::Testing
