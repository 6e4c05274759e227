#include "sndfile/SndFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "sndfile/SndFileLibrary.h"

namespace Velkaro
{
namespace
{
// The library keeps the log and code of a failed open in process-wide
// buffers, written by every open that fails and read by an error query
// without a handle: opens and those queries take turns.
std::mutex& LibraryStateLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace
namespace
{

constexpr const char* kSndFileLogCategory = "audio_engine";
constexpr std::int64_t kReadChunkFrames = 4096;
// What ReadAll reserves ahead for a file whose claim cannot be checked
// against its size; a real file of that length grows the vectors a few times.
constexpr std::int64_t kInitialReserveFrames = std::int64_t{1} << 20;

// Bytes of one stored sample of an uncompressed subtype; 0 for the others,
// whose size says nothing about their length.
std::int64_t BytesPerStoredSample(int format)
{
    // These containers compress whatever subtype they report.
    const int container = format & SF_FORMAT_TYPEMASK;
    if (container == SF_FORMAT_FLAC || container == SF_FORMAT_OGG || container == SF_FORMAT_MPEG)
        return 0;
    switch (format & SF_FORMAT_SUBMASK)
    {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
        return 1;
    case SF_FORMAT_PCM_16:
        return 2;
    case SF_FORMAT_PCM_24:
        return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 4;
    case SF_FORMAT_DOUBLE:
        return 8;
    default:
        return 0;
    }
}

// A float file may hold NaN and infinities; every later stage (filters, the
// machine's quantiser) would carry them on or hit undefined conversions.
float FiniteSample(float value)
{
    if (std::isnan(value))
        return 0.0f;
    if (std::isinf(value))
        return value > 0.0f ? 1.0f : -1.0f;
    return value;
}

} // namespace

SndFile::SndFile() = default;

SndFile::~SndFile()
{
    Close();
}

bool SndFile::Open(const std::string& path, int mode, SF_INFO* info)
{
    Close();
    if (path.empty())
        return true;

    std::shared_ptr<const SndFileLibrary> library = SndFileLibrary::Get();
    SF_INFO* target = info;
    if (target == nullptr)
    {
        mInfo = SF_INFO{};
        target = &mInfo;
    }
    SNDFILE* handle = nullptr;
    {
        std::lock_guard<std::mutex> lock(LibraryStateLock());
        handle = library->Open(path.c_str(), mode, target);
    }
    if (handle == nullptr)
        return false;
    mInfo = *target;

    if ((mode & SFM_READ) != 0 && (mInfo.samplerate <= 0 || mInfo.channels <= 0 || mInfo.frames < 0))
    {
        GetLogger().Log(kSndFileLogCategory, CLog::Error,
                        "libsndfile: refusing sample file with invalid format ", path);
        library->Close(handle);
        mInfo = SF_INFO{};
        return false;
    }
    if ((mode & SFM_READ) != 0 && (mInfo.samplerate < kMinSampleRate || mInfo.samplerate > kMaxSampleRate))
    {
        GetLogger().Log(kSndFileLogCategory, CLog::Error, "libsndfile: refusing sample file with a rate of ",
                        mInfo.samplerate, " Hz (accepted: ", kMinSampleRate, " to ", kMaxSampleRate, " Hz) ",
                        path);
        library->Close(handle);
        mInfo = SF_INFO{};
        return false;
    }

    mLibrary = std::move(library);
    mHandle = handle;
    mPath = path;
    GetLogger().Log(kSndFileLogCategory, CLog::Notice, "libsndfile: Opened sample file ", path);
    return true;
}

void SndFile::Close()
{
    if (mHandle != nullptr)
    {
        if (mLibrary->Close(mHandle) != 0)
            GetLogger().Log(kSndFileLogCategory, CLog::Error, "libsndfile: error while closing sample file");
        mHandle = nullptr;
    }
    mLibrary.reset();
    mPath.clear();
}

std::int64_t SndFile::ReadFloatFrames(float* buffer, std::int64_t frames)
{
    if (mHandle == nullptr || buffer == nullptr || frames <= 0)
        return 0;
    return std::max<std::int64_t>(0, mLibrary->ReadFloatFrames(mHandle, buffer, frames));
}

std::int64_t SndFile::Seek(std::int64_t frames, int whence)
{
    if (mHandle == nullptr)
        return -1;
    return mLibrary->Seek(mHandle, frames, whence);
}

bool SndFile::ReadAll(simd::AlignedFloatVector& channel0, simd::AlignedFloatVector& channel1,
                      std::uint64_t maxMs)
{
    mReadError.clear();
    if (mHandle == nullptr || (mInfo.channels != 1 && mInfo.channels != 2))
    {
        mReadError = mHandle == nullptr ? "no file is open" : "only mono and stereo files are read";
        return false;
    }

    std::int64_t count = std::max<std::int64_t>(0, mInfo.frames);
    if (maxMs != 0)
    {
        // Exact milliseconds: whole seconds would turn a 1500 ms limit into
        // 1 s and anything under 1000 ms into nothing.
        const std::uint64_t limit =
            std::min<std::uint64_t>(maxMs, 1000u * static_cast<std::uint64_t>(kMaxReadFrames)) *
            static_cast<std::uint64_t>(mInfo.samplerate) / 1000u;
        count = std::min<std::int64_t>(count, static_cast<std::int64_t>(std::min<std::uint64_t>(
                                                  limit, static_cast<std::uint64_t>(kMaxReadFrames) + 1)));
    }
    if (count > kMaxReadFrames || count > kMaxReadSeconds * mInfo.samplerate)
    {
        mReadError = "the file claims " + std::to_string(count) + " frames at " +
                     std::to_string(mInfo.samplerate) + " Hz, more than the limit of " +
                     std::to_string(kMaxReadFrames) + " frames and " + std::to_string(kMaxReadSeconds) + " s";
        return false;
    }
    // An uncompressed file that is too small for the frames it claims has a
    // damaged header; a compressed one is only found out by reading it.
    const std::int64_t frameBytes = BytesPerStoredSample(mInfo.format) * mInfo.channels;
    std::error_code sizeError;
    const std::uintmax_t fileBytes = std::filesystem::file_size(mPath, sizeError);
    if (frameBytes > 0 && !sizeError &&
        static_cast<std::uintmax_t>(count) > fileBytes / static_cast<std::uintmax_t>(frameBytes))
    {
        mReadError = "the file claims " + std::to_string(count) + " frames but its " +
                     std::to_string(fileBytes) + " bytes hold at most " +
                     std::to_string(fileBytes / static_cast<std::uintmax_t>(frameBytes));
        return false;
    }

    // Room grows with what arrives: the claim of a compressed file costs
    // nothing until its frames are really there.
    const auto reserve =
        static_cast<std::size_t>(frameBytes > 0 ? count : std::min(count, kInitialReserveFrames));
    channel0.clear();
    channel0.reserve(reserve);
    if (mInfo.channels == 2)
    {
        channel1.clear();
        channel1.reserve(reserve);
    }
    std::array<float, 2 * kReadChunkFrames> interleaved{};
    std::int64_t done = 0;
    // Never past count: with a length limit the file holds more frames than
    // the vectors.
    while (done < count)
    {
        const std::int64_t ask = std::min(kReadChunkFrames, count - done);
        const std::int64_t read = ReadFloatFrames(interleaved.data(), ask);
        if (read <= 0)
            break;
        const auto values = static_cast<std::size_t>(read * mInfo.channels);
        for (std::size_t i = 0; i < values; ++i)
            interleaved[i] = FiniteSample(interleaved[i]);
        if (mInfo.channels == 1)
        {
            channel0.insert(channel0.end(), interleaved.begin(),
                            interleaved.begin() + static_cast<std::ptrdiff_t>(read));
        }
        else
        {
            for (std::size_t i = 0; i < static_cast<std::size_t>(read); ++i)
            {
                channel0.push_back(interleaved[2 * i]);
                channel1.push_back(interleaved[2 * i + 1]);
            }
        }
        done += read;
    }
    if (done != count)
    {
        mReadError =
            "the file claims " + std::to_string(count) + " frames but delivers " + std::to_string(done);
        return false;
    }
    return true;
}

bool SndFile::GetInstrument(SF_INSTRUMENT& record)
{
    std::memset(&record, 0, sizeof(record));
    if (mHandle == nullptr)
        return false;
    return mLibrary->Command(mHandle, SFC_GET_INSTRUMENT, &record, static_cast<int>(sizeof(record))) ==
           SF_TRUE;
}

std::string SndFile::GetErrorText()
{
    std::shared_ptr<const SndFileLibrary> library = mLibrary ? mLibrary : SndFileLibrary::Get();
    if (mHandle != nullptr)
    {
        const char* text = library->ErrorText(mHandle);
        return text != nullptr ? std::string(text) : std::string();
    }
    std::lock_guard<std::mutex> lock(LibraryStateLock());
    const char* text = library->ErrorText(nullptr);
    return text != nullptr ? std::string(text) : std::string();
}

} // namespace Velkaro
