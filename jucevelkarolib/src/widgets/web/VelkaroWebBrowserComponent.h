#pragma once

#include <memory>
#include <vector>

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
    // How long a retired browser lives on before it is deleted.
    static constexpr int kRetireDelayMs = 250;

    explicit VelkaroWebBrowserComponent(WebBrowser* owner);

    bool pageAboutToLoad(const juce::String& url) override;
    void pageFinishedLoading(const juce::String& url) override;
    void newWindowAttemptingToLoad(const juce::String& url) override;

    // Takes a browser out of use: it loses its owner and its parent, stops
    // loading, and is deleted a little later on the message thread. The
    // toolkit's browser hands every page event to the message thread and
    // waits for it there, while its deletion waits for that very thread: a
    // browser deleted while an event is on its way would hang the GUI. The
    // delay lets the events already sent arrive first.
    static void Retire(std::unique_ptr<VelkaroWebBrowserComponent> browser);
    // Browsers retired and not yet deleted.
    static std::size_t RetiredCount();

private:
    WebBrowser* mOwner;
};
#endif

} // namespace Velkaro::JuceVelkaroLib
