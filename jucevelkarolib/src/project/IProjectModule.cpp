#include "jucevelkarolib/src/project/IProjectModule.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "basictools/Log.h"

namespace Velkaro::JuceVelkaroLib
{

namespace fs = std::filesystem;

void CopyDirectory(const std::string& source, const std::string& destination, bool allowEmptyDestination)
{
    std::error_code error;
    if (!fs::is_directory(source, error))
        throw std::runtime_error("Source directory " + source + " does not exist or is not a directory");
    if (!fs::exists(destination, error))
    {
        if (!fs::create_directory(destination))
            throw std::runtime_error("Cannot create destination directory " + destination);
    }
    else if (!allowEmptyDestination || !fs::is_directory(destination, error) ||
             !fs::is_empty(destination, error))
        throw std::runtime_error("Destination directory " + destination + " already exists or is not empty");

    // Relative paths from the walk itself: cutting the source's text out of
    // each entry's path would go wrong for a source whose text recurs below.
    const fs::path root(source);
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
    {
        const fs::path target = fs::path(destination) / fs::relative(it->path(), root);
        if (it->is_symlink())
        {
            // A link is never followed out of the copied folder: a link to a
            // folder is refused, a link to a file copies the file's bytes.
            if (fs::is_directory(it->path()))
            {
                it.disable_recursion_pending();
                throw std::runtime_error("Cannot copy the link to a folder " + it->path().string());
            }
            fs::copy_file(it->path(), target, fs::copy_options::none);
        }
        else if (it->is_directory())
            fs::create_directory(target);
        else
            fs::copy_file(it->path(), target, fs::copy_options::none);
    }
}

void IProjectModule::SaveToFolder(const std::string& folder)
{
    Save();
    const std::string path = GetPath();
    std::error_code error;
    if (!fs::exists(path, error) || !fs::exists(folder, error))
    {
        LogWarning("internal", "Cannot save project: Cannot copy " + path);
        return;
    }
    try
    {
        if (fs::is_directory(path))
            CopyDirectory(path, (fs::path(folder) / fs::path(path).filename()).string(), false);
        else
            fs::copy_file(path, fs::path(folder) / GetFileName(), fs::copy_options::overwrite_existing);
    }
    catch (const fs::filesystem_error& failure)
    {
        // A part copy must not become the project: the save stops here and
        // the last one stays.
        LogWarning("internal", "Cannot save project: Cannot copy " + path + " - " + failure.what());
        throw;
    }
}

void IProjectModule::RestoreFromFolder(const std::string& source)
{
    const fs::path path = GetPath();
    std::error_code error;
    if (!fs::exists(source, error))
    {
        // The project lacks this module: what the instrument holds now stays
        // rather than being removed for nothing.
        LogWarning("internal", "Error while restoring project file. The project is corupted.");
        throw std::out_of_range("The project holds no " + path.filename().string());
    }
    const bool isFolder = fs::is_directory(path, error);
    fs::create_directories(path.parent_path());
    // The new copy goes into a private folder beside the module's folder,
    // on the same file system, so the swap below is two renames.
    std::string pattern =
        (path.parent_path() / ("." + path.filename().string() + ".restore-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw fs::filesystem_error("Cannot make a folder to restore into", fs::path(pattern),
                                   std::error_code(errno, std::generic_category()));
    const fs::path scratch(pattern);
    const fs::path fresh = scratch / "new";
    const fs::path old = scratch / "old";
    try
    {
        if (isFolder || fs::is_directory(source))
            CopyDirectory(source, fresh.string(), false);
        else
            fs::copy_file(source, fresh);
        if (fs::exists(path, error) || fs::is_symlink(path, error))
            fs::rename(path, old);
        try
        {
            fs::rename(fresh, path);
        }
        catch (...)
        {
            // Put the previous state back before reporting.
            std::error_code ignored;
            if (fs::exists(old, ignored))
                fs::rename(old, path, ignored);
            throw;
        }
    }
    catch (const fs::filesystem_error& failure)
    {
        LogWarning("internal", std::string("Error while restoring project file: ") + failure.what());
        fs::remove_all(scratch, error);
        throw;
    }
    catch (...)
    {
        fs::remove_all(scratch, error);
        throw;
    }
    fs::remove_all(scratch, error);
}

} // namespace Velkaro::JuceVelkaroLib
