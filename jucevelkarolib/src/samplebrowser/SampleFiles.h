#pragma once

#include <filesystem>
#include <string>

namespace Velkaro::JuceVelkaroLib
{

// The disk work of the sample browser, kept in one place so that every
// removal and import asks the same questions about where a path really
// lies. Every call uses the error_code overloads: a file-system failure is
// an answer ("outside", "refused"), never an exception. Failures are logged
// in category "sample" at level error, paths in the file-system library's
// quoted form. GUI message thread.
class SampleFiles
{
public:
    // True when path lies inside root once both are made canonical, compared
    // element by element ("/s/rootX" is not inside "/s/root"). With strictly,
    // path must lie below root, not be it. The last element of path itself is
    // not followed, so a link inside root is inside although it may point
    // elsewhere. Any failure to resolve either path answers false.
    static bool IsInside(const std::filesystem::path& root, const std::filesystem::path& path, bool strictly);

    // The rest of path below root when path, resolved, lies strictly inside
    // the resolved root ("" otherwise). Links on the way are followed.
    static std::filesystem::path RelativeInside(const std::filesystem::path& root,
                                                const std::filesystem::path& path);

    // One folder or file name: not empty, not "." or "..", no "/" and no NUL.
    static bool IsSingleElement(const std::string& name);

    // True when the file system reports any kind of entry at path (a
    // dangling link counts).
    static bool EntryExists(const std::filesystem::path& path);

    // name, or the first of name(1), name(2), ... that does not exist in
    // folder; for a file the number goes before the extension.
    static std::string FreeName(const std::filesystem::path& folder, const std::string& name, bool isFile);

    // Copies a regular file (a FIFO, device or folder is refused) to
    // destination through a temporary name beside it, then links the copy in
    // under its name, which fails when destination exists: an existing file
    // is never overwritten and a failed copy leaves no half-written file.
    // False with error set otherwise.
    static bool CopyRegularFile(const std::filesystem::path& source, const std::filesystem::path& destination,
                                std::string& error);

    // Deletes one bank folder strictly inside family: a real folder is removed
    // with its contents, a link to one only as the link. Anything else (a
    // file, a missing entry, family itself or a path outside it) is refused
    // with a log line. True when it was removed.
    static bool RemoveBankFolder(const std::filesystem::path& family, const std::filesystem::path& bank);

    // Deletes one sample file strictly inside family: a regular file or a
    // link (never the link's target). A folder, a missing entry or a path
    // outside family is refused with a log line.
    static bool RemoveSampleFile(const std::filesystem::path& family, const std::filesystem::path& sample);

    // The lower-cased extension with its dot ("" when the name has none).
    static std::string LowerExtension(const std::filesystem::path& path);
};

} // namespace Velkaro::JuceVelkaroLib
