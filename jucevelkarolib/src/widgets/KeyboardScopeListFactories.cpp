#include "jucevelkarolib/src/widgets/KeyboardScopeListFactories.h"

#include "jucevelkarolib/src/DeclarativeUI/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/widgets/KeyboardSelector.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterKeyboardScopeListComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    registry.Add("keyboardselector", &KeyboardSelector::Create);
}

} // namespace Velkaro::JuceVelkaroLib
