/*
 * Fills a component factory registry with four small widgets, pairing each element name with the
 * Create function of its class. Only function pointers are handed over, so this code builds no
 * widget itself; the registry must exist before the call.
 */
#include "jucevelkarolib/src/declarativeui/BuilderUtilityComponentFactories.h"

#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/CpuMeter.h"
#include "jucevelkarolib/src/declarativeui/DropComponentMouseGroup.h"
#include "jucevelkarolib/src/declarativeui/SmartComponentMouseGroup.h"
#include "jucevelkarolib/src/declarativeui/SmartComponentOver.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

void RegisterBuilderUtilityComponentFactories(ComponentFactoryRegistry& registry)
{
    registry.Add("smartcomponentover", &SmartComponentOver::Create);
    registry.Add("smartcomponentmousegroup", &SmartComponentMouseGroup::Create);
    registry.Add("dropcomponentmousegroup", &DropComponentMouseGroup::Create);
    registry.Add("cpumeter", &CpuMeter::Create);
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
