#include "jucevelkarolib/src/tutorials/TutoFocusComponent.h"

#include <algorithm>
#include <cmath>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SignalConnector.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/graphics/OpenGLGraphicalUtility.h"
#include "jucevelkarolib/src/tutorials/TutoFocusGeometry.h"
#include "jucevelkarolib/src/tutorials/TutoViewportLink.h"
#include "jucevelkarolib/src/widgets/controls/VTopLevelComponent.h"
#include "jucevelkarolib/src/widgets/viewports/ZoomableComponent.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;

namespace
{

constexpr const char* kTutoFocusSource = "jucevelkarolib/src/tutorials/TutoFocusComponent";
constexpr const char* kViewportScrolledSlot = "ViewportScrolled";

template <typename List> bool Holds(const List& list, const SmartComponent* component)
{
    return std::any_of(list.begin(), list.end(),
                       [component](const auto& held) { return held.getComponent() == component; });
}

template <typename List> void EraseFirst(List& list, const SmartComponent* component)
{
    const auto found = std::find_if(
        list.begin(), list.end(), [component](const auto& held) { return held.getComponent() == component; });
    if (found != list.end())
        list.erase(found);
}

} // namespace

TutoFocusComponent::TutoFocusComponent(const std::string& name)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener")
{
    // The frame takes the clicks outside the highlight (hitTest decides).
    setInterceptsMouseClicks(true, false);
}

TutoFocusComponent::~TutoFocusComponent()
{
    for (const Watched& target : mTargets)
        if (target != nullptr)
            target->RemoveListener(this);
    for (const Watched& popup : mTopLevelComponents)
        if (popup != nullptr)
            popup->RemoveListener(this);
    mTargets.clear();
    mTopLevelComponents.clear();
}

std::unique_ptr<SmartComponent> TutoFocusComponent::Create(const Node* node, const std::string& name,
                                                           DeclarativeUI::SShared& shared)
{
    auto frame = std::make_unique<TutoFocusComponent>(name);
    frame->mShared = &shared;
    frame->SetOpenGLRendered(true);
    TutoFocusComponent* self = frame.get();
    frame->RegisterSlot<void(int)>(kViewportScrolledSlot, DeclarativeUI::e_void_int,
                                   [self](int) { self->UpdateFocus(); });
    // Hidden until a tutorial starts.
    frame->SmartComponent::setVisible(false);
    if (node == nullptr)
        return frame;

    const UIBuilderUtils::ElementReader element(node, shared);
    if (!element.String("focus-color").empty())
        frame->mFocusColour = VColour::GetColourFromAttribute(element.Find("focus-color"), shared);
    frame->mViewport =
        ConnectTutorialViewport(element, name, shared, *frame, kViewportScrolledSlot, kTutoFocusSource);
    return frame;
}

void TutoFocusComponent::CollectTargets(SmartComponent& component, std::vector<SmartComponent*>& list,
                                        bool recursive)
{
    for (unsigned i = 0; i < component.GetAttachedComponentCount(); ++i)
    {
        SmartComponent* child = component.GetAttachedComponent(i);
        if (child == nullptr)
            continue;
        if (dynamic_cast<VTopLevelComponent*>(child) != nullptr)
            list.push_back(child);
        if (recursive)
            CollectTargets(*child, list, true);
    }
}

void TutoFocusComponent::WatchTopLevelComponents(SmartComponent& root)
{
    std::vector<SmartComponent*> found;
    CollectTargets(root, found, true);
    for (SmartComponent* popup : found)
    {
        if (Holds(mTopLevelComponents, popup))
            continue;
        mTopLevelComponents.emplace_back(popup);
        popup->AddListener(this);
    }
}

std::vector<SmartComponent*> TutoFocusComponent::GetTrackedWindows() const
{
    std::vector<SmartComponent*> popups;
    for (const Watched& popup : mTopLevelComponents)
        if (popup != nullptr)
            popups.push_back(popup.getComponent());
    return popups;
}

std::vector<SmartComponent*> TutoFocusComponent::GetFramedComponents() const
{
    std::vector<SmartComponent*> framed;
    for (const Watched& target : mTargets)
        if (target != nullptr)
            framed.push_back(target.getComponent());
    return framed;
}

void TutoFocusComponent::HideTopLevelComponents()
{
    // Hiding may destroy or re-register popups: walk a copy of safe pointers.
    const std::vector<Watched> popups = mTopLevelComponents;
    for (const Watched& popup : popups)
        if (popup != nullptr && popup->isVisible())
            popup->Hide("");
}

void TutoFocusComponent::Unwatch(SmartComponent* component)
{
    if (component == nullptr || Holds(mTargets, component) || Holds(mTopLevelComponents, component))
        return;
    component->RemoveListener(this);
}

void TutoFocusComponent::StopWatchingFramed()
{
    const std::vector<Watched> framed = std::move(mTargets);
    mTargets.clear();
    for (const Watched& component : framed)
        Unwatch(component.getComponent());
}

void TutoFocusComponent::SetFocusComponent(SmartComponent* component)
{
    mFocusComponent = component;
    StopWatchingFramed();
    mSplitZones = false;
    UpdateFocus();
}

void TutoFocusComponent::SetFocusComponents(const std::vector<SmartComponent*>& components, bool split)
{
    mFocusComponent = nullptr;
    StopWatchingFramed();
    for (SmartComponent* component : components)
        mTargets.emplace_back(component);
    mSplitZones = split;
    for (SmartComponent* component : components)
        if (component != nullptr)
            component->AddListener(this);
    UpdateFocus();
}

void TutoFocusComponent::SetZones(const std::vector<TutorialZone>& zones)
{
    mGivenZones = zones;
    mZones.clear();
    const float scale = GetScale();
    mZoneScale = scale;
    for (const TutorialZone& zone : zones)
        mZones.add(juce::Rectangle<int>(static_cast<int>(static_cast<float>(zone.x) * scale),
                                        static_cast<int>(static_cast<float>(zone.y) * scale),
                                        static_cast<int>(static_cast<float>(zone.w) * scale),
                                        static_cast<int>(static_cast<float>(zone.h) * scale)));
    UpdateFocus();
}

juce::Rectangle<int> TutoFocusComponent::BoundsOf(const SmartComponent& component) const
{
    return getLocalArea(&component, component.getLocalBounds());
}

int TutoFocusComponent::ScrollOffset() const
{
    ZoomableComponent* viewport = mViewport.getComponent();
    if (viewport == nullptr || viewport->GetAttachedComponent() == nullptr)
        return 0;
    return viewport->GetViewArea().getY();
}

void TutoFocusComponent::UpdateFocus()
{
    mDirty = false;
    RectList targets;
    if (SmartComponent* focused = mFocusComponent.getComponent())
        targets.add(BoundsOf(*focused));
    else
    {
        for (const auto* list : {&mTargets, &mTopLevelComponents})
            for (const Watched& component : *list)
                if (component != nullptr && component->GetRequestedVisibility())
                    targets.add(BoundsOf(*component));
    }

    mHighlight.clear();
    const int W = getWidth();
    const int H = getHeight();
    const int d = ScrollOffset();
    if (mSplitZones)
    {
        for (const auto& r : targets)
            mHighlight.add(TutoFocusGeometry::InsetFromBorder(r, W, H));
    }
    else if (!targets.isEmpty())
        mHighlight.add(TutoFocusGeometry::InsetFromBorder(targets.getBounds(), W, H));
    for (const auto& zone : mZones)
        if (zone.getWidth() > 0 && zone.getHeight() > 0)
            mHighlight.add(TutoFocusGeometry::InsetFromBorder(zone, W, H).translated(0, -d));

    TutoFocusGeometry::RectList normalised(mHighlight.begin(), mHighlight.end());
    TutoFocusGeometry::NormaliseRectangles(normalised);
    mHighlight.clear();
    for (const auto& r : normalised)
        mHighlight.addWithoutMerging(r);

    mOutlines.clear();
    const juce::Path outline =
        TutoFocusGeometry::toOutlinePath(normalised).createPathWithRoundedCorners(kCornerRadius);
    OpenGLGraphicalUtility::PathToPolylines(outline, mOutlines);

    if (SmartComponent* tabs = mSidePanelTabs.getComponent())
        mHighlight.add(BoundsOf(*tabs));

    mDimRegion.clear();
    if (W >= 1 && H >= 1)
        mDimRegion.add(0, 0, W, H);
    for (int i = mHighlight.getNumRectangles() - 1; i >= 0 && !mDimRegion.isEmpty(); --i)
        mDimRegion.subtract(mHighlight.getRectangle(i));
    repaint();
}

void TutoFocusComponent::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    ZoomableComponent* viewport = mViewport.getComponent();
    SmartComponent* content = viewport != nullptr ? viewport->GetAttachedComponent() : nullptr;
    if (content == nullptr)
    {
        juce::Component::mouseWheelMove(event, wheel);
        return;
    }
    content->mouseWheelMove(event.getEventRelativeTo(content), wheel);
}

void TutoFocusComponent::visibilityChanged()
{
    juce::Component::visibilityChanged();
    if (SmartComponent* keyboard = mKeyboard.getComponent())
    {
        keyboard->SetBackgroundColour(isVisible() ? mDimColour : mSavedKeyboardColour);
        keyboard->repaint();
    }
}

bool TutoFocusComponent::hitTest(int x, int y)
{
    if (mHighlight.containsPoint(juce::Point<int>(x, y)))
        return false;
    if (ZoomableComponent* viewport = mViewport.getComponent())
    {
        juce::ScrollBar& bar = viewport->GetVerticalScrollBar();
        if (bar.isVisible() && getLocalArea(&bar, bar.getLocalBounds()).contains(x, y))
            return false;
    }
    return true;
}

void TutoFocusComponent::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    if (mShared == nullptr)
        return;
    mSidePanelTabs = UIBuilderUtils::FindComponent(*mShared, kSidePanelTabsName);
    mKeyboard = UIBuilderUtils::FindComponent(*mShared, kKeyboardName);
    if (SmartComponent* keyboard = mKeyboard.getComponent())
        mSavedKeyboardColour = keyboard->GetBackgroundColour();
}

void TutoFocusComponent::UpdateChildBounds()
{
    SmartComponent::UpdateChildBounds();
    mDirty = true;
    const float scale = GetScale();
    if (scale != mZoneScale && mZoneScale > 0.0f)
    {
        const float r = scale / mZoneScale;
        RectList rescaled;
        for (const auto& zone : mZones)
        {
            const float x = static_cast<float>(zone.getX());
            const float y = static_cast<float>(zone.getY());
            const int x0 = static_cast<int>(std::floor(x * r));
            const int y0 = static_cast<int>(std::floor(y * r));
            const int w0 = static_cast<int>(std::ceil((x + static_cast<float>(zone.getWidth())) * r)) - x0;
            const int h0 = static_cast<int>(std::ceil((y + static_cast<float>(zone.getHeight())) * r)) - y0;
            rescaled.addWithoutMerging({x0, y0, w0, h0});
        }
        mZones.swapWith(rescaled);
        mZoneScale = scale;
    }
    repaint();
}

void TutoFocusComponent::DrawOpenGL()
{
    using namespace juce::gl;
    if (mDirty)
        UpdateFocus();
    OpenGLGraphicalUtility::LoadPixelProjection(getWidth(), getHeight(), true);
    glLoadIdentity();
    OpenGLGraphicalUtility::SetColour(mDimColour);
    glBegin(GL_QUADS);
    for (const auto& r : mDimRegion)
    {
        const auto f = r.toFloat();
        glVertex2f(f.getX(), f.getY());
        glVertex2f(f.getRight(), f.getY());
        glVertex2f(f.getRight(), f.getBottom());
        glVertex2f(f.getX(), f.getBottom());
    }
    glEnd();
    for (const auto& polyline : mOutlines)
        OpenGLGraphicalUtility::DrawGlowPolyline(polyline, mFocusColour, kGlowWidth, kGlowOuterAlpha);
}

bool TutoFocusComponent::AllowVisibilityChange(SmartComponent*, bool)
{
    UpdateFocus();
    return true;
}

void TutoFocusComponent::ComponentMoved(SmartComponent*)
{
    UpdateFocus();
}

void TutoFocusComponent::ComponentBeingDeleted(SmartComponent* component)
{
    EraseFirst(mTargets, component);
    EraseFirst(mTopLevelComponents, component);
}

} // namespace Velkaro::JuceVelkaroLib
