/*
 * Runs begin, commit and rollback as plain statements, with two flags deciding which may still
 * run.
 */
#include "jucevelkarolib/src/presetbrowser/DatabaseTransaction.h"

#include "jucevelkarolib/src/presetbrowser/Database.h"

namespace Velkaro::JuceVelkaroLib
{

DatabaseTransaction::DatabaseTransaction(Database& database, const std::string& begin) : mDatabase(database)
{
    mBegun = mDatabase.execute(begin) == 0;
}

DatabaseTransaction::~DatabaseTransaction()
{
    if (mBegun && !mCommitted)
        mDatabase.execute("ROLLBACK");
}

int DatabaseTransaction::Commit()
{
    // Returns 0 without a transaction too, so Begun() must be checked separately.
    if (!mBegun || mCommitted)
        return 0;
    const int rc = mDatabase.execute("COMMIT");
    mCommitted = rc == 0;
    return rc;
}

} // namespace Velkaro::JuceVelkaroLib
