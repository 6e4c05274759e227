/*
 * Loads and unloads sound files through a shared libsndfile binding and splits mono or stereo
 * audio into one float vector per channel. Open stores the handle together with the library
 * reference it came from, and the read, seek and instrument calls go through that pair. They need
 * a successful Open with a non-empty path; without a handle they report failure or zero frames.
 */
#include "engine/voices/SndFile.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "basictools/Log.h"
#include "engine/voices/SndFileLibrary.h"

namespace Velkaro
{
namespace
{

constexpr const char* kLogCategory = "audio_engine";
constexpr std::int64_t kStereoChunkFrames = 512;

} // namespace

SndFile::SndFile() = default;

SndFile::~SndFile()
{
    Close();
}

bool SndFile::Open(const std::string& path, int mode, SF_INFO* info)
{
    Close();
    // An empty path counts as success but leaves the object closed, so a true result alone does
    // not mean there is a handle.
    if (path.empty())
        return true;

    std::shared_ptr<const SndFileLibrary> library = SndFileLibrary::Get();
    SF_INFO* target = info;
    if (target == nullptr)
    {
        mInfo = SF_INFO{};
        target = &mInfo;
    }
    SNDFILE* handle = library->Open(path.c_str(), mode, target);
    if (handle == nullptr)
        return false;
    mInfo = *target;

    // The bit test also matches SFM_RDWR; files opened only for writing skip the check.
    if ((mode & SFM_READ) != 0 && (mInfo.samplerate <= 0 || mInfo.channels <= 0 || mInfo.frames < 0))
    {
        CSingleton<CLog>::GetInstance()->Log(kLogCategory, CLog::Error,
                                             "libsndfile: refusing sample file with invalid format ", path);
        // The members are not set yet, so the handle is closed through the local pointer. A
        // caller's own info keeps the rejected values.
        library->Close(handle);
        mInfo = SF_INFO{};
        return false;
    }

    mLibrary = std::move(library);
    mHandle = handle;
    CSingleton<CLog>::GetInstance()->Log(kLogCategory, CLog::Notice, "libsndfile: Opened sample file ", path);
    return true;
}

void SndFile::Close()
{
    if (mHandle != nullptr)
    {
        if (mLibrary->Close(mHandle) != 0)
            CSingleton<CLog>::GetInstance()->Log(kLogCategory, CLog::Error,
                                                 "libsndfile: error while closing sample file");
        // Cleared even when closing reported an error, so the handle is never closed twice. The
        // library is released last because the close call goes through it.
        mHandle = nullptr;
    }
    mLibrary.reset();
}

std::int64_t SndFile::ReadFloatFrames(float* buffer, std::int64_t frames)
{
    if (mHandle == nullptr || buffer == nullptr || frames <= 0)
        return 0;
    // Negative results become 0, so 0 can mean end of file, an error or no open file.
    return std::max<std::int64_t>(0, mLibrary->ReadFloatFrames(mHandle, buffer, frames));
}

std::int64_t SndFile::Seek(std::int64_t frames, int whence)
{
    if (mHandle == nullptr)
        return -1;
    return mLibrary->Seek(mHandle, frames, whence);
}

bool SndFile::ReadAll(simd::AlignedFloatVector& channel0, simd::AlignedFloatVector& channel1, std::uint64_t maxMs)
{
    if (mHandle == nullptr || (mInfo.channels != 1 && mInfo.channels != 2))
        return false;

    std::int64_t count = std::max<std::int64_t>(0, mInfo.frames);
    if (maxMs != 0)
    {
        // Exact milliseconds: whole seconds would turn a 1500 ms limit into
        // 1 s and anything under 1000 ms into nothing.
        const std::uint64_t limit =
            std::min<std::uint64_t>(maxMs, 1000u * static_cast<std::uint64_t>(kMaxReadFrames)) *
            static_cast<std::uint64_t>(mInfo.samplerate) / 1000u;
        // At 44100 Hz, 1500 ms gives 66150 frames. Capping at kMaxReadFrames + 1 rather than
        // kMaxReadFrames lets an overlong request still fail the check below instead of being
        // silently shortened.
        count = std::min<std::int64_t>(count, static_cast<std::int64_t>(std::min<std::uint64_t>(
                                                  limit, static_cast<std::uint64_t>(kMaxReadFrames) + 1)));
    }
    if (count > kMaxReadFrames)
        return false;

    const auto frames = static_cast<std::size_t>(count);
    if (mInfo.channels == 1)
    {
        // Mono fills channel0 only; channel1 keeps whatever it held.
        channel0.assign(frames, 0.0f);
        const std::int64_t read = ReadFloatFrames(channel0.data(), count);
        return read == count;
    }

    channel0.assign(frames, 0.0f);
    channel1.assign(frames, 0.0f);
    std::array<float, 2 * kStereoChunkFrames> interleaved{};
    std::int64_t done = 0;
    // Never past count: with a length limit the file holds more frames than
    // the vectors.
    while (done < count)
    {
        const std::int64_t ask = std::min(kStereoChunkFrames, count - done);
        const std::int64_t read = ReadFloatFrames(interleaved.data(), ask);
        if (read <= 0)
            break;
        for (std::int64_t i = 0; i < read; ++i)
        {
            channel0[static_cast<std::size_t>(done + i)] = interleaved[static_cast<std::size_t>(2 * i)];
            channel1[static_cast<std::size_t>(done + i)] = interleaved[static_cast<std::size_t>(2 * i + 1)];
        }
        done += read;
    }
    // After a short read the result is false and the vectors keep their full length, with zeros
    // past the last frame read.
    return done == count;
}

bool SndFile::GetInstrument(SF_INSTRUMENT& record)
{
    // Zeroed before the handle check, so the caller never sees stale fields.
    std::memset(&record, 0, sizeof(record));
    if (mHandle == nullptr)
        return false;
    return mLibrary->Command(mHandle, SFC_GET_INSTRUMENT, &record, static_cast<int>(sizeof(record))) == SF_TRUE;
}

std::string SndFile::GetErrorText()
{
    // After a failed Open mLibrary is empty, so the shared library is asked with a null handle.
    std::shared_ptr<const SndFileLibrary> library = mLibrary ? mLibrary : SndFileLibrary::Get();
    const char* text = library->ErrorText(mHandle);
    return text != nullptr ? std::string(text) : std::string();
}

} // namespace Velkaro
