#pragma once

#include <memory>
#include <string>

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

class VelkaroWebBrowserComponent;

// The "webbrowser" element: shows the page of its "url" in an embedded
// browser that exists only while the widget is visible; "newurl" and
// "newurlfinished" tell which page starts and finishes loading. Until the
// page covers it, and on a machine without the web engine's libraries, it
// shows "Loading..." on white (the latter logged once).
//
// On Linux the page runs in a forked child of the host process that the
// toolkit starts for every embedded browser (no entry point of ours is
// needed: in a plug-in the child enters the toolkit's browser loop
// directly), so making and deleting an embedded browser costs a process.
class WebBrowser : public DeclarativeUI::SmartComponent
{
public:
    explicit WebBrowser(const std::string& name);
    ~WebBrowser() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);
    // Whether a web engine can be embedded: built in and its libraries found.
    static bool HasWebEngine() noexcept;
    // Why a page is not shown when there is none (the warning's words).
    static const char* const kNoWebEngineReason;

    bool HasEmbeddedBrowser() const noexcept;
    void OnPageStarted(const std::string& url);
    void OnPageFinished(const std::string& url);

    void visibilityChanged() override;
    void UpdateAfterChildrenLoading() override;
    void UpdateChildBounds() override;
    void SetURL(const std::string& url) override;

private:
    void Load();

#if JUCE_WEB_BROWSER
    std::unique_ptr<VelkaroWebBrowserComponent> mBrowser;
#endif
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string> mNewUrl;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string> mNewUrlFinished;
};

} // namespace Velkaro::JuceVelkaroLib
