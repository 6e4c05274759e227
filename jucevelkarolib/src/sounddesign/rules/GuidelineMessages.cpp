/*
 * Words guideline findings and answers which organ effects are switched on. Both public composers
 * go through AddGuideline and differ only in the separator, so the log and the result container
 * receive the same text. The effect queries take two steps: a slot's selector value is looked up
 * among the known kinds, and the parameter named by that kind then tells whether it is on.
 */
#include "jucevelkarolib/src/sounddesign/rules/GuidelineMessages.h"

#include "basictools/Logger.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetCheckMessages.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetValues.h"

namespace Velkaro::JuceVelkaroLib::SoundDesign
{

namespace
{
// The closing full stop is added here, so callers pass text without one. For a preset named Pad,
// the text "No Env mapped on VCA2" as a failure ends in "Pad (failed). No Env mapped on VCA2."
void AddGuideline(PresetCheckResultContainer& container, const PresetData& preset,
                  const std::string& separator, const std::string& text, int32_t presetIndex)
{
    const std::string message = "[" + GetInstrumentTableName(preset.mId.mInstrumentId) + "] " +
                                preset.mId.mName + separator + text + ".";
    GetLogger().Log("common", CLog::Warning, message);
    container.AddResult(CheckCode::kGuideline, message, preset, presetIndex);
}

// Compares floats exactly, so the kinds must hold the very values the preset stores. The first
// match wins, and the returned pointer refers into kinds, so it is valid only while that vector is
// unchanged.
const CorvaneEffectKind* FindKind(const CorvaneEffectKinds& kinds, float selector)
{
    for (const CorvaneEffectKind& kind : kinds)
        if (kind.mValue == selector)
            return &kind;
    return nullptr;
}

std::string SelectorName(int slot)
{
    return "FX " + std::to_string(slot);
}
} // namespace

std::string GetInstrumentTableName(uint32_t instrumentId)
{
    const auto& rows = InstrumentTable();
    // The instrument id serves directly as the row index, so the order of the table's rows
    // matters.
    return instrumentId < rows.size() ? rows[instrumentId].mName : std::string();
}

void AddGuidelineWarning(PresetCheckResultContainer& container, const PresetData& preset,
                         const std::string& text, int32_t presetIndex)
{
    AddGuideline(container, preset, " - ", text, presetIndex);
}

void AddGuidelineFailure(PresetCheckResultContainer& container, const PresetData& preset,
                         const std::string& text, int32_t presetIndex)
{
    AddGuideline(container, preset, " (failed). ", text, presetIndex);
}

std::vector<std::string> GetActiveCorvaneEffects(const CorvaneEffectContext& context)
{
    std::vector<std::string> active;
    for (int slot = 1; slot <= 5; ++slot)
    {
        const CorvaneEffectKind* kind =
            FindKind(context.mKinds, ReadPresetValue(context.mPreset, SelectorName(slot)));
        // Selectors that match no kind are passed over silently here, while IsCorvaneFxSlotActive
        // records a finding for them.
        if (kind != nullptr && ReadPresetValue(context.mPreset, kind->mName) != 0.0f)
            active.push_back(kind->mName);
    }
    return active;
}

bool IsCorvaneFxSlotActive(const CorvaneEffectContext& context, int slot)
{
    const CorvaneEffectKind* kind =
        FindKind(context.mKinds, ReadPresetValue(context.mPreset, SelectorName(slot)));
    if (kind == nullptr)
    {
        // Recorded directly rather than through AddGuideline, so it has its own code and is not
        // logged. Each query of such a slot adds another finding.
        context.mWarnings.AddResult(CheckCode::kUnknownEffectSlot, "[Corvane] " + context.mPreset.mId.mName,
                                    context.mPreset, context.mPresetIndex);
        return false;
    }
    // The switch belongs to the kind, not to the slot: two slots that select the same kind read
    // the same parameter.
    return ReadPresetValue(context.mPreset, kind->mName) > 0.0f;
}

} // namespace Velkaro::JuceVelkaroLib::SoundDesign
