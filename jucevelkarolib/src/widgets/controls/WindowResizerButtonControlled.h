#pragma once

#include <memory>
#include <string>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/widgets/controls/ButtonControlled.h"
#include "jucevelkarolib/src/widgets/controls/WindowResizer.h"

namespace Velkaro::JuceVelkaroLib
{

// The window resizer button bound to a parameter, so the window follows
// the parameter's on/off value (automation, preset recall) as it follows a
// click.
class WindowResizerButtonControlled : public ButtonControlled,
                                      public DeclarativeUI::ISmartComponentListener,
                                      public WindowResizer
{
public:
    WindowResizerButtonControlled(const std::string& name, bool toggle,
                                  DeclarativeUI::IParameterControllerGenerator* generator,
                                  const std::vector<std::uint32_t>& paramIds, Sizes sizes);
    ~WindowResizerButtonControlled() override;

    // The factory of the element "windowresizerbuttoncontrolled": a
    // controlled button's attributes plus "width-resize" and "height-resize".
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void InitAfterAllGUILoaded(juce::Component* rootView) override;
    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void ComponentActivated(DeclarativeUI::SmartComponent* component) override;

protected:
    bool IsOn() const override { return GetToggleState(); }
};

} // namespace Velkaro::JuceVelkaroLib
