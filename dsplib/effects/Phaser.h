#pragma once

#include "basictools/AlignedAllocator.h"
#include "dsplib/framework/ModuleContainer.h"
#include "dsplib/framework/Smoother.h"
#include "dsplib/generators/LFO.h"

#include <array>
#include <cstdint>

namespace Velkaro::dsp
{

// Stereo phaser: a chain of 2 to 12 first-order all-pass stages per channel,
// y[n] = a (y[n-1] - x[n]) + x[n-1], with feedback from the last stage's
// previous output into the chain input, and the output
// (x + g c y) / (1 + g), where g is the wet gain and c a compensation for the
// level the feedback adds. The break frequency f sets the coefficient by the
// bilinear relation a = (2 fs - 2 pi f) / (2 fs + 2 pi f); a control-rate LFO
// (right channel offset by "Stereo" degrees) sweeps f in the normalised
// domain of the "Freq" record, and every coefficient glides through a slew
// limiter of at most 100 / fs per sample.
//
// Flat indices: 0..21 the LFO ("Phaser_LFO_..."), 22..28 the own records.
// Audio thread only; the work buffers are sized in SetSampleRateImpl.
class Phaser : public ModuleContainer<LFO>
{
public:
    enum Own : uint32_t
    {
        kGain = 0,    // wet gain g, at least 0
        kFreq,        // break frequency in Hz (plain), centre of the sweep
        kNPoles,      // stages, 2..12
        kFeedback,    // 0..1
        kLFOAmount,   // sweep depth in the normalised domain of "Freq"
        kStereo,      // degrees, right sweep ahead of the left
        kLFOWaveform, // 0..5
        kOwnCount,
    };
    static constexpr uint32_t kFirstOwn = kMemberParameterCount;
    static constexpr uint32_t kParameterCount = kMemberParameterCount + kOwnCount;

    enum Input : uint32_t
    {
        kLeftInput = 0,
        kRightInput,
        kGainInput,
        kRateInput,
        kFeedbackInput,
        kFrequencyOffsetInput, // first sample added to the sweep of both channels
        kNumInputs,
    };
    static constexpr uint32_t kNumOutputs = 2;
    static constexpr uint32_t kMaxStages = 12;
    static constexpr uint32_t kCompensationSteps = 100;

    // Level compensation of the wet path by feedback, at feedback k / 100.
    static const std::array<float, kCompensationSteps + 1>& CompensationTable() noexcept;

    Phaser();
    ~Phaser() override;

    LFO& GetLFO() noexcept { return GetMember<0>(); }

    // Working values, for inspection: the coefficient that the last block
    // ended on, per channel, the static coefficient and the stage count.
    float GetCoefficient(uint32_t channel) const noexcept
    {
        return mCoefficientLimiters[channel].GetCurrent();
    }
    float GetStaticCoefficient() const noexcept { return mStaticCoefficient; }
    uint32_t GetStageCount() const noexcept { return mStages; }
    int32_t GetWaveform() const noexcept { return mWaveform; }
    // The compensation the table gives a feedback amount (held to 0..1).
    static float Compensation(float feedback) noexcept;

protected:
    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    bool Prepare(ProcessBlock& block) noexcept override;
    bool ProcessImpl(ProcessBlock& block) noexcept override;

private:
    enum Row : uint32_t
    {
        kLfoLeftRow = 0,
        kLfoRightRow,
        kFeedbackRow,
        kCompensationRow,
        kGainRow,
        kInverseGainRow,
        kLeftCoefficientRow,
        kRightCoefficientRow,
        kRowCount,
    };

    struct ChannelState
    {
        float mPreviousInput = 0.0f;
        std::array<float, kMaxStages> mPreviousOutputs{};
    };

    void RenderBlock(ProcessBlock& block) noexcept;
    float Coefficient(float frequency) const noexcept;
    // The break frequency for a normalised sweep offset.
    float SweptFrequency(float offset) noexcept;
    float GainValue(float plain) const noexcept;
    void ClearStages() noexcept;
    float* Row(uint32_t row) noexcept { return mWork.data() + static_cast<size_t>(row) * mBlockSize; }

    float mSampleRate = 44100.0f;
    float mTwoRate = 88200.0f;
    uint32_t mBlockSize = 44;
    float mStaticCoefficient = 1.0f;
    uint32_t mStages = 2;
    float mHalfAmount = 0.0f;
    bool mLFOActive = false;
    int32_t mWaveform = 0;

    std::array<ChannelState, 2> mChannels{};
    SmootherInterpLPF mFeedbackSmoother;
    SmootherInterpLPF mGainSmoother;
    std::array<SmootherSRL, 2> mCoefficientLimiters;
    // The curve a sweep uses while "Freq" has no range of its own (the
    // identity record as built): Hz over the slots' exponential range.
    ModuleParameter mSweepCurve;

    simd::AlignedFloatVector mWork;
};

} // namespace Velkaro::dsp
