#pragma once

#include <cstdint>

#include "wrapperlib/interfaces/IParamManager.h"

namespace Velkaro::JuceVelkaroLib
{
class IPresetManager;
} // namespace Velkaro::JuceVelkaroLib

namespace Velkaro::WrapperLib
{

class BaseParameter;
class IHostingParams;
class InstrumentParamDescProxy;
class ParamValue;
class PlugInHandler;
class UndoSystem;

// What the parameter actions (actions/) ask of the plug-in object: the
// parameter manager, and beyond it the descriptors, the parameter objects,
// whether a load or a state restore is under way, the undo history, the
// change origins, the preset manager and the engine slots' handlers with the
// processor hosting's view of the parameters. The plug-in object implements it;
// the actions see nothing else of it. Message thread, as the actions run.
class IParamActionHost : public IParamManager
{
public:
    // The plug-in's slots: the main slot and the two part slots.
    static constexpr std::uint32_t kSlotCount = 3;

    // Beside the parameter manager's forms: the value with whether it was
    // ever set, and the value as bytes given as a signed size.
    using IParamManager::GetParamData;
    using IParamManager::GetParamValue;
    virtual float GetParamValue(std::uint32_t id, bool& changed) = 0;
    virtual void GetParamData(std::uint32_t id, std::int32_t& size, const void*& data) = 0;

    virtual InstrumentParamDescProxy& GetDescriptorProxy() = 0;
    virtual const InstrumentParamDescProxy& GetDescriptorProxy() const = 0;
    // Null for an id the plug-in does not know.
    virtual BaseParameter* FindParameter(std::uint32_t id) = 0;
    virtual bool GetReservedInternalParamId(std::uint32_t index, std::int32_t* out,
                                            std::uint32_t slot) const = 0;

    virtual bool IsLoadingPreset() const = 0;
    virtual bool IsApplyingState() const = 0;
    // True while the GUI of the slot is being built.
    virtual bool IsBuildingSlotGui(std::uint32_t slot) = 0;

    // A change origin of its own for a listener that must recognise its
    // writes.
    virtual std::int32_t TakeChangeOrigin() = 0;
    virtual UndoSystem& GetUndoSystem() = 0;
    virtual void ApplyParamChange(std::int32_t controllerId, std::uint32_t paramId,
                                  const ParamValue& newValue, bool force) = 0;
    // Around what follows a change nobody edited (a load's samples, the
    // engine's read-back): its writes leave the preset's modified mark alone.
    virtual void BeginUneditedFollowUp() = 0;
    virtual void EndUneditedFollowUp() = 0;

    virtual void SetPresetModified(bool modified) = 0;
    // Null before the preset manager exists.
    virtual JuceVelkaroLib::IPresetManager* GetPresetManagerInterface() const = 0;

    // How the processor hosting describes each parameter to the engine, and
    // the engine slot's handler that converts between the two (null before
    // initialize, after terminate and for a slot out of range).
    virtual const IHostingParams& GetHostingParams() const = 0;
    virtual const PlugInHandler* GetEngineHandler(std::uint32_t slot) const = 0;
};

} // namespace Velkaro::WrapperLib
