#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "jucevelkarolib/src/presetbrowser/Database.h"

namespace Velkaro::JuceVelkaroLib
{

// The preset database as the browser controller sees it: the connection on
// "db.db3", the schema kept current on it, the instrument rows of the
// product and the shared Status rows through which the instances that use
// one file coordinate their update passes.
class PresetBrowserModel
{
public:
    // Whole seconds since 1970-01-01 UTC; tests give a clock of their own.
    using Clock = std::function<uint64_t()>;

    // Opens the file (see Database) and the schema: a file without one gets
    // it; an older schema (stamped 1 to 34) is emptied in place and created
    // anew, the next update pass refilling it from the preset files; a file
    // stamped above 35 is used unchanged. Then the Instruments rows of
    // instrumentNames are written and remembered.
    PresetBrowserModel(std::string databasePath, const std::vector<std::string>& instrumentNames);

    Database& GetDatabase() { return mDatabase; }
    const std::string& GetDatabasePath() const { return mDatabasePath; }
    // The folder holding the file: the presets root.
    std::string GetDatabaseFolder() const;

    // Creates the 22 tables in one transaction and stamps the version. A
    // statement that fails is logged ("-> fail") and the others still run.
    void CreateTables();
    // Adds the link-table indexes the filter columns need where they are
    // missing (a file written before they existed); runs at every open.
    void CreateIndexes();
    // One Instruments row per name the instrument table knows (display name
    // first, then table name); unknown names are logged and skipped. With
    // rememberKeys the instrument key list becomes the ids written.
    void AddInstruments(const std::vector<std::string>& names, bool rememberKeys);
    // Decimal ids of the browser's instruments.
    const std::vector<std::string>& GetInstrumentKeys() const { return mInstrumentKeys; }

    // The Status row name: value and the time of its write. A missing row is
    // success with an empty value and time 0. Both return the SQLite code.
    int SetStatus(const std::string& name, const std::string& value);
    int GetStatus(const std::string& name, std::string& value, uint64_t& timestamp);
    // The same on another connection to the file (the update pass's own).
    int SetStatus(Database& database, const std::string& name, const std::string& value) const;
    int GetStatus(Database& database, const std::string& name, std::string& value, uint64_t& timestamp) const;

    uint64_t Now() const { return mClock(); }
    void SetClock(Clock clock);

    // The stored user_version (0 when it cannot be read).
    int ReadVersion();
    int CountTables();

private:
    void OpenSchema();
    // Drops every table of an older schema inside one write transaction;
    // false when another instance got there first (nothing to do) or it
    // could not be done.
    bool ClearOlderSchema();

    std::string mDatabasePath;
    Database mDatabase;
    std::vector<std::string> mInstrumentKeys;
    Clock mClock;
};

} // namespace Velkaro::JuceVelkaroLib
