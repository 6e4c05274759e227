#include "wrapperlib/src/vst3/collaborators/Vst2AdapterLink.h"

#include "wrapperlib/src/vst3/BaseController.h"
#include "wrapperlib/src/vst3/collaborators/ControllerState.h"

namespace Velkaro::WrapperLib
{

Steinberg::tresult PLUGIN_API Vst2AdapterLink::queryInterface(const Steinberg::TUID iid, void** obj)
{
    return mController.queryInterface(iid, obj);
}

Steinberg::uint32 PLUGIN_API Vst2AdapterLink::addRef()
{
    return mController.addRef();
}

Steinberg::uint32 PLUGIN_API Vst2AdapterLink::release()
{
    return mController.release();
}

void Vst2AdapterLink::SetNKSHostNotifier(NKSHostNotifier* notifier)
{
    mController.SetNKSHostNotifier(notifier);
}

bool Vst2AdapterLink::RestoredStateSavedBefore(const char* version) const
{
    return version != nullptr && mState.RestoredStateSavedBefore(version);
}

} // namespace Velkaro::WrapperLib
