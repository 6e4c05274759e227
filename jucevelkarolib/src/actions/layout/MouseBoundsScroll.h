#pragma once

#include <memory>
#include <string>

#include <juce_events/juce_events.h>
#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
struct SShared;
class ActionFactoryRegistry;
class SmartComponent;
} // namespace DeclarativeUI

class IMouseBoundsScrollComp;
class TimeRuler;

// "mouseboundsscroll": while a point of an envelope editor is dragged past
// an edge of the time ruler's visible area, scrolls the ruler every 33 ms by
// the distance the point sticks out and re-sends the last drag to the point
// so it stays under the mouse. Releasing the button stops it. The editor is
// watched, never owned; once it is destroyed the steps do nothing. GUI
// message thread only.
class MouseBoundsScroll : public DeclarativeUI::ISmartComponentListener, public juce::Timer
{
public:
    using Node = rapidxml::xml_node<char>;
    static constexpr const char* kSource = "jucevelkarolib/src/actions/layout/MouseBoundsScroll";
    static constexpr int kStepIntervalMs = 33;

    MouseBoundsScroll(const std::string& name, DeclarativeUI::SmartComponent* dragged,
                      IMouseBoundsScrollComp* scrollComp, TimeRuler* ruler);
    ~MouseBoundsScroll() override;

    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared);

    // The scroll for a drag at p (editor coordinates) of a point of half
    // size h over a ruler at x, of width w, visible over V: positive to
    // the left, negative to the right, 0 inside; x + step stays in V - w .. 0.
    static int StepSize(int p, int h, int x, int w, int V);

    void Drag();
    virtual void Step();

    void ComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void MouseDragged(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void MouseReleased(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void ComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;
    void timerCallback() override { Step(); }

    int GetCurrentStep() const noexcept { return mCurrentStep; }

private:
    int CurrentStepSize();

    juce::Component::SafePointer<juce::Component> mRuler;
    TimeRuler* mTimeRuler = nullptr;
    IMouseBoundsScrollComp* mScrollComp = nullptr;
    DeclarativeUI::SmartComponent* mDragged = nullptr;
    int mCurrentStep = 0;
    bool mStepping = false;
};

void RegisterMouseBoundsScrollActionFactory(DeclarativeUI::ActionFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
