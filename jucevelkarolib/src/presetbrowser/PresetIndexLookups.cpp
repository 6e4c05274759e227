// The index rows of a condition and the remote console's look-ups: presets
// by exact name, and preset, pack and instrument names by their first
// letters. They run on the caller's thread, on the model's (serialised)
// connection.

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "basictools/StringUtils.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseRowCallbacks.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserModel.h"
#include "jucevelkarolib/src/presetbrowser/PresetIndexLookups.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// "?" with the prefix bound: the typed text is a LIKE pattern (its "%" and
// "_" stay wildcards) but never SQL.
std::string PrefixPattern(const std::string& prefix)
{
    // "ba" becomes "ba%", which matches "Bass" and "bank"; an empty prefix becomes "%", which
    // matches any text.
    return prefix + "%";
}

std::string LowerCaseIndexName(const std::string& text)
{
    std::string lower = text;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which the bytes of UTF-8 letters beyond ASCII become where char is signed.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Lower-case order, ties broken by the exact text.
bool IndexNameBefore(const std::string& a, const std::string& b)
{
    const std::string lowerA = LowerCaseIndexName(a);
    const std::string lowerB = LowerCaseIndexName(b);
    // "Bass" and "bass" are equal in lower case, so the exact text decides and "Bass" comes first
    // ('B' is 66, 'b' is 98). Only identical texts count as equal, which SortedDistinctNames
    // relies on.
    return lowerA != lowerB ? lowerA < lowerB : a < b;
}

} // namespace

// Keeps a reference, so the model has to outlive this object.
PresetIndexLookups::PresetIndexLookups(PresetBrowserModel& model) : mModel(model) {}

// std::unique drops only neighbours that are equal, so the sort has to come first. Names that
// differ in case both stay: "bass", "Pad", "Bass", "bass" gives "Bass", "bass", "Pad".
std::vector<std::string> PresetIndexLookups::SortedDistinctNames(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end(), IndexNameBefore);
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// Placeholders are filled by position, so call this when values already holds one entry for each
// "?" earlier in the statement, and append the result before any later "?". With the keys "3" and
// "7" and instrument 0 it gives " AND pi.instrument_key IN (?,?)" and appends 3 and 7. Without
// keys the list is "IN ()", which SQLite accepts and which matches nothing. The column goes into
// the SQL as it is, so pass a fixed name from the code. A key that is no number makes std::stoll
// throw.
std::string PresetIndexLookups::InstrumentKeyCondition(const char* column, uint32_t instrument,
                                                       std::vector<Database::Value>& values) const
{
    if (instrument != 0)
    {
        values.emplace_back(int64_t{instrument});
        return std::string(" AND ") + column + " = ?";
    }
    std::string list;
    for (const std::string& key : mModel.GetInstrumentKeys())
    {
        list += list.empty() ? "?" : ",?";
        values.emplace_back(static_cast<int64_t>(std::stoll(key)));
    }
    return std::string(" AND ") + column + " IN (" + list + ")";
}

bool PresetIndexLookups::IsBrowserInstrument(uint32_t instrument) const
{
    const std::vector<std::string>& keys = mModel.GetInstrumentKeys();
    // The model keeps its keys as text, so the number is turned into decimal text to compare; a
    // key written "07" would not match 7.
    return instrument == 0 || std::find(keys.begin(), keys.end(), std::to_string(instrument)) != keys.end();
}

// Unlike FindPresetsByName, which goes through QueryRows, this also finds presets with
// hide_in_browser set. The inner join leaves out a preset whose pack has no row, and without an
// ORDER BY the order of the matches is up to SQLite.
std::vector<PresetIndexLookups::PresetFileMatch>
PresetIndexLookups::FindPresetFiles(const std::string& name, const std::string& pack,
                                    uint32_t instrument) const
{
    std::vector<PresetFileMatch> matches;
    if (!IsBrowserInstrument(instrument))
        return matches;
    std::vector<Database::Value> values{name};
    std::string sql =
        "SELECT pi.file_path, pi.instrument_key FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = "
        "pi.pack WHERE pi.name = ?";
    if (!pack.empty())
    {
        sql += " AND p.name = ?";
        values.emplace_back(pack);
    }
    // Comes last so that the bound values keep the order of the placeholders: name, pack if given,
    // instrument keys.
    sql += InstrumentKeyCondition("pi.instrument_key", instrument, values);
    // The texts first: a bad instrument column is the caller's error, not a
    // failed statement.
    std::vector<std::pair<std::string, std::string>> rows;
    mModel.GetDatabase().execute(
        sql, values,
        [](void* context, int count, char** v, char**)
        {
            if (count >= 2)
                static_cast<std::vector<std::pair<std::string, std::string>>*>(context)->emplace_back(
                    v[0] != nullptr ? v[0] : "", v[1] != nullptr ? v[1] : "");
            return 0;
        },
        &rows);
    for (const auto& [path, instrumentText] : rows)
    {
        // std::stoi stops at the first character that is no digit, so the used length shows
        // whether the whole text was a number: "12ab" gives 12 with 2 of 4 characters used and is
        // refused. An empty text, which a null column became, throws inside std::stoi, and a
        // number too large for int throws std::out_of_range. One bad row ends the call without any
        // matches.
        std::size_t used = 0;
        const int id = std::stoi(instrumentText, &used);
        if (used != instrumentText.size())
            throw std::invalid_argument("Instrument of preset file is no number: " + instrumentText);
        matches.push_back({path, id});
    }
    return matches;
}

// The instrument argument only decides whether to search at all; the filtering by instrument is
// done by instrumentCondition. That text follows an " AND ", so it must be a complete condition
// without a leading AND and must not be empty, or the statement would not parse. It is spliced in
// like column, from and otherColumn, while prefix and otherName are bound. Hidden presets are not
// left out here.
std::vector<std::string> PresetIndexLookups::FindDistinctNamesByPrefix(
    const char* column, const char* from, const char* otherColumn, const std::string& prefix,
    const std::string& otherName, uint32_t instrument, const std::string& instrumentCondition) const
{
    std::vector<std::string> names;
    if (!IsBrowserInstrument(instrument))
        return names;
    std::vector<Database::Value> values{PrefixPattern(prefix)};
    std::string sql = std::string("SELECT DISTINCT ") + column + from + " WHERE " + column + " LIKE ?";
    if (!otherName.empty())
    {
        sql += std::string(" AND ") + otherColumn + " = ?";
        values.emplace_back(otherName);
    }
    sql += " AND " + instrumentCondition;
    // SQLite's default order compares bytes, so "Zebra" comes before "apple", unlike in the lists
    // SortedDistinctNames makes.
    mModel.GetDatabase().execute(sql + " ORDER BY " + column, values, CollectTexts, &names);
    return names;
}

std::vector<std::string>
PresetIndexLookups::FindPresetNamesByPrefix(const std::string& prefix, const std::string& pack,
                                            uint32_t instrument, const std::string& instrumentCondition) const
{
    return FindDistinctNamesByPrefix("pi.name", " FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack",
                                     "p.name", prefix, pack, instrument, instrumentCondition);
}

std::vector<std::string>
PresetIndexLookups::FindPackNamesByPrefix(const std::string& prefix, const std::string& presetName,
                                          uint32_t instrument, const std::string& instrumentCondition) const
{
    // The join yields a pack once per matching preset, and DISTINCT folds these into one name. A
    // factory pack and a user pack of the same name become one entry too.
    return FindDistinctNamesByPrefix("p.name", " FROM Packs p INNER JOIN Preset_Id pi ON pi.pack = p.key_id",
                                     "pi.name", prefix, presetName, instrument, instrumentCondition);
}

// The names come from the index's Instruments table, whereas CompleteInstrumentNames takes them
// from InstrumentTable(). Several Instruments rows may share a name, which DISTINCT reduces to
// one.
std::vector<std::string> PresetIndexLookups::FindInstrumentNamesByPrefix(const std::string& prefix,
                                                                         const std::string& presetName,
                                                                         const std::string& pack) const
{
    std::vector<std::string> names;
    std::vector<Database::Value> values{PrefixPattern(prefix)};
    std::string sql = "SELECT DISTINCT i.name FROM Instruments i INNER JOIN Preset_Id pi ON i.key_id = "
                      "pi.instrument_key INNER JOIN Packs p ON p.key_id = pi.pack WHERE i.name LIKE ?";
    if (!presetName.empty())
    {
        sql += " AND pi.name = ?";
        values.emplace_back(presetName);
    }
    if (!pack.empty())
    {
        sql += " AND p.name = ?";
        values.emplace_back(pack);
    }
    sql += InstrumentKeyCondition("i.key_id", 0, values);
    mModel.GetDatabase().execute(sql + " ORDER BY i.name", values, CollectTexts, &names);
    return names;
}

// Left joins keep a preset whose pack, designer or type has no row; the missing name comes back as
// null and is stored as an empty text. With withMetadata a preset appears once per metadata row,
// so one with three entries gives three rows unless condition picks a single metadata name, and
// one with none still gives one row. The condition is appended to the WHERE clause, so it is
// either empty or starts with " AND", and values must match its placeholders in number and order.
PresetIndexLookups::Index PresetIndexLookups::QueryRows(const std::string& condition,
                                                        const std::vector<Database::Value>& values,
                                                        bool withMetadata) const
{
    Index rows;
    const std::string metadataJoin =
        withMetadata ? " LEFT OUTER JOIN Preset_Metadata metadata ON metadata.preset_key = pi.key_id " : "";
    mModel.GetDatabase().execute(
        "SELECT pi.name, p.name, p.factory, pi.instrument_key, sd.name, t2.name, st.name, ty.name, pi.mode, "
        "pi.favorite, pi.comment, pi.instrument_key_part1, pi.instrument_key_part2, pi.file_path FROM "
        "Preset_Id pi "
        "LEFT JOIN Packs p ON p.key_id = pi.pack LEFT JOIN Sound_Designers sd ON sd.key_id = "
        "pi.sound_designer "
        "LEFT JOIN Types_V2 t2 ON t2.key_id = pi.type_v2 LEFT JOIN Subtypes_V2 st ON st.key_id = "
        "pi.subtype_v2 "
        "LEFT JOIN Types ty ON ty.key_id = pi.type" +
            metadataJoin + " WHERE pi.hide_in_browser = 0" + condition +
            " ORDER BY lower(pi.name), pi.name, pi.file_path",
        values,
        [](void* context, int count, char** v, char**)
        {
            // The numbers below are positions in the SELECT list. A column added there has to be
            // counted here as well, or every row would be skipped without an error. Returning 0
            // after a skipped row lets the query go on.
            if (count != 14 || v[0] == nullptr || v[13] == nullptr)
                return 0;
            auto text = [&](int i) { return v[i] != nullptr ? std::string(v[i]) : std::string(); };
            auto number = [&](int i) { return v[i] != nullptr ? std::strtoll(v[i], nullptr, 10) : 0LL; };
            IndexedPreset row;
            PresetDataId& id = row.mId;
            id.mName = text(0);
            id.mPackName = text(1);
            id.mIsFactory = number(2) != 0;
            id.mInstrumentId = static_cast<uint32_t>(number(3));
            id.mSoundDesigner = text(4);
            id.mType = text(5);
            id.mSubtype = text(6);
            // Set only when a Types row was joined; otherwise the member keeps its default.
            if (v[7] != nullptr)
                id.mLegacyType = text(7);
            id.mMode = static_cast<int32_t>(number(8));
            id.mIsFavorite = number(9) != 0;
            id.mComment = text(10);
            id.mInstrumentPart1 = static_cast<uint32_t>(number(11));
            id.mInstrumentPart2 = static_cast<uint32_t>(number(12));
            row.mPath = text(13);
            static_cast<Index*>(context)->push_back(std::move(row));
            return 0;
        },
        &rows);
    return rows;
}

// Appends to out without clearing it, in the order of QueryRows, so hidden presets do not appear.
void PresetIndexLookups::FindPresetsByName(std::vector<NamedPreset>& out, const std::string& name,
                                           const std::string& pack, uint32_t instrument) const
{
    std::string condition = " AND pi.name = ?";
    std::vector<Database::Value> values{name};
    if (!pack.empty())
    {
        condition += " AND p.name = ?";
        values.emplace_back(pack);
    }
    // The instrument is tested here and not in the SQL. With browser instruments 3 and 7, asking
    // for 0 takes rows of both, asking for 7 only those of 7, and asking for 5 none, since no row
    // can pass both tests.
    for (const IndexedPreset& row : QueryRows(condition, values))
        if (IsBrowserInstrument(row.mId.mInstrumentId) &&
            (instrument == 0 || row.mId.mInstrumentId == instrument))
            out.push_back({row.mPath, row.mId.mInstrumentId});
}

void PresetIndexLookups::CompletePresetNames(std::vector<std::string>& out, const std::string& prefix,
                                             const std::string& pack, uint32_t instrument) const
{
    std::vector<std::string> names;
    // Condition and values depend on the same test, so there is one value exactly when there is
    // one "?". The prefix is compared outside the SQL, which keeps "%" and "_" literal but means
    // that without a pack all visible rows are read.
    for (const IndexedPreset& row :
         QueryRows(pack.empty() ? "" : " AND p.name = ?",
                   pack.empty() ? std::vector<Database::Value>{} : std::vector<Database::Value>{pack}))
        if (IsBrowserInstrument(row.mId.mInstrumentId) &&
            (instrument == 0 || row.mId.mInstrumentId == instrument) &&
            StartsWithIgnoringCase(row.mId.mName, prefix))
            names.push_back(row.mId.mName);
    for (std::string& name : SortedDistinctNames(std::move(names)))
        out.push_back(std::move(name));
}

void PresetIndexLookups::CompletePackNames(std::vector<std::string>& out, const std::string& prefix,
                                           const std::string& preset, uint32_t instrument) const
{
    // Collects one entry per matching preset, so a pack with 40 presets is listed 40 times until
    // SortedDistinctNames reduces it to one.
    std::vector<std::string> packs;
    for (const IndexedPreset& row :
         QueryRows(preset.empty() ? "" : " AND pi.name = ?",
                   preset.empty() ? std::vector<Database::Value>{} : std::vector<Database::Value>{preset}))
        if (IsBrowserInstrument(row.mId.mInstrumentId) &&
            (instrument == 0 || row.mId.mInstrumentId == instrument) &&
            StartsWithIgnoringCase(row.mId.mPackName, prefix))
            packs.push_back(row.mId.mPackName);
    for (std::string& pack : SortedDistinctNames(std::move(packs)))
        out.push_back(std::move(pack));
}

void PresetIndexLookups::CompleteInstrumentNames(std::vector<std::string>& out, const std::string& prefix,
                                                 const std::string& preset, const std::string& pack) const
{
    std::string condition;
    std::vector<Database::Value> values;
    if (!preset.empty())
    {
        condition += " AND pi.name = ?";
        values.emplace_back(preset);
    }
    if (!pack.empty())
    {
        condition += " AND p.name = ?";
        values.emplace_back(pack);
    }
    std::vector<std::string> names;
    for (const IndexedPreset& row : QueryRows(condition, values))
    {
        // The id comes from the database and is used as an index into InstrumentTable() below, so
        // an id beyond the table must be skipped first.
        if (!IsBrowserInstrument(row.mId.mInstrumentId) || row.mId.mInstrumentId >= InstrumentIds::kCount)
            continue;
        const std::string& name = InstrumentTable()[row.mId.mInstrumentId].mName;
        if (StartsWithIgnoringCase(name, prefix))
            names.push_back(name);
    }
    for (std::string& name : SortedDistinctNames(std::move(names)))
        out.push_back(std::move(name));
}

} // namespace Velkaro::JuceVelkaroLib
