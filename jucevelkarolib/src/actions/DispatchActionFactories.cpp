#include "jucevelkarolib/src/actions/DispatchActionFactories.h"

#include "jucevelkarolib/src/DeclarativeUI/ActionFactoryRegistry.h"
#include "jucevelkarolib/src/actions/SignalDispatcher.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterDispatchActionFactories(DeclarativeUI::ActionFactoryRegistry& registry)
{
    registry.Add("signal_dispatcher", &SignalDispatcher::Create);
}

} // namespace Velkaro::JuceVelkaroLib
