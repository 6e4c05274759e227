/*
 * Turns one or two input channels into a chorus by reading a feedback delay line per voice and
 * channel at positions swept by LFOs. SetSampleRateImpl sizes the lines and work rows and must run
 * before audio; ResetImpl empties the state and jumps the smoothers to their targets. Prepare
 * turns changed parameters into targets, LFO settings and filter coefficients, and ProcessImpl
 * cuts the incoming block into engine blocks for RenderBlock. There, rows of mWork are filled with
 * mix, feedback, delay, depth and LFO values first, then one loop over frames, channels and voices
 * reads them.
 */
#include "dsplib/effects/Chorus.h"

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "dsplib/effects/common/DenormalFlush.h"
#include "dsplib/effects/common/EngineBlockSplitter.h"
#include "dsplib/effects/common/PlainClamp.h"
#include "dsplib/effects/common/StereoChannels.h"
#include "dsplib/framework/EngineBlockSize.h"
#include "dsplib/generators/PlainIndex.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace Velkaro::dsp
{

namespace
{

constexpr double kMixTime = 0.01;         // s
constexpr double kDelayTime = 0.2;        // s, delay and depth glide
constexpr double kFeedbackTime = 0.01;    // s
constexpr double kChorusCutoffTime = 0.1; // s to cross a filter's whole range
constexpr float kVoiceSpacingS = 0.005f;  // each further voice sits 5 ms further back
constexpr float kSwingHeadroom = 1.112f;  // line headroom over the depth maximum
constexpr int32_t kChorusLineMargin = 10; // samples
constexpr float kMinDelaySamples = 2.0f;
constexpr float kStereoSpreadDegrees = 90.0f;
// Filters keep their cut-off below Nyquist: the tangent of the low-pass
// design turns negative past it and the section would become unstable.
constexpr float kChorusMaxCutoffFraction = 0.49f;

// The order of the records must match the Parameter enum, because parameters are addressed by
// their enum value. Records with a count are stepped from a start value: Voices offers 1, 2 and 3.
std::vector<ModuleParameter> ChorusParameterRecords()
{
    using namespace MappingTools::PotardMappingType;
    std::vector<ModuleParameter> records;
    records.reserve(Chorus::kParameterCount);
    records.emplace_back("DryWet", Linear, false, 0.0f, 1.0f);
    records.emplace_back("Delay", Linear, false, 0.6f, 20.0f);
    records.emplace_back("Depth", Linear, false, 0.0f, 10.0f);
    records.emplace_back("Freq", Exponential, false, 0.1f, 5.0f, 1.0f);
    records.emplace_back("Feedback", Linear, false, 0.0f, 0.9f);
    records.emplace_back("FBPolarity", 2u, 0.0f, 1.0f);
    records.emplace_back("StereoMode", 2u, 0.0f, 1.0f);
    records.emplace_back("Voices", 3u, 1.0f, 1.0f);
    records.emplace_back("LFOShape", 2u, 0.0f, 1.0f);
    records.emplace_back("MidiSync", 2u, 0.0f, 1.0f);
    records.emplace_back("RateSyncedType", 3u, 0.0f, 1.0f);
    records.emplace_back("RateSynced", 9u, 0.0f, 1.0f);
    records.emplace_back("LPFfc", Linear, false, 20.0f, 20000.0f);
    records.emplace_back("HPFfc", Linear, false, 20.0f, 10000.0f);
    records.emplace_back("LPFOn", 2u, 0.0f, 1.0f);
    records.emplace_back("HPFOn", 2u, 0.0f, 1.0f);
    return records;
}

} // namespace

// The limiters' 19980 and 9980 are the spans of the LPFfc and HPFfc records, 20000 - 20 and 10000
// - 20 Hz, so they must change together with those records.
Chorus::Chorus(const std::string& name)
    : UnitModule(name, kNumInputs, kNumOutputs, ChorusParameterRecords()), mLFOs{LFO("LFO"), LFO("LFO"),
                                                                                 LFO("LFO")},
      mMixSmoother(kMixTime), mDelaySmoother(kDelayTime), mDepthSmoother(kDelayTime),
      mFeedbackSmoother(kFeedbackTime), mLowPassLimiter(kChorusCutoffTime, 19980.0),
      mHighPassLimiter(kChorusCutoffTime, 9980.0)
{
    SetParameterPlain(kDryWet, 0.5f);
    SetParameterPlain(kDelay, 5.0f);
    SetParameterPlain(kDepth, 2.2f);
    SetParameterPlain(kFreq, 0.99f);
    SetParameterPlain(kFeedback, 0.0f);
    SetParameter(kFBPolarity, 0.0f);
    SetParameterPlain(kStereoMode, 0.0f);
    SetParameterPlain(kVoices, 1.0f);
    SetParameterPlain(kLFOShape, 0.0f);
    SetParameter(kMidiSync, 0.0f);
    SetParameterPlain(kRateSyncedType, 0.0f);
    SetParameterPlain(kRateSynced, 0.0f);
    SetParameterPlain(kLPFfc, 20.0f);
    SetParameterPlain(kHPFfc, 20.0f);
    SetParameterPlain(kLPFOn, 0.0f);
    SetParameterPlain(kHPFOn, 0.0f);
    for (LFO& lfo : mLFOs)
    {
        // This is the one place in the class that sets the gate, so it stays at 1 while the LFOs
        // run. Stereo starts at 0 to agree with the initial mChannels of 1.
        lfo.SetParameter(IGenerator::kGateIn, 1.0f);
        lfo.SetParameter(LFO::kStereo, 0.0f);
    }
}

Chorus::~Chorus() = default;

void Chorus::SetSampleRateImpl(float rate)
{
    mSampleRate = rate;
    mInvSampleRate = 1.0f / rate;
    mBlockSize = GetEngineBlockSize(rate);
    // These limits are cached together with the line sizes, and the delay and depth targets are
    // clamped to the cached maxima. After a record is given a wider range, this method has to run
    // again before the lines can hold it.
    mDelayMaxMs = GetParameterRecord(kDelay).GetHigh();
    mDepthMaxMs = GetParameterRecord(kDepth).GetHigh();
    mFreqMin = GetParameterRecord(kFreq).GetLow();
    mFreqMax = GetParameterRecord(kFreq).GetHigh();

    for (LFO& lfo : mLFOs)
    {
        lfo.SetSampleRate(rate);
        lfo.SetParameterMapping(IGenerator::kRateUnSynced, MappingTools::PotardMappingType::Exponential,
                                false, mFreqMin, mFreqMax, 1.0f);
    }

    // At 48 kHz the spacing is 240 samples, so the voices sit 0, 240 and 480 samples further back
    // and the last one needs the longest line.
    const int32_t spacing = static_cast<int32_t>(std::ceil(kVoiceSpacingS * rate));
    // With the default ranges at 48 kHz, 10 x 1.112 + 20 = 31.12 ms is 1493.76 samples, rounded up
    // to 1494, and the margin makes it 1504. The furthest swing, 960 + 480 = 1440 samples, fits
    // inside.
    const int32_t length =
        static_cast<int32_t>(std::ceil((mDepthMaxMs * kSwingHeadroom + mDelayMaxMs) * 0.001f * rate)) +
        kChorusLineMargin;
    // One block for every line: a slot that holds the chorus but plays
    // another type keeps none of them resident.
    std::array<DelayLine*, 2 * kMaxVoices> lines{};
    std::array<int32_t, 2 * kMaxVoices> sizes{};
    for (uint32_t v = 0; v < kMaxVoices; ++v)
    {
        mOffsets[v] = static_cast<int32_t>(v) * spacing;
        for (uint32_t c = 0; c < 2; ++c)
        {
            lines[kMaxVoices * c + v] = &mLines[kMaxVoices * c + v];
            sizes[kMaxVoices * c + v] = length + mOffsets[v];
        }
    }
    mLineBlock.SizeLines(lines.data(), sizes.data(), lines.size());

    // Twelve rows of one engine block each: six LFO outputs, then six ramps and gains. The rows
    // are zeroed here, so the cached dry and wet gains must be dropped as well; reused, they would
    // mute the output.
    mWork.assign(static_cast<size_t>(kRowCount) * mBlockSize, 0.0f);
    mGainsValid = false;
    mGainFrames = 0;

    const double fs = static_cast<double>(rate);
    mMixSmoother.SetSampleRate(1, mBlockSize, fs);
    mDelaySmoother.SetSampleRate(1, fs);
    mDepthSmoother.SetSampleRate(1, fs);
    mFeedbackSmoother.SetSampleRate(1, fs);
    mLowPassLimiter.SetSampleRate(mBlockSize, fs);
    mHighPassLimiter.SetSampleRate(mBlockSize, fs);
}

float Chorus::DelayTargetSamples() noexcept
{
    // ms x fs / 1000 rather than x (fs x 0.001): a whole number of
    // milliseconds at 48 kHz stays a whole number of samples.
    const float delay = ClampPlain(GetParamValue(kDelay), GetParameterRecord(kDelay).GetLow(), mDelayMaxMs) *
                        mSampleRate / 1000.0f;
    // 5 ms at 48 kHz gives 240 samples. The record's low of 0.6 ms is still 28.8 samples there, so
    // the floor matters just at very low rates or for a re-ranged record.
    return std::max(delay, kMinDelaySamples);
}

float Chorus::DepthTargetSamples(float delaySamples) noexcept
{
    const float depth = ClampPlain(GetParamValue(kDepth), 0.0f, mDepthMaxMs) * mSampleRate / 1000.0f;
    // At 48 kHz a delay of 0.6 ms is 28.8 samples while a depth of 2.2 ms asks for 105.6; the cap
    // returns 26.8. The delay passed in must already have its floor applied, or the result could
    // be negative.
    return std::min(depth, delaySamples - kMinDelaySamples);
}

float Chorus::FeedbackSign() noexcept
{
    return GetParameter(kFBPolarity) < 0.5f ? 1.0f : -1.0f;
}

void Chorus::UpdateLowPass(float cutoff) noexcept
{
    // The requested cut-off is stored, not the clamped one, because Prepare compares it with the
    // limiter's output. With the clamped value stored, the tangent would be recomputed on every
    // call while the clamp is active.
    mLowPassCutoff = cutoff;
    // At 32 kHz the ceiling is 15680 Hz, so a request for 20 kHz is lowered to it; at 48 kHz the
    // ceiling is 23520 Hz and the request passes.
    const float f = ClampPlain(cutoff, 1.0f, kChorusMaxCutoffFraction * mSampleRate);
    const float k = 1.0f / std::tan(std::numbers::pi_v<float> * f * mInvSampleRate);
    // The gain at DC is (b0 + b1) / (1 + a1) = 1 for any k. At a quarter of the sample rate the
    // tangent is 1, so k = 1, b0 = b1 = 0.5 and a1 = 0.
    mB0 = 1.0f / (1.0f + k);
    mB1 = mB0;
    mA1 = (1.0f - k) / (1.0f + k);
}

void Chorus::UpdateHighPass(float cutoff) noexcept
{
    mHighPassCutoff = cutoff;
    const float f = ClampPlain(cutoff, 1.0f, kChorusMaxCutoffFraction * mSampleRate);
    // This k is the small-angle form of the low-pass's reciprocal tangent. For 100 Hz at 48 kHz it
    // is about 152.8, which gives c0 near 0.9935.
    const float k = mSampleRate / (std::numbers::pi_v<float> * f);
    mC0 = k / (1.0f + k);
    // Opposite values of c0 and c1 cancel a constant offset completely, while the gain at Nyquist,
    // (c0 - c1) / (1 - c2), is 1.
    mC1 = -mC0;
    mC2 = (1.0f - k) / (1.0f + k);
}

void Chorus::ResetImpl(bool full) noexcept
{
    for (DelayLine& line : mLines)
        line.Clear();
    mLowPassState.fill(0.0f);
    mHighPassState.fill(0.0f);
    for (LFO& lfo : mLFOs)
        lfo.Reset(full);

    mMixSmoother.Jump(ClampToRecord(GetParamValue(kDryWet), GetParameterRecord(kDryWet)));
    const float delay = DelayTargetSamples();
    mDelaySmoother.Jump(delay);
    mDepthSmoother.Jump(DepthTargetSamples(delay));

    const float lowPass = ClampToRecord(GetParamValue(kLPFfc), GetParameterRecord(kLPFfc));
    const float highPass = ClampToRecord(GetParamValue(kHPFfc), GetParameterRecord(kHPFfc));
    mLowPassLimiter.Jump(lowPass);
    mHighPassLimiter.Jump(highPass);
    // The coefficients are rebuilt here without a comparison, since they depend on the sample rate
    // too and Prepare refreshes them just when a cut-off moves.
    UpdateLowPass(lowPass);
    UpdateHighPass(highPass);

    // The sign has to be read first: the smoother holds the signed feedback, so an old sign would
    // start it at the wrong polarity.
    mSign = FeedbackSign();
    mFeedbackSmoother.Jump(mSign * ClampToRecord(GetParamValue(kFeedback), GetParameterRecord(kFeedback)));
    // The mix may have jumped without a glide, so a settled smoother no longer proves that the dry
    // and wet rows belong to it.
    mGainsValid = false;
}

bool Chorus::Prepare(ProcessBlock&) noexcept
{
    const bool delayChanged = IsParameterChanged(kDelay);
    const bool depthChanged = IsParameterChanged(kDepth);
    if (delayChanged || depthChanged)
    {
        const float delay = DelayTargetSamples();
        const float unclamped = ClampPlain(GetParamValue(kDepth), 0.0f, mDepthMaxMs) * mSampleRate / 1000.0f;
        const float depth = DepthTargetSamples(delay);
        if (depthChanged || depth != unclamped)
            mDepthSmoother.SetTarget(depth);
        if (delayChanged)
            mDelaySmoother.SetTarget(delay);
    }
    const bool freqChanged = IsParameterChanged(kFreq);
    if (freqChanged)
        mRate = GetParamValue(kFreq);
    const bool voicesChanged = IsParameterChanged(kVoices);
    // Plain values start at 1 and indices at 0: a value of 2 becomes index 1 and so 2 voices,
    // while 5 is held to index 2 and so 3 voices. The bound also keeps v inside the three-entry
    // arrays.
    if (voicesChanged)
    {
        // The record may offer more values than there are voices (a re-ranged
        // record does): the count is held to 1..3.
        mVoices = static_cast<uint32_t>(PlainToIndex(GetParamValue(kVoices) - 1.0f, kMaxVoices - 1) + 1);
        // The dry signal is added once per voice, so 1 / n brings it back to its own level. The
        // powers of uncorrelated voices add, so 1 / sqrt(n) holds the wet level. For three voices
        // the factors are 0.333 and 0.577.
        mInvVoices = 1.0f / static_cast<float>(mVoices);
        mInvSqrtVoices = 1.0f / std::sqrt(static_cast<float>(mVoices));
        // The active voices restart together, which gives their phases a common origin. A voice
        // that has just joined gets its rate and phase further down, as voicesChanged opens that
        // block too.
        for (uint32_t v = 0; v < mVoices; ++v)
            mLFOs[v].Reset(false);
    }
    if (IsParameterChanged(kLFOShape))
    {
        mWaveform = PlainToIndex(GetParamValue(kLFOShape), 1) == 0 ? LFO::kSine : LFO::kTriangle;
        for (LFO& lfo : mLFOs)
            lfo.SetParameterPlain(LFO::kWaveform, static_cast<float>(mWaveform));
    }
    if (delayChanged || depthChanged || freqChanged || voicesChanged)
    {
        const float rate = ClampPlain(mRate, mFreqMin, mFreqMax);
        for (uint32_t v = 0; v < mVoices; ++v)
        {
            LFO& lfo = mLFOs[v];
            lfo.SetParameterPlain(IGenerator::kRateUnSynced, rate);
            // The phases divide the circle evenly: 0 and 180 degrees for two voices, 0, 120 and
            // 240 for three.
            lfo.SetParameterPlain(IGenerator::kPhaseInit,
                                  360.0f * static_cast<float>(v) / static_cast<float>(mVoices));
            lfo.SetParameterPlain(LFO::kStereoSpread, kStereoSpreadDegrees);
            lfo.SetParameterPlain(LFO::kWaveform, static_cast<float>(mWaveform));
        }
    }
    if (IsParameterChanged(kDryWet))
        mMixSmoother.SetTarget(ClampToRecord(GetParamValue(kDryWet), GetParameterRecord(kDryWet)));
    // RenderBlock multiplies the sign into the smoother's target, so a flip at 0.5 feedback glides
    // from 0.5 through 0 to -0.5 instead of jumping.
    if (IsParameterChanged(kFBPolarity))
        mSign = FeedbackSign();
    if (IsParameterChanged(kStereoMode))
    {
        const float stereo = GetParameter(kStereoMode);
        for (LFO& lfo : mLFOs)
            lfo.SetParameter(LFO::kStereo, stereo);
        mChannels = stereo > 0.5f ? 2u : 1u;
    }
    if (IsParameterChanged(kLPFOn))
        mLowPassOn = GetParameter(kLPFOn) > 0.5f;
    if (IsParameterChanged(kHPFOn))
        mHighPassOn = GetParameter(kHPFOn) > 0.5f;
    if (IsParameterChanged(kLPFfc))
        mLowPassLimiter.SetTarget(ClampToRecord(GetParamValue(kLPFfc), GetParameterRecord(kLPFfc)));
    if (IsParameterChanged(kHPFfc))
        mHighPassLimiter.SetTarget(ClampToRecord(GetParamValue(kHPFfc), GetParameterRecord(kHPFfc)));
    if (IsParameterChanged(kMidiSync))
        for (LFO& lfo : mLFOs)
            lfo.SetParameter(IGenerator::kMidiSync, GetParameter(kMidiSync));
    if (IsParameterChanged(kRateSynced))
    {
        const ModuleParameter& record = GetParameterRecord(kRateSynced);
        // The highest index follows from the record's range, and taking off the low end makes the
        // index start at 0 even if the record does not.
        const int32_t last = static_cast<int32_t>(record.GetHigh() - record.GetLow());
        const float index =
            static_cast<float>(PlainToIndex(GetParamValue(kRateSynced) - record.GetLow(), last));
        for (LFO& lfo : mLFOs)
            lfo.SetParameterPlain(IGenerator::kRateSynced, index);
    }
    if (IsParameterChanged(kRateSyncedType))
        for (LFO& lfo : mLFOs)
            lfo.SetParameter(IGenerator::kRateSyncedType, GetParameter(kRateSyncedType));

    // The cut-offs glide once per block, and only while their filter is on.
    if (mLowPassOn)
    {
        // The limiter stands still while the filter is off, so a cut-off changed in the meantime
        // is approached only after the filter is switched on. The exact comparison skips the
        // tangent once the value stops moving.
        const float cutoff = mLowPassLimiter.Next();
        if (cutoff != mLowPassCutoff)
            UpdateLowPass(cutoff);
    }
    if (mHighPassOn)
    {
        const float cutoff = mHighPassLimiter.Next();
        if (cutoff != mHighPassCutoff)
            UpdateHighPass(cutoff);
    }
    return true;
}

bool Chorus::ProcessImpl(ProcessBlock& block) noexcept
{
    // A row of mWork holds mBlockSize frames, so RenderBlock must not receive a longer piece, or
    // one row would run into the next.
    ForEachEngineBlock(block, mBlockSize, [this](ProcessBlock& piece) { RenderBlock(piece); });
    return true;
}

void Chorus::RenderBlock(ProcessBlock& block) noexcept
{
    const uint32_t frames = block.mNumFrames;
    // Every channel present is looked up once; without a left input or
    // output the present outputs carry silence, not the caller's old audio.
    const StereoChannels io = StereoChannels::Resolve(block, 2);
    const float* inL = io.mIn[0];
    const float* inR = io.mIn[1];
    float* outL = io.mOut[0];
    float* outR = io.mOut[1];
    if (frames == 0)
        return;
    // With no usable channel the method leaves before any smoother, LFO or line advances, so they
    // continue from the same point when audio returns.
    if (io.mCount == 0)
    {
        io.CompleteOutputs(0, frames);
        return;
    }

    // 1. Mix.
    float* mix = Row(kMixRow);
    mMixSmoother.SetTarget(ClampToRecord(GetParameterRecord(kDryWet).GetModulatedValue(block, kDryWetInput),
                                         GetParameterRecord(kDryWet)));
    // This is asked after the target is set but before the row is filled. Asked afterwards, a
    // block in which the glide ends would count as constant and its ramped gains would be reused.
    const bool mixSettled = mMixSmoother.IsSettled();
    mMixSmoother.FillBlock(mix, frames);

    // 2. Feedback, delay and depth.
    float* feedback = Row(kFeedbackRow);
    float* delay = Row(kDelayRow);
    float* depth = Row(kDepthRow);
    const ModuleParameter& feedbackRecord = GetParameterRecord(kFeedback);
    // The sign is applied after the clamp, so modulation is held to the record's 0..0.9 and the
    // target lies in -0.9..0.9.
    mFeedbackSmoother.SetTarget(
        mSign * ClampToRecord(GetParameterRecord(kFeedback).GetModulatedValue(block, kFeedbackInput),
                              feedbackRecord));
    mFeedbackSmoother.FillBlock(feedback, frames);
    mDelaySmoother.FillBlock(delay, frames);
    mDepthSmoother.FillBlock(depth, frames);

    // 3. LFOs, one block each.
    float* rateInput = IsInputConnected(block, kRateInput) ? block.mInputs[kRateInput] : nullptr;
    // Rows of idle voices keep old data, which the voice loop below does not read, since it stops
    // at the same count.
    for (uint32_t v = 0; v < mVoices; ++v)
    {
        float* lfoInputs[2] = {rateInput, nullptr};
        float* lfoOutputs[2] = {Row(2 * v), Row(2 * v + 1)};
        // The copy keeps the frame count and the other fields, while the buffers are replaced:
        // rate modulation in, two work rows out. Side-chain and auxiliary buffers are cleared so
        // that the LFO does not see those of the chorus.
        ProcessBlock lfoBlock = block;
        lfoBlock.mInputs = lfoInputs;
        lfoBlock.mNumInputs = rateInput != nullptr ? 1u : 0u;
        lfoBlock.mOutputs = lfoOutputs;
        lfoBlock.mNumOutputs = 2;
        lfoBlock.mSideChainInputs = nullptr;
        lfoBlock.mNumSideChainInputs = 0;
        lfoBlock.mAuxOutputs = nullptr;
        lfoBlock.mNumAuxOutputs = 0;
        mLFOs[v].Process(lfoBlock);
    }

    // 4. Equal-power gains, recomputed only while the mix moves.
    float* dry = Row(kDryRow);
    float* wet = Row(kWetRow);
    // The gains are reused if the mix stands still, they came from a settled mix and they cover
    // enough frames: 16 stored gains cannot serve a block of 44. At a mix of 0.5 both gains are
    // 0.7071, so their squares add up to 1.
    if (!(mixSettled && mGainsValid && mGainFrames >= frames))
    {
        constexpr float kQuarterTurn = 0.5f * std::numbers::pi_v<float>;
        for (uint32_t i = 0; i < frames; ++i)
        {
            dry[i] = std::cos(mix[i] * kQuarterTurn);
            wet[i] = std::sin(mix[i] * kQuarterTurn);
        }
        mGainsValid = mixSettled;
        mGainFrames = frames;
    }

    // 5. Voices.
    const uint32_t channels = mChannels;
    const bool stereo = channels == 2;
    const uint32_t voices = mVoices;
    const float invVoices = mInvVoices;
    const float invSqrtVoices = mInvSqrtVoices;
    for (uint32_t i = 0; i < frames; ++i)
    {
        float x[2];
        const float left = FlushTiny(inL[i]);
        if (inR == nullptr)
        {
            x[0] = left;
            x[1] = left;
        }
        else
        {
            const float right = FlushTiny(inR[i]);
            // In mono mode the voices get the average, so equal channels keep their level: 0.8 and
            // 0.8 give 0.8. x[1] then goes unread, as channels is 1.
            x[0] = stereo ? left : 0.5f * (left + right);
            x[1] = right;
        }
        float acc[2] = {0.0f, 0.0f};
        for (uint32_t c = 0; c < channels; ++c)
        {
            const float xc = x[c];
            for (uint32_t v = 0; v < voices; ++v)
            {
                const float centre = delay[i];
                float d = depth[i];
                // A depth that reaches the centre is pulled to one sample below it: centre 20 and
                // depth 25 give 19, so the nearest read is 1 sample back. Stored in the row, the
                // new depth also serves the remaining voices and the other channel of this frame.
                if (d >= centre)
                {
                    d = centre - 1.0f;
                    depth[i] = d;
                }
                const uint32_t slot = kMaxVoices * c + v;
                DelayLine& line = mLines[slot];
                // With an offset of 240, a centre of 240, a depth of 105.6 and an LFO value of 0.5
                // the position is 532.8: sample 532 and a fraction of 0.8.
                const float pos = static_cast<float>(mOffsets[v]) + centre + d * Row(2 * v + c)[i];
                const float whole = std::floor(pos);
                float y;
                // A position below 1 would need the current sample, which is written only after
                // the read, so the input is used directly. The negated test also catches NaN,
                // whose conversion to an integer is undefined.
                if (!(whole > 0.0f))
                    y = xc;
                else
                    y = FlushTiny(line.Read(static_cast<int32_t>(whole), DelayLine::kAllpass, pos - whole));
                if (mLowPassOn)
                {
                    // The state update needs the new output, so out comes first. Both filters run
                    // before the write below, so each trip round the feedback loop is filtered
                    // again.
                    const float out = mB0 * y + mLowPassState[slot];
                    mLowPassState[slot] = FlushTiny(mB1 * y - mA1 * out);
                    y = out;
                }
                if (mHighPassOn)
                {
                    const float out = mC0 * y + mHighPassState[slot];
                    mHighPassState[slot] = FlushTiny(mC1 * y - mC2 * out);
                    y = out;
                }
                // Feedback is subtracted, so a positive value returns the voice inverted and a
                // negative one returns it upright.
                line.Write(FlushTiny(xc - feedback[i] * y));
                acc[c] += xc * dry[i] * invVoices + y * wet[i] * invSqrtVoices;
            }
        }
        // Both input samples of this frame were read at the top of the loop, so an output may
        // share its buffer with an input.
        outL[i] = acc[0];
        if (outR != nullptr)
            outR[i] = stereo ? acc[1] : acc[0];
    }
}

} // namespace Velkaro::dsp
