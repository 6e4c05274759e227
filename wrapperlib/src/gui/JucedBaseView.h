#pragma once

#include "platform/vst3/src/JuceEditorView.h"

#include "pluginterfaces/base/smartpointer.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{
class SmartComponent;
} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI

namespace Velkaro::WrapperLib
{

class IEditorHost;
class JucedEditorContent;

// The editor a host gets from createView: an X11-embedded view whose
// content is the plug-in's GUI. The GUI itself (the view component and its
// builder) belongs to the plug-in object and survives the view: attaching
// places it in a fresh editor content, removing takes it out again, so the
// next view shows the same built GUI. The view keeps the host window the
// size of the content and tells the plug-in object whether the editor is
// visible. Every 100 ms, from construction to destruction, the view checks
// whether its content is showing (the plug-in object hears of every change)
// and whether it holds the keyboard focus (losing it hides the GUI's
// tooltip). The host's content scale enlarges the whole editor; the
// sizes the host sees are the content's size times that scale. Host UI
// thread (the toolkit's message thread) only.
class JucedBaseView : public Vst3::JuceEditorView
{
public:
    // width and height: the size hosts get before the view is attached.
    JucedBaseView(IEditorHost& controller, int width, int height, bool built);
    ~JucedBaseView() override;

    Steinberg::tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) override;
    Steinberg::tresult PLUGIN_API removed() override;
    Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect* size) override;
    Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* newSize) override;
    Steinberg::tresult PLUGIN_API canResize() override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect* rect) override;

    // Asks the host to make its window the content's size; force asks even
    // when the content did not just change its size.
    void ResizeHostView(bool force);
    // The editor's content while attached, else null.
    JucedEditorContent* GetContent() const;
    IEditorHost& GetController() const { return *mController; }
    // Rebuilds the GUI from its XML: the browser forgets its views, the
    // part slots' GUIs close, and the main GUI is built again. False without
    // a preset manager; throws without a preset browser.
    bool ReloadGui();
    bool IsAttached() const { return GetContent() != nullptr; }
    // After a new GUI was built: the open editor shows the new view
    // component and takes the new builder.
    void ReattachViewComponent();
    // Shows the GUI's about panel (nothing without an attached GUI).
    void OpenAbout();
    // The plug-in object forwards the GUI parameter controllers' calls here
    // around gestures and edits; an editor view of a product may react.
    virtual void NotifyViewHook1(std::uint32_t, JuceVelkaroLib::DeclarativeUI::SmartComponent*) {}
    virtual void NotifyViewHook2(std::uint32_t, JuceVelkaroLib::DeclarativeUI::SmartComponent*) {}
    virtual void NotifyViewHook3(std::uint32_t, JuceVelkaroLib::DeclarativeUI::SmartComponent*) {}
    // The visibility last told to the plug-in object.
    bool IsGuiVisible() const { return mWindowVisible.load(); }
    // One round of the view's timer.
    void CheckWindowState();

protected:
    std::unique_ptr<juce::Component> createComponent() override;
    // The host's new content scale: the host window takes the scaled size.
    void contentScaleChanged() override;

private:
    // Takes the plug-in's view component out of the content before the
    // content goes, so the component outlives every editor.
    void ReleaseViewComponent();
    bool ContentSize(int& width, int& height) const;

    class WindowStateTimer : public juce::Timer
    {
    public:
        explicit WindowStateTimer(JucedBaseView& owner) : mOwner(owner) {}
        void timerCallback() override { mOwner.CheckWindowState(); }

    private:
        JucedBaseView& mOwner;
    };

    Steinberg::IPtr<IEditorHost> mController;
    bool mBuilt;
    bool mInResize{false};
    // Visible starts true: a view that never shows reports itself invisible
    // at its first tick. The keyboard starts false: a window that has not
    // had it yet has lost nothing, and its first tick must not hide the
    // read-out of a control pressed as the editor opened.
    std::atomic<bool> mWindowVisible{true};
    std::atomic<bool> mWindowKey{false};
    WindowStateTimer mWindowStateTimer{*this};
};

} // namespace Velkaro::WrapperLib
