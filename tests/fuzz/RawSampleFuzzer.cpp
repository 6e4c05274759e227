// The emulated machine's raw sample files (".joxwav": a 20-byte header with
// the payload length at bytes 4-7, then the companded bytes) through the
// zone's raw loader. Oracles: a file is published exactly when its header
// is sound (whole, length not 0 and at most the payload cap; worked out here
// from the bytes themselves; a payload cut short plays its missing part as
// silence), the record then holds the header's length decoded at the output
// rate and only finite frames, and a refused file leaves the previous sample
// in place.
// Allocation cap and time bound: -rss_limit_mb=2048 -malloc_limit_mb=512
// -timeout=300.

#include <cstdint>
#include <string>

#include "engine/voices/ZamRawSampleManager.h"
#include "sndfile/MachineSampleCodec.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/SampleLoading.h"

namespace
{

using Velkaro::engine::MachineSampleCodec;
using Velkaro::engine::ZamRawSampleData;
using Velkaro::engine::ZamRawSampleManager;
using Velkaro::Fuzz::SampleLoading;

std::string WriteGoodRawSample()
{
    std::string file(20, '\0');
    const std::uint32_t length = 2000;
    for (int i = 0; i < 4; ++i)
        file[4 + static_cast<std::size_t>(i)] = static_cast<char>((length >> (8 * i)) & 0xFF);
    for (std::uint32_t i = 0; i < length; ++i)
        file += static_cast<char>(i * 37);
    return Velkaro::Fuzz::WriteScratchFile("good.joxwav", reinterpret_cast<const std::uint8_t*>(file.data()),
                                           file.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static SampleLoading<ZamRawSampleManager, ZamRawSampleData> loading(WriteGoodRawSample());

    std::uint32_t length = 0;
    bool sound = size >= ZamRawSampleManager::kHeaderBytes;
    if (sound)
    {
        for (int i = 3; i >= 0; --i)
            length = (length << 8) | data[ZamRawSampleManager::kLengthOffset + static_cast<std::size_t>(i)];
        sound = length > 0 && length <= ZamRawSampleManager::kMaxPayloadBytes;
    }

    const std::string path = Velkaro::Fuzz::WriteScratchFile("input.joxwav", data, size);
    const ZamRawSampleData* record = loading.Load(path);
    if (record == nullptr)
    {
        // Only a payload too short to leave the converter one frame may
        // decode to nothing.
        FUZZ_EXPECT(!sound || length < 8, "a sound file of " + std::to_string(length) + " bytes was refused");
        return 0;
    }
    FUZZ_EXPECT(sound, "a damaged file was published");
    FUZZ_EXPECT(record->mNumChannels == 1,
                "a raw record of " + std::to_string(record->mNumChannels) + " channels");
    const double expected =
        static_cast<double>(length) * MachineSampleCodec::kOutputRate / MachineSampleCodec::kMachineRate;
    FUZZ_EXPECT(static_cast<double>(record->mNumFrames) >= expected - 16.0 &&
                    static_cast<double>(record->mNumFrames) <= expected + 16.0,
                std::to_string(length) + " bytes decoded to " + std::to_string(record->mNumFrames) +
                    " frames");
    FUZZ_EXPECT(Velkaro::Fuzz::AllFramesFinite(*record), "a raw record holds NaN or infinite frames");
    return 0;
}
