#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "jucevelkarolib/src/presetbrowser/BrowserReplyChannel.h"
#include "jucevelkarolib/src/presetbrowser/Database.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseReadWorker.h"
#include "jucevelkarolib/src/presetbrowser/PresetResultRow.h"

namespace Velkaro::JuceVelkaroLib
{

class SmartFilledController;

// The result queries' numbering and their worker: every result query takes
// the next number wherever it runs; one handed to the worker (a connection
// of its own, one read transaction for the rows and the open columns'
// matching names) comes back in a later message on the message thread and
// is handed on only while its number is still the last one. The reply comes
// through the browser's reply channel, so it reaches this object only while
// the browser (its owner) lives.
class ResultQueryWorker
{
public:
    // What the worker read for one result query.
    struct Reply
    {
        uint64_t mGeneration = 0;
        bool mFailed = false;
        std::string mConditions;
        std::vector<PresetResultRow> mRows;
        std::vector<int8_t> mCategories;
        std::vector<SmartFilledController*> mColumns;
        std::vector<std::set<std::string>> mNames;
    };
    // One statement of a column's matching names and what it binds.
    using ColumnStatement = std::pair<std::string, std::vector<Database::Value>>;
    struct Calls
    {
        // Whether this browser's update pass runs.
        std::function<bool()> mScanRunning;
        // A reply still the last one asked for, on the message thread.
        std::function<void(Reply&)> mInstall;
    };

    ResultQueryWorker(std::string databasePath, const BrowserReplyChannel& replies, Calls calls);
    ~ResultQueryWorker();
    ResultQueryWorker(const ResultQueryWorker&) = delete;
    ResultQueryWorker& operator=(const ResultQueryWorker&) = delete;

    // A new result query was asked for: the number it takes.
    uint64_t NextGeneration() { return ++mGeneration; }
    // Whether the next result query goes to the worker: on the message
    // thread while the browser's pass runs or its end is taken in, or
    // always when so set.
    bool ShouldUse() const;
    // The query runs on the message thread: nothing is pending any more.
    void RunningHere() { mPending = 0; }
    // Hands the query to the worker; reply holds its number, its
    // conditions and the columns of columnStatements.
    void Submit(std::shared_ptr<Reply> reply, std::string statement, std::vector<Database::Value> values,
                std::vector<ColumnStatement> columnStatements);

    bool IsPending() const { return mPending != 0; }
    uint64_t GetGeneration() const { return mGeneration; }
    void SetAlways(bool always) { mAlways = always; }
    void SetTakingPassEndIn(bool on) { mTakingPassEndIn = on; }
    // The worker still reads; once false its last reply is in the message
    // queue.
    bool IsBusy() const { return mWorker && mWorker->IsBusy(); }
    // The query running is cancelled at its next row; none follows.
    void Close();

private:
    void Deliver(Reply& reply);

    std::string mDatabasePath;
    const BrowserReplyChannel& mReplies;
    Calls mCalls;
    std::unique_ptr<DatabaseReadWorker> mWorker;
    // Message thread only.
    uint64_t mGeneration = 0;
    uint64_t mPending = 0;
    bool mAlways = false;
    bool mTakingPassEndIn = false;
};

} // namespace Velkaro::JuceVelkaroLib
