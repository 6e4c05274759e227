#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace Velkaro::TestHost
{
// The file an output option names, relative to the working folder. Throws
// CHostError when its folder is missing or the path is a folder itself (an
// empty folder would otherwise be replaced silently by the rename).
juce::File ResolveOutputFile(const std::string& path);

// Writes through a temporary file beside the target and renames it into place,
// so a failed write never leaves a truncated file behind.
void WriteFileAtomically(const std::string& path, const void* data, size_t size);
} // namespace Velkaro::TestHost
