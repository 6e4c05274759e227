#pragma once

#include <memory>
#include <optional>
#include <string>

#include "jucevelkarolib/src/widgets/controls/ButtonControlled.h"

namespace Velkaro::JuceVelkaroLib
{

class MessagePopup;

// "confirmationbutton": a parameter-bound button that asks first. A press
// opens the editor's "MessagePopup" with "info-text" and "Ok" / "Cancel";
// only "Ok" performs the press (the latest one when pressed twice).
// GUI message thread only.
class ConfirmationButton : public ButtonControlled
{
public:
    ConfirmationButton(const std::string& name, bool toggle,
                       DeclarativeUI::IParameterControllerGenerator* generator,
                       const std::vector<std::uint32_t>& paramIds);
    ~ConfirmationButton() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    // Throws std::runtime_error when the GUI has no "MessagePopup".
    void InitAfterAllGUILoaded(juce::Component* rootView) override;
    void mouseDown(const juce::MouseEvent& event) override;

    bool HasPendingPress() const noexcept { return mPendingPress != nullptr; }
    const std::string& GetInfoText() const noexcept { return mInfoText; }

private:
    void PerformPendingPress();

    MessagePopup* mPopup = nullptr;
    std::string mInfoText;
    std::unique_ptr<juce::MouseEvent> mPendingPress;
};

} // namespace Velkaro::JuceVelkaroLib
