#include "ziptool/src/ZipFile.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <sstream>
#include <streambuf>

#include <zlib.h>

#include "basictools/AtomicFile.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"

namespace Velkaro
{

namespace
{

// Where exceptions of this container say they come from.
constexpr const char* kSourceFile = "ziptool/src/ZipFile";
constexpr const char* kZipFileLogCategory = "common";

// Record signatures and fixed header sizes of the ZIP format (little-endian).
constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr uint32_t kEndRecordSignature = 0x06054b50;
constexpr uint64_t kLocalHeaderSize = 30;
constexpr uint64_t kCentralHeaderSize = 46;

constexpr uint16_t kMethodStored = 0;

// Widths of the format's count, length, size and offset fields.
constexpr uint64_t kMax16 = 0xFFFF;
constexpr uint64_t kMax32 = 0xFFFFFFFF;

// MS-DOS dates count years from 1980 in seven bits.
constexpr int kDosFirstYear = 1980;
constexpr int kDosLastYear = 2107;

const std::string kNoDataMessage = "there is no data in this zip, or it is corrupted";
const std::string kTruncatedMessage = "incorrect file format, unexpected end of the zip file";
const std::string kStreamFailedMessage = "ZipFile could not be written, the output stream failed";
const std::string kTooLargeMessage =
    "ZipFile cannot be written, the archive would exceed the 4 GiB of the zip format";

// Logs the message at error under "common" and throws it.
[[noreturn]] void Fail(const std::string& message, int line)
{
    LogError(kZipFileLogCategory, message);
    ThrowCException(message, {kSourceFile, line});
}

#define TAVORIN_ZIP_FAIL(message) Fail((message), __LINE__)

uint32_t ComputeCrc32(const std::string& bytes)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    const auto* data = reinterpret_cast<const Bytef*>(bytes.data());
    std::size_t left = bytes.size();
    // zlib takes the length as uInt; feed very large contents in chunks.
    while (left > 0)
    {
        const auto chunk = static_cast<uInt>(std::min<std::size_t>(left, 1u << 30));
        crc = crc32(crc, data, chunk);
        data += chunk;
        left -= chunk;
    }
    return static_cast<uint32_t>(crc);
}

// A refused name as printable text: control bytes (a NUL would cut the
// exception text short) are shown as \xNN.
std::string Printable(const std::string& name)
{
    static const char* const kHex = "0123456789abcdef";
    std::string text;
    for (const char c : name)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
        {
            text += "\\x";
            text += kHex[byte >> 4];
            text += kHex[byte & 0x0F];
        }
        else
            text += c;
    }
    return text;
}

void CurrentDosTimeAndDate(uint16_t& time, uint16_t& date)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    ToDosTimeAndDate(local, time, date);
}

// Reads the whole content of a stream through its buffer. False when the
// content does not fit the format's 32-bit size or the stream has no buffer.
bool ReadWholeStream(std::istream& content, std::string& bytes)
{
    std::streambuf* buffer = content.rdbuf();
    if (buffer == nullptr)
        return false;
    const auto end = buffer->pubseekoff(0, std::ios_base::end, std::ios_base::in);
    if (end != std::streampos(std::streamoff(-1)))
    {
        if (static_cast<uint64_t>(std::streamoff(end)) > kMax32)
            return false;
        bytes.reserve(static_cast<std::size_t>(std::streamoff(end)));
    }
    // A stream that cannot seek is read from where it stands to its end.
    buffer->pubseekpos(0, std::ios_base::in);
    char chunk[16384];
    for (;;)
    {
        const std::streamsize got = buffer->sgetn(chunk, sizeof chunk);
        if (got <= 0)
            break;
        bytes.append(chunk, static_cast<std::size_t>(got));
        if (bytes.size() > kMax32)
            return false;
    }
    return true;
}

void Put16(std::string& out, uint64_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void Put32(std::string& out, uint64_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, (value >> 16) & 0xFFFF);
}

// The run of fields a local header and its central directory record share,
// from "version needed to extract" to the uncompressed size.
void PutSharedHeaderFields(std::string& out, const ZipDirEntry& entry)
{
    Put16(out, entry.mVersionNeeded);
    Put16(out, entry.mFlags);
    Put16(out, entry.mMethod);
    Put16(out, entry.mTime);
    Put16(out, entry.mDate);
    Put32(out, entry.mCrc32);
    Put32(out, entry.mCompressedSize);
    Put32(out, entry.mUncompressedSize);
}

// Reads an archive through a stream buffer. Every read and seek is checked
// against the stream length first, so a declared size or offset can neither
// allocate more than the stream holds nor read past its end.
class ArchiveReader
{
public:
    ArchiveReader(std::streambuf& buffer, uint64_t length) : mBuffer(buffer), mLength(length) {}

    uint64_t Position() const { return mPosition; }
    uint64_t Length() const { return mLength; }

    void Seek(uint64_t position)
    {
        if (position > mLength)
            TAVORIN_ZIP_FAIL(kTruncatedMessage);
        if (mBuffer.pubseekpos(std::streamoff(position), std::ios_base::in) !=
            std::streampos(std::streamoff(position)))
            TAVORIN_ZIP_FAIL(kTruncatedMessage);
        mPosition = position;
    }

    void Skip(uint64_t count) { Seek(mPosition + count); }

    uint16_t Read16()
    {
        unsigned char bytes[2];
        ReadRaw(bytes, sizeof bytes);
        return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    }

    uint32_t Read32()
    {
        unsigned char bytes[4];
        ReadRaw(bytes, sizeof bytes);
        return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
               (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    }

    std::string ReadBytes(uint64_t count)
    {
        if (count > mLength - mPosition)
            TAVORIN_ZIP_FAIL(kTruncatedMessage);
        std::string bytes(static_cast<std::size_t>(count), '\0');
        ReadRaw(bytes.data(), bytes.size());
        return bytes;
    }

private:
    void ReadRaw(void* target, std::size_t count)
    {
        if (count > mLength - mPosition)
            TAVORIN_ZIP_FAIL(kTruncatedMessage);
        const std::streamsize got = mBuffer.sgetn(static_cast<char*>(target), std::streamsize(count));
        if (got != std::streamsize(count))
            TAVORIN_ZIP_FAIL(kTruncatedMessage);
        mPosition += count;
    }

    std::streambuf& mBuffer;
    uint64_t mLength;
    uint64_t mPosition = 0;
};

ZipDirEntry ReadCentralHeader(ArchiveReader& reader)
{
    const uint32_t signature = reader.Read32();
    if (signature != kCentralHeaderSignature)
        TAVORIN_ZIP_FAIL("incorrect file format, signature of dir central in zip file is " +
                         std::to_string(signature));
    ZipDirEntry entry;
    entry.mVersionMadeBy = reader.Read16();
    entry.mVersionNeeded = reader.Read16();
    entry.mFlags = reader.Read16();
    entry.mMethod = reader.Read16();
    entry.mTime = reader.Read16();
    entry.mDate = reader.Read16();
    entry.mCrc32 = reader.Read32();
    entry.mCompressedSize = reader.Read32();
    entry.mUncompressedSize = reader.Read32();
    const uint16_t nameLength = reader.Read16();
    const uint16_t extraLength = reader.Read16();
    const uint16_t commentLength = reader.Read16();
    entry.mDiskNumberStart = reader.Read16();
    entry.mInternalAttributes = reader.Read16();
    entry.mExternalAttributes = reader.Read32();
    entry.mLocalHeaderOffset = reader.Read32();
    entry.mName = reader.ReadBytes(nameLength);
    entry.mExtraField = reader.ReadBytes(extraLength);
    entry.mComment = reader.ReadBytes(commentLength);
    return entry;
}

// Refuses what this container cannot hand to its callers safely: names that
// would land outside the import folder, compressed entries (whose raw bytes
// would pass for content) and stored entries whose two sizes disagree.
void CheckCentralEntry(const ZipDirEntry& entry)
{
    if (!IsSafeEntryName(entry.mName))
        TAVORIN_ZIP_FAIL(
            "incorrect file name in zip file, the entry name is not a relative path inside the archive: " +
            Printable(entry.mName));
    if (entry.mMethod != kMethodStored)
        TAVORIN_ZIP_FAIL("unsupported compression method " + std::to_string(entry.mMethod) +
                         " in zip file for the entry " + entry.mName + ", only stored entries are read");
    if (entry.mCompressedSize != entry.mUncompressedSize)
        TAVORIN_ZIP_FAIL("incorrect file format, the stored entry " + entry.mName +
                         " has a compressed size different from its size");
}

std::string ComparisonMessage(uint32_t localCrc, uint32_t localCompressed, uint32_t localUncompressed,
                              uint16_t localMethod, const std::string& localName, const ZipDirEntry& entry)
{
    auto pair = [](const std::string& local, const std::string& directory)
    { return local + "[" + directory + "]\n"; };
    std::string message =
        "incorrect local header always " + pair(std::to_string(localCrc), std::to_string(entry.mCrc32));
    message += std::string(284, ' ');
    message += "crc32, compressedsize, uncompressed, compressmethod, filename \n";
    message += pair(std::to_string(localCrc), std::to_string(entry.mCrc32));
    message += pair(std::to_string(localCompressed), std::to_string(entry.mCompressedSize));
    message += pair(std::to_string(localUncompressed), std::to_string(entry.mUncompressedSize));
    message += pair(std::to_string(localMethod), std::to_string(entry.mMethod));
    message += pair(localName, entry.mName);
    return message;
}

} // namespace

void ToDosTimeAndDate(const std::tm& local, uint16_t& time, uint16_t& date)
{
    const int year = std::clamp(local.tm_year + 1900, kDosFirstYear, kDosLastYear);
    time = static_cast<uint16_t>(local.tm_hour * 2048 + local.tm_min * 32 + local.tm_sec / 2);
    date = static_cast<uint16_t>((year - kDosFirstYear) * 512 + (local.tm_mon + 1) * 32 + local.tm_mday);
}

bool IsSafeEntryName(const std::string& name)
{
    if (name.empty() || name.find('\0') != std::string::npos)
        return false;
    if (name[0] == '/' || name[0] == '\\')
        return false;
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])) != 0)
        return false;
    std::size_t start = 0;
    while (start <= name.size())
    {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

ZipFile::ZipFile() = default;

ZipFile::~ZipFile() = default;

bool ZipFile::AddFile(const std::string& name, std::istream& content)
{
    if (mData.find(name) != mData.end())
    {
        LogWarning(kZipFileLogCategory, "This file " + name + " is already in the ZipFile");
        return false;
    }
    // An entry the format cannot hold, or that our own reader would refuse,
    // is refused here rather than written into a broken archive.
    if (!IsSafeEntryName(name))
    {
        LogWarning(kZipFileLogCategory, "This file " + Printable(name) +
                                            " is refused by the ZipFile, its name is not a relative path");
        return false;
    }
    if (name.size() > kMax16)
    {
        LogWarning(kZipFileLogCategory,
                   "This file " + name + " is refused by the ZipFile, its name is longer than 65535 bytes");
        return false;
    }
    if (mDirEntries.size() >= kMax16)
    {
        LogWarning(kZipFileLogCategory,
                   "This file " + name + " is refused by the ZipFile, it already holds 65535 entries");
        return false;
    }
    std::string bytes;
    if (!ReadWholeStream(content, bytes))
    {
        LogWarning(kZipFileLogCategory,
                   "This file " + name + " is refused by the ZipFile, its content is larger than 4 GiB");
        return false;
    }

    ZipDirEntry entry;
    CurrentDosTimeAndDate(entry.mTime, entry.mDate);
    entry.mCrc32 = ComputeCrc32(bytes);
    entry.mCompressedSize = static_cast<uint32_t>(bytes.size());
    entry.mUncompressedSize = static_cast<uint32_t>(bytes.size());
    entry.mName = name;
    const uint64_t contentSize = bytes.size();
    mData.emplace(name, std::move(bytes));

    uint64_t offset = 0;
    for (const ZipDirEntry& previous : mDirEntries)
    {
        const auto found = mData.find(previous.mName);
        if (found == mData.end())
        {
            LogWarning(kZipFileLogCategory, "This file " + previous.mName +
                                                " is in the directories entry but not in the data map");
            return false;
        }
        offset += kLocalHeaderSize + previous.mName.size() + found->second.size();
    }
    if (offset + kLocalHeaderSize + name.size() + contentSize > kMax32)
    {
        mData.erase(name);
        LogWarning(kZipFileLogCategory,
                   "This file " + name + " is refused by the ZipFile, the archive would exceed 4 GiB");
        return false;
    }
    entry.mLocalHeaderOffset = static_cast<uint32_t>(offset);
    mDirEntries.push_back(std::move(entry));
    return true;
}

bool ZipFile::WriteFile(const std::string& path) const
{
    std::ostringstream archive(std::ios::out | std::ios::binary);
    try
    {
        Write(archive);
    }
    catch (const std::exception& error)
    {
        LogError("common", "ZipFile could not write " + path + ": " + error.what());
        return false;
    }
    const std::string failure = ReplaceFileContents(path, archive.str());
    if (!failure.empty())
    {
        LogError("common", "ZipFile could not write " + path + ": " + failure);
        return false;
    }
    return true;
}

std::ostream& ZipFile::Write(std::ostream& output) const
{
    // Everything is checked before the first byte goes out, so a container
    // that cannot be written leaves the stream (and the file behind it) as it
    // was instead of holding a truncated archive.
    if (mDirEntries.size() > kMax16)
        TAVORIN_ZIP_FAIL(
            "ZipFile cannot be written, the zip format holds at most 65535 entries, this one has " +
            std::to_string(mDirEntries.size()));
    std::vector<const std::string*> contents;
    contents.reserve(mDirEntries.size());
    uint64_t offset = 0;
    uint64_t directorySize = 0;
    for (const ZipDirEntry& entry : mDirEntries)
    {
        const auto found = mData.find(entry.mName);
        if (found == mData.end())
            TAVORIN_ZIP_FAIL("ZipFile is corrupted, a directory entry does not exist in datas");
        const std::string& content = found->second;
        if (entry.mName.size() > kMax16 || entry.mExtraField.size() > kMax16 ||
            entry.mComment.size() > kMax16)
            TAVORIN_ZIP_FAIL(
                "ZipFile cannot be written, a name, extra field or comment is longer than 65535 bytes in " +
                entry.mName.substr(0, 256));
        // The headers repeat the entry's sizes and CRC: content changed in the
        // data map behind the entry's back would make a corrupt archive.
        if (entry.mMethod != kMethodStored || entry.mCompressedSize != content.size() ||
            entry.mUncompressedSize != content.size() || entry.mCrc32 != ComputeCrc32(content))
            TAVORIN_ZIP_FAIL("ZipFile is corrupted, the directory entry of " + entry.mName +
                             " does not match its data");
        if (offset > kMax32)
            TAVORIN_ZIP_FAIL(kTooLargeMessage);
        offset += kLocalHeaderSize + entry.mName.size() + content.size();
        directorySize +=
            kCentralHeaderSize + entry.mName.size() + entry.mExtraField.size() + entry.mComment.size();
        contents.push_back(&content);
    }
    if (offset > kMax32 || directorySize > kMax32)
        TAVORIN_ZIP_FAIL(kTooLargeMessage);

    output.seekp(0);
    if (!output)
        TAVORIN_ZIP_FAIL(kStreamFailedMessage);

    // Local headers are written where the archive actually puts them; the
    // central directory points at those positions, whatever offsets the
    // entries carried from an archive read before.
    std::vector<uint64_t> localOffsets;
    localOffsets.reserve(mDirEntries.size());
    uint64_t position = 0;
    for (std::size_t index = 0; index < mDirEntries.size(); ++index)
    {
        const ZipDirEntry& entry = mDirEntries[index];
        std::string header;
        header.reserve(kLocalHeaderSize + entry.mName.size());
        Put32(header, kLocalHeaderSignature);
        PutSharedHeaderFields(header, entry);
        Put16(header, entry.mName.size());
        Put16(header, 0);
        header += entry.mName;
        output.write(header.data(), std::streamsize(header.size()));
        output.write(contents[index]->data(), std::streamsize(contents[index]->size()));
        localOffsets.push_back(position);
        position += header.size() + contents[index]->size();
    }

    const uint64_t directoryOffset = position;
    for (std::size_t index = 0; index < mDirEntries.size(); ++index)
    {
        const ZipDirEntry& entry = mDirEntries[index];
        std::string header;
        header.reserve(kCentralHeaderSize + entry.mName.size() + entry.mExtraField.size() +
                       entry.mComment.size());
        Put32(header, kCentralHeaderSignature);
        Put16(header, entry.mVersionMadeBy);
        PutSharedHeaderFields(header, entry);
        Put16(header, entry.mName.size());
        Put16(header, entry.mExtraField.size());
        Put16(header, entry.mComment.size());
        Put16(header, entry.mDiskNumberStart);
        Put16(header, entry.mInternalAttributes);
        Put32(header, entry.mExternalAttributes);
        Put32(header, localOffsets[index]);
        header += entry.mName;
        header += entry.mExtraField;
        header += entry.mComment;
        output.write(header.data(), std::streamsize(header.size()));
        position += header.size();
    }

    std::string end;
    Put32(end, kEndRecordSignature);
    Put16(end, 0);
    Put16(end, 0);
    Put16(end, mDirEntries.size());
    Put16(end, mDirEntries.size());
    Put32(end, position - directoryOffset);
    Put32(end, directoryOffset);
    Put16(end, 0);
    output.write(end.data(), std::streamsize(end.size()));

    // A full disk or a closed file shows only here; the caller must not take
    // a failed write for a saved bundle.
    output.flush();
    if (!output)
        TAVORIN_ZIP_FAIL(kStreamFailedMessage);
    return output;
}

ZipFile& ZipFile::Read(std::istream& input)
{
    std::streambuf* buffer = input.rdbuf();
    const auto end = buffer != nullptr ? buffer->pubseekoff(0, std::ios_base::end, std::ios_base::in)
                                       : std::streampos(std::streamoff(-1));
    // No buffer, an unopened file or a stream that cannot seek holds no
    // archive we could read.
    if (end == std::streampos(std::streamoff(-1)) || std::streamoff(end) < 4)
    {
        LogWarning(kZipFileLogCategory, kNoDataMessage);
        return *this;
    }
    ArchiveReader reader(*buffer, static_cast<uint64_t>(std::streamoff(end)));
    reader.Seek(0);
    uint32_t signature = reader.Read32();
    if (signature != kLocalHeaderSignature)
    {
        LogWarning(kZipFileLogCategory, kNoDataMessage);
        return *this;
    }

    // Local-header scan: the central directory starts right after the last
    // stored entry. Each step reads the header's extra-field length instead
    // of assuming it empty (archivers commonly write time stamps there).
    while (signature == kLocalHeaderSignature)
    {
        reader.Skip(14);
        const uint32_t compressedSize = reader.Read32();
        reader.Skip(4);
        const uint16_t nameLength = reader.Read16();
        const uint16_t extraLength = reader.Read16();
        reader.Skip(uint64_t(nameLength) + extraLength + compressedSize);
        signature = reader.Read32();
    }
    const uint64_t scannedDirectoryOffset = reader.Position() - 4;
    if (scannedDirectoryOffset > kMax32)
        TAVORIN_ZIP_FAIL("incorrect file format, the zip file is larger than 4 GiB");

    // Central-directory walk up to the end record.
    uint64_t walkedCount = 0;
    while (signature != kEndRecordSignature)
    {
        if (signature != kCentralHeaderSignature)
            TAVORIN_ZIP_FAIL("incorrect file format, signature of end dir central in zip file is " +
                             std::to_string(signature));
        reader.Skip(24);
        const uint16_t nameLength = reader.Read16();
        const uint16_t extraLength = reader.Read16();
        const uint16_t commentLength = reader.Read16();
        reader.Skip(uint64_t(nameLength) + extraLength + commentLength + 12);
        signature = reader.Read32();
        ++walkedCount;
    }

    const uint16_t thisDisk = reader.Read16();
    const uint16_t directoryDisk = reader.Read16();
    if (thisDisk != 0 || directoryDisk != 0)
        TAVORIN_ZIP_FAIL("We dont support more than one disk, this disk id is " + std::to_string(thisDisk) +
                         "the central dir records start on disk " + std::to_string(directoryDisk));
    const uint16_t recordCount = reader.Read16();
    const uint16_t totalRecordCount = reader.Read16();
    if (recordCount != totalRecordCount)
        TAVORIN_ZIP_FAIL("We dont support more than one disk, this disk id is ");
    reader.Read32(); // central directory size, implied by the walk
    const uint32_t declaredDirectoryOffset = reader.Read32();
    if (declaredDirectoryOffset != scannedDirectoryOffset)
        LogError(kZipFileLogCategory,
                 "the position of the central directory computed by parsing the file and the one using "
                 "the end central dir are different");
    // The walk bounded the count by the stream; a larger declared count would
    // read headers that are not there.
    if (recordCount != walkedCount)
        TAVORIN_ZIP_FAIL("incorrect file format, the end of central directory counts " +
                         std::to_string(recordCount) + " records but the central directory holds " +
                         std::to_string(walkedCount));

    // Everything is read into local copies and joins the container only when
    // the whole archive proved sound.
    std::vector<ZipDirEntry> entries;
    entries.reserve(recordCount);
    reader.Seek(scannedDirectoryOffset);
    for (uint16_t index = 0; index < recordCount; ++index)
    {
        entries.push_back(ReadCentralHeader(reader));
        CheckCentralEntry(entries.back());
    }

    std::map<std::string, std::string> data;
    uint64_t claimedBytes = 0;
    for (const ZipDirEntry& entry : entries)
    {
        reader.Seek(entry.mLocalHeaderOffset);
        const uint32_t localSignature = reader.Read32();
        if (localSignature != kLocalHeaderSignature)
            TAVORIN_ZIP_FAIL("incorrect file format, signature of local header in zip file is " +
                             std::to_string(localSignature));
        reader.Skip(4); // version needed, flags
        const uint16_t method = reader.Read16();
        reader.Skip(4); // time, date
        const uint32_t crc = reader.Read32();
        const uint32_t compressedSize = reader.Read32();
        const uint32_t uncompressedSize = reader.Read32();
        const uint16_t nameLength = reader.Read16();
        const uint16_t extraLength = reader.Read16();
        const std::string name = reader.ReadBytes(nameLength);
        reader.Skip(extraLength);
        if (crc != entry.mCrc32 || compressedSize != entry.mCompressedSize ||
            uncompressedSize != entry.mUncompressedSize || method != entry.mMethod || name != entry.mName)
            TAVORIN_ZIP_FAIL(ComparisonMessage(crc, compressedSize, uncompressedSize, method, name, entry));

        // The content stored first for a name stays; a later duplicate is not
        // even read.
        if (mData.find(name) != mData.end() || data.find(name) != data.end())
            continue;
        // Entries may overlap one another; bounding their sum by the stream
        // keeps a small archive from claiming gigabytes of memory.
        claimedBytes += compressedSize;
        if (claimedBytes > reader.Length())
            TAVORIN_ZIP_FAIL(
                "incorrect file format, the entries of the zip file claim more data than it holds");
        std::string content = reader.ReadBytes(compressedSize);
        const uint32_t actualCrc = ComputeCrc32(content);
        if (actualCrc != entry.mCrc32)
            TAVORIN_ZIP_FAIL("incorrect crc32 in zip file for the entry " + name + ", the data gives " +
                             std::to_string(actualCrc) + " instead of " + std::to_string(entry.mCrc32));
        data.emplace(name, std::move(content));
    }

    mDirEntries.insert(mDirEntries.end(), std::make_move_iterator(entries.begin()),
                       std::make_move_iterator(entries.end()));
    mData.merge(data);
    return *this;
}

} // namespace Velkaro
