#include "jucevelkarolib/src/presetbrowser/ResultQueryWorker.h"

#include <atomic>

#include <juce_events/juce_events.h>

#include "jucevelkarolib/src/presetbrowser/DatabaseRowCallbacks.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseTransaction.h"

namespace Velkaro::JuceVelkaroLib
{

ResultQueryWorker::ResultQueryWorker(std::string databasePath, const BrowserReplyChannel& replies,
                                     Calls calls)
    : mDatabasePath(std::move(databasePath)), mReplies(replies), mCalls(std::move(calls))
{
}

ResultQueryWorker::~ResultQueryWorker() = default;

void ResultQueryWorker::Close()
{
    if (mWorker)
        mWorker->Close();
}

bool ResultQueryWorker::ShouldUse() const
{
    const juce::MessageManager* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages == nullptr || !messages->isThisTheMessageThread())
        return false;
    if (mAlways || mTakingPassEndIn)
        return true;
    return mCalls.mScanRunning();
}

void ResultQueryWorker::Submit(std::shared_ptr<Reply> reply, std::string statement,
                               std::vector<Database::Value> values,
                               std::vector<ColumnStatement> columnStatements)
{
    if (!mWorker)
        mWorker = std::make_unique<DatabaseReadWorker>(mDatabasePath);
    mPending = reply->mGeneration;
    // The job reads through nothing of this object: what it read comes back
    // through the reply channel, which delivers it only while the browser
    // that owns this object lives.
    mWorker->Submit(
        [this, reply, statement = std::move(statement), values = std::move(values),
         columnStatements = std::move(columnStatements),
         replies = mReplies.GetHandle()](Database* database, const std::atomic<bool>& cancelled)
        {
            if (database == nullptr)
                reply->mFailed = true;
            else
            {
                // One snapshot of the file for the rows and the names alike,
                // however the pass writes meanwhile.
                DatabaseTransaction read(*database);
                ResultRowSink sink{reply->mRows, reply->mCategories};
                DatabaseReadWorker::CancellableRows rows{AddResultRow, &sink, &cancelled};
                database->execute(statement, values, &DatabaseReadWorker::CancellableRows::Forward, &rows);
                for (const auto& [columnStatement, columnValues] : columnStatements)
                {
                    if (cancelled.load())
                        break;
                    DatabaseReadWorker::CancellableRows names{CollectNameSet, &reply->mNames.emplace_back(),
                                                              &cancelled};
                    database->execute(columnStatement, columnValues,
                                      &DatabaseReadWorker::CancellableRows::Forward, &names);
                }
                read.Commit();
            }
            // A newer query or the close: nothing to deliver.
            if (cancelled.load())
                return;
            BrowserReplyChannel::Post(replies, "[InstallQueryReply]",
                                      [this, reply](PresetBrowserController&) { Deliver(*reply); });
        });
}

void ResultQueryWorker::Deliver(Reply& reply)
{
    // Another query was asked for since this one went: its rows are stale.
    if (reply.mGeneration != mGeneration)
        return;
    mPending = 0;
    mCalls.mInstall(reply);
}

} // namespace Velkaro::JuceVelkaroLib
