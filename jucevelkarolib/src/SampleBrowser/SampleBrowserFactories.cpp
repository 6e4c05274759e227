/*
 * Ties the three sample browser element names to the static Create functions of their components,
 * so that whoever holds the registry can build them by name without knowing their classes.
 */
#include "jucevelkarolib/src/SampleBrowser/SampleBrowserFactories.h"

#include "jucevelkarolib/src/DeclarativeUI/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/SampleBrowser/SampleBankList.h"
#include "jucevelkarolib/src/SampleBrowser/SampleBrowser.h"
#include "jucevelkarolib/src/SampleBrowser/SampleList.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterSampleBrowserComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    registry.Add("samplebrowser", &SampleBrowser::Create);
    registry.Add("samplebanklist", &SampleBankList::Create);
    registry.Add("samplelist", &SampleList::Create);
}

} // namespace Velkaro::JuceVelkaroLib
