#pragma once

#include <string>

namespace Velkaro::JuceVelkaroLib
{

// One piece of state a project carries (the playlists today). The module's
// state lives in its own folder (or file) while the instrument runs; a
// project holds a copy of it in a folder named after the last component of
// GetPath. The project store owns its modules. Message thread only.
class IProjectModule
{
public:
    virtual ~IProjectModule() = default;

    // The store has restored this module's folder from a project.
    virtual void OnProjectLoaded() = 0;
    // Empties the module's state; keepEmpty leaves nothing, otherwise the
    // module's default state is made. The result is informative only.
    virtual bool Reset(bool keepEmpty) = 0;
    // Writes the module's state into its folder.
    virtual bool Save() = 0;
    // The module's folder or file.
    virtual std::string GetPath() const = 0;
    // The name the module's data takes inside a project when it is one file;
    // empty for a folder module.
    virtual std::string GetFileName() const = 0;
    // Around an unpacked exchange archive's project folder: take what the
    // archive brought in, or gather what makes it self-contained. An import
    // is false when what the archive brought cannot be taken as it is.
    virtual bool PrepareForImport(const std::string& /*projectFolder*/) { return true; }
    virtual void PrepareForExport(const std::string& /*projectFolder*/) {}

    // Save, then a copy of the module's folder or file into folder (which
    // must not hold it yet). A missing module folder is logged and skipped:
    // the project is then written without it; a copy that fails part way
    // throws, so that no part copy is ever saved.
    void SaveToFolder(const std::string& folder);
    // Makes the module's folder a copy of source. The copy is made beside
    // the module's folder first and swapped in only once it is complete, so
    // a missing source or a failed copy leaves the current state as it was
    // (and reports the failure as an exception to the loading store).
    void RestoreFromFolder(const std::string& source);
};

// Copies the folder source into destination, recursively, links to folders
// not followed. destination must not exist (its parent must), or be an
// empty folder when allowEmptyDestination. Throws std::runtime_error on a
// refusal and std::filesystem::filesystem_error on a failed copy; what was
// copied before a failure stays.
void CopyDirectory(const std::string& source, const std::string& destination, bool allowEmptyDestination);

} // namespace Velkaro::JuceVelkaroLib
