/*
 * Joins a toggle button to the resizing code by making the button a listener of itself. Create
 * builds it and registers it in the shared list of resizers. InitAfterAllGUILoaded starts the
 * listening and applies the initial state, after which ComponentActivated turns each activation
 * into a size change.
 */
#include "jucevelkarolib/src/widgets/controls/WindowResizerButton.h"

#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;

// WindowResizer is the last base, so the button part it refers to is already built here and
// outlives it on destruction.
WindowResizerButton::WindowResizerButton(const std::string& name, bool toggle, Sizes sizes)
    : Button(name, toggle), ISmartComponentListener(name), WindowResizer(*this, sizes)
{
}

WindowResizerButton::~WindowResizerButton()
{
    RemoveListener(this);
}

std::unique_ptr<SmartComponent> WindowResizerButton::Create(const Node* node, const std::string& name,
                                                            DeclarativeUI::SShared& shared)
{
    const ButtonToggleAttributes toggle = GetToggleAttribute(node, shared);
    const Sizes sizes = ReadResizerAttributes(node, shared);
    auto button = std::make_unique<WindowResizerButton>(name, toggle.mIsToggle, sizes);
    button->SetToggleAttributes(toggle);
    if (const auto* isIcon = node->first_attribute("is-icon"))
        if (xml_tools::GetBoolWithConstants(isIcon, xml_tools::NameOf(*node), shared.mNumericConstants))
            button->SetIconAttributes(GetIconAttribute(node, shared));
    // Ownership stays with the returned unique_ptr.
    shared.mWindowResizers.emplace_back(button.get());
    return button;
}

void WindowResizerButton::InitAfterAllGUILoaded(juce::Component* rootView)
{
    Button::InitAfterAllGUILoaded(rootView);
    // The same state again only tells the state signals.
    Button::SetToggleState(GetToggleState());
    // Listening starts only after the state was repeated, so that call cannot reach
    // ComponentActivated and add the extra size before ApplyExtraSize does.
    AddListener(this);
    ApplyExtraSize();
}

void WindowResizerButton::ComponentClicked(SmartComponent*, const juce::MouseEvent&) {}

void WindowResizerButton::ComponentActivated(SmartComponent* component)
{
    if (component == this)
        ChangeSize(GetToggleState() ? 1 : -1);
}

} // namespace Velkaro::JuceVelkaroLib
