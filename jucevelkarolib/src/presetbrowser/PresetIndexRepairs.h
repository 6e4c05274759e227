#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "jucevelkarolib/src/presetbrowser/Database.h"
#include "jucevelkarolib/src/presetbrowser/PresetIndexWriter.h"

namespace Velkaro::JuceVelkaroLib
{

// The update pass's steps after the folder scans, each on the connection it
// is given (the pass's own, or the message thread's for a single preset):
// the variation rows and each preset's variation key, the rows that lack a
// type, the featured presets of the instrument and the descriptions of
// filter entries. The rows are written with the variation table given;
// every write but InsertAllVariations' holds the write lock given, which
// the caller of InsertAllVariations holds.
class PresetIndexRepairs
{
public:
    PresetIndexRepairs(const InstrumentVariationMap& variations, std::mutex& writeMutex);

    // A key the database wrote as decimal text; 0 for any other text.
    static int64_t ParseKeyText(const std::string& text);

    // The variation rows of every catalogue instrument the index holds; the
    // rows of the other instruments go.
    void InsertAllVariations(Database& database);
    // UpdatePresetVariation for every row of a listed instrument whose
    // variation key is still 1.
    void UpdatePresetsVariations(Database& database);
    // Rewrites the variation key (and for instrument 7 the mode) of the row
    // at path from the preset's selector parameter; an unreadable file
    // changes nothing.
    void UpdatePresetVariation(Database& database, const std::string& path);
    // The rows without type or subtype are written again from their files;
    // a file that does not read keeps its row.
    void RepairUntypedPresets(Database& database);
    // The instrument's featured list from the root's "presets.featured.xml";
    // false when the root has no such file.
    bool LoadFeaturedPresets(Database& database, const std::string& presetsRoot);
    // The descriptions of filter entries from the folder's
    // "descriptions.xml"; nothing without the file or a folder.
    void LoadDescriptions(Database& database, const std::string& resourcesFolder);
    // All of the above in the pass's order, the featured list from the
    // first root that has one.
    void RunPassRepairs(Database& database, const std::vector<PresetFolderRoot>& roots);

private:
    const InstrumentVariationMap& mVariations;
    std::mutex& mWriteMutex;
};

} // namespace Velkaro::JuceVelkaroLib
