#pragma once

#include <string>

#include "wrapperlib/src/params/HostKind.h"

namespace Velkaro::WrapperLib
{

// Tells which program hosts the plug-in from the running executable's path.
// The path is fixed for the process, so the running process's kind is found
// once and then answered from memory: the contents read asks for every
// parameter it reads. Any thread; DetectFromPath allocates.
class HostApplicationDetector
{
public:
    // The kind of the running process (GetHostFullPath; Unknown when the path
    // cannot be read), found on the first call.
    static HostKind Detect();

    // The kind for an executable path. bundleName replaces path and file
    // name when the process is the system's Audio Unit hosting service,
    // whose own path says nothing about the real host.
    static HostKind DetectFromPath(const std::string& path, const std::string& bundleName = std::string());

    // The text describing the host in usage statistics: the kind's display
    // name, or for Unknown the executable's file name, so an unknown host is
    // still told by its program name.
    static std::string GetHostDescription(HostKind kind);
    static std::string GetHostDescription(HostKind kind, const std::string& path);
};

} // namespace Velkaro::WrapperLib
