/*
 * Turns presses and pointer movement into writes to three parameters. Create reads the element and
 * builds the button, and InitAfterAllGUILoaded then finds the watched component and the message
 * popup by name. A press builds a menu from the present parameter values, and its answer comes
 * back later through OnMenuResult, which flips a switch or asks for confirmation. Separately, the
 * watched component's listener callbacks drive the hover parameter. The switches are not cached in
 * the object.
 */
#include "jucevelkarolib/src/widgets/overlays/HighlightMenu.h"

#include <stdexcept>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/host/PopupMenuLaunch.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::GuardGuiCallback;

namespace
{

// The order must match Param, since the enum values are used as indexes. A fourth parameter would
// need a name here, an enum entry, a new count in the constructor and a longer loop in Create.
const std::vector<std::string>& HighlightMenuNames()
{
    static const std::vector<std::string> names = {"highlight-on", "highlight-edit", "highlight-hover"};
    return names;
}

} // namespace

HighlightMenu::HighlightMenu(const std::string& name, bool toggle,
                             DeclarativeUI::IParameterControllerGenerator* generator,
                             const std::vector<std::uint32_t>& paramIds,
                             const std::vector<std::string>& boundNames, std::string watchedName)
    : Button(name, toggle),
      IViewControlledWithParamList(generator, this, 3, HighlightMenuNames(), paramIds, boundNames),
      ISmartComponentListener(name + "_Listener"), mWatchedName(std::move(watchedName))
{
}

HighlightMenu::~HighlightMenu()
{
    // The watched component keeps a pointer to this listener, so it has to be taken off before the
    // object goes. If the watched one died first, OnListenedDeleted has already set mWatched to
    // null.
    if (mWatched != nullptr && mWatched != this)
        mWatched->RemoveListener(this);
    // Runs in the destructor body, while mRemoveAll and the other members still exist.
    ReleaseSlotConnections();
}

std::unique_ptr<DeclarativeUI::SmartComponent>
HighlightMenu::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for highlightmenu " + name, {kSource});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    const ButtonToggleAttributes toggle = GetToggleAttribute(node, shared);
    const std::string watched =
        UIBuilderUtils::GetRequiredAttributeString("button", node, nullptr, shared.mTextConstants, name);
    std::vector<std::string> names = parameters.paramNames;
    // Makes the names as long as the ids so both can be walked by one index: 3 ids with 1 name
    // give two empty names.
    names.resize(parameters.paramIds.size());
    auto menu = std::make_unique<HighlightMenu>(name, toggle.mIsToggle, shared.mGenerator,
                                                parameters.paramIds, names, watched);
    for (std::size_t i = 0; i < 3; ++i)
        menu->CheckRequiredParam(name, i);
    // Passes the address of a member. It stays valid on return, because moving the unique_ptr does
    // not move the object it owns.
    menu->RegisterSignal("RemoveAll", DeclarativeUI::e_void_void, &menu->mRemoveAll);
    menu->SetToggleAttributes(toggle);
    return menu;
}

void HighlightMenu::InitAfterAllGUILoaded(juce::Component* rootView)
{
    Button::InitAfterAllGUILoaded(rootView);
    auto* root = dynamic_cast<DeclarativeUI::SmartComponent*>(rootView);
    mWatched = root != nullptr ? root->FindChild(mWatchedName, true, 0) : nullptr;
    // A button may name itself; it then listens to its own clicks and hovers.
    if (mWatched == nullptr && getName().toStdString() == mWatchedName)
        mWatched = this;
    // An unknown name is no error: mWatched stays null and the hover parameter is simply not
    // driven from here.
    if (mWatched != nullptr)
        mWatched->AddListener(this);
    // A component with the right name but another type gives null too, and so counts as missing.
    mPopup = root != nullptr ? dynamic_cast<MessagePopup*>(root->FindChild(MessagePopup::kName, true, 0))
                             : nullptr;
    if (mPopup == nullptr)
        throw std::runtime_error(std::string("Mandatory component ") + MessagePopup::kName + " not found");
}

void HighlightMenu::OnParameterChanged(std::uint32_t paramId)
{
    OnParamValueChanged(paramId);
}

// Nothing to refresh: BuildMenu reads the values each time the menu opens.
void HighlightMenu::OnParamValueChanged(std::uint32_t) {}

void HighlightMenu::mouseDown(const juce::MouseEvent& event)
{
    // The button's own press (toggle, click to its listeners) needs it
    // enabled; the tips menu opens either way.
    Button::mouseDown(event);
    GuardGuiCallback("mouseDown", this, [this] { ShowMenu(); });
}

juce::PopupMenu HighlightMenu::BuildMenu()
{
    const float on = GetParamValue(GetParamIdAt(kOn));
    const float edit = GetParamValue(GetParamIdAt(kEdit));
    juce::PopupMenu menu;
    menu.addSectionHeader("Sound Design Tips");
    // Ticked only above 0.5, so exactly 0.5 shows as off. The item ids start at 1 because JUCE
    // reports 0 for a dismissed menu.
    menu.addItem(kShowTips, "Show Tips", true, on > 0.5f);
    menu.addItem(kEditTips, "(Advanced) Edit Tips", true, edit > 0.5f);
    menu.addSeparator();
    menu.addItem(kRemoveAll, "Remove All", true, false);
    return menu;
}

void HighlightMenu::ShowMenu()
{
    juce::PopupMenu menu = BuildMenu();
    // The answer can arrive after the button has been deleted; the SafePointer is then null and
    // the callback does nothing.
    juce::Component::SafePointer<HighlightMenu> self(this);
    mMenuOpen = true;
    LaunchPopupMenu(menu, juce::PopupMenu::Options().withTargetComponent(this),
                    [self](int item)
                    {
                        if (HighlightMenu* owner = self.getComponent())
                        {
                            // Cleared before the result is handled, so a dismissed menu resets it
                            // as well.
                            owner->mMenuOpen = false;
                            owner->OnMenuResult(item);
                        }
                    });
}

void HighlightMenu::OnMenuResult(int item)
{
    GuardGuiCallback("OnMenuResult", this,
                     [this, item]
                     {
                         // Read again instead of trusting the ticks shown. If "highlight-on" was 0
                         // when the menu opened and has become 1 since, choosing Show Tips writes
                         // 0.
                         const float on = GetParamValue(GetParamIdAt(kOn));
                         const float edit = GetParamValue(GetParamIdAt(kEdit));
                         switch (item)
                         {
                         case kShowTips:
                             SetParamValue(GetParamIdAt(kOn), false, on > 0.5f ? 0.0f : 1.0f);
                             break;
                         case kEditTips:
                             if (edit > 0.5f)
                                 SetParamValue(GetParamIdAt(kEdit), false, 0.0f);
                             else
                             {
                                 // Editing needs the tips visible, so switching it on switches
                                 // them on too. Switching it off leaves "highlight-on" as it is,
                                 // and hiding the tips does not end the edit mode.
                                 SetParamValue(GetParamIdAt(kEdit), false, 1.0f);
                                 SetParamValue(GetParamIdAt(kOn), false, 1.0f);
                             }
                             break;
                         case kRemoveAll:
                         {
                             // Null until InitAfterAllGUILoaded has found the popup. The return
                             // leaves only this lambda.
                             if (mPopup == nullptr)
                                 return;
                             // The popup is looked up by name from the root rather than owned, so
                             // its title, message and both buttons are set again for each use,
                             // after the reset.
                             mPopup->Reset();
                             mPopup->SetTitle("Remove Tips");
                             mPopup->SetMessage(
                                 "Are you sure you want to remove all Sound Design Tips from this preset ?");
                             juce::Component::SafePointer<HighlightMenu> self(this);
                             // "RemoveAll" goes out only from this handler, not when the menu item
                             // is chosen. The popup may outlive this button, hence the SafePointer
                             // instead of this.
                             mPopup->SetButton(
                                 0, "Ok",
                                 [self]
                                 {
                                     if (HighlightMenu* owner = self.getComponent())
                                         owner->mRemoveAll();
                                     return true;
                                 },
                                 true, true);
                             mPopup->SetButton(
                                 1, "Cancel", [] { return true; }, true, true);
                             mPopup->Show("highlight menu");
                             break;
                         }
                         default:
                             break;
                         }
                     });
}

void HighlightMenu::SetHover(float value)
{
    SetParamValue(GetParamIdAt(kHover), false, value);
}

void HighlightMenu::OnListenedClicked(DeclarativeUI::SmartComponent* component)
{
    // The null test matters because two null pointers would compare equal. A click sets hover to
    // the "highlight-on" value: with tips off it drops to 0 even while the pointer is still
    // inside, until the next enter.
    if (component == mWatched && mWatched != nullptr)
        SetHover(GetParamValue(GetParamIdAt(kOn)));
}

void HighlightMenu::OnListenedMouseEnter(DeclarativeUI::SmartComponent* component)
{
    if (component != mWatched || mWatched == nullptr)
        return;
    SetHover(1.0f);
    // The signal pointer can be null, so it is tested before the call. The parameter is written
    // first, then 1 is sent; the exit handler mirrors this with 0.
    if (auto* signal = GetDiscreteValueChangedSignal())
        (*signal)(1);
}

void HighlightMenu::OnListenedMouseExit(DeclarativeUI::SmartComponent* component)
{
    if (component != mWatched || mWatched == nullptr)
        return;
    SetHover(0.0f);
    if (auto* signal = GetDiscreteValueChangedSignal())
        (*signal)(0);
}

void HighlightMenu::OnListenedDeleted(DeclarativeUI::SmartComponent* component)
{
    // Keeps the destructor from calling RemoveListener on a dead component, and makes later
    // callbacks fail their null test.
    if (component == mWatched)
        mWatched = nullptr;
}

void HighlightMenu::ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    GuardGuiCallback("ComponentClicked", this, [&] { OnListenedClicked(component); });
}

void HighlightMenu::MouseEntered(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    GuardGuiCallback("MouseEntered", this, [&] { OnListenedMouseEnter(component); });
}

void HighlightMenu::MouseExited(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    GuardGuiCallback("MouseExited", this, [&] { OnListenedMouseExit(component); });
}

void HighlightMenu::ComponentBeingDeleted(DeclarativeUI::SmartComponent* component)
{
    OnListenedDeleted(component);
}

} // namespace Velkaro::JuceVelkaroLib
