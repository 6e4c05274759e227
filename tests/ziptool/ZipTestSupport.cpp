/*
 * Builds, inspects and patches ZIP archives as plain byte strings, so tests can judge ZipFile
 * against bytes it had no part in producing. BuildArchive appends fields through Put16 and Put32,
 * while Get and Set functions address existing bytes by offset, all in little-endian order. The
 * rest wraps files and shell commands; paths that go into RunCommand should pass through Quote
 * first.
 */
#include "ZipTestSupport.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <sys/wait.h>

#include <zlib.h>

namespace ZipTestSupport
{

namespace
{

// Keeps the low 16 bits and drops the rest, so a length of 65536 would be written as 0.
void Put16(std::string& out, uint32_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// Low half first: 0x04034b50 becomes the bytes 50 4b 03 04, which read "PK" 03 04 in the file.
void Put32(std::string& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

} // namespace

// Content is stored as given whatever mMethod says, and both size fields hold its length. An
// overridden CRC goes into both headers, an overridden local name into the local one only. For one
// entry "a" with "aaa" the directory starts at 34, the end record at 81, and the archive has 103
// bytes.
std::string BuildArchive(const std::vector<RawEntry>& entries)
{
    std::string archive;
    std::vector<uint32_t> offsets;
    for (const RawEntry& entry : entries)
    {
        const std::string& localName = entry.mLocalName ? *entry.mLocalName : entry.mName;
        // Taken before the header is appended, because the directory must point at the header's
        // first byte.
        offsets.push_back(static_cast<uint32_t>(archive.size()));
        Put32(archive, 0x04034b50);
        Put16(archive, 10);
        Put16(archive, 0);
        Put16(archive, entry.mMethod);
        Put16(archive, 0);
        // The date word 0x21 is 1 * 32 + 1, that is 1 January 1980; a constant stamp keeps the
        // archive identical between runs.
        Put16(archive, 0x21);
        Put32(archive, entry.mCrc ? *entry.mCrc : Crc32(entry.mContent));
        Put32(archive, static_cast<uint32_t>(entry.mContent.size()));
        Put32(archive, static_cast<uint32_t>(entry.mContent.size()));
        Put16(archive, static_cast<uint32_t>(localName.size()));
        Put16(archive, static_cast<uint32_t>(entry.mLocalExtra.size()));
        archive += localName;
        archive += entry.mLocalExtra;
        archive += entry.mContent;
    }
    const auto directoryOffset = static_cast<uint32_t>(archive.size());
    for (std::size_t index = 0; index < entries.size(); ++index)
    {
        const RawEntry& entry = entries[index];
        Put32(archive, 0x02014b50);
        Put16(archive, 0x031e);
        Put16(archive, 10);
        Put16(archive, 0);
        Put16(archive, entry.mMethod);
        Put16(archive, 0);
        Put16(archive, 0x21);
        Put32(archive, entry.mCrc ? *entry.mCrc : Crc32(entry.mContent));
        Put32(archive, static_cast<uint32_t>(entry.mContent.size()));
        Put32(archive, static_cast<uint32_t>(entry.mContent.size()));
        Put16(archive, static_cast<uint32_t>(entry.mName.size()));
        Put16(archive, static_cast<uint32_t>(entry.mCentralExtra.size()));
        Put16(archive, static_cast<uint32_t>(entry.mComment.size()));
        Put16(archive, 0);
        Put16(archive, 0);
        Put32(archive, 0);
        Put32(archive, offsets[index]);
        archive += entry.mName;
        archive += entry.mCentralExtra;
        archive += entry.mComment;
    }
    // Measured before the end record is appended, which does not count as part of the directory.
    const auto directorySize = static_cast<uint32_t>(archive.size()) - directoryOffset;
    Put32(archive, 0x06054b50);
    Put16(archive, 0);
    Put16(archive, 0);
    Put16(archive, static_cast<uint32_t>(entries.size()));
    Put16(archive, static_cast<uint32_t>(entries.size()));
    Put32(archive, directorySize);
    Put32(archive, directoryOffset);
    Put16(archive, 0);
    return archive;
}

uint16_t Get16(const std::string& bytes, std::size_t offset)
{
    // The casts to unsigned char prevent sign extension, which would turn a byte such as 0xF4 into
    // a negative number and set the upper bits. Reading past the end throws std::out_of_range from
    // at().
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes.at(offset)) |
                                 (static_cast<unsigned char>(bytes.at(offset + 1)) << 8));
}

uint32_t Get32(const std::string& bytes, std::size_t offset)
{
    return static_cast<uint32_t>(Get16(bytes, offset)) |
           (static_cast<uint32_t>(Get16(bytes, offset + 2)) << 16);
}

// Overwrites in place and never lengthens the string; an offset outside it throws.
void Set16(std::string& bytes, std::size_t offset, uint16_t value)
{
    bytes.at(offset) = static_cast<char>(value & 0xFF);
    bytes.at(offset + 1) = static_cast<char>(value >> 8);
}

void Set32(std::string& bytes, std::size_t offset, uint32_t value)
{
    Set16(bytes, offset, static_cast<uint16_t>(value & 0xFFFF));
    Set16(bytes, offset + 2, static_cast<uint16_t>(value >> 16));
}

// Gives npos when the signature does not occur.
std::size_t FindEndRecord(const std::string& archive)
{
    return archive.rfind(std::string("PK\x05\x06", 4));
}

uint32_t Crc32(const std::string& bytes)
{
    // The inner call with Z_NULL returns zlib's starting value for the checksum.
    return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()),
                                       static_cast<uInt>(bytes.size())));
}

// A file that cannot be opened yields an empty string, the same as an empty file.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings a write error to light while it can still be thrown; the destructor
    // would swallow it.
    if (!out.flush())
        throw std::runtime_error("cannot write " + path.string());
}

// The exit code stays -1 when the pipe cannot be opened or the command ends by a signal.
CommandResult RunCommand(const std::string& command)
{
    CommandResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return result;
    std::array<char, 4096> chunk{};
    std::size_t got = 0;
    // Reads until the command closes its output, so it cannot block on a full pipe while pclose
    // waits for it.
    while ((got = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
        result.mOutput.append(chunk.data(), got);
    const int status = pclose(pipe);
    result.mExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string Quote(const std::filesystem::path& path)
{
    std::string quoted = "'";
    for (char c : path.string())
    {
        // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one
        // added and a new one opened: it's becomes 'it'\''s'.
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

} // namespace ZipTestSupport
