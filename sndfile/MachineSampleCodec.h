#pragma once

#include <array>
#include <cstdint>

namespace Velkaro::engine
{

// The sample path of the emulated machine: 8-bit companded bytes at its
// converter rate. User audio is encoded to those bytes and decoded back to
// the output rate, so it takes on the machine's sound; the machine's own raw
// bytes are only decoded.
//
// Byte format (no bit inversion): bit 7 sign (1 negative), bits 6-4 segment
// s, bits 3-0 step j; the magnitude is kSegmentBase[s] + j × kSegmentStep[s]
// on a scale whose full value is kFullScaleLevel.
//
// Thread: the loader thread that builds a sample record; one codec per
// record, so records can be built in parallel. Computes in single precision.
class MachineSampleCodec
{
public:
    static constexpr float kMachineRate = 27778.0f;
    static constexpr float kEncoderRate = 96000.0f;
    static constexpr float kOutputRate = 48000.0f;
    static constexpr float kFullScaleLevel = 8031.0f;
    static constexpr std::array<std::int32_t, 8> kSegmentBase = {0, 33, 99, 231, 495, 1023, 2079, 4191};
    static constexpr std::array<std::int32_t, 8> kSegmentStep = {2, 4, 8, 16, 32, 64, 128, 256};

    // Seed 0 takes the system clock's microsecond count.
    explicit MachineSampleCodec(std::uint32_t seed = 0);
    ~MachineSampleCodec();

    MachineSampleCodec(const MachineSampleCodec&) = delete;
    MachineSampleCodec& operator=(const MachineSampleCodec&) = delete;

    // count floats at sourceRate to bytes at the machine rate; samples are
    // clipped to full scale first, a NaN taken as 0. The number of
    // bytes written, or -1 when the conversion leaves input unconsumed or
    // the bytes would exceed capacity.
    std::int32_t Encode(const float* input, std::int32_t count, std::uint8_t* output, std::int32_t capacity,
                        float sourceRate);

    // count bytes at the machine rate to floats at the output rate; the
    // number of frames written, or -1 when the conversion leaves input
    // unconsumed (capacity too small).
    std::int32_t Decode(const std::uint8_t* input, std::int32_t count, float* output, std::int32_t capacity);

    // The level of one byte before any filter, as a fraction of full scale.
    static float ExpandByte(std::uint8_t byte) noexcept;
    // The byte of one sample at the encoder's output (after emphasis); a NaN
    // gives the byte of 0.
    static std::uint8_t QuantizeSample(float sample) noexcept;

    std::uint32_t GetDitherState() const noexcept { return mDitherState; }
    // Restarts the dither from seed (0 is taken as 1: a zero state stays 0).
    void SeedDither(std::uint32_t seed) noexcept { mDitherState = seed != 0 ? seed : 1u; }
    double GetFactor() const noexcept { return mFactor; }

private:
    // One whole-signal pass of the resampler with the end-of-input flag.
    // Each pass takes a fresh handle (a copy of a never-used one kept per
    // factor for the process) and closes it when done: the resampler has no
    // reset of its own, and a record must not keep its memory for its
    // lifetime.
    std::int32_t Resample(float* input, std::int32_t count, float* output, std::int32_t capacity,
                          std::int32_t& consumed);

    float mEncoderState = 0.0f;  // pre-emphasis
    float mHighPassState = 0.0f; // decoder high-pass
    float mLowPassState = 0.0f;  // decoder de-emphasis
    void* mResampler = nullptr;  // open only during a pass
    double mFactor = 1.0;        // output rate / input rate of the current pass
    std::uint32_t mDitherState = 0;
};

} // namespace Velkaro::engine
