#pragma once

#include <cstddef>
#include <cstdint>

#include "dsplib/framework/SampleData.h"
#include "sndfile/MachineSampleCodec.h"

namespace Velkaro::engine
{

// A sample record that carries the emulated machine's codec state. Built
// on a loader thread, then only read.
struct ZamRawSampleData : public dsp::SampleData
{
    // The machine's own raw bytes at rate (its converter rate): decoded to
    // one channel at the output rate. mNumFrames is the decoded count, 0
    // when decoding failed or there were no bytes.
    ZamRawSampleData(std::uint32_t count, const std::uint8_t* bytes,
                     const dsp::SampleDescription& description, float rate);
    // File frames kept as they are, at the file's rate (no conversion).
    ZamRawSampleData(simd::AlignedFloatVector data, const dsp::SampleDescription& description, float rate);
    ZamRawSampleData(simd::AlignedFloatVector left, simd::AlignedFloatVector right,
                     const dsp::SampleDescription& description, float rate);
    ~ZamRawSampleData() override;

    ZamRawSampleData(const ZamRawSampleData&) = delete;
    ZamRawSampleData& operator=(const ZamRawSampleData&) = delete;

    // A converted record seeds the dither from the frames it converts
    // (ContentSeed), so one sample converts to the same bits in every
    // instance and every run, and a restored project sounds as it was saved.
    MachineSampleCodec mCodec{kBaseDitherSeed};

    static constexpr std::uint32_t kBaseDitherSeed = 0x1B873593u;
    // A seed from the bits of count frames: equal frames, equal seed.
    static std::uint32_t ContentSeed(const float* frames, std::size_t count) noexcept;

protected:
    ZamRawSampleData(const dsp::SampleDescription& description, std::int32_t channels);
};

// A user sample passed through the machine's converter: encoded to bytes at
// the machine rate and decoded back at the output rate, one or two channels.
// mNumFrames is 0 when the input was empty or a conversion failed.
struct ZamSampleData : public ZamRawSampleData
{
    ZamSampleData(const simd::AlignedFloatVector& data, const dsp::SampleDescription& description,
                  float sourceRate);
    ZamSampleData(const simd::AlignedFloatVector& left, const simd::AlignedFloatVector& right,
                  const dsp::SampleDescription& description, float sourceRate);
    ~ZamSampleData() override;

    std::uint32_t mNumFramesAtMachineRate = 0; // the sample's length at the machine rate, plus 8
};

} // namespace Velkaro::engine
