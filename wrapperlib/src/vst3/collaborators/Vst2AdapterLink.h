#pragma once

#include "platform/vst2/src/INKSNotifierUser.h"
#include "platform/vst2/src/IRestoredStateVersion.h"

namespace Velkaro::WrapperLib
{

class BaseController;
class ControllerState;

// What the VST2 adapter asks the component for: the NKS host's notifier
// handed to the plug-in object, and which build saved the state the host
// set last. It shares the object's reference count and interfaces, as a
// part of the component. Under VST3 nothing asks for it.
class Vst2AdapterLink final : public INKSNotifierUser, public IRestoredStateVersion
{
public:
    Vst2AdapterLink(BaseController& controller, const ControllerState& state)
        : mController(controller), mState(state)
    {
    }

    Vst2AdapterLink(const Vst2AdapterLink&) = delete;
    Vst2AdapterLink& operator=(const Vst2AdapterLink&) = delete;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    void SetNKSHostNotifier(NKSHostNotifier* notifier) override;
    bool RestoredStateSavedBefore(const char* version) const override;

private:
    BaseController& mController;
    const ControllerState& mState;
};

} // namespace Velkaro::WrapperLib
