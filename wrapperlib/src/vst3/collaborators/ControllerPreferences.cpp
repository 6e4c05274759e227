// Each slot's preference store and the parameter values it keeps.
#include "wrapperlib/src/vst3/collaborators/ControllerPreferences.h"

#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/Preferences.h"

#include <utility>
#include <vector>

namespace Velkaro::WrapperLib
{

// Carries parameter values between each slot's parameters and a Preferences store of its own,
// which is made when first asked for. On loading, LoadSlotPreferences reads the file into the
// store, then ApplyPreferenceParameters gives each matching entry to the owner's applyValue call.
// On saving, StoreParamInPreferences first copies present values into the store, then writes the
// file. Entries are keyed by parameter name, not by id.
ControllerPreferences::ControllerPreferences(
    const InstrumentParamDescProxy& descriptors, IParamManager& params,
    const std::array<ControllerSlot, ParameterIds::kSlotCount>& slots, Calls calls)
    : mDescProxy(descriptors), mParams(params), mSlots(slots), mCalls(std::move(calls))
{
}

// Defined here because destroying the unique_ptr members needs the full Preferences type, which
// the header only declares.
ControllerPreferences::~ControllerPreferences() = default;

Preferences& ControllerPreferences::GetPreferences(std::uint32_t slot)
{
    auto& store = mPreferences.at(slot);
    if (!store)
        store = std::make_unique<Preferences>();
    return *store;
}

void ControllerPreferences::PlaceFiles(const std::string& folder)
{
    // No separator is added after folder, so it must end in one: "a/" gives "a/resources" for slot
    // 0 and "a/Slot2/resources" for slot 2. Every slot's store exists after this loop.
    for (std::uint32_t slot = 0; slot < ParameterIds::kSlotCount; ++slot)
        GetPreferences(slot).SetPrefFilePath(
            folder + (slot == 0 ? std::string() : "Slot" + std::to_string(slot) + "/") + "resources");
}

void ControllerPreferences::ApplyPreferenceParameters(std::uint32_t slot)
{
    if (slot >= ParameterIds::kSlotCount || !mDescProxy.IsSlotMapped(slot))
        return;
    Preferences& prefs = GetPreferences(slot);
    const auto apply = [&](const std::string& name, ParamValue value)
    {
        std::uint32_t id = 0;
        // An entry that matches no parameter of the present instrument is passed over and stays in
        // the store.
        if (!mDescProxy.FindFullParamIdByName(slot, name, id))
            return;
        const ParamDescriptor& descriptor = mDescProxy.GetDescriptor(id);
        if (!descriptor.mSavedInPrefFile)
            return;
        // Only data for a parameter of fixed size whose default is data too is fitted.
        // Variable-size data goes on at its stored length, and floats go on as they are.
        if (value.IsData() && !descriptor.mVariableSize && !descriptor.mDefaultValue.IsFloat())
        {
            // A stored entry of another size is fitted to what the
            // parameter holds.
            const std::vector<std::uint8_t> bytes(value.GetData(), value.GetData() + value.GetSize());
            const auto fitted = Preferences::FitToSize(bytes, descriptor.mDefaultValue.GetSize());
            value = ParamValue(fitted.data(), fitted.size());
        }
        mCalls.applyValue(id, value);
    };
    for (const auto& [name, number] : prefs.mParamValues)
        apply(name, ParamValue(number));
    for (const auto& [name, bytes] : prefs.mParamData)
        apply(name, ParamValue(bytes.data(), bytes.size()));
}

void ControllerPreferences::StorePreferenceParameters(std::uint32_t slot)
{
    if (slot >= ParameterIds::kSlotCount || !mDescProxy.IsSlotMapped(slot))
        return;
    Preferences& prefs = GetPreferences(slot);
    const auto& tables = mDescProxy.GetInstrumentParamDesc(slot);
    const auto& internals = tables.GetInternalDescriptors();
    for (std::uint32_t i = 0; i < internals.size(); ++i)
    {
        const ParamDescriptor& descriptor = internals[i];
        if (!descriptor.mSavedInPrefFile || descriptor.mName.empty())
            continue;
        // The position in the descriptor table is the parameter's index within the slot; the last
        // argument tells internal parameters (true) from host-visible ones (false), which are
        // counted separately. Without a parameter object, an entry already in the store is left as
        // it was.
        BaseParameter* param = mCalls.findParameter(ParameterIds::Make(slot, i, true));
        if (param == nullptr)
            continue;
        const ParamValue& value = param->GetValue();
        if (value.IsFloat())
        {
            // An optimised value at its default is not kept; an entry left
            // from an earlier value would bring that value back.
            if (descriptor.mOptimizeSave && descriptor.mDefaultValue.IsFloat() &&
                value.GetFloat() == descriptor.mDefaultValue.GetFloat())
                prefs.RemoveParamPref(descriptor.mName);
            else
                prefs.SetFloatPref(descriptor.mName, value.GetFloat());
        }
        else
            prefs.SetDataPref(descriptor.mName, value.GetData(), value.GetSize());
    }
    const auto& visibles = tables.GetVstDescriptors();
    for (std::uint32_t j = 0; j < visibles.size(); ++j)
    {
        const ParamDescriptor& descriptor = visibles[j];
        if (!descriptor.mSavedInPrefFile || descriptor.mName.empty())
            continue;
        const std::uint32_t id = ParameterIds::Make(slot, j, false);
        // Host-visible values come from the parameter manager, not from the object, which is
        // looked up just to see that it exists. They are stored even when they equal their
        // default.
        if (mCalls.findParameter(id) != nullptr)
            prefs.SetFloatPref(descriptor.mName, mParams.GetParamValue(id));
    }
}

bool ControllerPreferences::StoreParamInPreferences(std::uint32_t slot, std::int32_t id)
{
    if (slot >= ParameterIds::kSlotCount)
        return false;
    // An empty part slot counts as success and its file is not touched. Slot 0 is exempt from this
    // test and goes on to the save even without an instrument.
    if (slot != 0 && mSlots[slot].mInstrumentId == 0)
        return true;
    Preferences& prefs = GetPreferences(slot);
    if (id == -1)
        StorePreferenceParameters(slot);
    else if (BaseParameter* param = mCalls.findParameter(static_cast<std::uint32_t>(id));
             param != nullptr && mDescProxy.IsSlotMapped(slot))
    {
        const ParamDescriptor& descriptor = mDescProxy.GetDescriptor(static_cast<std::uint32_t>(id));
        const ParamValue& value = param->GetValue();
        if (!descriptor.mName.empty())
        {
            if (value.IsFloat())
                prefs.SetFloatPref(descriptor.mName, value.GetFloat());
            else
                prefs.SetDataPref(descriptor.mName, value.GetData(), value.GetSize());
        }
    }
    // The save also runs when the id had no parameter, so other entries changed in the store still
    // reach the file.
    return prefs.Save();
}

bool ControllerPreferences::LoadSlotPreferences(std::uint32_t slot)
{
    // A part slot without an instrument has no parameters to give values to.
    if (slot >= ParameterIds::kSlotCount || !mDescProxy.IsSlotMapped(slot))
        return false;
    // A failed load returns before any parameter is given a value. A true result means the file
    // was read, not that every entry found its parameter.
    if (!GetPreferences(slot).Load())
        return false;
    ApplyPreferenceParameters(slot);
    return true;
}

} // namespace Velkaro::WrapperLib
