/*
 * Holds back a button press until the user accepts it in the editor's popup. Create builds the
 * button from its element, and InitAfterAllGUILoaded must then find the popup in the finished
 * component tree, since mouseDown ignores presses without it. A press stores a copy of the mouse
 * event, then fills and shows the popup. The Ok callback replays that copy through
 * ButtonControlled as a press followed by a release.
 */
#include "jucevelkarolib/src/widgets/buttons/ConfirmationButton.h"

#include <stdexcept>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

constexpr const char* kConfirmationSource = "jucevelkarolib/src/widgets/buttons/ConfirmationButton";

// Searches depth first, testing a child before its own children, and returns the first match or
// null. Both type and name must fit, so a MessagePopup with another name is passed over. The root
// itself is not tested.
MessagePopup* FindConfirmationPopup(juce::Component& root)
{
    for (juce::Component* child : root.getChildren())
    {
        if (auto* popup = dynamic_cast<MessagePopup*>(child);
            popup != nullptr && popup->getName() == MessagePopup::kName)
            return popup;
        if (MessagePopup* found = FindConfirmationPopup(*child))
            return found;
    }
    return nullptr;
}

} // namespace

ConfirmationButton::ConfirmationButton(const std::string& name, bool toggle,
                                       DeclarativeUI::IParameterControllerGenerator* generator,
                                       const std::vector<std::uint32_t>& paramIds)
    : ButtonControlled(name, toggle, generator, paramIds)
{
}

ConfirmationButton::~ConfirmationButton() = default;

std::unique_ptr<DeclarativeUI::SmartComponent>
ConfirmationButton::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for confirmationbutton " + name, {kConfirmationSource});
    const UIBuilderUtils::ElementReader element(node, shared);
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    ButtonToggleAttributes toggle = GetToggleAttribute(node, shared);
    std::vector<std::uint32_t> ids = parameters.ListedOrCurrentIds();
    auto button = std::make_unique<ConfirmationButton>(name, toggle.mIsToggle, shared.mGenerator, ids);
    // The confirmed press toggles on its own: the replayed release must not
    // toggle back.
    toggle.mClickOnPress = true;
    button->Init(node, name, shared, toggle, parameters);
    if (const auto* text = element.Find("info-text"))
        button->mInfoText = xml_tools::ValueOf(*text);
    return button;
}

// The popup may sit anywhere in the tree, so the lookup has to wait until the tree is complete. A
// null rootView ends in the same exception as a tree without the popup.
void ConfirmationButton::InitAfterAllGUILoaded(juce::Component* rootView)
{
    ButtonControlled::InitAfterAllGUILoaded(rootView);
    mPopup = rootView != nullptr ? FindConfirmationPopup(*rootView) : nullptr;
    if (mPopup == nullptr)
        throw std::runtime_error(std::string("Mandatory component ") + MessagePopup::kName + " not found");
}

void ConfirmationButton::mouseDown(const juce::MouseEvent& event)
{
    if (IsDisabledInTree() || mPopup == nullptr)
        return;
    DeclarativeUI::GuardGuiCallback("mouseDown", this,
                                    [this, &event]
                                    {
                                        // The event reference is valid only during this callback
                                        // while the answer comes later, hence the copy. A second
                                        // press overwrites the first.
                                        mPendingPress = std::make_unique<juce::MouseEvent>(event);
                                        mPopup->Reset();
                                        mPopup->SetTitle("Warning");
                                        if (DeclarativeUI::SmartComponent* message =
                                                mPopup->GetMessageWidget())
                                        {
                                            message->SetText(mInfoText);
                                            mPopup->SetMessage(mInfoText);
                                        }
                                        // The popup keeps this callback after mouseDown has
                                        // returned, and the button may be deleted meanwhile; the
                                        // SafePointer then yields null and no press is replayed.
                                        juce::Component::SafePointer<ConfirmationButton> self(this);
                                        mPopup->SetButton(
                                            0, "Ok",
                                            [self]
                                            {
                                                if (ConfirmationButton* button = self.getComponent())
                                                    button->PerformPendingPress();
                                                return true;
                                            },
                                            true, true);
                                        // Cancel leaves mPendingPress in place, so HasPendingPress
                                        // stays true until a later press is confirmed.
                                        mPopup->SetButton(
                                            1, "Cancel", [] { return true; }, true, true);
                                        mPopup->Show("confirmation");
                                    });
}

void ConfirmationButton::PerformPendingPress()
{
    if (mPendingPress == nullptr)
        return;
    // Taking the event out first empties the member before any handler runs, so one press can't be
    // replayed twice. The calls below name ButtonControlled explicitly because this class's own
    // mouseDown would open the popup again.
    const std::unique_ptr<juce::MouseEvent> press = std::move(mPendingPress);
    // The release reaches the component's own mouse-up handling as well.
    ButtonControlled::mouseDown(*press);
    ButtonControlled::mouseUp(*press);
}

} // namespace Velkaro::JuceVelkaroLib
