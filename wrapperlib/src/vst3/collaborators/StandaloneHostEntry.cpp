/*
 * Forwards the standalone host's messages and its listener unchanged to the controller; nothing is
 * stored or checked here, so null pointers are passed on too.
 */
#include "wrapperlib/src/vst3/collaborators/StandaloneHostEntry.h"

#include "wrapperlib/src/vst3/BaseController.h"

namespace Velkaro::WrapperLib
{

void PLUGIN_API StandaloneHostEntry::OnStandaloneHostMessage(Steinberg::int32 kind, const char* text)
{
    mController.OnStandaloneHostMessage(kind, text);
}

void PLUGIN_API StandaloneHostEntry::SetStandaloneHostListener(JuceVelkaroLib::IStandaloneHost* host)
{
    mController.SetStandaloneHost(host);
}

} // namespace Velkaro::WrapperLib
