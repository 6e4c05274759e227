/*
 * Shows the current preset's name for one target of a preset manager and opens a popup menu to
 * load, save or delete presets. BuildMenu numbers the entries, ShowMenu launches the menu, and
 * OnMenuResult maps the chosen id back to an action. Save As and deletion finish later, through
 * the save popup's buttons and the message popup. Presets are addressed by one index that runs
 * through the factory list and then the user list, with -1 for no selection. The manager must be
 * linked before InitAfterAllGUILoaded runs.
 */
#include "jucevelkarolib/src/widgets/presetpickers/LocalPresetComboboxBrowser.h"

#include <exception>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/appearance/VFont.h"
#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/host/PopupMenuLaunch.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/controls/TextBox.h"
#include "jucevelkarolib/src/widgets/presetpickers/LocalPresetComboboxBrowserControlled.h"

using Velkaro::ThrowCException;

namespace Velkaro::JuceVelkaroLib
{

namespace
{

using Attribute = rapidxml::xml_attribute<char>;

} // namespace

LocalPresetComboboxBrowser::LocalPresetComboboxBrowser(const std::string& name)
    : SmartComponent(name), ISmartComponentListener(name)
{
    using namespace DeclarativeUI;
    RegisterSlot<void()>("UnselectPreset", e_void_void,
                         [this]
                         {
                             // The index is cleared before the refresh; otherwise RefreshDisplay
                             // would find the empty name and fall back to the name of the preset
                             // still selected.
                             mSelectedIndex = -1;
                             if (mManager != nullptr)
                                 mManager->SetPresetName(static_cast<std::size_t>(mTargetIndex), "");
                             RefreshDisplay(false);
                         });
    RegisterSlot<void()>("CloseSavePopup", e_void_void,
                         [this]
                         {
                             if (mSavePopup != nullptr)
                                 mSavePopup->Hide("");
                         });
    RegisterSlot<void()>("ReloadCurrentPreset", e_void_void,
                         [this]
                         {
                             // With nothing selected there is no index to load, and -1 cast to
                             // size_t would be a huge one, so the slot does nothing.
                             if (mSelectedIndex != -1 && mManager != nullptr)
                                 mManager->LoadPreset(static_cast<std::size_t>(mSelectedIndex),
                                                      static_cast<std::size_t>(mTargetIndex));
                         });
}

LocalPresetComboboxBrowser::~LocalPresetComboboxBrowser()
{
    // The listener base unregisters from the save popup's buttons.
    mMenuRecord.reset();
}

std::unique_ptr<DeclarativeUI::SmartComponent>
LocalPresetComboboxBrowser::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    auto browser = std::make_unique<LocalPresetComboboxBrowser>(name);
    if (node != nullptr)
        browser->ReadAttributes(*node, shared);
    return browser;
}

void LocalPresetComboboxBrowser::ReadAttributes(const Node& node, DeclarativeUI::SShared& shared)
{
    const UIBuilderUtils::ElementReader element(&node, shared);
    const auto find = [&](const char* attribute) { return element.Find(attribute); };
    const auto boolean = [&](const Attribute* attribute)
    { return xml_tools::GetBoolWithConstants(attribute, getName().toStdString(), shared.mNumericConstants); };
    const auto text = [&](const char* attribute, const std::string& fallback)
    { return element.String(attribute, fallback); };

    if (const auto* a = find("browser-text-color"))
        mBrowserTextColour = VColour::GetColourFromAttribute(a, shared);
    if (const auto* a = find("browser-hover-color"))
        mBrowserHoverColour = VColour::GetColourFromAttribute(a, shared);
    if (const auto* a = find("browser-header"))
        mBrowserHeader = xml_tools::ValueOf(*a);
    if (const auto* a = find("display-drop-down"))
    {
        // The other drop-down attributes are read only when this one is present, even if its value
        // is false.
        mDisplayDropDown = boolean(a);
        mDropDownFont = CSingleton<VFont>::GetInstance()->GetFont(text("drop-down-font", "Velkaro.ttf"));
        mDropDownIcon = text("custom-dropdown-icon", kDropDownGlyph);
        // The text colour is the default and is replaced only if the element names a colour of its
        // own.
        mDropDownColour = GetTextColour();
        if (const auto* c = find("drop-down-color"))
            mDropDownColour = VColour::GetColourFromAttribute(c, shared);
        // A negative size means "as high as the component"; DropDownSize resolves it at the time
        // of use, so it follows later resizes.
        mDropDownSize = element.Float("drop-down-size", -1.0f);
    }
    mNoneText = text("none-text", "None");
    if (const auto* a = find("show-preset-name"))
        mShowPresetName = boolean(a);
    if (const auto* a = find("show-save"))
        mShowSave = boolean(a);
    mCustomItemText = text("custom-item", "");
    mTargetIndex = element.Int("target-id", 0);
}

bool LocalPresetComboboxBrowser::RegisterSignalImpl(const std::string& name)
{
    if (name == "CustomItemClicked")
    {
        // The registry keeps the first object it was given: it must stay.
        if (!mCustomItemClicked)
            mCustomItemClicked = std::make_unique<DeclarativeUI::SignalOf<DeclarativeUI::e_void_void>>();
        return RegisterSignal(name, DeclarativeUI::e_void_void, mCustomItemClicked.get());
    }
    return SmartComponent::RegisterSignalImpl(name);
}

float LocalPresetComboboxBrowser::DropDownSize() const
{
    // An explicit size is multiplied by the GUI scale, while the component's height is used as it
    // is.
    return mDropDownSize < 0.0f ? static_cast<float>(getHeight()) : mDropDownSize * GetScale();
}

void LocalPresetComboboxBrowser::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    mCurrentPresetName.clear();
    mSelectedIndex = -1;
    if (mDisplayDropDown)
    {
        const float s = DropDownSize();
        // Narrows the text by half the glyph size to make room for the arrow. With a width of 200,
        // a glyph size of 20 and text starting at 5, the text gets 200 - 10 - 5 = 185. The max
        // keeps a very small component from getting a negative width.
        SetTextWidth(std::max(0, getWidth() - static_cast<int>(s / 2.0f) - GetTextX()));
    }
}

// Finds the shared popups by fixed names once the whole tree exists. The manager, the save popup
// and the message popup are mandatory; the name editor and the two buttons may be missing, and the
// code that uses them checks for null.
void LocalPresetComboboxBrowser::InitAfterAllGUILoaded(juce::Component* rootView)
{
    SmartComponent::InitAfterAllGUILoaded(rootView);
    if (mManager == nullptr)
        ThrowCException("Local Preset Combo Browser : no manager linked.", {kSource});
    auto* root = dynamic_cast<DeclarativeUI::SmartComponent*>(rootView);
    DeclarativeUI::SmartComponent* popup =
        root != nullptr ? root->FindChild("LocalPresetSavePopup", true, -1) : nullptr;
    if (popup == nullptr)
        ThrowCException("Mandatory component local preset save popup not found", {kSource});
    mSavePopup = popup;
    mNameEditor = dynamic_cast<TextBox*>(popup->FindChild("Save LocalPreset Name Editor", true, -1));
    mOkButton = dynamic_cast<Button*>(popup->FindChild("LocalPreset Save Buttons Ok", true, -1));
    mCancelButton = dynamic_cast<Button*>(popup->FindChild("LocalPreset Save Buttons Cancel", true, -1));
    // ComponentClicked receives the clicks of both buttons. The popup is found by name from the
    // root, so every browser under that root listens to the same buttons.
    if (mOkButton != nullptr)
        mOkButton->AddListener(this);
    if (mCancelButton != nullptr)
        mCancelButton->AddListener(this);
    // root needs no check here: a popup was found, so root is not null.
    mMessagePopup = dynamic_cast<MessagePopup*>(root->FindChild(MessagePopup::kName, true, -1));
    if (mMessagePopup == nullptr)
        ThrowCException(std::string("Mandatory component ") + MessagePopup::kName + " not found", {kSource});
    RefreshDisplay(false);
}

// Takes the name the manager holds for the target. If that is empty and the target has not
// changed, the name of the selected preset is used instead. After a target change the old
// selection says nothing about the new target, so the name stays empty.
void LocalPresetComboboxBrowser::RefreshDisplay(bool targetChanged)
{
    if (mManager == nullptr)
        return;
    std::string name = mTargetIndex >= 0
                           ? mManager->GetPresetNameParam(static_cast<std::size_t>(mTargetIndex))
                           : std::string();
    if (!targetChanged && name.empty() && mSelectedIndex != -1)
        name = mManager->GetPresetNameFromIdx(static_cast<std::size_t>(mSelectedIndex));
    mCurrentPresetName = name;
    ShowPresetName(name);
}

// Changes only what is displayed; mCurrentPresetName keeps the full name, which saving and
// comparing rely on.
void LocalPresetComboboxBrowser::ShowPresetName(const std::string& name)
{
    if (!mShowPresetName)
        return;
    juce::String shown = juce::String::fromUTF8(name.c_str());
    const juce::Font font = GetScaledFont();
    const float limit = 0.9f * static_cast<float>(getWidth());
    // Each pass drops four characters and adds three dots, so the text gets one character shorter:
    // "Warm Pad" becomes "Warm...", then "War...". The length test ends the loop at four
    // characters even if the text is still too wide.
    while (font.getStringWidthFloat(shown) > limit && shown.length() >= 5)
        shown = shown.dropLastCharacters(4) + "...";
    SetText(name.empty() ? mNoneText : shown.toStdString());
    repaint();
}

void LocalPresetComboboxBrowser::OnPresetChanged(std::size_t targetIndex, const std::string& name)
{
    // Changes to other targets are ignored, so browsers with different target ids can follow the
    // same manager.
    if (static_cast<std::int64_t>(targetIndex) != mTargetIndex)
        return;
    mCurrentPresetName = name;
    // Reset first, so a name found in neither list leaves no selection.
    mSelectedIndex = -1;
    if (mManager != nullptr)
    {
        const auto& factory = mManager->GetFactoryPresets();
        const auto& user = mManager->GetUserPresets();
        // The factory list is searched first and wins if both lists hold the name. A user preset's
        // position is added to the factory count: with 3 factory presets, the second user preset
        // has index 4.
        if (const auto found = std::find(factory.begin(), factory.end(), name); found != factory.end())
            mSelectedIndex = static_cast<std::int32_t>(found - factory.begin());
        else if (const auto inUser = std::find(user.begin(), user.end(), name); inUser != user.end())
            mSelectedIndex =
                static_cast<std::int32_t>(factory.size()) + static_cast<std::int32_t>(inUser - user.begin());
    }
    ShowPresetName(name);
}

// ---------------------------------------------------------------- menu

void LocalPresetComboboxBrowser::AddMenuEntry(LocalPresetMenuRecord& record, int id, const std::string& name,
                                              bool deletable, std::string& lastSection)
{
    // A name is split at its first slash: "Bass/Deep" goes under the header "Bass" as "Deep", and
    // "Bass/Sub/Deep" as "Sub/Deep". A header is added when the section differs from the previous
    // one, so names of one section must be adjacent to share it.
    std::string shown = name;
    if (const std::size_t slash = name.find('/'); slash != std::string::npos)
    {
        const std::string section = name.substr(0, slash);
        if (section != lastSection)
        {
            record.menu.addSectionHeader(juce::String::fromUTF8(section.c_str()));
            lastSection = section;
        }
        shown = name.substr(slash + 1);
    }
    // Ids are the preset index plus one, so the selected preset is the one ticked. With no
    // selection the comparison is with 0, which no entry has.
    LocalPresetPopupItem::AddToMenu(record, id, shown, deletable, id == mSelectedIndex + 1);
}

LocalPresetMenuRecord& LocalPresetComboboxBrowser::BuildMenu()
{
    // The record is a member because the result comes back through a callback after ShowMenu has
    // built it, and OnMenuResult still reads deleteRequested from it. Building a new menu destroys
    // the previous record.
    mMenuRecord = std::make_unique<LocalPresetMenuRecord>();
    LocalPresetMenuRecord& record = *mMenuRecord;
    juce::LookAndFeel& lookAndFeel = getLookAndFeel();
    record.font = lookAndFeel.getPopupMenuFont();
    record.textColour = findColour(juce::PopupMenu::textColourId);
    // A colour of 0 counts as not set and falls back to the look and feel. The browser text colour
    // applies to the highlighted entry only; the others keep the standard menu colour.
    record.highlightedTextColour = mBrowserTextColour.getARGB() == 0u
                                       ? findColour(juce::PopupMenu::highlightedTextColourId)
                                       : mBrowserTextColour;
    record.highlightedBackground = mBrowserHoverColour.getARGB() == 0u
                                       ? findColour(juce::PopupMenu::highlightedBackgroundColourId)
                                       : mBrowserHoverColour;
    record.entryHeight = juce::roundToInt(1.4f * record.font.getHeightInPoints());
    // Ids in the menu are positive, so -1 marks an item this menu does not contain and matches no
    // result.
    mSaveId = mSaveAsId = mCustomId = -1;
    if (mManager == nullptr)
        return record;

    // The scan comes before the lists are read, and may move presets to other positions.
    mManager->ScanPresets();
    if (!mBrowserHeader.empty())
        record.menu.addSectionHeader(juce::String::fromUTF8(mBrowserHeader.c_str()));
    // The index is kept only if it still leads to the current name; otherwise the wrong entry
    // would be ticked and Save might be enabled for it.
    if (mSelectedIndex != -1 &&
        mManager->GetPresetNameFromIdx(static_cast<std::size_t>(mSelectedIndex)) != mCurrentPresetName)
        mSelectedIndex = -1;

    // Numbering starts at 1 because 0 is what a popup menu returns when it is dismissed. With 3
    // factory and 2 user presets the entries get 1 to 5, Save 6, Save As 7 and the custom item 8.
    int id = 1;
    std::string lastSection;
    for (const std::string& name : mManager->GetFactoryPresets())
        AddMenuEntry(record, id++, name, false, lastSection);
    record.menu.addSeparator();
    // Cleared so that the first user section gets its own header even when it is named like the
    // last factory section.
    lastSection.clear();
    for (const std::string& name : mManager->GetUserPresets())
        AddMenuEntry(record, id++, name, true, lastSection);
    if (mShowSave)
    {
        record.menu.addSeparator();
        // Save is enabled only for a user preset: with 3 factory presets, index 3 enables it,
        // while 2 and -1 do not. The size is cast to a signed type because -1 compared as unsigned
        // would count as the largest index.
        const bool userSelected =
            mSelectedIndex >= static_cast<std::int32_t>(mManager->GetFactoryPresets().size());
        mSaveId = id++;
        record.menu.addItem(mSaveId, "Save", userSelected);
        mSaveAsId = id++;
        record.menu.addItem(mSaveAsId, "Save As", true);
    }
    if (!mCustomItemText.empty())
    {
        record.menu.addSeparator();
        mCustomId = id++;
        record.menu.addItem(mCustomId, juce::String::fromUTF8(mCustomItemText.c_str()));
    }
    record.menu.setLookAndFeel(&lookAndFeel);
    return record;
}

void LocalPresetComboboxBrowser::ShowMenu()
{
    LocalPresetMenuRecord& record = BuildMenu();
    // The browser may be destroyed while the menu is open, so the callback holds a SafePointer and
    // drops the result if the browser is gone.
    juce::Component::SafePointer<LocalPresetComboboxBrowser> self(this);
    LaunchPopupMenu(record.menu, juce::PopupMenu::Options().withTargetComponent(this),
                    [self](int result)
                    {
                        if (LocalPresetComboboxBrowser* browser = self.getComponent())
                            browser->OnMenuResult(result);
                    });
}

void LocalPresetComboboxBrowser::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent::mouseDown(event);
    DeclarativeUI::GuardGuiCallback("mouseDown", getName().toStdString(), [this] { ShowMenu(); });
}

void LocalPresetComboboxBrowser::OnMenuResult(int result)
{
    DeclarativeUI::GuardGuiCallback(
        "OnMenuResult", getName().toStdString(),
        [this, result]
        {
            // The delete flag is read and cleared before any early return, so it cannot carry over
            // to another result. It matters only for preset entries and is ignored for the items
            // below them.
            const bool deleteRequested = mMenuRecord != nullptr && mMenuRecord->deleteRequested;
            if (mMenuRecord != nullptr)
                mMenuRecord->deleteRequested = false;
            if (result <= 0 || mManager == nullptr)
                return;
            // The fixed items are tested before the id is taken as a preset, since their ids
            // follow the preset ids and would otherwise be turned into an index.
            if (result == mSaveId)
            {
                SavePreset(mCurrentPresetName, false);
                return;
            }
            if (result == mSaveAsId)
            {
                if (mSavePopup != nullptr)
                    mSavePopup->Show("");
                // Records that this browser asked for the popup; ComponentClicked reacts only
                // while this is set.
                mSavePopupOpen = true;
                return;
            }
            if (result == mCustomId)
            {
                if (mCustomItemClicked)
                    (*mCustomItemClicked)();
                return;
            }
            const std::int32_t index = result - 1;
            // The lists may have been scanned again while the menu was open.
            if (static_cast<std::size_t>(index) >= mManager->GetPresetCount())
                return;
            if (deleteRequested)
            {
                // Stored before asking, because the answer arrives later and OnDeleteConfirmed
                // takes no argument.
                mPendingDeleteIndex = index;
                AskDeleteConfirmation(index);
                return;
            }
            // The selection moves only after a successful load, so a failed one leaves the index
            // and the displayed name as they were.
            if (mManager->LoadPreset(static_cast<std::size_t>(index), static_cast<std::size_t>(mTargetIndex)))
            {
                mSelectedIndex = index;
                RefreshDisplay(false);
            }
            else
                ShowError();
        });
}

// The index parameter is unused; the one to delete is already in mPendingDeleteIndex.
void LocalPresetComboboxBrowser::AskDeleteConfirmation(std::int32_t)
{
    if (mMessagePopup == nullptr)
        return;
    juce::Component::SafePointer<LocalPresetComboboxBrowser> self(this);
    // The message popup is shared with ShowError, so the previous title, message and buttons are
    // reset before new ones are set.
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Delete Preset");
    mMessagePopup->SetMessage("Are you sure you want to remove this preset ?");
    mMessagePopup->SetButton(
        0, "Ok",
        [self]
        {
            if (LocalPresetComboboxBrowser* browser = self.getComponent())
                browser->OnDeleteConfirmed();
            return true;
        },
        true, true);
    mMessagePopup->SetButton(
        1, "Cancel", [] { return true; }, true, true);
    mMessagePopup->Show("");
}

void LocalPresetComboboxBrowser::OnDeleteConfirmed()
{
    // A negative index means that nothing is waiting. It is set back to -1 below whether or not
    // the removal worked, so a second confirmation does nothing.
    if (mPendingDeleteIndex < 0 || mManager == nullptr)
        return;
    if (!mManager->RemovePreset(static_cast<std::size_t>(mPendingDeleteIndex)))
        ShowError();
    mPendingDeleteIndex = -1;
}

void LocalPresetComboboxBrowser::ShowError()
{
    if (mMessagePopup == nullptr || mManager == nullptr)
        return;
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Error");
    mMessagePopup->SetMessage(mManager->GetErrorMessage());
    mMessagePopup->SetButton(
        0, "Ok", [] { return true; }, true, true);
    mMessagePopup->Show("");
}

// Needs a linked manager; both callers check for one. The menu's Save passes refuseExisting as
// false to write the current preset again, while the save popup passes true for a newly typed
// name.
void LocalPresetComboboxBrowser::SavePreset(const std::string& name, bool refuseExisting)
{
    // Clearing the editor does not affect the name being saved, as ComponentClicked took its own
    // copy of the text first.
    if (mNameEditor != nullptr)
        mNameEditor->SetText("");
    if (!mManager->SavePreset(name, static_cast<std::size_t>(mTargetIndex), refuseExisting))
    {
        ShowError();
        return;
    }
    const auto& user = mManager->GetUserPresets();
    // The saved preset becomes the selected one, looked up by name because the save may have
    // changed its place in the user list. Menu Save passes mCurrentPresetName by reference, so
    // this search has to come before RefreshDisplay, which assigns that member.
    if (const auto found = std::find(user.begin(), user.end(), name); found != user.end())
        mSelectedIndex = static_cast<std::int32_t>(mManager->GetFactoryPresets().size()) +
                         static_cast<std::int32_t>(found - user.begin());
    RefreshDisplay(false);
}

// ---------------------------------------------------------------- save popup

void LocalPresetComboboxBrowser::ComponentClicked(DeclarativeUI::SmartComponent* component,
                                                  const juce::MouseEvent&)
{
    DeclarativeUI::GuardGuiCallback("OnSavePopupButton", getName().toStdString(),
                                    [this, component]
                                    {
                                        // The buttons report to every browser that listens to
                                        // them; only the one that opened the popup may act, or the
                                        // preset would be saved for other targets too.
                                        if (!mSavePopupOpen)
                                            return;
                                        mSavePopupOpen = false;
                                        // Must precede the comparisons below: a button that was
                                        // not found is null and would match a null component.
                                        if (component == nullptr)
                                            return;
                                        if (component == mCancelButton)
                                        {
                                            if (mSavePopup != nullptr)
                                                mSavePopup->Hide("");
                                        }
                                        else if (component == mOkButton)
                                        {
                                            if (mSavePopup != nullptr)
                                                mSavePopup->Hide("");
                                            const std::string name = mNameEditor != nullptr
                                                                         ? mNameEditor->GetText()
                                                                         : std::string();
                                            if (mManager != nullptr)
                                                SavePreset(name, true);
                                        }
                                    });
}

// Forgets a button that is going away, so later comparisons do not use a dangling pointer.
void LocalPresetComboboxBrowser::ComponentBeingDeleted(DeclarativeUI::SmartComponent* component)
{
    if (component == mOkButton)
        mOkButton = nullptr;
    if (component == mCancelButton)
        mCancelButton = nullptr;
}

void LocalPresetComboboxBrowser::Paint(juce::Graphics& g)
{
    // The base paints first, so the glyph ends up on top of the text and background.
    SmartComponent::Paint(g);
    if (!mDisplayDropDown)
        return;
    const float s = DropDownSize();
    const int size = static_cast<int>(s);
    g.setColour(mDropDownColour);
    g.setFont(mDropDownFont.withHeight(s));
    // The glyph's box is as wide as its size and touches the right edge: with a width of 200 and a
    // size of 20 it starts at x = 180. It spans the full height, so the glyph is centred
    // vertically.
    g.drawText(juce::String::fromUTF8(mDropDownIcon.c_str()),
               juce::Rectangle<int>(getWidth() - size, 0, size, getHeight()),
               juce::Justification::centredLeft, false);
}

void RegisterLocalPresetBrowserComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    registry.Add("localpresetcombobrowser", &LocalPresetComboboxBrowser::Create);
    // The controlled variant has a tag and a Create function of its own, but is registered here
    // along with the plain browser.
    registry.Add("localpresetcombobrowser_controlled", &LocalPresetComboboxBrowserControlled::Create);
}

} // namespace Velkaro::JuceVelkaroLib
