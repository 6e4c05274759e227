#pragma once

#include <string_view>

// Constants of the console's local endpoints. The vocabulary shared by the
// preset dialogs, the validator, the tutorials and the GUI animations (name
// characters, validation messages, tutorial keys, easing curves, switch
// names) lives once, in wrapperlib/src/params/FrameworkConstants.h.
namespace Velkaro::WrapperLib
{

// Prefixes of the console's local endpoints, followed by the service name.
inline constexpr std::string_view IpcSocketPathPrefix = "/tmp/Velkaro.";
inline constexpr std::string_view IpcPipeNamePrefix = "\\\\.\\pipe\\Velkaro.";
inline constexpr std::string_view IpcXpcServicePrefix = "com.velkaro.tavorin.";

// Keys of the console's text messages.
inline constexpr std::string_view IpcMessageSourceKey = "source";
inline constexpr std::string_view IpcMessageTextKey = "message";

} // namespace Velkaro::WrapperLib
