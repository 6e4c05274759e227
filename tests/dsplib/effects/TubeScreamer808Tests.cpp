/*
 * Checks an overdrive pedal from the outside: knobs go in, signals run through an EffectRig, and
 * samples, tone amplitudes or the clipping indicator are compared with worked-out values.
 * PedalModel recomputes the circuit in double precision as an independent reference. Knobs are
 * normally set before SetSampleRate, because the tests count on that call to restart the pedal
 * with its glides already at the stored values. The gain checks share helpers that restart the
 * pedal and read only the settled half, while the tests of glides and live changes keep one pedal
 * running.
 */
#include "dsplib/effects/TubeScreamer808.h"

#include "EffectTestRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

using namespace effecttest;

// At this rate one smoother tick is 48 samples, or 1 ms; the stored-drive test splits off its last
// 48 frames for that reason.
constexpr float kTubeScreamer808Rate = 48000.0f;

// Stereo and input gain keep their construction values, on and 0 dB, and no sample rate is set.
// The caller calls SetSampleRate after the last knob that should be settled; a drive changed after
// the first block glides instead of jumping.
TubeScreamer808 MakePedal(float drive, float tone, float level = 1.0f, float dryWet = 1.0f)
{
    TubeScreamer808 pedal;
    pedal.SetParameter(TubeScreamer808::kDryWet, dryWet);
    pedal.SetParameter(TubeScreamer808::kDrive, drive);
    pedal.SetParameter(TubeScreamer808::kTone, tone);
    pedal.SetParameter(TubeScreamer808::kLevel, level);
    return pedal;
}

// Steady-state output amplitude of a sine through the pedal, and the
// amplitudes of its second and third harmonics.
struct SineResponse
{
    double fundamental;
    double second;
    double third;
    // Both peaks cover the settled half only and start from 0, so this one is never negative and
    // the other never positive.
    float positivePeak;
    float negativePeak;
};

// Restarts the pedal through SetSampleRate, so it cannot observe a change made while playing.
// Frequencies should fit whole periods into the measured half second, as 300 Hz does with 150, to
// keep the fundamental and its harmonics separable.
SineResponse MeasureSine(TubeScreamer808& pedal, double frequency, double amplitude,
                         float rate = kTubeScreamer808Rate)
{
    pedal.SetSampleRate(rate);
    EffectRig rig(TubeScreamer808::kNumInputs, rate);
    const size_t count = static_cast<size_t>(rate); // one second: whole periods of every test tone
    const Stereo out = rig.Run(pedal, Sine(frequency, rate, amplitude, count));
    // The first half second is dropped, because the start-up transient of the capacitors would
    // otherwise add to the tones and peaks.
    const size_t from = count / 2;
    SineResponse r;
    r.fundamental = ToneAmplitude(out.left, from, frequency, rate);
    r.second = ToneAmplitude(out.left, from, 2.0 * frequency, rate);
    r.third = ToneAmplitude(out.left, from, 3.0 * frequency, rate);
    r.positivePeak = 0.0f;
    r.negativePeak = 0.0f;
    for (size_t i = from; i < out.left.size(); ++i)
    {
        r.positivePeak = std::max(r.positivePeak, out.left[i]);
        r.negativePeak = std::min(r.negativePeak, out.left[i]);
    }
    return r;
}

// Each call builds its own pedal, so no filter state passes from one measurement to the next.
// Level and dry/wet stay at 1, so the figure covers the whole wet path, tone stage included.
double SmallSignalGainDb(float drive, float tone, double frequency)
{
    TubeScreamer808 pedal = MakePedal(drive, tone);
    // At full drive the op-amp gain of about 118 lifts this to about 0.012, while the diode curve
    // bends on a scale of 1 / 22.07, about 0.045.
    constexpr double kAmplitude = 1e-4; // far below the diodes' knee
    return ToDb(MeasureSine(pedal, frequency, kAmplitude).fundamental / kAmplitude);
}

TEST(TubeScreamer808Parameters, NamesOrderAndConstructionValues)
{
    TubeScreamer808 pedal;
    ASSERT_EQ(pedal.GetParameterCount(), TubeScreamer808::kParameterCount);
    const char* names[] = {"TS808_DryWet",     "TS808_Drive",  "TS808_Tone",
                           "TS808_Level",      "TS808_Stereo", "TS808_InGainCompensated",
                           "TS808_ClippingLED"};
    for (uint32_t i = 0; i < TubeScreamer808::kParameterCount; ++i)
        EXPECT_EQ(pedal.GetParameterName(i), names[i]);
    EXPECT_FLOAT_EQ(pedal.GetParameter(TubeScreamer808::kStereo), 1.0f);
    // Plain value and knob position are different scales here: 0 dB is position 0.5, and position
    // 0 is -40 dB. The two points together pin the mapping.
    EXPECT_FLOAT_EQ(pedal.GetParamValue(TubeScreamer808::kInGainCompensated), 0.0f);
    EXPECT_FLOAT_EQ(pedal.GetParameter(TubeScreamer808::kInGainCompensated), 0.5f);
    EXPECT_FLOAT_EQ(pedal.GetParameter(TubeScreamer808::kClippingLED), 0.0f);
    pedal.SetParameter(TubeScreamer808::kInGainCompensated, 0.0f);
    EXPECT_FLOAT_EQ(pedal.GetParamValue(TubeScreamer808::kInGainCompensated), -40.0f);
}

// The circuit stage by stage in double precision, from the pedal's design
// figures: the input high-pass, the coupling network, the 47 nF branch, the
// diode pair against the 51 pF capacitor and the drive resistance, the tone
// stage and the level. The diodes' 2 Is Rq term is taken from the same fit of
// the Wright omega function as the reflected wave, so the curve is
// continuous at 0.
class PedalModel
{
public:
    // Computes the coefficients once for fixed knobs. The model has no glides, so it matches a
    // pedal only while that pedal's knobs are settled, and only at the same rate. Drive and tone
    // are knob positions from 0 to 1, the input gain is in dB.
    PedalModel(double fs, double drive, double tone, double level, double inGainDb)
    {
        const double k = 2.0 * fs;
        const double c = 0.027594 * fs;
        // A first-order high-pass. At 48 kHz c is about 1324.5, which gives mBIn = 0.9973 and mAIn
        // = -0.9985, a pole just inside the unit circle.
        mBIn = 0.02754 * fs / (1.0 + c);
        mAIn = (1.0 - c) / (1.0 + c);
        // Under the trapezoidal rule a capacitor C acts as a resistance of 1 / (2 fs C). At 48 kHz
        // the 51 pF come to about 204 kilohms and the 47 nF to about 222 ohms.
        const double r51 = 9803921408.0 / fs;
        const double r1 = 500000.0 / fs;
        const double r47 = 10638298.0 / fs;
        mG1 = r1 / (r1 + 10000.0);
        // mG2 holds 2 r47 / (4700 + r47) and mH holds 1 / (2 r47). Their product is 1 / (4700 +
        // r47), which turns the branch voltage into the branch current, so the two must change
        // together.
        mG2 = (21276596.0 / fs) / (4700.0 + r47);
        mH = 0.5 * fs / 10638298.0;

        // The fixed 51k remain at drive 0, so the stage still amplifies there by 1 + 51 / 4.7,
        // about 11.9.
        mRd = 51000.0 + 500000.0 * drive;
        mGd = mRd / (r51 + mRd);
        const double rp = mGd * r51;
        const double rq = 0.568 + rp;
        mKOut = 0.5 * rp / rq;
        // The exact Wright omega of ln z + z is z, here 5.56e-8 rq. The fit is a little off: at 48
        // kHz and drive 0.6, z is 0.0072 and the fit gives 0.0093. With z itself in mKIs the
        // reflected wave would miss 0 by about 0.0002 at a = 0, with opposite signs in the two
        // branches.
        mKW = std::log(5.5620887e-8 * rq) + 5.5620887e-8 * rq;
        mKIs = 0.09061344 * Omega(mKW);

        // Bilinear tone stage whose coefficients are polynomials in the knob position. At DC the
        // terms in t cancel: the numerator sums to 40000 and the denominator to 44000, so the gain
        // there is 10/11 at any tone setting and the knob shapes only what lies above.
        const double p0 = (4.9324 + 0.00021296 * fs) * k + 11000.0;
        const double p1 = (58.3 + 0.0242 * fs) * k;
        const double p2 = (-60.5 - 0.0242 * fs) * k;
        const double q0 = 0.968 * fs + 10000.0;
        const double q1 = 114.4 * fs;
        const double q2 = -110.0 * fs;
        const double r0 = 10000.0 - 0.968 * fs;
        const double u0 = 22000.0 - 0.00021296 * k * k;
        const double u1 = 0.0242 * k * k;
        const double m0 = (0.00021296 * fs - 4.9324) * k + 11000.0;
        const double m1 = (0.0242 * fs - 58.3) * k;
        const double m2 = (60.5 - 0.0242 * fs) * k;
        const double t = tone;
        const double a0 = (p2 * t + p1) * t + p0;
        // This term enters mB0 and mB2 with opposite signs, so it drops out of mB0 - mB1 + mB2.
        // That sum stays (q0 + r0 - 20000) l = 0, which keeps a zero at half the sample rate for
        // any tone.
        const double a = (q2 * t + q1) * t;
        const double l = 1.0 / a0;
        mB0 = (q0 + a) * l;
        mB1 = 20000.0 * l;
        mB2 = (r0 - a) * l;
        mA1 = ((u1 * t - u1) * t + u0) * l;
        mA2 = ((m2 * t + m1) * t + m0) * l;

        mGain = std::pow(10.0, inGainDb / 20.0);
        mLev = 0.9783966 * level;
        // A time constant of 0.2 s; at 48 kHz the coefficient is about 1.04e-4.
        mLedCoefficient = 1.0 - std::exp(-5.0 / fs);
    }

    // The pieces join without a visible step: the lower polynomial has fallen to about 0 at -7,
    // both share value and slope at 0, and at 20 the upper one gives 17.0043, as does 20 - ln 20.
    // A changed coefficient has to keep these joins, or the diode curve gets a jump.
    static double Omega(double x)
    {
        if (x > 20.0)
            return x - std::log(x);
        if (x > 0.0)
            return ((((-1.6799623e-6 * x + 1.4539552e-4) * x - 0.004629406) * x + 0.07086761) * x +
                    0.36189625) *
                       x +
                   0.56714326;
        if (x >= -7.0)
            return ((((-1.7108663e-5 * x + 1.1650704e-4) * x + 0.008224752) * x + 0.08612126) * x +
                    0.36189625) *
                       x +
                   0.56714326;
        return 0.0;
    }

    // Advances the circuit by one sample, so it is called exactly once per input sample and in
    // order. The input gain is divided out at the end; mixing in the dry signal is left to the
    // caller.
    double Wet(double x)
    {
        // Follows the input before mGain is applied, so the input gain has no influence on the
        // indicator.
        mEnvelope += (std::fabs(x) - mEnvelope) * mLedCoefficient;
        const double in0 = mBIn * mGain * x;
        const double u = mHp + in0;
        // With a constant input this state settles at -in0 and u goes to 0, which is how the stage
        // blocks DC.
        mHp = -(mAIn * u + in0);
        const double t1 = u + mS1;
        // p is the part of the voltage that charges the coupling capacitor, and the state moves by
        // twice that. For a constant u the state ends at -u and vc at 0.
        const double p = mG1 * t1;
        const double vc = t1 - p;
        mS1 -= 2.0 * p;
        // For a constant vc the state mS2 settles at -vc and the current stops. The feedback
        // voltage then vanishes and the stage gain falls to 1.
        const double w = mG2 * (mS2 + vc);
        mS2 -= w;
        // Branch current times the feedback resistance: the voltage the stage would reach without
        // the capacitor and the diodes.
        const double e = mH * w * mRd;
        const double a = mGd * (e - mS3) - e;
        // The branches mirror each other, so clipping is odd. For a small wave the diodes hardly
        // conduct, b stays near a and vf near -a. For a large one the omega term grows like 2a,
        // since 0.0906 x 22.07 = 2, so b tends to -a and vf grows only slowly.
        const double b = a >= 0.0 ? a + mKIs - 0.09061344 * Omega(22.071781 * a + mKW)
                                  : a - mKIs + 0.09061344 * Omega(-22.071781 * a + mKW);
        const double vf = mKOut * (a - b) - a;
        // Trapezoidal update of the 51 pF capacitor. It needs the mS3 that went into a, so it
        // comes after vf is known.
        mS3 = 2.0 * vf - mS3;
        // A non-inverting stage: the input voltage adds to the feedback voltage, hence the gain of
        // 1 + Rd / 4700.
        const double c = vf + vc;
        const double y = mB0 * c + mZ1;
        // Reads the mZ2 of the previous sample, so it has to run before mZ2 is overwritten.
        mZ1 = mB1 * c + mZ2 - mA1 * y;
        mZ2 = mB2 * c - mA2 * y;
        return mLev * y / mGain;
    }

    // The same line as (312.5 x envelope x drive - 1) / 99. It leaves 0 when envelope x drive
    // passes 0.0032 and reaches 1 at 0.32.
    double Indicator(double storedDrive) const
    {
        return std::clamp(mEnvelope * 3.1565657 * storedDrive - 0.010101011, 0.0, 1.0);
    }

private:
    double mBIn, mAIn, mG1, mG2, mH, mRd, mGd, mKOut, mKW, mKIs;
    double mB0, mB1, mB2, mA1, mA2, mGain, mLev, mLedCoefficient;
    // Everything that lasts between samples, at rest like a pedal just restarted. One instance
    // therefore serves one channel and one run.
    double mHp = 0, mS1 = 0, mS2 = 0, mS3 = 0, mZ1 = 0, mZ2 = 0, mEnvelope = 0;
};

// Settled knobs (a reset jumps the glides to them), a quiet and a clipping
// input: the output and the indicator follow the model sample by sample.
TEST(TubeScreamer808Circuit, FollowsTheCircuitModelSampleBySample)
{
    const struct
    {
        float rate, drive, tone, level, inGainDb, dryWet;
        double amplitude;
    } cases[] = {
        {48000.0f, 0.6f, 0.4f, 0.8f, 0.0f, 1.0f, 0.4},   // clipping
        {48000.0f, 0.0f, 0.9f, 1.0f, 0.0f, 1.0f, 0.02},  // below the knee
        {44100.0f, 1.0f, 0.1f, 0.5f, 12.0f, 0.7f, 0.1},  // input gain and mix
        {96000.0f, 0.3f, 0.0f, 1.0f, -12.0f, 1.0f, 0.8}, // tone at its end
        {48000.0f, 1.0f, 0.5f, 1.0f, 24.0f, 1.0f, 0.9},  // the diodes far into conduction
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "rate " << c.rate << ", drive " << c.drive << ", tone " << c.tone
                                          << ", in-gain " << c.inGainDb);
        TubeScreamer808 pedal = MakePedal(c.drive, c.tone, c.level, c.dryWet);
        pedal.SetParameterPlain(TubeScreamer808::kInGainCompensated, c.inGainDb);
        pedal.SetSampleRate(c.rate);
        EffectRig rig(TubeScreamer808::kNumInputs, c.rate);
        const size_t count = static_cast<size_t>(c.rate / 10);
        std::vector<float> x = Sine(220.0, c.rate, c.amplitude, count);
        // Noise on top of the sine excites the filters across the band, so a wrong coefficient
        // also shows where 220 Hz and its harmonics would not reveal it.
        const std::vector<float> noise = Noise(count, static_cast<float>(c.amplitude) * 0.2f, 4);
        for (size_t i = 0; i < count; ++i)
            x[i] += noise[i];
        // Both channels get the same signal, so one model run checks both, and state shared
        // between the channels would show as an error.
        const Stereo out = rig.Run(pedal, x, x);

        PedalModel model(c.rate, c.drive, c.tone, c.level, c.inGainDb);
        std::vector<double> expected(count);
        double peak = 0.0;
        for (size_t i = 0; i < count; ++i)
        {
            // The dry part is the plain input, without the input gain.
            expected[i] = (1.0 - c.dryWet) * x[i] + c.dryWet * model.Wet(x[i]);
            peak = std::max(peak, std::fabs(expected[i]));
        }
        double error = 0.0;
        for (size_t i = 0; i < count; ++i)
            error = std::max(
                {error, std::fabs(out.left[i] - expected[i]), std::fabs(out.right[i] - expected[i])});
        // The bound is relative to the largest expected sample, about 74 dB below it, which leaves
        // room for single-precision rounding.
        EXPECT_LT(error, 2e-4 * peak);
        // The indicator's envelope runs in single precision with a coefficient
        // near 1e-4: good to a few parts in a thousand.
        const double led = model.Indicator(c.drive);
        // Adding the offset back makes the tolerance relative to envelope times drive. With the
        // light out it still allows 5e-5.
        EXPECT_NEAR(pedal.GetParameter(TubeScreamer808::kClippingLED), led, 5e-3 * (led + 0.010101011));
    }
}

TEST(TubeScreamer808Mix, DryOnlyReturnsTheInputWhateverTheInputGain)
{
    for (float inGain : {0.0f, 12.0f, -40.0f})
    {
        TubeScreamer808 pedal = MakePedal(1.0f, 0.5f, 1.0f, 0.0f);
        pedal.SetParameterPlain(TubeScreamer808::kInGainCompensated, inGain);
        pedal.SetSampleRate(kTubeScreamer808Rate);
        EffectRig rig(TubeScreamer808::kNumInputs, kTubeScreamer808Rate);
        const std::vector<float> left = Noise(960, 0.9f, 1);
        const std::vector<float> right = Noise(960, 0.9f, 2);
        const Stereo out = rig.Run(pedal, left, right);
        // An exact comparison: scaling the dry path up and back down could already change the last
        // bit, so the dry signal has to bypass the input gain.
        EXPECT_EQ(out.left, left) << inGain;
        EXPECT_EQ(out.right, right) << inGain;
    }
}

TEST(TubeScreamer808Drive, SmallSignalGainRisesWithDrive)
{
    const double atZero = SmallSignalGainDb(0.0f, 0.5f, 1000.0);
    const double atHalf = SmallSignalGainDb(0.5f, 0.5f, 1000.0);
    const double atFull = SmallSignalGainDb(1.0f, 0.5f, 1000.0);
    // The resistances alone give gains of 11.9, 65 and 118, steps of 14.8 and 5.2 dB. The lower
    // bounds leave room for the effect of the capacitors at 1 kHz.
    EXPECT_GT(atHalf, atZero + 6.0);
    EXPECT_GT(atFull, atHalf + 2.0);
    // The op-amp stage alone spans 1 + 51k/4.7k to 1 + 551k/4.7k: 20 dB.
    EXPECT_NEAR(atFull - atZero, 20.0, 3.0);
}

TEST(TubeScreamer808Drive, QuietSignalsKeepOneGainDownToTheNoiseFloor)
{
    // The diode pair must reflect the wave unchanged at zero: a step between
    // its two branches would show here as a gain that falls with the level.
    for (float drive : {0.0f, 0.5f, 1.0f})
    {
        TubeScreamer808 reference = MakePedal(drive, 0.5f);
        TubeScreamer808 quieter = MakePedal(drive, 0.5f);
        // A fixed step at zero weighs a hundred times more against a 1e-6 signal than against a
        // 1e-4 one, so comparing the two gains brings it out.
        const double at3 = MeasureSine(reference, 1000.0, 1e-4).fundamental / 1e-4;
        const double at5 = MeasureSine(quieter, 1000.0, 1e-6).fundamental / 1e-6;
        EXPECT_NEAR(ToDb(at5 / at3), 0.0, 0.1) << "drive " << drive;
    }
}

TEST(TubeScreamer808Drive, LoudInputIsClippedSymmetrically)
{
    TubeScreamer808 pedal = MakePedal(1.0f, 0.5f);
    const SineResponse loud = MeasureSine(pedal, 200.0, 0.5);
    // An antiparallel diode pair: odd harmonics, almost no even ones.
    EXPECT_GT(loud.third, 0.05 * loud.fundamental);
    EXPECT_LT(loud.second, 0.01 * loud.fundamental);
    EXPECT_NEAR(loud.positivePeak, -loud.negativePeak, 0.02f * loud.positivePeak);

    // A quiet input passes the circuit undistorted, at its full gain; the
    // clipped one loses most of that gain.
    TubeScreamer808 quiet = MakePedal(1.0f, 0.5f);
    const SineResponse soft = MeasureSine(quiet, 200.0, 1e-4);
    EXPECT_LT(soft.third, 1e-3 * soft.fundamental);
    EXPECT_LT(soft.second, 1e-3 * soft.fundamental);
    EXPECT_GT(ToDb(soft.fundamental / 1e-4) - ToDb(loud.fundamental / 0.5), 15.0);
}

TEST(TubeScreamer808Tone, ToneTiltsTheResponseTowardsTheHighs)
{
    // Low enough for the first position to pass; from then on each position is compared with the
    // one before.
    double previousTilt = -1e9;
    for (float tone : {0.0f, 0.5f, 1.0f})
    {
        const double tilt = SmallSignalGainDb(0.5f, tone, 4000.0) - SmallSignalGainDb(0.5f, tone, 300.0);
        EXPECT_GT(tilt, previousTilt + 2.0) << "tone " << tone;
        previousTilt = tilt;
    }
    // The steps in the loop only guarantee a little over 4 dB in total; the two ends have to lie
    // further apart than that.
    EXPECT_GT((SmallSignalGainDb(0.5f, 1.0f, 4000.0) - SmallSignalGainDb(0.5f, 1.0f, 300.0)) -
                  (SmallSignalGainDb(0.5f, 0.0f, 4000.0) - SmallSignalGainDb(0.5f, 0.0f, 300.0)),
              6.0);
}

TEST(TubeScreamer808Level, LevelScalesTheModelledSignalLinearly)
{
    const std::vector<float> input = Noise(4800, 0.5f);
    TubeScreamer808 full = MakePedal(0.7f, 0.3f, 1.0f);
    TubeScreamer808 half = MakePedal(0.7f, 0.3f, 0.5f);
    TubeScreamer808 off = MakePedal(0.7f, 0.3f, 0.0f);
    full.SetSampleRate(kTubeScreamer808Rate);
    half.SetSampleRate(kTubeScreamer808Rate);
    off.SetSampleRate(kTubeScreamer808Rate);
    EffectRig rig(TubeScreamer808::kNumInputs, kTubeScreamer808Rate);
    // The input is loud enough to clip at this drive, so exact halving shows that the level acts
    // after the diodes. Ahead of them, half the level would clip less and give more than half the
    // output.
    const Stereo a = rig.Run(full, input);
    const Stereo b = rig.Run(half, input);
    const Stereo c = rig.Run(off, input);
    const float peak = PeakOf(a.left);
    ASSERT_GT(peak, 0.01f);
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR(b.left[i], 0.5f * a.left[i], 1e-6f * peak) << i;
    // Dry/wet is 1, so no dry signal remains and level 0 has to give exact silence.
    EXPECT_EQ(PeakOf(c.left), 0.0f);
}

TEST(TubeScreamer808InGain, InputGainIsUndoneInTheLinearRangeAndDrivesHarderWhenLoud)
{
    for (float db : {12.0f, -12.0f})
    {
        TubeScreamer808 plain = MakePedal(0.5f, 0.5f);
        TubeScreamer808 gained = MakePedal(0.5f, 0.5f);
        gained.SetParameterPlain(TubeScreamer808::kInGainCompensated, db);
        // With 12 dB, a factor of 3.98, the circuit sees 4e-5. That is still in its linear range,
        // so dividing by the gain afterwards cancels it.
        const double reference = MeasureSine(plain, 1000.0, 1e-5).fundamental;
        EXPECT_NEAR(ToDb(MeasureSine(gained, 1000.0, 1e-5).fundamental / reference), 0.0, 0.1) << db;
    }
    TubeScreamer808 plain = MakePedal(0.5f, 0.5f);
    TubeScreamer808 gained = MakePedal(0.5f, 0.5f);
    gained.SetParameterPlain(TubeScreamer808::kInGainCompensated, 12.0f);
    const SineResponse loud = MeasureSine(plain, 300.0, 0.3);
    const SineResponse harder = MeasureSine(gained, 300.0, 0.3);
    // Clipped 12 dB harder, then scaled back by 12 dB: the clipper gives
    // less than the 12 dB back, so the result is quieter.
    EXPECT_LT(ToDb(harder.fundamental / loud.fundamental), -3.0);
}

// An input gain set while the pedal plays reaches the circuit: once it has
// settled, a loud tone comes out as from a pedal that had it from the start.
TEST(TubeScreamer808InGain, AGainSetWhilePlayingDrivesTheCircuit)
{
    TubeScreamer808 fromStart = MakePedal(0.5f, 0.5f);
    fromStart.SetParameterPlain(TubeScreamer808::kInGainCompensated, 12.0f);
    const double expected = MeasureSine(fromStart, 300.0, 0.3).fundamental;

    TubeScreamer808 pedal = MakePedal(0.5f, 0.5f);
    // MeasureSine is avoided for this pedal: it would restart it, and a gain that takes effect
    // only on a restart would go unnoticed.
    pedal.SetSampleRate(kTubeScreamer808Rate);
    EffectRig rig(TubeScreamer808::kNumInputs, kTubeScreamer808Rate);
    const size_t count = static_cast<size_t>(kTubeScreamer808Rate);
    // 300 whole periods, so repeated runs join without a jump in phase.
    const std::vector<float> tone = Sine(300.0, kTubeScreamer808Rate, 0.3, count);
    const double before = ToneAmplitude(rig.Run(pedal, tone).left, count / 2, 300.0, kTubeScreamer808Rate);
    pedal.SetParameterPlain(TubeScreamer808::kInGainCompensated, 12.0f);
    // The output is discarded; this second lets the new gain and the filters settle before the
    // measurement.
    rig.Run(pedal, tone);
    const double after = ToneAmplitude(rig.Run(pedal, tone).left, count / 2, 300.0, kTubeScreamer808Rate);
    EXPECT_LT(ToDb(after / before), -3.0);
    EXPECT_NEAR(ToDb(after / expected), 0.0, 0.1);
}

TEST(TubeScreamer808Indicator, LightsOnlyForASignalAndSomeDrive)
{
    const struct
    {
        float amplitude;
        float drive;
        float low;
        float high;
    } cases[] = {
        {0.0f, 1.0f, 0.0f, 0.0f},     // silence
        {0.8f, 0.0f, 0.0f, 0.0f},     // no drive, whatever the input
        {0.8f, 1.0f, 0.99f, 1.0f},    // envelope 0.51 x 312.5 saturates it
        {0.003f, 1.0f, 0.0f, 0.0f},   // below 1/312.5 of envelope
        {0.02f, 0.5f, 0.005f, 0.04f}, // (312.5 x 0.0127 x 0.5 - 1) / 99 = 0.0099
    };
    for (const auto& c : cases)
    {
        TubeScreamer808 pedal = MakePedal(c.drive, 0.5f);
        pedal.SetSampleRate(kTubeScreamer808Rate);
        EffectRig rig(TubeScreamer808::kNumInputs, kTubeScreamer808Rate);
        // After one second the envelope is within e^-5, or 0.7 percent, of the mean magnitude of
        // the sine, which is 2/pi of its amplitude: 0.637 x 0.02 = 0.0127.
        rig.Run(pedal, Sine(500.0, kTubeScreamer808Rate, c.amplitude, 48000));
        const float led = pedal.GetParameter(TubeScreamer808::kClippingLED);
        EXPECT_GE(led, c.low) << c.amplitude << " " << c.drive;
        EXPECT_LE(led, c.high) << c.amplitude << " " << c.drive;
    }
}

// A constant input level a drives the indicator's envelope along
// a (1 - e^(-5 t)); the light is then (312.5 x envelope x drive - 1) / 99,
// read at the stored drive and held to 0..1.
TEST(TubeScreamer808Indicator, FollowsTheEnvelopeTimesTheDrive)
{
    const struct
    {
        float level;
        float drive;
        double seconds;
    } cases[] = {
        {0.01f, 0.5f, 2.0},  // settled
        {0.01f, 1.0f, 0.1},  // half a time constant into the rise
        {-0.02f, 0.25f, 1.0} // the envelope takes the magnitude
    };
    for (const auto& c : cases)
    {
        TubeScreamer808 pedal = MakePedal(c.drive, 0.5f);
        pedal.SetSampleRate(kTubeScreamer808Rate);
        EffectRig rig(TubeScreamer808::kNumInputs, kTubeScreamer808Rate);
        const size_t frames = static_cast<size_t>(c.seconds * kTubeScreamer808Rate);
        rig.Run(pedal, std::vector<float>(frames, c.level));
        // For level 0.01 and drive 1 after 0.1 s the envelope is 0.01 x (1 - e^-0.5) = 0.00393 and
        // the light (1.23 - 1) / 99 = 0.0023. The cases all end above 0 and below 1, where the
        // clamp cannot hide an error.
        const double envelope = std::fabs(c.level) * (1.0 - std::exp(-5.0 * c.seconds));
        const double expected = std::clamp((312.5 * envelope * c.drive - 1.0) / 99.0, 0.0, 1.0);
        EXPECT_NEAR(pedal.GetParameter(TubeScreamer808::kClippingLED), expected, 1e-5)
            << c.level << " " << c.drive << " " << c.seconds;
    }
}

// A new "Drive" lights the indicator at once: the light reads the stored
// drive while the drive in use is still gliding towards it.
TEST(TubeScreamer808Indicator, ReadsTheStoredDriveNotTheGlide)
{
    constexpr double kSeconds = 2.0;
    constexpr float kLevel = 0.01f;
    TubeScreamer808 pedal = MakePedal(0.2f, 0.5f);
    pedal.SetSampleRate(kTubeScreamer808Rate);
    EffectRig rig(TubeScreamer808::kNumInputs, kTubeScreamer808Rate);
    const size_t frames = static_cast<size_t>(kSeconds * kTubeScreamer808Rate);
    rig.Run(pedal, std::vector<float>(frames - 48, kLevel));
    pedal.SetParameter(TubeScreamer808::kDrive, 1.0f);
    rig.Run(pedal, std::vector<float>(48, kLevel));
    ASSERT_LT(pedal.GetDriveInUse(), 0.5f); // one tick of a 0.05 s glide
    const double envelope = kLevel * (1.0 - std::exp(-5.0 * kSeconds));
    // The stored drive of 1 gives (3.125 - 1) / 99 = 0.0215. The drive in use is only about 0.2 +
    // 0.8 x 0.02 = 0.216, and 3.125 x 0.216 = 0.67 would leave the light at 0.
    EXPECT_NEAR(pedal.GetParameter(TubeScreamer808::kClippingLED), (312.5 * envelope - 1.0) / 99.0, 5e-5);
}

TEST(TubeScreamer808Indicator, AResetPutsTheLightOut)
{
    TubeScreamer808 pedal = MakePedal(1.0f, 0.5f);
    pedal.SetSampleRate(kTubeScreamer808Rate);
    EffectRig rig(TubeScreamer808::kNumInputs, kTubeScreamer808Rate);
    // A tenth of a second brings the envelope to 0.51 x 0.39 = 0.2, enough for a light of about
    // 0.62 before the reset.
    rig.Run(pedal, Sine(500.0, kTubeScreamer808Rate, 0.8f, 4800));
    ASSERT_GT(pedal.GetParameter(TubeScreamer808::kClippingLED), 0.5f);
    pedal.Reset(true);
    EXPECT_EQ(pedal.GetParameter(TubeScreamer808::kClippingLED), 0.0f);
}

TEST(TubeScreamer808Channels, MonoWritesTheLeftResultToTheRightOutput)
{
    for (float stereo : {0.0f, 0.49f})
    {
        TubeScreamer808 pedal = MakePedal(0.6f, 0.4f, 0.8f, 0.7f);
        pedal.SetParameter(TubeScreamer808::kStereo, stereo);
        pedal.SetSampleRate(kTubeScreamer808Rate);
        EffectRig rig(TubeScreamer808::kNumInputs, kTubeScreamer808Rate);
        // The inputs differ and the mix is 0.7, so a right output that still took its dry part
        // from the right input would not match.
        const Stereo out = rig.Run(pedal, Noise(480, 0.5f, 1), Noise(480, 0.5f, 2));
        EXPECT_EQ(pedal.GetChannelCount(), 1u);
        EXPECT_EQ(out.right, out.left) << stereo;
    }
}

// "Stereo" at 0.5 and above processes both channels.
TEST(TubeScreamer808Channels, StereoFromOneHalfProcessesBothChannels)
{
    for (float stereo : {0.5f, 1.0f})
    {
        TubeScreamer808 pedal = MakePedal(0.6f, 0.4f, 0.8f, 0.7f);
        pedal.SetParameter(TubeScreamer808::kStereo, stereo);
        pedal.SetSampleRate(kTubeScreamer808Rate);
        EffectRig rig(TubeScreamer808::kNumInputs, kTubeScreamer808Rate);
        const Stereo out = rig.Run(pedal, Noise(480, 0.5f, 1), Noise(480, 0.5f, 2));
        EXPECT_EQ(pedal.GetChannelCount(), 2u) << stereo;
        EXPECT_NE(out.right, out.left) << stereo;
    }
}

TEST(TubeScreamer808Channels, AbsentRightInputGivesMonoRightOutput)
{
    // Stereo is on by construction, so the missing input alone is what makes the output mono.
    TubeScreamer808 pedal = MakePedal(0.6f, 0.4f);
    pedal.SetSampleRate(kTubeScreamer808Rate);
    EffectRig rig(TubeScreamer808::kNumInputs, kTubeScreamer808Rate);
    rig.RemoveRightInput();
    const Stereo out = rig.Run(pedal, Noise(480, 0.5f, 1));
    EXPECT_EQ(out.right, out.left);
}

TEST(TubeScreamer808Smoothing, OneTickPerEngineBlockAtEveryRate)
{
    const struct
    {
        float rate;
        uint32_t ticks;
    } cases[] = {{44100.0f, 44}, {48000.0f, 48}, {96000.0f, 96}, {192000.0f, 192}};
    for (const auto& c : cases)
    {
        TubeScreamer808 pedal = MakePedal(0.0f, 0.5f);
        pedal.SetSampleRate(c.rate);
        EXPECT_EQ(pedal.GetSmootherTicks(), c.ticks) << c.rate;

        // A drive step glides with a 0.05 s time constant, one step per block.
        EffectRig rig(TubeScreamer808::kNumInputs, c.rate);
        const std::vector<float> silence(rig.Frames(), 0.0f);
        // The first block after SetSampleRate takes the stored values at once. It is spent on
        // drive 0 here, so that the step below glides instead of being jumped to.
        rig.Run(pedal, silence);
        pedal.SetParameter(TubeScreamer808::kDrive, 1.0f);
        // At 48 kHz this is e^(-48 / 2400) = 0.9802 per block. The 250 blocks span five time
        // constants and reach 1 - e^-5 = 0.993, just above the final bound.
        const double perBlock = std::exp(-static_cast<double>(c.ticks) / (0.05 * c.rate));
        const int blocks = static_cast<int>(0.25 * c.rate / c.ticks);
        for (int k = 1; k <= blocks; ++k)
        {
            rig.Run(pedal, silence);
            ASSERT_NEAR(pedal.GetDriveInUse(), 1.0 - std::pow(perBlock, k), 1e-5) << c.rate << " block " << k;
        }
        EXPECT_GT(pedal.GetDriveInUse(), 0.99f);
    }
}

TEST(TubeScreamer808Smoothing, AfterAResetTheFirstBlockUsesTheStoredValues)
{
    TubeScreamer808 pedal = MakePedal(0.7f, 0.3f);
    pedal.SetSampleRate(kTubeScreamer808Rate);
    EffectRig rig(TubeScreamer808::kNumInputs, kTubeScreamer808Rate);
    // One block is enough to tell: a glide from any other value would have covered only about 2
    // percent of the way.
    rig.Run(pedal, std::vector<float>(rig.Frames(), 0.0f));
    EXPECT_FLOAT_EQ(pedal.GetDriveInUse(), 0.7f);
    EXPECT_FLOAT_EQ(pedal.GetToneInUse(), 0.3f);
}

TEST(TubeScreamer808Smoothing, ToneZeroAfterARateChangeUsesTheToneZeroFilter)
{
    // The tone filter of an earlier position must not survive a reset that
    // brings the position back to 0.
    const std::vector<float> input = Noise(4800, 0.3f);
    TubeScreamer808 used = MakePedal(0.5f, 0.8f);
    used.SetSampleRate(kTubeScreamer808Rate);
    EffectRig rig(TubeScreamer808::kNumInputs, kTubeScreamer808Rate);
    rig.Run(used, input);
    used.SetParameter(TubeScreamer808::kTone, 0.0f);
    // The rate is the same as before, so the call has to restart the pedal even without a change;
    // filter memory left from the first run would break the exact comparison below.
    used.SetSampleRate(kTubeScreamer808Rate);
    const Stereo afterReset = rig.Run(used, input);

    TubeScreamer808 fresh = MakePedal(0.5f, 0.0f);
    fresh.SetSampleRate(kTubeScreamer808Rate);
    const Stereo reference = rig.Run(fresh, input);
    EXPECT_EQ(afterReset.left, reference.left);
}

TEST(TubeScreamer808Extremes, EveryParameterAtItsRangeEndsGivesFiniteOutput)
{
    for (uint32_t index = 0; index < TubeScreamer808::kParameterCount; ++index)
        for (float end : {0.0f, 1.0f})
        {
            TubeScreamer808 pedal = MakePedal(0.5f, 0.5f, 0.5f, 1.0f);
            pedal.SetParameter(index, end);
            pedal.SetSampleRate(kTubeScreamer808Rate);
            EffectRig rig(TubeScreamer808::kNumInputs, kTubeScreamer808Rate);
            const Stereo out = rig.Run(pedal, Noise(4800, 1.0f), Noise(4800, 1.0f, 3));
            EXPECT_TRUE(AllFinite(out.left) && AllFinite(out.right))
                << pedal.GetParameterName(index) << " = " << end;
        }
    // 1000 dB is a factor of 1e50, beyond the range of float, and -1000 dB rounds to a factor of 0
    // that the output would be divided by. A finite, bounded output needs such values limited
    // before use.
    const struct
    {
        uint32_t index;
        float plain;
    } raw[] = {{TubeScreamer808::kInGainCompensated, 1000.0f},
               {TubeScreamer808::kInGainCompensated, -1000.0f},
               {TubeScreamer808::kDrive, std::numeric_limits<float>::quiet_NaN()},
               {TubeScreamer808::kTone, 7.0f},
               {TubeScreamer808::kLevel, -3.0f}};
    for (const auto& c : raw)
    {
        TubeScreamer808 pedal = MakePedal(0.5f, 0.5f);
        pedal.SetParameterPlain(c.index, c.plain);
        pedal.SetSampleRate(kTubeScreamer808Rate);
        EffectRig rig(TubeScreamer808::kNumInputs, kTubeScreamer808Rate);
        const Stereo out = rig.Run(pedal, Noise(4800, 1.0f));
        EXPECT_TRUE(AllFinite(out.left)) << pedal.GetParameterName(c.index) << " = " << c.plain;
        EXPECT_LT(PeakOf(out.left), 100.0f) << pedal.GetParameterName(c.index) << " = " << c.plain;
    }
}

TEST(TubeScreamer808Denormals, TailIsBitIdenticalWithAndWithoutFlushing)
{
    // Pedal, rig and input are built anew in each call, so the two renderings differ only in the
    // flush flag.
    auto render = [](bool flush)
    {
        TubeScreamer808 pedal = MakePedal(0.6f, 0.7f, 1.0f, 0.8f);
        pedal.SetSampleRate(kTubeScreamer808Rate);
        EffectRig rig(TubeScreamer808::kNumInputs, kTubeScreamer808Rate);
        const std::vector<float> input = NoiseBurst(96000, 480, 0.9f);
        return RunBothChannels(rig, pedal, input, flush);
    };
    const PlainAndFlushed runs = RenderPlainAndFlushed(render);
    EXPECT_TRUE(BitIdentical(runs.plain.left, runs.flushed.left));
    // Counted in the plain run, since flushing would hide subnormal values in the other.
    EXPECT_EQ(CountSubnormal(runs.plain.left), 0u);
}

} // namespace
} // namespace Velkaro::dsp
