#pragma once

#include <string>

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace UIBuilderUtils
{
class ElementReader;
}

namespace Velkaro::JuceVelkaroLib
{

class ZoomableComponent;
namespace DeclarativeUI
{
struct SShared;
}

// The tutorial overlays follow the editor's main viewport, named by their
// "viewport" attribute: its "IsScrolling" signal reaches the overlay's slot.
// Null without the attribute, or (logged) when the component named is no
// zoomable view; a name no component has, or a signal that cannot be
// reached, throws CException with source as its origin.
ZoomableComponent* ConnectTutorialViewport(const UIBuilderUtils::ElementReader& element,
                                           const std::string& name, DeclarativeUI::SShared& shared,
                                           DeclarativeUI::SmartComponent& overlay, const char* slot,
                                           const char* source);

} // namespace Velkaro::JuceVelkaroLib
