#pragma once

#include <string>

namespace Velkaro
{

// Replaces the file at path with contents so that path always holds either its
// old or its complete new contents: the new bytes go to a temporary file in the
// same folder, which is written fully, synced and closed without error before
// it is renamed over path. A symbolic link is written through to its target; an
// existing file keeps its permissions, a new one is private to the user (0600).
// Relative paths are refused. Returns an empty text on success, otherwise the reason of the failure, and
// then leaves the old file untouched and no temporary file behind.
std::string ReplaceFileContents(const std::string& path, const std::string& contents);

} // namespace Velkaro
