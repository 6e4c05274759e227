#pragma once

#include <cstdlib>

namespace Velkaro::Platform
{

// Whether the process has an X display to show windows on: DISPLAY names
// one. Without it the toolkit would connect to ":0.0" on its own, someone
// else's display, which a host rendering headless then depends on; so
// nothing may create the toolkit's desktop (or anything else that opens its
// connection) while this is false, and the editor refuses to open, saying
// why (kNoXDisplayReason). Read anew at each call; any thread.
inline bool HasXDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && display[0] != '\0';
}

inline constexpr const char* kNoXDisplayReason =
    "no X display (DISPLAY is not set): the editor cannot open, and no display connection is made";

} // namespace Velkaro::Platform
