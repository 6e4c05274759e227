#include "jucevelkarolib/src/presetbrowser/Database.h"

#include <chrono>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Paths.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseRowCallbacks.h"

namespace Velkaro::JuceVelkaroLib
{

// The SQLite functions this layer uses, bound by name: the library is never
// linked (sqlite3.h gives the types only).
struct Database::Api
{
    decltype(&sqlite3_open_v2) open = nullptr;
    decltype(&sqlite3_close_v2) close = nullptr;
    decltype(&sqlite3_busy_timeout) busyTimeout = nullptr;
    decltype(&sqlite3_errmsg) errmsg = nullptr;
    decltype(&sqlite3_wal_checkpoint_v2) checkpoint = nullptr;
    decltype(&sqlite3_prepare_v2) prepare = nullptr;
    decltype(&sqlite3_bind_parameter_count) bindCount = nullptr;
    decltype(&sqlite3_bind_text) bindText = nullptr;
    decltype(&sqlite3_bind_int64) bindInt64 = nullptr;
    decltype(&sqlite3_bind_double) bindDouble = nullptr;
    decltype(&sqlite3_bind_null) bindNull = nullptr;
    decltype(&sqlite3_step) step = nullptr;
    decltype(&sqlite3_reset) reset = nullptr;
    decltype(&sqlite3_finalize) finalize = nullptr;
    decltype(&sqlite3_column_count) columnCount = nullptr;
    decltype(&sqlite3_column_text) columnText = nullptr;
    decltype(&sqlite3_column_bytes) columnBytes = nullptr;
    decltype(&sqlite3_column_name) columnName = nullptr;
    decltype(&sqlite3_total_changes) totalChanges = nullptr;
    decltype(&sqlite3_config) config = nullptr;
    decltype(&sqlite3_initialize) initialize = nullptr;
    decltype(&sqlite3_db_release_memory) releaseMemory = nullptr;
    decltype(&sqlite3_db_status) status = nullptr;
};

namespace
{

constexpr const char* kDatabaseLogCategory = "database";
constexpr const char* kMakerFolderName = "Velkaro/";

std::mutex& SearchListMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<std::string>& SearchListOverride()
{
    static std::vector<std::string> candidates;
    return candidates;
}

std::vector<std::string> DefaultSearchList()
{
    std::vector<std::string> candidates;
    std::string programData;
    if (GetSpecialFolder(SpecialFolder::ProgramData, programData) && !programData.empty())
        candidates.push_back(programData + kMakerFolderName + DynamicLibrary::kSqliteSystemName);
    candidates.emplace_back(DynamicLibrary::kSqliteSystemName);
    return candidates;
}

template <typename Function> bool Bind(DynamicLibrary& library, Function& target, const char* name)
{
    target = reinterpret_cast<Function>(library.GetFunction(name));
    return target != nullptr;
}

// Memory statistics make every allocation of every connection take one
// process-wide mutex: a reader on the message thread then queues behind the
// update pass's writer at each allocation, and a query of a few
// milliseconds takes hundreds. Nothing here reads the statistics or sets a
// heap limit, so they are switched off before the library's first
// connection. The library may have been unloaded and loaded afresh since
// the last connection, so this runs at every load: the setting is refused
// (and nothing else changes) once the library is initialised, and the
// library is initialised under the same lock, so no other thread is ever
// midway through initialising it while the setting is tried.
void SwitchOffMemoryStatistics(decltype(&sqlite3_config) config, decltype(&sqlite3_initialize) initialize)
{
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    if (config == nullptr || initialize == nullptr)
        return;
    config(SQLITE_CONFIG_MEMSTATUS, 0);
    initialize();
}

bool IsBusy(int code)
{
    return (code & 0xff) == SQLITE_BUSY;
}

// The file exists and is private to the user before SQLite opens it, so the
// journal files SQLite derives from it are private too. An existing file is
// changed by its path only: opening and closing a descriptor of a file this
// process already holds open would drop every POSIX lock SQLite holds on it.
void MakePrivateFile(const std::string& path)
{
    struct stat status
    {
    };
    if (::stat(path.c_str(), &status) == 0)
    {
        if ((status.st_mode & 0777) != 0600 && ::chmod(path.c_str(), 0600) != 0)
            LogWarning(kDatabaseLogCategory, "Database file not made private: " + path);
        return;
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd); // a new file, open nowhere else
}

// The files a connection of this process found sound, each with the count
// of its open connections that vouch for it (those that found it so and
// those that trusted them). Never destroyed: a connection may close while
// the module's statics go.
struct SoundFiles
{
    std::mutex mMutex;
    std::unordered_map<std::string, int> mVouchers;
};

SoundFiles& ProcessSoundFiles()
{
    static auto* const files = new SoundFiles();
    return *files;
}

} // namespace

Database::Database(std::string path, bool checkIntegrity)
    : mPath(std::move(path)), mApi(std::make_unique<Api>())
{
    if (!LoadLibrary())
        return;
    if (mPath.empty())
    {
        LogError(kDatabaseLogCategory, "No database file given: the preset database stays closed");
        return;
    }
    OpenOrThrow();
    if (checkIntegrity && !TrustOpenVouchers())
    {
        bool sound = false;
        if (NeedsRecreation(sound))
        {
            GetLogger().Log(kDatabaseLogCategory, CLog::Warning, "Database damaged, created anew: ", mPath);
            mRecreated = ReCreateDatabase();
            sound = mRecreated;
        }
        if (sound)
            Vouch();
        // The check read every page of the file, pages a browsing query
        // mostly never needs: each instance would keep its own copy of
        // them. Queries fill the cache again with what they read.
        if (mConnection != nullptr && mApi->releaseMemory != nullptr)
            mApi->releaseMemory(mConnection);
    }
    Configure();
}

Database::~Database()
{
    Close();
}

bool Database::TrustOpenVouchers()
{
    SoundFiles& files = ProcessSoundFiles();
    std::lock_guard<std::mutex> lock(files.mMutex);
    const auto found = files.mVouchers.find(mPath);
    if (found == files.mVouchers.end())
        return false;
    ++found->second;
    mVouches = true;
    return true;
}

void Database::Vouch()
{
    if (mConnection == nullptr || mVouches)
        return;
    SoundFiles& files = ProcessSoundFiles();
    std::lock_guard<std::mutex> lock(files.mMutex);
    ++files.mVouchers[mPath];
    mVouches = true;
}

bool Database::LoadLibrary()
{
    std::vector<std::string> candidates = GetLibrarySearchList();
    if (!mLibrary.LoadFirstOf(candidates))
    {
        LogError(kDatabaseLogCategory, "SQLite library not loaded: " + mLibrary.GetLastError());
        return false;
    }
    Api& api = *mApi;
    const bool bound =
        Bind(mLibrary, api.open, "sqlite3_open_v2") && Bind(mLibrary, api.close, "sqlite3_close_v2") &&
        Bind(mLibrary, api.busyTimeout, "sqlite3_busy_timeout") &&
        Bind(mLibrary, api.errmsg, "sqlite3_errmsg") &&
        Bind(mLibrary, api.checkpoint, "sqlite3_wal_checkpoint_v2") &&
        Bind(mLibrary, api.prepare, "sqlite3_prepare_v2") &&
        Bind(mLibrary, api.bindCount, "sqlite3_bind_parameter_count") &&
        Bind(mLibrary, api.bindText, "sqlite3_bind_text") &&
        Bind(mLibrary, api.bindInt64, "sqlite3_bind_int64") &&
        Bind(mLibrary, api.bindDouble, "sqlite3_bind_double") &&
        Bind(mLibrary, api.bindNull, "sqlite3_bind_null") && Bind(mLibrary, api.step, "sqlite3_step") &&
        Bind(mLibrary, api.reset, "sqlite3_reset") && Bind(mLibrary, api.finalize, "sqlite3_finalize") &&
        Bind(mLibrary, api.columnCount, "sqlite3_column_count") &&
        Bind(mLibrary, api.columnText, "sqlite3_column_text") &&
        Bind(mLibrary, api.columnBytes, "sqlite3_column_bytes") &&
        Bind(mLibrary, api.columnName, "sqlite3_column_name") &&
        Bind(mLibrary, api.totalChanges, "sqlite3_total_changes");
    // Optional: without them the library keeps its statistics.
    Bind(mLibrary, api.config, "sqlite3_config");
    Bind(mLibrary, api.initialize, "sqlite3_initialize");
    Bind(mLibrary, api.releaseMemory, "sqlite3_db_release_memory");
    Bind(mLibrary, api.status, "sqlite3_db_status");
    if (!bound)
    {
        LogError(kDatabaseLogCategory, "SQLite library incomplete: " + mLibrary.GetLastError());
        *mApi = Api();
        mLibrary.Close();
        return false;
    }
    SwitchOffMemoryStatistics(api.config, api.initialize);
    mLoaded = true;
    return true;
}

void Database::OpenOrThrow()
{
    std::string message;
    if (!Open(message))
    {
        GetLogger().Log(kDatabaseLogCategory, CLog::Error, "Failed to open/create database : ", mPath, " ",
                        message);
        throw DatabaseError("Failed to open/create database : " + mPath + " " + message);
    }
    SetBusyTimeout(kBusyTimeoutMs);
}

bool Database::Open(std::string& message)
{
    MakePrivateFile(mPath);
    sqlite3* connection = nullptr;
    const int rc = mApi->open(mPath.c_str(), &connection,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK)
    {
        message = connection != nullptr ? mApi->errmsg(connection) : "out of memory";
        if (connection != nullptr)
            mApi->close(connection);
        return false;
    }
    mConnection = connection;
    return true;
}

std::int64_t Database::GetCacheBytes() const
{
    if (mConnection == nullptr || mApi->status == nullptr)
        return -1;
    int current = 0;
    int highest = 0;
    if (mApi->status(mConnection, SQLITE_DBSTATUS_CACHE_USED, &current, &highest, 0) != SQLITE_OK)
        return -1;
    return current;
}

void Database::Close()
{
    if (mVouches)
    {
        SoundFiles& files = ProcessSoundFiles();
        std::lock_guard<std::mutex> lock(files.mMutex);
        const auto found = files.mVouchers.find(mPath);
        if (found != files.mVouchers.end() && --found->second <= 0)
            files.mVouchers.erase(found);
        mVouches = false;
    }
    if (mConnection != nullptr)
    {
        mApi->close(mConnection);
        mConnection = nullptr;
    }
}

void Database::Configure()
{
    execute("PRAGMA cache_size=-10000");
    // Switching the journal needs the file to itself; another instance that
    // holds it switches it, or the next opening does.
    if (mBusyAtOpen)
        return;
    std::string mode;
    execute("PRAGMA journal_mode", CollectSingleText, &mode);
    if (mode != "wal" && mode != "WAL")
        execute("PRAGMA journal_mode=WAL");
}

bool Database::NeedsRecreation(bool& sound)
{
    sound = false;
    std::vector<std::string> answer;
    const int rc = execute("PRAGMA integrity_check", CollectTexts, &answer);
    const int primary = rc & 0xff;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
        return true;
    if (rc != SQLITE_OK)
    {
        mBusyAtOpen = IsBusy(rc) || (rc & 0xff) == SQLITE_LOCKED;
        // Busy, locked, out of memory, I/O: the file may be perfectly sound
        // and in another instance's hands; deleting it would lose its data.
        GetLogger().Log(kDatabaseLogCategory, CLog::Warning, "Database integrity not checked (code ", rc,
                        "): ", mPath);
        return false;
    }
    sound = answer.size() == 1 && answer.front() == "ok";
    return !sound;
}

bool Database::DeleteFiles()
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
    {
        std::error_code error;
        std::filesystem::remove(mPath + suffix, error);
        if (error)
        {
            LogError(kDatabaseLogCategory, "ReCreateDatabase: " + error.message() + " " + mPath + suffix);
            return false;
        }
    }
    return true;
}

bool Database::ReCreateDatabase()
{
    if (!mLoaded || mPath.empty())
        return false;
    Close();
    const bool deleted = DeleteFiles();
    OpenOrThrow();
    if (deleted)
        Configure();
    return deleted;
}

int Database::SetBusyTimeout(int milliseconds)
{
    if (!mLoaded || mConnection == nullptr)
        return kNoLibrary;
    return mApi->busyTimeout(mConnection, milliseconds);
}

int Database::Checkpoint(int mode)
{
    if (!mLoaded || mConnection == nullptr)
        return kNoLibrary;
    return mApi->checkpoint(mConnection, nullptr, mode, nullptr, nullptr);
}

std::string Database::GetLastErrorMessage() const
{
    if (!mLoaded || mConnection == nullptr)
        return std::string();
    const char* message = mApi->errmsg(mConnection);
    return message != nullptr ? message : std::string();
}

std::string Database::EscapeQuotes(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size() + 2);
    for (const char c : text)
    {
        escaped += c;
        if (c == '\'')
            escaped += '\'';
    }
    return escaped;
}

std::string Database::Quote(const std::string& text)
{
    return "'" + EscapeQuotes(text) + "'";
}

std::string Database::QuoteIdentifier(const std::string& name)
{
    std::string quoted = "\"";
    quoted.reserve(name.size() + 2);
    for (const char c : name)
    {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

std::string Database::GetChangeStamp()
{
    if (!mLoaded || mConnection == nullptr)
        return {};
    std::string version;
    if (execute("PRAGMA data_version", CollectSingleText, &version) != 0)
        return {};
    return version + "/" + std::to_string(mApi->totalChanges(mConnection));
}

int Database::execute(const std::string& sql, RowCallback callback, void* context)
{
    return Run(sql, {}, callback, nullptr, context);
}

int Database::execute(const std::string& sql, const std::vector<Value>& values, RowCallback callback,
                      void* context)
{
    return Run(sql, values, callback, nullptr, context);
}

int Database::executeSized(const std::string& sql, const std::vector<Value>& values,
                           SizedRowCallback callback, void* context)
{
    return Run(sql, values, nullptr, callback, context);
}

int Database::Run(const std::string& sql, const std::vector<Value>& values, RowCallback callback,
                  SizedRowCallback sizedCallback, void* context)
{
    if (!mLoaded || mConnection == nullptr)
        return kNoLibrary;
    mExecutes.fetch_add(1, std::memory_order_relaxed);
    CLog& log = GetLogger();
    log.Log(kDatabaseLogCategory, CLog::Notice, "[execute] ", sql);
    const Api& api = *mApi;
    const char* tail = sql.c_str();
    const char* const end = tail + sql.size();
    std::size_t nextValue = 0;
    int rc = SQLITE_OK;
    std::string message;
    std::vector<char*> texts;
    std::vector<char*> names;
    std::vector<int> sizes;
    while (rc == SQLITE_OK && tail < end)
    {
        sqlite3_stmt* statement = nullptr;
        const char* next = end;
        for (int attempt = 0;; ++attempt)
        {
            rc = api.prepare(mConnection, tail, static_cast<int>(end - tail), &statement, &next);
            if (!IsBusy(rc) || attempt >= kBusyRetries)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(kBusyRetryPauseMs));
        }
        if (rc != SQLITE_OK)
        {
            message = api.errmsg(mConnection);
            break;
        }
        tail = next;
        if (statement == nullptr)
            continue; // blanks or a comment
        const int parameters = api.bindCount(statement);
        for (int i = 1; i <= parameters && rc == SQLITE_OK; ++i)
        {
            if (nextValue >= values.size())
            {
                rc = SQLITE_RANGE;
                message = "no value for parameter " + std::to_string(i);
                break;
            }
            const Value& value = values[nextValue++];
            if (const std::string* text = std::get_if<std::string>(&value))
                rc = api.bindText(statement, i, text->data(), static_cast<int>(text->size()),
                                  SQLITE_TRANSIENT);
            else if (const int64_t* number = std::get_if<int64_t>(&value))
                rc = api.bindInt64(statement, i, *number);
            else if (const double* real = std::get_if<double>(&value))
                rc = api.bindDouble(statement, i, *real);
            else
                rc = api.bindNull(statement, i);
            if (rc != SQLITE_OK && message.empty())
                message = api.errmsg(mConnection);
        }
        bool delivered = false;
        // The column names hold from the first row of a run to the end of the
        // statement: read once, not per row (each call takes the connection's
        // lock). The sizes only for a sized callback.
        bool namesRead = false;
        int attempt = 0;
        while (rc == SQLITE_OK)
        {
            const int stepped = api.step(statement);
            if (stepped == SQLITE_DONE)
                break;
            if (stepped == SQLITE_ROW)
            {
                delivered = true;
                if (callback == nullptr && sizedCallback == nullptr)
                    continue;
                const int count = api.columnCount(statement);
                texts.assign(static_cast<std::size_t>(count), nullptr);
                if (!namesRead || names.size() != static_cast<std::size_t>(count))
                {
                    names.assign(static_cast<std::size_t>(count), nullptr);
                    for (int c = 0; c < count; ++c)
                        names[c] = const_cast<char*>(api.columnName(statement, c));
                    namesRead = true;
                }
                sizes.assign(static_cast<std::size_t>(count), 0);
                for (int c = 0; c < count; ++c)
                {
                    texts[c] =
                        reinterpret_cast<char*>(const_cast<unsigned char*>(api.columnText(statement, c)));
                    if (sizedCallback != nullptr)
                        sizes[c] = api.columnBytes(statement, c);
                }
                int stop = 0;
                try
                {
                    stop = callback != nullptr
                               ? callback(context, count, texts.data(), names.data())
                               : sizedCallback(context, count, texts.data(), sizes.data(), names.data());
                }
                catch (...)
                {
                    log.Log(kDatabaseLogCategory, CLog::Error, "[execute] PREVIOUS CMD THROW");
                    rc = SQLITE_ERROR;
                    message = "row callback threw";
                    break;
                }
                if (stop != 0)
                {
                    rc = SQLITE_ABORT;
                    message = "query aborted";
                }
                continue;
            }
            // A statement that has already handed out rows is not run again:
            // its rows would arrive twice.
            if (IsBusy(stepped) && !delivered && attempt < kBusyRetries)
            {
                ++attempt;
                namesRead = false;
                api.reset(statement);
                std::this_thread::sleep_for(std::chrono::milliseconds(kBusyRetryPauseMs));
                continue;
            }
            rc = stepped;
            message = api.errmsg(mConnection);
        }
        api.finalize(statement);
    }
    if (rc == SQLITE_OK && nextValue < values.size())
    {
        rc = SQLITE_RANGE;
        message = "more values than parameters";
    }
    if (rc != SQLITE_OK)
        log.Log(kDatabaseLogCategory, CLog::Error, "[execute] query failed with error code ", rc, " (",
                message.empty() ? std::string("Unknown sqlite error") : message, "): ", sql);
    return rc;
}

void Database::SetLibrarySearchList(std::vector<std::string> candidates)
{
    std::lock_guard<std::mutex> lock(SearchListMutex());
    SearchListOverride() = std::move(candidates);
}

std::vector<std::string> Database::GetLibrarySearchList()
{
    std::lock_guard<std::mutex> lock(SearchListMutex());
    return SearchListOverride().empty() ? DefaultSearchList() : SearchListOverride();
}

} // namespace Velkaro::JuceVelkaroLib
