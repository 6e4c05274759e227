#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/presetbrowser/BrowserReplyChannel.h"
#include "jucevelkarolib/src/presetbrowser/Database.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseReadWorker.h"

namespace Velkaro::JuceVelkaroLib
{

class PresetBrowserModel;
struct PresetBrowserFilterColumns;

// The reload of every filter column's names, in the order they install: on
// the model's connection at once, or with its reading on a worker of its own
// (a connection of its own, one read transaction) and its installing in a
// later message on the message thread, unless a newer reload of either kind
// was asked for meanwhile. Every reload takes the next number. The worker's
// reply comes through the browser's reply channel, so it reaches this
// object only while the browser (its owner) lives.
class FilterColumnReloads
{
public:
    // What a reload reads under: the browser's base conditions without the
    // columns' own, its instruments' condition, and whether the bank list
    // keeps the user's banks only.
    struct Conditions
    {
        std::string mBase;
        std::string mInstruments;
        bool mUserBanksOnly = false;
    };
    struct Calls
    {
        std::function<Conditions()> mConditions;
        // The reload at once, as the browser runs it (a worker's reload that
        // found no connection falls back to it, and so does one asked for
        // off the message thread).
        std::function<void()> mReloadNow;
    };

    FilterColumnReloads(PresetBrowserFilterColumns& columns, PresetBrowserModel& model,
                        const BrowserReplyChannel& replies, Calls calls);
    ~FilterColumnReloads();
    FilterColumnReloads(const FilterColumnReloads&) = delete;
    FilterColumnReloads& operator=(const FilterColumnReloads&) = delete;

    // Reads and installs every column's names on the model's connection; a
    // reload still on the worker read the file before this one, and its
    // reply is dropped.
    void Reload();
    // The same with its reading on the worker; off the message thread it is
    // the browser's reload at once.
    void ReloadOnWorker();
    // A reload handed to the worker is still to be installed.
    bool IsPending() const { return mPending != 0; }
    uint64_t GetGeneration() const { return mGeneration; }
    // The worker still reads; once false its last reply is in the message
    // queue.
    bool IsWorkerBusy() const { return mWorker && mWorker->IsBusy(); }
    // The worker's read running is cancelled; it takes no further one.
    void CloseWorker();

    // Conditions listing one preset for each combination of type, pack,
    // designer and variation among the presets the given ones select, or
    // those conditions themselves when the list would be long; on any
    // thread. cancelled stops the scan (its answer then matters to nobody).
    static std::string RepresentativePresetsCondition(Database& database, const std::string& joins,
                                                      const std::string& conditions,
                                                      const std::atomic<bool>* cancelled);
    static constexpr std::size_t kMostRepresentativePresets = 4000;

private:
    struct ColumnReload;
    ColumnReload BuildColumnReload();
    // The reload's SQL on database, touching no column: any thread.
    static void ReadColumnReload(Database& database, ColumnReload& reload,
                                 const std::atomic<bool>* cancelled);
    // Hands each column its rows.
    static void InstallColumnLoads(ColumnReload& reload);
    // A worker's reload: installed only while it is the last one asked for.
    void InstallColumnReload(ColumnReload& reload);

    PresetBrowserFilterColumns& mColumns;
    PresetBrowserModel& mModel;
    const BrowserReplyChannel& mReplies;
    Calls mCalls;
    std::unique_ptr<DatabaseReadWorker> mWorker;
    // Message thread only.
    uint64_t mGeneration = 0;
    uint64_t mPending = 0;
};

} // namespace Velkaro::JuceVelkaroLib
