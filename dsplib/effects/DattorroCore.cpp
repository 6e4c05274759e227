/*
 * Circulates a mono signal through two tank halves that feed each other, and sums taps inside them
 * into left and right. SetSampleRateImpl must run first, as it sizes the delay lines and the rows
 * of mWork; ResetImpl then clears the lines and puts pre-delay, decay and size at their targets
 * without a glide. Prepare turns changed parameters into coefficients, and ProcessImpl cuts the
 * block into pieces for RenderBlock. RenderBlock first fills per-frame rows for modulation, decay,
 * input and pre-delay, then runs the recursive tank one frame at a time. Size and pre-delay are
 * clamped to what the lines were sized for.
 */
#include "dsplib/effects/DattorroCore.h"

#include "dsplib/effects/common/DenormalFlush.h"
#include "dsplib/effects/common/EngineBlockSplitter.h"
#include "dsplib/effects/common/PlainClamp.h"
#include "dsplib/framework/EngineBlockSize.h"
#include "dsplib/generators/PlainIndex.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Velkaro::dsp
{

namespace
{

// Base lengths in samples at the reference rate, in AllpassIndex order.
constexpr std::array<float, 8> kAllpassBase = {142.0f, 407.0f,  379.0f, 277.0f,
                                               908.0f, 2656.0f, 672.0f, 1800.0f};
// In TankDelayIndex order: A1, A2, B1, B2.
constexpr std::array<float, 4> kTankBase = {4217.0f, 3163.0f, 4453.0f, 3720.0f};
// Output taps: left A1 266, A1 2974, Aap 1913, A2 1996, B1 1990, Bap 187,
// B2 1066; right B1 353, B1 3627, Bap 1228, B2 2673, A1 2111, Aap 335, A2 121.
constexpr std::array<float, 14> kTapBase = {266.0f, 2974.0f, 1913.0f, 1996.0f, 1990.0f, 187.0f, 1066.0f,
                                            353.0f, 3627.0f, 1228.0f, 2673.0f, 2111.0f, 335.0f, 121.0f};

constexpr double kTwoPi = 6.2831855;
// Slack on each line's capacity, because an interpolated read also touches samples beyond the
// whole delay.
constexpr int32_t kSpareSamples = 10;
constexpr double kPredelaySmoothingTime = 0.5; // seconds, until "SmoothTimeDelay" sets it
constexpr double kDecaySmoothingTime = 0.05;
constexpr double kSizeSnap = 1e-12;
// The bounds keep the divisor in UpdateGlideCoefficient above zero and finite. At the lower bound
// the exponential vanishes and the coefficient becomes 1, so the size reaches its target in one
// frame.
constexpr float kMinGlideTime = 1e-12f;
constexpr float kMaxGlideTime = 1e6f;
// Must equal the number of Row entries. mWork holds kRows x mBlockSize floats, so a row added to
// the enum alone would lie past its end.
constexpr uint32_t kRows = 8;

// Each value is a row number in mWork; row r starts at r x mBlockSize. With 44-frame blocks the
// input row starts at float 220.
enum Row : uint32_t
{
    kRowModulation1 = 0,
    kRowModulation2,
    kRowDecay,
    kRowLeft,
    kRowRight,
    kRowInput,
    kRowPredelay,
    kRowPredelayed,
};

std::vector<std::string> DattorroCoreParameterNames()
{
    // The position of a name is its parameter index, so the order has to match the Parameter enum
    // in the header.
    return {"Predelay",    "E_Id1",    "E_Id2",    "Decay",  "E_Dd1",           "E_Dd2",  "Damping",
            "E_Excursion", "E_MKFosc", "E_MDFosc", "E_Size", "SmoothTimeDelay", "Freeze", "InterpType"};
}

// Replaces NaN and infinity. A non-finite oscillator setting would otherwise enter the running
// phases, and fmod would keep them NaN until the next reset.
float FiniteOr(float x, float fallback) noexcept
{
    return std::isfinite(x) ? x : fallback;
}

// Moves the smoother one value per frame, or holds the value it has reached.
void FillFrames(Smoother& smoother, float* out, uint32_t frames) noexcept
{
    // A settled smoother gives a constant row, so the per-frame steps can be skipped without
    // changing the result.
    if (smoother.IsSettled())
    {
        std::fill(out, out + frames, smoother.GetTarget());
        return;
    }
    for (uint32_t i = 0; i < frames; ++i)
        out[i] = smoother.Next();
}

} // namespace

DattorroCore::DattorroCore(std::string name)
    : UnitModule(std::move(name), kNumInputs, kNumOutputs, DattorroCoreParameterNames()),
      mPredelaySmoother(kPredelaySmoothingTime), mDecaySmoother(kDecaySmoothingTime)
{
    SetParameterDiscrete(kInterpType, 4, 0.0f, 1.0f);
    SetParameterPlain(kId1, 0.75f);
    SetParameterPlain(kId2, 0.625f);
    SetParameterPlain(kDd1, 0.7f);
    SetParameterPlain(kDd2, 0.5f);
    SetParameterPlain(kExcursion, 0.8f);
    SetParameterPlain(kMKFosc, 1.0f);
    SetParameterPlain(kMDFosc, 0.02f);
    SetParameterPlain(kSmoothTimeDelay, 0.5f);
    SetParameterPlain(kSize, 1.0f);
    SetParameterPlain(kInterpType, 1.0f);
    SetParameter(kPredelay, 0.0001f);
    SetParameter(kDecay, 0.5f);
    SetParameter(kDamping, 0.0005f);
}

DattorroCore::~DattorroCore() = default;

void DattorroCore::SetSampleRateImpl(float rate)
{
    // The comparison is also false for NaN, so a zero, negative or NaN rate falls back to 29761
    // Hz. The rate is a divisor later on and has to be positive.
    mRate = rate > 0.0f ? rate : kReferenceRate;
    // A quotient, not a product with 1 / 29761 rounded to a float: that
    // product is 0.99999994 at the reference rate itself, and every length
    // (base x ratio, truncated) would come out one sample short.
    mRatio = mRate / kReferenceRate;
    mBlockSize = GetEngineBlockSize(rate);

    // Takes the larger end of a parameter's range, whichever way round the range is given, and
    // never less than 0. The results serve both as sizes for the lines and as clamps for later
    // values.
    auto upperOf = [this](uint32_t index)
    {
        const ModuleParameter& record = GetParameterRecord(index);
        return std::max({record.GetLow(), record.GetHigh(), 0.0f});
    };
    mMaxSize = upperOf(kSize);
    mMaxExcursionMs = upperOf(kExcursion);
    const float maxPredelay = upperOf(kPredelay);

    const float m = mMaxSize;
    const int32_t excursionRoom = 2 * static_cast<int32_t>(mRate * 0.001f * mMaxExcursionMs);
    // One block for every line: a slot that holds the reverb but plays
    // another type keeps none of them resident.
    constexpr std::size_t kLines = std::size_t{kNumAllpasses} + std::size_t{kNumTankDelays} + 1;
    // Entry i of both arrays describes the same line: 0 to 7 are the all-passes, 8 to 11 the tank
    // delays and 12 the pre-delay.
    std::array<DelayLine*, kLines> lines{};
    std::array<int32_t, kLines> sizes{};
    for (uint32_t i = 0; i < kNumAllpasses; ++i)
    {
        int32_t capacity =
            static_cast<int32_t>(static_cast<float>(static_cast<int32_t>(kAllpassBase[i] * mRatio * m)) * m) +
            kSpareSamples;
        // Only these two are read at a moving position, which can lie beyond the base length by
        // the full excursion. With a 1 ms maximum at 29761 Hz the excursion truncates to 29
        // samples, which adds 58.
        if (i == kTankModA || i == kTankModB)
            capacity += excursionRoom;
        lines[i] = &mAllpassLines[i];
        sizes[i] = capacity;
    }
    for (uint32_t i = 0; i < kNumTankDelays; ++i)
    {
        lines[kNumAllpasses + i] = &mTankLines[i];
        sizes[kNumAllpasses + i] =
            static_cast<int32_t>(static_cast<float>(static_cast<int32_t>(kTankBase[i] * mRatio)) * m) +
            kSpareSamples;
    }
    const int32_t predelayCapacity = static_cast<int32_t>(mRate * maxPredelay) + kSpareSamples;
    lines.back() = &mPredelayLine;
    sizes.back() = predelayCapacity;
    mLineBlock.SizeLines(lines.data(), sizes.data(), lines.size());
    // A linear read at P touches P and P + 1.
    mMaxPredelaySamples = static_cast<float>(predelayCapacity - 2);

    mExcursion = ClampPlain(GetParamValue(kExcursion), 0.0f, mMaxExcursionMs) * 0.001f * mRate;
    for (uint32_t i = 0; i < kNumTaps; ++i)
        mTapLengths[i] = {static_cast<int32_t>(kTapBase[i] * mRatio), 0.0f};

    mPredelaySmoother.SetSampleRate(1, mRate);
    mDecaySmoother.SetSampleRate(1, mRate);
    // The rows are one engine block long, so RenderBlock must not be given more than mBlockSize
    // frames at a time.
    mWork.assign(static_cast<size_t>(kRows) * mBlockSize, 0.0f);
    UpdateGlideCoefficient(GetParamValue(kSmoothTimeDelay));
}

float DattorroCore::ClampSize(float size) const noexcept
{
    // The lines hold the largest size of the set-up; a larger or negative
    // size would read outside them.
    return ClampPlain(ClampToRecord(size, GetParameterRecord(kSize)), 0.0f, mMaxSize);
}

float DattorroCore::ClampPredelaySamples(float seconds) const noexcept
{
    // Converts to samples and limits the result to what the line can deliver: 0.1 s at 48000 Hz is
    // 4800 samples, if the line is that long.
    return ClampPlain(seconds * mRate, 0.0f, mMaxPredelaySamples);
}

void DattorroCore::UpdateGlideCoefficient(float seconds) noexcept
{
    const float time = ClampPlain(seconds, kMinGlideTime, kMaxGlideTime);
    mPredelaySmoother.SetTime(time);
    // One-pole coefficient with a time constant of a fifth of the glide time, so about 0.7 % of a
    // change (e^-5) is left when that time has passed. For 0.5 s at 29761 Hz the constant is 2976
    // frames and the coefficient about 0.000336.
    mGlideCoefficient = 1.0 - std::exp(-1.0 / (static_cast<double>(time) * 0.2 * mRate));
}

float DattorroCore::DampingCoefficient(float amount) const noexcept
{
    // Outside 0..1 the denominator can reach 0 and the filter turns unstable.
    const float d = ClampPlain(amount, 0.0f, 1.0f);
    // Multiplies d / (1 - d) by the rate ratio, so the damping keeps roughly the same cutoff at
    // other rates. At ratio 1 the result is d itself; at ratio 2, d = 0.5 gives 1 - 0.5 / 1.5 =
    // 0.667.
    return 1.0f - (1.0f - d) / ((1.0f - d) + d * mRatio);
}

void DattorroCore::ApplySize(double size) noexcept
{
    // Size and rate ratio form one factor for lines and taps alike, so the taps keep their
    // relative places inside the lines. At ratio 1 and size 1.1, the base 142 becomes 156.2,
    // stored as 156 whole samples and 0.2.
    const float b = static_cast<float>(size) * mRatio;
    auto split = [](float x)
    {
        const int32_t whole = static_cast<int32_t>(x);
        return Length{whole, x - static_cast<float>(whole)};
    };
    for (uint32_t i = 0; i < kNumAllpasses; ++i)
        mAllpassLengths[i] = split(std::max(1.0f, kAllpassBase[i] * b));
    for (uint32_t i = 0; i < kNumTankDelays; ++i)
        mTankLengths[i] = split(kTankBase[i] * b);
    for (uint32_t i = 0; i < kNumTaps; ++i)
        mTapLengths[i] = split(kTapBase[i] * b);
    mAppliedSize = static_cast<float>(size);
}

// Parameter-derived gains and increments stay as they are; what goes is the sound in the lines,
// the filter states and the modulator positions.
void DattorroCore::ResetImpl(bool) noexcept
{
    mDampA = 0.0f;
    mDampB = 0.0f;
    mPredelayLine.Clear();
    for (DelayLine& line : mAllpassLines)
        line.Clear();
    for (DelayLine& line : mTankLines)
        line.Clear();
    mPredelaySmoother.Jump(ClampPredelaySamples(GetParamValue(kPredelay)));
    mDecaySmoother.Jump(ClampPlain(GetParamValue(kDecay), 0.0f, 1.0f));
    mPhase1 = 0.0;
    // The second modulator starts one radian ahead, so the two halves are not modulated in step
    // even when both run at the same rate.
    mPhase2 = 1.0;
    mSizeTarget = ClampSize(GetParamValue(kSize));
    // Value and target are made equal so that the first frame does not count as gliding. ApplySize
    // must follow, since it refreshes the lengths the reads use.
    mSizeValue = mSizeTarget;
    ApplySize(mSizeValue);
    mLastModulation1 = 0.0f;
    mLastModulation2 = 0.0f;
    if (!mWork.empty())
    {
        std::fill_n(mWork.begin() + kRowModulation1 * mBlockSize, mBlockSize, 0.0f);
        std::fill_n(mWork.begin() + kRowModulation2 * mBlockSize, mBlockSize, 0.0f);
    }
}

// Gains, oscillator increments, interpolation type and freeze state are written only here;
// RenderBlock uses what the last call left.
bool DattorroCore::Prepare(ProcessBlock&) noexcept
{
    if (IsParameterChanged(kFreeze))
        mFrozen = GetParameter(kFreeze) > 0.5f;
    if (IsParameterChanged(kDamping))
        mDampingTarget = DampingCoefficient(GetParamValue(kDamping));
    if (IsParameterChanged(kPredelay))
        mPredelaySmoother.SetTarget(ClampPredelaySamples(GetParamValue(kPredelay)));
    if (IsParameterChanged(kInterpType))
    {
        // Index 3 is turned into the no-interpolation type; 0 to 2 pass through as DelayLine's own
        // type values.
        const int32_t type = PlainToIndex(GetParamValue(kInterpType), 3);
        mInterpolation = type == 3 ? DelayLine::kNone : type;
    }
    if (IsParameterChanged(kExcursion))
        mExcursion = ClampPlain(GetParamValue(kExcursion), 0.0f, mMaxExcursionMs) * 0.001f * mRate;
    if (IsParameterChanged(kMKFosc) || IsParameterChanged(kMDFosc))
    {
        // Radians per frame: 1 Hz at 29761 Hz is about 0.000211. The second increment is derived
        // from the first, so a change of either parameter recomputes both; with 0.02 the second
        // modulator runs at 0.98 of the first.
        mIncrement1 = static_cast<double>(FiniteOr(GetParamValue(kMKFosc), 0.0f)) * kTwoPi / mRate;
        mIncrement2 = (1.0 - static_cast<double>(FiniteOr(GetParamValue(kMDFosc), 0.0f))) * mIncrement1;
    }
    // An all-pass gain beyond magnitude 1 makes the section diverge.
    if (IsParameterChanged(kId1))
        mGains[kInput1] = mGains[kInput2] = ClampPlain(GetParamValue(kId1), -1.0f, 1.0f);
    if (IsParameterChanged(kId2))
        mGains[kInput3] = mGains[kInput4] = ClampPlain(GetParamValue(kId2), -1.0f, 1.0f);
    // The sign is flipped here once, so ModulatedAllpass can use the same formula as Allpass.
    if (IsParameterChanged(kDd1))
        mGains[kTankModA] = mGains[kTankModB] = -ClampPlain(GetParamValue(kDd1), -1.0f, 1.0f);
    if (IsParameterChanged(kDd2))
        mGains[kTankApA] = mGains[kTankApB] = ClampPlain(GetParamValue(kDd2), -1.0f, 1.0f);
    if (IsParameterChanged(kSmoothTimeDelay))
        UpdateGlideCoefficient(GetParamValue(kSmoothTimeDelay));
    return true;
}

bool DattorroCore::ProcessImpl(ProcessBlock& block) noexcept
{
    ForEachEngineBlock(block, mBlockSize, [this](ProcessBlock& piece) { RenderBlock(piece); });
    return true;
}

float DattorroCore::Read(DelayLine& line, Length length, bool fractional) noexcept
{
    // Tap and tank lengths may shrink below one sample at a tiny size, and the tank feedback reads
    // one sample short of its length. Such reads are held at a delay of 1.
    if (length.mWhole < 1)
        return line.ReadInt(1);
    // The fraction counts only while the size glides, where it avoids steps between whole samples.
    // Once settled, whole-sample reads avoid the treble loss that interpolation would add on each
    // trip round the tank.
    if (fractional && mInterpolation != DelayLine::kNone)
        return line.Read(length.mWhole, mInterpolation, length.mFraction);
    return line.ReadInt(length.mWhole);
}

float DattorroCore::Allpass(uint32_t index, float x, float gain, bool fractional) noexcept
{
    DelayLine& line = mAllpassLines[index];
    // The read has to come before the write, as the new v depends on the delayed one. For a unit
    // impulse and gain 0.75, v = 1 and the output is 0.75; when that 1 comes out of the delay, v =
    // -0.75 and the output is 0.4375.
    const float e = Read(line, mAllpassLengths[index], fractional);
    const float v = FlushTiny(x - gain * e);
    line.Write(v);
    return gain * v + e;
}

float DattorroCore::ModulatedAllpass(uint32_t index, float x, float gain, float modulation,
                                     bool gliding) noexcept
{
    DelayLine& line = mAllpassLines[index];
    const Length base = mAllpassLengths[index];
    float position;
    int32_t type;
    if (gliding)
    {
        position = base.mFraction + modulation;
        type = mInterpolation;
    }
    else
    {
        // Settled: the fraction of the scaled length is dropped and only the
        // modulation is interpolated.
        position = modulation;
        type = DelayLine::kLinear;
    }
    // Floor, not truncation, keeps the fraction in 0..1 for negative swings. With a whole length
    // of 908 and a position of -2.3, floor gives -3, so the read is at 905 with fraction 0.7, that
    // is 905.7.
    const float whole = std::floor(position);
    const int32_t delay = base.mWhole + static_cast<int32_t>(whole);
    const float fraction = position - whole;
    float e;
    if (delay < 1)
        e = line.ReadInt(1);
    else if (type != DelayLine::kNone)
        e = line.Read(delay, type, fraction);
    else
        e = line.ReadInt(delay);
    const float v = FlushTiny(x - gain * e);
    line.Write(v);
    return gain * v + e;
}

void DattorroCore::RenderBlock(ProcessBlock& block) noexcept
{
    const uint32_t frames = block.mNumFrames;
    float* work = mWork.data();
    float* modulation1 = work + kRowModulation1 * mBlockSize;
    float* modulation2 = work + kRowModulation2 * mBlockSize;
    float* decay = work + kRowDecay * mBlockSize;
    float* input = work + kRowInput * mBlockSize;
    float* predelay = work + kRowPredelay * mBlockSize;
    float* predelayed = work + kRowPredelayed * mBlockSize;

    // 1. Modulators; frozen, they hold whole-sample offsets.
    if (!mFrozen)
    {
        for (uint32_t i = 0; i < frames; ++i)
        {
            // Wrapping each frame keeps the phase small, so adding a tiny increment does not lose
            // precision over a long run.
            mPhase1 = std::fmod(mPhase1 + mIncrement1, kTwoPi);
            mPhase2 = std::fmod(mPhase2 + mIncrement2, kTwoPi);
            modulation1[i] = static_cast<float>(std::sin(mPhase1)) * mExcursion;
            modulation2[i] = static_cast<float>(std::sin(mPhase2)) * mExcursion;
        }
    }
    else
    {
        // Whole offsets make the settled read land exactly on a sample, so a frozen tail is not
        // dulled by interpolation as it recirculates. The rounded value is stored back below, so
        // later frozen blocks keep the same offset.
        std::fill(modulation1, modulation1 + frames, std::nearbyint(mLastModulation1));
        std::fill(modulation2, modulation2 + frames, std::nearbyint(mLastModulation2));
    }
    // The guard matters because frames is unsigned: frames - 1 would wrap to a huge index for an
    // empty block.
    if (frames > 0)
    {
        mLastModulation1 = modulation1[frames - 1];
        mLastModulation2 = modulation2[frames - 1];
    }

    // 2.-3. Damping and input.
    mDampingTarget = DampingCoefficient(GetParameterRecord(kDamping).GetModulatedValue(block, kDampingInput));
    const float* source =
        block.mInputs != nullptr && block.mNumInputs > kAudioInput ? block.mInputs[kAudioInput] : nullptr;
    // Silence goes in while frozen, or new sound would pile up in a loop that no longer decays.
    // What is already in the pre-delay line still runs out into the tank.
    if (mFrozen || source == nullptr)
        std::fill(input, input + frames, 0.0f);
    else
        for (uint32_t i = 0; i < frames; ++i)
            input[i] = FlushTiny(source[i]);
    if (mFrozen)
    {
        // A coefficient of 0 makes the one-pole filters pass their input unchanged, and a
        // cross-feed of 1 loses no level per trip. The decay glides there, while the damping
        // switches at once.
        mDamping = 0.0f;
        mDecaySmoother.SetTarget(1.0f);
    }
    else
    {
        mDamping = mDampingTarget;
        mDecaySmoother.SetTarget(
            ClampPlain(GetParameterRecord(kDecay).GetModulatedValue(block, kDecayInput), 0.0f, 1.0f));
    }

    // 4. Pre-delay and decay, one value per frame.
    mPredelaySmoother.SetTarget(
        ClampPredelaySamples(GetParameterRecord(kPredelay).GetModulatedValue(block, kPredelayInput)));
    FillFrames(mPredelaySmoother, predelay, frames);
    FillFrames(mDecaySmoother, decay, frames);
    // Asked after the rows are filled, so a block in which the glide ends is read at whole samples
    // throughout.
    const bool predelayMoving = !mPredelaySmoother.IsSettled();

    // 5. Size target.
    float size = GetParameterRecord(kSize).GetModulatedValue(block, kSizeInput);
    // The offset is the last input, so it can be present only if the block carries the full set.
    // One value serves the whole block: 0.5 adds 0.05 to the size before clamping.
    if (block.mNumInputs >= kNumInputs && IsInputConnected(block, kSizeOffsetInput))
        size += block.mInputs[kSizeOffsetInput][0] * 0.1f;
    mSizeTarget = ClampSize(size);

    // 6. Pre-delay line.
    for (uint32_t i = 0; i < frames; ++i)
    {
        // At 29761 Hz, 0.0001 s is 2.98 samples: a moving delay reads between samples 2 and 3, a
        // settled one reads sample 2. Below one sample the input is passed straight on, as the
        // current frame is written only after the read.
        const float p = predelay[i];
        const int32_t whole = static_cast<int32_t>(p);
        if (whole < 1)
            predelayed[i] = input[i];
        else if (predelayMoving)
            predelayed[i] = mPredelayLine.Read(whole, DelayLine::kLinear, p - static_cast<float>(whole));
        else
            predelayed[i] = mPredelayLine.ReadInt(whole);
        mPredelayLine.Write(input[i]);
    }

    // 7. The tank.
    float* outLeft = block.mOutputs != nullptr && block.mNumOutputs > 0 ? block.mOutputs[0] : nullptr;
    float* outRight = block.mOutputs != nullptr && block.mNumOutputs > 1 ? block.mOutputs[1] : nullptr;
    const float cu = mDamping;
    for (uint32_t i = 0; i < frames; ++i)
    {
        // Taken before the step, so the frame that reaches the target still reads with
        // interpolation.
        const bool gliding = mSizeTarget != mSizeValue;
        if (gliding)
        {
            const double delta = (mSizeTarget - mSizeValue) * mGlideCoefficient;
            // The step shrinks with the distance and might never hit the target exactly, so a step
            // under the limit jumps there and ends the glide. With a coefficient of 0.000336 that
            // happens about 3e-9 from the target.
            mSizeValue = std::fabs(delta) < kSizeSnap ? mSizeTarget : mSizeValue + delta;
            // Near the end of a glide the double still moves while its float value stands still;
            // the lengths depend on the float, so recomputing them would change nothing.
            if (static_cast<float>(mSizeValue) != mAppliedSize)
                ApplySize(mSizeValue);
        }

        float d = predelayed[i];
        d = Allpass(kInput1, d, mGains[kInput1], gliding);
        d = Allpass(kInput2, d, mGains[kInput2], gliding);
        d = Allpass(kInput3, d, mGains[kInput3], gliding);
        d = Allpass(kInput4, d, mGains[kInput4], gliding);

        // Both cross-feeds use this gain. The order of the halves is part of the loop delay: A
        // reads B2 before this frame's write and B reads A2 after it, so swapping them would shift
        // both feedback paths by a sample.
        const float u = decay[i];
        auto shorter = [](Length length) { return Length{length.mWhole - 1, length.mFraction}; };

        // Half A, fed by half B's last delay before half B writes it.
        const float a = d + u * Read(mTankLines[kDelayB2], shorter(mTankLengths[kDelayB2]), gliding);
        const float apA = ModulatedAllpass(kTankModA, a, mGains[kTankModA], modulation1[i], gliding);
        const float tA = Read(mTankLines[kDelayA1], mTankLengths[kDelayA1], gliding);
        mTankLines[kDelayA1].Write(FlushTiny(apA));
        // One-pole low-pass with unit gain at DC, so damping removes treble but not level at the
        // bottom. With 0.25, a single 1 gives 0.75, then 0.1875.
        mDampA = FlushTiny(cu * mDampA + (1.0f - cu) * tA);
        mTankLines[kDelayA2].Write(FlushTiny(Allpass(kTankApA, mDampA, mGains[kTankApA], gliding)));

        // Half B, fed by half A's last delay after half A wrote it.
        const float bIn = d + u * Read(mTankLines[kDelayA2], shorter(mTankLengths[kDelayA2]), gliding);
        const float apB = ModulatedAllpass(kTankModB, bIn, mGains[kTankModB], modulation2[i], gliding);
        const float tB = Read(mTankLines[kDelayB1], mTankLengths[kDelayB1], gliding);
        mTankLines[kDelayB1].Write(FlushTiny(apB));
        mDampB = FlushTiny(cu * mDampB + (1.0f - cu) * tB);
        mTankLines[kDelayB2].Write(FlushTiny(Allpass(kTankApB, mDampB, mGains[kTankApB], gliding)));

        DelayLine& a1 = mTankLines[kDelayA1];
        DelayLine& a2 = mTankLines[kDelayA2];
        DelayLine& b1 = mTankLines[kDelayB1];
        DelayLine& b2 = mTankLines[kDelayB2];
        DelayLine& aap = mAllpassLines[kTankApA];
        DelayLine& bap = mAllpassLines[kTankApB];
        const auto& t = mTapLengths;
        // Indices 0 to 6 follow the left half of kTapBase and 7 to 13 the right; line and sign
        // here must stay matched to that order. Each base tap is shorter than the line it reads.
        // All tank writes of the frame are done by now, so left and right see the same state.
        const float left = Read(a1, t[0], gliding) + Read(a1, t[1], gliding) - Read(aap, t[2], gliding) +
                           Read(a2, t[3], gliding) - Read(b1, t[4], gliding) - Read(bap, t[5], gliding) -
                           Read(b2, t[6], gliding);
        const float right = Read(b1, t[7], gliding) + Read(b1, t[8], gliding) - Read(bap, t[9], gliding) +
                            Read(b2, t[10], gliding) - Read(a1, t[11], gliding) - Read(aap, t[12], gliding) -
                            Read(a2, t[13], gliding);
        // A missing output skips only the store; the tank has already advanced, so its tail stays
        // continuous.
        if (outLeft != nullptr)
            outLeft[i] = FlushTiny(left);
        if (outRight != nullptr)
            outRight[i] = FlushTiny(right);
    }
}

} // namespace Velkaro::dsp
