// The SQLite layer against the sqlite3 program on the same file: bound and
// escaped values read back byte-equal, failures answered by their codes and
// never thrown, the library loaded at run time only, the file private.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "jucevelkarolib/src/presetbrowser/Database.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseRowCallbacks.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseTransaction.h"
#include "tests/jucevelkarolib/presetbrowser/SqliteShell.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempRoot.h"

namespace
{

namespace fs = std::filesystem;
using Velkaro::JuceVelkaroLib::CollectCharacteristicPairs;
using Velkaro::JuceVelkaroLib::CollectCount;
using Velkaro::JuceVelkaroLib::CollectSingleText;
using Velkaro::JuceVelkaroLib::CollectTexts;
using Velkaro::JuceVelkaroLib::Database;
using Velkaro::JuceVelkaroLib::DatabaseError;
using Velkaro::JuceVelkaroLib::DatabaseTransaction;
using Velkaro::Testing::RunSqliteShell;

// Writes two uppercase digits per byte, high half first, so that the result equals what SQLite's
// hex() prints: the byte 0xC3 becomes "C3".
std::string Hex(const std::string& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string hex;
    // The unsigned type matters: as a signed char, 0xC3 would be negative, and the shift below
    // would index before the start of the digits.
    for (const unsigned char c : bytes)
    {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// Names a user may type or a preset file may carry.
std::vector<std::string> HostileNames()
{
    // Between them: a lone quote, a quote that ends the statement, LIKE wildcards, UTF-8 of two to
    // four bytes per character, a text of 10251 bytes with quotes near its end, and a backslash
    // with control characters.
    return {"it's",
            "'); DROP TABLE Preset_Id; --",
            "100% _done_",
            "\xC3\xA9t\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xB9",
            std::string(10240, 'x') + "'" + std::string(10, '"'),
            "back\\slash\nnew line\ttab"};
}

class DatabaseFile : public ::testing::Test
{
protected:
    std::string Path(const std::string& name = "db.db3") const { return mRoot.File(name); }

    // A test's own connections are locals of its body, so they close before this member is
    // destroyed.
    Velkaro::Testing::TempRoot mRoot{"tavorin-db"};
};

TEST_F(DatabaseFile, BoundAndEscapedTextReadsBackByteEqualInTheShell)
{
    Database database(Path());
    ASSERT_TRUE(database.IsLibraryLoaded());
    ASSERT_EQ(database.execute("CREATE TABLE Preset_Id (key_id INTEGER PRIMARY KEY, name TEXT NOT NULL)"), 0);
    const std::vector<std::string> names = HostileNames();
    for (const std::string& name : names)
    {
        // Each name goes in twice, first bound and then quoted into the SQL, so both ways are held
        // to the same bytes and each name fills two neighbouring rows.
        ASSERT_EQ(database.execute("INSERT INTO Preset_Id (name) VALUES (?)", {name}), 0);
        ASSERT_EQ(database.execute("INSERT INTO Preset_Id (name) VALUES (" + Database::Quote(name) + ")"), 0);
    }
    database.Checkpoint(1);

    // The shell prints hex because one of the names holds a newline, which would look like the end
    // of a row in plain output.
    const std::string shell = RunSqliteShell(Path(), "SELECT hex(name) FROM Preset_Id ORDER BY key_id;");
    std::string expected;
    for (const std::string& name : names)
        expected += Hex(name) + "\n" + Hex(name) + "\n";
    // The comparison is with shell output that has no newline after its last row.
    expected.pop_back();
    EXPECT_EQ(shell, expected);
    // The name carrying DROP TABLE was stored as text: the table is still there and is the only
    // one.
    EXPECT_EQ(RunSqliteShell(Path(), "SELECT name FROM sqlite_master WHERE type='table';"), "Preset_Id");

    // And through the layer itself, looked up by the same text.
    for (const std::string& name : names)
    {
        std::vector<std::string> found;
        EXPECT_EQ(database.execute("SELECT name FROM Preset_Id WHERE name = ?", {name}, CollectTexts, &found),
                  0);
        // Two rows match, the bound and the quoted one. The label is cut to 20 bytes to keep the
        // long name out of the message, and hex stays readable even if the cut splits a character.
        EXPECT_EQ(found, std::vector<std::string>(2, name)) << Hex(name.substr(0, 20));
    }
}

TEST_F(DatabaseFile, FailuresAnswerTheirCodeAndAreLoggedNeverThrown)
{
    // Each case below looks for a notice line with the statement as well as the error line, so the
    // capture is set up with the database at notice.
    Velkaro::Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\ndatabase notice\n");
    Database database(Path());
    ASSERT_EQ(database.execute("CREATE TABLE t (x TEXT UNIQUE)"), 0);
    // The row 'a' is what the constraint case collides with, and the three rows are the count
    // expected at the end.
    ASSERT_EQ(database.execute("INSERT INTO t VALUES ('a'), ('b'), ('c')"), 0);

    struct Case
    {
        const char* label;
        std::string sql;
        std::vector<Database::Value> values;
        Database::RowCallback callback;
        int expected;
        const char* logged;
    };
    // The expected codes are SQLite's own: 1 for a general error, 4 for an abort, 19 for a
    // constraint, 25 for a range error. The opening bracket after "code 1" keeps that text from
    // also matching "code 19". The throwing callback must come back as code 1, since an exception
    // leaving execute would fail the test.
    const std::vector<Case> cases = {
        {"syntax", "SELEKT 1", {}, nullptr, 1, "query failed with error code 1 ("},
        {"constraint", "INSERT INTO t VALUES ('a')", {}, nullptr, 19, "query failed with error code 19"},
        {"missing value", "SELECT ?", {}, nullptr, 25, "no value for parameter 1"},
        {"extra value", "SELECT 1", {std::string("x")}, nullptr, 25, "more values than parameters"},
        {"callback stops",
         "SELECT x FROM t",
         {},
         [](void*, int, char**, char**) { return 1; },
         4,
         "query aborted"},
        {"callback throws",
         "SELECT x FROM t",
         {},
         [](void*, int, char**, char**) -> int { throw std::runtime_error("row"); },
         1,
         "[execute] PREVIOUS CMD THROW"},
    };
    for (const Case& c : cases)
    {
        // Without this, a line logged by an earlier case could satisfy the checks of this one.
        log.Clear();
        EXPECT_EQ(database.execute(c.sql, c.values, c.callback, nullptr), c.expected) << c.label;
        EXPECT_TRUE(log.Contains("database", "error", c.logged)) << c.label;
        EXPECT_TRUE(log.Contains("database", "notice", "[execute] " + c.sql)) << c.label;
    }
    // The connection still works after each of them.
    uint64_t count = 0;
    EXPECT_EQ(database.execute("SELECT COUNT(*) FROM t", CollectCount, &count), 0);
    // Still three: the refused insert added nothing, and the two stopped queries left the
    // connection usable.
    EXPECT_EQ(count, 3u);
}

TEST_F(DatabaseFile, RowCallbacksCollectWhatTheirNamesSay)
{
    Database database(Path());
    // One call runs both statements. Of the five rows, one has a NULL name and one a NULL type, so
    // each column shows how a callback treats NULL.
    ASSERT_EQ(
        database.execute("CREATE TABLE c (name TEXT, type TEXT); INSERT INTO c VALUES ('Warm','Styles'), "
                         "('Dark','Styles'), ('Jazz','Genres'), (NULL,'Genres'), ('Lost', NULL)"),
        0);
    std::vector<std::string> texts;
    database.execute("SELECT name, type FROM c", CollectTexts, &texts);
    // Cells are collected row by row and NULLs are skipped: ten cells less two NULLs give eight
    // texts.
    EXPECT_EQ(texts, (std::vector<std::string>{"Warm", "Styles", "Dark", "Styles", "Jazz", "Genres", "Genres",
                                               "Lost"}));
    std::string single = "before";
    database.execute("SELECT name FROM c WHERE name IS NOT NULL ORDER BY name", CollectSingleText, &single);
    // Every row overwrites the text, so the last one stays: Dark, Jazz, Lost, Warm.
    EXPECT_EQ(single, "Warm");
    single = "kept";
    database.execute("SELECT name, type FROM c", CollectSingleText, &single);
    // Rows of two columns are not a single text and leave the target as it was.
    EXPECT_EQ(single, "kept");
    uint64_t count = 7;
    database.execute("SELECT 'abc'", CollectCount, &count);
    // Text that is no number leaves the count alone.
    EXPECT_EQ(count, 7u);
    database.execute("SELECT '18446744073709551615'", CollectCount, &count);
    EXPECT_EQ(count, 18446744073709551615ull);
    database.execute("SELECT '18446744073709551616'", CollectCount, &count);
    // One more than the largest uint64_t must not wrap round to 0.
    EXPECT_EQ(count, 18446744073709551615ull);
    std::map<std::string, std::vector<std::string>> pairs;
    // The first column is the name and the second the type that becomes the key. Names keep the
    // order of the rows, so ordering by rowid puts Warm before Dark, and a row with a NULL on
    // either side adds nothing.
    database.execute("SELECT name, type FROM c ORDER BY rowid", CollectCharacteristicPairs, &pairs);
    EXPECT_EQ(pairs, (std::map<std::string, std::vector<std::string>>{{"Genres", {"Jazz"}},
                                                                      {"Styles", {"Warm", "Dark"}}}));
}

TEST_F(DatabaseFile, TransactionRollsBackUnlessCommitted)
{
    Database database(Path());
    database.execute("CREATE TABLE t (x INTEGER)");
    {
        // The block ends without a Commit, so the destructor has to roll back row 1. If it left
        // the transaction open, the BEGIN of the next block would fail inside it.
        DatabaseTransaction transaction(database);
        ASSERT_TRUE(transaction.Begun());
        database.execute("INSERT INTO t VALUES (1)");
    }
    {
        DatabaseTransaction transaction(database, "BEGIN IMMEDIATE");
        database.execute("INSERT INTO t VALUES (2)");
        EXPECT_EQ(transaction.Commit(), 0);
    }
    EXPECT_EQ(RunSqliteShell(Path(), "SELECT group_concat(x) FROM t;"), "2");
}

TEST_F(DatabaseFile, OpensInWalModeAsAPrivateFile)
{
    // A file that exists with wider rights is narrowed before SQLite opens it.
    {
        std::FILE* file = std::fopen(Path().c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
        // The mode is set outright to 0644, whatever the umask gave the new file.
        fs::permissions(Path(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                    fs::perms::others_read);
    }
    Database database(Path());
    // The write brings the -wal and -shm files into being. They are there to be examined only
    // while a connection is open, as SQLite removes them on the last clean close.
    database.execute("CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (1)");
    struct stat status
    {
    };
    // SQLite gives the two side files the mode of the main file, so narrowing that one too late
    // would leave them readable by others.
    for (const std::string& name : {Path(), Path() + "-wal", Path() + "-shm"})
    {
        ASSERT_EQ(::stat(name.c_str(), &status), 0) << name;
        EXPECT_EQ(status.st_mode & 0777, 0600u) << name;
    }
    const std::string fresh = Path("fresh.db3");
    Database created(fresh);
    ASSERT_EQ(::stat(fresh.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // WAL mode is recorded in the file itself, so the shell sees it from a process of its own.
    EXPECT_EQ(RunSqliteShell(Path(), "PRAGMA journal_mode;"), "wal");
}

TEST_F(DatabaseFile, ASecondConnectionLeavesTheFirstOnesLocksInPlace)
{
    Database first(Path());
    first.execute("CREATE TABLE t (x INTEGER)");
    // IMMEDIATE takes the write lock at once instead of at the first write.
    ASSERT_EQ(first.execute("BEGIN IMMEDIATE"), 0);
    first.execute("INSERT INTO t VALUES (1)");
    // Opening the file again in this process must not release the write
    // lock the first connection holds (POSIX locks belong to the process).
    Database second(Path(), false);
    // The shell is another process, so it meets the lock and gives up after 100 ms. POSIX drops a
    // process's locks on a file when any of its descriptors for that file is closed, so merely
    // opening and closing the file beside SQLite would let this insert through.
    EXPECT_NE(RunSqliteShell(Path(), ".timeout 100\nINSERT INTO t VALUES (2);").find("locked"),
              std::string::npos);
    EXPECT_EQ(first.execute("COMMIT"), 0);
    EXPECT_EQ(RunSqliteShell(Path(), "SELECT group_concat(x) FROM t;"), "1");
}

TEST_F(DatabaseFile, WithoutTheLibraryEveryStatementAnswers57005)
{
    Database::SetLibrarySearchList({"/nonexistent/Velkaro/libsqlite3.so.0"});
    Database database(Path());
    // The list is static and shared with the other tests, so it is put back before any check can
    // fail. The connection made above stays without a library all the same.
    Database::SetLibrarySearchList({});
    EXPECT_FALSE(database.IsLibraryLoaded());
    EXPECT_EQ(database.execute("SELECT 1"), 57005);
    EXPECT_EQ(database.execute("SELECT ?", {int64_t{1}}), 57005);
    EXPECT_EQ(database.Checkpoint(0), 57005);
    EXPECT_FALSE(database.ReCreateDatabase());
    // The default search finds the system library again.
    EXPECT_TRUE(Database(Path("again.db3")).IsLibraryLoaded());
}

TEST_F(DatabaseFile, AFileThatCannotBeCreatedThrowsDatabaseError)
{
    // The parent folders do not exist, so the file cannot be created.
    EXPECT_THROW(Database(mRoot.File("missing/folder/db.db3")), DatabaseError);
    // An empty path opens nothing and throws nothing.
    Database closed{std::string()};
    EXPECT_FALSE(closed.IsOpen());
    // A connection that was never opened answers with the same code as one without the library.
    EXPECT_EQ(closed.execute("SELECT 1"), 57005);
}

// With memory statistics on, every allocation of every connection takes one
// process-wide mutex, and a reader on the message thread queues behind the
// update pass's writer at each one. The counter of used memory stays at
// zero only while nothing keeps the statistics.
TEST_F(DatabaseFile, NoConnectionKeepsMemoryStatistics)
{
    Database database(Path());
    ASSERT_EQ(
        database.execute("CREATE TABLE t (x TEXT);"
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
                         " INSERT INTO t SELECT printf('%0100d', i) FROM n;"),
        0);
    uint64_t rows = 0;
    ASSERT_EQ(database.execute("SELECT COUNT(*) FROM t", CollectCount, &rows), 0);
    // The full count proves that the statements ran, so a zero below cannot come from a connection
    // that did no work.
    ASSERT_EQ(rows, 2000u);
    // Loading from the same list reaches the library the connection already uses, and so its
    // process-wide counter; a second copy would have a counter of its own.
    DynamicLibrary library;
    ASSERT_TRUE(library.LoadFirstOf(Database::GetLibrarySearchList()));
    using MemoryUsed = long long (*)();
    const auto used = reinterpret_cast<MemoryUsed>(library.GetFunction("sqlite3_memory_used"));
    ASSERT_NE(used, nullptr);
    EXPECT_EQ(used(), 0);
}

// Every instance opens its own connection and checks the file whole; the
// pages the check read must not stay behind in each instance, while the
// pages a query reads stay cached for the next one.
TEST_F(DatabaseFile, OpeningKeepsNoPagesOfTheCheckButQueriesKeepTheirs)
{
    {
        Database filling(Path());
        ASSERT_EQ(
            filling.execute("CREATE TABLE t (x TEXT);"
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000)"
                            " INSERT INTO t SELECT printf('%01000d', i) FROM n;"),
            0);
        filling.Checkpoint(1);
    }
    // 256 KiB is 64 pages of 4096 bytes, far below the 4,000,000 bytes of text that a check of the
    // whole file reads.
    constexpr std::int64_t kFewPages = 256 * 1024;
    constexpr std::int64_t kTableBytes = 4000 * 1000;
    Database database(Path());
    ASSERT_TRUE(database.IsOpen());
    const std::int64_t afterOpening = database.GetCacheBytes();
    EXPECT_GE(afterOpening, 0);
    EXPECT_LT(afterOpening, kFewPages);
    uint64_t bytes = 0;
    // Summing the lengths reads every row, which fills the cache with the pages of the table.
    ASSERT_EQ(database.execute("SELECT SUM(LENGTH(x)) FROM t", CollectCount, &bytes), 0);
    ASSERT_EQ(bytes, static_cast<uint64_t>(kTableBytes));
    // Half of the text is enough, so a cache limit smaller than the table still passes.
    EXPECT_GT(database.GetCacheBytes(), kTableBytes / 2);
}

// The instances of a process check their shared file once: while a
// connection that found the file sound, or one that trusted such a one,
// stays open, a further connection neither checks the file again nor
// deletes it under them. The file is damaged after the connections before
// it opened; only a connection that checks sees the damage.
TEST_F(DatabaseFile, AFileFoundSoundIsCheckedAgainOnlyOnceNoVoucherIsOpen)
{
    using Connections = std::vector<std::unique_ptr<Database>>;
    // The function opens the connections that come before the damage and returns those that are to
    // stay open; recreated tells whether the later connection must find the damage and replace the
    // file.
    struct Case
    {
        const char* label;
        std::function<Connections(const std::string& path)> before;
        bool recreated;
    };
    const auto open = [](const std::string& path, bool check)
    { return std::make_unique<Database>(path, check); };
    const Case cases[] = {
        {"no connection before", [](const std::string&) { return Connections(); }, true},
        {"the one that found it sound is open",
         [&](const std::string& path)
         {
             Connections held;
             held.push_back(open(path, true));
             return held;
         },
         false},
        {"only one that trusted it is open",
         [&](const std::string& path)
         {
             Connections held;
             held.push_back(open(path, true));
             held.push_back(open(path, true));
             // Closes the connection that did the check, leaving the one that relied on it as the
             // only voucher.
             held.erase(held.begin());
             return held;
         },
         false},
        {"the one that found it sound has closed",
         [&](const std::string& path)
         {
             // The returned pointer is not kept, so the connection closes at the end of this
             // statement.
             open(path, true);
             return Connections();
         },
         true},
        {"only a connection that never checked is open",
         [&](const std::string& path)
         {
             Connections held;
             held.push_back(open(path, false));
             return held;
         },
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // All three files go: a -wal left from the round before could be applied to the new
        // database. The connections of that round are already closed, as they live inside the loop
        // body.
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(Path() + suffix);
        {
            // The block closes this connection before the case begins; left open, it would itself
            // vouch for the file.
            Database filling(Path());
            ASSERT_EQ(filling.execute(
                          "CREATE TABLE t (x TEXT);"
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)"
                          " INSERT INTO t SELECT printf('%0100d', i) FROM n;"),
                      0);
            // Moves the pages into the main file, since the damage is written there and newer
            // copies in the -wal would hide it.
            filling.Checkpoint(1);
        }
        // Must outlive the later connection, because only open connections vouch for the file.
        const Connections held = c.before(Path());
        {
            // Opening for both reading and writing keeps the contents, where writing alone would
            // truncate the file. The block flushes the damage before the next connection opens.
            std::fstream file(Path(), std::ios::in | std::ios::out | std::ios::binary);
            // Overwrites bytes 12288 to 16383. The 400 rows hold 40,000 bytes of text, so this
            // lies inside the file, while the header at its start stays intact.
            file.seekp(4096 * 3);
            file << std::string(4096, '\xA5');
        }
        const Database later(Path());
        EXPECT_EQ(later.WasRecreated(), c.recreated);
    }
}

TEST(DatabaseLibrary, SqliteIsLoadedAtRunTimeNeverLinked)
{
    // The process id is spelled out because /proc/self would name the readelf process instead of
    // this test.
    const std::string dynamic =
        Velkaro::Testing::RunCommand("readelf -d /proc/" + std::to_string(::getpid()) + "/exe");
    // Guards the next check, which would also pass on empty output from a failed command.
    ASSERT_NE(dynamic.find("NEEDED"), std::string::npos) << dynamic;
    EXPECT_EQ(dynamic.find("libsqlite3"), std::string::npos) << dynamic;
}

} // namespace
