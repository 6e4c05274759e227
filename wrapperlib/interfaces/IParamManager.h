#pragma once

#include "wrapperlib/interfaces/ParamValue.h"

#include "basictools/math/mapping/ParamMapping.h"

#include <cstdint>
#include <string>

namespace Velkaro::WrapperLib
{

class BaseParameter;
class IParamListener;

// How parameter controllers, parameter actions and the macro manager reach
// the plug-in object's parameters. Every change goes through SetParamValue
// with the caller's controller id; reads never block.
class IParamManager
{
public:
    virtual ~IParamManager() = default;

    virtual void BeginEdit(std::uint32_t controllerId, std::uint32_t paramId) = 0;
    virtual void EndEdit(std::uint32_t controllerId, std::uint32_t paramId) = 0;
    // Any thread; the work is done on the message thread. False when the
    // value is refused (unknown id, wrong kind, too long).
    virtual bool SetParamValue(std::uint32_t controllerId, std::uint32_t paramId, ParamValue& value) = 0;

    virtual void SetParamName(std::uint32_t paramId, const std::string& name) = 0;
    virtual bool SetParamDefaultValue(std::uint32_t paramId, float value) = 0;
    virtual void SetParamMapping(std::uint32_t paramId, const MappingTools::ParamMapping& mapping) = 0;
    virtual void SetParamUnit(std::uint32_t paramId, const std::string& unit) = 0;

    // Returns the listener's own controller id (never below 10, never twice).
    virtual std::uint32_t AddParamListener(std::uint32_t paramId, IParamListener* listener) = 0;
    virtual void RemoveParamListener(std::uint32_t paramId, IParamListener* listener) = 0;
    virtual void ChangeRegisteredController(IParamListener* listener, std::uint32_t oldParamId,
                                            std::uint32_t newParamId) = 0;

    // The float of a parameter; -1 for an unknown id, 0 for data.
    virtual float GetParamValue(std::uint32_t paramId) = 0;
    // Size 0 and null for an unknown id; a float is its four bytes.
    virtual void GetParamData(std::uint32_t paramId, std::uint32_t* size, const void** data) = 0;

    // Throws std::out_of_range for an id without a parameter object.
    virtual BaseParameter& GetParamInterface(std::uint32_t paramId) = 0;
    virtual BaseParameter* GetReservedParamInterface(std::uint32_t index, std::uint32_t slot) = 0;
    // Throw std::out_of_range when the reserved parameter is absent.
    virtual BaseParameter& GetReservedInternalParamInterface(std::uint32_t index, std::uint32_t slot) = 0;
    virtual BaseParameter& GetReservedVstParamInterface(std::uint32_t index, std::uint32_t slot) = 0;
    virtual bool HasReservedInternalParam(std::uint32_t index, std::uint32_t slot) const = 0;
    virtual bool HasReservedVstParam(std::uint32_t index, std::uint32_t slot) const = 0;

    virtual bool IsBusyLoading() const = 0;
};

} // namespace Velkaro::WrapperLib
