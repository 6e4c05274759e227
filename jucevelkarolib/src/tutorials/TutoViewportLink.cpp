/*
 * Looks up the component named by an element's "viewport" attribute and connects its scroll signal
 * to a slot of the overlay. Configuration that names nothing, or a connection that fails, throws,
 * while a component of the wrong kind is only logged and leaves the overlay without a viewport.
 */
#include "jucevelkarolib/src/tutorials/TutoViewportLink.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SignalConnector.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/widgets/viewports/ZoomableComponent.h"

namespace Velkaro::JuceVelkaroLib
{

ZoomableComponent* ConnectTutorialViewport(const UIBuilderUtils::ElementReader& element,
                                           const std::string& name, DeclarativeUI::SShared& shared,
                                           DeclarativeUI::SmartComponent& overlay, const char* slot,
                                           const char* source)
{
    const std::string viewportName = element.String("viewport");
    // An attribute that is present but empty counts the same as none: the overlay works without a
    // viewport.
    if (viewportName.empty())
        return nullptr;
    DeclarativeUI::SmartComponent* found = UIBuilderUtils::FindComponent(shared, viewportName);
    if (found == nullptr)
        ThrowCException(name + ": viewport comp " + viewportName + " not found.", {source});
    // Not being zoomable is no error for the caller, which gets the same null as without the
    // attribute and must be able to work with it.
    auto* zoomable = dynamic_cast<ZoomableComponent*>(found);
    if (zoomable == nullptr)
    {
        GetLogger().Log("common", CLog::Warning,
                        "The main viewport of this plugin is not a zoomable component.");
        return nullptr;
    }
    DeclarativeUI::SignalConnector connector(zoomable, &overlay);
    // The slot is given by name, so the overlay registers it before calling this function, as
    // TutoZoneSelection::Create does.
    if (!connector.Connect("IsScrolling", slot))
        ThrowCException(name + ": can't connect to signal IsScrolling of zoomable " +
                            found->getName().toStdString(),
                        {source});
    return zoomable;
}

} // namespace Velkaro::JuceVelkaroLib
