// The texts of playlist navigation: the highlighted entry's label and the
// playlist that holds it, for preset entries, placeholders and no entry.

#include <gtest/gtest.h>

#include <string>

#include "jucevelkarolib/src/PresetBrowser/PlaylistController.h"
#include "jucevelkarolib/src/PresetBrowser/PresetBrowserController.h"
#include "tests/support/TempRoot.h"

namespace
{

using namespace Velkaro::JuceVelkaroLib;

TEST(PlaylistLabels, TheHighlightedEntryIsLabelledUnderItsPlaylist)
{
    Velkaro::Testing::TempRoot root("tavorin-playlist-labels");
    PresetBrowserController browser((root.GetPath() / "db.db3").string(), nullptr, {"Tavorin"});
    // This has to come before CreatePlaylistController: once the controller exists, the same call
    // answers instead of throwing.
    EXPECT_THROW(browser.GetPlaylistEntryLabel(true), std::exception) << "no playlist controller yet";
    browser.CreatePlaylistController();
    Database& db = browser.GetModel().GetDatabase();
    // The rows go straight into the tables, before LoadFromDatabase reads them. Set 1 holds Deep
    // at idx 0 and Wide at idx 1, Encore holds Last at idx 0.
    ASSERT_EQ(
        db.execute("INSERT INTO Playlists (key_id, name, idx, instrument_id, factory, notes) VALUES"
                   " (1, 'Set 1', 0, '53', 0, ''), (2, 'Encore', 1, '53', 0, '');"
                   "INSERT INTO Preset_Id (key_id, name, pack, sound_designer, instrument_key, file_path,"
                   " time_last_save) VALUES (1, 'Deep', 1, 1, 53, '/p/Deep', '0'), (2, 'Wide', 1, 1, 53,"
                   " '/p/Wide', '0'), (3, 'Last', 1, 1, 53, '/p/Last', '0');"
                   "INSERT INTO Preset_Playlists (preset_key, playlist_key, idx) VALUES (1, 1, 0), (2, 1, 1),"
                   " (3, 2, 0);"),
        0);
    PlaylistController& playlists = browser.GetPlaylistController();
    playlists.LoadFromDatabase();
    // A playlist takes an entry of its own ahead of its presets, so two playlists and three
    // presets make five. The cases below index this flat list, hence the ASSERT.
    ASSERT_EQ(playlists.GetEntries().size(), 5u); // Set 1, Deep, Wide, Encore, Last

    struct Case
    {
        int32_t mEntry;
        std::string mNumbered, mPlain, mSection;
    };
    // The number counts from 1 inside the playlist and is not the entry index: Last is entry 4 but
    // reads "1 Last", being the first preset of Encore.
    const Case cases[] = {
        {1, "1 Deep", "Deep", "Set 1"},
        {2, "2 Wide", "Wide", "Set 1"},
        {3, "", "", "Encore"}, // a placeholder has no label
        {4, "1 Last", "Last", "Encore"},
    };
    for (const Case& c : cases)
    {
        playlists.SelectPreset(c.mEntry, true, false);
        EXPECT_EQ(browser.GetPlaylistEntryLabel(true), c.mNumbered) << c.mEntry;
        EXPECT_EQ(browser.GetPlaylistEntryLabel(false), c.mPlain) << c.mEntry;
        EXPECT_EQ(browser.GetPlaylistEntrySection(), c.mSection) << c.mEntry;
    }
    // Entry 4 is still selected from the loop, so the empty texts show that -1 clears the
    // highlight and keeps nothing of it.
    playlists.SelectPreset(-1, false, false);
    EXPECT_EQ(browser.GetPlaylistEntryLabel(true), "");
    EXPECT_EQ(browser.GetPlaylistEntrySection(), "");
}

} // namespace
