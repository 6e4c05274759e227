#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/widgets/tooltips/TooltipManager.h"

namespace Velkaro::JuceVelkaroLib
{

// One row of a combo box menu drawn as a component.
class ComboboxIconItem : public DeclarativeUI::SmartComponent
{
public:
    explicit ComboboxIconItem(const std::string& name) : SmartComponent(name) {}
    void Paint(juce::Graphics& g) override;
    bool mActive = false;
};

// Shows the current item of one discrete parameter and picks another from a
// popup menu: display order, exclusions, disabled and renamed items,
// sub-menus and icon rows. Item index: position in the parameter's item
// list; display index: position in the display order (main list, then the
// sub-menus); menu ids are display index + 1.
//
// The menu opens asynchronously; its answer is checked again when it comes
// (the combo box may be gone or its list changed). GUI message thread only.
class Combobox : public DeclarativeUI::SmartComponent,
                 public DeclarativeUI::IViewControlled,
                 public ClickHidesTooltip
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/Combobox";

    struct SubMenu
    {
        std::string title;
        std::vector<std::uint32_t> displayIndices;
        bool enabled = true;
    };

    Combobox(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
             std::uint32_t paramId);
    ~Combobox() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);
    void SetComboboxAttributes(const Node* node, DeclarativeUI::SShared& shared,
                               const DeclarativeUI::ParametersAttributes& parameters);

    virtual void UpdateViewFromModel();
    virtual void UpdateTextValue();
    virtual void SetParamFromDisplayValue();
    // Opens the menu; the choice arrives later (OnMenuResult).
    virtual void ShowPopupMenu();
    // A menu answer: r > 0 chooses display index r - 1.
    void OnMenuResult(int result);

    void OnParameterChanged(std::uint32_t paramId) override;
    // The read-out names the item as the box shows it (renamed, as the
    // menu lists it).
    void CollectParamSnapshot(std::vector<ParamTooltipEntry>& entries) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void Paint(juce::Graphics& g) override;
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;

    void SetDisplayOrder(const std::vector<int>& itemIndices);
    void ResetDisplayOrder();
    int GetParamIdxDisplayed() const;
    void SwitchToIdx(int itemIndex);
    void SetItemDisabled(int itemIndex, bool disabled);
    void SelectNext();
    void SelectPrevious();

    int GetDisplayValue() const noexcept { return mDisplayValue; }
    int GetEntryCount() const noexcept { return mEntryCount; }
    std::size_t GetMainCount() const noexcept { return mMainCount; }
    const std::vector<int>& GetDisplayToParam() const noexcept { return mDisplayToParam; }
    const std::vector<SubMenu>& GetSubMenus() const noexcept { return mSubMenus; }
    bool IsItemDisabled(int itemIndex) const;
    // The menu as it would open now (for the asynchronous show and tests).
    juce::PopupMenu BuildMenu(bool& listChanged);

protected:
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;
    DeclarativeUI::IParameterController& Controller();
    const std::string& RowText(int itemIndex);
    float ValueOfItem(int itemIndex);

    int mDisplayValue = 0;
    std::vector<int> mParamToDisplay;
    std::vector<int> mDisplayToParam;
    int mEntryCount = 0;
    std::size_t mMainCount = 0;
    std::vector<bool> mDisabledItems;
    std::map<int, std::string> mItemTexts;
    std::map<std::string, std::string> mReplacementTexts;
    std::vector<SubMenu> mSubMenus;
    int mNbCharMax = -1;
    bool mHeader = true;
    std::string mHeaderName;
    bool mUsesIcon = false;
    juce::Colour mBgActiveColour{kUnsetColourArgb};
    int mItemHeight = -1;
    float mItemScale = 1.0f;
    std::string mDefaultText;
    bool mShowPopup = true;
    bool mUpdateSelectedText = true;
    bool mForceNotifyParam = false;
    bool mDisplayDropDown = false;
    std::string mDropDownIcon;
    juce::Font mDropDownFont;
    float mDropDownSize = -1.0f;
    bool mResponsiveDropDown = false;
    juce::Colour mDropDownColour{kUnsetColourArgb};
    DeclarativeUI::ViewControlledExtras mExtras;
    // Icon rows of the open menu; freed when it closes.
    std::vector<std::unique_ptr<ComboboxIconItem>> mIconRows;
    // Display-to-item table the open menu was built from.
    std::vector<int> mMenuTable;

private:
    void AddSubMenu(const Node& submenu);
    // Glyph size in pixels: the scaled "drop-down-size", else the height.
    float DropDownSize() const;
    void NarrowTextForDropDown();
    void ReadDisplayOrder(const std::string& value);

    std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_int>> mSwitchIdx;
    std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_int>> mClickOnItem;
    std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_string>> mClickOnItemString;
};

} // namespace Velkaro::JuceVelkaroLib
