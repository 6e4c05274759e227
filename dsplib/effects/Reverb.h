#pragma once

#include "basictools/AlignedAllocator.h"
#include "dsplib/effects/DattorroCore.h"
#include "dsplib/framework/DelayLine.h"
#include "dsplib/framework/ModuleContainer.h"
#include "dsplib/framework/Smoother.h"

#include <array>
#include <cstdint>
#include <string>

namespace Velkaro::dsp
{

// Algorithmic stereo reverb: first-order low-pass and high-pass on the input,
// early reflections from two eight-tap delay lines, the plate tail of a
// DattorroCore fed with the band-limited mono sum, and an equal-power dry/wet
// law with a mid/side width control and an output gain. The dry path is the
// unfiltered input.
//
// Flat parameters 0..13 are the core's, 14..23 the reverb's own. Audio thread
// only: the early lines and the work buffer are sized in SetSampleRateImpl;
// Prepare and ProcessImpl allocate nothing.
class Reverb : public ModuleContainer<DattorroCore>
{
public:
    enum Parameter : uint32_t
    {
        kLPBandWith = kMemberParameterCount, // Hz
        kHPBandWith,                         // Hz
        kWet,                                // 0..1
        kEarlyON,                            // on at 0.5 or more
        kEarlySize,                          // percent (x 0.01), 0..500
        kEarlyMix,                           // share of early reflections against the tail
        kInvertEarly,                        // reversed tap gains above 0.5
        kOutputGain,                         // dB
        kMSMix,                              // 0 mono .. 0.5 full stereo
        kSmoothTimeDelayCont,                // glide time of "EarlySize", seconds
        kEnd,
    };
    static constexpr uint32_t kParameterCount = kEnd;

    enum Input : uint32_t
    {
        kLeftInput = 0,
        kRightInput,
        kWetInput,
        kLPBandWithInput,
        kHPBandWithInput,
        kFirstCoreInput, // 5..9 go to the core's inputs 1..5
        kNumInputs = kFirstCoreInput + 5,
    };

    static constexpr uint32_t kNumOutputs = 2;
    static constexpr uint32_t kNumTaps = 8;
    // Tail level inside the equal-power law.
    static constexpr float kWetScale = 0.26801017f;

    explicit Reverb(std::string name);
    ~Reverb() override;

    DattorroCore& GetCore() noexcept { return GetMember<0>(); }

    // Working values, for inspection.
    float GetEarlySizeFactor() const noexcept { return mSizeFactor; }
    float GetEarlyMix() const noexcept { return mEarlyMix; }
    int32_t GetEarlyTapLength(uint32_t line, uint32_t tap) const noexcept { return mTapLengths[line][tap]; }
    float GetEarlyTapGain(uint32_t tap) const noexcept { return mTapGains[tap]; }
    float GetOutputGain() const noexcept { return mGain; }

protected:
    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    bool Prepare(ProcessBlock& block) noexcept override;
    bool ProcessImpl(ProcessBlock& block) noexcept override;

private:
    void RenderBlock(ProcessBlock& block) noexcept;
    void UpdateTapLengths() noexcept;
    void UpdateTapGains() noexcept;
    void UpdateFilters(float lowPassHz, float highPassHz) noexcept;
    float OwnPlain(uint32_t index) noexcept;
    float OwnModulated(uint32_t index, const ProcessBlock& block, uint32_t input) noexcept;
    float EarlySizeTarget() noexcept;
    float GainDb() noexcept;

    float mRate = DattorroCore::kReferenceRate;
    float mRatio = 1.0f;
    uint32_t mBlockSize = 44;

    // First-order input filters: y = b0 x + z; z = b1 x - a1 y.
    float mLpB0 = 0.0f, mLpB1 = 0.0f, mLpA1 = 0.0f;
    float mHpB0 = 0.0f, mHpB1 = 0.0f, mHpA1 = 0.0f;
    std::array<float, 2> mLpState{};
    std::array<float, 2> mHpState{};

    std::array<DelayLine, 2> mEarlyLines;
    DelayLineBlock mEarlyBlock; // holds the storage of mEarlyLines
    std::array<std::array<int32_t, kNumTaps>, 2> mTapLengths{};
    std::array<float, kNumTaps> mTapGains{};
    float mSizeFactor = 1.0f;

    SmootherInterpLPF mWetSmoother;
    SmootherLPF mEarlyMixSmoother;
    SmootherLPF mGainSmoother;
    SmootherLPF mMSMixSmoother;
    SmootherLPF mEarlySizeSmoother;

    float mEarlyMix = 0.0f;
    float mGain = 1.0f;
    float mSideGain = 0.5f;
    float mMidGain = 0.5f;
    bool mEarlyOn = false;
    bool mInvertEarly = false;

    // Eight rows of mBlockSize floats: wet, mono sum, early L/R, filtered
    // L/R, tail L/R.
    simd::AlignedFloatVector mWork;
};

} // namespace Velkaro::dsp
