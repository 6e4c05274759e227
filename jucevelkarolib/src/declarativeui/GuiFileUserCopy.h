#pragma once

#include <string>

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

// A developer's edits of a shipped GUI file (the positions the debug
// toolbar saves) go into the user's copy of that file below the per-user
// root, at its place relative to the resources folder; the installed bundle
// is never written. The copy's "rootnode" carries, in kShippedVersionAttribute,
// the version of the shipped file it was made from: GUI files have no version
// number of their own, so the version is a digest of the shipped bytes. The
// builder reads the copy only while it parses and that version is the
// shipped file's: an updated product reads its own GUI.
// GUI message thread only.
inline constexpr const char* kShippedVersionAttribute = "shipped-version";

// The version of a shipped GUI file; empty when it cannot be read.
std::string ShippedGuiFileVersion(const std::string& shipped);

// Where the user's copy of shipped lives; empty when shipped is not an
// absolute path inside the resources folder or the per-user root is unknown.
std::string UserCopyOfGuiFile(const std::string& shipped);

enum class GuiUserCopyState
{
    None,     // no copy (or no place for one)
    Readable, // parses, holds "rootnode" and was made from this shipped file
    Broken,   // does not parse or has no "rootnode"
    Stale     // made from another version of the shipped file
};

// The state of the user's copy of shipped; copy receives its path (empty
// for None without a place for a copy).
GuiUserCopyState InspectUserCopyOfGuiFile(const std::string& shipped, std::string& copy);

// The file a look-up of shipped reads: its user copy while that is
// readable, else shipped itself (a broken or stale copy is logged).
std::string GuiFileToRead(const std::string& shipped);

// Every missing folder of path, private to the user (0700) as the folders
// of the per-user root are (the copies of the GUI files, the developer's
// copy of the contents file); false, with errno set, when one cannot be made
// or is not a folder.
bool CreatePrivateFolders(const std::string& path);

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
