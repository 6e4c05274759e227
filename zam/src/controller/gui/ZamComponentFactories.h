#pragma once

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{
class ComponentFactoryRegistry;
} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI

namespace Velkaro::Zam
{

// The instrument name under which part views build the older widgets the
// GUI library keeps (its "legacy:" entries).
inline constexpr const char* kLegacyInstrumentName = "Tavorin Legacy";

// The product's own GUI elements (ZamElementNames): its widgets, the zones'
// sample memory at the top level and among the shared components, the GUI
// file only the main editor reads and the older instrument's name. The
// product's plug-in object adds them to its editor's registry once, after
// the library's and the framework's (ZamController::RegisterGuiElements).
void RegisterZamComponentFactories(JuceVelkaroLib::DeclarativeUI::ComponentFactoryRegistry& registry);

} // namespace Velkaro::Zam
