#pragma once

#include <string_view>

// What a name typed into the editor may hold, shared by every box where a
// preset, bank, playlist, project or search name is typed. Both views end
// in a terminating zero, so data() may be handed on as a C string.
namespace Velkaro::WrapperLib
{

// Letters, digits, point, underscore, hyphen, space, the three bracket
// pairs, ampersand and apostrophe.
inline constexpr std::string_view AllowedPresetNameChars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";
// Added to the name characters by the boxes that take free text (comments).
inline constexpr std::string_view ExtraTextChars = ",;:!?=<>#/\\\"";

} // namespace Velkaro::WrapperLib
