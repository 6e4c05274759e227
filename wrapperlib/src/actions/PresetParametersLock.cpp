/*
 * Keeps chosen float parameters at their values across a preset load while a lock switch is on.
 * Create records each parameter's current value and listens to it; ParamChanged then keeps the
 * record up to date, except during a locked load, when it only notes which parameters the preset
 * would have changed. RestoreLockedValues has to be called after the load to write the recorded
 * values back and mark the preset as modified. The switch itself has no listener here: it is read
 * whenever the lock state matters.
 */
#include "wrapperlib/src/actions/PresetParametersLock.h"

#include "wrapperlib/src/actions/ActionUtils.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/IParamActionHost.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/UndoSystem.h"

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Velkaro::WrapperLib
{

PresetParametersLock* PresetParametersLock::Create(const rapidxml::xml_node<char>& node, const std::string&,
                                                   ParamNameToId nameToId, IParamActionHost* controller,
                                                   JuceVelkaroLib::DeclarativeUI::SShared& shared)
{
    std::unique_ptr<PresetParametersLock> lock(new PresetParametersLock());
    lock->mController = controller;
    const std::string lockName = UIBuilderUtils::ResolveConstants(
        UIBuilderUtils::GetRequiredAttributeString("lock", &node, nullptr, shared.mTextConstants, ""),
        shared.mTextConstants);
    lock->mLockSwitch = nameToId ? nameToId(lockName) : kUnknownParamId;
    if (lock->mLockSwitch == kUnknownParamId)
        ThrowCException("[PresetParametersLock] Lock parameter not found", {"Create"});
    UIBuilderUtils::PreprocessXmlNode(
        node, shared, "param",
        [&](const rapidxml::xml_node<char>& param)
        {
            const std::string name = UIBuilderUtils::GetRequiredAttributeString("name", &param, nullptr,
                                                                                shared.mTextConstants, "");
            const std::uint32_t id = nameToId(name);
            if (id == kUnknownParamId)
                ThrowCException("[PresetParametersLock] Lockable parameter not found: " + name,
                                {"operator()"});
            // The saved values are kept as plain floats, so a parameter of another type could not
            // be recorded or restored.
            if (controller == nullptr ||
                !controller->GetDescriptorProxy().GetDescriptor(id).mDefaultValue.IsFloat())
                ThrowCException("[PresetParametersLock] Lockable parameters must be floats: " + name,
                                {"operator()"});
            // The current value is taken now, so a load that comes before any change already has
            // something to restore. A parameter listed twice keeps its first entry and gets one
            // listener.
            lock->mSaved.emplace(id, lock->ReadFloatOf(id));
        },
        UIBuilderUtils::kPublishNumbers);
    if (controller != nullptr)
    {
        // The first pass only looks the parameters up, so a lookup that throws does so before any
        // listener has been added.
        for (const auto& entry : lock->mSaved)
            controller->GetParamInterface(entry.first);
        for (const auto& entry : lock->mSaved)
            controller->GetParamInterface(entry.first).AddListener(lock.get());
    }
    return lock.release();
}

PresetParametersLock::~PresetParametersLock()
{
    for (const auto& entry : mSaved)
        ActionUtils::RemoveListenerQuietly(mController, entry.first, this);
}

// Without a controller the result is -1, which IsLocked reads as unlocked.
float PresetParametersLock::ReadFloatOf(std::uint32_t id)
{
    return mController == nullptr ? -1.0f : ActionUtils::ReadParamFloat(*mController, id);
}

bool PresetParametersLock::IsLocked()
{
    return ReadFloatOf(mLockSwitch) > 0.5f;
}

// With 0.3 saved and the lock on, a load that writes 0.8 leaves 0.3 in place and notes the id
// once, however often the value changes during the load.
void PresetParametersLock::ParamChanged(std::uint32_t paramId, const ParamValue& value, std::int32_t)
{
    if (mController == nullptr)
        return;
    const auto found = mSaved.find(paramId);
    if (found == mSaved.end())
        return;
    const float v = ActionUtils::ReadFloat(value);
    if (IsLocked() && mController->IsLoadingPreset())
    {
        const bool differs = !std::isnan(v) && !std::isnan(found->second) && v != found->second;
        // The slot's preset will no longer match what is restored. The load
        // clears the modified mark when it takes the preset on, so the mark
        // is set when the values come back.
        if (differs && std::find(mDifferedDuringLoad.begin(), mDifferedDuringLoad.end(), paramId) ==
                           mDifferedDuringLoad.end())
            mDifferedDuringLoad.push_back(paramId);
        return;
    }
    // Reached outside a load, and also during one when the lock is off, so a preset loaded
    // unlocked supplies the values that a later lock holds.
    found->second = v;
}

void PresetParametersLock::RestoreLockedValues()
{
    // The list is emptied even if the lock has been switched off since, so differences from this
    // load do not count towards the next one.
    std::vector<std::uint32_t> differed;
    differed.swap(mDifferedDuringLoad);
    if (!IsLocked())
        return;
    // Writing a value can call ParamChanged, which may change mSaved, so the loop works on a copy
    // taken beforehand.
    const auto saved = mSaved;
    // Every saved parameter is written back, not just those that differed; the list of differences
    // only serves the preset marks below.
    for (const auto& [id, value] : saved)
    {
        ParamValue restored(value);
        mController->SetParamValue(ActionOrigin::kRefresh, id, restored);
    }
    JuceVelkaroLib::IPresetManager* presets = mController->GetPresetManagerInterface();
    if (presets == nullptr)
        return;
    for (const std::uint32_t id : differed)
    {
        std::uint32_t slot = 0;
        // A parameter that belongs to no slot is handled under slot 0.
        if (!mController->GetDescriptorProxy().GetSlotIdFromParamId(id, slot))
            slot = 0;
        presets->SelectPresetInSlot(static_cast<int>(slot),
                                    mController->GetDescriptorProxy().GetDescriptor(id).mSingleId);
    }
    // A load that brought the same values as the locked ones leaves the modified mark alone.
    if (!differed.empty())
        mController->SetPresetModified(true);
}

} // namespace Velkaro::WrapperLib
