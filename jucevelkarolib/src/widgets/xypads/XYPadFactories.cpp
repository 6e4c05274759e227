/*
 * Ties three element names to the static Create functions of their component classes, in the
 * registry the caller passes in; a further pad of this family needs its own entry here.
 */
#include "jucevelkarolib/src/widgets/xypads/XYPadFactories.h"

#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/widgets/xypads/Joystick.h"
#include "jucevelkarolib/src/widgets/xypads/VocalFilterComponentXY.h"
#include "jucevelkarolib/src/widgets/xypads/XYParameterPin.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterXYPadComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    registry.Add("vocalfilter", &VocalFilterComponentXY::Create);
    registry.Add("xyparameterpin", &XYParameterPin::Create);
    registry.Add("joystick", &Joystick::Create);
}

} // namespace Velkaro::JuceVelkaroLib
