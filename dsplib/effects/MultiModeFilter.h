#pragma once

#include "basictools/AlignedAllocator.h"
#include "dsplib/framework/DelayLine.h"
#include "dsplib/framework/Smoother.h"
#include "dsplib/framework/UnitModule.h"

#include <array>
#include <cstdint>

namespace Velkaro::dsp
{

// Stereo filter effect: a resonant low-pass, high-pass or band-pass
// trapezoidal state-variable filter of one to three cascaded stages (12, 24
// or 36 dB per octave), or a feedback or feed-forward comb tuned in Hz. A
// level compensation over mode, stages and Q keeps resonant settings from
// jumping in loudness; a dry/wet mix is built in.
//
// Per block: the cut-off glides through a one-pole ticked once per block,
// the filter coefficients ramp linearly across the block, "Wet" and the
// compensation follow per frame, and the comb delay slews at most 1.65
// samples per sample.
//
// Audio thread only. The comb lines and the per-frame rows are sized for the
// rate in SetSampleRateImpl; Prepare and ProcessImpl allocate nothing.
class MultiModeFilter : public UnitModule
{
public:
    enum Parameter : uint32_t
    {
        kWet = 0,  // linear 0..1
        kMode,     // stepped 0..4, see Mode
        kFreq,     // Hz, exponential 20..20000: modes 0..2
        kQ,        // exponential 0.5..15; the comb modes use its normalised value as comb gain
        kSlope,    // dB per octave, stepped 12, 24, 36: stages = Slope / 12
        kCombFreq, // Hz, exponential 20..2000: comb delay = fs / CombFreq
        kParameterCount,
    };

    enum Mode : int32_t
    {
        kLowPass = 0,
        kHighPass,
        kBandPass,
        kFeedbackComb,
        kFeedForwardComb,
    };

    enum Input : uint32_t
    {
        kLeftInput = 0,
        kRightInput,
        kWetInput,
        kFreqInput, // "Freq" in modes 0..2, "CombFreq" in the comb modes
        kQInput,
        kNumInputs,
    };

    static constexpr uint32_t kNumOutputs = 2;
    static constexpr uint32_t kMaxStages = 3;
    // The cut-off never passes this share of the rate: tan(pi f / fs) is no
    // prewarp beyond half the rate, and "Freq" reaches above it under 40 kHz.
    static constexpr float kMaxCutoffRatio = 0.49f;

    MultiModeFilter();
    ~MultiModeFilter() override;

    // Linear level compensation for a mode, stage count and Q.
    static float ComputeGainCompensation(int32_t mode, uint32_t stages, float q) noexcept;

    // Working values, for inspection.
    int32_t GetMode() const noexcept { return mMode; }
    uint32_t GetStageCount() const noexcept { return mStages; }
    float GetCutoffInUse() const noexcept { return mCutoff; }
    float GetCombDelay() const noexcept { return mDelaySmoother.GetCurrent(); }
    float GetCombGain() const noexcept { return mCombGain; }

protected:
    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    bool Prepare(ProcessBlock& block) noexcept override;
    bool ProcessImpl(ProcessBlock& block) noexcept override;

private:
    struct Coefficients
    {
        float mA1 = 0.0f;
        float mA2 = 0.0f;
        float mA3 = 0.0f;
        float mM0 = 0.0f;
        float mM1 = 0.0f;
        float mM2 = 0.0f;
    };

    Coefficients ComputeCoefficients() const noexcept;
    void ReadMode() noexcept;
    void ReadStages() noexcept;
    void SetQ(float q) noexcept;
    float CombDelayTarget(float combFreq) const noexcept;
    void ClearFilterStates() noexcept { mStates = {}; }
    void ClearCombLines() noexcept;
    void RenderBlock(ProcessBlock& block) noexcept;
    void RenderFilter(ProcessBlock& block, const float* wet) noexcept;
    void RenderComb(ProcessBlock& block, const float* wet) noexcept;

    float mSampleRate = 44100.0f;
    float mInvSampleRate = 1.0f / 44100.0f;
    uint32_t mBlockSize = 44;
    float mInvBlockSize = 1.0f / 44.0f;

    int32_t mMode = kLowPass;
    uint32_t mStages = 1;
    bool mComb = false;
    bool mFeedbackComb = false;

    float mCutoff = 20.0f;
    float mQ = 0.5f;
    float mK = 2.0f;
    float mCombGain = 0.0f;
    Coefficients mPrevious;

    // [stage][channel]{ic1, ic2}
    std::array<std::array<std::array<float, 2>, 2>, kMaxStages> mStates{};

    SmootherLPF mCutoffSmoother;
    SmootherInterpLPF mWetSmoother;
    SmootherInterpLPF mCompensationSmoother;
    SmootherSRL mDelaySmoother;
    std::array<DelayLine, 2> mCombLines;

    // Rows of one engine block: wet, compensation, comb delay, a1, a2, a3, m1.
    enum Row : uint32_t
    {
        kWetRow = 0,
        kCompensationRow,
        kDelayRow,
        kA1Row,
        kA2Row,
        kA3Row,
        kM1Row,
        kRowCount,
    };
    float* GetRow(Row row) noexcept { return mRows.data() + static_cast<size_t>(row) * mBlockSize; }
    simd::AlignedFloatVector mRows;
};

} // namespace Velkaro::dsp
