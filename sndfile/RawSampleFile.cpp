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

struct RawSampleFileCloser
{
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};

} // namespace

bool RawSampleFile::ReadPayload(const std::string& path, std::vector<std::uint8_t>& payload,
                                std::string& error)
{
    namespace fs = std::filesystem;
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
    if (std::fread(header.data(), 1, kHeaderBytes, file.get()) != kHeaderBytes)
    {
        error = "the header cannot be read";
        return false;
    }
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
    if (length > size - kHeaderBytes)
    {
        error = "the header gives a payload length of " + std::to_string(length) +
                " bytes but the file holds " + std::to_string(size - kHeaderBytes);
        return false;
    }

    payload.assign(length, 0);
    if (std::fread(payload.data(), 1, length, file.get()) != length)
    {
        // The file shrank between the size check and the read.
        error = "the payload cannot be read in full";
        payload.clear();
        return false;
    }
    return true;
}

} // namespace Velkaro::engine
