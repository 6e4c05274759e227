// The browser controller's filter columns: their configuration, the
// reload of their names (FilterColumnReloads does the reading and
// installing), and the names that still lead to presets under the other
// columns' conditions. Message thread only.

#include <mutex>
#include <optional>
#include <sstream>

#include "basictools/Log.h"
#include "basictools/Timing.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseRowCallbacks.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseTransaction.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserFilterColumns.h"
#include "jucevelkarolib/src/presetbrowser/PresetQueryJoins.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// Hands out the filter column controllers held in mFilterColumns and keeps what they offer in step
// with the preset database. ConfigureFilterColumns ties the columns to this controller, and
// RefreshResults is where a column asks for new results. Names travel two ways:
// UpdateSmartFilledControllers reloads them through mColumnReloads, while
// UpdateSmartFilledMatchingNames queries which of them still match and hands the sets back to the
// columns. The matching pass starts from mLastFilterConditions, so that text has to be current
// before it runs. Bank names for other lists come from GetPackNames, which builds its own query.
constexpr const char* kTimingCategory = "timing";

// Appends the conditions to base in the order given. They come as pointers, which saves copying
// the texts; each is dereferenced, so none may be null. AppendSqlCondition settles how one
// condition is attached to the next.
std::string JoinConditions(const std::string& base, std::initializer_list<const std::string*> conditions)
{
    std::ostringstream stream;
    stream << base;
    for (const std::string* condition : conditions)
        AppendSqlCondition(stream, *condition);
    return stream.str();
}

} // namespace

// Like the getters below, this returns the live column and not a copy: a selection set through it
// is the one GetSelectedPacks and GetResultIds read later. mFilterColumns must already exist.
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

// A second PacksController with a selection of its own. ResetFilters(false) clears the packs
// column but leaves the choice made here.
PacksController& PresetBrowserController::GetBankListController()
{
    return mFilterColumns->mBankList;
}

// Does nothing without a preset browser view, so callers such as ResetFilters need not test for
// one.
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
    // Shared by mPacks and mBankList, so both read the same banks. The fourth field is the SQL
    // alias; BuildMatchingNamesQueries passes the same aliases as literals, so a change here has
    // to be made there too.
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

// The column that changed is ignored, because a choice in any column affects the one common result
// list.
void PresetBrowserController::RefreshResults(SmartFilledController&)
{
    UpdateResults(true, true);
}

// The flag is stored before the names are reloaded. Passing false leaves the result list as it is.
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
        // A fresh set for each query keeps one column's names out of the next. An empty set is
        // installed too, so a column without matches does not keep its earlier names.
        std::set<std::string> names;
        database.execute(query.mStatement, query.mValues, CollectNameSet, &names);
        SetColumnMatchingNames(*query.mColumn, names);
    }
}

// Builds the statements without running them. A column's own condition is left out of its query,
// except for the characteristics, so that alternatives to the current choice stay on offer. With
// type Piano and bank A selected, the types query keeps bank A but drops Piano, and Bass is still
// found if bank A has a bass preset.
std::vector<PresetBrowserController::MatchingNamesQuery>
PresetBrowserController::BuildMatchingNamesQueries(const std::string& resultConditions) const
{
    std::vector<MatchingNamesQuery> queries;
    PresetBrowserFilterColumns& c = *mFilterColumns;
    // With these five closed no query could be added, so the condition texts are not built at all.
    // Subtypes are not tested because they are refreshed along with the types.
    if (!c.mCharacteristics.IsOpen() && !c.mVariations.IsOpen() && !c.mTypes.IsOpen() && !c.mPacks.IsOpen() &&
        !c.mDesigners.IsOpen())
        return queries;
    const std::string& search = mResultOptions.mSearchText;
    std::ostringstream baseStream;
    FilterConditionTexts t;
    // Fills both baseStream and t, so it has to run before base and joins are read from them.
    BuildFilterConditions(search, baseStream, t, false);
    const std::string base = baseStream.str();
    const std::string joins = PresetQueryJoins::ResultJoins() + t.mJoins;
    const std::string searchColumn = BuildSearchFoundColumn(search);
    // Bound values for the search text, carried by every query because each statement includes
    // searchColumn.
    const std::vector<Database::Value> searchValues = BuildSearchValues(search);

    const auto add =
        [&](SmartFilledController& column, const char* log, const std::string& conditions, const char* alias)
    {
        queries.push_back(
            {&column, column.BuildItemsQuery(joins, conditions, alias, searchColumn), log, searchValues});
    };
    const auto ready = [](const SmartFilledController& column)
    { return column.IsActive() && column.IsOpen(); };

    // Takes the caller's conditions unchanged instead of a joined set that omits its own part.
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
        // Runs under the types' conditions and only when the types column is ready; its own open
        // state is not asked. The null log text avoids a second notice, as the types' line names
        // both.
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

void PresetBrowserController::UpdateSmartFilledControllers(bool refilter)
{
    CTiming timing(refilter ? "UpdateSmartFilledControllers + Refilter" : "UpdateSmartFilledControllers",
                   CLog::Info, true);
    // The names are reloaded before any refiltering, so the results are updated against the new
    // columns. Callers passing false, such as RenamePreset, update the results themselves.
    mColumnReloads->Reload();
    if (refilter)
        UpdateResults(true, true);
}

void PresetBrowserController::RefreshFilters(bool useTransaction)
{
    {
        std::lock_guard<std::mutex> writing(mWriteMutex);
        // While a background update runs, the caller's transaction (if any)
        // holds the statements.
        std::optional<DatabaseTransaction> transaction;
        if (useTransaction && !mPopulating.load(std::memory_order_acquire))
            transaction.emplace(mModel->GetDatabase());
        PresetIndexWriter(mModel->GetDatabase()).RefreshFilters();
        // Commits only a transaction opened here. Being declared after the lock, it also ends
        // before mWriteMutex is released.
        if (transaction)
            transaction->Commit();
    }
    // Runs after the block has closed, so the write lock is not held while the columns reload.
    UpdateSmartFilledControllers(false);
}

// Kind 0 lists factory banks, 1 user banks, and any other value both. The exclusion is tested per
// preset row, so a bank stays if a single other preset passes. Its IS NULL part keeps banks
// without presets, for which the outer join yields a null instrument; the comparison alone would
// give NULL and drop them.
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
        // Ids 3 and 7 give "pi.instrument_key IN (3,7)". A null instrument never satisfies IN, so
        // for an effect the banks without presets drop out.
        condition +=
            std::string(condition.empty() ? "" : " AND ") + " pi.instrument_key IN (" + effects + ")";
        // The key is the database's own decimal text; anything else is no key.
        if (!mVariationKeyId.empty() && mVariationKeyId.find_first_not_of("0123456789") == std::string::npos)
            condition += " AND pi.instrument_variation_key_id = " + mVariationKeyId;
    }
    std::vector<std::string> names;
    // The join gives a row per preset, so a bank of 40 presets would appear 40 times without
    // DISTINCT. The order is that of the bank keys, not alphabetical.
    mModel->GetDatabase().execute(
        "SELECT DISTINCT(p.name) FROM Packs p  LEFT OUTER JOIN Preset_Id pi ON pi.pack = "
        "p.key_id  WHERE " +
            condition + " ORDER BY p.key_id",
        CollectTexts, &names);
    return names;
}

} // namespace Velkaro::JuceVelkaroLib
