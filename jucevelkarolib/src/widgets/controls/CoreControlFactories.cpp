/*
 * Registers, for each core control element name, the function that builds its component, so that a
 * builder holding only the registry can create these controls from their names. An entry takes the
 * node, the component name and the shared build state, and hands back an owned component. Several
 * names may lead to one function. Nothing is built here; the functions run later, when the
 * registry is asked for them.
 */
#include "jucevelkarolib/src/widgets/controls/CoreControlFactories.h"

#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/controls/ButtonControlled.h"
#include "jucevelkarolib/src/widgets/controls/Combobox.h"
#include "jucevelkarolib/src/widgets/controls/ComboboxCustom.h"
#include "jucevelkarolib/src/widgets/controls/FileNavigator.h"
#include "jucevelkarolib/src/widgets/controls/TextBox.h"
#include "jucevelkarolib/src/widgets/controls/VTopLevelComponent.h"
#include "jucevelkarolib/src/widgets/controls/VWindow.h"
#include "jucevelkarolib/src/widgets/controls/WindowResizerButton.h"
#include "jucevelkarolib/src/widgets/controls/WindowResizerButtonControlled.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterCoreControlComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    // The two names share one function, which gets no flag for the name that matched; any
    // difference between them has to come from the node.
    registry.Add("button", &Button::Create);
    registry.Add("icon-button", &Button::Create);
    registry.Add("buttoncontrolled", &ButtonControlled::Create);
    registry.Add("icon-buttoncontrolled", &ButtonControlled::Create);
    registry.Add("circularbutton", &CircularButton::Create);
    // The combo box reads its own "submenu" children, which the walk skips;
    // any other child is built into it.
    registry.Add("combobox", &Combobox::Create);
    registry.Add("combobox-custom", &ComboboxCustom::Create);
    registry.Add("textbox", &TextBox::Create);
    registry.Add("data_message_textbox", &TextBox::Create);
    registry.Add("toplevel",
                 [](const DeclarativeUI::SmartComponent::Node* node, const std::string& name,
                    DeclarativeUI::SShared& shared) -> std::unique_ptr<DeclarativeUI::SmartComponent>
                 {
                     // CenterOnOpening is fixed here, and the lambda's signature lets it stand
                     // beside the static Create functions.
                     auto popup =
                         std::make_unique<VTopLevelComponent>(name, VTopLevelComponent::CenterOnOpening);
                     // A null node is accepted: the popup then keeps the state its constructor
                     // gave it.
                     if (node != nullptr)
                         popup->SetSpecificAttributes(node, shared);
                     return popup;
                 });
    registry.Add("window", &VWindow::Create);
    registry.Add("file_navigator", &FileNavigator::Create);
    registry.Add("windowresizerbutton", &WindowResizerButton::Create);
    registry.Add("windowresizerbuttoncontrolled", &WindowResizerButtonControlled::Create);
}

} // namespace Velkaro::JuceVelkaroLib
