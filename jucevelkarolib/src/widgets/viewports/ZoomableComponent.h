#pragma once

#include <memory>
#include <string>

#include <juce_events/juce_events.h>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/widgets/viewports/VelkaroViewport.h"

namespace Velkaro::JuceVelkaroLib
{

class Button;

// A container that shows one named child, the content, inside a scrolling
// viewport and stretches it: a (command-)drag zooms horizontally (with
// shift vertically), two optional "h_zoom_in"/"h_zoom_out" buttons zoom by
// ten per cent, and a plain drag scrolls sideways. Zooming changes the
// content's bounds; the viewport scrolls over the result. A child dragged
// near the top or bottom edge ("ChildDraggedY") scrolls the view after half
// a second. "IsScrolling" sends 1 on each change of the visible area and 0
// half a second after the last one. GUI message thread only.
class ZoomableComponent : public DeclarativeUI::SmartComponent,
                          public DeclarativeUI::ISmartComponentListener,
                          public juce::MultiTimer,
                          public VelkaroViewport::IListener
{
public:
    enum TimerId : int
    {
        kScrollingTimer = 0,
        kAutoScrollTimer = 1,
    };

    ZoomableComponent(const std::string& name, const std::string& attachedName,
                      const std::string& controllerName, bool zooming, bool stretchWidth, bool buttonCombos,
                      bool scrollXOnDrag, bool useKeyboard);
    ~ZoomableComponent() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void OnChildDraggedY(int y);
    const std::string& GetAttachedName() const noexcept { return mAttachedName; }
    DeclarativeUI::SmartComponent* GetAttachedComponent() const;
    void SetViewPosition(int x, int y);
    juce::Rectangle<int> GetViewArea() const;
    juce::ScrollBar& GetVerticalScrollBar();
    // point is in the content's coordinates.
    void AutoScroll(int x, int y, int borderThickness, int maximumSpeed);
    VelkaroViewport& GetViewport() noexcept { return *mViewport; }
    int GetAutoScrollStep() const noexcept { return mAutoScrollStep; }
    bool IsDragZooming() const noexcept { return mDragZooming; }

    void OnVisibleAreaChanged(const juce::Rectangle<int>& area) override;
    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void timerCallback(int timerId) override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void RenderOpenGL(juce::Point<int> offset) override;
    void UpdateAfterChildrenLoading() override;
    void OpenGLContextCreated() override;
    void OpenGLContextClosing() override;
    void UpdateChildBounds() override;

private:
    void ZoomHorizontally(DeclarativeUI::SmartComponent& content, float factor, float offsetFactor,
                          int anchorX);

    std::unique_ptr<VelkaroViewport> mViewport;
    std::string mAttachedName;
    std::string mControllerName;
    bool mZooming;
    bool mDragZooming = false;
    bool mStretchWidth;
    juce::Point<float> mMouseDownScreenPosition;
    int mLastMouseX = -1;
    int mLastMouseY = -1;
    int mAutoScrollStep = 0;
    Button* mZoomInButton = nullptr;
    Button* mZoomOutButton = nullptr;
    bool mButtonCombos;
    bool mScrollXOnDrag;
    bool mUseKeyboard;
    double mBaseAspectRatio = -1.0;
    double mLastAspectRatio = -1.0;
    double mScrollBarThicknessBase = 5.0;
    bool mIsScrolling = false;
    juce::Component::SafePointer<juce::Component> mController;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mIsScrollingSignal;
};

} // namespace Velkaro::JuceVelkaroLib
