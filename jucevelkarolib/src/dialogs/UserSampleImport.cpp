#include "jucevelkarolib/src/dialogs/UserSampleImport.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "basictools/AtomicFile.h"
#include "basictools/Paths.h"
#include "basictools/UserDataRoot.h"

namespace Velkaro::JuceVelkaroLib
{

namespace fs = std::filesystem;

namespace
{

UserSampleImport::Result Refuse(const std::string& why)
{
    return {false, {}, why};
}

bool CreatePrivateFolder(const fs::path& folder, std::string& error)
{
    std::error_code code;
    if (fs::is_directory(folder, code))
        return true;
    if (!fs::create_directory(folder, code) && !fs::is_directory(folder))
    {
        error = "cannot create folder " + folder.string() + ": " + code.message();
        return false;
    }
    ::chmod(folder.c_str(), 0700);
    return true;
}

// The folder and those above it that are missing, each private to the user:
// a fresh home has no samples folder, nor the data folders above it.
bool CreatePrivateFolders(const fs::path& folder, std::string& error)
{
    fs::path partial;
    for (const fs::path& part : folder)
    {
        partial /= part;
        if (part == "/" || part.empty())
            continue;
        if (!CreatePrivateFolder(partial, error))
            return false;
    }
    return true;
}

} // namespace

std::string UserSampleImport::GetUserSamplesFolder()
{
    // The user's samples root, never a folder beside the resources: that one
    // is inside the installed bundle.
    return RemoveTrailingSeparators(GetUserSamplesRoot());
}

UserSampleImport::Result UserSampleImport::ResolveFolder(const std::string& samplesRoot,
                                                         const std::string& expectedPath)
{
    if (samplesRoot.empty() || samplesRoot.front() != '/')
        return Refuse("the user-samples folder is not known");
    if (expectedPath.empty())
        return Refuse("the sample has no path");
    if (expectedPath.find('\0') != std::string::npos)
        return Refuse("the sample path holds a NUL byte");

    const fs::path root = fs::path(samplesRoot).lexically_normal();
    const fs::path expected(expectedPath);
    // The folder part as written; every component is checked before the
    // path is normalised, so "a/../../x" cannot hide a climb.
    fs::path relative;
    if (expected.is_absolute())
    {
        const fs::path normal = expected.lexically_normal();
        if (!PathIsWithin(root, normal, false))
            return Refuse("the sample path " + expectedPath + " lies outside the user-samples folder " +
                          root.string());
        relative = normal.lexically_relative(root);
    }
    else
    {
        relative = expected;
    }
    for (const auto& part : relative)
        if (part == "..")
            return Refuse("the sample path " + expectedPath + " climbs out of the user-samples folder");
    relative = relative.parent_path();

    std::string error;
    if (!CreatePrivateFolders(root, error))
        return Refuse(error);
    std::error_code code;
    const fs::path realRoot = fs::canonical(root, code);
    if (code)
        return Refuse("the user-samples folder cannot be read: " + code.message());

    // Walk down one component at a time: an existing component must still
    // resolve inside the root (a symbolic link may not lead out), a missing
    // one is created as a private folder.
    fs::path folder = realRoot;
    for (const auto& part : relative)
    {
        if (part.empty() || part == ".")
            continue;
        fs::path next = folder / part;
        if (fs::is_symlink(fs::symlink_status(next, code)) || fs::exists(next, code))
        {
            const fs::path real = fs::canonical(next, code);
            if (code || !PathIsWithin(realRoot, real, false))
                return Refuse("the sample path " + expectedPath + " leads out of the user-samples folder");
            if (!fs::is_directory(real))
                return Refuse("the sample folder " + next.string() + " is not a folder");
            next = real;
        }
        else if (!CreatePrivateFolder(next, error))
        {
            return Refuse(error);
        }
        folder = next;
    }
    return {true, folder.string(), {}};
}

UserSampleImport::Result UserSampleImport::CopyInto(const std::string& folder, const std::string& chosenFile)
{
    const fs::path source(chosenFile);
    const std::string name = source.filename().string();
    if (name.empty() || name == "." || name == "..")
        return Refuse("the chosen file has no name");
    std::ifstream in(source, std::ios::binary);
    if (!in)
        return Refuse("the chosen file " + chosenFile + " cannot be read");
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return Refuse("the chosen file " + chosenFile + " cannot be read");
    const std::string target = (fs::path(folder) / name).string();
    // The rename replaces the target entry itself: a symbolic link placed
    // there is replaced, never written through.
    const std::string failure = ReplaceFileContents(target, bytes);
    if (!failure.empty())
        return Refuse("the copy into " + target + " failed: " + failure);
    return {true, target, {}};
}

} // namespace Velkaro::JuceVelkaroLib
