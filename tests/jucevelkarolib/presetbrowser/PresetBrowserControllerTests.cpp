#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "tests/support/TempRoot.h"

namespace
{

using Velkaro::JuceVelkaroLib::HardwareDisplayName;
using Velkaro::JuceVelkaroLib::IPresetManager;
using Velkaro::JuceVelkaroLib::PresetBrowserController;
using Velkaro::JuceVelkaroLib::PresetDataId;

TEST(PresetBrowserController, AnEmptyDatabaseAnswersNoResults)
{
    PresetBrowserController browser("/nowhere/presets.db", nullptr, {"Tavorin"});
    browser.Initialise();
    browser.PopulateDatabase(true, true, false);
    EXPECT_FALSE(browser.PresetNameExists("Init"));
    EXPECT_FALSE(browser.PackExists("Factory"));
    EXPECT_TRUE(browser.QueryPackNames(2, 2, 67).empty());
    EXPECT_TRUE(browser.QueryTypesOfPack(2, "", 2, 67).empty());
    EXPECT_EQ(browser.BrowsePresets(1, 0.0f), HardwareDisplayName{});
    EXPECT_FALSE(browser.SelectNextPreset(true).second);
    EXPECT_FALSE(browser.IsPlaylistModeActive());
    EXPECT_FALSE(browser.IsInitialisingDatabase());
}

// The refusal names the operation and its fixed line, not a file of ours.
TEST(PresetBrowserController, WithoutPlaylistsThePlaylistControllerIsRefused)
{
    PresetBrowserController browser("/nowhere/presets.db", nullptr, {});
    try
    {
        browser.GetPlaylistController();
        ADD_FAILURE() << "no exception";
    }
    catch (const Velkaro::CException& error)
    {
        EXPECT_STREQ(error.what(),
                     "The playlist controller is notinitialized yet.(GetPlaylistController:4719)");
    }
}

TEST(PresetBrowserController, BrowseTextStarsTheLoadedPreset)
{
    PresetBrowserController browser("/nowhere/presets.db", nullptr, {});
    browser.SetLoadedPresetName("Init");
    EXPECT_EQ(browser.GetBrowseDisplayText({}, "Init"), "Preset:\n*Init");
    EXPECT_EQ(browser.GetBrowseDisplayText({}, "Bass"), "Preset:\n Bass");
}

TEST(PresetBrowserController, WithoutADatabaseAPresetIsFoundWhereASavePutsIt)
{
    namespace fs = std::filesystem;
    Velkaro::Testing::TempRoot root("tavorin-browser-path");
    IPresetManager manager;
    manager.mPresetsRootFolder = (fs::path(root.GetPath()) / "Presets").string();
    const fs::path product = fs::path(manager.mPresetsRootFolder) / "Tavorin";
    for (const fs::path& file : {product / "User" / "Mine" / "Bell", product / "User" / "Bell"})
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "preset";
    }
    PresetBrowserController browser("", &manager, {"Tavorin"});

    const struct
    {
        const char* what;
        std::string name;
        std::string pack;
        bool factory;
        int32_t playlist;
        bool matchFactory;
        std::string found;
    } cases[] = {
        {"a user preset", "Bell", "Mine", false, 0, true, (product / "User" / "Mine" / "Bell").string()},
        {"the factory flag must match", "Bell", "Mine", true, 0, true, ""},
        {"or not", "Bell", "Mine", true, 0, false, (product / "User" / "Mine" / "Bell").string()},
        {"a preset not stored", "Gong", "Mine", false, 0, false, ""},
        {"a playlist preset", "Bell", "Mine", false, 1, false, ""},
        {"no name", "", "Mine", false, 0, false, ""},
        // A stored pack name never leads out of its folder.
        {"a pack of '..'", "Bell", "..", false, 0, false, ""},
        {"a name with a path", "Mine/Bell", "..", false, 0, false, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PresetDataId id;
        id.mName = c.name;
        id.mPackName = c.pack;
        id.mIsFactory = c.factory;
        id.mPlaylistPreset = c.playlist;
        id.mInstrumentId = 53;
        EXPECT_EQ(browser.GetPresetFilePath(id, c.matchFactory), c.found);
    }
    EXPECT_EQ(PresetBrowserController("", nullptr, {}).GetPresetFilePath(PresetDataId(), false), "")
        << "a browser of no manager knows no folder";
}

} // namespace
