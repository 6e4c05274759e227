#include "basictools/Paths.h"

#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "basictools/StringUtils.h"

namespace
{

constexpr std::size_t kHostPathBufferSize = 8192;

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

std::string GetEnv(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

bool HasEnv(const char* name)
{
    return std::getenv(name) != nullptr;
}

bool IsFolder(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string WithTrailingSlash(std::string path)
{
    if (path.empty() || path.back() != '/')
        path += "/";
    return path;
}

// The test root that stands for both the home folder and "/", without its
// trailing separators; empty when TAVORIN_ROOT is unset or empty.
std::string GetTestRoot()
{
    const std::string root = GetEnv("TAVORIN_ROOT");
    if (root.empty())
        return std::string();
    const std::string trimmed = RemoveTrailingSeparators(root);
    return trimmed.empty() ? std::string("/") : trimmed;
}

// The home folder as "~" stands for it: HOME, or the test root. Empty when
// neither is set, in which case the "~" of a folder stays.
bool GetHome(std::string& home)
{
    const std::string root = GetTestRoot();
    if (!root.empty())
    {
        home = root;
        return true;
    }
    if (!HasEnv("HOME"))
        return false;
    home = GetEnv("HOME");
    return true;
}

// folder with its leading "~" replaced by the home folder; unchanged when it
// does not begin with "~" or there is no home folder.
std::string ExpandHome(const std::string& folder)
{
    std::string home;
    if (folder.empty() || folder[0] != '~' || !GetHome(home))
        return folder;
    return home + folder.substr(1);
}

// An XDG base folder: the variable when it holds an absolute path (the XDG
// rule: relative values are ignored), else the default below the home folder.
// Under the test root the variables are ignored.
std::string GetXdgFolder(const char* variable, const char* defaultBelowHome)
{
    if (GetTestRoot().empty())
    {
        const std::string value = GetEnv(variable);
        if (!value.empty() && value[0] == '/')
            return WithTrailingSlash(value);
    }
    return WithTrailingSlash(ExpandHome(std::string("~/") + defaultBelowHome));
}

} // namespace

std::string GetDyLibFullPath()
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&GetDyLibFullPath), &info) == 0 || info.dli_fname == nullptr)
    {
        std::fputs("dladdr failed\n", stderr);
        return std::string();
    }
    return ResolveModulePath(info.dli_fname);
}

std::string ResolveModulePath(const std::string& loaderName)
{
    // The loader names the image by the path it was opened with; a host that
    // loads a link to the binary (a VST2 folder linking into the bundle)
    // would otherwise find the bundle's resources beside the link.
    std::string path = loaderName;
    char resolved[PATH_MAX];
    if (::realpath(loaderName.c_str(), resolved) != nullptr)
        path = resolved;
    return ReplaceAll(path, "/./", "/");
}

std::string GetHostFullPath()
{
    std::vector<char> buffer(kHostPathBufferSize);
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size())
    {
        std::fputs("GetHostFullPath failed\n", stderr);
        return std::string();
    }
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

std::string GetPathSeparator()
{
    return "/";
}

std::string GetLibraryFileName(const std::string& name)
{
    return "lib" + name + ".so";
}

std::string StripLibPrefix(const std::string& name)
{
    if (name.compare(0, 3, "lib") == 0)
        return name.substr(3);
    return name;
}

std::string RemoveTrailingSeparators(const std::string& path)
{
    std::size_t end = path.size();
    while (end > 0 && IsSeparator(path[end - 1]))
        --end;
    return path.substr(0, end);
}

std::string GetParentFolder(const std::string& path)
{
    const std::string trimmed = RemoveTrailingSeparators(path);
    const std::size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return trimmed.substr(0, slash);
}

std::string GetFileName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return path;
    return path.substr(slash + 1);
}

std::string RemoveFileExtension(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    const std::size_t slash = name.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return name;
    return name.substr(0, dot);
}

std::string GetFileExtension(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    const std::size_t slash = name.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    return name.substr(dot);
}

bool GetSpecialFolder(unsigned kind, std::string& out)
{
    if (kind > static_cast<unsigned>(SpecialFolder::Documents))
        return false;

    std::string home;
    switch (static_cast<SpecialFolder>(kind))
    {
    case SpecialFolder::ProgramData:
        out = GetXdgFolder("XDG_DATA_HOME", ".local/share");
        break;
    case SpecialFolder::Reserved1:
    case SpecialFolder::Reserved2:
        out.clear();
        break;
    case SpecialFolder::Desktop:
        // Many Linux homes have no Desktop folder: files meant for the
        // user's eyes then land in the home folder itself.
        if (GetHome(home) && !IsFolder(home + "/Desktop"))
            out = WithTrailingSlash(home);
        else
            out = ExpandHome("~/Desktop/");
        break;
    case SpecialFolder::Downloads:
        out = ExpandHome("~/Downloads/");
        break;
    case SpecialFolder::Home:
        out = ExpandHome("~/");
        break;
    case SpecialFolder::Root:
        out = GetTestRoot().empty() ? std::string("/") : WithTrailingSlash(GetTestRoot());
        break;
    case SpecialFolder::Documents:
        out = ExpandHome("~/Documents/");
        break;
    }
    return true;
}

bool GetSpecialFolder(SpecialFolder kind, std::string& out)
{
    return GetSpecialFolder(static_cast<unsigned>(kind), out);
}

std::string GetUserConfigFolder()
{
    return GetXdgFolder("XDG_CONFIG_HOME", ".config") + "Velkaro/";
}

std::string GetTempFolder()
{
    const std::string root = GetTestRoot();
    if (root.empty())
        return "/tmp/";
    return WithTrailingSlash(root) + "tmp/";
}

bool PathIsWithin(const std::filesystem::path& root, const std::filesystem::path& path, bool strictly)
{
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p)
    {
        if (r->empty() && std::next(r) == root.end())
            break;
        if (p == path.end() || *p != *r)
            return false;
    }
    return !strictly || p != path.end();
}
