/*
 * Checks that a browser controller without a preset manager answers queries on an empty database
 * with empty values, throws when asked for a playlist controller it does not have, and marks the
 * loaded preset in its browse text.
 */
#include <gtest/gtest.h>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/PresetBrowser/PresetBrowserController.h"

namespace
{

using Velkaro::JuceVelkaroLib::HardwareDisplayName;
using Velkaro::JuceVelkaroLib::PresetBrowserController;

TEST(PresetBrowserController, AnEmptyDatabaseAnswersNoResults)
{
    PresetBrowserController browser("/nowhere/presets.db", nullptr, {"Tavorin"});
    browser.Initialise();
    browser.PopulateDatabase(true, true, false);
    EXPECT_FALSE(browser.PresetNameExists("Init"));
    EXPECT_FALSE(browser.PackExists("Factory"));
    EXPECT_TRUE(browser.GetPackNamesOfInstrument(2, 2, 67).empty());
    EXPECT_TRUE(browser.GetTypesOfPack(2, "", 2, 67).empty());
    EXPECT_EQ(browser.BrowsePresets(1, 0.0f), HardwareDisplayName{});
    // The argument allows going round the end, yet with no rows there is nothing to go to, so the
    // flag for a successful load stays false.
    EXPECT_FALSE(browser.SelectNextPreset(true).second);
    EXPECT_FALSE(browser.IsPlaylistModeActive());
    EXPECT_FALSE(browser.IsInitialisingDatabase());
}

TEST(PresetBrowserController, WithoutPlaylistsThePlaylistControllerIsRefused)
{
    PresetBrowserController browser("/nowhere/presets.db", nullptr, {});
    EXPECT_THROW(browser.GetPlaylistController(), Velkaro::CException);
}

TEST(PresetBrowserController, BrowseTextStarsTheLoadedPreset)
{
    PresetBrowserController browser("/nowhere/presets.db", nullptr, {});
    browser.SetLoadedPresetName("Init");
    // The star takes the column that holds a space for other presets, so names line up: "*Init"
    // against " Bass".
    EXPECT_EQ(browser.GetBrowseDisplayText({}, "Init"), "Preset:\n*Init");
    EXPECT_EQ(browser.GetBrowseDisplayText({}, "Bass"), "Preset:\n Bass");
}

} // namespace
