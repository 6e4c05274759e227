// ctest-labels: tsan
// The update pass against the sqlite3 program on the same file: the rows
// equal the preset files, an unchanged pass writes nothing, a rewritten
// file keeps its key, and the claims in the Status rows decide who runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include <string>
#include <unistd.h>
#include <vector>

#include "basictools/Resources.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "tests/jucevelkarolib/presetbrowser/PresetDatabaseFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/WaitUntil.h"

namespace
{

namespace fs = std::filesystem;
using Velkaro::JuceVelkaroLib::Database;
using Velkaro::JuceVelkaroLib::PresetBrowserController;
using Velkaro::JuceVelkaroLib::PresetDataId;
using Velkaro::JuceVelkaroLib::PresetInfoFields;
using Velkaro::Testing::PresetDatabaseTree;

// Gives the same text as SQLite's hex(), two uppercase digits a byte, so a name can be compared
// byte by byte whatever quotes, bars or line breaks it holds. The byte 0x27 becomes "27": 0x27 >>
// 4 is 2 and 0x27 & 15 is 7.
std::string Hex(const std::string& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string hex;
    // The bytes are taken as unsigned char because a plain char may be signed: 0xC3 would then be
    // negative and index before the start of the table, instead of giving "C3".
    for (const unsigned char c : bytes)
        hex += std::string{digits[c >> 4], digits[c & 15]};
    return hex;
}

// Runs passes of a controller and checks their outcome from outside, with the sqlite3 program on
// the same file. Where the second argument of PopulateDatabase is false, the tests check the rows
// right after the call; where it is true the pass runs on its own thread, and a test has to wait
// for it or destroy the controller before it looks.
class PresetDatabasePass : public PresetDatabaseTree
{
public:
    // Each call opens a further controller on the same database file and the same manager. The one
    // listed instrument name, Tavorin, has the key 53 in the look-ups below.
    std::unique_ptr<PresetBrowserController> MakeController()
    {
        return std::make_unique<PresetBrowserController>(DatabasePath(), &mManager,
                                                         std::vector<std::string>{"Tavorin"});
    }
};

// One controller runs four passes here: over new, unchanged, rewritten and removed files. The key
// list and the counter kept after the first pass are what the later steps are measured against, so
// the steps cannot be reordered.
TEST_F(PresetDatabasePass, RowsEqualTheFilesAndFollowTheirChanges)
{
    // Pasted into a statement as text, this name would close the literal and drop the table. Bound
    // as a value it is a name like the others, which the row, the hex comparison and the table
    // count below confirm.
    const std::string hostile = "'); DROP TABLE Preset_Id; --";
    Write(true, "Basics", "Init", {"dark", "warm"});
    Write(true, "Basics", "it's");
    Write(false, "Mine", hostile);
    Write(false, "Mine", "100% _done_");
    // A damaged user preset, listed under its file's name; not presets: a
    // dot file, files at the wrong depth.
    std::ofstream(FileOf(false, "Mine", "Broken")) << "22 serialization::archive 10 0 0";
    // Both copies hold the bytes of a readable preset, so only their name or place can keep them
    // out. Loose lies beside the pack folders instead of inside one. If both were taken in, the
    // list below would have seven names instead of five.
    fs::copy_file(FileOf(true, "Basics", "Init"), FileOf(true, "Basics", ".Init"));
    fs::copy_file(FileOf(true, "Basics", "Init"),
                  FileOf(true, "Basics", "Init").parent_path().parent_path() / "Loose");

    const auto browser = MakeController();
    browser->PopulateDatabase(true, false, false);
    // The expected order is that of the bytes: the quote (0x27) comes before "1" (0x31), then "B",
    // "I" and "i". Broken is in the list although its content is no preset.
    EXPECT_EQ(Shell("SELECT name FROM Preset_Id ORDER BY name;"),
              hostile + "\n100% _done_\nBroken\nInit\nit's");
    EXPECT_EQ(Shell("SELECT hex(name) FROM Preset_Id WHERE file_path LIKE '%DROP TABLE%';"), Hex(hostile));
    // A dropped Preset_Id would leave 21 tables.
    EXPECT_EQ(Shell("SELECT COUNT(*) FROM sqlite_master WHERE type='table';"), "22");
    EXPECT_EQ(Shell("PRAGMA integrity_check;"), "ok");
    // The inner SELECT sorts the tags before group_concat joins them, since group_concat by itself
    // promises no order.
    EXPECT_EQ(Shell("SELECT group_concat(t.name) FROM (SELECT ta.name FROM Preset_Tags pt JOIN Tags ta ON "
                    "ta.key_id = pt.tag_key JOIN Preset_Id pi ON pi.key_id = pt.preset_key WHERE pi.name = "
                    "'Init' ORDER BY ta.name) t;"),
              "dark,warm");
    EXPECT_EQ(Shell("SELECT p.name || '/' || p.factory FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack "
                    "WHERE pi.name = 'it''s';"),
              "Basics/1");
    EXPECT_EQ(Shell("SELECT COUNT(*) FROM Preset_Id WHERE key_id = 0;"), "0");
    EXPECT_TRUE(browser->PresetNameExists(hostile));
    // The pass has to hand its claim back at its end: a "1" left here would keep other instances
    // waiting until the claim is old enough to be taken over.
    EXPECT_EQ(Shell("SELECT value FROM Status WHERE name = 'DBUpdate';"), "0");
    const std::string counter = Shell("SELECT value FROM Status WHERE name = 'UpdateCounter';");
    // The keys are listed in the order of the names, so each place in the text belongs to one
    // preset. A row deleted and inserted again under a new key would change the text even if the
    // number of rows stayed the same.
    const std::string keys =
        Shell("SELECT group_concat(key_id) FROM (SELECT key_id FROM Preset_Id ORDER BY name);");

    // Unchanged files: nothing is written, the counter stays.
    browser->PopulateDatabase(true, false, false);
    // Other instances reload their columns when this counter changes, so a pass that found nothing
    // new must not raise it.
    EXPECT_EQ(Shell("SELECT value FROM Status WHERE name = 'UpdateCounter';"), counter);
    EXPECT_EQ(Shell("SELECT group_concat(key_id) FROM (SELECT key_id FROM Preset_Id ORDER BY name);"), keys);

    // A rewritten file keeps its key; the counter only grows.
    const fs::path init = FileOf(true, "Basics", "Init");
    // The new content alone might not be noticed: the pass compares the time of the file in whole
    // seconds, and this write can fall in the same second as the first. Moving the time five
    // seconds on makes the file differ from its row for certain.
    Write(true, "Basics", "Init", {"bright"});
    fs::last_write_time(init, fs::last_write_time(init) + std::chrono::seconds(5));
    browser->PopulateDatabase(true, false, false);
    EXPECT_EQ(Shell("SELECT group_concat(key_id) FROM (SELECT key_id FROM Preset_Id ORDER BY name);"), keys);
    // The counter goes up by one for the whole pass, not by one for each row or tag it writes.
    EXPECT_EQ(Shell("SELECT value FROM Status WHERE name = 'UpdateCounter';"),
              std::to_string(std::stoi(counter) + 1));
    // The query has no condition, so "bright" as its whole answer also shows that the links to
    // dark and warm are gone, not merely joined by a new one.
    EXPECT_EQ(Shell("SELECT ta.name FROM Preset_Tags pt JOIN Tags ta ON ta.key_id = pt.tag_key;"), "bright");

    // A removed file loses its row and every link; its unused tags go.
    fs::remove(init);
    // Init was the only preset with tags, so once its row is gone both the links and the tags must
    // be down to zero.
    browser->PopulateDatabase(true, false, false);
    EXPECT_EQ(Shell("SELECT COUNT(*) FROM Preset_Id WHERE name = 'Init';"), "0");
    EXPECT_EQ(Shell("SELECT COUNT(*) FROM Preset_Tags;"), "0");
    EXPECT_EQ(Shell("SELECT COUNT(*) FROM Tags;"), "0");
}

// The sum of two decimal texts, as decimal text of any length.
std::string AddDecimal(const std::string& a, const std::string& b)
{
    // Works on text because the sums needed below do not fit 64 bits: 1700000000 plus
    // 18446744073709551616 is 18446744075409551616, beyond the largest uint64_t.
    std::string sum;
    int carry = 0;
    // Goes from the last digit to the first and runs on while a carry is left, which can make the
    // sum one digit longer than both inputs: "99" and "1" give 0 carry 1, 0 carry 1, then 1, hence
    // "100". Two empty texts give an empty one.
    for (std::size_t i = 0; i < std::max(a.size(), b.size()) || carry != 0; ++i)
    {
        // The shorter text counts as 0 beyond its first digit. The largest value is 9 + 9 + 1 =
        // 19, so the carry is 0 or 1.
        const int digit = carry + (i < a.size() ? a[a.size() - 1 - i] - '0' : 0) +
                          (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
        sum.insert(sum.begin(), static_cast<char>('0' + digit % 10));
        carry = digit / 10;
    }
    return sum;
}

// Rows are written in batches of 31, changed and new files counted
// together: 62 new files make two full batches, 30 changed files and 2 new
// ones a full batch and one of the last row.
TEST_F(PresetDatabasePass, RowsAreCommittedInBatchesOf31)
{
    // Runs a pass with the database's statements going to a log, then reads the batch sizes off
    // that log: the row inserts counted up to each COMMIT. The capture lives only as long as one
    // call, so the second pass does not count the rows of the first.
    const auto batches = [&](const std::function<void()>& pass)
    {
        Velkaro::Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\ndatabase notice\n");
        pass();
        std::vector<int> sizes;
        int rows = 0;
        for (const std::string& line : log.GetLines())
        {
            // The space after the table name keeps out tables whose names merely begin with
            // Preset_Id. Changed files have to appear as this same INSERT too, or the second pass
            // could not give 31 and 1. A COMMIT with no such row before it belongs to other work
            // and adds no batch.
            if (line.find("[execute] INSERT INTO Preset_Id ") != std::string::npos)
                ++rows;
            else if (line.find("[execute] COMMIT") != std::string::npos && rows != 0)
            {
                sizes.push_back(rows);
                rows = 0;
            }
        }
        // The negative size cannot equal an expected one, so uncommitted rows fail the comparison
        // and show how many they were.
        if (rows != 0)
            sizes.push_back(-rows); // rows left without a commit
        return sizes;
    };
    for (int i = 0; i < 62; ++i)
        Write(false, "Mine", "Preset " + std::to_string(i));
    const auto browser = MakeController();
    // 62 is exactly twice 31, so the pass must end after the second batch without a third, empty
    // one.
    EXPECT_EQ(batches([&] { browser->PopulateDatabase(true, false, false); }), (std::vector<int>{31, 31}));

    // A stored time of 1 differs from the time of the file, so these 30 rows count as changed
    // without their files being touched.
    Shell("UPDATE Preset_Id SET time_last_save = '1' WHERE name IN (SELECT name FROM Preset_Id ORDER BY name "
          "LIMIT 30);");
    Write(false, "Mine", "Late 1");
    Write(false, "Mine", "Late 2");
    // 30 changed and 2 new files are 32 rows: the batch fills at 31 and the last row goes in one
    // of its own. Separate counting of the two kinds would give 30 and 2.
    EXPECT_EQ(batches([&] { browser->PopulateDatabase(true, false, false); }), (std::vector<int>{31, 1}));
    // No row may keep the planted time: the 30 changed rows were really written again, not just
    // counted.
    EXPECT_EQ(Shell("SELECT COUNT(*) FROM Preset_Id WHERE time_last_save = '1';"), "0");
}

// A row is written again from its file whenever its stored time is not
// exactly the file's: older, newer, no number, or one past 64 bits (which a
// wrapping reading would take for the file's own time). A time that is no
// number is thus repaired by the next pass.
TEST_F(PresetDatabasePass, ARowIsRewrittenUnlessItsStoredTimeIsTheFilesToTheSecond)
{
    Write(true, "Basics", "Init");
    const auto browser = MakeController();
    browser->PopulateDatabase(true, false, false);
    // The time is taken as the pass itself stored it, so the first case below compares equal
    // whatever clock or file system the test runs on.
    const std::string time = Shell("SELECT time_last_save FROM Preset_Id WHERE name = 'Init';");
    ASSERT_FALSE(time.empty());
    const uint64_t seconds = std::stoull(time);
    // Only the first case equals the file's time and leaves the row alone. The last one adds 2 to
    // the power of 64, so a reading that wraps at 64 bits would see the file's own time and
    // wrongly skip the row.
    const struct
    {
        std::string stored;
        bool rewritten;
    } cases[] = {
        {time, false},
        {std::to_string(seconds - 1), true},
        {std::to_string(seconds + 1), true},
        {"abc", true},
        {"", true},
        {AddDecimal(time, "18446744073709551616"), true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("stored " + c.stored);
        // The planted name tells the two outcomes apart: a pass that rewrites the row brings back
        // Init from the file, one that skips it leaves Marked. The UPDATE has no condition because
        // the table holds a single row, and as it sets both columns, no case depends on the one
        // before.
        ASSERT_EQ(Shell("UPDATE Preset_Id SET name = 'Marked', time_last_save = '" + c.stored + "';"), "");
        browser->PopulateDatabase(true, false, false);
        EXPECT_EQ(Shell("SELECT name || '|' || time_last_save FROM Preset_Id;"),
                  c.rewritten ? "Init|" + time : "Marked|" + c.stored);
    }
}

// Other products share the database: their rows stay whatever became of
// their files, which their own passes look after; a row of this product's
// instrument goes when its file is gone.
TEST_F(PresetDatabasePass, APassRemovesOnlyRowsOfItsOwnInstrumentWhoseFilesAreGone)
{
    Write(true, "Basics", "Init");
    Write(false, "Mine", "Lead");
    const auto browser = MakeController();
    browser->PopulateDatabase(true, false, false);
    // Adds two rows of instrument 20, neither with a file behind it: Far points outside the
    // presets folder, Near into another product's folder below it. So only the instrument can be
    // what keeps them, not where their paths lead.
    const std::string foreignRows =
        "INSERT INTO Preset_Id (name, pack, instrument_key, file_path, mode, hide_in_browser, "
        "time_last_save, "
        "sound_designer, type, favorite, rating) SELECT v.name, p.key_id, 20, v.path, 0, 0, '0', 1, 0, 0, 0 "
        "FROM Packs p, (SELECT 'Far' AS name, '/elsewhere/Far' AS path UNION ALL SELECT 'Near', '" +
        (mPresets / "Other" / "Factory" / "Basics" / "Near").string() +
        "') v WHERE p.name = 'Basics' AND p.factory = 1;";
    ASSERT_EQ(Shell(foreignRows), "");
    // Lead belongs to this product's instrument, 53, and its file is gone just like those of Far
    // and Near, so it alone has to disappear.
    fs::remove(FileOf(false, "Mine", "Lead"));
    browser->PopulateDatabase(true, false, false);
    EXPECT_EQ(Shell("SELECT name FROM Preset_Id ORDER BY name;"), "Far\nInit\nNear");
}

// A preset naming no sound designer is listed under its file's name when
// it is first found; a later change of the file takes what the file says,
// no designer or one named since.
TEST_F(PresetDatabasePass, ANewPresetWithoutADesignerIsListedUnderItsFileName)
{
    const fs::path path = FileOf(false, "Mine", "Night pad");
    fs::create_directories(path.parent_path());
    // Writes the whole preset anew and then moves its time on by the given seconds. The calls use
    // 0, 5 and 10 because each write starts from the current time: with 5 twice, two writes within
    // one second would end up with the same time and the pass would skip the second.
    const auto writeWithDesigner = [&](const std::string& designer, int later)
    {
        Velkaro::JuceVelkaroLib::PresetData preset;
        preset.mId.mName = "Night pad";
        preset.mId.mPackName = "Mine";
        preset.mId.mInstrumentId = kOwnInstrument;
        preset.mId.mType = "Pad";
        preset.mId.mSoundDesigner = designer;
        preset.mParameterValues = {{"Volume", 0.5f}};
        // A failed ASSERT returns from the lambda, not from the test, and needs a function without
        // a return value, which is why the lambda returns nothing.
        ASSERT_TRUE(Velkaro::JuceVelkaroLib::IPresetManager::WritePresetFile(path.string(), preset));
        fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(later));
    };
    // Because of the inner join the answer is empty both for a designer with an empty name and for
    // a row that points to no designer.
    const std::string designerOfRow =
        "SELECT sd.name FROM Preset_Id pi JOIN Sound_Designers sd ON sd.key_id = "
        "pi.sound_designer WHERE pi.name = 'Night pad';";
    writeWithDesigner("", 0);
    const auto browser = MakeController();
    browser->PopulateDatabase(true, false, false);
    EXPECT_EQ(Shell(designerOfRow), "Night pad");
    writeWithDesigner("", 5);
    browser->PopulateDatabase(true, false, false);
    EXPECT_EQ(Shell(designerOfRow), "") << "a changed file gets no designer of its own";
    // An empty designer above would also be the answer if the preset had lost its row, so the row
    // itself is counted here.
    EXPECT_EQ(Shell("SELECT COUNT(*) FROM Preset_Id WHERE name = 'Night pad';"), "1");
    writeWithDesigner("Bea", 10);
    browser->PopulateDatabase(true, false, false);
    EXPECT_EQ(Shell(designerOfRow), "Bea");
}

// Every file below folder with its bytes: what a listing and checksums of
// an installation compare.
std::map<std::string, std::string> FolderContents(const fs::path& folder)
{
    // The keys are paths relative to the folder, in sorted order, so two snapshots can be compared
    // with ==. Folders are entered too, with no bytes, so a newly made empty folder shows as a
    // difference.
    std::map<std::string, std::string> contents;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    {
        std::string bytes;
        if (entry.is_regular_file())
        {
            std::ifstream in(entry.path(), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        contents[fs::relative(entry.path(), folder).string()] = bytes;
    }
    return contents;
}

// The resources folder of the process for one test, the previous one after.
class ResourcesFolderScope
{
public:
    // The previous folder is read in the initialiser list, which runs before the body sets the new
    // one. Reading it after that would save the new folder and restore nothing.
    explicit ResourcesFolderScope(const fs::path& folder)
        : mPrevious(CSingleton<Velkaro::Resources>::GetInstance()->GetResourcesFolder())
    {
        CSingleton<Velkaro::Resources>::GetInstance()->SetResourcesFolder(folder.string());
    }
    // The resources folder belongs to a singleton shared by the whole process, so it must be put
    // back for the tests that follow. The destructor does so even when a failed ASSERT leaves the
    // test early.
    ~ResourcesFolderScope() { CSingleton<Velkaro::Resources>::GetInstance()->SetResourcesFolder(mPrevious); }
    // A copy would put the old folder back a second time, at the end of its own life, perhaps
    // while the first scope still needs the new one.
    ResourcesFolderScope(const ResourcesFolderScope&) = delete;
    ResourcesFolderScope& operator=(const ResourcesFolderScope&) = delete;

private:
    std::string mPrevious;
};

// A favourite of a factory preset the installed bundle ships is its user's
// own: the bundle (read-only, and the tests run as root, who could write it
// anyway) keeps every byte, another instance of the same user reads the
// mark back, and another user never sees it.
// A pass that changes rows counts one update; a stored counter that is no
// number, or would overflow, starts again at 1, never at the 0 a watch
// takes for "nothing changed".
TEST_F(PresetDatabasePass, AChangingPassCountsOnFromWhateverTheCounterHolds)
{
    Write(true, "Basics", "Init");
    const auto browser = MakeController();
    // This first pass makes sure the UpdateCounter row exists: the UPDATE in the loop changes a
    // row but would not create one.
    browser->PopulateDatabase(true, false, false);
    // The last value is the largest 64-bit number, where adding one would wrap to 0. The empty
    // text and "x7" are no numbers, so counting begins again at 1, while 41 simply goes on to 42.
    const struct
    {
        const char* stored;
        const char* counted;
    } cases[] = {{"41", "42"}, {"", "1"}, {"x7", "1"}, {"18446744073709551615", "1"}};
    int added = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        Shell(std::string("UPDATE Status SET value = '") + c.stored + "' WHERE name = 'UpdateCounter';");
        // Each round needs a file not seen before, as a pass without changes leaves the counter
        // alone and the planted value would still be there.
        Write(true, "Basics", "Added " + std::to_string(added++));
        browser->PopulateDatabase(true, false, false);
        EXPECT_EQ(Shell("SELECT value FROM Status WHERE name = 'UpdateCounter';"), c.counted);
    }
}

TEST_F(PresetDatabasePass, AShippedPresetsFavouriteStaysWithItsUserAndOutOfTheBundle)
{
    const fs::path resources = mRoot.GetPath() / "Installed" / "Tavorin.vst3" / "Contents" / "Resources";
    fs::create_directories(resources);
    fs::copy(fs::path(TAVORIN_SOURCE_DIR) / "resources" / "Presets", resources / "Presets",
             fs::copy_options::recursive);
    const fs::path bundle = resources.parent_path().parent_path();
    // Write permission goes only after the copy is complete, as nothing could be added to the
    // folders afterwards. The iterator does not return the folder it starts from, so the bundle
    // itself follows in a call of its own.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(bundle))
        fs::permissions(entry.path(),
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    fs::permissions(bundle, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    // The snapshot holds names and bytes but no permissions or times, so it answers just the
    // question whether anything in the bundle was added, removed or rewritten.
    const std::map<std::string, std::string> before = FolderContents(bundle);
    ResourcesFolderScope installed(resources);
    // canonical() throws if the file does not exist, so a shipped preset that was renamed or
    // removed stops the test here.
    const fs::path shipped =
        fs::canonical(resources / "Presets" / "Tavorin" / "Factory" / "Basics" / "Eight-Bit Saw");

    const auto browser = MakeController();
    // Set before the pass, which is then to list the presets of the bundle: the key looked up
    // below comes from there.
    browser->SetShippedPresetsFolder((resources / "Presets").string());
    browser->PopulateDatabase(true, false, false);
    ASSERT_TRUE(browser->WaitForDatabase(Velkaro::Testing::kWaitBound));
    const std::string key = Shell("SELECT key_id FROM Preset_Id WHERE name = 'Eight-Bit Saw';");
    ASSERT_FALSE(key.empty());
    EXPECT_TRUE(browser->SetFavorite({key}, true));

    EXPECT_EQ(FolderContents(bundle), before) << "the installed bundle was written";
    PresetDataId read;
    // Reads the mark from disk through a static function, past the controller and its database, as
    // a newly started instance would. A favourite kept only in the row would not show here.
    ASSERT_TRUE(Velkaro::JuceVelkaroLib::IPresetManager::ReadPresetId(shipped.string(), read));
    EXPECT_TRUE(read.mIsFavorite) << "the same user's next instance lost the favourite";
    {
        // Another user: a home of their own.
        Velkaro::Testing::TempRoot other("tavorin-other-user");
        // The other user lasts only for this block, and the read uses the very same path. What
        // differs between the two answers is therefore whose files are consulted, not the preset.
        ASSERT_TRUE(Velkaro::JuceVelkaroLib::IPresetManager::ReadPresetId(shipped.string(), read));
        EXPECT_FALSE(read.mIsFavorite) << "another user sees this user's favourite";
    }

    // Taking the mark back is the user's file again, the bundle untouched.
    EXPECT_TRUE(browser->SetFavorite({key}, false));
    ASSERT_TRUE(Velkaro::JuceVelkaroLib::IPresetManager::ReadPresetId(shipped.string(), read));
    EXPECT_FALSE(read.mIsFavorite);
    EXPECT_EQ(FolderContents(bundle), before) << "the installed bundle was written";

    // Gives the owner write permission back, since the entries of a read-only folder cannot be
    // removed when the test's own folder is cleared away, unless root does it.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(bundle))
        fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
    fs::permissions(bundle, fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(PresetDatabasePass, AMissingPresetsFolderDeletesNothing)
{
    // The presets on a disk of their own, which goes away.
    const fs::path disk = mRoot.GetPath() / "Disk";
    // The root has to move before the two Writes, so that their files land on the disk that goes
    // away later. The two rows counted after the pass confirm that they did.
    mManager.mPresetsRootFolder = disk.string();
    Write(true, "Basics", "Init");
    Write(false, "Mine", "Lead");
    const auto browser = MakeController();
    browser->PopulateDatabase(true, false, false);
    ASSERT_EQ(Shell("SELECT COUNT(*) FROM Preset_Id;"), "2");
    // Renamed, not deleted, so the same files with the same times can come back at the end.
    fs::rename(disk, mRoot.GetPath() / "Unmounted");
    {
        Velkaro::Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\npreset error\n");
        browser->PopulateDatabase(true, false, false);
        EXPECT_TRUE(
            log.Contains("preset", "error",
                         "[ processPresetsFiles ] [DIR NOT FOUND] Cannot process presets " + disk.string()));
    }
    // A missing folder read as an empty one would look as if both files had been deleted, and a
    // pass removes rows whose files are gone. Both rows must therefore outlast the pass.
    EXPECT_EQ(Shell("SELECT COUNT(*) FROM Preset_Id;"), "2");
    // A file where the folder was is no folder either.
    std::ofstream(disk) << "not a folder";
    {
        // A capture of its own for the second pass: the line logged by the first one cannot
        // satisfy this check.
        Velkaro::Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\npreset error\n");
        browser->PopulateDatabase(true, false, false);
        EXPECT_TRUE(
            log.Contains("preset", "error",
                         "[ processPresetsFiles ] [DIR NOT FOUND] Cannot process presets " + disk.string()));
    }
    EXPECT_EQ(Shell("SELECT COUNT(*) FROM Preset_Id;"), "2");
    // The file has to go first, since a folder cannot be renamed onto it. With the disk back and
    // only Lead deleted, the same controller must remove that one row again, so the earlier
    // refusals left nothing switched off.
    fs::remove(disk);
    fs::rename(mRoot.GetPath() / "Unmounted", disk);
    fs::remove(FileOf(false, "Mine", "Lead"));
    browser->PopulateDatabase(true, false, false);
    EXPECT_EQ(Shell("SELECT name FROM Preset_Id;"), "Init");
}

TEST_F(PresetDatabasePass, HostileNamesSavedReadBackByteEqual)
{
    // No pass runs in this test. The rows come from RecordPresetFile alone, so the names need not
    // be possible as file names: one of them is 10241 bytes long.
    const auto browser = MakeController();
    // A quote, a statement, a LIKE wildcard, UTF-8 sequences of two and four bytes, and a long
    // text with the quote at its very end, where a shortened copy would lose it.
    const std::vector<std::string> names = {"it's", "'); DROP TABLE Preset_Id; --", "100%",
                                            "\xC3\xA9t\xC3\xA9 \xF0\x9F\x8E\xB9",
                                            std::string(10240, 'n') + "'"};
    int index = 0;
    for (const std::string& name : names)
    {
        PresetDataId id;
        id.mName = name;
        id.mPackName = name;
        id.mSoundDesigner = name;
        id.mComment = name;
        id.mTags = {name};
        id.mInstrumentId = kOwnInstrument;
        // The index gives each row a path of its own. The same name also serves as pack, designer,
        // comment and tag, so each of those goes through its own table or column.
        browser->RecordPresetFile(id, (mPresets / ("saved" + std::to_string(index++))).string(), 7, true);
        EXPECT_TRUE(browser->PresetNameExists(name));
        EXPECT_TRUE(browser->PackExists(name));
    }
    // Moves the write-ahead log into the database file before the sqlite3 program opens it.
    browser->GetModel().GetDatabase().Checkpoint(1);
    // Built the way sqlite3 prints rows: columns parted by a bar, rows by a line break. Hex keeps
    // bars, quotes and line breaks within a name from being taken for those separators.
    std::string expected;
    for (const std::string& name : names)
        expected +=
            (expected.empty() ? "" : "\n") + Hex(name) + "|" + Hex(name) + "|" + Hex(name) + "|" + Hex(name);
    EXPECT_EQ(
        Shell(
            "SELECT hex(pi.name), hex(p.name), hex(sd.name), hex(pi.comment) FROM Preset_Id pi JOIN Packs p "
            "ON p.key_id = pi.pack JOIN Sound_Designers sd ON sd.key_id = pi.sound_designer ORDER BY "
            "pi.key_id;"),
        expected);
    // Five presets with one tag each make five links.
    EXPECT_EQ(Shell("SELECT COUNT(*) FROM Preset_Tags;"), "5");
    EXPECT_EQ(Shell("SELECT COUNT(*) FROM sqlite_master WHERE type='table';"), "22");
}

TEST_F(PresetDatabasePass, TheClaimIsTakenOnlyWhenFreeOrStale)
{
    Write(true, "Basics", "Init");
    // A fixed clock makes the age of a claim exact, however long the test takes to get from
    // planting it to starting the pass.
    constexpr uint64_t kNow = 2000000000;
    struct Case
    {
        const char* label;
        const char* claim; // the Status row before the start, empty for none
        uint64_t age;
        bool runs;
    };
    // Only a standing claim, value 1, is judged by its age. One of 121 seconds, stamped
    // 1999999879, is taken over; one of 10 seconds, stamped 1999999990, is respected. A value of 0
    // is free however recent it is.
    const Case cases[] = {
        {"no row", "", 0, true},
        {"a finished pass", "0", 5, true},
        {"a pass running elsewhere", "1", 10, false},
        {"a claim left behind", "1", 121, true},
        {"a claim from the future", "1", 0, false},
    };
    for (const Case& c : cases)
    {
        // The database goes together with its two companion files, as a write-ahead log left from
        // the last round does not belong to a new database. No controller has them open: the one
        // of the previous round ended with its loop body.
        fs::remove(DatabasePath());
        fs::remove(DatabasePath() + "-wal");
        fs::remove(DatabasePath() + "-shm");
        auto browser = MakeController();
        browser->GetModel().SetClock([] { return kNow; });
        const std::string stamp = std::to_string(kNow - c.age);
        // The row can be planted before any pass because the controller has already created the
        // tables. With an empty claim nothing is inserted, which is the state of a database never
        // updated.
        if (c.claim[0] != '\0')
            browser->GetModel().GetDatabase().execute(
                "INSERT INTO Status (name, value, timestamp) VALUES ('DBUpdate', ?, ?)",
                {std::string(c.claim), stamp});
        browser->PopulateDatabase(true, false, false);
        browser->GetModel().GetDatabase().Checkpoint(1);
        // The database is new in each round, so Init can be known only if this pass ran.
        EXPECT_EQ(browser->PresetNameExists("Init"), c.runs) << c.label;
        EXPECT_EQ(browser->IsWaitingForUpdate(), !c.runs) << c.label;
        // Waiting never renews the other instance's claim.
        EXPECT_EQ(Shell("SELECT value || '/' || timestamp FROM Status WHERE name = 'DBUpdate';"),
                  c.runs ? "0/" + std::to_string(kNow) : std::string(c.claim) + "/" + stamp)
            << c.label;
    }
}

TEST_F(PresetDatabasePass, DestroyingTheControllerMidPassJoinsAndReleasesTheClaim)
{
    // Many files, spread over five packs and both the factory and the user side, give the pass
    // enough work that it is likely to be still running when the controller is destroyed.
    for (int i = 0; i < 150; ++i)
        Write(i % 2 == 0, "Pack" + std::to_string(i % 5), "Preset " + std::to_string(i));
    for (int round = 0; round < 3; ++round)
    {
        auto browser = MakeController();
        browser->PopulateDatabase(true, true, false);
        // Destroyed straight after the start. The claim is checked on the next line without any
        // wait, so the destructor may return only once the pass's thread has ended and released
        // it.
        browser.reset();
        EXPECT_EQ(Shell("SELECT value FROM Status WHERE name = 'DBUpdate';"), "0") << round;
        EXPECT_EQ(Shell("PRAGMA integrity_check;"), "ok") << round;
    }
    // The interrupted rounds worked on this same file, so a complete pass must still be able to
    // start from whatever rows they left and arrive at all 150 presets.
    auto browser = MakeController();
    browser->PopulateDatabase(true, true, false);
    ASSERT_TRUE(browser->WaitForDatabase(Velkaro::Testing::kWaitBound));
    EXPECT_EQ(browser->GetPresetsOfInstrument(2, kOwnInstrument).size(), 150u);
}

TEST_F(PresetDatabasePass, FavouritesGoToTheFileFirstAndDeletionsOnlyToIndexedFiles)
{
    const fs::path user = Write(false, "Mine", "Lead");
    const fs::path factory = Write(true, "Basics", "Init");
    const auto browser = MakeController();
    browser->PopulateDatabase(true, false, false);
    const std::string userKey = Shell("SELECT key_id FROM Preset_Id WHERE name = 'Lead';");
    const std::string factoryKey = Shell("SELECT key_id FROM Preset_Id WHERE name = 'Init';");

    const auto bytesOf = [](const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string factoryBytes = bytesOf(factory);
    const std::string userBytes = bytesOf(user);
    const uint64_t before = browser->GetModel().GetDatabase().GetExecuteCount();
    // An empty list counts as success, and the unchanged statement count shows that the database
    // was not even asked.
    EXPECT_TRUE(browser->SetFavorite({}, true));
    EXPECT_EQ(browser->GetModel().GetDatabase().GetExecuteCount(), before) << "no key, no statement";

    // The last two entries are not keys. They neither fail the call nor stop the two real keys
    // beside them from being marked.
    EXPECT_TRUE(browser->SetFavorite({userKey, factoryKey, "", "1 OR 1=1"}, true));
    EXPECT_EQ(bytesOf(factory), factoryBytes) << "a factory preset's mark goes to its side file";
    EXPECT_TRUE(fs::exists(Velkaro::JuceVelkaroLib::IPresetManager::GetInfoFilePath(factory.string())));
    EXPECT_NE(bytesOf(user), userBytes) << "a user preset's mark goes to its own file";
    browser->GetModel().GetDatabase().Checkpoint(1);
    EXPECT_EQ(Shell("SELECT group_concat(favorite) FROM Preset_Id;"), "1,1");
    Velkaro::JuceVelkaroLib::PresetDataId read;
    // The rows already say 1,1; reading both files shows that the marks are on disk as well, where
    // a later pass would take them from.
    ASSERT_TRUE(Velkaro::JuceVelkaroLib::IPresetManager::ReadPresetId(user.string(), read));
    EXPECT_TRUE(read.mIsFavorite);
    ASSERT_TRUE(Velkaro::JuceVelkaroLib::IPresetManager::ReadPresetId(factory.string(), read));
    EXPECT_TRUE(read.mIsFavorite);

    // A file that cannot be written keeps its row as the file says.
    fs::permissions(user.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    // Folder and file both lose write permission: the file can be neither written in place nor
    // replaced by a new one put into its folder.
    fs::permissions(user, fs::perms::owner_read);
    // Root passes access() whatever the permissions say, so both outcomes are accepted but must
    // agree: true with a stored 0, or false with the row still at 1. A false answer beside a row
    // already changed would fail.
    const bool writable = ::access(user.c_str(), W_OK) == 0; // root writes anyway
    EXPECT_EQ(browser->SetFavorite({userKey}, false), writable);
    browser->GetModel().GetDatabase().Checkpoint(1);
    EXPECT_EQ(Shell("SELECT favorite FROM Preset_Id WHERE name = 'Lead';"), writable ? "0" : "1");
    // The preset is deleted further down, and removing a file needs write permission on its
    // folder.
    fs::permissions(user.parent_path(), fs::perms::owner_all);
    fs::permissions(user, fs::perms::owner_read | fs::perms::owner_write);

    // Only an indexed file is deleted.
    const fs::path stray = mRoot.GetPath() / "stray";
    std::ofstream(stray) << "keep";
    EXPECT_FALSE(browser->DeletePresetAtPath(stray.string()));
    EXPECT_TRUE(fs::exists(stray));
    // The key is right but the path is not the one in its row, so the call refuses. That the
    // deletion by path on the next line still succeeds shows the refusal left row and file in
    // place.
    EXPECT_FALSE(browser->DeletePreset(std::stoll(userKey), stray.string()));
    EXPECT_TRUE(browser->DeletePresetAtPath(user.string()));
    EXPECT_FALSE(fs::exists(user));
    browser->GetModel().GetDatabase().Checkpoint(1);
    EXPECT_EQ(Shell("SELECT name FROM Preset_Id;"), "Init");
}

// Whether the capture holds a line of category at level error whose message
// is the controller's source-location prefix for operation, then text.
bool HasControllerLine(const Velkaro::Testing::LogCapture& log, const std::string& category,
                       const std::string& operation, const std::string& text)
{
    // The trailing line break pins the text to the end of the line, so a message that goes on
    // after the expected text does not match.
    const std::string tail = " [ " + operation + " ] " + text + "\n";
    for (const std::string& line : log.GetLines())
    {
        const std::size_t prefix = line.find("| PresetBrowserController:");
        // The tests run from left to right and the order matters: the length is checked before the
        // subtraction, which would wrap for a line shorter than the tail. Upper and lower case
        // count, so the categories preset and Preset stay apart.
        if (line.find(" | " + category + " ") == std::string::npos ||
            line.find(" | error ") == std::string::npos || prefix == std::string::npos ||
            line.size() < tail.size() || line.compare(line.size() - tail.size(), tail.size(), tail) != 0)
            continue;
        // The source line is not fixed, only that it is a number. In "| PresetBrowserController:12
        // [ DeletePreset ] ..." the first character after the colon that is no digit must be the
        // space where the tail begins. With no digits at all, end equals digits and the line is
        // refused.
        const std::size_t digits = prefix + std::string("| PresetBrowserController:").size();
        const std::size_t end = line.size() - tail.size();
        if (end > digits && line.find_first_not_of("0123456789", digits) == end)
            return true;
    }
    return false;
}

// A preset removal whose rows or file cannot go, and an edit of a preset
// that cannot be found or read, change nothing, answer so, and log the
// controller's own line: its source location, the operation, the text.
TEST_F(PresetDatabasePass, FailedRemovalsAndEditsChangeNothingAndLogTheirOwnLines)
{
    Write(false, "Mine", "Lead");
    Write(false, "Mine", "Pad");
    Write(false, "Mine", "Gone");
    Write(false, "Mine", "Broken");
    Write(false, "Mine", "Quiet");
    const auto browser = MakeController();
    browser->PopulateDatabase(true, false, false);
    const auto keyOf = [&](const std::string& name)
    { return Shell("SELECT key_id FROM Preset_Id WHERE name = '" + name + "';"); };
    Database& db = browser->GetModel().GetDatabase();
    // RAISE(ABORT) makes the DELETE fail with this text, which must then turn up in the
    // controller's message.
    ASSERT_EQ(db.execute("CREATE TRIGGER keep_lead BEFORE DELETE ON Preset_Id WHEN old.name = 'Lead' BEGIN "
                         "SELECT RAISE(ABORT, 'kept by a trigger'); END;"),
              0);
    // Quiet's row is kept without an error: every statement succeeds.
    ASSERT_EQ(db.execute("CREATE TRIGGER keep_quiet BEFORE DELETE ON Preset_Id WHEN old.name = 'Quiet' BEGIN "
                         "SELECT RAISE(IGNORE); END;"),
              0);
    // Pad's row names a folder that holds a file: no removal takes it.
    const fs::path folder = mRoot.GetPath() / "Pad folder";
    fs::create_directories(folder);
    std::ofstream(folder / "inside") << "keep";
    // Removing a folder that is not empty fails with the system's "Directory not empty", the text
    // expected in the case below.
    ASSERT_EQ(db.execute("UPDATE Preset_Id SET file_path = ? WHERE name = 'Pad'", {folder.string()}), 0);
    // Gone loses its file and Broken its content only after the pass, so both still have rows that
    // an edit can find.
    fs::remove(FileOf(false, "Mine", "Gone"));
    std::ofstream(FileOf(false, "Mine", "Broken"), std::ios::trunc) << "not a preset";

    // Both spellings of the category are switched on because the controller's lines use the one or
    // the other. Beginning the capture here keeps the preparations out of it.
    Velkaro::Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\npreset info\nPreset info\n");
    const struct
    {
        const char* what;
        std::function<bool()> act;
        std::string category, operation, text;
        fs::path kept;
    } cases[] = {
        {"rows that are not removed",
         [&]
         { return browser->DeletePreset(std::stoll(keyOf("Lead")), FileOf(false, "Mine", "Lead").string()); },
         "preset", "DeletePreset",
         "Failed to remove preset " + keyOf("Lead") + " with error : kept by a trigger",
         FileOf(false, "Mine", "Lead")},
        {"rows kept while every statement succeeds",
         [&] {
             // The trigger skips this deletion without an error, so success of the statements
             // proves nothing. The failure can be noticed only by looking whether the row is still
             // there.
             return browser->DeletePreset(std::stoll(keyOf("Quiet")),
                                          FileOf(false, "Mine", "Quiet").string());
         },
         "preset", "DeletePreset",
         "Failed to remove preset " + keyOf("Quiet") + " with error : rows not removed",
         FileOf(false, "Mine", "Quiet")},
        {"a file that is not removed",
         [&] { return browser->DeletePreset(std::stoll(keyOf("Pad")), folder.string()); }, "preset",
         "DeletePreset", "Failed to remove preset " + keyOf("Pad") + " with error : Directory not empty",
         folder / "inside"},
        {"a key without a row",
         [&] { return browser->updatePreset(PresetInfoFields{}, "999", false, false, false); },
         "preset",
         "updatePreset",
         "Preset not found in DB. key_id=999",
         {}},
        {"a row without its file",
         [&] { return browser->updatePreset(PresetInfoFields{}, keyOf("Gone"), false, false, false); },
         "preset",
         "updatePreset",
         "Preset path not exiting. key_id=" + keyOf("Gone"),
         {}},
        {"a file that cannot be read",
         [&] { return browser->updatePreset(PresetInfoFields{}, keyOf("Broken"), false, false, false); },
         "Preset", "updatePreset",
         "Error Can't read preset File " + fs::weakly_canonical(FileOf(false, "Mine", "Broken")).string(),
         FileOf(false, "Mine", "Broken")},
    };
    // Taken after the preparations, so it includes the folder now entered as Pad's path.
    const std::string rows = Shell("SELECT group_concat(name || '@' || file_path) FROM Preset_Id;");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case has to log its own line; without this, one from an earlier case could match.
        log.Clear();
        EXPECT_FALSE(c.act());
        EXPECT_TRUE(HasControllerLine(log, c.category, c.operation, c.text))
            << ::testing::PrintToString(log.GetLines());
        // The cases without a file to keep leave this path empty.
        if (!c.kept.empty())
            EXPECT_TRUE(fs::exists(c.kept));
        db.Checkpoint(1);
        EXPECT_EQ(Shell("SELECT group_concat(name || '@' || file_path) FROM Preset_Id;"), rows)
            << "every row stays";
    }
}

TEST_F(PresetDatabasePass, ConsoleLookUpsFindByExactNameAndPrefix)
{
    Write(true, "Basics", "Init");
    Write(true, "Basics", "it's");
    Write(false, "Mine", "Init");
    Write(false, "Mine", "In_tro");
    const auto browser = MakeController();
    browser->PopulateDatabase(true, false, false);
    // An empty pack and instrument 0 leave the search open, so the Init of each pack is found.
    // Naming the pack Mine and the instrument 53 leaves one, and instrument 4 has none.
    EXPECT_EQ(browser->FindPresetFiles("Init", "", 0).size(), 2u);
    EXPECT_EQ(browser->FindPresetFiles("Init", "Mine", 53).size(), 1u);
    EXPECT_TRUE(browser->FindPresetFiles("Init", "", 4).empty());
    // The exact look-up minds upper and lower case, while the look-ups by prefix below do not.
    EXPECT_TRUE(browser->FindPresetFiles("init", "", 0).empty());
    // Init is in two packs but is listed once, as these are names and not files.
    EXPECT_EQ(browser->FindPresetNamesByPrefix("in", "", 0), (std::vector<std::string>{"In_tro", "Init"}));
    EXPECT_EQ(browser->FindPresetNamesByPrefix("it'", "", 0), (std::vector<std::string>{"it's"}));
    // An underscore in the prefix stands for any one character, so "In_t" matches Init, with its
    // second "i" in that place, as well as In_tro.
    EXPECT_EQ(browser->FindPresetNamesByPrefix("In_t", "", 0), (std::vector<std::string>{"In_tro", "Init"}));
    EXPECT_EQ(browser->FindPackNamesByPrefix("m", "", 0), (std::vector<std::string>{"Mine"}));
    EXPECT_EQ(browser->FindInstrumentNamesByPrefix("tav", "", "Basics"),
              (std::vector<std::string>{"Tavorin"}));
    // An unknown key gives an empty path.
    EXPECT_EQ(browser->GetPresetFilePathByKey(999), "");
}

// The name look-ups take the browser's instrument condition: the instrument
// of multi presets lists those only, an excluded instrument lists nothing,
// whether asked for by id or with 0; the file look-up by exact name names
// every listed instrument.
TEST_F(PresetDatabasePass, ConsoleNameLookUpsHoldToTheInstrumentCondition)
{
    Write(true, "Basics", "Init");
    Write(true, "Multis", "Inner");
    Write(true, "Singles", "Intro");
    Write(true, "Excluded", "Inside");
    const auto browser = MakeController();
    browser->PopulateDatabase(true, false, false);
    // The names are fetched by their keys, and the assertion that follows makes sure they came out
    // as 53, 26 and 1 before the cases rely on those numbers.
    browser->GetModel().AddInstruments({"Tavorin", Velkaro::JuceVelkaroLib::GetInstrumentName(26),
                                        Velkaro::JuceVelkaroLib::GetInstrumentName(1)},
                                       true);
    ASSERT_EQ(browser->GetModel().GetInstrumentKeys(), (std::vector<std::string>{"53", "26", "1"}));
    // The pass files all four presets under 53, so the other instruments are planted here. Inner
    // and Intro share instrument 26 and differ only in mode, 1 against 0, which is the difference
    // the multi condition looks at.
    Shell("UPDATE Preset_Id SET instrument_key = 26, mode = 1 WHERE name = 'Inner';"
          "UPDATE Preset_Id SET instrument_key = 26, mode = 0 WHERE name = 'Intro';"
          "UPDATE Preset_Id SET instrument_key = 1 WHERE name = 'Inside';");

    using Names = std::vector<std::string>;
    struct Case
    {
        const char* what;
        std::function<Names()> got;
        Names expected;
    };
    // Of the four names beginning with "in", Intro drops out for its mode 0 and Inside for its
    // excluded instrument 1, leaving Init and Inner. Their packs follow the same rule: Singles and
    // Excluded hold nothing that is listed, so they are missing as well.
    const Case cases[] = {
        {"names of every listed instrument",
         [&] { return browser->FindPresetNamesByPrefix("in", "", 0); },
         {"Init", "Inner"}},
        {"names of the multi instrument",
         [&] { return browser->FindPresetNamesByPrefix("", "", 26); },
         {"Inner"}},
        {"names of an excluded instrument", [&] { return browser->FindPresetNamesByPrefix("", "", 1); }, {}},
        {"packs of every listed instrument",
         [&] { return browser->FindPackNamesByPrefix("", "", 0); },
         {"Basics", "Multis"}},
        {"packs of the multi instrument",
         [&] { return browser->FindPackNamesByPrefix("", "", 26); },
         {"Multis"}},
        {"packs of an excluded instrument", [&] { return browser->FindPackNamesByPrefix("", "", 1); }, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got(), c.expected) << c.what;
    // The two presets hidden from the name look-ups are both found by their exact names.
    EXPECT_EQ(browser->FindPresetFiles("Intro", "", 0).size(), 1u);
    EXPECT_EQ(browser->FindPresetFiles("Inside", "", 1).size(), 1u);
}

// The console's look-ups at their edges: packs without presets, the optional
// pack and preset names, and a browser listing no instrument, which finds no
// file and no instrument but leaves the name look-ups unrestricted.
TEST_F(PresetDatabasePass, ConsoleLookUpsAtTheirEdges)
{
    Write(true, "Basics", "Init");
    Write(true, "Basics", "it's");
    Write(false, "Mine", "Init");
    Write(false, "Mine", "In_tro");
    const auto browser = MakeController();
    browser->PopulateDatabase(true, false, false);
    // Mystery has no presets. It begins with "m" like Mine, so a look-up that read the Packs table
    // alone would return both.
    Shell("INSERT INTO Packs (name, factory) VALUES ('Mystery', 0);");
    // A second controller on the same rows and with the same manager, so any difference in its
    // answers comes from its empty instrument list.
    const auto unlisted =
        std::make_unique<PresetBrowserController>(DatabasePath(), &mManager, std::vector<std::string>{});
    ASSERT_TRUE(unlisted->GetModel().GetInstrumentKeys().empty());

    using Names = std::vector<std::string>;
    struct Case
    {
        const char* what;
        std::function<Names()> got;
        Names expected;
    };
    // Reduces a match to file, pack folder and instrument, such as "Init@Basics:53", so the
    // expected values do not depend on where the test's folder lies.
    const auto paths = [](const std::vector<PresetBrowserController::PresetFileMatch>& matches)
    {
        Names texts;
        for (const auto& match : matches)
            texts.push_back(fs::path(match.mPath).filename().string() + "@" +
                            fs::path(match.mPath).parent_path().filename().string() + ":" +
                            std::to_string(match.mInstrumentId));
        return texts;
    };
    // In these calls an empty text or a 0 leaves a condition out, while a value that matches
    // nothing, such as instrument 4, gives an empty list. The last four cases ask the controller
    // without instruments, where the two kinds of look-up part ways.
    const Case cases[] = {
        {"a pack without presets is no pack",
         [&] { return browser->FindPackNamesByPrefix("m", "", 0); },
         {"Mine"}},
        {"packs of one preset name",
         [&] { return browser->FindPackNamesByPrefix("", "Init", 0); },
         {"Basics", "Mine"}},
        {"packs of an unknown instrument", [&] { return browser->FindPackNamesByPrefix("", "", 4); }, {}},
        {"names in one pack",
         [&] { return browser->FindPresetNamesByPrefix("", "Basics", 53); },
         {"Init", "it's"}},
        {"names matching nothing", [&] { return browser->FindPresetNamesByPrefix("x", "", 0); }, {}},
        {"names of an unknown instrument", [&] { return browser->FindPresetNamesByPrefix("", "", 4); }, {}},
        {"the file in one pack",
         [&] { return paths(browser->FindPresetFiles("Init", "Basics", 0)); },
         {"Init@Basics:53"}},
        {"instruments of a preset",
         [&] { return browser->FindInstrumentNamesByPrefix("TAV", "Init", ""); },
         {"Tavorin"}},
        {"instruments of no preset",
         [&] { return browser->FindInstrumentNamesByPrefix("tav", "Nothing", ""); },
         {}},
        {"instruments of no pack",
         [&] { return browser->FindInstrumentNamesByPrefix("", "", "Mystery"); },
         {}},
        {"no instrument listed: no instrument",
         [&] { return unlisted->FindInstrumentNamesByPrefix("tav", "", ""); },
         {}},
        {"no instrument listed: no file",
         [&] { return paths(unlisted->FindPresetFiles("Init", "", 0)); },
         {}},
        {"no instrument listed: names unrestricted",
         [&] { return unlisted->FindPresetNamesByPrefix("in", "", 0); },
         {"In_tro", "Init"}},
        {"no instrument listed: packs unrestricted",
         [&] { return unlisted->FindPackNamesByPrefix("", "", 0); },
         {"Basics", "Mine"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got(), c.expected) << c.what;
}

} // namespace
