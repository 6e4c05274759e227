#pragma once

#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/tutorials/Tutorial.h"
#include "jucevelkarolib/src/widgets/viewports/ZoomableComponent.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
struct SShared;
} // namespace DeclarativeUI

// "tuto_focus_component": the overlay a running tutorial lays over the GUI.
// It dims everything except the highlight (one focused component, or the
// framed components - each on its own with the split flag, else their common
// bounding box - with the visible top-level popups, plus the step's zones),
// draws a soft rounded outline around each cluster of highlighted rectangles,
// lets clicks through only inside the highlight (and on the main viewport's
// scroll bar) and hands the mouse wheel to the main viewport, so that the
// editor still scrolls. Framed components and popups are watched: the frame
// follows their moves and visibility and forgets one that is destroyed.
// GUI message thread only.
class TutoFocusComponent : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr const char* kElementName = "tuto_focus_component";
    static constexpr const char* kKeyboardName = "Keyboard";
    static constexpr const char* kSidePanelTabsName = "SidePanel Tabs Container";
    static constexpr juce::uint32 kDimArgb = 0x7D000000u;
    static constexpr juce::uint32 kDefaultFocusArgb = 0xFFFFFF00u;
    static constexpr float kCornerRadius = 5.0f;
    static constexpr float kGlowWidth = 5.0f;
    static constexpr juce::uint8 kGlowOuterAlpha = 0x19;

    using RectList = juce::RectangleList<int>;

    explicit TutoFocusComponent(const std::string& name);
    ~TutoFocusComponent() override;

    // Reads "focus-color" and "viewport" (on the element, then on its
    // predefined style). A viewport name that names no component throws.
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    // Adds every top-level popup below root to the tracked popups and
    // watches each.
    void WatchTopLevelComponents(DeclarativeUI::SmartComponent& root);
    // Appends to list every top-level popup among the component's children,
    // in the order they were added; with recursive, the popups below each
    // child (whatever its class) follow it, before the next child's.
    static void CollectTargets(DeclarativeUI::SmartComponent& component,
                               std::vector<DeclarativeUI::SmartComponent*>& list, bool recursive);
    // Hides each tracked popup that is visible now, so that a popup the user
    // opened does not outlive its step.
    void HideTopLevelComponents();
    void SetFocusComponent(DeclarativeUI::SmartComponent* component);
    void SetFocusComponents(const std::vector<DeclarativeUI::SmartComponent*>& components, bool split);
    // Zones in unscaled GUI pixels; each is scaled by the frame's render
    // scale, overlapping zones cut into disjoint rectangles.
    void SetZones(const std::vector<TutorialZone>& zones);
    // Rebuilds the highlight, its outline and the dimmed region.
    void UpdateFocus();

    DeclarativeUI::SmartComponent* GetFocusedComponent() const noexcept
    {
        return mFocusComponent.getComponent();
    }
    // The framed components still alive, in the order they were given.
    std::vector<DeclarativeUI::SmartComponent*> GetFramedComponents() const;
    bool IsSplit() const noexcept { return mSplitZones; }
    // The zones as last given, unscaled.
    const std::vector<TutorialZone>& GetZones() const noexcept { return mGivenZones; }
    const RectList& GetScaledZones() const noexcept { return mZones; }
    std::vector<DeclarativeUI::SmartComponent*> GetTrackedWindows() const;
    const RectList& GetHighlight() const noexcept { return mHighlight; }
    const RectList& GetDimRegion() const noexcept { return mDimRegion; }
    const std::vector<std::vector<juce::Point<float>>>& GetOutlines() const noexcept { return mOutlines; }
    juce::Colour GetFocusColour() const noexcept { return mFocusColour; }
    ZoomableComponent* GetViewport() const noexcept { return mViewport.getComponent(); }
    bool IsDirty() const noexcept { return mDirty; }

    // ---- Toolkit and widget overrides.
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void visibilityChanged() override;
    bool hitTest(int x, int y) override;
    void UpdateAfterChildrenLoading() override;
    void DrawOpenGL() override;
    void UpdateChildBounds() override;

    // ---- Notifications of the watched components.
    bool AllowVisibilityChange(DeclarativeUI::SmartComponent* component, bool visible) override;
    void ComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void ComponentMoved(DeclarativeUI::SmartComponent* component) override;
    void ComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;

private:
    using Watched = juce::Component::SafePointer<DeclarativeUI::SmartComponent>;

    juce::Rectangle<int> BoundsOf(const DeclarativeUI::SmartComponent& component) const;
    int ScrollOffset() const;
    void StopWatchingFramed();
    // Stops watching a component no list of the frame holds any more.
    void Unwatch(DeclarativeUI::SmartComponent* component);

    juce::Colour mDimColour{kDimArgb};
    juce::Colour mSavedKeyboardColour;
    // Not watched: the engine replaces it at the next step, and the safe
    // pointer turns null should it be destroyed before.
    Watched mFocusComponent;
    bool mSplitZones = false;
    bool mDirty = false;
    std::vector<Watched> mTargets;
    std::vector<Watched> mTopLevelComponents;
    RectList mHighlight;
    RectList mDimRegion;
    RectList mZones;
    std::vector<TutorialZone> mGivenZones;
    std::vector<std::vector<juce::Point<float>>> mOutlines;
    float mZoneScale = 1.0f;
    juce::Colour mFocusColour{kDefaultFocusArgb};
    Watched mKeyboard;
    Watched mSidePanelTabs;
    juce::Component::SafePointer<ZoomableComponent> mViewport;
    DeclarativeUI::SShared* mShared = nullptr;
};

} // namespace Velkaro::JuceVelkaroLib
