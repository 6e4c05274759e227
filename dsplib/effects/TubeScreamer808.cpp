#include "dsplib/effects/TubeScreamer808.h"

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "dsplib/effects/common/DenormalFlush.h"
#include "dsplib/effects/common/EngineBlockSplitter.h"
#include "dsplib/effects/common/StereoChannels.h"
#include "dsplib/framework/EngineBlockSize.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Velkaro::dsp
{

namespace
{

// Seconds of the four parameter glides.
constexpr double kTubeScreamer808SmoothingTime = 0.25;

// Diode pair: saturation current 2.52e-9 A, 1 / (n Vt) = 22.071781 per volt.
constexpr float kInvThermal = 22.071781f;
constexpr float kThermal = 0.09061344f;         // 2 n Vt: the Wright omega term's scale
constexpr float kIsOverThermal = 5.5620887e-8f; // Is x 22.071781

// Output factor of the tone and volume stage at full level.
constexpr float kLevelScale = 0.9783966f;

// (312.5 x envelope x drive - 1) / 99: the indicator lights from an input
// envelope of 1/312.5 at full drive.
constexpr float kLedSlope = 3.1565657f;
constexpr float kLedOffset = 0.010101011f;

std::vector<std::string> TubeScreamer808ParameterNames()
{
    return {"DryWet", "Drive", "Tone", "Level", "Stereo", "InGainCompensated", "ClippingLED"};
}

// 0..1 knob positions; NaN counts as 0 so no curve sees it.
float ClampUnit(float x) noexcept
{
    return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
}

// Wright omega function, piecewise: polynomial fits below 20, its asymptote
// above, 0 far below (where the diodes do not conduct).
float WrightOmega(float x) noexcept
{
    if (x > 20.0f)
        return x - std::log(x);
    if (x > 0.0f)
        return ((((-1.6799623e-6f * x + 1.4539552e-4f) * x - 0.004629406f) * x + 0.07086761f) * x +
                0.36189625f) *
                   x +
               0.56714326f;
    if (x >= -7.0f)
        return ((((-1.7108663e-5f * x + 1.1650704e-4f) * x + 0.008224752f) * x + 0.08612126f) * x +
                0.36189625f) *
                   x +
               0.56714326f;
    return 0.0f;
}

// Reflected wave of the antiparallel diode pair for the incident wave a.
float DiodePair(float a, float kIs, float kW) noexcept
{
    if (a >= 0.0f)
        return a + kIs - kThermal * WrightOmega(kInvThermal * a + kW);
    return a - kIs + kThermal * WrightOmega(-kInvThermal * a + kW);
}

} // namespace

TubeScreamer808::TubeScreamer808()
    : UnitModule("TS808", kNumInputs, kNumOutputs, TubeScreamer808ParameterNames()),
      mDryWetSmoother(kTubeScreamer808SmoothingTime), mDriveSmoother(kTubeScreamer808SmoothingTime),
      mToneSmoother(kTubeScreamer808SmoothingTime), mLevelSmoother(kTubeScreamer808SmoothingTime)
{
    SetParameter(kStereo, 1.0f);
    SetParameterMapping(kInGainCompensated, MappingTools::PotardMappingType::Linear, false, -40.0f, 40.0f);
    SetParameterPlain(kInGainCompensated, 0.0f);
}

TubeScreamer808::~TubeScreamer808() = default;

void TubeScreamer808::SetSampleRateImpl(float rate)
{
    const float fs = rate;
    const float k2 = 2.0f * fs;

    const float c = 0.027594f * fs;
    mBIn = 0.02754f * fs / (1.0f + c);
    mAIn = (1.0f - c) / (1.0f + c);

    // Port resistances 1 / (2 fs C) of the 51 pF, 1 uF and 47 nF capacitors.
    mR51 = 9803921408.0f / fs;
    mR1 = 500000.0f / fs;
    mR47 = 10638298.0f / fs;
    mG1 = mR1 / (mR1 + 10000.0f);
    mG2 = (21276596.0f / fs) / (4700.0f + mR47);
    mH = 0.5f * fs / 10638298.0f;

    mP0 = (4.9324f + 0.00021296f * fs) * k2 + 11000.0f;
    mP1 = (58.3f + 0.0242f * fs) * k2;
    mP2 = (-60.5f - 0.0242f * fs) * k2;
    mQ0 = 0.968f * fs + 10000.0f;
    mQ1 = 114.4f * fs;
    mQ2 = -110.0f * fs;
    mR0 = 10000.0f - 0.968f * fs;
    mU0 = 22000.0f - 0.00021296f * k2 * k2;
    mU1 = 0.0242f * k2 * k2;
    mM0 = (0.00021296f * fs - 4.9324f) * k2 + 11000.0f;
    mM1 = (0.0242f * fs - 58.3f) * k2;
    mM2 = (60.5f - 0.0242f * fs) * k2;
    ComputeTone(mTone);

    mLedCoefficient = 1.0f - std::exp(-5.0f / fs);

    mInGain.SetSampleRate(rate);
    // The per-frame gain tables hold one engine block.
    mBlockSize = std::min(GetEngineBlockSize(rate), kMaxEngineBlockSize);
    for (SmootherLPF* smoother : {&mDryWetSmoother, &mDriveSmoother, &mToneSmoother, &mLevelSmoother})
        smoother->SetSampleRate(mBlockSize, static_cast<double>(fs));
}

void TubeScreamer808::ResetImpl(bool) noexcept
{
    ComputeDrive(0.0f);
    mRememberedDrive = 0.0f;
    // The tone filter may still hold the coefficients of a tone position from
    // before the reset while the position in use restarts at 0: remembering
    // "no position" makes the next block compute them for the position it
    // actually uses (a remembered 0 would keep the stale filter for tone 0).
    mRememberedTone = -1.0f;
    mState = {};
    mTone = 0.0f;
    mLevel = 0.0f;
    mEnvelope = 0.0f;
    mDryWetSmoother.Jump(ClampUnit(GetParamValue(kDryWet)));
    mDriveSmoother.Jump(ClampUnit(GetParamValue(kDrive)));
    mToneSmoother.Jump(ClampUnit(GetParamValue(kTone)));
    mLevelSmoother.Jump(ClampUnit(GetParamValue(kLevel)));
    // Nothing plays from before a reset: the gain starts where its record is.
    mInGain.Jump(InGainTarget());
    SetParameter(kClippingLED, 0.0f);
}

float TubeScreamer808::InGainTarget() noexcept
{
    // A plain value set past the record's range (or NaN) is held to it:
    // 10^(dB/20) would otherwise overflow and turn the wet path into NaN.
    const ModuleParameter& record = GetParameterRecord(kInGainCompensated);
    float db = GetParamValue(kInGainCompensated);
    db = db > record.GetLow() ? (db < record.GetHigh() ? db : record.GetHigh()) : record.GetLow();
    return std::pow(10.0f, db * 0.05f);
}

void TubeScreamer808::ComputeDrive(float drive) noexcept
{
    mDrive = drive;
    mRd = 51000.0f + 500000.0f * drive;
    mGd = mRd / (mR51 + mRd);
    const float rp = mGd * mR51;
    const float rq = 0.568f + rp;
    mKOut = 0.5f * rp / rq;
    mKW = std::log(kIsOverThermal * rq) + kIsOverThermal * rq;
    // With the exact omega function 2 Is Rq (5.04e-9 x Rq) equals
    // 2 n Vt x W(kW), so the diodes reflect b = a at a = 0. The polynomial
    // fit of W is off by up to a third there, which would leave a step of
    // about 4e-4 between the two branches at every zero crossing: crossover
    // distortion that swamps quiet signals and breaks their gain. Taking the
    // term from the same fit keeps the curve continuous through 0; loud
    // signals are unaffected.
    mKIs = kThermal * WrightOmega(mKW);
}

void TubeScreamer808::ComputeTone(float tone) noexcept
{
    const float t = tone;
    const float a0 = (mP2 * t + mP1) * t + mP0;
    const float a = (mQ2 * t + mQ1) * t;
    const float l = 1.0f / a0;
    mB0 = (mQ0 + a) * l;
    mB1 = 20000.0f * l;
    mB2 = (mR0 - a) * l;
    mA1 = ((mU1 * t - mU1) * t + mU0) * l;
    mA2 = ((mM2 * t + mM1) * t + mM0) * l;
}

bool TubeScreamer808::Prepare(ProcessBlock&) noexcept
{
    if (IsParameterChanged(kStereo))
        mChannels = GetParamValue(kStereo) >= 0.5f ? 2u : 1u;
    if (IsParameterChanged(kInGainCompensated))
        mInGain.SetTarget(InGainTarget());
    return true;
}

float TubeScreamer808::NextSmoothed(SmootherLPF& smoother, uint32_t parameter, const ProcessBlock& block,
                                    uint32_t input) noexcept
{
    smoother.SetTarget(ClampUnit(GetParameterRecord(parameter).GetModulatedValue(block, input)));
    return smoother.Next();
}

bool TubeScreamer808::ProcessImpl(ProcessBlock& block) noexcept
{
    ForEachEngineBlock(block, mBlockSize, [this](ProcessBlock& piece) { RenderBlock(piece); });
    return true;
}

void TubeScreamer808::RenderBlock(ProcessBlock& block) noexcept
{
    const float mix = NextSmoothed(mDryWetSmoother, kDryWet, block, kDryWetInput);
    const float drive = NextSmoothed(mDriveSmoother, kDrive, block, kDriveInput);
    const float tone = NextSmoothed(mToneSmoother, kTone, block, kToneInput);
    mLevel = NextSmoothed(mLevelSmoother, kLevel, block, kLevelInput);

    if (drive != mRememberedDrive)
    {
        ComputeDrive(drive);
        mRememberedDrive = drive;
    }
    if (tone != mRememberedTone)
    {
        mTone = tone;
        ComputeTone(tone);
        mRememberedTone = tone;
    }
    mOutputFactor = kLevelScale * mLevel;

    const float dryGain = 1.0f - mix;
    const uint32_t frames = std::min(block.mNumFrames, kMaxEngineBlockSize);
    for (uint32_t j = 0; j < frames; ++j)
    {
        mInGain.Next();
        // The wet factor alone is flushed: a glide ending near 0 would
        // otherwise multiply two tiny numbers into the denormal range.
        const float wetGain = mix * mOutputFactor * mInGain.GetInverse();
        mWetGains[j] = std::fabs(wetGain) < 1e-15f ? 0.0f : wetGain;
        mInputGains[j] = mInGain.GetGain();
    }

    const StereoChannels channels = StereoChannels::Resolve(block, mChannels);
    for (uint32_t ch = 0; ch < channels.mCount; ++ch)
    {
        const float* in = channels.mIn[ch];
        float* out = channels.mOut[ch];
        ChannelState s = mState[ch];
        float envelope = mEnvelope;
        for (uint32_t j = 0; j < frames; ++j)
        {
            const float x = in[j];
            if (ch == 0)
                envelope += (std::fabs(x) - envelope) * mLedCoefficient;

            // Input coupling high-pass and the coupling network into the
            // op-amp's non-inverting input, both linear: they run before the
            // input gain, so their state (10 ms and more) holds the input
            // itself, never the input at an older gain.
            const float u0 = mBIn * FlushTiny(x);
            const float u = s.mHp + u0;
            s.mHp = FlushTiny(-(mAIn * u + u0));
            const float t1 = u + s.mS1;
            const float p = mG1 * t1;
            const float vc = mInputGains[j] * (t1 - p);
            s.mS1 = FlushTiny(s.mS1 - 2.0f * p);

            // Resistor and 47 nF branch, feedback source through the drive pot.
            const float w = mG2 * (s.mS2 + vc);
            s.mS2 = FlushTiny(s.mS2 - w);
            const float e = mH * w * mRd;

            // Diodes against the 51 pF and drive resistance.
            const float a = mGd * (e - s.mS3) - e;
            const float b = DiodePair(a, mKIs, mKW);
            const float vf = mKOut * (a - b) - a;
            s.mS3 = FlushTiny(2.0f * vf - s.mS3);
            const float c = vf + vc;

            // Tone and volume stage, transposed direct form II.
            const float y = FlushTiny(mB0 * c + s.mZ1);
            s.mZ1 = FlushTiny(mB1 * c + s.mZ2 - mA1 * y);
            s.mZ2 = FlushTiny(mB2 * c - mA2 * y);

            out[j] = dryGain * x + mWetGains[j] * y;
        }
        mState[ch] = s;
        if (ch == 0)
            mEnvelope = FlushTiny(envelope);
    }
    channels.CompleteOutputs(0, frames);

    // The indicator follows the stored drive, neither smoothed nor modulated.
    const float led = mEnvelope * kLedSlope * GetParamValue(kDrive) - kLedOffset;
    SetParameter(kClippingLED, led > 0.0f ? (led < 1.0f ? led : 1.0f) : 0.0f);
}

} // namespace Velkaro::dsp
