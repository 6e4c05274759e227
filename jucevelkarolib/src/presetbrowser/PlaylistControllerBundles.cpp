// A copy of the playlist folder around packing and unpacking: before a
// playlist bundle or a project is packed, the samples each preset uses are
// stored beside it ("<preset>.SampleExport", its element marked
// samples="1"); after one is unpacked they are put in the user's folders
// again and the presets repaired. Both work on the folder given only; what
// they read there comes from outside, so no name or path in it may lead out
// of it.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>

#include "basictools/AtomicFile.h"
#include "basictools/Log.h"
#include "basictools/ParallelFor.h"
#include "basictools/Paths.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/PresetArchive.h"
#include "jucevelkarolib/src/preset/PresetBundle.h"
#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

namespace fs = std::filesystem;

// Appended to the full preset path, so a preset stored as "Live/Lead" has its side file at
// "Live/Lead.SampleExport". Packing writes that name and unpacking looks for the same one, so a
// changed suffix would leave earlier bundles without their samples.
constexpr const char* kSampleExportSuffix = ".SampleExport";
constexpr const char* kSamplesAttribute = "samples";
// Playlist presets an export reads at once.
constexpr std::size_t kParallelReads = 8;

// The line comes in as a parameter because __LINE__ used in here would name this function rather
// than the place that logs. A call with 74 and "PrepareForExport" gives
// "PlaylistControllerBundles:74 [ PrepareForExport ] ".
std::string BundleLogPrefix(int line, const char* operation)
{
    return std::string("PlaylistControllerBundles:") + std::to_string(line) + " [ " + operation + " ] ";
}

// folder / playlist / path when both stay inside folder (no absolute part,
// no "..", no backslash); empty otherwise.
std::string PresetInsideFolder(const std::string& folder, const std::string& playlist,
                               const std::string& path)
{
    // The playlist name and the preset path are checked separately, since either could climb out
    // by itself. With folder "/tmp/b", "Live" and "Lead" give "/tmp/b/Live/Lead", while "Live" and
    // "../../x" give an empty string.
    for (const std::string& part : {playlist, path})
    {
        // A backslash separates folders on some systems and is an ordinary character on others, so
        // it is refused everywhere. A NUL is refused because system calls would end the path
        // there, short of what was checked.
        if (part.empty() || part.find('\\') != std::string::npos || part.find('\0') != std::string::npos)
            return {};
        const fs::path relative(part);
        // Joining with operator/ drops the left side when the right side is absolute, so such a
        // part would replace the folder instead of extending it. On Windows, "C:x" is not absolute
        // but has a root name, hence the separate tests.
        if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory())
            return {};
        // Whole components are compared, so a name such as "Lead..2" passes. The test is strict:
        // "a/../b" is refused too, although it would end up inside the folder.
        for (const fs::path& component : relative)
            if (component == ".." || component == ".")
                return {};
    }
    return (fs::path(folder) / playlist / path).string();
}

} // namespace

// Nothing is returned: failures are logged and the affected preset gets no marker from this run. A
// preset with no file to carry keeps its file on disk unchanged, even though its data was migrated
// in memory.
void PlaylistController::PrepareForExport(const std::string& folder)
{
    const std::string file = (fs::path(folder) / kConcertFileName).string();
    std::error_code error;
    if (!fs::exists(file, error))
    {
        LogError("gui", BundleLogPrefix(__LINE__, "PrepareForExport") +
                            "[PlaylistController::PrepareForExport] File not found : " + file);
        return;
    }
    try
    {
        auto document = std::make_unique<xml_tools::Document>();
        std::string text;
        xml_tools::Node* root = xml_tools::LoadRootNode(file, document, text, false);
        if (root == nullptr)
        {
            LogError(
                "gui",
                BundleLogPrefix(__LINE__, "PrepareForExport") +
                    "[PlaylistController::PrepareForExport] Error on opening playlist XML file : " + file);
            return;
        }
        // Every entry first, so that a malformed list stops the preparation
        // before anything is written. An entry whose path leads out of the
        // folder is named and left alone: nothing outside is read or written.
        std::vector<std::pair<xml_tools::Node*, std::string>> entries;
        for (xml_tools::Node* playlist = root->first_node("playlist"); playlist != nullptr;
             playlist = playlist->next_sibling("playlist"))
        {
            const xml_tools::Attribute* name = playlist->first_attribute("name");
            // The attribute is dereferenced further down, so this check has to come first; the
            // same holds for the path below.
            UIBuilderUtils::CheckRequiredAttribute(name, __FILE__, __LINE__, "name", "");
            for (xml_tools::Node* preset = playlist->first_node("preset"); preset != nullptr;
                 preset = preset->next_sibling("preset"))
            {
                const xml_tools::Attribute* path = preset->first_attribute("path");
                UIBuilderUtils::CheckRequiredAttribute(path, __FILE__, __LINE__, "path", "");
                const std::string presetPath =
                    PresetInsideFolder(folder, xml_tools::ValueOf(*name), xml_tools::ValueOf(*path));
                if (presetPath.empty())
                {
                    LogError("preset", BundleLogPrefix(__LINE__, "PrepareForExport") + "Preset " +
                                           xml_tools::ValueOf(*path) + " lies outside " + folder);
                    continue;
                }
                // The node is kept beside the path so that the marker can be put on this very
                // element later. The pointer belongs to the document, which must therefore outlive
                // the list.
                entries.emplace_back(preset, presetPath);
            }
        }
        bool changed = false;
        // A few presets at a time, read side by side (most of the work), then
        // migrated and prepared in order: only those presets are held.
        const std::size_t window = ParallelWorkers(kParallelReads);
        // The last batch may be shorter: with a window of 8, 20 entries go in batches of 8, 8 and
        // 4. Index j counts within the batch and first + j within the whole list.
        for (std::size_t first = 0; first < entries.size(); first += window)
        {
            const std::size_t count = std::min(window, entries.size() - first);
            std::vector<PresetData> presets(count);
            // One char per flag, not std::vector<bool>: that packs its flags into bits, and
            // workers setting neighbouring ones at the same time would race on the same byte.
            std::vector<char> read(count, 0);
            // Each call writes to presets[j] and read[j] alone and merely looks at the entries, so
            // no lock is needed. Both vectors have their full size beforehand and must not grow
            // while the workers run.
            ParallelFor(count, window,
                        [&](std::size_t j)
                        {
                            const std::string& presetPath = entries[first + j].second;
                            read[j] = IPresetManager::ReadPresetFile(presetPath, presets[j], true, false);
                        });
            // From here one thread works through the batch, because the XML document and the
            // preset manager are shared by all its presets.
            for (std::size_t j = 0; j < count; ++j)
            {
                xml_tools::Node* preset = entries[first + j].first;
                const std::string& presetPath = entries[first + j].second;
                PresetData& data = presets[j];
                if (!read[j])
                {
                    LogError("internal", "Preset " + presetPath + " could not be read");
                    continue;
                }
                IPresetManager::MigrateReadPreset(data);
                std::vector<FileToExport> wanted;
                // Without a preset manager the list stays empty, and the preset is passed over
                // below as one with nothing to carry.
                if (mPresetManager != nullptr)
                    mPresetManager->AddFilesToExport(data, wanted, false);
                std::vector<FileToImport> records;
                for (const FileToExport& source : wanted)
                {
                    // This test serves the log; whether the file is taken depends on opening it
                    // below. A missing sample drops out alone, and the preset's other files are
                    // still carried.
                    if (!fs::exists(source.mSourcePath, error))
                        LogError("preset", BundleLogPrefix(__LINE__, "PrepareForExport") +
                                               "Couldn't find file to export: " + source.mSourcePath);
                    std::ifstream in(source.mSourcePath, std::ios::binary);
                    if (!in)
                        continue;
                    std::ostringstream content;
                    content << in.rdbuf();
                    if (!in.good() && !in.eof())
                    {
                        LogError("preset", BundleLogPrefix(__LINE__, "PrepareForExport") +
                                               "Failed to read file for export: " + source.mSourcePath);
                        continue;
                    }
                    FileToImport record;
                    // The record takes the bundle path, not the source path, which has a meaning
                    // on this machine only. Unpacking resolves it against the samples folder of
                    // the user there.
                    record.mFilePath = source.mBundlePath;
                    record.mFileContent = content.str();
                    records.push_back(std::move(record));
                }
                // An empty source file still counts, as a record with empty content. With no
                // record at all there is neither a side file nor a marker.
                if (records.empty())
                    continue;
                // The order matters: the preset first, then its side file, then the marker. A
                // failure at one step skips the later ones, so this run adds no marker without a
                // complete side file behind it.
                if (!IPresetManager::WritePresetFile(presetPath, data))
                {
                    LogError("internal", "Preset " + presetPath + " could not be written");
                    continue;
                }
                std::ostringstream side;
                WriteFilesToImportToStream(side, records);
                // ReplaceFileContents reports success by an empty result, so a non-empty one means
                // the side file was not written.
                if (!side || !ReplaceFileContents(presetPath + kSampleExportSuffix, side.str()).empty())
                    continue;
                // One marker, however often the folder is prepared.
                if (preset->first_attribute(kSamplesAttribute) == nullptr)
                    xml_tools::AppendAttribute(document.get(), preset, kSamplesAttribute, "1");
                changed = true;
            }
            // The window's presets let go of side by side too.
            ParallelFor(count, window, [&](std::size_t j) { presets[j] = PresetData(); });
        }
        // The list is saved once, after the side files its markers refer to. If an exception ends
        // the loop early, this is skipped and the list on disk stays as it was.
        if (changed && !xml_tools::SaveFile(file, document))
            LogError("gui", BundleLogPrefix(__LINE__, "PrepareForExport") +
                                " Failed to save playlist on file " + file);
    }
    catch (const std::exception& failure)
    {
        LogError("gui", BundleLogPrefix(__LINE__, "PrepareForExport") +
                            "[PlaylistController::PrepareForExport] Error on parse playlist file '" + file +
                            "' : " + failure.what());
    }
}

// Goes through the marked presets one by one and carries on after a failing one, so a false result
// can still leave others restored. A list with no marked preset gives true and is not rewritten.
bool PlaylistController::PrepareForImport(const std::string& folder)
{
    // Once false it is not set back, so a later success cannot hide an earlier failure.
    bool taken = true;
    const std::string file = (fs::path(folder) / kConcertFileName).string();
    std::error_code error;
    if (!fs::exists(file, error))
    {
        LogError("gui", BundleLogPrefix(__LINE__, "PrepareForImport") +
                            "[PlaylistController::PrepareForImport] Playlist file not found : " + file);
        return false;
    }
    try
    {
        auto document = std::make_unique<xml_tools::Document>();
        std::string text;
        xml_tools::Node* root = xml_tools::LoadRootNode(file, document, text, false);
        if (root == nullptr)
        {
            LogError(
                "gui",
                BundleLogPrefix(__LINE__, "PrepareForImport") +
                    "[PlaylistController::PrepareForImport] Playlist file could not be opened : " + file);
            return false;
        }
        bool changed = false;
        for (xml_tools::Node* playlist = root->first_node("playlist"); playlist != nullptr;
             playlist = playlist->next_sibling("playlist"))
        {
            const xml_tools::Attribute* name = playlist->first_attribute("name");
            UIBuilderUtils::CheckRequiredAttribute(name, __FILE__, __LINE__, "name", "");
            for (xml_tools::Node* preset = playlist->first_node("preset"); preset != nullptr;
                 preset = preset->next_sibling("preset"))
            {
                xml_tools::Attribute* marker = preset->first_attribute(kSamplesAttribute);
                if (marker == nullptr)
                    continue;
                const xml_tools::Attribute* path = preset->first_attribute("path");
                UIBuilderUtils::CheckRequiredAttribute(path, __FILE__, __LINE__, "path", "");
                const std::string presetPath =
                    PresetInsideFolder(folder, xml_tools::ValueOf(*name), xml_tools::ValueOf(*path));
                if (presetPath.empty())
                {
                    LogError("preset", BundleLogPrefix(__LINE__, "PrepareForImport") + "Preset " +
                                           xml_tools::ValueOf(*path) + " lies outside " + folder);
                    taken = false;
                    continue;
                }
                PresetData data;
                if (!IPresetManager::ReadPresetFile(presetPath, data, true, true))
                {
                    LogError("internal", "Preset " + presetPath + " could not be read");
                    taken = false;
                    continue;
                }
                if (!RestoreCarriedFiles(presetPath, data))
                    continue;
                // The repaired preset is written before the side file is removed. If the write
                // fails, the side file and the marker both stay, and the samples are still there
                // for another attempt.
                if (!IPresetManager::WritePresetFile(presetPath, data))
                {
                    LogError("internal", "Preset " + presetPath + " could not be written");
                    taken = false;
                    continue;
                }
                fs::remove(presetPath + kSampleExportSuffix, error);
                // With the marker gone, a second pass over the folder skips this preset. The
                // element itself stays, so the loop can go on to its sibling.
                preset->remove_attribute(marker);
                changed = true;
            }
        }
        if (changed && !xml_tools::SaveFile(file, document))
        {
            LogError("gui", BundleLogPrefix(__LINE__, "PrepareForImport") +
                                " Failed to save playlist on file " + file);
            taken = false;
        }
    }
    catch (const std::exception& failure)
    {
        LogError("gui", BundleLogPrefix(__LINE__, "PrepareForImport") +
                            "[PlaylistController::PrepareForImport] Playlist file could not be parsed : " +
                            file + " : " + failure.what());
        return false;
    }
    return taken;
}

// False means that the side file could not be opened, with data untouched. True means that the
// records were gone through, even if single files were logged and left out. The repair stays in
// data: writing the preset back is left to the caller.
bool PlaylistController::RestoreCarriedFiles(const std::string& presetPath, PresetData& data)
{
    std::ifstream in(presetPath + kSampleExportSuffix, std::ios::binary);
    if (!in)
        return false;
    std::vector<FileToImport> records;
    ReadFilesToImportFromStream(records, in);
    in.close();
    // This runs before any file is written, so the loop below uses the records as they stand after
    // it.
    if (mPresetManager != nullptr)
        mPresetManager->PrepareImportedFiles(data, records, false);
    const std::string filesFolder = mPresetManager != nullptr ? mPresetManager->GetImportedFilesFolder() : "";
    for (const FileToImport& record : records)
    {
        // A record must name a folder as well as a file: "Drums/kick.wav" goes on, a bare
        // "kick.wav" is logged and skipped.
        if (fs::path(record.mFilePath).parent_path().empty())
        {
            LogError("preset", BundleLogPrefix(__LINE__, "PrepareForImport") +
                                   "Additional file: " + record.mFilePath + " has an empty parent directory");
            continue;
        }
        // A destination never leaves the user's samples folder.
        const std::string target = PresetBundle::ResolveCarriedFilePath(record.mFilePath, filesFolder);
        std::error_code made;
        // A folder that exists already is no error here, so several samples can share one.
        if (!target.empty())
            fs::create_directories(fs::path(target).parent_path(), made);
        if (target.empty() || made || !ReplaceFileContents(target, record.mFileContent).empty())
            LogError("preset", BundleLogPrefix(__LINE__, "PrepareForImport") +
                                   "Couldn't import additional file: " + record.mFilePath);
    }
    return true;
}

// Gives the preset in out, with its samples restored if it carries any. Unmarked entries, and
// marked ones whose side file is absent, get a plain read.
bool PlaylistController::ReadUnpackedEntry(const std::string& presetPath, bool carriesFiles, PresetData& out)
{
    std::error_code error;
    if (carriesFiles && fs::is_regular_file(presetPath + kSampleExportSuffix, error))
    {
        // The preset is repaired in memory only: written back and read again
        // it would be parsed twice more, and the scratch copy goes anyway.
        PresetData repaired;
        try
        {
            if (IPresetManager::ReadPresetFile(presetPath, repaired, true, true) &&
                RestoreCarriedFiles(presetPath, repaired))
            {
                // Assigned only after both steps succeed, so a repair that breaks off half way
                // leaves nothing of itself in out.
                out = std::move(repaired);
                return true;
            }
        }
        catch (const std::exception& failure)
        {
            // Read without them, the entry would come in short of its
            // samples with nothing said: it is left out, as one unread.
            LogError("preset", BundleLogPrefix(__LINE__, "ImportPlaylist") + "The files carried by " +
                                   presetPath + " could not be restored: " + failure.what());
            return false;
        }
    }
    return IPresetManager::ReadPresetFile(presetPath, out, false);
}

// Collects the pairs of playlist name and preset path as the list spells them, for example
// ("Live", "Lead"), without checking them against the folder. The marker's presence counts, not
// its value. Incomplete elements are skipped rather than reported, and a list that cannot be
// parsed gives an empty set.
std::set<std::pair<std::string, std::string>> PlaylistController::FindMarkedEntries(const std::string& folder)
{
    std::set<std::pair<std::string, std::string>> marked;
    const std::string file = (fs::path(folder) / kConcertFileName).string();
    try
    {
        auto document = std::make_unique<xml_tools::Document>();
        std::string text;
        xml_tools::Node* root = xml_tools::LoadRootNode(file, document, text, false);
        for (xml_tools::Node* playlist = root != nullptr ? root->first_node("playlist") : nullptr;
             playlist != nullptr; playlist = playlist->next_sibling("playlist"))
        {
            const xml_tools::Attribute* name = playlist->first_attribute("name");
            // The name is tested in the loop condition, so a playlist without one has its presets
            // passed over and the search goes on with the next.
            for (xml_tools::Node* preset = playlist->first_node("preset");
                 name != nullptr && preset != nullptr; preset = preset->next_sibling("preset"))
            {
                const xml_tools::Attribute* path = preset->first_attribute("path");
                if (path != nullptr && preset->first_attribute(kSamplesAttribute) != nullptr)
                    marked.emplace(xml_tools::ValueOf(*name), xml_tools::ValueOf(*path));
            }
        }
    }
    catch (const std::exception& failure)
    {
        LogError("gui", BundleLogPrefix(__LINE__, "ImportPlaylist") +
                            "Playlist file could not be parsed : " + file + " : " + failure.what());
    }
    return marked;
}

} // namespace Velkaro::JuceVelkaroLib
