/*
 * Passes page events on in a build with a web engine: each one is logged, and the start and finish
 * of a load then also go to the owner when one was given. A request for a new window ends at the
 * log.
 */
#include "jucevelkarolib/src/widgets/VelkaroWebBrowserComponent.h"

#include "basictools/Logger.h"
#include "jucevelkarolib/src/widgets/WebBrowser.h"

namespace Velkaro::JuceVelkaroLib
{

#if JUCE_WEB_BROWSER
VelkaroWebBrowserComponent::VelkaroWebBrowserComponent(WebBrowser* owner)
    : juce::WebBrowserComponent(juce::WebBrowserComponent::Options()), mOwner(owner)
{
}

bool VelkaroWebBrowserComponent::pageAboutToLoad(const juce::String& url)
{
    GetLogger().Log("gui", CLog::Info, "[WebBrowser] Trying to load url ", url.toStdString());
    if (mOwner != nullptr)
        mOwner->OnPageStarted(url.toStdString());
    // True lets the load go ahead; false would cancel it.
    return true;
}

void VelkaroWebBrowserComponent::pageFinishedLoading(const juce::String& url)
{
    GetLogger().Log("gui", CLog::Info, "[WebBrowser] Finished to load url ", url.toStdString());
    if (mOwner != nullptr)
        mOwner->OnPageFinished(url.toStdString());
}

void VelkaroWebBrowserComponent::newWindowAttemptingToLoad(const juce::String& url)
{
    GetLogger().Log("gui", CLog::Info, "[WebBrowser] Trying to load window ", url.toStdString());
}
#endif

} // namespace Velkaro::JuceVelkaroLib
