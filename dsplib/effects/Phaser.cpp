/*
 * Renders a stereo phaser from values refreshed at different rates. Prepare turns changed
 * parameters into cached values such as the stage count, the sweep depth and the static
 * coefficient. ProcessImpl then cuts the block into pieces that fit the work rows. RenderBlock
 * fills those rows with smoothed gain, feedback and coefficients and runs the all-pass chains over
 * them. SetSampleRateImpl has to run first, because it sizes the rows and sets the rate that
 * Coefficient depends on.
 */
#include "dsplib/effects/Phaser.h"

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

namespace Velkaro::dsp
{

namespace
{

constexpr double kPhaserSmoothingTime = 0.01; // s, feedback and gain
constexpr double kCoefficientTime = 0.01;     // s to cross a coefficient range of 1
constexpr uint32_t kMinStages = 2;
constexpr float kMaxSpreadDegrees = 360.0f;
// The slots' range and curve of "Freq"; a sweep of a record without a range
// of its own moves over this one.
constexpr float kSweepLowHz = 30.0f;
constexpr float kSweepHighHz = 15000.0f;
constexpr float kSweepCurve = 6.0f;

// Indexed by feedback in steps of 0.01, falling from about 1.059 to 0. The last entry silences the
// chain's share at feedback 1, where the output is just x / (1 + g).
constexpr std::array<float, Phaser::kCompensationSteps + 1> kCompensation = {
    1.05925f, 1.05844f, 1.05763f, 1.05682f, 1.05601f, 1.0552f,  1.05439f, 1.05358f, 1.05277f, 1.05196f,
    1.05115f, 1.05035f, 1.04954f, 1.04874f, 1.04793f, 1.04713f, 1.04633f, 1.04552f, 1.04472f, 1.04392f,
    1.04312f, 1.04232f, 1.04152f, 1.04072f, 1.03992f, 1.03912f, 1.03648f, 1.03384f, 1.03121f, 1.02858f,
    1.02597f, 1.02336f, 1.02075f, 1.01815f, 1.01556f, 1.01298f, 1.0104f,  1.00783f, 1.00526f, 1.00271f,
    1.00015f, 0.99761f, 0.99507f, 0.99254f, 0.99001f, 0.98749f, 0.98498f, 0.98247f, 0.97997f, 0.97748f,
    0.97499f, 0.96924f, 0.96353f, 0.95786f, 0.95221f, 0.9466f,  0.94102f, 0.93548f, 0.92997f, 0.92449f,
    0.91904f, 0.91271f, 0.90643f, 0.90019f, 0.89399f, 0.88784f, 0.88173f, 0.87566f, 0.86963f, 0.86364f,
    0.8577f,  0.84853f, 0.83946f, 0.83049f, 0.82161f, 0.81283f, 0.80291f, 0.79311f, 0.78343f, 0.77387f,
    0.76442f, 0.75278f, 0.74131f, 0.72778f, 0.71231f, 0.69716f, 0.68444f, 0.67194f, 0.65564f, 0.63582f,
    0.6166f,  0.59452f, 0.57324f, 0.54639f, 0.52079f, 0.49166f, 0.45709f, 0.41687f, 0.36308f, 0.2873f,
    0.0f};

std::vector<std::string> PhaserOwnNames()
{
    return {"Gain", "Freq", "NPoles", "Feedback", "LFOAmount", "Stereo", "LFOWaveform"};
}

} // namespace

const std::array<float, Phaser::kCompensationSteps + 1>& Phaser::CompensationTable() noexcept
{
    return kCompensation;
}

// Interpolates linearly between the two nearest table entries. Feedback 0.255 gives x = 25.5, so k
// = 25 and r = 0.5, and the result is halfway between 1.03912 and 1.03648, about 1.0378.
float Phaser::Compensation(float feedback) noexcept
{
    // Feedback above 1 would read past the table's end.
    const float x = ClampPlain(feedback, 0.0f, 1.0f) * static_cast<float>(kCompensationSteps);
    const uint32_t k = static_cast<uint32_t>(x);
    if (k >= kCompensationSteps)
        return kCompensation[kCompensationSteps];
    const float r = x - static_cast<float>(k);
    return kCompensation[k] * (1.0f - r) + kCompensation[k + 1] * r;
}

Phaser::Phaser()
    : ModuleContainer<LFO>("Phaser", kNumInputs, kNumOutputs, PhaserOwnNames(),
                           std::forward_as_tuple(std::string("LFO"))),
      mFeedbackSmoother(kPhaserSmoothingTime),
      mGainSmoother(kPhaserSmoothingTime), mCoefficientLimiters{SmootherSRL(kCoefficientTime, 1.0),
                                                                SmootherSRL(kCoefficientTime, 1.0)},
      mSweepCurve("FreqSweep", MappingTools::PotardMappingType::Exponential, false, kSweepLowHz, kSweepHighHz,
                  kSweepCurve)
{
    SetStepped(kFirstOwn + kNPoles, 6u, 2.0f, 2.0f);
    SetStepped(kFirstOwn + kLFOWaveform, 6u, 0.0f, 1.0f);
    LFO& lfo = GetLFO();
    lfo.SetParameter(LFO::kStereo, 1.0f);
    lfo.SetParameter(IGenerator::kControlRate, 1.0f);
    lfo.SetParameterPlain(IGenerator::kPhaseInit, 0.0f);
}

Phaser::~Phaser() = default;

void Phaser::SetSampleRateImpl(float rate)
{
    // The container has already set the LFO up for this rate.
    mSampleRate = rate;
    mTwoRate = 2.0f * rate;
    mBlockSize = GetEngineBlockSize(rate);
    mWork.assign(static_cast<size_t>(kRowCount) * mBlockSize, 0.0f);
    const double fs = static_cast<double>(rate);
    for (SmootherSRL& limiter : mCoefficientLimiters)
        limiter.SetSampleRate(1, fs);
    mFeedbackSmoother.SetSampleRate(1, mBlockSize, fs);
    mGainSmoother.SetSampleRate(1, mBlockSize, fs);
}

// Gives 1 at 0 Hz and falls as the frequency rises. At a rate of 48000 Hz, 1000 Hz gives w of
// about 6283, and (96000 - 6283) / (96000 + 6283) is about 0.877. The upper clamp keeps the result
// above about -0.52.
float Phaser::Coefficient(float frequency) const noexcept
{
    // A negative frequency would put the pole outside the unit circle.
    const float w = 2.0f * std::numbers::pi_v<float> * ClampPlain(frequency, 0.0f, mSampleRate);
    return (mTwoRate - w) / (mTwoRate + w);
}

float Phaser::SweptFrequency(float offset) noexcept
{
    ModuleParameter& record = GetOwnParameterRecord(kFreq);
    // A record with a mapping of its own applies the offset itself. An identity record has no
    // normalised scale, so mSweepCurve supplies one: a centre at 0.9 with an offset of 0.3 is held
    // at 1, which is 15000 Hz.
    if (record.GetKind() != ModuleParameter::kIdentity)
        return record.ApplyModulation(offset);
    const float centre = mSweepCurve.PlainToNormalized(record.GetPlainValue());
    return mSweepCurve.NormalizedToPlain(ClampPlain(centre + offset, 0.0f, 1.0f));
}

float Phaser::GainValue(float plain) const noexcept
{
    // The output divides by 1 + g: the gain stays within its record's range
    // and never below 0.
    return std::max(ClampToRecord(plain, GetOwnParameterRecord(kGain)), 0.0f);
}

void Phaser::ClearStages() noexcept
{
    for (ChannelState& state : mChannels)
        state = ChannelState{};
}

// Starts every smoother on its present parameter value, so nothing glides in from an earlier
// setting. The limiters jump to mStaticCoefficient, which is therefore recomputed before them.
// Modulation inputs are not seen here; the first rendered piece glides towards them.
void Phaser::ResetImpl(bool) noexcept
{
    mFeedbackSmoother.Jump(ClampPlain(GetOwnParameterRecord(kFeedback).GetPlainValue(), 0.0f, 1.0f));
    mGainSmoother.Jump(GainValue(GetOwnParameterRecord(kGain).GetPlainValue()));
    mStaticCoefficient = Coefficient(GetOwnParameterRecord(kFreq).GetPlainValue());
    for (SmootherSRL& limiter : mCoefficientLimiters)
        limiter.Jump(mStaticCoefficient);
    ClearStages();
}

// Refreshes cached values only for parameters flagged as changed. Gain and feedback are absent
// because RenderBlock reads them, with their modulation inputs, for each piece.
bool Phaser::Prepare(ProcessBlock&) noexcept
{
    if (IsOwnParameterChanged(kFreq))
        mStaticCoefficient = Coefficient(GetOwnParameterRecord(kFreq).GetPlainValue());
    if (IsOwnParameterChanged(kNPoles))
    {
        const int32_t stages = PlainToIndex(GetOwnParameterRecord(kNPoles).GetPlainValue(), kMaxStages);
        // RenderBlock reads entry stages - 1 as its feedback source, so the count must not reach
        // 0.
        mStages = std::max(static_cast<uint32_t>(stages), kMinStages);
        // A new count moves the feedback tap to another stage and may add stages that hold
        // outdated samples, so both channels restart from zero.
        ClearStages();
    }
    if (IsOwnParameterChanged(kLFOAmount))
    {
        ModuleParameter& record = GetOwnParameterRecord(kLFOAmount);
        // An LFO value of 1 at amount 0.4 moves the normalised frequency by 0.2. A depth of
        // exactly 0 makes RenderBlock skip the LFO altogether.
        mHalfAmount = 0.5f * ClampToRecord(record.GetPlainValue(), record);
        mLFOActive = mHalfAmount != 0.0f;
    }
    if (IsOwnParameterChanged(kStereo))
        GetLFO().SetParameterPlain(
            LFO::kStereoSpread,
            ClampPlain(GetOwnParameterRecord(kStereo).GetPlainValue(), 0.0f, kMaxSpreadDegrees));
    if (IsOwnParameterChanged(kLFOWaveform))
    {
        // The truncated index selects one of the LFO's six waveforms; an
        // index past them keeps the one in use.
        const float plain = GetOwnParameterRecord(kLFOWaveform).GetPlainValue();
        // Conversion truncates towards zero: 5.7 selects 5 and -0.5 selects 0, while 6 leaves
        // mWaveform as it was.
        if (plain > -1.0f && plain < static_cast<float>(LFO::kSampleAndHold + 1))
            mWaveform = PlainToIndex(plain, LFO::kSampleAndHold);
        // Written even when the index was rejected, so the LFO's own waveform parameter is brought
        // back to mWaveform.
        GetLFO().SetParameterPlain(LFO::kWaveform, static_cast<float>(mWaveform));
    }
    return true;
}

bool Phaser::ProcessImpl(ProcessBlock& block) noexcept
{
    ForEachEngineBlock(block, mBlockSize, [this](ProcessBlock& piece) { RenderBlock(piece); });
    return true;
}

void Phaser::RenderBlock(ProcessBlock& block) noexcept
{
    const uint32_t frames = block.mNumFrames;
    const StereoChannels io = StereoChannels::Resolve(block, 2);
    if (frames == 0)
        return;
    if (io.mCount == 0)
    {
        io.CompleteOutputs(0, frames);
        return;
    }
    // A missing right input is the left one; a missing right output is not
    // computed.
    const float* in[2] = {io.mIn[0], io.mIn[1] != nullptr ? io.mIn[1] : io.mIn[0]};
    float* const* out = io.mOut;

    // 1. Gain.
    float* gain = Row(kGainRow);
    float* inverse = Row(kInverseGainRow);
    mGainSmoother.SetTarget(GainValue(GetOwnParameterRecord(kGain).GetModulatedValue(block, kGainInput)));
    mGainSmoother.FillBlock(gain, frames);
    for (uint32_t i = 0; i < frames; ++i)
        inverse[i] = 1.0f / (1.0f + gain[i]);

    // 2. Feedback and its compensation.
    float* feedback = Row(kFeedbackRow);
    float* compensation = Row(kCompensationRow);
    mFeedbackSmoother.SetTarget(
        ClampPlain(GetOwnParameterRecord(kFeedback).GetModulatedValue(block, kFeedbackInput), 0.0f, 1.0f));
    mFeedbackSmoother.FillBlock(feedback, frames);
    for (uint32_t i = 0; i < frames; ++i)
        compensation[i] = Compensation(feedback[i]);

    // 3. Sweep, once per block.
    float targets[2] = {mStaticCoefficient, mStaticCoefficient};
    const bool offsetActive = IsInputConnected(block, kFrequencyOffsetInput);
    if (mLFOActive || offsetActive)
    {
        float offsets[2] = {0.0f, 0.0f};
        if (mLFOActive)
        {
            float* lfoInputs[1] = {IsInputConnected(block, kRateInput) ? block.mInputs[kRateInput] : nullptr};
            float* lfoOutputs[2] = {Row(kLfoLeftRow), Row(kLfoRightRow)};
            // The copy keeps the frame count of the piece but gets its own buffer pointers, so the
            // LFO writes into the work rows and not into the phaser's outputs.
            ProcessBlock lfoBlock = block;
            lfoBlock.mInputs = lfoInputs;
            lfoBlock.mNumInputs = 1;
            lfoBlock.mOutputs = lfoOutputs;
            lfoBlock.mNumOutputs = 2;
            lfoBlock.mSideChainInputs = nullptr;
            lfoBlock.mNumSideChainInputs = 0;
            lfoBlock.mAuxOutputs = nullptr;
            lfoBlock.mNumAuxOutputs = 0;
            GetLFO().Process(lfoBlock);
            offsets[0] = mHalfAmount * lfoOutputs[0][0];
            offsets[1] = mHalfAmount * lfoOutputs[1][0];
        }
        if (offsetActive)
        {
            offsets[0] += block.mInputs[kFrequencyOffsetInput][0];
            offsets[1] += block.mInputs[kFrequencyOffsetInput][0];
        }
        for (uint32_t c = 0; c < 2; ++c)
            targets[c] = Coefficient(SweptFrequency(offsets[c]));
    }

    // 4. Coefficients, slewed per sample.
    float* coefficients[2] = {Row(kLeftCoefficientRow), Row(kRightCoefficientRow)};
    // The limiters advance for both channels even if one has no output, which keeps its
    // coefficient current. A move from 0.9 to 0.5 takes 0.4 x 10 ms = 4 ms, or 192 samples at
    // 48000 Hz.
    for (uint32_t c = 0; c < 2; ++c)
    {
        mCoefficientLimiters[c].SetTarget(targets[c]);
        mCoefficientLimiters[c].FillBlock(coefficients[c], frames);
    }

    // 5, 6. The chains.
    const uint32_t stages = mStages;
    for (uint32_t c = 0; c < 2; ++c)
    {
        if (out[c] == nullptr)
            continue;
        ChannelState& state = mChannels[c];
        const float* x = in[c];
        float* y = out[c];
        const float* a = coefficients[c];
        for (uint32_t i = 0; i < frames; ++i)
        {
            const float xi = FlushTiny(x[i]);
            // The last stage still holds its output from the preceding sample here, so the loop
            // has a delay of one sample and needs no equation solved.
            const float u = FlushTiny(xi + feedback[i] * state.mPreviousOutputs[stages - 1]);
            float stageIn = u;
            float stageInPrevious = state.mPreviousInput;
            // A stage's previous input is the previous output of the stage before it, so one array
            // serves both. With a = 0.5, two stages, no feedback and cleared state, an input of 1
            // gives -0.5 then 0.25; a following 0 gives 0.75 then -0.75.
            for (uint32_t k = 0; k < stages; ++k)
            {
                const float previous = state.mPreviousOutputs[k];
                const float stageOut = FlushTiny(a[i] * (previous - stageIn) + stageInPrevious);
                // Hands on the output from the preceding sample, saved before the overwrite;
                // stageOut here would give the next stage its current input twice.
                stageInPrevious = previous;
                state.mPreviousOutputs[k] = stageOut;
                stageIn = stageOut;
            }
            state.mPreviousInput = u;
            y[i] = (xi + gain[i] * compensation[i] * stageIn) * inverse[i];
        }
    }
}

} // namespace Velkaro::dsp
