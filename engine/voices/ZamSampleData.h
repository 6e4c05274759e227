#pragma once

#include <cstdint>

#include "dsplib/framework/RandomGenerator.h"
#include "dsplib/framework/SampleData.h"
#include "engine/voices/MachineSampleCodec.h"

namespace Velkaro::engine
{

// A sample record that carries the emulated machine's codec state. Built
// on a loader thread, then only read.
struct ZamRawSampleData : public dsp::SampleData
{
    // The machine's own raw bytes at rate (its converter rate): decoded to
    // one channel at the output rate. mNumFrames is the decoded count, 0
    // when decoding failed or there were no bytes.
    ZamRawSampleData(std::uint32_t count, const std::uint8_t* bytes, const dsp::SampleDescription& description,
                     float rate);
    // File frames kept as they are, at the file's rate (no conversion).
    ZamRawSampleData(simd::AlignedFloatVector data, const dsp::SampleDescription& description, float rate);
    ZamRawSampleData(simd::AlignedFloatVector left, simd::AlignedFloatVector right,
                     const dsp::SampleDescription& description, float rate);
    ~ZamRawSampleData() override;

    ZamRawSampleData(const ZamRawSampleData&) = delete;
    ZamRawSampleData& operator=(const ZamRawSampleData&) = delete;

    // Dithered from the engine's clock seed, which a test can pin to
    // reproduce a render bit for bit.
    MachineSampleCodec mCodec{dsp::RandomGenerator::GetClockSeed()};

protected:
    ZamRawSampleData(const dsp::SampleDescription& description, std::int32_t channels);
};

// A user sample passed through the machine's converter: encoded to bytes at
// the machine rate and decoded back at the output rate, one or two channels.
// mNumFrames is 0 when the input was empty or a conversion failed.
struct ZamSampleData : public ZamRawSampleData
{
    ZamSampleData(const simd::AlignedFloatVector& data, const dsp::SampleDescription& description, float sourceRate);
    ZamSampleData(const simd::AlignedFloatVector& left, const simd::AlignedFloatVector& right,
                  const dsp::SampleDescription& description, float sourceRate);
    ~ZamSampleData() override;

    std::uint32_t mNumFramesAtMachineRate = 0; // the sample's length at the machine rate, plus 8
};

} // namespace Velkaro::engine
