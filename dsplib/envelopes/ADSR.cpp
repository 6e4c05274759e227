#include "dsplib/envelopes/ADSR.h"

#include "dsplib/framework/EngineBlockSize.h"
#include "dsplib/framework/FastMath.h"
#include "dsplib/framework/ProcessBlock.h"

#include <xmmintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>
#include <vector>

namespace Velkaro::dsp
{

namespace
{

constexpr float kCurveMin = -20.0f;
constexpr float kCurveMax = 20.0f;
constexpr float kReleaseCurveDefault = -5.0f;
// Curves closer to 0 than this are straight lines.
constexpr float kZeroCurve = 1e-5f;
// The decay counts as straight for denominators below this; the attack and
// the release only for an exactly zero one.
constexpr float kLinearDecayDenominator = 5e-6f;
constexpr float kLog2E = 1.442695f;
constexpr float kLn2 = 0.6931472f;
constexpr double kSustainSmoothingSeconds = 0.01; // a 2 ms time constant
constexpr float kFallbackSampleRate = 44100.0f;

// NaN counts as 0, so a bad modulation sample can never reach the output.
float Clamp01(float x) noexcept
{
    return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
}

// Clamp01 of a block, four values at a time: maxps against 0 takes the 0 for
// NaN and for -0, then minps caps at 1, which is Clamp01 bit for bit.
void ClampBlockAdsr01(const float* in, float* out, uint32_t count) noexcept
{
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    uint32_t i = 0;
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps(out + i, _mm_min_ps(_mm_max_ps(_mm_loadu_ps(in + i), zero), one));
    for (; i < count; ++i)
        out[i] = Clamp01(in[i]);
}

std::vector<ModuleParameter> MakeRecords()
{
    std::vector<ModuleParameter> records;
    records.reserve(ADSR::kParameterCount);
    records.emplace_back("Attack");
    records.emplace_back("AttackCurve", ModuleParameter::kLinear, false, kCurveMin, kCurveMax);
    records.emplace_back("Decay");
    records.emplace_back("DecayCurve", ModuleParameter::kLinear, false, kCurveMin, kCurveMax);
    records.emplace_back("Sustain");
    records.emplace_back("Release");
    records.emplace_back("ReleaseCurve", ModuleParameter::kLinear, false, kCurveMin, kCurveMax);
    records.emplace_back("ReleaseLink", 2u, 0.0f, 1.0f);
    records.emplace_back("ADRMode");
    records.emplace_back("HardRetrig");
    records.emplace_back("GateIn");
    records.emplace_back("ControlRate");
    records.emplace_back("OutState", static_cast<uint32_t>(ADSR::kNumStages), 0.0f, 1.0f);
    records.emplace_back("OutStatePhase");
    return records;
}

} // namespace

ADSR::ADSR(const std::string& name)
    : UnitModule(name, kNumInputs, kNumOutputs, MakeRecords()), mSustainSmoother(kSustainSmoothingSeconds)
{
    SetParameterPlain(kReleaseCurve, kReleaseCurveDefault);
    SetParameter(kHardRetrig, 1.0f);
    SetParameter(kControlRate, 0.0f);
    for (const uint32_t index : {kAttackCurve, kDecayCurve, kReleaseCurve, kReleaseLink, kOutState})
        MarkParameterChanged(index);
    // Usable before the owner sets a rate: sized for the fallback rate.
    ADSR::SetSampleRateImpl(kFallbackSampleRate);
}

ADSR::~ADSR() = default;

float ADSR::StageRate(float seconds, float sampleRate) noexcept
{
    // Shorter than one frame, zero, negative or NaN: the stage takes one
    // frame, which an increment of 1 gives without an infinite rate.
    const float frames = seconds * sampleRate;
    return frames > 1.0f ? 1.0f / frames : 1.0f;
}

float ADSR::AttackRate(float seconds) const noexcept
{
    return StageRate(seconds, mSampleRate);
}

float ADSR::DecayRate(float seconds) const noexcept
{
    return StageRate(seconds, mSampleRate);
}

float ADSR::ReleaseRate(float seconds) const noexcept
{
    return StageRate(seconds, mSampleRate);
}

ADSR::Curve ADSR::MakeCurve(float curve) noexcept
{
    Curve result;
    // NaN fails the comparison and is treated as a straight line too.
    if (!(std::fabs(curve) >= kZeroCurve))
        return result;
    result.mCurve = curve;
    result.mDenominator = FastPow2(kLog2E * curve) - 1.0f;
    return result;
}

float ADSR::Shape(const Curve& curve, bool linear, float phase) noexcept
{
    if (linear)
        return phase;
    return (FastPow2(kLog2E * curve.mCurve * phase) - 1.0f) / curve.mDenominator;
}

float ADSR::AttackPhaseFor(float level) const noexcept
{
    // A non-zero denominator implies a non-zero curve (a zero curve gives
    // exactly 0), so the division is safe.
    if (mAttackCurve.mDenominator == 0.0f)
        return level;
    return FastLog2(level * mAttackCurve.mDenominator + 1.0f) * kLn2 / mAttackCurve.mCurve;
}

void ADSR::UpdateSustain(uint32_t frameCount, float level) noexcept
{
    // A NaN target would stay in the smoother until the next reset.
    mSustainSmoother.SetTarget(std::isnan(level) ? 0.0f : level);
    const uint32_t capacity = static_cast<uint32_t>(mSustainBuffer.size());
    const uint32_t count = std::min(frameCount, capacity);
    if (!mSustainSmoother.IsSettled())
    {
        for (uint32_t i = 0; i < count; ++i)
            mSustainBuffer[i] = mSustainSmoother.Next();
        mSustainHeldFrames = 0;
        return;
    }
    const float target = mSustainSmoother.GetTarget();
    const uint32_t groups = std::min((count + 3u) & ~3u, capacity);
    const uint32_t bits = std::bit_cast<uint32_t>(target);
    if (mSustainHeldFrames >= groups && mSustainHeldBits == bits)
        return;
    std::fill_n(mSustainBuffer.begin(), groups, target);
    mSustainHeldBits = bits;
    mSustainHeldFrames = groups;
}

void ADSR::SetSampleRateImpl(float rate)
{
    // Only the engine's positive rates make sense; anything else would put a
    // zero into the smoother's and the stages' denominators.
    mSampleRate = rate > 0.0f ? rate : kFallbackSampleRate;
    mBlockSize = GetEngineBlockSize(mSampleRate);
    mSustainSmoother.SetSampleRate(1, mBlockSize, mSampleRate);
    mSustainBuffer.assign(mBlockSize, 0.0f);
    mSustainHeldFrames = 0;
}

void ADSR::ResetImpl(bool) noexcept
{
    mStage = kIdle;
    mPhase = 0.0f;
    mLastOutput = 0.0f;
    mLevel = 0.0f;
    mReleaseWeight = 0.0f;
    GetParameterRecord(kOutState).SetPlainValue(0.0f);
    GetParameterRecord(kOutStatePhase).SetPlainValue(0.0f);
    GetParameterRecord(kGateIn).SetPlainValue(0.0f);
    mSustainSmoother.Jump(GetParamValue(kSustain));
}

bool ADSR::Prepare(ProcessBlock&) noexcept
{
    if (!AnyParameterChanged())
        return true;
    if (IsParameterChanged(kAttack))
        mAttackRate = AttackRate(GetParamValue(kAttack));
    if (IsParameterChanged(kDecay))
        mDecayRate = DecayRate(GetParamValue(kDecay));
    if (IsParameterChanged(kRelease))
        mReleaseRate = ReleaseRate(GetParamValue(kRelease));

    if (IsParameterChanged(kAttackCurve))
        mAttackCurve = MakeCurve(GetParamValue(kAttackCurve));
    if (IsParameterChanged(kDecayCurve))
        mDecayCurve = MakeCurve(GetParamValue(kDecayCurve));
    if (IsParameterChanged(kReleaseCurve))
        mReleaseCurve = MakeCurve(GetParamValue(kReleaseCurve));

    const bool gateOpen = IsOn(kGateIn);
    if (IsParameterChanged(kADRMode))
    {
        mADRMode = IsOn(kADRMode);
        if (mADRMode && mStage == kSustainStage)
            mStage = kReleaseStage;
        if (!gateOpen && mStage != kIdle)
            mStage = kReleaseStage;
    }
    if (IsParameterChanged(kHardRetrig))
        mHardRetrig = IsOn(kHardRetrig);

    if (IsParameterChanged(kGateIn))
    {
        if (gateOpen)
        {
            mStage = kAttackStage;
            mReleaseWeight = 0.0f;
            mPhase = mHardRetrig ? 0.0f : AttackPhaseFor(mLastOutput);
        }
        else if (!mADRMode && mStage != kIdle && mStage != kReleaseStage)
        {
            // A release already under way keeps running: restarting its phase
            // from the level it started at would jump the output back up.
            mStage = kReleaseStage;
            mPhase = 0.0f;
        }
    }

    if (IsParameterChanged(kControlRate))
        mControlRate = IsOn(kControlRate);
    return true;
}

bool ADSR::ProcessImpl(ProcessBlock& block) noexcept
{
    const uint32_t frames = std::min(block.mNumFrames, static_cast<uint32_t>(mSustainBuffer.size()));

    ModuleParameter& sustainRecord = GetParameterRecord(kSustain);
    const float sustain = GetParamValue(kSustain);
    const bool sustainModulated = IsInputConnected(block, kSustainInput);
    const float sustainOffset = sustainModulated ? block.mInputs[kSustainInput][0] : 0.0f;
    UpdateSustain(frames, sustainModulated ? sustainRecord.GetModulatedValue(block, kSustainInput) : sustain);

    // One value stands for the whole block at control rate.
    const uint32_t count = mControlRate && frames > 0 ? 1u : frames;
    float* out = (block.mNumOutputs > 0 && block.mOutputs != nullptr) ? block.mOutputs[0] : nullptr;

    // The sustain stage holds for the whole block (only the gate, read in
    // Prepare, leaves it): the held voice's common case runs as a plain copy
    // of the smoothed level, without the other stages' rates and curves or
    // the stage switch per frame.
    if (mStage == kSustainStage && count > 0)
    {
        if (mSustainHeldFrames >= count)
        {
            // A held level: one clamped value for every frame, without
            // reading the buffer back.
            const float held = std::bit_cast<float>(mSustainHeldBits);
            float value = 0.0f;
            ClampBlockAdsr01(&held, &value, 1);
            if (out != nullptr)
                std::fill_n(out, count, value);
            mLastOutput = value;
        }
        else
        {
            if (out != nullptr)
                ClampBlockAdsr01(mSustainBuffer.data(), out, count);
            mLastOutput = Clamp01(mSustainBuffer[count - 1]);
        }
        mLevel = sustain;
        GetParameterRecord(kOutState).SetPlainValue(static_cast<float>(mStage));
        GetParameterRecord(kOutStatePhase).SetPlainValue(mPhase);
        return true;
    }

    float attackRate = mAttackRate;
    if (IsInputConnected(block, kAttackInput))
        attackRate = AttackRate(GetParameterRecord(kAttack).GetModulatedValue(block, kAttackInput));
    float decayRate = mDecayRate;
    if (IsInputConnected(block, kDecayInput))
        decayRate = DecayRate(GetParameterRecord(kDecay).GetModulatedValue(block, kDecayInput));
    Curve attackCurve = mAttackCurve;
    if (IsInputConnected(block, kAttackCurveInput))
        attackCurve = MakeCurve(GetParameterRecord(kAttackCurve).GetModulatedValue(block, kAttackCurveInput));
    Curve decayCurve = mDecayCurve;
    if (IsInputConnected(block, kDecayCurveInput))
        decayCurve = MakeCurve(GetParameterRecord(kDecayCurve).GetModulatedValue(block, kDecayCurveInput));

    float releaseRate = mReleaseRate;
    Curve releaseCurve = mReleaseCurve;
    if (GetParamValue(kReleaseLink) > 0.5f)
    {
        releaseRate = decayRate;
        releaseCurve = decayCurve;
    }
    else
    {
        if (IsInputConnected(block, kReleaseInput))
            releaseRate = ReleaseRate(GetParameterRecord(kRelease).GetModulatedValue(block, kReleaseInput));
        if (IsInputConnected(block, kReleaseCurveInput))
            releaseCurve =
                MakeCurve(GetParameterRecord(kReleaseCurve).GetModulatedValue(block, kReleaseCurveInput));
    }

    if (mControlRate && frames > 0)
    {
        // Each stage moves as far as the block's frames would have taken it.
        const float scale = static_cast<float>(frames);
        attackRate *= scale;
        decayRate *= scale;
        releaseRate *= scale;
    }

    const bool attackLinear = attackCurve.mDenominator == 0.0f;
    const bool decayLinear = std::fabs(decayCurve.mDenominator) < kLinearDecayDenominator;
    const bool releaseLinear = releaseCurve.mDenominator == 0.0f;

    for (uint32_t i = 0; i < count; ++i)
    {
        float y = 0.0f;
        switch (mStage)
        {
        case kAttackStage:
            if (attackRate >= 1.0f)
            {
                y = 1.0f;
                mLevel = 1.0f;
                mPhase = 0.0f;
                mStage = kDecayStage;
                break;
            }
            y = Shape(attackCurve, attackLinear, mPhase);
            mLevel = y;
            mPhase += attackRate;
            if (mPhase >= 1.0f)
            {
                mPhase = 0.0f;
                mStage = kDecayStage;
            }
            break;
        case kDecayStage:
        {
            const float shape = Shape(decayCurve, decayLinear, mPhase);
            y = (sustain - 1.0f) * shape + 1.0f;
            mLevel = y;
            if (sustainModulated)
                y = Clamp01(sustainOffset * shape + y);
            mPhase += decayRate;
            if (mPhase >= 1.0f)
            {
                mPhase = 0.0f;
                mStage = mADRMode ? kReleaseStage : kSustainStage;
                mLevel = sustain;
                mReleaseWeight = 1.0f;
            }
            else
            {
                mReleaseWeight = shape;
            }
            break;
        }
        case kSustainStage:
            y = mSustainBuffer[i];
            mLevel = sustain;
            break;
        case kReleaseStage:
        {
            float start = mLevel;
            if (sustainModulated)
                start = sustainRecord.NormalizedToPlain(Clamp01(sustainOffset * mReleaseWeight + mLevel));
            y = start - Shape(releaseCurve, releaseLinear, mPhase) * start;
            mPhase += releaseRate;
            if (mPhase >= 1.0f)
            {
                mPhase = 0.0f;
                mStage = kIdle;
            }
            break;
        }
        case kIdle:
        default:
            mStage = kIdle;
            y = 0.0f;
            break;
        }
        y = Clamp01(y);
        if (out != nullptr)
            out[i] = y;
        mLastOutput = y;
    }

    GetParameterRecord(kOutState).SetPlainValue(static_cast<float>(mStage));
    GetParameterRecord(kOutStatePhase).SetPlainValue(mPhase);
    return true;
}

} // namespace Velkaro::dsp
