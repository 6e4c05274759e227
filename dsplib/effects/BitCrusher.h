#pragma once

#include "basictools/AlignedAllocator.h"
#include "dsplib/effects/common/CompensatedGainGlide.h"
#include "dsplib/framework/Smoother.h"
#include "dsplib/framework/UnitModule.h"

#include <array>
#include <cstdint>

namespace Velkaro::dsp
{

// Lo-fi effect: rate reduction relative to 44.1 kHz (whatever the engine
// rate), which captures one sample per hold period and glides linearly to it
// over the next period, then a mid-rise quantiser of 2^bits levels over
// [-1, 1] with a small dead zone so that silence stays silent. A 10 Hz
// high-pass and an input gain (divided out after the crusher, gliding from
// the gain in use when it changes) come first; a
// dry/wet mix, ramped over each block and smoothed per frame, comes last.
//
// Audio thread only. The wet buffer is sized for the engine block in
// SetSampleRateImpl; Prepare and ProcessImpl allocate nothing.
class BitCrusher : public UnitModule
{
public:
    enum Parameter : uint32_t
    {
        kWet = 0,
        kBitdepth,          // bits, a real number
        kDownsample,        // factor relative to 44.1 kHz; 1 or below: no rate reduction
        kInGainCompensated, // dB, -40..40
        kStereoBC,          // channels minus one: 0 or 1
        kParameterCount,
    };

    enum Input : uint32_t
    {
        kLeftInput = 0,
        kRightInput,
        kWetInput,
        kBitdepthInput,
        kDownsampleInput,
        kNumInputs,
    };

    static constexpr uint32_t kNumOutputs = 2;

    BitCrusher();
    ~BitCrusher() override;

    // Working values, for inspection.
    float GetHoldPeriod() const noexcept { return mPeriod; }
    float GetDeadZone() const noexcept { return mThreshold; }
    uint32_t GetChannelCount() const noexcept { return mChannels; }

protected:
    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    bool Prepare(ProcessBlock& block) noexcept override;
    bool ProcessImpl(ProcessBlock& block) noexcept override;

private:
    void SetPeriod(float factor) noexcept;
    void SetBits(float bits) noexcept;
    float InGainTarget() noexcept;
    void RenderBlock(ProcessBlock& block) noexcept;
    float Quantize(float v) const noexcept;

    float mSampleRate = 0.0f;
    uint32_t mBlockSize = 44;
    // Glides from the gain in use: the held sample is at the old gain.
    CompensatedGainGlide mInGain;
    uint32_t mChannels = 0;

    // DC-blocking high-pass.
    float mB0 = 0.0f;
    float mA1 = 0.0f;
    std::array<float, 2> mHp{};

    // Quantiser: L = 2^bits levels.
    float mHalfLevels = 0.5f;
    float mInvLevels = 1.0f;
    float mTwoOverLevels = 2.0f;
    float mThreshold = 1.0f / 256.0f;

    // Rate reducer.
    float mPeriod = 1.0f;
    float mInvPeriod = 1.0f;
    float mPhase = 0.0f;
    bool mCaptured = false; // hands channel 0's capture to channel 1
    std::array<float, 2> mHeld{};
    std::array<float, 2> mSlope{};

    SmootherInterpLPF mWetSmoother;
    simd::AlignedFloatVector mWetBuffer;
};

} // namespace Velkaro::dsp
