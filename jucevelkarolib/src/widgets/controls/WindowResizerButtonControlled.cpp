/*
 * Does the same self-listening resize for a button that is tied to parameters. Create gathers
 * sizes, parameter ids and toggle attributes, constructs the button with the shared generator, and
 * finishes it with Init before registering it as a resizer. InitAfterAllGUILoaded then applies the
 * starting state, and later changes arrive through ComponentActivated.
 */
#include "jucevelkarolib/src/widgets/controls/WindowResizerButtonControlled.h"

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;

WindowResizerButtonControlled::WindowResizerButtonControlled(
    const std::string& name, bool toggle, DeclarativeUI::IParameterControllerGenerator* generator,
    const std::vector<std::uint32_t>& paramIds, Sizes sizes)
    : ButtonControlled(name, toggle, generator, paramIds), ISmartComponentListener(name),
      WindowResizer(*this, sizes)
{
}

WindowResizerButtonControlled::~WindowResizerButtonControlled()
{
    RemoveListener(this);
}

std::unique_ptr<SmartComponent> WindowResizerButtonControlled::Create(const Node* node,
                                                                      const std::string& name,
                                                                      DeclarativeUI::SShared& shared)
{
    // Checked first because the parameter reader below takes the node by dereferencing it.
    if (node == nullptr)
        ThrowCException("No element for windowresizerbuttoncontrolled " + name,
                        {"jucevelkarolib/src/widgets/WindowResizerButtonControlled"});
    const Sizes sizes = ReadResizerAttributes(node, shared);
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    std::vector<std::uint32_t> ids = parameters.ListedOrCurrentIds();
    // Without any listed or current id the button still gets one entry, kNoParamId, so the id list
    // passed on is not empty.
    if (ids.empty())
        ids.push_back(kNoParamId);
    const ButtonToggleAttributes toggle = GetToggleAttribute(node, shared);
    auto button = std::make_unique<WindowResizerButtonControlled>(name, toggle.mIsToggle, shared.mGenerator,
                                                                  ids, sizes);
    button->Init(node, name, shared, toggle, parameters);
    shared.mWindowResizers.emplace_back(button.get());
    return button;
}

void WindowResizerButtonControlled::InitAfterAllGUILoaded(juce::Component* rootView)
{
    // The base class goes first, so the state read below is the one it leaves. Listening begins
    // after that state is shown again, which keeps a starting "on" state from being counted by
    // both ComponentActivated and ApplyExtraSize.
    ButtonControlled::InitAfterAllGUILoaded(rootView);
    // The same state again only tells the state signals.
    SetShownState(GetToggleState());
    AddListener(this);
    ApplyExtraSize();
}

// Left empty because resizing follows the activated state, not the click itself.
void WindowResizerButtonControlled::ComponentClicked(SmartComponent*, const juce::MouseEvent&) {}

void WindowResizerButtonControlled::ComponentActivated(SmartComponent* component)
{
    if (component == this)
        ChangeSize(GetToggleState() ? 1 : -1);
}

} // namespace Velkaro::JuceVelkaroLib
