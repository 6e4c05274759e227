/*
 * Sets up the effect slot of a keyboard zone: it builds the nine types, links "Dry_Wet" to the
 * mixes and gives the types the ranges and starting values of a zone. All the work here happens
 * during construction; setting parameters, switching types and processing are left to the variant
 * it derives from. Unlike the global slot, it sets an explicit starting value after nearly every
 * mapping, so the order within each pair of lines matters. Indices are built from a type's offset
 * plus that type's own numbering.
 */
#include "engine/fx/KeyboardZoneFX.h"

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "dsplib/effects/DattorroCore.h"
#include "dsplib/generators/LFO.h"

#include <tuple>
#include <vector>

namespace Velkaro::Processor
{

namespace
{

using namespace MappingTools::PotardMappingType;
using dsp::BitCrusher;
using dsp::Chorus;
using dsp::DattorroCore;
using dsp::Delay;
using dsp::LFO;
using dsp::MultiModeBiquad;
using dsp::ParamEq;
using dsp::Phaser;
using dsp::Reverb;
using dsp::TubeScreamer808;

// A resting slot has waited out every echo its delay can still hold.
static_assert(KeyboardZoneFX::kRestHoldSeconds * 1000.0 > Delay::kMaxEchoMs &&
              KeyboardZoneFX::kRestHoldSeconds > Delay::kMaxSyncedSeconds);

// Tempo-synchronised phaser rates, in bars, that "RateSynced" indexes.
const std::vector<float> kPhaserSyncTable = {
    4.0f, 2.0f, 1.0f, 0.5f, 0.25f, 1.0f / 6.0f, 0.125f, 1.0f / 12.0f, 0.0625f, 1.0f / 24.0f, 0.03125f};
// The delay's note values 1/32 .. 1 are the first six entries of its own
// table, so a six-step "DelayTimeSynced" selects exactly them.
constexpr uint32_t kDelayNoteValues = 6;

// −12 dB as a factor: the overdrive's output level.
constexpr float kTS808Level = 0.25118864f;

} // namespace

// Nine argument tuples follow the own record, matched by position to the types in the order of the
// Type enum. The reverb's "Dattorro", for instance, stands sixth because kReverb is 5.
KeyboardZoneFX::KeyboardZoneFX(const std::string& name)
    : KeyboardZoneFXVariant(name, kNumInputs, {dsp::ModuleParameter("Dry_Wet")}, std::tuple<>{},
                            std::make_tuple(std::string("Chorus")), std::tuple<>{}, std::tuple<>{},
                            std::tuple<>{}, std::make_tuple(std::string("Dattorro")),
                            std::make_tuple(std::string("Delay")), std::make_tuple(std::string("ParamEq")),
                            std::make_tuple(std::string("MultiModeBiquad")))
{
    // The class does not override the setters, so this call and those made by the helpers below
    // run the variant's versions.
    SetParameter(OwnIndex(kCopyOnBypass), 1.0f);

    // "Dry_Wet" reaches the mix of every type that has one.
    const uint32_t dryWet = kDryWet;
    // Six types are linked. The equaliser and the biquad are not, so turning "Dry_Wet" leaves both
    // as they are. The source is the number of the own record, the target a flat index.
    AddLinkedIndex(dryWet, TypeOffset(kChorus) + Chorus::kDryWet);
    AddLinkedIndex(dryWet, TypeOffset(kPhaser) + Phaser::kFirstOwn + Phaser::kGain);
    AddLinkedIndex(dryWet, TypeOffset(kTS808) + TubeScreamer808::kDryWet);
    AddLinkedIndex(dryWet, TypeOffset(kBitCrusher) + BitCrusher::kWet);
    AddLinkedIndex(dryWet, TypeOffset(kReverb) + Reverb::kWet);
    AddLinkedIndex(dryWet, TypeOffset(kDelay) + Delay::kWet);

    ApplyTypeSettings();
}

KeyboardZoneFX::~KeyboardZoneFX() = default;

// Ranges and starting values the zone's controls cover. A new mapping
// restarts its record at normalised 0 with the plain value derived from it,
// so every starting value is applied after its mapping.
void KeyboardZoneFX::ApplyTypeSettings()
{
    const auto map = [this](uint32_t index, uint32_t kind, float min, float max, float shape = 1.0f)
    { SetParameterMapping(index, kind, false, min, max, shape, 0.5f); };
    const auto steps = [this](uint32_t index, uint32_t count, float start)
    { SetParameterDiscrete(index, count, start, 1.0f); };
    const auto plain = [this](uint32_t index, float value) { SetParameterPlain(index, value); };
    const auto normalized = [this](uint32_t index, float value) { SetParameter(index, value); };

    const uint32_t reverb = TypeOffset(kReverb);
    map(reverb + DattorroCore::kPredelay, Exponential, 0.0f, 0.2f, 3.0f);
    // Normalised 0 is where the mapping already left the record; the line states the starting
    // value, so it survives a change of the range above.
    plain(reverb + DattorroCore::kPredelay, 0.0f);
    map(reverb + DattorroCore::kDecay, Linear, 0.0f, 0.925f);
    normalized(reverb + DattorroCore::kDecay, 0.0f);
    plain(reverb + DattorroCore::kExcursion, 0.4f);
    map(reverb + DattorroCore::kSize, Linear, 0.1f, 1.9f);
    // The middle of the range: (1.0 - 0.1) / 1.8 is 0.5 normalised.
    plain(reverb + DattorroCore::kSize, 1.0f);
    map(reverb + Reverb::kLPBandWith, Linear, 20.0f, 20000.0f);
    // On this linear range 5000 lies only a quarter of the way up, (5000 - 20) / 19980 or about
    // 0.249 normalised.
    plain(reverb + Reverb::kLPBandWith, 5000.0f);
    map(reverb + Reverb::kHPBandWith, Linear, 20.0f, 20000.0f);
    plain(reverb + Reverb::kHPBandWith, 150.0f);
    map(reverb + Reverb::kWet, BipolarExp, 0.0f, 1.0f, -3.0f);
    normalized(reverb + Reverb::kWet, 0.0f);
    plain(reverb + Reverb::kMSMix, 0.5f);

    const uint32_t phaser = TypeOffset(kPhaser);
    const uint32_t phaserOwn = phaser + Phaser::kFirstOwn;
    // This table has eleven entries, three more than the global slot's, with 1/6, 1/12 and 1/24 of
    // a bar set between the halvings. Positions therefore differ between the two slots: 6 means
    // 1/8 of a bar here and 1/16 there.
    GetType<kPhaser>().GetLFO().SetSyncTable(kPhaserSyncTable);
    // The phaser starts on its free rate, so the synchronised position set below, 0 or four bars,
    // matters only once sync is switched on.
    plain(phaser + LFO::kMidiSync, 0.0f);
    map(phaser + LFO::kRateUnSynced, Exponential, 0.05f, 10.0f, 6.0f);
    normalized(phaser + LFO::kRateUnSynced, 0.0f);
    steps(phaser + LFO::kRateSynced, static_cast<uint32_t>(kPhaserSyncTable.size()), 0.0f);
    normalized(phaser + LFO::kRateSynced, 0.0f);
    plain(phaser + LFO::kWaveform, 0.0f);
    map(phaserOwn + Phaser::kFreq, Exponential, 30.0f, 15000.0f, 6.0f);
    plain(phaserOwn + Phaser::kFreq, 740.0f);
    plain(phaserOwn + Phaser::kNPoles, 4.0f);
    map(phaserOwn + Phaser::kFeedback, Linear, 0.0f, 0.99f);
    plain(phaserOwn + Phaser::kFeedback, 0.475f);
    map(phaserOwn + Phaser::kLFOAmount, Exponential, 0.0f, 1.0f, 2.6f);
    normalized(phaserOwn + Phaser::kLFOAmount, 0.0f);
    map(phaserOwn + Phaser::kStereo, Linear, 0.0f, 180.0f);
    // A quarter of the range, 45 / 180 or 0.25 normalised.
    plain(phaserOwn + Phaser::kStereo, 45.0f);

    const uint32_t delay = TypeOffset(kDelay);
    map(delay + Delay::kDelayTimeMs, Exponential, 2.0f, 2000.0f, 3.0f);
    normalized(delay + Delay::kDelayTimeMs, 0.0f);
    map(delay + Delay::kHPFreq, Exponential, 20.0f, 10000.0f, 6.0f);
    normalized(delay + Delay::kHPFreq, 0.0f);
    map(delay + Delay::kLPFreq, Exponential, 250.0f, 20000.0f, 6.0f);
    // The high cut would otherwise stay at 250, the bottom of its new range.
    plain(delay + Delay::kLPFreq, 12000.0f);
    map(delay + Delay::kStereoWidth, Linear, 0.0f, 0.2f);
    normalized(delay + Delay::kStereoWidth, 0.0f);
    plain(delay + Delay::kStereoWidthPP, 0.25f);
    plain(delay + Delay::kStereoMode, 0.0f);
    // The delay starts synchronised, the opposite of the phaser, so its length comes from the note
    // value chosen below and not from the time in milliseconds above.
    plain(delay + Delay::kMidiSync, 1.0f);
    // Positions 0..5 stand for 1/32, 1/16, 1/8, 1/4, 1/2 and 1, so the start is 1/32. A larger
    // count would open up later entries of the delay's table.
    steps(delay + Delay::kDelayTimeSynced, kDelayNoteValues, 0.0f);
    normalized(delay + Delay::kDelayTimeSynced, 0.0f);

    const uint32_t chorus = TypeOffset(kChorus);
    // The delay cannot be set below 12 here, while the global slot's chorus goes down to 0.6.
    map(chorus + Chorus::kDelay, Linear, 12.0f, 20.0f);
    plain(chorus + Chorus::kDelay, 12.0f);
    map(chorus + Chorus::kDepth, Linear, 0.0f, 10.0f);
    normalized(chorus + Chorus::kDepth, 0.0f);
    map(chorus + Chorus::kFreq, Exponential, 0.1f, 5.0f, 1.0f);
    normalized(chorus + Chorus::kFreq, 0.0f);
    map(chorus + Chorus::kFeedback, Linear, 0.0f, 0.9f);
    plain(chorus + Chorus::kFeedback, 0.115f);
    normalized(chorus + Chorus::kStereoMode, 1.0f);
    steps(chorus + Chorus::kVoices, 3, 1.0f);
    // The plain value is the number of voices itself, so 3 is the last of the three positions 1, 2
    // and 3.
    plain(chorus + Chorus::kVoices, 3.0f);
    map(chorus + Chorus::kLPFfc, Linear, 20.0f, 20000.0f);
    plain(chorus + Chorus::kLPFfc, 10000.0f);
    normalized(chorus + Chorus::kLPFOn, 1.0f);
    normalized(chorus + Chorus::kHPFOn, 0.0f);

    // The reverse curve puts 16 bits at normalised 0; the plain value is
    // the one the normalised value gives, so knob and sound agree.
    const uint32_t crusher = TypeOffset(kBitCrusher);
    map(crusher + BitCrusher::kBitdepth, Reverse, 1.5f, 16.0f);
    normalized(crusher + BitCrusher::kBitdepth, 0.0f);
    map(crusher + BitCrusher::kDownsample, Exponential, 1.0f, 80.0f, 3.0f);
    // A factor of 1, the lowest of the range, which together with the 16 bits above is the mildest
    // setting these two controls offer.
    normalized(crusher + BitCrusher::kDownsample, 0.0f);
    plain(crusher + BitCrusher::kInGainCompensated, 4.0f);
    // The crusher's and the overdrive's stereo settings are two positions:
    // the left channel alone (its result on both sides) or both channels.
    steps(crusher + BitCrusher::kStereoBC, 2, 0.0f);
    normalized(crusher + BitCrusher::kStereoBC, 1.0f);

    const uint32_t overdrive = TypeOffset(kTS808);
    // The level is passed as a normalised value, ten to the power of -12/20 or about 0.251,
    // whereas the input gain on the next line is a plain value of -12.
    normalized(overdrive + TubeScreamer808::kLevel, kTS808Level);
    plain(overdrive + TubeScreamer808::kInGainCompensated, -12.0f);
    steps(overdrive + TubeScreamer808::kStereo, 2, 0.0f);
    // Normalised 1 selects the second of the two positions, both channels.
    normalized(overdrive + TubeScreamer808::kStereo, 1.0f);

    const uint32_t eq = TypeOffset(kParamEq);
    map(eq + ParamEq::kLFShelvCutoff, Exponential, 50.0f, 500.0f, 6.0f);
    map(eq + ParamEq::kLFShelvGain, Linear, -15.0f, 15.0f);
    map(eq + ParamEq::kLFShelvQ, Linear, 0.1f, 2.0f);
    map(eq + ParamEq::kHFShelvCutoff, Exponential, 1000.0f, 10000.0f, 6.0f);
    map(eq + ParamEq::kHFShelvGain, Linear, -15.0f, 15.0f);
    map(eq + ParamEq::kHFShelvQ, Linear, 0.1f, 2.0f);
    // The parameters of one kind lie next to each other, one per peak, so the loop only adds the
    // peak's number to the first index.
    for (uint32_t peak = 0; peak < ParamEq::kPeakCount; ++peak)
    {
        map(eq + ParamEq::kPeakCutoff1 + peak, Exponential, 40.0f, 20000.0f, 6.0f);
        map(eq + ParamEq::kPeakGain1 + peak, Linear, -15.0f, 15.0f);
        map(eq + ParamEq::kPeakBandwidth1 + peak, Exponential, 0.1f, 15.0f, 5.0f);
    }
    // The cuts reach the audio band, the low cut starting at its bottom and
    // the high cut at its top, both with a flat (Butterworth) corner.
    map(eq + ParamEq::kHPCutoff, Exponential, engine::SlotParamEq::kCutLowestHz,
        engine::SlotParamEq::kCutHighestHz, engine::SlotParamEq::kCutShape);
    map(eq + ParamEq::kLPCutoff, Exponential, engine::SlotParamEq::kCutLowestHz,
        engine::SlotParamEq::kCutHighestHz, engine::SlotParamEq::kCutShape);
    map(eq + ParamEq::kHPQ, Linear, engine::SlotParamEq::kCutLowestQ, engine::SlotParamEq::kCutHighestQ);
    map(eq + ParamEq::kLPQ, Linear, engine::SlotParamEq::kCutLowestQ, engine::SlotParamEq::kCutHighestQ);
    normalized(eq + ParamEq::kLPCutoff, 1.0f);
    // Both Q records must be set after the mappings above, which would otherwise leave them at the
    // lowest Q.
    plain(eq + ParamEq::kHPQ, engine::SlotParamEq::kCutFlatQ);
    plain(eq + ParamEq::kLPQ, engine::SlotParamEq::kCutFlatQ);
    normalized(eq + ParamEq::kLFShelvOn, 1.0f);
    normalized(eq + ParamEq::kHFShelvOn, 1.0f);
    // Each of these four values lies inside the range mapped above, such as 250 in 50..500 and
    // 2500 in 1000..10000; a narrower range would need them checked again.
    plain(eq + ParamEq::kLFShelvCutoff, 250.0f);
    plain(eq + ParamEq::kLFShelvQ, 0.3f);
    plain(eq + ParamEq::kHFShelvQ, 0.3f);
    plain(eq + ParamEq::kHFShelvCutoff, 2500.0f);
    // Only the first peak starts switched on, at 1000, where the global slot starts with three.
    for (uint32_t peak = 0; peak < ParamEq::kPeakCount; ++peak)
        normalized(eq + ParamEq::kPeakOn1 + peak, 0.0f);
    normalized(eq + ParamEq::kPeakOn1, 1.0f);
    plain(eq + ParamEq::kPeakBandwidth1, 0.707f);
    plain(eq + ParamEq::kPeakCutoff1, 1000.0f);
    // Since "Dry_Wet" does not reach the equaliser, its "Scale" is given its starting value here,
    // at the top.
    normalized(eq + ParamEq::kScale, 1.0f);

    const uint32_t biquad = TypeOffset(kMultiModeBiquad);
    // The number of positions follows the biquad's own mode count, so a mode added there becomes
    // selectable without a change here.
    steps(biquad + MultiModeBiquad::kMode, MultiModeBiquad::kModeCount, 0.0f);
    normalized(biquad + MultiModeBiquad::kMode, 0.0f);
    map(biquad + MultiModeBiquad::kFreq, Exponential, 20.0f, 20000.0f, 6.0f);
    normalized(biquad + MultiModeBiquad::kFreq, 0.0f);
    // Linear from 0.5 to 6, so normalised 0.5 gives 3.25; the start below is the lowest Q.
    map(biquad + MultiModeBiquad::kQ, Linear, 0.5f, 6.0f);
    normalized(biquad + MultiModeBiquad::kQ, 0.0f);
    normalized(biquad + MultiModeBiquad::kStereo, 1.0f);
}

} // namespace Velkaro::Processor
