/*
 * Shows a discrete parameter as a text with a popup menu and writes the chosen item back. Two
 * numberings run through the code: the item index is the parameter's own, the display index is the
 * position in the menu, and mParamToDisplay and mDisplayToParam translate between them, with -1
 * for no counterpart. Parameter changes go through UpdateViewFromModel, which derives
 * mDisplayValue and the text. User choices set mDisplayValue first and then call
 * SetParamFromDisplayValue. BuildMenu also copies the list into mMenuTable, so that OnMenuResult
 * can check a choice that arrives later.
 */
#include "jucevelkarolib/src/widgets/controls/Combobox.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <sstream>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/appearance/VFont.h"
#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/host/PopupMenuLaunch.h"
#include "jucevelkarolib/src/widgets/tooltips/ParamTooltipManager.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{
// The attributes the element is read from and its attribute map lists.
namespace ComboboxAttribute
{
constexpr const char* kNbCharMax = "nb-char-max";
constexpr const char* kHeader = "header";
constexpr const char* kHeaderName = "header-name";
constexpr const char* kShowPopup = "show-popup";
constexpr const char* kUsesIcon = "uses-icon";
constexpr const char* kBgActiveColor = "bg-active-color";
constexpr const char* kDefaultText = "default-text";
constexpr const char* kItemHeight = "item-height";
} // namespace ComboboxAttribute
} // namespace

using DeclarativeUI::IParameterController;
using DeclarativeUI::SmartComponent;
using XmlAttribute = rapidxml::xml_attribute<char>;

namespace
{

// Pieces are not trimmed, so "A, B" gives "A" and " B". An empty piece in the middle is kept
// unless skipEmpty is set, but getline yields none after a trailing separator: "A,B," gives two
// pieces and an empty text gives none.
std::vector<std::string> SplitComboboxText(const std::string& text, char separator, bool skipEmpty)
{
    std::vector<std::string> pieces;
    std::string piece;
    std::istringstream stream(text);
    while (std::getline(stream, piece, separator))
        if (!skipEmpty || !piece.empty())
            pieces.push_back(piece);
    return pieces;
}

// The line is a parameter because __LINE__ written in here would name this helper and not the
// place that reports the error.
void LogComboboxError(const char* category, int line, const char* operation, const std::string& message)
{
    GetLogger().Log(category, CLog::Error, DeclarativeUI::GuiLogLocation(__FILE__, line, operation), message);
}

// Compares whole texts, case included. With duplicate texts the first item wins, and -1 means not
// found.
int FindItemText(const std::vector<std::string>& items, const std::string& text)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == text)
            return static_cast<int>(i);
    return -1;
}

} // namespace

void ComboboxIconItem::Paint(juce::Graphics& g)
{
    // The row is a child of the menu's own item component, so the hover test asks the parent and
    // includes its children. Without a parent the row is drawn as not highlighted.
    bool highlighted = false;
    if (auto* parent = getParentComponent())
        highlighted = parent->isMouseOver(true);
    // The row of the current item keeps its background under the mouse, so it stays recognisable.
    g.setColour(highlighted && !mActive ? GetHoverColour() : GetBackgroundColour());
    g.fillRect(getLocalBounds());
    VDrawable::Paint(g);
}

Combobox::Combobox(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   std::uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, paramId, this)
{
    CheckDiscrete(paramId);
    SetClickedOnPress(true);
    // One flag per item, indexed by item and not by menu position, so reordering the menu leaves
    // the flags valid. A negative count is treated as zero.
    mDisabledItems.assign(static_cast<std::size_t>(std::max(0, Controller().GetItemCount())), false);
    // The index tables must exist before the first UpdateViewFromModel, which looks the current
    // item up in them.
    ResetDisplayOrder();
    mDisplayValue = 0;
    UpdateViewFromModel();
    // UpdateViewFromModel refreshes the text only with mUpdateSelectedText set, so the first text
    // is set here regardless of that option.
    UpdateTextValue();
    SetParamTooltipPopup(false);
}

Combobox::~Combobox() = default;

IParameterController& Combobox::Controller()
{
    return *GetParameterController(kNoParamId);
}

std::unique_ptr<SmartComponent> Combobox::Create(const Node* node, const std::string& name,
                                                 DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for combobox " + name, {kSource});
    // The parameters are read before the object exists, because the constructor needs the
    // parameter id to bind its controller and size its tables.
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    auto combobox = std::make_unique<Combobox>(name, shared.mGenerator,
                                               static_cast<std::uint32_t>(parameters.currentParamId));
    combobox->SetComboboxAttributes(node, shared, parameters);
    return combobox;
}

// The order of the steps matters. The main display order comes first because submenus take the
// positions after it, and the view is updated at the end, once texts, order and limits are known.
// An inconsistent attribute throws, naming the component.
void Combobox::SetComboboxAttributes(const Node* node, DeclarativeUI::SShared& shared,
                                     const DeclarativeUI::ParametersAttributes& parameters)
{
    DeclarativeUI::ParametersAttributes::InitViewControlled(*node, getName().toStdString(), shared,
                                                            parameters, *this, false, mExtras);
    InitMidiAssignables(shared.mMidiAssignmentManager, this);
    const std::string name = getName().toStdString();
    const std::string element = xml_tools::NameOf(*node);
    const UIBuilderUtils::ElementReader reader(node, shared);
    auto find = [&](const char* attribute) { return reader.Find(attribute); };
    auto boolean = [&](const XmlAttribute* a)
    { return xml_tools::GetBoolWithConstants(a, element, shared.mNumericConstants); };
    auto text = [&](const char* attribute) { return reader.String(attribute, ""); };
    auto resolved = [&](const XmlAttribute* a)
    { return UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*a), shared.mTextConstants); };

    if (const auto* a = find(ComboboxAttribute::kNbCharMax))
        mNbCharMax = std::atoi(xml_tools::ValueOf(*a).c_str());
    if (const auto* a = find(ComboboxAttribute::kItemHeight))
        mItemHeight =
            static_cast<int>(UIBuilderUtils::EvaluateExpression(resolved(a), shared.mNumericConstants));
    if (const auto* a = find(ComboboxAttribute::kHeader))
        mHeader = boolean(a);
    mDefaultText = text(ComboboxAttribute::kDefaultText);
    if (const auto* a = find(ComboboxAttribute::kUsesIcon))
        mUsesIcon = boolean(a);
    if (mUsesIcon)
        if (const auto* a = find(ComboboxAttribute::kBgActiveColor))
            mBgActiveColour = VColour::GetColourFromAttribute(a, shared);
    if (const std::string header = text(ComboboxAttribute::kHeaderName); !header.empty())
        mHeaderName = header;

    const std::vector<std::string>& items = Controller().GetItemNames();
    const auto* order = find("display-order");
    const auto* exclude = find("exclude-elements");
    // Both attributes define the complete main list, so only one of them can be given.
    if (order != nullptr && exclude != nullptr)
        ThrowCException(name + ": display-order and exclude-elements are not compatible", {kSource});
    if (order != nullptr)
        ReadDisplayOrder(resolved(order));
    if (exclude != nullptr)
    {
        // Empty pieces are kept here, so a doubled comma looks for an item with an empty text and
        // throws if there is none.
        const std::vector<std::string> excluded = SplitComboboxText(resolved(exclude), ',', false);
        for (const std::string& piece : excluded)
            if (FindItemText(items, piece) < 0)
                ThrowCException(name + ": exclude-elements: '" + piece + "' not found in text array.",
                                {kSource});
        // The remaining items keep their original order. With items A, B, C, D and "B" excluded,
        // kept is {0, 2, 3}, which leaves one position free at the end of the display table. Items
        // that share an excluded text all drop out.
        std::vector<int> kept;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (std::find(excluded.begin(), excluded.end(), items[i]) == excluded.end())
                kept.push_back(static_cast<int>(i));
        SetDisplayOrder(kept);
    }
    if (const std::string disabled = text("disable-elements"); !disabled.empty())
        for (const std::string& piece : SplitComboboxText(disabled, ',', false))
        {
            const int index = FindItemText(items, piece);
            if (index < 0)
                ThrowCException(name + ": disable-elements: '" + piece + "' not found in text array.",
                                {kSource});
            // The flag only affects the menu row; the item keeps its position and can still be
            // reached by SelectNext, SelectPrevious or SwitchToIdx.
            SetItemDisabled(index, true);
        }
    if (const std::string renamed = text("renamed-elements"); !renamed.empty())
    {
        // The format is "old,new;old,new". If an old text appears twice, the last pair counts.
        std::map<std::string, std::string> table;
        for (const std::string& entry : SplitComboboxText(renamed, ';', true))
        {
            const std::vector<std::string> pair = SplitComboboxText(entry, ',', false);
            // A pair with an empty new text also ends up here: "A," splits into one piece only, so
            // an item cannot be renamed to nothing.
            if (pair.size() != 2)
                ThrowCException(name + ": renamed-elements badly formatted", {kSource});
            table[pair[0]] = pair[1];
        }
        for (const auto& entry : table)
            if (FindItemText(items, entry.first) < 0)
                ThrowCException(name + ": renamed-elements: '" + entry.first + "' not found in text array.",
                                {kSource});
        // The table is taken over only after all its keys were found among the items.
        mReplacementTexts = std::move(table);
    }

    // Submenus append to the display table and need free positions in it. Without display-order or
    // exclude-elements the main list already fills the table, and an entry in a submenu makes
    // AddSubMenu throw.
    for (const Node* child = node->first_node("submenu"); child != nullptr;
         child = child->next_sibling("submenu"))
        AddSubMenu(*child);

    if (const auto* a = find(ComboboxAttribute::kShowPopup))
        mShowPopup = boolean(a);
    // The other drop-down attributes are read only if this one is present, even when its value is
    // false.
    if (const auto* a = find("display-drop-down"))
    {
        mDisplayDropDown = boolean(a);
        mDropDownIcon = reader.String("custom-dropdown-icon", "\xEE\xA4\x88");
        // A negative size stands for the height of the component, see DropDownSize.
        mDropDownSize = reader.Float("drop-down-size", -1.0f);
        mDropDownFont =
            CSingleton<VFont>::GetInstance()->GetFont(reader.String("drop-down-font", "Velkaro.ttf"));
        if (const auto* r = find("responsive-drop-down"))
            mResponsiveDropDown = boolean(r);
        if (const auto* c = find("drop-down-color"))
            mDropDownColour = VColour::GetColourFromAttribute(c, shared);
        // This has no effect while the component has no width yet; UpdateAfterChildrenLoading
        // calls it again.
        NarrowTextForDropDown();
    }
    if (const auto* a = find("update-selected-text"))
        mUpdateSelectedText = boolean(a);
    if (const auto* a = find("force-notify-param"))
        mForceNotifyParam = boolean(a);
    ParamTooltipManager::Register(shared, *this, *this, parameters);
    // SetDisplayOrder may already have updated the view, but before the submenus, new texts and
    // options were in place. An item that sits in a submenu gets its display index only now.
    UpdateViewFromModel();
}

// Position in the text is the display index, the number is the item index: "2_0_1" shows item 2
// first, then items 0 and 1. The list may be shorter than the item count, which hides the rest,
// but not longer. Text that does not start with a number makes std::stoi throw.
void Combobox::ReadDisplayOrder(const std::string& value)
{
    const std::vector<std::string> pieces = SplitComboboxText(value, '_', true);
    if (pieces.size() > static_cast<std::size_t>(Controller().GetItemCount()))
        ThrowCException("display-order " + value + " attribute on component " + getName().toStdString() +
                            " not well formed (idxVstX_idxVstY_...)",
                        {kSource});
    std::vector<int> order;
    for (const std::string& piece : pieces)
        order.push_back(std::stoi(piece));
    SetDisplayOrder(order);
}

void Combobox::AddSubMenu(const Node& child)
{
    const auto* title = child.first_attribute("title");
    const auto* order = child.first_attribute("display-order");
    // A submenu without a title or without entries is skipped silently, unlike a malformed one,
    // which throws.
    if (title == nullptr || order == nullptr || title->value_size() == 0 || order->value_size() == 0)
        return;
    const std::string value = xml_tools::ValueOf(*order);
    const std::vector<std::string> pieces = SplitComboboxText(value, '_', true);
    const int n = Controller().GetItemCount();
    if (pieces.size() > static_cast<std::size_t>(n))
        ThrowCException("display-order " + value + " attribute on component " + getName().toStdString() +
                            " not well formed (idxVstX_idxVstY_...)",
                        {kSource});
    SubMenu menu;
    menu.title = xml_tools::ValueOf(*title);
    for (const std::string& piece : pieces)
    {
        const int t = std::stoi(piece);
        // Both the next free position and the item index must lie within the item count, since
        // they index the two tables below.
        if (mEntryCount >= n || t < 0 || t >= n)
            ThrowCException("display-order " + value + " attribute on component " + getName().toStdString() +
                                " out of order for indexParam " + std::to_string(mEntryCount),
                            {kSource});
        // Numbering continues after the entries already present. With four items and a main order
        // of "0_1", a submenu "2_3" gets display indices 2 and 3. mMainCount stays at 2, which is
        // how BuildMenu knows where the main rows end.
        const int d = mEntryCount;
        menu.displayIndices.push_back(static_cast<std::uint32_t>(d));
        mParamToDisplay[static_cast<std::size_t>(t)] = d;
        mDisplayToParam[static_cast<std::size_t>(d)] = t;
        ++mEntryCount;
    }
    mSubMenus.push_back(std::move(menu));
}

// ---------------------------------------------------------------- display order

void Combobox::ResetDisplayOrder()
{
    // Restores the identity order: both tables have one element per item, each item stands at its
    // own index, and all of them count as main entries.
    const int n = std::max(0, Controller().GetItemCount());
    mParamToDisplay.resize(static_cast<std::size_t>(n));
    mDisplayToParam.resize(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        mParamToDisplay[static_cast<std::size_t>(k)] = mDisplayToParam[static_cast<std::size_t>(k)] = k;
    mEntryCount = n;
    mMainCount = static_cast<std::size_t>(n);
}

// Replaces the main list. With four items, {2, 0} gives mDisplayToParam {2, 0, -1, -1} and
// mParamToDisplay {1, -1, 0, -1}, so items 1 and 3 have no row. Positions from mEntryCount on are
// free for submenus.
void Combobox::SetDisplayOrder(const std::vector<int>& list)
{
    std::fill(mParamToDisplay.begin(), mParamToDisplay.end(), -1);
    std::fill(mDisplayToParam.begin(), mDisplayToParam.end(), -1);
    mEntryCount = 0;
    const int n = static_cast<int>(mParamToDisplay.size());
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        const int t = list[i];
        // The item index is checked before it is used as an index; a value outside 0 to n - 1
        // throws.
        if (t >= n || t < 0)
            ThrowCException(getName().toStdString() + " out of order for indexParam " + std::to_string(t),
                            {kSource});
        if (static_cast<int>(i) >= n)
            ThrowCException(getName().toStdString() + " out of order for indexDisplay " + std::to_string(i),
                            {kSource});
        // An item listed twice gets two rows, and this table remembers the later one, which is
        // then the row marked as current.
        mParamToDisplay[static_cast<std::size_t>(t)] = static_cast<int>(i);
        mDisplayToParam[i] = t;
        ++mEntryCount;
    }
    mMainCount = static_cast<std::size_t>(mEntryCount);
    UpdateViewFromModel();
}

bool Combobox::IsItemDisabled(int itemIndex) const
{
    // An index outside the list counts as not disabled.
    return itemIndex >= 0 && static_cast<std::size_t>(itemIndex) < mDisabledItems.size() &&
           mDisabledItems[static_cast<std::size_t>(itemIndex)];
}

void Combobox::SetItemDisabled(int itemIndex, bool disabled)
{
    // Indices outside the list are ignored, so a slot call with a wrong number changes nothing.
    if (itemIndex >= 0 && static_cast<std::size_t>(itemIndex) < mDisabledItems.size())
        mDisabledItems[static_cast<std::size_t>(itemIndex)] = disabled;
}

// ---------------------------------------------------------------- model

void Combobox::CollectParamSnapshot(std::vector<ParamTooltipEntry>& entries)
{
    // The vector may already hold entries of other widgets. Remembering its size finds the first
    // entry added by the base class, whose text is then replaced by the one shown, so renamed or
    // shortened items read as the user sees them.
    const std::size_t first = entries.size();
    IViewControlled::CollectParamSnapshot(entries);
    if (entries.size() > first && !GetText().empty())
        entries[first].text = GetText();
}

void Combobox::OnParameterChanged(std::uint32_t)
{
    DeclarativeUI::GuardGuiCallback("OnParamValueChanged", getName().toStdString(),
                                    [this] { UpdateViewFromModel(); });
}

// Turns the parameter's value into the item index, the display index and the text, then emits the
// discrete value signal.
void Combobox::UpdateViewFromModel()
{
    IParameterController& controller = Controller();
    const int n = controller.GetItemCount();
    // The number of items can change while the widget lives. The tables are then rebuilt in
    // identity order and the disabled flags cleared, because indices into the former list mean
    // nothing for the new one.
    if (mParamToDisplay.size() != static_cast<std::size_t>(std::max(0, n)))
    {
        ResetDisplayOrder();
        mDisabledItems.assign(static_cast<std::size_t>(std::max(0, n)), false);
    }
    float v = controller.GetValue();
    // Written as a negated comparison so that NaN is caught too; it is logged and treated as 0.
    if (!(v >= 0.0f))
    {
        LogComboboxError("gui", __LINE__, "UpdateViewFromModel",
                         "Combobox updated to a negative value\n[LOG] ## getName() = " +
                             getName().toStdString() + "\n[LOG] ## param_value = " + std::to_string(v));
        v = 0.0f;
    }
    else if (v > 1.0f)
    {
        LogComboboxError("gui", __LINE__, "UpdateViewFromModel",
                         "Combobox updated to a > 1 value\n[LOG] ## getName() = " + getName().toStdString() +
                             "\n[LOG] ## param_value = " + std::to_string(v));
        v = 1.0f;
    }
    // Reverses ValueOfItem. With four items, item 1 has the value 1/3, and 1/3 * 4 = 1.33 is cut
    // to 1. The value 1.0 gives 4 and is clamped to the last item, 3.
    const int k = n < 1 ? 0 : std::clamp(static_cast<int>(v * static_cast<float>(n)), 0, n - 1);
    // This becomes -1 if the current item has no row, for instance because it was excluded.
    mDisplayValue = mParamToDisplay.empty() ? 0 : mParamToDisplay[static_cast<std::size_t>(k)];
    if (mUpdateSelectedText)
        UpdateTextValue();
    // The signal carries the item index, not the display index, and is sent on each update,
    // whether or not the item changed.
    if (auto* signal = GetDiscreteValueChangedSignal())
        (*signal)(k);
}

void Combobox::UpdateTextValue()
{
    IParameterController& controller = Controller();
    // The text follows the controller's item index and not mDisplayValue, so an item without a
    // menu row still shows its name.
    const int k = controller.GetItemIndex();
    const std::vector<std::string>& items = controller.GetItemNames();
    // No current item: the old text is left in place.
    if (k < 0)
    {
        repaint();
        return;
    }
    if (static_cast<std::size_t>(k) >= items.size())
    {
        LogComboboxError("parameters", __LINE__, "UpdateTextValue",
                         "Combobox::UpdateTextValue failed\n[LOG] ## item_index = " + std::to_string(k) +
                             "\n[LOG] ## getName() = " + getName().toStdString() +
                             "\n[LOG] ## GetParameterController().GetTextArray().size() = " +
                             std::to_string(items.size()));
        repaint();
        return;
    }
    std::string t = items[static_cast<std::size_t>(k)];
    // A rename from the XML goes by the item's original text and takes precedence over a text set
    // through the SetItemText slot, which goes by index.
    if (const auto renamed = mReplacementTexts.find(t); renamed != mReplacementTexts.end())
        t = renamed->second;
    else if (const auto set = mItemTexts.find(k); set != mItemTexts.end())
        t = set->second;
    // A negative limit means no limit, and a limit of 0 empties the text. The length counts bytes
    // of the string, not characters.
    if (mNbCharMax >= 0 && static_cast<std::size_t>(mNbCharMax) < t.size())
        t.resize(static_cast<std::size_t>(mNbCharMax));
    // Setting the text and emitting the signal can run foreign code that deletes this combobox.
    // The SafePointer then becomes null, and the method returns before it touches a member again.
    const juce::Component::SafePointer<Combobox> self(this);
    // A default text hides the item's text on the widget, while the text signal below still
    // carries the item's own text.
    SetText(mDefaultText.empty() ? t : mDefaultText);
    if (self == nullptr)
        return;
    EmitTextChanged(t);
    if (self == nullptr)
        return;
    if (mSwitchIdx)
        (*mSwitchIdx)(k);
    repaint();
}

// Returns the item index for the current row. -1 says that the current item has no row or that the
// index was out of range, and 0 is returned if the parameter has no items.
int Combobox::GetParamIdxDisplayed() const
{
    if (mDisplayValue == -1)
        return -1;
    if (mDisplayToParam.empty())
        return 0;
    if (mDisplayValue >= 0 && static_cast<std::size_t>(mDisplayValue) < mDisplayToParam.size())
        return mDisplayToParam[static_cast<std::size_t>(mDisplayValue)];
    LogComboboxError("parameters", __LINE__, "GetParamIdxDisplayed",
                     "Combobox::UpdateTextValue failed - invalid mDisplayValue\n[LOG] ## mDisplayValue = " +
                         std::to_string(mDisplayValue) +
                         "\n[LOG] ## mDisplayToParam.size() = " + std::to_string(mDisplayToParam.size()));
    return -1;
}

// Items are spread evenly from 0 to 1: of five items, item 2 has the value 2 / 4 = 0.5. A single
// item has the value 0, which avoids a division by zero. The index is not clamped here.
float Combobox::ValueOfItem(int itemIndex)
{
    const int n = Controller().GetItemCount();
    return n > 1 ? static_cast<float>(itemIndex) / static_cast<float>(n - 1) : 0.0f;
}

void Combobox::SetParamFromDisplayValue()
{
    IParameterController& controller = Controller();
    int t = 0;
    // Without a valid row the first item is written.
    if (!mDisplayToParam.empty() && mDisplayValue >= 0 &&
        static_cast<std::size_t>(mDisplayValue) < mDisplayToParam.size())
        t = std::max(0, mDisplayToParam[static_cast<std::size_t>(mDisplayValue)]);
    const float v = ValueOfItem(t);
    // The edit gesture must be closed on each path, so the catch block ends it before it passes
    // the exception on.
    controller.BeginEdit();
    try
    {
        // Only the first controller's value is compared, yet a difference writes all bound
        // parameters. With mForceNotifyParam set, choosing the current item again writes it as
        // well.
        if (mForceNotifyParam || v != controller.GetValue())
            for (std::size_t i = 0; i < GetBindingCount(); ++i)
                if (GetBinding(i).controller)
                    GetBinding(i).controller->SetValue(true, v);
    }
    catch (...)
    {
        controller.EndEdit();
        throw;
    }
    controller.EndEdit();
    // Sent after the gesture is closed, and also when the value was already right and nothing was
    // written.
    if (auto* signal = GetValueChangedWithIdSignal())
        (*signal)(static_cast<int>(GetParamIdFromIdx(0)), v);
}

// Takes an item index, not a display index. In contrast to SetParamFromDisplayValue it writes
// without comparing and opens no edit gesture. It leaves mDisplayValue to UpdateViewFromModel.
void Combobox::SwitchToIdx(int itemIndex)
{
    const float v = ValueOfItem(itemIndex);
    for (std::size_t i = 0; i < GetBindingCount(); ++i)
        if (GetBinding(i).controller)
            GetBinding(i).controller->SetValue(true, v);
    if (auto* signal = GetValueChangedWithIdSignal())
        (*signal)(static_cast<int>(GetParamIdFromIdx(0)), v);
}

void Combobox::SelectNext()
{
    // Nothing to step through without entries.
    if (mEntryCount <= 0)
        return;
    // The unsigned addition makes -1, the mark for no row, wrap to 0, so stepping starts at the
    // first entry. Of three entries, 2 is followed by 0. Submenu entries are part of the sequence,
    // and disabled ones are not skipped.
    mDisplayValue =
        static_cast<int>((static_cast<unsigned>(mDisplayValue) + 1u) % static_cast<unsigned>(mEntryCount));
    SetParamFromDisplayValue();
}

void Combobox::SelectPrevious()
{
    if (mEntryCount <= 0)
        return;
    // The remainder keeps the sign of the dividend in C++: from entry 0 of three, -1 % 3 is -1,
    // and adding 3 gives 2, the last entry.
    int r = (mDisplayValue - 1) % mEntryCount;
    if (r < 0)
        r += mEntryCount;
    mDisplayValue = r;
    SetParamFromDisplayValue();
}

// ---------------------------------------------------------------- menu

const std::string& Combobox::RowText(int itemIndex)
{
    // Rows use the text set by the slot or else the item's original name. The renames from the XML
    // are not consulted here; they apply to the text on the widget. The at() call throws for an
    // index beyond the item names.
    if (const auto set = mItemTexts.find(itemIndex); set != mItemTexts.end())
        return set->second;
    return Controller().GetItemNames().at(static_cast<std::size_t>(itemIndex));
}

// The ids are the display index plus one, because a popup menu reports 0 when it is closed without
// a choice. listChanged tells the caller whether the item count changed since the last update.
juce::PopupMenu Combobox::BuildMenu(bool& listChanged)
{
    const std::size_t before = mDisplayToParam.size();
    // The tables are brought up to date before the rows are made from them. A changed item count
    // resets the order here and must not happen halfway through the list.
    UpdateViewFromModel();
    listChanged = mDisplayToParam.size() != before;
    mIconRows.clear();
    // A copy of the list as offered in this menu; OnMenuResult compares it with the list valid at
    // that time.
    mMenuTable = mDisplayToParam;

    juce::PopupMenu menu;
    // Titled as the editor names the control (its tooltip name), the
    // parameter's own name only where the control has none.
    const std::string header = !mHeaderName.empty() ? mHeaderName : GetDisplayName(kNoParamId);
    if (mHeader)
        menu.addSectionHeader(juce::String::fromUTF8(header.c_str()));
    for (std::size_t i = 0; i < mMainCount && i < mDisplayToParam.size(); ++i)
    {
        const int t = mDisplayToParam[i];
        // A position without an item gets no row, but it still uses up its id, so the ids of the
        // other rows stay tied to their positions.
        if (t < 0)
            continue;
        const bool current = static_cast<int>(i) == mDisplayValue;
        const juce::String text = juce::String::fromUTF8(RowText(t).c_str());
        if (!mUsesIcon)
        {
            // The current item stays selectable even if it is disabled. The tick is left out when
            // the list has just changed.
            menu.addItem(static_cast<int>(i) + 1, text, current || !IsItemDisabled(t),
                         current && !listChanged);
            continue;
        }
        auto row = std::make_unique<ComboboxIconItem>(RowText(t));
        row->SetText(RowText(t));
        row->SetFont(GetFont());
        row->SetHoverColour(GetHoverColour());
        row->SetTextColour(GetTextColour());
        row->SetAlphaHitTest(true);
        if (current)
        {
            row->SetBackgroundColour(mBgActiveColour);
            row->mActive = true;
        }
        const int height =
            mItemHeight > 0 ? static_cast<int>(static_cast<float>(getHeight()) * mItemScale) : getHeight();
        row->setSize(getWidth(), height);
        // The menu takes the row by reference and does not own it, so mIconRows has to keep it
        // alive until the menu has closed.
        menu.addCustomItem(static_cast<int>(i) + 1, *row, getWidth(), height, true);
        mIconRows.push_back(std::move(row));
    }
    // Submenu ids continue after the main ones. AddSubMenu numbers its entries the same way, so
    // the running id equals d + 1: with two main entries, display indices 2 and 3 get ids 3 and 4.
    int id = static_cast<int>(mMainCount) + 1;
    for (const SubMenu& sub : mSubMenus)
    {
        juce::PopupMenu subMenu;
        for (const std::uint32_t d : sub.displayIndices)
        {
            const int t = d < mDisplayToParam.size() ? mDisplayToParam[d] : -1;
            const bool current = static_cast<int>(d) == mDisplayValue;
            if (t >= 0)
                subMenu.addItem(id, juce::String::fromUTF8(RowText(t).c_str()), current || !IsItemDisabled(t),
                                current);
            // Counted even if no row was added, or the later ids would point at the wrong entries.
            ++id;
        }
        menu.addSubMenu(juce::String::fromUTF8(sub.title.c_str()), subMenu, sub.enabled);
    }
    menu.setLookAndFeel(&getLookAndFeel());
    return menu;
}

void Combobox::ShowPopupMenu()
{
    bool listChanged = false;
    juce::PopupMenu menu = BuildMenu(listChanged);
    juce::PopupMenu::Options options = juce::PopupMenu::Options().withTargetComponent(this);
    // A given item height also forces a single column, so a long list scrolls instead of spreading
    // sideways.
    if (mItemHeight > 0)
        options = options.withMinimumNumColumns(1).withMaximumNumColumns(1).withStandardItemHeight(
            static_cast<int>(GetScale() * static_cast<float>(mItemHeight)));
    // The result is delivered through a callback, by which time the combobox may have been
    // deleted; the SafePointer is then null and the result is dropped.
    juce::Component::SafePointer<Combobox> self(this);
    LaunchPopupMenu(menu, options,
                    [self](int result)
                    {
                        if (Combobox* combobox = self.getComponent())
                            combobox->OnMenuResult(result);
                    });
}

void Combobox::OnMenuResult(int result)
{
    DeclarativeUI::GuardGuiCallback("OnMenuResult", getName().toStdString(),
                                    [&]
                                    {
                                        // The rows were only lent to the menu, which has closed now.
                                        mIconRows.clear();
                                        // Zero means the menu was closed without a choice.
                                        if (result <= 0)
                                            return;
                                        // The list may have changed while the menu was open: the id must
                                        // still name an entry, and the same item.
                                        const int display = result - 1;
                                        // The comparison of both tables catches a list of the same
                                        // length whose items stand in another order.
                                        if (display >= mEntryCount ||
                                            static_cast<std::size_t>(display) >= mDisplayToParam.size() ||
                                            static_cast<std::size_t>(display) >= mMenuTable.size() ||
                                            mMenuTable[static_cast<std::size_t>(display)] !=
                                                mDisplayToParam[static_cast<std::size_t>(display)])
                                            return;
                                        // The display index must be set first, as
                                        // SetParamFromDisplayValue takes the item from it.
                                        mDisplayValue = display;
                                        SetParamFromDisplayValue();
                                        // Sends the display index, whereas SwitchIdx sends the
                                        // item index; the two differ as soon as the menu has its
                                        // own order. The string signal sends the text on the
                                        // widget, which can be the default text.
                                        if (mClickOnItem)
                                            (*mClickOnItem)(mDisplayValue);
                                        if (mClickOnItemString)
                                            (*mClickOnItemString)(GetText());
                                    });
}

void Combobox::mouseDown(const juce::MouseEvent& event)
{
    DeclarativeUI::GuardGuiCallback(
        "mouseDown", getName().toStdString(),
        [&]
        {
            IParameterController& controller = Controller();
            // A click with Ctrl held counts as a right click.
            const bool popupClick = event.mods.isRightButtonDown() || event.mods.isCtrlDown();
            // The controller hears of the click before the checks below, so it is told even if the
            // combobox is disabled or has no items. Only a click that was taken by a controller
            // that blocks taken clicks is withheld from the menu.
            const bool taken = controller.OnControlClicked(popupClick, false);
            if (!IsDisabledInTree() && !(taken && controller.BlocksTakenClicks()) && controller.IsValid() &&
                controller.GetItemCount() > 0)
            {
                SmartComponent::mouseDown(event);
                if (mShowPopup)
                    ShowPopupMenu();
                return;
            }
            if (!controller.IsValid())
                GetLogger().Log("parameters", CLog::Error, "invalid controller for param ",
                                GetParamIdFromIdx(0));
        });
}

// ---------------------------------------------------------------- layout and paint

void Combobox::UpdateAfterChildrenLoading()
{
    // The ratio can only be formed once the final height is known, after the whole layout has been
    // loaded.
    if (mItemHeight > 0 && getHeight() > 0)
        mItemScale = static_cast<float>(mItemHeight) / static_cast<float>(getHeight());
    NarrowTextForDropDown();
}

float Combobox::DropDownSize() const
{
    // A size of zero or more is scaled with the interface; a negative one gives a square as high
    // as the component.
    return mDropDownSize >= 0.0f ? mDropDownSize * GetScale() : static_cast<float>(getHeight());
}

// The text area ends half a glyph before the right edge, where the glyph is.
void Combobox::NarrowTextForDropDown()
{
    // Needs a real width, and is therefore called both while reading the attributes and after
    // loading.
    if (!mDisplayDropDown || getWidth() < 1)
        return;
    const int half = static_cast<int>(DropDownSize() / 2.0f);
    const int left = GetTextBounds().getX();
    // The text width is the drawable's relative width times this fraction.
    const float relative = GetRelBounds().getWidth();
    const float drawableWidth = relative * static_cast<float>(getWidth());
    // A drawable narrower than one pixel is skipped, which also keeps the relative width from
    // being a zero divisor.
    if (drawableWidth < 1.0f)
        return;
    // The division cancels the factor applied later. With a width of 200, a glyph of 20, text
    // starting at 10 and a relative width of 0.8, the pixels wanted are 200 - 10 - 10 = 180; 225
    // is passed, and 225 * 0.8 is 180 again.
    SetTextWidth(static_cast<int>(static_cast<float>(getWidth() - half - left) / relative));
}

void Combobox::Paint(juce::Graphics& g)
{
    SmartComponent::Paint(g);
    if (mDisplayDropDown)
    {
        const float s = DropDownSize();
        // The glyph normally sits at the right edge. The responsive variant moves it to half a
        // glyph after the text, but never further right: with a width of 200, a glyph of 20 and
        // text ending at 100, x is 110 instead of 180.
        int x = getWidth() - static_cast<int>(s);
        if (mResponsiveDropDown)
            x = std::min(x, static_cast<int>(s * 0.5f + static_cast<float>(GetTextBounds().getRight())));
        g.setColour(IsUnset(mDropDownColour) ? GetTextColour() : mDropDownColour);
        g.setFont(mDropDownFont.withHeight(std::max(0.1f, s)));
        g.drawText(juce::String::fromUTF8(mDropDownIcon.c_str()), x, 0, static_cast<int>(s), getHeight(),
                   juce::Justification::centredLeft, false);
    }
    if (GetBindingCount() > 0 && GetBinding(0).midi.PaintLearnOverlay(g))
    {
        // While the overlay is shown, the last argument of drawImage makes the background image
        // act as a mask filled with the current colour, so the tint follows the widget's shape.
        // Without an image the whole rectangle is filled. The disabled tint is skipped in both
        // cases.
        const auto background = GetImage("bg-image");
        if (background != nullptr && background->isValid())
            g.drawImage(*background, 0, 0, getWidth(), getHeight(), 0, 0, background->getWidth(),
                        background->getHeight(), true);
        else
            g.fillRect(getLocalBounds());
        return;
    }
    if (IsDisabledInTree())
    {
        // Drawn last, so it lies over the text and the drop-down glyph.
        g.setColour(GetDisableColour());
        g.fillRect(getLocalBounds());
    }
}

// ---------------------------------------------------------------- signals, slots, attributes

bool Combobox::RegisterSignalImpl(const std::string& name)
{
    // The signal objects are created only when they are asked for by name, so their pointers can
    // be null and must be tested before emitting. This member owns the object, and the registry
    // gets its address.
    if (name == "SwitchIdx")
    {
        mSwitchIdx = std::make_unique<DeclarativeUI::SignalOf<DeclarativeUI::e_void_int>>();
        return RegisterSignal(name, DeclarativeUI::e_void_int, mSwitchIdx.get());
    }
    if (name == "ClickOnItem")
    {
        mClickOnItem = std::make_unique<DeclarativeUI::SignalOf<DeclarativeUI::e_void_int>>();
        return RegisterSignal(name, DeclarativeUI::e_void_int, mClickOnItem.get());
    }
    if (name == "ClickOnItemString")
    {
        mClickOnItemString = std::make_unique<DeclarativeUI::SignalOf<DeclarativeUI::e_void_string>>();
        return RegisterSignal(name, DeclarativeUI::e_void_string, mClickOnItemString.get());
    }
    return SmartComponent::RegisterSignalImpl(name);
}

bool Combobox::RegisterSlotImpl(const std::string& name)
{
    using namespace DeclarativeUI;
    const std::string self = getName().toStdString();
    if (name == "SetNextItem")
        return RegisterSlot<void()>(
            name, e_void_void,
            [this, self] { DeclarativeUI::GuardGuiCallback("SetNextItem", self, [this] { SelectNext(); }); });
    if (name == "SetPreviousItem")
        return RegisterSlot<void()>(
            name, e_void_void,
            [this, self]
            { DeclarativeUI::GuardGuiCallback("SetPreviousItem", self, [this] { SelectPrevious(); }); });
    if (name == "SwitchToIdx")
        return RegisterSlot<void(int)>(
            name, e_void_int,
            [this, self](int k)
            { DeclarativeUI::GuardGuiCallback("SwitchToIdx", self, [&] { SwitchToIdx(k); }); });
    // Works on item indices. No repaint is needed, because the flags are read when the menu is
    // built.
    if (name == "SetItemDisabled")
        return RegisterSlot<void(int, int)>(name, e_void_int_int,
                                            [this](int k, int flag) { SetItemDisabled(k, flag != 0); });
    if (name == "SetAllItemDisabled")
        return RegisterSlot<void(int)>(
            name, e_void_int,
            [this](int flag) { std::fill(mDisabledItems.begin(), mDisabledItems.end(), flag != 0); });
    if (name == "SetItemText")
        return RegisterSlot<void(const std::string&, int)>(name, e_void_string_int,
                                                           [this, self](const std::string& t, int k)
                                                           {
                                                               DeclarativeUI::GuardGuiCallback(
                                                                   "SetItemText", self,
                                                                   [&]
                                                                   {
                                                                       // The text is stored by item index and takes effect
                                                                       // in the menu rows and, unless a rename exists for
                                                                       // that item, on the widget. Updating the text also
                                                                       // emits the text and SwitchIdx signals again.
                                                                       mItemTexts[k] = t;
                                                                       UpdateTextValue();
                                                                   });
                                                           });
    if (name == "OpenDropDown")
        return RegisterSlot<void()>(
            name, e_void_void,
            [this, self]
            { DeclarativeUI::GuardGuiCallback("OpenDropDown", self, [this] { ShowPopupMenu(); }); });
    return SmartComponent::RegisterSlotImpl(name);
}

const DeclarativeUI::AttributesMap& Combobox::GetAttributesMap() const
{
    // Built on the first call and shared by all comboboxes. The captured instance only gives
    // access to the base table, and the entries refer to members, not to this object.
    static const DeclarativeUI::AttributesMap table = [this]
    {
        DeclarativeUI::AttributesMap map("combobox", SmartComponent::GetAttributesMap());
        using C = Combobox;
        map.DefReadWrite(ComboboxAttribute::kNbCharMax, &C::mNbCharMax, -1)
            .DefReadWrite(ComboboxAttribute::kHeader, &C::mHeader, true)
            .DefReadWrite(ComboboxAttribute::kHeaderName, &C::mHeaderName, std::string())
            .DefReadWrite(ComboboxAttribute::kShowPopup, &C::mShowPopup, true)
            .DefReadWrite(ComboboxAttribute::kUsesIcon, &C::mUsesIcon, false)
            .DefReadWrite(ComboboxAttribute::kBgActiveColor, &C::mBgActiveColour,
                          juce::Colour(kUnsetColourArgb))
            .DefReadWrite(ComboboxAttribute::kDefaultText, &C::mDefaultText, std::string())
            .DefReadWrite(ComboboxAttribute::kItemHeight, &C::mItemHeight, -1);
        return map;
    }();
    return table;
}

} // namespace Velkaro::JuceVelkaroLib
