#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "basictools/Log.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempRoot.h"

namespace ZipTestSupport
{

// A fresh folder under /tmp, set as TAVORIN_ROOT for the test's lifetime so
// nothing reaches the real home folder; removed with everything in it.
class ScratchFolder : public Velkaro::Testing::TempRoot
{
public:
    ScratchFolder() : TempRoot("tavorin-ziptool") {}
};

// Turns logging on for every category and collects the lines the logger
// writes; the console copy of each line is swallowed. Logging is switched off
// again when the capture ends.
class LogCapture : public Velkaro::Testing::LogCapture
{
public:
    explicit LogCapture(const std::filesystem::path& folder)
        : Velkaro::Testing::LogCapture(folder, "LogInRelease 1\nDebugAllFlag 1\ncommon debug\n")
    {
    }
};

// One entry of an archive assembled byte by byte, independently of ZipFile,
// so tests can state exactly what a writer put in each field.
struct RawEntry
{
    std::string mName;
    std::string mContent;
    uint16_t mMethod = 0;
    std::string mLocalExtra;
    std::string mCentralExtra;
    std::string mComment;
    std::optional<uint32_t> mCrc;          // the true CRC-32 of the content when empty
    std::optional<std::string> mLocalName; // the same name when empty
};

// Local headers with contents, central directory, end record, in the layout of
// the ZIP format (all little-endian).
std::string BuildArchive(const std::vector<RawEntry>& entries);

uint16_t Get16(const std::string& bytes, std::size_t offset);
uint32_t Get32(const std::string& bytes, std::size_t offset);
void Set16(std::string& bytes, std::size_t offset, uint16_t value);
void Set32(std::string& bytes, std::size_t offset, uint32_t value);

// Byte offset of the end record (last occurrence of its signature).
std::size_t FindEndRecord(const std::string& archive);

// CRC-32 as zlib computes it.
uint32_t Crc32(const std::string& bytes);

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

struct CommandResult
{
    int mExitCode = -1;
    std::string mOutput; // standard output and standard error together
};
CommandResult RunCommand(const std::string& command);

// The path in single quotes for the shell.
std::string Quote(const std::filesystem::path& path);

} // namespace ZipTestSupport
