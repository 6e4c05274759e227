// Sample files of any format the sample-file library reads, through the
// zone's plain loader and, for a file the plain loader takes, through the
// emulated machine's loader (encoder and decoder). Oracles: a refused file
// leaves the previous sample in place; a published record has one or two
// channels, at most the frame cap, and only finite frames; a plain record
// holds exactly the frames the reader delivered. Allocation cap and time
// bound: -rss_limit_mb=2048 -malloc_limit_mb=512 (a capped stereo sample is
// 128 MB) and -timeout=300 (the emulated converter works on up to six
// minutes of audio at 96 kHz).

#include <cstdint>
#include <string>

#include "dsplib/framework/SampleData.h"
#include "engine/voices/SampleManager.h"
#include "engine/voices/ZamSampleData.h"
#include "sndfile/SndFile.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/SampleLoading.h"

namespace
{

using Velkaro::SndFile;
using Velkaro::dsp::SampleData;
using Velkaro::engine::SampleManager;
using Velkaro::engine::ZamSampleData;
using Velkaro::Fuzz::SampleLoading;

// A short mono 16-bit file written byte by byte: the previous sample that
// the first refused input must leave in place.
std::string WriteGoodSample()
{
    const std::uint32_t frames = 4410;
    std::string wav = "RIFF";
    auto u32 = [&wav](std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            wav += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto u16 = [&wav](std::uint16_t v)
    {
        wav += static_cast<char>(v & 0xFF);
        wav += static_cast<char>(v >> 8);
    };
    u32(36 + frames * 2);
    wav += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(44100);
    u32(44100 * 2);
    u16(2);
    u16(16);
    wav += "data";
    u32(frames * 2);
    for (std::uint32_t i = 0; i < frames; ++i)
        u16(static_cast<std::uint16_t>((i % 100) * 300));
    return Velkaro::Fuzz::WriteScratchFile("good.wav", reinterpret_cast<const std::uint8_t*>(wav.data()),
                                           wav.size());
}

template <typename Data> void CheckRecord(const Data& record)
{
    FUZZ_EXPECT(record.mNumChannels == 1 || record.mNumChannels == 2,
                "a record of " + std::to_string(record.mNumChannels) + " channels");
    FUZZ_EXPECT(record.mNumFrames > 0, "a published record without frames");
    FUZZ_EXPECT(Velkaro::Fuzz::AllFramesFinite(record), "a published record holds NaN or infinite frames");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string good = WriteGoodSample();
    static SampleLoading<SampleManager<SampleData>, SampleData> plain(good);
    static SampleLoading<SampleManager<ZamSampleData>, ZamSampleData> emulated(good);

    const std::string path = Velkaro::Fuzz::WriteScratchFile("input.snd", data, size);

    // The reader alone: whatever it claims, it delivers what it says.
    {
        SndFile file;
        if (file.Open(path))
        {
            Velkaro::simd::AlignedFloatVector left;
            Velkaro::simd::AlignedFloatVector right;
            if (file.ReadAll(left, right, 0))
            {
                FUZZ_EXPECT(static_cast<std::int64_t>(left.size()) == file.GetFrames(),
                            "ReadAll succeeded with " + std::to_string(left.size()) + " of " +
                                std::to_string(file.GetFrames()) + " frames");
                FUZZ_EXPECT(left.size() <= static_cast<std::size_t>(SndFile::kMaxReadFrames),
                            "beyond the cap");
                FUZZ_EXPECT(file.GetChannels() == 1 || right.size() == left.size(),
                            "channels of unequal length");
            }
            else
            {
                FUZZ_EXPECT(!file.GetReadError().empty(), "ReadAll failed without a reason");
            }
        }
    }

    const SampleData* record = plain.Load(path);
    if (record == nullptr)
        return 0;
    CheckRecord(*record);
    FUZZ_EXPECT(record->mNumFrames <= static_cast<std::uint64_t>(SndFile::kMaxReadFrames), "beyond the cap");
    FUZZ_EXPECT(record->mChannels[0].size() == record->mNumFrames,
                "a plain record's channel is not its length");

    if (const ZamSampleData* converted = emulated.Load(path))
    {
        CheckRecord(*converted);
    }
    return 0;
}
