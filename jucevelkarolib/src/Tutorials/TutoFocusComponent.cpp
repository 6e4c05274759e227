/*
 * Turns the focused component, the framed components, the tracked windows and the zones into the
 * rectangles that Paint outlines. The public setters and the callbacks for moves, resizes and
 * visibility changes end in UpdateFocus, which rebuilds the rectangles from scratch. A component
 * can be held as focused, framed and tracked at once, so Unwatch removes the listener only when
 * none of these holds it any more.
 */
#include "jucevelkarolib/src/Tutorials/TutoFocusComponent.h"

#include <algorithm>

#include "jucevelkarolib/src/widgets/controls/VTopLevelComponent.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;

namespace
{

constexpr float kTutoFrameThickness = 2.0f;
constexpr juce::uint32 kTutoFrameArgb = 0xFFFFB000u;

// Walks the attached components depth first and goes on below a window it has found, so nested
// windows are collected too. The component passed in is not tested itself.
void CollectTopLevels(SmartComponent& component, std::vector<SmartComponent*>& out)
{
    for (unsigned i = 0; i < component.GetAttachedComponentCount(); ++i)
    {
        SmartComponent* child = component.GetAttachedComponent(i);
        if (child == nullptr)
            continue;
        if (dynamic_cast<VTopLevelComponent*>(child) != nullptr &&
            std::find(out.begin(), out.end(), child) == out.end())
            out.push_back(child);
        CollectTopLevels(*child, out);
    }
}

} // namespace

TutoFocusComponent::TutoFocusComponent(const std::string& name)
    : SmartComponent(name), ISmartComponentListener(name)
{
    setInterceptsMouseClicks(false, false);
}

TutoFocusComponent::~TutoFocusComponent()
{
    // The base listener forgets every watched component itself; clearing
    // first keeps the frame from repainting during its own destruction.
    mFocused = nullptr;
    mFramed.clear();
    mTracked.clear();
}

std::unique_ptr<SmartComponent> TutoFocusComponent::Create(const Node*, const std::string& name,
                                                           DeclarativeUI::SShared&)
{
    auto frame = std::make_unique<TutoFocusComponent>(name);
    // Hidden until a tutorial starts.
    frame->SmartComponent::setVisible(false);
    return frame;
}

// Can be called again after windows were added: those already tracked are skipped. The frames are
// not rebuilt here, so a new window counts from the next UpdateFocus on.
void TutoFocusComponent::CollectTargets(SmartComponent& root)
{
    std::vector<SmartComponent*> found;
    CollectTopLevels(root, found);
    for (SmartComponent* window : found)
    {
        if (std::find(mTracked.begin(), mTracked.end(), window) != mTracked.end())
            continue;
        mTracked.push_back(window);
        window->AddListener(this);
    }
}

std::vector<SmartComponent*> TutoFocusComponent::GetTrackedWindows() const
{
    return mTracked;
}

void TutoFocusComponent::HideTrackedWindows()
{
    // Should a Hide lead to the deletion of a window, ComponentBeingDeleted erases it from
    // mTracked. The loop therefore runs over a copy and looks each pointer up in mTracked before
    // using it.
    const std::vector<SmartComponent*> windows = mTracked;
    for (SmartComponent* window : windows)
        if (std::find(mTracked.begin(), mTracked.end(), window) != mTracked.end() && window->isVisible())
            window->Hide("");
}

// The caller must first take the component out of the place that held it, or it is still found
// there and stays watched.
void TutoFocusComponent::Unwatch(SmartComponent* component)
{
    const bool stillNeeded = component == mFocused ||
                             std::find(mFramed.begin(), mFramed.end(), component) != mFramed.end() ||
                             std::find(mTracked.begin(), mTracked.end(), component) != mTracked.end();
    if (!stillNeeded)
        component->RemoveListener(this);
}

void TutoFocusComponent::StopWatchingFramed()
{
    // mFramed is emptied before Unwatch searches it. A component that is also focused or tracked
    // keeps its listener.
    const std::vector<SmartComponent*> framed = std::move(mFramed);
    mFramed.clear();
    for (SmartComponent* component : framed)
        Unwatch(component);
}

void TutoFocusComponent::SetFocus(SmartComponent* component)
{
    // mFocused has to change before Unwatch runs, or the previous component would still count as
    // needed.
    SmartComponent* previous = mFocused;
    mFocused = component;
    if (previous != nullptr && previous != component)
        Unwatch(previous);
    if (component != nullptr)
        component->AddListener(this);
}

// Null ends the focus; UpdateFocus then draws one box around the visible tracked windows, plus the
// zones.
void TutoFocusComponent::SetFocusedComponent(SmartComponent* component)
{
    StopWatchingFramed();
    SetFocus(component);
    mSplit = false;
    UpdateFocus();
}

// The list must hold no null, as each entry is dereferenced. The focus is cleared because
// UpdateFocus ignores mFramed while a component is focused.
void TutoFocusComponent::SetFocusedComponents(const std::vector<SmartComponent*>& components, bool split)
{
    SetFocus(nullptr);
    StopWatchingFramed();
    mFramed = components;
    for (SmartComponent* component : mFramed)
        component->AddListener(this);
    mSplit = split;
    UpdateFocus();
}

void TutoFocusComponent::SetZones(const std::vector<TutorialZone>& zones)
{
    // mZones keeps the scaled values, so a later change of scale needs a new SetZones. Fractions
    // are cut off: at scale 1.5 an x of 15 becomes 22.
    const float scale = GetScale();
    mZones.clear();
    for (const TutorialZone& zone : zones)
        mZones.push_back({static_cast<std::int32_t>(static_cast<float>(zone.x) * scale),
                          static_cast<std::int32_t>(static_cast<float>(zone.y) * scale),
                          static_cast<std::int32_t>(static_cast<float>(zone.w) * scale),
                          static_cast<std::int32_t>(static_cast<float>(zone.h) * scale)});
    UpdateFocus();
}

juce::Rectangle<int> TutoFocusComponent::BoundsOf(const SmartComponent& component) const
{
    // Bounds are relative to the parent, so they are converted from its space; without a parent
    // they are returned unchanged.
    const juce::Component* parent = component.getParentComponent();
    if (parent == nullptr)
        return component.getBounds();
    return getLocalArea(parent, component.getBounds());
}

void TutoFocusComponent::UpdateFocus()
{
    mFrames.clear();
    // A focused component replaces all other components and is framed even while hidden, whereas
    // framed and tracked ones count only when visible.
    if (mFocused != nullptr)
        mFrames.push_back(BoundsOf(*mFocused));
    else
    {
        std::vector<juce::Rectangle<int>> shown;
        for (const SmartComponent* component : mFramed)
            if (component->isVisible())
                shown.push_back(BoundsOf(*component));
        for (const SmartComponent* window : mTracked)
            if (window->isVisible())
                shown.push_back(BoundsOf(*window));
        if (mSplit)
            mFrames = shown;
        else if (!shown.empty())
        {
            // Boxes 10 by 10 at x 0 and x 20, both at y 0, give one frame 30 wide and 10 high;
            // with the split flag they stay two frames.
            juce::Rectangle<int> box = shown.front();
            for (const auto& r : shown)
                box = box.getUnion(r);
            mFrames.push_back(box);
        }
    }
    for (const TutorialZone& zone : mZones)
        mFrames.emplace_back(zone.x, zone.y, zone.w, zone.h);
    repaint();
}

void TutoFocusComponent::Paint(juce::Graphics& g)
{
    g.setColour(juce::Colour(kTutoFrameArgb));
    for (const auto& frame : mFrames)
        g.drawRect(frame.toFloat(), kTutoFrameThickness);
}

void TutoFocusComponent::ComponentMoved(SmartComponent*)
{
    UpdateFocus();
}

void TutoFocusComponent::ComponentResized(SmartComponent*)
{
    UpdateFocus();
}

void TutoFocusComponent::VisibilityChanged(SmartComponent*, bool)
{
    UpdateFocus();
}

void TutoFocusComponent::ComponentBeingDeleted(SmartComponent* component)
{
    // No RemoveListener is needed here. mFrames holds plain rectangles, so no pointer to the
    // component remains after these lines.
    if (mFocused == component)
        mFocused = nullptr;
    mFramed.erase(std::remove(mFramed.begin(), mFramed.end(), component), mFramed.end());
    mTracked.erase(std::remove(mTracked.begin(), mTracked.end(), component), mTracked.end());
}

} // namespace Velkaro::JuceVelkaroLib
