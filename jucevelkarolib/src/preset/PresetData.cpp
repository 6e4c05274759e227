/*
 * Keeps the derived fields of a preset record in step with its part slots, its variation parameter
 * and the versions the bridge reports. It also cleans values at the archive's edge: non-finite
 * numbers before a save, and number texts after a version 0 load. Part slots count from 1, so slot
 * n is mSlots[n - 1].
 */
#include "jucevelkarolib/src/preset/PresetData.h"

#include <stdexcept>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/NumberText.h"
#include "jucevelkarolib/src/preset/IPresetParamWrapper.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{
void LogMissingPartSlot(unsigned slot, std::size_t count)
{
    GetLogger().Log("preset", CLog::Info, "Cannot get instrument on slot ", slot, " - only ", count,
                    " slots availables");
}

// strtof in the "C" locale whatever the host set: leading white space
// skipped, whatever follows the number ignored.
bool ParseLeadingPresetFloat(const std::string& text, float& out)
{
    // std::invalid_argument and std::out_of_range both derive from std::logic_error, so either one
    // ends as false with out untouched.
    try
    {
        out = Velkaro::NumberText::StrictFloat(text);
        return true;
    }
    catch (const std::logic_error&)
    {
        return false;
    }
}
} // namespace

void PresetData::RefreshPartInstruments()
{
    if (!InstrumentIds::IsMultiHost(mId.mInstrumentId))
        return;
    const auto refresh = [this](unsigned slot, uint32_t& instrument, int32_t& variation)
    {
        // A present part with a negative variation gets 0, which leaves -1 to mean that the slot
        // is missing. The pair 0 and -1 is also what PackMetadata treats as nothing to store.
        if (mSlots.size() >= slot)
        {
            const PresetDataId& part = mSlots[slot - 1];
            instrument = part.mInstrumentId;
            variation = part.mVariationIndex < 0 ? 0 : part.mVariationIndex;
        }
        else
        {
            LogMissingPartSlot(slot, mSlots.size());
            instrument = 0;
            variation = -1;
        }
    };
    refresh(1, mId.mInstrumentPart1, mId.mInstrumentPart1VariationIdx);
    refresh(2, mId.mInstrumentPart2, mId.mInstrumentPart2VariationIdx);
}

uint32_t PresetData::GetInstrumentOfSlot(unsigned slot) const
{
    if (slot == 0)
        return mId.mInstrumentId;
    if (slot <= mSlots.size())
        return mSlots[slot - 1].mInstrumentId;
    LogMissingPartSlot(slot, mSlots.size());
    return 0;
}

void PresetData::DeriveVariationIndex(PresetData& preset, const InstrumentVariationMap& variations)
{
    PresetDataId& id = preset.mId;
    // Reset first, so the paths that find no entry, no value or no names all leave 0.
    id.mVariationIndex = 0;
    const auto entry = variations.find(id.mInstrumentId);
    if (entry != variations.end())
    {
        const auto value = preset.mParameterValues.find(entry->second.mParameterName);
        // This return also skips the instrument 7 step at the end, so mMode keeps its value.
        if (value == preset.mParameterValues.end())
            return;
        const std::size_t count = entry->second.mNames.size();
        if (count >= 1)
        {
            // The value is scaled by the number of names and truncated: with 4 names, 0.5 gives
            // index 2, while 1.0 gives 4 and is cut to 3 below.
            const float product = static_cast<float>(count) * value->second;
            int32_t index = 0;
            // Converting a float outside the int32_t range is undefined behaviour, so a NaN,
            // infinite or oversized product keeps index 0.
            if (std::isfinite(product) && product > -2147483648.0f && product < 2147483648.0f)
                index = static_cast<int32_t>(product);
            if (index > static_cast<int32_t>(count) - 1)
                index = static_cast<int32_t>(count) - 1;
            if (index < 0)
                index = 0;
            id.mVariationIndex = index;
        }
    }
    if (id.mInstrumentId == 7)
        id.mMode = id.mVariationIndex != 0 ? 1 : 0;
}

void PresetData::RefreshVersions(IPresetParamWrapper& wrapper, PresetData& preset)
{
    const auto stamp = [&wrapper](PresetDataId& id)
    { id.mInstrumentVersion = wrapper.GetInstrumentVersion(static_cast<int>(id.mInstrumentId)); };
    stamp(preset.mId);
    for (PresetDataId& part : preset.mSlots)
        stamp(part);
    for (std::vector<PresetDataId>& list : preset.mSlotPresetLists)
        for (PresetDataId& entry : list)
            stamp(entry);
}

void PresetData::ZeroNonFiniteValues()
{
    for (auto& entry : mParameterValues)
        if (!std::isfinite(entry.second))
            entry.second = 0.0f;
}

void PresetData::MoveNumericStringValues()
{
    // erase returns the next element, so the iterator is advanced by hand only when the text
    // stays. A moved number replaces a parameter value already stored under the same name.
    for (auto it = mStringValues.begin(); it != mStringValues.end();)
    {
        float value = 0.0f;
        if (ParseLeadingPresetFloat(it->second, value))
        {
            mParameterValues[it->first] = value;
            it = mStringValues.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

} // namespace Velkaro::JuceVelkaroLib
