/*
 * Turns a raw sample file into a byte vector of exactly the length its header declares. The path
 * is checked first, then the header is read and its length checked, and only then is the payload
 * allocated and filled. Each refusal returns before payload is touched, so the caller's old
 * contents survive it.
 */
#include "sndfile/RawSampleFile.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace Velkaro::engine
{
namespace
{

// Closes the file on every return path and when an allocation throws; unique_ptr skips the call
// for a null pointer, so fclose never receives one.
struct RawSampleFileCloser
{
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};

} // namespace

bool RawSampleFile::ReadPayload(const std::string& path, std::vector<std::uint8_t>& payload,
                                std::string& error, std::string& warning)
{
    namespace fs = std::filesystem;
    warning.clear();
    // With an error_code the filesystem queries report failure here instead of throwing; a missing
    // path simply counts as not regular.
    std::error_code failure;
    if (!fs::is_regular_file(fs::path(path), failure))
    {
        error = "not a regular file";
        return false;
    }
    const std::uintmax_t size = fs::file_size(fs::path(path), failure);
    if (failure)
    {
        error = "the file size cannot be read: " + failure.message();
        return false;
    }
    if (size == 0)
    {
        error = "the file is empty";
        return false;
    }
    if (size < kHeaderBytes)
    {
        error = "the file is shorter than its 20-byte header";
        return false;
    }

    std::unique_ptr<std::FILE, RawSampleFileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
    {
        error = "the file cannot be opened";
        return false;
    }
    std::array<std::uint8_t, kHeaderBytes> header{};
    // Still checked after the size test, since the file can shrink before it is opened.
    if (std::fread(header.data(), 1, kHeaderBytes, file.get()) != kHeaderBytes)
    {
        error = "the header cannot be read";
        return false;
    }
    // Built byte by byte, so the host's byte order does not matter: 00 01 00 00 gives 256. The
    // casts keep a top byte of 0x80 or more from being shifted into a signed int's sign bit.
    const std::uint32_t length = static_cast<std::uint32_t>(header[kLengthOffset]) |
                                 (static_cast<std::uint32_t>(header[kLengthOffset + 1]) << 8) |
                                 (static_cast<std::uint32_t>(header[kLengthOffset + 2]) << 16) |
                                 (static_cast<std::uint32_t>(header[kLengthOffset + 3]) << 24);
    if (length == 0)
    {
        error = "the header gives a payload length of 0";
        return false;
    }
    // Checked before anything is allocated: a damaged length must not make
    // the reader reserve gigabytes of zeros.
    if (length > kMaxPayloadBytes)
    {
        error = "the header gives a payload length of " + std::to_string(length) +
                " bytes, above the limit of " + std::to_string(kMaxPayloadBytes);
        return false;
    }
    payload.assign(length, 0);
    // A cut-off file plays what it holds; the missing part stays silence.
    // The count read, not the size taken above, says how much arrived: the
    // file may change in between.
    const std::size_t read = std::fread(payload.data(), 1, length, file.get());
    // With a length of 1000 and 600 bytes read, the last 400 stay 0. Bytes beyond the declared
    // length are ignored without a warning.
    if (read < length)
        warning = "the file was cut short: the header gives a payload length of " + std::to_string(length) +
                  " bytes but the file holds " + std::to_string(read) + "; the missing " +
                  std::to_string(length - read) + " bytes play as silence";
    return true;
}

} // namespace Velkaro::engine
