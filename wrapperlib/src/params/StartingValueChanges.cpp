/*
 * Brings a record saved by an older instrument version up to date in place. Convert asks IsOlder
 * first, then fills in the starting values the record left out, and last moves the arpeggiator's
 * rate onto today's curve. The fill has to come before the curve step, so that a rate left out and
 * a rate stored take the same path. Convert leaves no mark in the values, so running it twice on
 * one record and prefix would bend the rate twice.
 */
#include "wrapperlib/src/params/StartingValueChanges.h"

#include <cmath>

#include "jucevelkarolib/src/preset/InstrumentTable.h"

namespace Velkaro::WrapperLib
{

namespace
{

constexpr int kZoneCount = 8;

struct OldStart
{
    const char* mName;
    float mNormalised;
};

// Each keyboard zone's values whose starting value changed, with the old
// one (normalised).
constexpr OldStart kZoneStarts[] = {
    {"FX_BitCrusher_Bitdepth", 0.0f},    {"FX_BitCrusher_Downsample", 0.0f},
    {"FX_Chorus_Depth", 0.0f},           {"FX_Delay_DelayTimeSynced", 0.0f},
    {"FX_Delay_Feedback", 0.0f},         {"FX_MultiModeBiquad_Freq", 0.0f},
    {"FX_MultiModeBiquad_GaindB", 0.0f}, {"FX_MultiModeBiquad_Q", 0.0f},
    {"FX_ParamEq_HFShelvGain", 0.0f},    {"FX_ParamEq_LFShelvGain", 0.0f},
    {"FX_ParamEq_PeakGain1", 0.0f},      {"FX_ParamEq_PeakGain2", 0.0f},
    {"FX_ParamEq_PeakGain3", 0.0f},      {"FX_ParamEq_PeakGain4", 0.0f},
    {"FX_ParamEq_PeakGain5", 0.0f},      {"FX_ParamEq_PeakGain6", 0.0f},
    {"FX_ParamEq_PeakGain7", 0.0f},      {"FX_ParamEq_PeakGainLast", 0.0f},
    {"FX_Phaser_LFOAmount", 0.0f},       {"FX_Phaser_LFO_RateUnSynced", 0.0f},
};

constexpr char kArpRate[] = "ArpSeq_RateUnSynced";
constexpr float kArpRateOldStart = 0.0f;
// The free rate's knob curve was a fifth power over 0.01 to 50 Hz and is a
// cube over the same range: a position p meant 0.01 + 49.99 p^5 Hz, which
// today's curve gives at p^(5/3).
constexpr float kArpRateOldCurve = 5.0f;
constexpr float kArpRateCurve = 3.0f;

// Adds the number only where the record says nothing of the key: emplace keeps a number already
// stored, and a key held as a string gets no number beside it.
void KeepOldStart(JuceVelkaroLib::PresetData& preset, const std::string& key, float normalised)
{
    if (preset.mStringValues.count(key) == 0)
        preset.mParameterValues.emplace(key, normalised);
}

} // namespace

bool StartingValueChanges::IsOlder(const JuceVelkaroLib::PresetData& preset,
                                   const JuceVelkaroLib::PresetDataId& identity)
{
    if (identity.mInstrumentId != JuceVelkaroLib::InstrumentIds::kThisProduct ||
        identity.mInstrumentVersion.empty())
        return false;
    // The host-state mark is read from the preset's own id, even when identity is a part's.
    if (identity.mIsFactory && !preset.mId.mFromHostState)
        return false;
    // Strictly older: a record of exactly kFirstVersion is left alone.
    return JuceVelkaroLib::PresetData::CompareVersions(identity.mInstrumentVersion, kFirstVersion) < 0;
}

bool StartingValueChanges::Convert(JuceVelkaroLib::PresetData& preset,
                                   const JuceVelkaroLib::PresetDataId& identity, const std::string& keyPrefix)
{
    if (!IsOlder(preset, identity))
        return false;
    for (int zone = 1; zone <= kZoneCount; ++zone)
        for (const OldStart& start : kZoneStarts)
            KeepOldStart(preset, keyPrefix + "KeyboardZone" + std::to_string(zone) + "_" + start.mName,
                         start.mNormalised);
    const std::string arpKey = keyPrefix + kArpRate;
    KeepOldStart(preset, arpKey, kArpRateOldStart);
    // After the fill, the rate can be missing here only when it is stored as a string.
    if (const auto found = preset.mParameterValues.find(arpKey); found != preset.mParameterValues.end())
    {
        // A negative base under the fractional exponent would give NaN, hence the clamp. Position
        // 0.5 becomes about 0.315, whose cube equals 0.5 to the fifth, so both curves give about
        // 1.57 Hz.
        const float position = std::fmin(std::fmax(found->second, 0.0f), 1.0f);
        found->second = std::pow(position, kArpRateOldCurve / kArpRateCurve);
    }
    return true;
}

} // namespace Velkaro::WrapperLib
