#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/widgets/tooltips/MessageManager.h"

namespace Velkaro::JuceVelkaroLib
{

// A message manager that asks the other side of its two bound parameters for
// the hovered control's description: while a control is hovered it writes
// the control's parameter id into its first parameter every 20 ms, and shows
// the text that comes back in its second one ("waitingforengine" until it
// arrives). A description ending with "@" waits for the next text to
// complete it. GUI message thread only.
class MessageManagerControlled : public MessageManager, public DeclarativeUI::IViewControlled
{
public:
    static constexpr const char* kWaiting = "waitingforengine";

    MessageManagerControlled(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                             const std::vector<std::uint32_t>& paramIds);
    ~MessageManagerControlled() override;

    // Null resets the display; the same parameter again changes nothing.
    void SetHoveredParameter(DeclarativeUI::IViewControlled* control);

    void ShowPopupMessages(const std::vector<ParamMessage>& messages) override;
    void ShowNotificationText(const std::string& text) override;
    void timerCallback(int timerId) override;
    void OnParameterChanged(std::uint32_t paramId) override;

    const std::string& GetHoveredDescription() const noexcept { return mHoveredDescription; }
    const std::string& GetHoveredLabel() const noexcept { return mHoveredLabel; }
    std::int32_t GetHoveredParamId() const noexcept { return mHoveredParamId; }

private:
    // The bound parameter id of control's current (or first) binding.
    static std::int32_t HoveredIdOf(DeclarativeUI::IViewControlled& control);
    static std::string ValueTextOf(DeclarativeUI::IViewControlled& control);

    // Weak: the hovered control may go away while hovered.
    juce::Component::SafePointer<juce::Component> mHoveredOwner;
    DeclarativeUI::IViewControlled* mHovered = nullptr;
    std::string mHoveredLabel;
    std::string mHoveredDescription;
    std::string mHoveredValue;
    std::string mHoveredParamName;
    std::int32_t mHoveredParamId = -1;
    // The id written to the request parameter during the present hover;
    // none before the first tick and after the mouse left.
    std::optional<std::int32_t> mWrittenRequestId;
};

} // namespace Velkaro::JuceVelkaroLib
