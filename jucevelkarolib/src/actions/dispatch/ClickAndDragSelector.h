#pragma once

#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"

namespace Velkaro::JuceVelkaroLib
{

class ISlider;
class Slider;

namespace DeclarativeUI
{
struct SShared;
class ActionFactoryRegistry;
class SmartComponent;
} // namespace DeclarativeUI

// "click_and_drag_selector": sets a row or column of buttons or sliders in
// one gesture. The user presses one of the listed components and drags
// across the others: every button the pointer crosses takes the state the
// press gave the first, and every slider it crosses is handed the gesture
// as a press at the pointer. A slider handed the gesture is marked as not
// owning it (IViewControlled::SetOwnsMouseGesture) until the gesture ends;
// the release gives each slider the gesture touched one mouse-up and its
// flags back, and a gesture whose first component goes away mid-drag still
// ends the edit gestures it began. Components are watched, never owned.
// GUI message thread only.
class ClickAndDragSelector : public DeclarativeUI::ISmartComponentListener
{
public:
    using Node = rapidxml::xml_node<char>;
    static constexpr const char* kSource = "ClickAndDragSelector";

    ClickAndDragSelector(const std::string& name, DeclarativeUI::SmartComponent* parent);
    ~ClickAndDragSelector() override;

    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared);

    // Refuses a component that reports its click at release.
    void AddChild(DeclarativeUI::SmartComponent* component);

    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void MouseReleased(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void MouseDragged(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void ComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;

    // -1 between gestures.
    float GetDragValue() const noexcept { return mDragValue; }
    bool IsSwitched() const noexcept { return mSwitched; }
    const std::vector<DeclarativeUI::SmartComponent*>& GetChildren() const noexcept { return mChildren; }
    DeclarativeUI::SmartComponent* GetParent() const;

private:
    void Press(DeclarativeUI::SmartComponent* component);
    void Drag(DeclarativeUI::SmartComponent* origin, const juce::MouseEvent& event);
    void Release(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event);
    // The component at the probe point of a slider whose drag runs along one
    // axis: the press's place on the other axis, followed along this one.
    juce::Component* Probe(const juce::MouseEvent& event, int axis) const;
    void DragPlainSlider(Slider& origin, juce::Component* under, const juce::MouseEvent& event);
    void DragSliderView(ISlider& origin, juce::Component* under, const juce::MouseEvent& event);
    // Ends the gesture without a release (its first component is gone).
    void AbandonGesture();
    void Reset();

    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mParent;
    std::vector<DeclarativeUI::SmartComponent*> mChildren;
    bool mSwitched = false;
    float mDragValue = -1.0f;
    bool mBusy = false;
    // Set while a drag hands its press to another slider.
    bool mHandingOver = false;
    // The listed component the gesture began on.
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mGestureOrigin;
    juce::Component::SafePointer<Slider> mCurrentSlider;
    std::vector<juce::Component::SafePointer<Slider>> mTouchedSliders;
    juce::Component::SafePointer<ISlider> mCurrentISlider;
    std::vector<juce::Component::SafePointer<ISlider>> mTouchedISliders;
};

void RegisterClickAndDragSelectorActionFactory(DeclarativeUI::ActionFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
