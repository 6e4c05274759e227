/*
 * Writes zip archives through Poco into a temporary file that replaces the target only on success,
 * and extracts archives into a new folder after checking them. Writing runs Create, then AddFile
 * or AddDirectory, then Commit; the open stream, the compressor, the names used so far and the
 * temporary path are shared between those calls, and a failure in an addition or in Commit
 * discards them all through Fail and Abandon. Reading keeps no state: Extract checks the end
 * record, the local headers and the directory, and only then creates the folder and inflates files
 * in parallel.
 */
#include "ziptool/src/DeflatedArchive.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include <Poco/DateTime.h>
#include <Poco/Exception.h>
#include <Poco/Path.h>
#include <Poco/Zip/Compress.h>
#include <Poco/Zip/Keep.h>
#include <Poco/Zip/SkipCallback.h>
#include <Poco/Zip/ZipArchive.h>
#include <Poco/Zip/ZipFileInfo.h>
#include <Poco/Zip/ZipLocalFileHeader.h>
#include <Poco/Zip/ZipStream.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "basictools/Log.h"
#include "basictools/ParallelFor.h"
#include "ziptool/src/ZipFile.h"

namespace Velkaro
{

namespace
{

namespace fs = std::filesystem;

constexpr const char* kLogCategory = "common";

// Past this many bytes the 32-bit size and offset fields may overflow; the
// margin leaves room for headers and the central directory.
constexpr uint64_t kZip64Threshold = 0xFFFFFFFFull - (uint64_t(64) << 20);
// The end record holds a 16-bit entry count.
constexpr uint64_t kMaxEntriesWithoutZip64 = 0xFFFF;

// The end record is 22 bytes and may be followed by a comment of up to 65535.
constexpr std::size_t kEndRecordSearch = 22 + 0xFFFF;
constexpr char kEndRecordBytes[] = {'P', 'K', 5, 6};

// Where a central-directory header keeps the external attributes.
constexpr std::size_t kCentralHeaderBytes = 46;
// Four bytes, 38 to 41, which is why a header of at least 46 bytes is enough to read them.
constexpr std::size_t kExternalAttributesAt = 38;

constexpr std::size_t kCopyChunk = 64 * 1024;
// Entries an extraction inflates at once.
constexpr std::size_t kParallelInflates = 8;
// A folder's small files are deflated on up to kParallelDeflates threads,
// a window of files at a time (a few per thread, so that the window's
// slowest file holds up little; at most kDeflatedWindowBytes of them),
// each held deflated in memory until its turn. Larger files are deflated
// straight into the archive, as is every file of an archive with ZIP64
// records.
constexpr std::size_t kParallelDeflates = 16;
// With 16 threads a window is written once it holds 64 set-aside files.
constexpr std::size_t kDeflatesPerThread = 4;
// Largest single file that is held in memory, 4 MiB; eight such files fill the 32 MiB window
// exactly. Both limits count source bytes, not deflated ones.
constexpr uint64_t kDeflatedAsideBytes = uint64_t(4) << 20;
constexpr uint64_t kDeflatedWindowBytes = uint64_t(32) << 20;

// File types in the upper half of the external attributes (Unix st_mode).
constexpr uint32_t kModeTypeMask = 0170000;
// Compared after the attributes are shifted right by 16 and masked with kModeTypeMask.
constexpr uint32_t kModeRegular = 0100000;
constexpr uint32_t kModeDirectory = 0040000;

// Raised while reading, turned into a log line and false at the boundary.
class ArchiveRefused : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The earliest date a zip time field can express. Entries written with mFixedTime all carry it, so
// their times do not depend on the clock or on the source files.
Poco::DateTime DosEpoch()
{
    return Poco::DateTime(1980, 1, 1, 0, 0, 0);
}

// Zip times are local wall-clock times; Poco writes the fields as given.
Poco::DateTime LocalDateTime(std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    // The zip date field holds the year in seven bits counted from 1980, hence 2107 as the last
    // one. Only the year is clamped: 3 June 1975 becomes 3 June 1980.
    const int year = std::clamp(local.tm_year + 1900, 1980, 2107);
    // tm_mon counts from 0 and Poco's months from 1. A leap second arrives as 60, which DateTime
    // would not accept here, so it is held at 59.
    return Poco::DateTime(year, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          std::min(local.tm_sec, 59));
}

// Entry names as the format wants them: relative, '/' separated, and safe
// for any reader to join to a folder.
// Poco's levels map onto zlib's: maximum is 9, normal zlib's default 6,
// fast 1.
Poco::Zip::ZipCommon::CompressionLevel DeflateLevel(const DeflatedArchiveWriteOptions& options)
{
    // There is no default label: Maximum, and any value outside the enumeration, leaves the switch
    // and gets the maximum level.
    switch (options.mLevel)
    {
    case DeflatedArchiveWriteOptions::Level::Default:
        return Poco::Zip::ZipCommon::CL_NORMAL;
    case DeflatedArchiveWriteOptions::Level::Fastest:
        return Poco::Zip::ZipCommon::CL_FAST;
    case DeflatedArchiveWriteOptions::Level::Maximum:
        break;
    }
    return Poco::Zip::ZipCommon::CL_MAXIMUM;
}

// Used for both writing and reading. A backslash is refused on top of the IsSafeEntryName test
// because some systems take it as a folder separator: "a\b" is one name here and a path there.
bool IsStorableName(const std::string& name)
{
    return IsSafeEntryName(name) && name.find('\\') == std::string::npos;
}

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// Counts and names the local headers while Poco's parser walks them, so a
// repeated name or an archive with too many entries stops the walk at once.
class CountingCallback : public Poco::Zip::SkipCallback
{
public:
    explicit CountingCallback(uint64_t maxEntries) : mMaxEntries(maxEntries) {}

    // Called by the parser for each local header. Throwing from here ends the parse, so the limit
    // also bounds the memory taken by mNames.
    bool handleZipEntry(std::istream& zipStream, const Poco::Zip::ZipLocalFileHeader& header) override
    {
        // The count is raised before the test: with a limit of 3, three entries pass and the
        // fourth throws.
        if (++mCount > mMaxEntries)
            throw ArchiveRefused("more than " + std::to_string(mMaxEntries) + " entries");
        if (!mNames.insert(header.getFileName()).second)
            throw ArchiveRefused("the name " + Quoted(header.getFileName()) + " appears twice");
        // The base class moves the stream past the entry's data, so nothing is inflated during the
        // walk.
        return SkipCallback::handleZipEntry(zipStream, header);
    }

    // Number of local headers seen, which CheckDirectory compares with the number of directory
    // entries.
    uint64_t Count() const { return mCount; }

private:
    uint64_t mMaxEntries;
    uint64_t mCount = 0;
    std::set<std::string> mNames;
};

// A file cut before its end record, or something else entirely, is refused
// before Poco's parser, which reads what it finds, gets to it.
void CheckEndRecord(std::istream& input)
{
    input.seekg(0, std::ios::end);
    // tellg gives -1 on a failed stream; this becomes size 0, and the stream test below then
    // refuses the file.
    const auto size = static_cast<std::size_t>(std::max<std::streamoff>(input.tellg(), 0));
    // At most 65557 bytes are read. A file of 100 bytes is read whole, from offset 0.
    const std::size_t tail = std::min(size, kEndRecordSearch);
    std::string bytes(tail, '\0');
    input.seekg(static_cast<std::streamoff>(size - tail));
    input.read(bytes.data(), static_cast<std::streamsize>(tail));
    // The length 4 is given explicitly because kEndRecordBytes has no terminating zero. An empty
    // file leaves an empty string, in which the mark is not found.
    if (!input || bytes.rfind(std::string(kEndRecordBytes, 4)) == std::string::npos)
        throw ArchiveRefused("no end record, the file is truncated or not a zip archive");
    input.clear();
    // The parser walks the local headers from the start of the file, so the position must be put
    // back.
    input.seekg(0);
}

// Poco keeps the attributes to itself; the header it would write holds them.
uint32_t ExternalAttributes(const Poco::Zip::ZipFileInfo& info)
{
    const std::string header = info.createHeader();
    // A header too short to hold the field counts as no attributes, which CheckDirectory accepts
    // as an entry without a type.
    if (header.size() < kCentralHeaderBytes)
        return 0;
    uint32_t value = 0;
    // The field is little-endian, so the highest byte is taken first. Bytes 00 00 ED 41 give
    // 0x41ED0000; its upper half is octal 040755, and the type mask leaves 0040000, a folder.
    for (int index = 3; index >= 0; --index)
        value = (value << 8) | static_cast<unsigned char>(header[kExternalAttributesAt + index]);
    return value;
}

// Everything Extract refuses, checked on the directory before any write.
void CheckDirectory(const Poco::Zip::ZipArchive& archive, const CountingCallback& counter,
                    const DeflatedArchive::ReadLimits& limits)
{
    uint64_t entries = 0;
    uint64_t totalBytes = 0;
    for (auto it = archive.fileInfoBegin(); it != archive.fileInfoEnd(); ++it)
    {
        const std::string& name = it->first;
        const Poco::Zip::ZipFileInfo& info = it->second;
        // This limit is separate from the one in CountingCallback, which counts local headers, not
        // directory entries.
        if (++entries > limits.mMaxEntries)
            throw ArchiveRefused("more than " + std::to_string(limits.mMaxEntries) + " entries");
        if (!IsStorableName(name))
            throw ArchiveRefused("the entry name " + Quoted(name) + " would leave the folder");
        // Type 0 means that no Unix mode was recorded, and it is accepted as an ordinary entry.
        const uint32_t type = (ExternalAttributes(info) >> 16) & kModeTypeMask;
        if (type != 0 && type != kModeRegular && type != kModeDirectory)
            throw ArchiveRefused("the entry " + Quoted(name) + " is a link or a device");
        if (info.isEncrypted())
            throw ArchiveRefused("the entry " + Quoted(name) + " is encrypted");
        const bool directory = name.back() == '/';
        // A folder can be marked by its trailing slash or by its mode, so either one forbids
        // content.
        if ((directory || type == kModeDirectory) && info.getUncompressedSize() != 0)
            throw ArchiveRefused("the folder entry " + Quoted(name) + " has content");
        // Extraction locates and inflates the data by the local header but checks the size by the
        // directory, so both must agree on size and method.
        const auto header = archive.findHeader(name);
        if (header == archive.headerEnd() ||
            header->second.getUncompressedSize() != info.getUncompressedSize() ||
            header->second.getCompressionMethod() != info.getCompressionMethod())
            throw ArchiveRefused("the entry " + Quoted(name) + " does not match its local header");
        totalBytes += info.getUncompressedSize();
        // The single size is tested as well because the sum can wrap. With a limit of 100 and 90
        // bytes so far, a declared size of 2^64 - 50 makes the total 40, which the second test
        // alone would let through.
        if (info.getUncompressedSize() > limits.mMaxTotalBytes || totalBytes > limits.mMaxTotalBytes)
            throw ArchiveRefused("the entries declare more than " + std::to_string(limits.mMaxTotalBytes) +
                                 " bytes");
    }
    // Catches local entries that the directory does not list, and the reverse.
    if (entries != counter.Count())
        throw ArchiveRefused("the directory lists " + std::to_string(entries) +
                             " entries but the archive holds " + std::to_string(counter.Count()));
}

// Inflates one entry into target, reading at most one byte past its
// declared size: an entry that lies about its size cannot fill the disk.
void InflateEntry(std::istream& input, const Poco::Zip::ZipLocalFileHeader& header,
                  const Poco::Zip::ZipFileInfo& info, const fs::path& target)
{
    std::error_code error;
    // symlink_status looks at the link itself, so even a link whose target is missing counts as
    // present and is not written through.
    if (fs::exists(fs::symlink_status(target, error)))
        throw ArchiveRefused("the entry " + Quoted(info.getFileName()) + " is written twice");
    std::ofstream output(target, std::ios::binary | std::ios::trunc);
    if (!output)
        throw ArchiveRefused("cannot create " + target.string() + ": " + std::strerror(errno));

    input.clear();
    // The last argument makes Poco move the stream to this entry's data, so the position of input
    // on entry does not matter.
    Poco::Zip::ZipInputStream content(input, header, true);
    const uint64_t declared = info.getUncompressedSize();
    std::vector<char> buffer(kCopyChunk);
    uint64_t total = 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    while (true)
    {
        // At the top of the loop total is at most declared, so at least one byte is asked for. For
        // a declared size of 10 the first read asks for 11: getting 10 ends the loop normally,
        // getting 11 throws before anything is written.
        const uint64_t wanted = std::min<uint64_t>(buffer.size(), declared + 1 - total);
        content.read(buffer.data(), static_cast<std::streamsize>(wanted));
        const auto got = static_cast<std::size_t>(content.gcount());
        if (got == 0)
            break;
        total += got;
        if (total > declared)
            throw ArchiveRefused("the entry " + Quoted(info.getFileName()) + " inflates past its declared " +
                                 std::to_string(declared) + " bytes");
        crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(got));
        output.write(buffer.data(), static_cast<std::streamsize>(got));
        // A short read sets the stream's fail state. The bytes it did deliver have been counted
        // and written by now.
        if (!content)
            break;
    }
    // Errors raised inside Poco's stream buffer surface as badbit, since read does not let them
    // through. This is tested before the size so that corrupt data is reported as such and not as
    // a short entry.
    if (content.bad())
        throw ArchiveRefused("the entry " + Quoted(info.getFileName()) +
                             " cannot be inflated: corrupt data or a wrong CRC");
    if (total != declared)
        throw ArchiveRefused("the entry " + Quoted(info.getFileName()) + " holds " + std::to_string(total) +
                             " bytes, not the declared " + std::to_string(declared));
    if (static_cast<uint32_t>(crc) != info.getCRC())
        throw ArchiveRefused("the entry " + Quoted(info.getFileName()) + " fails its CRC check");
    // Closing flushes the last buffered bytes, so a full disk may show only here; the stream has
    // to be tested after it.
    output.close();
    if (!output)
        throw ArchiveRefused("cannot write " + target.string());
}

// Reports each refusal by throwing; Extract logs it and removes what was written. The order
// matters: nothing touches the disk until the whole directory has passed its checks.
void ExtractInto(const std::string& archivePath, std::istream& input, const fs::path& folder,
                 const DeflatedArchive::ReadLimits& limits)
{
    CheckEndRecord(input);
    CountingCallback counter(limits.mMaxEntries);
    const Poco::Zip::ZipArchive archive(input, counter);
    CheckDirectory(archive, counter, limits);

    std::error_code error;
    // create_directory gives false without an error when the folder is already there, which tells
    // the two messages apart. It makes one level only, so the parent folder must exist.
    if (!fs::create_directory(folder, error))
        throw ArchiveRefused(error ? "cannot create the folder: " + error.message()
                                   : std::string("the folder already exists"));
    // The folders first, in order: names come out in byte order, so a
    // folder entry precedes its content. Then the files, inflated side by
    // side, each from a stream of its own.
    struct FileEntry
    {
        // Both pointers refer into archive, which is a local of this function and stays unchanged
        // until the parallel loop is over.
        const Poco::Zip::ZipLocalFileHeader* mHeader;
        const Poco::Zip::ZipFileInfo* mInfo;
        fs::path mTarget;
    };
    std::vector<FileEntry> files;
    std::set<fs::path> targets;
    for (auto it = archive.fileInfoBegin(); it != archive.fileInfoEnd(); ++it)
    {
        const fs::path target = folder / fs::path(it->first);
        if (it->first.back() == '/')
        {
            fs::create_directories(target);
            continue;
        }
        // An archive need not list its folders: "a/b.wav" may come without an entry "a/".
        fs::create_directories(target.parent_path());
        // Different spellings of one path, such as "a/./b" and "a/b", have the same normal form.
        // They must be caught before the workers start, or two of them could write one file at the
        // same time.
        if (!targets.insert(target.lexically_normal()).second)
            throw ArchiveRefused("the entry " + Quoted(it->second.getFileName()) + " is written twice");
        files.push_back({&archive.findHeader(it->first)->second, &it->second, target});
    }
    ParallelFor(files.size(), ParallelWorkers(kParallelInflates),
                [&](std::size_t i)
                {
                    // A shared stream has a single read position, which parallel workers would
                    // move under each other.
                    std::ifstream own(archivePath, std::ios::binary);
                    if (!own)
                        throw ArchiveRefused("cannot open the archive");
                    InflateEntry(own, *files[i].mHeader, *files[i].mInfo, files[i].mTarget);
                });
}

// One file or folder of a folder being added.
struct FolderEntry
{
    // Name in the archive, prefix included; a folder's name ends in '/'.
    std::string mName;
    fs::path mSource;
    bool mIsFolder = false;
    Poco::DateTime mWhen;
    // Size from stat when the entry was prepared. It decides between stored and deflated and
    // whether the file is set aside.
    uint64_t mBytes = 0;
    // Deflated on a worker into an archive of its own (mDeflated), whose
    // entry is then copied into the archive as it lies.
    bool mAside = false;
    // A complete zip archive with this one entry, not bare deflate data.
    std::string mDeflated;
    // Set on the worker and read by AddWindow when the entry's turn comes; empty means success.
    std::string mFailure;
};

// Adds an entry of content under path: stored when empty, as other tools
// expect, deflated at level otherwise.
void AddContent(Poco::Zip::Compress& compress, std::istream& content, const Poco::DateTime& when,
                const Poco::Path& path, bool empty, Poco::Zip::ZipCommon::CompressionLevel level)
{
    if (empty)
        compress.addFile(content, when, path, Poco::Zip::ZipCommon::CM_STORE,
                         Poco::Zip::ZipCommon::CL_NORMAL);
    else
        compress.addFile(content, when, path, Poco::Zip::ZipCommon::CM_DEFLATE, level);
}

// Adds the entry's file from the folder; gives what failed, or nothing.
std::string AddFolderFile(Poco::Zip::Compress& compress, const FolderEntry& entry,
                          Poco::Zip::ZipCommon::CompressionLevel level)
{
    std::ifstream content(entry.mSource, std::ios::binary);
    if (!content)
        return "cannot open " + entry.mSource.string();
    AddContent(compress, content, entry.mWhen, Poco::Path(entry.mName, Poco::Path::PATH_UNIX),
               entry.mBytes == 0, level);
    // addFile has consumed the stream by now, so a read error in the middle of the file is visible
    // only afterwards.
    if (content.bad())
        return "cannot read " + entry.mSource.string();
    return {};
}

// Runs on a worker and touches no entry but its own, so it needs no lock. Exceptions are turned
// into mFailure so that the failure is reported in archive order by the thread that writes.
void DeflateAside(FolderEntry& entry, Poco::Zip::ZipCommon::CompressionLevel level)
{
    try
    {
        std::ostringstream single(std::ios::binary);
        Poco::Zip::Compress compress(single, true, false);
        entry.mFailure = AddFolderFile(compress, entry, level);
        if (!entry.mFailure.empty())
            return;
        // close writes the directory and end record, without which AddWindow could not parse the
        // result.
        compress.close();
        entry.mDeflated = std::move(single).str();
    }
    catch (const Poco::Exception& exception)
    {
        entry.mFailure = "cannot add " + Quoted(entry.mName) + ": " + exception.displayText();
    }
    catch (const std::exception& exception)
    {
        entry.mFailure = "cannot add " + Quoted(entry.mName) + ": " + exception.what();
    }
}

// Adds the window's entries in order, its files set aside deflated first,
// side by side. Gives the first entry's failure, or nothing.
std::string AddWindow(Poco::Zip::Compress& compress, std::ostream& output,
                      Poco::Zip::ZipCommon::CompressionLevel level, std::size_t threads,
                      std::vector<FolderEntry>& window)
{
    // The loop covers the whole window, but folders, empty files and large files pass through
    // untouched and are handled below.
    ParallelFor(window.size(), threads,
                [&](std::size_t i)
                {
                    if (window[i].mAside)
                        DeflateAside(window[i], level);
                });
    for (FolderEntry& entry : window)
    {
        if (entry.mIsFolder)
        {
            compress.addDirectory(Poco::Path(entry.mName, Poco::Path::PATH_UNIX), entry.mWhen);
            continue;
        }
        // Entries are visited in archive order, so the failure reported does not depend on which
        // worker failed first.
        if (!entry.mFailure.empty())
            return entry.mFailure;
        if (entry.mAside)
        {
            // The buffer is handed over to the stream, as the entry has no further use for it.
            std::istringstream single(std::move(entry.mDeflated), std::ios::binary);
            const Poco::Zip::ZipArchive deflated(single);
            const auto header = deflated.findHeader(entry.mName);
            if (header == deflated.headerEnd())
                return "cannot add " + Quoted(entry.mName) + ": its deflated entry is lost";
            // Parsing may leave the stream in an end or fail state, in which the copy could not
            // read.
            single.clear();
            // Keep copies the entry's compressed bytes without inflating and deflating them again,
            // which is what makes the parallel work pay off.
            Poco::Zip::Keep(header->second).execute(compress, single);
        }
        else if (std::string failure = AddFolderFile(compress, entry, level); !failure.empty())
            return failure;
        // Testing after each file stops the work soon after the disk fills up.
        if (!output)
            return "the temporary file cannot be written";
    }
    return {};
}

} // namespace

DeflatedArchive::DeflatedArchive() = default;

// An archive that was not committed leaves no temporary file behind. After Commit the path is
// empty, so there is nothing to remove.
DeflatedArchive::~DeflatedArchive()
{
    Abandon();
}

// Gives false so that callers can return it directly. It ends the whole archive, not just the
// current entry: later additions find no compressor and are refused until Create is called again.
bool DeflatedArchive::Fail(const std::string& message)
{
    LogError(kLogCategory, "DeflatedArchive: " + Quoted(mArchivePath) + ": " + message);
    Abandon();
    return false;
}

bool DeflatedArchive::Create(const std::string& archivePath, const WriteOptions& options)
{
    // Logs directly and does not go through Fail, which would discard the archive in progress.
    if (mCompress)
    {
        LogError(kLogCategory,
                 "DeflatedArchive: " + Quoted(archivePath) + ": another archive is being written");
        return false;
    }
    // Set before the first step that can fail, because Fail puts it in the log line.
    mArchivePath = archivePath;
    mOptions = options;
    // mkstemp replaces the six X in place and creates the file. Being beside the target keeps both
    // on one file system, as rename requires.
    std::string pattern = archivePath + ".tmp-XXXXXX";
    const int descriptor = ::mkstemp(pattern.data());
    if (descriptor < 0)
        return Fail(std::string("cannot create a temporary file beside it: ") + std::strerror(errno));
    ::close(descriptor);
    // Recorded only once the file exists, so Abandon does not unlink a name that was never
    // created.
    mTemporaryPath = pattern;
    try
    {
        mOutput = std::make_unique<std::ofstream>(mTemporaryPath, std::ios::binary | std::ios::trunc);
        if (!*mOutput)
            return Fail("cannot open the temporary file " + mTemporaryPath);
        // ZIP64 is settled here, before any entry, from the caller's estimate: 4227858431 bytes or
        // more turn it on for the whole archive.
        const bool zip64 = options.mExpectedBytes >= kZip64Threshold;
        mCompress = std::make_unique<Poco::Zip::Compress>(*mOutput, true, zip64);
    }
    catch (const std::exception& exception)
    {
        return Fail(exception.what());
    }
    return true;
}

bool DeflatedArchive::AddFile(const std::string& name, std::istream& content)
{
    if (!mCompress)
    {
        LogError(kLogCategory,
                 "DeflatedArchive: no archive is being written, " + Quoted(name) + " not added");
        return false;
    }
    // A trailing slash would make it a folder entry, which this method does not write.
    if (!IsStorableName(name) || name.back() == '/')
        return Fail("the entry name " + Quoted(name) + " is not a relative file name");
    if (!mNames.insert(name).second)
        return Fail("cannot add " + Quoted(name) + ": the name is already in the archive");
    try
    {
        // peek finds out whether there is any content without consuming it. At the end it sets
        // eofbit, which must be cleared before Poco reads the stream.
        const bool empty = content.peek() == std::char_traits<char>::eof();
        content.clear();
        // A plain stream has no modification time, so the current time stands in.
        const Poco::DateTime when = mOptions.mFixedTime ? DosEpoch() : LocalDateTime(std::time(nullptr));
        AddContent(*mCompress, content, when, Poco::Path(name, Poco::Path::PATH_UNIX), empty,
                   DeflateLevel(mOptions));
        if (!*mOutput)
            return Fail("the temporary file cannot be written");
    }
    catch (const Poco::Exception& exception)
    {
        return Fail("cannot add " + Quoted(name) + ": " + exception.displayText());
    }
    catch (const std::exception& exception)
    {
        return Fail("cannot add " + Quoted(name) + ": " + exception.what());
    }
    return true;
}

// Walks the folder first and writes afterwards, so a link or special file anywhere in it is
// refused before the first entry is added. The prefix is put before each name, "drums/" and
// "kick.wav" giving "drums/kick.wav", but gets no folder entry itself.
bool DeflatedArchive::AddDirectory(const std::string& folder, const std::string& prefix)
{
    if (!mCompress)
    {
        LogError(kLogCategory,
                 "DeflatedArchive: no archive is being written, " + Quoted(folder) + " not added");
        return false;
    }
    if (!prefix.empty() && (prefix.back() != '/' || !IsStorableName(prefix)))
        return Fail("the prefix " + Quoted(prefix) + " is not a relative folder name");
    try
    {
        // Relative name -> is a folder, in byte order for a stable archive.
        std::map<std::string, bool> entries;
        for (fs::recursive_directory_iterator it(folder), end; it != end; ++it)
        {
            // Does not follow links, so a link to a file or folder ends up in the refusal below.
            const fs::file_status status = it->symlink_status();
            const std::string name = it->path().lexically_relative(folder).generic_string();
            // The added slash sorts a folder just before its content: "a/" comes before "a/b".
            if (fs::is_directory(status))
                entries.emplace(name + "/", true);
            else if (fs::is_regular_file(status))
                entries.emplace(name, false);
            else
                return Fail(it->path().string() + " is a link or a special file, not added");
        }
        // Entries are added a window at a time: the window's small files
        // deflated side by side, then everything written in order.
        const bool copiesAsTheyLie = mOptions.mExpectedBytes < kZip64Threshold;
        const std::size_t threads = ParallelWorkers(kParallelDeflates);
        std::vector<FolderEntry> window;
        // These two count only files set aside. Folders and large files join the window without
        // counting, as they hold no deflated data in memory.
        std::size_t aside = 0;
        uint64_t asideBytes = 0;
        std::string failure;
        // Writes the window and resets the counters with it, so they describe the current window's
        // entries. The message stays in failure for the caller.
        const auto addWindow = [&]
        {
            failure = AddWindow(*mCompress, *mOutput, DeflateLevel(mOptions), threads, window);
            window.clear();
            aside = 0;
            asideBytes = 0;
            return failure.empty();
        };
        for (const auto& [name, isFolder] : entries)
        {
            FolderEntry entry;
            entry.mName = prefix + name;
            entry.mSource = fs::path(folder) / name;
            entry.mIsFolder = isFolder;
            struct stat info
            {
            };
            // One call gives both the time and the size.
            if (::stat(entry.mSource.c_str(), &info) != 0)
                return Fail("cannot read " + entry.mSource.string() + ": " + std::strerror(errno));
            entry.mWhen = mOptions.mFixedTime ? DosEpoch() : LocalDateTime(info.st_mtime);
            entry.mBytes = static_cast<uint64_t>(info.st_size);
            // Two added folders may share a subfolder, whose entry is then written once; a file
            // name used twice is an error.
            if (!mNames.insert(entry.mName).second)
            {
                if (isFolder)
                    continue;
                return Fail("cannot add " + Quoted(entry.mName) + ": the name is already in the archive");
            }
            // Exactly 4194304 bytes is still set aside; one byte more goes straight into the
            // archive. Empty files are stored, so there is nothing to deflate ahead.
            entry.mAside =
                copiesAsTheyLie && !isFolder && entry.mBytes > 0 && entry.mBytes <= kDeflatedAsideBytes;
            // Tested before the entry joins: with 30 MiB waiting, a 3 MiB file first has the
            // window written and then starts the next one.
            if (entry.mAside && asideBytes + entry.mBytes > kDeflatedWindowBytes && !addWindow())
                return Fail(failure);
            if (entry.mAside)
            {
                ++aside;
                asideBytes += entry.mBytes;
            }
            window.push_back(std::move(entry));
            if (aside == threads * kDeflatesPerThread && !addWindow())
                return Fail(failure);
        }
        // Writes what is left, which is everything when neither limit was reached.
        if (!addWindow())
            return Fail(failure);
    }
    catch (const Poco::Exception& exception)
    {
        return Fail("cannot add " + Quoted(folder) + ": " + exception.displayText());
    }
    catch (const std::exception& exception)
    {
        return Fail("cannot add " + Quoted(folder) + ": " + exception.what());
    }
    return true;
}

// The steps must keep this order: finish the archive, flush it, sync it, and only then rename it.
// Until the rename, a previous archive at the target path is untouched.
bool DeflatedArchive::Commit()
{
    if (!mCompress)
    {
        LogError(kLogCategory, "DeflatedArchive: no archive is being written");
        return false;
    }
    try
    {
        // Writes the central directory and the end record; before this the temporary file is not a
        // readable archive.
        mCompress->close();
        // The compressor writes to *mOutput, so it goes before the stream does.
        mCompress.reset();
        mOutput->close();
        if (!*mOutput)
            return Fail("the temporary file cannot be written");
        mOutput.reset();
        // The file stream gives no access to its descriptor, so the file is opened again for
        // fsync. It must be closed first, or bytes still in its buffer would be missed.
        const int descriptor = ::open(mTemporaryPath.c_str(), O_RDONLY | O_CLOEXEC);
        const bool synced = descriptor >= 0 && ::fsync(descriptor) == 0;
        if (descriptor >= 0)
            ::close(descriptor);
        if (!synced)
            return Fail("the temporary file cannot be synced");
        // Replaces an existing archive in one step, so a reader opening the path finds either the
        // old file or the new one.
        if (std::rename(mTemporaryPath.c_str(), mArchivePath.c_str()) != 0)
            return Fail(std::string("cannot rename the temporary file over it: ") + std::strerror(errno));
    }
    catch (const Poco::Exception& exception)
    {
        return Fail(exception.displayText());
    }
    catch (const std::exception& exception)
    {
        return Fail(exception.what());
    }
    // The temporary name no longer exists; clearing it keeps a later Abandon from unlinking it.
    mTemporaryPath.clear();
    mNames.clear();
    return true;
}

// Can be called in any state and more than once, as each step does nothing when its member is
// already empty. The compressor goes before the stream it refers to, and the file is unlinked once
// the stream is closed.
void DeflatedArchive::Abandon()
{
    mNames.clear();
    mCompress.reset();
    mOutput.reset();
    if (!mTemporaryPath.empty())
        ::unlink(mTemporaryPath.c_str());
    mTemporaryPath.clear();
}

bool DeflatedArchive::WriteFolder(const std::string& folder, const std::string& archivePath,
                                  WriteOptions options)
{
    // A first walk adds up sizes and entries, because Create must know about ZIP64 before the
    // first byte is written.
    uint64_t bytes = 0;
    uint64_t entries = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        ++entries;
        if (it->is_regular_file(error))
            bytes += it->file_size(error);
    }
    if (error)
    {
        LogError(kLogCategory, "DeflatedArchive: " + Quoted(archivePath) + ": cannot walk " + Quoted(folder) +
                                   ": " + error.message());
        return false;
    }
    // A larger estimate given by the caller is kept.
    options.mExpectedBytes = std::max(options.mExpectedBytes, bytes);
    // Raises the estimate just far enough for Create to choose ZIP64: 70000 one-byte files need it
    // for their number, not their size. Exactly 65535 entries do not trigger it.
    if (entries > kMaxEntriesWithoutZip64)
        options.mExpectedBytes = std::max(options.mExpectedBytes, kZip64Threshold);
    DeflatedArchive archive;
    // Stops at the first step that fails, each of which has logged its reason.
    return archive.Create(archivePath, options) && archive.AddDirectory(folder) && archive.Commit();
}

bool DeflatedArchive::Extract(const std::string& archivePath, const std::string& folder,
                              const ReadLimits& limits)
{
    const fs::path target(folder);
    std::error_code error;
    // Taken before anything is created, since afterwards a folder made here could not be told from
    // one that was there. A link without a target also counts as existing.
    const bool existed = fs::exists(fs::symlink_status(target, error));
    try
    {
        std::ifstream input(archivePath, std::ios::binary);
        if (!input)
            throw ArchiveRefused("cannot open the archive");
        // The stream serves the checks and the parse; the path goes along because each worker
        // opens the archive for itself.
        ExtractInto(archivePath, input, target, limits);
        return true;
    }
    catch (const Poco::Exception& exception)
    {
        LogError(kLogCategory,
                 "DeflatedArchive: cannot extract " + Quoted(archivePath) + ": " + exception.displayText());
    }
    catch (const std::exception& exception)
    {
        LogError(kLogCategory,
                 "DeflatedArchive: cannot extract " + Quoted(archivePath) + ": " + exception.what());
    }
    // Only a folder this call created is removed; an existing one was refused.
    if (!existed)
        fs::remove_all(target, error);
    return false;
}

} // namespace Velkaro
