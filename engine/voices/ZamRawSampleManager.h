#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/voices/SampleManager.h"
#include "engine/voices/ZamSampleData.h"
#include "sndfile/RawSampleFile.h"

namespace Velkaro::engine
{

// The zone's loader of the emulated machine's own raw sample files
// (".joxwav", read by RawSampleFile). The bytes are decoded to one channel
// at the output rate (ZamRawSampleData) and handed to the audio thread like
// any other record.
//
// A file RawSampleFile refuses is reported with an error line on
// "audio_engine", the previous record left in place and the refusal told to
// the zone (SampleManager::TakeRefusal); a cut-off file is
// loaded with its missing part silent and a warning line on "audio_engine".
//
// Threads: Load runs on the manager's worker thread; everything the audio
// thread calls is the base's.
class ZamRawSampleManager : public SampleManager<ZamRawSampleData, 1, 0>
{
public:
    static constexpr std::size_t kHeaderBytes = RawSampleFile::kHeaderBytes;
    static constexpr std::size_t kLengthOffset = RawSampleFile::kLengthOffset;
    static constexpr std::uint32_t kMaxPayloadBytes = RawSampleFile::kMaxPayloadBytes;

    ZamRawSampleManager();
    // Stops the worker before the buffers below go: a load in progress
    // finishes first, a queued one is dropped unread.
    ~ZamRawSampleManager() override;

    // Worker thread. Never throws; always clears the slot's loading flag for
    // slot 0 (another slot index loads nothing and leaves the flag alone).
    void Load(std::uint32_t slot, const std::vector<char>& path) override;

private:
    // Throws nothing it does not mean: every refusal is reported here and
    // returns; allocation failures and the like leave as exceptions for
    // Load to report.
    void LoadRawFile(const std::string& path);
    // Null when the file gives no record (reported).
    std::shared_ptr<ZamRawSampleData> BuildRecord(const std::string& path);

    std::vector<std::uint8_t> mPayload; // emptied after each load
};

} // namespace Velkaro::engine
