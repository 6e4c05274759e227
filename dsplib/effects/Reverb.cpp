/*
 * Runs a reverb in which the band-limited input feeds both the early delay lines and the core that
 * makes the tail. Prepare advances the smoothers for width, output gain and early mix, while
 * RenderBlock handles the wet level, cut-offs and early size for each piece. The stages pass data
 * through the rows of mWork, and the last step mixes early, tail and dry signal. SetSampleRateImpl
 * has to run before rendering, since it sizes those rows and the early lines and sets the ratio
 * behind the tap lengths.
 */
#include "dsplib/effects/Reverb.h"

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "dsplib/effects/common/DenormalFlush.h"
#include "dsplib/effects/common/EngineBlockSplitter.h"
#include "dsplib/effects/common/PlainClamp.h"
#include "dsplib/framework/EngineBlockSize.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace Velkaro::dsp
{

namespace
{

// Early tap lengths after the first (1 sample), in samples at 29761 Hz.
constexpr std::array<float, 7> kLeftTapBase = {592.0f, 652.0f, 1054.0f, 1158.0f, 1232.0f, 2059.0f, 2649.0f};
constexpr std::array<float, 7> kRightTapBase = {295.0f, 327.0f, 542.0f, 562.0f, 634.0f, 1283.0f, 2053.0f};
constexpr std::array<float, 8> kTapGains = {1.0f, 0.6f, 0.5f, 0.4f, 0.3f, 0.3f, 0.1f, 0.1f};

// Equals 1 / 29761, so the sample rate times this is the stretch from the tables' rate to the
// current one: 48000 Hz gives about 1.613.
constexpr float kRatePerReference = 3.360102e-05f;
constexpr float kLeftLineSeconds = 0.0890091f; // the longest left tap at size 1
constexpr float kMaxEarlySizeFactor = 5.0f;    // what the early lines hold
constexpr float kMaxEarlySizePercent = 500.0f;
constexpr float kQuarterTurn = 1.5707964f;

constexpr double kReverbWetSmoothingTime = 0.002;
constexpr double kEarlyMixSmoothingTime = 0.002;
constexpr double kGainSmoothingTime = 0.002;
constexpr double kMSMixSmoothingTime = 0.05;
constexpr double kEarlySizeSmoothingTime = 0.5;
constexpr double kMinSmoothingTime = 1e-12;

// Cut-offs are held inside (0, Nyquist): the low-pass tangent has its pole at
// half the rate and the high-pass divides by the cut-off.
constexpr float kMinCutoff = 1.0f;
constexpr float kMaxCutoffShare = 0.49f;

// Weights below this are inaudible and would make products denormal.
constexpr float kTinyWeight = 1e-15f;

constexpr uint32_t kRows = 8;
enum Row : uint32_t
{
    kRowWet = 0,
    kRowMono,
    kRowEarlyLeft,
    kRowEarlyRight,
    kRowFilteredLeft,
    kRowFilteredRight,
    kRowTailLeft,
    kRowTailRight,
};

std::vector<std::string> ReverbOwnNames()
{
    return {"LPBandWith", "HPBandWith",  "Wet",        "EarlyON", "EarlySize",
            "EarlyMix",   "InvertEarly", "OutputGain", "MSMix",   "SmoothTimeDelayCont"};
}

float Weight(float w) noexcept
{
    return w < kTinyWeight ? 0.0f : w;
}

} // namespace

Reverb::Reverb(std::string name)
    : ModuleContainer<DattorroCore>(std::move(name), kNumInputs, kNumOutputs, ReverbOwnNames()),
      mWetSmoother(kReverbWetSmoothingTime), mEarlyMixSmoother(kEarlyMixSmoothingTime),
      mGainSmoother(kGainSmoothingTime), mMSMixSmoother(kMSMixSmoothingTime),
      mEarlySizeSmoother(kEarlySizeSmoothingTime)
{
    using MappingTools::PotardMappingType::Exponential;
    using MappingTools::PotardMappingType::Linear;
    SetParameterMapping(kLPBandWith, Exponential, false, 100.0f, 20000.0f, 6.0f);
    SetParameterMapping(kHPBandWith, Exponential, false, 30.0f, 10000.0f, 6.0f);
    SetParameterMapping(kWet, Linear, false, 0.0f, 1.0f);
    SetStepped(kEarlyON, 2, 0.0f, 1.0f);
    SetParameterMapping(kEarlyMix, Linear, false, 0.0f, 1.0f);
    SetStepped(kInvertEarly, 2, 0.0f, 1.0f);
    SetParameterMapping(kSmoothTimeDelayCont, Linear, false, 0.0f, 1.0f);
    SetParameterMapping(kMSMix, Linear, false, 0.0f, 0.5f);
    SetParameterMapping(kOutputGain, Linear, false, -20.0f, 20.0f);

    SetParameterPlain(kEarlyON, 0.0f);
    SetParameterPlain(kOutputGain, 0.0f);
    SetParameterPlain(kSmoothTimeDelayCont, 0.4f);
    // These three are normalised values, so the mappings above must already be in place to turn
    // them into plain ones: 0.5 on the linear 0..1 range of kWet is a plain 0.5.
    SetParameter(kLPBandWith, 0.9995f);
    SetParameter(kHPBandWith, 0.0005f);
    SetParameter(kWet, 0.5f);
    SetParameterPlain(kMSMix, 0.5f);
    SetParameterPlain(kEarlySize, 1.0f);
    SetParameterPlain(kEarlyMix, 0.0f);
    SetParameterPlain(kInvertEarly, 0.0f);
}

Reverb::~Reverb() = default;

float Reverb::OwnPlain(uint32_t index) noexcept
{
    return GetOwnParameterRecord(index - kMemberParameterCount).GetPlainValue();
}

float Reverb::OwnModulated(uint32_t index, const ProcessBlock& block, uint32_t input) noexcept
{
    return GetOwnParameterRecord(index - kMemberParameterCount).GetModulatedValue(block, input);
}

// Turns percent into a factor: 150 gives 1.5, while 900 is held at 500 and gives 5, the largest
// size the early lines hold.
float Reverb::EarlySizeTarget() noexcept
{
    return ClampPlain(OwnPlain(kEarlySize), 0.0f, kMaxEarlySizePercent) * 0.01f;
}

float Reverb::GainDb() noexcept
{
    return ClampToRecord(OwnPlain(kOutputGain), GetOwnParameterRecord(kOutputGain - kMemberParameterCount));
}

void Reverb::SetSampleRateImpl(float rate)
{
    // A rate of zero or less falls back to the core's reference rate, because UpdateFilters
    // divides by mRate.
    mRate = rate > 0.0f ? rate : DattorroCore::kReferenceRate;
    mRatio = mRate * kRatePerReference;
    mBlockSize = GetEngineBlockSize(rate);

    UpdateTapLengths();
    // One mapped block: a slot that holds the reverb but never plays it keeps
    // neither line resident.
    DelayLine* const lines[] = {&mEarlyLines[0], &mEarlyLines[1]};
    // Room for the longest tap at five times its length. At 48000 Hz the left line gets 4272 x 5 +
    // 10 = 21370 samples, and its longest tap at size 5 is 21362. The extra 10 cover what
    // truncating before the multiplication loses.
    const int32_t sizes[] = {static_cast<int32_t>(mRate * kLeftLineSeconds) * 5 + 10,
                             static_cast<int32_t>(mRatio * kRightTapBase.back()) * 5 + 10};
    mEarlyBlock.SizeLines(lines, sizes, mEarlyLines.size());

    mWetSmoother.SetSampleRate(1, mBlockSize, mRate);
    // The early size advances once per frame in RenderBlock, so its step is 1 sample. The three
    // below advance once per Prepare call at most and are given a whole block as their step.
    mEarlySizeSmoother.SetSampleRate(1, mRate);
    mEarlyMixSmoother.SetSampleRate(mBlockSize, mRate);
    mGainSmoother.SetSampleRate(mBlockSize, mRate);
    mMSMixSmoother.SetSampleRate(mBlockSize, mRate);

    mWork.assign(static_cast<size_t>(kRows) * mBlockSize, 0.0f);
    UpdateFilters(OwnPlain(kLPBandWith), OwnPlain(kHPBandWith));
}

// Scales the base lengths by rate ratio and size, truncates them and holds them at 1 or more. At
// 48000 Hz and size 0.5 the 592 tap becomes 477 samples; at size 0 every tap has length 1. The
// first tap ignores the scale.
void Reverb::UpdateTapLengths() noexcept
{
    const float scale = mRatio * mSizeFactor;
    auto length = [scale](float base) { return std::max(1, static_cast<int32_t>(base * scale)); };
    mTapLengths[0][0] = 1;
    mTapLengths[1][0] = 1;
    for (uint32_t k = 0; k < kLeftTapBase.size(); ++k)
    {
        mTapLengths[0][k + 1] = length(kLeftTapBase[k]);
        mTapLengths[1][k + 1] = length(kRightTapBase[k]);
    }
}

// Inversion pairs the gain table with the taps in reverse, so the shortest tap gets 0.1 and the
// longest 1.0, and reflections build up instead of fading.
void Reverb::UpdateTapGains() noexcept
{
    for (uint32_t k = 0; k < kNumTaps; ++k)
        mTapGains[k] = mInvertEarly ? kTapGains[kNumTaps - 1 - k] : kTapGains[k];
}

// Both filters are first order. At 48000 Hz a low-pass at 12000 Hz gives g = tan(pi / 4) = 1,
// hence b0 = b1 = 0.5 and a1 = 0, the mean of two neighbouring samples. In the high-pass b1 = -b0,
// so a constant input decays to zero.
void Reverb::UpdateFilters(float lowPassHz, float highPassHz) noexcept
{
    const float highest = kMaxCutoffShare * mRate;
    const float lp = ClampPlain(lowPassHz, kMinCutoff, highest);
    const float hp = ClampPlain(highPassHz, kMinCutoff, highest);
    const float g = std::tan(lp * std::numbers::pi_v<float> / mRate);
    mLpB0 = g / (1.0f + g);
    mLpB1 = mLpB0;
    mLpA1 = (g - 1.0f) / (g + 1.0f);
    const float d = mRate / (std::numbers::pi_v<float> * hp);
    mHpB0 = d / (d + 1.0f);
    mHpB1 = -mHpB0;
    mHpA1 = (1.0f - d) / (1.0f + d);
}

void Reverb::ResetImpl(bool) noexcept
{
    // Both band filters start from rest: a low-pass state left over would
    // feed the last block's input into a reverb that is meant to start clean.
    mLpState = {};
    mHpState = {};
    for (DelayLine& line : mEarlyLines)
        line.Clear();
    mWetSmoother.Jump(ClampPlain(OwnPlain(kWet), 0.0f, 1.0f));
    mGainSmoother.Jump(GainDb());
    mEarlyMixSmoother.Jump(ClampPlain(OwnPlain(kEarlyMix), 0.0f, 1.0f));
    mEarlySizeSmoother.Jump(EarlySizeTarget());
    mMSMixSmoother.Jump(ClampPlain(OwnPlain(kMSMix), 0.0f, 1.0f));
    mSideGain = mMSMixSmoother.GetCurrent();
    mMidGain = 1.0f - mSideGain;
    // The factor must be set before UpdateTapLengths, which multiplies by it.
    mSizeFactor = EarlySizeTarget();
    UpdateTapLengths();
    mGain = std::pow(10.0f, 0.05f * GainDb());
}

bool Reverb::Prepare(ProcessBlock&) noexcept
{
    auto changed = [this](uint32_t index) { return IsOwnParameterChanged(index - kMemberParameterCount); };

    if (changed(kMSMix))
        mMSMixSmoother.SetTarget(ClampPlain(OwnPlain(kMSMix), 0.0f, 1.0f));
    if (!mMSMixSmoother.IsSettled())
        mMSMixSmoother.Next();
    mSideGain = Weight(mMSMixSmoother.GetCurrent());
    mMidGain = 1.0f - mSideGain;

    if (changed(kOutputGain))
        mGainSmoother.SetTarget(GainDb());

    // Switching the early part also counts as a change of mix, size and inversion below. While it
    // stays off those parameters are not read, so their latest values have to be picked up when it
    // comes on.
    const bool earlyChanged = changed(kEarlyON);
    if (earlyChanged)
        mEarlyOn = OwnPlain(kEarlyON) >= 0.5f;
    if (!mEarlyOn && !earlyChanged)
    {
        mEarlyMix = 0.0f;
    }
    else
    {
        if (changed(kEarlyMix) || earlyChanged)
            mEarlyMixSmoother.SetTarget(ClampPlain(OwnPlain(kEarlyMix), 0.0f, 1.0f));
        if (changed(kEarlySize) || earlyChanged)
            mEarlySizeSmoother.SetTarget(EarlySizeTarget());
        if (changed(kInvertEarly) || earlyChanged)
        {
            mInvertEarly = OwnPlain(kInvertEarly) > 0.5f;
            UpdateTapGains();
        }
        const float mix = mEarlyMixSmoother.Next();
        // Switching off sets the share to 0 at once, without a glide.
        mEarlyMix = mEarlyOn ? Weight(mix) : 0.0f;
    }

    // The glide time is held above 0, since the parameter's range starts at 0.
    if (changed(kSmoothTimeDelayCont))
        mEarlySizeSmoother.SetTime(
            std::max(static_cast<double>(OwnPlain(kSmoothTimeDelayCont)), kMinSmoothingTime));

    if (!mGainSmoother.IsSettled())
        mGainSmoother.Next();
    // Smoothing happens in decibels and the conversion follows: -20 gives 0.1, 0 gives 1 and 20
    // gives 10.
    mGain = std::pow(10.0f, 0.05f * mGainSmoother.GetCurrent());
    return true;
}

bool Reverb::ProcessImpl(ProcessBlock& block) noexcept
{
    ForEachEngineBlock(block, mBlockSize, [this](ProcessBlock& piece) { RenderBlock(piece); });
    return true;
}

void Reverb::RenderBlock(ProcessBlock& block) noexcept
{
    const uint32_t frames = block.mNumFrames;
    float* work = mWork.data();
    float* wet = work + kRowWet * mBlockSize;
    float* mono = work + kRowMono * mBlockSize;
    float* earlyLeft = work + kRowEarlyLeft * mBlockSize;
    float* earlyRight = work + kRowEarlyRight * mBlockSize;
    float* filteredLeft = work + kRowFilteredLeft * mBlockSize;
    float* filteredRight = work + kRowFilteredRight * mBlockSize;
    float* tailLeft = work + kRowTailLeft * mBlockSize;
    float* tailRight = work + kRowTailRight * mBlockSize;

    // 1. Outputs cleared.
    float* outLeft = block.mOutputs != nullptr && block.mNumOutputs > 0 ? block.mOutputs[0] : nullptr;
    float* outRight = block.mOutputs != nullptr && block.mNumOutputs > 1 ? block.mOutputs[1] : nullptr;
    for (float* out : {outLeft, outRight})
        if (out != nullptr)
            std::fill(out, out + frames, 0.0f);

    // A missing right input is the left one (a mono source); a missing left
    // input is silence.
    const float* inLeft =
        block.mInputs != nullptr && block.mNumInputs > 0 ? block.mInputs[kLeftInput] : nullptr;
    const float* inRight =
        block.mInputs != nullptr && block.mNumInputs > 1 ? block.mInputs[kRightInput] : nullptr;
    if (inLeft == nullptr)
        return;
    if (inRight == nullptr)
        inRight = inLeft;

    // 2. Wet, one value per frame.
    mWetSmoother.SetTarget(ClampPlain(OwnModulated(kWet, block, kWetInput), 0.0f, 1.0f));
    if (mWetSmoother.IsSettled())
        std::fill(wet, wet + frames, mWetSmoother.GetTarget());
    else
        for (uint32_t i = 0; i < frames; ++i)
            wet[i] = mWetSmoother.Next();

    // 3. Cut-offs, every block.
    UpdateFilters(OwnModulated(kLPBandWith, block, kLPBandWithInput),
                  OwnModulated(kHPBandWith, block, kHPBandWithInput));

    // 4. Band-limited input and its mono sum.
    for (uint32_t i = 0; i < frames; ++i)
    {
        const float x[2] = {FlushTiny(inLeft[i]), FlushTiny(inRight[i])};
        float y[2];
        for (uint32_t c = 0; c < 2; ++c)
        {
            const float lp = mLpB0 * x[c] + mLpState[c];
            mLpState[c] = FlushTiny(mLpB1 * x[c] - mLpA1 * lp);
            const float hp = mHpB0 * lp + mHpState[c];
            mHpState[c] = FlushTiny(mHpB1 * lp - mHpA1 * hp);
            y[c] = FlushTiny(hp);
        }
        filteredLeft[i] = y[0];
        filteredRight[i] = y[1];
        mono[i] = (y[0] + y[1]) * 0.5f;
    }

    // 5. Early reflections.
    if (mEarlyOn)
    {
        DelayLine& left = mEarlyLines[0];
        DelayLine& right = mEarlyLines[1];
        // Each frame reads its taps before writing, so a frame's own input cannot reach its early
        // output.
        for (uint32_t i = 0; i < frames; ++i)
        {
            float eL = 0.0f;
            float eR = 0.0f;
            for (uint32_t k = 0; k < kNumTaps; ++k)
            {
                eL += mTapGains[k] * left.ReadInt(mTapLengths[0][k]);
                eR += mTapGains[k] * right.ReadInt(mTapLengths[1][k]);
            }
            earlyLeft[i] = eL;
            earlyRight[i] = eR;
            // Cross-feed puts both channels into each line: a sample of 1 on the left alone writes
            // 0.5 to the left line and 0.3 to the right, so a one-sided source reflects on both
            // sides.
            left.Write(FlushTiny(0.5f * filteredLeft[i] + 0.3f * filteredRight[i]));
            right.Write(FlushTiny(0.3f * filteredLeft[i] + 0.5f * filteredRight[i]));
        }
        float size = mSizeFactor;
        // The smoother is stepped for every frame, yet only its last value is used. Tap lengths
        // stay fixed within a piece and change for the next one.
        for (uint32_t i = 0; i < frames; ++i)
            size = mEarlySizeSmoother.Next();
        size = ClampPlain(size, 0.0f, kMaxEarlySizeFactor);
        if (size != mSizeFactor)
        {
            mSizeFactor = size;
            UpdateTapLengths();
        }
    }
    else
    {
        std::fill(earlyLeft, earlyLeft + frames, 0.0f);
        std::fill(earlyRight, earlyRight + frames, 0.0f);
    }

    // 6. The tail: the mono sum, then inputs 5..9 as the core's inputs 1..5.
    float* coreInputs[DattorroCore::kNumInputs] = {mono};
    // Here k = 1 takes input 5 and k = 5 takes input 9; a source beyond the block's input count
    // becomes a null pointer.
    for (uint32_t k = 1; k < DattorroCore::kNumInputs; ++k)
    {
        const uint32_t source = kFirstCoreInput + k - 1;
        coreInputs[k] =
            block.mInputs != nullptr && source < block.mNumInputs ? block.mInputs[source] : nullptr;
    }
    float* coreOutputs[DattorroCore::kNumOutputs] = {tailLeft, tailRight};
    ProcessBlock coreBlock = block;
    coreBlock.mInputs = coreInputs;
    coreBlock.mNumInputs = DattorroCore::kNumInputs;
    coreBlock.mOutputs = coreOutputs;
    coreBlock.mNumOutputs = DattorroCore::kNumOutputs;
    coreBlock.mNumFrames = frames;
    // If the core reports failure its rows may hold old samples, so the tail is zeroed while the
    // early and dry parts go on.
    if (!GetCore().Process(coreBlock))
    {
        std::fill(tailLeft, tailLeft + frames, 0.0f);
        std::fill(tailRight, tailRight + frames, 0.0f);
    }

    // 7. Early/tail mix, width and the equal-power dry/wet law.
    const float h = mEarlyMix;
    const float w = mSideGain;
    const float midGain = mMidGain;
    const float gain = mGain;
    for (uint32_t i = 0; i < frames; ++i)
    {
        const float wetLeft = h * earlyLeft[i] + (1.0f - h) * tailLeft[i];
        const float wetRight = h * earlyRight[i] + (1.0f - h) * tailRight[i];
        // With w = 0.5, wet values 0.8 and 0.2 give mid 0.5 and side 0.3, whose sum and difference
        // restore 0.8 and 0.2. With w = 0 both sides get the plain sum, 1.0.
        const float mid = (wetLeft + wetRight) * midGain;
        const float side = (wetLeft - wetRight) * w;
        // A wet value of 0.5 is an angle of pi / 4, so the dry gain is about 0.707 and the wet
        // gain 0.268 x 0.707, about 0.19. Before the wet scale, the squares of the two gains sum
        // to 1 at any setting.
        const float angle = Weight(wet[i]) * kQuarterTurn;
        const float dryGain = std::cos(angle);
        const float wetGain = kWetScale * std::sin(angle);
        if (outLeft != nullptr)
            outLeft[i] = FlushTiny((FlushTiny(inLeft[i]) * dryGain + (mid + side) * wetGain) * gain);
        if (outRight != nullptr)
            outRight[i] = FlushTiny((FlushTiny(inRight[i]) * dryGain + (mid - side) * wetGain) * gain);
    }
}

} // namespace Velkaro::dsp
