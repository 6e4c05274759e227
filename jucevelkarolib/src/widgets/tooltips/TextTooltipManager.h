#pragma once

#include "jucevelkarolib/src/widgets/tooltips/TooltipManager.h"

namespace Velkaro::JuceVelkaroLib
{

// Shows the "tooltip" text of the hovered component: on the message
// manager's line (and its popup when text popups are on), or in a bubble.
class TextTooltipManager : public TooltipManager<DeclarativeUI::SmartComponent>
{
public:
    explicit TextTooltipManager(juce::Component* display) : TooltipManager(display) {}

    void MouseEntered(SmartComponent* component, const juce::MouseEvent& event) override;
    void MouseDragged(SmartComponent*, const juce::MouseEvent&) override {}
    void ShowTooltip(SmartComponent* data, SmartComponent* component) override;
};

} // namespace Velkaro::JuceVelkaroLib
