// Removing the macro entries a preset carries.
#include "jucevelkarolib/src/preset/PresetData.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// These limits decide which names are built for removal. An entry numbered beyond them would not
// be found and would stay in the preset.
constexpr int kPresetMacroCount = 4;
constexpr int kPresetMacroMappingSlots = 36;
constexpr int kPresetMacroEnvelopePoints = 32;
constexpr int kPresetMappedTableEntries = 20;

} // namespace

// Collects the names first, then erases them from the two value maps. Slot 0 uses bare names,
// other slots their prefix. Returns true when at least one entry existed, so false can also mean
// there was nothing to remove.
bool PresetData::RemoveMacrosParameters(uint32_t slot, bool keepMappedSlots, uint64_t macroIndex,
                                        bool singleMacro)
{
    const std::string prefix = slot == 0 ? std::string() : GetSlotName(slot, mId.mInstrumentId).mPrefix;
    // Tested while still 64 bits wide, before the cast to int below. The index counts from zero,
    // so 3 is the last one accepted.
    if (singleMacro && macroIndex >= kPresetMacroCount)
    {
        GetLogger().Log("preset", CLog::Error, "PresetData:", __LINE__,
                        " [ RemoveMacrosParameters ] Cannot remove macro at index ", macroIndex);
        return false;
    }
    std::vector<std::string> values;
    std::vector<std::string> texts;
    // Names count from one: index 2 gives first and last 3, and the loop handles "Macro3" alone.
    const int first = singleMacro ? static_cast<int>(macroIndex) + 1 : 1;
    const int last = singleMacro ? first : kPresetMacroCount;
    for (int m = first; m <= last; ++m)
    {
        const std::string macro = prefix + "Macro" + std::to_string(m);
        if (!keepMappedSlots)
        {
            values.push_back(prefix + "__Macro" + std::to_string(m));
            texts.push_back(prefix + "__Macro" + std::to_string(m) + "_Name");
        }
        for (int i = 1; i <= kPresetMacroMappingSlots; ++i)
        {
            const std::string n = std::to_string(i);
            const std::string target = macro + "_Mapped" + n;
            if (keepMappedSlots)
            {
                const auto found = mStringValues.find(target);
                // A mapping in use keeps its amounts and envelope as well. An entry reading -1, or
                // too short to hold a number, counts as unmapped and is cleared.
                if (found != mStringValues.end() && ReadHardwareMappedNumber(found->second) != -1)
                    continue;
            }
            texts.push_back(target);
            for (const char* field : {"_Amount", "_MinValue", "_MaxValue", "_BaseValue", "_TotalValue"})
                values.push_back(macro + field + n);
            const std::string envelope = macro + "_Env" + n;
            values.push_back(envelope + "_LastActivePointIndex");
            for (int j = 1; j <= kPresetMacroEnvelopePoints; ++j)
            {
                values.push_back(envelope + "_PointX" + std::to_string(j));
                values.push_back(envelope + "_PointY" + std::to_string(j));
            }
        }
    }
    // These tables carry no macro number, so they go only when all macros are removed in full.
    // Their names count from 0, unlike the mappings above.
    if (!singleMacro && !keepMappedSlots)
        for (int n = 0; n < kPresetMappedTableEntries; ++n)
        {
            texts.push_back(prefix + "__HW_Mapped__" + std::to_string(n));
            texts.push_back(prefix + "__Mapped__" + std::to_string(n));
        }
    bool removed = false;
    // The erase must stand left of the || operator. The other way round, it would be skipped after
    // the first hit and later entries would remain.
    for (const std::string& name : values)
        removed = mParameterValues.erase(name) > 0 || removed;
    for (const std::string& name : texts)
        removed = mStringValues.erase(name) > 0 || removed;
    return removed;
}

} // namespace Velkaro::JuceVelkaroLib
