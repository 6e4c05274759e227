#pragma once

// The plug-in's editor as a host shows it: the view made by the plug-in
// object and embedded in a host window of the test's own X server, and
// closed again as a host closes it.

#include "tests/zam/controller/ZamControllerFixture.h"
#include "tests/zaminput/RealPointer.h"
#include "tests/zaminput/Watch.h"

#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <pluginterfaces/gui/iplugview.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velkaro::ZamInputTests
{
// The server's pointer for a case, then the plug-in object's start (start:
// the fixture's own SetUp). The case is skipped where the server lacks the
// test extension, and fails where the start does (the caller checks
// IsSkipped() and HasFatalFailure()).
template <typename Start> void StartWithPointer(std::unique_ptr<CRealPointer>& pointer, Start&& start)
{
    pointer = std::make_unique<CRealPointer>();
    if (!pointer->GetError().empty())
        GTEST_SKIP() << "no X server with the test extension: " << pointer->GetError();
    Watched("the plug-in object's start", start);
}

// view: the view made (nullptr when none was); attached: whether it went
// into its host window. A failure fails the case (the caller checks
// HasFatalFailure()).
template <typename Controller>
void OpenHostedEditor(Controller& controller, CRealPointer& pointer, Steinberg::IPlugView*& view,
                      bool& attached)
{
    view = Watched("the editor's view", [&] { return controller.createView("editor"); });
    ASSERT_NE(view, nullptr);
    Steinberg::ViewRect size;
    ASSERT_EQ(view->getSize(&size), Steinberg::kResultOk);
    const unsigned long host = pointer.OpenHostWindow(size.getWidth(), size.getHeight());
    ASSERT_EQ(Watched("the editor's opening in its host window",
                      [&] {
                          return view->attached(reinterpret_cast<void*>(host),
                                                Steinberg::kPlatformTypeX11EmbedWindowID);
                      }),
              Steinberg::kResultOk);
    attached = true;
}

// A component's name in quotes, for a message; "nothing" for none.
inline std::string NameOf(const juce::Component* component)
{
    return component == nullptr ? std::string("nothing") : "\"" + component->getName().toStdString() + "\"";
}

// The X window of the toolkit's window that shows a component; 0 while it
// has none. Message thread.
inline unsigned long WindowOf(const juce::Component& component)
{
    const juce::ComponentPeer* peer = component.getPeer();
    return peer == nullptr ? 0ul
                           : static_cast<unsigned long>(
                                 reinterpret_cast<juce::pointer_sized_uint>(peer->getNativeHandle()));
}

// A component of type T named `name` in the trees below the components
// pending (the last one's first, each depth first); null when there is
// none. Message thread.
template <typename T> T* FindNamedIn(std::vector<juce::Component*> pending, const std::string& name)
{
    while (!pending.empty())
    {
        juce::Component* c = pending.back();
        pending.pop_back();
        if (c == nullptr)
            continue;
        if (c->getName().toStdString() == name)
            if (auto* found = dynamic_cast<T*>(c))
                return found;
        for (juce::Component* child : c->getChildren())
            pending.push_back(child);
    }
    return nullptr;
}

// Where a point of a top-level component (in its own pixels) lies on the
// screen, in the server's pixels; window: the X window that shows it. False
// when the server cannot place it. Not on the message thread.
inline bool TopPointOnScreen(CRealPointer& pointer, unsigned long window, const juce::Component& top,
                             juce::Point<int> local, juce::Point<int>& screen)
{
    float scale = 1.0f;
    ZamTests::OnMessageThread(
        [&]
        {
            if (const juce::ComponentPeer* peer = top.getPeer())
                scale = static_cast<float>(peer->getPlatformScaleFactor()) * top.getDesktopScaleFactor();
        });
    int x = 0;
    int y = 0;
    if (!pointer.ToScreen(window, juce::roundToInt(static_cast<float>(local.x) * scale),
                          juce::roundToInt(static_cast<float>(local.y) * scale), x, y))
        return false;
    screen = {x, y};
    return true;
}

// Waits until the editor's window shows: the top-level component root()
// answers (asked on the message thread; null while there is none) is on
// screen in a window the X server has mapped. window is then that X window.
inline ::testing::AssertionResult
AwaitEditorWindow(CRealPointer& pointer, const std::function<juce::Component*()>& root, unsigned long& window)
{
    const bool shown = Testing::WaitUntil(
        [&]
        {
            bool showing = false;
            ZamTests::OnMessageThread(
                [&]
                {
                    const juce::Component* component = root();
                    showing =
                        component != nullptr && component->getPeer() != nullptr && component->isShowing();
                    if (showing)
                        window = WindowOf(*component);
                });
            return showing && pointer.IsMapped(window);
        });
    if (shown)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the editor's window never showed";
}

// Waits for a condition, waking the toolkit with one more event for window
// now and then: an event Xlib has already read from the connection (a reply
// read on another thread carries it along) waits in its queue, which the
// toolkit's wait on the connection cannot see.
template <typename Condition>
bool WaitNudging(CRealPointer& pointer, unsigned long window, Condition&& condition)
{
    constexpr auto kNudgeAfter = std::chrono::milliseconds(250);
    auto nudgeAt = std::chrono::steady_clock::now() + kNudgeAfter;
    return Testing::WaitUntil(
        [&]
        {
            if (std::chrono::steady_clock::now() >= nudgeAt)
            {
                pointer.Nudge(window);
                nudgeAt = std::chrono::steady_clock::now() + kNudgeAfter;
            }
            return condition();
        });
}

// WaitNudging for a condition checked on the message thread.
inline bool WaitNudgingOnMessageThread(CRealPointer& pointer, unsigned long window,
                                       const std::function<bool()>& condition)
{
    return WaitNudging(pointer, window,
                       [&]
                       {
                           bool met = false;
                           ZamTests::OnMessageThread([&] { met = condition(); });
                           return met;
                       });
}

// A real click on the centre of a component of any window, in the
// toolkit's screen pixels, by way of a point beside it.
inline void ClickOnCentre(CRealPointer& pointer, juce::Component& target)
{
    juce::Point<int> centre;
    ZamTests::OnMessageThread([&] { centre = target.getScreenBounds().getCentre(); });
    pointer.MoveTo(centre.x + 3, centre.y + 3);
    pointer.MoveTo(centre.x, centre.y);
    pointer.Button(1, true);
    pointer.Button(1, false);
}

// The open file dialog's browser and its button that confirms the choice,
// as that button reads (message thread); whether both were found.
inline bool FindFileDialog(const juce::String& confirm, juce::FileBrowserComponent*& browser,
                           juce::Button*& button)
{
    browser = nullptr;
    button = nullptr;
    juce::Desktop& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* dialog = dynamic_cast<juce::FileChooserDialogBox*>(desktop.getComponent(i));
        if (dialog == nullptr || !dialog->isShowing())
            continue;
        std::vector<juce::Component*> pending{dialog};
        for (std::size_t k = 0; k < pending.size(); ++k)
        {
            if (auto* b = dynamic_cast<juce::FileBrowserComponent*>(pending[k]))
                browser = b;
            if (auto* text = dynamic_cast<juce::TextButton*>(pending[k]);
                text != nullptr && text->getButtonText() == confirm)
                button = text;
            for (juce::Component* child : pending[k]->getChildren())
                pending.push_back(child);
        }
    }
    return browser != nullptr && button != nullptr;
}

// Visible with every parent up to root (the toolkit's own test asks the X
// server, from the test's thread: a reply read there can carry pointer
// events into Xlib's queue, where the toolkit's wait no longer sees them).
inline bool IsShownIn(const juce::Component* component, const juce::Component& root)
{
    if (component == nullptr)
        return false;
    for (const juce::Component* c = component; c != &root; c = c->getParentComponent())
        if (c == nullptr || !c->isVisible())
            return false;
    return true;
}

// Whether component is control or a part of it.
inline bool IsWithin(const juce::Component* component, const juce::Component& control)
{
    return component != nullptr && (component == &control || control.isParentOf(component));
}

// The top-level component of the editor's zones page, asked on the message
// thread; null while the page is not built.
template <typename Controller> juce::Component* ZonesPageTop(Controller& controller)
{
    auto* page = controller.GetUIBuilder(0)->FindComponent("Page_Zones");
    return page != nullptr ? page->getTopLevelComponent() : nullptr;
}

// The view out of its window if it went in, and released.
inline void CloseHostedEditor(Steinberg::IPlugView*& view, bool& attached)
{
    if (attached)
        Watched("the editor's closing", [&] { view->removed(); });
    attached = false;
    if (view != nullptr)
        Watched("the editor's view's release", [&] { view->release(); });
    view = nullptr;
}
} // namespace Velkaro::ZamInputTests
