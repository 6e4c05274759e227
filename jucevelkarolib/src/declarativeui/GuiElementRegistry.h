#pragma once

#include "jucevelkarolib/src/declarativeui/ActionFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

// The element registry one editor's builders dispatch on: its component
// table and its action table. The code that opens the editor owns it, fills
// it once (the GUI library's registrations, then the plug-in's and the
// product's) and hands it to every builder it makes (UIBuilder::
// SetFactoryRegistries); it must outlive them. Nothing else in the process
// shares it.
struct GuiElementRegistry
{
    ComponentFactoryRegistry mComponents;
    ActionFactoryRegistry mActions;
};

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
