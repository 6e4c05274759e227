#include "wrapperlib/src/vst3/collaborators/StandaloneHostEntry.h"

#include "wrapperlib/src/vst3/BaseController.h"

namespace Velkaro::WrapperLib
{

Steinberg::tresult PLUGIN_API StandaloneHostEntry::queryInterface(const Steinberg::TUID iid, void** obj)
{
    return mController.queryInterface(iid, obj);
}

Steinberg::uint32 PLUGIN_API StandaloneHostEntry::addRef()
{
    return mController.addRef();
}

Steinberg::uint32 PLUGIN_API StandaloneHostEntry::release()
{
    return mController.release();
}

void PLUGIN_API StandaloneHostEntry::OnStandaloneHostMessage(Steinberg::int32 kind, const char* text)
{
    mController.OnStandaloneHostMessage(kind, text);
}

void PLUGIN_API StandaloneHostEntry::SetStandaloneHostListener(JuceVelkaroLib::IStandaloneHost* host)
{
    mController.SetStandaloneHost(host);
}

} // namespace Velkaro::WrapperLib
