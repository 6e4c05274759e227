#include "jucevelkarolib/src/widgets/web/VelkaroWebBrowserComponent.h"

#include "basictools/Logger.h"
#include "jucevelkarolib/src/widgets/web/WebBrowser.h"

namespace Velkaro::JuceVelkaroLib
{

#if JUCE_WEB_BROWSER
namespace
{

// Holds retired browsers until the next tick deletes them: each waits at
// least one full period. Message thread only. It goes with the toolkit, and
// the browsers still waiting with it: a browser never deleted would leave
// its child process behind.
class RetiredWebBrowsers : private juce::Timer, private juce::DeletedAtShutdown
{
public:
    ~RetiredWebBrowsers() override
    {
        stopTimer();
        clearSingletonInstance();
    }

    void Add(std::unique_ptr<VelkaroWebBrowserComponent> browser)
    {
        mWaiting.push_back(std::move(browser));
        if (!isTimerRunning())
            startTimer(VelkaroWebBrowserComponent::kRetireDelayMs);
    }

    std::size_t Count() const noexcept { return mDue.size() + mWaiting.size(); }

private:
    void timerCallback() override
    {
        // Moved out first: deleting may deliver messages that retire more.
        std::vector<std::unique_ptr<VelkaroWebBrowserComponent>> due = std::move(mDue);
        mDue = std::move(mWaiting);
        mWaiting.clear();
        due.clear();
        if (mDue.empty() && mWaiting.empty())
            stopTimer();
    }

    std::vector<std::unique_ptr<VelkaroWebBrowserComponent>> mDue;
    std::vector<std::unique_ptr<VelkaroWebBrowserComponent>> mWaiting;

public:
    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL(RetiredWebBrowsers)
};

JUCE_IMPLEMENT_SINGLETON(RetiredWebBrowsers)

} // namespace

// The default options unload the page while the browser is hidden.
VelkaroWebBrowserComponent::VelkaroWebBrowserComponent(WebBrowser* owner)
    : juce::WebBrowserComponent(juce::WebBrowserComponent::Options()), mOwner(owner)
{
}

bool VelkaroWebBrowserComponent::pageAboutToLoad(const juce::String& url)
{
    GetLogger().Log("gui", CLog::Info, "[WebBrowser] Trying to load url ", url.toStdString());
    if (mOwner != nullptr)
        mOwner->OnPageStarted(url.toStdString());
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

void VelkaroWebBrowserComponent::Retire(std::unique_ptr<VelkaroWebBrowserComponent> browser)
{
    if (browser == nullptr)
        return;
    browser->mOwner = nullptr;
    if (juce::Component* parent = browser->getParentComponent())
        parent->removeChildComponent(browser.get());
    browser->setVisible(false);
    browser->stop();
    RetiredWebBrowsers::getInstance()->Add(std::move(browser));
}

std::size_t VelkaroWebBrowserComponent::RetiredCount()
{
    auto* bin = RetiredWebBrowsers::getInstanceWithoutCreating();
    return bin != nullptr ? bin->Count() : 0;
}
#endif

} // namespace Velkaro::JuceVelkaroLib
