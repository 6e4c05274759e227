/*
 * Plays the sample slot chosen at a note's start, either as a plain sampler or as grains, and
 * layers oscillators and one effect on top. Prepare pulls parameters into members and smoother
 * targets, and on a note's first block StartNote picks the slot and effect and makes the smoothers
 * jump. ProcessImpl then works from that state in a fixed order: smoothed control buffers, grain
 * clock, unison voices, oscillators, playback, output stage. The steps pass signals to one another
 * through sections of mScratch, each mBlockSize long, so a longer block is refused. Buffers are
 * sized in SetSampleRateImpl and grain pools in the constructor, and a reset rewrites them at the
 * same size.
 */
#include "dsplib/oscillators/SampleGranularOsc.h"
#include "dsplib/oscillators/SampleGranularOscMath.h"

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

// Damping of the two output filters: about the square root of 2, a maximally
// flat (Butterworth) response.
constexpr float kOutputDamping = 1.4142071f;
// The phase helper takes its input buffer as connected when the header float
// before the samples holds this mark, the modulation marker every module
// writes there for a buffer that carries a signal.
constexpr float kHelperMarker = 1.2345600128173828f;

// Pitch offsets in semitones beyond this are clamped; the playback rate is
// held to 8 octaves either way anyway.
constexpr float kMaxPitchOffset = 128.0f;

// The slot families in own-index order of their bases.
struct SlotFamily
{
    // Own index of the first slot's parameter; slot n, counted from 0, sits at mBase + n.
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
    // Names are placed by index, so the order of the table has no effect. An index that neither
    // this table nor the slot families cover keeps an empty name.
    for (const auto& [own, name] : named)
        names[own] = name;
    // Slots count from 0 in the index but from 1 in the name: kSlotGain + 2 becomes "Slot3_Gain".
    for (const SlotFamily& family : kSlotFamilies)
        for (uint32_t slot = 0; slot < P::kSlotCount; ++slot)
            names[family.mBase + slot] = "Slot" + std::to_string(slot + 1) + "_" + family.mName;
    return names;
}

// s(x) of the resonator inharmonicity: 0..3 for x in -1..1.
inline float StretchExponent(float x) noexcept
{
    // Both branches give 1 at x = 0, so the curve has no jump there, but the upper half is twice
    // as steep: -0.5 gives 0.5, while 0.5 gives 2.
    return x <= 0.0f ? x + 1.0f : 2.0f * x + 1.0f;
}

// Lengthens [start, stop] to minLength when it is shorter, by moving stop
// up, or, where that would pass limit, by ending at limit and starting
// minLength before it.
inline void KeepMinimumLength(uint32_t& start, uint32_t& stop, uint32_t limit, uint32_t minLength) noexcept
{
    // The limit must be at least minLength, or the unsigned subtraction below wraps around. With a
    // minimum of 20 and a limit of 100, the range 10 to 15 becomes 10 to 30, and 90 to 95 becomes
    // 80 to 100.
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
    // An index past the block's input count and an absent input array both give null, so RunUnison
    // and RunModOscillators can fill their input lists without checking the block themselves.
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
    // Set after ConfigureParameters, because the plain value 1 has to be placed within the 0 to 2
    // range installed there. The factor multiplies the oscillator frequencies, so 1 leaves the
    // tuning unchanged.
    SetParameterPlain(Flat(kMasterTuneFactor), 1.0f);

    for (ModOsc& osc : mModOscs)
    {
        // 73 steps of 1 from -36 reach up to 36 and put 0 in the middle, at normalized 0.5.
        // ReadModOscs relies on this when it sends 0.5 to switch the semitone offset off.
        osc.SetParameterDiscrete(ModOsc::kSemitone, 73, -36.0f, 1.0f);
        osc.SetParameterMapping(ModOsc::kFinetune, MappingTools::PotardMappingType::Linear, false, -1.0f,
                                1.0f, 1.0f, 0.5f);
    }

    GranularPhaseHelper& helper = GetMember<1>();
    helper.UseGrainRates();
    helper.SetParameterPlain(IGenerator::kMode, static_cast<float>(IGenerator::kRetriggeredLoop));
    // One rate value per block is enough here: ProcessImpl writes a single density value into the
    // helper's input 0 before running it.
    helper.SetRateModulation(IGenerator::kRateModulationPerBlock, 0);

    GetMember<0>().SetParameter(Unison::kOn, 0.0f);

    for (VoicePool& pool : mPools)
    {
        pool.mSlots.Resize(granular::kVoicePoolSlots);
        // The grains in use form a linked list kept in index arrays beside the records, from mHead
        // through mNext, with kNone as the end mark. Indices rather than pointers link the grains,
        // so a link means the same slot in each of these arrays.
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
    // One row of the mapping table: own parameter index, curve kind, plain range and curve shape.
    struct Mapped
    {
        uint32_t mOwn;
        uint32_t mKind;
        float mMin;
        float mMax;
        float mShape;
    };
    const Mapped mapped[] = {
        {kFreq, Linear, granular_math::kSampleGranularOscMinFrequency,
         granular_math::kSampleGranularOscMaxFrequency, 1.0f},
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
    // The container's setters take a flat index, so the own index goes through Flat first.
    // GetOwnParameterRecord, used for the slots below, takes the own index directly.
    for (const Mapped& m : mapped)
        SetParameterMapping(Flat(m.mOwn), m.mKind, false, m.mMin, m.mMax, m.mShape, 0.5f);

    // A count of n gives the plain values 0 to n - 1, which Index later uses as its bounds. The
    // three values of kModOscTuningMode, for example, are the modes 0, 1 and 2 that
    // RunModOscillators tells apart. Raising a count therefore also needs a branch or table entry
    // for the new value.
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
            .SetMapping(Linear, false, granular_math::kSampleGranularOscMinFrequency,
                        granular_math::kSampleGranularOscMaxFrequency, 1.0f, 0.5f);
        GetOwnParameterRecord(kSlotLoopType + slot).SetDiscrete(2, 0.0f, 1.0f);
        GetOwnParameterRecord(kSlotGain + slot).SetMapping(Linear, false, -20.0f, 20.0f, 1.0f, 0.5f);
    }
}

void SampleGranularOsc::SetSampleRateImpl(float rate)
{
    // The slot is dropped because the playback state was set up for the old rate. ProcessImpl
    // writes silence until StartNote selects a slot again.
    mSelectedSlot = -1;
    mSelectedSample = nullptr;
    mSampleRate = rate;
    // The rate must not be zero, as it is a divisor here and in the release step.
    mInverseSampleRate = 1.0f / rate;
    mBlockSize = GetEngineBlockSize(rate);
    const size_t b = mBlockSize;

    mScratch.assign(kScratchCount * b, 0.0f);
    // One array holds the left gains of the voices followed by their right gains, mBlockSize
    // values per voice. The assignment may move the storage, so the pointers into it have to be
    // taken again right after it.
    mVoiceGains.assign(2 * kMaxVoices * b, 0.0f);
    for (uint32_t v = 0; v < kMaxVoices; ++v)
    {
        mOwnLeftGains[v] = mVoiceGains.data() + v * b;
        mOwnRightGains[v] = mVoiceGains.data() + (kMaxVoices + v) * b;
    }
    // Four header floats come before the samples. The mark goes into the last of them, index 3,
    // directly in front of the buffer that ProcessImpl hands to the helper from index 4.
    mHelperInput.assign(b + 4, 0.0f);
    mHelperInput[3] = kHelperMarker;

    for (ModOsc& osc : mModOscs)
        osc.SetSampleRate(rate);

    // Voice 0 gets unity gain on both sides; RunUnison falls back to these two buffers when it has
    // no unison voices to offer. This has to follow the assignment above, which fills the array
    // with zeros.
    std::fill_n(mOwnLeftGains[0], b, 1.0f);
    std::fill_n(mOwnRightGains[0], b, 1.0f);

    // This smoother moves once per block through Next, as the filter coefficients are computed per
    // block. The ones below fill a buffer with a value per sample, hence the step of 1 in their
    // set-up.
    mFilterSmoother.SetSampleRate(mBlockSize, rate);
    for (SmootherInterpLPF* s : {&mSlotGainSmoother, &mSlotPanSmoother, &mMainVolumeSmoother,
                                 &mOscVolumeSmoother, &mRingModSmoother, &mDryWetSmoother, &mStretchSmoother})
        s->SetSampleRate(1, mBlockSize, rate);

    for (Resonator& r : mResonators)
        r.Resize(mBlockSize);

    // Times become sample counts here. At 48000 the release step is about 0.0052, so a fade from 1
    // to 0 in such steps lasts 192 samples or 4 ms; the attack is 24 samples, the activity hold
    // 960 and the tracking interval 2400.
    mReleaseStep = 249.99998f / rate;
    mAttackLength = 0.0005f * rate;
    mActivityHold = static_cast<int32_t>(0.02f * rate);
    mTrackingInterval = static_cast<int32_t>(0.05f * rate);
    mTrackingCounter = 0;

    // The pair matches a first-order high-pass from the bilinear transform with its cutoff at 10
    // Hz, 31.415928 being pi times 10. At 48000 the values are about 0.99935 and -0.99869.
    mCrusherSettings.mDcA = rate / (rate + 31.415928f);
    mCrusherSettings.mDcB = (31.415928f - rate) / (rate + 31.415928f);

    // The gain at the bottom of each volume range, computed by the same DbToGain call that feeds
    // the smoothers. RenderVolumeBuffers compares against it for exact equality, so the two
    // computations have to stay alike.
    mMainVolumeFloor = granular_math::DbToGain(GetOwnParameterRecord(kMainVolume).NormalizedToPlain(0.0f));
    mOscVolumeFloor = granular_math::DbToGain(GetOwnParameterRecord(kModOscVolume).NormalizedToPlain(0.0f));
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
        // With the slots freed, the list ends must go back to kNone too, or a walk from mHead
        // would run through grains that are no longer taken. The pending count and the flag in
        // each grain are cleared together for the same reason: they describe the same set.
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
        // Oscillators after the first get a random phase, so that unison voices of nearly equal
        // pitch do not start in step and pile up into one peak. The first one is left as its own
        // reset put it.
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
    // An identity record keeps these bounds of 0 and 1. That is why PitchOffset does not use this
    // function: an offset of 12 semitones would come out as 1.
    float lo = 0.0f;
    float hi = 1.0f;
    if (record.GetKind() == ModuleParameter::kDiscrete)
    {
        lo = record.GetLow();
        hi = record.GetHigh();
    }
    else if (record.GetKind() != ModuleParameter::kIdentity)
    {
        // The ends are sorted because a mapping may be given with mMin above mMax, while the clamp
        // needs the lower bound first.
        lo = std::min(record.GetMapping().mMin, record.GetMapping().mMax);
        hi = std::max(record.GetMapping().mMin, record.GetMapping().mMax);
    }
    return granular_math::SafeClamp(value, lo, hi);
}

float SampleGranularOsc::Plain(uint32_t own) noexcept
{
    return RangeClamp(own, GetOwnParameterRecord(own).GetPlainValue());
}

float SampleGranularOsc::Normalized(uint32_t own) noexcept
{
    return granular_math::Clamp01(GetOwnParameterRecord(own).GetNormalizedValue());
}

float SampleGranularOsc::Modulated(const ProcessBlock& block, uint32_t own, uint32_t input) noexcept
{
    return RangeClamp(own, GetOwnParameterRecord(own).GetModulatedValue(block, input));
}

int32_t SampleGranularOsc::Index(uint32_t own) noexcept
{
    const ModuleParameter& record = GetOwnParameterRecord(own);
    // A record that is not discrete counts as a switch with the indices 0 and 1.
    const int32_t last =
        record.GetKind() == ModuleParameter::kDiscrete ? static_cast<int32_t>(record.GetHigh()) : 1;
    return PlainToIndex(GetOwnParameterRecord(own).GetPlainValue(), last);
}

float SampleGranularOsc::PitchOffset(const ProcessBlock& block, uint32_t own, uint32_t input) noexcept
{
    // "Coarse" is an identity record whose plain value owners may set to any
    // number of semitones; only non-finite and absurd values are cut.
    return granular_math::SafeClamp(GetOwnParameterRecord(own).GetModulatedValue(block, input),
                                    -kMaxPitchOffset, kMaxPitchOffset);
}

// ---------------------------------------------------------------------------
// Per-block parameter intake

bool SampleGranularOsc::Prepare(ProcessBlock& block) noexcept
{
    if (Changed(kKeyMap))
        UpdateKeyMap();
    if (Changed(kKVKeyMap))
        UpdateKeyVelocityMap();
    // StartNote reads the loop switch itself, so FollowLoopSwitch is left for later blocks.
    // StartNote also has to come before ReadAmounts, which needs the mRingModOn flag that
    // SelectEffect sets.
    if (IsFirstBlock())
        StartNote(block);
    else if (mSelectedSlot >= 0 && Changed(kSlotLoopOn + static_cast<uint32_t>(mSelectedSlot)))
        FollowLoopSwitch();
    if (Changed(kMaxGrains))
        ApplyGrainLimit();
    ReadSwitches();
    ReadAmounts(block);
    ReadBitCrusher(block);
    FollowSlotGainAndPan();
    ReadModOscs();
    ReadTuningAndArrows();
    ReadGrainSize(block);
    ReadDensityAndPan();
    return true;
}

// A note's first block: the slot, its playback and every smoother start
// where the parameters stand.
void SampleGranularOsc::StartNote(ProcessBlock& block) noexcept
{
    // Sets mSelectedSlot and mSelectedSample, on which the rest of this function depends. A
    // negative slot means nothing to play: the slot parameters are then skipped, since their index
    // is the base plus the slot.
    SelectSlot(block);
    mChannels = mSelectedSlot >= 0 ? static_cast<uint32_t>(mSelectedSample->mNumChannels) : 0;
    mGranular = Normalized(kGranularOn) > 0.5f;
    if (mSelectedSlot >= 0)
    {
        const auto s = static_cast<uint32_t>(mSelectedSlot);
        // Direction and loop type are read here and not in the later steps of Prepare, so a change
        // during a note waits for the next one. The loop switch is the exception and is followed
        // while the note sounds.
        mReverse = Normalized(kSlotReverse + s) > 0.5f;
        mLooping = Normalized(kSlotLoopOn + s) > 0.5f;
        mLoopType = Index(kSlotLoopType + s);
        SetUpPlayback(block);
        // 10 ms at the sample's own rate, but less than the playable length: a 44100 Hz sample
        // gives 441 frames, or 199 if 200 frames are selected.
        mEndFade = std::min(std::max(0.01f * mSelectedSample->mSampleRate, 0.0f),
                            static_cast<float>(mSelectedFrames - 1));
        // Jumping instead of setting a target keeps a new note from gliding in from the gain, pan
        // or filter position of the previous one.
        mSlotGainSmoother.Jump(granular_math::DbToGain(Plain(kSlotGain + s)));
        mSlotPanSmoother.Jump(Plain(kSlotPan + s));
    }
    mFilterSmoother.Jump(Modulated(block, kFilter, kInFilter));
    mMainVolumeSmoother.Jump(granular_math::DbToGain(Modulated(block, kMainVolume, kInMainVolume)));
    mOscVolumeSmoother.Jump(granular_math::DbToGain(Modulated(block, kModOscVolume, kInModOscVolume)));
    mRingModSmoother.Jump(Modulated(block, kRingModAmount, kInRingMod));
    mDryWetSmoother.Jump(Modulated(block, kResonatorDryWet, kInDryWet));
    mStretchSmoother.Jump(StretchExponent(Modulated(block, kResonatorInharmonicity, kInInharmonicity)));

    // The effect must be known before the filter is computed, because ComputeOutputFilter sets the
    // resonators' pre-filters just when mResonatorOn is set. Storing mLastFilter lets ProcessImpl
    // skip the computation until the smoothed value moves.
    SelectEffect();
    mLastFilter = mFilterSmoother.GetCurrent();
    ComputeOutputFilter();
}

// Which one effect runs for this note.
void SampleGranularOsc::SelectEffect() noexcept
{
    // Clearing the flags first leaves at most one effect type on. The modulation type is the one
    // that sets two flags, ring modulation and FM.
    mUnisonOn = mRingModOn = mResonatorOn = mBitCrusherOn = mFmOn = false;
    const int32_t fxType = Index(kFXType);
    // The unison member's switch follows the type even while "FXOn" is off. Whether it is run
    // depends on mUnisonOn, and RunUnison turns the switch off again when that is false.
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
}

// The selected slot's loop switched during the note.
void SampleGranularOsc::FollowLoopSwitch() noexcept
{
    const bool on = Normalized(kSlotLoopOn + static_cast<uint32_t>(mSelectedSlot)) > 0.5f;
    if (mLooping && !on)
    {
        // Loop type 1 goes on looping and leaves a request to stop at the end, while the other
        // type stops at once.
        if (mLoopType == 1)
            mStopLoopingAtEnd = true;
        else
            mLooping = false;
    }
    else if (!mLooping && on)
    {
        // Looping resumes if the play position can still run into the loop. For a loop from 1000
        // to 2000 played forward, position 500 or 1500 turns it on, and 2500 is past the end and
        // leaves it off. Voice 0's first channel speaks for the others.
        const double position = mVoices[0][0].mPosition;
        mLooping = mReverse ? position >= mLoopStart : position <= mLoopEnd;
    }
}

// A lower grain limit releases the grains beyond it.
void SampleGranularOsc::ApplyGrainLimit() noexcept
{
    // Bounded by the table too: an owner may re-shape the record.
    const auto entry = std::min(static_cast<size_t>(Index(kMaxGrains)), granular::kGrainCounts.size() - 1);
    // The limit is one above the table entry: an entry of 4 gives 5. With 8 grains live, the
    // excess is then 3.
    mGrainLimit = granular::kGrainCounts[entry] + 1;
    for (VoicePool& pool : mPools)
    {
        const uint32_t live = pool.mSlots.GetTakenCount();
        uint32_t excess = live > mGrainLimit ? live - mGrainLimit : 0;
        // Walks from the head of the list and flags as many grains as are in excess. They are not
        // unlinked here, so the list stays intact during the walk and the taken count does not
        // drop yet.
        for (uint16_t g = pool.mHead; g != GrainSlotPool::kNone && excess > 0; g = pool.mNext[g], --excess)
            pool.mGrains[g].mRelease = true;
    }
}

void SampleGranularOsc::ReadSwitches() noexcept
{
    if (Changed(kQuantize))
        mQuantize = Normalized(kQuantize) > 0.5f;
    if (Changed(kScale))
        PolyBlepFlags::Decode(mScale, static_cast<uint32_t>(Index(kScale)));
    if (Changed(kKeyTrack))
        mKeyTrack = Normalized(kKeyTrack) > 0.5f;
}

// The modulated amounts of the random spreads and the effects.
void SampleGranularOsc::ReadAmounts(const ProcessBlock& block) noexcept
{
    // Smoothed amounts get a new target here and move in ProcessImpl; the random spreads are
    // stored as they are and hold for the block.
    mFilterSmoother.SetTarget(Modulated(block, kFilter, kInFilter));

    mRandomDirection = Modulated(block, kRandomDirection, kInRandomDirection);
    mRandomDensity = Modulated(block, kRandomDensity, kInRandomDensity);
    mRandomPitch = Modulated(block, kRandomPitch, kInRandomPitch);
    mRandomStart = Modulated(block, kRandomStart, kInRandomStart);
    mRandomSize = Modulated(block, kRandomSize, kInRandomSize);
    mRandomPan = Modulated(block, kRandomPan, kInRandomPan);
    // Shares its modulation input with the random pan, so one signal on kInRandomPan moves both
    // amounts.
    mWidth = Modulated(block, kWidth, kInRandomPan);
    mRandomVolume = Modulated(block, kRandomVolume, kInRandomVolume);

    // Without the modulation effect the target is 0 whatever the parameter says.
    mRingModSmoother.SetTarget(mRingModOn ? Modulated(block, kRingModAmount, kInRingMod) : 0.0f);
    mDryWetSmoother.SetTarget(Modulated(block, kResonatorDryWet, kInDryWet));
    mResonatorTuning = Modulated(block, kResonatorFcCoarse, kInResonatorFc);
    mResonatorQ = Modulated(block, kResonatorQ, kInResonatorQ);
    mStretchSmoother.SetTarget(StretchExponent(Modulated(block, kResonatorInharmonicity, kInInharmonicity)));
    mFmAmount = Modulated(block, kFMAmount, kInFMAmount);
}

void SampleGranularOsc::ReadBitCrusher(const ProcessBlock& block) noexcept
{
    const float depth = Modulated(block, kBitCrushBitDepth, kInBitDepth);
    const float step = std::exp2(-depth);
    // mScale is the reciprocal of mDoubleStep, so multiplying by one and then the other restores a
    // value. A depth of 8 bits gives a step of 1/256, a scale of 128 and a double step of 1/128.
    mCrusherSettings.mScale = 0.5f / step;
    mCrusherSettings.mStep = step;
    mCrusherSettings.mDoubleStep = 2.0f * step;
    // Up to 8 bits the gate stays at 2 to the power of -8. Above that it shrinks with the
    // unmodulated depth: 10 bits give about 0.00098.
    mCrusherSettings.mGate = depth > 8.0f ? std::exp2(-Plain(kBitCrushBitDepth)) : 0.00390625f;
    if (Changed(kBitCrushPitchFollow))
        mPitchFollow = Normalized(kBitCrushPitchFollow) > 0.5f;
}

void SampleGranularOsc::FollowSlotGainAndPan() noexcept
{
    if (mSelectedSlot >= 0)
    {
        const auto s = static_cast<uint32_t>(mSelectedSlot);
        // Slot gain and pan have no modulation input, so setting the target on a change is enough.
        if (Changed(kSlotGain + s))
            mSlotGainSmoother.SetTarget(granular_math::DbToGain(Plain(kSlotGain + s)));
        if (Changed(kSlotPan + s))
            mSlotPanSmoother.SetTarget(Plain(kSlotPan + s));
    }
}

void SampleGranularOsc::ReadModOscs() noexcept
{
    if (Changed(kModOscTuningMode))
        mTuningMode = Index(kModOscTuningMode);
    for (ModOsc& osc : mModOscs)
    {
        if (Changed(kModOscWf))
            osc.SetParameter(ModOsc::kWaveform, Normalized(kModOscWf));
        // In mode 2 the pitch comes from kModOscFreq alone, so the semitone is held at its centre,
        // 0. A change of "Coarse" is ignored meanwhile but not lost: leaving the mode sends its
        // present value.
        if (Changed(kModOscTuningMode))
            osc.SetParameter(ModOsc::kSemitone, mTuningMode == 2 ? 0.5f : Normalized(kModOscCoarse));
        else if (Changed(kModOscCoarse) && mTuningMode != 2)
            osc.SetParameter(ModOsc::kSemitone, Normalized(kModOscCoarse));
        if (Changed(kModOscFine))
            osc.SetParameter(ModOsc::kFinetune, Normalized(kModOscFine));
    }
}

void SampleGranularOsc::ReadTuningAndArrows() noexcept
{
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
}

// The grain size in the unit the size mode names.
void SampleGranularOsc::ReadGrainSize(const ProcessBlock& block) noexcept
{
    if (Changed(kSizeMode))
        mSizeMode = Index(kSizeMode);
    // Mode 4 takes the size from a ratio table, modes 1 to 3 from the tempo, and mode 0 from the
    // absolute setting. Both tables are indexed by the modulated parameter, bounded to 0 to 6, so
    // modulation can step through the entries.
    if (mSizeMode == 4)
        mSizeRatio = granular::kGrainSizeRatios[static_cast<size_t>(
            PlainToIndex(Modulated(block, kGrainSizeRatio, kInGrainSize), 6))];
    else if (mSizeMode >= 1)
    {
        const float bars = granular::kSyncedGrainSizes[static_cast<size_t>(
            PlainToIndex(Modulated(block, kGrainSizeSynced, kInGrainSize), 6))];
        // A bar counts as four beats: a quarter bar at 120 beats per minute lasts 0.5 s. Mode 2
        // shortens that to a triplet of 0.333 s, and mode 3 lengthens it to a dotted 0.75 s. The
        // tempo is a divisor, which is why ProcessImpl stores positive, finite ones and ignores
        // the rest.
        float seconds = bars * 4.0f * 60.0f / mTempo;
        if (mSizeMode == 2)
            seconds *= 0.6666667f;
        else if (mSizeMode == 3)
            seconds *= 1.5f;
        mSyncedSize = seconds;
    }
    else
        mAbsoluteSize = Modulated(block, kGrainSizeAbsolute, kInGrainSize);
}

void SampleGranularOsc::ReadDensityAndPan() noexcept
{
    GranularPhaseHelper& helper = GetMember<1>();
    const int32_t densityType = Index(kDensityType);
    // Type 0 lets the clock run free; types 1 to 3 sync it to the tempo and select the helper's
    // synced types 0 to 2.
    if (densityType >= 1)
    {
        helper.SetParameter(IGenerator::kMidiSync, 1.0f);
        helper.SetParameterPlain(IGenerator::kRateSyncedType, static_cast<float>(densityType - 1));
    }
    else
        helper.SetParameter(IGenerator::kMidiSync, 0.0f);

    if (Changed(kPanMode))
        mPanMode = Index(kPanMode);
}

// ---------------------------------------------------------------------------
// Block processing

bool SampleGranularOsc::ProcessImpl(ProcessBlock& block) noexcept
{
    // Cleared before the early returns, so a block that leaves early reports no activity.
    // OutputStage writes the final value.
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
    // Also the state after a change of sample rate or when StartNote found no slot. The block
    // still counts as processed.
    if (mSelectedSlot < 0)
    {
        // Silence rather than whatever the caller's buffers held before.
        for (uint32_t c = 0; c < std::min(block.mNumOutputs, kOutputCount); ++c)
            if (block.mOutputs[c] != nullptr)
                std::fill_n(block.mOutputs[c], frames, 0.0f);
        return true;
    }
    // An empty block leaves before the smoothers, the clock and the voices move on.
    if (frames == 0)
        return true;

    // An unusable tempo leaves the last good one in place.
    if (std::isfinite(block.mTempo) && block.mTempo > 0.0f)
        mTempo = block.mTempo;

    // Stepped once per block, whatever its length. Coefficients are computed again just when the
    // value has moved.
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
    // Index 4 is the first sample after the header. The first sample of the density input stands
    // for the whole block.
    mHelperInput[4] = density;
    float* helperInputs[1] = {mHelperInput.data() + 4};
    // The copy keeps the block's length and timing but has its own input list, so the caller's
    // block is left untouched. The same pattern serves the unison and the oscillators.
    ProcessBlock helperBlock = block;
    helperBlock.mInputs = helperInputs;
    helperBlock.mNumInputs = 1;
    helperBlock.mOutputs = nullptr;
    helperBlock.mNumOutputs = 0;
    // The clock runs in sampler mode too, where its result has no effect on the playback.
    const bool clockRan = GetMember<1>().Process(helperBlock);

    // Has to come before the oscillators and the output stage, which loop over mVoiceCount and use
    // the pitch ratios and gains set here.
    RunUnison(block);

    if (mBitCrusherOn)
    {
        mDecimate = Modulated(block, kBitCrushDecimate, kInDecimate);
        // Without pitch follow the hold period is the same for the whole block, so it is set once
        // here, after mDecimate has been refreshed.
        if (!mPitchFollow)
            ComputeDecimation(false, mTargetFrequency, mCrusher);
    }

    float a = PitchOffset(block, kCoarse, kInCoarse);
    const float b =
        granular_math::SafeClamp(Modulated(block, kFine, kInFine), -kMaxPitchOffset, kMaxPitchOffset);
    if (mQuantize && IsInputConnected(block, kInCoarse))
    {
        const float plain = granular_math::SafeClamp(GetOwnParameterRecord(kCoarse).GetPlainValue(),
                                                     -kMaxPitchOffset, kMaxPitchOffset);
        // Just the modulation is snapped to the scale, and the parameter's own value is added back
        // unrounded. With the parameter at 2 and a modulated 5.3, the difference 3.3 is quantized;
        // if the scale takes it to 3, the result is 5.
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
            // The outputs must hold defined values here, because OutputStage adds to them and
            // scales them instead of overwriting them.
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
    const float f = granular_math::SafeClamp(mFilterSmoother.GetCurrent(), -1.0f, 1.0f);
    // One control drives both filters: negative values close the low-pass, positive ones raise the
    // high-pass, and 0 leaves them at 20000 and 20 Hz. At -0.5 the factor is 1/32, so the low-pass
    // falls to 625 Hz and the high-pass stays at 20. At 0.5 the factor is 32, and the high-pass
    // rises to 640 Hz.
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
    // The pre-filters take the cutoffs just computed, so this must follow the update of mLowCutoff
    // and mHighCutoff.
    for (Resonator& r : mResonators)
        r.SetPreFilters(mLowCutoff, mHighCutoff, mSampleRate);
}

void SampleGranularOsc::ComputeDecimation(bool pitchFollow, float targetFrequency,
                                          BitCrusherState& state) const noexcept
{
    const float v = mDecimate;
    const float rate = mSelectedSample != nullptr ? mSelectedSample->mSampleRate : mSampleRate;
    // A period of 1 is the result for a decimation of 1 or less, and with pitch follow for a
    // target frequency that is not positive. Otherwise the amount refers to 44100 Hz: 4 gives a
    // period of 4 for a 44100 Hz sample and 8 for an 88200 Hz one. Pitch follow gives the same at
    // a target of 130.81279 Hz and half of it an octave higher.
    float period = 1.0f;
    if (pitchFollow)
        period = targetFrequency > 0.0f
                     ? v * 130.81279f / targetFrequency * granular_math::kInverse44100 * rate
                     : 1.0f;
    else if (v > 1.0f)
        period = v * granular_math::kInverse44100 * rate;
    state.SetPeriod(period);
}

void SampleGranularOsc::RunUnison(ProcessBlock& block) noexcept
{
    Unison& unison = GetMember<0>();
    if (mUnisonOn)
    {
        float* inputs[5];
        // The five unison inputs lie side by side from kInUnison on; those the block does not have
        // are passed as null.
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
            // Limited to count - 1, so voice 0 is not counted as new. It is the reference from
            // which the others take their position.
            const uint32_t added = std::min(unison.GetNewVoiceCount(), count - 1);
            mVoiceCount = count;
            mUnisonStereo = unison.IsStereo();
            for (uint32_t v = 0; v < count; ++v)
            {
                mPitchRatios[v] = unison.GetPitchRatios()[v];
                // The gains are taken over as pointers to the unison's buffers, while the pitch
                // ratios above are copied.
                mLeftGains[v] = unison.GetLeftGains()[v];
                mRightGains[v] = unison.GetRightGains()[v];
            }
            const double d = mReverse ? -1.0 : 1.0;
            for (uint32_t v = count - added; v < count; ++v)
            {
                // New voices start ahead of voice 0 in the play direction, by less the higher
                // their number. Voice 1 with a random value of 0.5 starts 100 * 7 * 1.5 = 1050
                // frames ahead, or behind when reversed. The offset is drawn once per voice, so
                // both channels move by the same amount before the clamp.
                const double offset = 100.0 * (8.0 - v) * (1.0 + static_cast<double>(NextUnit())) * d;
                for (uint32_t c = 0; c < 2; ++c)
                    mVoices[v][c].mPosition = granular_math::SafeClamp(mVoices[0][c].mPosition + offset, 0.0,
                                                                       static_cast<double>(mTrimStop));
            }
            return;
        }
    }
    else
        unison.SetParameter(Unison::kOn, 0.0f);
    // Reached when unison is off and also when its processing fails: one voice at the original
    // pitch with unity gain on both sides.
    mVoiceCount = 1;
    mUnisonStereo = false;
    mPitchRatios[0] = 1.0f;
    mLeftGains[0] = mOwnLeftGains[0];
    mRightGains[0] = mOwnRightGains[0];
}

void SampleGranularOsc::RunModOscillators(ProcessBlock& block, float a, float b) noexcept
{
    // ProcessImpl has already returned for a negative slot, so the cast is in range.
    const auto s = static_cast<uint32_t>(mSelectedSlot);
    float f0 = 0.0f;
    // Mode 1 follows the base frequency without the pitch offsets, mode 2 has a frequency of its
    // own, and the remaining mode adds the note's and the slot's offsets. These are in semitones:
    // a sum of 12 doubles the frequency.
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
             std::exp2((a + b + Plain(kSlotFine + s) + Plain(kSlotTranspose + s)) * granular_math::kTwelfth);

    // In mode 2 the semitone input has already modulated the frequency above, so the oscillators
    // get null in its place and the signal does not act twice.
    float* inputs[2] = {mTuningMode == 2 ? nullptr : InputOrNull(block, kInModOscSemitone),
                        InputOrNull(block, kInModOscFine)};
    const uint32_t frames = block.mNumFrames;
    for (uint32_t m = 0; m < mVoiceCount; ++m)
    {
        // Each voice writes to its own three sections of the scratch buffer. The first is the
        // signal that OutputStage mixes.
        float* outputs[3] = {mScratch.data() + (kScratchOsc + m) * mBlockSize,
                             mScratch.data() + (kScratchOscAux1 + m) * mBlockSize,
                             mScratch.data() + (kScratchOscAux2 + m) * mBlockSize};
        ModOsc& osc = mModOscs[m];
        osc.SetParameterPlain(ModOsc::kFreq,
                              granular_math::SafeClamp(mPitchRatios[m] * f0,
                                                       granular_math::kSampleGranularOscMinFrequency,
                                                       granular_math::kSampleGranularOscMaxFrequency));
        ProcessBlock oscBlock = block;
        oscBlock.mInputs = inputs;
        oscBlock.mNumInputs = 2;
        oscBlock.mOutputs = outputs;
        oscBlock.mNumOutputs = 3;
        // OutputStage reads this buffer without knowing whether the oscillator ran, so a failure
        // must leave zeros and not the previous block.
        if (!osc.Process(oscBlock))
            std::fill_n(outputs[0], frames, 0.0f);
    }
    // The third output carries the first oscillator before its volume is applied.
    if (block.mNumOutputs > 2 && block.mOutputs[2] != nullptr)
        std::copy_n(mScratch.data() + kScratchOsc * mBlockSize, frames, block.mOutputs[2]);
}

void SampleGranularOsc::RenderVolumeBuffers(const ProcessBlock& block, uint32_t frames) noexcept
{
    // Ties a volume's smoother to its parameter, modulation input, scratch section and floor, so
    // one loop serves both volumes. The smoother is held by reference because FillBlock has to
    // advance the member itself.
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
        // The glide runs on the linear gain, not on decibels. The buffer is filled before the
        // check below, so a volume on its way down to the floor is still heard fading until the
        // smoother has settled.
        volume.mSmoother.SetTarget(granular_math::DbToGain(Modulated(block, volume.mOwn, volume.mInput)));
        volume.mSmoother.FillBlock(out, frames);
        // The low end of the range means silence, not its nominal gain.
        if (volume.mSmoother.IsSettled() && volume.mSmoother.GetCurrent() == volume.mFloor)
            std::fill_n(out, frames, 0.0f);
    }
}

// ---------------------------------------------------------------------------
// Output stage shared by both playback modes

void SampleGranularOsc::OutputStage(ProcessBlock& block, uint32_t frames) noexcept
{
    // Playback has to have written both outputs by now, since the oscillator layers are added on
    // top of it.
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
        // Comes after the layers are mixed in, so the oscillators are ring modulated along with
        // the sample. Voice 0's oscillator is the modulator for both channels, before its volume
        // is applied.
        const float* amount = mScratch.data() + kScratchRingMod * mBlockSize;
        const float* osc = mScratch.data() + kScratchOsc * mBlockSize;
        for (uint32_t i = 0; i < frames; ++i)
        {
            const float factor = RingModulationGain(amount[i], osc[i]);
            left[i] *= factor;
            right[i] *= factor;
        }
    }
    float activity = 0.0f;
    if (mActive)
    {
        // Activity is reported until the count of frames passes the hold time. At 48000 the hold
        // is 960: from a count of 0, blocks of 256 frames report 1 at 256, 512 and 768, and the
        // fourth, at 1024, reports 0 and clears mActive.
        mActivityCounter += static_cast<int32_t>(frames);
        if (mActivityCounter > mActivityHold)
            mActive = false;
        else
            activity = 1.0f;
    }
    SetParameterPlain(Flat(kActivity), activity);
}

} // namespace Velkaro::dsp
