/*
 * Checks filter cutoffs, controller destinations, oscillator routing and style names of one
 * instrument's presets. Parameters are looked up through a helper that tells a missing value from
 * a stored 0, so an absent one skips its test. Controller checks decode the connection map to see
 * whether a source is in use. Style problems are failures and everything else is a warning; the
 * preset is never changed.
 */
#include "jucevelkarolib/src/sounddesign/rules/DualFilterSynthRules.h"

#include <cstring>
#include <iterator>
#include <string>

#include "jucevelkarolib/src/sounddesign/rules/GuidelineMessages.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetValues.h"

namespace Velkaro::JuceVelkaroLib::SoundDesign
{

namespace
{
using DC = DualFilterSynthConstants;
// Must equal the case in CheckPresetContent that calls these checks, or the guard below would drop
// every preset sent here.
constexpr uint32_t kDualFilterInstrument = 48;

// The routing list: oscillator 1, oscillator 2 and noise to each filter, set
// A then set B; taken two by two it gives the six pairs.
constexpr std::array<const char*, 12> kRouting = {
    "Mixer_Vco1_ToSallen_A",  "Mixer_Vco1_ToLadder_A",  "Mixer_Vco2_ToSallen_A",  "Mixer_Vco2_ToLadder_A",
    "Mixer_Noise_ToSallen_A", "Mixer_Noise_ToLadder_A", "Mixer_Vco1_ToSallen_B",  "Mixer_Vco1_ToLadder_B",
    "Mixer_Vco2_ToSallen_B",  "Mixer_Vco2_ToLadder_B",  "Mixer_Noise_ToSallen_B", "Mixer_Noise_ToLadder_B"};

// The pointer leads into the preset's own map and is good only while that entry exists.
const float* Find(const PresetData& preset, const std::string& name)
{
    const auto found = preset.mParameterValues.find(name);
    return found == preset.mParameterValues.end() ? nullptr : &found->second;
}

// Case counts: "acid" is not accepted for "Acid".
bool IsAllowedStyle(const std::string& name)
{
    for (const char* style : DualFilterSynthStyles())
        if (name == style)
            return true;
    return false;
}
} // namespace

const std::array<const char*, 20>& DualFilterSynthStyles()
{
    // Static storage keeps the returned reference valid after the call.
    static constexpr std::array<const char*, 20> styles = {
        "Acid",    "Aggressive", "Ambient",  "Bizarre", "Bright", "Complex",   "Dark",
        "Digital", "Ensemble",   "Evolving", "FM",      "Funky",  "Hard",      "Long",
        "Noise",   "Quiet",      "Short",    "Simple",  "Soft",   "Soundtrack"};
    return styles;
}

int DecodeConnectionSource(float value)
{
    // Written as a negated comparison so that NaN is also treated as unused.
    if (!(value >= DC::kConnectionInUse))
        return -1;
    // Maps 0.5 to 1 onto 0 to 1 before scaling. For 0.5703125 this gives 0.140625, the product is
    // 1152, and 1152 >> 7 is source 9.
    const float centred = 2.0f * value - 1.0f;
    const double product = static_cast<double>(centred) * DC::kConnectionScale;
    // Connection values are normalised; anything far outside decodes to no
    // source rather than overflowing the conversion.
    if (!(product < 2147483647.0))
        return -1;
    const int32_t code = static_cast<int32_t>(product);
    // The low seven bits are dropped and the next seven kept, so codes 1152 to 1279 all decode to
    // 9.
    return (code >> DC::kSourceShift) & DC::kSourceMask;
}

bool ConnectionMapUsesSource(const PresetData& preset, int source)
{
    for (int i = 0; i < DC::kConnections; ++i)
    {
        const float* value = Find(preset, "Matrix_ConnectionMap_" + std::to_string(i));
        // An unused connection decodes to -1, which matches none of the sources asked for here (9,
        // 10 and 11).
        if (value != nullptr && DecodeConnectionSource(*value) == source)
            return true;
    }
    return false;
}

void CheckDualFilterSynthPreset(PresetCheckResultContainer& errors, PresetCheckResultContainer& warnings,
                                const PresetData& preset, int32_t presetIndex)
{
    if (preset.mId.mInstrumentId != kDualFilterInstrument)
        return;
    struct Cutoff
    {
        const char* mName;
        const char* mWarning;
    };
    static constexpr Cutoff kCutoffs[] = {
        {"Vcfs_MasterCutoff_A", "Vcfs_MasterCutoff_A is not around 0.5 (Value :  "},
        {"Vcfs_MasterCutoff_B", "Vcfs_MasterCutoff_B is not around 0.5 (Value :  "},
    };
    for (const Cutoff& set : kCutoffs)
    {
        const float* cutoff = Find(preset, set.mName);
        // Both bounds are allowed values: 0.35 and 0.65 pass, while 0.7 is reported as 0.700000.
        if (cutoff != nullptr && (*cutoff < DC::kCutoffLow || *cutoff > DC::kCutoffHigh))
            AddGuidelineWarning(warnings, preset, set.mWarning + FormatFixed(*cutoff) + ")", presetIndex);
    }
    const float* wheel = Find(preset, "ModWheel_Dest");
    // A destination of 0 stands for the matrix, so at least one connection must then use the
    // wheel's source.
    if (wheel != nullptr && *wheel == 0.0f && !ConnectionMapUsesSource(preset, DC::kWheelSource))
        AddGuidelineWarning(warnings, preset,
                            "Wheel destination is Matrix but no modulation is using this source",
                            presetIndex);
    const float* morph = Find(preset, "MorphCtrl_Dest");
    static constexpr const char* kAxisWarnings[] = {
        "Zephrin destination is Matrix but modulation source X is unused",
        "Zephrin destination is Matrix but modulation source Y is unused",
        "Zephrin destination is Matrix but modulation source Z is unused",
    };
    // Texts and sources are read with the same index, so both arrays must have the same length.
    static_assert(std::size(kAxisWarnings) == DC::kAxisSources.size());
    // Each unused axis gets its own warning. X shares source 9 with the wheel, so one connection
    // from 9 satisfies both, and its absence can raise both warnings.
    for (std::size_t axis = 0; axis < DC::kAxisSources.size(); ++axis)
        if (morph != nullptr && *morph == 0.0f && !ConnectionMapUsesSource(preset, DC::kAxisSources[axis]))
            AddGuidelineWarning(warnings, preset, kAxisWarnings[axis], presetIndex);
    for (const char* name : kRouting)
    {
        const float* level = Find(preset, name);
        // Only levels strictly between the bounds are reported: 0.25 and 0.745 pass, 0.5 does not.
        if (level != nullptr && *level > DC::kRoutingOff && *level < DC::kRoutingFull)
            AddGuidelineWarning(
                warnings, preset,
                std::string(name) +
                    " is not at 0.25 or 0.75 (Which are actually 0 and 1). Osc should be fully or "
                    "not routed to filters. (Value : " +
                    FormatFixed(*level) + ")",
                presetIndex);
    }
    // Relies on the order of kRouting: entries 0 and 1, 2 and 3 and so on are the two filters for
    // one source in one set. A new entry must keep these pairs together.
    for (std::size_t pair = 0; pair < kRouting.size(); pair += 2)
    {
        const float* first = Find(preset, kRouting[pair]);
        const float* second = Find(preset, kRouting[pair + 1]);
        // One level above 0.25 is enough here: 0.25 with 0.1 warns, while 0.5 with 0 passes and is
        // left to the loop above.
        if (first != nullptr && second != nullptr && *first <= DC::kRoutingOff && *second <= DC::kRoutingOff)
            AddGuidelineWarning(
                warnings, preset,
                std::string("VCO1, VCO2 And Noise should be fully routed to at least one filter (") +
                    kRouting[pair] + " = " + FormatFixed(*first) + ", " + kRouting[pair + 1] + " = " +
                    FormatFixed(*second) + ")",
                presetIndex);
    }
    const auto& characteristics = preset.mId.mCharacteristics;
    // The type plays no part; each name under it that is not in the list adds its own failure.
    for (const auto& [type, names] : characteristics)
        for (const std::string& name : names)
            if (!IsAllowedStyle(name))
                AddGuidelineFailure(errors, preset, "'" + name + "' is not an allowed style", presetIndex);
    // With no entries the loop above adds nothing, so the missing style needs its own failure.
    if (characteristics.empty())
        AddGuidelineFailure(errors, preset, "No selected style", presetIndex);
}

} // namespace Velkaro::JuceVelkaroLib::SoundDesign
