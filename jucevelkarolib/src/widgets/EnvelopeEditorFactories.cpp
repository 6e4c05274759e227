#include "jucevelkarolib/src/widgets/EnvelopeEditorFactories.h"

#include "jucevelkarolib/src/DeclarativeUI/ComponentFactoryRegistry.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterEnvelopeEditorComponentFactories(DeclarativeUI::ComponentFactoryRegistry&)
{
}

} // namespace Velkaro::JuceVelkaroLib
