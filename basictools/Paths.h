#pragma once

#include <filesystem>
#include <string>

// Where this module's own binary and the host program lie, path cutting and
// composing, and the user's special folders. Paths are UTF-8 byte strings with
// "/" as separator; only the functions that say so also treat "\" as one.
// Everything here keeps no state and may be called from any thread.

// Folder kinds known to GetSpecialFolder.
enum class SpecialFolder : unsigned
{
    ProgramData = 0, // the program-data root; the maker's data lie in its "Velkaro" sub-folder
    Reserved1 = 1,   // empty on this platform
    Reserved2 = 2,   // empty on this platform
    Desktop = 3,
    Downloads = 4,
    Home = 5,
    Root = 6,
    Documents = 7,
};

// Absolute path of the binary that contains this code (the plug-in binary or
// the engine library, the test program for a static build), with symbolic
// links resolved: a binary loaded through a link names the file it links to.
// The loader's name unchanged when it cannot be resolved; empty, with
// "dladdr failed" on standard error, when the loader cannot name it.
std::string GetDyLibFullPath();

// A module file name as the dynamic loader reports it, made absolute with
// symbolic links resolved (unchanged when it cannot be resolved), then with
// every "/./" replaced by "/": as the replacement goes on behind the text it
// inserted, a run of them loses only every second one.
std::string ResolveModulePath(const std::string& loaderName);

// Path of the process's main executable as the system reports it. Empty, with
// "GetHostFullPath failed" on standard error, when it cannot be read.
std::string GetHostFullPath();

std::string GetPathSeparator();

// "lib" + name + ".so".
std::string GetLibraryFileName(const std::string& name);

// name without a leading "lib"; any other name unchanged.
std::string StripLibPrefix(const std::string& name);

// path without its trailing run of "/" and "\" characters.
std::string RemoveTrailingSeparators(const std::string& path);

// The folder holding path: trailing "/" and "\" dropped, then cut before the
// last "/" (only "/" counts there); empty when no "/" remains.
std::string GetParentFolder(const std::string& path);

// Text after the last "/", or the whole path when it holds none.
std::string GetFileName(const std::string& path);

// Text before the last "." when that dot lies in the last path component.
std::string RemoveFileExtension(const std::string& name);

// From the last "." (included) to the end when that dot lies in the last path
// component; otherwise empty.
std::string GetFileExtension(const std::string& name);

// Fills out with the folder of the kind, ending with "/" (kinds 1 and 2 give
// an empty text) and returns true; a kind above 7 returns false and leaves out
// unchanged. Linux locations: ProgramData is $XDG_DATA_HOME (default
// ~/.local/share), Desktop falls back to the home folder when ~/Desktop does
// not exist. A leading "~" stays when HOME is not set. With TAVORIN_ROOT set,
// every folder is re-rooted under it (it stands for the home folder and for
// "/"), and the XDG variables are ignored.
bool GetSpecialFolder(unsigned kind, std::string& out);
bool GetSpecialFolder(SpecialFolder kind, std::string& out);

// The user's preferences folder of the maker, ending with "/":
// $XDG_CONFIG_HOME/Velkaro/ (default ~/.config/Velkaro/), re-rooted under
// TAVORIN_ROOT when set.
std::string GetUserConfigFolder();

// The folder for temporary files, ending with "/": "/tmp/", or
// TAVORIN_ROOT + "/tmp/" when set.
std::string GetTempFolder();

// True when path is root or lies below it, comparing whole elements ("/s/rootX"
// is not below "/s/root"); with strictly, path must lie below root. Both must
// already be in the same normal form (canonical, or lexically normal): nothing
// is resolved here. A trailing separator of root does not count.
bool PathIsWithin(const std::filesystem::path& root, const std::filesystem::path& path, bool strictly);
