#pragma once

#include <memory>
#include <string>

#include <juce_events/juce_events.h>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

class UIBuilder;
class ViewComp;

// A developer toolbar whose tools pick a component to work on.
class IComponentPicker
{
public:
    virtual ~IComponentPicker() = default;
    // The component last picked; null when none.
    virtual SmartComponent* GetSelectedComponent() const noexcept = 0;
};

// The outermost component of the editor: an optional developer toolbar
// along its top edge and, below it, the ViewComp. It paints a plain error
// screen when a build failed and no "MessagePopup" could show the error.
// Neither the view component nor the builder is owned. GUI message thread.
class BaseView : public SmartComponent, public ISmartComponentListener
{
public:
    static constexpr const char* kName = "JUCE_BASE_VIEW";
    static constexpr int kRebuildDelayMs = 100;

    // toolbar: the developer toolbar, shown while the builder asks for it;
    // as the builder's global listener it tracks the component last picked
    // with its tools. None: no toolbar.
    BaseView(ViewComp* view, UIBuilder* builder, bool errorHandled,
             std::unique_ptr<SmartComponent> toolbar = nullptr);
    // Stops the rebuild timer, takes the toolbar out of the builder's
    // components and detaches the view's OpenGL context and the look and
    // feel before any member goes.
    ~BaseView() override;

    void SetBuilder(UIBuilder* builder);
    UIBuilder* GetBuilder() const noexcept { return mBuilder; }
    ViewComp* GetViewComponent() const noexcept { return mViewComponent; }

    void ShowDebugToolbar(bool show);
    bool IsToolbarShown() const noexcept { return mToolbarShown; }
    int GetToolbarHeight() const;

    bool IsErrorHandled() const noexcept { return mErrorHandled; }
    void SetErrorHandled(bool handled) noexcept { mErrorHandled = handled; }
    void SetOpenGLVersion(std::string version) { mOpenGLVersion = std::move(version); }
    const std::string& GetOpenGLVersion() const noexcept { return mOpenGLVersion; }

    void PaintDebugFrame(juce::Graphics& g) override;
    void UpdateChildBounds() override;
    // Asks the builder to re-check the current resolution for the display,
    // refreshes the view component's render scale and repaints.
    void UpdateDisplayScale() override;

    // Whether the native window should paint the view through the toolkit's
    // software renderer: only before macOS 11, and only until the view
    // component has rendered an OpenGL frame.
    virtual bool PaintsNatively() const;
    // Asked before every OpenGL frame of the view component.
    virtual bool MayRender() { return true; }
    // The plug-in's view rebuilds its GUI here; runs from the rebuild timer.
    virtual void Rebuild() {}
    // The toolbar's buttons: "Rebuild_Button" rebuilds 100 ms later,
    // "Save_Button" saves the toolbar's current component's bounds.
    virtual void OnClick(SmartComponent* component);
    void ComponentClicked(SmartComponent* component, const juce::MouseEvent& event) override;

    bool IsRebuildPending() const { return mRebuildHelper.isTimerRunning(); }

protected:
    // The toolbar's current component (what its tools picked); null when
    // none or when the toolbar picks nothing.
    virtual SmartComponent* GetToolbarCurrentComponent() const;
    // Writes a component's current position, at the builder's scale, into
    // the user's copy of the GUI file the builder read or of the component
    // file defining it (ComponentPositionSaver); the bundle stays as it is.
    virtual void SaveComponentBounds(SmartComponent& component);

private:
    class RebuildHelper : public juce::Timer
    {
    public:
        void timerCallback() override;
        BaseView* mOwner = nullptr;
    };

    ViewComp* mViewComponent;
    UIBuilder* mBuilder = nullptr;
    bool mErrorHandled;
    std::string mOpenGLVersion;
    bool mToolbarShown = false;
    std::unique_ptr<SmartComponent> mToolbar;
    RebuildHelper mRebuildHelper;
};

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
