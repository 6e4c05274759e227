/*
 * Ties the element name "webbrowser" to WebBrowser::Create, so that a registry filled here can
 * build the widget by name.
 */
#include "jucevelkarolib/src/widgets/web/WebFactories.h"

#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/widgets/web/WebBrowser.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterWebComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    registry.Add("webbrowser", &WebBrowser::Create);
}

} // namespace Velkaro::JuceVelkaroLib
