/*
 * Ties element names to the static Create functions that build them. Nothing is built here: the
 * registry is handed function pointers, so a new effect element needs its line in this list.
 */
#include "jucevelkarolib/src/widgets/effects/EffectFactories.h"

#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/widgets/effects/DistortionScreen.h"
#include "jucevelkarolib/src/widgets/effects/EffectPedals.h"
#include "jucevelkarolib/src/widgets/effects/ModuleManager.h"
#include "jucevelkarolib/src/widgets/effects/MultiBandEQ.h"
#include "jucevelkarolib/src/widgets/effects/ParamEQ.h"
#include "jucevelkarolib/src/widgets/effects/ReverbScreen.h"
#include "jucevelkarolib/src/widgets/effects/StompCable.h"
#include "jucevelkarolib/src/widgets/effects/Stomps.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterEffectComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    registry.Add("distortion-screen", &DistortionScreen::Create);
    registry.Add("reverb-screen", &ReverbScreen::Create);
    registry.Add("param-eq", &ParamEQ::Create);
    registry.Add("modulemanager", &ModuleManager::Create);
    registry.Add("effect-pedals", &EffectPedals::Create);
    registry.Add("stomps", &Stomps::Create);
    registry.Add("stomp-cable", &StompCable::Create);
    // The one entry with a third argument; the others take the registry's default. Without it this
    // element would be registered like them.
    registry.Add("multibandeq", &MultiBandEQ::Create,
                 DeclarativeUI::ComponentFactoryRegistry::kChildrenNotWalked);
}

} // namespace Velkaro::JuceVelkaroLib
