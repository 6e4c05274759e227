/*
 * Decides whether a shipped GUI file or the user's edited copy of it is read. GuiFileToRead asks
 * InspectUserCopyOfGuiFile for the copy's state; that finds the path through UserCopyOfGuiFile,
 * parses the copy and compares its recorded version with ShippedGuiFileVersion. Any state but
 * Readable falls back to the shipped file. CreatePrivateFolders stands apart and makes the folders
 * a copy needs.
 */
#include "jucevelkarolib/src/declarativeui/GuiFileUserCopy.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Resources.h"
#include "basictools/UserDataRoot.h"
#include "basictools/xml/XmlTools.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

namespace fs = std::filesystem;

std::string ShippedGuiFileVersion(const std::string& shipped)
{
    std::ifstream in(shipped, std::ios::binary);
    if (!in.is_open())
        return {};
    // 64-bit FNV-1a over the bytes.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::istreambuf_iterator<char> at(in), end; at != end; ++at)
    {
        // Without the cast, a byte of 0x80 or more would be sign-extended where char is signed and
        // would flip the upper bits of the hash too.
        hash ^= static_cast<unsigned char>(*at);
        hash *= 0x100000001b3ull;
    }
    if (in.bad())
        return {};
    // Sixteen hex digits and the terminator; leading zeros are kept, so versions have a fixed
    // width and compare as text.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string UserCopyOfGuiFile(const std::string& shipped)
{
    // weakly_canonical would resolve a relative path against the current directory, so such a path
    // is refused first.
    if (shipped.empty() || shipped[0] != '/')
        return {};
    std::string folder = CSingleton<Resources>::GetInstance()->GetResourcesFolder();
    if (folder.empty())
        return {};
    std::error_code error;
    // Both paths are resolved through symbolic links and "..", since the comparison below looks
    // only at their text.
    const fs::path file = fs::weakly_canonical(shipped, error);
    if (error)
        return {};
    const fs::path resources = fs::weakly_canonical(folder, error);
    if (error)
        return {};
    // With resources at /res, /res/gui/main.xml gives gui/main.xml, while /other/main.xml gives
    // ../other/main.xml and is refused for its leading "..".
    const fs::path relative = file.lexically_relative(resources);
    if (relative.empty() || relative.is_absolute() || *relative.begin() == "..")
        return {};
    return GetUserCopyOfResource(relative.string());
}

GuiUserCopyState InspectUserCopyOfGuiFile(const std::string& shipped, std::string& copy)
{
    copy = UserCopyOfGuiFile(shipped);
    std::error_code error;
    if (copy.empty() || !fs::is_regular_file(copy, error))
        return GuiUserCopyState::None;
    // The loader receives document and text, and root is used after the try block, so all three
    // are declared outside it.
    auto document = std::make_unique<xml_tools::Document>();
    std::string text;
    const xml_tools::Node* root = nullptr;
    try
    {
        root = xml_tools::LoadRootNode(copy, document, text, true);
    }
    catch (const std::exception&)
    {
        return GuiUserCopyState::Broken;
    }
    if (root == nullptr)
        return GuiUserCopyState::Broken;
    const xml_tools::Attribute* version = root->first_attribute(kShippedVersionAttribute);
    const std::string shippedVersion = ShippedGuiFileVersion(shipped);
    // An unreadable shipped file has an empty version; testing for that keeps a copy with an empty
    // attribute from matching it. A copy without the attribute is stale as well.
    if (version == nullptr || shippedVersion.empty() || xml_tools::ValueOf(*version) != shippedVersion)
        return GuiUserCopyState::Stale;
    return GuiUserCopyState::Readable;
}

std::string GuiFileToRead(const std::string& shipped)
{
    std::string copy;
    switch (InspectUserCopyOfGuiFile(shipped, copy))
    {
    case GuiUserCopyState::None:
        return shipped;
    case GuiUserCopyState::Readable:
        GetLogger().Log("gui", CLog::Notice, "[XML] ", shipped, " is read from the user's copy ", copy);
        return copy;
    case GuiUserCopyState::Broken:
        GetLogger().Log("gui", CLog::Error, "[XML] The user's copy ", copy,
                        " does not read: the shipped file ", shipped, " is read instead");
        return shipped;
    case GuiUserCopyState::Stale:
        GetLogger().Log("gui", CLog::Warning, "[XML] The user's copy ", copy,
                        " was made from another version of the shipped file: ", shipped, " is read instead");
        return shipped;
    }
    // Each enumerator returns above; this covers a value outside the enumeration.
    return shipped;
}

bool CreatePrivateFolders(const std::string& path)
{
    fs::path partial;
    for (const fs::path& component : fs::path(path))
    {
        partial /= component;
        // The root needs no mkdir, and a trailing slash yields an empty last component. For /a/b
        // the calls are made for /a and then /a/b.
        if (component.empty() || component == "/")
            continue;
        // Trying first and accepting EEXIST leaves no gap in which another process could create
        // the folder between a check and the call. A folder that already exists keeps its
        // permissions.
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        std::error_code error;
        if (!fs::is_directory(partial, error))
        {
            // EEXIST is also reported for a plain file. is_directory reports through error, so
            // errno is set by hand for the caller.
            errno = ENOTDIR;
            return false;
        }
    }
    return true;
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
