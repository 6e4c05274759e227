// Loading a preset on a slot and switching the current preset between single
// and multi.
#include "jucevelkarolib/src/Preset/IPresetManager.h"

#include "basictools/Log.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// The line is passed in by the caller, because __LINE__ in here would give the same number for
// every message.
void PresetSlotManagerLog(int level, int line, const char* operation, const std::string& message)
{
    CSingleton<CLog>::GetInstance()->Log("preset", level, "IPresetManager:", line, " [ ", operation, " ] ",
                                         message);
}

} // namespace

// Slots count from 1, so slot 2 is mSlots[1]; slot 0 means the whole preset. A source of mode 0
// also replaces the whole current preset, whatever the slot. Otherwise one part is exchanged and
// the parameter values are merged.
void IPresetManager::LoadPresetOnSlot(const PresetData& source, unsigned slot)
{
    PresetData& current = mCurrentPreset;
    if (slot == 0 || source.mId.mMode == 0)
    {
        // The source may be mCurrentPreset itself, in which case there is nothing to copy.
        if (&source != &current)
            current = source;
        if (slot == 0)
            current.mSlotPresetLists.resize(current.mSlots.size());
        // Only a full replacement clears the flag; exchanging one part leaves it as it was.
        mModified = false;
    }
    else
    {
        if (current.mSlots.empty())
            current.ConvertPresetToBrimselSlot(slot, source.mId.mMode);
        // Comes after the conversion, so that there is one preset list for each slot that now
        // exists.
        current.mSlotPresetLists.resize(current.mSlots.size());
        current.RemoveSlot(slot);
        // Both sizes are checked because the source may have fewer parts: with one source slot and
        // slot 2, 1 >= 2 fails and the part stays as RemoveSlot left it.
        if (source.mSlots.size() >= slot && current.mSlots.size() >= slot)
            current.mSlots[slot - 1] = source.mSlots[slot - 1];
        if (source.mSlotPresetLists.size() >= slot && current.mSlotPresetLists.size() >= slot)
            current.mSlotPresetLists[slot - 1] = source.mSlotPresetLists[slot - 1];
        if (current.mSlots.size() >= slot)
        {
            // The main identity repeats the instrument and variation of its parts, so it has to be
            // brought up to date after the part was copied.
            const PresetDataId& part = current.mSlots[slot - 1];
            if (slot == 2)
            {
                current.mId.mInstrumentPart2 = part.mInstrumentId;
                current.mId.mInstrumentPart2VariationIdx = part.mVariationIndex;
            }
            else
            {
                current.mId.mInstrumentPart1 = part.mInstrumentId;
                current.mId.mInstrumentPart1VariationIdx = part.mVariationIndex;
            }
        }
        // A merge by name: with a=1, b=2 in the current preset and b=5 in the source, the result
        // is a=1, b=5. Names the source lacks keep their value.
        for (const auto& [name, value] : source.mParameterValues)
            current.mParameterValues[name] = value;
        for (const auto& [name, value] : source.mStringValues)
            current.mStringValues[name] = value;
    }
    // Runs after the parts are in place, so that copied identities get the wrapper's versions too.
    // Without a wrapper the stored versions remain.
    if (mPresetParamWrapper)
    {
        current.mId.mInstrumentVersion =
            mPresetParamWrapper->GetInstrumentVersion(static_cast<int>(current.mId.mInstrumentId));
        for (PresetDataId& part : current.mSlots)
            part.mInstrumentVersion =
                mPresetParamWrapper->GetInstrumentVersion(static_cast<int>(part.mInstrumentId));
    }
    PostMessage(kCurrentPresetChanged);
}

// Only the main identity and the modified flag change; the part slots are not touched.
bool IPresetManager::ConvertSingleOnSlot1ToMulti()
{
    PresetSlotManagerLog(CLog::Notice, __LINE__, "ConvertSingleOnSlot1ToMulti",
                         "Convert Single On Slot 1 To Multi " + PresetDataId::ToString(mCurrentPreset.mId));
    mCurrentPreset.mId.mMode = 1;
    mCurrentPreset.mId.mMadeFromSingle = true;
    mModified = true;
    PostMessage(kCurrentPresetChanged);
    return true;
}

bool IPresetManager::TurnMultiToSingleByRemovingSlot(int slot)
{
    PresetSlotManagerLog(CLog::Notice, __LINE__, "TurnMultiToSingleByRemovingSlot",
                         "Turn Multi to Single By removing slot " + std::to_string(slot));
    mCurrentPreset.mId.mMode = 0;
    // The preset takes the name of the part that stays: removing slot 2 takes mSlots[0].mName, any
    // other slot takes mSlots[1].mName. With a slot count other than two the name is kept.
    if (mCurrentPreset.mSlots.size() == 2)
        mCurrentPreset.mId.mName = mCurrentPreset.mSlots[slot == 2 ? 0 : 1].mName;
    PostMessage(kCurrentPresetChanged);
    return true;
}

void IPresetManager::ConvertCurrentEditedPresetFromSingleToMulti()
{
    // A part is edited only when its index is valid: slot 2 needs at least two entries and uses
    // index 1. The test for > 0 comes before the cast, which would turn a negative slot into a
    // huge number. In all other cases the main identity is edited.
    const bool partEdited = InstrumentIds::IsMultiHost(mCurrentPreset.mId.mInstrumentId) &&
                            mCurrentSlot > 0 &&
                            mCurrentPreset.mSlots.size() >= static_cast<std::size_t>(mCurrentSlot);
    PresetDataId& edited =
        partEdited ? mCurrentPreset.mSlots[static_cast<std::size_t>(mCurrentSlot - 1)] : mCurrentPreset.mId;
    PresetSlotManagerLog(CLog::Error, __LINE__, "ConvertCurrentEditedPresetFromSingleToMulti",
                         "Convert Single To Multi " + PresetDataId::ToString(edited));
    // A second call must not refill the list, which would overwrite the parts chosen since.
    if (edited.mMode == 1)
        return;
    const uint32_t parts = PresetData::GetPartCount(edited.mInstrumentId);
    mCurrentPreset.mSlotPresetLists.resize(mCurrentPreset.mSlots.size());
    std::vector<PresetDataId>* list = nullptr;
    if (partEdited)
    {
        if (mCurrentPreset.mSlotPresetLists.size() >= static_cast<std::size_t>(mCurrentSlot))
            list = &mCurrentPreset.mSlotPresetLists[static_cast<std::size_t>(mCurrentSlot - 1)];
    }
    else
    {
        list = &mCurrentPreset.mSlots;
    }
    // Every part starts as a copy of the edited identity. The mode is changed only afterwards, so
    // the copies keep the mode from before the conversion.
    if (list != nullptr)
        list->assign(parts, edited);
    // When the main identity was edited, mSlots itself was refilled: going from none to two parts,
    // the lists must grow to two as well.
    mCurrentPreset.mSlotPresetLists.resize(mCurrentPreset.mSlots.size());
    // The list may have been the part slots themselves: find the edited
    // identity again.
    PresetDataId& again =
        partEdited ? mCurrentPreset.mSlots[static_cast<std::size_t>(mCurrentSlot - 1)] : mCurrentPreset.mId;
    again.mMode = 1;
    UpdateModeParameter(mCurrentSlot);
    PostMessage(kCurrentPresetChanged);
}

// Only the mode goes back to 0; parts and preset lists stay. There is no early return, so the mode
// parameter and the message are sent even when the mode was 0 already.
void IPresetManager::ConvertCurrentEditedPresetFromMultiToSingle()
{
    const bool partEdited = InstrumentIds::IsMultiHost(mCurrentPreset.mId.mInstrumentId) &&
                            mCurrentSlot > 0 &&
                            mCurrentPreset.mSlots.size() >= static_cast<std::size_t>(mCurrentSlot);
    PresetDataId& edited =
        partEdited ? mCurrentPreset.mSlots[static_cast<std::size_t>(mCurrentSlot - 1)] : mCurrentPreset.mId;
    PresetSlotManagerLog(CLog::Error, __LINE__, "ConvertCurrentEditedPresetFromMultiToSingle",
                         "Convert Multi To Single " + PresetDataId::ToString(edited));
    edited.mMode = 0;
    UpdateModeParameter(mCurrentSlot);
    PostMessage(kCurrentPresetChanged);
}

} // namespace Velkaro::JuceVelkaroLib
