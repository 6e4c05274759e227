/*
 * Applies the modulation rules of one synthesizer instrument and can repair one of them in the
 * preset. A first pass over the slots looks for an envelope driving the filter; when there is
 * none, an unused envelope is wired to a free slot and given a fixed shape. A second pass then
 * checks for an envelope on VCA2 and an LFO on the cutoff, which are reported but not repaired.
 * Parameters are reached by names built from slot and envelope numbers that start at 1.
 */
#include "jucevelkarolib/src/sounddesign/rules/GrantleModulationRules.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "basictools/Logger.h"
#include "jucevelkarolib/src/sounddesign/rules/GuidelineMessages.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetValues.h"

namespace Velkaro::JuceVelkaroLib::SoundDesign
{

namespace
{
using GrC = GrantleConstants;
constexpr uint32_t kGrantleInstrument = 13;

// Builds names such as "Voice1_ModSlot3_src" for slot 3. The number has no leading zero, and the
// parts must match the preset's parameter names exactly.
std::string Slot(int i, const char* what)
{
    return "Voice1_ModSlot" + std::to_string(i) + "_" + what;
}

std::string Envelope(int n, const char* what)
{
    return "Voice1_Env" + std::to_string(n) + "_" + what;
}

template <std::size_t N> bool IsOneOf(float value, const std::array<float, N>& values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Neighbouring destinations are 1/47, about 0.0213, apart, so a tolerance of 0.00001 absorbs
// rounding without confusing two of them.
bool IsNear(float value, float target)
{
    return std::fabs(value - target) < GrC::kDestinationTolerance;
}

// Takes the stored source value, not the envelope number. An envelope counts as used when it feeds
// a modulation slot, whatever that slot's destination, or one of the inputs listed below. This
// matters because the repair overwrites the envelope's shape and would change the sound wherever
// else it is used.
bool EnvelopeUsed(PresetData& preset, float envelope)
{
    for (int i = 1; i <= GrC::kSlots; ++i)
        if (ReadPresetValue(preset, Slot(i, "src")) == envelope)
            return true;
    static const char* const kOtherInputs[] = {
        "Voice1_Lag_In",     "Voice1_Track1_Input", "Voice1_Track2_Input", "Voice1_LFO1_Input",
        "Voice1_LFO2_Input", "Voice1_LFO3_Input",   "Voice1_LFO4_Input"};
    for (const char* input : kOtherInputs)
        if (ReadPresetValue(preset, input) == envelope)
            return true;
    return false;
}
} // namespace

void CheckGrantleModulationSlots(PresetCheckResultContainer& errors, PresetCheckResultContainer& warnings,
                                 PresetData& preset, int32_t presetIndex, bool& presetModified)
{
    if (preset.mId.mInstrumentId != kGrantleInstrument)
        return;
    bool envelopeOnFilter = false;
    for (int i = 1; i <= GrC::kSlots; ++i)
    {
        const float destination = ReadPresetValue(preset, Slot(i, "dest"));
        // Filter destinations are compared exactly here, whereas the second pass allows a
        // tolerance. An envelope on either frequency or resonance satisfies the rule.
        if ((destination == GrC::kFilterFrequency || destination == GrC::kFilterResonance) &&
            IsOneOf(ReadPresetValue(preset, Slot(i, "src")), GrC::kEnvelopeSources))
            envelopeOnFilter = true;
    }
    if (!envelopeOnFilter)
    {
        // The warning is recorded even when the repair below succeeds. If no repair is possible, a
        // failure is added to errors as well.
        AddGuidelineWarning(warnings, preset, "No Envelope assigned to filter", presetIndex);
        int freeSlot = 0;
        // A slot is free when its source is 0; its destination is not looked at, since the repair
        // overwrites it. The loop stops at the lowest such slot, and freeSlot stays 0 if there is
        // none.
        for (int i = 1; i <= GrC::kSlots && freeSlot == 0; ++i)
            if (ReadPresetValue(preset, Slot(i, "src")) == 0.0f)
                freeSlot = i;
        // Every envelope is examined; the first unused one is taken.
        int unused = 0;
        for (int n = 1; n <= GrC::kEnvelopes; ++n)
        {
            const bool used = EnvelopeUsed(preset, GrC::kEnvelopeSources[static_cast<std::size_t>(n - 1)]);
            if (!used && unused == 0)
                unused = n;
        }
        if (unused == 0 || freeSlot == 0)
            AddGuidelineFailure(errors, preset, "No Env mapped on Filter Freq/Res - no Env available",
                                presetIndex);
        else
        {
            GetLogger().Log("common", CLog::Warning, "[Grantle] ", preset.mId.mName,
                            " (failed). Assign unused Env ", unused, " to Filter Freq on modulation slot ",
                            freeSlot);
            // With envelopes 1 and 2 in use and slot 7 the first free one, this stores 13/27 as
            // the source of slot 7 and then reshapes envelope 3. Source, destination and amount
            // belong together: a source without the right destination would still fail the filter
            // rule.
            WritePresetValue(preset, Slot(freeSlot, "src"),
                             GrC::kEnvelopeSources[static_cast<std::size_t>(unused - 1)]);
            WritePresetValue(preset, Slot(freeSlot, "dest"), GrC::kFilterFrequency);
            WritePresetValue(preset, Slot(freeSlot, "amount"), GrC::kRepairAmount);
            WritePresetValue(preset, Envelope(unused, "Delay"), 0.0f);
            WritePresetValue(preset, Envelope(unused, "Attack"), 0.0f);
            WritePresetValue(preset, Envelope(unused, "Decay"), GrC::kRepairDecay);
            WritePresetValue(preset, Envelope(unused, "Sustain"), 0.0f);
            WritePresetValue(preset, Envelope(unused, "Release"), 0.0f);
            WritePresetValue(preset, Envelope(unused, "Amp"), GrC::kRepairAmp);
            presetModified = true;
        }
    }
    bool envelopeOnVca2 = false;
    bool lfoOnCutoff = false;
    // The values are read again after a possible repair. The repaired slot had source 0, which is
    // in neither source list, so the repair cannot have removed a mapping these two rules look
    // for.
    for (int i = 1; i <= GrC::kSlots; ++i)
    {
        const float source = ReadPresetValue(preset, Slot(i, "src"));
        const float destination = ReadPresetValue(preset, Slot(i, "dest"));
        if (IsNear(destination, GrC::kVca2) && IsOneOf(source, GrC::kEnvelopeSources))
            envelopeOnVca2 = true;
        if (IsOneOf(source, GrC::kLfoSources) && IsNear(destination, GrC::kFilterFrequency))
            lfoOnCutoff = true;
    }
    if (!envelopeOnVca2)
        AddGuidelineFailure(errors, preset, "No Env mapped on VCA2", presetIndex);
    if (!lfoOnCutoff)
        AddGuidelineWarning(warnings, preset, "No LFO as input of CUTOFF on modulation", presetIndex);
}

} // namespace Velkaro::JuceVelkaroLib::SoundDesign
