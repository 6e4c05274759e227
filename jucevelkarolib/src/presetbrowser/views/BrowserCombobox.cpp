/*
 * Fills a text box from a pop-up menu, or lets the user type a name into it, and tells listeners
 * when the text is settled. UpdateAfterChildrenLoading must first find the box and the button
 * among the children; until then there is no text to set and no click that opens the menu. A click
 * on the button runs ShowMenu, which calls BuildMenu and later hands the chosen id to
 * HandleMenuResult. That id has a meaning only against the lists BuildMenu last filled. Picked and
 * typed names both end in TextEditEnded, which passes the event on to this component's own
 * listeners.
 */
#include "jucevelkarolib/src/presetbrowser/views/BrowserCombobox.h"

#include <set>
#include <stdexcept>

#include "basictools/xml/UIBuilderUtils.h"
#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SignalSlotEntry.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/host/PopupMenuLaunch.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/presetbrowser/PresetTaxonomy.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserViewNames.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/controls/TextBox.h"
#include "wrapperlib/interfaces/NameCharacters.h"

namespace Velkaro::JuceVelkaroLib
{

namespace Names = PresetBrowserViewNames;
namespace UI = DeclarativeUI;

namespace
{

constexpr const char* kComboboxSource = "jucevelkarolib/src/presetbrowser/views/BrowserCombobox";
constexpr const char* kComboboxNameCharacters = WrapperLib::AllowedPresetNameChars.data();

std::vector<std::string> ComboboxTypeNames()
{
    std::vector<std::string> names;
    for (const auto& entry : PresetTaxonomy::GetInstrumentTypes())
        names.push_back(entry.first);
    return names;
}

// The box's "ellipsize" setting, read through its attributes.
bool ComboboxBoxEllipsizes(const TextBox& box)
{
    const UI::AttributesMap::Entry* entry = box.GetAttributesMap().Find("ellipsize");
    return entry != nullptr && entry->getter && entry->getter(box).ToBool();
}

// A chosen text confirmed as the Return key would: the box's listeners
// hear a validated end of edit and its validation signal fires.
void ComboboxReportValidated(TextBox& box)
{
    // The loop runs over a copy because a listener may add or remove listeners while it is called.
    // If the first of two listeners removes the second, the count test keeps the second from being
    // called.
    for (auto* listener : std::set<UI::ISmartComponentListener*>(box.GetListeners()))
        if (box.GetListeners().count(listener) != 0)
            listener->TextEditEnded(&box, true);
    UI::SignalSlotEntry entry;
    // The type is tested before the cast because any_cast to a wrong type throws. The signal
    // carries the text as the listeners left it.
    if (box.GetSignal("TextValidatedSuccessfully", entry) && entry.type == UI::e_void_string)
        (*boost::any_cast<UI::SignalOf<UI::e_void_string>*>(entry.value))(box.GetText());
}

} // namespace

BrowserCombobox::BrowserCombobox(const std::string& name, IPresetManager& presetManager,
                                 bool fixedButtonWidth)
    : UI::SmartComponent(name), UI::ISmartComponentListener(name + Names::kListenerSuffix),
      mController(nullptr), mPresetManager(&presetManager), mFixedButtonWidth(fixedButtonWidth)
{
    if (!presetManager.HasPresetBrowserController())
        throw std::runtime_error(Names::kNoController);
    mController = &presetManager.GetPresetBrowserController();
    RegisterSlot<void()>(Names::kSetEllipsis, UI::e_void_void,
                         [this] { UI::GuardGuiCallback(Names::kSetEllipsis, this, [&] { SetEllipsis(); }); });
    RegisterSlot<void()>(Names::kSetNoEllipsis, UI::e_void_void,
                         [this]
                         { UI::GuardGuiCallback(Names::kSetNoEllipsis, this, [&] { SetNoEllipsis(); }); });
    RegisterSignal(Names::kTextIsEditable, UI::e_void_int, &mTextIsEditable);
}

BrowserCombobox::~BrowserCombobox()
{
    // Both children hold this object as a listener and must drop it before it goes. The raw
    // pointers therefore still have to be valid here.
    if (mTextBox != nullptr)
        mTextBox->RemoveListener(this);
    if (mButton != nullptr)
        mButton->RemoveListener(this);
}

std::unique_ptr<UI::SmartComponent> BrowserCombobox::Create(const Node* node, const std::string& name,
                                                            IPresetManager& presetManager,
                                                            UI::SShared& shared)
{
    const UIBuilderUtils::ElementReader element(node, shared);
    const bool fixedButtonWidth = element.Bool("fixed-button-w", false);
    auto combobox = std::make_unique<BrowserCombobox>(name, presetManager, fixedButtonWidth);
    const auto* itemType = element.Find("item-type");
    UIBuilderUtils::CheckRequiredAttribute(itemType, kComboboxSource, 299, "item-type", "");
    const std::string value = element.String("item-type");
    // Any other value leaves the type at kNoItems, and BuildMenu then adds no entries.
    if (value == Names::kComboItemTypes)
        combobox->mItemType = kTypes;
    else if (value == Names::kComboItemPacks)
        combobox->mItemType = kPacks;
    return combobox;
}

void BrowserCombobox::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    for (int i = 0; i < getNumChildComponents(); ++i)
    {
        juce::Component* child = getChildComponent(i);
        const std::string childName = child->getName().toStdString();
        // A child's role comes from part of its name, and only direct children are looked at.
        // "text" is tested first, so a child called "text_button" must be a TextBox or loading
        // throws. If several match, the last one wins.
        if (childName.find("text") != std::string::npos)
        {
            auto* box = dynamic_cast<TextBox*>(child);
            if (box == nullptr)
                throw std::runtime_error("TextBox is nullptr");
            if (mTextBox != nullptr && mTextBox != box)
                mTextBox->RemoveListener(this);
            mTextBox = box;
            box->SetInputRestrictions(0, kComboboxNameCharacters);
            // A click on the box must not pull the focus away from where the
            // user is typing; the box takes it when an entry asks for a name.
            box->setMouseClickGrabsKeyboardFocus(false);
            box->setEnabled(true);
            box->AddListener(this);
        }
        else if (childName.find("button") != std::string::npos)
        {
            auto* button = dynamic_cast<Button*>(child);
            if (button == nullptr)
                throw std::runtime_error("button is nullptr");
            if (mButton != nullptr && mButton != button)
                mButton->RemoveListener(this);
            mButton = button;
            button->AddListener(this);
        }
    }
}

void BrowserCombobox::SetText(std::string_view text)
{
    if (mTextBox == nullptr)
        return;
    mTextBox->SetText(text);
    mTextBox->repaint();
}

// The signal goes out on each call, even if the box was already in that state, so whatever is
// connected to it must accept repeats.
void BrowserCombobox::SetBoxEditable(bool editable)
{
    if (mTextBox == nullptr)
        return;
    mTextBox->SetEditable(editable);
    mTextIsEditable(editable ? 1 : 0);
}

// The caller must have checked mTextBox, which is used here without a test. Unless its width is
// fixed, the button becomes as wide as this component is high, the same amount the callers add to
// or take from the text box.
void BrowserCombobox::ResizeForButton(int textBoxWidth)
{
    mTextBox->setSize(textBoxWidth, mTextBox->getHeight());
    if (!mFixedButtonWidth && mButton != nullptr)
        mButton->setSize(getHeight(), mButton->getHeight());
}

// mButtonShown lets each switch resize only once. With a height of 20 and an ellipsizing box 100
// wide, disabling widens the box to 120 and a second disable leaves it there; enabling brings it
// back to 100. The flag starts out true, so enabling a box that was never disabled changes no
// width.
void BrowserCombobox::enablementChanged()
{
    UI::GuardGuiCallback("enablementChanged", this,
                         [&]
                         {
                             const bool enabled = !IsDisabledInTree();
                             if (!enabled)
                             {
                                 if (mTextBox != nullptr)
                                 {
                                     mTextBox->setEnabled(false);
                                     if (mTextBox->IsEditing())
                                         mTextBox->SetEditMode(false);
                                 }
                                 if (mButton != nullptr)
                                 {
                                     mButton->setEnabled(false);
                                     mButton->setVisible(false);
                                 }
                                 // The button is hidden: the text box takes its place. Only a box
                                 // that makes room for the button has room to give back, and only
                                 // once: the toolkit tells a disabled box again when an ancestor
                                 // is switched.
                                 if (mTextBox != nullptr && mButtonShown)
                                 {
                                     mButtonShown = false;
                                     if (ComboboxBoxEllipsizes(*mTextBox))
                                     {
                                         ResizeForButton(mTextBox->getWidth() + getHeight());
                                         mEllipsisActive = mTextBox->IsEllipsized();
                                     }
                                 }
                             }
                             else
                             {
                                 if (mTextBox != nullptr)
                                 {
                                     // The text of a types box comes from the menu, so it is
                                     // locked here until HandleMenuResult opens it for a new
                                     // subtype. Other boxes accept typing as soon as they are
                                     // enabled.
                                     SetBoxEditable(mItemType != kTypes);
                                     mTextBox->setEnabled(true);
                                 }
                                 if (mButton != nullptr)
                                 {
                                     mButton->setEnabled(true);
                                     mButton->setVisible(true);
                                 }
                                 if (mTextBox != nullptr && !mButtonShown)
                                 {
                                     mButtonShown = true;
                                     if (ComboboxBoxEllipsizes(*mTextBox))
                                     {
                                         ResizeForButton(mTextBox->getWidth() - getHeight());
                                         mEllipsisActive = mTextBox->IsEllipsized();
                                     }
                                 }
                             }
                         });
    SmartComponent::enablementChanged();
}

void BrowserCombobox::SetEllipsis()
{
    if (mEllipsisActive || mTextBox == nullptr || !ComboboxBoxEllipsizes(*mTextBox))
        return;
    // Set before the resize, so a repeated call arriving during it stops at the test above. With a
    // height of 24, a box of 200 shrinks to 176, and SetNoEllipsis restores 200 if the height is
    // unchanged.
    mEllipsisActive = true;
    ResizeForButton(mTextBox->getWidth() - getHeight());
}

void BrowserCombobox::SetNoEllipsis()
{
    if (!mEllipsisActive || mTextBox == nullptr || !ComboboxBoxEllipsizes(*mTextBox))
        return;
    mEllipsisActive = false;
    ResizeForButton(mTextBox->getWidth() + getHeight());
}

void BrowserCombobox::ComponentClicked(UI::SmartComponent* component, const juce::MouseEvent& event)
{
    UI::GuardGuiCallback("ComponentClicked", this,
                         [&]
                         {
                             SmartComponent::mouseUp(event.getEventRelativeTo(this));
                             // Without the null test, a null component would match a button that
                             // was never found and open the menu.
                             if (component != nullptr && component == mButton)
                                 ShowMenu();
                         });
}

void BrowserCombobox::MouseDoubleClicked(UI::SmartComponent*, const juce::MouseEvent& event)
{
    UI::GuardGuiCallback("MouseDoubleClicked", this,
                         [&] { SmartComponent::mouseDoubleClick(event.getEventRelativeTo(this)); });
}

// The ids must match what HandleMenuResult expects, and 0 stays free for a dismissed menu. A flat
// menu uses the position plus one. A types menu numbers the subtypes of all types first, then the
// new-subtype entries: for types with 2 and 3 subtypes, the subtypes get 1 to 5 and the new
// entries 6 and 7.
void BrowserCombobox::BuildMenu(juce::PopupMenu& menu)
{
    mItems.clear();
    if (mItemType == kPacks)
        mItems = mController->GetPackNames(mPresetManager->IsSoundDesignMode() ? 2 : 1);
    else if (mItemType == kTypes)
        mItems = ComboboxTypeNames();

    if (mItemType != kTypes)
    {
        const std::string current = mTextBox != nullptr ? mTextBox->GetText() : std::string();
        for (std::size_t i = 0; i < mItems.size(); ++i)
            menu.addItem(static_cast<int>(i) + 1, juce::String::fromUTF8(mItems[i].c_str()), true,
                         mItems[i] == current);
        return;
    }

    mMenuSubtypes.clear();
    mSubtypeTotals.clear();
    std::vector<juce::PopupMenu> subMenus;
    int id = 1;
    for (const std::string& type : mItems)
    {
        std::vector<std::string> subtypes;
        mController->GetSubtypeNames(type, subtypes);
        juce::PopupMenu subMenu;
        for (const std::string& subtype : subtypes)
        {
            subMenu.addItem(id++, juce::String::fromUTF8(subtype.c_str()));
            mMenuSubtypes.push_back(subtype);
        }
        // A running total, not the type's own count: 2 and 3 subtypes give 2 and 5. A type without
        // subtypes repeats the total before it, and HandleMenuResult steps over it.
        mSubtypeTotals.push_back(static_cast<int>(mMenuSubtypes.size()));
        subMenus.push_back(std::move(subMenu));
    }
    const int total = static_cast<int>(mMenuSubtypes.size());
    // This needs a second pass because the ids of the new entries start after the last subtype,
    // which is known only once all types have been read. Each entry must be added before its
    // sub-menu is copied into the main menu.
    for (std::size_t i = 0; i < mItems.size(); ++i)
    {
        subMenus[i].addItem(total + 1 + static_cast<int>(i), Names::kComboNewEntry);
        menu.addSubMenu(juce::String::fromUTF8(mItems[i].c_str()), subMenus[i]);
    }
    menu.setLookAndFeel(&getLookAndFeel());
}

void BrowserCombobox::ShowMenu()
{
    juce::PopupMenu menu;
    BuildMenu(menu);
    // The answer comes after this method has returned. The safe pointer turns null if the
    // component is deleted meanwhile, where a captured this would dangle.
    juce::Component::SafePointer<BrowserCombobox> self(this);
    LaunchPopupMenu(menu,
                    juce::PopupMenu::Options()
                        .withTargetComponent(this)
                        .withMinimumWidth(getWidth())
                        .withMaximumNumColumns(1),
                    [self](int result)
                    {
                        // A combo box gone while its menu was open hears nothing.
                        if (self == nullptr)
                            return;
                        BrowserCombobox* box = self.getComponent();
                        UI::GuardGuiCallback("HandleMenuResult", box, [&] { box->HandleMenuResult(result); });
                    });
}

// Sends a picked text down the same path as a typed one: this component listens to its own box, so
// the report comes back through TextEditEnded. The selection members must be set before the call,
// because the listeners may read them during it.
void BrowserCombobox::ChooseText(const std::string& text)
{
    if (mTextBox == nullptr)
        return;
    mTextBox->SetText(text);
    ComboboxReportValidated(*mTextBox);
}

void BrowserCombobox::HandleMenuResult(int result)
{
    if (result <= 0)
        return;
    if (mItemType != kTypes)
    {
        if (static_cast<std::size_t>(result) > mItems.size())
            return;
        mSelectedIndex = result - 1;
        ChooseText(mItems[static_cast<std::size_t>(result - 1)]);
        return;
    }

    const int total = static_cast<int>(mMenuSubtypes.size());
    if (result <= total)
    {
        // Finds the first type whose running total reaches the id. With totals 2 and 5, id 3
        // passes over 2 and stops at 5: the second type, with the subtype at index 2 of the flat
        // list.
        std::size_t typeIndex = 0;
        while (typeIndex < mSubtypeTotals.size() && mSubtypeTotals[typeIndex] < result)
            ++typeIndex;
        // The id counts positions in the list the menu was built from, so that list is copied
        // before mItems is filled anew.
        const std::vector<std::string> types = mItems;
        if (typeIndex >= types.size())
            return;
        mItems = ComboboxTypeNames();
        mSelectedType = types[typeIndex];
        mSubtypes.clear();
        mController->GetSubtypeNames(mSelectedType, mSubtypes);
        ChooseText(mMenuSubtypes[static_cast<std::size_t>(result - 1)]);
        return;
    }

    // Ids past the subtypes are the new entries, one for each type. With 5 subtypes in all, id 7
    // gives index 1, the second type.
    const std::size_t typeIndex = static_cast<std::size_t>(result - total - 1);
    if (typeIndex >= mItems.size())
        return;
    // Kept so that TextEditEnded can go back to it if the name is left empty.
    mPreviousType = mSelectedType;
    mSelectedType = mItems[typeIndex];
    if (mTextBox == nullptr)
        return;
    mTextBox->SetText("");
    SetBoxEditable(true);
    mTextBox->setEnabled(true);
    // A component that is not showing cannot take the keyboard focus. Where it can, the focus has
    // to be given here, since clicks on the box do not grab it.
    if (mTextBox->isShowing())
        mTextBox->FocusEditor();
}

void BrowserCombobox::TextEditEnded(UI::SmartComponent*, bool validated)
{
    UI::GuardGuiCallback("TextEditEnded", this,
                         [&]
                         {
                             // Put back before the listeners run, so that they read the restored
                             // type. If no type was selected before, mPreviousType is empty and
                             // the newly picked type stays.
                             if (mItemType == kTypes && mTextBox != nullptr && mTextBox->GetText().empty() &&
                                 !mPreviousType.empty())
                                 mSelectedType = mPreviousType;
                             for (auto* listener : std::set<UI::ISmartComponentListener*>(GetListeners()))
                                 if (GetListeners().count(listener) != 0)
                                     listener->TextEditEnded(this, validated);
                             // Locked only after the listeners have run. Typing another subtype
                             // takes another new-subtype entry from the menu.
                             if (mItemType == kTypes)
                                 SetBoxEditable(false);
                         });
}

} // namespace Velkaro::JuceVelkaroLib
