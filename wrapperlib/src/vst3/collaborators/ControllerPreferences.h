#pragma once

#include "wrapperlib/interfaces/IParamManager.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/vst3/tables/ControllerSlot.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Velkaro::WrapperLib
{

class BaseParameter;
class InstrumentParamDescProxy;
class Preferences;

// Each slot's preference store: a file in the user's configuration folder
// that keeps the values of the parameters marked "savedinpreffile", the
// GUI's settings and the chosen hardware controller. Message thread.
class ControllerPreferences
{
public:
    // What the stores ask of their owner: a parameter by id (null, silently,
    // for an id without one), and a stored value given to a parameter as a
    // preset gives it (validated, told to its listeners, queued for the
    // engine).
    struct Calls
    {
        std::function<BaseParameter*(std::uint32_t)> findParameter;
        std::function<bool(std::uint32_t, ParamValue)> applyValue;
    };

    // params reads the host-visible values stored; slots tells which part
    // slots hold an instrument.
    ControllerPreferences(const InstrumentParamDescProxy& descriptors, IParamManager& params,
                          const std::array<ControllerSlot, ParameterIds::kSlotCount>& slots, Calls calls);
    ~ControllerPreferences();

    ControllerPreferences(const ControllerPreferences&) = delete;
    ControllerPreferences& operator=(const ControllerPreferences&) = delete;

    // A slot's store, made on first use; throws std::out_of_range for a slot
    // that does not exist.
    Preferences& GetPreferences(std::uint32_t slot);
    // A slot's store when it was made, else null.
    Preferences* FindPreferences(std::uint32_t slot) const
    {
        return slot < mPreferences.size() ? mPreferences[slot].get() : nullptr;
    }
    // Slot 0's file under folder, a part slot's under folder + "Slot" n "/".
    void PlaceFiles(const std::string& folder);
    bool SavePreferences(std::uint32_t slot) { return StoreParamInPreferences(slot, -1); }
    // Reads a slot's preference file and gives its parameters the values
    // kept there; false for a slot without an instrument or without a file.
    bool LoadSlotPreferences(std::uint32_t slot);
    // Writes a slot's preference-file parameters (id -1: all of them, else
    // that one) and saves the file; true with nothing to do for an empty
    // part slot, else what the save answers.
    bool StoreParamInPreferences(std::uint32_t slot, std::int32_t id);

private:
    // The parameters of a slot kept in the preference file, in and out.
    void ApplyPreferenceParameters(std::uint32_t slot);
    void StorePreferenceParameters(std::uint32_t slot);

    const InstrumentParamDescProxy& mDescProxy;
    IParamManager& mParams;
    const std::array<ControllerSlot, ParameterIds::kSlotCount>& mSlots;
    Calls mCalls;
    std::array<std::unique_ptr<Preferences>, ParameterIds::kSlotCount> mPreferences;
};

} // namespace Velkaro::WrapperLib
