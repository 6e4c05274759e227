#pragma once

#include <string>

#include "jucevelkarolib/src/Preset/InstrumentTable.h"
#include "jucevelkarolib/src/Preset/PresetData.h"

namespace Velkaro::JuceVelkaroLib
{

// The preset manager's file side: where preset files and their ".info" side
// files live, and how they are written, verified and read. None of these
// operations needs a manager object or keeps state; the disk is the state.
//
// Layout under the presets folder P:
//   P/<instrument display name>/<"Factory"|"User">/<pack>/<name>
//   P/"FactoryEdit"/<instrument>/<"Factory"|"User">/<pack>/<name>".info"
// Folders created here are private to the user (0700), files 0600.
class IPresetManager
{
public:
    struct SpecialModes
    {
        bool mSoundDesignMode = false;
        bool mSoundDesignActive = false;
        bool mPresetValidatorMode = false;
    };

    // The maker's presets folder when it exists, otherwise the "preset"
    // folder beside the resources folder (created when missing). Throws the
    // file-system error when a folder cannot be examined or created.
    static std::string GetPresetsFolder();
    // The same choice from given program-data and resources folders.
    static std::string GetPresetsFolder(const std::string& programDataFolder, const std::string& resourcesFolder);

    // The marker files "sounddesignmode.txt" and "validatormode.txt" of the
    // maker's data folder.
    static SpecialModes DetectSpecialModes();

    // Writes the preset so that the path holds either its old content or the
    // complete new one: the archive is checked by reading it back, written to
    // a temporary file beside the path and renamed over it, then the file is
    // read back and compared with the preset. Non-finite values become 0 in
    // the given record. Throws only when the parent folders cannot be made.
    static bool WritePresetFile(const std::string& path, PresetData& preset);

    // Reads a whole preset. On failure out is left as it was. With
    // checkAgainstFileSystem the identity takes its name and pack from the
    // file's place on disk (the file itself is never rewritten by a read).
    static bool ReadPresetFile(const std::string& path, PresetData& out, bool checkAgainstFileSystem);

    // Only the identity of a preset file, with its place on disk applied.
    static bool ReadPresetId(const std::string& path, PresetDataId& out);

    // Makes the identity's name and pack those of the file's place on disk:
    // the file name and the name of its folder.
    static void CheckPresetDataAgainstFileSystem(const std::string& path, PresetDataId& identity);

    // The comparison that proves a written preset: identities as
    // PresetDataId::IsEqual, values within 0.00001, texts byte for byte,
    // part slots and their preset lists. Logs the first differing value.
    static bool AreReadBackEqual(const PresetData& read, const PresetData& written);

    // The favourite mark of a factory preset, kept in its side file.
    static void ReadInfoFile(const std::string& presetPath, PresetDataId& identity);
    static bool WriteInfoFile(const std::string& presetPath, const PresetDataId& identity);
    static std::string GetInfoFilePath(const std::string& presetPath);

    // A name or pack made safe to use as one path component: "/", "\" and
    // NUL become "_", and ".", ".." or an empty text get a "_" in front, so
    // a stored or typed name can never leave its folder.
    static std::string SanitisePathComponent(const std::string& text);

    // Creates the folder and any missing parents, each private to the user.
    // Throws std::filesystem::filesystem_error.
    static void CreateFolders(const std::string& folder);
};

} // namespace Velkaro::JuceVelkaroLib
