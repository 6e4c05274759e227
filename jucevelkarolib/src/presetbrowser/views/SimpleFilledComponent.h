#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"

namespace Velkaro::JuceVelkaroLib
{

class EditableButton;
class IPresetManager;
class MessagePopup;
class ZoomableComponent;

// Splits a wired list of names at every ",", dropping empty parts and
// trimming nothing.
std::vector<std::string> SplitWiredNames(const std::string& text);
// Names joined by "," for the wiring.
std::string JoinWiredNames(const std::vector<std::string>& names);
// A colour as the wiring carries it: 8 upper-case hexadecimal digits, ARGB.
std::string WiredColourText(juce::Colour colour);

// A column of named items, each an item button the column makes, styles,
// lays out and owns: a wrapping flow of items as wide as their text, or a
// grid of a fixed number of items per row with an optional window of rows
// that the paging slots move. The selection is the set of items whose
// toggle state is on. Item buttons are never destroyed while the column
// lives: a shorter list hides the surplus for reuse.
//
// The base of the browser's filter columns (SmartFilledComponent), which
// answer from their filter controller instead. GUI message thread only.
class SimpleFilledComponent : public DeclarativeUI::SmartComponent,
                              public DeclarativeUI::ISmartComponentListener
{
public:
    enum class NotMatching : int
    {
        kShow = 0,
        kObscure = 1,
        kHide = 2,
    };

    // The column's settings as its GUI XML element gives them.
    struct SFilledComponentData
    {
        int mElemByRow = 0;
        int mMaxRows = 0;
        int mPadding = 0;
        bool mBottomPadding = false;
        juce::Colour mItemActiveColour{kUnsetColourArgb};
        juce::Colour mTextColourHover{kUnsetColourArgb};
        juce::Colour mTextColourActive{kUnsetColourArgb};
        juce::Colour mBorderColourActive{kUnsetColourArgb};
        juce::Colour mItemHoverColour{kUnsetColourArgb};
        juce::Colour mItemBgColour{kUnsetColourArgb};
        juce::Colour mItemDisableColour{kUnsetColourArgb};
        juce::Colour mTitleTextColour{kUnsetColourArgb};
        juce::Colour mTitleTextSelectedColour{kUnsetColourArgb};
        std::string mDefaultSelected;
        int mItemHeight = 0;
        NotMatching mNotMatching = NotMatching::kObscure;
        bool mMultipleSelection = true;
        bool mMultipleSelectionUsingCommand = true;
        bool mEnableIcon = false;
        int mCharsBeforeEllipsis = 0;
        std::string mItemBgImgOn;
        std::string mItemBgImgOff;
        std::string mItemBgImgOnHover;
        std::string mItemBgImgOffHover;
        std::string mItemBgImgDisable;
        bool mLastElement = false;
        std::string mLastElementName;
        bool mDynamicWidth = false;
        bool mTitleOutOfElement = false;
        std::string mTitleBounds;
        float mTitleFontSizeRatio = 1.0f;
        int mTitleJustification = juce::Justification::centred;
        bool mElementResize = false;
        std::string mElementBounds;
        std::string mImagePath;
        std::string mImageType = "png";
        bool mSeparator = false;
        juce::Colour mSeparatorColour{kUnsetColourArgb};
        bool mCross = false;
        float mHighlightAlpha = 0.6f;
        bool mHoverPanel = false;
        ButtonIconAttributes mIcon;
    };

    SimpleFilledComponent(const std::string& name, const SFilledComponentData& data);
    ~SimpleFilledComponent() override;

    // The factory of the element "simplefilledcomponent"; the preset manager
    // is not used.
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 IPresetManager* presetManager,
                                                                 DeclarativeUI::SShared& shared);
    // Reads the settings from the element and its predefined style; a
    // missing "item-h" throws.
    static SFilledComponentData ReadFilledComponentData(const Node* node, DeclarativeUI::SShared& shared);

    // ---- SmartComponent.
    // The drawables the XML gives the column become the look of every
    // item: the column paints them no more, each item paints a copy.
    void UpdateAfterChildrenLoading() override;
    // Throws when the GUI has no "MessagePopup".
    void InitAfterAllGUILoaded(juce::Component* rootView) override;
    const std::vector<std::unique_ptr<IDrawable>>& GetItemTemplates() const noexcept
    {
        return mItemTemplates;
    }
    void UpdateChildBounds() override;

    // ---- ISmartComponentListener: item clicks arrive here on mouse press.
    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void MouseDoubleClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    // An item switched on or off; the add item switched off has ended its
    // edit, and a name typed into it joins the column, picked.
    void ComponentActivated(DeclarativeUI::SmartComponent* component) override;

    // ---- Selection and items.
    virtual std::vector<std::string> GetSelectedNames() const;
    virtual std::vector<std::string> GetItemNames() const;
    virtual bool IsMatching(const std::string& name) const;
    virtual bool IsSelected(const std::string& name) const;
    virtual bool IsItemDisabled(const std::string& name) const;
    virtual void AddName(const std::string& name);
    virtual void OnComponentClicked(DeclarativeUI::SmartComponent* source, const juce::MouseEvent& event);
    virtual void OnComponentDoubleClicked(DeclarativeUI::SmartComponent* source,
                                          const juce::MouseEvent& event);
    virtual void SetItems(const std::vector<std::string>& names, bool collect, bool clearPending);
    virtual void SetItemCount(int count);
    // Throws std::out_of_range for an index past the made buttons.
    virtual void UpdateItem(int index);
    virtual void SetHoveredItem(int index);
    virtual void ScrollToItem(int index);
    virtual void Relayout();
    virtual std::string AddItemName() const;
    virtual void SetNameState(int state, const std::string& name, bool multi, bool emit);
    virtual void AddNames(const std::vector<std::string>& names, bool multi, bool emit);
    virtual void ClearSelection();
    virtual juce::Colour ItemBackgroundColour(int index, bool selected) const;
    virtual std::string GetItemImagePath(const std::string& name, bool hover, bool tryDefault) const;
    virtual void PlaceItemDecorations(int index);
    virtual void DecorateItem(EditableButton& item, const std::string& name, bool selected, bool matching);

    // Toggles exactly the items named; with emit, "SelectedNames" is sent
    // once with the final selection.
    void SetSelectedNames(const std::vector<std::string>& names, bool emit);
    // Sends "UpdateListenersColor" with the title colour for the selection.
    void UpdateListenersColour();
    void PlaceSeparators();
    void ApplyItemStyle(EditableButton& item);
    int GetItemIndex(const std::string& text) const;
    // The title drawn outside item index ("display-title-out-of-element"),
    // named after the column, " title " and the item's name; null when none.
    DeclarativeUI::SmartComponent* GetItemTitle(int index) const;

    // ---- Paging: the grid window moves by a row's items less one (at least
    // one item), so one item of the former window stays in view.
    void ScrollPrevious();
    void ScrollNext();
    void ShowAll(int value);
    void SetTextColorActive(const std::string& text);

    // ---- State, for owners and tests.
    const SFilledComponentData& GetData() const noexcept { return mData; }
    int GetItemCount() const noexcept { return mUsedCount; }
    int GetCreatedItemCount() const noexcept { return static_cast<int>(mItems.size()); }
    EditableButton* GetItem(int index) const;
    const std::vector<std::unique_ptr<DeclarativeUI::SmartComponent>>& GetSeparators() const noexcept
    {
        return mSeparators;
    }
    int GetScrollStart() const noexcept { return mScrollStart; }
    bool IsShowingAll() const noexcept { return mShowAll; }
    int GetRowCount() const noexcept { return mRows; }
    float GetScaleFactor() const noexcept { return mScale; }
    const std::optional<std::array<int, 4>>& GetTitleBounds() const noexcept { return mTitleBounds; }
    const std::optional<std::array<int, 4>>& GetElementBounds() const noexcept { return mElementBounds; }
    const std::vector<std::pair<std::string, int>>& GetPendingNames() const noexcept { return mPending; }
    bool IsCollecting() const noexcept { return mCollect; }
    MessagePopup* GetMessagePopup() const noexcept { return mMessagePopup; }
    void SetShowSelectedOnly(bool on) noexcept { mShowSelectedOnly = on; }
    void SetOneItemIsEmpty(bool on) noexcept { mOneItemIsEmpty = on; }
    // Whether the column ends with its additional element (set by owners
    // that allow editing only at times).
    void SetLastElement(bool on) noexcept { mData.mLastElement = on; }
    void SetItemTextLimits(int maximumLength, std::string allowedCharacters);
    // For a column made in code, not loaded from the GUI: the width its
    // scale is measured against, and the container that scrolls it.
    void SetReferenceWidth(float width) noexcept
    {
        mInitialWidth = width;
        mInitialWidthKnown = true;
    }
    void SetEnclosingZoomable(ZoomableComponent* zoomable) noexcept { mZoomable = zoomable; }

protected:
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;

    // The width an item needs for its name.
    int NeededItemWidth(EditableButton& item) const;
    float BorderThicknessPixels() const;
    juce::Colour HoverBorderColour(juce::Colour active) const;
    void EmitIsEmpty();

    SFilledComponentData mData;
    std::vector<std::unique_ptr<EditableButton>> mItems;
    std::vector<std::unique_ptr<DeclarativeUI::SmartComponent>> mSeparators;
    // The cell each item was last laid out in: decorations are placed from
    // there, so placing them again does not move the item further.
    std::vector<juce::Rectangle<int>> mCells;
    // The titles of the items, by item index; the column owns them so that
    // they go with the items they describe.
    std::vector<std::unique_ptr<DeclarativeUI::SmartComponent>> mTitles;
    int mUsedCount = 0;
    // The item look taken from the column's XML drawables.
    std::vector<std::unique_ptr<IDrawable>> mItemTemplates;
    // The items' icon size as a share of the item width, fixed by the first
    // item made (0 until then), so items made after a resize match the
    // rescaled ones.
    float mIconShare = 0.0f;
    float mScale = 1.0f;
    float mInitialWidth = 0.0f;
    bool mInitialWidthKnown = false;
    int mScrollStart = -1;
    bool mShowAll = true;
    int mRows = 0;
    std::optional<std::array<int, 4>> mTitleBounds;
    std::optional<std::array<int, 4>> mElementBounds;
    mutable std::map<std::string, std::string> mImageCache;
    int mHoveredIndex = -1;
    MessagePopup* mMessagePopup = nullptr;
    ZoomableComponent* mZoomable = nullptr;
    bool mShowSelectedOnly = false;
    bool mOneItemIsEmpty = false;
    bool mMultiSelectionAllowed = true;
    int mEditWidth = 100;
    int mMaxTextLength = 0;
    std::string mAllowedCharacters;
    bool mReorganizing = false;
    bool mUpdatingItem = false;
    bool mCollect = false;
    std::vector<std::pair<std::string, int>> mPending;

    struct ColumnSignals
    {
        std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_string>> mUpdateListenersColor;
        std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_int>> mIsEmpty;
        std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_void>> mReorganized;
        std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_void>> mElementClicked;
        std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_void>> mLastAdditionalElementClicked;
        std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_string_int>> mAddOrRemoveNames;
        std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_string>> mSelectedNames;
        std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_int>> mDisablePrevious;
        std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_int>> mDisableNext;
        std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_string>> mComponentChanged;
    };
    ColumnSignals mSignals;

private:
    // Fires a signal the XML may have left unconnected.
    template <typename Signal, typename... Args>
    static void Emit(const std::unique_ptr<Signal>& signal, Args&&... args)
    {
        if (signal != nullptr)
            (*signal)(std::forward<Args>(args)...);
    }
    // The paged window's last start (one row's items before the end) and
    // how far the scroll slots move it.
    int LastScrollStart() const;
    int ScrollStep() const;
    void EmitPagingState();
    void ApplyItemTextColours(EditableButton& item, juce::Colour offColour);
    void UpdateItemTitle(int index, const std::string& name, bool selected, bool matching);
    // What the add item's edit left in it: a new or known name is picked,
    // nothing typed gives the add item back its own text.
    void TakeTypedName(EditableButton& item);
};

} // namespace Velkaro::JuceVelkaroLib
