#pragma once

#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
struct SShared;
}
class Button;
class IPresetManager;
class PresetBrowserController;
class TextBox;

// The preset browser's combo box of a pack or a type: a text box that
// shows (and, when allowed, takes) the chosen name and a button that opens
// a menu. A packs box lists the packs the user may save into; a types box
// lists every type as a sub-menu of its subtypes, each ending with an
// entry that lets the user type a new subtype under that type. The menu is
// asynchronous: its answer arrives later through HandleMenuResult, and a
// box gone by then hears nothing. GUI message thread only; nothing it runs
// from a listener call, a slot or the menu's answer lets an exception out.
class BrowserCombobox : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    enum ItemType : unsigned
    {
        kTypes = 0,
        kPacks = 1,
        kNoItems = 2,
    };

    BrowserCombobox(const std::string& name, IPresetManager& presetManager, bool fixedButtonWidth);
    ~BrowserCombobox() override;

    // The factory of the element "browsercombobox".
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 IPresetManager& presetManager,
                                                                 DeclarativeUI::SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void SetText(std::string_view text) override;
    void enablementChanged() override;

    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void MouseDoubleClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void TextEditEnded(DeclarativeUI::SmartComponent* component, bool validated) override;

    // The menu the button opens, rebuilt from the controller each time;
    // then what a chosen entry id does (0: dismissed, nothing happens).
    void BuildMenu(juce::PopupMenu& menu);
    void HandleMenuResult(int result);
    void ShowMenu();

    // The slots "SetEllipsis" and "SetNoEllipsis": make room for the button
    // beside the text box, or give it back.
    void SetEllipsis();
    void SetNoEllipsis();
    // Ends the typing of a name: the box commits its text, locks and says so
    // ("TextIsEditable" with 0).
    void LockText() { SetBoxEditable(false); }

    TextBox* GetTextBox() const noexcept { return mTextBox; }
    Button* GetButton() const noexcept { return mButton; }
    unsigned GetItemType() const noexcept { return mItemType; }
    void SetItemType(unsigned type) noexcept { mItemType = type; }
    int GetSelectedIndex() const noexcept { return mSelectedIndex; }
    const std::vector<std::string>& GetItems() const noexcept { return mItems; }
    const std::vector<std::string>& GetSubtypes() const noexcept { return mSubtypes; }
    const std::string& GetSelectedType() const noexcept { return mSelectedType; }
    void SetSelectedType(const std::string& type) { mSelectedType = type; }
    const std::string& GetPreviousType() const noexcept { return mPreviousType; }
    void SetPreviousType(const std::string& type) { mPreviousType = type; }
    bool IsEllipsisActive() const noexcept { return mEllipsisActive; }

private:
    void SetBoxEditable(bool editable);
    void ChooseText(const std::string& text);
    void ResizeForButton(int textBoxWidth);

    TextBox* mTextBox = nullptr;
    Button* mButton = nullptr;
    bool mEllipsisActive = false;
    // The button shows beside the text box, as built and after the box was
    // last enabled; hidden once it was disabled.
    bool mButtonShown = true;
    int mSelectedIndex = -1;
    PresetBrowserController* mController;
    IPresetManager* mPresetManager;
    std::vector<std::string> mItems;
    std::vector<std::string> mSubtypes;
    std::vector<std::string> mMenuSubtypes;
    // The number of subtypes in the type menu up to and including each type.
    std::vector<int> mSubtypeTotals;
    unsigned mItemType = kNoItems;
    std::string mSelectedType;
    std::string mPreviousType;
    bool mFixedButtonWidth;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mTextIsEditable;
};

} // namespace Velkaro::JuceVelkaroLib
