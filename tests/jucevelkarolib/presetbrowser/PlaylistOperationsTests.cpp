// ctest-labels: tsan
// The playlists' changes on a real database file: after every step the
// sqlite3 program checks that the indices run without gaps and nothing is
// left orphaned, and the model, the database, the concert file (read by
// xmllint) and the preset files on disk agree. Failing statements and
// folders that cannot be written change nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/presetbrowser/BrowserToolbarPreset.h"
#include "jucevelkarolib/src/presetbrowser/NavigationNode.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/presetbrowser/SmartFilledController.h"
#include "jucevelkarolib/src/project/PlaylistProjectModule.h"
#include "jucevelkarolib/src/project/ProjectController.h"
#include "tests/jucevelkarolib/presetbrowser/PresetDatabaseFixture.h"
#include "tests/support/LogCapture.h"
#include "ziptool/src/DeflatedArchive.h"

namespace
{

namespace fs = std::filesystem;
using namespace Velkaro::JuceVelkaroLib;
using Velkaro::Testing::RunCommand;
using Velkaro::Testing::ShellQuote;

// Names and notes the file, the statements and the shell must all carry.
const std::string kAwkwardName = "A&<>\"' B";
// Holds what each carrier treats specially: a line break, which an XML reader turns into a blank
// when it stands raw in an attribute, an ampersand and angle brackets for the XML, and single
// quotes for both the SQL statements and the shell.
const std::string kAwkwardNotes = "first line\nsecond & 'third' <x>";

// Binary mode keeps line ends and zero bytes as they are, so two results can be compared byte for
// byte. A file that cannot be opened gives an empty string, not an error.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A preset of instrument 53, the one the playlists belong to, ready to be added. With factory set,
// its pack is "Factory" and the copy made by an addition must turn it into a user preset. The
// Volume of 0.25 is what the automatic-save tests later find in a file that was not saved into.
PresetData MakePlaylistSource(const std::string& name, bool factory = false)
{
    PresetData preset;
    preset.mId.mName = name;
    preset.mId.mPackName = factory ? "Factory" : "Mine";
    preset.mId.mIsFactory = factory;
    preset.mId.mInstrumentId = 53;
    preset.mId.mType = "Keys";
    preset.mParameterValues = {{"Volume", 0.25f}};
    return preset;
}

// One playlist as it should stand everywhere: its name, its entries' names in order and its notes.
// Notes may be left out of the braces and are then expected to be empty.
struct ExpectedPlaylist
{
    std::string mName;
    std::vector<std::string> mEntries;
    std::string mNotes;
};

// Sets up a browser over a database file with its playlist controller already read from the
// concert file. The tests change the playlists through Playlists(), then compare four places: the
// model, the rows seen by the sqlite3 program, the concert file seen by xmllint and the files on
// disk. Two outside readers are used, so an error in the library's own reading cannot hide one in
// its writing.
class PlaylistOperations : public Velkaro::Testing::PresetDatabaseTree
{
public:
    void SetUp() override
    {
        PresetDatabaseTree::SetUp();
        mBrowser = std::make_unique<PresetBrowserController>(DatabasePath(), &mManager,
                                                             std::vector<std::string>{"Tavorin"});
        mBrowser->CreatePlaylistController();
        mPlaylists = &mBrowser->GetPlaylistController();
        // The controller refuses to save the concert file until it has read it once, so without
        // this call the changes made by the tests would not reach the file.
        mPlaylists->InitFromFile();
    }

    PlaylistController& Playlists() { return *mPlaylists; }
    fs::path Folder() const { return mPlaylists->GetPlaylistFolder(); }
    fs::path ConcertFile() const { return mPlaylists->GetConcertFile(); }

    // Error output is folded into the answer, so a concert file that xmllint cannot read shows up
    // as a failed comparison with the error text in it. ShellQuote keeps the brackets, quotes and
    // slashes of the expression away from the shell.
    std::string Xpath(const std::string& expression) const
    {
        return RunCommand("xmllint --xpath " + ShellQuote(expression) + " " +
                          ShellQuote(ConcertFile().string()) + " 2>&1");
    }

    // The indices of the instrument's playlists and of each playlist's
    // entries run 0, 1, 2 ... and no row points at nothing.
    void ExpectDatabaseSound()
    {
        // ROW_NUMBER over the sorted indices, less one, is the index each row should have, so a
        // row that differs points to a gap or a duplicate. Indices 0, 1, 3 are numbered 0, 1, 2
        // and count one; 0, 0, 1 are numbered 0, 1, 2 and count two.
        EXPECT_EQ(Shell("SELECT COUNT(*) FROM (SELECT idx, ROW_NUMBER() OVER (ORDER BY idx) - 1 AS n FROM "
                        "Playlists WHERE instrument_id = 53) WHERE idx != n;"),
                  "0")
            << "playlist indices with gaps";
        EXPECT_EQ(
            Shell("SELECT COUNT(*) FROM (SELECT idx, ROW_NUMBER() OVER (PARTITION BY playlist_key ORDER BY "
                  "idx) - 1 AS n FROM Preset_Playlists) WHERE idx != n;"),
            "0")
            << "entry indices with gaps";
        EXPECT_EQ(Shell("SELECT COUNT(*) FROM Preset_Playlists WHERE preset_key NOT IN (SELECT key_id FROM "
                        "Preset_Id) OR playlist_key NOT IN (SELECT key_id FROM Playlists);"),
                  "0")
            << "entries of nothing";
        // Picks the presets whose path begins with the playlist folder and a slash, which is why
        // one more than the folder's length is cut off; without the slash a neighbour folder whose
        // name merely begins the same would count. Such a preset is a playlist's private copy and
        // has to go with its last entry.
        EXPECT_EQ(Shell("SELECT COUNT(*) FROM Preset_Id WHERE substr(file_path, 1, " +
                        std::to_string(Folder().string().size() + 1) + ") = '" + Folder().string() +
                        "/' AND key_id NOT IN (SELECT preset_key FROM Preset_Playlists);"),
                  "0")
            << "playlist presets without an entry";
        EXPECT_EQ(
            Shell("SELECT COUNT(*) FROM Preset_Characteristics WHERE preset_key NOT IN (SELECT key_id FROM "
                  "Preset_Id);"),
            "0");
    }

    // Model, database, file and disk hold expected.
    void ExpectEverywhere(const std::vector<ExpectedPlaylist>& expected)
    {
        ExpectDatabaseSound();
        const std::vector<PlaylistInfo>& model = Playlists().GetPlaylists();
        ASSERT_EQ(model.size(), expected.size());
        EXPECT_EQ(Shell("SELECT COUNT(*) FROM Playlists WHERE instrument_id = 53;"),
                  std::to_string(expected.size()));
        // xmllint prints nothing for a well-formed file when told not to print the document, so an
        // empty answer is the success.
        EXPECT_EQ(RunCommand("xmllint --noout " + ShellQuote(ConcertFile().string()) + " 2>&1"), "");
        EXPECT_EQ(Xpath("count(/rootnode/playlist)"), std::to_string(expected.size()));
        size_t rows = 0;
        for (size_t i = 0; i < expected.size(); ++i)
        {
            SCOPED_TRACE(expected[i].mName);
            // XPath counts from 1 while idx and the vectors count from 0: the playlist with idx 0
            // is playlist[1].
            const std::string at = "/rootnode/playlist[" + std::to_string(i + 1) + "]";
            EXPECT_EQ(model[i].mName, expected[i].mName);
            EXPECT_EQ(model[i].mNotes, expected[i].mNotes);
            // Both sides are turned to hex by sqlite3, the expected one from a quoted literal, so
            // line breaks, quotes and bars in names and notes cannot blur the comparison of the
            // printed text.
            EXPECT_EQ(Shell("SELECT hex(name) || '|' || hex(notes) FROM Playlists WHERE instrument_id = 53 "
                            "AND idx = " +
                            std::to_string(i) + ";"),
                      Shell("SELECT hex(" + Quote(expected[i].mName) + ") || '|' || hex(" +
                            Quote(expected[i].mNotes) + ");"));
            EXPECT_EQ(Xpath("string(" + at + "/@name)"), expected[i].mName);
            EXPECT_EQ(Xpath("string(" + at + "/@notes)"), expected[i].mNotes);
            EXPECT_EQ(Xpath("count(" + at + "/preset)"), std::to_string(expected[i].mEntries.size()));
            ASSERT_EQ(model[i].mEntries.size(), expected[i].mEntries.size());
            // One header row for the playlist and one for each entry, to be compared with the flat
            // entry list at the end: playlists of 3, 1 and 0 entries give 4 + 2 + 1 = 7 rows.
            rows += 1 + expected[i].mEntries.size();
            for (size_t e = 0; e < expected[i].mEntries.size(); ++e)
            {
                const PlaylistPresetEntry& entry = model[i].mEntries[e];
                EXPECT_EQ(entry.mName, expected[i].mEntries[e]);
                EXPECT_EQ(entry.mIndex, static_cast<int32_t>(e));
                const fs::path file(entry.mFilePath);
                EXPECT_TRUE(fs::is_regular_file(file)) << file;
                // Going up from .../Live/0123456789/User/Mine/P1, the four parents are Mine, User,
                // the folder made for this copy, and Live.
                EXPECT_EQ(file.parent_path().parent_path().parent_path().parent_path(),
                          Folder() / model[i].mName)
                    << "four levels below its playlist's folder";
                const std::string preset = at + "/preset[" + std::to_string(e + 1) + "]";
                EXPECT_EQ(Xpath("string(" + preset + "/@name)"), entry.mName);
                // The file stores paths relative to the playlist's folder; joined to it, each must
                // name the very file the model holds.
                EXPECT_EQ(Folder() / model[i].mName / Xpath("string(" + preset + "/@path)"), file);
                EXPECT_EQ(
                    Shell("SELECT pi.name FROM Preset_Playlists pp JOIN Preset_Id pi ON pi.key_id = "
                          "pp.preset_key JOIN Playlists pl ON pl.key_id = pp.playlist_key WHERE pl.idx = " +
                          std::to_string(i) + " AND pp.idx = " + std::to_string(e) + ";"),
                    entry.mName);
            }
        }
        EXPECT_EQ(Playlists().GetEntries().size(), rows);
    }

    static std::string Quote(const std::string& text) { return Database::Quote(text); }

    std::unique_ptr<PresetBrowserController> mBrowser;
    // Borrowed from mBrowser, which owns the controller; a second CreatePlaylistController would
    // leave this pointer behind.
    PlaylistController* mPlaylists = nullptr;
};

// The steps run one after another on the same playlists, so each mExpected is the complete state
// after all steps so far, not the effect of one. After each step the model, rows, file and disk
// are compared, and at the end the playlist rows are deleted to show that the concert file alone
// brings the playlists back.
TEST_F(PlaylistOperations, ASequenceOfChangesKeepsDatabaseModelFileAndDiskInStep)
{
    // Returns a change bound to its arguments. They are copied into the inner function, because it
    // runs later, from the table, when this call's own parameters are gone.
    auto add = [](std::vector<std::string> names, int32_t playlist, int32_t position)
    {
        return [=](PlaylistController& p)
        {
            std::vector<PresetData> presets;
            for (const std::string& name : names)
                presets.push_back(MakePlaylistSource(name));
            p.AddPresetsToPlaylist(presets, playlist, position);
        };
    };
    auto create = [](std::string name, int32_t index, bool unique, bool accepted)
    {
        return [=](PlaylistController& p)
        { EXPECT_EQ(p.CreatePlaylist(name, index, unique), accepted) << name; };
    };
    struct Step
    {
        const char* mWhat;
        std::function<void(PlaylistController&)> mChange;
        std::vector<ExpectedPlaylist> mExpected;
    };
    const std::string awkward = kAwkwardName;
    // Names are compared without regard to case, so "live" clashes with "Live" and becomes "live
    // (1)". "Live (7)" first loses its number, then finds "Live" and "live (1)" taken and ends as
    // "Live (2)". A move takes the entry out before it counts the target: P1 from 0 to 2 in P1,
    // P4, P2, P3 leaves P4, P2, P3 and goes in front of P3.
    const Step steps[] = {
        {"the first playlist", create("Live", 0, false, true), {{"Live", {}}}},
        {"an index past the end appends", create(awkward, 5, false, true), {{"Live", {}}, {awkward, {}}}},
        {"a name taken but for case is refused",
         create("live", 0, false, false),
         {{"Live", {}}, {awkward, {}}}},
        {"made unique instead",
         create("live", 0, true, true),
         {{"live (1)", {}}, {"Live", {}}, {awkward, {}}}},
        {"a numbered name takes the next free number",
         create("Live (7)", -1, true, true),
         {{"live (1)", {}}, {"Live", {}}, {awkward, {}}, {"Live (2)", {}}}},
        {"the scratch folders' names are no playlists",
         [](PlaylistController& p)
         {
             // Each of these is refused and leaves the playlists as they were: the two scratch
             // names in both cases, a name with a separator, the parent folder, no name, a leading
             // blank, and the name of the concert file, which lies in the same folder.
             for (const char* name :
                  {"tmp", "TMP", "__TMP__", "__tmp__", "a/b", "..", "", " x", "plugin.concert.xml"})
                 EXPECT_FALSE(p.CreatePlaylist(name, 0, false)) << name;
         },
         {{"live (1)", {}}, {"Live", {}}, {awkward, {}}, {"Live (2)", {}}}},
        {"three presets appended",
         add({"P1", "P2", "P3"}, 1, -1),
         {{"live (1)", {}}, {"Live", {"P1", "P2", "P3"}}, {awkward, {}}, {"Live (2)", {}}}},
        {"one inserted at 1",
         add({"P4"}, 1, 1),
         {{"live (1)", {}}, {"Live", {"P1", "P4", "P2", "P3"}}, {awkward, {}}, {"Live (2)", {}}}},
        {"to the last playlist with -1",
         add({"Q & <q>"}, -1, 99),
         {{"live (1)", {}}, {"Live", {"P1", "P4", "P2", "P3"}}, {awkward, {}}, {"Live (2)", {"Q & <q>"}}}},
        {"moved within its playlist",
         [](PlaylistController& p) { p.MovePreset(1, 0, 1, 2); },
         {{"live (1)", {}}, {"Live", {"P4", "P2", "P1", "P3"}}, {awkward, {}}, {"Live (2)", {"Q & <q>"}}}},
        {"moved back to a negative index: the end",
         [](PlaylistController& p) { p.MovePreset(1, 0, 1, -1); },
         {{"live (1)", {}}, {"Live", {"P2", "P1", "P3", "P4"}}, {awkward, {}}, {"Live (2)", {"Q & <q>"}}}},
        {"moved into another playlist",
         [](PlaylistController& p) { p.MovePreset(1, 2, 2, 0); },
         {{"live (1)", {}}, {"Live", {"P2", "P1", "P4"}}, {awkward, {"P3"}}, {"Live (2)", {"Q & <q>"}}}},
        {"notes with line breaks and quotes",
         [](PlaylistController& p)
         {
             p.SetPlaylistNotes(2, kAwkwardNotes);
             p.SetPlaylistNotes(4, "no such playlist");
         },
         {{"live (1)", {}},
          {"Live", {"P2", "P1", "P4"}},
          {awkward, {"P3"}, kAwkwardNotes},
          {"Live (2)", {"Q & <q>"}}}},
        {"two deleted, in any order",
         [](PlaylistController& p)
         {
             // Both numbers are positions before the deletion. Removing index 0 moves the last
             // playlist from 3 to 2, so the deletion has to allow for the shift, or the wrong
             // playlist survives.
             std::vector<int32_t> doomed{0, 3};
             p.DeletePlaylists(doomed);
         },
         {{"Live", {"P2", "P1", "P4"}}, {awkward, {"P3"}, kAwkwardNotes}}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.mWhat);
        step.mChange(Playlists());
        ExpectEverywhere(step.mExpected);
    }
    EXPECT_FALSE(fs::exists(Folder() / "live (1)"));
    EXPECT_FALSE(fs::exists(Folder() / "Live (2)"));
    EXPECT_EQ(Shell("SELECT COUNT(*) FROM Preset_Id WHERE name = 'Q & <q>';"), "0")
        << "its preset row went too";

    // Read back from the file alone, the playlists come out the same.
    ASSERT_EQ(Shell("DELETE FROM Preset_Playlists; DELETE FROM Playlists;"), "");
    // The preset rows were left in place, so the file's entries meet presets the database still
    // knows.
    Playlists().InitFromFile();
    ExpectEverywhere({{"Live", {"P2", "P1", "P4"}}, {awkward, {"P3"}, kAwkwardNotes}});
}

// Starts at 127 entries, one below the limit, so that two more are refused as a whole, one more
// fits and the next does not. The limit holds for moves as well as additions, and a refused change
// leaves no file.
TEST_F(PlaylistOperations, APlaylistHoldsAtMostOneHundredAndTwentyEightEntries)
{
    ASSERT_TRUE(Playlists().CreatePlaylist("Full", 0, false));
    ASSERT_TRUE(Playlists().CreatePlaylist("Other", 1, false));
    std::vector<PresetData> many;
    for (int i = 0; i < 127; ++i)
        many.push_back(MakePlaylistSource("N" + std::to_string(i)));
    Playlists().AddPresetsToPlaylist(many, 0, -1);
    Playlists().AddPresetsToPlaylist({MakePlaylistSource("Other 1")}, 1, -1);
    struct Case
    {
        const char* mWhat;
        std::function<void(PlaylistController&)> mChange;
        size_t mFull;
        size_t mOther;
    };
    // The cases build on one another: Full goes 127, 128, 128, 128, 127. "Z" went in at position
    // 0, so the last case moves it to the front of Other, which then holds 2 entries.
    const Case cases[] = {
        {"two more are refused whole",
         [](PlaylistController& p) {
             p.AddPresetsToPlaylist({MakePlaylistSource("X"), MakePlaylistSource("Y")}, 0, 0);
         },
         127, 1},
        {"one more fills it",
         [](PlaylistController& p) { p.AddPresetsToPlaylist({MakePlaylistSource("Z")}, 0, 0); }, 128, 1},
        {"a full playlist takes no more",
         [](PlaylistController& p) { p.AddPresetsToPlaylist({MakePlaylistSource("W")}, 0, -1); }, 128, 1},
        {"nor a moved entry", [](PlaylistController& p) { p.MovePreset(1, 0, 0, 0); }, 128, 1},
        {"but gives one away", [](PlaylistController& p) { p.MovePreset(0, 0, 1, 0); }, 127, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        c.mChange(Playlists());
        ExpectDatabaseSound();
        ASSERT_EQ(Playlists().GetPlaylists().size(), 2u);
        EXPECT_EQ(Playlists().GetPlaylists()[0].mEntries.size(), c.mFull);
        EXPECT_EQ(Playlists().GetPlaylists()[1].mEntries.size(), c.mOther);
        EXPECT_EQ(Xpath("count(/rootnode/playlist[1]/preset)"), std::to_string(c.mFull));
    }
    EXPECT_EQ(Playlists().GetPlaylists()[1].mEntries[0].mName, "Z");
    size_t folders = 0;
    // Each entry has a folder of its own below the playlist, so 127 folders for 127 entries mean
    // that the copies of X, Y and W were not left and that Z took its folder along.
    for (const auto& item : fs::directory_iterator(Folder() / "Full"))
        folders += item.is_directory() ? 1 : 0;
    EXPECT_EQ(folders, 127u) << "no file of a refused preset is left";
}

// An addition that is refused is logged on "internal" in its own words and
// adds nothing; the cases run in turn on the same playlists.
TEST_F(PlaylistOperations, RefusedAdditionsAreLoggedInTheirOwnWordsAndAddNothing)
{
    // A path in the temporary root at which no file is made, for the case that drops an unreadable
    // file.
    const std::string gone = (mRoot.GetPath() / "gone").string();
    struct Case
    {
        const char* mWhat;
        std::function<void(PlaylistController&)> mChange;
        std::string mMessage;
        size_t mEntries;
    };
    // -1 stands for the last playlist. In the first case there is none, so the message names -1
    // itself; in the third it finds Full, where 127 + 2 = 129 would exceed 128. The second case
    // makes Full and fills it to 127, and the two after it rely on that.
    const Case cases[] = {
        {"the last playlist of none",
         [](PlaylistController& p) { p.AddPresetsToPlaylist({MakePlaylistSource("A")}, -1, 0); },
         "Could not find playlist with index -1 in database.", 0},
        {"a playlist past the last",
         [](PlaylistController& p)
         {
             ASSERT_TRUE(p.CreatePlaylist("Full", 0, false));
             std::vector<PresetData> many;
             for (int i = 0; i < 127; ++i)
                 many.push_back(MakePlaylistSource("N" + std::to_string(i)));
             p.AddPresetsToPlaylist(many, 0, -1);
             p.AddPresetsToPlaylist({MakePlaylistSource("B")}, 1, 0);
         },
         "Could not find playlist with index 1 in database.", 127},
        {"more than the playlist holds",
         [](PlaylistController& p) {
             p.AddPresetsToPlaylist({MakePlaylistSource("X"), MakePlaylistSource("Y")}, -1, 0);
         },
         "Presets could not be inserted into playlist Full because it would exceed the maximum number of "
         "presets inside a playlist",
         127},
        {"a dropped file that cannot be read",
         [&gone](PlaylistController& p) { p.DropInConcert({gone}, 0, 0); },
         "Preset " + gone + " could not be read", 127},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        // A capture of its own for every case, so a message from an earlier case cannot be taken
        // for this one's.
        Velkaro::Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\ninternal debug\n");
        c.mChange(Playlists());
        EXPECT_TRUE(log.Contains("internal", "error", c.mMessage))
            << ::testing::PrintToString(log.GetLines());
        const std::vector<PlaylistInfo>& model = Playlists().GetPlaylists();
        EXPECT_EQ(model.empty() ? 0u : model[0].mEntries.size(), c.mEntries);
        ExpectDatabaseSound();
    }
}

// Each case makes the database refuse one kind of statement and then asks for a change that needs
// it. What counts is that the change is undone as a whole: same playlists and entries, same number
// of preset rows, no file copied and left, none deleted.
TEST_F(PlaylistOperations, AFailingStatementOrAnUnwritableFolderChangesNothing)
{
    ASSERT_TRUE(Playlists().CreatePlaylist("One", 0, false));
    ASSERT_TRUE(Playlists().CreatePlaylist("Two", 1, false));
    Playlists().AddPresetsToPlaylist({MakePlaylistSource("A"), MakePlaylistSource("B")}, 0, -1);
    const std::vector<ExpectedPlaylist> before{{"One", {"A", "B"}}, {"Two", {}}};
    ExpectEverywhere(before);
    // Counted over all presets rather than by name, so a row left behind by a half-done addition
    // is noticed whatever it is called.
    const std::string rows = Shell("SELECT COUNT(*) FROM Preset_Id;");
    const std::string file = Playlists().GetPlaylists()[0].mEntries[0].mFilePath;
    struct Case
    {
        const char* mWhat;
        const char* mTrigger; // a statement the database then refuses
        std::function<void(PlaylistController&)> mChange;
    };
    // The triggers stop the changes at different stages. An addition at position 0 has to shift A
    // and B as well as insert its own entry, so refusing updates and refusing inserts break it at
    // different points; a deletion can fail at the playlist's row or at its presets' rows.
    const Case cases[] = {
        {"an entry that cannot be inserted", "BEFORE INSERT ON Preset_Playlists",
         [](PlaylistController& p) { p.AddPresetsToPlaylist({MakePlaylistSource("C")}, 0, 0); }},
        {"indices that cannot be shifted", "BEFORE UPDATE ON Preset_Playlists",
         [](PlaylistController& p) { p.AddPresetsToPlaylist({MakePlaylistSource("C")}, 0, 0); }},
        {"a playlist that cannot be inserted", "BEFORE INSERT ON Playlists",
         [](PlaylistController& p) { EXPECT_FALSE(p.CreatePlaylist("Three", 0, false)); }},
        {"playlists that cannot move down", "BEFORE UPDATE ON Playlists",
         [](PlaylistController& p) { EXPECT_FALSE(p.CreatePlaylist("Three", 0, false)); }},
        {"a playlist that cannot be deleted", "BEFORE DELETE ON Playlists",
         [](PlaylistController& p)
         {
             std::vector<int32_t> doomed{0};
             p.DeletePlaylists(doomed);
         }},
        {"a preset row that cannot be deleted", "BEFORE DELETE ON Preset_Id",
         [](PlaylistController& p)
         {
             std::vector<int32_t> doomed{0};
             p.DeletePlaylists(doomed);
         }},
        {"a path that cannot be rewritten", "BEFORE UPDATE ON Preset_Id",
         [](PlaylistController& p) { p.MovePreset(0, 0, 1, 0); }},
        {"an entry that cannot move", "BEFORE UPDATE ON Preset_Playlists",
         [](PlaylistController& p) { p.MovePreset(0, 0, 0, 1); }},
        {"notes that cannot be stored", "BEFORE UPDATE ON Playlists",
         [](PlaylistController& p) { p.SetPlaylistNotes(0, "x"); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        // RAISE(ABORT) makes the statement fail and undoes what that statement did, while a
        // transaction around it stays open for the caller to roll back. The fixed trigger name
        // works because each round drops it again.
        ASSERT_EQ(Shell(std::string("CREATE TRIGGER refuse ") + c.mTrigger +
                        " BEGIN SELECT RAISE(ABORT, 'refused'); END;"),
                  "");
        c.mChange(Playlists());
        ASSERT_EQ(Shell("DROP TRIGGER refuse;"), "");
        // Reads the model anew from the rows, so that the comparison below is with what the
        // database really kept.
        Playlists().LoadFromDatabase();
        ExpectEverywhere(before);
        EXPECT_EQ(Shell("SELECT COUNT(*) FROM Preset_Id;"), rows);
        EXPECT_TRUE(fs::is_regular_file(file));
        // A default-made directory_iterator is the end iterator, so the distance is the number of
        // items: the folders of A and B.
        EXPECT_EQ(std::distance(fs::directory_iterator(Folder() / "One"), fs::directory_iterator()), 2);
        EXPECT_TRUE(fs::is_empty(Folder() / "Two")) << "no copy is left behind";
    }

    // A playlist folder that is a file now: nothing can be written there.
    fs::remove_all(Folder() / "Two");
    // A plain file now stands where the playlist's folder should be, so copies for it cannot be
    // written; both an addition to Two and a move into it must fail and keep the rows and the
    // source file.
    std::ofstream(Folder() / "Two") << "in the way";
    Playlists().AddPresetsToPlaylist({MakePlaylistSource("C")}, 1, 0);
    Playlists().MovePreset(0, 0, 1, 0);
    EXPECT_EQ(Shell("SELECT COUNT(*) FROM Preset_Id;"), rows);
    ASSERT_EQ(Playlists().GetPlaylists().size(), 2u);
    EXPECT_TRUE(Playlists().GetPlaylists()[1].mEntries.empty());
    EXPECT_EQ(Playlists().GetPlaylists()[0].mEntries.size(), 2u);
    EXPECT_TRUE(fs::is_regular_file(file));
    // Nor can a playlist be made whose folder clashes but for case; a
    // folder of exactly its name is taken over.
    fs::create_directories(Folder() / "Stale");
    // On a file system that ignores case, "STALE" and "Stale" would be one folder, so the name is
    // refused although no playlist has it.
    EXPECT_FALSE(Playlists().CreatePlaylist("STALE", 2, false));
    EXPECT_EQ(Shell("SELECT COUNT(*) FROM Playlists;"), "2");
    EXPECT_TRUE(Playlists().CreatePlaylist("Stale", 2, false));
}

// A reload whose query fails (here: a table the query cannot find) keeps
// the playlists it had and leaves the concert file as it was, rather than
// writing it again from whatever half of the rows did come back.
TEST_F(PlaylistOperations, AReloadWhoseQueryFailsKeepsTheModelAndTheFile)
{
    ASSERT_TRUE(Playlists().CreatePlaylist("One", 0, false));
    ASSERT_TRUE(Playlists().CreatePlaylist("Two", 1, false));
    Playlists().AddPresetsToPlaylist({MakePlaylistSource("A"), MakePlaylistSource("B")}, 0, -1);
    Playlists().AddPresetsToPlaylist({MakePlaylistSource("C")}, 1, -1);
    const std::vector<ExpectedPlaylist> before{{"One", {"A", "B"}}, {"Two", {"C"}}};
    ExpectEverywhere(before);
    const auto readFile = [this]
    {
        std::ifstream in(ConcertFile());
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string file = readFile();
    struct Case
    {
        const char* mWhat;
        const char* mTable; // hidden from the reload's queries
    };
    // The second case is the harder one: the playlists can still be read and only their entries
    // fail, so a reload that stored results as they came would show two playlists without entries.
    const Case cases[] = {
        {"the playlists cannot be read", "Playlists"},
        {"the entries cannot be read", "Preset_Playlists"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        const std::string table = c.mTable;
        // A renamed table makes the reload's query fail while its rows stay whole, so renaming it
        // back restores the database for the checks and the next case.
        ASSERT_EQ(Shell("ALTER TABLE " + table + " RENAME TO Hidden;"), "");
        // An edit in the database that the failed reload must not half-show.
        ASSERT_EQ(Shell("UPDATE Preset_Id SET name = 'Changed' WHERE name = 'A';"), "");
        Playlists().LoadFromDatabase();
        // The table and the name are put back before anything is compared, and no reload follows,
        // so the "A" found below is the one the model kept from before.
        ASSERT_EQ(Shell("ALTER TABLE Hidden RENAME TO " + table + ";"), "");
        ASSERT_EQ(Shell("UPDATE Preset_Id SET name = 'A' WHERE name = 'Changed';"), "");
        const std::vector<PlaylistInfo>& model = Playlists().GetPlaylists();
        ASSERT_EQ(model.size(), 2u);
        ASSERT_EQ(model[0].mEntries.size(), 2u);
        EXPECT_EQ(model[0].mEntries[0].mName, "A");
        EXPECT_EQ(model[0].mEntries[1].mName, "B");
        ASSERT_EQ(model[1].mEntries.size(), 1u);
        EXPECT_EQ(model[1].mEntries[0].mName, "C");
        EXPECT_EQ(readFile(), file) << "the concert file is left alone";
    }
    // Once the database answers again the reload goes through.
    Playlists().LoadFromDatabase();
    ExpectEverywhere(before);
}

// A listener told which playlists a reload changed, or that it rebuilt them
// all.
class ChangeRecorder : public PlaylistController::IListener
{
public:
    void OnPlaylistsReloaded() override { mHeard.push_back("all"); }
    // Joins the indices into one string, "changed 0 3" for playlists 0 and 3. An empty list gives
    // the bare "changed", which is how a reload that found no difference is told from no call at
    // all.
    void OnPlaylistsChanged(const std::vector<int32_t>& changed) override
    {
        std::string text = "changed";
        for (const int32_t index : changed)
            text += " " + std::to_string(index);
        mHeard.push_back(text);
    }
    std::vector<std::string> mHeard;
};

// A reload that keeps the number of playlists names exactly the playlists
// whose name, notes or entries differ; one that changes their number
// rebuilds them all; and the failed reload tells nothing.
TEST_F(PlaylistOperations, AReloadNamesTheChangedPlaylistsWhileTheirNumberStays)
{
    for (const char* name : {"One", "Two", "Three", "Four"})
        ASSERT_TRUE(Playlists().CreatePlaylist(name, -1, false));
    Playlists().AddPresetsToPlaylist({MakePlaylistSource("A"), MakePlaylistSource("B")}, 0, -1);
    Playlists().AddPresetsToPlaylist({MakePlaylistSource("C")}, 2, -1);
    ChangeRecorder recorder;
    Playlists().AddListener(&recorder);
    struct Case
    {
        const char* mWhat;
        std::function<void(PlaylistController&)> mChange;
        std::vector<std::string> mHeard;
    };
    // Moving playlist 0 to 2 puts a different playlist at each of the positions 0, 1 and 2 and
    // leaves 3 alone, hence "changed 0 1 2". The creation at the end raises the number from 4 to 5
    // and is told as a whole.
    const Case cases[] = {
        {"a move within a playlist", [](PlaylistController& p) { p.MovePreset(0, 0, 0, 1); }, {"changed 0"}},
        {"a move into a playlist further on",
         [](PlaylistController& p) { p.MovePreset(0, 0, 3, 0); },
         {"changed 0 3"}},
        {"a renamed playlist",
         [](PlaylistController& p)
         {
             std::string message;
             EXPECT_TRUE(p.RenamePlaylist(1, "Second", message)) << message;
         },
         {"changed 1"}},
        {"an added preset",
         [](PlaylistController& p) { p.AddPresetsToPlaylist({MakePlaylistSource("D")}, 2, 0); },
         {"changed 2"}},
        {"notes", [](PlaylistController& p) { p.SetPlaylistNotes(3, "loud"); }, {"changed 3"}},
        {"a reload of nothing new", [](PlaylistController& p) { p.LoadFromDatabase(); }, {"changed"}},
        {"a moved playlist",
         [](PlaylistController& p) { EXPECT_TRUE(p.MovePlaylist(0, 2)); },
         {"changed 0 1 2"}},
        {"a new playlist",
         [](PlaylistController& p) { EXPECT_TRUE(p.CreatePlaylist("Five", 1, false)); },
         {"all"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        recorder.mHeard.clear();
        c.mChange(Playlists());
        EXPECT_EQ(recorder.mHeard, c.mHeard);
    }
    // With the entries' table out of reach the reload gives up, and the listener must not be
    // called, not even with an empty list of changes.
    ASSERT_EQ(Shell("ALTER TABLE Preset_Playlists RENAME TO Hidden;"), "");
    recorder.mHeard.clear();
    Playlists().LoadFromDatabase();
    ASSERT_EQ(Shell("ALTER TABLE Hidden RENAME TO Preset_Playlists;"), "");
    EXPECT_TRUE(recorder.mHeard.empty());
    // The recorder is a local and ends with this test body, while the controller lives until the
    // fixture is torn down, so it has to be taken off the list.
    Playlists().RemoveListener(&recorder);
}

// Deleting a playlist removes the folder named after it, so the name decides what is removed. Here
// the names stand for the playlist folder itself, its parent, a path that climbs out, and a
// symbolic link to a folder outside; the rows must go while what lies there stays.
TEST_F(PlaylistOperations, RemovalNeverReachesOutsideAPlaylistsOwnFolder)
{
    // Rows a broken or foreign database may hold: names that would make the
    // playlist folder itself, or its parent, the folder to remove.
    const fs::path outside = mRoot.GetPath() / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "keep") << "keep";
    fs::create_directory_symlink(outside, Folder() / "Linked");
    // Inserted past CreatePlaylist, which refuses names such as ".." and the empty one.
    ASSERT_EQ(Shell("INSERT INTO Playlists (name, idx, instrument_id) VALUES ('.', 0, 53), ('..', 1, 53), "
                    "('../../outside', 2, 53), ('', 3, 53), ('Linked', 4, 53);"),
              "");
    Playlists().LoadFromDatabase();
    ASSERT_TRUE(fs::is_regular_file(ConcertFile()));
    Playlists().DeleteAllPlaylists();
    EXPECT_TRUE(Playlists().GetPlaylists().empty());
    EXPECT_TRUE(fs::is_regular_file(ConcertFile())) << "the live file stays";
    EXPECT_TRUE(fs::is_regular_file(outside / "keep"));
    EXPECT_EQ(Shell("SELECT COUNT(*) FROM Playlists;"), "0");
}

// A selection is kept by the entry's file path and its row is worked out again after each change.
// With the header at row 0, A at 1 and B at 2, inserting C in front puts B at row 3, while its
// index within the playlist is 2. Moving B to another playlist gives it a new path, so the kept
// one no longer names an entry.
TEST_F(PlaylistOperations, TheSelectedEntryFollowsItsFileAndAVanishedOneLeavesNoneSelected)
{
    ASSERT_TRUE(Playlists().CreatePlaylist("Live", 0, false));
    Playlists().AddPresetsToPlaylist({MakePlaylistSource("A"), MakePlaylistSource("B")}, 0, -1);
    const std::string b = Playlists().GetPlaylists()[0].mEntries[1].mFilePath;
    ASSERT_TRUE(Playlists().SelectPresetByPath(b, true, true));
    EXPECT_EQ(Playlists().GetSelectedEntry(), 2);
    Playlists().AddPresetsToPlaylist({MakePlaylistSource("C")}, 0, 0);
    EXPECT_EQ(Playlists().GetCurrentPresetInfo().mFilePath, b) << "an insertion before it moves it down";
    EXPECT_EQ(Playlists().GetSelectedEntry(), 3);
    EXPECT_EQ(Playlists().GetCurrentPresetInfo().mIndex, 2) << "the entry's own index, not its row";
    ASSERT_TRUE(Playlists().CreatePlaylist("Other", 1, false));
    Playlists().MovePreset(0, 2, 1, 0);
    EXPECT_EQ(Playlists().GetSelectedEntry(), -1) << "its file moved: the old row would name another entry";
    EXPECT_EQ(Playlists().GetCurrentPresetInfo().mFilePath, "");
    EXPECT_FALSE(Playlists().SelectPresetByPath("", false, false));
    EXPECT_FALSE(Playlists().SelectPresetByPath(b, false, false)) << "that path is gone";
}

// An addition copies the preset instead of pointing at it. For the factory preset Grand the copy
// lands in a folder of ten hex digits as User/User/Grand: first the user branch, then the pack
// name User in place of Factory. Where it came from is kept in the copy's original pack and preset
// names.
TEST_F(PlaylistOperations, AnAddedPresetIsAPrivateUserCopyMarkedAsPlaylistPreset)
{
    ASSERT_TRUE(Playlists().CreatePlaylist("Live", 0, false));
    Playlists().AddPresetsToPlaylist({MakePlaylistSource("Grand", true)}, 0, 0);
    ASSERT_EQ(Playlists().GetPlaylists()[0].mEntries.size(), 1u);
    const fs::path file = Playlists().GetPlaylists()[0].mEntries[0].mFilePath;
    EXPECT_EQ(file.parent_path().filename(), "User") << "the pack Factory becomes User";
    EXPECT_EQ(file.parent_path().parent_path().filename(), "User");
    const std::string folder = file.parent_path().parent_path().parent_path().filename().string();
    EXPECT_EQ(folder.size(), 10u);
    EXPECT_EQ(folder.find_first_not_of("0123456789abcdef"), std::string::npos);
    PresetData copy;
    ASSERT_TRUE(IPresetManager::ReadPresetFile(file.string(), copy, false));
    EXPECT_FALSE(copy.mId.mIsFactory);
    EXPECT_EQ(copy.mId.mPlaylistPreset, 1);
    EXPECT_EQ(copy.mId.mOriginalPackName, "Factory");
    EXPECT_EQ(copy.mId.mOriginalPresetName, "Grand");
}

// Reads one hand-written concert file after another. What can be used is taken over, what cannot
// is dropped, and a dropped part is the reason for a backup: cases that lose nothing leave none.
// Since the takeover writes the file again, the backup is the place where the dropped parts
// survive, and it must equal the text written here.
TEST_F(PlaylistOperations, TheFileIsTakenOverAsFarAsItCanBeAndOtherwiseBackedUp)
{
    ASSERT_TRUE(Playlists().CreatePlaylist("Keep", 0, false));
    Playlists().AddPresetsToPlaylist({MakePlaylistSource("A"), MakePlaylistSource("B")}, 0, -1);
    const PlaylistInfo keep = Playlists().GetPlaylists()[0];
    // Gives the entry's path as the concert file spells it, relative to the folder of Keep.
    const auto relative = [&](size_t i)
    { return fs::path(keep.mEntries[i].mFilePath).lexically_relative(Folder() / "Keep").string(); };
    // A readable preset outside the playlists, so that the absolute path to it is refused for
    // being absolute and not for naming nothing.
    const std::string elsewhere = Write(false, "Mine", "Elsewhere").string();
    struct Case
    {
        const char* mWhat;
        std::string mPlaylists; // the children of rootnode
        std::vector<ExpectedPlaylist> mExpected;
        bool mBackup;
    };
    // The second case leaves A out and the third lists it again. By then A has no row, since a
    // playlist preset without an entry may not stay in the database, so it is found by its file,
    // which has to outlast being left out.
    const Case cases[] = {
        {"entries of known presets",
         "<playlist name=\"Keep\" notes=\"n\"><preset name=\"A\" path=\"" + relative(0) +
             "\"/><preset path=\"" + relative(1) + "\"/></playlist>",
         {{"Keep", {"A", "B"}, "n"}},
         false},
        {"names equal but for case: the second is dropped",
         "<playlist name=\"Keep\"><preset path=\"" + relative(1) + "\"/></playlist><playlist name=\"KEEP\"/>",
         {{"Keep", {"B"}}},
         true},
        {"paths that climb out or are absolute are dropped",
         "<playlist name=\"Keep\"><preset path=\"../../../outside/x\"/><preset path=\"" + relative(0) +
             "\"/><preset path=\"/etc/passwd\"/><preset path=\"" + relative(1) + "\"/></playlist>",
         {{"Keep", {"A", "B"}}},
         true},
        {"an absolute path is dropped though a preset lies there",
         "<playlist name=\"Keep\"><preset path=\"" + elsewhere + "\"/><preset path=\"" + relative(1) +
             "\"/></playlist>",
         {{"Keep", {"B"}}},
         true},
        {"a missing preset the database does not know is dropped",
         "<playlist name=\"Keep\"><preset path=\"0123456789/User/Mine/Nothing\"/><preset path=\"" +
             relative(1) + "\"/></playlist><other/>",
         {{"Keep", {"B"}}},
         true},
        {"an empty rootnode empties the playlists", "", {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        for (const auto& item : fs::directory_iterator(Folder()))
            if (item.path().filename().string().rfind("plugin.concert.xml.bck_", 0) == 0)
                fs::remove(item.path());
        const std::string text = "<?xml version=\"1.0\"?><rootnode>" + c.mPlaylists + "</rootnode>";
        std::ofstream(ConcertFile(), std::ios::trunc) << text;
        Playlists().InitFromFile();
        ExpectEverywhere(c.mExpected);
        std::vector<fs::path> backups;
        for (const auto& item : fs::directory_iterator(Folder()))
            if (item.path().filename().string().rfind("plugin.concert.xml.bck_", 0) == 0)
                backups.push_back(item.path());
        ASSERT_EQ(backups.size(), c.mBackup ? 1u : 0u);
        if (c.mBackup)
        {
            std::ifstream in(backups[0]);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
        }
    }
}

// Only presets the database does not know are looked for on disk: an entry
// whose row is still there comes back although its file is gone.
TEST_F(PlaylistOperations, AnEntryWhosePresetTheDatabaseKnowsIsKeptThoughItsFileIsGone)
{
    ASSERT_TRUE(Playlists().CreatePlaylist("Keep", 0, false));
    Playlists().AddPresetsToPlaylist({MakePlaylistSource("A"), MakePlaylistSource("B")}, 0, -1);
    const PlaylistInfo keep = Playlists().GetPlaylists()[0];
    ASSERT_EQ(keep.mEntries.size(), 2u);
    std::string entries;
    for (const PlaylistPresetEntry& entry : keep.mEntries)
        entries += "<preset path=\"" +
                   fs::path(entry.mFilePath).lexically_relative(Folder() / "Keep").string() + "\"/>";
    // A loses its file but keeps its row, so the entry must come back on the strength of the row.
    ASSERT_TRUE(fs::remove(keep.mEntries[0].mFilePath));
    std::ofstream(ConcertFile(), std::ios::trunc)
        << "<?xml version=\"1.0\"?><rootnode><playlist name=\"Keep\">" + entries + "</playlist></rootnode>";
    Playlists().InitFromFile();
    // ExpectEverywhere cannot be used here, as it demands a file for each entry; the names are
    // read in index order from the rows instead. The inner SELECT does the ordering, because
    // group_concat takes the rows as they reach it.
    EXPECT_EQ(
        Shell("SELECT group_concat(name, ',') FROM (SELECT pi.name AS name FROM Preset_Playlists pp JOIN "
              "Preset_Id pi ON pi.key_id = pp.preset_key ORDER BY pp.idx);"),
        "A,B");
    for (const auto& item : fs::directory_iterator(Folder()))
        EXPECT_NE(item.path().filename().string().rfind("plugin.concert.xml.bck_", 0), 0u) << item.path();
}

// A file that lists more entries than a playlist holds keeps the first ones
// and is backed up.
TEST_F(PlaylistOperations, AFileListingMoreEntriesThanAPlaylistHoldsKeepsTheFirst)
{
    ASSERT_TRUE(Playlists().CreatePlaylist("Keep", 0, false));
    std::vector<PresetData> many;
    std::vector<std::string> names;
    // Fills the playlist to its limit through the controller, so that the entries have real files
    // the concert file can name. With one entry listed again the file holds kMaxPresetsPerPlaylist
    // + 1, one more than fits.
    for (int i = 0; i < PlaylistController::kMaxPresetsPerPlaylist; ++i)
    {
        names.push_back("N" + std::to_string(i));
        many.push_back(MakePlaylistSource(names.back()));
    }
    Playlists().AddPresetsToPlaylist(many, 0, -1);
    const PlaylistInfo keep = Playlists().GetPlaylists()[0];
    ASSERT_EQ(keep.mEntries.size(), names.size());
    std::string entries;
    for (const PlaylistPresetEntry& entry : keep.mEntries)
        entries += "<preset path=\"" +
                   fs::path(entry.mFilePath).lexically_relative(Folder() / "Keep").string() + "\"/>";
    // One more: the first entry listed again.
    entries += "<preset path=\"" +
               fs::path(keep.mEntries[0].mFilePath).lexically_relative(Folder() / "Keep").string() + "\"/>";
    std::ofstream(ConcertFile(), std::ios::trunc)
        << "<?xml version=\"1.0\"?><rootnode><playlist name=\"Keep\">" + entries + "</playlist></rootnode>";
    Playlists().InitFromFile();
    ExpectEverywhere({{"Keep", names}});
    bool backedUp = false;
    for (const auto& item : fs::directory_iterator(Folder()))
        backedUp = backedUp || item.path().filename().string().rfind("plugin.concert.xml.bck_", 0) == 0;
    // A backup shows that the entry beyond the limit counts as a loss, although it only repeats
    // the first one.
    EXPECT_TRUE(backedUp);
}

// Unlike a file with some bad entries, a file that cannot be parsed at all changes nothing in the
// database. The three texts fail in different ways: an element left open, a playlist without the
// name it needs, and a document without a rootnode.
TEST_F(PlaylistOperations, AnUnparsableFileIsBackedUpAndTheDatabaseKept)
{
    ASSERT_TRUE(Playlists().CreatePlaylist("Keep", 0, false));
    const std::vector<std::string> broken = {"<rootnode><playlist name=\"x\">",
                                             "<rootnode><playlist/></rootnode>", "<nothing/>"};
    for (const std::string& text : broken)
    {
        SCOPED_TRACE(text);
        std::ofstream(ConcertFile(), std::ios::trunc) << text;
        Playlists().InitFromFile();
        EXPECT_EQ(Shell("SELECT name FROM Playlists;"), "Keep");
        // The backups of earlier rounds are still there, so the one of this round is recognised by
        // its content.
        bool found = false;
        for (const auto& item : fs::directory_iterator(Folder()))
            if (item.path().filename().string().rfind("plugin.concert.xml.bck_", 0) == 0)
            {
                std::ifstream in(item.path());
                found = found || std::string(std::istreambuf_iterator<char>(in), {}) == text;
            }
        EXPECT_TRUE(found) << "the unreadable file survives in a backup";
    }
    // Backups within one second keep distinct names.
    const std::string first = PlaylistController::BackupFile(ConcertFile().string());
    const std::string second = PlaylistController::BackupFile(ConcertFile().string());
    EXPECT_FALSE(first.empty());
    EXPECT_NE(first, second);
    EXPECT_TRUE(fs::exists(first) && fs::exists(second));
}

// Reading the playlist file logs its failures in their own words: on "gui",
// with the location and operation in front and the path right after the
// text.
TEST(PlaylistFileLog, ReadingFailuresAreLoggedInTheirOwnWords)
{
    Velkaro::Testing::TempRoot root("tavorin-concert-log");
    struct Case
    {
        const char* mWhat;
        // Absent: no file at all.
        const char* mContent;
        const char* mLevel;
        // What follows the location, with "@" for the path.
        const char* mText;
    };
    // A file that is not there is logged at "info", an unusable one at "error". The texts of the
    // two parse failures end in a colon and a blank; what the log says after that is not compared.
    const Case cases[] = {
        {"no file", nullptr, "info", " File not found : @"},
        {"an empty file", "", "error", " Error on opening playlist XML file : @"},
        {"no rootnode", "<nothing/>", "error", " Error on opening playlist XML file : @"},
        {"a playlist without its name", "<rootnode><playlist/></rootnode>", "error",
         "[XML] Error on parse playlist file @ : "},
        {"an entry without its path", "<rootnode><playlist name=\"p\"><preset/></playlist></rootnode>",
         "error", "[XML] Error on parse playlist file @ : "},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        // A new name for each case, so the case without a file does not find one left by another.
        const std::string path = root.File("concert" + std::to_string(++n) + ".xml");
        if (c.mContent != nullptr)
            std::ofstream(path) << c.mContent;
        std::string text = c.mText;
        // The path differs from run to run, so the table holds "@" in its place and the real path
        // is put in here.
        text.replace(text.find('@'), 1, path);
        Velkaro::Testing::LogCapture log(root.GetPath(), "LogInRelease 1\ngui debug\n");
        std::vector<PlaylistInfo> playlists;
        EXPECT_FALSE(PlaylistController::ParseFromFile(path, playlists));
        const std::string prefix = "PlaylistControllerFile:";
        const std::string operation = " [ ParseFromFile ] " + text;
        bool found = false;
        for (const std::string& line : log.GetLines())
        {
            const std::size_t at = line.find(prefix);
            // The operation must stand right after the digits of the source location. end is the
            // first character past the digits; it has to differ from digits, so that at least one
            // is there, and a line without the prefix carries npos through and is passed over.
            const std::size_t digits = at == std::string::npos ? at : at + prefix.size();
            const std::size_t end =
                digits == std::string::npos ? digits : line.find_first_not_of("0123456789", digits);
            found = found ||
                    (line.find(" | gui ") != std::string::npos &&
                     line.find(std::string(" | ") + c.mLevel + " ") != std::string::npos && end != digits &&
                     end != std::string::npos && line.compare(end, operation.size(), operation) == 0);
        }
        EXPECT_TRUE(found) << ::testing::PrintToString(log.GetLines());
    }
}

// The reader takes playlists and entries by their exact element and
// attribute names, numbers them by their place among their own kind, and
// names an entry without a name after the last component of its path.
TEST(PlaylistFileReading, ElementsAreTakenByExactNameAndNumberedInDocumentOrder)
{
    Velkaro::Testing::TempRoot root("tavorin-concert-read");
    const auto entry = [](int32_t index, const std::string& name, const std::string& path) {
        return PlaylistPresetEntry{index, name, path};
    };
    // Builds the expected record with mFilePaths filled from the entries in the same order, so
    // that a comparison of whole records can include that list.
    const auto playlist = [](int32_t index, const std::string& name, const std::string& notes,
                             std::vector<PlaylistPresetEntry> entries)
    {
        PlaylistInfo info{index, name, notes, {}, std::move(entries)};
        for (const PlaylistPresetEntry& e : info.mEntries)
            info.mFilePaths.push_back(e.mFilePath);
        return info;
    };
    struct Case
    {
        const char* mWhat;
        std::string mText;
        std::vector<PlaylistInfo> mExpected;
    };
    // In the fourth case "item" and "list" are passed over without using up a number, so "p/q" is
    // entry 0 and B is playlist 1. In the last one "Playlist", "Preset", "Notes" and "Name" are
    // unknown names: the notes stay empty and the entry is named "q" after its path.
    const Case cases[] = {
        {"a rootnode without playlists", "<rootnode/>", {}},
        {"no notes and no entries",
         "<rootnode><playlist name=\"Empty\"/></rootnode>",
         {playlist(0, "Empty", "", {})}},
        {"an entry without a name is named after its path's last component",
         "<rootnode><playlist name=\"P\" notes=\"n\"><preset path=\"ab12cd34ef/User/Pack/Bright Pad\"/>"
         "<preset path=\"Single\"/><preset name=\"Own\" path=\"a/b\"/></playlist></rootnode>",
         {playlist(0, "P", "n",
                   {entry(0, "Bright Pad", "ab12cd34ef/User/Pack/Bright Pad"), entry(1, "Single", "Single"),
                    entry(2, "Own", "a/b")})}},
        {"other elements are passed over and not counted",
         "<rootnode><other/><playlist name=\"A\"><item path=\"x/y\"/><preset path=\"p/q\"/></playlist>"
         "<list name=\"L\"/><playlist name=\"B\"><preset path=\"r/s\"/></playlist></rootnode>",
         {playlist(0, "A", "", {entry(0, "q", "p/q")}), playlist(1, "B", "", {entry(0, "s", "r/s")})}},
        {"names differing in case are not recognised",
         "<rootnode><Playlist name=\"Upper\"/><playlist name=\"A\" Notes=\"x\"><Preset path=\"u/v\"/>"
         "<preset Name=\"N\" path=\"p/q\"/></playlist></rootnode>",
         {playlist(0, "A", "", {entry(0, "q", "p/q")})}},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        const std::string path = root.File("concert" + std::to_string(++n) + ".xml");
        std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" << c.mText;
        // The list is not empty beforehand: a reader that only appended would leave the stale
        // playlist in front.
        std::vector<PlaylistInfo> playlists{playlist(7, "stale", "", {})};
        EXPECT_TRUE(PlaylistController::ParseFromFile(path, playlists));
        EXPECT_EQ(playlists, c.mExpected);
    }
}

// The writer refuses to replace a file it has never read with nothing, and
// writes each entry's path relative to its playlist's folder: the last four
// components of a stored full path, a relative one as it is. An entry
// without a name or a file is left out.
TEST_F(PlaylistOperations, TheWriterKeepsAnUnreadFileAndWritesEntriesRelativeToTheirPlaylist)
{
    ASSERT_TRUE(Playlists().CreatePlaylist("P", 0, false));
    Playlists().AddPresetsToPlaylist(
        {MakePlaylistSource("A"), MakePlaylistSource("B"), MakePlaylistSource("C"), MakePlaylistSource("D")},
        0, -1);
    const std::vector<PlaylistPresetEntry> entries = Playlists().GetPlaylists()[0].mEntries;
    ASSERT_EQ(entries.size(), 4u);
    // B loses its name, D its path, and C gets a relative path of six components. On the reload
    // the file is written again with A and C alone: A by the last four components of its full
    // path, C whole, because only full paths are shortened.
    Shell("UPDATE Preset_Id SET name = '' WHERE name = 'B'; UPDATE Preset_Id SET file_path = "
          "'q/r/s/t/u/C' WHERE name = 'C'; UPDATE Preset_Id SET file_path = '' WHERE name = 'D';");
    Playlists().LoadFromDatabase();
    EXPECT_EQ(Xpath("count(/rootnode/playlist/preset)"), "2");
    EXPECT_EQ(Xpath("string(/rootnode/playlist/preset[1]/@path)"),
              fs::path(entries[0].mFilePath).lexically_relative(Folder() / "P").string());
    EXPECT_EQ(Xpath("string(/rootnode/playlist/preset[2]/@name)"), "C");
    EXPECT_EQ(Xpath("string(/rootnode/playlist/preset[2]/@path)"), "q/r/s/t/u/C");

    const std::string kept = ReadBytes(ConcertFile());
    Velkaro::Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\ngui debug\n");
    // Three further controllers share the folder and the instrument, each with one thing in the
    // way: this one has not read its file, the next has no file path, and the last is given a
    // folder for a file. SaveToFile must answer false for each and leave the disk as it was.
    PlaylistController unread(&mManager, mBrowser.get(), Folder().string(), ConcertFile().string(), "53");
    EXPECT_FALSE(unread.SaveToFile());
    EXPECT_EQ(ReadBytes(ConcertFile()), kept);
    PlaylistController nowhere(&mManager, mBrowser.get(), Folder().string(), "", "53");
    nowhere.InitFromFile();
    EXPECT_FALSE(nowhere.SaveToFile());
    EXPECT_EQ(ReadBytes(ConcertFile()), kept);
    // A path that cannot be written (a folder stands there) is refused and
    // left as it is.
    const fs::path folder = Folder() / "P";
    PlaylistController blocked(&mManager, mBrowser.get(), Folder().string(), folder.string(), "53");
    blocked.InitFromFile();
    EXPECT_FALSE(blocked.SaveToFile());
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_regular_file(entries[0].mFilePath));
    // Looks for the text on "gui" at level "error" and right after the operation, with the blanks
    // that stand there, so a message logged by another operation does not count.
    const auto logged = [&](const std::string& text)
    {
        for (const std::string& line : log.GetLines())
            if (line.find(" | gui ") != std::string::npos && line.find(" | error ") != std::string::npos &&
                line.find(" [ SaveToFile ]  " + text) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(logged("Cannot save playlist to file because playlist have not been initialized from file."))
        << ::testing::PrintToString(log.GetLines());
    EXPECT_TRUE(logged("Cannot save playlist to file because mPlaylistXmlFilePath is empty"));
    EXPECT_TRUE(logged("Failed to save playlist on file " + folder.string()));

    // Read once, no playlists leave a file of an empty rootnode.
    Playlists().DeleteAllPlaylists();
    // Now that the file has been read, an empty list of playlists may be written; the refusal
    // above is about not knowing the file, not about having nothing to write.
    EXPECT_EQ(Xpath("count(/rootnode/*)"), "0");
    EXPECT_EQ(RunCommand("xmllint --noout " + ShellQuote(ConcertFile().string()) + " 2>&1"), "");
}

// A backup lies beside its file under the file's name, ".bck_" and the
// local time to the second; a failed copy is logged with both paths.
TEST_F(PlaylistOperations, ABackupIsNamedAfterItsFileAndTheTimeAndAFailedOneIsLogged)
{
    const std::string path = ConcertFile().string();
    const std::string backup = PlaylistController::BackupFile(path);
    // The inner regex_replace puts a backslash before each character of the path that has a
    // meaning in a pattern, so the dot in "a.b" matches a dot alone. After the path comes the
    // time: year, month and day, then hours, an "h", minutes and seconds.
    EXPECT_TRUE(std::regex_match(
        backup, std::regex(std::regex_replace(path, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                           R"(\.bck_20\d\d_(0[1-9]|1[0-2])_[0-3]\d-[0-2]\dh[0-5]\d_[0-6]\d)")))
        << backup;
    EXPECT_EQ(ReadBytes(backup), ReadBytes(path));

    Velkaro::Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\ngui debug\n");
    const std::string missing = (Folder() / "missing.xml").string();
    // The source does not exist, so the copy fails; the answer is an empty name, and the log line
    // is checked up to ".bck_" because the time after it is not known here.
    EXPECT_EQ(PlaylistController::BackupFile(missing), "");
    bool found = false;
    for (const std::string& line : log.GetLines())
        found = found ||
                (line.find(" | gui ") != std::string::npos && line.find(" | error ") != std::string::npos &&
                 line.find(" [ BackupFile ] [XML] Error on backup playlist file " + missing + " to " +
                           missing + ".bck_") != std::string::npos);
    EXPECT_TRUE(found) << ::testing::PrintToString(log.GetLines());
}

// Single-playlist mode takes effect when the file is read, so it is set first and InitFromFile
// does the merging. The entries are appended in file order, a1, a2, then b1; C has none and simply
// goes. The folders of the merged playlists are removed.
TEST_F(PlaylistOperations, InSinglePlaylistModeTheFilesPlaylistsMergeIntoTheFirst)
{
    for (const char* name : {"A", "B", "C"})
        ASSERT_TRUE(Playlists().CreatePlaylist(name, -1, false));
    Playlists().AddPresetsToPlaylist({MakePlaylistSource("a1"), MakePlaylistSource("a2")}, 0, -1);
    Playlists().AddPresetsToPlaylist({MakePlaylistSource("b1")}, 1, -1);
    Playlists().SetSinglePlaylistMode(true);
    Playlists().InitFromFile();
    ExpectEverywhere({{"A", {"a1", "a2", "b1"}}});
    EXPECT_FALSE(fs::exists(Folder() / "B"));
    EXPECT_FALSE(fs::exists(Folder() / "C"));
}

// Merging must not lose a preset: with the first playlist at its limit of 128 the entry of B has
// nowhere to go, so B is kept with it although the mode asks for one playlist.
TEST_F(PlaylistOperations, InSinglePlaylistModeAPlaylistWhoseEntriesCannotMoveIsKept)
{
    ASSERT_TRUE(Playlists().CreatePlaylist("A", -1, false));
    ASSERT_TRUE(Playlists().CreatePlaylist("B", -1, false));
    std::vector<PresetData> full;
    for (int i = 0; i < 128; ++i)
        full.push_back(MakePlaylistSource("a" + std::to_string(i)));
    Playlists().AddPresetsToPlaylist(full, 0, -1);
    Playlists().AddPresetsToPlaylist({MakePlaylistSource("b1")}, 1, -1);
    ASSERT_EQ(Playlists().GetPlaylists()[0].mEntries.size(), 128u);
    Playlists().SetSinglePlaylistMode(true);
    Playlists().InitFromFile();
    // The first playlist is full: "b1" cannot join it, so "B" stays with it.
    ASSERT_EQ(Playlists().GetPlaylists().size(), 2u);
    EXPECT_EQ(Playlists().GetPlaylists()[1].mName, "B");
    ASSERT_EQ(Playlists().GetPlaylists()[1].mEntries.size(), 1u);
    EXPECT_TRUE(fs::exists(Playlists().GetPlaylists()[1].mEntries[0].mFilePath));
}

// CleanMissingPresets empties the playlists and their entries and deletes the rows of the playlist
// presets that the given list does not name. Here the list names A alone, so B's row goes; the
// second part gives an empty list, and C's row goes too.
TEST_F(PlaylistOperations, CleaningKeepsOnlyThePresetRowsStillListed)
{
    ASSERT_TRUE(Playlists().CreatePlaylist("Live", 0, false));
    Playlists().AddPresetsToPlaylist({MakePlaylistSource("A"), MakePlaylistSource("B")}, 0, -1);
    PlaylistInfo keep = Playlists().GetPlaylists()[0];
    // The entry's path is cut down to the relative form a concert file holds, which the call has
    // to match with the full path of the row.
    keep.mEntries[0].mFilePath =
        fs::path(keep.mEntries[0].mFilePath).lexically_relative(Folder() / "Live").string();
    keep.mEntries.resize(1);
    ASSERT_TRUE(Playlists().CleanMissingPresets({keep}));
    EXPECT_TRUE(Playlists().GetPlaylists().empty());
    // sqlite3 prints the three answers one below the other: no playlists, no entries, and A as the
    // single preset row.
    EXPECT_EQ(Shell("SELECT COUNT(*) FROM Playlists; SELECT COUNT(*) FROM Preset_Playlists; SELECT name FROM "
                    "Preset_Id;"),
              "0\n0\nA");
    ASSERT_TRUE(Playlists().CreatePlaylist("Live", 0, false));
    Playlists().AddPresetsToPlaylist({MakePlaylistSource("C")}, 0, -1);
    ASSERT_TRUE(Playlists().CleanMissingPresets({}));
    EXPECT_EQ(Shell("SELECT COUNT(*) FROM Preset_Id WHERE name = 'C'; SELECT COUNT(*) FROM Playlists;"),
              "0\n0");
}

// Two names of ten hex digits are equal by chance once in 16 to the power of 10 draws, so the
// inequality check is as good as certain. Characters other than the percent sign keep their place,
// and a name without one comes back unchanged.
TEST(PlaylistUtilities, UniqueNamesReplaceEveryPercentByAHexDigit)
{
    const std::string a = PlaylistController::MakeUniqueName("%%%%%%%%%%");
    const std::string b = PlaylistController::MakeUniqueName("%%%%%%%%%%");
    EXPECT_EQ(a.size(), 10u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(a, b);
    const std::string c = PlaylistController::MakeUniqueName("a%b");
    EXPECT_EQ(c.front(), 'a');
    EXPECT_EQ(c.back(), 'b');
    EXPECT_EQ(PlaylistController::MakeUniqueName("plain"), "plain");
    // Every digit is drawn: over a thousand draws one that never comes up
    // would be missing far beyond chance.
    std::set<char> drawn;
    for (int i = 0; i < 100; ++i)
        for (const char digit : PlaylistController::MakeUniqueName("%%%%%%%%%%"))
            drawn.insert(digit);
    EXPECT_EQ(std::string(drawn.begin(), drawn.end()), "0123456789abcdef");
    EXPECT_EQ(PlaylistController::AppendSeparator(""), "/");
    EXPECT_EQ(PlaylistController::AppendSeparator("a/"), "a//");
}

} // namespace

namespace
{

// A unique name drops only a number in brackets after a blank; any other
// bracket stays part of the name.
TEST_F(PlaylistOperations, AUniqueNameDropsOnlyABracketedNumberAfterABlank)
{
    // The order of the cases matters. "Live (2)" loses its number and is free as "Live"; the same
    // request at the end meets that "Live" and becomes "Live (1)". "Live (a)", "Live(2)" and "Live
    // ()" do not end in a blank and a bracketed number and are kept whole.
    const struct
    {
        const char* requested;
        const char* made;
    } cases[] = {
        {"Live (2)", "Live"},   {"Live (a)", "Live (a)"}, {"Live(2)", "Live(2)"},
        {"Live ()", "Live ()"}, {"Li (12)", "Li"},        {"Live (2)", "Live (1)"},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(Playlists().CreatePlaylist(c.requested, -1, true)) << c.requested;
        EXPECT_EQ(Playlists().GetPlaylists().back().mName, c.made) << c.requested;
    }
    ExpectDatabaseSound();
}

// The suffix " (1)" takes 4 of the 255 bytes, leaving 251. That is 83 whole characters of 3 bytes,
// 249 in all, and 2 bytes of the next one, which must be dropped: the name comes to 253 bytes at
// most.
TEST_F(PlaylistOperations, ANameMadeUniqueIsCutOnAWholeCharacter)
{
    // 85 three-byte characters: 255 bytes, the longest name there is.
    std::string longest;
    for (int i = 0; i < 85; ++i)
        longest += "\xE2\x82\xAC";
    ASSERT_TRUE(Playlists().CreatePlaylist(longest, 0, false));
    ASSERT_TRUE(Playlists().CreatePlaylist(longest, 1, true));
    const std::string made = Playlists().GetPlaylists()[1].mName;
    EXPECT_LE(made.size(), 255u);
    EXPECT_EQ(made.substr(made.size() - 4), " (1)");
    const std::string kept = made.substr(0, made.size() - 4);
    EXPECT_EQ(kept.size() % 3, 0u) << "no character split";
    EXPECT_EQ(kept, longest.substr(0, kept.size()));
    EXPECT_TRUE(fs::is_directory(Folder() / made));
    ExpectDatabaseSound();
}

// Names the samples a preset uses and places imported ones in its folder.
class SamplesManager : public IPresetManager
{
public:
    // Offers each listed sample with its place in the bundle, "Samples/kick.wav" for a kick.wav
    // anywhere on disk. Whether the file exists is not looked at here, so a test can name a
    // missing one.
    void AddFilesToExport(PresetData&, std::vector<FileToExport>& files, bool) override
    {
        for (const fs::path& sample : mSamples)
            files.push_back({sample.string(), mBundleFolder + sample.filename().string(), ""});
    }
    // Turns each path from the bundle into one below the import folder, "Samples/kick.wav" into
    // mImportFolder + "/Samples/kick.wav", in the list itself, where the caller finds the places
    // to write to. The first one is also stored in the preset, so a test can tell that the preset
    // was written again with its new path.
    void PrepareImportedFiles(PresetData& preset, std::vector<FileToImport>& files, bool) override
    {
        for (FileToImport& file : files)
            if (!mKeepBundlePaths)
                file.mFilePath = mImportFolder + "/" + file.mFilePath;
        preset.mStringValues["Sample"] = files.empty() ? "" : files[0].mFilePath;
    }
    std::string GetImportedFilesFolder() const override { return mImportFolder; }

    std::vector<fs::path> mSamples;
    std::string mImportFolder;
    // Put in front of the file name as it is, so it ends in a slash; cleared, it lets a sample
    // travel without a folder.
    std::string mBundleFolder = "Samples/";
    // Imported files are placed where the bundle names them.
    bool mKeepBundlePaths = false;
};

// Works on two places: mFolder, a bundle as it looks unpacked, and the browser's own playlist
// folder, reached through Folder(). The bundle lists one preset that is there and one, "Gone",
// whose file does not exist, so a preparation of it also has to get past an unreadable entry.
class PlaylistBundles : public Velkaro::Testing::PresetDatabaseTree
{
public:
    void SetUp() override
    {
        PresetDatabaseTree::SetUp();
        mSamplesManager.mPresetsRootFolder = mPresets.string();
        mBrowser = std::make_unique<PresetBrowserController>(DatabasePath(), &mSamplesManager,
                                                             std::vector<std::string>{"Tavorin"});
        mBrowser->CreatePlaylistController();
        // A folder as a bundle holds it: the concert file and one preset.
        fs::create_directories(mFolder / "Live" / "0123456789" / "User" / "Mine");
        PresetData preset = MakePlaylistSource("Pad");
        ASSERT_TRUE(IPresetManager::WritePresetFile(PresetPath(), preset));
        WriteConcert(
            "<playlist name=\"Live\" notes=\"\"><preset name=\"Pad\" path=\"0123456789/User/Mine/Pad\"/>"
            "<preset name=\"Gone\" path=\"9999999999/User/Mine/Gone\"/></playlist>");
    }
    void WriteConcert(const std::string& playlists)
    {
        std::ofstream(mFolder / "plugin.concert.xml", std::ios::trunc)
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?><rootnode>" << playlists << "</rootnode>";
    }
    std::string Concert() const
    {
        std::ifstream in(mFolder / "plugin.concert.xml");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string PresetPath() const
    {
        return (mFolder / "Live" / "0123456789" / "User" / "Mine" / "Pad").string();
    }
    fs::path Folder(const std::string& playlist) const
    {
        return fs::path(mBrowser->GetPlaylistController().GetPlaylistFolder()) / playlist;
    }

    // Declared before mBrowser, which is given its address, and so destroyed after it.
    SamplesManager mSamplesManager;
    std::unique_ptr<PresetBrowserController> mBrowser;
    fs::path mFolder = mRoot.GetPath() / "bundle";
};

// Follows a sample from export to import. Export packs it into an archive beside the preset and
// marks the entry with samples="1"; import places it in this user's folder, writes the new path
// into the preset and takes archive and mark away again.
TEST_F(PlaylistBundles, SamplesTravelBesideTheirPresetAndComeBackIntoTheUsersFolder)
{
    PlaylistController& playlists = mBrowser->GetPlaylistController();
    const std::string untouched = Concert();
    playlists.PrepareForExport(mFolder.string());
    EXPECT_EQ(Concert(), untouched) << "no samples, nothing changes";

    const fs::path samples = mRoot.GetPath() / "samples";
    fs::create_directories(samples);
    // The length is given because the text has a zero byte in the middle, at which a plain C
    // string would end: 4 + 1 + 4 = 9 bytes.
    std::ofstream(samples / "kick.wav", std::ios::binary) << std::string("RIFF\0data", 9);
    // The second sample does not exist; it may not keep the first from being packed.
    mSamplesManager.mSamples = {samples / "kick.wav", samples / "missing.wav"};
    // Prepared twice in a row to show that a second run neither adds a second mark nor stumbles
    // over the archive of the first.
    playlists.PrepareForExport(mFolder.string());
    playlists.PrepareForExport(mFolder.string());
    EXPECT_TRUE(fs::is_regular_file(PresetPath() + ".SampleExport"));
    EXPECT_EQ(RunCommand("xmllint --xpath 'count(//preset[@samples=\"1\"])' " +
                         ShellQuote((mFolder / "plugin.concert.xml").string())),
              "1")
        << "one marker, on the preset that has samples, however often it is prepared";
    EXPECT_EQ(
        RunCommand("xmllint --noout " + ShellQuote((mFolder / "plugin.concert.xml").string()) + " 2>&1"), "");

    // Unpacked elsewhere: the samples go to this user's folder.
    fs::remove_all(samples);
    mSamplesManager.mSamples.clear();
    // The import asks the manager for the folder, so it is set in between: the samples' old folder
    // is gone by now and the placed file can only come from the archive.
    mSamplesManager.mImportFolder = (mRoot.GetPath() / "imported").string();
    playlists.PrepareForImport(mFolder.string());
    const fs::path placed = mRoot.GetPath() / "imported" / "Samples" / "kick.wav";
    ASSERT_TRUE(fs::is_regular_file(placed));
    std::ifstream in(placed, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string("RIFF\0data", 9));
    EXPECT_FALSE(fs::exists(PresetPath() + ".SampleExport"));
    EXPECT_EQ(Concert().find("samples"), std::string::npos);
    PresetData repaired;
    ASSERT_TRUE(IPresetManager::ReadPresetFile(PresetPath(), repaired, false));
    EXPECT_EQ(repaired.mStringValues["Sample"], placed.string());
}

// The three entries lead to the same preset outside the bundle by different ways: climbing up from
// Live, by a full path, and through a playlist named "..", from whose folder the path goes
// straight down. An archive lies ready beside that preset, and the import must neither remove it
// nor rewrite the preset.
TEST_F(PlaylistBundles, AnImportedFolderCannotLeadOutOfItself)
{
    PlaylistController& playlists = mBrowser->GetPlaylistController();
    const fs::path victim = mRoot.GetPath() / "victim";
    fs::create_directories(victim / "x" / "User" / "Mine");
    PresetData preset = MakePlaylistSource("Pad");
    ASSERT_TRUE(IPresetManager::WritePresetFile((victim / "x" / "User" / "Mine" / "Pad").string(), preset));
    std::ofstream(victim / "x" / "User" / "Mine" / "Pad.SampleExport") << "not an archive";
    // Together with the archive that is still there afterwards, the unchanged write time shows
    // that the preset was not saved again.
    const auto before = fs::last_write_time(victim / "x" / "User" / "Mine" / "Pad");
    mSamplesManager.mImportFolder = (mRoot.GetPath() / "imported").string();
    WriteConcert(
        "<playlist name=\"Live\"><preset samples=\"1\" path=\"../../victim/x/User/Mine/Pad\"/>"
        "<preset samples=\"1\" path=\"" +
        (victim / "x" / "User" / "Mine" / "Pad").string() +
        "\"/></playlist><playlist name=\"..\"><preset samples=\"1\" path=\"victim/x/User/Mine/Pad\"/>"
        "</playlist>");
    const std::string text = Concert();
    playlists.PrepareForImport(mFolder.string());
    EXPECT_EQ(Concert(), text);
    EXPECT_TRUE(fs::exists(victim / "x" / "User" / "Mine" / "Pad.SampleExport"));
    EXPECT_EQ(fs::last_write_time(victim / "x" / "User" / "Mine" / "Pad"), before);
    EXPECT_FALSE(fs::exists(mRoot.GetPath() / "imported"));
}

// An entry whose path (or whose playlist's name) leads out of the folder
// being prepared, in either direction: the preparation names that path in
// its log line and reads and writes nothing outside the folder.
TEST_F(PlaylistBundles, AnEntryLeadingOutOfThePreparedFolderIsNamedAndLeftAlone)
{
    PlaylistController& playlists = mBrowser->GetPlaylistController();
    const fs::path victim = mRoot.GetPath() / "victim" / "x" / "User" / "Mine" / "Pad";
    fs::create_directories(victim.parent_path());
    PresetData preset = MakePlaylistSource("Pad");
    ASSERT_TRUE(IPresetManager::WritePresetFile(victim.string(), preset));
    const std::string original = ReadBytes(victim);
    const fs::path samples = mRoot.GetPath() / "samples";
    fs::create_directories(samples);
    std::ofstream(samples / "kick.wav", std::ios::binary) << std::string("RIFF\0data", 9);
    const struct
    {
        const char* mLabel;
        bool mExport;
    } cases[] = {{"export", true}, {"import", false}};
    const std::vector<std::string> outside = {"../../victim/x/User/Mine/Pad", victim.string()};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mLabel);
        // An import finds the carried files beside the preset: they stay
        // there, and an export writes none beside it.
        fs::remove(victim.string() + ".SampleExport");
        if (!c.mExport)
            std::ofstream(victim.string() + ".SampleExport") << "not an archive";
        std::string entries;
        for (const std::string& path : outside)
            entries += "<preset samples=\"1\" path=\"" + path + "\"/>";
        // The playlist named ".." turns a path that does not climb into one that leaves the
        // folder, so the playlist's name has to be judged together with the entry's path.
        WriteConcert("<playlist name=\"Live\">" + entries +
                     "</playlist><playlist name=\"..\"><preset samples=\"1\" "
                     "path=\"victim/x/User/Mine/Pad\"/></playlist>");
        const std::string text = Concert();
        mSamplesManager.mSamples = {samples / "kick.wav"};
        mSamplesManager.mImportFolder = (mRoot.GetPath() / "imported").string();
        Velkaro::Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\npreset info\ninternal info\n");
        if (c.mExport)
            playlists.PrepareForExport(mFolder.string());
        else
            playlists.PrepareForImport(mFolder.string());
        for (const std::string& path : outside)
            EXPECT_TRUE(
                log.Contains("preset", "error", "Preset " + path + " lies outside " + mFolder.string()))
                << path;
        EXPECT_TRUE(log.Contains("preset", "error",
                                 "Preset victim/x/User/Mine/Pad lies outside " + mFolder.string()));
        // Two blanks: the text an entry would get if its path had been emptied on refusal and the
        // reading then tried all the same.
        EXPECT_FALSE(log.Contains("internal", "error", "Preset  could not"))
            << "a refused entry is named by its path";
        EXPECT_EQ(Concert(), text);
        EXPECT_EQ(ReadBytes(victim), original);
        // True for an import, whose archive must still be there, and false for an export, which
        // may not have made one.
        EXPECT_EQ(fs::exists(victim.string() + ".SampleExport"), !c.mExport);
        EXPECT_FALSE(fs::exists(mRoot.GetPath() / "imported"));
    }
}

// The preparations' failures in their own words. Lines on "gui" and
// "preset" start with the location and the operation; those on "internal"
// are the message alone.
TEST_F(PlaylistBundles, PreparationFailuresAreLoggedInTheirOwnWords)
{
    PlaylistController& playlists = mBrowser->GetPlaylistController();
    const fs::path samples = mRoot.GetPath() / "samples";
    fs::create_directories(samples);
    std::ofstream(samples / "kick.wav", std::ios::binary) << "RIFF";
    const std::string concert = (mFolder / "plugin.concert.xml").string();
    const std::string gone = (mFolder / "Live" / "9999999999" / "User" / "Mine" / "Gone").string();
    const std::string blocked = (mRoot.GetPath() / "blocked").string();
    const std::string plain =
        "<playlist name=\"Live\" notes=\"\"><preset name=\"Pad\" path=\"0123456789/User/Mine/Pad\"/>"
        "<preset name=\"Gone\" path=\"9999999999/User/Mine/Gone\"/></playlist>";
    // Gives an import case something to unpack: exports with the kick sample, which leaves an
    // archive and a marked entry, then empties the sample list.
    const auto exportKick = [&]
    {
        mSamplesManager.mSamples = {samples / "kick.wav"};
        playlists.PrepareForExport(mFolder.string());
        mSamplesManager.mSamples.clear();
    };
    struct Case
    {
        const char* mWhat;
        bool mExport;
        std::function<void()> mArrange;
        const char* mChannel;
        // Empty for a line without the location in front.
        const char* mOperation;
        std::string mMessage;
        // The message goes on (an exception's text) after what is given.
        bool mContinues;
    };
    const Case cases[] = {
        {"no playlist file", true, [&] { fs::remove(concert); }, "gui", "PrepareForExport",
         "[PlaylistController::PrepareForExport] File not found : " + concert, false},
        {"no rootnode", true, [&] { std::ofstream(concert, std::ios::trunc) << "<nothing/>"; }, "gui",
         "PrepareForExport",
         "[PlaylistController::PrepareForExport] Error on opening playlist XML file : " + concert, false},
        {"a playlist without its name", true, [&] { WriteConcert("<playlist/>"); }, "gui", "PrepareForExport",
         "[PlaylistController::PrepareForExport] Error on parse playlist file '" + concert + "' : ", true},
        {"an unreadable preset", true, [] {}, "internal", "", "Preset " + gone + " could not be read", false},
        {"a missing sample", true, [&] { mSamplesManager.mSamples = {samples / "missing.wav"}; }, "preset",
         "PrepareForExport", "Couldn't find file to export: " + (samples / "missing.wav").string(), false},
        {"no playlist file", false, [&] { fs::remove(concert); }, "gui", "PrepareForImport",
         "[PlaylistController::PrepareForImport] Playlist file not found : " + concert, false},
        {"no rootnode", false, [&] { std::ofstream(concert, std::ios::trunc) << "<nothing/>"; }, "gui",
         "PrepareForImport",
         "[PlaylistController::PrepareForImport] Playlist file could not be opened : " + concert, false},
        {"a marked entry without its path", false,
         [&] { WriteConcert("<playlist name=\"Live\"><preset samples=\"1\"/></playlist>"); }, "gui",
         "PrepareForImport",
         "[PlaylistController::PrepareForImport] Playlist file could not be parsed : " + concert + " : ",
         true},
        {"an unreadable marked preset", false,
         [&]
         {
             WriteConcert("<playlist name=\"Live\"><preset samples=\"1\" path=\"9999999999/User/Mine/Gone\"/>"
                          "</playlist>");
         },
         "internal", "", "Preset " + gone + " could not be read", false},
        {"a sample placed without a folder", false,
         [&]
         {
             // The order matters: with no bundle folder the sample is packed as plain "kick.wav",
             // and keeping bundle paths on import leaves it at that, a path whose parent is empty
             // and which therefore has no folder to be placed in.
             mSamplesManager.mBundleFolder.clear();
             exportKick();
             mSamplesManager.mKeepBundlePaths = true;
         },
         "preset", "PrepareForImport", "Additional file: kick.wav has an empty parent directory", false},
        {"a sample that cannot be written", false,
         [&]
         {
             exportKick();
             // Where the import folder should be stands a file, so the folder below it cannot be
             // made and the sample cannot be written.
             std::ofstream(blocked) << "a file, not a folder";
             mSamplesManager.mImportFolder = blocked;
         },
         "preset", "PrepareForImport", "Couldn't import additional file: " + blocked + "/Samples/kick.wav",
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.mExport ? "export: " : "import: ") + c.mWhat);
        // The concert file, the archive, the blocking file and the manager's four settings are put
        // back before the next case arranges its own state, so that no case inherits them from the
        // one before.
        WriteConcert(plain);
        fs::remove(PresetPath() + ".SampleExport");
        fs::remove(blocked);
        mSamplesManager.mSamples.clear();
        mSamplesManager.mImportFolder = (mRoot.GetPath() / "imported").string();
        mSamplesManager.mBundleFolder = "Samples/";
        mSamplesManager.mKeepBundlePaths = false;
        c.mArrange();
        // Opened after the arranging, since exportKick runs an export of its own whose lines must
        // not be taken for the import's.
        Velkaro::Testing::LogCapture log(mRoot.GetPath(),
                                         "LogInRelease 1\ngui debug\npreset debug\ninternal debug\n");
        if (c.mExport)
            playlists.PrepareForExport(mFolder.string());
        else
            playlists.PrepareForImport(mFolder.string());
        const std::string location = "PlaylistControllerBundles:";
        const std::string operation = std::string(" [ ") + c.mOperation + " ] ";
        bool found = false;
        for (const std::string& line : log.GetLines())
        {
            if (line.find(std::string(" | ") + c.mChannel + " ") == std::string::npos ||
                line.find(" | error ") == std::string::npos)
                continue;
            // The message follows the fourth column separator.
            std::size_t at = 0;
            // Steps from separator to separator, beginning each search behind the last one found;
            // after four rounds at is the fourth, or npos for a line with fewer columns.
            for (int column = 0; column < 4 && at != std::string::npos; ++column)
                at = line.find(" | ", at == 0 ? 0 : at + 3);
            if (at == std::string::npos)
                continue;
            std::string message = line.substr(at + 3);
            if (!message.empty() && message.back() == '\n')
                message.pop_back();
            if (*c.mOperation != '\0')
            {
                // The digits of the source location are skipped and the operation must follow them
                // directly; what is then left is the bare message, in the same form as on
                // "internal".
                const std::size_t end = message.find_first_not_of("0123456789", location.size());
                if (message.compare(0, location.size(), location) != 0 || end == location.size() ||
                    message.compare(end, operation.size(), operation) != 0)
                    continue;
                message.erase(0, end + operation.size());
            }
            // A message that goes on has to be longer than the given text as well as begin with
            // it, so a line without the exception's text fails.
            found = found || (c.mContinues ? message.compare(0, c.mMessage.size(), c.mMessage) == 0 &&
                                                 message.size() > c.mMessage.size()
                                           : message == c.mMessage);
        }
        EXPECT_TRUE(found) << ::testing::PrintToString(log.GetLines());
    }
}

// The entries of a bundle that cannot come in are named on "internal", each
// in its own words: an unreadable one by its path in the unpacked bundle, a
// foreign one by its name and its instrument's table name. The rest of the
// playlist comes in.
TEST_F(PlaylistBundles, ABundlesRefusedEntriesAreLoggedInTheirOwnWords)
{
    // The import adds rows, so the browser's database has to be ready first; a minute without that
    // fails the test instead of letting it hang.
    ASSERT_TRUE(mBrowser->WaitForDatabase(std::chrono::minutes(1)));
    PlaylistController& playlists = mBrowser->GetPlaylistController();
    // The archive is made from this folder, so what lies in it becomes the archive's content: a
    // folder Set.bsplaylist with the concert file and below it Live with the entries.
    const fs::path stage = mRoot.GetPath() / "stage";
    const fs::path entries = stage / "Set.bsplaylist" / "Live" / "a";
    fs::create_directories(entries);
    std::ofstream(entries / "Broken") << "not a preset";
    PresetData foreign = MakePlaylistSource("Choir");
    foreign.mId.mInstrumentId = 26;
    ASSERT_TRUE(IPresetManager::WritePresetFile((entries / "Choir").string(), foreign));
    fs::copy_file(PresetPath(), entries / "Pad");
    std::ofstream(stage / "Set.bsplaylist" / "plugin.concert.xml")
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?><rootnode><playlist name=\"Live\" notes=\"\">"
           "<preset name=\"Broken\" path=\"a/Broken\"/><preset name=\"Choir\" path=\"a/Choir\"/>"
           "<preset name=\"Pad\" path=\"a/Pad\"/></playlist></rootnode>";
    const fs::path bundle = mRoot.GetPath() / "Set.bsplaylist";
    ASSERT_TRUE(Velkaro::DeflatedArchive::WriteFolder(stage.string(), bundle.string()));
    const std::size_t before = playlists.GetPlaylists().size();

    Velkaro::Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\ninternal debug\n");
    // The answer is false because two entries were refused, although the third came in and the
    // playlist exists.
    EXPECT_FALSE(playlists.ImportPlaylist(bundle.string()));
    // The folder the bundle is unpacked to is not known beforehand, so the first pattern leaves it
    // open and fixes its tail. Both are anchored at the bar in front and at the end, so nothing
    // may be added to the message.
    const std::regex expected[] = {
        std::regex(
            R"(\| Failed to import playlist Live: reading preset file /.*/tmp/Set\.bsplaylist/Live/a/Broken failed\.$)"),
        std::regex(
            R"(\| Failed to import playlist Live: preset Choir made with Velkaro Voices cannot be imported into Tavorin$)"),
    };
    for (const std::regex& text : expected)
    {
        bool found = false;
        for (std::string line : log.GetLines())
        {
            line.erase(line.find_last_not_of("\r\n") + 1);
            found = found || (line.find(" | internal ") != std::string::npos &&
                              line.find(" | error ") != std::string::npos && std::regex_search(line, text));
        }
        EXPECT_TRUE(found) << ::testing::PrintToString(log.GetLines());
    }
    ASSERT_EQ(playlists.GetPlaylists().size(), before + 1);
    ASSERT_EQ(playlists.GetPlaylists().back().mEntries.size(), 1u);
    EXPECT_EQ(playlists.GetPlaylists().back().mEntries[0].mName, "Pad");
}

// A bundle whose playlist lists more entries than a playlist holds: its
// importable entries are counted before anything is written, so the playlist
// takes them all or none, and a refused one places no carried file either.
TEST_F(PlaylistBundles, ABundlePlaylistTakesAllItsImportableEntriesOrNone)
{
    ASSERT_TRUE(mBrowser->WaitForDatabase(std::chrono::minutes(1)));
    PlaylistController& playlists = mBrowser->GetPlaylistController();
    const fs::path samples = mRoot.GetPath() / "samples";
    fs::create_directories(samples);
    std::ofstream(samples / "kick.wav", std::ios::binary) << std::string("RIFF\0data", 9);
    const fs::path imported = mRoot.GetPath() / "imported";
    const fs::path placed = imported / "Samples" / "kick.wav";
    const int32_t limit = playlists.GetMaxPresetsPerPlaylist();
    // mReadable and mUnreadable are how many presets of each kind the file lists; mEntries is how
    // many must come in, and mComplete the answer of the import. The second row has one importable
    // entry too many and gets none; the third lists as many, limit + 1, but one of them cannot be
    // read, so the rest fit and come in.
    const struct
    {
        int32_t mReadable;
        int32_t mUnreadable;
        size_t mEntries;
        bool mComplete;
    } cases[] = {
        {limit, 0, static_cast<size_t>(limit), true},
        {limit + 1, 0, 0, false},
        {limit, 1, static_cast<size_t>(limit), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mReadable) + " readable, " + std::to_string(c.mUnreadable) + " not");
        const fs::path stage = mRoot.GetPath() / "stage";
        const fs::path folder = stage / "Set.bsplaylist";
        // Both folders are made anew for each case; a sample placed by the case before would
        // otherwise hide whether this one placed any.
        fs::remove_all(stage);
        fs::remove_all(imported);
        std::string entries;
        for (int32_t e = 0; e < c.mReadable + c.mUnreadable; ++e)
        {
            char entryFolder[16];
            // Ten hex digits with leading zeros make a folder name of the usual length, 000000001a
            // for entry 26; with the closing zero they need 11 of the 16 characters.
            std::snprintf(entryFolder, sizeof entryFolder, "%010x", static_cast<unsigned>(e));
            const fs::path file = folder / "Live" / entryFolder / "User" / "Mine" / "Pad";
            fs::create_directories(file.parent_path());
            // Unreadable ones come first, so a count that stopped at the first bad entry would
            // also be noticed.
            if (e < c.mUnreadable)
                std::ofstream(file) << "not a preset";
            else
                fs::copy_file(PresetPath(), file);
            entries += "<preset name=\"Pad\" path=\"" + std::string(entryFolder) + "/User/Mine/Pad\"/>";
        }
        std::ofstream(folder / "plugin.concert.xml")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?><rootnode><playlist name=\"Live\" notes=\"\">"
            << entries << "</playlist></rootnode>";
        // The stage is prepared like an export, which packs the sample beside each readable
        // preset. No import folder is set meanwhile; it is given after the archive is written,
        // when the sample list is emptied.
        mSamplesManager.mSamples = {samples / "kick.wav"};
        mSamplesManager.mImportFolder.clear();
        playlists.PrepareForExport(folder.string());
        const fs::path bundle = mRoot.GetPath() / "Set.bsplaylist";
        ASSERT_TRUE(Velkaro::DeflatedArchive::WriteFolder(stage.string(), bundle.string()));
        mSamplesManager.mSamples.clear();
        mSamplesManager.mImportFolder = imported.string();

        const size_t before = playlists.GetPlaylists().size();
        EXPECT_EQ(playlists.ImportPlaylist(bundle.string()), c.mComplete);
        if (c.mEntries == 0)
        {
            // The first row's import holds "Live"; the refused one is not
            // left behind as an empty playlist under the next free name.
            EXPECT_EQ(playlists.GetPlaylists().size(), before) << "the refused playlist is left empty";
            EXPECT_FALSE(fs::exists(Folder("Live (1)"))) << "the refused playlist's folder is left";
            EXPECT_FALSE(fs::exists(imported)) << "no carried file placed";
            continue;
        }
        ASSERT_EQ(playlists.GetPlaylists().size(), before + 1);
        const PlaylistInfo& made = playlists.GetPlaylists().back();
        ASSERT_EQ(made.mEntries.size(), c.mEntries);
        ASSERT_TRUE(fs::is_regular_file(placed));
        std::ifstream in(placed, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string("RIFF\0data", 9));
        // Each entry carried its own archive of the same sample, and each copy must end up naming
        // the one placed file.
        for (const PlaylistPresetEntry& entry : made.mEntries)
        {
            PresetData preset;
            ASSERT_TRUE(IPresetManager::ReadPresetFile(entry.mFilePath, preset, false)) << entry.mFilePath;
            EXPECT_EQ(preset.mStringValues["Sample"], placed.string()) << "repaired: " << entry.mFilePath;
        }
    }
    // rfind at position 0 answers 0 or npos, so npos means that no item's name begins with "tmp":
    // the folder used for unpacking is gone.
    for (const auto& item : fs::directory_iterator(playlists.GetPlaylistFolder()))
        EXPECT_EQ(item.path().filename().string().rfind("tmp", 0), std::string::npos) << item.path();
}

// A bundle of more entries than are read at once, of every kind: a private
// copy comes in byte for byte as the bundle holds it, a factory preset is
// written anew as a private copy of its origin, an unreadable one is left
// out alone, and the entries keep their order.
TEST_F(PlaylistBundles, ImportedEntriesKeepTheirOrderAndACopyComesInAsItIs)
{
    ASSERT_TRUE(mBrowser->WaitForDatabase(std::chrono::minutes(1)));
    PlaylistController& playlists = mBrowser->GetPlaylistController();
    const fs::path stage = mRoot.GetPath() / "stage";
    const fs::path folder = stage / "Set.bsplaylist";
    enum Kind
    {
        Copy,
        Factory,
        Unreadable
    };
    // Entry 13 is unreadable, the others that leave a remainder of 1 when divided by 3 are factory
    // presets (1, 4, 7, 10, 16, 19), and the remaining 14 are private copies. The kinds alternate,
    // so results that arrive out of turn would show as wrong names.
    std::vector<Kind> kinds;
    for (int e = 0; e < 21; ++e)
        kinds.push_back(e == 13 ? Unreadable : e % 3 == 1 ? Factory : Copy);
    std::string entries;
    // The bytes of each private copy as the bundle holds it, by name; a name missing here marks a
    // factory preset when the result is checked.
    std::map<std::string, std::string> copies;
    std::vector<std::string> expected;
    for (std::size_t e = 0; e < kinds.size(); ++e)
    {
        const std::string name = "P" + std::to_string(e);
        char entryFolder[16];
        std::snprintf(entryFolder, sizeof entryFolder, "%010x", static_cast<unsigned>(e));
        PresetData preset = MakePlaylistSource(name, kinds[e] == Factory);
        if (kinds[e] == Copy)
            preset.mId.mPlaylistPreset = 1;
        const std::string relative = PresetDataId::GetFilePath(preset.mId, entryFolder);
        const fs::path file = folder / "Live" / relative;
        fs::create_directories(file.parent_path());
        if (kinds[e] == Unreadable)
            std::ofstream(file) << "not a preset";
        else
        {
            ASSERT_TRUE(IPresetManager::WritePresetFile(file.string(), preset));
            expected.push_back(name);
        }
        if (kinds[e] == Copy)
        {
            // A byte the writer would not write: a copy written anew loses it.
            std::ofstream(file, std::ios::binary | std::ios::app) << '\n';
            // Read after the extra byte was appended, so the expected bytes include it.
            std::ifstream in(file, std::ios::binary);
            copies[name] = std::string(std::istreambuf_iterator<char>(in), {});
        }
        entries += "<preset name=\"" + name + "\" path=\"" + relative + "\"/>";
    }
    std::ofstream(folder / "plugin.concert.xml")
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?><rootnode><playlist name=\"Live\" notes=\"\">"
        << entries << "</playlist></rootnode>";
    const fs::path bundle = mRoot.GetPath() / "Set.bsplaylist";
    ASSERT_TRUE(Velkaro::DeflatedArchive::WriteFolder(stage.string(), bundle.string()));
    // The rows of one entry are refused: it alone is rolled back, in the
    // middle of the entries added with it.
    ASSERT_EQ(
        Shell("CREATE TRIGGER refuse BEFORE INSERT ON Preset_Playlists WHEN (SELECT name FROM Preset_Id "
              "WHERE key_id = NEW.preset_key) = 'P9' BEGIN SELECT RAISE(ABORT, 'refused'); END;"),
        "");
    // P9, a private copy that can be read, is refused by the trigger when its entry is inserted.
    // With P13 unreadable, 19 of the 21 entries remain.
    expected.erase(std::find(expected.begin(), expected.end(), "P9"));

    EXPECT_FALSE(playlists.ImportPlaylist(bundle.string())) << "one entry could not be read, one not added";
    ASSERT_EQ(Shell("DROP TRIGGER refuse;"), "");
    // The preset row of P9 was inserted before its entry was refused, since the trigger looks it
    // up by key; the rollback has to take it back.
    EXPECT_EQ(Shell("SELECT COUNT(*) FROM Preset_Id WHERE name = 'P9';"), "0");
    const PlaylistInfo& made = playlists.GetPlaylists().back();
    const fs::path madeFolder = fs::path(playlists.GetPlaylistFolder()) / made.mName;
    // One folder for each entry; the factory presets count too, as they are written into folders
    // of their own.
    EXPECT_EQ(
        static_cast<std::size_t>(std::distance(fs::directory_iterator(madeFolder), fs::directory_iterator())),
        expected.size())
        << "the refused entry's folder is gone";
    ASSERT_EQ(made.mEntries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        const PlaylistPresetEntry& entry = made.mEntries[i];
        PresetData read;
        ASSERT_TRUE(IPresetManager::ReadPresetFile(entry.mFilePath, read, false)) << entry.mFilePath;
        EXPECT_EQ(read.mId.mName, expected[i]);
        EXPECT_FALSE(read.mId.mIsFactory) << expected[i];
        EXPECT_EQ(read.mId.mPlaylistPreset, 1) << expected[i];
        EXPECT_EQ(read.mParameterValues, (std::map<std::string, float>{{"Volume", 0.25f}})) << expected[i];
        // A private copy is compared byte by byte; for a factory preset the copy is written anew,
        // so its origin and its pack User are checked instead.
        if (const auto copy = copies.find(expected[i]); copy != copies.end())
        {
            std::ifstream in(entry.mFilePath, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), copy->second) << expected[i];
        }
        else
        {
            EXPECT_EQ(read.mId.mPackName, "User") << expected[i];
            EXPECT_EQ(read.mId.mOriginalPackName, "Factory") << expected[i];
            EXPECT_EQ(read.mId.mOriginalPresetName, expected[i]);
        }
    }
    for (const auto& item : fs::directory_iterator(playlists.GetPlaylistFolder()))
        EXPECT_EQ(item.path().filename().string().rfind("tmp", 0), std::string::npos) << item.path();
}

// Keeps the float preferences it is given.
class LegacyManager : public IPresetManager
{
public:
    // Answers false and leaves value alone when the preference was never set, which is how a first
    // start is told from a later one.
    bool GetFloatPreference(const std::string& name, float& value) const override
    {
        const auto found = mPreferences.find(name);
        if (found == mPreferences.end())
            return false;
        value = found->second;
        return true;
    }
    void SetFloatPreference(const std::string& name, bool, float value) override
    {
        mPreferences[name] = value;
    }
    std::map<std::string, float> mPreferences;
};

// A run replaces all playlists with those of the legacy file. The second "Old" becomes "Old (1)",
// the item that climbs out is left out, and "Before" is gone from the store but survives in a
// backup of the concert file. The legacy file is backed up and removed, so a second run would not
// find it.
TEST_F(PlaylistOperations, TheLegacyFileIsImportedOnceBackedUpAndRemoved)
{
    ASSERT_TRUE(Playlists().CreatePlaylist("Before", 0, false));
    const fs::path a = Write(false, "Mine", "Legacy A");
    const fs::path b = Write(false, "Mine", "Legacy B");
    const fs::path legacy = fs::path(ProjectController::GetUserDataFolder()) / "User" / "plugin.playlist.xml";
    // Cuts the presets root off, which leaves a path that begins with a slash, the form the legacy
    // file uses for its items.
    const std::string relativeA = a.string().substr(mPresets.string().size());
    const std::string relativeB = b.string().substr(mPresets.string().size());
    const std::string text =
        "<?xml version=\"1.0\"?><rootnode><playlist idx=\"0\" name=\"Old\"><item idx=\"0\" "
        "path=\"" +
        relativeA + "\"/><item idx=\"1\" path=\"" + relativeB +
        "\"/><item idx=\"2\" path=\"/../../x\"/></playlist><playlist idx=\"1\" name=\"Old\">"
        "<item idx=\"0\" path=\"" +
        relativeB + "\"/></playlist></rootnode>";
    std::ofstream(legacy) << text;
    LegacyPlaylistImport importer(Playlists(), legacy.string(), "", mPresets.string());
    EXPECT_FALSE(importer.Run(true, false)) << "not while an update is awaited";
    EXPECT_FALSE(importer.Run(false, true)) << "not once done";
    EXPECT_TRUE(fs::exists(legacy));
    ASSERT_TRUE(importer.Run(false, false));
    ExpectEverywhere({{"Old", {"Legacy A", "Legacy B"}}, {"Old (1)", {"Legacy B"}}});
    EXPECT_FALSE(fs::exists(legacy));
    bool legacyBackup = false;
    bool concertBackup = false;
    for (const auto& item : fs::directory_iterator(legacy.parent_path()))
        legacyBackup =
            legacyBackup || item.path().filename().string().rfind("plugin.playlist.xml.bck_", 0) == 0;
    for (const auto& item : fs::directory_iterator(Folder()))
        concertBackup =
            concertBackup || item.path().filename().string().rfind("plugin.concert.xml.bck_", 0) == 0;
    EXPECT_TRUE(legacyBackup);
    EXPECT_TRUE(concertBackup) << "the playlists it replaced survive";
    EXPECT_TRUE(fs::is_regular_file(a)) << "entries are copies";

    // The installed bundle's file is read when there is no own one, and
    // never removed.
    const fs::path bundle = mRoot.GetPath() / "bundle" / "plugin.playlist.xml";
    fs::create_directories(bundle.parent_path());
    std::ofstream(bundle) << text;
    // The user's own legacy file is gone since the first run, so the bundle's path is the one
    // read. The same two playlists come out again because the import replaces those of the run
    // before.
    ASSERT_TRUE(LegacyPlaylistImport(Playlists(), legacy.string(), bundle.string(), mPresets.string())
                    .Run(false, false));
    EXPECT_TRUE(fs::is_regular_file(bundle));
    ExpectEverywhere({{"Old", {"Legacy A", "Legacy B"}}, {"Old (1)", {"Legacy B"}}});
}

// Each legacy playlist's entries go into that playlist wherever its position
// puts it, and an entry that climbs out of the presets root is left out even
// when a preset lies there.
TEST_F(PlaylistOperations, LegacyEntriesGoToTheirOwnPlaylistAndStayInsideTheRoot)
{
    const fs::path a = Write(false, "Mine", "Legacy A");
    const fs::path b = Write(false, "Mine", "Legacy B");
    PresetData outside = MakePlaylistSource("Outside");
    // A real, readable preset outside the presets root, so the item "/../Outside" is left out for
    // climbing and not for naming nothing.
    ASSERT_TRUE(IPresetManager::WritePresetFile((mRoot.GetPath() / "Outside").string(), outside));
    const fs::path legacy = fs::path(ProjectController::GetUserDataFolder()) / "User" / "plugin.playlist.xml";
    const std::string relativeA = a.string().substr(mPresets.string().size());
    const std::string relativeB = b.string().substr(mPresets.string().size());
    // The second playlist of the file goes first.
    std::ofstream(legacy)
        << "<?xml version=\"1.0\"?><rootnode><playlist idx=\"1\" name=\"Later\"><item idx=\"0\" "
           "path=\"" +
               relativeA +
               "\"/><item idx=\"1\" path=\"/../Outside\"/></playlist>"
               "<playlist idx=\"0\" name=\"First\"><item idx=\"0\" path=\"" +
               relativeB + "\"/></playlist></rootnode>";
    // Given to the importer, which then also saves the imported playlists as a project and makes
    // that the current one.
    ProjectController& projects = mBrowser->GetProjectController();
    ASSERT_TRUE(LegacyPlaylistImport(Playlists(), legacy.string(), "", mPresets.string(), &projects)
                    .Run(false, false));
    // The project made for them comes with its own empty playlist.
    ExpectEverywhere({{"First", {"Legacy B"}}, {"Untitled Song", {}}, {"Later", {"Legacy A"}}});
    // The imported playlists are saved into a project of their own.
    const std::vector<std::string> names = projects.GetProjectList();
    EXPECT_NE(std::find(names.begin(), names.end(), "Brimsel 3 Playlists"), names.end())
        << ::testing::PrintToString(names);
    EXPECT_EQ(projects.GetCurrentProjectName(), "Brimsel 3 Playlists");
}

// A first start by hand: no preferences are stored and the timer's callback is called directly
// instead of waiting for the timer. Both legacy preferences must be written even though there was
// no legacy file to read, or the steps would run again at the next start.
TEST(PlaylistStartUp, TheLegacyStepsRunOnceAndThePlaylistsComeFromTheFile)
{
    Velkaro::Testing::TempRoot root("tavorin-playlist-start");
    LegacyManager manager;
    PresetBrowserController browser((root.GetPath() / "db.db3").string(), &manager, {"Tavorin"});
    browser.CreatePlaylistController();
    PlaylistController& playlists = browser.GetPlaylistController();
    browser.timerCallback(PresetBrowserController::kLegacyImportTimer);
    EXPECT_EQ(manager.mPreferences,
              (std::map<std::string, float>{{"LegacyPlaylistAlreadyLoaded", 1.0f},
                                            {"LegacyPlaylistGen7AlreadyLoaded", 1.0f}}));
    EXPECT_TRUE(playlists.IsSinglePlaylistMode());
    EXPECT_TRUE(playlists.IsInitializedFromFile());
    EXPECT_TRUE(browser.GetNavigationRoot().mChildren.empty() ||
                browser.GetNavigationRoot().mChildren.back()->mName !=
                    PresetBrowserController::kMyPlaylistNode)
        << "no projects, no node";
}

// With projects, the start-up offers them under "My Playlist" unless the
// root's last entry is already that node: for a root whose entries come
// from a column, the column's last item is the one looked at.
TEST(PlaylistStartUp, TheProjectsNodeIsAddedUnlessTheRootsLastEntryIsIt)
{
    const struct
    {
        const char* what;
        std::vector<std::string> columnItems;
        bool added;
    } cases[] = {
        {"the column ends with the node", {"Alpha", PresetBrowserController::kMyPlaylistNode}, false},
        {"the column ends elsewhere", {"Alpha", "Zulu"}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Velkaro::Testing::TempRoot root("tavorin-playlist-node");
        LegacyManager manager;
        PresetBrowserController browser((root.GetPath() / "db.db3").string(), &manager, {"Tavorin"});
        browser.CreatePlaylistController();
        // The first call gets the legacy steps out of the way while there are no projects; the
        // call after "Gig" is saved then has the node to decide on.
        browser.timerCallback(PresetBrowserController::kLegacyImportTimer);
        ASSERT_TRUE(browser.GetProjectController().SaveProjectAs("Gig"));
        ASSERT_FALSE(browser.GetProjectController().GetProjectList().empty());
        SmartFilledController column;
        column.LoadNames(c.columnItems);
        NavigationNode& navigation = browser.GetNavigationRoot();
        // With these two set, the root's entries come from the column, so the last of columnItems
        // decides whether the node is added. The first case must therefore add nothing although
        // mChildren itself does not hold the node.
        navigation.mListDriven = true;
        navigation.mProvider = &column;
        const std::size_t before = navigation.mChildren.size();
        browser.timerCallback(PresetBrowserController::kLegacyImportTimer);
        ASSERT_EQ(navigation.mChildren.size(), before + (c.added ? 1u : 0u));
        if (c.added)
        {
            EXPECT_EQ(navigation.mChildren.back()->mName, "My Playlist");
            EXPECT_EQ(navigation.mChildren.back()->mKind, 9);
            ASSERT_EQ(navigation.mChildren.back()->mChildren.size(), 1u);
            EXPECT_EQ(navigation.mChildren.back()->mChildren.front()->mName, "Gig");
            EXPECT_EQ(navigation.mChildren.back()->mChildren.front()->mKind, 10);
        }
        // The column is destroyed before the browser, as the later of the two locals, so the
        // root's pointer to it is taken back first.
        navigation.mProvider = nullptr;
        navigation.mListDriven = false;
    }
}

} // namespace

namespace
{

// Takes every preset it is asked to load and keeps its float preferences.
class LoadingManager : public LegacyManager
{
public:
    bool Load(PresetData& preset, int) override
    {
        mLoads.push_back(preset.mId.mName);
        return true;
    }
    std::vector<std::string> mLoads;
};

// mLoads grows over the steps, so an unchanged list means that the step loaded nothing. The loaded
// entry and the selected one are kept apart: after row 2 was only highlighted, going back to row 1
// loads nothing because A still plays, while asking for row 2 outright loads B.
TEST(PlaylistSelection, AnEntryIsLoadedOnceAndMinusOneClearsTheSelection)
{
    Velkaro::Testing::TempRoot root("tavorin-playlist-selection");
    LoadingManager manager;
    PresetBrowserController browser((root.GetPath() / "db.db3").string(), &manager, {"Tavorin"});
    browser.CreatePlaylistController();
    PlaylistController& playlists = browser.GetPlaylistController();
    playlists.InitFromFile();
    ASSERT_TRUE(playlists.CreatePlaylist("Live", 0, false));
    playlists.AddPresetsToPlaylist({MakePlaylistSource("A"), MakePlaylistSource("B")}, 0, -1);
    ASSERT_EQ(playlists.GetEntries().size(), 3u);
    struct Step
    {
        int32_t mEntry;
        bool mHighlightOnly;
        std::vector<std::string> mLoads;
        int32_t mSelected;
    };
    const Step steps[] = {
        {1, false, {"A"}, 1},        {1, false, {"A"}, 1},      // the loaded entry again: not reloaded
        {2, true, {"A"}, 2},                                    // highlighted only: nothing loaded
        {1, false, {"A"}, 1},                                   // back to the entry playing: not reloaded
        {2, true, {"A"}, 2},         {2, false, {"A", "B"}, 2}, // the highlighted entry asked for: loaded
        {0, false, {"A", "B"}, 2},                              // a header row: the selection stays
        {3, false, {"A", "B"}, 2},                              // past the last row: refused
        {-2, false, {"A", "B"}, 2},                             // below -1: refused
        {-1, false, {"A", "B"}, -1},                            // clears the selection
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.mEntry);
        playlists.SelectPreset(step.mEntry, step.mHighlightOnly, false);
        EXPECT_EQ(manager.mLoads, step.mLoads);
        EXPECT_EQ(playlists.GetSelectedEntry(), step.mSelected);
    }
    EXPECT_TRUE(playlists.IsPlaylistPresetAutosaveBypassed()) << "absent means bypassed";
    playlists.SetPlaylistPresetAutosaveBypassed(false);
    // Off is stored as 0 and not by removing the preference, because an absent one counts as
    // bypassed.
    EXPECT_EQ(manager.mPreferences[PlaylistController::kAutosaveBypassPreference], 0.0f);
    EXPECT_FALSE(playlists.IsPlaylistPresetAutosaveBypassed());
    playlists.SetPlaylistPresetAutosaveBypassed(true);
    EXPECT_TRUE(playlists.IsPlaylistPresetAutosaveBypassed());
}

// Plays what it loads: the preset loaded becomes the current one, with no
// unsaved changes, and the current preset is what a save captures.
class PlayingManager : public LegacyManager
{
public:
    // The preset handed over becomes the current one and counts as unedited, so a save right after
    // a load finds nothing to write.
    bool Load(PresetData& preset, int) override
    {
        mLoads.push_back(preset.mId.mName);
        GetCurrentPresetRef() = preset;
        SetModified(false);
        return true;
    }
    // The save takes its values from here, so an edit made through Edit reaches the file.
    PresetData GetCurrentPresetData() override { return GetCurrentPreset(); }
    // The musician turns a knob of the preset playing.
    void Edit(float volume)
    {
        GetCurrentPresetRef().mParameterValues["Volume"] = volume;
        SetModified(true);
    }
    std::vector<std::string> mLoads;
};

// A playlist "Live" of A and B (rows 1 and 2 under the header row 0), the
// automatic save switched on, a toolbar to save with, and A playing with an
// edit not saved yet.
class PlaylistAutosave : public ::testing::Test
{
public:
    // Runs before each test and again for each case of a loop, on the same root and database. It
    // therefore starts by undoing what the last round left: the list of loads, the browser, and
    // the playlists, which InitFromFile would bring back from the concert file and which are
    // deleted so that "Live" is free again.
    void SetUp() override
    {
        mManager.mLoads.clear();
        // The manager owns the browser here, and mBrowser and mPlaylists are borrowed from it;
        // handing over a new browser makes the old pointers stale, so both are fetched again right
        // after.
        mManager.SetPresetBrowserController(std::make_unique<PresetBrowserController>(
            (mRoot.GetPath() / "db.db3").string(), &mManager, std::vector<std::string>{"Tavorin"}));
        mBrowser = &mManager.GetPresetBrowserController();
        mBrowser->SetToolbarBrowser(&mToolbar);
        mPlaylists = &mBrowser->GetPlaylistController();
        mPlaylists->InitFromFile();
        mPlaylists->DeleteAllPlaylists();
        // An absent preference means that the automatic save is bypassed, so it has to be switched
        // on.
        mPlaylists->SetPlaylistPresetAutosaveBypassed(false);
        ASSERT_TRUE(mPlaylists->CreatePlaylist("Live", 0, false));
        mPlaylists->AddPresetsToPlaylist({MakePlaylistSource("A"), MakePlaylistSource("B")}, 0, -1);
        ASSERT_EQ(mPlaylists->GetEntries().size(), 3u);
        ASSERT_TRUE(mPlaylists->SelectPreset(1, false, false));
        ASSERT_EQ(mManager.mLoads, (std::vector<std::string>{"A"}));
        // A was loaded with a Volume of 0.25; from now on 0.75 is the unsaved edit, and which of
        // the two a file holds tells whether it was saved.
        mManager.Edit(0.75f);
    }

    // The name and volume the entry's file holds.
    std::string FileOf(int32_t row)
    {
        PresetData read;
        // A failed read gives a text that equals none of the expected ones, so it shows up as a
        // failed comparison.
        if (!IPresetManager::ReadPresetFile(mPlaylists->GetEntries()[static_cast<size_t>(row)].mFilePath,
                                            read, true))
            return "unreadable";
        return read.mId.mName + " " + std::to_string(read.mParameterValues["Volume"]);
    }

    Velkaro::Testing::TempRoot mRoot{"tavorin-playlist-autosave"};
    PlayingManager mManager;
    BrowserToolbarPreset mToolbar{"ToolbarPreset", mManager};
    PresetBrowserController* mBrowser = nullptr;
    PlaylistController* mPlaylists = nullptr;
};

// std::to_string writes a float with six decimals, and 0.25 and 0.75 have exact binary forms, so
// these texts can be compared as they are.
const std::string kSaved = "A 0.750000";
const std::string kUntouchedA = "A 0.250000";
const std::string kUntouchedB = "B 0.250000";

// Whatever way the musician leaves the entry playing, its edits go into its
// own file and into no other entry's; the entry reached is loaded from its
// own, untouched file.
TEST_F(PlaylistAutosave, LeavingThePlayingEntrySavesItIntoItsOwnFileOnly)
{
    struct Case
    {
        const char* what;
        std::function<void(PlaylistAutosave&)> leave;
        std::vector<std::string> loads;
    };
    // The cases take different ways from A to B but must end alike, with A saved into its file and
    // B loaded from its own. In the first two, B is the selected entry while A still plays, so a
    // save that went by the selection would write A's values into B's file.
    const Case cases[] = {
        // The keyboard's preset encoder highlights B (selected, not
        // loaded), its push loads it.
        {"an encoder step, then its push",
         [](PlaylistAutosave& t)
         {
             t.mPlaylists->SelectPreset(2, true, false);
             t.mPlaylists->SelectPreset(2, false, false);
         },
         {"A", "B"}},
        {"an encoder step, an edit while B is highlighted, then the push",
         [](PlaylistAutosave& t)
         {
             t.mPlaylists->SelectPreset(2, true, false);
             // The edit belongs to A, which still plays; the highlight on B must not draw it into
             // B's file.
             t.mManager.Edit(0.75f);
             t.mPlaylists->SelectPreset(2, false, false);
         },
         {"A", "B"}},
        {"a click on B",
         [](PlaylistAutosave& t) { t.mPlaylists->SelectPreset(2, false, false); },
         {"A", "B"}},
        // An arrow key at the top of a playlist view reaches the header.
        {"the header row, then B",
         [](PlaylistAutosave& t)
         {
             t.mPlaylists->SelectPreset(0, false, false);
             t.mPlaylists->SelectPreset(2, false, false);
         },
         {"A", "B"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetUp();
        c.leave(*this);
        EXPECT_EQ(mManager.mLoads, c.loads);
        EXPECT_EQ(FileOf(1), kSaved) << "the edits are in the playing entry's file";
        EXPECT_EQ(FileOf(2), kUntouchedB) << "no other entry's file is written";
        EXPECT_EQ(mManager.GetCurrentPreset().mId.mName, "B");
        EXPECT_EQ(mBrowser->GetCurrentPlaylistPresetPath(), mPlaylists->GetEntries()[2].mFilePath);
    }
}

// The automatic save writes the playing entry's file, and marks the project
// changed, only for an edited playlist preset.
TEST_F(PlaylistAutosave, TheAutomaticSaveWritesOnlyAnEditedPlaylistPreset)
{
    const struct
    {
        const char* what;
        std::function<void(PlaylistAutosave&)> prepare;
        bool saves;
    } cases[] = {
        {"an edited entry", [](PlaylistAutosave&) {}, true},
        {"no edit", [](PlaylistAutosave& t) { t.mManager.SetModified(false); }, false},
        {"no playlist preset playing",
         [](PlaylistAutosave& t) { t.mManager.GetCurrentPresetRef().mId.mPlaylistPreset = 0; }, false},
        {"no current entry",
         [](PlaylistAutosave& t)
         {
             // The third argument skips the automatic save, so clearing the selection does not
             // itself write A's file. The edit after it is then one no entry can take.
             t.mPlaylists->SelectPreset(-1, false, true);
             t.mManager.Edit(0.5f);
         },
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetUp();
        c.prepare(*this);
        // Cleared after the preparation, so that a changed project afterwards can only come from
        // the automatic save.
        mBrowser->GetProjectController().SetProjectModified(false);
        mPlaylists->AutosaveCurrentPreset();
        EXPECT_EQ(FileOf(1), c.saves ? kSaved : kUntouchedA);
        EXPECT_EQ(mBrowser->GetProjectController().IsProjectModified(), c.saves);
    }
}

// A project saved with the playlists saves the playing entry's preset
// first, and only when it was edited.
TEST_F(PlaylistAutosave, SavingThePlaylistsOfAProjectWritesOnlyAnEditedPlaylistPreset)
{
    const struct
    {
        const char* what;
        bool edited;
    } cases[] = {{"an edited entry", true}, {"no edit", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetUp();
        mManager.SetModified(c.edited);
        mBrowser->GetProjectController().SetProjectModified(false);
        // The module is made here by hand over the same controller, so Save runs the playlists'
        // part of saving a project without the project store around it.
        PlaylistProjectModule module("Playlists", mPlaylists);
        EXPECT_TRUE(module.Save());
        // The toolbar's save of the preset marks the project changed.
        EXPECT_EQ(mBrowser->GetProjectController().IsProjectModified(), c.edited);
    }
}

// With the automatic save off (the preference absent or 1) or skipped,
// leaving the entry writes no file at all.
TEST_F(PlaylistAutosave, NoFileIsWrittenWhenTheSaveIsBypassedOrSkipped)
{
    for (const bool skip : {false, true})
    {
        SCOPED_TRACE(skip ? "skipped" : "bypassed");
        SetUp();
        // The two ways of holding back the save are tried one at a time: the first round sets the
        // bypass, the second leaves it off and relies on the third argument of SelectPreset.
        if (!skip)
            mPlaylists->SetPlaylistPresetAutosaveBypassed(true);
        mPlaylists->SelectPreset(2, true, skip);
        mPlaylists->SelectPreset(2, false, skip);
        EXPECT_EQ(FileOf(1), kUntouchedA);
        EXPECT_EQ(FileOf(2), kUntouchedB);
    }
}

// A header row is never selected: the entry playing stays the selected one
// (highlighted again, the views told), and loads and saves nothing.
TEST_F(PlaylistAutosave, AHeaderRowChangesNothing)
{
    std::vector<std::string> log;
    struct HeaderView : PlaylistController::IView
    {
        std::vector<std::string>& mLog;
        explicit HeaderView(std::vector<std::string>& log) : mLog(log) {}
        void OnCurrentRowChanged(int32_t row) override { mLog.push_back("current " + std::to_string(row)); }
    } view(log);
    mPlaylists->AddView(&view);
    // The call answers true although it selects nothing new: row 0 is the header, and the entry
    // playing is reported as the current row again.
    EXPECT_TRUE(mPlaylists->SelectPreset(0, false, false));
    EXPECT_EQ(mPlaylists->GetSelectedEntry(), 1);
    EXPECT_EQ(mPlaylists->GetHighlightedEntry(), 1);
    EXPECT_EQ(mPlaylists->GetCurrentPresetInfo().mName, "A");
    EXPECT_EQ(log, (std::vector<std::string>{"current 1"}));
    EXPECT_EQ(mManager.mLoads, (std::vector<std::string>{"A"}));
    EXPECT_EQ(FileOf(1), kUntouchedA) << "nothing was left, nothing saved";
    EXPECT_TRUE(mManager.IsModified());
    mPlaylists->RemoveListener(&view);
}

// A preset loaded from the browser ends the playlist entry: the entry's
// edits are saved into its file first, and the preset loaded is written
// nowhere.
TEST_F(PlaylistAutosave, APresetLoadedFromElsewhereSavesThePlayingEntryFirst)
{
    const fs::path other = mRoot.GetPath() / "Elsewhere";
    PresetData elsewhere = MakePlaylistSource("Elsewhere");
    ASSERT_TRUE(IPresetManager::WritePresetFile(other.string(), elsewhere));
    // A path outside the playlists, loaded through the browser. The save of A has to happen before
    // the load, since afterwards the current preset is no longer A.
    ASSERT_TRUE(mBrowser->LoadPresetFile(0, other.string(), 0));
    EXPECT_EQ(mManager.mLoads, (std::vector<std::string>{"A", "Elsewhere"}));
    EXPECT_EQ(mPlaylists->GetSelectedEntry(), -1);
    EXPECT_EQ(FileOf(1), kSaved);
    EXPECT_EQ(FileOf(2), kUntouchedB);
    EXPECT_EQ(mBrowser->GetCurrentPlaylistPresetPath(), "") << "no entry plays any more";
}

// The playlists read again from their file (a project loaded) are new
// entries: the one asked for is loaded from its file, and the edits of the
// preset that played before go into no file.
TEST_F(PlaylistAutosave, PlaylistsReadAgainFromTheirFileLoadTheEntryAskedForAnew)
{
    const std::string a = mPlaylists->GetEntries()[1].mFilePath;
    // Reading the file again ends the link between the preset playing and its entry, even though
    // the entries and their files are the same. A is therefore loaded a second time, and the
    // unsaved 0.75 is lost instead of going into its file.
    mPlaylists->InitFromFile();
    ASSERT_EQ(mPlaylists->FindPresetIndex(a), 1) << "the same entries, at the same files";
    EXPECT_EQ(mBrowser->GetCurrentPlaylistPresetPath(), "");
    ASSERT_TRUE(mPlaylists->SelectPresetByPath(a, false, false));
    EXPECT_EQ(mManager.mLoads, (std::vector<std::string>{"A", "A"}));
    EXPECT_EQ(FileOf(1), kUntouchedA);
    EXPECT_EQ(FileOf(2), kUntouchedB);
}

// An entry's preset is loaded as this instrument's: a file of another
// instrument is refused (the toolbar told why), and a save then still
// goes into the file of the entry that plays on.
TEST_F(PlaylistAutosave, AnEntryOfAnotherInstrumentIsNotLoaded)
{
    PresetData foreign = MakePlaylistSource("B");
    foreign.mId.mInstrumentId = 12;
    // Overwrites B's file behind the playlists' back, so the entry looks the same and the loader
    // alone finds the other instrument.
    ASSERT_TRUE(IPresetManager::WritePresetFile(mPlaylists->GetEntries()[2].mFilePath, foreign));
    mPlaylists->SelectPreset(2, false, false);
    EXPECT_EQ(mManager.mLoads, (std::vector<std::string>{"A"}));
    EXPECT_EQ(mToolbar.GetLastLoadResult(), PresetLoader::kWrongInstrument);
    EXPECT_EQ(FileOf(1), kSaved) << "saved before the load was tried";
    // A second edit after the refused load: the path a save would write to must still be A's,
    // although B was asked for last.
    mManager.Edit(0.5f);
    EXPECT_EQ(mBrowser->GetCurrentPlaylistPresetPath(), mPlaylists->GetEntries()[1].mFilePath)
        << "A plays on: its file is the one a save writes";
}

// Records what a selection tells the keyboard's display and the browsing
// parameter.
class DisplayManager : public LoadingManager
{
public:
    void ShowHardwareDisplayText(const std::string& text) override { mShown.push_back(text); }
    void SetBrowsingParameter(int32_t row) override { mBrowsingRows.push_back(row); }
    std::vector<std::string> mShown;
    std::vector<int32_t> mBrowsingRows;
};

// A view that writes every notification, tagged with its name, into a log
// shared with the other views.
class RecordingView : public PlaylistController::IView
{
public:
    // The log is shared and held by reference, so it has to outlive the views; the order of its
    // lines is the order in which the views were told.
    RecordingView(std::string name, std::vector<std::string>& log) : mName(std::move(name)), mLog(log) {}
    void OnPlaylistsReloaded() override { mLog.push_back(mName + " reloaded"); }
    void OnCurrentRowChanged(int32_t row) override
    {
        mLog.push_back(mName + " current " + std::to_string(row));
    }
    void AutoScrollToIndex(int32_t row) override { mLog.push_back(mName + " scroll " + std::to_string(row)); }
    void OnHighlightChanged(int32_t row) override
    {
        mLog.push_back(mName + " highlight " + std::to_string(row));
    }

private:
    std::string mName;
    std::vector<std::string>& mLog;
};

// Each accepted selection scrolls every view (in the order they were added)
// to a selected row, then shows the entry on the keyboard's display (its
// playlist over its numbered label, "*" when the preset is modified), then
// tells the views the current row, then gives the browsing parameter the
// row. Clearing scrolls nothing, shows nothing and sets no parameter; a
// refused selection tells nobody anything.
TEST(PlaylistSelection, ViewsDisplayAndBrowsingParameterFollowEachSelectionInTurn)
{
    Velkaro::Testing::TempRoot root("tavorin-playlist-views");
    DisplayManager manager;
    PresetBrowserController browser((root.GetPath() / "db.db3").string(), &manager, {"Tavorin"});
    browser.CreatePlaylistController();
    PlaylistController& playlists = browser.GetPlaylistController();
    playlists.InitFromFile();
    playlists.DeleteAllPlaylists();
    ASSERT_TRUE(playlists.CreatePlaylist("Live", 0, false));
    playlists.AddPresetsToPlaylist({MakePlaylistSource("A"), MakePlaylistSource("B")}, 0, -1);
    ASSERT_EQ(playlists.GetEntries().size(), 3u);

    std::vector<std::string> log;
    RecordingView second("second", log);
    RecordingView first("first", log);
    playlists.AddView(&second);
    playlists.AddView(&first);
    // Added a second time: the expected logs hold each line of "second" once, so a view already in
    // the list is not told twice.
    playlists.AddView(&second);
    const struct
    {
        const char* what;
        int32_t row;
        bool modified;
        std::vector<std::string> log;
        std::vector<std::string> shown;
        std::vector<int32_t> browsing;
    } steps[] = {
        {"an entry",
         2,
         false,
         {"second scroll 2", "first scroll 2", "second current 2", "first current 2"},
         {"Live\n2 B"},
         {2}},
        {"the same entry, modified",
         2,
         true,
         {"second scroll 2", "first scroll 2", "second current 2", "first current 2"},
         {"Live\n*2 B"},
         {2}},
        {"past the last row: refused", 3, false, {}, {}, {}},
        {"below -1: refused", -2, false, {}, {}, {}},
        {"none",
         -1,
         false,
         {"second current -1", "first current -1", "second highlight -1", "first highlight -1"},
         {},
         {}},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        log.clear();
        manager.mShown.clear();
        manager.mBrowsingRows.clear();
        // Set before the selection, as the display's text takes the "*" from the state at that
        // moment.
        manager.SetModified(step.modified);
        // A selection is accepted exactly when it is expected to tell the views something, so the
        // refused rows are checked for a false answer by their empty log.
        EXPECT_EQ(playlists.SelectPreset(step.row, false, true), !step.log.empty());
        EXPECT_EQ(log, step.log);
        EXPECT_EQ(manager.mShown, step.shown);
        EXPECT_EQ(manager.mBrowsingRows, step.browsing);
        if (!step.log.empty())
            EXPECT_EQ(playlists.GetHighlightedEntry(), playlists.GetSelectedEntry())
                << "the highlight follows";
    }

    // A view gone is told nothing more; a rebuild tells those left.
    playlists.RemoveListener(&second);
    log.clear();
    // The number of playlists is the same, yet the view is told of a full reload: RecordingView
    // does not override OnPlaylistsChanged, and such a view hears OnPlaylistsReloaded instead.
    playlists.LoadFromDatabase();
    EXPECT_EQ(log, (std::vector<std::string>{"first reloaded"}));
    playlists.RemoveListener(&first);
}

// The entry playing stays current across every rebuild of the playlists and
// is selected again at its new row, without being loaded again: the
// highlight comes back to it, the keyboard's display shows its playlist's
// name and its number as they now are, and the browsing parameter takes the
// row.
TEST(PlaylistSelection, TheCurrentEntryIsSelectedAgainAtItsRowAfterEachRebuild)
{
    Velkaro::Testing::TempRoot root("tavorin-playlist-reselect");
    DisplayManager manager;
    PresetBrowserController browser((root.GetPath() / "db.db3").string(), &manager, {"Tavorin"});
    browser.CreatePlaylistController();
    PlaylistController& playlists = browser.GetPlaylistController();
    playlists.InitFromFile();
    playlists.DeleteAllPlaylists();
    ASSERT_TRUE(playlists.CreatePlaylist("Reselect Gig", 0, false));
    playlists.AddPresetsToPlaylist(
        {MakePlaylistSource("Opener"), MakePlaylistSource("Ballad"), MakePlaylistSource("Encore")}, 0, -1);
    // Ballad is row 2, behind the header at 0 and Opener at 1; it is loaded here once and must not
    // be loaded again in the steps.
    ASSERT_TRUE(playlists.SelectPreset(2, false, true));
    ASSERT_EQ(manager.mLoads, (std::vector<std::string>{"Ballad"}));
    std::string message;
    // Row and shown number move separately. Opener moved below Ballad brings Ballad to row 1 and
    // number 1; a playlist made in front adds a header row and puts it at row 2 while its number
    // stays 1; deleting that playlist brings it back to row 1.
    const struct
    {
        const char* what;
        std::function<void(PlaylistController&)> change;
        int32_t row;
        std::string shown;
    } steps[] = {
        {"its playlist renamed",
         [&message](PlaylistController& p) { ASSERT_TRUE(p.RenamePlaylist(0, "Reselect Tour", message)); }, 2,
         "Reselect Tour\n2 Ballad"},
        {"an entry above it moved below", [](PlaylistController& p) { p.MovePreset(0, 0, 0, -1); }, 1,
         "Reselect Tour\n1 Ballad"},
        {"a playlist made in front of its own",
         [](PlaylistController& p) { ASSERT_TRUE(p.CreatePlaylist("Reselect Warmup", 0, false)); }, 2,
         "Reselect Tour\n1 Ballad"},
        {"that playlist deleted again",
         [](PlaylistController& p)
         {
             std::vector<int32_t> first = {0};
             p.DeletePlaylists(first);
         },
         1, "Reselect Tour\n1 Ballad"},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        manager.mShown.clear();
        manager.mBrowsingRows.clear();
        step.change(playlists);
        EXPECT_EQ(playlists.GetSelectedEntry(), step.row);
        EXPECT_EQ(playlists.GetCurrentPresetInfo().mName, "Ballad");
        EXPECT_EQ(playlists.GetHighlightedEntry(), step.row) << "the highlight comes back to it";
        // Exactly one text and one row for each change: the entry is selected again once, not once
        // for each stage of the rebuild.
        EXPECT_EQ(manager.mShown, (std::vector<std::string>{step.shown}));
        EXPECT_EQ(manager.mBrowsingRows, (std::vector<int32_t>{step.row}));
        EXPECT_EQ(manager.mLoads, (std::vector<std::string>{"Ballad"})) << "never loaded again";
    }
}

// The demo playlist project is loaded only under its exact name; a store
// without it keeps its current project.
TEST(PlaylistStartUp, TheDemoPlaylistProjectLoadsOnlyWhenTheStoreHoldsItByName)
{
    const struct
    {
        const char* what;
        std::vector<std::string> saved;
        bool loaded;
    } cases[] = {
        {"no projects", {}, false},
        {"only names like it", {"demo playlist", "Demo Playlist 2"}, false},
        {"the demo among others", {"Demo Playlist", "Gig"}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Velkaro::Testing::TempRoot root("tavorin-demo-playlist");
        LegacyManager manager;
        // Marks the legacy import as done, so that these runs deal with projects alone.
        manager.mPreferences[LegacyPlaylistImport::kDonePreference] = 1.0f;
        PresetBrowserController browser((root.GetPath() / "db.db3").string(), &manager, {"Tavorin"});
        browser.CreatePlaylistController();
        ProjectController& projects = browser.GetProjectController();
        std::error_code error;
        // The form with an error code does not throw, and the code is not looked at, because a
        // folder that is not there is no failure here.
        fs::remove_all(projects.GetProjectsFolder(), error);
        for (const std::string& name : c.saved)
            ASSERT_TRUE(projects.SaveProjectAs(name));
        const std::string before = projects.GetCurrentProjectName();
        EXPECT_EQ(browser.LoadDemoPlaylistProject(), c.loaded);
        EXPECT_EQ(projects.GetCurrentProjectName(), c.loaded ? "Demo Playlist" : before);
        fs::remove_all(projects.GetProjectsFolder(), error);
    }
}

// With no project at all, the start-up turns every playlist of the file into
// a project of its own holding only that playlist, through the real project
// store; a later start leaves the projects alone.
TEST(PlaylistStartUp, WithoutProjectsEachPlaylistBecomesAProjectOfItsOwn)
{
    Velkaro::Testing::TempRoot root("tavorin-playlist-migration");
    LegacyManager manager;
    manager.mPreferences[LegacyPlaylistImport::kDonePreference] = 1.0f;
    PresetBrowserController browser((root.GetPath() / "db.db3").string(), &manager, {"Tavorin"});
    browser.CreatePlaylistController();
    PlaylistController& playlists = browser.GetPlaylistController();
    ProjectController& projects = browser.GetProjectController();
    std::error_code error;
    fs::remove_all(projects.GetProjectsFolder(), error);
    // Read first, so that the playlists made below are also written to the concert file; a
    // controller that has not read its file does not save it.
    playlists.InitFromFile();
    playlists.DeleteAllPlaylists();
    const std::vector<std::string> names = {"Alpha", "Bravo", "Charlie"};
    for (const std::string& name : names)
        ASSERT_TRUE(
            playlists.CreatePlaylist(name, static_cast<int32_t>(playlists.GetPlaylists().size()), false));
    playlists.AddPresetsToPlaylist({MakePlaylistSource("In Bravo")}, 1, -1);
    ASSERT_TRUE(projects.GetProjectList().empty());

    // The start-up step as the timer would run it. With no project in the store, it makes one from
    // each playlist and switches to single-playlist mode.
    browser.timerCallback(PresetBrowserController::kLegacyImportTimer);
    EXPECT_EQ(manager.mPreferences.count(LegacyPlaylistImport::kMigratedPreference), 1u);
    EXPECT_TRUE(playlists.IsSinglePlaylistMode());
    std::vector<std::string> listed = projects.GetProjectList();
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, names);
    // Loading a project replaces the playlists by what the project holds, so one playlist of the
    // right name after each load shows that they were split; the entry of Bravo went with Bravo
    // alone.
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        ASSERT_TRUE(projects.LoadProject(name, true, true, false));
        ASSERT_EQ(playlists.GetPlaylists().size(), 1u);
        EXPECT_EQ(playlists.GetPlaylists()[0].mName, name);
        EXPECT_EQ(playlists.GetPlaylists()[0].mEntries.size(), name == "Bravo" ? 1u : 0u);
    }
    ASSERT_FALSE(browser.GetNavigationRoot().mChildren.empty());
    EXPECT_EQ(browser.GetNavigationRoot().mChildren.back()->mName, PresetBrowserController::kMyPlaylistNode);
    EXPECT_EQ(browser.GetNavigationRoot().mChildren.back()->mChildren.size(), names.size());

    // A later start: no second migration, no second node.
    const std::size_t nodes = browser.GetNavigationRoot().mChildren.size();
    browser.timerCallback(PresetBrowserController::kLegacyImportTimer);
    listed = projects.GetProjectList();
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, names);
    EXPECT_EQ(browser.GetNavigationRoot().mChildren.size(), nodes);
    fs::remove_all(projects.GetProjectsFolder(), error);
}

} // namespace
