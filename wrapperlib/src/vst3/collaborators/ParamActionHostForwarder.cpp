#include "wrapperlib/src/vst3/collaborators/ParamActionHostForwarder.h"

#include "wrapperlib/src/gui/IEditorHost.h"
#include "wrapperlib/src/vst3/BaseController.h"

namespace Velkaro::WrapperLib
{

template <class Interface>
void ParamActionHostForwarder<Interface>::BeginEdit(std::uint32_t controllerId, std::uint32_t paramId)
{
    mController.BeginEdit(controllerId, paramId);
}

template <class Interface>
void ParamActionHostForwarder<Interface>::EndEdit(std::uint32_t controllerId, std::uint32_t paramId)
{
    mController.EndEdit(controllerId, paramId);
}

template <class Interface>
bool ParamActionHostForwarder<Interface>::SetParamValue(std::uint32_t controllerId, std::uint32_t paramId,
                                                        ParamValue& value)
{
    return mController.SetParamValue(controllerId, paramId, value);
}

template <class Interface>
void ParamActionHostForwarder<Interface>::SetParamName(std::uint32_t paramId, const std::string& name)
{
    mController.SetParamName(paramId, name);
}

template <class Interface>
bool ParamActionHostForwarder<Interface>::SetParamDefaultValue(std::uint32_t paramId, float value)
{
    return mController.SetParamDefaultValue(paramId, value);
}

template <class Interface>
void ParamActionHostForwarder<Interface>::SetParamMapping(std::uint32_t paramId,
                                                          const MappingTools::ParamMapping& mapping)
{
    mController.SetParamMapping(paramId, mapping);
}

template <class Interface>
void ParamActionHostForwarder<Interface>::SetParamUnit(std::uint32_t paramId, const std::string& unit)
{
    mController.SetParamUnit(paramId, unit);
}

template <class Interface>
std::uint32_t ParamActionHostForwarder<Interface>::AddParamListener(std::uint32_t paramId,
                                                                    IParamListener* listener)
{
    return mController.AddParamListener(paramId, listener);
}

template <class Interface>
void ParamActionHostForwarder<Interface>::RemoveParamListener(std::uint32_t paramId, IParamListener* listener)
{
    mController.RemoveParamListener(paramId, listener);
}

template <class Interface>
void ParamActionHostForwarder<Interface>::ChangeRegisteredController(IParamListener* listener,
                                                                     std::uint32_t oldParamId,
                                                                     std::uint32_t newParamId)
{
    mController.ChangeRegisteredController(listener, oldParamId, newParamId);
}

template <class Interface> float ParamActionHostForwarder<Interface>::GetParamValue(std::uint32_t paramId)
{
    return mController.GetParamValue(paramId);
}

template <class Interface>
void ParamActionHostForwarder<Interface>::GetParamData(std::uint32_t paramId, std::uint32_t* size,
                                                       const void** data)
{
    mController.GetParamData(paramId, size, data);
}

template <class Interface>
BaseParameter& ParamActionHostForwarder<Interface>::GetParamInterface(std::uint32_t paramId)
{
    return mController.GetParamInterface(paramId);
}

template <class Interface>
BaseParameter* ParamActionHostForwarder<Interface>::GetReservedParamInterface(std::uint32_t index,
                                                                              std::uint32_t slot)
{
    return mController.GetReservedParamInterface(index, slot);
}

template <class Interface>
BaseParameter& ParamActionHostForwarder<Interface>::GetReservedInternalParamInterface(std::uint32_t index,
                                                                                      std::uint32_t slot)
{
    return mController.GetReservedInternalParamInterface(index, slot);
}

template <class Interface>
BaseParameter& ParamActionHostForwarder<Interface>::GetReservedVstParamInterface(std::uint32_t index,
                                                                                 std::uint32_t slot)
{
    return mController.GetReservedVstParamInterface(index, slot);
}

template <class Interface>
bool ParamActionHostForwarder<Interface>::HasReservedInternalParam(std::uint32_t index,
                                                                   std::uint32_t slot) const
{
    return mController.HasReservedInternalParam(index, slot);
}

template <class Interface>
bool ParamActionHostForwarder<Interface>::HasReservedVstParam(std::uint32_t index, std::uint32_t slot) const
{
    return mController.HasReservedVstParam(index, slot);
}

template <class Interface> bool ParamActionHostForwarder<Interface>::IsBusyLoading() const
{
    return mController.IsBusyLoading();
}

template <class Interface>
float ParamActionHostForwarder<Interface>::GetParamValue(std::uint32_t id, bool& changed)
{
    return mController.GetParamValue(id, changed);
}

template <class Interface>
void ParamActionHostForwarder<Interface>::GetParamData(std::uint32_t id, std::int32_t& size,
                                                       const void*& data)
{
    mController.GetParamData(id, size, data);
}

template <class Interface> InstrumentParamDescProxy& ParamActionHostForwarder<Interface>::GetDescriptorProxy()
{
    return mController.GetDescriptorProxy();
}

template <class Interface>
const InstrumentParamDescProxy& ParamActionHostForwarder<Interface>::GetDescriptorProxy() const
{
    return static_cast<const BaseController&>(mController).GetDescriptorProxy();
}

template <class Interface> BaseParameter* ParamActionHostForwarder<Interface>::FindParameter(std::uint32_t id)
{
    return mController.FindParameter(id);
}

template <class Interface>
bool ParamActionHostForwarder<Interface>::GetReservedInternalParamId(std::uint32_t index, std::int32_t* out,
                                                                     std::uint32_t slot) const
{
    return mController.GetReservedInternalParamId(index, out, slot);
}

template <class Interface> bool ParamActionHostForwarder<Interface>::IsLoadingPreset() const
{
    return mController.IsLoadingPreset();
}

template <class Interface> bool ParamActionHostForwarder<Interface>::IsApplyingState() const
{
    return mController.IsApplyingState();
}

template <class Interface> bool ParamActionHostForwarder<Interface>::IsBuildingSlotGui(std::uint32_t slot)
{
    return mController.IsBuildingSlotGui(slot);
}

template <class Interface> std::int32_t ParamActionHostForwarder<Interface>::TakeChangeOrigin()
{
    return mController.TakeChangeOrigin();
}

template <class Interface> UndoSystem& ParamActionHostForwarder<Interface>::GetUndoSystem()
{
    return mController.GetUndoSystem();
}

template <class Interface>
void ParamActionHostForwarder<Interface>::ApplyParamChange(std::int32_t controllerId, std::uint32_t paramId,
                                                           const ParamValue& newValue, bool force)
{
    mController.ApplyParamChange(controllerId, paramId, newValue, force);
}

template <class Interface> void ParamActionHostForwarder<Interface>::BeginUneditedFollowUp()
{
    mController.BeginUneditedFollowUp();
}

template <class Interface> void ParamActionHostForwarder<Interface>::EndUneditedFollowUp()
{
    mController.EndUneditedFollowUp();
}

template <class Interface> void ParamActionHostForwarder<Interface>::SetPresetModified(bool modified)
{
    mController.SetPresetModified(modified);
}

template <class Interface>
JuceVelkaroLib::IPresetManager* ParamActionHostForwarder<Interface>::GetPresetManagerInterface() const
{
    return mController.GetPresetManagerInterface();
}

template <class Interface> const IHostingParams& ParamActionHostForwarder<Interface>::GetHostingParams() const
{
    return static_cast<const BaseController&>(mController).GetHostingParams();
}

template <class Interface>
const PlugInHandler* ParamActionHostForwarder<Interface>::GetEngineHandler(std::uint32_t slot) const
{
    return mController.GetEngineHandler(slot);
}

template class ParamActionHostForwarder<IParamActionHost>;
template class ParamActionHostForwarder<IEditorHost>;

} // namespace Velkaro::WrapperLib
