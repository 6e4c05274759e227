/*
 * Fills a column with one toggle button per name, styled by settings read from an XML node, and
 * lays the buttons out as a flow or a grid. SetItems drives a refill: SetItemCount sizes the
 * button pool, UpdateItem gives each button its state, then UpdateChildBounds works out the scale
 * and runs Relayout and PlaceSeparators. No separate selection is kept here: the toggle states of
 * the buttons in use are the selection, and GetSelectedNames and IsSelected read it from them.
 * Nothing is laid out before InitAfterAllGUILoaded has recorded the starting width, because the
 * scale is measured against it. Changes go out through the signals, with lists of names joined by
 * commas.
 */
#include "jucevelkarolib/src/presetbrowser/views/SimpleFilledComponent.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <stdexcept>
#include <unordered_set>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/appearance/VelkaroImageManager.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/graphics/DrawableAttributeParsers.h"
#include "jucevelkarolib/src/graphics/DrawableLine.h"
#include "jucevelkarolib/src/presetbrowser/EditableButton.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserViewNames.h"
#include "jucevelkarolib/src/widgets/viewports/ZoomableComponent.h"

namespace Velkaro::JuceVelkaroLib
{

namespace Names = PresetBrowserViewNames;
namespace UI = DeclarativeUI;

namespace
{

// Where a column's settings name their errors.
constexpr const char* kFilledColumnSource = "SmartFilledComponent";
constexpr int kFilledColumnItemHeightLine = 1192;

// Compares with one sentinel value, so a colour given explicitly with that same ARGB counts as
// unset too.
bool IsUnset(juce::Colour colour)
{
    return colour.getARGB() == VDrawable::kUnsetColourArgb;
}

juce::Colour Or(juce::Colour colour, juce::Colour fallback)
{
    return IsUnset(colour) ? fallback : colour;
}

// Reads four comma-separated integers, used as x, y, width and height: "10,5,80,20" gives {10, 5,
// 80, 20}. Any other number of parts gives nullopt, which turns the feature off. Empty parts are
// dropped by the split, so "1,,2,3" has three and gives nullopt as well. Four parts of which one
// doesn't start with a number make std::stoi throw.
std::optional<std::array<int, 4>> ParseBounds(const std::string& text)
{
    const std::vector<std::string> parts = SplitWiredNames(text);
    if (parts.size() != 4)
        return std::nullopt;
    std::array<int, 4> values{};
    for (std::size_t i = 0; i < 4; ++i)
        values[i] = std::stoi(parts[i]);
    return values;
}

} // namespace

// Empty pieces are dropped and blanks are kept: "a,,b," gives {"a", "b"}, and an empty text gives
// an empty list.
std::vector<std::string> SplitWiredNames(const std::string& text)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= text.size())
    {
        const std::size_t comma = text.find(',', start);
        const std::size_t end = comma == std::string::npos ? text.size() : comma;
        if (end > start)
            names.push_back(text.substr(start, end - start));
        // The last piece has no comma after it, so the loop ends here. A trailing comma puts start
        // at text.size(), where find returns npos and the empty rest is skipped.
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return names;
}

// The reverse of SplitWiredNames for names that are not empty and hold no comma; a name with a
// comma would come back as two.
std::string JoinWiredNames(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ",") + name;
    return text;
}

// Eight upper-case hex digits with alpha first, so opaque red is "FFFF0000". The buffer holds
// these eight and the terminating zero.
std::string WiredColourText(juce::Colour colour)
{
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(colour.getARGB()));
    return text;
}

// ---------------------------------------------------------------- settings

SimpleFilledComponent::SFilledComponentData
SimpleFilledComponent::ReadFilledComponentData(const Node* node, UI::SShared& shared)
{
    // Attributes that are missing take the fallback given below or, for colours and the other
    // conditional reads, keep the default that the struct itself sets.
    SFilledComponentData d;
    const UIBuilderUtils::ElementReader xmlElement(node, shared);
    const auto& numbers = shared.mNumericConstants;
    const auto integer = [&](const char* name, int fallback) { return xmlElement.Int(name, fallback); };
    const auto boolean = [&](const char* name, bool fallback) { return xmlElement.Bool(name, fallback); };
    const auto text = [&](const char* name, const std::string& fallback)
    { return xmlElement.String(name, fallback); };
    // Writes only when the attribute exists, so a missing colour stays at the struct's default and
    // Or() can later choose a fallback for it if that is the unset value.
    const auto colour = [&](const char* name, juce::Colour& out)
    {
        if (const auto* attribute = xmlElement.Find(name))
            out = VColour::GetColourFromAttribute(attribute, shared);
    };
    // These switches are written as numeric expressions, not booleans: the text is evaluated with
    // the shared numeric constants and anything above 0 turns the switch on. A missing attribute,
    // 0 or a negative result leaves it off.
    const auto positive = [&](const char* name)
    {
        const auto* attribute = xmlElement.Find(name);
        if (attribute == nullptr)
            return false;
        const std::string value = xmlElement.String(name);
        return UIBuilderUtils::EvaluateExpression(value, numbers) > 0.0;
    };

    d.mElemByRow = integer("elem-by-row", 0);
    d.mMaxRows = integer("max-rows", 0);
    d.mPadding = integer("padding", 0);
    d.mBottomPadding = boolean("bottom-padding", false);
    colour("item-active-color", d.mItemActiveColour);
    colour("text-color-active", d.mTextColourActive);
    colour("border-color-active", d.mBorderColourActive);
    colour("text-color-hover", d.mTextColourHover);
    colour("item-hover-color", d.mItemHoverColour);
    colour("item-disable-color", d.mItemDisableColour);
    d.mDefaultSelected = text("default-selected", "");
    // A column without an item height is refused at the place its settings
    // are read, before any other reader names its own.
    UIBuilderUtils::CheckRequiredAttribute(xmlElement.Find("item-h"), kFilledColumnSource,
                                           kFilledColumnItemHeightLine, "item-h", "");
    d.mItemHeight = xmlElement.RequiredInt("item-h", std::numeric_limits<int>::max(), "");
    colour("item-bg-color", d.mItemBgColour);
    colour("title-text-color", d.mTitleTextColour);
    colour("title-text-selected-color", d.mTitleTextSelectedColour);
    // A value other than these three is ignored and leaves the default mode in place.
    if (const auto* mode = xmlElement.Find("not-matching"))
    {
        const std::string value = xml_tools::ValueOf(*mode);
        if (value == "hide")
            d.mNotMatching = NotMatching::kHide;
        else if (value == "obscure")
            d.mNotMatching = NotMatching::kObscure;
        else if (value == "show")
            d.mNotMatching = NotMatching::kShow;
    }
    d.mMultipleSelection = boolean("multiple-selection", true);
    d.mMultipleSelectionUsingCommand = boolean("multiple-selection-using-command", true);
    d.mEnableIcon = boolean("enable-icon", false);
    // std::atoi doesn't throw: text that doesn't start with a number gives 0.
    if (const auto* chars = xmlElement.Find("nb-char-before-ellipsize"))
        d.mCharsBeforeEllipsis = std::atoi(xml_tools::ValueOf(*chars).c_str());
    d.mItemBgImgOn = text("item-bg-img-on", "");
    d.mItemBgImgOff = text("item-bg-img-off", "");
    d.mItemBgImgOnHover = text("item-bg-img-on-hover", "");
    d.mItemBgImgOffHover = text("item-bg-img-off-hover", "");
    d.mItemBgImgDisable = text("item-bg-img-disable", "");
    // The name is read whenever the attribute is there, even if it evaluates to 0; the code below
    // looks at the name only when mLastElement is true.
    d.mLastElement = positive("last-element");
    if (xmlElement.Has("last-element"))
        d.mLastElementName = text("last-element-name", "");
    d.mDynamicWidth = boolean("dynamic-width", false);
    d.mTitleOutOfElement = boolean("display-title-out-of-element", false);
    d.mTitleBounds = text("title-bounds", "");
    d.mTitleFontSizeRatio = xmlElement.Float("title-fontsize-ratio", 1.0f);
    if (const auto* justification = xmlElement.Find("title-justification"))
        d.mTitleJustification =
            GetJustificationFromAttribute(xml_tools::ValueOf(*justification), std::string(node->name()));
    d.mElementResize = boolean("element-resize", false);
    d.mElementBounds = text("element-bounds", "");
    d.mImagePath = text("image-path", "");
    d.mImageType = text("image-type", "png");
    d.mSeparator = positive("separator");
    colour("separator-color", d.mSeparatorColour);
    d.mCross = positive("cross");
    d.mHighlightAlpha = xmlElement.Float("highlight-alpha", 0.6f);
    d.mHoverPanel = boolean("hover-panel", false);
    d.mIcon = GetIconAttribute(node, shared);
    return d;
}

std::unique_ptr<UI::SmartComponent> SimpleFilledComponent::Create(const Node* node, const std::string& name,
                                                                  IPresetManager*, UI::SShared& shared)
{
    // The settings are read before the component is constructed, so an exception from the reader
    // leaves no half-built column behind.
    return std::make_unique<SimpleFilledComponent>(name, ReadFilledComponentData(node, shared));
}

SimpleFilledComponent::SimpleFilledComponent(const std::string& name, const SFilledComponentData& data)
    : SmartComponent(name), ISmartComponentListener(name + Names::kListenerSuffix), mData(data)
{
    mTitleBounds = ParseBounds(mData.mTitleBounds);
    mElementBounds = ParseBounds(mData.mElementBounds);
    // A nonzero max-rows makes the column a paged one: mScrollStart is then the index of the first
    // item shown. The value -1 stands for a column that doesn't page, which is what the tests on
    // mScrollStart below look for.
    if (mData.mMaxRows != 0)
    {
        mScrollStart = 0;
        mShowAll = false;
    }
    SetResizeFont(false);
    SetHeight(mData.mItemHeight);
}

// The column registered itself as listener on each item and on the clickable titles, so it signs
// off while those objects still exist.
SimpleFilledComponent::~SimpleFilledComponent()
{
    for (auto& item : mItems)
        item->RemoveListener(this);
    // Slots can be null: mTitles grows to the highest index that got a title, and the gaps stay
    // empty.
    for (auto& title : mTitles)
        if (title != nullptr)
            title->RemoveListener(this);
}

// ---------------------------------------------------------------- set-up

void SimpleFilledComponent::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // The column's own list is handed over whole; the component is not
    // const, only the accessor is.
    auto& drawables = const_cast<std::vector<std::unique_ptr<IDrawable>>&>(GetDrawableImages());
    // From here on the column draws none of these itself. They serve as templates, and
    // SetItemCount gives each new item its own copies.
    mItemTemplates = std::move(drawables);
    // A moved-from vector is only guaranteed to be valid, not empty, so it is cleared explicitly.
    drawables.clear();
    // The cell width is what remains after the n - 1 gaps, shared by n. With a width of 320, 3
    // items per row, padding 10 and scale 1 it is (320 - 20) / 3 = 100. A flow (n below 1) has no
    // fixed cell, so its templates keep their size.
    const int n = mData.mElemByRow;
    if (n < 1 || mItemTemplates.empty())
        return;
    // In a grid a template is drawn in one cell: a line keeps its size in
    // pixels, now measured in the cell.
    const int cellWidth =
        static_cast<int>((static_cast<float>(getWidth()) -
                          static_cast<float>(n - 1) * static_cast<float>(mData.mPadding) * mScale) /
                         static_cast<float>(n));
    const int cellHeight = mData.mItemHeight;
    if (cellWidth <= 0 || cellHeight <= 0)
        return;
    for (const auto& drawable : mItemTemplates)
        if (auto* line = dynamic_cast<DrawableLine*>(drawable.get()))
        {
            // The end points are fractions of the host, so they are turned into pixels before
            // SetSize gives the line the cell's size: 0.5 on a host 300 pixels wide becomes 150.
            // Calling SetSize first would measure the pixels against the cell instead.
            const float w = static_cast<float>(line->GetHostBounds().getWidth());
            const float h = static_cast<float>(line->GetHostBounds().getHeight());
            const int x1 = static_cast<int>(line->GetX1() * w);
            const int x2 = static_cast<int>(line->GetX2() * w);
            const int y1 = static_cast<int>(line->GetY1() * h);
            const int y2 = static_cast<int>(line->GetY2() * h);
            line->SetSize(cellWidth, cellHeight);
            line->SetRelPoints(x1, x2, y1, y2);
        }
}

// Must run before the first layout counts. A root that is null or no SmartComponent leaves the
// popup null, and the method throws before the starting width is recorded.
void SimpleFilledComponent::InitAfterAllGUILoaded(juce::Component* rootView)
{
    SmartComponent::InitAfterAllGUILoaded(rootView);
    auto* root = dynamic_cast<SmartComponent*>(rootView);
    mMessagePopup = root != nullptr
                        ? dynamic_cast<MessagePopup*>(root->FindChild(Names::kMessagePopup, true, 0))
                        : nullptr;
    if (mMessagePopup == nullptr)
        throw std::runtime_error(std::string("Mandatory component ") + Names::kMessagePopup + " not found");
    if (mScrollStart != -1 && !mShowAll)
        EmitPagingState();
    // This width stands for scale 1. Until the flag is set, UpdateChildBounds stops after the base
    // class's part, so neither items nor separators are placed.
    mInitialWidth = static_cast<float>(getWidth());
    mInitialWidthKnown = true;
    // Walks up from the direct parent and stops at the nearest zoomable ancestor. If there is
    // none, mZoomable keeps its earlier value.
    for (juce::Component* parent = getParentComponent(); parent != nullptr;
         parent = parent->getParentComponent())
        if (auto* zoomable = dynamic_cast<ZoomableComponent*>(parent))
        {
            mZoomable = zoomable;
            break;
        }
}

// Only stores the limits. SetItemCount passes them to the items it creates, so they must be set
// before the first fill; items that exist already are not changed. A length of 0 or less, or an
// empty character set, means no limit.
void SimpleFilledComponent::SetItemTextLimits(int maximumLength, std::string allowedCharacters)
{
    mMaxTextLength = maximumLength;
    mAllowedCharacters = std::move(allowedCharacters);
}

// The index runs over the whole pool, so it can also return a spare button that is hidden for
// reuse. Outside the pool the result is null.
EditableButton* SimpleFilledComponent::GetItem(int index) const
{
    return index >= 0 && index < static_cast<int>(mItems.size())
               ? mItems[static_cast<std::size_t>(index)].get()
               : nullptr;
}

// With a border the result is at least 0.1, even for a thickness of 0, so the test for more than 0
// in SetItemCount still switches the item's border on.
float SimpleFilledComponent::BorderThicknessPixels() const
{
    if (!HasBorder())
        return 0.0f;
    return std::max(0.1f, GetBorderThickness());
}

// Keeps the colour and replaces its alpha by the highlight alpha.
juce::Colour SimpleFilledComponent::HoverBorderColour(juce::Colour active) const
{
    const float alpha = mData.mHighlightAlpha;
    // Clamped to 0..255. The factor just below 256 spreads the fractions over all byte values
    // without reaching 256: 0.6 gives 153.59, cut to 153 (0x99).
    const auto byte = alpha <= 0.0f ? 0 : (alpha >= 1.0f ? 255 : static_cast<int>(alpha * 255.996f));
    return active.withAlpha(static_cast<juce::uint8>(byte));
}

// ---------------------------------------------------------------- items

void SimpleFilledComponent::SetItemCount(int count)
{
    // The pool only grows. Going from 5 items to 3 hides buttons 3 and 4, and going back to 5
    // shows the same two again, with the text and toggle state they last had until the caller sets
    // new ones. A negative count is treated as 0.
    count = std::max(0, count);
    const int n = mData.mElemByRow;
    const int before = static_cast<int>(mItems.size());
    mItems.reserve(static_cast<std::size_t>(count));
    for (int i = before; i < count; ++i)
    {
        auto item = std::make_unique<EditableButton>(
            getName().toStdString() + Names::kItemInfix + std::to_string(i), false);
        // Items are toggles: a click switches them, the selection is theirs.
        item->SetToggle(true);
        // A square is only a starting size. Relayout sets the real width, which depends on the
        // text or on the grid.
        const int height = static_cast<int>(static_cast<float>(mData.mItemHeight) * mScale);
        item->setSize(height, height);
        juce::Font font = GetFont();
        font.setHeight(std::clamp(mScale * font.getHeight(), 0.1f, 10000.0f));
        item->SetFont(font);
        ButtonIconAttributes icon = mData.mIcon;
        if (mIconShare > 0.0f)
            icon.mIconFontSize = mIconShare * static_cast<float>(height);
        item->SetIconAttributes(icon);
        ApplyItemStyle(*item);
        // The first item that has an icon fixes the icon's share of the item height, and items
        // made later reuse it. An icon 20 pixels high in a 40 pixel item gives 0.5, so an item
        // created at 60 pixels gets a 30 pixel icon and the proportions stay the same at any
        // scale.
        if (mIconShare <= 0.0f && height > 0 && item->HasIcon())
            mIconShare = item->GetIconFontHeight() / static_cast<float>(height);
        // A long name is shown shortened, from its first characters; the
        // item keeps the whole name.
        item->SetMaxDisplayLength(mData.mCharsBeforeEllipsis);
        item->SetJustification(GetJustification());
        item->SetBorderOffset(GetBorderOffset() * mScale);
        item->SetBorder(BorderThicknessPixels() > 0.0f);
        // The limits its users gave the column bound what is typed into an
        // item (the add item becomes a text field).
        if (mMaxTextLength > 0)
            item->SetEditorMaxLength(mMaxTextLength);
        if (!mAllowedCharacters.empty())
            item->SetEditorAllowedCharacters(mAllowedCharacters);
        // Each item owns its drawables, so it needs copies; the templates stay with the column for
        // the next items.
        for (const auto& drawable : mItemTemplates)
            item->AddDrawableImage(UIBuilderUtils::CopyDrawable(*drawable));
        if (!mItemTemplates.empty())
            item->UpdateChildBounds();
        // JUCE's parent doesn't own a child added by pointer. The item belongs to mItems, which
        // receives it on the next line.
        addAndMakeVisible(item.get());
        mItems.push_back(std::move(item));
    }
    // One separator for each full row of the pool. Dividing the old and the new count lets the
    // steps add up: with 3 per row, growing from 0 to 7 makes numbers 0 and 1, and growing on to
    // 10 makes number 2. Surplus ones, such as the last after exactly 6 items, are hidden by
    // PlaceSeparators.
    if (mData.mSeparator && n > 0)
        for (int k = before / n; k < count / n; ++k)
        {
            auto separator = std::make_unique<SmartComponent>(getName().toStdString() + Names::kItemInfix +
                                                              std::to_string(k));
            separator->setSize(getWidth(), std::max(1, static_cast<int>(2.0f * mScale)));
            separator->SetBackgroundColour(mData.mSeparatorColour);
            // Added without being shown, because a separator has no position until PlaceSeparators
            // has run.
            addChildComponent(separator.get());
            mSeparators.push_back(std::move(separator));
        }
    const int used = mUsedCount;
    if (used < count)
    {
        // Only buttons that existed before need this; those created above are visible already.
        for (int i = used; i < std::min(count, before); ++i)
            mItems[static_cast<std::size_t>(i)]->setVisible(true);
    }
    else
        for (int i = count; i < std::min(used, static_cast<int>(mItems.size())); ++i)
        {
            EditableButton& item = *mItems[static_cast<std::size_t>(i)];
            item.setVisible(false);
            for (std::size_t a = 0; a < item.GetAttachedComponentCount(); ++a)
                if (SmartComponent* attached = item.GetAttachedComponent(static_cast<unsigned>(a)))
                    attached->setVisible(false);
            // The title is a child of the column, not of the item, so hiding the item would leave
            // it on screen.
            if (SmartComponent* title = GetItemTitle(i))
                title->setVisible(false);
        }
    // Set only now, because the loops above compare the new count with the old one, and before
    // EmitIsEmpty, which reads it.
    mUsedCount = count;
    EmitIsEmpty();
}

// Normally the column is empty with no item in use. With mOneItemIsEmpty it reports empty at
// exactly one item.
void SimpleFilledComponent::EmitIsEmpty()
{
    const bool empty = mOneItemIsEmpty ? mUsedCount == 1 : mUsedCount == 0;
    Emit(mSignals.mIsEmpty, empty ? 1 : 0);
}

// Without an active colour of its own, a selected item keeps offColour, so text dimmed by the
// caller stays dimmed when the item is on. The refresh applies the new colours to the state the
// item has now.
void SimpleFilledComponent::ApplyItemTextColours(EditableButton& item, juce::Colour offColour)
{
    item.SetTextColours(offColour, Or(mData.mTextColourActive, offColour), mData.mTextColourHover);
    item.RefreshTextColour(item.GetToggleState());
}

// Called once for each item, when it is created, since it also registers the column as listener.
void SimpleFilledComponent::ApplyItemStyle(EditableButton& item)
{
    item.SetTextColour(GetTextColour());
    item.SetBackgroundColour(mData.mItemBgColour);
    // The button keeps its off colours from here and its on colours from
    // its toggle record.
    item.UpdateAfterChildrenLoading();
    ButtonToggleAttributes toggle;
    toggle.mIsToggle = true;
    // On the press, so that a click reaches the column with the new state.
    // Ctrl is the multi-selection key here, never a popup-menu click: the
    // column itself tells popup-menu clicks apart.
    toggle.mClickOnPress = true;
    toggle.mBgColourActive = mData.mItemActiveColour;
    toggle.mTextColourActive = mData.mTextColourActive;
    toggle.mTextColourHover = mData.mTextColourHover;
    // Without a border colour for the selected state, the selected text colour is used, and the
    // hover border is derived from the result.
    const juce::Colour activeBorder = Or(mData.mBorderColourActive, mData.mTextColourActive);
    toggle.mBorderColourActive = activeBorder;
    toggle.mBorderColourHover = HoverBorderColour(activeBorder);
    toggle.mImgOn = mData.mItemBgImgOn;
    toggle.mImgOff = mData.mItemBgImgOff;
    // An image missing for hover falls back to the plain image of the same state, so the item
    // doesn't lose its picture under the mouse.
    toggle.mImgHoverOn = mData.mItemBgImgOnHover.empty() ? mData.mItemBgImgOn : mData.mItemBgImgOnHover;
    toggle.mImgHoverOff = mData.mItemBgImgOffHover.empty() ? mData.mItemBgImgOff : mData.mItemBgImgOffHover;
    toggle.mImgDisable = mData.mItemBgImgDisable;
    item.SetToggleAttributes(toggle);
    item.SetBgDisableColour(mData.mItemDisableColour);
    item.SetBorderColour(GetBorderColour());
    item.SetBorderThickness(BorderThicknessPixels());
    item.SetHoverColour(mData.mItemHoverColour);
    ApplyItemTextColours(item, GetTextColour());
    item.SetDisabledTextColour(GetDisabledTextColour());
    item.AddListener(this);
    item.SetRoundedCorners(GetRoundedCorners());
    item.SetCornerSize(GetCornerSize());
    item.SetResizeFont(true);
    item.SetTextDisplay(GetTextDisplay());
}

// Replaces the column's contents. The configured last element is appended here, so callers pass
// the names without it. With collect true, later calls to SetNameState are recorded in mPending;
// clearPending drops what was recorded before.
void SimpleFilledComponent::SetItems(const std::vector<std::string>& names, bool collect, bool clearPending)
{
    std::vector<std::string> shown = names;
    if (mData.mLastElement)
        shown.push_back(mData.mLastElementName);
    SetItemCount(static_cast<int>(shown.size()));
    for (std::size_t i = 0; i < shown.size(); ++i)
    {
        if (i >= mItems.size())
            throw std::out_of_range("SmartFilledComponent: index out of range");
        EditableButton& item = *mItems[i];
        // The text must be in place before UpdateItem, which reads the name from the button to
        // decide on selection, match, image and title.
        item.SetText(shown[i]);
        // Only the add item is typed into; a reused item closes a field it
        // still showed.
        item.SetEditable(shown[i] == AddItemName());
        // A reused button may still have the text shift that Relayout gives names with a delete
        // mark, or the one UpdateItem gives resized elements. Without the reset, a button that
        // turns from a name into the last element would keep it.
        item.SetTextX(0);
        item.SetIconText({});
        item.UpdateIcon();
        item.SetJustification(GetJustification());
        UpdateItem(static_cast<int>(i));
    }
    UpdateListenersColour();
    // Comes after all the UpdateItem calls, because the layout skips items that these have hidden.
    UpdateChildBounds();
    mCollect = collect;
    if (clearPending)
        mPending.clear();
    // The lists are built only if the signal exists. What is sent is the selection that can be
    // seen: with A and C selected and B and C visible, the signal carries "C".
    if (mSignals.mComponentChanged != nullptr)
    {
        std::vector<std::string> selected = GetSelectedNames();
        std::vector<std::string> visible;
        for (const auto& item : mItems)
            if (item->isVisible())
                visible.push_back(item->GetText());
        // std::set_intersection needs both ranges sorted in the same order.
        std::sort(selected.begin(), selected.end());
        std::sort(visible.begin(), visible.end());
        std::vector<std::string> both;
        std::set_intersection(selected.begin(), selected.end(), visible.begin(), visible.end(),
                              std::back_inserter(both));
        Emit(mSignals.mComponentChanged, JoinWiredNames(both));
    }
}

// Brings one button in line with the name it carries: visibility, toggle state, colours, image and
// title. It doesn't place items in the flow or grid, so a change of visibility needs a layout
// afterwards. An index outside the pool throws.
void SimpleFilledComponent::UpdateItem(int index)
{
    if (index < 0 || index >= static_cast<int>(mItems.size()))
        throw std::out_of_range("SmartFilledComponent: index out of range");
    mUpdatingItem = true;
    EditableButton& item = *mItems[static_cast<std::size_t>(index)];
    const std::string name = item.GetText();
    // Read before the switch touches the toggle state, since IsSelected gets its answer from those
    // same states.
    bool selected = IsSelected(name);
    const bool matching = IsMatching(name);
    const bool used = index < mUsedCount;
    switch (mData.mNotMatching)
    {
    case NotMatching::kShow:
        item.setVisible(used);
        item.SetToggleState(selected);
        item.SetBackgroundColour(ItemBackgroundColour(index, selected));
        break;
    case NotMatching::kObscure:
    {
        item.setVisible(used);
        item.SetToggleState(selected);
        // In this mode an item stays bright and clickable if it matches or is selected, so a
        // selection that no longer matches can still be taken back. The others are disabled and
        // their text is drawn with alpha 0x66, which is 102 of 255 or 40 %.
        const bool lit = selected || matching;
        ApplyItemTextColours(item, lit ? GetTextColour()
                                       : GetTextColour().withAlpha(static_cast<juce::uint8>(0x66)));
        if (item.isEnabled() != lit)
            item.setEnabled(lit);
        item.SetBackgroundColour(ItemBackgroundColour(index, selected));
        break;
    }
    case NotMatching::kHide:
        item.setVisible(used && matching);
        // A name that is hidden is also deselected: its toggle goes off, and GetSelectedNames
        // stops listing it.
        if (!matching)
            selected = false;
        item.SetToggleState(selected);
        break;
    }
    if (mData.mNotMatching != NotMatching::kShow)
    {
        // Runs after the switch, which has just set the visibility, and can only take more items
        // away. The kShow mode ignores mShowSelectedOnly.
        if (mShowSelectedOnly && !item.GetToggleState())
            item.setVisible(false);
        else if (mData.mNotMatching == NotMatching::kObscure)
            item.setVisible(used);
    }
    if (mData.mElementResize && mElementBounds.has_value())
    {
        // Placed first, because the text offset on the next line is taken from the item's final
        // bounds.
        PlaceItemDecorations(index);
        item.SetTextX(item.getX() + item.getWidth() + 30);
        const std::string image = GetItemImagePath(name, false, true);
        if (!image.empty())
            item.SetImage("bg-image", image);
        else
        {
            // A reused button would otherwise go on showing the image of the name it had before.
            item.RemoveImage("bg-image");
            item.RemoveImage("bg-image-hover");
        }
    }
    if (mData.mTitleOutOfElement && mTitleBounds.has_value())
        UpdateItemTitle(index, name, selected, matching);
    // Called last, so that it sees the item with its final state, colours and title.
    DecorateItem(item, name, selected, matching);
    item.repaint();
    mUpdatingItem = false;
}

// Does nothing here, so UpdateItem leaves the item as it has set it up.
void SimpleFilledComponent::DecorateItem(EditableButton&, const std::string&, bool, bool) {}

// A title is created the first time its item needs one. After that it stays with the button and
// only its name, text and state change.
void SimpleFilledComponent::UpdateItemTitle(int index, const std::string& name, bool selected, bool matching)
{
    EditableButton& item = *mItems[static_cast<std::size_t>(index)];
    // For index 4 with two titles present, the vector grows to five; the slots in between stay
    // null until their own items are updated.
    if (mTitles.size() <= static_cast<std::size_t>(index))
        mTitles.resize(static_cast<std::size_t>(index) + 1);
    std::unique_ptr<SmartComponent>& title = mTitles[static_cast<std::size_t>(index)];
    // The types column's titles are the types themselves: buttons that
    // select them. Elsewhere a title only labels its item.
    const bool clickable = getName() == Names::kTypesFilter;
    if (title == nullptr)
    {
        juce::Font font = item.GetFont();
        font.setHeight(font.getHeight() * mData.mTitleFontSizeRatio);
        if (clickable)
        {
            auto button = std::make_unique<Button>(std::string(), true);
            const juce::Colour active = Or(mData.mBorderColourActive, mData.mTextColourActive);
            ButtonToggleAttributes toggle;
            toggle.mIsToggle = true;
            toggle.mClickOnPress = true;
            toggle.mBgColourActive = mData.mItemActiveColour;
            toggle.mTextColourActive = mData.mTextColourActive;
            toggle.mTextColourHover = mData.mTextColourHover;
            toggle.mBorderColourActive = active;
            toggle.mBorderColourHover = active.withAlpha(static_cast<juce::uint8>(0x99));
            button->SetTextColour(GetTextColour());
            button->SetBackgroundColour(mData.mItemBgColour);
            button->UpdateAfterChildrenLoading();
            button->SetToggleAttributes(toggle);
            button->SetBorder(true);
            button->SetBorderThickness(mScale * BorderThicknessPixels());
            button->AddListener(this);
            title = std::move(button);
        }
        else
        {
            title = std::make_unique<SmartComponent>(std::string());
            // Clicks go to what lies under the title.
            title->setInterceptsMouseClicks(false, false);
            title->SetTextMultiline(true);
            title->SetDisabledTextColour(item.GetDisabledTextColour());
        }
        title->SetJustification(juce::Justification(mData.mTitleJustification));
        title->SetFont(font);
        addAndMakeVisible(title.get());
    }
    // A reused item carries another name: its title follows.
    title->setName(getName() + Names::kTitleInfix + name);
    title->SetText(name);
    if (auto* button = dynamic_cast<Button*>(title.get()))
        button->SetToggleState(selected);
    else
        title->SetTextColour(selected ? mData.mTextColourActive : GetTextColour());
    // The title is a sibling of the item, so it doesn't inherit the item's disabled or hidden
    // state and both are copied here.
    title->setEnabled(!item.IsDisabledInTree());
    title->setVisible(matching && item.isVisible());
    PlaceItemDecorations(index);
}

DeclarativeUI::SmartComponent* SimpleFilledComponent::GetItemTitle(int index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < mTitles.size()
               ? mTitles[static_cast<std::size_t>(index)].get()
               : nullptr;
}

// ---------------------------------------------------------------- layout

int SimpleFilledComponent::NeededItemWidth(EditableButton& item) const
{
    // The text width rounded up, plus 10 pixels of margin and, for rounded corners, one corner
    // size. A text 61.2 pixels wide with corners of 8 needs 62 + 10 + 8 = 80.
    const juce::Font font = item.GetFont();
    int width = static_cast<int>(std::ceil(font.getStringWidthFloat(juce::String(item.GetText())))) + 10;
    if (GetRoundedCorners() != 0)
        width += static_cast<int>(GetCornerSize());
    return width;
}

// Places the items in use and then sets the column's height to fit them. An elem-by-row below 1
// gives a flow, in which each item is as wide as its text needs and rows wrap; otherwise items
// fill a grid of n equal columns. Item visibility has to be settled beforehand, except in a paged
// column, where it is decided here.
void SimpleFilledComponent::Relayout()
{
    // Setting the column's own bounds below can lead back into UpdateChildBounds, which returns
    // early while this flag is set. Without it the layout could call itself.
    mReorganizing = true;
    const float s = mScale;
    float gap = std::max(1.0f, static_cast<float>(mData.mPadding) * s);
    const int h = static_cast<int>(static_cast<float>(mData.mItemHeight) * s);
    const float hf = static_cast<float>(mData.mItemHeight) * s;
    const int columnWidth = getWidth();
    mCells.resize(mItems.size());
    int rows = 0;
    const int n = mData.mElemByRow;
    if (n < 1)
    {
        int x = 0;
        int flowRows = 1;
        bool placed = false;
        for (int i = 0; i < mUsedCount; ++i)
        {
            EditableButton& item = *mItems[static_cast<std::size_t>(i)];
            item.setSize(item.getWidth(), h);
            if (item.GetText().empty())
            {
                item.setVisible(false);
                continue;
            }
            // Visibility is UpdateItem's: an item it hid (shown-selected-only,
            // the lone last element) stays hidden here.
            int w = NeededItemWidth(item);
            // The add item can be a text field, so it isn't made narrower than it is now.
            if (item.GetText() == AddItemName())
                w = std::max(w, item.getWidth());
            if (!item.isVisible())
                continue;
            // Short names still get a button at least twice as wide as it is high.
            w = std::max(w, 2 * item.getHeight());
            const bool last = mData.mLastElement && i == mUsedCount - 1;
            // The last element stands for an action, not a name: a reused item
            // that carried a delete mark as a name drops it.
            if (mData.mCross && last)
                item.DetachComponent(item.getName().toStdString() + Names::kItemDeleteSuffix);
            // Leaves room for the delete mark, which the last element doesn't get. The text shift
            // further down makes way for the mark inside this extra width.
            if (mData.mCross && !last)
                w += static_cast<int>(30.0f * s);
            // The gap behind the item counts as well: with x = 200, w = 90 and a gap of 10, the
            // item fits a column 300 wide, but at 299 it starts a new row.
            if (static_cast<float>(x + w) + gap > static_cast<float>(columnWidth))
            {
                ++flowRows;
                x = 0;
            }
            // The row's top is computed in floats and cut to a whole pixel only at the end, so
            // rounding doesn't add up from row to row.
            const juce::Rectangle<int> cell(
                x, static_cast<int>(static_cast<float>(flowRows - 1) * (hf + gap)), w, h);
            item.setBounds(cell);
            // The cell is remembered because PlaceItemDecorations may move and resize the item
            // inside it, and must start from the cell each time.
            mCells[static_cast<std::size_t>(i)] = cell;
            if (mData.mCross && !last)
                item.SetTextX(static_cast<int>(-24.0f * s));
            item.SetCornerSize(GetCornerSize());
            item.SetBorderThickness(BorderThicknessPixels());
            PlaceItemDecorations(i);
            x += w + static_cast<int>(gap);
            placed = true;
        }
        rows = placed ? flowRows : 0;
    }
    else
    {
        // The cell width is cut to whole pixels and the gap then takes up what is left, so the
        // last column ends at the right edge. For a width of 322, n = 3 and a gap of 10, cw is 302
        // / 3 = 100 and the gap becomes 22 / 2 = 11, with columns at 0, 111 and 222. The new gap
        // also separates the rows. A single column skips this, as it would divide by zero.
        const int cw = static_cast<int>((static_cast<float>(columnWidth) - gap * static_cast<float>(n - 1)) /
                                        static_cast<float>(n));
        if (n != 1)
            gap = static_cast<float>(columnWidth - n * cw) / static_cast<float>(n - 1);
        const bool paged = mScrollStart != -1 && !mShowAll && mData.mMaxRows >= 1;
        const int first = paged ? mScrollStart : 0;
        // A page covers at most n * mMaxRows items: starting at 6 with 3 per row and 2 rows, it
        // holds the items 6 to 11.
        const int end = paged ? std::min(mUsedCount, mScrollStart + n * mData.mMaxRows) : mUsedCount;
        // Counts the cells filled, not the items, so hidden items leave no holes. With n = 3, k =
        // 4 is column 1 of row 1.
        int k = 0;
        int rowCounter = 0;
        for (int i = first; i < end; ++i)
        {
            EditableButton& item = *mItems[static_cast<std::size_t>(i)];
            // Only a column that doesn't page skips hidden items. In a paged one an item may be
            // hidden merely because it was off the previous page, so it gets its place here and is
            // shown further down.
            if (!item.isVisible() && mScrollStart == -1)
                continue;
            const int column = k % n;
            const int row = k / n;
            if (column == 0)
            {
                if (!mShowAll && mScrollStart != -1 && rowCounter >= mData.mMaxRows)
                    break;
                ++rowCounter;
            }
            // With dynamic widths an item can be narrower than its cell, but never wider, and the
            // columns still start at the same positions.
            const int width = mData.mDynamicWidth ? std::min(cw, NeededItemWidth(item)) : cw;
            const juce::Rectangle<int> cell(
                static_cast<int>(static_cast<float>(column) * (static_cast<float>(cw) + gap)),
                static_cast<int>(static_cast<float>(row) * hf + static_cast<float>(row) * gap), width, h);
            item.setBounds(cell);
            mCells[static_cast<std::size_t>(i)] = cell;
            item.SetCornerSize(GetCornerSize());
            item.SetBorderThickness(BorderThicknessPixels());
            PlaceItemDecorations(i);
            ++k;
        }
        // In a paged column the position alone decides what is shown, overriding what UpdateItem
        // chose. With mShowAll set, paged is false and all items in use are shown, together with
        // the components attached to them.
        if (mScrollStart != -1)
            for (int i = 0; i < mUsedCount; ++i)
            {
                const bool inside = !paged || (i >= first && i < end);
                EditableButton& item = *mItems[static_cast<std::size_t>(i)];
                item.setVisible(inside);
                for (std::size_t a = 0; a < item.GetAttachedComponentCount(); ++a)
                    if (SmartComponent* attached = item.GetAttachedComponent(static_cast<unsigned>(a)))
                        attached->setVisible(inside);
            }
        rows = rowCounter;
    }
    mRows = rows;
    // One padding above, below and between the rows. Two rows of 30 with padding 5 at scale 1 give
    // 60 + 15 = 75; bottom padding raises the extra from 15 to 2 * 15 + 15 = 45 and the height to
    // 105. Without rows, the height is just the scale cut to a whole number.
    int extra = (rows + 1) * mData.mPadding;
    if (mData.mBottomPadding)
        extra = 2 * extra + mData.mItemHeight / 2;
    int height = rows == 0 ? static_cast<int>(s)
                           : static_cast<int>(static_cast<float>(rows * mData.mItemHeight + extra) * s);
    // Rows stand at least a pixel apart, and a scaled row's top is rounded
    // down: the column reaches at least to its lowest item's bottom, which
    // it would otherwise cut off (and leave unclickable there).
    for (int i = 0; i < mUsedCount; ++i)
        if (const EditableButton& item = *mItems[static_cast<std::size_t>(i)]; item.isVisible())
            height = std::max(height, item.getBottom());
    setBounds(getX(), getY(), getWidth(), height);
    // Sent once the column has its new bounds, and before the flag is cleared, so a listener that
    // resizes the column in response doesn't start another layout.
    Emit(mSignals.mReorganized);
    mReorganizing = false;
}

// Must follow Relayout, as it takes its positions from the placed items. Separator k belongs above
// the first item of row k + 1, counted over visible items only: with 3 per row, number 0 goes
// above the fourth visible item. Separators with no such item are hidden.
void SimpleFilledComponent::PlaceSeparators()
{
    const int n = mData.mElemByRow;
    if (!mData.mSeparator || n == 0)
        return;
    std::vector<EditableButton*> visible;
    for (const auto& item : mItems)
        if (item->isVisible())
            visible.push_back(item.get());
    const int d = std::max(1, static_cast<int>(2.0f * mScale));
    // The separator's lower edge touches the top of the row. Resized elements sit lower in their
    // cells by the y of element-bounds, so that shift is taken off again to reach the top of the
    // cell.
    int offset = -d;
    if (mData.mElementResize && mElementBounds.has_value())
        offset -= static_cast<int>(static_cast<float>((*mElementBounds)[1]) * mScale);
    for (std::size_t k = 0; k < mSeparators.size(); ++k)
    {
        const std::size_t firstOfRow = (k + 1) * static_cast<std::size_t>(n);
        SmartComponent& separator = *mSeparators[k];
        if (firstOfRow < visible.size())
        {
            separator.setBounds(0, visible[firstOfRow]->getY() + offset, getWidth(), d);
            separator.setVisible(true);
        }
        else
            separator.setVisible(false);
    }
}

void SimpleFilledComponent::PlaceItemDecorations(int index)
{
    EditableButton* item = GetItem(index);
    if (item == nullptr)
        return;
    const float s = mScale;
    if (mData.mElementResize && mElementBounds.has_value())
    {
        // From the cell, never from the item's present place: placing again
        // gives the same bounds.
        if (static_cast<std::size_t>(index) >= mCells.size())
            mCells.resize(static_cast<std::size_t>(index) + 1);
        juce::Rectangle<int>& cell = mCells[static_cast<std::size_t>(index)];
        // An item that hasn't been laid out yet has no cell; its present bounds are taken as the
        // cell until Relayout records the real one.
        if (cell.isEmpty())
            cell = item->getBounds();
        const auto& [ex, ey, ew, eh] = *mElementBounds;
        // The element bounds are relative to the cell and unscaled. A cell at (100, 40) with
        // bounds 10,5,60,60 at scale 2 puts the item at (120, 50) with a size of 120 by 120.
        item->setBounds(cell.getX() + static_cast<int>(static_cast<float>(ex) * s),
                        cell.getY() + static_cast<int>(static_cast<float>(ey) * s),
                        static_cast<int>(static_cast<float>(ew) * s),
                        static_cast<int>(static_cast<float>(eh) * s));
        item->SetCornerSize(200.0f);
        item->SetBorderThickness(2.0f * s * BorderThicknessPixels());
        item->SetBorderOffset(s * GetBorderOffset());
    }
    // The title is placed relative to the item, so this has to come after the item has been moved.
    if (SmartComponent* title = GetItemTitle(index); title != nullptr && mTitleBounds.has_value())
    {
        const auto& [tx, ty, tw, th] = *mTitleBounds;
        // A type's title is as wide as its name.
        const int width = getName() == Names::kTypesFilter
                              ? static_cast<int>(std::ceil(
                                    title->GetFont().getStringWidthFloat(juce::String(title->GetText())))) +
                                    20
                              : static_cast<int>(static_cast<float>(tw) * s);
        title->setBounds(item->getX() + static_cast<int>(static_cast<float>(tx) * s),
                         item->getY() + static_cast<int>(static_cast<float>(ty) * s), width,
                         static_cast<int>(static_cast<float>(th) * s));
    }
}

// The entry point for each change of size. The base class's part runs even when the layout is
// skipped.
void SimpleFilledComponent::UpdateChildBounds()
{
    SmartComponent::UpdateChildBounds();
    if (!mInitialWidthKnown || mReorganizing)
        return;
    // A column that started 400 wide and is now 600 gets scale 1.5. A starting width of 0 would
    // divide by zero, so the scale then stays as it was.
    if (mInitialWidth > 0.0f)
        mScale = static_cast<float>(getWidth()) / mInitialWidth;
    const int h = static_cast<int>(static_cast<float>(mData.mItemHeight) * mScale);
    for (const auto& item : mItems)
    {
        // Resets each item to a square of the new height. This drops widths from the previous
        // layout, which Relayout would otherwise use as a lower limit for the add item.
        item->setSize(h, h);
        item->UpdateIcon();
    }
    Relayout();
    PlaceSeparators();
}

// Gives the file for a name's image, or an empty string if there is none. Only files that were
// found are cached, so a miss is looked up again on the next call.
std::string SimpleFilledComponent::GetItemImagePath(const std::string& name, bool hover,
                                                    bool tryDefault) const
{
    const std::string key = hover ? name + "_hover" : name;
    if (const auto cached = mImageCache.find(key); cached != mImageCache.end())
        return cached->second;
    if (mData.mImagePath.empty())
        return {};
    // The parts are joined without adding a separator, so image-path has to end with one: "packs/"
    // and the name "Bass" give "packs/Bass.png", or "packs/hover/Bass.png" for the hover image.
    const std::string folder = mData.mImagePath + (hover ? "hover/" : "");
    std::string found;
    VelkaroImageManager& images = *VelkaroImageManager::GetInstance();
    if (!images.FindImageFile(folder + name + "." + mData.mImageType, found, false, false) &&
        (!tryDefault || !images.FindImageFile(folder + "default." + mData.mImageType, found, false, false)))
        return {};
    mImageCache[key] = found;
    return found;
}

// ---------------------------------------------------------------- selection

std::vector<std::string> SimpleFilledComponent::GetSelectedNames() const
{
    // Only the items in use: a button kept hidden for reuse keeps its last
    // name and state, which are no selection.
    std::set<std::string> names;
    // The set makes the result sorted and free of duplicates. The add item and the last element
    // stand for actions, so they are left out even when their buttons are on.
    for (int i = 0; i < mUsedCount; ++i)
    {
        const EditableButton* item = mItems[static_cast<std::size_t>(i)].get();
        const std::string name = item->GetText();
        if (name == AddItemName() || (mData.mLastElement && name == mData.mLastElementName))
            continue;
        if (item->GetToggleState())
            names.insert(name);
    }
    return {names.begin(), names.end()};
}

// In display order and including hidden items, the add item and the last element; callers that
// want only real names must take those out.
std::vector<std::string> SimpleFilledComponent::GetItemNames() const
{
    std::vector<std::string> names;
    for (int i = 0; i < mUsedCount; ++i)
        names.push_back(mItems[static_cast<std::size_t>(i)]->GetText());
    return names;
}

// Here each name matches, so kHide hides nothing and kObscure dims nothing on account of a search.
bool SimpleFilledComponent::IsMatching(const std::string&) const
{
    return true;
}

bool SimpleFilledComponent::IsSelected(const std::string& name) const
{
    // The same rule as GetSelectedNames, without building the list: every
    // item update asks this, so a copy of the selection each time made a
    // column's refill grow with the square of its items.
    if (name == AddItemName() || (mData.mLastElement && name == mData.mLastElementName))
        return false;
    for (int i = 0; i < mUsedCount; ++i)
    {
        const EditableButton& item = *mItems[static_cast<std::size_t>(i)];
        if (item.GetToggleState() && item.GetText() == name)
            return true;
    }
    return false;
}

// A name that no item in use carries counts as not disabled.
bool SimpleFilledComponent::IsItemDisabled(const std::string& name) const
{
    for (int i = 0; i < mUsedCount; ++i)
        if (mItems[static_cast<std::size_t>(i)]->GetText() == name &&
            mItems[static_cast<std::size_t>(i)]->IsDisabledInTree())
            return true;
    return false;
}

// The first item in use with this text, or -1. Spare buttons are not searched, so an old name left
// on one of them isn't found.
int SimpleFilledComponent::GetItemIndex(const std::string& text) const
{
    for (int i = 0; i < mUsedCount; ++i)
        if (mItems[static_cast<std::size_t>(i)]->GetText() == text)
            return i;
    return -1;
}

// Replaces the whole selection; wanted names that have no item are ignored. Only the toggle states
// change, so a caller that needs visibility or dimming to follow must run UpdateItem as well, as
// ClearSelection does. The signal carries the selection that results, not the list passed in.
void SimpleFilledComponent::SetSelectedNames(const std::vector<std::string>& names, bool emit)
{
    const std::unordered_set<std::string> wanted(names.begin(), names.end());
    for (const auto& item : mItems)
        item->SetToggleState(wanted.count(item->GetText()) != 0);
    // Once, with the final selection: listeners never see a half-applied one.
    if (emit)
        Emit(mSignals.mSelectedNames, JoinWiredNames(GetSelectedNames()));
}

void SimpleFilledComponent::ClearSelection()
{
    // All states are cleared before the first UpdateItem, since that asks IsSelected, which
    // searches the toggles of the other items too. No signal is sent.
    SetSelectedNames({}, false);
    for (int i = 0; i < mUsedCount; ++i)
        UpdateItem(i);
}

// The reserved text that marks the add item: SetItems makes the item carrying it editable, and the
// selection queries skip it.
std::string SimpleFilledComponent::AddItemName() const
{
    return Names::kAddItemName;
}

// Records and announces a change of one name, but doesn't switch the item's toggle. The emit flag
// governs only the signal for the single name; the full selection is sent in either case. Empty
// names and the add item are ignored.
void SimpleFilledComponent::SetNameState(int state, const std::string& name, bool, bool emit)
{
    if (name.empty() || name == AddItemName())
        return;
    if (mCollect)
    {
        // One entry per name, where the latest state wins and the first position is kept: A on, B
        // on, A off leaves A off, B on.
        const auto found = std::find_if(mPending.begin(), mPending.end(),
                                        [&](const auto& entry) { return entry.first == name; });
        if (found != mPending.end())
            found->second = state;
        else
            mPending.emplace_back(name, state);
    }
    if (emit)
        Emit(mSignals.mAddOrRemoveNames, name, state);
    Emit(mSignals.mSelectedNames, JoinWiredNames(GetSelectedNames()));
}

// Goes through SetNameState for each name, so listeners of the full selection are called once per
// name, not once at the end.
void SimpleFilledComponent::AddNames(const std::vector<std::string>& names, bool multi, bool emit)
{
    for (const std::string& name : names)
        SetNameState(1, name, multi, emit);
}

void SimpleFilledComponent::AddName(const std::string& name)
{
    // The names in use, without the last element, which SetItems appends
    // again.
    std::vector<std::string> names = GetItemNames();
    if (mData.mLastElement && !names.empty())
        names.pop_back();
    // Makes sure the list ends with exactly one add item. If it does already, nothing changes. If
    // name also occurs before the last entry, that last entry is replaced: {"Bass", "Lead",
    // "Bass"} with "Bass" becomes "Bass", "Lead" and the add item. Otherwise the add item is
    // appended.
    if (!names.empty() && names.back() == AddItemName())
    {
    }
    else if (names.size() >= 2 && std::find(names.begin(), names.end() - 1, name) != names.end() - 1)
        names.back() = AddItemName();
    else
        names.push_back(AddItemName());
    // Refilling this way also stops the collecting of changes and drops those still pending.
    SetItems(names, false, true);
}

// Only kObscure paints a selected item's base background in the active colour. In the other modes
// the base stays plain, and the active colour comes from the toggle record set in ApplyItemStyle.
juce::Colour SimpleFilledComponent::ItemBackgroundColour(int, bool selected) const
{
    return mData.mNotMatching == NotMatching::kObscure && selected ? mData.mItemActiveColour
                                                                   : mData.mItemBgColour;
}

// Tells listeners which title colour to use, depending on whether at least one name is selected.
// Each case has its own setting and falls back to the column's normal or active text colour.
void SimpleFilledComponent::UpdateListenersColour()
{
    const juce::Colour colour = GetSelectedNames().empty()
                                    ? Or(mData.mTitleTextColour, GetTextColour())
                                    : Or(mData.mTitleTextSelectedColour, mData.mTextColourActive);
    Emit(mSignals.mUpdateListenersColor, WiredColourText(colour));
}

} // namespace Velkaro::JuceVelkaroLib
