#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <sndfile.h>

#include "basictools/AlignedAllocator.h"

namespace Velkaro
{

class SndFileLibrary;

// The instrument record as the sample-file library reports it; carried as an
// opaque 272-byte block by the sample records.
static_assert(sizeof(SF_INSTRUMENT) == 272);

// One sample file opened through the run-time bound sample-file library
// (SndFileLibrary). Used by one thread at a time; the sample managers use it
// on their loader threads only. Operations that need the library bind it on
// first use and throw its std::runtime_error when it cannot be found.
class SndFile
{
public:
    // Longest part of a file ReadAll reads, in frames and in seconds: about
    // 5.8 minutes at 48 kHz, 128 MB as stereo floats. The emulated machine's
    // converter works at 96 kHz, so the duration bound is what keeps its
    // time and memory bounded for a file of a low rate.
    static constexpr std::int64_t kMaxReadFrames = std::int64_t{1} << 24;
    static constexpr std::int64_t kMaxReadSeconds = 360;
    // Rates a sample file may have: below the lowest, the machine's
    // converter would stretch a few bytes into minutes of audio; above the
    // highest no recorder writes.
    static constexpr int kMinSampleRate = 1000;
    static constexpr int kMaxSampleRate = 768000;

    SndFile();
    ~SndFile();

    SndFile(const SndFile&) = delete;
    SndFile& operator=(const SndFile&) = delete;

    // Closes any file held. An empty path returns true and opens nothing.
    // Without info the handle's own record is cleared and used; with it the
    // library fills info and the handle keeps a copy. mode SFM_READ (0x10)
    // reads. A file opened for reading whose channel count is not positive,
    // whose frame count is negative or whose rate lies outside
    // kMinSampleRate..kMaxSampleRate is refused and closed, with an error
    // line on "audio_engine", since every later step divides by the rate.
    // Logs "libsndfile: Opened sample file " + path (notice, "audio_engine").
    bool Open(const std::string& path, int mode = SFM_READ, SF_INFO* info = nullptr);

    // Closes the file when one is open; a failed close is logged as
    // "libsndfile: error while closing sample file" (error, "audio_engine").
    void Close();

    bool IsOpen() const noexcept { return mHandle != nullptr; }
    const SF_INFO& GetInfo() const noexcept { return mInfo; }
    std::int64_t GetFrames() const noexcept { return mInfo.frames; }
    int GetSampleRate() const noexcept { return mInfo.samplerate; }
    int GetChannels() const noexcept { return mInfo.channels; }

    // Up to frames interleaved frames into buffer; 0 at the end or when no
    // file is open.
    std::int64_t ReadFloatFrames(float* buffer, std::int64_t frames);

    // The library's sf_seek; -1 when no file is open.
    std::int64_t Seek(std::int64_t frames, int whence);

    // Reads the open file's frames: the frame count, limited when maxMs is
    // not 0 to maxMs × rate / 1000 frames. A mono file fills channel0 (channel1
    // untouched), a stereo file both, with the frames the library delivers:
    // the vectors grow with what is read, never with what the file claims.
    // A NaN sample is read as 0, an infinite one as full scale. Returns
    // whether every frame asked for was delivered. Another channel count, no
    // open file, a count above kMaxReadFrames or kMaxReadSeconds, or a count
    // that an uncompressed file is too small to hold reads nothing (the
    // vectors stay as they were) and returns false. After a false result,
    // GetReadError says why.
    bool ReadAll(simd::AlignedFloatVector& channel0, simd::AlignedFloatVector& channel1, std::uint64_t maxMs);

    // Why the last ReadAll returned false; empty after one that succeeded.
    const std::string& GetReadError() const noexcept { return mReadError; }

    // Fills record (zeroed first) through SFC_GET_INSTRUMENT; false when no
    // file is open or the file carries no instrument data.
    bool GetInstrument(SF_INSTRUMENT& record);

    // The library's text for the last error of this file, or for the last
    // failed open when no file is open.
    std::string GetErrorText();

private:
    // The binding this file was opened with, held until Close.
    std::shared_ptr<const SndFileLibrary> mLibrary;
    SNDFILE* mHandle = nullptr;
    SF_INFO mInfo{};
    std::string mPath;      // of the open file, for its size
    std::string mReadError; // of the last ReadAll
};

} // namespace Velkaro
