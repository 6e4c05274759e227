#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jucevelkarolib/src/preset/PresetDataId.h"
#include "jucevelkarolib/src/presetbrowser/Database.h"

namespace Velkaro::JuceVelkaroLib
{

class PresetBrowserModel;

// The read-only look-ups over the preset index that need nothing of the
// browser but its model: the index rows of a condition, and the remote
// console's presets by exact name and names by their first letters. Only
// presets of the model's instruments are answered.
class PresetIndexLookups
{
public:
    explicit PresetIndexLookups(PresetBrowserModel& model);

    // One indexed preset: its identity as stored and its file.
    struct IndexedPreset
    {
        PresetDataId mId;
        std::string mPath;
    };
    using Index = std::vector<IndexedPreset>;
    // The visible rows passing condition (" AND ..." over "pi" and "p"),
    // ordered by lower-case name (ties by file); withMetadata joins each
    // preset's metadata rows as "metadata".
    Index QueryRows(const std::string& condition, const std::vector<Database::Value>& values,
                    bool withMetadata = false) const;
    // Distinct names in the index's order of names (lower-case first).
    static std::vector<std::string> SortedDistinctNames(std::vector<std::string> names);
    // Whether presets of the instrument may enter the browser (0: any).
    bool IsBrowserInstrument(uint32_t instrument) const;

    // Console look-ups: the files of the presets named exactly name (in
    // pack, when given) of instrument (0: any of the browser's), and the
    // names that begin with prefix (LIKE: "%" and "_" are wildcards, case of
    // A-Z ignored). An instrument that is not the browser's finds nothing.
    // The name look-ups take the browser's instrument condition of the
    // instrument (only decimal keys in it) from the caller.
    struct PresetFileMatch
    {
        std::string mPath;
        int32_t mInstrumentId = 0;
    };
    // Throws std::invalid_argument for an instrument column that is not a
    // decimal number of 32 bits.
    std::vector<PresetFileMatch> FindPresetFiles(const std::string& name, const std::string& pack,
                                                 uint32_t instrument) const;
    std::vector<std::string> FindPresetNamesByPrefix(const std::string& prefix, const std::string& pack,
                                                     uint32_t instrument,
                                                     const std::string& instrumentCondition) const;
    std::vector<std::string> FindPackNamesByPrefix(const std::string& prefix, const std::string& presetName,
                                                   uint32_t instrument,
                                                   const std::string& instrumentCondition) const;
    std::vector<std::string> FindInstrumentNamesByPrefix(const std::string& prefix,
                                                         const std::string& presetName,
                                                         const std::string& pack) const;

    // Look-ups of the remote console. Texts are bound, never spliced into
    // the query; prefixes match at the start ignoring ASCII case, taken
    // literally ("%" and "_" are no wildcards). An empty pack or preset name
    // and instrument 0 mean any; only the browser's instruments count.
    struct NamedPreset
    {
        std::string mPath;
        uint32_t mInstrument = 0;
    };
    void FindPresetsByName(std::vector<NamedPreset>& out, const std::string& name, const std::string& pack,
                           uint32_t instrument) const;
    void CompletePresetNames(std::vector<std::string>& out, const std::string& prefix,
                             const std::string& pack, uint32_t instrument) const;
    void CompletePackNames(std::vector<std::string>& out, const std::string& prefix,
                           const std::string& preset, uint32_t instrument) const;
    void CompleteInstrumentNames(std::vector<std::string>& out, const std::string& prefix,
                                 const std::string& preset, const std::string& pack) const;

private:
    // " AND column = ?" for one instrument, else " AND column IN (...)" over
    // the browser's instruments, with the values appended.
    std::string InstrumentKeyCondition(const char* column, uint32_t instrument,
                                       std::vector<Database::Value>& values) const;
    // Distinct values of `column` ("pi.name" or "p.name") of `from`
    // starting with `prefix`, where `otherColumn` equals `otherName` when
    // that is not empty, and instrumentCondition holds.
    std::vector<std::string> FindDistinctNamesByPrefix(const char* column, const char* from,
                                                       const char* otherColumn, const std::string& prefix,
                                                       const std::string& otherName, uint32_t instrument,
                                                       const std::string& instrumentCondition) const;

    PresetBrowserModel& mModel;
};

} // namespace Velkaro::JuceVelkaroLib
