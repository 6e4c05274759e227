/*
 * Renders one band-limited waveform per block in two steps that share a set of scratch buffers.
 * Prepare turns parameters and inputs into a frequency, a width and a gain, and leaves the
 * per-sample width in buffer 6 and the gain curve in buffer 7. ProcessImpl then runs the phase
 * generator, feeds its buffers to the chosen waveform module, which writes buffer 5, and scales
 * that by the gain curve. The sample rate has to be set first, since it sizes the buffers. Values
 * read only on a parameter change are kept in members for the blocks in between.
 */
#include "dsplib/oscillators/SubOsc.h"

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "dsplib/framework/EngineBlockSize.h"
#include "dsplib/generators/PlainIndex.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Velkaro::dsp
{

namespace
{

// The names stand in the order of SubOsc::Parameter, so a new parameter must go to the same place
// in both. The list is built once, on the first call.
const std::vector<std::string>& SubOscParameterNames()
{
    static const std::vector<std::string> names = {"Freq",     "Coarse",   "Quantize", "Scale",
                                                   "Fine",     "Waveform", "PW",       "MasterTuneFactor",
                                                   "KeyTrack", "Volume"};
    return names;
}

constexpr float kSubOscMinFrequency = 0.01f;
constexpr float kSubOscMaxFrequency = 40000.0f;
constexpr float kSubOscMiddleC = 261.62558f; // Hz, the base with key tracking off
constexpr float kOneTwelfth = 0.083333336f;
constexpr float kMinVolume = -70.0f; // dB
constexpr float kMaxVolume = 12.0f;
constexpr float kMinWidth = 0.5f;
constexpr float kMaxWidth = 0.975f;
constexpr double kSubOscWidthTime = 0.025; // s to cross the whole width range
constexpr double kGainTime = 0.005;        // s
constexpr int32_t kLastScaleMask = 4095;

// Inputs of the sub oscillator.
constexpr uint32_t kCoarseInput = 0;
constexpr uint32_t kFineInput = 1;
constexpr uint32_t kWidthInput = 2;
constexpr uint32_t kVolumeInput = 3;

// NaN gives lo.
float ClampOrLow(float x, float lo, float hi) noexcept
{
    return x >= lo ? (x < hi ? x : hi) : lo;
}

} // namespace

SubOsc::SubOsc(const std::string& name)
    : UnitModule(name, 4, 1, SubOscParameterNames()), mBlockWidth(kSubOscWidthTime, kMaxWidth - kMinWidth),
      mSampleWidth(kSubOscWidthTime, kMaxWidth - kMinWidth), mGain(kGainTime)
{
    using MappingTools::PotardMappingType::Linear;
    SetParameterMapping(kFreq, Linear, false, kSubOscMinFrequency, kSubOscMaxFrequency);
    // 25 steps of one semitone from -36 end at -12.
    SetParameterDiscrete(kCoarse, 25, -36.0f, 1.0f);
    SetParameterDiscrete(kScale, 4096, 0.0f, 1.0f);
    // All twelve bits set allow each semitone, so switching on Quantize without choosing a scale
    // rounds to the plain chromatic steps.
    SetParameterPlain(kScale, static_cast<float>(kLastScaleMask));
    SetParameterMapping(kFine, Linear, false, -1.0f, 1.0f);
    SetParameterDiscrete(kWaveform, 5, 0.0f, 1.0f);
    SetParameterMapping(kPW, Linear, false, kMinWidth, kMaxWidth);
    SetParameterMapping(kMasterTuneFactor, Linear, false, 0.0f, 2.0f);
    SetParameterPlain(kMasterTuneFactor, 1.0f);
    SetParameterMapping(kVolume, Linear, false, kMinVolume, kMaxVolume);

    // The inner modules are switched on for good. Prepare later changes only their frequency,
    // start phase, width and width modulation.
    mPhaseGen.SetParameter(PolyBlepPhaseGen::kOn, 1.0f);
    mSine.SetParameter(PolyBlepSine::kOn, 1.0f);
    mSine.SetParameter(PolyBlepSine::kAAOn, 1.0f);
    mTriangle.SetParameter(PolyBlepTriangle::kOn, 1.0f);
    mTriangle.SetParameter(PolyBlepTriangle::kAAOn, 1.0f);
    mTriangle.SetParameter(PolyBlepTriangle::kPulseWidth, 0.5f);
    mSaw.SetParameter(PolyBlepSaw::kOn, 1.0f);
    mSaw.SetParameter(PolyBlepSaw::kAAOn, 1.0f);
    mSquare.SetParameter(PolyBlepSquare::kOn, 1.0f);
    mSquare.SetParameter(PolyBlepSquare::kAAOn, 1.0f);
    mSquare.SetParameter(PolyBlepSquare::kPulseWidth, 0.5f);
    mPostFilter.SetParameter(PolyBlepPostFilter::kOn, 1.0f);
}

SubOsc::~SubOsc() = default;

void SubOsc::SetSampleRateImpl(float rate)
{
    // Comes first because the scratch size and the smoothers' step rates are derived from it.
    mBlockSize = GetEngineBlockSize(rate);
    mScratch.assign(static_cast<size_t>(8) * mBlockSize, 0.0f);
    mPhaseGen.SetSampleRate(rate);
    mSine.SetSampleRate(rate);
    mTriangle.SetSampleRate(rate);
    mSaw.SetSampleRate(rate);
    mSquare.SetSampleRate(rate);
    mPostFilter.SetSampleRate(rate);
    // Steps once per block, the other width smoother once per sample. With blocks of 64 frames at
    // 48000 Hz a block lasts 1.33 ms, so crossing the whole width range takes about 19 steps.
    mBlockWidth.SetSampleRate(mBlockSize, rate);
    mSampleWidth.SetSampleRate(1, rate);
    mGain.SetSampleRate(1, mBlockSize, rate);
}

void SubOsc::ResetImpl(bool full) noexcept
{
    // The smoothers are left alone here. Prepare makes them jump to their values on the first
    // block instead.
    mPhaseGen.Reset(full);
    mSine.Reset(full);
    mTriangle.Reset(full);
    mSaw.Reset(full);
    mSquare.Reset(full);
    mPostFilter.Reset(full);
}

float SubOsc::GainFromVolume(const ProcessBlock& block) noexcept
{
    // A plain volume set directly past the range (or NaN) would give an
    // infinite or NaN gain; the range is the module's own.
    const float volume = ClampOrLow(GetParameterRecord(kVolume).GetModulatedValue(block, kVolumeInput),
                                    kMinVolume, kMaxVolume);
    // Decibels to amplitude: -6 dB gives about 0.5 and 12 dB about 3.98. The lowest setting of -70
    // dB still gives about 0.0003 and not silence.
    return std::pow(10.0f, 0.05f * volume);
}

bool SubOsc::Prepare(ProcessBlock& block) noexcept
{
    const uint32_t frames = block.mNumFrames;
    // The scratch buffers hold one engine block.
    if (frames > mBlockSize)
        return false;

    const bool firstBlock = IsFirstBlock();
    if (firstBlock)
    {
        // On the first block the smoothers take their values at once, so a new note doesn't start
        // with a slide in width or level.
        const float width = GetParameterRecord(kPW).GetModulatedValue(block, kWidthInput);
        mBlockWidth.Jump(width);
        mSampleWidth.Jump(width);
        mGain.Jump(GainFromVolume(block));
    }

    if (IsParameterChanged(kFreq))
        mBaseFrequency = GetParamValue(kFreq);
    if (IsParameterChanged(kMasterTuneFactor))
        mTuneFactor = GetParamValue(kMasterTuneFactor);
    if (IsParameterChanged(kQuantize))
        mQuantize = GetParameter(kQuantize) > 0.5f;
    if (IsParameterChanged(kScale))
        BuildScaleTable(mScale, static_cast<uint32_t>(PlainToIndex(GetParamValue(kScale), kLastScaleMask)));

    // Only the modulation part of the coarse offset is snapped to the scale.
    float coarse = GetParameterRecord(kCoarse).GetModulatedValue(block, kCoarseInput);
    if (mQuantize && IsInputConnected(block, kCoarseInput))
    {
        // Say the plain offset is -24 and the modulated one -20.6: only the difference of 3.4 goes
        // to the quantizer. If that answers 3, the result is -21. The set offset itself is never
        // moved by the scale.
        const float plain = GetParamValue(kCoarse);
        coarse = plain + mScale.QuantizeToFloat(coarse - plain);
    }
    const float fine = GetParameterRecord(kFine).GetModulatedValue(block, kFineInput);
    const float base = GetParameter(kKeyTrack) > 0.5f ? mBaseFrequency : kSubOscMiddleC;
    // A coarse offset of -12 with fine at 0 halves the middle-C base to about 130.8 Hz. The clamp
    // also catches NaN and infinity from the inputs, so the phase generator gets a usable
    // frequency.
    const float frequency = ClampOrLow(base * mTuneFactor * std::exp2((fine + coarse) * kOneTwelfth),
                                       kSubOscMinFrequency, kSubOscMaxFrequency);
    mPhaseGen.SetParameterPlain(PolyBlepPhaseGen::kFrequency, frequency);

    if (IsParameterChanged(kWaveform))
        mWaveform = PlainToIndex(GetParamValue(kWaveform), kLastWaveform);
    // The per-block smoother follows the parameter without its modulation. The modulated width
    // goes through the per-sample smoother below.
    if (IsParameterChanged(kPW))
        mBlockWidth.SetTarget(GetParamValue(kPW));
    if (!mBlockWidth.IsSettled())
        mBlockWidth.Next();
    mSmoothedWidth = mBlockWidth.GetCurrent();
    mTriangle.SetParameter(PolyBlepTriangle::kPulseWidth, mSmoothedWidth);
    mSquare.SetParameter(PolyBlepSquare::kPulseWidth, mSmoothedWidth);

    // Looked up for each block, so connecting or removing the width input takes effect at the next
    // one. Without it the modules are told to use the single block width, and buffer 6 isn't
    // refilled.
    mWidthModulated = IsInputConnected(block, kWidthInput);
    mTriangle.SetParameter(PolyBlepTriangle::kPWMOn, mWidthModulated ? 1.0f : 0.0f);
    mSquare.SetParameter(PolyBlepSquare::kPWMOn, mWidthModulated ? 1.0f : 0.0f);
    if (mWidthModulated)
    {
        mSampleWidth.SetTarget(GetParameterRecord(kPW).GetModulatedValue(block, kWidthInput));
        mSampleWidth.FillBlock(Buffer(6), frames);
    }

    // Placed after the width update because the triangle's start phase depends on it: a width of
    // 0.5 gives 0.25. The phase is set before the reset so that the reset can start from it.
    if (firstBlock)
    {
        // Start at the waveform's zero crossing.
        float phase0 = 0.0f;
        if (mWaveform == kFallingSaw || mWaveform == kRisingSaw)
            phase0 = 0.5f;
        else if (mWaveform == kTriangle)
            phase0 = 0.5f * mSmoothedWidth;
        mPhaseGen.SetParameter(PolyBlepPhaseGen::kPhase0, phase0);
        mPhaseGen.Reset(false);
    }

    mGain.SetTarget(GainFromVolume(block));
    // Buffer 7 stays untouched until the end of ProcessImpl, so the other stages must not use it
    // as work space.
    mGain.FillBlock(Buffer(7), frames);
    return true;
}

bool SubOsc::ProcessImpl(ProcessBlock& block) noexcept
{
    const uint32_t frames = block.mNumFrames;
    // Buffers 2, 3 and 4 are handed in as inputs and also appear in the bundle below, so they are
    // shared between both sides of the phase generator. The fourth input is left unconnected.
    float* phaseInputs[PolyBlepPhaseGen::kInputCount] = {Buffer(2), Buffer(3), Buffer(4), nullptr};
    float* bundle[6] = {Buffer(0), Buffer(1), Buffer(2), Buffer(3), Buffer(4), Buffer(6)};
    float* waveOut[1] = {Buffer(5)};

    // The copy keeps the frame count and the rest of the caller's block while its pointers are
    // redirected for each stage. The caller's own block stays unchanged.
    ProcessBlock inner = block;
    inner.mInputs = phaseInputs;
    inner.mNumInputs = PolyBlepPhaseGen::kInputCount;
    inner.mOutputs = bundle;
    inner.mNumOutputs = PolyBlepPhaseGen::kOutputCount;
    mPhaseGen.Process(inner);

    // The buffers the phase generator wrote now become the inputs of the waveform module.
    inner.mInputs = bundle;
    inner.mOutputs = waveOut;
    inner.mNumOutputs = 1;
    float* wave = Buffer(5);
    switch (mWaveform)
    {
    case kSine:
        // Sine and saw take the first five buffers only. Triangle and square take a sixth, the
        // per-sample width in buffer 6.
        inner.mNumInputs = 5;
        mSine.Process(inner);
        break;
    case kTriangle:
        inner.mNumInputs = 6;
        mTriangle.Process(inner);
        break;
    case kFallingSaw:
        inner.mNumInputs = 5;
        mSaw.Process(inner);
        // The saw module delivers the rising shape, and changing its sign gives the falling one.
        for (uint32_t i = 0; i < frames; ++i)
            wave[i] = -wave[i];
        break;
    case kRisingSaw:
        inner.mNumInputs = 5;
        mSaw.Process(inner);
        break;
    case kSquare:
        inner.mNumInputs = 6;
        mSquare.Process(inner);
        break;
    default:
        break;
    }

    if (mWaveform != kSine)
    {
        // Input and output are the same buffer, so the filter works in place and the gain stage
        // below reads buffer 5 whether or not it ran.
        float* filterIo[1] = {wave};
        inner.mInputs = filterIo;
        inner.mNumInputs = 1;
        inner.mOutputs = filterIo;
        mPostFilter.Process(inner);
    }

    float* out = block.mOutputs[0];
    const float* gain = Buffer(7);
    const uint32_t whole = frames & ~3u;
    for (uint32_t i = 0; i < whole; ++i)
        out[i] = gain[i] * wave[i];
    return true;
}

} // namespace Velkaro::dsp
