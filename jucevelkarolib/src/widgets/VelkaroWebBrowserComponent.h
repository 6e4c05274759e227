#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

namespace Velkaro::JuceVelkaroLib
{

class WebBrowser;

#if JUCE_WEB_BROWSER
// The embedded page of a WebBrowser widget: reports the pages that start and
// finish loading to its owner and to the log, and opens no new window.
class VelkaroWebBrowserComponent : public juce::WebBrowserComponent
{
public:
    explicit VelkaroWebBrowserComponent(WebBrowser* owner);

    bool pageAboutToLoad(const juce::String& url) override;
    void pageFinishedLoading(const juce::String& url) override;
    void newWindowAttemptingToLoad(const juce::String& url) override;

private:
    WebBrowser* mOwner;
};
#endif

} // namespace Velkaro::JuceVelkaroLib
