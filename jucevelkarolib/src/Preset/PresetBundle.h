#pragma once

#include <functional>
#include <string>
#include <vector>

#include "jucevelkarolib/src/Preset/FileToImport.h"
#include "jucevelkarolib/src/Preset/IPresetManager.h"
#include "jucevelkarolib/src/Preset/PresetData.h"

namespace Velkaro::JuceVelkaroLib
{

// A preset bundle: a ZIP container of stored entries, one per preset, each
// the preset's text archive followed, when it carries files, by a second
// archive of (path, content) records.
class PresetBundle
{
public:
    using ExportCallback = std::function<void(PresetData&, std::vector<FileToExport>&)>;
    using ImportCallback = std::function<void(PresetData&, std::vector<FileToImport>&)>;

    // Bounds of what an import accepts from a bundle.
    static constexpr std::size_t kMaxCarriedFileBytes = 256u * 1024u * 1024u;

    // "<instrument table name>/User/<pack>/<name>".
    static std::string GetEntryName(const PresetDataId& id);

    // Writes the bundle through a temporary file renamed over the path.
    // false when the bundle could not be written; every preset or file left
    // out is logged and named in omissions.
    static bool Export(const std::string& bundlePath, std::vector<PresetData>& presets,
                       const ExportCallback& callback, std::vector<std::string>* omissions = nullptr);

    // Reads every entry and its carried files in memory first. Carried files
    // are written only when every entry was read and every file's place lies
    // inside filesFolder (relative paths are placed under it; absolute ones
    // must already lie in it; ".." never passes). On any fault nothing is
    // written, presets is unchanged and the answer is false.
    static bool Import(const std::string& bundlePath, std::vector<PresetData>& presets,
                       const ImportCallback& callback, const std::string& filesFolder);

    // The place a carried file may be written to, or empty when its path
    // would leave the folder.
    static std::string ResolveCarriedFilePath(const std::string& path, const std::string& filesFolder);

    // "Pad_3" -> "Pad", "Pad" -> "Pad", "Pad_x" -> "Pad_x".
    static std::string StripNumberSuffix(const std::string& text);
};

} // namespace Velkaro::JuceVelkaroLib
