/*
 * Fills an action registry with names, each paired with the static Create function of the class
 * that serves it. No action is built here, since the registry is handed function pointers only.
 * The plain entries come first, followed by three converters that pass a wiring argument as well.
 */
#include "jucevelkarolib/src/actions/DispatchActionFactories.h"

#include "jucevelkarolib/src/DeclarativeUI/ActionFactoryRegistry.h"
#include "jucevelkarolib/src/actions/DataDispatcher.h"
#include "jucevelkarolib/src/actions/DiscreteConstantConverter.h"
#include "jucevelkarolib/src/actions/DiscreteParamConverter.h"
#include "jucevelkarolib/src/actions/DiscreteSignalConverter.h"
#include "jucevelkarolib/src/actions/ExclusiveComboboxValue.h"
#include "jucevelkarolib/src/actions/GroupVoiceManager.h"
#include "jucevelkarolib/src/actions/LinkedComponentParamDispatcher.h"
#include "jucevelkarolib/src/actions/MouseDispatcher.h"
#include "jucevelkarolib/src/actions/MultiComponentListener.h"
#include "jucevelkarolib/src/actions/ParamCopier.h"
#include "jucevelkarolib/src/actions/Positionner.h"
#include "jucevelkarolib/src/actions/RelativePositionner.h"
#include "jucevelkarolib/src/actions/SignalDispatcher.h"
#include "jucevelkarolib/src/actions/ViewLinked.h"

namespace Velkaro::JuceVelkaroLib
{

// The strings are lookup keys and their spelling follows no single pattern: "relative-positionner"
// has a hyphen, "data_dispatcher" an underscore and "groupvoicemanager" neither. Copy a key
// exactly, because a changed character makes a different key.
void RegisterDispatchActionFactories(DeclarativeUI::ActionFactoryRegistry& registry)
{
    registry.Add("signal_dispatcher", &SignalDispatcher::Create);
    registry.Add("multicomponentlistener", &MultiComponentListener::Create);
    registry.Add("positionner", &Positionner::Create);
    registry.Add("relative-positionner", &RelativePositionner::Create);
    registry.Add("mouse_dispatcher", &MouseDispatcher::Create);
    registry.Add("data_dispatcher", &DataDispatcher::Create);
    registry.Add("linkedcompparamdispatcher", &LinkedComponentParamDispatcher::Create);
    registry.Add("param_copier", &ParamCopier::Create);
    registry.Add("view_linked", &ViewLinked::Create);
    registry.Add("view_linked_controlled", &ViewLinkedControlled::Create);
    registry.Add("exclusive_combobox", &ExclusiveComboboxValue::Create);
    registry.Add("groupvoicemanager", &GroupVoiceManager::Create);
    using Registry = DeclarativeUI::ActionFactoryRegistry;
    // Keep the third argument when copying or moving these converter entries. Add also accepts the
    // two-argument form used above, so leaving the wiring out would not be caught by the compiler.
    registry.Add("discrete_signal_converter", &DiscreteSignalConverter::Create, Registry::kConverterWiring);
    registry.Add("discrete_param_converter", &DiscreteParamConverter::Create, Registry::kConverterWiring);
    registry.Add("discrete_constant_converter", &DiscreteConstantConverter::Create,
                 Registry::kConverterWiring);
}

} // namespace Velkaro::JuceVelkaroLib
