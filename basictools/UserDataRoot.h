#pragma once

#include <string>

#include "basictools/Paths.h"

// The program-data folder followed by `relative`; empty while the
// program-data folder is unknown.
inline std::string GetProgramDataFolderWith(const char* relative)
{
    std::string data;
    if (!GetSpecialFolder(SpecialFolder::ProgramData, data) || data.empty())
        return {};
    if (data.back() != '/')
        data += '/';
    return data + relative;
}

// The product's per-user root, ending with "/": the program-data folder's
// "Velkaro/Tavorin/" ($XDG_DATA_HOME/Velkaro/Tavorin/, default
// ~/.local/share/Velkaro/Tavorin/, re-rooted under TAVORIN_ROOT when set),
// read anew at each call; empty while the program-data folder is unknown.
// Whatever the product writes that belongs in or beside its resources goes
// here: the installed bundle is shared by every user and never written.
inline std::string GetUserDataRoot()
{
    return GetProgramDataFolderWith("Velkaro/Tavorin/");
}

// The per-user copy of a file of the resources folder, by its path relative
// to that folder: the per-user root followed by it. Writers put their edits
// of a shipped file there (a developer's display names in the contents file,
// say), and its reader looks there before the bundle. Empty while the
// program-data folder is unknown.
inline std::string GetUserCopyOfResource(const std::string& relativePath)
{
    const std::string root = GetUserDataRoot();
    return root.empty() ? std::string() : root + relativePath;
}

// The user's own samples, ending with "/": the program-data folder's
// "Velkaro/Samples/Tavorin/", one of the roots a host state names samples
// relative to. Empty while the program-data folder is unknown.
inline std::string GetUserSamplesRoot()
{
    return GetProgramDataFolderWith("Velkaro/Samples/Tavorin/");
}
