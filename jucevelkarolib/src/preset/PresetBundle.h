#pragma once

#include <functional>
#include <string>
#include <vector>

#include "jucevelkarolib/src/preset/FileToImport.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/PresetData.h"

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

    // Appends the presets of the bundle's entries, in entry order, after
    // those the list holds. An entry that is not a readable preset is
    // dropped, and what its carried files had changed on disk is put back;
    // a carried file that is refused (its place would leave filesFolder:
    // relative paths are placed under it, absolute ones must already lie in
    // it, ".." never passes) or cannot be written is left out and its preset
    // kept. false when anything was dropped or left out; with dropped
    // given, a dropped entry is named there instead (its name in the
    // bundle) and is no failure by itself, and an entry whose list of
    // carried files cannot be read is dropped too (without dropped its
    // preset is kept, without those files).
    static bool Import(const std::string& bundlePath, std::vector<PresetData>& presets,
                       const ImportCallback& callback, const std::string& filesFolder,
                       std::vector<std::string>* dropped = nullptr);

    // The place a carried file may be written to, or empty when its path
    // would leave the folder.
    static std::string ResolveCarriedFilePath(const std::string& path, const std::string& filesFolder);

    // "Pad_3" -> "Pad", "Pad" -> "Pad", "Pad_x" -> "Pad_x".
    static std::string StripNumberSuffix(const std::string& text);
};

} // namespace Velkaro::JuceVelkaroLib
