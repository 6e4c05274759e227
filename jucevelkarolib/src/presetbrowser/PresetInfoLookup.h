#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Velkaro::JuceVelkaroLib
{

class IPresetManager;
class PresetBrowserController;

// What the preset information panel reads from and stores in the preset
// database: the characteristics and tags of the presets it shows, pack and
// subtype keys for its edits, and a pack or subtype the user typed. The
// panel keeps mPresetKeys and mCharacteristics current; a list of one empty
// key is a preset without a row.
struct PresetInfoLookup
{
    PresetBrowserController* mController = nullptr;
    IPresetManager* mPresetManager = nullptr;
    std::vector<std::string> mPresetKeys;
    std::map<std::string, std::vector<std::string>> mCharacteristics;

    // Of the preset at index (0 .. keys - 1), or of all shown presets for
    // any other index: characteristic names appended under their type
    // (ordered by name), tag names appended (ordered). Without a key the
    // characteristics are the panel's own.
    void QueryCharacteristicsOfPresets(std::map<std::string, std::vector<std::string>>& result,
                                       int32_t index) const;
    void QueryTagsOfPresets(std::vector<std::string>& result, int32_t index) const;
    // Key texts; empty when there is no such row (or no name).
    std::string GetPackKeyId(const std::string& name, bool factory) const;
    std::string GetSubtypeKeyId(const std::string& subtype, const std::string& type) const;
    // Stores the name typed into the panel's "Packs" box (a factory pack in
    // sound-design mode; a pack of that name of either kind blocks it) or
    // "Types" box (a subtype under parentType, which is added when missing).
    // Nothing for an empty text, an empty parent type, another table, or a
    // packs box whose text is its selected entry other than the first.
    // True when it stored a row (the subtype: when it has one afterwards).
    bool CommitTypedName(const std::string& typed, int32_t selectedEntry, const std::string& table,
                         const std::string& parentType) const;

private:
    // " IN (?,..)" over the selected keys, their values appended; false
    // when no key is a number.
    bool KeyCondition(int32_t index, std::string& sql, std::vector<int64_t>& keys) const;
};

} // namespace Velkaro::JuceVelkaroLib
