/*
 * Registers ZoomableComponent::Create under the element name "zoomablecomponent", through which
 * the registry can build that widget.
 */
#include "jucevelkarolib/src/widgets/viewports/ViewportFactories.h"

#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/widgets/viewports/ZoomableComponent.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterViewportComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    registry.Add("zoomablecomponent", &ZoomableComponent::Create);
}

} // namespace Velkaro::JuceVelkaroLib
