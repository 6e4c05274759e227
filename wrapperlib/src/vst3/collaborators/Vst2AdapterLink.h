#pragma once

#include "platform/vst2/src/INKSNotifierUser.h"
#include "platform/vst2/src/IRestoredStateVersion.h"
#include "wrapperlib/src/vst3/collaborators/ComponentPart.h"

namespace Velkaro::WrapperLib
{

class BaseController;
class ControllerState;

// What the VST2 adapter asks the component for: the NKS host's notifier
// handed to the plug-in object, and which build saved the state the host
// set last (a ComponentPart). Under VST3 nothing asks for it.
class Vst2AdapterLink final : public ComponentPart<INKSNotifierUser, IRestoredStateVersion>
{
public:
    Vst2AdapterLink(BaseController& controller, const ControllerState& state)
        : ComponentPart(controller), mState(state)
    {
    }

    void SetNKSHostNotifier(NKSHostNotifier* notifier) override;
    bool RestoredStateSavedBefore(const char* version) const override;

private:
    const ControllerState& mState;
};

} // namespace Velkaro::WrapperLib
