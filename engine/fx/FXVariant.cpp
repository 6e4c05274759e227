/*
 * Sets up one slot of the global effect chain and keeps its panner's rate control consistent; the
 * base variant and the types themselves do the signal processing. Construction builds the types,
 * links "Dry_Wet" to their mixes and then imposes the chain's ranges on them. Afterwards both
 * parameter setters watch a single index, the panner's rate kind, translate it into two records of
 * the panner's LFO and pass the value on to the base. Those two LFO records can also be set
 * directly by their own indices, so whichever write comes later decides how the panner runs.
 */
#include "engine/fx/FXVariant.h"

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "dsplib/effects/DattorroCore.h"
#include "dsplib/generators/LFO.h"
#include "dsplib/generators/PlainIndex.h"

#include <tuple>
#include <vector>

namespace Velkaro::engine
{

namespace
{

using namespace MappingTools::PotardMappingType;
using dsp::BitCrusher;
using dsp::Chorus;
using dsp::Compressor;
using dsp::DattorroCore;
using dsp::Delay;
using dsp::Flanger;
using dsp::LFO;
using dsp::MultiModeFilter;
using dsp::ParamEq;
using dsp::Phaser;
using dsp::Reverb;
using dsp::StereoPan;
using dsp::TubeScreamer808;

// A resting slot has waited out every echo its delay can still hold.
static_assert(FXVariant::kRestHoldSeconds * 1000.0 > Delay::kMaxEchoMs &&
              FXVariant::kRestHoldSeconds > Delay::kMaxSyncedSeconds);

// Tempo-synchronised phaser rates, in bars, that "RateSynced" indexes.
const std::vector<float> kPhaserSyncTable = {4.0f, 2.0f, 1.0f, 0.5f, 0.25f, 0.125f, 0.0625f, 0.03125f};

// The LFO sits inside the panner, so a record of it is reached by adding the panner's band, the
// LFO's place in that band and the LFO's own index. The assertion pins the sums to 185 and 188: a
// parameter added to an earlier type stops the build here instead of silently steering another
// record.
constexpr uint32_t kPanLfo = FXVariant::TypeOffset(FXVariant::kStereoPan) + StereoPan::kLfoOffset;
constexpr uint32_t kPanMidiSync = kPanLfo + LFO::kMidiSync;
constexpr uint32_t kPanRateSyncedType = kPanLfo + LFO::kRateSyncedType;
static_assert(kPanMidiSync == 185 && kPanRateSyncedType == 188);

// This is the flat index, 223, which callers pass to the setters, not the record's number among
// the slot's own.
constexpr uint32_t kRateTypeIndex = FXVariant::OwnIndex(FXVariant::kStereoPanRateType);
constexpr int32_t kLastRateKind = 3;

} // namespace

// The tuples carry constructor arguments and are matched to the types by position, twelve in the
// order of the Type enum, an empty one passing nothing extra. A type inserted into the variant
// needs its tuple at the same place, or the later arguments reach the wrong types.
FXVariant::FXVariant(const std::string& name)
    : FXVariantBase(name, kNumInputs,
                    {dsp::ModuleParameter("Dry_Wet"),
                     dsp::ModuleParameter("StereoPan_LFOSimple_RateType", 4, 0.0f, 1.0f)},
                    std::tuple<>{}, std::make_tuple(std::string("Dattorro")),
                    std::make_tuple(std::string("Delay")), std::make_tuple(std::string("Chorus")),
                    std::tuple<>{}, std::tuple<>{}, std::tuple<>{},
                    std::make_tuple(std::string("Compressor")), std::tuple<>{}, std::tuple<>{},
                    std::make_tuple(std::string("ParamEq")), std::make_tuple(StereoPan::kNumInputs))
{
    // SetParameter takes a flat index, hence OwnIndex. AddLinkedIndex below takes the bare number
    // of the own record as its source and a flat index as its target, so kDryWet must not be
    // wrapped there.
    FXVariantBase::SetParameter(OwnIndex(kCopyOnBypass), 1.0f);

    // "Dry_Wet" reaches the mix of every effect type.
    AddLinkedIndex(kDryWet, TypeOffset(kReverb) + Reverb::kWet);
    AddLinkedIndex(kDryWet, TypeOffset(kTS808) + TubeScreamer808::kDryWet);
    AddLinkedIndex(kDryWet, TypeOffset(kChorus) + Chorus::kDryWet);
    // The phaser's band begins with its LFO's records, so its own parameters are counted from
    // kFirstOwn.
    AddLinkedIndex(kDryWet, TypeOffset(kPhaser) + Phaser::kFirstOwn + Phaser::kGain);
    AddLinkedIndex(kDryWet, TypeOffset(kDelay) + Delay::kWet);
    AddLinkedIndex(kDryWet, TypeOffset(kFlanger) + Chorus::kDryWet);
    AddLinkedIndex(kDryWet, TypeOffset(kBitCrusher) + BitCrusher::kWet);
    AddLinkedIndex(kDryWet, TypeOffset(kCompressor) + Compressor::kWet);
    AddLinkedIndex(kDryWet, TypeOffset(kMultiModeFilter) + MultiModeFilter::kWet);
    AddLinkedIndex(kDryWet, TypeOffset(kParamEq) + ParamEq::kScale);
    AddLinkedIndex(kDryWet, TypeOffset(kStereoPan) + StereoPanWithDryWet::kDryWetIndex);

    ApplyTypeSettings();
}

FXVariant::~FXVariant() = default;

// For the rate kind, two things happen: the LFO is switched and the record itself is still written
// by the base, whose result is returned. A normalised 2/3 gives 2.0, so kind 2, which sets
// "MidiSync" to 1 and "RateSyncedType" to 1. Other indices go straight to the base.
bool FXVariant::SetParameter(uint32_t index, float normalized) noexcept
{
    // The kind is chosen by thirds: 0, 1/3, 2/3 and 1 give kinds 0..3.
    // Held to 0..3, NaN as 0: "RateSyncedType" has three values only.
    if (index == kRateTypeIndex)
        ApplyStereoPanRateKind(dsp::PlainToIndex(3.0f * normalized, kLastRateKind));
    return FXVariantBase::SetParameter(index, normalized);
}

// A plain value set on the rate kind (the host's plain-value path) switches
// the LFO as the normalised one does; otherwise the record would name a
// synchronised rate while the panner kept running free.
bool FXVariant::SetParameterPlain(uint32_t index, float plain) noexcept
{
    // A plain value already is the kind's number, so it is not multiplied by 3 as the normalised
    // one is.
    if (index == kRateTypeIndex)
        ApplyStereoPanRateKind(dsp::PlainToIndex(plain, kLastRateKind));
    return FXVariantBase::SetParameterPlain(index, plain);
}

// Kinds 0 and 1 both store type 0 and differ only in "MidiSync"; kind 3 stores sync 1 and type 2.
// Both records are written on each call, so no type is left over from an earlier kind when the LFO
// returns to its free rate.
void FXVariant::ApplyStereoPanRateKind(int32_t kind) noexcept
{
    FXVariantBase::SetParameterPlain(kPanMidiSync, kind == 0 ? 0.0f : 1.0f);
    FXVariantBase::SetParameterPlain(kPanRateSyncedType, kind == 0 ? 0.0f : static_cast<float>(kind - 1));
}

bool FXVariant::Prepare(dsp::ProcessBlock& block) noexcept
{
    FXVariantBase::Prepare(block);
    // The meter is cleared only when the bypass record has changed and now reads above one half,
    // so leaving bypass does not touch it.
    if (IsOwnParameterChanged(kBypass) && GetOwnParameterRecord(kBypass).GetNormalizedValue() > 0.5f)
        GetType<kCompressor>().SetParameterPlain(Compressor::kOutGainReduction, 0.0f);
    return true;
}

// The ranges the chain's controls cover. A new mapping restarts its record
// at normalised 0 with the plain value derived from it, so every starting
// value is applied after its mapping.
void FXVariant::ApplyTypeSettings()
{
    const auto map = [this](uint32_t index, uint32_t kind, float min, float max, float shape = 1.0f)
    { SetParameterMapping(index, kind, false, min, max, shape, 0.5f); };
    const auto steps = [this](uint32_t index, uint32_t count, float start, float step = 1.0f)
    { SetParameterDiscrete(index, count, start, step); };
    // This helper and the next name the base class, so starting values set during construction do
    // not pass through the rate-kind handling of this class's own setters.
    const auto plain = [this](uint32_t index, float value)
    { FXVariantBase::SetParameterPlain(index, value); };
    const auto normalized = [this](uint32_t index, float value)
    { FXVariantBase::SetParameter(index, value); };

    const uint32_t reverb = TypeOffset(kReverb);
    map(reverb + DattorroCore::kPredelay, Exponential, 0.0f, 0.2f, 3.0f);
    map(reverb + DattorroCore::kDecay, Linear, 0.0f, 0.925f);
    // No mapping precedes this one, so only the value changes and the range stays the one the
    // reverb gave it.
    plain(reverb + DattorroCore::kExcursion, 0.45f);
    map(reverb + DattorroCore::kSize, Linear, 0.1f, 1.5f);
    map(reverb + Reverb::kLPBandWith, Exponential, 100.0f, 20000.0f, 6.0f);
    map(reverb + Reverb::kHPBandWith, Exponential, 30.0f, 10000.0f, 6.0f);
    map(reverb + Reverb::kWet, BipolarExp, 0.0f, 1.0f, -3.0f);

    const uint32_t delay = TypeOffset(kDelay);
    map(delay + Delay::kDelayTimeMs, Exponential, 2.0f, 2000.0f, 3.0f);
    map(delay + Delay::kHPFreq, Exponential, 20.0f, 10000.0f, 6.0f);
    map(delay + Delay::kLPFreq, Exponential, 250.0f, 20000.0f, 6.0f);
    map(delay + Delay::kStereoWidth, Linear, 0.0f, 0.2f);
    plain(delay + Delay::kVibratoMaxAmount, 15.0f);

    const uint32_t chorus = TypeOffset(kChorus);
    map(chorus + Chorus::kDelay, Linear, 0.6f, 20.0f);
    map(chorus + Chorus::kDepth, Linear, 0.0f, 10.0f);
    map(chorus + Chorus::kFreq, Exponential, 0.1f, 5.0f, 1.0f);
    map(chorus + Chorus::kFeedback, Linear, 0.0f, 0.9f);
    // Three positions counted from 1 in steps of 1: one, two or three voices.
    steps(chorus + Chorus::kVoices, 3, 1.0f);
    map(chorus + Chorus::kLPFfc, Linear, 20.0f, 20000.0f);
    // About the middle of the linear range: (10000 - 20) / 19980 is roughly 0.4995 normalised.
    plain(chorus + Chorus::kLPFfc, 10000.0f);
    normalized(chorus + Chorus::kLPFOn, 1.0f);
    normalized(chorus + Chorus::kHPFOn, 0.0f);

    // The flanger shares the chorus's numbering for the parameters they have in common and adds
    // its own from Flanger. Both are counted from the flanger's offset; using the chorus's offset
    // here would compile and change the chorus instead.
    const uint32_t flanger = TypeOffset(kFlanger);
    map(flanger + Chorus::kFreq, Exponential, 0.005f, 10.0f, 3.0f);
    map(flanger + Chorus::kFeedback, Exponential, 0.0f, 0.99f, -1.0f);
    map(flanger + Chorus::kLPFfc, Exponential, 1000.0f, 20000.0f, 4.0f);
    map(flanger + Chorus::kHPFfc, Exponential, 30.0f, 800.0f, 4.0f);
    normalized(flanger + Chorus::kLPFOn, 1.0f);
    normalized(flanger + Chorus::kHPFOn, 1.0f);
    map(flanger + Flanger::kMinDelay, Linear, 0.001f, 10.0f);
    map(flanger + Flanger::kDepthFlanger, Linear, 0.0f, 10.0f);

    const uint32_t phaser = TypeOffset(kPhaser);
    const uint32_t phaserOwn = phaser + Phaser::kFirstOwn;
    map(phaser + LFO::kRateUnSynced, Exponential, 0.05f, 10.0f, 6.0f);
    // The step count below is taken from this same table, so its eight entries give positions 0..7
    // and each position has a rate. The table is filled during static initialisation, so a slot
    // must not be constructed before that has happened.
    GetType<kPhaser>().GetLFO().SetSyncTable(kPhaserSyncTable);
    steps(phaser + LFO::kRateSynced, static_cast<uint32_t>(kPhaserSyncTable.size()), 0.0f);
    map(phaserOwn + Phaser::kFreq, Exponential, 30.0f, 15000.0f, 6.0f);
    map(phaserOwn + Phaser::kFeedback, Linear, 0.0f, 0.99f);
    map(phaserOwn + Phaser::kLFOAmount, Exponential, 0.0f, 1.0f, 2.6f);
    map(phaserOwn + Phaser::kStereo, Linear, 0.0f, 180.0f);

    plain(TypeOffset(kTS808) + TubeScreamer808::kInGainCompensated, 16.0f);
    // The overdrive's and the crusher's stereo settings are two positions:
    // the left channel alone (its result on both sides) or both channels.
    steps(TypeOffset(kTS808) + TubeScreamer808::kStereo, 2, 0.0f);
    normalized(TypeOffset(kTS808) + TubeScreamer808::kStereo, 1.0f);

    const uint32_t compressor = TypeOffset(kCompressor);
    // The range is symmetric and linear, so normalised 0.5 gives exactly 0.
    map(compressor + Compressor::kInputGain, Linear, -18.0f, 18.0f);
    map(compressor + Compressor::kOutputGain, BipolarExp, -36.0f, 36.0f, 2.0f);
    map(compressor + Compressor::kAttack, Exponential, 0.01f, 1000.0f, 10.0f);
    map(compressor + Compressor::kRelease, Exponential, 1.0f, 2000.0f, 3.0f);
    map(compressor + Compressor::kThreshold, Linear, -80.0f, 0.0f);
    map(compressor + Compressor::kRatio, Exponential, 1.0f, 100.0f, 9.0f);

    // The reverse curve puts 16 bits at normalised 0.
    const uint32_t crusher = TypeOffset(kBitCrusher);
    map(crusher + BitCrusher::kBitdepth, Reverse, 1.5f, 16.0f);
    map(crusher + BitCrusher::kDownsample, Exponential, 1.0f, 80.0f, 3.0f);
    plain(crusher + BitCrusher::kInGainCompensated, 36.0f);
    steps(crusher + BitCrusher::kStereoBC, 2, 0.0f);
    normalized(crusher + BitCrusher::kStereoBC, 1.0f);

    const uint32_t filter = TypeOffset(kMultiModeFilter);
    map(filter + MultiModeFilter::kFreq, Exponential, 20.0f, 20000.0f, 6.0f);
    map(filter + MultiModeFilter::kQ, Exponential, 0.5f, 15.0f, 5.0f);
    // The step is 12 as well as the start, which gives slopes of 12, 24 and 36.
    steps(filter + MultiModeFilter::kSlope, 3, 12.0f, 12.0f);
    map(filter + MultiModeFilter::kCombFreq, Exponential, 20.0f, 2000.0f, 6.0f);

    const uint32_t eq = TypeOffset(kParamEq);
    map(eq + ParamEq::kLFShelvCutoff, Exponential, 50.0f, 500.0f, 6.0f);
    map(eq + ParamEq::kLFShelvGain, Linear, -15.0f, 15.0f);
    map(eq + ParamEq::kHFShelvGain, Linear, -15.0f, 15.0f);
    map(eq + ParamEq::kLFShelvQ, Linear, 0.1f, 2.0f);
    map(eq + ParamEq::kHFShelvQ, Linear, 0.1f, 2.0f);
    map(eq + ParamEq::kHFShelvCutoff, Exponential, 1000.0f, 10000.0f, 6.0f);
    // Each kind of peak parameter occupies consecutive indices, so adding the peak's number to the
    // first one's index reaches the same parameter of the other peaks.
    for (uint32_t peak = 0; peak < ParamEq::kPeakCount; ++peak)
    {
        map(eq + ParamEq::kPeakCutoff1 + peak, Exponential, 40.0f, 20000.0f, 6.0f);
        map(eq + ParamEq::kPeakGain1 + peak, Linear, -15.0f, 15.0f);
        map(eq + ParamEq::kPeakBandwidth1 + peak, Exponential, 0.1f, 15.0f, 5.0f);
    }
    map(eq + ParamEq::kHPCutoff, Exponential, SlotParamEq::kCutLowestHz, SlotParamEq::kCutHighestHz,
        SlotParamEq::kCutShape);
    map(eq + ParamEq::kLPCutoff, Exponential, SlotParamEq::kCutLowestHz, SlotParamEq::kCutHighestHz,
        SlotParamEq::kCutShape);
    map(eq + ParamEq::kHPQ, Linear, SlotParamEq::kCutLowestQ, SlotParamEq::kCutHighestQ);
    map(eq + ParamEq::kLPQ, Linear, SlotParamEq::kCutLowestQ, SlotParamEq::kCutHighestQ);
    // The high cut has to be lifted to the top of its range, because its new mapping left it at
    // the bottom. The low cut needs no such line: normalised 0 is already its lowest corner.
    normalized(eq + ParamEq::kLPCutoff, 1.0f);
    plain(eq + ParamEq::kHPQ, SlotParamEq::kCutFlatQ);
    plain(eq + ParamEq::kLPQ, SlotParamEq::kCutFlatQ);
    normalized(eq + ParamEq::kLFShelvOn, 1.0f);
    normalized(eq + ParamEq::kHFShelvOn, 1.0f);
    // All peaks are switched off first, then the first, the second and the last on, whatever state
    // the equaliser was built in.
    for (uint32_t peak = 0; peak < ParamEq::kPeakCount; ++peak)
        normalized(eq + ParamEq::kPeakOn1 + peak, 0.0f);
    normalized(eq + ParamEq::kPeakOn1, 1.0f);
    normalized(eq + ParamEq::kPeakOn1 + 1, 1.0f);
    normalized(eq + ParamEq::kPeakOn1 + ParamEq::kPeakCount - 1, 1.0f);

    map(TypeOffset(kStereoPan) + StereoPan::kLfoOffset + LFO::kRateUnSynced, Exponential, 0.1f, 20.0f, 6.0f);
}

} // namespace Velkaro::engine
