/*
 * Makes the log view available by name: the registry gets its Create function under the key
 * "logger_output".
 */
#include "jucevelkarolib/src/widgets/debug/DebugFactories.h"

#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/widgets/debug/LoggerOutputView.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterDebugComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    registry.Add("logger_output", &LoggerOutputView::Create);
}

} // namespace Velkaro::JuceVelkaroLib
