#pragma once

#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelkarolib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelkarolib/src/Tutorials/Tutorial.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
struct SShared;
} // namespace DeclarativeUI

// "tuto_focus_component": the frame a tutorial draws over the GUI around
// what a step shows. It frames either one focused component or a list of
// components (each on its own with the split flag, else their common
// bounding box) together with the visible top-level windows it tracks, and
// adds the step's zones. It never takes a click: the GUI below stays usable.
// The framed components are watched, so the frame follows their moves and
// forgets one that is destroyed. GUI message thread only.
class TutoFocusComponent : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr const char* kElementName = "tuto_focus_component";

    explicit TutoFocusComponent(const std::string& name);
    ~TutoFocusComponent() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    // Adds every top-level window below root to the tracked windows and
    // watches each.
    void CollectTargets(DeclarativeUI::SmartComponent& root);
    // Hides each tracked window that is visible now.
    void HideTrackedWindows();
    void SetFocusedComponent(DeclarativeUI::SmartComponent* component);
    void SetFocusedComponents(const std::vector<DeclarativeUI::SmartComponent*>& components, bool split);
    // Zones in unscaled GUI pixels; each is scaled by the frame's GUI scale.
    void SetZones(const std::vector<TutorialZone>& zones);
    void UpdateFocus();

    DeclarativeUI::SmartComponent* GetFocusedComponent() const noexcept { return mFocused; }
    const std::vector<DeclarativeUI::SmartComponent*>& GetFramedComponents() const noexcept
    {
        return mFramed;
    }
    bool IsSplit() const noexcept { return mSplit; }
    const std::vector<TutorialZone>& GetZones() const noexcept { return mZones; }
    std::vector<DeclarativeUI::SmartComponent*> GetTrackedWindows() const;
    // The rectangles drawn, in this component's coordinates.
    const std::vector<juce::Rectangle<int>>& GetFrames() const noexcept { return mFrames; }

    void Paint(juce::Graphics& g) override;
    void ComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void ComponentMoved(DeclarativeUI::SmartComponent* component) override;
    void ComponentResized(DeclarativeUI::SmartComponent* component) override;
    void VisibilityChanged(DeclarativeUI::SmartComponent* component, bool showing) override;
    void ComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;

private:
    juce::Rectangle<int> BoundsOf(const DeclarativeUI::SmartComponent& component) const;
    void StopWatchingFramed();
    void SetFocus(DeclarativeUI::SmartComponent* component);
    // Stops watching a component no list of the frame holds any more.
    void Unwatch(DeclarativeUI::SmartComponent* component);

    DeclarativeUI::SmartComponent* mFocused = nullptr;
    std::vector<DeclarativeUI::SmartComponent*> mFramed;
    std::vector<DeclarativeUI::SmartComponent*> mTracked;
    bool mSplit = false;
    std::vector<TutorialZone> mZones;
    std::vector<juce::Rectangle<int>> mFrames;
};

} // namespace Velkaro::JuceVelkaroLib
