#include "dsplib/oscillators/SampleGranularOsc.h"

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "dsplib/framework/EngineBlockSize.h"
#include "dsplib/framework/FastMath.h"
#include "dsplib/framework/RandomGenerator.h"
#include "dsplib/generators/PlainIndex.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace Velkaro::dsp
{

namespace
{

constexpr float kTwoToMinus32 = 2.3283064e-10f;
constexpr float kSampleGranularOscMiddleC = 261.62558f;
constexpr float kTwelfth = 0.083333336f;
constexpr float kSampleGranularOscMinFrequency = 0.01f;
constexpr float kSampleGranularOscMaxFrequency = 40000.0f;
constexpr float kMinRate = 1.0f / 256.0f;
constexpr float kMaxRate = 256.0f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kOutputDamping = 1.4142071f;
constexpr float kHelperMarker = 1.2345600128173828f;
constexpr float kExpScale = 14.42695f; // 10 / ln 2
constexpr float kInverse44100 = 2.2675737e-5f;
constexpr float kFmScale = 4000.0f;
// Highest sample rate of a slot's record that is accepted: the minimum
// length (1 ms of it) must stay a small frame count.
constexpr float kMaxSlotRate = 1.0e7f;
// Pitch offsets in semitones beyond this are clamped; the playback rate is
// held to 8 octaves either way anyway.
constexpr float kMaxPitchOffset = 128.0f;
constexpr uint32_t kParkMillerModulus = 2147483647u;

// The slot families in own-index order of their bases.
struct SlotFamily
{
    uint32_t mBase;
    const char* mName;
};
constexpr SlotFamily kSlotFamilies[] = {
    {SampleGranularOsc::kSlotTranspose, "Transpose"}, {SampleGranularOsc::kSlotFine, "Fine"},
    {SampleGranularOsc::kSlotRootNote, "RootNote"},   {SampleGranularOsc::kSlotTrimStart, "TrimStart"},
    {SampleGranularOsc::kSlotTrimStop, "TrimStop"},   {SampleGranularOsc::kSlotLoopStart, "LoopStart"},
    {SampleGranularOsc::kSlotLoopStop, "LoopStop"},   {SampleGranularOsc::kSlotLoopOn, "LoopOn"},
    {SampleGranularOsc::kSlotLoopType, "LoopType"},   {SampleGranularOsc::kSlotReverse, "Reverse"},
    {SampleGranularOsc::kSlotGain, "Gain"},           {SampleGranularOsc::kSlotPan, "Pan"},
    {SampleGranularOsc::kSlotCrossFade, "CrossFade"},
};

std::vector<std::string> OwnParameterNames()
{
    using P = SampleGranularOsc;
    std::vector<std::string> names(P::kOwnParameterCount);
    const std::pair<uint32_t, const char*> named[] = {
        {P::kStart, "Start"},
        {P::kStop, "Stop"},
        {P::kFreq, "Freq"},
        {P::kCoarse, "Coarse"},
        {P::kQuantize, "Quantize"},
        {P::kScale, "Scale"},
        {P::kFine, "Fine"},
        {P::kFilter, "Filter"},
        {P::kSampleMode, "SampleMode"},
        {P::kSinglePick, "SinglePick"},
        {P::kKeyMap, "KeyMap"},
        {P::kKVKeyMap, "KVKeyMap"},
        {P::kKVVeloMap, "KVVeloMap"},
        {P::kSamplePick, "SamplePick"},
        {P::kRoundRobinCounter, "RoundRobinCounter"},
        {P::kGranularOn, "GranularOn"},
        {P::kDensityType, "DensityType"},
        {P::kRandomDensity, "RandomDensity"},
        {P::kRandomDensityArrow, "RandomDensityArrow"},
        {P::kRandomStart, "RandomStart"},
        {P::kRandomStartArrow, "RandomStartArrow"},
        {P::kRandomPitch, "RandomPitch"},
        {P::kRandomPitchArrow, "RandomPitchArrow"},
        {P::kRandomDirection, "RandomDirection"},
        {P::kSizeMode, "SizeMode"},
        {P::kGrainSizeAbsolute, "GrainSizeAbsolute"},
        {P::kGrainSizeSynced, "GrainSizeSynced"},
        {P::kGrainSizeRatio, "GrainSizeRatio"},
        {P::kRandomSize, "RandomSize"},
        {P::kRandomSizeArrow, "RandomSizeArrow"},
        {P::kRandomPan, "RandomPan"},
        {P::kPanMode, "PanMode"},
        {P::kRandomVolume, "RandomVolume"},
        {P::kEnvelope, "Envelope"},
        {P::kEnvelopeParam, "EnvelopeParam"},
        {P::kMasterTuneFactor, "MasterTuneFactor"},
        {P::kMidiNote, "MidiNote"},
        {P::kVelocity, "Velocity"},
        {P::kMaxGrains, "MaxGrains"},
        {P::kIsStereo, "IsStereo"},
        {P::kMainVolume, "MainVolume"},
        {P::kModOscVolume, "ModOscVolume"},
        {P::kModOscWf, "ModOscWf"},
        {P::kModOscTuningMode, "ModOscTuningMode"},
        {P::kModOscCoarse, "ModOscCoarse"},
        {P::kModOscFreq, "ModOscFreq"},
        {P::kModOscFine, "ModOscFine"},
        {P::kFXOn, "FXOn"},
        {P::kFXType, "FXType"},
        {P::kRingModAmount, "RingModAmount"},
        {P::kResonatorDryWet, "ResonatorDryWet"},
        {P::kResonatorFcCoarse, "ResonatorFcCoarse"},
        {P::kResonatorQ, "ResonatorQ"},
        {P::kResonatorInharmonicity, "ResonatorInharmonicity"},
        {P::kBitCrushDecimate, "BitCrushDecimate"},
        {P::kBitCrushBitDepth, "BitCrushBitDepth"},
        {P::kBitCrushPitchFollow, "BitCrushPitchFollow"},
        {P::kFMAmount, "FMAmount"},
        {P::kWidth, "Width"},
        {P::kKeyTrack, "KeyTrack"},
    };
    for (const auto& [own, name] : named)
        names[own] = name;
    for (const SlotFamily& family : kSlotFamilies)
        for (uint32_t slot = 0; slot < P::kSlotCount; ++slot)
            names[family.mBase + slot] = "Slot" + std::to_string(slot + 1) + "_" + family.mName;
    return names;
}

// NaN goes to the low end.
inline float SafeClamp(float x, float lo, float hi) noexcept
{
    if (!(x >= lo))
        return lo;
    return x > hi ? hi : x;
}

inline double SafeClamp(double x, double lo, double hi) noexcept
{
    if (!(x >= lo))
        return lo;
    return x > hi ? hi : x;
}

inline float Clamp01(float x) noexcept
{
    return SafeClamp(x, 0.0f, 1.0f);
}

// Linear interpolation with the position held inside 0..maxPosition, so the
// second frame read is at most maxPosition + 1, the last frame of the data.
inline float ReadLinear(const float* data, double position, double maxPosition) noexcept
{
    const double p = SafeClamp(position, 0.0, maxPosition);
    const auto i = static_cast<uint32_t>(p);
    const auto fraction = static_cast<float>(p - static_cast<double>(i));
    const float x0 = data[i];
    return x0 + (data[i + 1] - x0) * fraction;
}

// Parabolic sine for the loop crossfade, x folded into -pi/2..pi/2.
inline float CrossFadeSine(float x) noexcept
{
    if (x > kHalfPi)
        x = kPi - x;
    else if (x < -kHalfPi)
        x = -kPi - x;
    return (0.95492965f - 0.12900613f * x * x) * x;
}

// Sine of a phase given as a fraction of a cycle.
inline float FastSine(float fraction) noexcept
{
    float angle = kTwoPi * (fraction - std::trunc(fraction));
    if (angle > kPi)
        angle -= kTwoPi;
    else if (angle < -kPi)
        angle += kTwoPi;
    const float s = (1.2732395f - 0.40528473f * std::fabs(angle)) * angle;
    return (std::fabs(s) * s - s) * 0.225f + s;
}

inline float Arrow(int32_t mode, float x) noexcept
{
    switch (mode)
    {
    case 0:
        return -x;
    case 1:
        return x;
    default:
        return 2.0f * x - 1.0f;
    }
}

inline float DbToGain(float db) noexcept
{
    return std::pow(10.0f, 0.05f * db);
}

// s(x) of the resonator inharmonicity: 0..3 for x in -1..1.
inline float StretchExponent(float x) noexcept
{
    return x <= 0.0f ? x + 1.0f : 2.0f * x + 1.0f;
}

// Lengthens [start, stop] to minLength when it is shorter, by moving stop
// up, or, where that would pass limit, by ending at limit and starting
// minLength before it.
inline void KeepMinimumLength(uint32_t& start, uint32_t& stop, uint32_t limit, uint32_t minLength) noexcept
{
    if (stop >= start + minLength)
        return;
    if (limit < start + minLength)
    {
        stop = limit;
        start = limit - minLength;
    }
    else
        stop = start + minLength;
}

inline float* InputOrNull(const ProcessBlock& block, uint32_t input) noexcept
{
    return input < block.mNumInputs && block.mInputs != nullptr ? block.mInputs[input] : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction and set-up

SampleGranularOsc::SampleGranularOsc()
    : ModuleContainer("SampleGranularOsc", kInputCount, kOutputCount, OwnParameterNames(),
                      std::forward_as_tuple(kMaxVoices), std::tuple<>{}),
      mModOscs{ModOsc("ModOsc"), ModOsc("ModOsc"), ModOsc("ModOsc"), ModOsc("ModOsc"),
               ModOsc("ModOsc"), ModOsc("ModOsc"), ModOsc("ModOsc"), ModOsc("ModOsc")},
      mFilterSmoother(0.004), mSlotGainSmoother(0.1), mSlotPanSmoother(0.1), mMainVolumeSmoother(0.01),
      mOscVolumeSmoother(0.01), mRingModSmoother(0.1), mDryWetSmoother(0.2), mStretchSmoother(0.1)
{
    mKeyMapBases.fill(-1);
    mKeyMapBounds.fill(-1);
    mKeyVelocityBases.fill(-1);
    mLowerRowBounds.fill(-1);
    mUpperRowBounds.fill(-1);
    mPitchRatios.fill(1.0f);
    mRandom = RandomGenerator::GetClockSeed();

    ConfigureParameters();
    SetParameterPlain(Flat(kMasterTuneFactor), 1.0f);

    for (ModOsc& osc : mModOscs)
    {
        osc.SetParameterDiscrete(ModOsc::kSemitone, 73, -36.0f, 1.0f);
        osc.SetParameterMapping(ModOsc::kFinetune, MappingTools::PotardMappingType::Linear, false, -1.0f,
                                1.0f, 1.0f, 0.5f);
    }

    GranularPhaseHelper& helper = GetMember<1>();
    helper.UseGrainRates();
    helper.SetParameterPlain(IGenerator::kMode, static_cast<float>(IGenerator::kRetriggeredLoop));
    helper.SetRateModulation(IGenerator::kRateModulationPerBlock, 0);

    GetMember<0>().SetParameter(Unison::kOn, 0.0f);

    for (VoicePool& pool : mPools)
    {
        pool.mSlots.Resize(granular::kVoicePoolSlots);
        pool.mPrevious.assign(granular::kVoicePoolSlots, GrainSlotPool::kNone);
        pool.mNext.assign(granular::kVoicePoolSlots, GrainSlotPool::kNone);
        pool.mGrains.assign(granular::kVoicePoolSlots, Grain{});
        pool.mPending.assign(granular::kVoicePoolSlots, 0);
    }
    mTrackedPool.Resize(granular::kSharedPoolSlots);
    mTrackedGrains.assign(granular::kSharedPoolSlots, GrainSlotPool::kNone);
}

SampleGranularOsc::~SampleGranularOsc() = default;

void SampleGranularOsc::ConfigureParameters()
{
    using namespace MappingTools::PotardMappingType;
    struct Mapped
    {
        uint32_t mOwn;
        uint32_t mKind;
        float mMin;
        float mMax;
        float mShape;
    };
    const Mapped mapped[] = {
        {kFreq, Linear, kSampleGranularOscMinFrequency, kSampleGranularOscMaxFrequency, 1.0f},
        {kFine, Linear, -1.0f, 1.0f, 1.0f},
        {kFilter, Linear, -1.0f, 1.0f, 1.0f},
        {kRandomDensity, Polynomial, 0.0f, 1.0f, 1.5f},
        {kRandomStart, Polynomial, 0.0f, 1.0f, 2.0f},
        {kRandomPitch, Polynomial, 0.0f, 1.0f, 2.6f},
        {kGrainSizeAbsolute, Exponential, 1.0f, 1000.0f, 4.4145f},
        {kRandomSize, Exponential, 0.0f, 1.0f, 1.5f},
        {kMasterTuneFactor, Linear, 0.0f, 2.0f, 1.0f},
        {kModOscFreq, Exponential, 20.0f, 20000.0f, 4.85547f},
        {kModOscFine, Linear, -1.0f, 1.0f, 1.0f},
        {kResonatorFcCoarse, Linear, -36.0f, 36.0f, 1.0f},
        {kResonatorQ, Exponential, 1.0f, 1000.0f, 5.0f},
        {kResonatorInharmonicity, Linear, -1.0f, 1.0f, 1.0f},
        {kBitCrushDecimate, Exponential, 1.0f, 80.0f, 3.0f},
        {kBitCrushBitDepth, Reverse, 1.5f, 16.0f, 1.0f},
        {kFMAmount, Exponential, 0.0f, 1.0f, 4.0f},
        {kWidth, Polynomial, 0.0f, 1.0f, 3.0f},
    };
    for (const Mapped& m : mapped)
        SetParameterMapping(Flat(m.mOwn), m.mKind, false, m.mMin, m.mMax, m.mShape, 0.5f);

    const std::pair<uint32_t, uint32_t> stepped[] = {
        {kScale, 4096},
        {kSampleMode, 6},
        {kSinglePick, 6},
        {kKeyMap, 5},
        {kKVKeyMap, 8},
        {kKVVeloMap, 128},
        {kRoundRobinCounter, 6},
        {kDensityType, 4},
        {kRandomDensityArrow, 2},
        {kRandomStartArrow, 3},
        {kRandomPitchArrow, 3},
        {kSizeMode, 5},
        {kGrainSizeSynced, 7},
        {kGrainSizeRatio, 7},
        {kRandomSizeArrow, 3},
        {kPanMode, 2},
        {kEnvelope, 8},
        {kMidiNote, 128},
        {kVelocity, 128},
        {kMaxGrains, 10},
        {kModOscWf, 10},
        {kModOscTuningMode, 3},
        {kFXType, 5},
        {kActivity, 2},
    };
    for (const auto& [own, count] : stepped)
        SetParameterDiscrete(Flat(own), count, 0.0f, 1.0f);

    // The slot records are shaped directly.
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
    {
        GetOwnParameterRecord(kSlotTranspose + slot).SetMapping(Linear, false, -36.0f, 36.0f, 1.0f, 0.5f);
        GetOwnParameterRecord(kSlotFine + slot).SetMapping(Linear, false, -1.0f, 1.0f, 1.0f, 0.5f);
        GetOwnParameterRecord(kSlotRootNote + slot)
            .SetMapping(Linear, false, kSampleGranularOscMinFrequency, kSampleGranularOscMaxFrequency, 1.0f,
                        0.5f);
        GetOwnParameterRecord(kSlotLoopType + slot).SetDiscrete(2, 0.0f, 1.0f);
        GetOwnParameterRecord(kSlotGain + slot).SetMapping(Linear, false, -20.0f, 20.0f, 1.0f, 0.5f);
    }
}

void SampleGranularOsc::SetSampleRateImpl(float rate)
{
    mSelectedSlot = -1;
    mSelectedSample = nullptr;
    mSampleRate = rate;
    mInverseSampleRate = 1.0f / rate;
    mBlockSize = GetEngineBlockSize(rate);
    const size_t b = mBlockSize;

    mScratch.assign(kScratchCount * b, 0.0f);
    mVoiceGains.assign(2 * kMaxVoices * b, 0.0f);
    for (uint32_t v = 0; v < kMaxVoices; ++v)
    {
        mOwnLeftGains[v] = mVoiceGains.data() + v * b;
        mOwnRightGains[v] = mVoiceGains.data() + (kMaxVoices + v) * b;
    }
    mHelperInput.assign(b + 4, 0.0f);
    mHelperInput[3] = kHelperMarker;

    for (ModOsc& osc : mModOscs)
        osc.SetSampleRate(rate);

    std::fill_n(mOwnLeftGains[0], b, 1.0f);
    std::fill_n(mOwnRightGains[0], b, 1.0f);

    mFilterSmoother.SetSampleRate(mBlockSize, rate);
    for (SmootherInterpLPF* s : {&mSlotGainSmoother, &mSlotPanSmoother, &mMainVolumeSmoother,
                                 &mOscVolumeSmoother, &mRingModSmoother, &mDryWetSmoother, &mStretchSmoother})
        s->SetSampleRate(1, mBlockSize, rate);

    for (Resonator& r : mResonators)
        r.Resize(mBlockSize);

    mReleaseStep = 249.99998f / rate;
    mAttackLength = 0.0005f * rate;
    mActivityHold = static_cast<int32_t>(0.02f * rate);
    mTrackingInterval = static_cast<int32_t>(0.05f * rate);
    mTrackingCounter = 0;

    mCrusherSettings.mDcA = rate / (rate + 31.415928f);
    mCrusherSettings.mDcB = (31.415928f - rate) / (rate + 31.415928f);

    mMainVolumeFloor = DbToGain(GetOwnParameterRecord(kMainVolume).NormalizedToPlain(0.0f));
    mOscVolumeFloor = DbToGain(GetOwnParameterRecord(kModOscVolume).NormalizedToPlain(0.0f));
}

void SampleGranularOsc::ResetImpl(bool full) noexcept
{
    for (auto& voice : mVoices)
        for (VoiceChannel& channel : voice)
        {
            channel.mDirection = 0;
            channel.mEnded = false;
            channel.mWrapped = false;
        }
    mStopLoopingAtEnd = false;
    mFirstGrain = true;
    mActive = false;
    mActivityCounter = 0;

    mLowPass.ClearState();
    mHighPass.ClearState();
    std::fill(mScratch.begin(), mScratch.end(), 0.0f);

    for (VoicePool& pool : mPools)
    {
        // Same size: the records are rewritten in place, nothing allocated.
        pool.mSlots.Resize(pool.mSlots.GetSlotCount());
        pool.mHead = pool.mTail = GrainSlotPool::kNone;
        pool.mPendingCount = 0;
        for (Grain& grain : pool.mGrains)
            grain.mPending = false;
    }
    mTrackedPool.Resize(mTrackedPool.GetSlotCount());

    mDensityOffset = 0.0f;
    mRoundRobin = 0;

    for (uint32_t m = 0; m < kModOscCount; ++m)
    {
        mModOscs[m].Reset(full);
        if (m > 0)
            mModOscs[m].SetParameter(ModOsc::kPhase, NextUnit());
    }

    mResonatorIndex = 0;
    for (Resonator& r : mResonators)
        r.ClearState();
    mCrusher.Clear();
}

// ---------------------------------------------------------------------------
// Parameter reads

float SampleGranularOsc::RangeClamp(uint32_t own, float value) noexcept
{
    const ModuleParameter& record = GetOwnParameterRecord(own);
    float lo = 0.0f;
    float hi = 1.0f;
    if (record.GetKind() == ModuleParameter::kDiscrete)
    {
        lo = record.GetLow();
        hi = record.GetHigh();
    }
    else if (record.GetKind() != ModuleParameter::kIdentity)
    {
        lo = std::min(record.GetMapping().mMin, record.GetMapping().mMax);
        hi = std::max(record.GetMapping().mMin, record.GetMapping().mMax);
    }
    return SafeClamp(value, lo, hi);
}

float SampleGranularOsc::Plain(uint32_t own) noexcept
{
    return RangeClamp(own, GetOwnParameterRecord(own).GetPlainValue());
}

float SampleGranularOsc::Normalized(uint32_t own) noexcept
{
    return Clamp01(GetOwnParameterRecord(own).GetNormalizedValue());
}

float SampleGranularOsc::Modulated(const ProcessBlock& block, uint32_t own, uint32_t input) noexcept
{
    return RangeClamp(own, GetOwnParameterRecord(own).GetModulatedValue(block, input));
}

int32_t SampleGranularOsc::Index(uint32_t own) noexcept
{
    const ModuleParameter& record = GetOwnParameterRecord(own);
    const int32_t last =
        record.GetKind() == ModuleParameter::kDiscrete ? static_cast<int32_t>(record.GetHigh()) : 1;
    return PlainToIndex(GetOwnParameterRecord(own).GetPlainValue(), last);
}

float SampleGranularOsc::PitchOffset(const ProcessBlock& block, uint32_t own, uint32_t input) noexcept
{
    // "Coarse" is an identity record whose plain value owners may set to any
    // number of semitones; only non-finite and absurd values are cut.
    return SafeClamp(GetOwnParameterRecord(own).GetModulatedValue(block, input), -kMaxPitchOffset,
                     kMaxPitchOffset);
}

// ---------------------------------------------------------------------------
// Sample slots

void SampleGranularOsc::SortedInsert(std::array<uint32_t, kSlotCount>& list, uint32_t& count,
                                     uint32_t slot) noexcept
{
    for (uint32_t i = 0; i < count; ++i)
        if (list[i] == slot)
            return;
    if (count >= kSlotCount)
        return;
    uint32_t i = count++;
    while (i > 0 && list[i - 1] > slot)
    {
        list[i] = list[i - 1];
        --i;
    }
    list[i] = slot;
}

void SampleGranularOsc::Remove(std::array<uint32_t, kSlotCount>& list, uint32_t& count,
                               uint32_t slot) noexcept
{
    uint32_t out = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (list[i] != slot)
            list[out++] = list[i];
    count = out;
}

void SampleGranularOsc::SetSample(const SampleBuffer* sample, uint32_t slot) noexcept
{
    if (slot >= kSlotCount)
        return;
    const bool filled = sample != nullptr && sample->mNumChannels != 0;
    const SampleBuffer* previous = mSlots[slot];
    if (previous == nullptr && !filled)
    {
        // Nothing changes.
    }
    else if (previous == nullptr)
    {
        SortedInsert(mLoaded, mLoadedCount, slot);
        if (slot < 3)
            SortedInsert(mLowerRow, mLowerRowCount, slot);
        else
            SortedInsert(mUpperRow, mUpperRowCount, slot);
        UpdateKeyMap();
        UpdateKeyVelocityMap();
        mSlots[slot] = sample;
    }
    else if (filled)
        mSlots[slot] = sample;
    else
    {
        mSlots[slot] = nullptr;
        Remove(mLoaded, mLoadedCount, slot);
        Remove(slot < 3 ? mLowerRow : mUpperRow, slot < 3 ? mLowerRowCount : mUpperRowCount, slot);
        if (mLoadedCount != 0)
        {
            UpdateKeyMap();
            UpdateKeyVelocityMap();
        }
    }

    // Grains hold pointers into the record they started on; once the slot
    // lets go of it the caller may free it, so they must not read it again.
    if (previous != nullptr && previous != mSlots[slot])
        DropGrainsOfSlot(slot);

    if (static_cast<int32_t>(slot) == mSelectedSlot &&
        GetOwnParameterRecord(kResetOnSampleChange).GetPlainValue() == 1.0f)
        Reset(false);
}

void SampleGranularOsc::DropGrainsOfSlot(uint32_t slot) noexcept
{
    for (uint32_t v = 0; v < kMaxVoices; ++v)
    {
        VoicePool& pool = mPools[v];
        for (uint16_t g = pool.mHead; g != GrainSlotPool::kNone; g = pool.mNext[g])
        {
            Grain& grain = pool.mGrains[g];
            if (grain.mSlot == slot && !grain.mPending)
            {
                grain.mPending = true;
                pool.mPending[pool.mPendingCount++] = g;
            }
        }
        FreePending(v);
    }
}

void SampleGranularOsc::UpdateKeyMap() noexcept
{
    const int32_t b = 12 * Index(kKeyMap);
    for (uint32_t k = 0; k < kSlotCount; ++k)
        mKeyMapBases[k] = b + 12 * static_cast<int32_t>(k + 1);
    if (mLoadedCount == 0)
        return;
    for (uint32_t k = 0; k < mLoaded[0]; ++k)
        mKeyMapBounds[k] = -1;
    for (uint32_t i = 0; i + 1 < mLoadedCount; ++i)
        mKeyMapBounds[mLoaded[i]] = b + 12 * static_cast<int32_t>(mLoaded[i + 1]);
    mKeyMapBounds[mLoaded[mLoadedCount - 1]] = 128;
}

void SampleGranularOsc::UpdateKeyVelocityMap() noexcept
{
    const int32_t c = 12 * Index(kKVKeyMap);
    mKeyVelocityBases[0] = c + 12;
    mKeyVelocityBases[1] = c + 24;
    // Row slots below the row's first loaded slot cover no note, as in the
    // key map: a bound left from an earlier load would pick an empty slot.
    if (mLowerRowCount != 0)
    {
        for (uint32_t k = 0; k < mLowerRow[0]; ++k)
            mLowerRowBounds[k] = -1;
        for (uint32_t i = 0; i + 1 < mLowerRowCount; ++i)
            mLowerRowBounds[mLowerRow[i]] = c + 12 * static_cast<int32_t>(mLowerRow[i + 1]);
        mLowerRowBounds[mLowerRow[mLowerRowCount - 1]] = 128;
    }
    if (mUpperRowCount != 0)
    {
        for (uint32_t k = 3; k < mUpperRow[0]; ++k)
            mUpperRowBounds[k - 3] = -1;
        for (uint32_t i = 0; i + 1 < mUpperRowCount; ++i)
            mUpperRowBounds[mUpperRow[i] - 3] = c + 12 * static_cast<int32_t>(mUpperRow[i + 1] - 3);
        mUpperRowBounds[mUpperRow[mUpperRowCount - 1] - 3] = 128;
    }
}

uint32_t SampleGranularOsc::PlayableFrames(int32_t slot) const noexcept
{
    if (slot < 0 || slot >= static_cast<int32_t>(kSlotCount))
        return 0;
    const SampleBuffer* sample = mSlots[static_cast<uint32_t>(slot)];
    if (sample == nullptr || (sample->mNumChannels != 1 && sample->mNumChannels != 2))
        return 0;
    if (!(sample->mSampleRate > 0.0f && sample->mSampleRate <= kMaxSlotRate))
        return 0;
    size_t frames = std::min<size_t>(sample->mNumFrames, sample->mChannels[0].size());
    if (sample->mNumChannels == 2)
        frames = std::min(frames, sample->mChannels[1].size());
    // Positions are single and double precision floats: keep them exact.
    frames = std::min<size_t>(frames, 1u << 24);
    // Room for the minimum length between two interpolation frames; shorter
    // records have no region that could be read without leaving the data.
    const auto minimum = static_cast<size_t>(0.001f * sample->mSampleRate);
    if (frames < std::max<size_t>(minimum + 2, 3))
        return 0;
    return static_cast<uint32_t>(frames);
}

void SampleGranularOsc::SelectSlot(const ProcessBlock& block) noexcept
{
    int32_t slot = -1;
    float modePlain = GetOwnParameterRecord(kSampleMode).GetPlainValue();
    const int32_t mode = modePlain >= 0.0f && modePlain <= 5.0f ? static_cast<int32_t>(modePlain) : 0;
    const uint32_t loaded = mLoadedCount;
    switch (mode)
    {
    case 0:
        slot = Index(kSinglePick);
        break;
    case 1:
    {
        const int32_t note = Index(kMidiNote);
        for (uint32_t k = 0; k < kSlotCount && slot < 0; ++k)
            if (note < mKeyMapBounds[k])
                slot = static_cast<int32_t>(k);
        break;
    }
    case 2:
    {
        const int32_t note = Index(kMidiNote);
        if (Index(kVelocity) >= Index(kKVVeloMap))
        {
            for (uint32_t k = 0; k < 3 && slot < 0; ++k)
                if (note < mUpperRowBounds[k])
                    slot = static_cast<int32_t>(k + 3);
        }
        else
        {
            for (uint32_t k = 0; k < 3 && slot < 0; ++k)
                if (note < mLowerRowBounds[k])
                    slot = static_cast<int32_t>(k);
        }
        break;
    }
    case 3:
        if (loaded != 0)
        {
            const float p =
                Clamp01(GetOwnParameterRecord(kSamplePick).GetModulatedValue(block, kInSamplePick));
            const auto i =
                std::min(static_cast<uint32_t>(p * 0.99999f * static_cast<float>(loaded)), loaded - 1);
            slot = static_cast<int32_t>(mLoaded[i]);
        }
        break;
    case 4:
        if (loaded != 0)
            slot = static_cast<int32_t>(
                mLoaded[(static_cast<uint32_t>(Index(kRoundRobinCounter)) + mRoundRobin) % loaded]);
        break;
    default:
    {
        if (loaded != 0)
        {
            NextUnit();
            const double pick =
                static_cast<double>(loaded) * 2.3283064365386963e-10 * static_cast<double>(mRandom);
            slot = static_cast<int32_t>(mLoaded[std::min(static_cast<uint32_t>(pick), loaded - 1)]);
        }
        break;
    }
    }
    mSelectedFrames = PlayableFrames(slot);
    if (mSelectedFrames == 0)
        slot = -1;
    mSelectedSlot = slot;
    mSelectedSample = slot >= 0 ? mSlots[static_cast<uint32_t>(slot)] : nullptr;
}

void SampleGranularOsc::SetUpPlayback(const ProcessBlock& block) noexcept
{
    const auto s = static_cast<uint32_t>(mSelectedSlot);
    const uint32_t n = mSelectedFrames;
    const uint32_t span = n - 2;
    mTrimStart = static_cast<uint32_t>(static_cast<double>(Normalized(kSlotTrimStart + s)) * span);
    mTrimStop = static_cast<uint32_t>(static_cast<double>(Normalized(kSlotTrimStop + s)) * span);
    mMinLength = static_cast<uint32_t>(0.001f * mSelectedSample->mSampleRate);
    KeepMinimumLength(mTrimStart, mTrimStop, span, mMinLength);
    mPlayStart = mReverse ? mTrimStop : mTrimStart;
    mPlayEnd = mReverse ? mTrimStart : mTrimStop;

    if (!mGranular)
        ComputeLoop(n);

    const float start = Clamp01(GetOwnParameterRecord(kStart).GetModulatedValue(block, kInStart));
    const double p =
        static_cast<double>(mPlayStart) +
        (static_cast<double>(mPlayEnd) - static_cast<double>(mPlayStart)) * static_cast<double>(start);
    const double d = mReverse ? -1.0 : 1.0;
    for (uint32_t v = 0; v < kMaxVoices; ++v)
    {
        double position = p;
        if (v > 0)
            position += 100.0 * (8.0 - v) * (1.0 + static_cast<double>(NextUnit())) * d;
        mVoices[v][0].mPosition = position;
        mVoices[v][1].mPosition = position;
    }

    if (!mGranular)
    {
        if (mLooping && (mReverse ? p < mLoopStart : p > mLoopEnd))
            mLooping = false;
        ComputeCrossFade();
    }
}

void SampleGranularOsc::ComputeLoop(uint32_t frames) noexcept
{
    const auto s = static_cast<uint32_t>(mSelectedSlot);
    const double last = static_cast<double>(frames - 1);
    mLoopStart = std::max(mTrimStart,
                          static_cast<uint32_t>(static_cast<double>(Normalized(kSlotLoopStart + s)) * last));
    mLoopEnd =
        std::min(static_cast<uint32_t>(static_cast<double>(Normalized(kSlotLoopStop + s)) * last), mTrimStop);
    KeepMinimumLength(mLoopStart, mLoopEnd, mTrimStop, mMinLength);
}

void SampleGranularOsc::ComputeCrossFade() noexcept
{
    const auto s = static_cast<uint32_t>(mSelectedSlot);
    const float loopLength = static_cast<float>(mLoopEnd - mLoopStart);
    const float before = static_cast<float>(mLoopStart - mTrimStart);
    const float after = static_cast<float>(mTrimStop - mLoopEnd);
    float limit = 0.0f;
    if (mLoopType == 1)
        limit = std::min(before, after);
    else
        limit = mReverse ? after : before;
    mCrossFade = SafeClamp(Normalized(kSlotCrossFade + s) * loopLength, 0.0f, std::min(limit, loopLength));
}

float SampleGranularOsc::BaseFrequency() noexcept
{
    return mKeyTrack ? Plain(kFreq) : kSampleGranularOscMiddleC;
}

void SampleGranularOsc::ComputePlaybackRate(float a, float b) noexcept
{
    const auto s = static_cast<uint32_t>(mSelectedSlot);
    mRootFrequency = Plain(kSlotRootNote + s);
    const float semitones = Plain(kSlotTranspose + s) + Plain(kSlotFine + s) + a + b;
    mTargetFrequency = BaseFrequency() * mTuneFactor * std::exp2(semitones * kTwelfth);
    if (!std::isfinite(mTargetFrequency))
        mTargetFrequency = kSampleGranularOscMaxFrequency;
    mRateRatio = mSelectedSample->mSampleRate * mInverseSampleRate;
    const float rate = SafeClamp(mTargetFrequency / mRootFrequency * mRateRatio, kMinRate, kMaxRate);
    mRate = mReverse ? -rate : rate;
}

// ---------------------------------------------------------------------------
// Per-block parameter intake

bool SampleGranularOsc::Prepare(ProcessBlock& block) noexcept
{
    if (Changed(kKeyMap))
        UpdateKeyMap();
    if (Changed(kKVKeyMap))
        UpdateKeyVelocityMap();

    if (IsFirstBlock())
    {
        SelectSlot(block);
        mChannels = mSelectedSlot >= 0 ? static_cast<uint32_t>(mSelectedSample->mNumChannels) : 0;
        mGranular = Normalized(kGranularOn) > 0.5f;
        if (mSelectedSlot >= 0)
        {
            const auto s = static_cast<uint32_t>(mSelectedSlot);
            mReverse = Normalized(kSlotReverse + s) > 0.5f;
            mLooping = Normalized(kSlotLoopOn + s) > 0.5f;
            mLoopType = Index(kSlotLoopType + s);
            SetUpPlayback(block);
            mEndFade = std::min(std::max(0.01f * mSelectedSample->mSampleRate, 0.0f),
                                static_cast<float>(mSelectedFrames - 1));
            mSlotGainSmoother.Jump(DbToGain(Plain(kSlotGain + s)));
            mSlotPanSmoother.Jump(Plain(kSlotPan + s));
        }
        mFilterSmoother.Jump(Modulated(block, kFilter, kInFilter));
        mMainVolumeSmoother.Jump(DbToGain(Modulated(block, kMainVolume, kInMainVolume)));
        mOscVolumeSmoother.Jump(DbToGain(Modulated(block, kModOscVolume, kInModOscVolume)));
        mRingModSmoother.Jump(Modulated(block, kRingModAmount, kInRingMod));
        mDryWetSmoother.Jump(Modulated(block, kResonatorDryWet, kInDryWet));
        mStretchSmoother.Jump(StretchExponent(Modulated(block, kResonatorInharmonicity, kInInharmonicity)));

        mUnisonOn = mRingModOn = mResonatorOn = mBitCrusherOn = mFmOn = false;
        const int32_t fxType = Index(kFXType);
        GetMember<0>().SetParameter(Unison::kOn, fxType == kFxUnison ? 1.0f : 0.0f);
        if (Normalized(kFXOn) > 0.5f)
        {
            switch (fxType)
            {
            case kFxUnison:
                mUnisonOn = true;
                break;
            case kFxResonator:
                mResonatorOn = true;
                break;
            case kFxBitCrusher:
                mBitCrusherOn = true;
                break;
            case kFxModulation:
                mRingModOn = mFmOn = true;
                break;
            default:
                break;
            }
        }
        mLastFilter = mFilterSmoother.GetCurrent();
        ComputeOutputFilter();
    }
    else if (mSelectedSlot >= 0 && Changed(kSlotLoopOn + static_cast<uint32_t>(mSelectedSlot)))
    {
        const bool on = Normalized(kSlotLoopOn + static_cast<uint32_t>(mSelectedSlot)) > 0.5f;
        if (mLooping && !on)
        {
            if (mLoopType == 1)
                mStopLoopingAtEnd = true;
            else
                mLooping = false;
        }
        else if (!mLooping && on)
        {
            const double position = mVoices[0][0].mPosition;
            mLooping = mReverse ? position >= mLoopStart : position <= mLoopEnd;
        }
    }

    if (Changed(kMaxGrains))
    {
        // Bounded by the table too: an owner may re-shape the record.
        const auto entry =
            std::min(static_cast<size_t>(Index(kMaxGrains)), granular::kGrainCounts.size() - 1);
        mGrainLimit = granular::kGrainCounts[entry] + 1;
        for (VoicePool& pool : mPools)
        {
            const uint32_t live = pool.mSlots.GetTakenCount();
            uint32_t excess = live > mGrainLimit ? live - mGrainLimit : 0;
            for (uint16_t g = pool.mHead; g != GrainSlotPool::kNone && excess > 0;
                 g = pool.mNext[g], --excess)
                pool.mGrains[g].mRelease = true;
        }
    }

    if (Changed(kQuantize))
        mQuantize = Normalized(kQuantize) > 0.5f;
    if (Changed(kScale))
        PolyBlepFlags::Decode(mScale, static_cast<uint32_t>(Index(kScale)));
    if (Changed(kKeyTrack))
        mKeyTrack = Normalized(kKeyTrack) > 0.5f;

    mFilterSmoother.SetTarget(Modulated(block, kFilter, kInFilter));

    mRandomDirection = Modulated(block, kRandomDirection, kInRandomDirection);
    mRandomDensity = Modulated(block, kRandomDensity, kInRandomDensity);
    mRandomPitch = Modulated(block, kRandomPitch, kInRandomPitch);
    mRandomStart = Modulated(block, kRandomStart, kInRandomStart);
    mRandomSize = Modulated(block, kRandomSize, kInRandomSize);
    mRandomPan = Modulated(block, kRandomPan, kInRandomPan);
    mWidth = Modulated(block, kWidth, kInRandomPan);
    mRandomVolume = Modulated(block, kRandomVolume, kInRandomVolume);

    mRingModSmoother.SetTarget(mRingModOn ? Modulated(block, kRingModAmount, kInRingMod) : 0.0f);
    mDryWetSmoother.SetTarget(Modulated(block, kResonatorDryWet, kInDryWet));
    mResonatorTuning = Modulated(block, kResonatorFcCoarse, kInResonatorFc);
    mResonatorQ = Modulated(block, kResonatorQ, kInResonatorQ);
    mStretchSmoother.SetTarget(StretchExponent(Modulated(block, kResonatorInharmonicity, kInInharmonicity)));
    mFmAmount = Modulated(block, kFMAmount, kInFMAmount);

    const float depth = Modulated(block, kBitCrushBitDepth, kInBitDepth);
    const float step = std::exp2(-depth);
    mCrusherSettings.mScale = 0.5f / step;
    mCrusherSettings.mStep = step;
    mCrusherSettings.mDoubleStep = 2.0f * step;
    mCrusherSettings.mGate = depth > 8.0f ? std::exp2(-Plain(kBitCrushBitDepth)) : 0.00390625f;
    if (Changed(kBitCrushPitchFollow))
        mPitchFollow = Normalized(kBitCrushPitchFollow) > 0.5f;

    if (mSelectedSlot >= 0)
    {
        const auto s = static_cast<uint32_t>(mSelectedSlot);
        if (Changed(kSlotGain + s))
            mSlotGainSmoother.SetTarget(DbToGain(Plain(kSlotGain + s)));
        if (Changed(kSlotPan + s))
            mSlotPanSmoother.SetTarget(Plain(kSlotPan + s));
    }

    if (Changed(kModOscTuningMode))
        mTuningMode = Index(kModOscTuningMode);
    for (ModOsc& osc : mModOscs)
    {
        if (Changed(kModOscWf))
            osc.SetParameter(ModOsc::kWaveform, Normalized(kModOscWf));
        if (Changed(kModOscTuningMode))
            osc.SetParameter(ModOsc::kSemitone, mTuningMode == 2 ? 0.5f : Normalized(kModOscCoarse));
        else if (Changed(kModOscCoarse) && mTuningMode != 2)
            osc.SetParameter(ModOsc::kSemitone, Normalized(kModOscCoarse));
        if (Changed(kModOscFine))
            osc.SetParameter(ModOsc::kFinetune, Normalized(kModOscFine));
    }

    if (Changed(kMasterTuneFactor))
        mTuneFactor = Plain(kMasterTuneFactor);
    if (Changed(kRandomDensityArrow))
        mDensityArrow = Index(kRandomDensityArrow);
    if (Changed(kRandomStartArrow))
        mStartArrow = Index(kRandomStartArrow);
    if (Changed(kRandomPitchArrow))
        mPitchArrow = Index(kRandomPitchArrow);
    if (Changed(kRandomSizeArrow))
        mSizeArrow = Index(kRandomSizeArrow);

    if (Changed(kSizeMode))
        mSizeMode = Index(kSizeMode);
    if (mSizeMode == 4)
        mSizeRatio = granular::kGrainSizeRatios[static_cast<size_t>(
            PlainToIndex(Modulated(block, kGrainSizeRatio, kInGrainSize), 6))];
    else if (mSizeMode >= 1)
    {
        const float bars = granular::kSyncedGrainSizes[static_cast<size_t>(
            PlainToIndex(Modulated(block, kGrainSizeSynced, kInGrainSize), 6))];
        float seconds = bars * 4.0f * 60.0f / mTempo;
        if (mSizeMode == 2)
            seconds *= 0.6666667f;
        else if (mSizeMode == 3)
            seconds *= 1.5f;
        mSyncedSize = seconds;
    }
    else
        mAbsoluteSize = Modulated(block, kGrainSizeAbsolute, kInGrainSize);

    GranularPhaseHelper& helper = GetMember<1>();
    const int32_t densityType = Index(kDensityType);
    if (densityType >= 1)
    {
        helper.SetParameter(IGenerator::kMidiSync, 1.0f);
        helper.SetParameterPlain(IGenerator::kRateSyncedType, static_cast<float>(densityType - 1));
    }
    else
        helper.SetParameter(IGenerator::kMidiSync, 0.0f);

    if (Changed(kPanMode))
        mPanMode = Index(kPanMode);
    return true;
}

// ---------------------------------------------------------------------------
// Block processing

bool SampleGranularOsc::ProcessImpl(ProcessBlock& block) noexcept
{
    SetParameterPlain(Flat(kActivity), 0.0f);
    const uint32_t frames = block.mNumFrames;
    // The scratch buffers hold one engine block; two outputs are needed.
    if (frames > mBlockSize || block.mNumOutputs < 2 || block.mOutputs == nullptr ||
        block.mOutputs[0] == nullptr || block.mOutputs[1] == nullptr)
        return false;

    // A slot emptied or refilled since the note started no longer holds the
    // record the playback was set up for.
    if (mSelectedSlot >= 0 && mSlots[static_cast<uint32_t>(mSelectedSlot)] != mSelectedSample)
        mSelectedSlot = -1;
    if (mSelectedSlot < 0)
    {
        // Silence rather than whatever the caller's buffers held before.
        for (uint32_t c = 0; c < std::min(block.mNumOutputs, kOutputCount); ++c)
            if (block.mOutputs[c] != nullptr)
                std::fill_n(block.mOutputs[c], frames, 0.0f);
        return true;
    }
    if (frames == 0)
        return true;

    if (std::isfinite(block.mTempo) && block.mTempo > 0.0f)
        mTempo = block.mTempo;

    const float filter = mFilterSmoother.Next();
    if (filter != mLastFilter)
    {
        mLastFilter = filter;
        ComputeOutputFilter();
    }

    mSlotPanSmoother.FillBlock(mScratch.data() + kScratchSlotPan * mBlockSize, frames);
    mSlotGainSmoother.FillBlock(mScratch.data() + kScratchSlotGain * mBlockSize, frames);
    mRingModSmoother.FillBlock(mScratch.data() + kScratchRingMod * mBlockSize, frames);
    mDryWetSmoother.FillBlock(mScratch.data() + kScratchDryWet * mBlockSize, frames);
    mStretchSmoother.FillBlock(mScratch.data() + kScratchStretch * mBlockSize, frames);

    // Grain clock.
    float density = mDensityOffset;
    if (block.mNumInputs > kInDensity && IsInputConnected(block, kInDensity))
        density += block.mInputs[kInDensity][0];
    mHelperInput[4] = density;
    float* helperInputs[1] = {mHelperInput.data() + 4};
    ProcessBlock helperBlock = block;
    helperBlock.mInputs = helperInputs;
    helperBlock.mNumInputs = 1;
    helperBlock.mOutputs = nullptr;
    helperBlock.mNumOutputs = 0;
    const bool clockRan = GetMember<1>().Process(helperBlock);

    RunUnison(block);

    if (mBitCrusherOn && !mPitchFollow)
        ComputeDecimation(block, false, mTargetFrequency, mCrusher);

    float a = PitchOffset(block, kCoarse, kInCoarse);
    const float b = SafeClamp(Modulated(block, kFine, kInFine), -kMaxPitchOffset, kMaxPitchOffset);
    if (mQuantize && IsInputConnected(block, kInCoarse))
    {
        const float plain =
            SafeClamp(GetOwnParameterRecord(kCoarse).GetPlainValue(), -kMaxPitchOffset, kMaxPitchOffset);
        a = plain + mScale.QuantizeToFloat(a - plain);
    }

    RunModOscillators(block, a, b);
    RenderVolumeBuffers(block, frames);

    if (mGranular)
    {
        if (clockRan)
            PlayGranular(block, a, b);
        else
        {
            std::fill_n(block.mOutputs[0], frames, 0.0f);
            std::fill_n(block.mOutputs[1], frames, 0.0f);
        }
    }
    else
        PlaySampler(block, a, b);

    OutputStage(block, frames);
    return true;
}

void SampleGranularOsc::ComputeOutputFilter() noexcept
{
    const float f = SafeClamp(mFilterSmoother.GetCurrent(), -1.0f, 1.0f);
    const float v = std::exp2(10.0f * f);
    mLowCutoff = std::min(20000.0f * v, 20000.0f);
    mHighCutoff = std::max(20.0f * v, 20.0f);
    mLowPass.SetCoefficients(mLowCutoff, kOutputDamping, mSampleRate);
    mLowPass.SetLowPassMix();
    mHighPass.SetCoefficients(mHighCutoff, kOutputDamping, mSampleRate);
    mHighPass.SetHighPassMix(kOutputDamping);
    if (mResonatorOn)
        ComputeResonatorPreFilters();
}

void SampleGranularOsc::ComputeResonatorPreFilters() noexcept
{
    for (Resonator& r : mResonators)
        r.SetPreFilters(mLowCutoff, mHighCutoff, mSampleRate);
}

void SampleGranularOsc::ComputeDecimation(const ProcessBlock& block, bool pitchFollow, float targetFrequency,
                                          BitCrusherState& state) noexcept
{
    const float v = Modulated(block, kBitCrushDecimate, kInDecimate);
    const float rate = mSelectedSample != nullptr ? mSelectedSample->mSampleRate : mSampleRate;
    float period = 1.0f;
    if (pitchFollow)
        period = targetFrequency > 0.0f ? v * 130.81279f / targetFrequency * kInverse44100 * rate : 1.0f;
    else if (v > 1.0f)
        period = v * kInverse44100 * rate;
    state.SetPeriod(period);
}

void SampleGranularOsc::RunUnison(ProcessBlock& block) noexcept
{
    Unison& unison = GetMember<0>();
    if (mUnisonOn)
    {
        float* inputs[5];
        for (uint32_t i = 0; i < 5; ++i)
            inputs[i] = InputOrNull(block, kInUnison + i);
        ProcessBlock unisonBlock = block;
        unisonBlock.mInputs = inputs;
        unisonBlock.mNumInputs = 5;
        unisonBlock.mOutputs = nullptr;
        unisonBlock.mNumOutputs = 0;
        if (unison.Process(unisonBlock))
        {
            const uint32_t count = std::clamp(unison.GetActiveVoiceCount(), 1u, kMaxVoices);
            const uint32_t added = std::min(unison.GetNewVoiceCount(), count - 1);
            mVoiceCount = count;
            mUnisonStereo = unison.IsStereo();
            for (uint32_t v = 0; v < count; ++v)
            {
                mPitchRatios[v] = unison.GetPitchRatios()[v];
                mLeftGains[v] = unison.GetLeftGains()[v];
                mRightGains[v] = unison.GetRightGains()[v];
            }
            const double d = mReverse ? -1.0 : 1.0;
            for (uint32_t v = count - added; v < count; ++v)
            {
                const double offset = 100.0 * (8.0 - v) * (1.0 + static_cast<double>(NextUnit())) * d;
                for (uint32_t c = 0; c < 2; ++c)
                    mVoices[v][c].mPosition =
                        SafeClamp(mVoices[0][c].mPosition + offset, 0.0, static_cast<double>(mTrimStop));
            }
            return;
        }
    }
    else
        unison.SetParameter(Unison::kOn, 0.0f);
    mVoiceCount = 1;
    mUnisonStereo = false;
    mPitchRatios[0] = 1.0f;
    mLeftGains[0] = mOwnLeftGains[0];
    mRightGains[0] = mOwnRightGains[0];
}

void SampleGranularOsc::RunModOscillators(ProcessBlock& block, float a, float b) noexcept
{
    const auto s = static_cast<uint32_t>(mSelectedSlot);
    float f0 = 0.0f;
    if (mTuningMode == 1)
        f0 = BaseFrequency() * mTuneFactor;
    else if (mTuningMode == 2)
    {
        const bool modulated =
            block.mNumInputs > kInModOscSemitone && IsInputConnected(block, kInModOscSemitone);
        f0 =
            mTuneFactor * (modulated ? Modulated(block, kModOscFreq, kInModOscSemitone) : Plain(kModOscFreq));
    }
    else
        f0 = mTuneFactor * BaseFrequency() *
             std::exp2((a + b + Plain(kSlotFine + s) + Plain(kSlotTranspose + s)) * kTwelfth);

    float* inputs[2] = {mTuningMode == 2 ? nullptr : InputOrNull(block, kInModOscSemitone),
                        InputOrNull(block, kInModOscFine)};
    const uint32_t frames = block.mNumFrames;
    for (uint32_t m = 0; m < mVoiceCount; ++m)
    {
        float* outputs[3] = {mScratch.data() + (kScratchOsc + m) * mBlockSize,
                             mScratch.data() + (kScratchOscAux1 + m) * mBlockSize,
                             mScratch.data() + (kScratchOscAux2 + m) * mBlockSize};
        ModOsc& osc = mModOscs[m];
        osc.SetParameterPlain(ModOsc::kFreq, SafeClamp(mPitchRatios[m] * f0, kSampleGranularOscMinFrequency,
                                                       kSampleGranularOscMaxFrequency));
        ProcessBlock oscBlock = block;
        oscBlock.mInputs = inputs;
        oscBlock.mNumInputs = 2;
        oscBlock.mOutputs = outputs;
        oscBlock.mNumOutputs = 3;
        if (!osc.Process(oscBlock))
            std::fill_n(outputs[0], frames, 0.0f);
    }
    if (block.mNumOutputs > 2 && block.mOutputs[2] != nullptr)
        std::copy_n(mScratch.data() + kScratchOsc * mBlockSize, frames, block.mOutputs[2]);
}

void SampleGranularOsc::RenderVolumeBuffers(const ProcessBlock& block, uint32_t frames) noexcept
{
    struct Volume
    {
        SmootherInterpLPF& mSmoother;
        uint32_t mOwn;
        uint32_t mInput;
        uint32_t mBuffer;
        float mFloor;
    };
    const Volume volumes[] = {
        {mMainVolumeSmoother, kMainVolume, kInMainVolume, kScratchMainVolume, mMainVolumeFloor},
        {mOscVolumeSmoother, kModOscVolume, kInModOscVolume, kScratchOscVolume, mOscVolumeFloor},
    };
    for (const Volume& volume : volumes)
    {
        float* out = mScratch.data() + volume.mBuffer * mBlockSize;
        volume.mSmoother.SetTarget(DbToGain(Modulated(block, volume.mOwn, volume.mInput)));
        volume.mSmoother.FillBlock(out, frames);
        // The low end of the range means silence, not its nominal gain.
        if (volume.mSmoother.IsSettled() && volume.mSmoother.GetCurrent() == volume.mFloor)
            std::fill_n(out, frames, 0.0f);
    }
}

// ---------------------------------------------------------------------------
// Sampler playback

void SampleGranularOsc::PlaySampler(ProcessBlock& block, float a, float b) noexcept
{
    const uint32_t frames = block.mNumFrames;
    ComputePlaybackRate(a, b);
    std::fill_n(block.mOutputs[0], frames, 0.0f);
    std::fill_n(block.mOutputs[1], frames, 0.0f);
    if (mBitCrusherOn && mPitchFollow)
        ComputeDecimation(block, true, mTargetFrequency, mCrusher);

    if (mLooping)
    {
        PlayLooping(block.mOutputs, frames);
        RefreshLoop();
    }
    else
        PlayOneShot(block.mOutputs, frames);

    SamplerOutputStage(block, frames);
}

void SampleGranularOsc::PlayLooping(float** out, uint32_t frames) noexcept
{
    const SampleBuffer& sample = *mSelectedSample;
    const double maxPosition = static_cast<double>(mSelectedFrames - 2);
    const double loopStart = mLoopStart;
    const double loopEnd = mLoopEnd;
    const float crossFade = mCrossFade;
    const float fadeScale = crossFade != 0.0f ? kHalfPi / crossFade : 0.0f;
    const bool reverse = mReverse;
    const double fm = mFmOn ? static_cast<double>(kFmScale * mFmAmount / mRootFrequency) : 0.0;

    for (uint32_t c = 0; c < mChannels; ++c)
    {
        const float* data = sample.mChannels[c].data();
        for (uint32_t v = 0; v < mVoiceCount; ++v)
        {
            VoiceChannel& state = mVoices[v][c];
            const float* gains = (mChannels == 1 || c == 0) ? mLeftGains[v] : mRightGains[v];
            const float* osc = mScratch.data() + (kScratchOsc + v) * mBlockSize;
            const double advance = static_cast<double>(mPitchRatios[v]) * static_cast<double>(mRate);
            double position = state.mPosition;
            for (uint32_t i = 0; i < frames; ++i)
            {
                const bool up = (state.mDirection == 0) != reverse;
                const double g = up ? loopEnd - position : position - loopStart;
                float value = ReadLinear(data, position, maxPosition);
                if (crossFade != 0.0f && g > 0.0 && g < crossFade)
                {
                    double partner = 0.0;
                    if (mLoopType == 0)
                        partner = reverse ? loopEnd + g : loopStart - g;
                    else
                        partner = up ? loopEnd + g + (reverse ? 1.0 : 0.0) : loopStart - g;
                    const auto gf = static_cast<float>(g);
                    value =
                        CrossFadeSine(gf * fadeScale) * value +
                        CrossFadeSine((crossFade - gf) * fadeScale) * ReadLinear(data, partner, maxPosition);
                }
                if (mChannels == 1)
                {
                    out[0][i] += value * mLeftGains[v][i];
                    out[1][i] += value * mRightGains[v][i];
                }
                else
                    out[c][i] += value * gains[i];

                position += state.mDirection == 1 ? -advance : advance;
                if (up ? position >= loopEnd : position <= loopStart)
                {
                    if (mLoopType == 0)
                        position = up ? position - loopEnd + loopStart : position - loopStart + loopEnd;
                    else
                        position = up ? 2.0 * loopEnd - position : 2.0 * loopStart - position;
                    if (up && !reverse)
                        state.mDirection = static_cast<uint32_t>(mLoopType);
                    else if (up)
                        state.mDirection = mLoopType == 1 ? 0u : 1u;
                    else
                        state.mDirection = reverse && mLoopType == 1 ? 1u : 0u;
                    state.mWrapped = true;
                }
                if (mFmOn)
                    position = SafeClamp(position + static_cast<double>(osc[i]) * fm, 0.0, maxPosition);
            }
            state.mPosition = position;
        }
    }
}

void SampleGranularOsc::RefreshLoop() noexcept
{
    for (uint32_t c = 0; c < mChannels; ++c)
        for (uint32_t v = 0; v < mVoiceCount; ++v)
            if (!mVoices[v][c].mWrapped)
                return;
    ComputeLoop(mSelectedFrames);
    ComputeCrossFade();
    for (auto& voice : mVoices)
        for (VoiceChannel& channel : voice)
            channel.mWrapped = false;
    if (mLoopType == 1 && mStopLoopingAtEnd)
    {
        mLooping = false;
        mStopLoopingAtEnd = false;
    }
}

void SampleGranularOsc::PlayOneShot(float** out, uint32_t frames) noexcept
{
    const SampleBuffer& sample = *mSelectedSample;
    const double maxPosition = static_cast<double>(mSelectedFrames - 2);
    const double trimStart = mTrimStart;
    const double trimStop = mTrimStop;
    const double endFade = mEndFade;
    const double inverseFade = endFade != 0.0 ? 1.0 / endFade : 0.0;
    const bool reverse = mReverse;
    const double fm = mFmOn ? static_cast<double>(kFmScale * mFmAmount / mRootFrequency) : 0.0;

    for (uint32_t c = 0; c < mChannels; ++c)
    {
        const float* data = sample.mChannels[c].data();
        for (uint32_t v = 0; v < mVoiceCount; ++v)
        {
            VoiceChannel& state = mVoices[v][c];
            if (state.mEnded)
                continue;
            const float* osc = mScratch.data() + (kScratchOsc + v) * mBlockSize;
            const double advance = static_cast<double>(mPitchRatios[v]) * static_cast<double>(mRate);
            double position = state.mPosition;
            for (uint32_t i = 0; i < frames; ++i)
            {
                const double g = reverse ? position - trimStart : trimStop - position;
                float value = ReadLinear(data, position, maxPosition);
                if (endFade != 0.0 && g >= 0.0 && g <= endFade)
                    value *= static_cast<float>(g * inverseFade);
                if (mChannels == 1)
                {
                    out[0][i] += value * mLeftGains[v][i];
                    out[1][i] += value * mRightGains[v][i];
                }
                else
                    out[c][i] += value * (c == 0 ? mLeftGains[v][i] : mRightGains[v][i]);
                position += advance;
                state.mEnded = reverse ? position <= trimStart : position >= trimStop;
                if (mFmOn)
                    position = SafeClamp(position + static_cast<double>(osc[i]) * fm, 0.0, maxPosition);
                if (state.mEnded)
                    break;
            }
            state.mPosition = position;
        }
    }
}

void SampleGranularOsc::SamplerOutputStage(ProcessBlock& block, uint32_t frames) noexcept
{
    float* left = block.mOutputs[0];
    float* right = block.mOutputs[1];
    const bool stereo = mChannels > 1 || (mUnisonOn && (mUnisonStereo || IsInputConnected(block, kInUnison)));

    mLowPass.RunBlock(left, frames, 0);
    mHighPass.RunBlock(left, frames, 0);
    if (stereo)
    {
        mLowPass.RunBlock(right, frames, 1);
        mHighPass.RunBlock(right, frames, 1);
    }

    if (mBitCrusherOn)
    {
        for (uint32_t i = 0; i < frames; ++i)
            mCrusher.Process(mCrusherSettings, left[i], stereo ? &right[i] : nullptr);
        mCrusher.FlushState();
    }
    if (mResonatorOn)
    {
        const float* stretch = mScratch.data() + kScratchStretch * mBlockSize;
        const float* dryWet = mScratch.data() + kScratchDryWet * mBlockSize;
        Resonator& r = mResonators[0];
        r.Tune(mResonatorQ, mTargetFrequency, mSampleRate, std::exp2(mResonatorTuning * kTwelfth),
               stretch[0]);
        for (uint32_t c = 0; c < (stereo ? 2u : 1u); ++c)
        {
            float* data = block.mOutputs[c];
            for (uint32_t i = 0; i < frames; ++i)
            {
                const float h = 1.0f / SafeClamp(stretch[i], 1.0f, 2.0f);
                const float x = data[i];
                const float y = h * r.RunBands(x, c);
                data[i] = (1.0f - dryWet[i]) * x + dryWet[i] * y / 6.0f;
            }
        }
        r.FlushState();
    }
    if (!stereo)
        std::copy_n(left, frames, right);

    const float pan = Plain(kSlotPan + static_cast<uint32_t>(mSelectedSlot));
    SetParameter(Flat(kIsStereo), stereo || pan != 0.5f ? 1.0f : 0.0f);

    const float* pans = mScratch.data() + kScratchSlotPan * mBlockSize;
    const float* gains = mScratch.data() + kScratchSlotGain * mBlockSize;
    const float* volume = mScratch.data() + kScratchMainVolume * mBlockSize;
    for (uint32_t i = 0; i < frames; ++i)
    {
        const float g = volume[i] * gains[i];
        left[i] *= 2.0f * (1.0f - pans[i]) * g;
        right[i] *= 2.0f * pans[i] * g;
    }
    mLowPass.FlushState();
    mHighPass.FlushState();
}

// ---------------------------------------------------------------------------
// Granular playback

void SampleGranularOsc::PlayGranular(ProcessBlock& block, float a, float b) noexcept
{
    const uint32_t frames = block.mNumFrames;
    float* left = block.mOutputs[0];
    float* right = block.mOutputs[1];
    std::fill_n(left, frames, 0.0f);
    std::fill_n(right, frames, 0.0f);

    EnforceGrainLimit();

    const GranularPhaseHelper& helper = GetMember<1>();
    float skip = 0.0f;
    if (mDensityArrow == 1)
    {
        const float f = helper.GetFrequency();
        const float bound = f > 0.0f ? 1.0f - 0.25f / f : 0.25f;
        skip = std::min(std::max(bound, 0.25f), 0.95f) * mRandomDensity;
    }

    SetParameter(Flat(kIsStereo), IsGranularStereo(block) ? 1.0f : 0.0f);

    const float* trigger = helper.GetTriggerBuffer();
    bool starting = trigger != nullptr;
    for (uint32_t n = 0; n < frames; ++n)
    {
        const float u = NextUnit();
        if (starting && trigger[n] > 0.5f && (u >= skip || mFirstGrain))
            starting = StartGrains(block, n, a, b);
    }

    for (uint32_t v = 0; v < mVoiceCount; ++v)
    {
        if (mResonatorOn)
        {
            std::fill_n(mScratch.data() + kScratchResonatorIn * mBlockSize, 2 * kResonatorCount * mBlockSize,
                        0.0f);
            RenderVoice(v, nullptr, frames);
            FreePending(v);
            RunResonators(block.mOutputs, frames);
        }
        else
        {
            RenderVoice(v, block.mOutputs, frames);
            FreePending(v);
        }
    }

    mLowPass.RunBlock(left, frames, 0);
    mHighPass.RunBlock(left, frames, 0);
    mLowPass.RunBlock(right, frames, 1);
    mHighPass.RunBlock(right, frames, 1);
    mLowPass.FlushState();
    mHighPass.FlushState();
    const float* volume = mScratch.data() + kScratchMainVolume * mBlockSize;
    for (uint32_t i = 0; i < frames; ++i)
    {
        left[i] *= volume[i];
        right[i] *= volume[i];
    }
    mTrackingCounter += static_cast<int32_t>(frames);
}

void SampleGranularOsc::EnforceGrainLimit() noexcept
{
    for (VoicePool& pool : mPools)
    {
        const uint32_t live = pool.mSlots.GetTakenCount();
        if (live <= mGrainLimit)
            continue;
        uint32_t excess = live - mGrainLimit;
        if (mPanMode == 1)
            excess = std::min(excess + (excess & 1u), live);
        for (uint16_t g = pool.mHead; g != GrainSlotPool::kNone && excess > 0; g = pool.mNext[g], --excess)
            pool.mGrains[g].mRelease = true;
    }
}

bool SampleGranularOsc::IsGranularStereo(const ProcessBlock& block) noexcept
{
    for (uint32_t i = 0; i < mLoadedCount; ++i)
    {
        const uint32_t slot = mLoaded[i];
        const SampleBuffer* sample = mSlots[slot];
        if ((sample != nullptr && sample->mNumChannels == 2) || Plain(kSlotPan + slot) != 0.5f)
            return true;
    }
    if (mRandomPan != 0.0f && mPanMode == 0)
        return true;
    if ((mWidth != 0.0f && mPanMode == 1) || mResonatorOn)
        return true;
    return mUnisonOn && (mUnisonStereo || IsInputConnected(block, kInUnison));
}

uint32_t SampleGranularOsc::GetLiveGrainCount(uint32_t voice) const noexcept
{
    return voice < kMaxVoices ? mPools[voice].mSlots.GetTakenCount() : 0;
}

uint32_t SampleGranularOsc::GetReleasingGrainCount(uint32_t voice) const noexcept
{
    if (voice >= kMaxVoices)
        return 0;
    const VoicePool& pool = mPools[voice];
    uint32_t count = 0;
    for (uint16_t g = pool.mHead; g != GrainSlotPool::kNone; g = pool.mNext[g])
        count += pool.mGrains[g].mRelease ? 1u : 0u;
    return count;
}

float SampleGranularOsc::NextUnit() noexcept
{
    mRandom ^= mRandom << 13;
    mRandom ^= mRandom >> 17;
    mRandom ^= mRandom << 5;
    return static_cast<float>(mRandom) * kTwoToMinus32;
}

uint32_t SampleGranularOsc::NextParkMiller() noexcept
{
    mParkMiller = static_cast<uint32_t>((static_cast<uint64_t>(mParkMiller) * 48271u) % kParkMillerModulus);
    return mParkMiller;
}

bool SampleGranularOsc::StartGrains(const ProcessBlock& block, uint32_t n, float a, float b) noexcept
{
    mFirstGrain = false;
    bool tracked = false;
    if (mTrackingCounter >= mTrackingInterval)
    {
        mTrackingCounter = 0;
        tracked = true;
    }
    if (!mActive)
    {
        mActive = true;
        mActivityCounter = 0;
    }
    // With every slot emptied there is nothing to pick from: no grain starts.
    if (mLoadedCount == 0)
    {
        mSelectedSlot = -1;
        return false;
    }
    mRoundRobin = (mRoundRobin + 1) % mLoadedCount;

    SelectSlot(block);
    if (mSelectedSlot < 0)
        return false;
    const auto s = static_cast<uint32_t>(mSelectedSlot);
    mChannels = static_cast<uint32_t>(mSelectedSample->mNumChannels);
    mReverse = Normalized(kSlotReverse + s) > 0.5f;
    SetUpPlayback(block);
    const float start = Clamp01(GetOwnParameterRecord(kStart).GetModulatedValue(block, kInStart));
    const float playSpan = static_cast<float>(mPlayEnd) - static_cast<float>(mPlayStart);
    mGrainStart = static_cast<uint32_t>(static_cast<float>(mPlayStart) + playSpan * start);
    ComputePlaybackRate(a, b);

    const GranularPhaseHelper& helper = GetMember<1>();
    if (mDensityArrow != 0)
        mDensityOffset = 0.0f;
    else
    {
        const float x = NextUnit();
        const bool synced = helper.IsSynced();
        mDensityOffset = (synced ? 0.9f - 0.8f * x * x : 0.2f + 0.6f * x) * mRandomDensity;
    }

    auto pitchDraw = [&]()
    {
        const float x1 = NextUnit();
        const float x2 = NextUnit();
        if (mPitchArrow == 0)
            return (x1 + x2) * 50.0f;
        if (mPitchArrow == 1)
            return -(x1 + x2) * 50.0f;
        return (x1 - x2) * 100.0f;
    };
    auto semitonesToRatio = [&](float r)
    {
        float semitones = mRandomPitch * 0.01f * SafeClamp(37.0f * r, -3600.0f, 3600.0f);
        if (mQuantize)
            semitones = mScale.QuantizeToFloat(semitones);
        return std::exp2(semitones * kTwelfth);
    };

    const float r = pitchDraw();
    const float pitchRatio = semitonesToRatio(r);
    const float startDraw = Arrow(mStartArrow, NextUnit());
    const float startOffset = mRandomStart * startDraw;
    const float sizeDraw = Arrow(mSizeArrow, NextUnit());

    float duration = mAbsoluteSize;
    if (mSizeMode == 4)
    {
        const float f = helper.GetFrequency();
        duration = f > 0.0f ? mSizeRatio * 1000.0f / f : 2000.0f;
    }
    else if (mSizeMode >= 1)
        duration = mSyncedSize * 1000.0f;
    if (!std::isfinite(duration))
        duration = 2000.0f;
    auto sizeOffsetOf = [&](float c)
    {
        if (c > 0.0f)
            return mRandomSize * c * (2000.0f - duration);
        if (c < 0.0f)
            return mRandomSize * c * (duration - 1.0f);
        return 0.0f;
    };
    const float sizeOffset = sizeOffsetOf(sizeDraw);

    constexpr double kParkMillerRange = 2147483646.0; // 2^31 - 2
    const double r1 = NextParkMiller();
    const double r2 = NextParkMiller();
    const double w = ((r1 - 1.0) + (r2 - 1.0) * kParkMillerRange) / (kParkMillerRange * kParkMillerRange);

    const float x5 = NextUnit();
    const float x6 = NextUnit();
    const float volume = std::pow(10.0f, -2.4f * mRandomVolume * std::fabs(x5 - x6));
    const float g = volume * DbToGain(Plain(kSlotGain + s));
    const float p = Plain(kSlotPan + s);
    const float x7 = NextUnit();

    const int32_t shape = Index(kEnvelope);
    const float envB =
        Clamp01(GetOwnParameterRecord(kEnvelopeParam).GetModulatedValue(block, kInEnvelopeParam));
    const float bPrime = 0.999f * envB + 0.001f;
    float shapeA = 0.0f;
    float shapeB = envB;
    switch (shape)
    {
    case 0:
        shapeA = 0.998f * envB + 0.001f;
        break;
    case 1:
        shapeA = 0.5f * bPrime;
        break;
    case 2:
        shapeA = 0.5f * bPrime;
        shapeB = bPrime;
        break;
    case 3:
        shapeA = 16.0f / (bPrime * bPrime);
        break;
    case 4:
        shapeA = 0.9f * envB + 0.1f;
        break;
    case 5:
    case 6:
        shapeA = 1.0f / (FastPow2(kExpScale * bPrime) - 1.0f);
        shapeB = bPrime;
        break;
    default:
        shapeA = 1.0f / (FastPow2(-kExpScale * bPrime) - 1.0f);
        shapeB = bPrime;
        break;
    }

    const float trimStart = static_cast<float>(mTrimStart);
    const float trimStop = static_cast<float>(mTrimStop);
    const float grainStart = static_cast<float>(mGrainStart);

    // Pan mode 1: a second, partly correlated draw for the right grain.
    float pitchRatioRight = pitchRatio;
    float startRight = grainStart;
    float sizeOffsetRight = sizeOffset;
    if (mPanMode == 1)
    {
        const float rr = pitchDraw();
        pitchRatioRight = semitonesToRatio((1.0f - mWidth) * r + mWidth * rr);
        const float sr = Arrow(mStartArrow, NextUnit());
        startRight =
            SafeClamp(((1.0f - mWidth) * startDraw + mWidth * sr) * mRandomStart * playSpan + grainStart,
                      trimStart, trimStop);
        const float cr = Arrow(mSizeArrow, NextUnit());
        sizeOffsetRight = (1.0f - mWidth) * sizeOffset + mWidth * sizeOffsetOf(cr);
    }

    const float first = SafeClamp(grainStart + startOffset * playSpan, trimStart, trimStop);
    float leftGain = 0.0f;
    float rightGain = 0.0f;
    if (mPanMode == 1)
        leftGain = 2.0f * g * (1.0f - p);
    else
    {
        const float q = mRandomPan * 0.5f * (2.0f * x7 - 1.0f);
        leftGain = (0.5f - q) * (1.0f - p) * 4.0f * g;
        rightGain = (0.5f + q) * p * 4.0f * g;
    }

    for (uint32_t v = 0; v < mVoiceCount; ++v)
    {
        VoicePool& pool = mPools[v];
        if (pool.mSlots.GetTakenCount() >= mGrainLimit)
            continue;
        mShapeScratch = {shape, shapeA, shapeB};
        uint16_t index = GrainSlotPool::kNone;
        const bool made = FillGrain(v, n, first, pitchRatio, sizeOffset, duration, static_cast<float>(w),
                                    leftGain, rightGain, tracked && v == 0, index);
        bool madeRight = false;
        if (mPanMode == 1)
        {
            if (mResonatorOn && v == 0 && made)
                TuneGrainResonator(pitchRatio);
            uint16_t rightIndex = GrainSlotPool::kNone;
            madeRight =
                FillGrain(v, n, startRight, pitchRatioRight, sizeOffsetRight, duration, static_cast<float>(w),
                          0.0f, 2.0f * g * p, tracked && v == 0 && !made, rightIndex);
        }
        if (mResonatorOn && (madeRight || (made && !(mPanMode == 1 && v == 0))))
            TuneGrainResonator(mPanMode == 1 ? pitchRatioRight : pitchRatio);

        if (pool.mSlots.GetTakenCount() == mGrainLimit && pool.mHead != GrainSlotPool::kNone)
        {
            pool.mGrains[pool.mHead].mRelease = true;
            if (mPanMode == 1 && pool.mNext[pool.mHead] != GrainSlotPool::kNone)
                pool.mGrains[pool.mNext[pool.mHead]].mRelease = true;
        }
    }
    return true;
}

void SampleGranularOsc::TuneGrainResonator(float pitchRatio) noexcept
{
    const float stretch = mScratch[kScratchStretch * mBlockSize];
    mResonators[mResonatorIndex].Tune(mResonatorQ, mTargetFrequency * pitchRatio, mSampleRate,
                                      std::exp2(mResonatorTuning * kTwelfth), stretch);
    mResonatorIndex = (mResonatorIndex + 1) % kResonatorCount;
}

bool SampleGranularOsc::FillGrain(uint32_t voice, uint32_t n, float position, float pitchRatio,
                                  float sizeOffset, float durationMs, float w, float leftGain,
                                  float rightGain, bool tracked, uint16_t& grainIndex) noexcept
{
    VoicePool& pool = mPools[voice];
    const float d = mReverse ? -1.0f : 1.0f;
    const float trimStart = static_cast<float>(mTrimStart);
    const float trimStop = static_cast<float>(mTrimStop);
    const float u = SafeClamp(position + d * granular::kVoiceOffsets[voice], trimStart, trimStop);
    const float room = mReverse ? u - static_cast<float>(mPlayEnd) : static_cast<float>(mPlayEnd) - u;
    const double step = static_cast<double>(mRate) * mPitchRatios[voice] * pitchRatio;
    const float frames = SafeClamp(durationMs + sizeOffset, 1.0f, 2000.0f) * 0.001f * mSampleRate *
                         static_cast<float>(std::fabs(step));
    const float length = std::min(std::max(frames, 0.0f), room);
    if (!(length > 0.0f) || pool.mSlots.IsFull())
        return false;

    const GrainSlotPool::TakeResult taken = pool.mSlots.TakeHead();
    if (!taken.mTaken)
        return false;
    const uint16_t index = taken.mSlot;
    pool.mPrevious[index] = pool.mTail;
    pool.mNext[index] = GrainSlotPool::kNone;
    if (pool.mTail != GrainSlotPool::kNone)
        pool.mNext[pool.mTail] = index;
    else
        pool.mHead = index;
    pool.mTail = index;

    Grain& grain = pool.mGrains[index];
    grain = Grain{};
    grain.mForward = static_cast<double>(w) < mRandomDirection;
    if (grain.mForward)
    {
        grain.mFirstPosition = u;
        grain.mLastPosition = u + d * length;
        grain.mStep = step;
    }
    else
    {
        grain.mFirstPosition = u + d * std::trunc(length);
        grain.mLastPosition = u;
        grain.mStep = -step;
    }
    grain.mEnd = grain.mLastPosition;
    grain.mEnvelopePosition = grain.mFirstPosition;
    grain.mReadPosition = grain.mFirstPosition;
    grain.mStartSample = n;
    grain.mSlot = static_cast<uint32_t>(mSelectedSlot);
    grain.mLength = length;
    grain.mLeftGain = leftGain;
    grain.mRightGain = rightGain;
    grain.mRootFrequency = mRootFrequency;
    grain.mLeftData = mSelectedSample->mChannels[0].data();
    grain.mRightData =
        mSelectedSample->mNumChannels == 2 ? mSelectedSample->mChannels[1].data() : grain.mLeftData;
    grain.mMaxPosition = static_cast<double>(mSelectedFrames - 2);
    grain.mEnvelopeShape = mShapeScratch.mShape;
    grain.mEnvelopeA = mShapeScratch.mA;
    grain.mEnvelopeB = mShapeScratch.mB;
    grain.mResonator = mResonatorIndex;
    grain.mReverse = mReverse;
    grain.mMovingDown = grain.mStep < 0.0;

    if (tracked && mTrackedPool.GetTakenCount() < granular::kSharedPoolSlots)
    {
        const GrainSlotPool::TakeResult entry = mTrackedPool.TakeHead();
        if (entry.mTaken)
        {
            mTrackedGrains[entry.mSlot] = index;
            grain.mTrackedEntry = entry.mSlot;
            grain.mTracked = true;
        }
    }

    if (mBitCrusherOn)
    {
        if (mPitchFollow)
        {
            const float v = Plain(kBitCrushDecimate);
            const float target = mTargetFrequency * pitchRatio;
            grain.mCrusher.SetPeriod(target > 0.0f ? v * 130.81279f / target * kInverse44100 *
                                                         mSelectedSample->mSampleRate
                                                   : 1.0f);
        }
        else
            grain.mCrusher.SetPeriod(mCrusher.mPeriod);
    }
    grainIndex = index;
    return true;
}

float SampleGranularOsc::Envelope(const Grain& grain) const noexcept
{
    const double reference = grain.mForward ? grain.mFirstPosition : grain.mLastPosition;
    double distance = grain.mEnvelopePosition - reference;
    if (grain.mReverse)
        distance = -distance;
    const float length = grain.mLength;
    const float x = SafeClamp(static_cast<float>(distance / static_cast<double>(length)), 0.0f, 1.0f);
    const float a = grain.mEnvelopeA;
    const float b = grain.mEnvelopeB;
    switch (grain.mEnvelopeShape)
    {
    case 0:
        return x <= a ? x / a : (x - 1.0f) / (a - 1.0f);
    case 1:
        if (x < a)
            return x / a;
        return x > 1.0f - a ? (1.0f - x) / a : 1.0f;
    case 2:
        if (x < a)
            return 0.5f + 0.5f * FastSine(x / b + 0.75f);
        if (x > 1.0f - a)
            return 0.5f + 0.5f * FastSine((1.0f - x) / b + 0.75f);
        return 1.0f;
    case 3:
        return FastPow2(-0.7213475f * a * (x - 0.5f) * (x - 0.5f));
    case 4:
    {
        const float y = (x - 0.5f) * 31.415928f * a;
        // Close to the centre the sine's phase loses its precision; the
        // limit there is 1.
        if (std::fabs(y) < 1e-3f)
            return 1.0f;
        float window = 1.0f;
        if (x < 0.1f)
            window = 0.5f + 0.5f * FastSine(5.0f * x + 0.75f);
        else if (x > 0.9f)
            window = 0.5f + 0.5f * FastSine(5.0f * (1.0f - x) + 0.75f);
        return window * FastSine(y * 0.15915494f + 5.0f) / y;
    }
    case 5:
        return (FastPow2(kExpScale * b * x) - 1.0f) * a;
    case 6:
        return (FastPow2(kExpScale * b * (1.0f - x)) - 1.0f) * a;
    default:
    {
        const float t = x * length;
        const float attack = mAttackLength;
        if (t < attack)
            return attack > 0.0f ? t / attack : 1.0f;
        if (t >= length)
            return 0.0f;
        const float y = (t - attack) / (length - attack);
        return 1.0f + a * (1.0f - FastPow2(-kExpScale * b * y));
    }
    }
}

void SampleGranularOsc::RenderVoice(uint32_t voice, float** destination, uint32_t frames) noexcept
{
    VoicePool& pool = mPools[voice];
    for (uint16_t g = pool.mHead; g != GrainSlotPool::kNone; g = pool.mNext[g])
        RenderGrain(voice, g, destination, frames);
}

void SampleGranularOsc::RenderGrain(uint32_t voice, uint16_t index, float** destination,
                                    uint32_t frames) noexcept
{
    VoicePool& pool = mPools[voice];
    Grain& grain = pool.mGrains[index];
    if (grain.mPending)
        return;
    float* envelope = mScratch.data() + kScratchEnvelope * mBlockSize;
    float* leftValues = mScratch.data() + kScratchGrainLeft * mBlockSize;
    float* rightValues = mScratch.data() + kScratchGrainRight * mBlockSize;
    const float* osc = mScratch.data() + (kScratchOsc + voice) * mBlockSize;
    Resonator& resonator = mResonators[grain.mResonator % kResonatorCount];
    const double fm =
        mFmOn ? static_cast<double>(kFmScale * mFmAmount /
                                    std::max(grain.mRootFrequency, kSampleGranularOscMinFrequency))
              : 0.0;

    const uint32_t first = std::min(grain.mStartSample, frames);
    uint32_t last = first;
    bool ended = false;
    for (uint32_t i = first; i < frames && !ended; ++i)
    {
        if (mFmOn)
            grain.mReadPosition =
                SafeClamp(grain.mReadPosition + static_cast<double>(osc[i]) * fm, 0.0, grain.mMaxPosition);
        leftValues[i] = ReadLinear(grain.mLeftData, grain.mReadPosition, grain.mMaxPosition);
        rightValues[i] = ReadLinear(grain.mRightData, grain.mReadPosition, grain.mMaxPosition);
        float e = 0.0f;
        if (grain.mRelease)
        {
            e = grain.mEnvelopeValue;
            if (std::fabs(e) < mReleaseStep)
            {
                e = 0.0f;
                grain.mReleaseDone = true;
            }
            else
                e += e > 0.0f ? -mReleaseStep : mReleaseStep;
        }
        else
            e = Envelope(grain);
        grain.mEnvelopeValue = e;
        envelope[i] = e;
        if (mResonatorOn)
            resonator.mActive[i] = 1;
        grain.mEnvelopePosition += grain.mStep;
        grain.mReadPosition += grain.mStep;
        last = i + 1;
        ended = grain.mReleaseDone || (grain.mMovingDown ? grain.mEnvelopePosition <= grain.mEnd
                                                         : grain.mEnvelopePosition >= grain.mEnd);
    }
    if (ended)
    {
        grain.mPending = true;
        pool.mPending[pool.mPendingCount++] = index;
    }

    if (mBitCrusherOn)
    {
        for (uint32_t i = first; i < last; ++i)
            grain.mCrusher.Process(mCrusherSettings, leftValues[i], &rightValues[i]);
        grain.mCrusher.FlushState();
    }

    float* outLeft = nullptr;
    float* outRight = nullptr;
    if (destination != nullptr)
    {
        outLeft = destination[0];
        outRight = destination[1];
    }
    else
    {
        outLeft =
            mScratch.data() + (kScratchResonatorIn + 2 * (grain.mResonator % kResonatorCount)) * mBlockSize;
        outRight = outLeft + mBlockSize;
    }
    const float* voiceLeft = mLeftGains[voice];
    const float* voiceRight = mRightGains[voice];
    const float gl = grain.mLeftGain;
    const float gr = grain.mRightGain;
    for (uint32_t i = first; i < last; ++i)
    {
        outLeft[i] += voiceLeft[i] * gl * envelope[i] * leftValues[i];
        outRight[i] += voiceRight[i] * gr * envelope[i] * rightValues[i];
    }
    grain.mStartSample = 0;
}

void SampleGranularOsc::FreePending(uint32_t voice) noexcept
{
    VoicePool& pool = mPools[voice];
    for (uint32_t k = 0; k < pool.mPendingCount; ++k)
    {
        const uint16_t g = pool.mPending[k];
        const uint16_t previous = pool.mPrevious[g];
        const uint16_t next = pool.mNext[g];
        if (previous != GrainSlotPool::kNone)
            pool.mNext[previous] = next;
        else
            pool.mHead = next;
        if (next != GrainSlotPool::kNone)
            pool.mPrevious[next] = previous;
        else
            pool.mTail = previous;
        pool.mPrevious[g] = pool.mNext[g] = GrainSlotPool::kNone;
        Grain& grain = pool.mGrains[g];
        if (grain.mTracked)
        {
            mTrackedPool.Release(GrainSlotPool::Pack(grain.mTrackedEntry, GrainSlotPool::kNone));
            mTrackedGrains[grain.mTrackedEntry] = GrainSlotPool::kNone;
            grain.mTracked = false;
        }
        grain.mPending = false;
        pool.mSlots.Release(GrainSlotPool::Pack(g, GrainSlotPool::kNone));
    }
    pool.mPendingCount = 0;
}

void SampleGranularOsc::RunResonators(float** out, uint32_t frames) noexcept
{
    const float* stretch = mScratch.data() + kScratchStretch * mBlockSize;
    const float* dryWet = mScratch.data() + kScratchDryWet * mBlockSize;
    for (uint32_t i = 0; i < frames; ++i)
    {
        const float h = 1.0f / SafeClamp(stretch[i], 1.0f, 2.0f);
        const float w = dryWet[i];
        for (uint32_t r = 0; r < kResonatorCount; ++r)
        {
            Resonator& resonator = mResonators[r];
            const float* inputs = mScratch.data() + (kScratchResonatorIn + 2 * r) * mBlockSize;
            for (uint32_t c = 0; c < 2; ++c)
            {
                if (resonator.mActive[i] != 0)
                {
                    const float x = inputs[c * mBlockSize + i];
                    const float filtered = resonator.mHighPass.Run(resonator.mLowPass.Run(x, c), c);
                    const float y = h * resonator.RunBands(filtered, c);
                    out[c][i] += (1.0f - w) * x + w * y / 6.0f;
                }
                else
                    out[c][i] += w * h * resonator.RunBands(0.0f, c) / 6.0f;
            }
            resonator.mActive[i] = 0;
        }
    }
    for (Resonator& resonator : mResonators)
        resonator.FlushState();
}

// ---------------------------------------------------------------------------
// Output stage shared by both playback modes

void SampleGranularOsc::OutputStage(ProcessBlock& block, uint32_t frames) noexcept
{
    float* left = block.mOutputs[0];
    float* right = block.mOutputs[1];
    const float* oscVolume = mScratch.data() + kScratchOscVolume * mBlockSize;
    for (uint32_t m = 0; m < mVoiceCount; ++m)
    {
        const float* osc = mScratch.data() + (kScratchOsc + m) * mBlockSize;
        const float* gl = mLeftGains[m];
        const float* gr = mRightGains[m];
        for (uint32_t i = 0; i < frames; ++i)
        {
            const float layer = osc[i] * oscVolume[i];
            left[i] += gl[i] * layer;
            right[i] += gr[i] * layer;
        }
    }
    if (mRingModOn)
    {
        const float* amount = mScratch.data() + kScratchRingMod * mBlockSize;
        const float* osc = mScratch.data() + kScratchOsc * mBlockSize;
        for (uint32_t i = 0; i < frames; ++i)
        {
            const float a = amount[i];
            const float factor = (1.0f + 0.41253754f * a) * (1.0f - a + a * osc[i]);
            left[i] *= factor;
            right[i] *= factor;
        }
    }
    float activity = 0.0f;
    if (mActive)
    {
        mActivityCounter += static_cast<int32_t>(frames);
        if (mActivityCounter > mActivityHold)
            mActive = false;
        else
            activity = 1.0f;
    }
    SetParameterPlain(Flat(kActivity), activity);
}

} // namespace Velkaro::dsp
