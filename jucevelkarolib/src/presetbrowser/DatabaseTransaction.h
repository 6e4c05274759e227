#pragma once

#include <string>

namespace Velkaro::JuceVelkaroLib
{

class Database;

// A scoped transaction: "BEGIN" (or the given begin statement, such as
// "BEGIN IMMEDIATE") when made, "COMMIT" on Commit, "ROLLBACK" when left
// uncommitted. Begun reports whether the begin statement succeeded.
class DatabaseTransaction
{
public:
    explicit DatabaseTransaction(Database& database, const std::string& begin = "BEGIN");
    ~DatabaseTransaction();
    DatabaseTransaction(const DatabaseTransaction&) = delete;
    DatabaseTransaction& operator=(const DatabaseTransaction&) = delete;

    // The SQLite result code of "COMMIT" (0 on success). A commit that
    // fails leaves the transaction open; the destructor then rolls it back.
    int Commit();
    bool Begun() const noexcept { return mBegun; }
    bool Committed() const noexcept { return mCommitted; }

private:
    Database& mDatabase;
    bool mBegun = false;
    bool mCommitted = false;
};

} // namespace Velkaro::JuceVelkaroLib
