#pragma once

#include "basictools/AlignedAllocator.h"
#include "dsplib/effects/common/NoteValueTable.h"
#include "dsplib/framework/DelayLine.h"
#include "dsplib/framework/Smoother.h"
#include "dsplib/framework/UnitModule.h"

#include <array>
#include <cstdint>
#include <string>

namespace Velkaro::dsp
{

// Stereo echo. The echo time runs free in milliseconds or follows the host
// tempo in note values (stepping down the table while a synced time exceeds
// 4 s), plus a fine offset and a vibrato input, held to 2 ms .. 4000 ms and
// glided with a 40 ms time constant. Each repeat passes a Butterworth-Q
// high-pass and low-pass. Stereo mode runs two independent channels, the
// right one longer by "StereoWidth"; ping-pong mode feeds the mono sum into
// the left line, the left echo into the right line and the right echo back
// into the left, so a click bounces left, right, left.
//
// Dry/wet law: w = 2 x "Wet"; dry = clamp(2 - w, 0, 1), wet = clamp(w, 0, 1)
// (0.5 gives both at full gain). A missing right input is the left input, so
// a mono source still gets both echoes.
//
// Audio thread only; lines and work buffers are sized in SetSampleRateImpl.
// The lines map fresh zero pages and a reset clears only what was written,
// so a slot's delay that never runs costs neither a zeroing pass nor
// resident memory; silence into a line's unwritten part stores nothing, so
// one that has only heard a short sound keeps the rest of its pages
// untouched.
class Delay : public UnitModule
{
public:
    enum Parameter : uint32_t
    {
        kDelayTimeMs = 0,
        kFeedback,
        kWet,
        kHPFreq,
        kLPFreq,
        kStereoWidth,   // stereo mode: right echo longer by this fraction
        kStereoWidthPP, // ping-pong: 1 full image, 0 both sides mono
        kStereoMode,    // 0 stereo, 1 ping-pong
        kMidiSync,
        kRateSyncedType, // 0 straight, 1 triplet, 2 dotted
        kDelayTimeSynced,
        kDelayFineMs,
        kVibratoMaxAmount, // ms of echo time per unit of the vibrato input
        kParameterCount,
    };

    enum Input : uint32_t
    {
        kLeftInput = 0,
        kRightInput,
        kWetInput,
        kTimeInput, // "DelayTimeMs", or "DelayTimeSynced" when synchronised
        kFeedbackInput,
        kHPFreqInput,
        kLPFreqInput,
        kWidthInput, // "StereoWidth" or "StereoWidthPP" by mode
        kFineInput,
        kVibratoInput, // raw signal, first sample per block
        kNumInputs,
    };

    static constexpr uint32_t kNumOutputs = 2;
    static constexpr float kMinEchoMs = 2.0f;
    static constexpr float kMaxEchoMs = 4000.0f;
    static constexpr float kMaxSyncedSeconds = 4.0f;
    static constexpr float kDefaultTempo = 100.0f;

    explicit Delay(const std::string& name);
    ~Delay() override;

    // Echo time in seconds of table entry `index` at a tempo and note-value
    // type, stepping down the table while above 4 s and stopping at the
    // first entry. The index is held to the table; a tempo that is not a
    // positive finite number gives the first entry's 4 s cap.
    static float SyncedSeconds(int32_t index, float tempo, int32_t type) noexcept;

    // Working values, for inspection.
    double GetEchoLength() const noexcept { return mLengthCurrent; }
    double GetEchoLengthTarget() const noexcept { return mLengthTarget; }
    float GetTempo() const noexcept { return mTempo; }
    bool IsStereo() const noexcept { return mStereo; }
    bool IsSynchronised() const noexcept { return mSynchronised; }
    int32_t GetNoteValueType() const noexcept { return mNoteType; }
    int32_t GetMinLength() const noexcept { return mMinLength; }
    int32_t GetMaxLength() const noexcept { return mMaxLength; }
    int32_t GetLineSize(uint32_t channel) const noexcept { return mLines[channel].GetSize(); }
    int32_t GetLineWrittenExtent(uint32_t channel) const noexcept
    {
        return mLines[channel].GetWrittenExtent();
    }
    float GetHighPassCutoff() const noexcept { return mHighPassCutoff; }
    float GetLowPassCutoff() const noexcept { return mLowPassCutoff; }
    double GetStereoWidth() const noexcept { return mWidthCurrent; }

protected:
    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    bool Prepare(ProcessBlock& block) noexcept override;
    bool ProcessImpl(ProcessBlock& block) noexcept override;

private:
    struct Biquad
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    };
    struct BiquadState
    {
        float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    };

    enum Row : uint32_t
    {
        kWetRow = 0,
        kDryRow,
        kLengthRow,
        kWidthRow,
        kPingPongRow,
        kRowCount,
    };

    // One engine block, in named steps; the rows hold each step's per-frame
    // values for the frame loop.
    void RenderBlock(ProcessBlock& block) noexcept;
    double TargetLength(const ProcessBlock& block, bool vibrato) noexcept;
    void FillLengthRow(double target, uint32_t frames) noexcept;
    bool ReadsInterpolated(const ProcessBlock& block, bool vibrato) const noexcept;
    void FillMixRows(const ProcessBlock& block, uint32_t frames) noexcept;
    void FollowCutoffs(const ProcessBlock& block) noexcept;
    void FillWidthRows(const ProcessBlock& block, uint32_t frames) noexcept;
    void RenderFrames(const float* inL, const float* inR, float* outL, float* outR, uint32_t frames,
                      float feedback, bool interpolated) noexcept;
    // Echo length in samples for the time parameters, before the fine
    // offset; with a block, the time modulation (input 3) is applied.
    double BaseLength(const ProcessBlock* block) noexcept;
    double ClampLength(double samples) const noexcept;
    void SetHighPass(float cutoff) noexcept;
    void SetLowPass(float cutoff) noexcept;
    float HoldCutoff(float cutoff, uint32_t parameter) noexcept;
    static float RunBiquad(const Biquad& f, BiquadState& s, float x) noexcept;
    float* Row(uint32_t row) noexcept { return mWork.data() + static_cast<size_t>(row) * mBlockSize; }

    float mSampleRate = 44100.0f;
    float mInvSampleRate = 1.0f / 44100.0f;
    double mSamplesPerMs = 44.1; // fs / 1000 in double: 44.1 kHz lengths land on whole samples
    uint32_t mBlockSize = 44;
    float mTempo = kDefaultTempo;
    int32_t mMinLength = 88;
    int32_t mMaxLength = 176400;

    std::array<DelayLine, 2> mLines;
    double mLengthCurrent = 0.0;
    double mLengthTarget = 0.0;
    double mCoefficient = 0.0;
    double mWidthCurrent = 0.0;
    double mWidthTarget = 0.0;
    bool mWidthMoved = false;      // the width still moved at the end of the last block
    bool mLengthFromReset = false; // no block since the last reset

    SmootherInterpLPF mWetSmoother;
    SmootherInterpLPF mPingPongSmoother;
    SmootherSRL mHighPassLimiter;
    SmootherSRL mLowPassLimiter;

    float mHighPassCutoff = 20.0f;
    float mLowPassCutoff = 250.0f;
    Biquad mHighPass;
    Biquad mLowPass;
    std::array<BiquadState, 2> mHighPassState{};
    std::array<BiquadState, 2> mLowPassState{};

    bool mStereo = true;
    bool mSynchronised = true;
    int32_t mNoteType = 0;
    float mVibratoMs = 100.0f;

    simd::AlignedFloatVector mWork;
};

} // namespace Velkaro::dsp
