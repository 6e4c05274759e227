// A user's preset database left by an older version (an older schema
// number, tables of another form under today's names and a row naming a
// preset that no longer exists): the instrument started on it finds every
// shipped preset by name, as the console completes and loads them, and
// nothing of the older rows. The sqlite3 program writes the older file and
// reads the schema the instrument left.

#include "HostRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace Velkaro::IntegrationTests
{
namespace
{

namespace fs = std::filesystem;

std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// What sqlite3 prints for the statements on the file; its exit code goes to
// exitCode.
std::string Sqlite(const fs::path& file, const std::string& statements, int& exitCode)
{
    return RunCommand("sqlite3 -batch " + Quoted(file.string()) + " " + Quoted(statements) + " 2>&1",
                      exitCode);
}

TEST(ProductOlderDatabase, AnOlderPresetDatabaseIsRebuiltAndFindsTheShippedPresets)
{
    int exitCode = 0;
    RunCommand("sqlite3 -version", exitCode);
    if (exitCode != 0)
        GTEST_SKIP() << "no sqlite3 program";
    CScratchFolder scratch;
    const fs::path database = scratch / ".local/share/Velkaro/Tavorin/preset/db.db3";
    fs::create_directories(database.parent_path());
    const std::string older =
        Sqlite(database,
               "CREATE TABLE Preset_Id (key_id INTEGER PRIMARY KEY, name TEXT, file TEXT);"
               "INSERT INTO Preset_Id VALUES (1, 'Stale Organ', '/gone/Stale Organ');"
               "CREATE TABLE Packs (key_id INTEGER PRIMARY KEY, title TEXT);"
               "INSERT INTO Packs VALUES (1, 'Old Bank');"
               "PRAGMA user_version = 34;",
               exitCode);
    ASSERT_EQ(exitCode, 0) << older;

    const SHostRun run =
        RunHost(scratch, {"info", TAVORIN_PRODUCT_BUNDLE_PATH, "--console", "load Saw --complete 1",
                          "--console", "load Stale --complete 1", "--console", "load \"Saw Bass\" Basses",
                          "--save-state", (scratch / "held.vstpreset").string()});
    ASSERT_EQ(run.mExitCode, 0) << run.mStderr;
    EXPECT_NE(run.mStdout.find("console \"load Saw --complete 1\" reply \"Saw Bass\\nSaw Square Lead\""),
              std::string::npos)
        << run.mStdout;
    EXPECT_NE(run.mStdout.find("console \"load Stale --complete 1\" reply \"\""), std::string::npos)
        << run.mStdout;
    EXPECT_EQ(ConsoleReply(run.mStdout, "load \"Saw Bass\" Basses"), "") << run.mStdout;
    EXPECT_TRUE(StateHoldsPreset(ReadWholeFile(scratch / "held.vstpreset"), "Saw Bass", "Basses"))
        << "the preset the index found plays";

    EXPECT_EQ(Sqlite(database, "PRAGMA user_version;", exitCode), "35\n");
    EXPECT_EQ(Sqlite(database, "SELECT COUNT(*) FROM Preset_Id WHERE name = 'Stale Organ';", exitCode),
              "0\n");
    EXPECT_NE(Sqlite(database, "SELECT COUNT(*) FROM Preset_Id WHERE name = 'Saw Bass';", exitCode), "0\n");
}

} // namespace
} // namespace Velkaro::IntegrationTests
