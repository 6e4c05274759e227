#pragma once

#include <memory>
#include <string>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/controls/WindowResizer.h"

namespace Velkaro::JuceVelkaroLib
{

// A toggle button that enlarges the editor window by its extra size while
// it is on (to unfold a panel below the view, say) and gives it back when
// turned off. It listens to its own state from the moment the whole GUI is
// built, so the state it starts with resizes once, then every toggle does.
class WindowResizerButton : public Button, public DeclarativeUI::ISmartComponentListener, public WindowResizer
{
public:
    WindowResizerButton(const std::string& name, bool toggle, Sizes sizes);
    ~WindowResizerButton() override;

    // The factory of the element "windowresizerbutton": a button's
    // attributes plus "width-resize" and "height-resize".
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void InitAfterAllGUILoaded(juce::Component* rootView) override;
    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void ComponentActivated(DeclarativeUI::SmartComponent* component) override;

protected:
    bool IsOn() const override { return GetToggleState(); }
};

} // namespace Velkaro::JuceVelkaroLib
