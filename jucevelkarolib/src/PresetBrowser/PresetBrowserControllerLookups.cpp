// The remote console's look-ups: presets by exact name, and preset, pack and
// instrument names by their first letters. They run on the console's
// thread, on the controller's (serialised) connection.

#include <algorithm>
#include <stdexcept>

#include "jucevelkarolib/src/PresetBrowser/DatabaseRowCallbacks.h"
#include "jucevelkarolib/src/PresetBrowser/PresetBrowserController.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// "?" with the prefix bound: the typed text is a LIKE pattern (its "%" and
// "_" stay wildcards) but never SQL.
std::string PrefixPattern(const std::string& prefix)
{
    // A prefix of "Ba" becomes "Ba%". An empty prefix becomes "%", which matches each name that is
    // not NULL, so a look-up with nothing typed lists all names the other conditions let through.
    return prefix + "%";
}

} // namespace

// Appends its bound values to the caller's list while it builds the text, so the result must be
// added to the SQL right after the "?" marks already bound. Placeholders match values by position
// alone; adding this condition earlier or later would bind the instrument to another column's
// mark.
std::string PresetBrowserController::InstrumentKeyCondition(const char* column, uint32_t instrument,
                                                            std::vector<Database::Value>& values) const
{
    // An instrument of 0 stands for the whole set of the browser's instruments, another number for
    // that one instrument.
    if (instrument != 0)
    {
        values.emplace_back(int64_t{instrument});
        return std::string(" AND ") + column + " = ?";
    }
    std::string list;
    // Keys "3", "7" and "12" give the text "?,?,?" and the values 3, 7 and 12. A key that is not a
    // number makes std::stoll throw.
    for (const std::string& key : mModel->GetInstrumentKeys())
    {
        list += list.empty() ? "?" : ",?";
        values.emplace_back(static_cast<int64_t>(std::stoll(key)));
    }
    // With no instrument keys this reads "IN ()", which SQLite accepts and which matches no row.
    return std::string(" AND ") + column + " IN (" + list + ")";
}

// The keys are held as decimal text, so the number is turned into text before it is compared. 0
// passes even when the list is empty.
bool PresetBrowserController::IsBrowserInstrument(uint32_t instrument) const
{
    const std::vector<std::string>& keys = mModel->GetInstrumentKeys();
    return instrument == 0 || std::find(keys.begin(), keys.end(), std::to_string(instrument)) != keys.end();
}

std::vector<PresetBrowserController::PresetFileMatch>
PresetBrowserController::FindPresetFiles(const std::string& name, const std::string& pack,
                                         uint32_t instrument) const
{
    std::vector<PresetFileMatch> matches;
    // An instrument the browser does not show gives an empty result without a query, the same
    // answer as a name that is not found.
    if (!IsBrowserInstrument(instrument))
        return matches;
    std::vector<Database::Value> values{name};
    // The inner join leaves out presets whose pack has no row in Packs, even when no pack is asked
    // for. The name must match exactly here, with no wildcards.
    std::string sql =
        "SELECT pi.file_path, pi.instrument_key FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = "
        "pi.pack WHERE pi.name = ?";
    if (!pack.empty())
    {
        sql += " AND p.name = ?";
        values.emplace_back(pack);
    }
    sql += InstrumentKeyCondition("pi.instrument_key", instrument, values);
    mModel->GetDatabase().execute(
        sql, values,
        [](void* context, int count, char** v, char**)
        {
            // Rows with a NULL path or instrument are passed over, since neither std::string nor
            // std::stoi can be built from a null pointer.
            if (count >= 2 && v[0] != nullptr && v[1] != nullptr)
                static_cast<std::vector<PresetFileMatch>*>(context)->push_back({v[0], std::stoi(v[1])});
            return 0;
        },
        &matches);
    return matches;
}

// Shared by the preset and pack look-ups, which differ only in which column is listed and which
// one narrows it. Both column names are pasted into the SQL as text, so they must be constants
// from this class, as in the two callers; typed text goes only through the bound values.
std::vector<std::string> PresetBrowserController::FindDistinctNamesByPrefix(const char* column,
                                                                            const char* otherColumn,
                                                                            const std::string& prefix,
                                                                            const std::string& otherName,
                                                                            uint32_t instrument) const
{
    std::vector<std::string> names;
    if (!IsBrowserInstrument(instrument))
        return names;
    std::vector<Database::Value> values{PrefixPattern(prefix)};
    std::string sql = std::string("SELECT DISTINCT ") + column +
                      " FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack WHERE " + column +
                      " LIKE ?";
    if (!otherName.empty())
    {
        sql += std::string(" AND ") + otherColumn + " = ?";
        values.emplace_back(otherName);
    }
    // With instrument 0 and no instrument keys the condition is left out, so names of all
    // instruments are listed instead of the none that an empty IN list would give.
    if (instrument != 0 || !mModel->GetInstrumentKeys().empty())
        sql += InstrumentKeyCondition("pi.instrument_key", instrument, values);
    mModel->GetDatabase().execute(sql + " ORDER BY " + column, values, CollectTexts, &names);
    return names;
}

std::vector<std::string> PresetBrowserController::FindPresetNamesByPrefix(const std::string& prefix,
                                                                          const std::string& pack,
                                                                          uint32_t instrument) const
{
    return FindDistinctNamesByPrefix("pi.name", "p.name", prefix, pack, instrument);
}

std::vector<std::string> PresetBrowserController::FindPackNamesByPrefix(const std::string& prefix,
                                                                        const std::string& presetName,
                                                                        uint32_t instrument) const
{
    return FindDistinctNamesByPrefix("p.name", "pi.name", prefix, presetName, instrument);
}

std::vector<std::string> PresetBrowserController::FindInstrumentNamesByPrefix(const std::string& prefix,
                                                                              const std::string& presetName,
                                                                              const std::string& pack) const
{
    std::vector<std::string> names;
    std::vector<Database::Value> values{PrefixPattern(prefix)};
    // The joins run through Preset_Id, so an instrument without presets is not offered, and the
    // preset and pack filters apply to one and the same preset row. DISTINCT folds the many
    // presets of an instrument into one name.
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
    mModel->GetDatabase().execute(sql + " ORDER BY i.name", values, CollectTexts, &names);
    return names;
}

} // namespace Velkaro::JuceVelkaroLib
