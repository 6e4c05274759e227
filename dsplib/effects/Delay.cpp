/*
 * Renders a stereo or ping-pong echo whose repeats are filtered. The host's block is cut into
 * engine blocks; for each one RenderBlock turns parameters and modulation inputs into per-frame
 * rows of length, width and gain, and RenderFrames then reads, filters and writes the two lines
 * frame by frame. SetSampleRateImpl has to run first because it sizes the lines and rows, and
 * ResetImpl then empties the lines and puts the echo length at its target. Length, cut-offs and
 * filter states carry over between blocks, so a new echo time glides in.
 */
#include "dsplib/effects/Delay.h"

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

constexpr double kWetTime = 0.002;         // s
constexpr double kDelayCutoffTime = 0.004; // s to cross a filter's whole range
constexpr double kLengthTime = 0.2;        // s: five time constants of the echo-length glide
constexpr float kMaxStereoWidth = 0.2f;
constexpr int32_t kDelayLineMargin = 10;
constexpr float kMinSyncedSeconds = 0.0001f;
constexpr float kButterworthHalfInverseQ = 0.70710355f; // 1 / (2 Q), Q = 0.70711
// Biquad cut-offs stay below Nyquist, where sin(w) would turn negative.
constexpr float kDelayMaxCutoffFraction = 0.49f;
constexpr double kWidthSnap = 1e-20;

std::vector<ModuleParameter> DelayParameterRecords()
{
    using namespace MappingTools::PotardMappingType;
    // The order has to match the Parameter enum, because the enum values are used as indices into
    // these records.
    std::vector<ModuleParameter> records;
    records.reserve(Delay::kParameterCount);
    records.emplace_back("DelayTimeMs", Exponential, false, 2.0f, 2000.0f, 3.0f);
    records.emplace_back("Feedback", Linear, false, 0.0f, 1.0f);
    records.emplace_back("Wet", Linear, false, 0.0f, 1.0f);
    records.emplace_back("HPFreq", Exponential, false, 20.0f, 10000.0f, 6.0f);
    records.emplace_back("LPFreq", Exponential, false, 250.0f, 20000.0f, 6.0f);
    records.emplace_back("StereoWidth", Linear, false, 0.0f, kMaxStereoWidth);
    records.emplace_back("StereoWidthPP", Linear, false, 0.0f, 1.0f);
    records.emplace_back("StereoMode", 2u, 0.0f, 1.0f);
    records.emplace_back("MidiSync", 2u, 0.0f, 1.0f);
    records.emplace_back("RateSyncedType", 3u, 0.0f, 1.0f);
    records.emplace_back("DelayTimeSynced", static_cast<uint32_t>(kNoteValueTable.size()), 0.0f, 1.0f);
    records.emplace_back("DelayFineMs", BipolarPolynomial, false, -50.0f, 50.0f, 3.0f);
    records.emplace_back("VibratoMaxAmount", Linear, false, 0.0f, 100.0f);
    return records;
}

float TypeFactor(int32_t type) noexcept
{
    // An echo of 0.5 s becomes 0.333 s for type 1 and 0.75 s for type 2; other types leave it
    // alone.
    return type == 1 ? 2.0f / 3.0f : (type == 2 ? 1.5f : 1.0f);
}

} // namespace

// The limiter spans are the widths of the cut-off ranges: 10000 - 20 = 9980 Hz and 20000 - 250 =
// 19750 Hz. Change them together with the records.
Delay::Delay(const std::string& name)
    : UnitModule(name, kNumInputs, kNumOutputs, DelayParameterRecords()), mWetSmoother(kWetTime),
      mPingPongSmoother(kWetTime), mHighPassLimiter(kDelayCutoffTime, 9980.0),
      mLowPassLimiter(kDelayCutoffTime, 19750.0)
{
    SetParameterPlain(kDelayFineMs, 0.0f);
    // Equals the initial mVibratoMs, which Prepare refreshes only when the parameter changes.
    SetParameterPlain(kVibratoMaxAmount, 100.0f);
}

Delay::~Delay() = default;

float Delay::SyncedSeconds(int32_t index, float tempo, int32_t type) noexcept
{
    // The negated comparison also catches NaN, and the finite test catches infinity, which would
    // divide to a zero time.
    if (!(tempo > 0.0f) || !std::isfinite(tempo))
        return kMaxSyncedSeconds;
    const float factor = TypeFactor(type);
    int32_t i = std::clamp(index, 0, kLastNoteValue);
    const auto secondsAt = [&](int32_t entry)
    {
        // The floor applies before the type factor, so a triplet can still come out at two thirds
        // of it.
        return std::max(kNoteValueTable[static_cast<size_t>(entry)] * kSecondsPerWholeNoteAtOneBpm / tempo,
                        kMinSyncedSeconds) *
               factor;
    };
    // The type factor counts towards the limit: a 3 s note that is dotted lasts 4.5 s and steps
    // down. Since i falls on each pass, the walk ends whatever the table holds.
    float t = secondsAt(i);
    // The walk stops at the first entry: at a very low tempo even that one
    // is longer, and the length clamp then limits it.
    while (t > kMaxSyncedSeconds && i > 0)
        t = secondsAt(--i);
    return t;
}

// Allocates everything the audio path uses. The rate and its inverse are stored first because the
// filter setters at the end compute with them.
void Delay::SetSampleRateImpl(float rate)
{
    mSampleRate = rate;
    mInvSampleRate = 1.0f / rate;
    mSamplesPerMs = static_cast<double>(rate) / 1000.0;
    mBlockSize = GetEngineBlockSize(rate);
    const float longestMs = std::max(kMaxEchoMs, GetParameterRecord(kDelayTimeMs).GetHigh());
    // At 44.1 kHz the limits are 88 samples (2 ms, truncated from 88.2) and 176400 samples (4000
    // ms).
    mMinLength = static_cast<int32_t>(GetParameterRecord(kDelayTimeMs).GetLow() * mSamplesPerMs);
    mMaxLength = static_cast<int32_t>(longestMs * mSamplesPerMs);
    mLines[0].SetSize(mMaxLength + kDelayLineMargin);
    // The right echo can be longer by the full stereo width, so its line needs 1.2 times the
    // length: 211680 samples plus the margin at 44.1 kHz.
    mLines[1].SetSize(static_cast<int32_t>(longestMs * mSamplesPerMs * (1.0 + kMaxStereoWidth)) +
                      kDelayLineMargin);

    const double fs = static_cast<double>(rate);
    // Share of the remaining distance covered per frame, used for both length and width. At 44.1
    // kHz it is 1 - exp(-5 / 8820), about 0.000567, which is a time constant of 1764 frames or 40
    // ms.
    mCoefficient = 1.0 - std::exp(-5.0 / (kLengthTime * fs));
    mWetSmoother.SetSampleRate(1, mBlockSize, fs);
    mPingPongSmoother.SetSampleRate(1, mBlockSize, fs);
    mHighPassLimiter.SetSampleRate(mBlockSize, fs);
    mLowPassLimiter.SetSampleRate(mBlockSize, fs);

    // Each row holds mBlockSize frames, so RenderBlock must not be given a longer piece.
    mWork.assign(static_cast<size_t>(kRowCount) * mBlockSize, 0.0f);
    // The coefficients depend on the rate, so the stored cut-offs are converted again; otherwise
    // they would shift in proportion to the new rate.
    SetHighPass(mHighPassCutoff);
    SetLowPass(mLowPassCutoff);
}

double Delay::ClampLength(double samples) const noexcept
{
    const double low = static_cast<double>(mMinLength);
    const double high = static_cast<double>(mMaxLength);
    // NaN gives the shortest echo.
    return samples > low ? (samples < high ? samples : high) : low;
}

// A null block means the plain parameter without modulation, as a reset needs it. The result is
// not limited here; callers pass it, or a sum built on it, through ClampLength.
double Delay::BaseLength(const ProcessBlock* block) noexcept
{
    if (mSynchronised)
    {
        ModuleParameter& record = GetParameterRecord(kDelayTimeSynced);
        const float plain =
            block != nullptr ? record.GetModulatedValue(*block, kTimeInput) : record.GetPlainValue();
        const int32_t index = PlainToIndex(plain, kLastNoteValue);
        return static_cast<double>(SyncedSeconds(index, mTempo, mNoteType)) *
               static_cast<double>(mSampleRate);
    }
    ModuleParameter& record = GetParameterRecord(kDelayTimeMs);
    const float ms = block != nullptr ? record.GetModulatedValue(*block, kTimeInput) : record.GetPlainValue();
    return static_cast<double>(ms) * mSamplesPerMs;
}

// Applies the parameter's own range first, then the rate's limit. At 32 kHz a request for 20000 Hz
// becomes 15680 Hz, while at 44.1 kHz the limit is 21609 Hz and leaves it as it is.
float Delay::HoldCutoff(float cutoff, uint32_t parameter) noexcept
{
    return std::min(ClampToRecord(cutoff, GetParameterRecord(parameter)),
                    kDelayMaxCutoffFraction * mSampleRate);
}

// Second-order high-pass from the bilinear transform, with every coefficient already divided by 1
// + alpha. b0 + b1 + b2 is zero, so a constant offset is blocked and cannot build up through the
// feedback. The filter states are left alone, so the sound continues across a change.
void Delay::SetHighPass(float cutoff) noexcept
{
    mHighPassCutoff = cutoff;
    const float w = 2.0f * std::numbers::pi_v<float> * cutoff * mInvSampleRate;
    const float cs = std::cos(w);
    const float alpha = std::sin(w) * kButterworthHalfInverseQ;
    const float k = 1.0f / (1.0f + alpha);
    mHighPass.b0 = (1.0f + cs) * k * 0.5f;
    mHighPass.b2 = mHighPass.b0;
    mHighPass.b1 = -(1.0f + cs) * k;
    mHighPass.a1 = -2.0f * cs * k;
    mHighPass.a2 = (1.0f - alpha) * k;
}

// Built like the high-pass, but b1 is twice b0 with the same sign, which gives a gain of one at 0
// Hz. Low frequencies therefore lose no level here from repeat to repeat.
void Delay::SetLowPass(float cutoff) noexcept
{
    mLowPassCutoff = cutoff;
    const float w = 2.0f * std::numbers::pi_v<float> * cutoff * mInvSampleRate;
    const float cs = std::cos(w);
    const float alpha = std::sin(w) * kButterworthHalfInverseQ;
    const float k = 1.0f / (1.0f + alpha);
    mLowPass.b0 = (1.0f - cs) * k * 0.5f;
    mLowPass.b2 = mLowPass.b0;
    mLowPass.b1 = (1.0f - cs) * k;
    mLowPass.a1 = -2.0f * cs * k;
    mLowPass.a2 = (1.0f - alpha) * k;
}

float Delay::RunBiquad(const Biquad& f, BiquadState& s, float x) noexcept
{
    // Direct form I: the state is past input and output, which stays meaningful when the
    // coefficients change between blocks. The output is flushed because it feeds back into the
    // recursion, where a decaying tail would otherwise linger in denormals.
    const float y = FlushTiny(f.b0 * x + f.b1 * s.x1 + f.b2 * s.x2 - f.a1 * s.y1 - f.a2 * s.y2);
    // The older value moves first; the other order would overwrite x1 before it is saved.
    s.x2 = s.x1;
    s.x1 = x;
    s.y2 = s.y1;
    s.y1 = y;
    return y;
}

void Delay::ResetImpl(bool) noexcept
{
    for (DelayLine& line : mLines)
        line.Clear();
    // The sync switch and note type are read before BaseLength, which branches on them.
    mSynchronised = GetParameter(kMidiSync) > 0.5f;
    mNoteType = PlainToIndex(GetParamValue(kRateSyncedType), 2);
    // Held to the lines like every later length: a length past them would
    // read around the ring.
    mLengthCurrent = ClampLength(BaseLength(nullptr));
    mLengthTarget = mLengthCurrent;
    mWidthCurrent = ClampToRecord(GetParamValue(kStereoWidth), GetParameterRecord(kStereoWidth));
    mWidthTarget = mWidthCurrent;
    mWidthMoved = false;
    // Doubled to match the 0..2 scale that FillMixRows sets as its target.
    mWetSmoother.Jump(2.0f * ClampToRecord(GetParamValue(kWet), GetParameterRecord(kWet)));
    // Just the limiters jump here. In the next block FollowCutoffs finds their values different
    // from the stored cut-offs and computes new coefficients.
    mLowPassLimiter.Jump(HoldCutoff(GetParamValue(kLPFreq), kLPFreq));
    mHighPassLimiter.Jump(HoldCutoff(GetParamValue(kHPFreq), kHPFreq));
    // Otherwise the old tail would ring on out of the filters although the lines are empty.
    mHighPassState.fill({});
    mLowPassState.fill({});
    mLengthFromReset = true;
}

// Copies switches and the vibrato depth into members so that the render steps need not look them
// up. A cut-off set here is compared with the limiter's value in FollowCutoffs and replaced before
// a frame is filtered if they differ.
bool Delay::Prepare(ProcessBlock&) noexcept
{
    if (IsParameterChanged(kStereoMode))
        mStereo = !(GetParamValue(kStereoMode) >= 0.5f); // NaN: stereo
    if (IsParameterChanged(kHPFreq))
        SetHighPass(HoldCutoff(GetParamValue(kHPFreq), kHPFreq));
    if (IsParameterChanged(kLPFreq))
        SetLowPass(HoldCutoff(GetParamValue(kLPFreq), kLPFreq));
    if (IsParameterChanged(kMidiSync))
        mSynchronised = GetParamValue(kMidiSync) >= 0.5f;
    if (IsParameterChanged(kRateSyncedType))
        mNoteType = PlainToIndex(GetParamValue(kRateSyncedType), 2);
    if (IsParameterChanged(kVibratoMaxAmount))
        mVibratoMs = ClampToRecord(GetParamValue(kVibratoMaxAmount), GetParameterRecord(kVibratoMaxAmount));
    return true;
}

bool Delay::ProcessImpl(ProcessBlock& block) noexcept
{
    ForEachEngineBlock(block, mBlockSize, [this](ProcessBlock& piece) { RenderBlock(piece); });
    return true;
}

void Delay::RenderBlock(ProcessBlock& block) noexcept
{
    const uint32_t frames = block.mNumFrames;
    // Every channel present is looked up once; without a left input or
    // output the present outputs carry silence, not the caller's old audio.
    const StereoChannels channels = StereoChannels::Resolve(block, 2);
    const float* inL = channels.mIn[0];
    const float* inR = channels.mIn[1];
    // An empty block returns before the reset flag is consumed, so the length is still set by the
    // first block that has frames.
    if (frames == 0)
        return;
    if (channels.mCount == 0)
    {
        // Lines, glides and the reset flag stay as they are on this path.
        channels.CompleteOutputs(0, frames);
        return;
    }
    if (inR == nullptr)
        inR = inL;

    // A tempo that is not a positive finite number keeps the last good one
    // (a synced time divides by it).
    if (std::isfinite(block.mTempo) && block.mTempo > 0.0f)
        mTempo = block.mTempo;
    // A reset knows no tempo: the first block after it sets the length
    // again at the tempo it brings. The lines are still empty, so the echo
    // starts at its length instead of gliding from the tempo heard before.
    if (mLengthFromReset)
    {
        mLengthFromReset = false;
        // Only the unmodulated base time jumps. Fine offset, time modulation and vibrato enter
        // through TargetLength below and glide from here.
        mLengthCurrent = ClampLength(BaseLength(nullptr));
        mLengthTarget = mLengthCurrent;
    }

    // The input count is tested first, since a block may carry fewer inputs than the vibrato index
    // needs.
    const bool vibrato = block.mNumInputs >= kNumInputs && IsInputConnected(block, kVibratoInput);
    // The order matters: the row has to be filled before ReadsInterpolated compares the current
    // length with the target, while mWidthMoved is still the value left by the previous block,
    // because FillWidthRows runs later.
    FillLengthRow(TargetLength(block, vibrato), frames);
    const bool interpolated = ReadsInterpolated(block, vibrato);
    FillMixRows(block, frames);
    const float feedback =
        ClampToRecord(GetParameterRecord(kFeedback).GetModulatedValue(block, kFeedbackInput),
                      GetParameterRecord(kFeedback));
    FollowCutoffs(block);
    FillWidthRows(block, frames);
    RenderFrames(inL, inR, channels.mOut[0], channels.mOut[1], frames, feedback, interpolated);
}

// The time parameters, the fine offset and the vibrato, held to the lines.
double Delay::TargetLength(const ProcessBlock& block, bool vibrato) noexcept
{
    // Only the finished sum is limited. A time of 100 ms, a fine offset of -50 ms and a vibrato
    // input of 0.1 at 100 ms give 60 ms, or 2646 samples at 44.1 kHz; 10 ms with the same offset
    // alone ends at the 2 ms minimum.
    double target =
        BaseLength(&block) +
        static_cast<double>(GetParameterRecord(kDelayFineMs).GetModulatedValue(block, kFineInput)) *
            mSamplesPerMs;
    if (vibrato)
        target += static_cast<double>(mVibratoMs) * mSamplesPerMs *
                  static_cast<double>(block.mInputs[kVibratoInput][0]);
    target = ClampLength(target);
    mLengthTarget = target;
    return target;
}

// The length per frame, gliding to the target.
void Delay::FillLengthRow(double target, uint32_t frames) noexcept
{
    float* length = Row(kLengthRow);
    if (target != mLengthCurrent)
    {
        // The approach is exponential and would not land on the target by itself. Once a step
        // falls below this size the length snaps, the equality test above holds and whole-sample
        // reads can resume. For 4410 samples the threshold is 4.41e-9.
        const double threshold = std::max(std::fabs(target) * 1e-12, 1e-15);
        double current = mLengthCurrent;
        for (uint32_t i = 0; i < frames; ++i)
        {
            // Going from 4410 to 8820 samples at 44.1 kHz, the first step is about 2.5 samples and
            // later ones shrink.
            const double step = (target - current) * mCoefficient;
            current = std::fabs(step) < threshold ? target : current + step;
            length[i] = static_cast<float>(current);
        }
        mLengthCurrent = current;
    }
    else
        std::fill_n(length, frames, static_cast<float>(mLengthCurrent));
}

// Interpolated reads while anything moves.
bool Delay::ReadsInterpolated(const ProcessBlock& block, bool vibrato) const noexcept
{
    // A connected time input, or width input in stereo, counts as movement even while its value
    // stands still. Ping-pong ignores the width input here because it changes gains there, not a
    // read position.
    return mLengthCurrent != mLengthTarget || mWidthMoved ||
           (block.mNumInputs > kTimeInput && IsInputConnected(block, kTimeInput)) || vibrato ||
           (mStereo && block.mNumInputs > kWidthInput && IsInputConnected(block, kWidthInput));
}

// Wet and dry gains per frame from the one smoothed mix.
void Delay::FillMixRows(const ProcessBlock& block, uint32_t frames) noexcept
{
    float* wet = Row(kWetRow);
    float* dry = Row(kDryRow);
    mWetSmoother.SetTarget(2.0f * ClampToRecord(GetParameterRecord(kWet).GetModulatedValue(block, kWetInput),
                                                GetParameterRecord(kWet)));
    mWetSmoother.FillBlock(wet, frames);
    for (uint32_t i = 0; i < frames; ++i)
    {
        // Kept in a local because the wet row is overwritten in place. A "Wet" of 0.25 gives w =
        // 0.5, so dry 1 and wet 0.5; 0.75 gives w = 1.5, so dry 0.5 and wet 1.
        const float w = wet[i];
        dry[i] = ClampPlain(2.0f - w, 0.0f, 1.0f);
        wet[i] = ClampPlain(w, 0.0f, 1.0f);
    }
}

// One limiter step per block for each cut-off.
void Delay::FollowCutoffs(const ProcessBlock& block) noexcept
{
    mHighPassLimiter.SetTarget(
        HoldCutoff(GetParameterRecord(kHPFreq).GetModulatedValue(block, kHPFreqInput), kHPFreq));
    const float highPass = mHighPassLimiter.Next();
    // Skips the sine and cosine while the cut-off stands still.
    if (highPass != mHighPassCutoff)
        SetHighPass(highPass);
    mLowPassLimiter.SetTarget(
        HoldCutoff(GetParameterRecord(kLPFreq).GetModulatedValue(block, kLPFreqInput), kLPFreq));
    const float lowPass = mLowPassLimiter.Next();
    if (lowPass != mLowPassCutoff)
        SetLowPass(lowPass);
}

// Stereo: the right line's length factor per frame; ping-pong: the
// smoothed width, with the factor at zero.
void Delay::FillWidthRows(const ProcessBlock& block, uint32_t frames) noexcept
{
    float* width = Row(kWidthRow);
    float* pingPong = Row(kPingPongRow);
    if (mStereo)
    {
        const double widthTarget =
            ClampToRecord(GetParameterRecord(kStereoWidth).GetModulatedValue(block, kWidthInput),
                          GetParameterRecord(kStereoWidth));
        mWidthTarget = widthTarget;
        if (widthTarget != mWidthCurrent)
        {
            double current = mWidthCurrent;
            for (uint32_t i = 0; i < frames; ++i)
            {
                const double step = (widthTarget - current) * mCoefficient;
                current = std::fabs(step) < kWidthSnap ? widthTarget : current + step;
                width[i] = static_cast<float>(current);
            }
            mWidthCurrent = current;
        }
        else
            std::fill_n(width, frames, static_cast<float>(mWidthCurrent));
    }
    else
    {
        // With a zero factor both lines are read at the same length, so the bounces are evenly
        // spaced. mWidthCurrent is not touched, and a return to stereo glides on from it.
        std::fill_n(width, frames, 0.0f);
        mPingPongSmoother.SetTarget(
            ClampToRecord(GetParameterRecord(kStereoWidthPP).GetModulatedValue(block, kWidthInput),
                          GetParameterRecord(kStereoWidthPP)));
        mPingPongSmoother.FillBlock(pingPong, frames);
    }
    mWidthMoved = mWidthCurrent != mWidthTarget;
}

// Reads before writes, so a length of d returns the sample written d frames
// earlier.
void Delay::RenderFrames(const float* inL, const float* inR, float* outL, float* outR, uint32_t frames,
                         float feedback, bool interpolated) noexcept
{
    const float* length = Row(kLengthRow);
    const float* width = Row(kWidthRow);
    const float* pingPong = Row(kPingPongRow);
    const float* wet = Row(kWetRow);
    const float* dry = Row(kDryRow);
    DelayLine& left = mLines[0];
    DelayLine& right = mLines[1];
    for (uint32_t k = 0; k < frames; ++k)
    {
        const float xl = FlushTiny(inL[k]);
        const float xr = FlushTiny(inR[k]);
        const float d = length[k];
        // A length of 4410 with a width of 0.1 puts the right echo at 4851 samples.
        const float dR = d * (1.0f + width[k]);
        float echoL;
        float echoR;
        if (interpolated)
        {
            // The whole part selects the sample and the remainder the position between samples.
            // Near 176400 a float resolves steps of 1/64 sample.
            const float wholeL = std::floor(d);
            const float wholeR = std::floor(dR);
            echoL = left.Read(static_cast<int32_t>(wholeL), DelayLine::kPolynomial, d - wholeL);
            echoR = right.Read(static_cast<int32_t>(wholeR), DelayLine::kPolynomial, dR - wholeR);
        }
        else
        {
            // The fraction is dropped: a resting length of 4410.7 reads 4410 samples back.
            echoL = left.ReadInt(static_cast<int32_t>(d));
            echoR = right.ReadInt(static_cast<int32_t>(dR));
        }
        const float yL =
            RunBiquad(mLowPass, mLowPassState[0], RunBiquad(mHighPass, mHighPassState[0], echoL));
        const float yR =
            RunBiquad(mLowPass, mLowPassState[1], RunBiquad(mHighPass, mHighPassState[1], echoR));
        float eL;
        float eR;
        if (mStereo)
        {
            // The filtered echo is what returns to the line, so each further repeat is filtered
            // once more.
            left.Write(FlushTiny(xl + feedback * yL));
            right.Write(FlushTiny(xr + feedback * yR));
            eL = yL;
            eR = yR;
        }
        else
        {
            // The right line holds the filtered left echo; its own filter
            // pair still runs so that a switch back to stereo starts settled.
            right.Write(yL);
            // A click leaves the left line after d frames, the right line after 2d and the left
            // again after 3d. Feedback and filters therefore act once per round trip, not once per
            // bounce.
            left.Write(FlushTiny(0.5f * (xl + xr) + feedback * echoR));
            const float p = pingPong[k];
            // The image control blends only what is heard, not what is fed back. At p = 0.5 the
            // left output is 0.75 of the left echo plus 0.25 of the right.
            const float m = 0.5f * (yL + echoR);
            eL = yL * p + m * (1.0f - p);
            eR = echoR * p + m * (1.0f - p);
        }
        // Both inputs of this frame were read at the top of the loop, so an output may be the same
        // buffer as an input.
        outL[k] = xl * dry[k] + eL * wet[k];
        if (outR != nullptr)
            outR[k] = xr * dry[k] + eR * wet[k];
    }
}

} // namespace Velkaro::dsp
