#pragma once

#include "pluginterfaces/base/funknown.h"

namespace Velkaro::WrapperLib
{

class BaseController;

// An object that answers for some of the plug-in object's interfaces that a
// host program asks the component for by an interface id: it shares the
// object's reference count and its other interfaces, as a part of the
// component. The bodies are instantiated for the parts the object owns.
template <class... Interfaces> class ComponentPart : public Interfaces...
{
public:
    explicit ComponentPart(BaseController& controller) : mController(controller) {}

    ComponentPart(const ComponentPart&) = delete;
    ComponentPart& operator=(const ComponentPart&) = delete;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

protected:
    ~ComponentPart() = default;

    BaseController& mController;
};

} // namespace Velkaro::WrapperLib
