#pragma once

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
class ActionFactoryRegistry;
} // namespace DeclarativeUI

// The library's tabbed-group action elements, each with its completion
// (BuildTabbedGroupActions).
void RegisterTabbedGroupActionFactories(DeclarativeUI::ActionFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
