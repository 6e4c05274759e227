/*
 * Opens the preset database, brings its schema up to date and reads and writes the Instruments and
 * Status rows. The constructor settles the schema before it writes instruments, because those rows
 * need their table. An older file is emptied under one write transaction and refilled with tables
 * under another, then the indexes are added. Both transactions start with BEGIN IMMEDIATE, so
 * instances sharing the file cannot change the schema at the same moment. Query results arrive
 * through callbacks that fill a context pointer, and a return code of 0 means success.
 */
#include "jucevelkarolib/src/presetbrowser/PresetBrowserModel.h"

#include <chrono>
#include <stdexcept>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Paths.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseRowCallbacks.h"
#include "jucevelkarolib/src/presetbrowser/PresetDatabaseSchema.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

constexpr const char* kModelLogCategory = "database";

uint64_t SystemSeconds()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

void Notice(const std::string& line)
{
    GetLogger().Log(kModelLogCategory, CLog::Notice, line);
}

// SQLite hands a NULL column over as a null pointer, from which a std::string must not be built;
// such a row leaves the pair untouched. Returning 0 follows the SQLite callback convention for
// carrying on.
int StatusRow(void* context, int columnCount, char** values, char**)
{
    auto& row = *static_cast<std::pair<std::string, std::string>*>(context);
    if (columnCount == 2 && values[0] != nullptr && values[1] != nullptr)
        row = {values[0], values[1]};
    return 0;
}

} // namespace

// The path is copied into mDatabasePath before it is moved into mDatabase. Members are initialised
// in declaration order, so the header must keep mDatabasePath ahead of mDatabase, or the copy
// would be taken from a moved-from string.
PresetBrowserModel::PresetBrowserModel(std::string databasePath,
                                       const std::vector<std::string>& instrumentNames)
    : mDatabasePath(databasePath), mDatabase(std::move(databasePath)), mClock(SystemSeconds)
{
    OpenSchema();
    AddInstruments(instrumentNames, true);
}

std::string PresetBrowserModel::GetDatabaseFolder() const
{
    return GetParentFolder(mDatabasePath);
}

// An empty function brings the system clock back, so Now() does not end up calling an empty
// std::function, which would throw.
void PresetBrowserModel::SetClock(Clock clock)
{
    mClock = clock ? std::move(clock) : Clock(SystemSeconds);
}

int PresetBrowserModel::ReadVersion()
{
    uint64_t version = 0;
    mDatabase.execute("PRAGMA user_version", CollectCount, &version);
    return static_cast<int>(version);
}

// SQLite's own tables, such as sqlite_sequence, are counted too, because the query does not filter
// them out.
int PresetBrowserModel::CountTables()
{
    uint64_t count = 0;
    mDatabase.execute("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'", CollectCount, &count);
    return static_cast<int>(count);
}

void PresetBrowserModel::OpenSchema()
{
    uint64_t stored = 0;
    if (mDatabase.execute("PRAGMA user_version", CollectCount, &stored) != 0)
    {
        // Unreadable now (busy, most likely): the schema is left as it is
        // rather than taken for missing.
        GetLogger().Log(kModelLogCategory, CLog::Warning,
                        "Preset database schema not checked: ", mDatabasePath);
        return;
    }
    const int version = static_cast<int>(stored);
    // With a current version of 35, a file stamped 0 goes straight to CreateTables, one stamped 20
    // is cleared first, and one stamped 35 or 40 skips this block.
    if (version < kPresetDatabaseVersion)
    {
        // An older schema is emptied in place rather than by deleting the
        // file: another instance may have the file open, and a file deleted
        // under it would swallow its writes.
        if (version == 0 || ClearOlderSchema())
        {
            if (mDatabase.IsLibraryLoaded())
                mDatabase.SetBusyTimeout(Database::kBusyTimeoutMs);
            CreateTables();
        }
    }
    // Covers a file that has a current stamp but no tables, and gives CreateTables a second try
    // when it could not open its transaction above. A failed count is not taken for zero tables.
    uint64_t tables = 0;
    if (mDatabase.execute("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'", CollectCount, &tables) ==
            0 &&
        tables == 0)
        CreateTables();
    CreateIndexes();
}

void PresetBrowserModel::CreateIndexes()
{
    // Only where the tables exist: a file with an unknown or newer schema
    // is left as it is.
    uint64_t linkTables = 0;
    // Both link tables must exist: a file holding just one gives a count of 1 and gets no index.
    // An index that fails is logged and the loop goes on to the next.
    if (mDatabase.execute("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                          "('Preset_Characteristics', 'Preset_Tags')",
                          CollectCount, &linkTables) != 0 ||
        linkTables != 2)
        return;
    for (const char* statement : GetPresetDatabaseIndexes())
        if (mDatabase.execute(statement) != 0)
            GetLogger().Log(kModelLogCategory, CLog::Warning,
                            "Preset database index not created: ", statement);
}

// BEGIN IMMEDIATE takes the write lock at once, so the version read after it cannot be changed by
// another connection before this transaction ends. The old stamp is left in place: if the process
// stops before CreateTables, the next open still sees an older schema and starts over.
bool PresetBrowserModel::ClearOlderSchema()
{
    if (mDatabase.execute("BEGIN IMMEDIATE") != 0)
        return false;
    // Read again under the write lock: an instance that started together
    // with this one may have replaced the schema meanwhile.
    uint64_t version = 0;
    mDatabase.execute("PRAGMA user_version", CollectCount, &version);
    if (version >= static_cast<uint64_t>(kPresetDatabaseVersion))
    {
        // Nothing was written; the commit just ends the transaction and releases the lock.
        mDatabase.execute("COMMIT");
        return false;
    }
    std::vector<std::string> tables;
    // SQLite refuses to drop its internal sqlite_ tables, so they are left out of the list.
    mDatabase.execute("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'",
                      CollectTexts, &tables);
    bool dropped = true;
    // The DROP stands to the left of &&, so it runs for each table even after a failure, while
    // dropped stays false once one has failed.
    for (const std::string& table : tables)
        dropped =
            mDatabase.execute("DROP TABLE IF EXISTS " + Database::QuoteIdentifier(table)) == 0 && dropped;
    // All or nothing: after a failed drop the commit is not tried, and the rollback brings back
    // the tables already dropped.
    if (!dropped || mDatabase.execute("COMMIT") != 0)
    {
        mDatabase.execute("ROLLBACK");
        return false;
    }
    Notice("Older preset database schema " + std::to_string(version) + " dropped");
    return true;
}

void PresetBrowserModel::CreateTables()
{
    // Without the write transaction nothing is created: the statements would
    // run one by one (or inside a transaction someone else opened, whose
    // commit would then be ours).
    if (mDatabase.execute("BEGIN IMMEDIATE") != 0)
    {
        GetLogger().Log(kModelLogCategory, CLog::Error,
                        "Preset database tables not created: the write transaction could not be opened");
        return;
    }
    try
    {
        for (const PresetDatabaseTable& table : GetPresetDatabaseTables())
        {
            Notice(std::string("Creating table ") + table.mName + " : ");
            Notice(mDatabase.execute(table.mCreateStatement) == 0 ? "-> success" : "-> fail");
        }
        mDatabase.execute("PRAGMA user_version = " + std::to_string(kPresetDatabaseVersion));
        mDatabase.execute("COMMIT");
    }
    catch (const std::runtime_error&)
    {
        // Without the rollback the connection would stay inside the transaction and keep the write
        // lock from other instances.
        mDatabase.execute("ROLLBACK");
        Notice("-> fail");
        throw;
    }
    catch (...)
    {
        mDatabase.execute("ROLLBACK");
        throw;
    }
}

void PresetBrowserModel::AddInstruments(const std::vector<std::string>& names, bool rememberKeys)
{
    // Cleared before the empty check, so remembering an empty list of names leaves no keys. With
    // rememberKeys false the list stays as it was, which lets the timer repair rewrite some rows
    // without shrinking it.
    if (rememberKeys)
        mInstrumentKeys.clear();
    if (names.empty())
        return;
    Notice("Adding Instruments : ");
    const std::vector<InstrumentInfo>& table = InstrumentTable();
    for (const std::string& name : names)
    {
        uint32_t id = GetInstrumentIdFromName(name);
        if (id == 0)
            id = GetInstrumentIdFromTableName(name);
        if (id == 0)
        {
            Notice("No valid instrument id found for instrument: " + name);
            continue;
        }
        // An id beyond the table gets version 0 and so ends in the exception below. No transaction
        // is opened here, so a throw does not undo the rows written for earlier names.
        const uint32_t version = id < table.size() ? table[id].mVersion : 0;
        const int32_t category = id < table.size() ? table[id].mKind : 0;
        if (name.empty())
            ThrowCException("ERROR: Instrument name is not defined");
        if (version == 0)
            ThrowCException("ERROR: Instrument major version will never be 0");
        // The category is written as a number, never NULL, which is what the timer repair relies
        // on when it passes in the names whose category_id is NULL.
        mDatabase.execute(
            "INSERT OR REPLACE INTO Instruments (key_id, name, version, category_id) VALUES (?, ?, "
            "?, ?)",
            {int64_t{id}, name, std::to_string(version), int64_t{category}});
        if (rememberKeys)
            mInstrumentKeys.push_back(std::to_string(id));
    }
    Notice("-> success");
}

int PresetBrowserModel::SetStatus(const std::string& name, const std::string& value)
{
    return SetStatus(mDatabase, name, value);
}

int PresetBrowserModel::GetStatus(const std::string& name, std::string& value, uint64_t& timestamp)
{
    return GetStatus(mDatabase, name, value, timestamp);
}

// The time is stored as decimal text, which GetStatus parses back.
int PresetBrowserModel::SetStatus(Database& database, const std::string& name, const std::string& value) const
{
    return database.execute("INSERT OR REPLACE INTO Status (name, value, timestamp) VALUES (?, ?, ?)",
                            {name, value, std::to_string(Now())});
}

int PresetBrowserModel::GetStatus(Database& database, const std::string& name, std::string& value,
                                  uint64_t& timestamp) const
{
    // Both outputs are reset first, so a missing row or a failed query cannot leave a caller with
    // values from an earlier call.
    value.clear();
    timestamp = 0;
    std::pair<std::string, std::string> row;
    bool found = false;
    // The callback is a lambda without captures, so it gets its two targets through this struct;
    // it runs before execute returns, while both are still alive.
    struct Context
    {
        std::pair<std::string, std::string>* row;
        bool* found;
    } context{&row, &found};
    const int rc = database.execute(
        "SELECT value,timestamp FROM Status WHERE name = ?", {name},
        [](void* ctx, int count, char** values, char** names)
        {
            auto& c = *static_cast<Context*>(ctx);
            *c.found = true;
            return StatusRow(c.row, count, values, names);
        },
        &context);
    if (found)
    {
        value = row.first;
        // Skips leading spaces and reads digits up to the first other character: " 120" builds 1,
        // 12, 120, while text without leading digits gives 0.
        const char* text = row.second.c_str();
        while (*text == ' ')
            ++text;
        timestamp = 0;
        for (; *text >= '0' && *text <= '9'; ++text)
            timestamp = timestamp * 10 + static_cast<uint64_t>(*text - '0');
    }
    return rc;
}

} // namespace Velkaro::JuceVelkaroLib
