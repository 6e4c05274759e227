// The filter columns' reload, at once or with its reading on a worker.

#include "jucevelkarolib/src/presetbrowser/FilterColumnReloads.h"

#include <algorithm>
#include <sstream>
#include <string_view>
#include <unordered_set>

#include <juce_events/juce_events.h>

#include "basictools/Log.h"
#include "basictools/Timing.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseTransaction.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserFilterColumns.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserModel.h"
#include "jucevelkarolib/src/presetbrowser/PresetQueryJoins.h"
#include "jucevelkarolib/src/presetbrowser/SmartFilledController.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// The first preset key of each combination of four column values.
struct RepresentativeScan
{
    static int Collect(void* context, int count, char** values, char**)
    {
        auto& scan = *static_cast<RepresentativeScan*>(context);
        // A key must be the database's own decimal text to be listed again.
        if (count < 5 || values[0] == nullptr || *values[0] == '\0' ||
            std::string_view(values[0]).find_first_not_of("0123456789") != std::string_view::npos)
        {
            scan.mFailed = true;
            return 1;
        }
        std::string combination;
        for (int i = 1; i < 5; ++i)
        {
            // NULL and the empty text are different values.
            combination += values[i] == nullptr ? std::string_view("\x01") : std::string_view(values[i]);
            combination += '\0';
        }
        if (scan.mSeen.insert(std::move(combination)).second)
            scan.mKeys.emplace_back(values[0]);
        return 0;
    }

    std::unordered_set<std::string> mSeen;
    std::vector<std::string> mKeys;
    bool mFailed = false;
};

std::string JoinReloadConditions(const std::string& base,
                                 std::initializer_list<const std::string*> conditions)
{
    std::ostringstream stream;
    stream << base;
    for (const std::string* condition : conditions)
        AppendSqlCondition(stream, *condition);
    return stream.str();
}

// Where a reload's statements take the representative presets' condition
// until the scan has given it: no statement text holds a control character.
constexpr std::string_view kRepresentativeMark = "\x01representative presets\x01";

void ReplaceMark(std::string& text, const std::string& by)
{
    for (std::size_t at = text.find(kRepresentativeMark); at != std::string::npos;
         at = text.find(kRepresentativeMark, at + by.size()))
        text.replace(at, kRepresentativeMark.size(), by);
}

} // namespace

// Plain data but for the column pointers, which only the message thread
// follows: the reading sees the statements and fills the rows.
struct FilterColumnReloads::ColumnReload
{
    uint64_t mGeneration = 0;
    // No connection to read on: the message thread reloads instead.
    bool mFailed = false;
    // The scan of RepresentativePresetsCondition.
    std::string mScanJoins;
    std::string mScanConditions;
    struct Column
    {
        SmartFilledController* mColumn = nullptr;
        ColumnItemsLoad mLoad;
        // Joined to the representative condition where the load's
        // statements hold the mark.
        std::string mCondition;
    };
    std::vector<Column> mColumns;
};

std::string FilterColumnReloads::RepresentativePresetsCondition(Database& database, const std::string& joins,
                                                                const std::string& conditions,
                                                                const std::atomic<bool>* cancelled)
{
    // The type, pack, designer and variation columns each show one name a
    // preset: one scan keeps a preset for every combination of the four,
    // and the columns then read their names from those few rows instead of
    // each scanning the whole library again. Where the list would be long
    // it would save nothing, and the columns keep the full conditions.
    RepresentativeScan scan;
    const std::string statement = "SELECT pi.key_id, pi.type_v2, pi.pack, pi.sound_designer, "
                                  "pi.instrument_variation_key_id FROM Preset_Id pi " +
                                  joins + conditions;
    int code = 0;
    if (cancelled == nullptr)
        code = database.execute(statement, &RepresentativeScan::Collect, &scan);
    else
    {
        DatabaseReadWorker::CancellableRows rows{&RepresentativeScan::Collect, &scan, cancelled};
        code = database.execute(statement, &DatabaseReadWorker::CancellableRows::Forward, &rows);
    }
    if (code != 0 || scan.mFailed || scan.mKeys.size() > kMostRepresentativePresets)
        return conditions;
    if (scan.mKeys.empty())
        return " WHERE 0";
    std::string list;
    for (const std::string& key : scan.mKeys)
        list += (list.empty() ? "" : ",") + key;
    return " WHERE pi.key_id IN (" + list + ")";
}

FilterColumnReloads::FilterColumnReloads(PresetBrowserFilterColumns& columns, PresetBrowserModel& model,
                                         const BrowserReplyChannel& replies, Calls calls)
    : mColumns(columns), mModel(model), mReplies(replies), mCalls(std::move(calls))
{
}

FilterColumnReloads::~FilterColumnReloads() = default;

void FilterColumnReloads::CloseWorker()
{
    if (mWorker)
        mWorker->Close();
}

FilterColumnReloads::ColumnReload FilterColumnReloads::BuildColumnReload()
{
    const Conditions given = mCalls.mConditions();
    const std::string& base = given.mBase;
    const std::string withInstruments = JoinReloadConditions(base, {&given.mInstruments});
    const std::string packsJoin = PresetQueryJoins::Get(PresetQueryJoins::Fragment::kPacks);
    const std::string typesJoin = PresetQueryJoins::Get(PresetQueryJoins::Fragment::kTypes);
    PresetBrowserFilterColumns& c = mColumns;

    ColumnReload reload;
    reload.mScanJoins = packsJoin;
    reload.mScanConditions = withInstruments;
    // The single-valued columns read through the representative presets,
    // known once the scan ran: their statements hold the mark meanwhile.
    const std::string representative(kRepresentativeMark);
    const auto add = [&](SmartFilledController& column, const std::string& joins,
                         const std::string& conditions, const char* alias, std::string condition = {})
    {
        reload.mColumns.push_back(
            {&column, column.PrepareItemsLoad(column.BuildItemsQuery(joins, conditions, alias, {})),
             std::move(condition)});
    };
    // The types first: the subtypes group their names under the types'.
    add(c.mTypes, typesJoin + packsJoin, representative, "t");
    add(c.mSubtypes, typesJoin + PresetQueryJoins::Get(PresetQueryJoins::Fragment::kSubtypes) + packsJoin,
        base, "st");
    add(c.mCharacteristics, packsJoin, withInstruments, "c");
    // The tags column joins the link rows itself: joined here too, they
    // would only repeat each preset once per tag.
    add(c.mTags, packsJoin, withInstruments, "Tags");
    add(c.mVariations, PresetQueryJoins::Get(PresetQueryJoins::Fragment::kVariations) + packsJoin,
        representative, "v");
    add(c.mDesigners, PresetQueryJoins::Get(PresetQueryJoins::Fragment::kDesigners) + packsJoin,
        representative, "sd");
    add(c.mPacks, packsJoin, representative, "p");
    add(c.mBankList, packsJoin, representative, "p", given.mUserBanksOnly ? "(p.factory=0)" : "");
    return reload;
}

void FilterColumnReloads::ReadColumnReload(Database& database, ColumnReload& reload,
                                           const std::atomic<bool>* cancelled)
{
    const std::string representative =
        RepresentativePresetsCondition(database, reload.mScanJoins, reload.mScanConditions, cancelled);
    for (auto column = reload.mColumns.begin(); column != reload.mColumns.end(); ++column)
    {
        if (cancelled != nullptr && cancelled->load())
            return;
        ColumnItemsLoad& load = column->mLoad;
        const std::string conditions = JoinReloadConditions(representative, {&column->mCondition});
        ReplaceMark(load.mStatement, conditions);
        for (std::string& statement : load.mStatements)
            ReplaceMark(statement, conditions);
        // A column that asks what one before it asked takes its rows: the
        // bank list shows the banks column's names unless it keeps the
        // user's banks only.
        const auto same = std::find_if(reload.mColumns.begin(), column,
                                       [&](const ColumnReload::Column& other)
                                       { return other.mLoad.mStatements == load.mStatements; });
        if (same != column)
            load.mRows = same->mLoad.mRows;
        else
            SmartFilledController::ReadItemsLoad(database, load, cancelled);
    }
}

void FilterColumnReloads::InstallColumnLoads(ColumnReload& reload)
{
    for (ColumnReload::Column& column : reload.mColumns)
        column.mColumn->InstallItemsLoad(column.mLoad);
}

void FilterColumnReloads::Reload()
{
    // A reload still on the worker read the file before this one: its
    // reply is dropped.
    ++mGeneration;
    mPending = 0;
    ColumnReload reload = BuildColumnReload();
    ReadColumnReload(mModel.GetDatabase(), reload, nullptr);
    InstallColumnLoads(reload);
}

void FilterColumnReloads::ReloadOnWorker()
{
    const juce::MessageManager* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages == nullptr || !messages->isThisTheMessageThread())
    {
        mCalls.mReloadNow();
        return;
    }
    auto reload = std::make_shared<ColumnReload>(BuildColumnReload());
    reload->mGeneration = ++mGeneration;
    mPending = reload->mGeneration;
    if (!mWorker)
        mWorker = std::make_unique<DatabaseReadWorker>(mModel.GetDatabasePath());
    // The job reads through nothing of this object: its rows come back
    // through the reply channel, which delivers them only while the browser
    // that owns this object lives.
    mWorker->Submit(
        [this, reload, replies = mReplies.GetHandle()](Database* database, const std::atomic<bool>& cancelled)
        {
            if (database == nullptr)
                reload->mFailed = true;
            else
            {
                try
                {
                    // Every column from one snapshot of the file.
                    DatabaseTransaction read(*database);
                    ReadColumnReload(*database, *reload, &cancelled);
                    read.Commit();
                }
                catch (const std::exception& error)
                {
                    LogError("database", std::string("[ReadColumnReload] ") + error.what());
                    reload->mFailed = true;
                }
            }
            // A newer reload or the close: nothing to deliver.
            if (cancelled.load())
                return;
            BrowserReplyChannel::Post(replies, "[InstallColumnReload]",
                                      [this, reload](PresetBrowserController&)
                                      { InstallColumnReload(*reload); });
        });
}

void FilterColumnReloads::InstallColumnReload(ColumnReload& reload)
{
    // Another reload was asked for since this one went: it read the older
    // state.
    if (reload.mGeneration != mGeneration)
        return;
    mPending = 0;
    if (reload.mFailed)
    {
        mCalls.mReloadNow();
        return;
    }
    CTiming timing("InstallColumnReload", CLog::Info, true);
    InstallColumnLoads(reload);
}

} // namespace Velkaro::JuceVelkaroLib
