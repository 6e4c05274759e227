// The browser controller's filter columns: their configuration, the
// reload of their names, and the names that still lead to presets under the
// other columns' conditions. Message thread only, but for the reading of a
// reload, which may run on the column worker.

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <sstream>
#include <string_view>
#include <unordered_set>

#include "basictools/Log.h"
#include "basictools/Timing.h"
#include "jucevelkarolib/src/Preset/InstrumentTable.h"
#include "jucevelkarolib/src/PresetBrowser/DatabaseRowCallbacks.h"
#include "jucevelkarolib/src/PresetBrowser/DatabaseTransaction.h"
#include "jucevelkarolib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/PresetBrowser/PresetBrowserFilterColumns.h"
#include "jucevelkarolib/src/PresetBrowser/PresetQueryJoins.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

constexpr const char* kTimingCategory = "timing";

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

std::string JoinConditions(const std::string& base, std::initializer_list<const std::string*> conditions)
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
struct PresetBrowserController::ColumnReload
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

PacksController& PresetBrowserController::GetPacksController()
{
    return mFilterColumns->mPacks;
}

FilterTypesController& PresetBrowserController::GetFilterTypesController()
{
    return mFilterColumns->mTypes;
}

FilterSubtypesController& PresetBrowserController::GetFilterSubtypesController()
{
    return mFilterColumns->mSubtypes;
}

FilterCharacteristicsController& PresetBrowserController::GetFilterCharacteristicsController()
{
    return mFilterColumns->mCharacteristics;
}

FilterVariationsController& PresetBrowserController::GetFilterVariationsController()
{
    return mFilterColumns->mVariations;
}

FilterTagsController& PresetBrowserController::GetFilterTagsController()
{
    return mFilterColumns->mTags;
}

FilterDesignersController& PresetBrowserController::GetFilterDesignersController()
{
    return mFilterColumns->mDesigners;
}

PacksController& PresetBrowserController::GetBankListController()
{
    return mFilterColumns->mBankList;
}

void PresetBrowserController::RebuildFilterViews()
{
    if (mPresetBrowserView != nullptr)
        mColumnViews->Rebuild();
}

void PresetBrowserController::ClearActiveFilters()
{
    mColumnViews->ClearActiveFilters();
}

void PresetBrowserController::ApplyColumnStates()
{
    mColumnViews->ApplyColumnStates();
}

void PresetBrowserController::ConfigureFilterColumns()
{
    PresetBrowserFilterColumns& c = *mFilterColumns;
    const FilterColumnInfo packs{"Packs", "pack", "Banks", "p", false, false};
    c.mPacks.Configure(packs, this);
    c.mTypes.Configure({"Types_V2", "type_v2", "Types", "t", true, false}, this);
    c.mSubtypes.Configure({"Subtypes_V2", "subtype_v2", "Subtypes", "st", true, false}, this);
    c.mVariations.Configure({"Variations", "instrument_variation_key_id", "Instruments", "v", true, false},
                            this);
    c.mCharacteristics.Configure({"Characteristics", "", "Styles", "c", true, true}, this);
    c.mTags.Configure({"Tags", "", "Tags", "ta", true, true}, this);
    c.mDesigners.Configure({"Sound_Designers", "sound_designer", "Sound Designers", "sd", false, false},
                           this);
    c.mBankList.Configure(packs, this);
}

void PresetBrowserController::OnFilterColumnChanged(SmartFilledController&)
{
    UpdateResults(true, true);
}

void PresetBrowserController::SetUserBanksOnly(bool on)
{
    mUserBanksOnly = on;
    UpdateSmartFilledControllers(false);
}

void PresetBrowserController::UpdateSmartFilledMatchingNames()
{
    CTiming timing("Time to UpdateSmartFilledMatchingNames", CLog::Info, true);
    Database& database = mModel->GetDatabase();
    for (const MatchingNamesQuery& query : BuildMatchingNamesQueries(mLastFilterConditions))
    {
        if (query.mLog != nullptr)
            LogNotice(kTimingCategory, query.mLog);
        std::set<std::string> names;
        database.execute(query.mStatement, query.mValues, CollectNameSet, &names);
        query.mColumn->SetMatchingNames(names);
    }
}

std::vector<PresetBrowserController::MatchingNamesQuery>
PresetBrowserController::BuildMatchingNamesQueries(const std::string& resultConditions) const
{
    std::vector<MatchingNamesQuery> queries;
    PresetBrowserFilterColumns& c = *mFilterColumns;
    if (!c.mCharacteristics.IsOpen() && !c.mVariations.IsOpen() && !c.mTypes.IsOpen() && !c.mPacks.IsOpen() &&
        !c.mDesigners.IsOpen())
        return queries;
    const std::string& search = mResultOptions.mSearchText;
    std::ostringstream baseStream;
    FilterConditionTexts t;
    BuildFilterConditions(search, baseStream, t, false);
    const std::string base = baseStream.str();
    const std::string joins = PresetQueryJoins::ResultJoins() + t.mJoins;
    const std::string searchColumn = BuildSearchFoundColumn(search);
    const std::vector<Database::Value> searchValues = BuildSearchValues(search);

    const auto add =
        [&](SmartFilledController& column, const char* log, const std::string& conditions, const char* alias)
    {
        queries.push_back(
            {&column, column.BuildItemsQuery(joins, conditions, alias, searchColumn), log, searchValues});
    };
    const auto ready = [](const SmartFilledController& column)
    { return column.IsActive() && column.IsOpen(); };

    if (ready(c.mCharacteristics))
        add(c.mCharacteristics, "Update Characteristics.", resultConditions, "c");
    if (ready(c.mVariations))
        add(c.mVariations, "Update Variations.",
            JoinConditions(base, {&t.mPacks, &t.mTypes, &t.mCharacteristics, &t.mInstruments, &t.mDesigners,
                                  &t.mSearch}),
            "v");
    if (ready(c.mTypes))
    {
        const std::string conditions = JoinConditions(base, {&t.mPacks, &t.mCharacteristics, &t.mInstruments,
                                                             &t.mVariations, &t.mDesigners, &t.mSearch});
        add(c.mTypes, "Update Types & Subtypes.", conditions, "t");
        if (c.mSubtypes.IsActive())
            add(c.mSubtypes, nullptr, conditions, "st");
    }
    if (ready(c.mPacks))
        add(c.mPacks, "Update Packs.",
            JoinConditions(base, {&t.mTypes, &t.mCharacteristics, &t.mInstruments, &t.mVariations,
                                  &t.mDesigners, &t.mSearch}),
            "p");
    if (ready(c.mDesigners))
        add(c.mDesigners, "Update Designers.",
            JoinConditions(base, {&t.mPacks, &t.mTypes, &t.mCharacteristics, &t.mInstruments, &t.mVariations,
                                  &t.mSearch}),
            "sd");
    return queries;
}

std::string PresetBrowserController::RepresentativePresetsCondition(const std::string& joins,
                                                                    const std::string& conditions) const
{
    return RepresentativePresetsCondition(mModel->GetDatabase(), joins, conditions, nullptr);
}

std::string PresetBrowserController::RepresentativePresetsCondition(Database& database,
                                                                    const std::string& joins,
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

PresetBrowserController::ColumnReload PresetBrowserController::BuildColumnReload()
{
    std::ostringstream baseStream;
    FilterConditionTexts t;
    BuildFilterConditions({}, baseStream, t, true);
    const std::string base = baseStream.str();
    const std::string withInstruments = JoinConditions(base, {&t.mInstruments});
    const std::string packsJoin = PresetQueryJoins::Get(PresetQueryJoins::Fragment::kPacks);
    const std::string typesJoin = PresetQueryJoins::Get(PresetQueryJoins::Fragment::kTypes);
    PresetBrowserFilterColumns& c = *mFilterColumns;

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
    add(c.mBankList, packsJoin, representative, "p", mUserBanksOnly ? "(p.factory=0)" : "");
    return reload;
}

void PresetBrowserController::ReadColumnReload(Database& database, ColumnReload& reload,
                                               const std::atomic<bool>* cancelled)
{
    const std::string representative =
        RepresentativePresetsCondition(database, reload.mScanJoins, reload.mScanConditions, cancelled);
    for (auto column = reload.mColumns.begin(); column != reload.mColumns.end(); ++column)
    {
        if (cancelled != nullptr && cancelled->load())
            return;
        ColumnItemsLoad& load = column->mLoad;
        const std::string conditions = JoinConditions(representative, {&column->mCondition});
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

void PresetBrowserController::InstallColumnLoads(ColumnReload& reload)
{
    for (ColumnReload::Column& column : reload.mColumns)
        column.mColumn->InstallItemsLoad(column.mLoad);
}

void PresetBrowserController::UpdateSmartFilledControllers(bool refilter)
{
    CTiming timing(refilter ? "UpdateSmartFilledControllers + Refilter" : "UpdateSmartFilledControllers",
                   CLog::Info, true);
    // A reload still on the worker read the file before this one: its
    // reply is dropped.
    ++mColumnReloadGeneration;
    mPendingColumnReload = 0;
    ColumnReload reload = BuildColumnReload();
    ReadColumnReload(mModel->GetDatabase(), reload, nullptr);
    InstallColumnLoads(reload);
    if (refilter)
        UpdateResults(true, true);
}

void PresetBrowserController::UpdateSmartFilledControllersOnWorker()
{
    const juce::MessageManager* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages == nullptr || !messages->isThisTheMessageThread())
    {
        UpdateSmartFilledControllers(false);
        return;
    }
    auto reload = std::make_shared<ColumnReload>(BuildColumnReload());
    reload->mGeneration = ++mColumnReloadGeneration;
    mPendingColumnReload = reload->mGeneration;
    if (!mColumnWorker)
        mColumnWorker = std::make_unique<DatabaseReadWorker>(mModel->GetDatabasePath());
    // As the result query's job: no pointer to the controller, the rows go
    // back through the reply channel.
    mColumnWorker->Submit(
        [reload, replies = mReplies.GetHandle()](Database* database, const std::atomic<bool>& cancelled)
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
                                      [reload](PresetBrowserController& owner)
                                      { owner.InstallColumnReload(*reload); });
        });
}

void PresetBrowserController::InstallColumnReload(ColumnReload& reload)
{
    // Another reload was asked for since this one went: it read the older
    // state.
    if (reload.mGeneration != mColumnReloadGeneration)
        return;
    mPendingColumnReload = 0;
    if (reload.mFailed)
    {
        UpdateSmartFilledControllers(false);
        return;
    }
    CTiming timing("InstallColumnReload", CLog::Info, true);
    InstallColumnLoads(reload);
}

void PresetBrowserController::RefreshFilters(bool)
{
    {
        std::lock_guard<std::mutex> writing(mWriteMutex);
        PresetIndexWriter(mModel->GetDatabase()).RefreshFilters();
    }
    UpdateSmartFilledControllers(false);
}

std::vector<std::string> PresetBrowserController::GetPackNames(int32_t kind) const
{
    // A factory bank holding nothing but single presets of the multi
    // instrument is no bank of this browser.
    const std::string exclusion =
        " (pi.instrument_key IS NULL OR NOT(pi.instrument_key == 26 AND pi.mode == 0))";
    std::string condition;
    if (kind == 0)
        condition = " p.factory = 1 AND " + exclusion;
    else if (kind == 1)
        condition = " p.factory = 0";
    else
        condition = exclusion;
    // An effect lists the banks of effect presets only (of its variation
    // once that is known): an instrument's banks are of no use to it.
    if (mIsEffectProduct)
    {
        std::string effects;
        for (const uint32_t id : GetEffectInstrumentIds())
            effects += (effects.empty() ? "" : ",") + std::to_string(id);
        condition +=
            std::string(condition.empty() ? "" : " AND ") + " pi.instrument_key IN (" + effects + ")";
        // The key is the database's own decimal text; anything else is no key.
        if (!mVariationKeyId.empty() && mVariationKeyId.find_first_not_of("0123456789") == std::string::npos)
            condition += " AND pi.instrument_variation_key_id = " + mVariationKeyId;
    }
    std::vector<std::string> names;
    mModel->GetDatabase().execute(
        "SELECT DISTINCT(p.name) FROM Packs p  LEFT OUTER JOIN Preset_Id pi ON pi.pack = "
        "p.key_id  WHERE " +
            condition + " ORDER BY p.key_id",
        CollectTexts, &names);
    return names;
}

} // namespace Velkaro::JuceVelkaroLib
