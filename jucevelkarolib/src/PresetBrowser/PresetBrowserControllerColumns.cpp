// The browser controller's filter columns: their configuration, the
// reload of their names, and the names that still lead to presets under the
// other columns' conditions. Message thread only.

#include <mutex>
#include <sstream>
#include <string_view>
#include <unordered_set>

#include "basictools/Log.h"
#include "basictools/Timing.h"
#include "jucevelkarolib/src/Preset/InstrumentTable.h"
#include "jucevelkarolib/src/PresetBrowser/DatabaseRowCallbacks.h"
#include "jucevelkarolib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/PresetBrowser/PresetBrowserFilterColumns.h"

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

} // namespace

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
        database.execute(query.mStatement, CollectNameSet, &names);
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
    const std::string joins = GetResultJoins() + t.mJoins;
    const std::string searchColumn = BuildSearchFoundColumn(search);

    const auto add = [&](SmartFilledController& column, const char* log, const std::string& conditions,
                         const char* alias) {
        queries.push_back({&column, column.BuildItemsQuery(joins, conditions, alias, searchColumn), log});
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
    // The type, pack, designer and variation columns each show one name a
    // preset: one scan keeps a preset for every combination of the four,
    // and the columns then read their names from those few rows instead of
    // each scanning the whole library again. Where the list would be long
    // it would save nothing, and the columns keep the full conditions.
    RepresentativeScan scan;
    if (mModel->GetDatabase().execute("SELECT pi.key_id, pi.type_v2, pi.pack, pi.sound_designer, "
                                      "pi.instrument_variation_key_id FROM Preset_Id pi " +
                                          joins + conditions,
                                      &RepresentativeScan::Collect, &scan) != 0 ||
        scan.mFailed || scan.mKeys.size() > kMostRepresentativePresets)
        return conditions;
    if (scan.mKeys.empty())
        return " WHERE 0";
    std::string list;
    for (const std::string& key : scan.mKeys)
        list += (list.empty() ? "" : ",") + key;
    return " WHERE pi.key_id IN (" + list + ")";
}

void PresetBrowserController::UpdateSmartFilledControllers(bool refilter)
{
    CTiming timing(refilter ? "UpdateSmartFilledControllers + Refilter" : "UpdateSmartFilledControllers",
                   CLog::Info, true);
    std::ostringstream baseStream;
    FilterConditionTexts t;
    BuildFilterConditions({}, baseStream, t, true);
    const std::string base = baseStream.str();
    const std::string withInstruments = JoinConditions(base, {&t.mInstruments});
    const std::string packsJoin = GetJoinFragment(JoinFragment::kPacks);
    const std::string typesJoin = GetJoinFragment(JoinFragment::kTypes);
    PresetBrowserFilterColumns& c = *mFilterColumns;

    const std::string singleValued = RepresentativePresetsCondition(packsJoin, withInstruments);

    const auto load = [](SmartFilledController& column, const std::string& joins,
                         const std::string& conditions, const char* alias)
    { column.LoadItems(column.BuildItemsQuery(joins, conditions, alias, {})); };
    load(c.mTypes, typesJoin + packsJoin, singleValued, "t");
    load(c.mSubtypes, typesJoin + GetJoinFragment(JoinFragment::kSubtypes) + packsJoin, base, "st");
    load(c.mCharacteristics, packsJoin, withInstruments, "c");
    // The tags column joins the link rows itself: joined here too, they
    // would only repeat each preset once per tag.
    load(c.mTags, packsJoin, withInstruments, "Tags");
    load(c.mVariations, GetJoinFragment(JoinFragment::kVariations) + packsJoin, singleValued, "v");
    load(c.mDesigners, GetJoinFragment(JoinFragment::kDesigners) + packsJoin, singleValued, "sd");
    const std::string packsStatement = c.mPacks.BuildItemsQuery(packsJoin, singleValued, "p", {});
    std::vector<std::string> packNames = c.mPacks.RunNameQuery(packsStatement);
    c.mPacks.LoadNames(packNames);
    const std::string userOnly = "(p.factory=0)";
    const std::string bankStatement = c.mBankList.BuildItemsQuery(
        packsJoin, mUserBanksOnly ? JoinConditions(singleValued, {&userOnly}) : singleValued, "p", {});
    // The bank list shows the same banks unless it keeps the user's only.
    if (bankStatement == packsStatement)
        c.mBankList.LoadNames(std::move(packNames));
    else
        c.mBankList.LoadItems(bankStatement);
    if (refilter)
        UpdateResults(true, true);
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
