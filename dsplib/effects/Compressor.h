#pragma once

#include "basictools/AlignedAllocator.h"
#include "dsplib/framework/Smoother.h"
#include "dsplib/framework/UnitModule.h"

#include <array>
#include <cstdint>
#include <string>

namespace Velkaro::dsp
{

// Feed-forward compressor: peak detector (optionally smoothed), gain computer
// in dB with threshold, ratio and a quadratic soft knee, attack/release
// smoothing of the gain in dB, automatic make-up, input and output gains
// (gliding in dB),
// linked or independent stereo detection and a dry/wet mix. The gain
// reduction is published after every block in "OutGainReduction" (0..1).
//
// Audio thread only. The wet buffer is sized in SetSampleRateImpl; Prepare
// and ProcessImpl allocate nothing.
class Compressor : public UnitModule
{
public:
    enum Parameter : uint32_t
    {
        kWet = 0,              // 0..1
        kInGainCompensated,    // dB, added to the input gain, taken off the output gain
        kInputGain,            // dB
        kOutputGain,           // dB
        kAttack,               // ms
        kRelease,              // ms
        kThreshold,            // dB
        kRatio,                // 1 = no compression; below 1 counts as 1
        kKneeWidth,            // dB; 0 = hard knee
        kMakeup,               // automatic make-up at 0.5 or more
        kStereoMode,           // linked detection at 0.5 or more
        kRMS,                  // detector on squares
        kOutGainReduction,     // output: the gain-reduction meter
        kLevelMeasureSmoothAR, // detector smoothing above 0.5
        kLevelMeasureAtMs,     // detector attack, ms
        kLevelMeasureReMs,     // detector release, ms
        kParameterCount,
    };

    enum Input : uint32_t
    {
        kLeftInput = 0,
        kRightInput,
        kWetInput,
        kReleaseInput,
        kThresholdInput,
        kRatioInput,
        kNumInputs,
    };

    static constexpr uint32_t kNumOutputs = 2;

    explicit Compressor(std::string name);
    ~Compressor() override;

    // The gain computer's reduction in dB (0 or negative) for a level in dB.
    static float GainComputer(float levelDb, float thresholdDb, float ratio, float kneeDb) noexcept;
    // The meter's value for a reduction of `reductionDb` (positive) dB.
    static float MeterValue(float reductionDb) noexcept;

    // Working values, for inspection.
    float GetRatio() const noexcept { return mRatio; }
    float GetThreshold() const noexcept { return mThreshold; }
    float GetMakeupDb() const noexcept { return mMakeupDb; }
    float GetGainDb(uint32_t detector) const noexcept { return mGainDb[detector]; }
    float GetInputGain() const noexcept { return mInGain; }
    float GetOutputGain() const noexcept { return mOutGain; }

protected:
    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    bool Prepare(ProcessBlock& block) noexcept override;
    bool ProcessImpl(ProcessBlock& block) noexcept override;

private:
    void RenderBlock(ProcessBlock& block) noexcept;
    float Coefficient(float milliseconds) const noexcept;
    float InputGainDb() noexcept;
    float OutputGainDb() noexcept;
    float RatioOf(float ratio) const noexcept;
    float ThresholdOf(float threshold) const noexcept;

    float mSampleRate = 44100.0f;
    uint32_t mBlockSize = 44;

    float mInGain = 0.0f;
    float mOutGain = 0.0f;
    float mRatio = 1.0f;
    float mThreshold = 0.0f;
    float mMakeupDb = 0.0f;
    float mMakeup = 1.0f;

    float mAttack = 0.0f; // gain coefficients per frame
    float mRelease = 0.0f;
    float mDetectorAttack = 0.0f; // detector coefficients per frame
    float mDetectorRelease = 0.0f;

    bool mLinked = false;
    bool mHardKnee = true;
    bool mAutoMakeup = false;
    bool mRms = false;
    float mKnee = 0.0f;
    uint32_t mDetectors = 1;

    std::array<float, 2> mEnvelope{};
    std::array<float, 2> mGainDb{};

    SmootherLPF mInGainSmoother;
    SmootherLPF mOutGainSmoother;
    SmootherLPF mRatioSmoother;
    SmootherLPF mThresholdSmoother;
    SmootherInterpLPF mWetSmoother;
    simd::AlignedFloatVector mWetBuffer;
};

} // namespace Velkaro::dsp
