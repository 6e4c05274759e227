#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/voices/SampleManager.h"
#include "engine/voices/ZamSampleData.h"

namespace Velkaro::engine
{

// The zone's loader of the emulated machine's own raw sample files
// (".joxwav"): a 20-byte header whose bytes 4-7 hold the payload length N
// (32-bit little-endian), then N companded 8-bit samples at the machine's
// converter rate. The bytes are decoded to one channel at the output rate
// (ZamRawSampleData) and handed to the audio thread like any other record.
//
// A file is refused, with an error line on "audio_engine" and the previous
// sample left in place, when it is missing or not a regular file, empty,
// shorter than its header, when N is 0 or above kMaxPayloadBytes, or when
// the file holds fewer than N payload bytes (a cut-off file is not played
// with silence in place of its missing part).
//
// Threads: Load runs on the manager's worker thread; everything the audio
// thread calls is the base's.
class ZamRawSampleManager : public SampleManager<ZamRawSampleData, 1, 0>
{
public:
    static constexpr std::size_t kHeaderBytes = 20;
    static constexpr std::size_t kLengthOffset = 4;
    // About five minutes at the machine's rate, far beyond any sample of the
    // machine; a larger length is taken for a damaged header rather than
    // allocated (it decodes to about 1.7 times as many floats).
    static constexpr std::uint32_t kMaxPayloadBytes = 8u * 1024u * 1024u;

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

    std::array<std::uint8_t, kHeaderBytes> mHeader{};
    std::vector<std::uint8_t> mPayload; // emptied after each load
};

} // namespace Velkaro::engine
