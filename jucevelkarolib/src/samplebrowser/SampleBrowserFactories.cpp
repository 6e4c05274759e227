/*
 * Hands the registry a static Create function for each sample browser element name. Registering
 * builds nothing: a component exists only once one of these functions has been called.
 */
#include "jucevelkarolib/src/samplebrowser/SampleBrowserFactories.h"

#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/samplebrowser/SampleBankList.h"
#include "jucevelkarolib/src/samplebrowser/SampleBrowser.h"
#include "jucevelkarolib/src/samplebrowser/SampleList.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterSampleBrowserComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    registry.Add("samplebrowser", &SampleBrowser::Create);
    registry.Add("samplebanklist", &SampleBankList::Create);
    registry.Add("samplelist", &SampleList::Create);
}

} // namespace Velkaro::JuceVelkaroLib
