#pragma once

#include <cstdint>
#include <ctime>
#include <istream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace Velkaro
{

// The fields of one central-directory header, in the order the header holds
// them. Names, extra fields and comments are byte strings.
struct ZipDirEntry
{
    uint16_t mVersionMadeBy = 0;
    uint16_t mVersionNeeded = 0;
    uint16_t mFlags = 0;
    uint16_t mMethod = 0; // 0 = stored, the only method this container reads or writes
    uint16_t mTime = 0;   // MS-DOS time: hour * 2048 + minute * 32 + second / 2
    uint16_t mDate = 0;   // MS-DOS date: (year - 1980) * 512 + month * 32 + day
    uint32_t mCrc32 = 0;
    uint32_t mCompressedSize = 0;   // bytes
    uint32_t mUncompressedSize = 0; // bytes
    uint16_t mDiskNumberStart = 0;
    uint16_t mInternalAttributes = 0;
    uint32_t mExternalAttributes = 0;
    uint32_t mLocalHeaderOffset = 0; // bytes from the start of the archive
    std::string mName;               // also the entry's key in the data map
    std::string mExtraField;
    std::string mComment;
};

// The MS-DOS time and date of a local calendar time, as the ZIP headers hold
// them: time = hour * 2048 + minute * 32 + second / 2, date = (year - 1980) *
// 512 + month * 32 + day, the month counted 1 to 12. Years outside 1980..2107,
// which the date's seven year bits cannot hold, count as the nearer end.
void ToDosTimeAndDate(const std::tm& local, uint16_t& time, uint16_t& date);

// A name that an importer may join to its target folder without leaving it:
// not empty, no NUL (which would cut the path short), not absolute (slash,
// backslash or drive letter first) and no ".." component. Shared by every
// reader of archives in this library.
bool IsSafeEntryName(const std::string& name);

// A set of named files kept in memory and written to, or read from, a ZIP
// archive whose entries are all stored (never compressed): one disk, no ZIP64,
// no encryption, no data descriptors, no archive comment.
//
// Use: AddFile any number of times then Write; or one Read, then walk mData.
// One thread at a time; no locks.
class ZipFile
{
public:
    ZipFile();
    ~ZipFile();

    // Adds the whole content of the stream (from its beginning to its end,
    // read through its buffer, so the stream's state flags are left alone)
    // under the name. Returns false, with a warning under "common", when the
    // name is already present or the entry cannot be stored in the format.
    bool AddFile(const std::string& name, std::istream& content);

    // Writes the archive from position 0 of the output stream. The container
    // is checked before the first byte is written, so an inconsistent one
    // leaves the stream untouched; throws CException when it is inconsistent
    // or when the stream fails while the archive is written.
    std::ostream& Write(std::ostream& output) const;

    // Writes the archive to the file at path (absolute) through a temporary
    // file beside it that is checked and renamed over the target, so a failed
    // write leaves the old file as it was. Logs and returns false on failure.
    bool WriteFile(const std::string& path) const;

    // Reads an archive through the stream's buffer and adds its entries. A
    // stream that does not begin with a local header adds nothing (warning,
    // no exception). A malformed or hostile archive throws CException and
    // leaves the container as it was before the call.
    ZipFile& Read(std::istream& input);

    // Entry name -> content, ordered byte-wise; the way the content of a read
    // archive reaches its callers.
    std::map<std::string, std::string> mData;

    // Directory records in archive order (AddFile order or the order of the
    // central directory read); each names its content in mData.
    std::vector<ZipDirEntry> mDirEntries;
};

} // namespace Velkaro
