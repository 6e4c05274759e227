/*
 * Finds the preset a pack starts with and loads it into mDefaultPreset. LoadDefaultPreset gets the
 * presets folder, and FindDefaultPresetPath picks a path relative to it: the first matching entry
 * of the featured file, else the first factory preset of the pack. The file is then read and
 * migrated in a local object, which replaces the record only when both steps succeed.
 * ConvertPresetData is separate and passes a preset on to the version converter with this object's
 * descriptors.
 */
#include "wrapperlib/src/params/PluginParameterState.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/xml/XMLReader.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/preset/PresetArchive.h"
#include "jucevelkarolib/src/preset/PresetData.h"
#include "wrapperlib/src/params/VersionnedPresetConverter.h"

namespace Velkaro::WrapperLib
{

namespace
{

namespace fs = std::filesystem;

constexpr char kDefaultPresetProduct[] = "Tavorin";

std::vector<std::string> SplitDefaultPresetPath(const std::string& path)
{
    std::vector<std::string> pieces;
    std::string piece;
    // The added slash closes the last piece, which would otherwise never be stored. Empty pieces
    // are dropped, so "/A//B" gives A and B and the first name is at index 0 even after a leading
    // slash.
    for (const char c : path + "/")
    {
        if (c != '/')
        {
            piece += c;
            continue;
        }
        if (!piece.empty())
            pieces.push_back(piece);
        piece.clear();
    }
    return pieces;
}

void LogDefaultPresetFailure(const std::string& what, const std::string& defaultPath, const std::string& path)
{
    CLog* log = &GetLogger();
    if (!log->IsEnabled("init", CLog::Error))
        return;
    log->Log("init", CLog::Error, what, "\n[LOG] ## initPresetPath = ", defaultPath,
             "\n[LOG] ## path = ", path);
}

// The first factory preset file of the pack's folder, in the folder's own
// order; hidden files are passed over.
std::string FirstFactoryPreset(const std::string& presetsFolder, const std::string& pack)
{
    // Without a pack the folder searched is Tavorin/Factory/Factory/. The result stays relative to
    // the presets folder, because LoadDefaultPreset puts that folder in front.
    const std::string packFolder = pack.empty() ? std::string("Factory") : pack;
    const std::string relative = std::string(kDefaultPresetProduct) + "/Factory/" + packFolder + "/";
    std::error_code error;
    // With the error_code form, a pack folder that does not exist ends in an empty path instead of
    // an exception.
    fs::directory_iterator entries(presetsFolder + "/" + relative, error);
    if (error)
        return std::string();
    for (const fs::directory_entry& entry : entries)
    {
        // An entry whose status cannot be read counts as not being a regular file and is passed
        // over, so it does not end the search.
        std::error_code statusError;
        if (!fs::is_regular_file(entry.path(), statusError))
            continue;
        const std::string name = entry.path().filename().string();
        if (name.size() >= 2 && name[0] == '.')
            continue;
        return relative + name;
    }
    return std::string();
}

} // namespace

std::string PluginParameterState::FindDefaultPresetPath(const std::string& presetsFolder,
                                                        const std::string& pack)
{
    std::error_code error;
    const fs::path featured =
        fs::weakly_canonical(fs::path(presetsFolder) / kDefaultPresetProduct /
                                 JuceVelkaroLib::IPresetManager::GetFeaturedPresetsFileName(),
                             error);
    // A missing featured file ends the search here, as does one that cannot be parsed below. The
    // factory presets are tried only after the file was read and none of its entries matched.
    if (error || !fs::exists(featured, error))
        return std::string();
    XMLReader reader(featured.string());
    if (!reader.IsOk() || reader.GetRootNode() == nullptr)
        return std::string();
    const std::string itemName = xml_tools::GetAttributeName(0);
    const std::string pathName = xml_tools::GetAttributeName(1);
    // When this comparison holds, the first entry that stays inside the folder is taken, whatever
    // its product or pack.
    const bool playerIsProduct = JuceVelkaroLib::GetInstrumentName(60) == kDefaultPresetProduct;
    for (const xml_tools::Node* item = reader.GetRootNode()->first_node(itemName.c_str()); item != nullptr;
         item = item->next_sibling(itemName.c_str()))
    {
        const rapidxml::xml_attribute<char>* attribute = item->first_attribute(pathName.c_str());
        const std::string path = xml_tools::ValueOr(attribute);
        const std::vector<std::string> pieces = SplitDefaultPresetPath(path);
        // The featured file is the user's: an entry cannot point outside the
        // presets folder.
        bool escapes = false;
        for (const std::string& piece : pieces)
            escapes = escapes || piece == "..";
        if (escapes)
            continue;
        // For pack "Bass", "Tavorin/Factory/Bass/x" matches because its third piece is the pack;
        // with an empty pack, two pieces starting with the product are enough. The size tests
        // stand before each index, since an entry may have fewer pieces or none.
        const bool matches = playerIsProduct || (pieces.size() >= 2 && pieces[0] == kDefaultPresetProduct &&
                                                 (pack.empty() || (pieces.size() >= 3 && pieces[2] == pack)));
        if (matches)
            return path;
    }
    return FirstFactoryPreset(presetsFolder, pack);
}

// The record exists from the start, so LoadDefaultPreset can assign through the pointer, and after
// a failed first load it still holds an empty PresetData.
PluginParameterState::PluginParameterState() : mDefaultPreset(std::make_unique<JuceVelkaroLib::PresetData>())
{
}

PluginParameterState::~PluginParameterState() = default;

bool PluginParameterState::ConvertPresetData(JuceVelkaroLib::PresetData& preset, uint32_t slot)
{
    return VersionnedPresetConverter::ConvertSlot(mDescProxy, preset, slot);
}

bool PluginParameterState::LoadDefaultPreset(const std::string& pack)
{
    std::string folder;
    try
    {
        folder = JuceVelkaroLib::IPresetManager::GetPresetsFolder();
    }
    catch (const std::exception& error)
    {
        // Both paths are logged empty, since neither is known without the folder.
        LogDefaultPresetFailure(std::string("Load preset failed [No presets folder] ") + error.what(), "",
                                "");
        return false;
    }
    return LoadDefaultPreset(pack, folder);
}

bool PluginParameterState::LoadDefaultPreset(const std::string& pack, const std::string& presetsFolder)
{
    const std::string defaultPath = FindDefaultPresetPath(presetsFolder, pack);
    const std::string path = presetsFolder.empty() ? defaultPath : presetsFolder + "/" + defaultPath;
    std::ifstream in(path, std::ios::binary);
    // An empty default path has to be tested by itself: path is then just the folder and a slash,
    // and some platforms open a directory as a stream without an error.
    if (defaultPath.empty() || !in.is_open())
    {
        LogDefaultPresetFailure("Load preset failed [File not found] ", defaultPath, path);
        return false;
    }
    try
    {
        // Read and brought up to date aside: a preset that fails half-way
        // leaves the record as it was.
        JuceVelkaroLib::PresetData read;
        JuceVelkaroLib::ReadPresetDataFromStream(read, in);
        read.NormaliseAndMigrate();
        *mDefaultPreset = std::move(read);
        return true;
    }
    catch (const std::exception& error)
    {
        LogDefaultPresetFailure(std::string("Read preset failed : ") + error.what() + " ", defaultPath, path);
    }
    return false;
}

} // namespace Velkaro::WrapperLib
