/*
 * Shows a web page inside a widget and keeps a browser embedded only while the widget's own
 * visible flag is set. Turning visible makes the browser and loads the URL; hiding or destroying
 * the widget hands the browser to Retire, which deletes it later. Page events come back from the
 * browser through the two OnPage methods and go out as signals. A URL set while there is no
 * browser loads nothing: the next browser reads it from GetURL() when it is made.
 */
#include "jucevelkarolib/src/widgets/web/WebBrowser.h"

#include <atomic>

#include "basictools/Logger.h"
#include "jucevelkarolib/src/widgets/web/VelkaroWebBrowserComponent.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// Said once per process: without a web engine every web view stays on its
// placeholder.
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
    // Retire clears the browser's owner pointer first, so a page event that arrives late cannot
    // call into this destroyed widget. A null mBrowser is accepted.
    VelkaroWebBrowserComponent::Retire(std::move(mBrowser));
#endif
}

std::unique_ptr<DeclarativeUI::SmartComponent> WebBrowser::Create(const Node*, const std::string& name,
                                                                  DeclarativeUI::SShared&)
{
    return std::make_unique<WebBrowser>(name);
}

#if JUCE_WEB_BROWSER
const char* const WebBrowser::kNoWebEngineReason = "no web engine (libgtk-3.so, libwebkit2gtk-4.0.so) here";
#else
const char* const WebBrowser::kNoWebEngineReason =
    "the web engine is built out of this build (JUCE_WEB_BROWSER=0): deleting the toolkit's Linux "
    "browser while its child process reports a page event can deadlock the GUI";
#endif

bool WebBrowser::HasWebEngine() noexcept
{
#if JUCE_WEB_BROWSER
    // The toolkit opens these very names when its first browser is made;
    // without them its browser would only cover the placeholder in white.
    // Once loaded they stay, even past exit: both start threads of their
    // own, which an unloading would pull the code from under.
    static const bool available = []
    {
        static auto* const gtk = new juce::DynamicLibrary();
        static auto* const webkit = new juce::DynamicLibrary();
        // The second library is tried only if the first one opened. The static keeps the answer
        // for the whole process, so a library installed later is not noticed until a restart.
        return gtk->open("libgtk-3.so") && webkit->open("libwebkit2gtk-4.0.so");
    }();
    return available;
#else
    return false;
#endif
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
    // The null test keeps a repeated notification from making a second browser and a second child
    // process.
    if (isVisible() && mBrowser == nullptr && HasWebEngine())
    {
        mBrowser = std::make_unique<VelkaroWebBrowserComponent>(this);
        mBrowser->setOpaque(false);
        mBrowser->setBounds(0, 0, getWidth(), getHeight());
        addAndMakeVisible(mBrowser.get());
        // Comes after the assignment to mBrowser, since Load returns at once while that is null.
        Load();
    }
    else if (!isVisible() && mBrowser != nullptr)
        VelkaroWebBrowserComponent::Retire(std::move(mBrowser));
#endif
    // The exchange stands last so that the flag is used up only when a warning is really due.
    if (isVisible() && !HasWebEngine() && !gNoWebEngineLogged.exchange(true))
        GetLogger().Log("gui", CLog::Warning, "[WebBrowser] ", getName().toStdString(), " : ",
                        kNoWebEngineReason, "; the page ", GetURL(), " is not shown");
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
    // The base call goes first because Load reads the address back through GetURL().
    SmartComponent::SetURL(url);
    Load();
}

} // namespace Velkaro::JuceVelkaroLib
