/*
 * Makes the OpenGL-rendered component available to the registry under its element name.
 */
#include "jucevelkarolib/src/widgets/opengl/OpenGLFactories.h"

#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/widgets/opengl/OpenGLRenderedSmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterOpenGLComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    // The lambda fits a constructor that takes only a name to the factory signature; the node and
    // the shared state go unused.
    registry.Add("opengl-smartcomponent",
                 [](const DeclarativeUI::SmartComponent::Node*, const std::string& name,
                    DeclarativeUI::SShared&) -> std::unique_ptr<DeclarativeUI::SmartComponent>
                 { return std::make_unique<OpenGLRenderedSmartComponent>(name); });
}

} // namespace Velkaro::JuceVelkaroLib
