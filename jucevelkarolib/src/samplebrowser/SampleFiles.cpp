/*
 * Answers where paths lie and performs the sample browser's copies and deletions on the strength
 * of those answers. Both removals test containment through IsInside first and then look at the
 * type of the entry itself, so that a link is handled as a link and not as its target. The import
 * asks FreeName and EntryExists for names before it writes. No state is kept between calls, so an
 * answer holds only for the moment it was given.
 */
#include "jucevelkarolib/src/samplebrowser/SampleFiles.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <system_error>

#include <unistd.h>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Paths.h"

namespace Velkaro::JuceVelkaroLib
{

namespace fs = std::filesystem;

namespace
{

// The path with every element but the last resolved: the entry itself (a
// link, say) stays what it is. Empty on failure.
fs::path ResolveParentOnly(const fs::path& path)
{
    // Made absolute first because a bare "a.wav" has an empty parent path, which could not be
    // resolved.
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    if (error)
        return {};
    fs::path name = absolute.filename();
    fs::path parent = absolute.parent_path();
    // Such an ending names no entry of its own, so the whole path is resolved. Kept as a last
    // element, "/s/User/.." would still begin with the elements of "/s/User" and count as inside
    // it, although it means "/s".
    if (name.empty() || name == "." || name == "..")
    {
        const fs::path whole = fs::canonical(absolute, error);
        return error ? fs::path() : whole;
    }
    const fs::path resolved = fs::canonical(parent, error);
    if (error)
        return {};
    return resolved / name;
}

// The path follows the text directly, so the text brings its own ": ".
void LogSampleError(const std::string& what, const fs::path& path)
{
    GetLogger().Log("sample", CLog::Error, what, path);
}

} // namespace

bool SampleFiles::IsInside(const fs::path& root, const fs::path& path, bool strictly)
{
    if (root.empty() || path.empty())
        return false;
    std::error_code error;
    // The root must exist for this to succeed, whereas the last element of path may be missing,
    // since only its parent is resolved.
    const fs::path resolvedRoot = fs::canonical(root, error);
    if (error)
        return false;
    const fs::path resolved = ResolveParentOnly(path);
    return !resolved.empty() && PathIsWithin(resolvedRoot, resolved, strictly);
}

fs::path SampleFiles::RelativeInside(const fs::path& root, const fs::path& path)
{
    if (root.empty() || path.empty())
        return {};
    std::error_code error;
    const fs::path resolvedRoot = fs::canonical(root, error);
    if (error)
        return {};
    // Accepts a path whose tail does not exist yet. Unlike IsInside, it follows a link in the last
    // element too, so a link leading out of root gives "".
    const fs::path resolved = fs::weakly_canonical(path, error);
    if (error || !PathIsWithin(resolvedRoot, resolved, true))
        return {};
    return resolved.lexically_relative(resolvedRoot);
}

bool SampleFiles::IsSingleElement(const std::string& name)
{
    // A NUL would end the name early once it reaches the system as a C string.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool SampleFiles::EntryExists(const fs::path& path)
{
    std::error_code error;
    // Looks at the entry without following it. An entry that cannot be examined counts as absent.
    const fs::file_status status = fs::symlink_status(path, error);
    return !error && status.type() != fs::file_type::not_found && status.type() != fs::file_type::none;
}

std::string SampleFiles::FreeName(const fs::path& folder, const std::string& name, bool isFile)
{
    if (!EntryExists(folder / name))
        return name;
    std::string stem = name;
    std::string extension;
    if (isFile)
    {
        const fs::path asPath(name);
        stem = asPath.stem().string();
        extension = asPath.extension().string();
    }
    // With "kick.wav" taken, the first try is "kick(1).wav"; a folder "v1.0" becomes "v1.0(1)", as
    // its dot starts no extension. The name is not reserved, so the caller must still cope with it
    // being taken.
    for (unsigned long n = 1;; ++n)
    {
        std::string candidate = stem;
        candidate += "(" + std::to_string(n) + ")" + extension;
        if (!EntryExists(folder / candidate))
            return candidate;
    }
}

bool SampleFiles::CopyRegularFile(const fs::path& source, const fs::path& destination, std::string& error)
{
    std::error_code code;
    // Follows links, so a link to a regular file is accepted and the contents of its target are
    // copied.
    const fs::file_status status = fs::status(source, code);
    if (code)
    {
        error = code.message();
        return false;
    }
    if (status.type() != fs::file_type::regular)
    {
        error = "not a regular file";
        return false;
    }
    // Saves a useless copy when the name is already taken; the hard link below makes the binding
    // check.
    if (EntryExists(destination))
    {
        error = std::make_error_code(std::errc::file_exists).message();
        return false;
    }
    const fs::path folder = destination.parent_path();
    // A short name of its own, the process's: the destination's name with a
    // mark added would pass the longest name a folder may hold, and another
    // instance may be importing into the same folder.
    const fs::path temporary =
        folder / FreeName(folder, ".import-" + std::to_string(::getpid()) + ".part", false);
    if (!fs::copy_file(source, temporary, fs::copy_options::none, code))
    {
        // The message is taken before the cleanup, because remove overwrites code.
        error = code.message();
        fs::remove(temporary, code);
        return false;
    }
    // A hard link refuses an existing name, where a rename would replace it.
    fs::create_hard_link(temporary, destination, code);
    // The cleanup has its own error code, so that code still holds the result of the link. After a
    // successful link, removing the temporary name leaves the data in place under destination.
    std::error_code ignored;
    fs::remove(temporary, ignored);
    if (code)
    {
        error = code.message();
        return false;
    }
    return true;
}

bool SampleFiles::RemoveBankFolder(const fs::path& family, const fs::path& bank)
{
    std::error_code resolveError;
    // IsInside accepts any depth, so the parent is compared as well: in family "/s/User",
    // "/s/User/Bank" passes and "/s/User/Bank/sub" is refused.
    const fs::path resolvedFamily = fs::canonical(family, resolveError);
    if (resolveError || !IsInside(family, bank, true) ||
        ResolveParentOnly(bank).parent_path() != resolvedFamily)
    {
        LogSampleError("Refused to remove a bank outside its family folder: ", bank);
        return false;
    }
    std::error_code error;
    const fs::file_status own = fs::symlink_status(bank, error);
    // is_directory follows the link while remove does not, so the folder it points to keeps its
    // contents. A link to a file ends in the refusal below.
    if (!error && own.type() == fs::file_type::symlink && fs::is_directory(bank, error))
    {
        if (fs::remove(bank, error))
            return true;
    }
    else if (!error && own.type() == fs::file_type::directory)
    {
        // remove_all reports failure as the largest uintmax_t value, otherwise the number of
        // entries deleted.
        if (fs::remove_all(bank, error) != static_cast<std::uintmax_t>(-1) && !error)
            return true;
    }
    else if (!error)
    {
        LogSampleError("Refused to remove a bank that is not a folder: ", bank);
        return false;
    }
    GetLogger().Log("sample", CLog::Error, "Cannot remove bank ", bank, ": ", error.message());
    return false;
}

bool SampleFiles::RemoveSampleFile(const fs::path& family, const fs::path& sample)
{
    // No direct parent is demanded here, unlike for banks: family may be a folder several levels
    // above the sample.
    if (!IsInside(family, sample, true))
    {
        LogSampleError("Refused to remove a sample outside the banks it may be removed from: ", sample);
        return false;
    }
    std::error_code error;
    const fs::file_status own = fs::symlink_status(sample, error);
    if (!error && own.type() != fs::file_type::regular && own.type() != fs::file_type::symlink)
    {
        LogSampleError("Refused to remove a sample that is not a file: ", sample);
        return false;
    }
    if (!error && fs::remove(sample, error))
        return true;
    // remove returns false without an error when the entry has already gone, hence the text of its
    // own.
    GetLogger().Log("sample", CLog::Error, "Cannot remove sample ", sample, ": ",
                    error ? error.message() : std::string("no such file"));
    return false;
}

std::string SampleFiles::LowerExtension(const fs::path& path)
{
    // Only the last element is searched, so a dot in a folder name does not count. The search
    // differs from path::extension for a name such as ".wav", which yields ".wav" here and not "".
    const std::string name = path.filename().string();
    const std::size_t dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    // The parameter is unsigned because tolower is undefined for negative char values.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

} // namespace Velkaro::JuceVelkaroLib
