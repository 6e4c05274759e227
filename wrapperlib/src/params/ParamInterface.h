#pragma once

#include "wrapperlib/interfaces/ParamValue.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velkaro::WrapperLib
{

class IParamListener;

// One parameter object as the plug-in object, the GUI and the actions see it.
class ParamInterface
{
public:
    virtual ~ParamInterface() = default;

    virtual void AddListener(IParamListener* listener) = 0;
    virtual bool RemoveListener(IParamListener* listener) = 0;
    virtual const ParamValue& GetValue() = 0;
    virtual const std::string& GetName() const = 0;
    virtual std::uint32_t GetId() const = 0;
    virtual float GetDefaultValue() const = 0;
    virtual bool IsList() const = 0;
    virtual std::uint32_t GetItemCount() const = 0;
    virtual void NotifyListeners(std::int32_t source) = 0;
    virtual void AttachListener(IParamListener* listener) = 0;
    virtual bool DetachListener(IParamListener* listener) = 0;
    virtual void SetValue(const ParamValue& value, std::int32_t source) = 0;
    virtual void SetName(const std::string& name) = 0;
    virtual void SetDefaultValue(float value) = 0;
    virtual void NotifyListeners(const ParamValue& value, std::int32_t source) = 0;
};

} // namespace Velkaro::WrapperLib
