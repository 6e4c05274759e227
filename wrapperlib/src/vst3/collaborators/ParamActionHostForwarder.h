/*
 * Turns each call made on an abstract host interface into a call on one controller object, so code
 * holding only the interface never needs the controller's type. The template derives from the
 * interface it is given and adds a single reference as state. ParamActionHostLink fills in
 * IParamActionHost and adds nothing but the inherited constructor.
 */
#pragma once

#include "wrapperlib/src/params/IParamActionHost.h"

#include <cstdint>
#include <string>

namespace Velkaro::WrapperLib
{

// A forward declaration is enough here, because the class only binds and stores a reference; a
// member body that calls the controller needs the full type.
class BaseController;

// The calls of the parameter actions' host (and of the parameter manager
// beneath it) passed to the plug-in object unchanged: the part that the
// object's links for the actions and for the editor share. Interface is
// IParamActionHost or an interface derived from it; the bodies are
// instantiated for the two the object hands out.
template <class Interface> class ParamActionHostForwarder : public Interface
{
public:
    // Binds the reference and calls nothing on the controller, so the owner can pass itself while
    // it is still being constructed.
    explicit ParamActionHostForwarder(BaseController& controller) : mController(controller) {}

    // With copying deleted and no move declared, a move fails to compile too, so the address given
    // to the actions stays that of the one link.
    ParamActionHostForwarder(const ParamActionHostForwarder&) = delete;
    ParamActionHostForwarder& operator=(const ParamActionHostForwarder&) = delete;

    // The parameter manager.
    void BeginEdit(std::uint32_t controllerId, std::uint32_t paramId) override;
    void EndEdit(std::uint32_t controllerId, std::uint32_t paramId) override;
    // value is a non-const reference, so whatever the object writes into it reaches the caller.
    bool SetParamValue(std::uint32_t controllerId, std::uint32_t paramId, ParamValue& value) override;
    void SetParamName(std::uint32_t paramId, const std::string& name) override;
    bool SetParamDefaultValue(std::uint32_t paramId, float value) override;
    void SetParamMapping(std::uint32_t paramId, const MappingTools::ParamMapping& mapping) override;
    void SetParamUnit(std::uint32_t paramId, const std::string& unit) override;
    std::uint32_t AddParamListener(std::uint32_t paramId, IParamListener* listener) override;
    void RemoveParamListener(std::uint32_t paramId, IParamListener* listener) override;
    void ChangeRegisteredController(IParamListener* listener, std::uint32_t oldParamId,
                                    std::uint32_t newParamId) override;
    float GetParamValue(std::uint32_t paramId) override;
    void GetParamData(std::uint32_t paramId, std::uint32_t* size, const void** data) override;
    BaseParameter& GetParamInterface(std::uint32_t paramId) override;
    BaseParameter* GetReservedParamInterface(std::uint32_t index, std::uint32_t slot) override;
    BaseParameter& GetReservedInternalParamInterface(std::uint32_t index, std::uint32_t slot) override;
    BaseParameter& GetReservedVstParamInterface(std::uint32_t index, std::uint32_t slot) override;
    bool HasReservedInternalParam(std::uint32_t index, std::uint32_t slot) const override;
    bool HasReservedVstParam(std::uint32_t index, std::uint32_t slot) const override;
    bool IsBusyLoading() const override;

    // The parameter actions' host.
    float GetParamValue(std::uint32_t id, bool& changed) override;
    // Takes three arguments like the pointer overload above, so the argument types choose: size
    // and data by name land here, their addresses go there. size is also signed here.
    void GetParamData(std::uint32_t id, std::int32_t& size, const void*& data) override;
    InstrumentParamDescProxy& GetDescriptorProxy() override;
    const InstrumentParamDescProxy& GetDescriptorProxy() const override;
    BaseParameter* FindParameter(std::uint32_t id) override;
    bool GetReservedInternalParamId(std::uint32_t index, std::int32_t* out,
                                    std::uint32_t slot) const override;
    bool IsLoadingPreset() const override;
    bool IsApplyingState() const override;
    bool IsBuildingSlotGui(std::uint32_t slot) override;
    std::int32_t TakeChangeOrigin() override;
    UndoSystem& GetUndoSystem() override;
    // controllerId is signed here but unsigned in SetParamValue, so an unsigned 0xFFFFFFFF arrives
    // as -1.
    void ApplyParamChange(std::int32_t controllerId, std::uint32_t paramId, const ParamValue& newValue,
                          bool force) override;
    void BeginUneditedFollowUp() override;
    void EndUneditedFollowUp() override;
    void SetPresetModified(bool modified) override;
    JuceVelkaroLib::IPresetManager* GetPresetManagerInterface() const override;
    const IHostingParams& GetHostingParams() const override;
    const PlugInHandler* GetEngineHandler(std::uint32_t slot) const override;

protected:
    // Not owned: the controller must outlive the link.
    BaseController& mController;
};

} // namespace Velkaro::WrapperLib
