/*
 * Forwards reference counting and interface queries from a part to its controller, so both share
 * one count and a query gives the same answer on either. A release through the part can therefore
 * end the controller's life.
 */
#include "wrapperlib/src/vst3/collaborators/ComponentPart.h"

#include "wrapperlib/src/vst3/BaseController.h"

#include "platform/vst2/src/INKSNotifierUser.h"
#include "platform/vst2/src/IRestoredStateVersion.h"
#include "wrapperlib/src/vst3/IStandaloneHostLink.h"

namespace Velkaro::WrapperLib
{

template <class... Interfaces>
Steinberg::tresult PLUGIN_API ComponentPart<Interfaces...>::queryInterface(const Steinberg::TUID iid,
                                                                           void** obj)
{
    return mController.queryInterface(iid, obj);
}

template <class... Interfaces> Steinberg::uint32 PLUGIN_API ComponentPart<Interfaces...>::addRef()
{
    return mController.addRef();
}

template <class... Interfaces> Steinberg::uint32 PLUGIN_API ComponentPart<Interfaces...>::release()
{
    return mController.release();
}

// The bodies exist only in this file, so a part with another interface list needs its own line
// here or it will not link.
template class ComponentPart<IStandaloneHostLink>;
template class ComponentPart<INKSNotifierUser, IRestoredStateVersion>;

} // namespace Velkaro::WrapperLib
