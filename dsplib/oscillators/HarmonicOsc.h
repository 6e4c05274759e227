#pragma once

#include "basictools/AlignedAllocator.h"
#include "basictools/math/mapping/TablePotardMapping.h"
#include "dsplib/effects/ScaleQuantizer.h"
#include "dsplib/framework/AudioBuffer.h"
#include "dsplib/framework/RandomGenerator.h"
#include "dsplib/framework/Smoother.h"
#include "dsplib/framework/UnitModule.h"
#include "dsplib/generators/ModOsc.h"

#include <array>
#include <cstdint>

namespace Velkaro::dsp
{

// Additive oscillator: up to 512 sine partials from a 65536-entry table,
// each with its own frequency index, phase and left and right amplitude.
// Per block the amplitudes are shaped by a fixed roll-off, a spectral tilt
// about a partial number, an odd/even balance, a two-shape formant filter
// with optional high- and low-pass edges, one partial effect (a boosted or
// cut window of partials, a cluster that folds partials together, or a
// Shepard glide) and one stereo spread (odd/even, random walk, periodic).
// The frequencies follow a stretch ratio and FM by an inner ModOsc, whose
// signal is also mixed in and sent out on output 2.
//
// Inputs 0..30 modulate the parameters listed in the .cpp (first sample of
// the block, added to the normalised value). Outputs: 0 left, 1 right,
// 2 the inner oscillator.
//
// Audio thread only. Work buffers are sized with the sample rate; the block
// path allocates nothing. Blocks longer than the engine block are refused.
class HarmonicOsc : public UnitModule
{
public:
    enum Parameter : uint32_t
    {
        kHarmNb = 0,
        kLimit,
        kAmpSmoother,
        kTilt,
        kTiltOffset,
        kOddEven,
        kFormSection,
        kFormDepth,
        kFormAB,
        kFormA,
        kFormB,
        kHiPassOn,
        kLoPassOn,
        kRatio,
        kFM,
        kSelEffect,
        kClusterSelect,
        kClusterWindow,
        kClusterSize,
        kClusterDW,
        kPartialSelect,
        kPartialWindow,
        kParSeFM,
        kParSeGain,
        kShepSelect,
        kShepWindow,
        kShepPhi,
        kShepGain,
        kSelStereo,
        kStereoOdd,
        kStereoEven,
        kStereoRndDepth,
        kStereoRndRate,
        kStereoPerDepth,
        kStereoPeriods,
        kVolume,
        kModOscVolume,
        kModOscWf,
        kModOscTuningMode,
        kModOscCoarse,
        kModOscFreq,
        kModOscFine,
        kFreq,
        kCoarse,
        kFine,
        kQuantize,
        kScale,
        kKeyTrack,
        kMasterTuneFactor,
        kParameterCount,
    };

    enum Effect : int32_t
    {
        kPartialSeries = 0,
        kCluster = 1,
        kShepard = 2,
    };

    enum StereoMode : int32_t
    {
        kStereoOddEven = 0,
        kStereoRandom = 1,
        kStereoPeriodic = 2,
    };

    static constexpr uint32_t kMaxPartials = 512;
    static constexpr uint32_t kSineSize = 65536;
    static constexpr uint32_t kFormantShapeCount = 12;
    static constexpr uint32_t kFormantShapeSize = 3072; // envelope in 1024..2047, 1 elsewhere
    static constexpr uint32_t kInputCount = 31;

    explicit HarmonicOsc(const std::string& name = "HarmonicOsc");
    ~HarmonicOsc() override;

    // Shared read-only formant envelopes, kFormantShapeSize floats each.
    static const float* GetFormantShape(uint32_t shape) noexcept;

    // Results of the last block, for inspection.
    uint32_t GetPartialLimit() const noexcept { return mLimit; }
    uint32_t GetActivePartials() const noexcept { return mActive; }
    float GetTopPartialFade() const noexcept { return mTopFade; }
    float GetFrequency() const noexcept { return mFrequency; }
    float GetOutputGain() const noexcept { return mOutputGain; }
    // Per-partial block targets of the left and right amplitude (before the
    // output gain).
    const float* GetLeftTargets() const noexcept { return mTargetL.data(); }
    const float* GetRightTargets() const noexcept { return mTargetR.data(); }
    // A partial's phase, 16.16 fixed point over the sine table.
    uint32_t GetPhase(uint32_t partial) const noexcept
    {
        return partial < kMaxPartials ? mPhase[partial] : 0u;
    }
    // The partial-series or Shepard window per partial (not meaningful in
    // cluster mode).
    const float* GetWindow() const noexcept { return mWindow.data(); }

protected:
    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    bool ProcessImpl(ProcessBlock& block) noexcept override;
    bool Prepare(ProcessBlock& block) noexcept override;

private:
    using PartialArray = std::array<float, kMaxPartials>;

    float Modulated(const ProcessBlock& block, uint32_t parameter, uint32_t input) noexcept;
    float NormalizedPlusInput(const ProcessBlock& block, uint32_t parameter, uint32_t input) noexcept;
    // Reads the block's parameters in named steps, in this order: a later
    // step uses what an earlier one set.
    void ReadParameters(const ProcessBlock& block) noexcept;
    // The partial count: how many partials sound and the top one's fade.
    void ReadPartialCount(const ProcessBlock& block, bool first, bool limitChanged) noexcept;
    // The amplitude smoothing, the pitch, the modulation oscillator, the quantiser.
    void ReadPitchAndModulator(const ProcessBlock& block, bool limitChanged) noexcept;
    // The partial ratio, the FM amount, the spectral tilt and the odd/even balance.
    void ReadRatioFmAndTilt(const ProcessBlock& block, bool first) noexcept;
    // The formant filter: depth, boost, section, shapes and passes.
    void ReadFormants(const ProcessBlock& block) noexcept;
    // The partial series and the cluster.
    void ReadSeriesAndCluster(const ProcessBlock& block, bool first) noexcept;
    // The Shepard window.
    void ReadShepard(const ProcessBlock& block, bool first) noexcept;
    // The stereo spread: mode, odd and even positions, random and periodic panning.
    void ReadStereo(const ProcessBlock& block, bool first, bool limitChanged) noexcept;
    void UpdatePitch() noexcept;
    void ModulatePitch(const ProcessBlock& block) noexcept;
    void RunInnerOscillator(ProcessBlock& block, uint32_t frames) noexcept;
    void ComputeStereoGains() noexcept;
    void ComputeAmplitudes(float firstRatio) noexcept;
    // ComputeAmplitudes' steps, in the order it runs them.
    void ComputeTilt(uint32_t active) noexcept;
    void ComputeFormants(uint32_t active, bool first) noexcept;
    void ApplyPartialEffect(uint32_t active) noexcept;
    void SplitOddEvenAndStereo(uint32_t active) noexcept;
    void FoldCluster(uint32_t active) noexcept;
    void SmoothBlock(uint32_t active, bool first) noexcept;
    void GlideShepard(uint32_t active, float firstRatio) noexcept;
    void SpreadClusterPhases() noexcept;
    void RenderSamples(ProcessBlock& block, uint32_t frames) noexcept;
    float SineAt(float phase) const noexcept;

    ModOsc mModOsc;
    MappingTools::TablePotardMapping mPositiveTilt;
    MappingTools::TablePotardMapping mNegativeTilt;
    const float* mSine;

    // Per partial (16-byte aligned for the four-lane loops).
    alignas(16) std::array<uint32_t, kMaxPartials> mPhase{};
    alignas(16) PartialArray mIncrement{};
    alignas(16) PartialArray mFrequencyIndex{};
    alignas(16) PartialArray mRollOff{};
    alignas(16) PartialArray mTiltFactor{};
    alignas(16) PartialArray mFormantFactor{};
    alignas(16) PartialArray mOddEvenFactor{};
    alignas(16) PartialArray mStage1{};
    alignas(16) PartialArray mStage2{};
    alignas(16) PartialArray mGainL{};
    alignas(16) PartialArray mGainR{};
    alignas(16) PartialArray mBlockL{}; // after block smoothing
    alignas(16) PartialArray mBlockR{};
    alignas(16) PartialArray mTargetL{}; // what the sample loop moves towards
    alignas(16) PartialArray mTargetR{};
    alignas(16) PartialArray mCurrentL{};
    alignas(16) PartialArray mCurrentR{};
    alignas(16) PartialArray mFormantA{};
    alignas(16) PartialArray mFormantB{};
    alignas(16) PartialArray mSmoothedA{};
    alignas(16) PartialArray mSmoothedB{};
    alignas(16) PartialArray mWindow{};
    alignas(16) PartialArray mFmDepth{};
    alignas(16) PartialArray mPhaseOffset{};   // random, table steps
    alignas(16) PartialArray mAppliedOffset{}; // cluster spread applied so far
    // Random pan.
    alignas(16) PartialArray mPanDirection{};
    alignas(16) PartialArray mPanPosition{};
    alignas(16) PartialArray mPanBound{};
    alignas(16) PartialArray mPanOld{};
    alignas(16) PartialArray mPanNew{};
    alignas(16) PartialArray mRandomDepth{};
    // Periodic pan.
    alignas(16) PartialArray mPanPhase{};
    alignas(16) PartialArray mPanPhaseOffset{};
    alignas(16) PartialArray mPeriodicDepth{};

    AudioBuffer mWork; // inner oscillator's three outputs, gain, ratio, two spare
    uint32_t mBlockSize = 0;
    float mSampleRate = 44100.0f;

    uint32_t mLimit = 64;
    uint32_t mActive = 1;
    float mTopFade = 0.0f;
    float mLastCount = -1.0f;

    bool mKeyTrack = false;
    bool mQuantize = false;
    bool mPitchModulated = false;
    int32_t mEffect = kPartialSeries;
    int32_t mStereoMode = kStereoOddEven;
    int32_t mTuningMode = 0;
    bool mHighPass = false;
    bool mLowPass = false;
    int32_t mShapeA = 0;
    int32_t mShapeB = 0;
    ScaleQuantizer mScale;

    float mBase = 261.62558f;
    float mTune = 1.0f;
    float mBaseFrequency = 0.0f; // unmodulated
    float mFrequency = 0.0f;     // current
    float mDelta0 = 0.0f;        // table steps per sample
    float mDeltaMax = 0.0f;
    float mFmScale = 0.0f;
    float mPanAdvance = 0.0f;
    float mAlpha = 0.0f;
    float mBeta = 1.0f;
    float mOutputGain = 0.0f;
    float mInnerGainFloor = 0.0f;

    // Block-rate readings.
    float mTiltS = 0.0f;
    float mTiltOffset = 1.0f;
    float mOddEven = 0.0f;
    float mFormDepth = 0.0f;
    float mFormBoost = 0.0f;
    float mFormSection = 0.0f;
    float mFormMix = 0.0f;
    float mFmAmount = 0.0f;
    float mSeriesFm = 0.0f;
    float mSeriesGain = 0.0f;
    uint32_t mSeriesLo = 0, mSeriesHi = 0;
    float mSeriesCentre = 0.0f, mSeriesHalf = 1.0f;
    uint32_t mShepLo = 0, mShepHi = 0;
    float mShepCentre = 0.0f, mShepHalf = 1.0f;
    float mShepPhi = 0.0f;
    float mLastShepPhi = 0.0f;
    float mShepGain = 0.0f;
    bool mShepWrapped = false;
    uint32_t mClusterStart = 0, mClusterEnd = 0;
    float mClusterSize = 1.0f;
    float mClusterMix = 0.0f;
    float mRandomRate = 0.0f;
    float mRandomAccumulator = 0.0f;
    float mLastRandomDepth = -1.0f;
    float mLastPeriodicDepth = -1.0f;
    float mLastPeriods = 0.0f;

    SmootherLPF mRatio;
    SmootherLPF mCount;
    SmootherLPF mFmSmoother;
    SmootherLPF mClusterSmoother;
    SmootherLPF mOddPosition;
    SmootherLPF mEvenPosition;
    SmootherInterpLPF mInnerGain;

    std::array<float, 12> mFormantCoefficients{};
    uint32_t mFormantBlocks = 0; // blocks the formant smoothing runs after a change
    uint32_t mFormantRun = 0;
    std::array<float, 6> mLastFormantKey{}; // depth, section, shapes, edge flags

    RandomGenerator mPhaseRandom;
    RandomGenerator mPanRandom;
};

} // namespace Velkaro::dsp
