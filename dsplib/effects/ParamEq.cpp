/*
 * Turns parameter changes into biquad coefficients and runs the audio through the sections that
 * are switched on. Prepare carries changed settings into the sections, directly or through
 * slew-limited smoothers, and marks them in mRecompute; RenderBlock then reads the modulated
 * "Scale", redesigns the marked sections and filters each channel. The two steps share mLastScale:
 * Prepare scales gains with the value of the last rendered piece, and RenderBlock redoes every
 * gain when the new value differs. SetSampleRateImpl must come before rendering at a new rate, as
 * it sets the angular factor, the smoother timing and the work buffer.
 */
#include "dsplib/effects/ParamEq.h"

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "dsplib/effects/common/DenormalFlush.h"
#include "dsplib/effects/common/EngineBlockSplitter.h"
#include "dsplib/effects/common/StereoChannels.h"
#include "dsplib/framework/EngineBlockSize.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Velkaro::dsp
{

namespace
{

constexpr float kTwoPi = 6.2831855f;
constexpr float kParamEqLn10Over40 = 0.057564627f; // A = 10^(dB/40)
constexpr float kShelfResetQ = 0.70710677f;
constexpr double kInitialSmoothingTime = 0.1; // seconds

// Bounds of the design formulas, where the owner's value would break them:
// a frequency at 0 Hz puts a double pole on the unit circle and one at or
// past half the rate folds over; a Q or bandwidth of 0 divides by zero; a
// huge gain overflows 10^(dB/40). Inside these bounds every section is
// stable, so no parameter value can produce NaN or infinity.
constexpr float kLowestFrequency = 10.0f;  // Hz
constexpr float kHighestFrequency = 0.49f; // x sample rate
constexpr float kParamEqLowestQ = 0.01f;
constexpr float kLargestGainDb = 60.0f;

// The position of a name is its parameter index, so the order must match the Parameter enum: 11
// names, then 4 groups of 8 from index 11, then 7 from index 43, which makes the 50 of
// kParameterCount. A new parameter has to be added at the same place in both.
std::vector<std::string> ParamEqParameterNames()
{
    std::vector<std::string> names = {"Scale",         "LPOn",        "LPCutoff", "LPQ",
                                      "HPOn",          "HPCutoff",    "HPQ",      "LFShelvOn",
                                      "LFShelvCutoff", "LFShelvGain", "LFShelvQ"};
    const char* const groups[] = {"PeakOn", "PeakCutoff", "PeakGain", "PeakBandwidth"};
    for (const char* group : groups)
        for (uint32_t i = 1; i <= ParamEq::kPeakCount; ++i)
        {
            // The eighth band's switch keeps its number; its settings are "Last".
            const bool last = i == ParamEq::kPeakCount && std::string(group) != "PeakOn";
            // Gives PeakCutoff1 to PeakCutoff7 and then PeakCutoffLast, whereas the switches run
            // from PeakOn1 to PeakOn8.
            names.push_back(std::string(group) + (last ? std::string("Last") : std::to_string(i)));
        }
    for (const char* name :
         {"HFShelvOn", "HFShelvCutoff", "HFShelvGain", "HFShelvQ", "SmoothOn", "SmoothTimeMs", "ParamsNb"})
        names.emplace_back(name);
    return names;
}

// Written with comparisons that fail for NaN, so a NaN falls through to the low bound; std::clamp
// would hand it back unchanged and it would stay in the filter histories.
float ParamEqClamp(float x, float low, float high) noexcept
{
    // NaN gives low.
    return x > low ? (x < high ? x : high) : low;
}

// Width of the mapped range, used as the distance a smoother covers in one smoothing time. A range
// of -20 to 20 dB gives 40, so with 0.1 s a step of 10 dB takes 0.025 s.
float RangeOf(const ModuleParameter& record) noexcept
{
    return record.GetHigh() - record.GetLow();
}

} // namespace

ParamEq::ParamEq(const std::string& name) : UnitModule(name, kNumInputs, kNumOutputs, ParamEqParameterNames())
{
    using MappingTools::PotardMappingType::Linear;
    SetParameterMapping(kScale, Linear, false, 0.0f, 1.0f);
    SetParameterMapping(kLFShelvCutoff, Linear, false, 0.0f, 20000.0f);
    SetParameterMapping(kLFShelvGain, Linear, false, -20.0f, 20.0f);
    SetParameterMapping(kLFShelvQ, Linear, false, 0.1f, 20.0f);
    for (uint32_t i = 0; i < kPeakCount; ++i)
        SetParameterDiscrete(kPeakOn1 + i, 2, 0.0f, 1.0f);
    SetParameterMapping(kHFShelvCutoff, Linear, false, 0.0f, 20000.0f);
    SetParameterMapping(kHFShelvGain, Linear, false, -20.0f, 20.0f);
    SetParameterMapping(kHFShelvQ, Linear, false, 0.1f, 20.0f);

    // Both shelves and peaks 1, 2 and 8 start switched on; the two pass filters start off.
    for (uint32_t index :
         std::initializer_list<uint32_t>{kLFShelvOn, kHFShelvOn, kPeakOn1, kPeakOn1 + 1, kPeakOn1 + 7})
        SetParameter(index, 1.0f);
    SetParameter(kLPOn, 0.0f);
    SetParameter(kHPOn, 0.0f);
    SetParameterPlain(kScale, 1.0f);

    for (BandSmoothers& band : mSmoothers)
        for (SmootherSRL* smoother : {&band.mFrequency, &band.mGain, &band.mShape})
            smoother->SetTime(kInitialSmoothingTime);
}

ParamEq::~ParamEq() = default;

// Maps a shelf or peak section to its four parameter indices. The peak groups are contiguous, so
// one offset serves all four: section 4 is peak offset 2 and reads kPeakOn1 + 2, kPeakCutoff1 + 2
// and so on. The pass filters have no gain and must not be passed in, since their numbers would
// index past the peak groups.
ParamEq::BandParameters ParamEq::ParametersOf(uint32_t band) noexcept
{
    if (band == kLowShelf)
        return {kLFShelvOn, kLFShelvCutoff, kLFShelvGain, kLFShelvQ};
    if (band == kHighShelf)
        return {kHFShelvOn, kHFShelvCutoff, kHFShelvGain, kHFShelvQ};
    const uint32_t peak = band - kFirstPeak;
    return {kPeakOn1 + peak, kPeakCutoff1 + peak, kPeakGain1 + peak, kPeakBandwidth1 + peak};
}

void ParamEq::SetSampleRateImpl(float rate)
{
    mSampleRate = rate;
    mAngularFactor = kTwoPi / rate;
    // The block size has to be known before the loop and the buffer below: the smoothers advance
    // in steps of one engine block, and the buffer holds one block for each of two channels.
    mBlockSize = GetEngineBlockSize(rate);
    for (BandSmoothers& band : mSmoothers)
        for (SmootherSRL* smoother : {&band.mFrequency, &band.mGain, &band.mShape})
            smoother->SetSampleRate(mBlockSize, static_cast<double>(rate));
    ReadSmootherRanges();
    mWork.assign(2u * mBlockSize, 0.0f);
}

void ParamEq::ReadSmootherRanges() noexcept
{
    // Every smoother crosses its parameter's whole range in one smoothing
    // time; both shelves share the low shelf's gain and Q ranges, all peaks
    // those of the first band.
    const float shelfGain = RangeOf(GetParameterRecord(kLFShelvGain));
    const float shelfQ = RangeOf(GetParameterRecord(kLFShelvQ));
    mSmoothers[kLowShelf].mFrequency.SetRange(RangeOf(GetParameterRecord(kLFShelvCutoff)));
    mSmoothers[kHighShelf].mFrequency.SetRange(RangeOf(GetParameterRecord(kHFShelvCutoff)));
    for (uint32_t band : {kLowShelf, kHighShelf})
    {
        mSmoothers[band].mGain.SetRange(shelfGain);
        mSmoothers[band].mShape.SetRange(shelfQ);
    }
    const float peakFrequency = RangeOf(GetParameterRecord(kPeakCutoff1));
    const float peakGain = RangeOf(GetParameterRecord(kPeakGain1));
    const float peakBandwidth = RangeOf(GetParameterRecord(kPeakBandwidth1));
    for (uint32_t band = kFirstPeak; band < kGainBandCount; ++band)
    {
        mSmoothers[band].mFrequency.SetRange(peakFrequency);
        mSmoothers[band].mGain.SetRange(peakGain);
        mSmoothers[band].mShape.SetRange(peakBandwidth);
    }
}

void ParamEq::ResetImpl(bool) noexcept
{
    // The gain smoothers hold decibels already multiplied by "Scale", the same unit UpdateBand and
    // RenderBlock give them as targets.
    const float scale = GetParamValue(kScale);
    for (uint32_t band = 0; band < kGainBandCount; ++band)
    {
        const BandParameters p = ParametersOf(band);
        mSmoothers[band].mFrequency.Jump(GetParamValue(p.mCutoff));
        mSmoothers[band].mGain.Jump(GetParamValue(p.mGain) * scale);
        const bool shelf = band == kLowShelf || band == kHighShelf;
        mSmoothers[band].mShape.Jump(shelf ? kShelfResetQ : GetParamValue(p.mShape));
    }
    // Clearing the histories drops the ringing of earlier audio; the coefficients stay as they
    // are.
    for (Biquad& section : mSections)
        section.mState = {};
}

void ParamEq::SetBandShape(uint32_t band, float value) noexcept
{
    // A Q or bandwidth at or below the floor (or NaN) uses the floor: the
    // reciprocal below would otherwise be infinite.
    Biquad& section = mSections[band];
    const float q = ParamEqClamp(value, kParamEqLowestQ, std::numeric_limits<float>::max());
    section.mQ = q;
    const bool peak = band >= kFirstPeak && band < kGainBandCount;
    // Stores the reciprocal in the form ComputeCoefficients multiplies by the sine: a Q of 0.5
    // becomes 1 for a peak and 2 for a shelf or pass filter. The pass filters apply their missing
    // factor of one half there.
    section.mShape = peak ? 0.5f / q : 1.0f / q;
}

// Takes over only the settings of one shelf or peak that changed, as smoother targets or straight
// into the section. Gains use mLastScale because the modulated "Scale" of the coming audio is
// known only in RenderBlock, which corrects them if it moved. A gain of 6 dB at a scale of 0.5 is
// stored as 3 dB.
void ParamEq::UpdateBand(uint32_t band) noexcept
{
    const BandParameters p = ParametersOf(band);
    const bool cutoff = IsParameterChanged(p.mCutoff);
    const bool gain = IsParameterChanged(p.mGain);
    const bool shape = IsParameterChanged(p.mShape);
    if (!cutoff && !gain && !shape)
        return;
    BandSmoothers& smoothers = mSmoothers[band];
    Biquad& section = mSections[band];
    if (mSmoothing)
    {
        if (cutoff)
            smoothers.mFrequency.SetTarget(GetParamValue(p.mCutoff));
        if (gain)
            smoothers.mGain.SetTarget(GetParamValue(p.mGain) * mLastScale);
        if (shape)
            smoothers.mShape.SetTarget(GetParamValue(p.mShape));
    }
    else
    {
        if (cutoff)
            section.mFrequency = GetParamValue(p.mCutoff);
        if (gain)
            section.mGainDb = GetParamValue(p.mGain) * mLastScale;
        if (shape)
            SetBandShape(band, GetParamValue(p.mShape));
    }
    mRecompute[band] = true;
}

bool ParamEq::Prepare(ProcessBlock&) noexcept
{
    // The mode is read before any band is updated, because UpdateBand picks its destination by it.
    if (IsParameterChanged(kSmoothOn))
        mSmoothing = GetParamValue(kSmoothOn) >= 0.5f;
    if (IsParameterChanged(kSmoothTimeMs))
    {
        // The floor keeps the time above zero: a setting of 0 ms becomes 1e-12 s, in effect an
        // immediate jump.
        mSmoothingTime = std::max(static_cast<double>(GetParamValue(kSmoothTimeMs)) * 0.001, 1e-12);
        for (BandSmoothers& band : mSmoothers)
            for (SmootherSRL* smoother : {&band.mFrequency, &band.mGain, &band.mShape})
                smoother->SetTime(mSmoothingTime);
    }
    // The slopes follow the records when an owner re-maps them after the
    // rate was set (a re-mapping marks the record changed).
    for (uint32_t index :
         {kLFShelvCutoff, kHFShelvCutoff, kLFShelvGain, kLFShelvQ, kPeakCutoff1, kPeakGain1, kPeakBandwidth1})
        if (IsParameterChanged(index))
        {
            // UpdateBand asks for the same change marks again further down, so this relies on
            // IsParameterChanged leaving a mark in place when it is read.
            ReadSmootherRanges();
            break;
        }

    mOn[kLowShelf] = IsSwitchOn(kLFShelvOn);
    mOn[kHighShelf] = IsSwitchOn(kHFShelvOn);
    mOn[kLowPass] = IsSwitchOn(kLPOn);
    mOn[kHighPass] = IsSwitchOn(kHPOn);

    UpdateBand(kLowShelf);
    UpdateBand(kHighShelf);
    for (uint32_t band = kFirstPeak; band < kGainBandCount; ++band)
    {
        mOn[band] = IsSwitchOn(ParametersOf(band).mOn);
        UpdateBand(band);
    }

    struct PassParameters
    {
        uint32_t mSection;
        uint32_t mCutoff;
        uint32_t mQ;
    };
    // The pass filters have no smoothers, so their cut-off and Q take effect at once even in
    // smoothing mode.
    for (const PassParameters& pass :
         {PassParameters{kLowPass, kLPCutoff, kLPQ}, PassParameters{kHighPass, kHPCutoff, kHPQ}})
    {
        const bool cutoff = IsParameterChanged(pass.mCutoff);
        const bool q = IsParameterChanged(pass.mQ);
        if (cutoff)
            mSections[pass.mSection].mFrequency = GetParamValue(pass.mCutoff);
        if (q)
            SetBandShape(pass.mSection, GetParamValue(pass.mQ));
        if (cutoff || q)
            mRecompute[pass.mSection] = true;
    }

    if (mSmoothing)
    {
        // Each smoother advances one step per call and overwrites the section's value, so all ten
        // shelves and peaks are redesigned every time, even when they have settled. The smoothers
        // run for bands that are switched off as well.
        for (uint32_t band = 0; band < kGainBandCount; ++band)
        {
            BandSmoothers& smoothers = mSmoothers[band];
            mSections[band].mFrequency = smoothers.mFrequency.Next();
            mSections[band].mGainDb = smoothers.mGain.Next();
            SetBandShape(band, smoothers.mShape.Next());
            mRecompute[band] = true;
        }
    }
    return true;
}

// Writes the five coefficients already divided by the leading denominator term, and leaves the
// histories alone so the sound carries on across a change. The stored frequency and gain are not
// altered by the bounds, so the inspection getters return the unbounded values.
void ParamEq::ComputeCoefficients(uint32_t index) noexcept
{
    Biquad& s = mSections[index];
    // At 44100 Hz the upper bound is 21609 Hz, and at 32000 Hz a setting of 20000 Hz is designed
    // at 15680 Hz. The angle stays below pi, which keeps its sine, and with it the damping terms
    // below, positive.
    const float frequency = ParamEqClamp(s.mFrequency, kLowestFrequency, kHighestFrequency * mSampleRate);
    const float w = frequency * mAngularFactor;
    const float cs = std::cos(w);
    const float sn = std::sin(w);
    // Amplitude is the square root of the linear gain: 20 dB gives about 3.162, and the shelf
    // plateau or peak centre reaches its square, 10.
    const float a = std::exp(ParamEqClamp(s.mGainDb, -kLargestGainDb, kLargestGainDb) * kParamEqLn10Over40);
    switch (index)
    {
    case kLowShelf:
    {
        const float beta = std::sqrt(a) * sn * s.mShape;
        // Holds the reciprocal of the leading denominator term, so the lines below multiply by it.
        // At 0 dB the numerator and denominator become equal and the shelf passes the signal
        // unchanged.
        const float a0 = 1.0f / ((a + 1.0f) + (a - 1.0f) * cs + beta);
        s.mB0 = a * ((a + 1.0f) - (a - 1.0f) * cs + beta) * a0;
        s.mB1 = 2.0f * a * ((a - 1.0f) - (a + 1.0f) * cs) * a0;
        s.mB2 = a * ((a + 1.0f) - (a - 1.0f) * cs - beta) * a0;
        s.mA1 = -2.0f * ((a - 1.0f) + (a + 1.0f) * cs) * a0;
        s.mA2 = ((a + 1.0f) + (a - 1.0f) * cs - beta) * a0;
        break;
    }
    case kHighShelf:
    {
        const float beta = std::sqrt(a) * sn * s.mShape;
        const float a0 = 1.0f / ((a + 1.0f) - (a - 1.0f) * cs + beta);
        s.mB0 = a * ((a + 1.0f) + (a - 1.0f) * cs + beta) * a0;
        s.mB1 = -2.0f * a * ((a - 1.0f) + (a + 1.0f) * cs) * a0;
        s.mB2 = a * ((a + 1.0f) + (a - 1.0f) * cs - beta) * a0;
        s.mA1 = 2.0f * ((a - 1.0f) - (a + 1.0f) * cs) * a0;
        s.mA2 = ((a + 1.0f) - (a - 1.0f) * cs - beta) * a0;
        break;
    }
    case kLowPass:
    case kHighPass:
    {
        const float alpha = 0.5f * s.mShape * sn;
        const float k = 1.0f / (1.0f + alpha);
        if (index == kLowPass)
        {
            s.mB1 = (1.0f - cs) * k;
            // The outer numerator terms are half the middle one, which puts both zeros at half the
            // sample rate and gives unity gain at 0 Hz.
            s.mB0 = s.mB1 * 0.5f;
        }
        else
        {
            // The numerator terms add up to zero, so a constant input is removed completely.
            s.mB1 = -(1.0f + cs) * k;
            s.mB0 = (1.0f + cs) * k * 0.5f;
        }
        s.mB2 = s.mB0;
        s.mA1 = -2.0f * cs * k;
        s.mA2 = (1.0f - alpha) * k;
        break;
    }
    default: // peaks
    {
        const float alpha = sn * s.mShape;
        // Equals 1 / (1 + alpha / a), the reciprocal of the leading denominator term. At 0 dB
        // numerator and denominator match and the band is transparent.
        const float k = a / (a + alpha);
        s.mB0 = k * (1.0f + alpha * a);
        s.mB1 = -2.0f * k * cs;
        s.mA1 = s.mB1;
        s.mB2 = k * (1.0f - alpha * a);
        s.mA2 = k * (1.0f - alpha / a);
        break;
    }
    }
}

// Runs one section over one channel. Each input sample is read before the output at the same index
// is written, so in and out may be the same buffer, as they are for the inner sections.
void ParamEq::Filter(const Biquad& s, std::array<float, 4>& state, const float* in, float* out,
                     uint32_t frames) noexcept
{
    float x1 = state[0], x2 = state[1], y1 = state[2], y2 = state[3];
    for (uint32_t i = 0; i < frames; ++i)
    {
        const float x = in[i];
        // Tiny results are flushed before they enter y1, so a decaying tail does not circulate in
        // the feedback path as slow denormal numbers.
        const float y = FlushTiny(s.mB0 * x + s.mB1 * x1 + s.mB2 * x2 - s.mA1 * y1 - s.mA2 * y2);
        // The older sample must be moved first; the other order would copy the new value into both
        // places.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        out[i] = y;
    }
    state = {x1, x2, y1, y2};
}

bool ParamEq::ProcessImpl(ProcessBlock& block) noexcept
{
    // Pieces must not exceed mBlockSize frames, the room each channel has in mWork.
    ForEachEngineBlock(block, mBlockSize, [this](ProcessBlock& piece) { RenderBlock(piece); });
    return true;
}

void ParamEq::RenderBlock(ProcessBlock& block) noexcept
{
    const float scale = GetParameterRecord(kScale).GetModulatedValue(block, kScaleInput);
    // mLastScale starts at 0, so the first piece with a non-zero scale sets every gain. In
    // smoothing mode this only moves the targets, and the sections follow at the next Prepare.
    if (scale != mLastScale)
    {
        mLastScale = scale;
        for (uint32_t band = 0; band < kGainBandCount; ++band)
        {
            const float gain = GetParamValue(ParametersOf(band).mGain) * scale;
            if (mSmoothing)
                mSmoothers[band].mGain.SetTarget(gain);
            else
                mSections[band].mGainDb = gain;
            mRecompute[band] = true;
        }
    }

    // Coefficients in the chain's order, only for marked sections.
    for (uint32_t section : kChain)
        if (mRecompute[section])
        {
            // Sections that are switched off are redesigned too, so one that is switched on later
            // already has current coefficients.
            ComputeCoefficients(section);
            mRecompute[section] = false;
        }

    const uint32_t frames = block.mNumFrames;
    const StereoChannels io = StereoChannels::Resolve(block, 2);
    const float* const* in = io.mIn;
    float* const* out = io.mOut;
    const uint32_t channels = io.mCount;
    if (channels == 0)
    {
        // Nothing to filter: present outputs are cleared rather than left stale.
        io.CompleteOutputs(0, frames);
        return;
    }
    for (uint32_t ch = 0; ch < channels; ++ch)
    {
        // The right channel's row starts at mBlockSize, not at the frame count of this piece,
        // which may be shorter.
        float* work = mWork.data() + ch * mBlockSize;
        if (mOn[kLowShelf])
            Filter(mSections[kLowShelf], mSections[kLowShelf].mState[ch], in[ch], work, frames);
        else
            std::copy(in[ch], in[ch] + frames, work);
        // The inner sections of the chain filter the work buffer in place.
        for (uint32_t i = 1; i + 1 < kChain.size(); ++i)
            if (const uint32_t section = kChain[i]; mOn[section])
                Filter(mSections[section], mSections[section].mState[ch], work, work, frames);
        // The first and last sections of kChain are handled outside the loop because they also
        // move the audio into and out of the work buffer. When either is off, a copy takes its
        // place; without it the signal would not get through. Changing which section starts or
        // ends kChain means changing these branches too.
        if (mOn[kHighPass])
            Filter(mSections[kHighPass], mSections[kHighPass].mState[ch], work, out[ch], frames);
        else
            std::copy(work, work + frames, out[ch]);
    }
    // Mono input into a stereo output: the right output is the left result.
    io.CompleteOutputs(0, frames);
}

} // namespace Velkaro::dsp
