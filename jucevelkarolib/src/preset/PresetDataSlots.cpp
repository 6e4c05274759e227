// Moving a preset into a part slot of a multi preset, out of it, and
// emptying a part slot.
#include "jucevelkarolib/src/preset/PresetData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "basictools/Log.h"
#include "basictools/Logger.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// Matched at the start of a name, so the part prefix must be absent: tested before it is added and
// after it is taken off.
constexpr char kHardwareMappedPrefix[] = "__HW_Mapped__";
// Part slot 2's hardware controls are numbered after part slot 1's.
constexpr int32_t kPartTwoHardwareOffset = 20;
constexpr unsigned kMultiPartCount = 2;
constexpr char kMultiFormatVersion[] = "5";

void PresetSlotsLog(int level, int line, const char* operation, const std::string& message,
                    const PresetDataId& id)
{
    // The level is checked first so that no text is built for a message that would be dropped. A
    // null operation leaves out the location part.
    auto* log = &GetLogger();
    if (!log->IsEnabled("preset", level))
        return;
    std::string text;
    if (operation != nullptr)
        text = std::string("PresetData:") + std::to_string(line) + " [ " + operation + " ] ";
    log->Log("preset", level, text, message, PresetDataId::ToString(id));
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

std::string PartPrefix(unsigned slot)
{
    // Asks for the names of one fixed host, so storing, removing and extracting a part agree on
    // the same prefix.
    return GetSlotName(slot, InstrumentIds::kPresetPlayer2).mPrefix;
}

// Renumbers a hardware mapping when its part changes place. The value -1 means unmapped and must
// stay: adding 20 would turn it into control 19. Texts shorter than four bytes also read as -1 and
// are left untouched.
void ShiftHardwareMapped(const std::string& name, std::string& value, int32_t delta)
{
    if (!StartsWith(name, kHardwareMappedPrefix))
        return;
    const int32_t number = PresetData::ReadHardwareMappedNumber(value);
    if (number != -1)
        value = PresetData::WriteHardwareMappedNumber(number + delta);
}

} // namespace

// Reads the first four bytes, lowest byte first, whatever the byte order of the machine: 05 00 00
// 00 gives 5. A shorter text gives -1, the same as an unmapped entry.
int32_t PresetData::ReadHardwareMappedNumber(const std::string& value)
{
    if (value.size() < 4)
        return -1;
    uint32_t bits = 0;
    // Starts at the highest byte, since each step shifts the earlier ones up by eight bits.
    for (int i = 3; i >= 0; --i)
        bits = (bits << 8) | static_cast<unsigned char>(value[static_cast<std::size_t>(i)]);
    int32_t number = 0;
    // Copies the bit pattern, so four FF bytes become -1 without a numeric conversion of an
    // out-of-range value.
    std::memcpy(&number, &bits, sizeof(number));
    return number;
}

// The inverse of ReadHardwareMappedNumber: 23 is written as 17 00 00 00 in hexadecimal. The result
// is exactly four bytes long.
std::string PresetData::WriteHardwareMappedNumber(int32_t number)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &number, sizeof(bits));
    std::string out(4, '\0');
    for (std::size_t i = 0; i < 4; ++i)
        out[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    return out;
}

// Zero stands for an instrument without part slots.
uint32_t PresetData::GetPartCount(uint32_t instrumentId)
{
    if (InstrumentIds::IsMultiHost(instrumentId) || instrumentId == 7)
        return 2;
    if (instrumentId == 13)
        return 12;
    if (instrumentId == 26)
        return 10;
    return 0;
}

// Wraps the preset in a multi: its identity goes into the slot, its own parts into that slot's
// list, and its values get the slot's prefix. Both refusals come before the first change, so a
// false result leaves the preset as it was.
bool PresetData::ConvertPresetToBrimselSlot(unsigned slot, int32_t mode)
{
    if (slot == 0)
    {
        PresetSlotsLog(CLog::Info, 0, nullptr, "Cannot load a preset on slot 0 ", mId);
        return false;
    }
    if (slot > kMultiPartCount)
    {
        PresetSlotsLog(CLog::Error, __LINE__, "ConvertPresetToBrimselSlot",
                       "Cannot convert on slot bigger than 2 (brimsel slots nb)", mId);
        return false;
    }
    // Copies are needed, since the assign calls below empty mSlots and mId is then turned into the
    // host's identity.
    const PresetDataId former = mId;
    const std::vector<PresetDataId> formerSlots = mSlots;
    mSlots.assign(kMultiPartCount, PresetDataId());
    mSlotPresetLists.assign(kMultiPartCount, {});
    // Slots count from one, the vectors from zero.
    mSlots[slot - 1] = former;
    mSlotPresetLists[slot - 1] = formerSlots;
    if (slot == 2)
    {
        mId.mInstrumentPart2 = former.mInstrumentId;
        mId.mInstrumentPart2VariationIdx = former.mVariationIndex;
    }
    else
    {
        mId.mInstrumentPart1 = former.mInstrumentId;
        mId.mInstrumentPart1VariationIdx = former.mVariationIndex;
    }
    // Set only after the former instrument was recorded above. Fields not assigned here, such as
    // the name, stay with the outer preset.
    mId.mInstrumentId = InstrumentIds::kPresetPlayer2;
    mId.mMode = mode;
    // The build defines no version text of its own: the multi format's
    // number stands in, and every conversion says so.
    if (auto* log = &GetLogger(); log->IsEnabled("preset", CLog::Error))
        log->Log("preset", CLog::Error, "PresetData:", __LINE__, " [ ConvertPresetToBrimselSlot ] ",
                 "VERSION_STRING not defined !");
    mId.mInstrumentVersion = kMultiFormatVersion;

    const std::string prefix = PartPrefix(slot);
    std::map<std::string, float> values;
    // Map keys cannot be changed in place, so the entries go into a new map under their prefixed
    // names.
    for (const auto& [name, value] : mParameterValues)
        values[prefix + name] = value;
    std::map<std::string, std::string> texts;
    for (const auto& [name, value] : mStringValues)
    {
        std::string moved = value;
        // Number 3 of a preset moved into slot 2 becomes 23. The name is tested without its
        // prefix, as the hardware prefix has to come first.
        if (slot == 2)
            ShiftHardwareMapped(name, moved, kPartTwoHardwareOffset);
        texts[prefix + name] = std::move(moved);
    }
    mParameterValues = std::move(values);
    mStringValues = std::move(texts);
    return true;
}

// Empties the slot but keeps its place in mSlots, so the other part keeps its number and prefix.
// The checks come before any change.
bool PresetData::RemoveSlot(unsigned slot)
{
    if (slot == 0)
    {
        PresetSlotsLog(CLog::Error, __LINE__, "RemoveSlot", "This preset is a Single - cannot remove slot - ",
                       mId);
        return false;
    }
    if (!InstrumentIds::IsMultiHost(mId.mInstrumentId))
    {
        PresetSlotsLog(CLog::Error, __LINE__, "RemoveSlot", "Can remove slot ONLY on brimsel - ", mId);
        return false;
    }
    if (mSlots.size() < slot)
    {
        PresetSlotsLog(CLog::Error, __LINE__, "RemoveSlot",
                       "Trying to remove slot " + std::to_string(slot) + " when preset only has " +
                           std::to_string(mSlots.size()) + " children - ",
                       mId);
        return false;
    }
    if (slot == 2)
    {
        // Instrument 0 and variation -1 mark the part as empty in the outer identity, which
        // GetMainInstrument reads before it looks at mSlots.
        mId.mInstrumentPart2 = 0;
        mId.mInstrumentPart2VariationIdx = -1;
    }
    else if (slot == 1)
    {
        mId.mInstrumentPart1 = 0;
        mId.mInstrumentPart1VariationIdx = -1;
    }
    mSlots[slot - 1] = PresetDataId();
    // The lists can be fewer than the slots, so the size is checked separately.
    if (mSlotPresetLists.size() >= slot)
        mSlotPresetLists[slot - 1].clear();
    const std::string prefix = PartPrefix(slot);
    // Only names with this slot's prefix go; the other part's values and those without a prefix
    // remain.
    std::erase_if(mParameterValues, [&](const auto& entry) { return StartsWith(entry.first, prefix); });
    std::erase_if(mStringValues, [&](const auto& entry) { return StartsWith(entry.first, prefix); });
    return true;
}

// The way back from ConvertPresetToBrimselSlot: the part's identity becomes the preset's, its list
// becomes the slots, and its values lose their prefix. What belonged to the host or to the other
// part is gone afterwards.
bool PresetData::ConvertBrimselSlotToPluginSingle(unsigned slot)
{
    if (slot == 0)
    {
        PresetSlotsLog(CLog::Info, 0, nullptr, "Cannot convert slot 0 (Not supported) - ", mId);
        return false;
    }
    if (!InstrumentIds::IsMultiHost(mId.mInstrumentId))
    {
        PresetSlotsLog(CLog::Error, __LINE__, "ConvertBrimselSlotToPluginSingle",
                       "Can convert ONLY brimsel - ", mId);
        return false;
    }
    // In mode 0 only slot 1 can be extracted, even if more slots exist.
    if (slot != 1 && mId.mMode == 0)
    {
        PresetSlotsLog(CLog::Error, __LINE__, "ConvertBrimselSlotToPluginSingle",
                       "Cannot convert slot " + std::to_string(slot) + " as the current slot is a Single - ",
                       mId);
        return false;
    }
    if (mSlots.size() < slot)
    {
        PresetSlotsLog(CLog::Error, __LINE__, "ConvertBrimselSlotToPluginSingle",
                       "Trying to extract slot " + std::to_string(slot) + " to single when preset only has " +
                           std::to_string(mSlots.size()) + " children - ",
                       mId);
        return false;
    }
    // Part and children are copied out first, because the assignments below overwrite the identity
    // and slots they came from.
    const PresetDataId part = mSlots[slot - 1];
    const std::vector<PresetDataId> children =
        mSlotPresetLists.size() >= slot ? mSlotPresetLists[slot - 1] : std::vector<PresetDataId>();
    mId = part;
    mSlots = children;
    mSlotPresetLists.resize(mSlots.size());

    TakePartValues(slot);
    return true;
}

// Keeps the entries with the slot's prefix, under their bare names, and drops the others. Called
// after the checks, as the discarded values cannot be brought back.
void PresetData::TakePartValues(unsigned slot)
{
    const std::string prefix = PartPrefix(slot);
    std::map<std::string, float> values;
    for (const auto& [name, value] : mParameterValues)
        if (StartsWith(name, prefix))
            values[name.substr(prefix.size())] = value;
    std::map<std::string, std::string> texts;
    for (const auto& [name, value] : mStringValues)
    {
        if (!StartsWith(name, prefix))
            continue;
        const std::string bare = name.substr(prefix.size());
        std::string moved = value;
        // Undoes the shift made on the way into slot 2, so 23 becomes 3 again. The bare name is
        // used because the prefix would hide the hardware names.
        if (slot == 2)
            ShiftHardwareMapped(bare, moved, -kPartTwoHardwareOffset);
        texts[bare] = std::move(moved);
    }
    mParameterValues = std::move(values);
    mStringValues = std::move(texts);
}

// Renames one child's entries to another child's prefix. Children count from zero and slots from
// one, so x = 0 and y = 1 turns slot 1 names into slot 2 names. Entries outside the source child
// are dropped, including those of the target.
void PresetData::ConvertPresetChildXToChildY(int32_t x, int32_t y)
{
    if (x == y)
    {
        GetLogger().Log("preset", CLog::Info, "Do not convert when src and dest are identical");
        return;
    }
    const uint32_t instrument = mId.mInstrumentId;
    if (GetSlotName(0, instrument).mPrefix.empty())
    {
        PresetSlotsLog(CLog::Error, __LINE__, "ConvertPresetChildXToChildY",
                       "Cannot convert slot when no instrument specified - ", mId);
        return;
    }
    const std::string from = GetSlotName(static_cast<uint32_t>(x + 1), instrument).mPrefix;
    const std::string to = GetSlotName(static_cast<uint32_t>(y + 1), instrument).mPrefix;
    const auto rename = [&](auto& map)
    {
        // The auto& parameter makes decltype(map) a reference type. Removing the reference gives a
        // real local map, for float and text values alike.
        std::remove_reference_t<decltype(map)> renamed;
        // Moving the values out is fine here, as the old map is replaced right after the loop.
        for (auto& [name, value] : map)
            if (StartsWith(name, from))
                renamed[to + name.substr(from.size())] = std::move(value);
        map = std::move(renamed);
    };
    rename(mParameterValues);
    rename(mStringValues);
}

// Takes the two effect types belonging to the first part's instrument. An empty part or an
// instrument missing from the map sets both selectors to 0, so earlier effects do not linger.
// Other hosts are refused without a change.
bool PresetData::SetEffectSelectorsFromPart(const EffectSelectorMap& selectors)
{
    if (mSlots.empty() || mId.mInstrumentId != InstrumentIds::kPresetPlayer2)
        return false;
    const uint32_t instrument = mSlots[0].mInstrumentId;
    std::pair<int32_t, int32_t> effects{0, 0};
    if (instrument != 0)
    {
        const auto found = selectors.find(GetInstrumentRowName(instrument));
        if (found != selectors.end())
            effects = found->second;
    }
    // The selectors hold the effect type over eight steps.
    mParameterValues["FX1_SELECTOR"] = static_cast<float>(effects.first) * 0.125f;
    // Type 3 is stored as 0.375. An eighth is exact in binary, so small whole numbers survive the
    // scaling unchanged.
    mParameterValues["FX2_SELECTOR"] = static_cast<float>(effects.second) * 0.125f;
    return true;
}

// Derives the variation index from the stored parameter. Levels 1 and 2 mean the parts, other
// levels the preset itself. An instrument without variations gives true and no change; false means
// that it has them but the parameter value is missing.
bool PresetData::UpdateVariationIndex(int32_t level, const InstrumentVariationMap& variations)
{
    const uint32_t instrument =
        level == 1 ? mId.mInstrumentPart1 : (level == 2 ? mId.mInstrumentPart2 : mId.mInstrumentId);
    const auto entry = variations.find(instrument);
    if (entry == variations.end())
        return true;
    std::string name = entry->second.mParameterName;
    // A part's parameter is stored under its slot prefix, so the plain name would miss it.
    if (level == 1 || level == 2)
        name = PartPrefix(static_cast<unsigned>(level)) + name;
    const auto value = mParameterValues.find(name);
    if (value == mParameterValues.end())
        return false;
    const int32_t count = static_cast<int32_t>(entry->second.mNames.size());
    int32_t index = 0;
    if (count > 0)
    {
        // With 4 names, 0.6 gives 2.4 and so index 2. A value of 1.0 gives 4, which the clamp
        // brings back to 3, the last name.
        const float product = static_cast<float>(count) * value->second;
        // Converting a float outside the int range, or NaN, is undefined, so such a product is not
        // converted and the index stays 0.
        if (std::isfinite(product) && product > -2147483648.0f && product < 2147483648.0f)
            index = static_cast<int32_t>(product);
        index = std::clamp(index, 0, count - 1);
    }
    if (level == 1 || level == 2)
    {
        (level == 2 ? mId.mInstrumentPart2VariationIdx : mId.mInstrumentPart1VariationIdx) = index;
        // Keeps the part's own identity in step with the index in the outer one, if the slot
        // exists.
        if (mSlots.size() >= static_cast<std::size_t>(level))
            mSlots[static_cast<std::size_t>(level - 1)].mVariationIndex = index;
    }
    else
    {
        mId.mVariationIndex = index;
    }
    return true;
}

// Gives the preset's own instrument when it is no multi host or its mode is 1. Otherwise it is the
// first slot's, or 0 when fewer than two slots exist. That slot may be empty and give 0 too.
uint32_t PresetData::GetFirstPartInstrument() const
{
    if (!InstrumentIds::IsMultiHost(mId.mInstrumentId) || mId.mMode == 1)
        return mId.mInstrumentId;
    if (mSlots.size() < 2)
        return 0;
    return mSlots[0].mInstrumentId;
}

// The checks run by priority: a preset that is no multi host answers with its own id, a dual multi
// with the product itself, then come the part fields of the outer identity, and the slots last.
uint32_t PresetData::GetMainInstrument() const
{
    if (!InstrumentIds::IsMultiHost(mId.mInstrumentId))
        return mId.mInstrumentId;
    if (mId.IsDualMulti())
        return InstrumentIds::kThisProduct;
    if (mId.mInstrumentPart1 != 0)
        return mId.mInstrumentPart1;
    if (mId.mInstrumentPart2 != 0)
        return mId.mInstrumentPart2;
    // Both slots may be read below, so at least two must exist. The second answers only when the
    // first is empty.
    if (mSlots.size() < 2)
        return 0;
    return mSlots[0].mInstrumentId != 0 ? mSlots[0].mInstrumentId : mSlots[1].mInstrumentId;
}

} // namespace Velkaro::JuceVelkaroLib
