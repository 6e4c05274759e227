/*
 * Undoes and redoes a preset load by handing the manager a stored snapshot from before or after
 * it. Both presets are held by value, so a record does not depend on the preset that was loaded,
 * but the manager is not owned and must outlive the record.
 */
#include "wrapperlib/src/Params/PresetUndoableChange.h"

#include "jucevelkarolib/src/Preset/IPresetManager.h"

namespace Velkaro::WrapperLib
{

namespace
{

std::size_t PresetUndoBytes(const JuceVelkaroLib::PresetData& preset)
{
    // An estimate: the two value collections are walked with a fixed allowance per entry, and the
    // rest counts only by its sizeof.
    std::size_t bytes = sizeof(preset);
    for (const auto& [name, value] : preset.mParameterValues)
        bytes += name.size() + sizeof(value) + 48;
    for (const auto& [name, value] : preset.mStringValues)
        bytes += name.size() + value.size() + 64;
    return bytes;
}

} // namespace

PresetUndoableChange::PresetUndoableChange(JuceVelkaroLib::IPresetManager& manager,
                                           JuceVelkaroLib::PresetData before,
                                           JuceVelkaroLib::PresetData after, bool beforeModified,
                                           int32_t part)
    : mManager(manager), mBefore(std::move(before)), mAfter(std::move(after)),
      mBeforeModified(beforeModified), mPart(part)
{
    // Reads the members because the parameters were moved from above.
    mDescription = Describe(mAfter, mPart);
}

std::string PresetUndoableChange::Describe(const JuceVelkaroLib::PresetData& after, int32_t part)
{
    if (part <= 0)
        return "Preset Load : " + after.mId.mName;
    // Parts count from 1, so part 3 reads slot 2; a part past the slots gets an empty name.
    const std::size_t index = static_cast<std::size_t>(part - 1);
    const std::string name = index < after.mSlots.size() ? after.mSlots[index].mName : std::string();
    return "Preset Load (Part " + std::to_string(part) + ") : " + name;
}

bool PresetUndoableChange::Redo()
{
    // The record keeps its own copy: a load may update the preset it is given.
    JuceVelkaroLib::PresetData preset = mAfter;
    mManager.LoadSnapshot(preset);
    return true;
}

bool PresetUndoableChange::Undo()
{
    JuceVelkaroLib::PresetData preset = mBefore;
    mManager.LoadSnapshot(preset);
    // Set after the load, so the load cannot overwrite the restored flag.
    if (mBeforeModified)
        mManager.SetModified(true);
    return true;
}

std::size_t PresetUndoableChange::GetApproximateBytes() const
{
    return sizeof(*this) + mDescription.size() + PresetUndoBytes(mBefore) + PresetUndoBytes(mAfter);
}

} // namespace Velkaro::WrapperLib
