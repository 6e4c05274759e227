// The result query of the browser: the search text, the switches and the
// order turned into one statement on the preset database, and its rows.

#include <cstdlib>
#include <sstream>
#include <utility>
#include <vector>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Timing.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/presetbrowser/BrowserToolbarPreset.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseRowCallbacks.h"
#include "jucevelkarolib/src/presetbrowser/IPresetBrowserView.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserFilterColumns.h"
#include "jucevelkarolib/src/presetbrowser/PresetQueryJoins.h"
#include "jucevelkarolib/src/presetbrowser/SmartFilledController.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{
// Instruments whose presets the browser never lists, in increasing order.
constexpr uint32_t ExcludedInstrumentIds[] = {1, 7, 16, 17, 18, 28, 38, 58, 59, 60};
// The multi instrument: listed only with its multi presets.
constexpr const char* kMultiInstrumentKey = "26";
// The direction BuildResultQuery adds after this text reaches only its last term: a descending
// sort gives "f.featured_idx DESC, LOWER(pi.name) DESC". The featured presets therefore keep their
// place ahead of the others, and only the names turn round.
constexpr const char* kFeaturedOrdering = "f.featured_idx DESC, LOWER(pi.name)";
// The columns a result row carries, without the search column.
constexpr int kResultColumns = 22;

// A NULL column and a text without leading digits both read as 0. For the instrument column that 0
// means "no instrument", and LoadResultRow refuses such a row.
int64_t ReadNumber(const char* text)
{
    return text != nullptr ? std::strtoll(text, nullptr, 10) : 0;
}

// Only the exact text "1" is true; NULL, "0" and "10" are false.
bool ReadFlag(const char* text)
{
    return text != nullptr && text[0] == '1' && text[1] == '\0';
}

// A joined table without a matching row gives NULL, and a std::string must not be built from a
// null pointer, so NULL becomes the empty text.
std::string ReadText(const char* text)
{
    return text != nullptr ? text : "";
}

} // namespace

// Takes one row of the statement made by BuildResultSelect; context must be a ResultRowSink. The
// return is 0 even for a skipped row, since another value would tell the database to stop the
// query.
int AddResultRow(void* context, int count, char** values, char**)
{
    // 22 columns come without a search text and 23 with one. A row of another width is dropped
    // before either list grows, so rows and categories stay in step.
    if (count != kResultColumns && count != kResultColumns + 1)
        return 0;
    auto& sink = *static_cast<ResultRowSink*>(context);
    auto& rows = sink.mRows;
    const char* found = count > kResultColumns ? values[kResultColumns] : nullptr;
    // The category is where the search text was found: "2" becomes 2, while NULL, a missing column
    // or other text becomes 0. One entry is pushed per row, because RunResultQueryNow compares the
    // two sizes before it lets the result be narrowed later.
    sink.mCategories.push_back(static_cast<int8_t>(
        found != nullptr && found[0] >= '1' && found[0] <= '3' && found[1] == '\0' ? found[0] - '0' : 0));
    PresetBrowserController::PresetResultRow row;
    // The numbers below are positions in the column list of BuildResultSelect, where names play no
    // part: a column inserted there shifts the reads here and changes kResultColumns. Positions 0,
    // 7, 9 and 10 are selected but not read.
    PresetDataId& id = row.mId;
    id.mName = ReadText(values[1]);
    id.mType = ReadText(values[2]);
    id.mPackName = ReadText(values[3]);
    row.mKey = ReadNumber(values[4]);
    row.mPath = ReadText(values[5]);
    id.mSoundDesigner = ReadText(values[6]);
    id.mSubtype = ReadText(values[8]);
    id.mInstrumentId = static_cast<uint32_t>(ReadNumber(values[11]));
    id.mIsFavorite = ReadFlag(values[12]);
    id.mIsFactory = ReadFlag(values[13]);
    id.mMode = static_cast<int32_t>(ReadNumber(values[14]));
    // Having an index at all makes a preset featured, so an index of 0 counts too.
    row.mFeatured = values[15] != nullptr;
    id.mVariationIndex = static_cast<int32_t>(ReadNumber(values[16]));
    id.mInstrumentPart1 = static_cast<uint32_t>(ReadNumber(values[17]));
    id.mInstrumentPart2 = static_cast<uint32_t>(ReadNumber(values[18]));
    id.mInstrumentPart1VariationIdx = static_cast<int32_t>(ReadNumber(values[19]));
    id.mInstrumentPart2VariationIdx = static_cast<int32_t>(ReadNumber(values[20]));
    row.mPlayerFactory = ReadFlag(values[21]);
    rows.push_back(std::move(row));
    return 0;
}

// Gives the ORDER BY term of a sort key, without a direction. An unknown key gives an empty text,
// which BuildResultQuery takes as "no such key".
std::string PresetBrowserController::GetSortExpression(int32_t sortKey)
{
    switch (sortKey)
    {
    case kSortByName:
        return "LOWER(pi.name)";
    case kSortByType:
        // A preset sorts under its subtype if it has one. A NULL subtype name fails the comparison
        // with '' and so falls to the type name, as an empty one does.
        return "(case when st.name <> '' then LOWER(st.name) else LOWER(t.name) end)";
    case kSortBySoundDesigner:
        return "LOWER(sd.name)";
    case kSortByInstrument:
        return "LOWER(i.name)";
    case kSortByPack:
        // Presets flagged as the player's own factory content sort under the player's name
        // followed by " Factory" rather than under their pack. Quote turns that name into an SQL
        // literal.
        return "(CASE WHEN pi.brimsel_factory > 0 THEN LOWER(" +
               Database::Quote(PresetPlayerName() + " Factory") + ") ELSE LOWER(p.name) END)";
    case kSortByFeatured:
        return kFeaturedOrdering;
    default:
        return {};
    }
}

std::string PresetBrowserController::GetVisibilityCondition() const
{
    return "(pi.hide_in_browser = 0)";
}

std::string PresetBrowserController::GetExcludedInstrumentsCondition() const
{
    std::string list;
    for (const uint32_t id : ExcludedInstrumentIds)
        list += (list.empty() ? "" : ",") + std::to_string(id);
    return list.empty() ? std::string() : "(pi.instrument_key NOT IN (" + list + "))";
}

// Splits the keys in two lists, because presets of the multi instrument count only with mode 1.
// Keys 3 and 26 give "( (pi.instrument_key IN (3)) OR (pi.mode=1 AND pi.instrument_key IN (26))
// )". Without keys the condition is true and carries no exclusion, even if one was asked for;
// BuildFilterConditions adds the exclusion itself.
std::string PresetBrowserController::GetInstrumentCondition(const std::vector<std::string>& keys,
                                                            bool withExclusion) const
{
    if (keys.empty())
        return "(0=0)";
    std::string plain;
    std::string multi;
    for (const std::string& key : keys)
    {
        // The model writes decimal ids only; anything else is no key.
        if (key.empty() || key.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // The key is compared as a number written anew, so "026" is recognised as 26 as well.
        std::string& list =
            std::to_string(std::strtoull(key.c_str(), nullptr, 10)) == kMultiInstrumentKey ? multi : plain;
        list += (list.empty() ? "" : ",") + key;
    }
    std::string text = "(";
    if (!plain.empty())
        text += " (pi.instrument_key IN (" + plain + ")) ";
    // A size above 1 means that the plain part already follows the opening bracket, and only then
    // is an OR needed between the two.
    if (!multi.empty())
        text += std::string(text.size() > 1 ? "OR" : "") + " (pi.mode=1 AND pi.instrument_key IN (" + multi +
                ")) ";
    // Keys were given but none was usable: the condition matches nothing, where an empty bracket
    // would be a syntax error.
    if (plain.empty() && multi.empty())
        text += "0=1";
    text += ")";
    const std::string excluded = GetExcludedInstrumentsCondition();
    // Added after the closing bracket, so that the exclusion holds for both sides of the OR.
    if (withExclusion && !excluded.empty())
        text += " AND " + excluded;
    return text;
}

// Adds the column that tells where the text was found: 1 for the name, 2 for the comment, 3 for a
// tag. The first hit wins, so a preset matching in name and tag gets 1. No hit gives NULL, which
// as the condition " search_found " drops the row. The three places share the one bound value ?1
// from BuildSearchValues.
std::string PresetBrowserController::BuildSearchFoundColumn(const std::string& searchText)
{
    if (searchText.empty())
        return {};
    // LIKE ignores the case of A-Z, the only letters LOWER changes: the
    // columns are matched as they are stored, which saves a copy of each
    // per row and keystroke.
    // A tag is looked for among the preset's own tags: a join of the tags
    // would repeat each preset once per tag, for DISTINCT to fold again.
    return ", CASE WHEN REPLACE(pi.name, ' ', '') LIKE ?1"
           " THEN 1 WHEN REPLACE(pi.comment, ' ', '') LIKE ?1"
           " THEN 2 WHEN EXISTS (SELECT 1 FROM Preset_Tags spt JOIN Tags sta ON sta.key_id = spt.tag_key"
           " WHERE spt.preset_key = pi.key_id AND REPLACE(sta.name, ' ', '') LIKE ?1) THEN 3 END "
           "search_found ";
}

// Makes the LIKE pattern for ?1: "Deep Bass" becomes "%deepbass%". Spaces go because the columns
// are compared without theirs. The text is bound rather than written into the statement, so a
// quote in it cannot end an SQL literal. An empty text gives no value, matching a statement that
// then has no ?1.
std::vector<Database::Value> PresetBrowserController::BuildSearchValues(const std::string& searchText)
{
    if (searchText.empty())
        return {};
    std::string pattern = "%";
    // Only the bytes A to Z are changed; the bytes of a multi-byte UTF-8 letter pass as they are.
    // A text of spaces alone leaves "%%", which matches any name that is not NULL.
    for (const char c : searchText)
        if (c != ' ' && c != '\0')
            pattern += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    pattern += '%';
    return {std::move(pattern)};
}

// The order of the columns is a contract with AddResultRow, and the search column has to stay
// last. DISTINCT works on the whole row in spite of the brackets around the key, so rows fold only
// when they agree in each selected column.
std::string PresetBrowserController::BuildResultSelect(const std::string& searchText, bool distinct)
{
    return std::string(distinct ? "SELECT DISTINCT(pi.key_id)" : "SELECT (pi.key_id)") +
           ", pi.name AS pName, t.name AS typeName, p.name AS pkName, pi.key_id AS "
           "pKey, "
           "pi.file_path AS pPath, sd.name AS sdName, p.name AS packName, st.name AS subtypeName, i.name AS "
           "iName, "
           "pi.key_id AS pID, pi.instrument_key, pi.favorite, p.factory, pi.mode, f.featured_idx, "
           "v.variation_idx, pi.instrument_key_part1, pi.instrument_key_part2, v1.variation_idx, "
           "v2.variation_idx, pi.brimsel_factory" +
           BuildSearchFoundColumn(searchText) + " FROM Preset_Id pi ";
}

// Writes the conditions that hold whatever the filter columns say into the stream, and hands those
// of the columns, the instruments and the search back in texts for the caller to append. With
// columnsOff the column texts and the joins stay empty.
void PresetBrowserController::BuildFilterConditions(const std::string& searchText, std::ostringstream& stream,
                                                    FilterConditionTexts& texts, bool columnsOff) const
{
    texts = {};
    if (!columnsOff)
    {
        PresetBrowserFilterColumns& columns = *mFilterColumns;
        // The characteristics are combined with AND and the other columns with OR. The five share
        // one mJoins text, which collects the link tables their conditions refer to; conditions
        // used without these joins would name unknown tables.
        columns.mCharacteristics.GetSqlCondition(" AND ", texts.mCharacteristics, texts.mJoins);
        columns.mPacks.GetSqlCondition(" OR ", texts.mPacks, texts.mJoins);
        columns.mTypes.GetSqlCondition(" OR ", texts.mTypes, texts.mJoins);
        columns.mVariations.GetSqlCondition(" OR ", texts.mVariations, texts.mJoins);
        columns.mDesigners.GetSqlCondition(" OR ", texts.mDesigners, texts.mJoins);
    }
    texts.mInstruments = GetInstrumentCondition(mModel->GetInstrumentKeys(), true);
    if (!searchText.empty())
        texts.mSearch = " search_found ";
    AppendSqlCondition(stream, GetVisibilityCondition());
    // Needed beside the instrument condition above, which leaves the exclusion out when the model
    // has no instrument key.
    AppendSqlCondition(stream, GetExcludedInstrumentsCondition());
    // The id is written into the statement as it stands, so only a text made of digits is let in.
    if (!mVariationKeyId.empty() && mVariationKeyId.find_first_not_of("0123456789") == std::string::npos)
        AppendSqlCondition(stream, "pi.instrument_variation_key_id = " + mVariationKeyId);
}

// Builds the statement from the options and the current filter state and runs nothing. With a
// search text it contains ?1, so the caller has to bind BuildSearchValues of the same text.
// conditionsText, if given, receives the conditions without joins, order or limit.
std::string PresetBrowserController::BuildResultQuery(const ResultOptions& options,
                                                      std::string* conditionsText) const
{
    std::ostringstream base;
    FilterConditionTexts texts;
    BuildFilterConditions(options.mSearchText, base, texts, false);
    std::ostringstream conditions;
    conditions << base.str();
    for (const std::string* condition :
         {&texts.mPacks, &texts.mTypes, &texts.mCharacteristics, &texts.mInstruments, &texts.mVariations,
          &texts.mDesigners, &texts.mSearch})
        AppendSqlCondition(conditions, *condition);
    // A preset must carry every selected characteristic: the rows of one
    // preset are counted by distinct selected name.
    const FilterCharacteristicsController& characteristics = mFilterColumns->mCharacteristics;
    // With two characteristics selected, a preset carrying both counts 2 and stays, while one
    // carrying a single one counts 1 and is dropped. Text appended after this stands behind
    // HAVING, so the three switches below then test the groups, no longer the rows.
    if (characteristics.IsActive() && characteristics.HasSelection())
        conditions << " GROUP BY pi.key_id  HAVING COUNT(DISTINCT "
                   << FilterCharacteristicsController::kConditionAlias
                   << ".name) = " << characteristics.GetSelection().size();
    if (options.mFavoritesOnly)
        AppendSqlCondition(conditions, " ( pi.favorite=1 ) ");
    if (options.mRecentlyOpenedOnly)
        AppendSqlCondition(conditions, " ( pi.time_last_open IS NOT 0 ) ");
    if (options.mUserPresetsOnly)
        AppendSqlCondition(conditions, " ( p.factory=0 ) ");
    // Copied before the order and the limit are added, since the queries for the filter columns'
    // matching names are built on these conditions.
    if (conditionsText != nullptr)
        *conditionsText = conditions.str();

    const auto expression = [&](int32_t key)
    {
        // The featured order replaces only a sort by name; any other key keeps its own term.
        return options.mFeaturedOrder && (key == kSortByName || key == kSortByFeatured)
                   ? kFeaturedOrdering
                   : GetSortExpression(key);
    };
    std::string ordering;
    const std::string first = expression(options.mSortKey);
    // Without a usable first key no ORDER BY is written at all, and the search, favourites and
    // recency terms inside this branch are left out with it.
    if (!first.empty())
    {
        const std::string second = expression(options.mSecondSortKey);
        const std::string firstWithDirection = first + (options.mSortDescending ? " DESC " : " ASC ");
        if (second.empty())
            ordering = " ORDER BY " + firstWithDirection;
        else
        {
            ordering = " ORDER BY ";
            // The terms are written in order of weight: place of the hit, favourites, last
            // opening, then the two sort keys. Name hits thus come before comment hits, and
            // comment hits before tag hits. The recency term stands before the sort keys so that
            // LIMIT 100 keeps the presets opened last.
            if (!options.mSearchText.empty())
                ordering += " cast(search_found as text)  ASC , ";
            if (options.mFavoritesFirst)
                ordering += " favorite DESC, ";
            if (options.mRecentlyOpenedOnly)
                ordering += " pi.time_last_open DESC, ";
            ordering +=
                firstWithDirection + ", " + second + (options.mSecondSortDescending ? " DESC " : " ASC ");
        }
    }
    // Every join left is on a unique key (a preset's featured rows differ in
    // their index): only a filter's link-table joins repeat a preset.
    return BuildResultSelect(options.mSearchText, !texts.mJoins.empty()) + PresetQueryJoins::ResultJoins() +
           texts.mJoins + conditions.str() + ordering + (options.mRecentlyOpenedOnly ? " LIMIT 100 " : "");
}

// Stores the options and starts the query, on the worker or right here. On the worker path
// mResultRows still holds the rows of the previous query when this returns; InstallQueryReply
// swaps them later.
void PresetBrowserController::filterPresetList(const std::string& searchText, bool favoritesOnly,
                                               bool favoritesFirst, bool featuredOrder,
                                               bool recentlyOpenedOnly, bool userPresetsOnly, int32_t sortKey,
                                               bool sortDescending, int32_t secondSortKey,
                                               bool secondSortDescending)
{
    // The values are assigned by position, so their order must follow the fields of ResultOptions.
    mResultOptions = {searchText,      favoritesOnly, favoritesFirst, featuredOrder, recentlyOpenedOnly,
                      userPresetsOnly, sortKey,       sortDescending, secondSortKey, secondSortDescending};
    // Each call takes a new number, which travels in the reply and lets InstallQueryReply
    // recognise the query whose first row was asked for.
    const uint64_t generation = mQueryWorker->NextGeneration();
    mPendingIndex = -1;
    if (mQueryWorker->ShouldUse())
    {
        SubmitResultQuery(generation);
        return;
    }
    mQueryWorker->RunningHere();
    RunResultQueryNow();
}

void PresetBrowserController::RunResultQueryNow()
{
    CTiming timing("Time to filterPresetList", CLog::Info, true);
    std::string conditions;
    const std::string statement = BuildResultQuery(mResultOptions, &conditions);
    ResultOptions unsearched = mResultOptions;
    unsearched.mSearchText.clear();
    // The signature is the same statement without the search text. Two searches that differ only
    // in their text share it, while another filter, switch or sort order changes it and rules out
    // narrowing the held rows.
    std::string signature = BuildResultQuery(unsearched);
    Database& database = mModel->GetDatabase();
    std::string stamp = database.GetChangeStamp();
    // A shuffled or limited list holds no order a longer text could keep.
    if (mRandomOrder || mResultOptions.mRecentlyOpenedOnly ||
        !mNarrowing.Narrow(mResultOptions.mSearchText, signature, stamp, database, mResultRows))
    {
        GetLogger().Log("database", CLog::Debug, "[Filter Query] ", statement);
        mResultRows.clear();
        std::vector<int8_t>& categories = mNarrowing.Categories();
        // AddResultRow only appends, so both lists have to be emptied before the statement runs.
        categories.clear();
        ResultRowSink sink{mResultRows, categories};
        const int code =
            database.execute(statement, BuildSearchValues(mResultOptions.mSearchText), AddResultRow, &sink);
        if (mRandomOrder)
            ShuffleResultRows(mResultRows.begin(), mResultRows.end(), mRandomEngine);
        // Narrowing pairs row and category by position. A shuffle moves the rows alone, a failed
        // query may have stopped halfway, and a limited one lacks presets that a longer text could
        // match, so none of these may be remembered.
        mNarrowing.Remember(code == 0 && !mRandomOrder && !mResultOptions.mRecentlyOpenedOnly &&
                                categories.size() == mResultRows.size(),
                            std::move(signature), std::move(stamp), mResultOptions.mSearchText);
    }
    // Stored on both paths: the search text may have narrowed the rows without a query, yet the
    // conditions belong to the new text.
    mLastFilterConditions = std::move(conditions);
    UpdateSmartFilledMatchingNames();
}

// Reads the controller's state here and gives the worker finished texts and values only. The reply
// carries the conditions along, so that they are installed together with the rows they belong to.
void PresetBrowserController::SubmitResultQuery(uint64_t generation)
{
    auto reply = std::make_shared<ResultQueryWorker::Reply>();
    reply->mGeneration = generation;
    std::string statement = BuildResultQuery(mResultOptions, &reply->mConditions);
    std::vector<Database::Value> values = BuildSearchValues(mResultOptions.mSearchText);
    std::vector<ResultQueryWorker::ColumnStatement> columnStatements;
    // Columns and statements are filled in the same order, because InstallQueryReply matches name
    // list i to column i.
    for (MatchingNamesQuery& query : BuildMatchingNamesQueries(reply->mConditions))
    {
        reply->mColumns.push_back(query.mColumn);
        columnStatements.emplace_back(std::move(query.mStatement), std::move(query.mValues));
    }
    GetLogger().Log("database", CLog::Debug, "[Filter Query] (worker) ", statement);
    mQueryWorker->Submit(std::move(reply), std::move(statement), std::move(values),
                         std::move(columnStatements));
}

// Puts the worker's answer in place: rows and conditions first, then the names for the filter
// columns, then the view, and last a load that was waiting for this query.
void PresetBrowserController::InstallQueryReply(ResultQueryWorker::Reply& reply)
{
    if (reply.mFailed)
    {
        // No read connection: the message thread's own answers.
        RunResultQueryNow();
    }
    else
    {
        mResultRows = std::move(reply.mRows);
        if (mRandomOrder)
            ShuffleResultRows(mResultRows.begin(), mResultRows.end(), mRandomEngine);
        // The narrowing of the next keystroke starts from a full query.
        mNarrowing.Forget(std::move(reply.mCategories));
        mLastFilterConditions = std::move(reply.mConditions);
        // Bounded by both lists, so a reply with fewer name lists than columns leaves the
        // remaining columns as they were.
        for (std::size_t i = 0; i < reply.mColumns.size() && i < reply.mNames.size(); ++i)
            SetColumnMatchingNames(*reply.mColumns[i], reply.mNames[i]);
    }
    // A pending index counts in the rows just replaced and would now point at another preset.
    mPendingIndex = -1;
    if (mBrowserWindow != nullptr)
        mBrowserWindow->RefreshResultList(true);
    // Read before the request is cleared: a request noted for query 5 is met by the reply with
    // number 5. The load comes after the refresh, so the view already has the new rows.
    const bool loadFirst = mLoadFirstOfQuery == reply.mGeneration;
    mLoadFirstOfQuery = 0;
    if (loadFirst && !mResultRows.empty())
        LoadResultRow(0);
}

// A Fisher-Yates shuffle: place i receives an element picked from i to the end, itself included,
// which makes each order equally likely. Three rows draw from 0..2 and then from 1..2. With no row
// or a single one the loop does not run, so pick never gets an empty range.
void PresetBrowserController::ShuffleResultRows(std::vector<PresetResultRow>::iterator first,
                                                std::vector<PresetResultRow>::iterator last,
                                                std::mt19937& engine)
{
    const auto count = last - first;
    for (std::ptrdiff_t i = 0; i + 1 < count; ++i)
    {
        std::uniform_int_distribution<std::ptrdiff_t> pick(i, count - 1);
        std::swap(first[i], first[pick(engine)]);
    }
}

// Loads the first row at once if the rows are up to date. Otherwise it notes the number of the
// running query, and InstallQueryReply does the load when that reply arrives.
void PresetBrowserController::LoadFirstResultOfQuery()
{
    if (mQueryWorker->IsPending())
    {
        // The rows held now are those of the query before.
        mLoadFirstOfQuery = mQueryWorker->GetGeneration();
        return;
    }
    mLoadFirstOfQuery = 0;
    if (!mResultRows.empty())
        LoadResultRow(0);
}

// Makes a row current and loads its preset; true only if the load succeeded. A refused row (out of
// range, no path, no instrument) changes nothing, but past those checks the row stays current even
// when the load fails.
bool PresetBrowserController::LoadResultRow(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(mResultRows.size()))
        return false;
    const PresetResultRow& row = mResultRows[static_cast<size_t>(index)];
    if (row.mPath.empty())
        return false;
    // A row without instrument is no preset to load, and never a reason to
    // load the one before again.
    if (row.mId.mInstrumentId == 0)
    {
        LogError("preset", "LoadResultRow: the row of " + row.mPath + " has no instrument: nothing loaded");
        return false;
    }
    // The file of the preset playing, whose unsaved edits this load
    // replaces: the musician is told, since nothing asks first.
    std::string playingFile;
    // Asked before anything below changes the playing preset. For a playlist preset the file is
    // that of the playing entry, otherwise the one its id leads to.
    if (mPresetManager != nullptr && mPresetManager->IsModified())
    {
        const PresetDataId& playing = mPresetManager->GetCurrentPreset().mId;
        playingFile = playing.mPlaylistPreset != 0 && mPlaylistController
                          ? mPlaylistController->GetPlayingPresetPath()
                          : GetPresetFilePath(playing, true);
    }
    mCurrentIndex = index;
    // From here on the copied path is used instead of row, which refers into mResultRows and would
    // dangle if the rows were replaced during the calls below.
    mCurrentPresetPath = row.mPath;
    mPendingIndex = -1;
    if (mPresetManager == nullptr)
        return false;
    // No playlist entry is current any more; cleared before the load, so
    // that the playing entry's unsaved edits are saved into its own file
    // while they still play, never the preset loaded here.
    if (mPlaylistController)
        mPlaylistController->SelectPreset(-1, false, false);
    // Asked once the playlist's own save ran: what it saved is kept.
    const std::string droppedEdits = !playingFile.empty() && playingFile != mCurrentPresetPath &&
                                             mPresetManager->PlaysOtherThanFile(playingFile)
                                         ? mPresetManager->GetCurrentPreset().mId.mName
                                         : std::string();
    PresetLoader& loader = mPresetManager->GetPresetLoader();
    const int code = loader.InitPresetToLoad(0, mCurrentPresetPath, InstrumentIds::kThisProduct, 0);
    if (mToolbarView != nullptr)
        mToolbarView->OnPresetLoadResult(code, mCurrentPresetPath);
    // The pending preset is loaded only after InitPresetToLoad accepted the file; the toolbar has
    // been told the code in either case.
    const bool loaded = code == PresetLoader::kLoadable && loader.LoadPendingPreset();
    // Only a finished load has replaced the edits, so a failed one gives no message. The name was
    // taken before the load, while the edited preset was still the current one.
    if (loaded && !droppedEdits.empty() && mToolbarView != nullptr)
        mToolbarView->ShowEditsNotKept(droppedEdits);
    return loaded;
}

void PresetBrowserController::SetFavoritesFirst(bool on, bool update)
{
    // The option is set first, because the result query is built from mResultOptions.
    mResultOptions.mFavoritesFirst = on;
    UpdateResults(update, true);
    if (on && mBrowserWindow != nullptr)
        mBrowserWindow->ScrollResultsToTop();
    if (mPresetManager != nullptr)
        mPresetManager->SetFloatPreference("Pref_presetbrowserresultlist_favorites", false, on ? 1.0f : 0.0f);
}

void PresetBrowserController::SetFeaturedOrder(bool on, bool update)
{
    if (on && mBrowserWindow != nullptr && mBrowserWindow->HasResultListHeader())
    {
        // The featured order sorts by name: no column shows a sort any
        // more, and a column sort in use becomes the second key.
        mBrowserWindow->ResetResultListHeader(-1);
        ResultOptions& options = mResultOptions;
        // A list sorted by pack, descending, becomes name ascending with pack descending as the
        // second key. BuildResultQuery then puts the featured ordering in place of the name. A
        // sort already by name is left alone, so that the second key is not overwritten.
        if (options.mSortKey != kSortByName && options.mSortKey != kSortByFeatured)
        {
            options.mSecondSortKey = options.mSortKey;
            options.mSecondSortDescending = options.mSortDescending;
            options.mSortKey = kSortByName;
            options.mSortDescending = false;
        }
    }
    mResultOptions.mFeaturedOrder = on;
    UpdateResults(update, true);
    if (on && mBrowserWindow != nullptr)
        mBrowserWindow->ScrollResultsToTop();
    if (mPresetManager != nullptr)
        mPresetManager->SetFloatPreference("Pref_presetbrowserresultlist_featured", false, on ? 1.0f : 0.0f);
}

} // namespace Velkaro::JuceVelkaroLib
