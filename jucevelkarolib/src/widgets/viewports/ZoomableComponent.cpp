/*
 * Builds a zooming and scrolling container from its XML element and runs its mouse, timer and
 * OpenGL handling. Create reads the attributes; UpdateAfterChildrenLoading must follow once the
 * children exist, since it moves the named content into the viewport and attaches the mouse and
 * button listeners. From then on drags and button clicks change the content's bounds or the view
 * position, and the viewport reports the resulting visible area back to OnVisibleAreaChanged. Two
 * timers share one callback: one ends the scrolling state, the other drives edge scrolling. The
 * content stays owned by the child list, so the viewport must never delete it.
 */
#include "jucevelkarolib/src/widgets/viewports/ZoomableComponent.h"

#include <algorithm>
#include <cmath>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/RenderContext.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::GuardGuiCallback;
using DeclarativeUI::SmartComponent;

namespace
{

constexpr const char* kZoomableSource = "jucevelkarolib/src/widgets/ZoomableComponent";
// Height of the strips at the top and bottom in which a dragged child starts edge scrolling; the
// step below is the distance moved per timer tick.
constexpr int kEdgeZone = 10;
constexpr int kAutoScrollPixels = 10;

// The default applies only when the attribute is absent; a present one is always parsed.
bool ZoomableBool(const SmartComponent::Node& node, const char* attribute, bool defaultValue)
{
    const auto* found = node.first_attribute(attribute);
    if (found == nullptr)
        return defaultValue;
    return xml_tools::GetBool(found, xml_tools::NameOf(node));
}

juce::Point<int> ScreenPositionOf(const juce::MouseEvent& event)
{
    return event.getScreenPosition();
}

} // namespace

ZoomableComponent::ZoomableComponent(const std::string& name, const std::string& attachedName,
                                     const std::string& controllerName, bool zooming, bool stretchWidth,
                                     bool buttonCombos, bool scrollXOnDrag, bool useKeyboard)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"),
      mViewport(std::make_unique<VelkaroViewport>()), mAttachedName(attachedName),
      mControllerName(controllerName), mZooming(zooming), mStretchWidth(stretchWidth),
      mButtonCombos(buttonCombos), mScrollXOnDrag(scrollXOnDrag), mUseKeyboard(useKeyboard)
{
    RegisterSignal("IsScrolling", DeclarativeUI::e_void_int, &mIsScrollingSignal);
    setCachedComponentImage(nullptr);
    // The viewport holds this as a raw pointer, which the destructor takes out again.
    mViewport->AddListener(this);

    RegisterSlot<void(int)>("ChildDraggedY", DeclarativeUI::e_void_int,
                            [this](int y)
                            { GuardGuiCallback("ChildDraggedY", this, [this, y] { OnChildDraggedY(y); }); });
    // Moves the content itself back to the origin and keeps its size, so a zoom survives the jump.
    RegisterSlot<void()>("ScrollToTopLeft", DeclarativeUI::e_void_void,
                         [this]
                         {
                             if (juce::Component* viewed = mViewport->getViewedComponent())
                                 viewed->setBounds(0, 0, viewed->getWidth(), viewed->getHeight());
                         });
    RegisterSlot<void()>("ScrollToBottomRight", DeclarativeUI::e_void_void,
                         [this] { mViewport->setViewPositionProportionately(1.0, 1.0); });
    RegisterSlot<void(double, double)>(
        "ScrollToProportion", DeclarativeUI::e_void_double_double,
        [this](double x, double y)
        {
            // NaN is no proportion: it scrolls to the start.
            const auto clampUnit = [](double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); };
            // The NaN test has to come before the clamp: comparisons with NaN are false, so
            // std::clamp would pass it through. Other values are limited, for example 1.7 to 1.0
            // and -0.2 to 0.0.
            mViewport->setViewPositionProportionately(clampUnit(x), clampUnit(y));
        });
    mViewport->setWantsKeyboardFocus(mUseKeyboard);
}

ZoomableComponent::~ZoomableComponent()
{
    // The slots capture this, so their connections go first, before the members they use are torn
    // down.
    ReleaseSlotConnections();
    stopTimer(kScrollingTimer);
    stopTimer(kAutoScrollTimer);
    // The controller is held by a SafePointer, so it reads as null here if it was destroyed
    // earlier.
    if (mController != nullptr)
        mController->removeMouseListener(this);
    if (mZoomInButton != nullptr)
        mZoomInButton->RemoveListener(this);
    if (mZoomOutButton != nullptr)
        mZoomOutButton->RemoveListener(this);
    // Leaving the listener set before the content is detached keeps that detachment from calling
    // OnVisibleAreaChanged on a half-destroyed object.
    mViewport->RemoveListener(this);
    // The content belongs to the child list, not to the viewport.
    mViewport->setViewedComponent(nullptr, false);
}

// Throws when the element is null. The attached name is only stored here; whether such a child
// exists is checked in UpdateAfterChildrenLoading.
std::unique_ptr<SmartComponent> ZoomableComponent::Create(const Node* node, const std::string& name,
                                                          DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for zoomable component " + name, {kZoomableSource});
    const auto* attached = node->first_attribute("attached_comp");
    UIBuilderUtils::CheckRequiredAttribute(attached, kZoomableSource, 454, "attached_comp", "");
    const std::string attachedName =
        UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*attached), shared.mTextConstants);
    // Optional, and unlike the attached name it is used as written, without resolving text
    // constants. An empty name makes the content its own controller.
    const auto* controller = node->first_attribute("controller_comp");
    const std::string controllerName = xml_tools::ValueOr(controller);

    const bool zooming = ZoomableBool(*node, "zooming", true);
    const bool stretchWidth = ZoomableBool(*node, "stretch-width", false);
    bool showVertical = true;
    bool showHorizontal = true;
    // "vertical" or "horizontal" leaves just that bar enabled; another value is read as a boolean
    // for both bars.
    if (const auto* shown = node->first_attribute("show-scrollbar"))
    {
        const std::string value = xml_tools::ValueOf(*shown);
        if (value == "vertical")
            showHorizontal = false;
        else if (value == "horizontal")
            showVertical = false;
        else
            showVertical = showHorizontal = xml_tools::GetBool(shown, xml_tools::NameOf(*node));
    }
    const bool scrollWithoutBar = ZoomableBool(*node, "scroll-without-bar", true);
    const int scrollBarWidth =
        UIBuilderUtils::GetAttributeInt("scrollbar-width", node, nullptr, 0, shared.mNumericConstants);
    const bool buttonCombos = ZoomableBool(*node, "button-combos", true);
    const bool scrollXOnDrag = ZoomableBool(*node, "scroll-x-on-drag", true);
    const bool useKeyboard = ZoomableBool(*node, "use-keyboard", true);

    auto zoomable = std::make_unique<ZoomableComponent>(
        name, attachedName, controllerName, zooming, stretchWidth, buttonCombos, scrollXOnDrag, useKeyboard);
    // The last two arguments allow scrolling in a direction whose bar is hidden. Sideways this
    // also needs scroll-x-on-drag.
    zoomable->mViewport->setScrollBarsShown(showVertical, showHorizontal, scrollWithoutBar,
                                            scrollWithoutBar && scrollXOnDrag);
    zoomable->mViewport->setScrollBarThickness(scrollBarWidth);
    // Stored free of the current scale so that UpdateChildBounds can multiply by a later one: 12
    // pixels at scale 1.5 are kept as 8, which gives 16 at scale 2.
    zoomable->mScrollBarThicknessBase =
        static_cast<double>(scrollBarWidth) / static_cast<double>(zoomable->GetScale());
    return zoomable;
}

// Looked up by name on each call instead of being cached; the result can be null, and the callers
// in this class test for it.
SmartComponent* ZoomableComponent::GetAttachedComponent() const
{
    return FindChild(mAttachedName, false, 0);
}

void ZoomableComponent::SetViewPosition(int x, int y)
{
    mViewport->setViewPosition(x, y);
}

juce::Rectangle<int> ZoomableComponent::GetViewArea() const
{
    return mViewport->getViewArea();
}

juce::ScrollBar& ZoomableComponent::GetVerticalScrollBar()
{
    return mViewport->getVerticalScrollBar();
}

void ZoomableComponent::AutoScroll(int x, int y, int borderThickness, int maximumSpeed)
{
    const juce::Point<int> view = mViewport->getViewPosition();
    // The viewport expects coordinates relative to its own top left corner, so the scroll offset
    // is taken off: x 500 with the view at 450 becomes 50.
    mViewport->autoScroll(x - view.x, y - view.y, borderThickness, maximumSpeed);
}

// ---------------------------------------------------------------- set-up and layout

void ZoomableComponent::UpdateAfterChildrenLoading()
{
    SmartComponent* content = GetAttachedComponent();
    if (content == nullptr)
        ThrowCException("ZoomableComponent " + getName().toStdString() + " : undefined attached_comp " +
                            mAttachedName,
                        {"UpdateAfterChildrenLoading", 60});
    // The index is read before the removal so that the viewport can take over the content's place
    // in the z-order.
    const int index = getIndexOfChildComponent(content);
    removeChildComponent(content);

    juce::Component* controller = content;
    if (!mControllerName.empty())
    {
        // The controller is searched for inside the content, not among this container's other
        // children.
        controller = content->FindChild(mControllerName, false, 0);
        if (controller == nullptr)
            ThrowCException("ZoomableComponent " + getName().toStdString() + " : undefined controller_comp " +
                                mControllerName,
                            {"UpdateAfterChildrenLoading", 70});
    }
    // Removing the earlier registration first keeps a repeated run from leaving an old controller
    // attached.
    if (mController != nullptr)
        mController->removeMouseListener(this);
    // With true, events from components nested in the controller arrive here as well.
    controller->addMouseListener(this, true);
    mController = controller;

    // The false argument leaves ownership with the child list; otherwise the content would be
    // deleted twice.
    mViewport->setViewedComponent(content, false);
    mViewport->setVisible(true);
    addChildComponent(mViewport.get(), index);

    for (const char* buttonName : {"h_zoom_in", "h_zoom_out"})
    {
        // Both buttons are optional: a missing child and one of another type both give null and
        // are skipped.
        auto* button = dynamic_cast<Button*>(FindChild(buttonName, false, 0));
        if (button == nullptr)
            continue;
        // Raised above the viewport, which covers the whole container and would otherwise take the
        // clicks. False leaves the keyboard focus alone.
        button->toFront(false);
        button->AddListener(this);
        (std::string(buttonName) == "h_zoom_in" ? mZoomInButton : mZoomOutButton) = button;
    }
    UpdateChildBounds();
}

void ZoomableComponent::UpdateChildBounds()
{
    // The base layout runs first because the stretching below starts from the content bounds it
    // leaves.
    SmartComponent::UpdateChildBounds();
    mViewport->setBounds(0, 0, getWidth(), getHeight());
    mViewport->setScrollBarThickness(
        static_cast<int>(static_cast<double>(GetScale()) * mScrollBarThicknessBase));

    SmartComponent* content = GetAttachedComponent();
    // A height of zero would make the ratio below a division by zero.
    if (!mStretchWidth || content == nullptr || content->getHeight() <= 0)
        return;
    const double ratio = static_cast<double>(content->getWidth()) / static_cast<double>(content->getHeight());
    // A ratio other than the one the last pass left means that something else resized the content,
    // so it becomes the new base. Otherwise the base stays, which keeps integer rounding from
    // adding up: from 400 x 300, width 401 gives height 300 (ratio 1.3367), yet width 800 still
    // gives 600, not 598.
    if (mLastAspectRatio == -1.0 || mLastAspectRatio != ratio)
        mBaseAspectRatio = mLastAspectRatio = ratio;
    // Room for the vertical bar is reserved only when both bars are enabled; with one enabled the
    // content gets the full width.
    const int barWidth = mViewport->isVerticalScrollBarShown() && mViewport->isHorizontalScrollBarShown()
                             ? mViewport->getVerticalScrollBar().getWidth()
                             : 0;
    const int newWidth = getWidth() - barWidth;
    int newHeight = mBaseAspectRatio > 0.0 ? static_cast<int>(newWidth / mBaseAspectRatio) : getHeight();
    // Absorbs rounding: in a container 200 high, heights from 198 to 202 become 200, so no scroll
    // range of a pixel or two appears.
    if (newHeight - getHeight() >= -2 && newHeight - getHeight() <= 2)
        newHeight = getHeight();
    content->setBounds(content->getX(), content->getY(), newWidth, newHeight);
    // Recorded from the bounds actually set, so the next pass can recognise its own result.
    if (content->getHeight() > 0)
        mLastAspectRatio =
            static_cast<double>(content->getWidth()) / static_cast<double>(content->getHeight());
}

// ---------------------------------------------------------------- mouse

void ZoomableComponent::mouseDown(const juce::MouseEvent& event)
{
    // Kept so that mouseUp can put the pointer back where a zoom drag began.
    mMouseDownScreenPosition = event.source.getScreenPosition();
    const juce::Point<int> screen = ScreenPositionOf(event);
    mLastMouseX = screen.x;
    mLastMouseY = screen.y;
    // With button combos on, zooming needs the command key; with them off, each drag zooms.
    if (mZooming && (!mButtonCombos || event.mods.isCommandDown()))
    {
        // Lets the drag go on past the screen edge, with the pointer hidden; mouseUp must switch
        // this off again.
        event.source.enableUnboundedMouseMovement(true, false);
        mDragZooming = true;
    }
}

void ZoomableComponent::mouseDrag(const juce::MouseEvent& event)
{
    GuardGuiCallback("mouseDrag", this,
                     [this, &event]
                     {
                         // Screen coordinates are used because the content moves and resizes
                         // during the drag, which would shift local ones.
                         const juce::Point<int> screen = ScreenPositionOf(event);
                         SmartComponent* content = GetAttachedComponent();
                         if (content == nullptr)
                             return;
                         const bool shift = event.mods.isShiftDown();
                         if (mDragZooming)
                         {
                             // The distance since the previous drag event, not since the button
                             // went down, so the zoom builds up step by step.
                             const float dy = static_cast<float>(screen.y - mLastMouseY);
                             if (mButtonCombos && shift)
                             {
                                 const float height = static_cast<float>(content->getHeight());
                                 // Content 400 high dragged down by 40 gets factor 1.1 and height
                                 // 440; in a container 200 high its top goes to -120, which
                                 // centres it. The height never falls below the container's.
                                 const float f = height > 0.0f ? dy / height + 1.0f : 1.0f;
                                 const int newHeight = std::max(getHeight(), static_cast<int>(height * f));
                                 content->setBounds(content->getX(), (getHeight() - newHeight) / 2,
                                                    content->getWidth(), newHeight);
                             }
                             else if (getHeight() > 0)
                             {
                                 // Relative to the container's height: 20 pixels down in a
                                 // container 200 high gives r = 0.1, so the width grows by a
                                 // tenth. Dragging up shrinks it.
                                 const float r = dy / static_cast<float>(getHeight());
                                 ZoomHorizontally(*content, 1.0f + r, -r,
                                                  juce::roundToInt(event.mouseDownPosition.x));
                             }
                         }
                         // With button combos a drag either zooms or scrolls. Without them one
                         // drag does both: vertical movement zooms, horizontal movement scrolls.
                         if (mScrollXOnDrag && !shift && !(mButtonCombos && mDragZooming))
                         {
                             const juce::Point<int> view = mViewport->getViewPosition();
                             // The view moves against the pointer so that the content follows it:
                             // from 300 to 285 the view position grows by 15.
                             mViewport->setViewPosition(view.x + (mLastMouseX - screen.x), view.y);
                         }
                         // Updated last, since both the zoom and the scroll above measure from the
                         // previous position.
                         mLastMouseX = screen.x;
                         mLastMouseY = screen.y;
                     });
}

// Passing 1 - factor as offsetFactor keeps the point at anchorX in place, with anchorX measured in
// the same frame as the content's x. With x 0, width 400, anchor 100 and factor 1.1, the width
// becomes 440 and x becomes -10; the point once at 100 is now 110 into the content, again at 100.
// This holds as long as the minimum width, the container's, does not apply.
void ZoomableComponent::ZoomHorizontally(SmartComponent& content, float factor, float offsetFactor,
                                         int anchorX)
{
    const float x = static_cast<float>(content.getX());
    const int newWidth =
        std::max(getWidth(), static_cast<int>(static_cast<float>(content.getWidth()) * factor));
    const int newX = static_cast<int>(x + (static_cast<float>(anchorX) - x) * offsetFactor);
    content.setBounds(newX, content.getY(), newWidth, content.getHeight());
}

void ZoomableComponent::mouseUp(const juce::MouseEvent& event)
{
    if (mDragZooming)
    {
        event.source.enableUnboundedMouseMovement(false, false);
        // Copied because the event is const while moving the pointer needs a mutable source.
        juce::MouseInputSource source = event.source;
        source.setScreenPosition(mMouseDownScreenPosition);
        mDragZooming = false;
    }
    stopTimer(kAutoScrollTimer);
}

void ZoomableComponent::mouseDoubleClick(const juce::MouseEvent& event)
{
    // Only a command double click with zooming enabled resets the content to the container's size
    // and origin.
    if (!event.mods.isCommandDown() || !mZooming)
        return;
    if (SmartComponent* content = GetAttachedComponent())
        content->setBounds(0, 0, getWidth(), getHeight());
}

void ZoomableComponent::ComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    float factor = 0.0f;
    // The null test matters because an absent button is null too, and a null component would match
    // it.
    if (component != nullptr && component == mZoomInButton)
        factor = 1.1f;
    else if (component != nullptr && component == mZoomOutButton)
        factor = 0.9f;
    else
        return;
    // In and out are not exact inverses: width 400 grows to 440 and then shrinks to 396, unless
    // the container's width stops it earlier.
    if (SmartComponent* content = GetAttachedComponent())
        ZoomHorizontally(*content, factor, 1.0f - factor, juce::roundToInt(event.mouseDownPosition.x));
}

// ---------------------------------------------------------------- scrolling

void ZoomableComponent::OnVisibleAreaChanged(const juce::Rectangle<int>& area)
{
    // Only the size is compared: an area as large as the whole container does not count as
    // scrolling, wherever it lies.
    if (area.getHeight() == getHeight() && area.getWidth() == getWidth())
        return;
    // Starting a running timer begins its wait anew, so continuous scrolling keeps pushing the end
    // signal back.
    startTimer(kScrollingTimer, 500);
    mIsScrollingSignal(1);
    mIsScrolling = true;
}

// mAutoScrollStep holds the direction as well as the distance: -10 scrolls up, 10 scrolls down and
// 0 means idle.
void ZoomableComponent::OnChildDraggedY(int y)
{
    if (y < kEdgeZone && mAutoScrollStep == 0)
    {
        mAutoScrollStep = -kAutoScrollPixels;
        startTimer(kAutoScrollTimer, 500);
        return;
    }
    // In a container 200 high the bottom zone starts at y 191, the top zone ends at 9.
    const bool inBottomZone = y >= getHeight() - (kEdgeZone - 1);
    if (mAutoScrollStep != 0)
    {
        mAutoScrollStep = 0;
        stopTimer(kAutoScrollTimer);
        return;
    }
    if (inBottomZone)
    {
        mAutoScrollStep = kAutoScrollPixels;
        startTimer(kAutoScrollTimer, 500);
    }
}

void ZoomableComponent::timerCallback(int timerId)
{
    GuardGuiCallback("timerCallback", this,
                     [this, timerId]
                     {
                         if (timerId == kScrollingTimer)
                         {
                             if (!mIsScrolling)
                                 return;
                             // The flag and the timer are cleared before the signal goes out, so a
                             // receiver that scrolls again can start a new scrolling period
                             // without having it wiped.
                             mIsScrolling = false;
                             stopTimer(kScrollingTimer);
                             mIsScrollingSignal(0);
                             return;
                         }
                         if (timerId != kAutoScrollTimer)
                             return;
                         // Each tick is a single shot: the first comes after 500 ms, later ones
                         // after 20 ms, and only while they are restarted below.
                         stopTimer(kAutoScrollTimer);
                         if (mViewport->getViewedComponent() == nullptr)
                             return;
                         const juce::Point<int> before = mViewport->getViewPosition();
                         mViewport->setViewPosition(before.x, before.y + mAutoScrollStep);
                         // The viewport limits the position to the content, so an unchanged one
                         // means that the end is reached and scrolling stops.
                         if (mViewport->getViewPosition() != before)
                             startTimer(kAutoScrollTimer, 20);
                     });
}

// ---------------------------------------------------------------- OpenGL

void ZoomableComponent::RenderOpenGL(juce::Point<int> offset)
{
    DeclarativeUI::RenderContext* context = GetRenderContext();
    if (context == nullptr)
        return;
    const int targetHeight = context->root != nullptr ? context->root->getHeight() : 0;
    // OpenGL counts y from the bottom: with a root 600 high, offset y 100 and height 200, the clip
    // starts at 300.
    juce::Rectangle<int> clip(offset.x, targetHeight - offset.y - getHeight(), getWidth(), getHeight());
    BeginOpenGLClip(*context, clip);
    // The content sits inside the viewport, so the loop over direct children would miss it. Its
    // position already includes the scrolling: 120 pixels down means y -120.
    SmartComponent* content = GetAttachedComponent();
    if (content != nullptr && content->isVisible())
        content->RenderOpenGL(offset + content->getPosition());
    // Drawn after the content, so the zoom buttons appear on top of it. The viewport is no
    // SmartComponent and is passed over.
    for (juce::Component* child : getChildren())
        if (auto* smart = dynamic_cast<SmartComponent*>(child); smart != nullptr && smart->isVisible())
            smart->RenderOpenGL(offset + smart->getPosition());
    // Must match the BeginOpenGLClip above; there is no return between the two.
    EndOpenGLClip(*context);
}

void ZoomableComponent::OpenGLContextCreated()
{
    SmartComponent::OpenGLContextCreated();
    // Content inside the viewport is no longer a direct child, so the call is passed on here; the
    // parent test leaves out content that still is one.
    if (SmartComponent* content = GetAttachedComponent();
        content != nullptr && content->getParentComponent() != this)
        content->OpenGLContextCreated();
}

void ZoomableComponent::OpenGLContextClosing()
{
    SmartComponent::OpenGLContextClosing();
    // The same forwarding as on creation, so content in the viewport is told about the closing
    // context too.
    if (SmartComponent* content = GetAttachedComponent();
        content != nullptr && content->getParentComponent() != this)
        content->OpenGLContextClosing();
}

} // namespace Velkaro::JuceVelkaroLib
