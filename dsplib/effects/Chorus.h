#pragma once

#include "basictools/AlignedAllocator.h"
#include "dsplib/framework/DelayLine.h"
#include "dsplib/framework/Smoother.h"
#include "dsplib/framework/UnitModule.h"
#include "dsplib/generators/LFO.h"

#include <array>
#include <cstdint>
#include <string>

namespace Velkaro::dsp
{

// Stereo chorus: one to three modulated delay voices per channel, each swept
// by its own LFO (phases spread evenly over the voices, the right channel 90
// degrees ahead in stereo mode), with feedback into each voice's line, an
// optional one-pole low-pass and high-pass inside every voice and an
// equal-power dry/wet mix. Reads use all-pass interpolation, so a sweeping
// delay keeps its level at every frequency.
//
// Delays: the centre delay D of voice v sits v x 5 ms further back; the
// sweep is D + depth x LFO (LFO in -1..1). D never falls below 2 samples and
// the depth stays at least 2 samples below D, so a read never overtakes the
// write.
//
// Audio thread only. Lines and work buffers are sized in SetSampleRateImpl
// for the records' largest delay and depth; Prepare and ProcessImpl never
// allocate.
class Chorus : public UnitModule
{
public:
    enum Parameter : uint32_t
    {
        kDryWet = 0,     // 0 dry .. 1 wet, equal power
        kDelay,          // ms, centre delay of the first voice
        kDepth,          // ms, half swing of the delay
        kFreq,           // Hz, free LFO rate
        kFeedback,       // voice output fed back into its line
        kFBPolarity,     // normalised below 0.5: +1, else -1
        kStereoMode,     // normalised above 0.5: stereo
        kVoices,         // 1..3 active voices (a larger count is held to 3)
        kLFOShape,       // 0 sine, 1 triangle
        kMidiSync,       // LFO rate from the host tempo
        kRateSyncedType, // straight, triplet, dotted
        kRateSynced,     // index into the LFOs' sync table
        kLPFfc,          // Hz
        kHPFfc,          // Hz
        kLPFOn,
        kHPFOn,
        kParameterCount,
    };

    enum Input : uint32_t
    {
        kLeftInput = 0,
        kRightInput,
        kDryWetInput,
        kRateInput, // handed to every voice LFO as its rate modulation
        kFeedbackInput,
        kNumInputs,
    };

    static constexpr uint32_t kNumOutputs = 2;
    static constexpr uint32_t kMaxVoices = 3;

    explicit Chorus(const std::string& name);
    ~Chorus() override;

    // Working values, for inspection.
    uint32_t GetVoiceCount() const noexcept { return mVoices; }
    uint32_t GetChannelCount() const noexcept { return mChannels; }
    float GetDelaySamples() const noexcept { return mDelaySmoother.GetCurrent(); }
    float GetDepthSamples() const noexcept { return mDepthSmoother.GetCurrent(); }
    float GetFeedback() const noexcept { return mFeedbackSmoother.GetCurrent(); }
    float GetLowPassCutoff() const noexcept { return mLowPassCutoff; }
    float GetHighPassCutoff() const noexcept { return mHighPassCutoff; }
    int32_t GetVoiceOffset(uint32_t voice) const noexcept { return mOffsets[voice]; }
    LFO& GetVoiceLFO(uint32_t voice) noexcept { return mLFOs[voice]; }

protected:
    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    bool Prepare(ProcessBlock& block) noexcept override;
    bool ProcessImpl(ProcessBlock& block) noexcept override;

private:
    // Work buffer rows: the six LFO outputs first (voice v: 2v, 2v + 1).
    enum Row : uint32_t
    {
        kMixRow = 2 * kMaxVoices,
        kDelayRow,
        kDepthRow,
        kDryRow,
        kWetRow,
        kFeedbackRow,
        kRowCount,
    };

    void RenderBlock(ProcessBlock& block) noexcept;
    // Delay and depth targets in samples from the plain values, within the
    // limits above and the lines' capacity.
    float DelayTargetSamples() noexcept;
    float DepthTargetSamples(float delaySamples) noexcept;
    float FeedbackSign() noexcept;
    void UpdateLowPass(float cutoff) noexcept;
    void UpdateHighPass(float cutoff) noexcept;
    float* Row(uint32_t row) noexcept { return mWork.data() + static_cast<size_t>(row) * mBlockSize; }

    float mSampleRate = 44100.0f;
    float mInvSampleRate = 1.0f / 44100.0f;
    uint32_t mBlockSize = 44;
    float mDelayMaxMs = 20.0f;
    float mDepthMaxMs = 10.0f;
    float mFreqMin = 0.1f;
    float mFreqMax = 5.0f;

    std::array<LFO, kMaxVoices> mLFOs;
    DelayLineBlock mLineBlock;                    // holds the storage of mLines
    std::array<DelayLine, 2 * kMaxVoices> mLines; // channel c, voice v: 3c + v
    std::array<int32_t, kMaxVoices> mOffsets{};
    float mRate = 0.99f;

    SmootherInterpLPF mMixSmoother;
    SmootherLPF mDelaySmoother;
    SmootherLPF mDepthSmoother;
    SmootherLPF mFeedbackSmoother;
    SmootherSRL mLowPassLimiter;
    SmootherSRL mHighPassLimiter;

    // One-pole low-pass y = b0 x + z, z = b1 x - a1 y; high-pass likewise
    // with c0, c1, c2. Shared by every voice; states per channel and voice.
    float mB0 = 1.0f, mB1 = 0.0f, mA1 = 0.0f;
    float mC0 = 1.0f, mC1 = 0.0f, mC2 = 0.0f;
    float mLowPassCutoff = 0.0f;
    float mHighPassCutoff = 0.0f;
    std::array<float, 2 * kMaxVoices> mLowPassState{};
    std::array<float, 2 * kMaxVoices> mHighPassState{};

    uint32_t mVoices = 1;
    float mInvVoices = 1.0f;
    float mInvSqrtVoices = 1.0f;
    uint32_t mChannels = 1;
    float mSign = 1.0f;
    int32_t mWaveform = 0;
    bool mLowPassOn = false;
    bool mHighPassOn = false;
    bool mGainsValid = false;
    uint32_t mGainFrames = 0; // frames the dry and wet rows hold

    simd::AlignedFloatVector mWork; // kRowCount rows of the engine block length
};

} // namespace Velkaro::dsp
