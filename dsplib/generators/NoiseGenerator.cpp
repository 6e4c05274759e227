/*
 * Each block starts as white noise from mRandom and is then shaped in place by up to three
 * filters: a bank of one-pole low-passes for pink, an integrator with a DC blocker for brown, and
 * a differentiator with a low-pass for rising noise. SetSampleRateImpl derives the coefficients
 * and gains and sizes the work buffer, so it must run before anything can be rendered. Prepare
 * picks the type and colour, and ProcessImpl cuts the block into pieces that RenderChunk fills.
 * Filter states persist between pieces and blocks, which keeps the noise continuous, and are
 * cleared on a reset or a type change.
 */
#include "dsplib/generators/NoiseGenerator.h"

#include "dsplib/generators/PlainIndex.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Velkaro::dsp
{

namespace
{

const std::vector<std::string>& NoiseParameterNames()
{
    static const std::vector<std::string> names = {"NoiseType", "NoiseColor"};
    return names;
}

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Pink bank: the first corner, four times higher each stage (two octaves),
// each stage 6 dB quieter.
constexpr double kPinkFirstCorner = 1.7;
// A corner four times higher at about half the amplitude (10^-0.3 = 0.501) averages to a fall of 3
// dB per octave, the slope of pink noise.
constexpr double kPinkCornerRatio = 4.0;
constexpr double kPinkStageWeightExponent = -0.3;
constexpr float kPinkMakeUp = 14.125375f; // +23 dB

// These gains hold at 44.1 kHz; SetSampleRateImpl rescales them for other rates.
constexpr float kBrownGain = 0.029853828f;
constexpr float kDarkerGain = 0.2238721f;
constexpr float kRisingGain = 0.4216965f;

constexpr double kDcBlockerCorner = 20.0;
constexpr double kLowPassCorner = 20000.0;
// Below 40 kHz a 20 kHz corner lies at or past Nyquist, where the section's
// poles leave the unit circle and the rising noise diverges; the corner is
// held below Nyquist instead.
constexpr double kLowPassMaxCornerRatio = 0.45;

// One refined reciprocal-square-root estimate, as the gains were tuned with.
inline float ReciprocalSqrt(float x) noexcept
{
    float r = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(x)));
    return r * (1.5f - 0.5f * x * r * r);
}

} // namespace

NoiseGenerator::NoiseGenerator(uint32_t seed)
    : UnitModule("NoiseGenerator", 1, 1, NoiseParameterNames()), mRandom(seed)
{
    SetParameterDiscrete(kNoiseType, 6u, 0.0f, 1.0f);
}

NoiseGenerator::~NoiseGenerator() = default;

void NoiseGenerator::SetSampleRateImpl(float rate)
{
    const double fs = static_cast<double>(rate);
    const double q = fs / 44100.0;

    // The pink level rises 3.5 dB per doubling of the rate up to 88.2 kHz and 1 dB per doubling
    // beyond. Both branches give 3.5 dB at 88.2 kHz, so the level does not jump there; 176.4 kHz
    // gives 4.5 dB.
    const double levelDb = fs <= 88200.0 ? 3.5 * std::log2(q) : std::log2(fs / 88200.0) + 3.5;
    const double level = std::pow(10.0, levelDb * 0.05);

    // An integrator's output grows as the rate rises, so its gain falls with the square root of
    // the rate: at 176.4 kHz q is 4 and the gains are halved.
    const float inverseRootQ = ReciprocalSqrt(static_cast<float>(q));
    mBrownGain = kBrownGain * inverseRootQ;
    mDarkerGain = kDarkerGain * inverseRootQ;

    if (fs <= 44100.0)
        mRisingGain = kRisingGain;
    else
    {
        // The exponent starts from 0 at 44.1 kHz (0.735 - 0.735), where the plain gain applies. At
        // 88.2 kHz it is 0.325 + 0.065 = 0.39, a gain about 2.45 times higher.
        const double e = fs < 48000.0 ? fs / 60000.0 - 0.735 : 0.325 * std::log2(q) + 0.065;
        mRisingGain = static_cast<float>(kRisingGain * std::pow(10.0, e));
    }

    mPinkCoefficients.clear();
    mPinkWeights.clear();
    double weightSum = 0.0;
    // Stopping here keeps 2 * pi * corner / fs below 1, so every one-pole stage stays stable. At
    // 44.1 kHz the limit is about 7018 Hz and the corners 1.7, 6.8, 27.2 and so on up to 6963.2
    // fit, which makes seven stages.
    const double lastCorner = fs / kTwoPi - 1.0;
    uint32_t stage = 0;
    for (double corner = kPinkFirstCorner; corner < lastCorner; corner *= kPinkCornerRatio, ++stage)
    {
        const double weight = std::pow(10.0, kPinkStageWeightExponent * stage);
        mPinkCoefficients.push_back(static_cast<float>(kTwoPi * corner / fs));
        mPinkWeights.push_back(static_cast<float>(weight));
        weightSum += weight;
    }
    mPinkStageCount = stage;
    // Dividing by the sum of the weights keeps the level from depending on how many stages fit. At
    // a rate so low that none fits, the gain is 0 instead of a division by zero.
    mPinkGain = weightSum > 0.0 ? static_cast<float>(level * kPinkMakeUp / weightSum) : 0.0f;
    // Rounds up to a multiple of four, 7 to 8 for instance. All three arrays need this length
    // because Pink walks them in groups of four without a remainder loop.
    const size_t padded = (static_cast<size_t>(stage) + 3u) & ~size_t{3};
    mPinkCoefficients.resize(padded, 0.0f);
    mPinkWeights.resize(padded, 0.0f);
    mPinkStates.assign(padded, 0.0f);

    // First-order high-pass at 20 Hz. At 44.1 kHz m is about 702, giving mDcA = 0.9986 and mDcB =
    // -0.9972.
    const double m = fs / (kDcBlockerCorner * std::numbers::pi);
    mDcA = static_cast<float>(m / (m + 1.0));
    mDcB = static_cast<float>((1.0 - m) / (1.0 + m));

    // At 44.1 kHz the cap gives 19845 Hz; at 48 kHz it would be 21600 Hz, so the 20 kHz corner
    // stands.
    const double corner = std::min(kLowPassCorner, kLowPassMaxCornerRatio * fs);
    const double w = kTwoPi * corner / fs;
    const double alpha = std::sin(w) * 0.70710677;
    const double cosW = std::cos(w);
    mLpB0 = static_cast<float>((1.0 - cosW) / 2.0 / (1.0 + alpha));
    mLpB2 = mLpB0;
    mLpB1 = static_cast<float>((1.0 - cosW) / (1.0 + alpha));
    mLpA1 = static_cast<float>(-2.0 * cosW / (1.0 + alpha));
    mLpA2 = static_cast<float>((1.0 - alpha) / (1.0 + alpha));

    // The size of this buffer also tells ProcessImpl whether a sample rate has been set.
    mWork.assign(GetEngineBlockSize(rate), 0.0f);
}

void NoiseGenerator::ClearStates() noexcept
{
    std::fill(mPinkStates.begin(), mPinkStates.end(), 0.0f);
    mIntegrator = 0.0f;
    mPreviousInput = 0.0f;
    mDcState = 0.0f;
    mLpZ1 = 0.0f;
    mLpZ2 = 0.0f;
}

void NoiseGenerator::ResetImpl(bool /*full*/) noexcept
{
    // The random state is never reset: the sequence continues across resets.
    ClearStates();
}

bool NoiseGenerator::Prepare(ProcessBlock& /*block*/) noexcept
{
    // The types share their filter states, so what the previous type left behind is cleared before
    // the new one starts.
    if (IsParameterChanged(kNoiseType))
    {
        // Clamped: SetParameterPlain takes any value, and the type selects code.
        mType = PlainToIndex(GetParamValue(kNoiseType), kColourMorph);
        ClearStates();
    }
    if (IsParameterChanged(kNoiseColor))
        mColour = GetParameter(kNoiseColor);
    return true;
}

void NoiseGenerator::White(float* out, uint32_t count) noexcept
{
    for (uint32_t i = 0; i < count; ++i)
        out[i] = mRandom.NextBipolar();
}

// mPreviousInput carries the last sample over, so the difference is also right across block
// borders. mLpZ1 must be updated before mLpZ2, because it needs the value mLpZ2 had at the
// previous sample.
void NoiseGenerator::Rising(float* samples, uint32_t count) noexcept
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const float x = samples[i];
        const float d = x - mPreviousInput;
        mPreviousInput = x;
        const float y = mLpB0 * d + mLpZ1;
        mLpZ1 = mLpB1 * d + mLpZ2 - mLpA1 * y;
        mLpZ2 = mLpB2 * d - mLpA2 * y;
        samples[i] = y * mRisingGain;
    }
}

// All stages low-pass the same input side by side, and their weighted sum forms the slope.
void NoiseGenerator::Pink(float* samples, uint32_t count) noexcept
{
    const size_t stages = mPinkStates.size();
    float* state = mPinkStates.data();
    const float* coefficient = mPinkCoefficients.data();
    const float* weight = mPinkWeights.data();
    for (uint32_t i = 0; i < count; ++i)
    {
        const float x = samples[i];
        float sum = 0.0f;
        // Padded stages have coefficient 0 and weight 0: they stay silent.
        for (size_t s = 0; s < stages; s += 4)
        {
            float partial = 0.0f;
            for (size_t k = s; k < s + 4; ++k)
            {
                state[k] = (1.0f - coefficient[k]) * state[k] + coefficient[k] * x;
                partial += weight[k] * state[k];
            }
            sum += partial;
        }
        samples[i] = mPinkGain * sum;
    }
}

// A running sum of white noise drifts without limit, so the DC blocker behind it brings the output
// back around zero. Written out, out = u - previous u - mDcB * previous out.
void NoiseGenerator::Integrate(float* samples, uint32_t count) noexcept
{
    for (uint32_t i = 0; i < count; ++i)
    {
        mIntegrator += samples[i];
        const float u = mDcA * (mIntegrator * mBrownGain);
        const float out = mDcState + u;
        mDcState = -u - mDcB * out;
        samples[i] = out;
    }
}

// count must not exceed the size of mWork, which the colour morph fills with a copy of the white
// noise.
void NoiseGenerator::RenderChunk(float* out, uint32_t count, float colour) noexcept
{
    White(out, count);
    switch (mType)
    {
    case kRising:
        Rising(out, count);
        break;
    case kWhite:
        break;
    case kPink:
        Pink(out, count);
        break;
    case kBrown:
        Integrate(out, count);
        break;
    case kDarker:
        Pink(out, count);
        Integrate(out, count);
        for (uint32_t i = 0; i < count; ++i)
            out[i] *= mDarkerGain;
        break;
    default:
    {
        // Crossfades between neighbouring spectra with weights that add up to 1. Colour 0.1 gives
        // 0.6 brown and 0.4 pink, 0.3 gives 0.8 pink and 0.2 white, 0.75 gives half white and half
        // rising. Only the filters of the current segment run; the others hold their last state.
        float* work = mWork.data();
        std::copy_n(out, count, work);
        const float c = colour;
        if (c < 0.25f)
        {
            Integrate(out, count);
            Pink(work, count);
            for (uint32_t i = 0; i < count; ++i)
                out[i] = out[i] * (1.0f - 4.0f * c) + work[i] * (4.0f * c);
        }
        else if (c < 0.5f)
        {
            Pink(out, count);
            for (uint32_t i = 0; i < count; ++i)
                out[i] = out[i] * (2.0f - 4.0f * c) + work[i] * (4.0f * c - 1.0f);
        }
        else
        {
            Rising(work, count);
            for (uint32_t i = 0; i < count; ++i)
                out[i] = out[i] * (2.0f - 2.0f * c) + work[i] * (2.0f * c - 1.0f);
        }
        break;
    }
    }
    // Clamping bounds the peaks but lets NaN through, which is why ProcessImpl replaces a NaN
    // colour beforehand.
    for (uint32_t i = 0; i < count; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

bool NoiseGenerator::ProcessImpl(ProcessBlock& block) noexcept
{
    if (block.mNumOutputs < 1 || block.mOutputs == nullptr || block.mOutputs[0] == nullptr)
        return true;
    // The work buffer holds one engine block; before the sample rate is set
    // there is nothing to render with.
    const uint32_t chunk = static_cast<uint32_t>(mWork.size());
    if (chunk == 0)
        return false;

    float colour = mColour;
    if (mType == kColourMorph && block.mNumInputs > 0 && block.mInputs != nullptr &&
        block.mInputs[0] != nullptr)
        colour = std::clamp(colour + block.mInputs[0][0], 0.0f, 1.0f);
    // A NaN colour (from the host or the input) would pass every comparison
    // of the morph and poison the output.
    if (!(colour >= 0.0f))
        colour = 0.0f;

    float* out = block.mOutputs[0];
    // Longer blocks than the work buffer are rendered in pieces.
    for (uint32_t done = 0; done < block.mNumFrames;)
    {
        // With a work buffer of 512 frames, a block of 1200 is rendered as 512, 512 and 176, all
        // with the same colour.
        const uint32_t count = std::min(chunk, block.mNumFrames - done);
        RenderChunk(out + done, count, colour);
        done += count;
    }
    return true;
}

} // namespace Velkaro::dsp
