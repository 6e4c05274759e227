#include "engine/voices/ZamRawSampleManager.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>

namespace Velkaro::engine
{
namespace
{

struct FileCloser
{
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};

using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

} // namespace

ZamRawSampleManager::ZamRawSampleManager() = default;

ZamRawSampleManager::~ZamRawSampleManager()
{
    StopWorker();
}

void ZamRawSampleManager::Load(std::uint32_t slot, const std::vector<char>& path)
{
    // One slot, one loading flag: the zone only ever asks for slot 0.
    if (slot != 0)
        return;
    std::string text;
    try
    {
        text.assign(path.begin(), path.end());
        LoadRawFile(text);
    }
    catch (const std::exception& error)
    {
        ReportFailure(text, error.what());
    }
    catch (...)
    {
        ReportFailure(text, "unknown error");
    }
    mPayload.clear();
    mPayload.shrink_to_fit();
    mLoading[0].exchange(0, std::memory_order_acq_rel);
}

void ZamRawSampleManager::LoadRawFile(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::is_regular_file(fs::path(path), error))
    {
        ReportFailure(path, "not a regular file");
        return;
    }
    const std::uintmax_t size = fs::file_size(fs::path(path), error);
    if (error)
    {
        ReportFailure(path, "the file size cannot be read: " + error.message());
        return;
    }
    if (size == 0)
    {
        ReportFailure(path, "the file is empty");
        return;
    }
    if (size < kHeaderBytes)
    {
        ReportFailure(path, "the file is shorter than its 20-byte header");
        return;
    }

    FileHandle file(std::fopen(path.c_str(), "rb"));
    if (!file)
    {
        ReportFailure(path, "the file cannot be opened");
        return;
    }
    mHeader.fill(0);
    if (std::fread(mHeader.data(), 1, kHeaderBytes, file.get()) != kHeaderBytes)
    {
        ReportFailure(path, "the header cannot be read");
        return;
    }
    const std::uint32_t length = static_cast<std::uint32_t>(mHeader[kLengthOffset]) |
                                 (static_cast<std::uint32_t>(mHeader[kLengthOffset + 1]) << 8) |
                                 (static_cast<std::uint32_t>(mHeader[kLengthOffset + 2]) << 16) |
                                 (static_cast<std::uint32_t>(mHeader[kLengthOffset + 3]) << 24);
    if (length == 0)
    {
        ReportFailure(path, "the header gives a payload length of 0");
        return;
    }
    // Checked before anything is allocated: a damaged length must not make
    // the loader reserve gigabytes of zeros.
    if (length > kMaxPayloadBytes)
    {
        ReportFailure(path, "the header gives a payload length of " + std::to_string(length) +
                                " bytes, above the limit of " + std::to_string(kMaxPayloadBytes));
        return;
    }
    if (length > size - kHeaderBytes)
    {
        ReportFailure(path, "the header gives a payload length of " + std::to_string(length) +
                                " bytes but the file holds " + std::to_string(size - kHeaderBytes));
        return;
    }

    mPayload.assign(length, 0);
    if (std::fread(mPayload.data(), 1, length, file.get()) != length)
    {
        // The file shrank between the size check and the read.
        ReportFailure(path, "the payload cannot be read in full");
        return;
    }
    file.reset();

    auto record = std::make_shared<ZamRawSampleData>(length, mPayload.data(), dsp::SampleDescription{},
                                                     MachineSampleCodec::kMachineRate);
    if (record->mNumFrames == 0)
    {
        ReportFailure(path, "the payload decodes to no frames");
        return;
    }
    Publish(record);
}

} // namespace Velkaro::engine
