/*
 * Works out, block by block, how many copies of an oscillator sound, and the pitch ratio, start
 * phase and left and right gains of each. Prepare caches the mode and on state; ProcessImpl turns
 * the voice value into smoother targets, counts the sounding voices, derives pitch ratios and ends
 * with per-sample gains. The order matters: the pitch and gain steps rely on mActiveVoices, and
 * the gains read the width row written just before them.
 */
#include "dsplib/oscillators/Unison.h"

#include "basictools/Exception.h"
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "dsplib/framework/EngineBlockSize.h"
#include "dsplib/generators/PlainIndex.h"

#include <xmmintrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace Velkaro::dsp
{

namespace
{

const std::vector<std::string>& UnisonParameterNames()
{
    static const std::vector<std::string> names = {"Mode",  "Voices", "Detune", "Stereo",
                                                   "Chord", "Mix",    "On"};
    return names;
}

// Modulation inputs.
constexpr uint32_t kVoicesInput = 0;
constexpr uint32_t kDetuneInput = 1;
constexpr uint32_t kStereoInput = 2;
constexpr uint32_t kChordInput = 3;
constexpr uint32_t kMixInput = 4;

constexpr double kFadeTime = 0.2;        // s for a full 0-to-1 move of amplitude or position
constexpr double kUnisonWidthTime = 0.2; // s
constexpr float kCentre = 0.5f;

// Stereo positions by voice count (row) and voice (column): 0 left, 0.5
// centre, 1 right. Row 0 is unused; row 9 repeats row 8 so that a fraction
// above 8 voices interpolates onto the same places.
constexpr std::array<std::array<float, Unison::kMaxVoices>, Unison::kMaxVoices + 2> kSpread = {{
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0.5f, 0, 0, 0, 0, 0, 0, 0},
    {1, 0, 0, 0, 0, 0, 0, 0},
    {0.5f, 0, 1, 0, 0, 0, 0, 0},
    {0.666666f, 0.3333333f, 1, 0, 0, 0, 0, 0},
    {0.25f, 0.25f, 0.75f, 0, 1, 0, 0, 0},
    {0.6f, 0.4f, 0.8f, 0.2f, 1, 0, 0, 0},
    {0.5f, 0.5f, 0.6666667f, 0.1666667f, 0.8333333f, 0, 1, 0},
    {0.5714286f, 0.4285714f, 0.7142857f, 0.2857143f, 0.8571429f, 0.1428571f, 1, 0},
    {0.5714286f, 0.4285714f, 0.7142857f, 0.2857143f, 0.8571429f, 0.1428571f, 1, 0},
}};

// Start phases of the detune and chord modes, voice k taking entry k mod 8.
constexpr std::array<float, 8> kFixedPhases = {0.0f,      0.25f,     0.375f, 0.472222f,
                                               0.055555f, 0.483333f, 0.05f,  0.988888f};

struct Chord
{
    uint32_t mCount;
    std::array<float, 4> mOffsets; // semitones, root first
};

// The order of the offsets decides which notes sound when there are fewer voices than notes: with
// two voices, {0, 10, 3, 7} gives the root and the note ten semitones above it.
constexpr std::array<Chord, Unison::kChordCount> kChords = {{
    {1, {0, 0, 0, 0}},
    {2, {0, 7, 0, 0}},
    {3, {0, 3, 7, 0}},
    {4, {0, 10, 3, 7}},
    {4, {0, 14, 3, 7}},
    {3, {0, 4, 7, 0}},
    {4, {0, 10, 4, 7}},
    {4, {0, 11, 4, 7}},
    {4, {0, 14, 4, 7}},
    {4, {0, 14, 9, 4}},
    {3, {0, 2, 7, 0}},
    {3, {0, 5, 7, 0}},
}};

// Pitch ratios of the seven-voice spread per unit of the cubed detune.
constexpr std::array<float, Unison::kSevenVoices> kSevenVoiceSlopes = {
    0.0f, 0.105f, 0.063f, 0.021f, -0.0223125f, -0.0669375f, -0.1115625f};

// Detune amounts set directly as plain values are unbounded; beyond this the
// ratios would overflow to infinity.
constexpr float kDetuneLimit = 100.0f;

// NaN gives lo.
float UnisonClamp(float x, float lo, float hi) noexcept
{
    return x >= lo ? (x < hi ? x : hi) : lo;
}

// The processor's reciprocal-square-root estimate with one Newton step.
// A non-positive sum (no voice sounds on that side) gives 0 instead of an
// infinity that would turn the zero gains into NaN.
float ReciprocalSqrt(float x) noexcept
{
    if (!(x > 1e-30f))
        return 0.0f;
    const float y = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(x)));
    // Same as 0.5 * y * (3 - x * y * y): an exact y makes x * y * y equal 1 and passes through
    // unchanged.
    return y * -0.5f * (x * y * y - 3.0f);
}

} // namespace

Unison::Unison(uint32_t maxVoices)
    : UnitModule("Unison", 5, 0, UnisonParameterNames()), mMaxVoices(maxVoices), mWidth(kUnisonWidthTime),
      mRandom(0)
{
    if (maxVoices == 0 || maxVoices > kMaxVoices)
        ThrowCException("Unison: voice count must lie in 1..8.");
    using MappingTools::PotardMappingType::Linear;
    SetParameterDiscrete(kMode, 3, 0.0f, 1.0f);
    SetParameterMapping(kVoices, Linear, false, 1.0f, static_cast<float>(maxVoices));
    SetParameterDiscrete(kChord, kChordCount, 0.0f, 1.0f);

    mPitchRatios.assign(maxVoices, 1.0f);
    mStartPhases.assign(maxVoices, 0.0f);
    mAmplitudes.assign(maxVoices, SmootherSRL(kFadeTime, 1.0));
    mPositions.assign(maxVoices, SmootherSRL(kFadeTime, 1.0));
    mLeftRows.assign(maxVoices, nullptr);
    mRightRows.assign(maxVoices, nullptr);

    SetParameter(kOn, 1.0f);
}

Unison::~Unison() = default;

void Unison::SetSampleRateImpl(float rate)
{
    for (SmootherSRL& smoother : mAmplitudes)
        smoother.SetSampleRate(1, rate);
    for (SmootherSRL& smoother : mPositions)
        smoother.SetSampleRate(1, rate);
    mBlockLength = GetEngineBlockSize(rate);
    mWidth.SetSampleRate(1, mBlockLength, rate);

    // With 2 voices and a block of 64 this is 320 floats: width at 0, left rows at 64 and 128,
    // right rows at 192 and 256. The assignment may move the buffer, so the row pointers have to
    // be rebuilt after it.
    mStorage.assign(static_cast<size_t>(1 + 2 * mMaxVoices) * mBlockLength, 0.0f);
    mStorage.shrink_to_fit();
    for (uint32_t k = 0; k < mMaxVoices; ++k)
    {
        mLeftRows[k] = mStorage.data() + static_cast<size_t>(1 + k) * mBlockLength;
        mRightRows[k] = mStorage.data() + static_cast<size_t>(1 + mMaxVoices + k) * mBlockLength;
    }
}

// Seven-voice mode draws new random phases for every voice, while the other modes use the fixed
// table and so repeat exactly. With seven-voice mode chosen but unison off, only voice 0 is set
// and the other entries keep their old values.
void Unison::ComputeStartPhases(int32_t mode, bool on) noexcept
{
    if (mode == kSevenVoiceSpread)
    {
        if (!on)
        {
            mStartPhases[0] = 0.0f;
            return;
        }
        for (float& phase : mStartPhases)
        {
            // State x 2^-32 lies below 1, but its float rounding can reach 1.
            const float value =
                static_cast<float>(static_cast<double>(mRandom.Next()) * 2.3283064365386963e-10);
            phase = value < 1.0f ? value : 0.99999994f;
        }
        return;
    }
    for (uint32_t k = 0; k < mMaxVoices; ++k)
        mStartPhases[k] = kFixedPhases[k % kFixedPhases.size()];
}

void Unison::ResetImpl(bool /*full*/) noexcept
{
    mPreviousActiveVoices = 1;
    // Zero lies below the clamped range of the voice value, so the next block always sees a change
    // and sets every smoother target.
    mLastVoiceValue = 0.0f;
    const int32_t mode = PlainToIndex(GetParamValue(kMode), kSevenVoiceSpread);
    ComputeStartPhases(mode, GetParamValue(kOn) > 0.5f);
    std::fill(mPitchRatios.begin(), mPitchRatios.end(), 1.0f);
    for (SmootherSRL& smoother : mPositions)
        smoother.Jump(kCentre);
}

bool Unison::Prepare(ProcessBlock& /*block*/) noexcept
{
    // On is handled before Mode because the phase draw below uses mOn.
    if (IsParameterChanged(kOn))
        mOn = GetParamValue(kOn) > 0.5f;
    if (IsParameterChanged(kMode))
    {
        mMode = PlainToIndex(GetParamValue(kMode), kSevenVoiceSpread);
        ComputeStartPhases(mMode, mOn);
    }
    return true;
}

// Off forces one voice and seven-voice mode asks for seven, so the Voices parameter and its input
// count only in the other modes. The final clamp also limits the seven: an object built for 4
// voices gets 4.
float Unison::VoiceValue(const ProcessBlock& block) noexcept
{
    float value;
    if (!mOn)
        value = 1.0f;
    else if (mMode == kSevenVoiceSpread)
        value = static_cast<float>(kSevenVoices);
    else
        value = GetParameterRecord(kVoices).GetModulatedValue(block, kVoicesInput);
    // A plain value set directly may lie anywhere (NaN included); the voice
    // tables have N rows.
    return UnisonClamp(value, 1.0f, static_cast<float>(mMaxVoices));
}

// Splits a voice value into full voices and one partly faded voice. For 2.5, voices 0 and 1 get
// amplitude 1, voice 2 gets 0.5 and the rest 0; voice 0 sits halfway between its places in rows 2
// and 3, 1 and 0.5, so at 0.75. The value must already be clamped to 1..N, or the row lookups
// would leave the table.
void Unison::ApplyVoiceValue(float voiceValue, bool jump) noexcept
{
    const uint32_t whole = static_cast<uint32_t>(voiceValue); // 1..N
    const float fraction = voiceValue - static_cast<float>(whole);
    const uint32_t last = std::ceil(voiceValue) == static_cast<float>(whole) ? whole - 1 : whole;
    const auto& lower = kSpread[whole];
    const auto& upper = kSpread[whole + 1];

    for (uint32_t k = 0; k < mMaxVoices; ++k)
    {
        float amplitude;
        if (k < whole)
            amplitude = 1.0f;
        else if (k == whole && k <= last)
            amplitude = fraction;
        else
            amplitude = 0.0f;
        const float position = lower[k] + (upper[k] - lower[k]) * fraction;
        if (jump)
        {
            mAmplitudes[k].Jump(amplitude);
            if (k < whole)
                mPositions[k].Jump(position);
        }
        else
        {
            mAmplitudes[k].SetTarget(amplitude);
            mPositions[k].SetTarget(position);
        }
    }
}

// In the detune and chord modes, entries from mActiveVoices on keep earlier values.
// newestAmplitude, the fade level of the highest active voice, lets the detune spread rearrange
// gradually as that voice enters.
void Unison::ComputePitchRatios(const ProcessBlock& block, float newestAmplitude) noexcept
{
    const uint32_t active = mActiveVoices;
    switch (mMode)
    {
    case kDetuneSpread:
    {
        float d = GetParameterRecord(kDetune).GetModulatedValue(block, kDetuneInput);
        d = UnisonClamp(d, -kDetuneLimit, kDetuneLimit);
        if (active == 1)
        {
            mPitchRatios[0] = 1.0f;
        }
        else if (active == 2)
        {
            // Voice 0 leaves ratio 1 only as voice 1 fades in, so a lone voice does not jump in
            // pitch when the second arrives.
            mPitchRatios[0] = std::exp2(-0.005f * newestAmplitude * d);
            mPitchRatios[1] = std::exp2(0.005f * d);
        }
        else
        {
            mPitchRatios[0] = std::exp2(-0.005f * d);
            mPitchRatios[active - 1] = std::exp2(0.005f * d);
            const float count = static_cast<float>(active);
            // Step between neighbours in semitones. With three voices and d = 1, a fully faded-in
            // top voice gives 0.06, placing voice 1 at 0; a silent one gives 0.12, placing voice 1
            // at +0.06, just where it was as the upper of two voices.
            const float step =
                (0.12f * d / (count - 1.0f)) * (1.0f + (1.0f - newestAmplitude) / (count - 2.0f));
            for (uint32_t k = 1; k + 1 < active; ++k)
                mPitchRatios[k] = std::exp2((static_cast<float>(k) * step - 0.06f * d) / 12.0f);
        }
        break;
    }
    case kChordMode:
    {
        const float plain = GetParameterRecord(kChord).GetModulatedValue(block, kChordInput);
        const Chord& chord = kChords[static_cast<size_t>(PlainToIndex(plain, kChordCount - 1))];
        for (uint32_t j = 0; j < active; ++j)
        {
            // Each full pass through the chord adds an octave: in {0, 3, 7}, voice 4 is on its
            // second pass, at 12 + 3 = 15 semitones.
            const float octave = 12.0f * static_cast<float>(j / chord.mCount);
            mPitchRatios[j] = std::exp2((octave + chord.mOffsets[j % chord.mCount]) / 12.0f);
        }
        break;
    }
    default:
    {
        // This mode takes the parameter's own value plus the first sample of the input. Cubing
        // gives fine control near zero: 0.5 becomes 0.125, so voice 1 gets ratio 1 + 0.105 * 0.125
        // = 1.013125.
        float b = GetParameter(kDetune);
        if (IsInputConnected(block, kDetuneInput))
            b += block.mInputs[kDetuneInput][0];
        b = UnisonClamp(b, 0.0f, 1.0f);
        const float c = b * b * b;
        const uint32_t count = std::min(kSevenVoices, mMaxVoices);
        for (uint32_t k = 0; k < count; ++k)
            mPitchRatios[k] = 1.0f + kSevenVoiceSlopes[k] * c;
        break;
    }
    }
}

// Advances the smoothers of the active voices once per sample; those of inactive voices stand
// still. Each side is divided by the square root of its own sum, so two full voices at the centre
// get 1 / sqrt(2), about 0.707, each.
void Unison::ComputeGains(uint32_t frames) noexcept
{
    const float* width = mStorage.data();
    const uint32_t active = mActiveVoices;
    for (uint32_t i = 0; i < frames; ++i)
    {
        float sumLeft = 0.0f;
        float sumRight = 0.0f;
        for (uint32_t k = 0; k < active; ++k)
        {
            const float a = mAmplitudes[k].Next();
            const float p = mPositions[k].Next();
            const float q = (p - kCentre) * width[i];
            const float left = (0.5f - q) * 2.0f * a;
            const float right = (0.5f + q) * 2.0f * a;
            mLeftRows[k][i] = left;
            mRightRows[k][i] = right;
            sumLeft += left;
            sumRight += right;
        }
        const float leftScale = ReciprocalSqrt(sumLeft);
        const float rightScale = ReciprocalSqrt(sumRight);
        for (uint32_t k = 0; k < active; ++k)
        {
            mLeftRows[k][i] *= leftScale;
            mRightRows[k][i] *= rightScale;
        }
    }
}

bool Unison::ProcessImpl(ProcessBlock& block) noexcept
{
    // The rows hold one engine block; a longer block would write past them.
    const uint32_t frames = std::min(block.mNumFrames, mBlockLength);

    const float voiceValue = VoiceValue(block);
    if (IsFirstBlock())
        ApplyVoiceValue(voiceValue, true);
    if (voiceValue != mLastVoiceValue)
    {
        ApplyVoiceValue(voiceValue, false);
        mLastVoiceValue = voiceValue;
    }

    uint32_t active = 1;
    // A voice that is fading out stays counted until its smoother has settled at 0, so its tail is
    // not cut off.
    for (uint32_t k = 1; k < mMaxVoices; ++k)
        if (mAmplitudes[k].GetCurrent() > 0.0f || !mAmplitudes[k].IsSettled())
            ++active;
    mActiveVoices = active;
    const float newestAmplitude = mAmplitudes[active - 1].GetCurrent();
    mNewVoices = active > mPreviousActiveVoices ? active - mPreviousActiveVoices : 0;
    mPreviousActiveVoices = active;

    ComputePitchRatios(block, newestAmplitude);

    const bool widthModulated = IsInputConnected(block, kStereoInput);
    mStereo =
        active >= 2 && (mPositions[0].GetCurrent() > 0.0f || !mPositions[0].IsSettled() || widthModulated);

    float width = GetParameter(kStereo);
    if (widthModulated)
        width += block.mInputs[kStereoInput][0];
    width = UnisonClamp(width, 0.0f, 1.0f);
    // A reset leaves the width where it was: only the amplitudes and the
    // places of the sounding voices start the block at their targets.
    mWidth.SetTarget(width);
    mWidth.FillBlock(mStorage.data(), frames);

    // Replaces the faded amplitudes after the active count is taken. level runs from 0.1 at mix 0
    // to 0.6 at mix 1, while voice 0 goes from 1 down to 0.5; none reaches 0, so these voices
    // still count as sounding in the next block.
    if (mMode == kSevenVoiceSpread && mOn)
    {
        const float mix =
            UnisonClamp(GetParameterRecord(kMix).GetModulatedValue(block, kMixInput), 0.0f, 1.0f);
        const float level = 0.6f - 0.5f * (1.0f - mix) * (1.0f - mix);
        const uint32_t count = std::min(kSevenVoices, mMaxVoices);
        for (uint32_t k = 0; k < count; ++k)
            mAmplitudes[k].Jump(level);
        mAmplitudes[0].Jump(1.0f - 0.5f * mix);
    }

    ComputeGains(frames);
    return true;
}

} // namespace Velkaro::dsp
