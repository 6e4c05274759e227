/*
 * Passes the notifier to the controller and answers version questions from the controller's state,
 * which is held by reference and must outlive this object.
 */
#include "wrapperlib/src/vst3/collaborators/Vst2AdapterLink.h"

#include "wrapperlib/src/vst3/BaseController.h"
#include "wrapperlib/src/vst3/collaborators/ControllerState.h"

namespace Velkaro::WrapperLib
{

void Vst2AdapterLink::SetNKSHostNotifier(NKSHostNotifier* notifier)
{
    mController.SetNKSHostNotifier(notifier);
}

bool Vst2AdapterLink::RestoredStateSavedBefore(const char* version) const
{
    // A null version gives false without asking the state.
    return version != nullptr && mState.RestoredStateSavedBefore(version);
}

} // namespace Velkaro::WrapperLib
