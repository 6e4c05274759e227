#pragma once

#include "basictools/AlignedAllocator.h"
#include "dsplib/framework/Smoother.h"
#include "dsplib/framework/UnitModule.h"

#include <array>
#include <cstdint>
#include <string>

namespace Velkaro::dsp
{

// Sixteen-mode resonant filter: one-pole low-pass, high-pass and band-pass
// modes, and trapezoidal state-variable modes (low-pass, high-pass,
// band-pass, notch with one to three cascaded stages, and a bell), with
// exponential frequency modulation from an audio-rate input read once per
// block, level compensation of the resonant modes over Q, and the
// state-variable coefficients interpolated per frame across each block.
//
// Modes (integer part of the plain "Mode"): 0 one-pole low-pass; 1..3
// low-pass, 1..3 stages; 4 one-pole high-pass; 5..7 high-pass; 8..10
// band-pass; 11..13 notch; 14 bell ("GaindB" at the centre); 15 one-pole
// low-pass then one-pole high-pass, times 2.
//
// Audio thread only. The per-frame rows are sized for the engine block in
// SetSampleRateImpl; Prepare and ProcessImpl allocate nothing.
class MultiModeBiquad : public UnitModule
{
public:
    enum Parameter : uint32_t
    {
        kMode = 0, // stepped 0..15
        kFreq,     // Hz, exponential 20..20000
        kQ,        // exponential 0.5..15
        kGaindB,   // dB, linear -15..15: bell gain
        kStereo,   // stepped 0..1: channels minus one
        kFMAmount, // 0..1: octaves / 10 per unit of the modulation signal
        kParameterCount,
    };

    enum Input : uint32_t
    {
        kLeftInput = 0,
        kRightInput,
        kFreqInput,
        kQInput,
        kFMAmountInput,
        kFMSignalInput, // first sample: the frequency-modulation signal
        kGaindBInput,   // first sample, clamped to -1..1: offset to the normalised "GaindB"
        kNumInputs,
    };

    static constexpr uint32_t kNumOutputs = 2;
    static constexpr uint32_t kModeCount = 16;
    static constexpr uint32_t kMaxStages = 3;

    enum FilterType : uint32_t
    {
        kLowPass = 0,
        kHighPass,
        kBandPass,
        kNotch,
        kBell,
    };

    explicit MultiModeBiquad(const std::string& name);
    ~MultiModeBiquad() override;

    // Working values, for inspection.
    uint32_t GetMode() const noexcept { return mMode; }
    FilterType GetFilterType() const noexcept { return mType; }
    uint32_t GetStageCount() const noexcept { return mStages; }
    uint32_t GetChannelCount() const noexcept { return mChannels; }
    float GetCutoffInUse() const noexcept { return mCutoff; }
    // The bell mode's amplitude A = 10^(gain / 40) for the gain in use.
    float GetBellAmplitude() const noexcept { return mBellAmplitude; }
    // Linear level compensation of the state-variable modes for the Q in use.
    float CompensationGain() const noexcept;

protected:
    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    bool Prepare(ProcessBlock& block) noexcept override;
    bool ProcessImpl(ProcessBlock& block) noexcept override;

private:
    struct SvfCoefficients
    {
        float mA1 = 0.0f;
        float mA2 = 0.0f;
        float mA3 = 0.0f;
        float mM1 = 0.0f;
    };

    struct OnePole
    {
        float mN0 = 0.0f;
        float mN1 = 0.0f;
        float mD1 = 0.0f;
    };

    void DecodeMode() noexcept;
    void ComputeOnePole() noexcept;
    void ClearStates() noexcept;
    void ReadFrequencyLimits() noexcept;
    void RenderBlock(ProcessBlock& block) noexcept;
    void RenderStateVariable(ProcessBlock& block) noexcept;
    void RenderOnePole(ProcessBlock& block) noexcept;
    float SafeCutoff() const noexcept;

    float mSampleRate = 44100.0f;
    float mInvSampleRate = 1.0f / 44100.0f;
    uint32_t mBlockSize = 44;
    float mInvBlockSize = 1.0f / 44.0f;
    float mMinFreq = 20.0f;
    float mMaxFreq = 20000.0f;

    uint32_t mMode = 1;
    FilterType mType = kLowPass;
    uint32_t mStages = 1;
    bool mStateVariable = true;

    uint32_t mChannels = 0;
    float mCutoff = 0.0f;
    float mQ = 0.5f;
    float mInvQ = 2.0f;
    float mFMAmount = 0.0f;
    float mBellAmplitude = 0.0f;

    // State-variable path: m0 and m2 follow the type, a1..a3 and m1 glide.
    float mM0 = 0.0f;
    float mM2 = 1.0f;
    SvfCoefficients mPrevious;
    std::array<std::array<std::array<float, 2>, 2>, kMaxStages> mSvfState{}; // [stage][channel]{ic1, ic2}

    OnePole mFirst;
    OnePole mSecond;
    std::array<std::array<float, 2>, 2> mOnePoleState{}; // [section][channel]

    SmootherLPF mCutoffSmoother;
    SmootherLPF mGainSmoother;
    SmootherInterpLPF mCompensationSmoother;

    // Rows of one engine block: compensation gain, a1, a2, a3, m1.
    static constexpr uint32_t kRowCount = 5;
    simd::AlignedFloatVector mRows;
};

} // namespace Velkaro::dsp
