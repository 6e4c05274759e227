/*
 * Shows a web page only while the widget is visible: becoming visible creates the embedded browser
 * and loads the current address, and becoming hidden destroys it. The address is kept by the base
 * class, so it outlasts the browser and can be set while there is none. The browser reports page
 * starts and finishes back here, where they are sent out as signals. Without a web engine the
 * widget keeps its text and logs a warning.
 */
#include "jucevelkarolib/src/widgets/WebBrowser.h"

#include <atomic>

#include "basictools/Logger.h"
#include "jucevelkarolib/src/widgets/VelkaroWebBrowserComponent.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// Said once per process: every web view of a build without engine stays on
// its placeholder.
std::atomic<bool> gNoWebEngineLogged{false};

} // namespace

WebBrowser::WebBrowser(const std::string& name) : SmartComponent(name)
{
    SetBackgroundColour(juce::Colours::white);
    SetText("Loading...");
    RegisterSignal("newurl", DeclarativeUI::e_void_string, &mNewUrl);
    RegisterSignal("newurlfinished", DeclarativeUI::e_void_string, &mNewUrlFinished);
}

WebBrowser::~WebBrowser()
{
#if JUCE_WEB_BROWSER
    if (mBrowser != nullptr)
        removeChildComponent(mBrowser.get());
    mBrowser.reset();
#endif
}

std::unique_ptr<DeclarativeUI::SmartComponent> WebBrowser::Create(const Node*, const std::string& name,
                                                                  DeclarativeUI::SShared&)
{
    return std::make_unique<WebBrowser>(name);
}

bool WebBrowser::HasWebEngine() noexcept
{
    return JUCE_WEB_BROWSER != 0;
}

bool WebBrowser::HasEmbeddedBrowser() const noexcept
{
#if JUCE_WEB_BROWSER
    return mBrowser != nullptr;
#else
    return false;
#endif
}

void WebBrowser::OnPageStarted(const std::string& url)
{
    mNewUrl(url);
}

void WebBrowser::OnPageFinished(const std::string& url)
{
    mNewUrlFinished(url);
}

void WebBrowser::Load()
{
#if JUCE_WEB_BROWSER
    // Not an error: the address is already kept, and visibilityChanged calls Load again once a
    // browser exists.
    if (mBrowser == nullptr)
        return;
    mBrowser->goToURL(juce::String::fromUTF8(GetURL().c_str()));
    mBrowser->repaint();
#endif
}

void WebBrowser::visibilityChanged()
{
    SmartComponent::visibilityChanged();
#if JUCE_WEB_BROWSER
    if (isVisible() && mBrowser == nullptr)
    {
        mBrowser = std::make_unique<VelkaroWebBrowserComponent>(this);
        mBrowser->setOpaque(false);
        // Resizes that came before had no browser to act on, so it takes the present size here.
        mBrowser->setBounds(0, 0, getWidth(), getHeight());
        addAndMakeVisible(mBrowser.get());
        Load();
    }
    else if (!isVisible() && mBrowser != nullptr)
    {
        removeChildComponent(mBrowser.get());
        mBrowser.reset();
    }
#else
    // exchange returns the old value, so of several widgets only the first to be shown logs.
    if (isVisible() && !gNoWebEngineLogged.exchange(true))
        GetLogger().Log("gui", CLog::Warning, "[WebBrowser] ", getName().toStdString(),
                        " : this build has no web engine; the page ", GetURL(), " is not shown");
#endif
}

void WebBrowser::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    Load();
}

void WebBrowser::UpdateChildBounds()
{
    SmartComponent::UpdateChildBounds();
#if JUCE_WEB_BROWSER
    if (mBrowser != nullptr)
        mBrowser->setBounds(0, 0, getWidth(), getHeight());
#endif
}

void WebBrowser::SetURL(const std::string& url)
{
    // The base goes first because Load reads the address back through GetURL.
    SmartComponent::SetURL(url);
    Load();
}

} // namespace Velkaro::JuceVelkaroLib
