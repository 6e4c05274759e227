/*
 * Enters four element names, each bound to the static Create of its class, into whichever table
 * the caller passes.
 */
#include "jucevelkarolib/src/DeclarativeUI/BuilderUtilityComponentFactories.h"

#include "jucevelkarolib/src/DeclarativeUI/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/DeclarativeUI/CpuMeter.h"
#include "jucevelkarolib/src/DeclarativeUI/DropComponentMouseGroup.h"
#include "jucevelkarolib/src/DeclarativeUI/SmartComponentMouseGroup.h"
#include "jucevelkarolib/src/DeclarativeUI/SmartComponentOver.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

void RegisterBuilderUtilityComponentFactories(ComponentFactoryRegistry& registry)
{
    // Look-ups compare bytes, so only these lower-case spellings match. The result of Add is not
    // used: a name already in the table keeps its first factory, and the error line is the only
    // sign.
    registry.Add("smartcomponentover", &SmartComponentOver::Create);
    registry.Add("smartcomponentmousegroup", &SmartComponentMouseGroup::Create);
    registry.Add("dropcomponentmousegroup", &DropComponentMouseGroup::Create);
    registry.Add("cpumeter", &CpuMeter::Create);
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
