/*
 * Hands the given registry pairs of a GUI XML element name and the static Create function that
 * builds the matching action. No action is built here and no state is kept; only function pointers
 * are passed on. The last three entries add a flag that marks them as converters with wiring of
 * their own.
 */
#include "jucevelkarolib/src/actions/dispatch/DispatchActionFactories.h"

#include "jucevelkarolib/src/actions/dispatch/DataDispatcher.h"
#include "jucevelkarolib/src/actions/dispatch/DiscreteConstantConverter.h"
#include "jucevelkarolib/src/actions/dispatch/DiscreteParamConverter.h"
#include "jucevelkarolib/src/actions/dispatch/DiscreteSignalConverter.h"
#include "jucevelkarolib/src/actions/dispatch/ExclusiveComboboxValue.h"
#include "jucevelkarolib/src/actions/dispatch/GroupVoiceManager.h"
#include "jucevelkarolib/src/actions/dispatch/LinkedComponentParamDispatcher.h"
#include "jucevelkarolib/src/actions/dispatch/MouseDispatcher.h"
#include "jucevelkarolib/src/actions/dispatch/MultiComponentListener.h"
#include "jucevelkarolib/src/actions/dispatch/ParamCopier.h"
#include "jucevelkarolib/src/actions/dispatch/SignalDispatcher.h"
#include "jucevelkarolib/src/actions/dispatch/ViewLinked.h"
#include "jucevelkarolib/src/actions/layout/Positionner.h"
#include "jucevelkarolib/src/actions/layout/RelativePositionner.h"
#include "jucevelkarolib/src/declarativeui/ActionFactoryRegistry.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterDispatchActionFactories(DeclarativeUI::ActionFactoryRegistry& registry)
{
    registry.Add("signal_dispatcher", &SignalDispatcher::Create);
    registry.Add("multicomponentlistener", &MultiComponentListener::Create);
    // The names are part of the layout format, so "positionner", the hyphen in the next entry and
    // the run-together "groupvoicemanager" must stay spelled exactly as the layouts write them.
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
    // DiscreteSignalConverter implements IConverterWiring, whose ConnectSource and
    // ConnectDestination attach its input and output by signal and slot name. The flag tells the
    // registry about that, which the plain entries above have no need of.
    registry.Add("discrete_signal_converter", &DiscreteSignalConverter::Create, Registry::kConverterWiring);
    registry.Add("discrete_param_converter", &DiscreteParamConverter::Create, Registry::kConverterWiring);
    registry.Add("discrete_constant_converter", &DiscreteConstantConverter::Create,
                 Registry::kConverterWiring);
}

} // namespace Velkaro::JuceVelkaroLib
