/*
 * Ties four element names to the static Create functions of their button classes in the caller's
 * registry; a new element of this family needs its own Add line here, under the exact name used to
 * look it up.
 */
#include "jucevelkarolib/src/widgets/buttons/ButtonFactories.h"

#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/widgets/buttons/ConfirmationButton.h"
#include "jucevelkarolib/src/widgets/buttons/CopyIcon.h"
#include "jucevelkarolib/src/widgets/buttons/ModulableButton.h"
#include "jucevelkarolib/src/widgets/buttons/PartialSelector.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterButtonComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    registry.Add("confirmationbutton", &ConfirmationButton::Create);
    registry.Add("copyicon", &CopyIcon::Create);
    registry.Add("modbutton", &ModulableButton::Create);
    registry.Add("partialselector", &PartialSelector::Create);
}

} // namespace Velkaro::JuceVelkaroLib
