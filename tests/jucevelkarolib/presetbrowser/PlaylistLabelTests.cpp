// The texts of playlist navigation: the highlighted entry's label and the
// playlist that holds it, for preset entries, placeholders and no entry;
// the names of the selection; the filter encoder's jumps between playlists.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "tests/support/TempRoot.h"

namespace
{

using namespace Velkaro::JuceVelkaroLib;

// Rows count the playlists' own header rows, while the labels count presets within one playlist:
// with Set 1 at row 0 and Encore at row 3, row 4 is labelled "1 Last" because it is the first
// preset of Encore.
TEST(PlaylistLabels, TheHighlightedEntryIsLabelledUnderItsPlaylist)
{
    Velkaro::Testing::TempRoot root("tavorin-playlist-labels");
    PresetBrowserController browser((root.GetPath() / "db.db3").string(), nullptr, {"Tavorin"});
    EXPECT_THROW(browser.GetPlaylistEntryLabel(true), std::exception) << "no playlist controller yet";
    browser.CreatePlaylistController();
    Database& db = browser.GetModel().GetDatabase();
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
    ASSERT_EQ(playlists.GetEntries().size(), 5u); // Set 1, Deep, Wide, Encore, Last

    struct Case
    {
        int32_t mEntry;
        std::string mNumbered, mPlain, mSection;
    };
    const Case cases[] = {
        {1, "1 Deep", "Deep", "Set 1"},
        {2, "2 Wide", "Wide", "Set 1"},
        {3, "2 Wide", "Wide", "Set 1"}, // a header row moves nothing: the entry before is labelled
        {4, "1 Last", "Last", "Encore"},
    };
    // The cases depend on their order: row 3 is a header, so its expected label is the one of row
    // 2 selected just before.
    for (const Case& c : cases)
    {
        playlists.SelectPreset(c.mEntry, true, false);
        EXPECT_EQ(browser.GetPlaylistEntryLabel(true), c.mNumbered) << c.mEntry;
        EXPECT_EQ(browser.GetPlaylistEntryLabel(false), c.mPlain) << c.mEntry;
        EXPECT_EQ(browser.GetPlaylistEntrySection(), c.mSection) << c.mEntry;
    }
    // -1 is no row but a request to clear the selection, after which label and section are both
    // empty.
    playlists.SelectPreset(-1, false, false);
    EXPECT_EQ(browser.GetPlaylistEntryLabel(true), "");
    EXPECT_EQ(browser.GetPlaylistEntrySection(), "");
}

// Two playlists: Set 1 (Deep, Wide) and Encore (Last).
void FillTwoPlaylists(PresetBrowserController& browser)
{
    browser.CreatePlaylistController();
    Database& db = browser.GetModel().GetDatabase();
    // A failed ASSERT leaves this helper alone, not the test that called it.
    ASSERT_EQ(
        db.execute("INSERT INTO Playlists (key_id, name, idx, instrument_id, factory, notes) VALUES"
                   " (1, 'Set 1', 0, '53', 0, ''), (2, 'Encore', 1, '53', 0, '');"
                   "INSERT INTO Preset_Id (key_id, name, pack, sound_designer, instrument_key, file_path,"
                   " time_last_save) VALUES (1, 'Deep', 1, 1, 53, '/p/Deep', '0'), (2, 'Wide', 1, 1, 53,"
                   " '/p/Wide', '0'), (3, 'Last', 1, 1, 53, '/p/Last', '0');"
                   "INSERT INTO Preset_Playlists (preset_key, playlist_key, idx) VALUES (1, 1, 0), (2, 1, 1),"
                   " (3, 2, 0);"),
        0);
    // The rows were written behind the controller's back, so it has to be told to read them; until
    // then its entry list does not hold them.
    browser.GetPlaylistController().LoadFromDatabase();
    ASSERT_EQ(browser.GetPlaylistController().GetEntries().size(), 5u); // Set 1, Deep, Wide, Encore, Last
}

// The names are taken from the selected entry, so the order of the cases matters: the header at
// row 3 keeps "Wide" of the case before it. With nothing selected both names are empty.
TEST(PlaylistLabels, TheSelectionIsNamedByItsPlaylistAndFile)
{
    Velkaro::Testing::TempRoot root("tavorin-playlist-selection");
    PresetBrowserController browser((root.GetPath() / "db.db3").string(), nullptr, {"Tavorin"});
    FillTwoPlaylists(browser);
    PlaylistController& playlists = browser.GetPlaylistController();
    using Names = std::pair<std::string, std::string>;
    EXPECT_EQ(GetPlaylistSelectionNames(playlists), Names{}) << "nothing selected";
    const struct
    {
        int32_t entry;
        Names names;
    } cases[] = {
        {1, {"Set 1", "Deep"}},
        {2, {"Set 1", "Wide"}},
        {3, {"Set 1", "Wide"}}, // a header row moves nothing
        {4, {"Encore", "Last"}},
    };
    for (const auto& c : cases)
    {
        playlists.SelectPreset(c.entry, true, false);
        EXPECT_EQ(GetPlaylistSelectionNames(playlists), c.names) << c.entry;
    }
}

// Reports playlist mode as active whatever the state of the browser, so that StepFilter jumps
// between playlists from the first call.
class PlaylistModeBrowser : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    // The background work is stopped here, while IsPlaylistModeActive still reaches the override;
    // once this destructor's body has finished, virtual calls on the object go to the base class.
    ~PlaylistModeBrowser() override { StopBackgroundWork(); }
    bool IsPlaylistModeActive() const override { return true; }
};

// Each step starts from the highlight the one before left. From row 1 a step of 1 goes to row 4,
// the first preset of Encore, passing the header at 3, and a second one stays there. A step of -1
// returns to row 1, 0 only reads the names back, and another -1 leaves no highlight and an empty
// display name.
TEST(PlaylistLabels, TheFilterEncoderJumpsBetweenPlaylistsInPlaylistMode)
{
    Velkaro::Testing::TempRoot root("tavorin-playlist-jumps");
    PlaylistModeBrowser browser((root.GetPath() / "db.db3").string(), nullptr, {"Tavorin"});
    FillTwoPlaylists(browser);
    PlaylistController& playlists = browser.GetPlaylistController();
    playlists.SelectPreset(1, true, false);
    const struct
    {
        int32_t step;
        int32_t highlighted;
        HardwareDisplayName shown;
    } steps[] = {
        {1, 4, {"Encore", "1 Last"}},
        {1, 4, {"Encore", "1 Last"}}, // the last playlist: nothing moves
        {-1, 1, {"Set 1", "1 Deep"}},
        {0, 1, {"Set 1", "1 Deep"}},
        {-1, -1, {}}, // back from the first playlist: the highlight goes
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.step);
        EXPECT_EQ(browser.StepFilter(s.step, 0.0f), s.shown);
        EXPECT_EQ(playlists.GetHighlightedEntry(), s.highlighted);
    }
}

} // namespace
