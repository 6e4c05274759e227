#pragma once

// The one check of every name a user types for a preset, a bank, a playlist
// or a project, and the message that words its result. The save dialog, the
// playlists and the projects include it as it is.

#include "wrapperlib/interfaces/NameCharacters.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace Velkaro::JuceVelkaroLib
{

// The characters a typed preset name, designer, pack or characteristic may
// hold, and the further ones a comment and a subtype may hold.
inline constexpr const char* kPresetNameCharacters = WrapperLib::AllowedPresetNameChars.data();
inline constexpr const char* kPresetTextExtraCharacters = WrapperLib::ExtraTextChars.data();

// Result codes. AlreadyExists is set only by callers that looked for the name
// among existing items; the check itself gives NotAllowed only for names no
// file system here can hold.
enum class NameValidity : int32_t
{
    Valid = 0,
    Empty = 1,
    StartsOrEndsWithSpace = 2,
    StartsOrEndsWithDot = 3,
    Reserved = 4,
    AlreadyExists = 5,
    NotAllowed = 6,
};

// The longest name a file system here can hold as one path component.
inline constexpr size_t kMaxItemNameBytes = 255;

namespace detail
{
inline constexpr std::array<std::string_view, 22> kReservedNames = {
    "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
    "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};

inline char ToUpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
} // namespace detail

// Names become file and folder names: a separator or a NUL would name
// another place, so they are refused, as are names too long for one path
// component. Any other byte, a tab or another control character included,
// is accepted.
inline NameValidity ValidateItemName(std::string_view name)
{
    if (name.empty())
        return NameValidity::Empty;
    std::string upper(name);
    for (char& c : upper)
        c = detail::ToUpperAscii(c);
    for (std::string_view reserved : detail::kReservedNames)
        if (upper == reserved)
            return NameValidity::Reserved;
    if (name.front() == ' ' || name.back() == ' ')
        return NameValidity::StartsOrEndsWithSpace;
    if (name.front() == '.' || name.back() == '.')
        return NameValidity::StartsOrEndsWithDot;
    if (name.size() > kMaxItemNameBytes)
        return NameValidity::NotAllowed;
    for (char c : name)
    {
        if (c == '/' || c == '\\' || c == '\0')
            return NameValidity::NotAllowed;
    }
    return NameValidity::Valid;
}

// The message for a failed check; any code above AlreadyExists, or below
// Valid (compared unsigned), reads as not allowed; "kind" is "preset", "bank", "playlist" or
// "project". Empty for Valid.
inline std::string GetItemNameError(std::string_view kind, NameValidity code)
{
    const std::string start = "This " + std::string(kind);
    switch (static_cast<uint32_t>(code))
    {
    case static_cast<uint32_t>(NameValidity::Valid):
        return {};
    case static_cast<uint32_t>(NameValidity::Empty):
        return start + " name cannot be empty.";
    case static_cast<uint32_t>(NameValidity::StartsOrEndsWithSpace):
        return start + " name cannot start or end with a " + "space.";
    case static_cast<uint32_t>(NameValidity::StartsOrEndsWithDot):
        return start + " name cannot start or end with a " + "dot.";
    case static_cast<uint32_t>(NameValidity::Reserved):
        return start + " name cannot be used because it's reserved by the system.";
    case static_cast<uint32_t>(NameValidity::AlreadyExists):
        return start + " already exists.";
    default:
        return start + " name is not allowed.";
    }
}

} // namespace Velkaro::JuceVelkaroLib
