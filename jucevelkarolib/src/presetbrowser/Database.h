#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "basictools/DynamicLibrary.h"

struct sqlite3;

namespace Velkaro::JuceVelkaroLib
{

// Thrown only when the database file can be neither opened nor created.
class DatabaseError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One connection to an SQLite database file. The SQLite library is loaded at
// run time (the maker's shared folder first, then the system library) and
// bound by name; without it the object still exists, every statement returns
// kNoLibrary and runs nothing. Statements never throw: a failing one is
// logged on "database" and answered by its SQLite result code.
//
// The connection is opened in serialised mode, so one object may be used from
// several threads; a transaction, though, belongs to whoever began it, so a
// thread that writes in batches (the update pass) keeps a connection of its
// own.
class Database
{
public:
    // Returned by every statement while the library or the connection is
    // missing.
    static constexpr int kNoLibrary = 57005;
    static constexpr int kBusyRetries = 3;
    static constexpr int kBusyRetryPauseMs = 50;
    static constexpr int kBusyTimeoutMs = 1000;

    // A value bound to a "?" of a statement: user text enters SQL this way
    // only (Quote is for the product's own constant names).
    using Value = std::variant<std::nullptr_t, int64_t, double, std::string>;

    // The row callback: context, column count, column texts (null for SQL
    // NULL), column names. 0 goes on, anything else stops the statement.
    using RowCallback = int (*)(void* context, int columnCount, char** values, char** names);
    // The same with the byte size of each column (texts may hold NUL bytes).
    using SizedRowCallback = int (*)(void* context, int columnCount, char** values, int* sizes, char** names);

    // Opens or creates path (made private to the user, 0600, before SQLite
    // sees it), switches it to WAL, sets the page cache and the busy timeout
    // and checks its integrity; a file SQLite calls corrupt or no database,
    // or whose check does not answer "ok", is deleted with its side files
    // and created anew. A busy file is never re-created. An empty path opens
    // nothing (every statement answers kNoLibrary). Throws DatabaseError when
    // the file cannot be opened or created.
    // checkIntegrity false: a further connection to a file already checked
    // (the update pass's own) skips the check. A file this process found
    // sound is not checked again while a connection that found it so, or
    // that trusted such a one, stays open: the instances of a process check
    // their shared file once, and a further one never deletes the file under
    // the connections of the others.
    explicit Database(std::string path, bool checkIntegrity = true);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs every statement of sql; see RowCallback. A busy database is
    // retried kBusyRetries times, kBusyRetryPauseMs apart.
    int execute(const std::string& sql, RowCallback callback = nullptr, void* context = nullptr);
    // The same with values bound to the "?" parameters, consumed in order
    // statement after statement.
    int execute(const std::string& sql, const std::vector<Value>& values, RowCallback callback = nullptr,
                void* context = nullptr);
    int executeSized(const std::string& sql, const std::vector<Value>& values, SizedRowCallback callback,
                     void* context);

    // text with every single quote doubled, for an SQL string literal.
    static std::string EscapeQuotes(const std::string& text);
    // "'" + EscapeQuotes(text) + "'".
    static std::string Quote(const std::string& text);
    // name as an SQL identifier: in double quotes, each double quote
    // doubled (a table name read from the file itself is outside input).
    static std::string QuoteIdentifier(const std::string& name);

    // Closes the connection, deletes the file with its "-wal", "-shm" and
    // "-journal" files and opens it anew; false (logged) when a file cannot
    // be deleted, the old file then stays in use.
    bool ReCreateDatabase();

    bool IsLibraryLoaded() const noexcept { return mLoaded; }
    bool IsOpen() const noexcept { return mConnection != nullptr; }
    const std::string& GetPath() const noexcept { return mPath; }
    // Whether this object re-created the file while opening it.
    bool WasRecreated() const noexcept { return mRecreated; }

    int SetBusyTimeout(int milliseconds);
    // sqlite3_wal_checkpoint_v2 on the main database (mode 0 passive, 1
    // full); kNoLibrary without a connection.
    int Checkpoint(int mode);
    // Changes whenever a row of the file changed since the last call: the
    // commits of other connections and this connection's own writes. Empty
    // without a connection or when it cannot be read, which matches no
    // earlier stamp.
    std::string GetChangeStamp();
    // SQLite's message for the last failure of this connection.
    std::string GetLastErrorMessage() const;
    // The bytes this connection's page cache holds now; -1 without a
    // connection or when the library cannot tell.
    std::int64_t GetCacheBytes() const;
    // The statement texts this connection has been given to run (each
    // execute counts one), from any thread.
    std::uint64_t GetExecuteCount() const noexcept { return mExecutes.load(std::memory_order_relaxed); }

    // Where the library is looked for (tests point it at a missing file);
    // an empty list restores the default. Affects later connections only.
    static void SetLibrarySearchList(std::vector<std::string> candidates);
    static std::vector<std::string> GetLibrarySearchList();

    struct Api;

private:
    bool LoadLibrary();
    // Opens mPath; false with the message logged when SQLite refuses.
    bool Open(std::string& message);
    // Opens the file with the busy timeout set; DatabaseError when it cannot.
    void OpenOrThrow();
    void Close();
    void Configure();
    // Whether the file must be re-created: corrupt, not a database, or an
    // integrity check that does not answer "ok". sound tells whether the
    // check answered "ok".
    bool NeedsRecreation(bool& sound);
    // Joins the open connections that vouch for the file being sound; false
    // when none is open.
    bool TrustOpenVouchers();
    void Vouch();
    bool DeleteFiles();
    int Run(const std::string& sql, const std::vector<Value>& values, RowCallback callback,
            SizedRowCallback sizedCallback, void* context);

    std::string mPath;
    DynamicLibrary mLibrary;
    std::unique_ptr<Api> mApi;
    bool mLoaded = false;
    bool mRecreated = false;
    bool mBusyAtOpen = false;
    // Counted among the connections that vouch for the file being sound.
    bool mVouches = false;
    sqlite3* mConnection = nullptr;
    std::atomic<std::uint64_t> mExecutes{0};
};

} // namespace Velkaro::JuceVelkaroLib
