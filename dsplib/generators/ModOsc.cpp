/*
 * Renders an oscillator block in stages that hand over through scratch channels: the phase
 * generator writes phase and increment, RenderWaveform turns them into the waveform channel with
 * the selected module, and ProcessImpl copies that channel to output 0. Prepare turns changed
 * parameters into mWaveform and mBaseFrequency, the cached values the rendering works from. Noise
 * ignores the phase, yet the phase generator still runs, so the hard-sync outputs carry on. The
 * sample rate has to be set first, because it sizes the scratch channels and with them the longest
 * block accepted.
 */
#include "dsplib/generators/ModOsc.h"

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "dsplib/framework/EngineBlockSize.h"

#include <algorithm>
#include <cmath>

namespace Velkaro::dsp
{

namespace
{

const std::vector<std::string>& ModOscParameterNames()
{
    // The order must follow the Parameter enum, since position is what ties a name to its
    // parameter: entry 4, "Waveform", belongs to kWaveform.
    static const std::vector<std::string> names = {"Freq",  "Semitone", "Finetune",
                                                   "Phase", "Waveform", "HardSyncMaster"};
    return names;
}

// Inputs the waveform members declare: the phase bundle, plus the width
// channel of the square and the triangle.
constexpr uint32_t kBundleInputs = 5;
constexpr uint32_t kPulseInputs = 6;

// These two bound the Freq parameter itself and also the final frequency after semitones and
// modulation, which can lie far outside the parameter's range.
constexpr float kModOscMinFrequency = 0.01f;
constexpr float kModOscMaxFrequency = 40000.0f;
constexpr float kOneTwelfth = 0.083333336f;

// Waveform index -> what renders it.
enum class Source
{
    Sine,       // 0
    Triangle,   // 1
    FallingSaw, // 2: the saw negated
    RisingSaw,  // 3
    Square,     // 4, pulse width 0.5
    Noise,      // 5..9: noise types 0..4
    None,       // anything else: nothing renders
};

// Stands for every plain value whose truncation lies outside 0..9 (NaN
// included), which would otherwise be an undefined conversion.
constexpr int32_t kNoWaveform = -1;

// Truncation goes toward zero, so -0.5 still selects 0 and 9.9 selects 9, while -1, 10 and NaN
// give kNoWaveform. The first test is negated because NaN fails every ordered comparison.
int32_t TruncatedWaveform(float plain) noexcept
{
    if (!(plain > -1.0f) || plain >= static_cast<float>(ModOsc::kWaveformCount))
        return kNoWaveform;
    return static_cast<int32_t>(plain);
}

// The noise cases have to stay consecutive and start at kFirstNoiseWaveform, because
// RenderWaveform subtracts that constant to get the noise type.
Source SourceOf(int32_t waveform) noexcept
{
    switch (waveform)
    {
    case 0:
        return Source::Sine;
    case 1:
        return Source::Triangle;
    case 2:
        return Source::FallingSaw;
    case 3:
        return Source::RisingSaw;
    case 4:
        return Source::Square;
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
        return Source::Noise;
    default:
        return Source::None;
    }
}

} // namespace

ModOsc::ModOsc(const std::string& name)
    : UnitModule(name, 2, 3, ModOscParameterNames()), mNoise(0) // seed 0: from the clock
{
    using namespace MappingTools;
    SetParameterMapping(kFreq, PotardMappingType::Linear, false, kModOscMinFrequency, kModOscMaxFrequency,
                        1.0f, 0.5f);
    SetParameterDiscrete(kWaveform, kWaveformCount, 0.0f, 1.0f);

    mPhaseGen.SetParameter(PolyBlepPhaseGen::kOn, 1.0f);
    mSine.SetParameter(PolyBlepSine::kOn, 1.0f);
    mSquare.SetParameter(PolyBlepSquare::kOn, 1.0f);
    mSaw.SetParameter(PolyBlepSaw::kOn, 1.0f);
    mTriangle.SetParameter(PolyBlepTriangle::kOn, 1.0f);
    // A sine has no harmonics that could alias, so its anti-aliasing stays off; the other three
    // shapes have jumps or corners and need it.
    mSine.SetParameter(PolyBlepSine::kAAOn, 0.0f);
    mSquare.SetParameter(PolyBlepSquare::kAAOn, 1.0f);
    mSaw.SetParameter(PolyBlepSaw::kAAOn, 1.0f);
    mTriangle.SetParameter(PolyBlepTriangle::kAAOn, 1.0f);
    mSquare.SetParameter(PolyBlepSquare::kPulseWidth, 0.5f);
    mTriangle.SetParameter(PolyBlepTriangle::kPulseWidth, 0.5f);
    mNoise.SetParameterPlain(NoiseGenerator::kNoiseType, 1.0f);
}

ModOsc::~ModOsc() = default;

// Reads back the parameter that ProcessImpl writes after modulation and limiting, so it can differ
// from what the knobs alone would give.
float ModOsc::GetRenderedFrequency() noexcept
{
    return mPhaseGen.GetParamValue(PolyBlepPhaseGen::kFrequency);
}

void ModOsc::SetSampleRateImpl(float rate)
{
    // mBlockSize and the scratch channels must keep the same length: ProcessImpl compares a block
    // with mBlockSize only, then writes that many frames into the channels.
    mBlockSize = GetEngineBlockSize(rate);
    mPhaseGen.SetSampleRate(rate);
    mSine.SetSampleRate(rate);
    mSquare.SetSampleRate(rate);
    mSaw.SetSampleRate(rate);
    mTriangle.SetSampleRate(rate);
    mNoise.SetSampleRate(rate);
    mScratch.Resize(kScratchCount, mBlockSize);
}

void ModOsc::ResetImpl(bool full) noexcept
{
    mPhaseGen.Reset(full);
    mSine.Reset(full);
    mSquare.Reset(full);
    mSaw.Reset(full);
    mTriangle.Reset(full);
    mNoise.Reset(full);
    // With no source selected this channel is copied out as it stands, so clearing it makes that
    // case silent after a reset.
    mScratch.ClearChannel(kWaveformBuffer);
}

bool ModOsc::Prepare(ProcessBlock& /*block*/) noexcept
{
    if (IsParameterChanged(kWaveform))
        mWaveform = TruncatedWaveform(GetParamValue(kWaveform));
    // Twelve semitones double the frequency: 440 Hz with Semitone 12 and Finetune 0 gives 440 *
    // 2^1 = 880 Hz. Caching the result saves the exp2 in blocks without modulation.
    if (IsParameterChanged(kFreq) || IsParameterChanged(kSemitone) || IsParameterChanged(kFinetune))
        mBaseFrequency = GetParamValue(kFreq) *
                         std::exp2((GetParamValue(kSemitone) + GetParamValue(kFinetune)) * kOneTwelfth);
    if (IsParameterChanged(kPhase))
    {
        // The start phase is stored before the restart so that the restart finds it. Any change of
        // this parameter therefore makes the running cycle jump.
        mPhaseGen.SetParameter(PolyBlepPhaseGen::kPhase0, GetParameter(kPhase));
        mPhaseGen.Reset(false); // restarts the phase at "Phase0"
    }
    if (IsParameterChanged(kHardSyncMaster))
        mPhaseGen.SetParameter(PolyBlepPhaseGen::kHSMaster, GetParameter(kHardSyncMaster));
    return true;
}

// Expects the phase and increment channels to be filled for this block already, and leaves its
// result in the waveform channel, never in the caller's outputs.
bool ModOsc::RenderWaveform(const ProcessBlock& block) noexcept
{
    float* spare = mScratch.GetChannel(kSpareBuffer);
    float* inputs[kPulseInputs] = {
        mScratch.GetChannel(kPhaseBuffer), mScratch.GetChannel(kIncrementBuffer), spare, spare, spare, spare};
    float* outputs[1] = {mScratch.GetChannel(kWaveformBuffer)};
    // The copy takes over the frame count and the other block data, while its channel pointers
    // refer to the local arrays above and are valid only during this call.
    ProcessBlock inner = block;
    inner.mInputs = inputs;
    inner.mOutputs = outputs;
    inner.mNumOutputs = 1;

    const Source source = SourceOf(mWaveform);
    switch (source)
    {
    case Source::Sine:
        inner.mNumInputs = kBundleInputs;
        return mSine.Process(inner);
    case Source::Triangle:
        inner.mNumInputs = kPulseInputs;
        return mTriangle.Process(inner);
    case Source::Square:
        inner.mNumInputs = kPulseInputs;
        return mSquare.Process(inner);
    case Source::RisingSaw:
    case Source::FallingSaw:
    {
        inner.mNumInputs = kBundleInputs;
        const bool result = mSaw.Process(inner);
        // One saw module serves both directions: a ramp from -1 to 1 becomes one from 1 to -1 when
        // its sign is flipped.
        if (source == Source::FallingSaw)
        {
            float* w = outputs[0];
            for (uint32_t i = 0; i < block.mNumFrames; ++i)
                w[i] = -w[i];
        }
        return result;
    }
    case Source::Noise:
        // Waveform 7 gives type 7 - 5 = 2, pink, and waveform 9 gives type 4, the darker noise.
        // The colour morph, type 5, cannot be reached from here.
        mNoise.SetParameterPlain(NoiseGenerator::kNoiseType,
                                 static_cast<float>(mWaveform - static_cast<int32_t>(kFirstNoiseWaveform)));
        inner.mInputs = nullptr;
        inner.mNumInputs = 0;
        return mNoise.Process(inner);
    case Source::None:
        // The waveform buffer keeps what it last held.
        return true;
    }
    return false;
}

bool ModOsc::ProcessImpl(ProcessBlock& block) noexcept
{
    // Until a sample rate is set mBlockSize is 0, so any block with frames is refused. A refused
    // block leaves the outputs and the phase untouched.
    const uint32_t frames = block.mNumFrames;
    // The scratch buffers hold one engine block; a longer block would run
    // past them.
    if (frames > mBlockSize)
        return false;

    // 1. Frequency, modulated once per block.
    float frequency = mBaseFrequency;
    // One connected input is enough to recompute the frequency for this block. mBaseFrequency
    // stays as it is, so the unmodulated pitch returns once both inputs are gone.
    if (IsInputConnected(block, 0) || IsInputConnected(block, 1))
    {
        const float semitone = GetParameterRecord(kSemitone).GetModulatedValue(block, 0);
        const float finetune = GetParameterRecord(kFinetune).GetModulatedValue(block, 1);
        frequency = GetParamValue(kFreq) * std::exp2((semitone + finetune) * kOneTwelfth);
    }
    // 2. Into the phase generator's range (NaN counts as the bottom).
    frequency =
        frequency >= kModOscMinFrequency ? std::min(frequency, kModOscMaxFrequency) : kModOscMinFrequency;
    // For example, 20000 Hz raised by 24 semitones would be 80000 Hz and arrives here as 40000.
    mPhaseGen.SetParameterPlain(PolyBlepPhaseGen::kFrequency, frequency);

    // 3. Phase generator. A block without the two hard-sync outputs has them
    // written into the spare buffer instead of through a null pointer.
    float* spare = mScratch.GetChannel(kSpareBuffer);
    auto output = [&](uint32_t channel)
    {
        return channel < block.mNumOutputs && block.mOutputs != nullptr && block.mOutputs[channel] != nullptr
                   ? block.mOutputs[channel]
                   : spare;
    };
    float* phaseInputs[PolyBlepPhaseGen::kInputCount] = {spare, spare, spare, spare};
    // The slots follow the phase generator's own output order: its outputs 2 and 4 become channels
    // 1 and 2 of this module, and its output 3 is dropped into the spare buffer.
    float* phaseOutputs[PolyBlepPhaseGen::kOutputCount] = {mScratch.GetChannel(kPhaseBuffer),
                                                           mScratch.GetChannel(kIncrementBuffer), output(1),
                                                           spare, output(2)};
    ProcessBlock phaseBlock = block;
    phaseBlock.mInputs = phaseInputs;
    phaseBlock.mNumInputs = PolyBlepPhaseGen::kInputCount;
    phaseBlock.mOutputs = phaseOutputs;
    phaseBlock.mNumOutputs = PolyBlepPhaseGen::kOutputCount;
    mPhaseGen.Process(phaseBlock);

    // 4. The selected waveform.
    RenderWaveform(block);

    // 5. Out.
    if (block.mNumOutputs > 0 && block.mOutputs != nullptr && block.mOutputs[0] != nullptr)
        std::copy_n(mScratch.GetChannel(kWaveformBuffer), frames, block.mOutputs[0]);
    return true;
}

} // namespace Velkaro::dsp
