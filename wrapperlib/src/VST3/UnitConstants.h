#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

// Constants shared by every part of the bundle, defined once here so the
// preset dialogs, the sound-design validator, the tutorials, the GUI
// animations and the console all read the same texts.
namespace Velkaro::WrapperLib
{

// Characters allowed in preset and project names typed by the user.
inline constexpr std::string_view AllowedPresetNameCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";

// Characters refused in the preset save and information text boxes.
inline constexpr std::string_view ForbiddenPresetTextCharacters = ",;:!?=<>#/\\\"";

// Messages of the preset validator by code; code 30 has none.
extern const std::unordered_map<int, std::string> ValidationMessages;

// Keys of a tutorial step, numbered 0..9 in this order.
inline constexpr std::array<std::string_view, 10> TutorialKeys = {
    "title", "header", "body", "header2", "body2", "header3", "body3", "tips", "image", "maintitle"};
extern const std::map<int, std::string> TutorialKeyByNumber;
extern const std::map<std::string, int> TutorialNumberByKey;

// Easing curves of the GUI animations, in their numbering order.
inline constexpr std::array<std::string_view, 31> EasingNames = {
    "Linear",           "InQuad",           "OutQuad",           "InOutQuad",           "InCubic",
    "OutCubic",         "InOutCubic",       "InQuart",           "OutQuart",            "InOutQuart",
    "InQuint",          "OutQuint",         "InOutQuint",        "SineEaseIn",          "SineEaseOut",
    "SineEaseInOut",    "CircularEaseIn",   "CircularEaseOut",   "CircularEaseInOut",   "ExponentialEaseIn",
    "ExponentialEaseOut", "ExponentialEaseInOut", "ElasticEaseIn", "ElasticEaseOut",     "ElasticEaseInOut",
    "BackEaseIn",       "BackEaseOut",      "BackEaseInOut",     "BounceEaseIn",        "BounceEaseOut",
    "BounceEaseInOut"};

// The tutorial editor's switch states.
extern const std::map<int, std::string> SwitchNameByNumber;
extern const std::map<std::string, int> SwitchNumberByName;

// Prefixes of the console's local endpoints, followed by the service name.
inline constexpr std::string_view IpcSocketPathPrefix = "/tmp/Velkaro.";
inline constexpr std::string_view IpcPipeNamePrefix = "\\\\.\\pipe\\Velkaro.";
inline constexpr std::string_view IpcXpcServicePrefix = "com.velkaro.tavorin.";

// Keys of the console's text messages.
inline constexpr std::string_view IpcMessageSourceKey = "source";
inline constexpr std::string_view IpcMessageTextKey = "message";

} // namespace Velkaro::WrapperLib
