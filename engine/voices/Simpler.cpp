#include "engine/voices/Simpler.h"

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "dsplib/framework/EngineBlockSize.h"
#include "engine/voices/ClampFinite.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace Velkaro::dsp
{
namespace
{

constexpr float kSimplerMiddleC = 261.62558f; // Hz: the note frequency without key tracking
constexpr float kMinIncrement = 1.0f / 256.0f;
constexpr float kMaxIncrement = 256.0f;
constexpr float kEndFadeSeconds = 0.01f;
constexpr double kMinLengthSeconds = 0.001;
// Damping of both filter stages (deliberately not sqrt(2) = 1.4142135).
constexpr float kDamping = 1.4142071f;
constexpr float kLowPassTop = 20000.0f;  // Hz at filter value 0
constexpr float kHighPassBottom = 20.0f; // Hz at filter value 0
constexpr float kFilterOctaves = 10.0f;  // per unit of the filter value
// tan(pi x fc / rate) turns negative above half the rate and the filter
// then explodes; at low engine rates the 20 kHz corner would be there.
constexpr float kMaxCutoffRatio = 0.49f;
constexpr double kGainTime = 0.1;     // s
constexpr double kPanTime = 0.1;      // s
constexpr double kVolumeTime = 0.01;  // s
constexpr double kFilterTime = 0.004; // s
// Largest frame count a record may claim, so that region arithmetic in
// 32 bits cannot overflow (2^30 frames is over six hours at 48 kHz).
constexpr uint64_t kMaxFrames = uint64_t{1} << 30;
// Output samples beyond this magnitude (or NaN) are replaced by silence: a
// bad sample value must not reach the host or stick in the filters.
constexpr float kMaxOutput = 1.0e6f;

// Linear interpolation in frames 0..last. Frames before the first read as
// the first, from the last on as the last: the region's end may lie at the
// sample's end (the minimum-length rule), where x[i + 1] does not exist.
inline float ReadFrames(const float* x, uint32_t last, double position) noexcept
{
    if (!(position > 0.0))
        return x[0];
    if (position >= last)
        return x[last];
    const auto i = static_cast<uint32_t>(position);
    const float t = static_cast<float>(position - i);
    return x[i] + (x[i + 1] - x[i]) * t;
}

// Reads frames from i on while position stays within [lo, hi] (inside
// 0..last, so no clamping), stepping it as the full loop does; returns the
// first frame not read.
inline uint32_t ReadInside(const float* x, float* out, uint32_t i, uint32_t frames, double& position,
                           float step, double lo, double hi) noexcept
{
    double p = position;
    // The frames that stay inside by a whole step's margin need no bound
    // check: the roundings of the additions are far below a step. A NaN
    // anywhere leaves the count at 0 and every frame to the checked loop.
    const double s = static_cast<double>(step);
    const double room = s > 0.0 ? (hi - p) / s : (s < 0.0 ? (p - lo) / -s : 0.0);
    if (p >= lo && p <= hi && room > 2.0)
    {
        const uint32_t left = frames - i;
        const uint32_t sure =
            room - 2.0 >= static_cast<double>(left) ? left : static_cast<uint32_t>(room - 2.0);
        for (const uint32_t end = i + sure; i < end; ++i)
        {
            const auto k = static_cast<uint32_t>(p);
            const float t = static_cast<float>(p - k);
            out[i] = x[k] + (x[k + 1] - x[k]) * t;
            p += step;
        }
    }
    for (; i < frames && p >= lo && p <= hi; ++i)
    {
        const auto k = static_cast<uint32_t>(p);
        const float t = static_cast<float>(p - k);
        out[i] = x[k] + (x[k + 1] - x[k]) * t;
        p += step;
    }
    position = p;
    return i;
}

// Asks for the frames the next block will read (about frames x step on from
// position, as far as the sample goes) to be brought into the cache while
// the other voices run: hundreds of voices, each reading its own stretch,
// are more streams than the processor's own prefetching follows. At most
// kMaxPrefetchLines lines; a hint only, it changes no value.
constexpr uint32_t kMaxPrefetchLines = 32;
constexpr uint32_t kFloatsPerLine = 16;

inline void PrefetchNextBlock(const float* x, uint32_t last, double position, float step,
                              uint32_t frames) noexcept
{
    const double ahead = position + static_cast<double>(frames) * static_cast<double>(step);
    const double lo = position < ahead ? position : ahead;
    const double hi = position < ahead ? ahead : position;
    if (!(lo >= 0.0) || !(hi < static_cast<double>(last)))
        return;
    const auto first = static_cast<uint32_t>(lo);
    const uint32_t end = static_cast<uint32_t>(hi) + 2;
    for (uint32_t i = first, n = 0; i < end && n < kMaxPrefetchLines; i += kFloatsPerLine, ++n)
        __builtin_prefetch(x + i);
}

inline float Unit(float x) noexcept
{
    return ClampFinite(x, 0.0f, 1.0f);
}

inline float DecibelsToGain(float dB) noexcept
{
    return std::pow(10.0f, dB / 20.0f);
}

// The record's plain range: 0..1 for the identity kind, low..high for the
// discrete kind, the mapping's range otherwise. A plain value can be set to
// anything (NaN too) through the plain setter; reads clamp it here.
float ClampToRecord(const ModuleParameter& record, float value) noexcept
{
    switch (record.GetKind())
    {
    case ModuleParameter::kIdentity:
        return Unit(value);
    case ModuleParameter::kDiscrete:
        return ClampFinite(value, record.GetLow(), record.GetHigh());
    default:
    {
        const float a = record.GetMapping().mMin;
        const float b = record.GetMapping().mMax;
        return ClampFinite(value, std::min(a, b), std::max(a, b));
    }
    }
}

float RecordMinimum(const ModuleParameter& record) noexcept
{
    switch (record.GetKind())
    {
    case ModuleParameter::kIdentity:
        return 0.0f;
    case ModuleParameter::kDiscrete:
        return record.GetLow();
    default:
        return std::min(record.GetMapping().mMin, record.GetMapping().mMax);
    }
}

std::vector<std::string> MakeNames(uint32_t slots)
{
    static const char* const kSlotNames[] = {
        "Transpose", "Fine",      "RootNote",      "TrimStart",         "TrimStop",        "LoopStart",
        "LoopStop",  "LoopOn",    "LoopType",      "Reverse",           "RepeatOnce",      "Gain",
        "Pan",       "CrossFade", "TimeStretchOn", "TimeStretchFactor", "TimeStretchBars", "TimeStretchSync",
    };
    std::vector<std::string> names = {"Start", "Freq", "Coarse", "Fine"};
    for (uint32_t slot = 0; slot < slots; ++slot)
        for (const char* base : kSlotNames)
            names.push_back("Slot" + std::to_string(slot + 1) + "_" + base);
    for (const char* tail :
         {"SelectedSlot", "IsStereo", "MainVolume", "KeyTrack", "PhaseRetrigMode", "", "Filter"})
        names.emplace_back(tail);
    return names;
}

// A held voice's fixed levels on two distinct channels: with no aliasing
// the frames run on whole vectors, each frame computed as the aliasing loop
// computes it.
void ScaleHeldChannels(float* __restrict l, float* __restrict r, uint32_t count, float level, float panLeft,
                       float panRight) noexcept
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const float outLeft = l[i] * level * panLeft;
        const float outRight = r[i] * level * panRight;
        // NaN fails the comparison as well.
        l[i] = std::fabs(outLeft) <= kMaxOutput ? outLeft : 0.0f;
        r[i] = std::fabs(outRight) <= kMaxOutput ? outRight : 0.0f;
    }
}

} // namespace

template <uint32_t NumSlots, bool TimeStretch>
void Simpler<NumSlots, TimeStretch>::SetCoefficients(StateVariableFilter& filter, float cutoff,
                                                     float invRate) noexcept
{
    const float g = std::tan(std::numbers::pi_v<float> * cutoff * invRate);
    filter.a1 = 1.0f / (1.0f + g * (g + kDamping));
    filter.a2 = g * filter.a1;
    filter.a3 = g * filter.a2;
}

template <uint32_t NumSlots, bool TimeStretch>
Simpler<NumSlots, TimeStretch>::Simpler(const std::string& name)
    : UnitModule(name, kNumInputs, kNumOutputs, MakeNames(NumSlots)),
      mRandom(RandomGenerator::GetClockSeed()), mGainSmoother(kGainTime), mPanSmoother(kPanTime),
      mVolumeSmoother(kVolumeTime), mFilterSmoother(kFilterTime), mTimeStretchBars(GetTimeStretchBarTable())
{
    using MappingTools::PotardMappingType::Linear;
    static_assert(kParameterCount == kFirstSlotParameter + kSlotParameterCount * NumSlots + 7);

    SetParameterMapping(kFreq, Linear, false, 0.01f, 40000.0f);
    SetParameterPlain(kFreq, kSimplerMiddleC);
    SetParameterDiscrete(kCoarse, 25, -12.0f, 1.0f);
    SetParameterPlain(kCoarse, 0.0f);
    SetParameterMapping(kFine, Linear, false, -1.0f, 1.0f);
    SetParameterPlain(kFine, 0.0f);

    for (uint32_t slot = 0; slot < NumSlots; ++slot)
    {
        const auto at = [slot](uint32_t offset) { return SlotParameterIndex(slot, offset); };
        SetParameterMapping(at(kSlotTranspose), Linear, false, -36.0f, 36.0f);
        SetParameterPlain(at(kSlotTranspose), 0.0f);
        SetParameterMapping(at(kSlotFine), Linear, false, -1.0f, 1.0f);
        SetParameterPlain(at(kSlotFine), 0.0f);
        SetParameterMapping(at(kSlotRootNote), Linear, false, 0.01f, 40000.0f);
        SetParameterPlain(at(kSlotRootNote), kSimplerMiddleC);
        SetParameterPlain(at(kSlotTrimStop), 1.0f);
        SetParameterPlain(at(kSlotLoopStop), 1.0f);
        SetParameterDiscrete(at(kSlotLoopType), 2, 0.0f, 1.0f);
        SetParameterDiscrete(at(kSlotRepeatOnce), 2, 0.0f, 1.0f);
        SetParameterMapping(at(kSlotGain), Linear, false, -20.0f, 20.0f);
        SetParameterPlain(at(kSlotGain), 0.0f);
        SetParameterPlain(at(kSlotPan), 0.5f);
        SetParameterDiscrete(at(kSlotTimeStretchOn), 2, 0.0f, 1.0f);
        SetParameterMapping(at(kSlotTimeStretchFactor), Linear, false, 0.125f, 8.0f);
        SetParameterPlain(at(kSlotTimeStretchFactor), 1.0f);
        SetParameterDiscrete(at(kSlotTimeStretchBars), static_cast<uint32_t>(mTimeStretchBars.size()), 0.0f,
                             1.0f);
        SetParameterPlain(at(kSlotTimeStretchBars), 1.0f);
        SetParameterDiscrete(at(kSlotTimeStretchSync), 2, 0.0f, 1.0f);
    }

    SetParameterDiscrete(kSelectedSlot, NumSlots, 0.0f, 1.0f);
    SetParameterMapping(kMainVolume, Linear, false, -12.0f, 12.0f);
    SetParameterPlain(kMainVolume, 0.0f);
    SetParameterDiscrete(kPhaseRetrigMode, 2, 0.0f, 1.0f);
    SetParameterMapping(kFilter, Linear, false, -1.0f, 1.0f);
    SetParameterPlain(kFilter, 0.0f);

    mLowPass.m2 = 1.0f;
    mHighPass.m0 = 1.0f;
    mHighPass.m1 = -kDamping;
    mHighPass.m2 = -1.0f;
}

template <uint32_t NumSlots, bool TimeStretch> Simpler<NumSlots, TimeStretch>::~Simpler() = default;

template <uint32_t NumSlots, bool TimeStretch>
auto Simpler<NumSlots, TimeStretch>::GetTimeStretchBarTable() noexcept -> const TimeStretchBarTable&
{
    static const TimeStretchBarTable table = {
        1.0f / 32.0f, 1.0f / 16.0f, 1.0f / 8.0f, 1.0f / 4.0f, 1.0f / 2.0f, 1.0f, 2.0f, 4.0f, 8.0f};
    return table;
}

template <uint32_t NumSlots, bool TimeStretch>
float Simpler<NumSlots, TimeStretch>::GetTimeStretchBarLength(uint32_t slot) noexcept
{
    const float plain = GetParamValue(SlotParameterIndex(std::min(slot, NumSlots - 1), kSlotTimeStretchBars));
    // A value outside the record's steps (NaN too) takes the nearest entry.
    const size_t last = mTimeStretchBars.size() - 1;
    const size_t entry = plain > 0.0f ? std::min(static_cast<size_t>(plain + 0.5f), last) : 0;
    return mTimeStretchBars[entry];
}

template <uint32_t NumSlots, bool TimeStretch>
void Simpler<NumSlots, TimeStretch>::SetSlotData(uint32_t slot, const SampleData* data) noexcept
{
    if (slot >= NumSlots)
        return;
    mSlotData[slot] = data;
    if (static_cast<int32_t>(slot) == mSelectedSlot && data != mPlaying)
    {
        mSelectedSlot = -1;
        mPlaying = nullptr;
        mFrames = 0;
        mChannelCount = 0;
    }
}

template <uint32_t NumSlots, bool TimeStretch>
const SampleData* Simpler<NumSlots, TimeStretch>::GetSlotData(uint32_t slot) const noexcept
{
    return slot < NumSlots ? mSlotData[slot] : nullptr;
}

template <uint32_t NumSlots, bool TimeStretch> bool Simpler<NumSlots, TimeStretch>::IsEnded() const noexcept
{
    if (mSelectedSlot < 0 || mPlaying == nullptr)
        return true;
    if (mLoopOn)
        return false;
    for (uint32_t c = 0; c < mChannelCount; ++c)
        if (!mEnded[c])
            return false;
    return true;
}

template <uint32_t NumSlots, bool TimeStretch>
float Simpler<NumSlots, TimeStretch>::CrossFadeCurve(float angle) noexcept
{
    constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;
    float a = angle;
    if (a > kHalfPi)
        a = std::numbers::pi_v<float> - a;
    else if (a < -kHalfPi)
        a = -std::numbers::pi_v<float> - a;
    return a * (0.95492965f - 0.129006132f * a * a);
}

template <uint32_t NumSlots, bool TimeStretch>
uint32_t Simpler<NumSlots, TimeStretch>::PlayableFrames(const SampleData* data) noexcept
{
    if (data == nullptr || (data->mNumChannels != 1 && data->mNumChannels != 2))
        return 0;
    if (!(data->mSampleRate > 0.0f) || !std::isfinite(data->mSampleRate))
        return 0;
    uint64_t frames = std::min<uint64_t>(data->mNumFrames, data->mChannels[0].size());
    if (data->mNumChannels == 2)
        frames = std::min<uint64_t>(frames, data->mChannels[1].size());
    // Interpolation needs two frames; a record claiming more than it holds
    // is played over what it holds.
    if (frames < 2)
        return 0;
    return static_cast<uint32_t>(std::min(frames, kMaxFrames));
}

template <uint32_t NumSlots, bool TimeStretch>
void Simpler<NumSlots, TimeStretch>::SetSampleRateImpl(float rate)
{
    if (!(rate > 0.0f))
        return;
    mSelectedSlot = -1;
    mPlaying = nullptr;
    mEngineRate = rate;
    mInvEngineRate = 1.0f / rate;
    mBlockSize = GetEngineBlockSize(rate);
    mWork.Resize(3u * static_cast<size_t>(mBlockSize));
    mGainSmoother.SetSampleRate(1, rate);
    mPanSmoother.SetSampleRate(1, rate);
    mVolumeSmoother.SetSampleRate(1, rate);
    mFilterSmoother.SetSampleRate(1, rate);
    mMinVolumeGain = DecibelsToGain(RecordMinimum(GetParameterRecord(kMainVolume)));
}

template <uint32_t NumSlots, bool TimeStretch>
void Simpler<NumSlots, TimeStretch>::ResetImpl(bool /*full*/) noexcept
{
    mDirection = {};
    mRepeated = {};
    mLoopStopPending = false;
    mEnded = {};
    mLooped = {};
    mWork.Clear();
    for (StateVariableFilter* filter : {&mLowPass, &mHighPass})
    {
        filter->s1 = {};
        filter->s2 = {};
    }
}

template <uint32_t NumSlots, bool TimeStretch>
bool Simpler<NumSlots, TimeStretch>::Prepare(ProcessBlock& block) noexcept
{
    const auto plain = [this](uint32_t index)
    {
        ModuleParameter& record = GetParameterRecord(index);
        return ClampToRecord(record, record.GetPlainValue());
    };
    const auto modulated = [this, &block](uint32_t index, uint32_t input)
    {
        ModuleParameter& record = GetParameterRecord(index);
        return ClampToRecord(record, record.GetModulatedValue(block, input));
    };

    if (IsFirstBlock())
    {
        const float selected = plain(kSelectedSlot);
        mSelectedSlot = static_cast<int32_t>(selected);
        const SampleData* data = mSelectedSlot >= 0 && mSelectedSlot < static_cast<int32_t>(NumSlots)
                                     ? mSlotData[mSelectedSlot]
                                     : nullptr;
        const uint32_t frames = PlayableFrames(data);
        if (frames == 0)
        {
            // An empty slot, or a record with nothing playable (no frames,
            // one frame, no channel buffers): the voice stays silent.
            mSelectedSlot = -1;
            mChannelCount = 0;
            mPlaying = nullptr;
            mFrames = 0;
        }
        else
        {
            mPlaying = data;
            mFrames = frames;
            mDataRate = data->mSampleRate;
            mChannelCount = static_cast<uint32_t>(data->mNumChannels);
            const bool reverse = plain(Slot(kSlotReverse)) > 0.5f;
            mReverse = {reverse, reverse};
            mLoopOn = plain(Slot(kSlotLoopOn)) > 0.5f;
            mLoopType = plain(Slot(kSlotLoopType)) > 0.5f ? 1 : 0;
            StartNote(block);
            mEndFade = ClampFinite(mEngineRate * kEndFadeSeconds, 0.0f, static_cast<float>(mFrames - 1));
            mRepeatOnce = plain(Slot(kSlotRepeatOnce)) > 0.5f;
        }

        // Snap. With nothing selected the first slot's records stand in.
        const uint32_t slot = mSelectedSlot >= 0 ? static_cast<uint32_t>(mSelectedSlot) : 0u;
        mGainSmoother.Snap(DecibelsToGain(plain(SlotParameterIndex(slot, kSlotGain))));
        mPanSmoother.Snap(plain(SlotParameterIndex(slot, kSlotPan)));
        mVolumeSmoother.Snap(DecibelsToGain(modulated(kMainVolume, kMainVolumeInput)));
        const float filter = modulated(kFilter, kFilterInput);
        mFilterSmoother.Snap(filter);
        UpdateFilters(filter);
    }
    else if (mSelectedSlot >= 0 && IsParameterChanged(Slot(kSlotLoopOn)))
    {
        // The switch is read as a switch: a change that leaves it on the same
        // side (0.7 to 0.9) starts or stops nothing.
        const bool loopOn = plain(Slot(kSlotLoopOn)) > 0.5f;
        if (!mLoopOn)
        {
            if (loopOn)
                mLoopOn = mReverse[0] ? mPosition[0] >= mLoopStart : mPosition[0] <= mLoopEnd;
        }
        else if (!loopOn)
        {
            if (mLoopType == 1)
                mLoopStopPending = true;
            else
                mLoopOn = false;
        }
        else
        {
            mLoopStopPending = false;
        }
    }

    if (IsParameterChanged(kKeyTrack))
        mKeyTrack = plain(kKeyTrack) > 0.5f;
    if (mSelectedSlot >= 0)
    {
        if (IsParameterChanged(Slot(kSlotRepeatOnce)))
            mRepeatOnce = plain(Slot(kSlotRepeatOnce)) > 0.5f;
        if (IsParameterChanged(Slot(kSlotGain)))
            mGainSmoother.SetTarget(DecibelsToGain(plain(Slot(kSlotGain))));
        if (IsParameterChanged(Slot(kSlotPan)))
            mPanSmoother.SetTarget(plain(Slot(kSlotPan)));
    }
    return true;
}

template <uint32_t NumSlots, bool TimeStretch>
void Simpler<NumSlots, TimeStretch>::StartNote(const ProcessBlock& block) noexcept
{
    const uint32_t frames = mFrames; // at least 2
    mTrimStart =
        static_cast<uint32_t>(Unit(GetParameter(Slot(kSlotTrimStart))) * static_cast<double>(frames - 2));
    mTrimEnd =
        static_cast<uint32_t>(Unit(GetParameter(Slot(kSlotTrimStop))) * static_cast<double>(frames - 2));

    // One millisecond of the sample, at least one frame and short enough that
    // a region of that length fits the sample: the moves below then never
    // run below frame 0.
    const auto millisecond = static_cast<uint32_t>(ClampFinite(mDataRate * kMinLengthSeconds, 0.0, 4.0e9));
    mMinLength = std::clamp<uint32_t>(millisecond, 1u, frames - 1);

    if (mTrimStart + mMinLength > mTrimEnd)
    {
        if (mTrimStart + mMinLength <= frames)
        {
            mTrimEnd = mTrimStart + mMinLength;
        }
        else
        {
            mTrimEnd = frames;
            mTrimStart = frames - mMinLength;
        }
    }
    mStartBound = mReverse[0] ? mTrimEnd : mTrimStart;
    mEndBound = mReverse[0] ? mTrimStart : mTrimEnd;

    ComputeLoop();

    double offset = 0.0;
    ModuleParameter& retrigger = GetParameterRecord(kPhaseRetrigMode);
    if (static_cast<int32_t>(ClampToRecord(retrigger, retrigger.GetPlainValue())) == 1)
        offset = static_cast<double>(mRandom.Next()) / 4294967296.0;
    ModuleParameter& start = GetParameterRecord(kStart);
    const double s = ClampFinite(
        static_cast<double>(Unit(start.GetModulatedValue(block, kStartInput))) + offset, 0.0, 1.0);
    const double position =
        mStartBound + (static_cast<double>(mEndBound) - static_cast<double>(mStartBound)) * s;
    mPosition = {position, position};

    if (mLoopOn && (mReverse[0] ? position < mLoopStart : position > mLoopEnd))
        mLoopOn = false;

    ComputeCrossFade();
}

template <uint32_t NumSlots, bool TimeStretch> void Simpler<NumSlots, TimeStretch>::ComputeLoop() noexcept
{
    const double span = static_cast<double>(mFrames - 1);
    uint32_t loopStart =
        std::max(mTrimStart, static_cast<uint32_t>(Unit(GetParameter(Slot(kSlotLoopStart))) * span));
    const auto stop = static_cast<uint32_t>(Unit(GetParameter(Slot(kSlotLoopStop))) * span);
    // mTrimEnd >= mTrimStart + mMinLength >= mMinLength, so neither branch
    // gives a loop end below one minimum length.
    uint32_t loopEnd = stop < mMinLength ? mMinLength : std::min(mTrimEnd, stop);
    if (loopStart + mMinLength > loopEnd)
        loopStart = loopEnd - mMinLength;
    // A loop that the minimum-length move pushed in front of the region
    // would let the crossfade read before the region (and its distance to
    // the region start underflow): it is moved back inside.
    if (loopStart < mTrimStart)
    {
        loopStart = mTrimStart;
        loopEnd = std::max(loopEnd, mTrimStart + mMinLength);
    }
    mLoopStart = loopStart;
    mLoopEnd = loopEnd;
}

template <uint32_t NumSlots, bool TimeStretch>
void Simpler<NumSlots, TimeStretch>::ComputeCrossFade() noexcept
{
    const double length = static_cast<double>(mLoopEnd) - mLoopStart;
    const double before = std::max(0.0, static_cast<double>(mLoopStart) - mTrimStart);
    const double after = std::max(0.0, static_cast<double>(mTrimEnd) - mLoopEnd);
    const double limit =
        mLoopType == 1 ? std::min({before, after, length}) : std::min(length, mReverse[0] ? after : before);
    const double amount = Unit(GetParameterRecord(Slot(kSlotCrossFade)).GetPlainValue()) * length;
    mCrossFade = static_cast<float>(ClampFinite(amount, 0.0, limit));
}

template <uint32_t NumSlots, bool TimeStretch>
void Simpler<NumSlots, TimeStretch>::ComputeIncrements(const ProcessBlock& block) noexcept
{
    const auto plain = [this](uint32_t index)
    {
        ModuleParameter& record = GetParameterRecord(index);
        return ClampToRecord(record, record.GetPlainValue());
    };
    const auto modulated = [this, &block](uint32_t index, uint32_t input)
    {
        ModuleParameter& record = GetParameterRecord(index);
        return ClampToRecord(record, record.GetModulatedValue(block, input));
    };
    const double semitones = static_cast<double>(modulated(kCoarse, kCoarseInput)) +
                             modulated(kFine, kFineInput) + plain(Slot(kSlotFine)) +
                             plain(Slot(kSlotTranspose));
    const double ratio = std::exp2(semitones / 12.0);
    const double frequency = mKeyTrack ? plain(kFreq) : kSimplerMiddleC;
    const double root = plain(Slot(kSlotRootNote)); // at least 0.01 Hz
    const double increment = ratio * frequency / root * (static_cast<double>(mDataRate) / mEngineRate);
    const float inc = ClampFinite(static_cast<float>(increment), kMinIncrement, kMaxIncrement);
    for (uint32_t c = 0; c < 2; ++c)
        mIncrement[c] = mReverse[c] ? -inc : inc;
}

template <uint32_t NumSlots, bool TimeStretch>
void Simpler<NumSlots, TimeStretch>::UpdateFilters(float value) noexcept
{
    const float f = ClampFinite(value, -1.0f, 1.0f);
    const float m = std::exp2(kFilterOctaves * f);
    const float highest = kMaxCutoffRatio * mEngineRate;
    SetCoefficients(mLowPass, std::min({kLowPassTop * m, kLowPassTop, highest}), mInvEngineRate);
    SetCoefficients(mHighPass, std::min(std::max(kHighPassBottom * m, kHighPassBottom), highest),
                    mInvEngineRate);
}

template <uint32_t NumSlots, bool TimeStretch>
float Simpler<NumSlots, TimeStretch>::Read(uint32_t channel, double position) const noexcept
{
    return ReadFrames(mPlaying->mChannels[channel].data(), mFrames - 1, position);
}

template <uint32_t NumSlots, bool TimeStretch>
bool Simpler<NumSlots, TimeStretch>::IsMovingForward(uint32_t channel) const noexcept
{
    return mReverse[channel] == (mDirection[channel] == 1);
}

template <uint32_t NumSlots, bool TimeStretch>
void Simpler<NumSlots, TimeStretch>::SetMotion(uint32_t channel, bool forward) noexcept
{
    mDirection[channel] = forward == mReverse[channel] ? 1 : 0;
}

template <uint32_t NumSlots, bool TimeStretch>
void Simpler<NumSlots, TimeStretch>::RenderOneShot(float* left, float* right, uint32_t frames) noexcept
{
    for (uint32_t c = 0; c < mChannelCount; ++c)
    {
        float* out = c == 0 ? left : right;
        double position = mPosition[c];
        for (uint32_t i = 0; i < frames; ++i)
        {
            float value = 0.0f;
            if (!mEnded[c])
            {
                value = Read(c, position);
                const double distance = mReverse[c] ? position - mTrimStart : mTrimEnd - position;
                if (mEndFade != 0.0f && distance >= 0.0 && distance <= mEndFade)
                    value *= static_cast<float>(distance / mEndFade);
                // An ended channel stays where it ended.
                position += mIncrement[c];
                mEnded[c] = mReverse[c] ? position <= mTrimStart : position >= mTrimEnd;
                if (mEnded[c] && mRepeatOnce && !mRepeated[c])
                {
                    if (mLoopType == 0)
                    {
                        position = mReverse[c] ? mTrimEnd : mTrimStart;
                    }
                    else
                    {
                        position = mReverse[c] ? mTrimStart : mTrimEnd;
                        mReverse[c] = !mReverse[c];
                        mIncrement[c] = -mIncrement[c];
                    }
                    mEnded[c] = false;
                    mRepeated[c] = true;
                }
                else if (mEnded[c])
                {
                    // The last step may overshoot by up to 256 frames; the
                    // channel rests on the boundary it reached.
                    position = mReverse[c] ? std::max<double>(position, mTrimStart)
                                           : std::min<double>(position, mTrimEnd);
                }
            }
            out[i] = value;
        }
        mPosition[c] = position;
    }
}

template <uint32_t NumSlots, bool TimeStretch>
void Simpler<NumSlots, TimeStretch>::RenderLooped(float* left, float* right, uint32_t frames) noexcept
{
    constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;
    const double loopStart = mLoopStart;
    const double loopEnd = mLoopEnd;
    const double length = loopEnd - loopStart; // at least one frame
    const float crossFade = mCrossFade;
    const bool pingPong = mLoopType == 1;

    for (uint32_t c = 0; c < mChannelCount; ++c)
    {
        float* out = c == 0 ? left : right;
        double position = mPosition[c];
        // The sample, the speed and the motion in locals: out could alias
        // the float members on every store. The motion changes only at a
        // ping-pong seam below, which takes it again.
        const float* x = mPlaying->mChannels[c].data();
        const uint32_t last = mFrames - 1;
        const float increment = mIncrement[c];
        bool forward = IsMovingForward(c);
        float step = mDirection[c] == 1 ? -increment : increment;
        for (uint32_t i = 0; i < frames; ++i)
        {
            // Most frames lie well inside the loop, away from its seam and
            // its cross-fade: they take the plain read alone, with the same
            // operations as below. A frame of margin keeps the rounding of
            // the bounds on the safe side.
            if (forward)
            {
                const double hi = loopEnd - std::max(0.0, static_cast<double>(crossFade)) - step - 1.0;
                if (position > 0.0 && hi < last)
                    i = ReadInside(x, out, i, frames, position, step, position, hi);
            }
            else
            {
                const double lo = loopStart + std::max(0.0, static_cast<double>(crossFade)) - step + 1.0;
                if (position < last && lo > 0.0)
                    i = ReadInside(x, out, i, frames, position, step, lo, position);
            }
            if (i == frames)
                break;
            const double distance = forward ? loopEnd - position : position - loopStart;
            float value = ReadFrames(x, last, position);
            if (distance > 0.0 && crossFade != 0.0f && distance < crossFade)
            {
                const double mirrored = pingPong ? (forward ? loopEnd + distance : loopStart - distance)
                                                 : (forward ? loopStart - distance : loopEnd + distance);
                const float other = ReadFrames(x, last, mirrored);
                const float fraction = static_cast<float>(distance) / crossFade;
                value = value * CrossFadeCurve(fraction * kHalfPi) +
                        other * CrossFadeCurve((1.0f - fraction) * kHalfPi);
            }

            position += step;

            // The folds bring the position back inside the loop however far
            // one step overshot it (a step can be 256 frames, a loop one
            // frame long): a single subtraction could leave it past the loop
            // and, in the next frames, past the sample.
            if (forward && position >= loopEnd)
            {
                if (!pingPong)
                {
                    position = loopStart + std::fmod(position - loopStart, length);
                }
                else
                {
                    const double r = std::fmod(position - loopEnd, 2.0 * length);
                    if (r <= length)
                    {
                        position = loopEnd - r;
                        SetMotion(c, false);
                        forward = false;
                        step = mDirection[c] == 1 ? -increment : increment;
                    }
                    else
                    {
                        position = loopStart + (r - length);
                    }
                }
                mLooped[c] = true;
            }
            else if (!forward && position <= loopStart)
            {
                if (!pingPong)
                {
                    position = loopEnd - std::fmod(loopStart - position, length);
                }
                else
                {
                    const double r = std::fmod(loopStart - position, 2.0 * length);
                    if (r <= length)
                    {
                        position = loopStart + r;
                        SetMotion(c, true);
                        forward = true;
                        step = mDirection[c] == 1 ? -increment : increment;
                    }
                    else
                    {
                        position = loopEnd - (r - length);
                    }
                }
                mLooped[c] = true;
            }
            out[i] = value;
        }
        mPosition[c] = position;
        PrefetchNextBlock(x, last, position, step, frames);
    }
}

template <uint32_t NumSlots, bool TimeStretch> void Simpler<NumSlots, TimeStretch>::RefreshLoop() noexcept
{
    for (uint32_t c = 0; c < mChannelCount; ++c)
        if (!mLooped[c])
            return;
    ComputeLoop();
    ComputeCrossFade();
    mLooped = {};
    if (mLoopType == 1 && mLoopStopPending)
    {
        mLoopOn = false;
        mLoopStopPending = false;
    }
}

template <uint32_t NumSlots, bool TimeStretch>
PlayerFilterLanes::Job Simpler<NumSlots, TimeStretch>::FilterJob(float* data, uint32_t channel) noexcept
{
    const auto stage = [channel](StateVariableFilter& f)
    { return PlayerFilterLanes::Stage{f.a1, f.a2, f.a3, f.m0, f.m1, f.m2, &f.s1[channel], &f.s2[channel]}; };
    return {stage(mLowPass), stage(mHighPass), data};
}

template <uint32_t NumSlots, bool TimeStretch>
bool Simpler<NumSlots, TimeStretch>::ProcessImpl(ProcessBlock& block) noexcept
{
    if (mSelectedSlot < 0 || mPlaying == nullptr || mBlockSize == 0)
        return true;
    if (block.mOutputs == nullptr || block.mNumOutputs < 2 || block.mOutputs[0] == nullptr ||
        block.mOutputs[1] == nullptr)
        return true;
    float* left = block.mOutputs[0];
    float* right = block.mOutputs[1];
    const uint32_t frames = block.mNumFrames;

    // Volume and filter targets, once per block.
    ModuleParameter& volumeRecord = GetParameterRecord(kMainVolume);
    mVolumeSmoother.SetTarget(
        DecibelsToGain(ClampToRecord(volumeRecord, volumeRecord.GetModulatedValue(block, kMainVolumeInput))));
    ModuleParameter& filterRecord = GetParameterRecord(kFilter);
    const float filter = ClampToRecord(filterRecord, filterRecord.GetModulatedValue(block, kFilterInput));
    mFilterSmoother.SetTarget(filter);
    if (!mFilterSmoother.IsSettled())
        UpdateFilters(mFilterSmoother.Next());

    ComputeIncrements(block);
    // Both renders write every frame of the sample's channels; only a
    // channel the sample lacks starts silent.
    for (uint32_t c = mChannelCount; c < 2; ++c)
        std::fill_n(c == 0 ? left : right, frames, 0.0f);
    if (mLoopOn)
    {
        RenderLooped(left, right, frames);
        RefreshLoop();
    }
    else
    {
        RenderOneShot(left, right, frames);
    }

    if (mBatch != nullptr)
    {
        mBatch->Defer(*this, frames, left, right);
        return true;
    }
    for (uint32_t c = 0; c < mChannelCount; ++c)
        PlayerFilterLanes::FilterScalar(FilterJob(c == 0 ? left : right, c), frames);
    FinishBlock(left, right, frames);
    return true;
}

template <uint32_t NumSlots, bool TimeStretch>
void Simpler<NumSlots, TimeStretch>::FinishBlock(float* left, float* right, uint32_t frames) noexcept
{
    const float pan =
        ClampToRecord(GetParameterRecord(Slot(kSlotPan)), GetParameterRecord(Slot(kSlotPan)).GetPlainValue());
    SetParameter(kIsStereo, mChannelCount == 2 || pan != 0.5f ? 1.0f : 0.0f);
    if (mChannelCount == 1)
        std::copy(left, left + frames, right);

    // Gain, pan and volume per frame, in chunks of the work buffers' size
    // (the engine never passes more, but a larger block is still served).
    float* const gainBuffer = mWork.Data();
    float* const panBuffer = gainBuffer + mBlockSize;
    float* const volumeBuffer = panBuffer + mBlockSize;
    for (uint32_t start = 0; start < frames; start += mBlockSize)
    {
        const uint32_t count = std::min(mBlockSize, frames - start);
        if (mGainSmoother.IsSettled() && mPanSmoother.IsSettled() && mVolumeSmoother.IsSettled())
        {
            // A held voice: the three values are the same in every frame, so
            // the frames take them from registers instead of three buffers.
            ApplyHeldLevels(left + start, right + start, count);
            continue;
        }
        mGainSmoother.FillBlock(gainBuffer, count);
        mPanSmoother.FillBlock(panBuffer, count);
        const float volumeAtStart = mVolumeSmoother.GetCurrent();
        mVolumeSmoother.FillBlock(volumeBuffer, count);
        // At the minimum of "MainVolume" the voice is silent, not quiet.
        if (mVolumeSmoother.IsSettled() && volumeAtStart == mMinVolumeGain)
            std::fill(volumeBuffer, volumeBuffer + count, 0.0f);

        float* l = left + start;
        float* r = right + start;
        for (uint32_t i = 0; i < count; ++i)
        {
            const float level = gainBuffer[i] * volumeBuffer[i];
            const float p = panBuffer[i];
            const float outLeft = l[i] * level * (2.0f * (1.0f - p));
            const float outRight = r[i] * level * (2.0f * p);
            // NaN fails the comparison as well.
            l[i] = std::fabs(outLeft) <= kMaxOutput ? outLeft : 0.0f;
            r[i] = std::fabs(outRight) <= kMaxOutput ? outRight : 0.0f;
        }
    }
}

template <uint32_t NumSlots, bool TimeStretch>
void Simpler<NumSlots, TimeStretch>::ApplyHeldLevels(float* l, float* r, uint32_t count) noexcept
{
    const float gain = mGainSmoother.GetTarget();
    const float p = mPanSmoother.GetTarget();
    const float volumeTarget = mVolumeSmoother.GetTarget();
    // At the minimum of "MainVolume" the voice is silent, not quiet.
    const float volume = volumeTarget == mMinVolumeGain ? 0.0f : volumeTarget;
    const float level = gain * volume;
    const float panLeft = 2.0f * (1.0f - p);
    const float panRight = 2.0f * p;
    if (l != r)
    {
        ScaleHeldChannels(l, r, count, level, panLeft, panRight);
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        const float outLeft = l[i] * level * panLeft;
        const float outRight = r[i] * level * panRight;
        // NaN fails the comparison as well.
        l[i] = std::fabs(outLeft) <= kMaxOutput ? outLeft : 0.0f;
        r[i] = std::fabs(outRight) <= kMaxOutput ? outRight : 0.0f;
    }
}

template <uint32_t NumSlots, bool TimeStretch>
void Simpler<NumSlots, TimeStretch>::KeepDeferred(BatchWaiting& waiting, uint32_t slot, Simpler&,
                                                  float* const& left, float* const& right) noexcept
{
    waiting.mLeft[slot] = left;
    waiting.mRight[slot] = right;
}

template <uint32_t NumSlots, bool TimeStretch>
void Simpler<NumSlots, TimeStretch>::RunDeferred(BatchWaiting& waiting, Simpler* const* players,
                                                 const uint32_t* frames, uint32_t count) noexcept
{
    uint32_t first = 0;
    while (first < count)
    {
        const uint32_t blockFrames = frames[first];
        uint32_t jobs = 0;
        uint32_t end = first;
        for (; end < count && frames[end] == blockFrames; ++end)
        {
            Simpler& player = *players[end];
            for (uint32_t c = 0; c < player.mChannelCount; ++c)
                waiting.mJobs[jobs++] =
                    player.FilterJob(c == 0 ? waiting.mLeft[end] : waiting.mRight[end], c);
        }
        PlayerFilterLanes::Filter(waiting.mJobs, jobs, blockFrames);
        for (uint32_t i = first; i < end; ++i)
            players[i]->FinishBlock(waiting.mLeft[i], waiting.mRight[i], frames[i]);
        first = end;
    }
}

template class Simpler<1u, false>;

} // namespace Velkaro::dsp
