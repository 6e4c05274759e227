#include "engine/voices/ZamLFO.h"

#include <cmath>

namespace Velkaro::dsp
{

namespace
{

const std::vector<std::string>& ExtraParameterNames()
{
    static const std::vector<std::string> names = {"URateZAM", "Delay", "Variation"};
    return names;
}

// The largest delay counter: a delay of hours would overflow the int32 the
// conversion produces (undefined behaviour); this one is over 3 hours at
// 192 kHz.
constexpr float kMaxDelayFrames = 2.0e9f;

} // namespace

const std::vector<float>& ZamLFO::ZamSyncTable()
{
    static const std::vector<float> table = {4.0f,        3.0f,         2.0f,        1.0f,   0.5f,
                                             0.33333334f, 0.25f,        0.16666667f, 0.125f, 0.083333336f,
                                             0.0625f,     0.041666668f, 0.03125f};
    return table;
}

ZamLFO::ZamLFO(const std::string& name)
    : IGenerator(name, kNumInputs, kNumOutputs, ExtraParameterNames()), mRandom(0)
{
    SetParameterPlain(kMode, static_cast<float>(kFreeRunning));
    SetRateModulation(kRateModulationPerBlock, kRateInput);
    // Re-ranges "RateSynced" to the 13 entries and marks it changed.
    SetSyncTable(ZamSyncTable());
}

ZamLFO::~ZamLFO() = default;

void ZamLFO::SetSeed(uint32_t seed) noexcept
{
    mRandom.SetSeed(seed != 0 ? seed : RandomGenerator::GetClockSeed());
}

void ZamLFO::SetSampleRateImpl(float rate)
{
    IGenerator::SetSampleRateImpl(rate);
    mOwnSampleRate = rate;
    // The owner reallocates the output buffers with a new rate: the unread
    // block's output may be gone, and its steps were of the old block size.
    mSkippedOutput = nullptr;
}

float ZamLFO::GetClampedVariation() noexcept
{
    // The record is unclamped (plain = normalised): beyond 1 the rate factor
    // 1 + 0.8 V b could turn negative, and NaN would reach the phase.
    const float variation = GetParameter(kVariation);
    return variation > 0.0f ? (variation < 1.0f ? variation : 1.0f) : 0.0f;
}

bool ZamLFO::Prepare(ProcessBlock& block) noexcept
{
    mBlockFrames = block.mNumFrames;
    const bool noteStart = IsFirstBlock();
    if (noteStart)
    {
        float frames = GetParameterRecord(kDelay).GetModulatedValue(block, kDelayInput) * mOwnSampleRate;
        // NaN and negative delays give no delay; the cap keeps the
        // conversion defined.
        frames = frames > 0.0f ? (frames < kMaxDelayFrames ? frames : kMaxDelayFrames) : 0.0f;
        mDelayCounter = static_cast<int32_t>(frames);
        mBipolarDraw = mRandom.NextBipolar();
        mUnipolarDraw = mRandom.NextUnipolar();
        SetParameter(kPhaseInit, GetClampedVariation() * mUnipolarDraw);
    }
    else if ((IsSynced() || IsParameterChanged(kMidiSync)) && IsParameterChanged(kVariation))
        SetParameter(kPhaseInit, GetClampedVariation() * mUnipolarDraw);

    if (noteStart || IsParameterChanged(kURateZAM) || IsParameterChanged(kVariation))
    {
        const float rate =
            GetParamValue(kURateZAM) * (1.0f + kRateVariation * GetClampedVariation() * mBipolarDraw);
        SetParameterPlain(kRateUnSynced, rate);
    }
    return IGenerator::Prepare(block);
}

bool ZamLFO::Render(ProcessBlock& block) noexcept
{
    mSkippedOutput = nullptr;
    if (mDelayCounter >= 1)
    {
        // The delay counts frames of the engine block, also under control
        // rate, where this block carries a single step.
        mDelayCounter -= static_cast<int32_t>(mBlockFrames);
        // Once it has run out the phase restarts; the wave begins with the
        // next block, from the initial phase.
        if (mDelayCounter < 1)
            Retrigger();
        return true;
    }
    if (block.mOutputs == nullptr || block.mNumOutputs == 0 || block.mOutputs[0] == nullptr)
        return true;
    float* out = block.mOutputs[0];
    if (WereStepsSkipped())
    {
        mSkippedOutput = out;
        return true;
    }
    const float* phases = GetPhaseBuffer();
    for (uint32_t i = 0; i < block.mNumFrames; ++i)
        out[i] = Triangle(phases[i]);
    return true;
}

void ZamLFO::WriteSkippedOutput() noexcept
{
    if (mSkippedOutput == nullptr)
        return;
    float* out = mSkippedOutput;
    mSkippedOutput = nullptr;
    const uint32_t steps = ReplaySkippedPhases(out);
    for (uint32_t i = 0; i < steps; ++i)
        out[i] = Triangle(out[i]);
}

} // namespace Velkaro::dsp
