// Opening the preset database: every state a "db.db3" can be found in, what
// the model makes of it, checked with the sqlite3 program on the same file.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "jucevelkarolib/src/presetbrowser/Database.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseRowCallbacks.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserModel.h"
#include "jucevelkarolib/src/presetbrowser/PresetDatabaseSchema.h"
#include "tests/jucevelkarolib/presetbrowser/SqliteShell.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempRoot.h"
#include "tests/support/WaitUntil.h"

namespace
{

namespace fs = std::filesystem;
using Velkaro::JuceVelkaroLib::Database;
using Velkaro::JuceVelkaroLib::PresetBrowserModel;
using Velkaro::Testing::RunSqliteShell;

// Every test below that opens the file with this list expects the name Tavorin to be stored under
// the instrument key 53.
const std::vector<std::string> kProductInstruments = {"Tavorin"};

// Joins the schema's table names in their declared order, with a comma between names and none at
// either end, so two tables A and B give "A,B". That is the form SQLite's group_concat returns,
// which lets a test compare the two texts directly.
std::string SchemaTables()
{
    std::string names;
    for (const auto& table : Velkaro::JuceVelkaroLib::GetPresetDatabaseTables())
        names += std::string(names.empty() ? "" : ",") + table.mName;
    return names;
}

// Each test prepares a db.db3 in its own temporary directory, opens it through the model, and then
// reads the same file with the sqlite3 program. What is checked is therefore what reached the
// file, not what the model believes. Most tests close the model in an inner scope before they
// look.
class DatabaseOpening : public ::testing::Test
{
public:
    std::string Path() const { return mRoot.File("db.db3"); }
    std::string Shell(const std::string& sql) const { return RunSqliteShell(Path(), sql); }

    // A current database holding one preset row (and enough others to span
    // many pages), closed again.
    void MakeFilledDatabase(int rows = 1)
    {
        {
            // Opening and closing a model is what writes the schema. The inner scope ends it
            // before the shell script below adds its rows.
            PresetBrowserModel model(Path(), kProductInstruments);
        }
        // One transaction holds all the inserts; without it SQLite would commit each row on its
        // own, 400 times for the larger files.
        std::string script = "BEGIN;";
        for (int i = 0; i < rows; ++i)
            script += "INSERT INTO Preset_Id (name, instrument_key, sound_designer, pack, file_path, "
                      "time_last_save, comment) VALUES ('Kept " +
                      std::to_string(i) + "', 53, 0, 0, '/p/" + std::to_string(i) + "', '1', '" +
                      std::string(200, 'c') + "');";
        // The 200-character comments make the bulk: 400 rows hold 80,000 bytes of comment text
        // alone, about 20 pages of 4096 bytes, so damage in the middle of the file hits real
        // content.
        script += "COMMIT;";
        // A fatal assertion here leaves only this helper, not the test that called it, so a test
        // whose fill failed still runs on and reports further failures.
        ASSERT_EQ(Shell(script), "");
    }

    // The checks do not stop at the first failure, so one wrong file shows everything that is off.
    // The label tells which case it was.
    void ExpectCurrentSchema(const std::string& label) const
    {
        // The number is that of the tables in the schema list. A table added there changes this
        // count, and also the 23 expected for the file that keeps a table of its own.
        EXPECT_EQ(Shell("SELECT COUNT(*) FROM sqlite_master WHERE type='table';"), "22") << label;
        EXPECT_EQ(Shell("PRAGMA user_version;"), "35") << label;
        // Write-ahead logging is recorded in the database file itself, which is why a separate
        // connection of the shell can see it.
        EXPECT_EQ(Shell("PRAGMA journal_mode;"), "wal") << label;
        EXPECT_EQ(Shell("PRAGMA integrity_check;"), "ok") << label;
        // The two rows are seeded with the schema. Seeding them again on a later open would show
        // here as more than "0,1".
        EXPECT_EQ(Shell("SELECT group_concat(value) FROM Booleans;"), "0,1") << label;
        EXPECT_EQ(Shell("SELECT key_id, name, version, category_id FROM Instruments;"), "53|Tavorin|1|1")
            << label;
    }

    std::string PresetCount() const { return Shell("SELECT COUNT(*) FROM Preset_Id;"); }

    // All cases of a table-driven test share this directory, so such a test has to remove the
    // previous case's files itself.
    Velkaro::Testing::TempRoot mRoot{"tavorin-open"};
};

TEST_F(DatabaseOpening, EveryStartingStateEndsInAUsableSchema)
{
    // One starting state of the file and what a single opening must make of it. The preparation
    // receives the fixture, because it builds the file with the fixture's own helpers.
    struct Case
    {
        const char* label;
        std::function<void(DatabaseOpening&)> prepare;
        bool recreated;          // the file was deleted and made anew
        const char* presetCount; // rows of Preset_Id afterwards ("" when the table is absent)
    };
    auto corrupt = [](DatabaseOpening& t, std::uintmax_t offset, std::size_t length)
    {
        // Opening for both reading and writing keeps the existing content. With the out mode alone
        // the file would be emptied, and the case would test a short file instead of a damaged
        // one.
        std::fstream file(t.Path(), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(offset));
        file << std::string(length, '\xA5');
    };
    // Two kinds of repair are told apart. An old version or missing tables are put right inside
    // the same file, so the recreated flag stays false even where the rows are lost. Only content
    // that SQLite cannot read as a sound database leads to a new file.
    const std::vector<Case> cases = {
        {"no file", [](DatabaseOpening&) {}, false, "0"},
        {"empty file", [](DatabaseOpening& t) { std::ofstream(t.Path()); }, false, "0"},
        {"version 0 with a table of its own",
         [](DatabaseOpening& t) { t.Shell("CREATE TABLE Other (x); INSERT INTO Other VALUES (7);"); }, false,
         "0"},
        {"version 12",
         [](DatabaseOpening& t)
         {
             t.MakeFilledDatabase();
             // The file is current in all but its number, yet its one row is gone afterwards: an
             // older version has its tables dropped and made anew, not converted.
             t.Shell("PRAGMA user_version = 12;");
         },
         false, "0"},
        {"version 35", [](DatabaseOpening& t) { t.MakeFilledDatabase(); }, false, "1"},
        {"version 35, tables dropped",
         [](DatabaseOpening& t)
         {
             t.MakeFilledDatabase();
             std::string script;
             // The version number stays at 35 while every table goes, so this case shows that a
             // current number alone is not taken as proof that the tables exist.
             for (const auto& table : Velkaro::JuceVelkaroLib::GetPresetDatabaseTables())
                 script += std::string("DROP TABLE `") + table.mName + "`;";
             t.Shell(script);
         },
         false, "0"},
        {"garbage", [](DatabaseOpening& t) { std::ofstream(t.Path()) << std::string(8192, 'g'); }, true, "0"},
        {"truncated",
         [](DatabaseOpening& t)
         {
             t.MakeFilledDatabase(400);
             // A database file is a whole number of pages, so half of it plus 100 bytes ends
             // inside a page. The header at the start survives and still describes the longer
             // file.
             fs::resize_file(t.Path(), fs::file_size(t.Path()) / 2 + 100);
         },
         true, "0"},
        {"overwritten page",
         [corrupt](DatabaseOpening& t)
         {
             t.MakeFilledDatabase(400);
             // This covers bytes 12288 to 16383. The start of the file with its header and version
             // stays intact, so the damage shows only when the content behind it is examined.
             corrupt(t, 4096 * 3, 4096);
         },
         true, "0"},
    };
    for (const Case& c : cases)
    {
        // The log and shared-memory files belong to the previous case's database and must not meet
        // the next one. Removing a file that is not there is no error.
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(Path() + suffix);
        c.prepare(*this);
        // The flag is copied out because the model that holds it has to be closed before the shell
        // examines the file.
        bool recreated = false;
        {
            PresetBrowserModel model(Path(), kProductInstruments);
            recreated = model.GetDatabase().WasRecreated();
            EXPECT_EQ(model.GetInstrumentKeys(), std::vector<std::string>{"53"}) << c.label;
        }
        EXPECT_EQ(recreated, c.recreated) << c.label;
        // The foreign table is kept beside the schema's own, which makes 22 + 1 = 23 tables. The
        // common check insists on 22, so this case has its own checks and skips the rest.
        if (std::string(c.label) == "version 0 with a table of its own")
        {
            EXPECT_EQ(Shell("SELECT x FROM Other;"), "7");
            EXPECT_EQ(Shell("SELECT COUNT(*) FROM sqlite_master WHERE type='table';"), "23");
            continue;
        }
        ExpectCurrentSchema(c.label);
        EXPECT_EQ(PresetCount(), c.presetCount) << c.label;
    }
}

TEST_F(DatabaseOpening, ANewerVersionIsLeftUntouched)
{
    // The number is one above the current 35. A file from a later version gets neither tables nor
    // a new number, so the single table made here must still be the only one at the end.
    Shell("CREATE TABLE Future (x); PRAGMA user_version = 36;");
    {
        PresetBrowserModel model(Path(), kProductInstruments);
    }
    EXPECT_EQ(Shell("PRAGMA user_version;"), "36");
    EXPECT_EQ(Shell("SELECT group_concat(name) FROM sqlite_master WHERE type='table';"), "Future");
}

TEST_F(DatabaseOpening, SchemaHoldsTheDocumentedTablesAndDefaults)
{
    PresetBrowserModel model(Path(), kProductInstruments);
    // The inner query sorts by rowid, so the names come out in the order the tables were created.
    // The comparison covers the order of the schema list as well as its content.
    EXPECT_EQ(
        Shell("SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE type='table' ORDER BY "
              "rowid);"),
        SchemaTables());
    Database& db = model.GetDatabase();
    // Only the columns without a default are given here, so the query further down reads the
    // defaults of all the others. The result 0 is SQLite's code for success.
    ASSERT_EQ(db.execute("INSERT INTO Preset_Id (name, instrument_key, sound_designer, pack, file_path, "
                         "time_last_save) VALUES ('n', 53, 0, 0, '/x', '5')"),
              0);
    db.Checkpoint(1);
    // The comment is read through quote() so that an empty text shows as ''. A null would show as
    // NULL instead, and without quote() the two would look alike in the shell's output.
    EXPECT_EQ(
        Shell("SELECT featured_idx, instrument_variation_key_id, instrument_variation_part1_key_id, "
              "instrument_variation_part2_key_id, favorite, quote(comment), time_last_open, type, rating "
              "FROM Preset_Id;"),
        "10000|1|1|1|0|''|0|0|0.0");
    // A second run finds every table there; only the plain create fails.
    Velkaro::Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\ndatabase notice\n");
    model.CreateTables();
    EXPECT_TRUE(log.Contains("database", "error", "table `Preset_Tags` already exists"));
    // The failed create must leave the rest as it was: the version number stays, and so does the
    // row inserted above.
    EXPECT_EQ(Shell("PRAGMA user_version;"), "35");
    EXPECT_EQ(Shell("SELECT COUNT(*) FROM Preset_Id;"), "1");
}

// A file written before the link-table indexes existed (same version, no
// index) gets them on its next open, with its rows kept, and the column
// joins look a characteristic's or a tag's presets up through them instead
// of scanning the link table.
TEST_F(DatabaseOpening, AFileWithoutTheLinkIndexesGetsThemAtOpen)
{
    MakeFilledDatabase(3);
    // A file made by the current schema already has both indexes. Dropping them afterwards gives
    // the older state with the version number unchanged.
    Shell("DROP INDEX Preset_Characteristics_characteristic_key; DROP INDEX Preset_Tags_tag_key;");
    const std::string indexes = "SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE "
                                "type='index' AND name IN ('Preset_Characteristics_characteristic_key', "
                                "'Preset_Tags_tag_key') ORDER BY name);";
    // With no matching index group_concat yields null, which the shell prints as nothing. This
    // makes sure the indexes are really gone, or the check after the opening would prove nothing.
    ASSERT_EQ(Shell(indexes), "");
    {
        PresetBrowserModel model(Path(), kProductInstruments);
    }
    EXPECT_EQ(Shell(indexes), "Preset_Characteristics_characteristic_key,Preset_Tags_tag_key");
    EXPECT_EQ(Shell("PRAGMA user_version;"), "35");
    EXPECT_EQ(PresetCount(), "3");
    // SQLite's query plan names the index it uses for a step. Finding the name there shows that
    // the index serves the join and does not merely exist.
    EXPECT_NE(Shell("EXPLAIN QUERY PLAN SELECT pi.name FROM Characteristics c JOIN Preset_Characteristics pc "
                    "ON pc.characteristic_key = c.key_id JOIN Preset_Id pi ON pi.key_id = pc.preset_key "
                    "WHERE c.name = 'x';")
                  .find("Preset_Characteristics_characteristic_key"),
              std::string::npos);
    EXPECT_NE(
        Shell("EXPLAIN QUERY PLAN SELECT pt.preset_key FROM Tags ta JOIN Preset_Tags pt ON pt.tag_key = "
              "ta.key_id WHERE ta.name = 'x';")
            .find("Preset_Tags_tag_key"),
        std::string::npos);
}

// The table names of an older file are the file's own text: each is dropped
// as one name, whatever quotes and statements it holds.
TEST_F(DatabaseOpening, AnOlderFilesTableNamesAreDroppedAsNamesNeverRunAsStatements)
{
    // A doubled quote inside a quoted name stands for one quote, so the table is really called a";
    // CREATE TABLE Injected (x); -- with the quote in it. Put between quotes as it is, the name
    // would end after the a and the rest would run as a statement. Version 12 makes the opening
    // drop it.
    ASSERT_EQ(Shell("CREATE TABLE \"a\"\"; CREATE TABLE Injected (x); --\" (y); PRAGMA user_version = 12;"),
              "");
    {
        PresetBrowserModel model(Path(), kProductInstruments);
    }
    EXPECT_EQ(Shell("SELECT COUNT(*) FROM sqlite_master WHERE name = 'Injected';"), "0");
    // The count of 22 tables inside this check also shows that the oddly named table itself was
    // dropped.
    ExpectCurrentSchema("crafted table name");
}

// Creating the schema inside a transaction that someone else opened fails
// whole: nothing is committed on that transaction's behalf.
TEST_F(DatabaseOpening, CreatingTheTablesNeverCommitsATransactionItDidNotOpen)
{
    PresetBrowserModel model(Path(), kProductInstruments);
    Database& db = model.GetDatabase();
    // SQLite does not nest transactions: a BEGIN while one is open is an error.
    ASSERT_EQ(db.execute("BEGIN"), 0);
    ASSERT_EQ(db.execute("INSERT INTO Booleans VALUES (9)"), 0);
    Velkaro::Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\ndatabase notice\n");
    model.CreateTables();
    EXPECT_TRUE(log.Contains("database", "error", "tables not created"));
    // ROLLBACK succeeds only while a transaction is open, so the 0 proves that the failed creation
    // neither committed nor ended the caller's. The row with 9 then disappears with it.
    EXPECT_EQ(db.execute("ROLLBACK"), 0);
    db.Checkpoint(1);
    EXPECT_EQ(Shell("SELECT group_concat(value) FROM Booleans;"), "0,1");
}

// The creation's own lines, word for word and in order: each table with its
// outcome, then the instruments. A second run finds every table but the
// one created without IF NOT EXISTS.
TEST_F(DatabaseOpening, CreationLogsEachTableAndItsOutcome)
{
    // Picks the creation's messages out of the log: lines of the database channel at notice level
    // whose text begins in one of three ways. Other lines are passed over, so further notices do
    // not disturb the comparison.
    const auto creationLines = [](const Velkaro::Testing::LogCapture& log)
    {
        std::vector<std::string> texts;
        for (const std::string& line : log.GetLines())
        {
            if (line.find(" | database ") == std::string::npos ||
                line.find(" | notice ") == std::string::npos)
                continue;
            // The message is what follows the last separator, which is three characters long. Only
            // line ends are trimmed, because the expected texts themselves end in a space, as in
            // "Creating table X : ".
            std::string text = line.substr(line.rfind(" | ") + 3);
            text.erase(text.find_last_not_of("\r\n") + 1);
            for (const char* start : {"Creating table ", "-> ", "Adding Instruments"})
                if (text.rfind(start, 0) == 0)
                    texts.push_back(text);
        }
        return texts;
    };
    std::vector<std::string> created;
    std::vector<std::string> again;
    for (const auto& table : Velkaro::JuceVelkaroLib::GetPresetDatabaseTables())
    {
        const std::string name = table.mName;
        created.insert(created.end(), {"Creating table " + name + " : ", "-> success"});
        // The second run reports no instruments, so this list gets no closing pair as the first
        // one does below.
        again.insert(again.end(),
                     {"Creating table " + name + " : ", name == "Preset_Tags" ? "-> fail" : "-> success"});
    }
    created.insert(created.end(), {"Adding Instruments : ", "-> success"});

    // The capture starts before the model is made, since the lines of interest are written while
    // it is being constructed.
    Velkaro::Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\ndatabase notice\n");
    PresetBrowserModel model(Path(), kProductInstruments);
    EXPECT_EQ(creationLines(log), created);
    log.Clear();
    model.CreateTables();
    EXPECT_EQ(creationLines(log), again);
}

TEST_F(DatabaseOpening, InstrumentsAreWrittenOnceEachWithTheirNameUnchanged)
{
    Velkaro::Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\ndatabase notice\n");
    // The unknown name costs a notice and no more; the known one before it is still stored.
    PresetBrowserModel model(Path(), {"Tavorin", "No Such Thing"});
    EXPECT_TRUE(
        log.Contains("database", "notice", "No valid instrument id found for instrument: No Such Thing"));
    EXPECT_EQ(model.GetInstrumentKeys(), std::vector<std::string>{"53"});
    // Adding a name that is already stored must leave the one row as it is.
    model.AddInstruments({"Tavorin"}, false);
    model.GetDatabase().Checkpoint(1);
    EXPECT_EQ(Shell("SELECT COUNT(*) FROM Instruments;"), "1");
    EXPECT_EQ(model.GetInstrumentKeys(), std::vector<std::string>{"53"});
}

TEST_F(DatabaseOpening, AStaleWriteAheadLogIsReplayedNotDiscarded)
{
    MakeFilledDatabase();
    const std::string copy = mRoot.File("copy.db3");
    {
        // Rows still only in the log when the files are copied, as a crash
        // leaves them.
        Database writer(Path());
        // Switching off automatic checkpoints keeps the new row in the log file instead of letting
        // it move into the main file.
        writer.execute("PRAGMA wal_autocheckpoint = 0");
        writer.execute("INSERT INTO Preset_Id (name, instrument_key, sound_designer, pack, file_path, "
                       "time_last_save) VALUES ('From the log', 53, 0, 0, '/wal', '1')");
        // Both copies are taken while the writer is open. When the last connection closes, SQLite
        // moves the log into the main file and removes it, and there would be nothing left to
        // replay.
        fs::copy_file(Path(), copy);
        // SQLite looks for a log named after the database with "-wal" added, so the copy has to
        // carry the copy's name.
        fs::copy_file(Path() + "-wal", copy + "-wal");
    }
    PresetBrowserModel model(copy, kProductInstruments);
    EXPECT_FALSE(model.GetDatabase().WasRecreated());
    std::vector<std::string> names;
    model.GetDatabase().execute("SELECT name FROM Preset_Id ORDER BY key_id",
                                Velkaro::JuceVelkaroLib::CollectTexts, &names);
    // The first row comes from the main file and the second from the log alone, so losing the log
    // would leave only "Kept 0".
    EXPECT_EQ(names, (std::vector<std::string>{"Kept 0", "From the log"}));
}

TEST_F(DatabaseOpening, ALockedFileIsRetriedAndNeverRecreated)
{
    MakeFilledDatabase();
    // A rollback-journal file held exclusively: even reading it is busy.
    Shell("PRAGMA journal_mode = DELETE;");
    Velkaro::Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\ndatabase error\n");
    {
        Velkaro::Testing::SqliteShellLock lock(Path(), "BEGIN EXCLUSIVE; INSERT INTO Booleans VALUES (5);");
        // The lock is taken by another program, so the model may only be opened once it is really
        // held.
        ASSERT_TRUE(Velkaro::Testing::WaitUntil([&] { return lock.IsHeld(); }));
        const auto start = std::chrono::steady_clock::now();
        PresetBrowserModel model(Path(), kProductInstruments);
        // A file that is merely busy must not be mistaken for a damaged one, since recreating it
        // would delete the user's presets.
        EXPECT_FALSE(model.GetDatabase().WasRecreated());
        // Busy timeout plus three retries 50 ms apart for the first statement.
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1150));
        // 5 is SQLite's result code for a busy database.
        EXPECT_TRUE(log.Contains("database", "error", "query failed with error code 5"));
    }
    EXPECT_EQ(Shell("SELECT name FROM Preset_Id;"), "Kept 0");
    EXPECT_EQ(Shell("PRAGMA user_version;"), "35");
}

} // namespace
