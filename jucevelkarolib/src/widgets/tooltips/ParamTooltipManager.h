#pragma once

#include <vector>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/widgets/tooltips/MessageManager.h"
#include "jucevelkarolib/src/widgets/tooltips/TooltipManager.h"

namespace Velkaro::JuceVelkaroLib
{

// Shows the label and value text (or description) of the parameters the
// hovered bound widget edits, on the message manager. With a bound message
// manager every mouse move updates it at once (no timer); with a plain one
// the tooltip manager's 50 ms refresh does. Widgets register with
// AddComponent(component, its IViewControlled part).
class ParamTooltipManager : public TooltipManager<DeclarativeUI::IViewControlled>
{
public:
    using IViewControlled = DeclarativeUI::IViewControlled;

    explicit ParamTooltipManager(juce::Component* display) : TooltipManager(display) {}

    void MouseEntered(SmartComponent* component, const juce::MouseEvent& event) override;
    void MouseExited(SmartComponent* component, const juce::MouseEvent& event) override;
    void MouseDragged(SmartComponent* component, const juce::MouseEvent& event) override;
    void MouseMoved(SmartComponent* component, const juce::MouseEvent& event) override;
    void ComponentBeingDeleted(SmartComponent* component) override;

    void ShowParamInfo(SmartComponent* component);
    void ShowTooltip(IViewControlled* data, SmartComponent* component) override;

    // The builder's and the factories' registration of a bound widget: with
    // a manager in the build context and "param-tooltip" on, the widget is
    // added, its popup flag follows "param-tooltip-popup" and its read-out
    // name "param-tooltip-name" (when given). True when added.
    static bool Register(DeclarativeUI::SShared& shared, SmartComponent& component,
                         IViewControlled& controlled, const DeclarativeUI::ParametersAttributes& attributes);

    // The text the line shows for v on manager, as ShowTooltip builds it.
    static std::string BuildText(IViewControlled& v, const MessageManager& manager,
                                 std::vector<ParamMessage>& scratch);

private:
    std::vector<ParamMessage> mMessages;
    std::vector<ParamMessage> mPopupMessages;
};

} // namespace Velkaro::JuceVelkaroLib
