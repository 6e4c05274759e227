/*
 * Puts a component defined elsewhere in the UI in place of the combo box's popup menu and uses the
 * buttons inside it as the item list. Create reads the attributes and finds that component; Init
 * listens to it, to its close button and to the item buttons. UpdateAfterChildrenLoading then
 * turns the wanted position into fractions of the parent's size, which PlaceCustomComp needs. A
 * mouse press or the OpenCustomComp slot refreshes the buttons and shows the component; a click on
 * a button goes through ChooseItem to the parameter, and a timer hides the component. mIsOpen
 * links these steps: clicks are ignored while it is false.
 */
#include "jucevelkarolib/src/widgets/controls/ComboboxCustom.h"

#include <algorithm>
#include <cstdio>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/IParameterController.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::GuardGuiCallback;
using DeclarativeUI::SmartComponent;

namespace
{

// Formats for the error texts, so 12.5 gives "12.500000". The largest float needs 39 digits before
// the point, so with sign, point, six decimals and terminator it takes 48 of the 64 characters.
std::string SixDecimals(float value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    return text;
}

} // namespace

// A placement code and explicit coordinates exclude each other: with a code, the coordinates are
// forced to -1 and the relative flag to false; without one, the margin is forced to 0. The custom
// component is held by raw pointer and not owned.
ComboboxCustom::ComboboxCustom(const std::string& name,
                               DeclarativeUI::IParameterControllerGenerator* generator, std::uint32_t paramId,
                               SmartComponent* customComp, const Placement& placement)
    : Combobox(name, generator, paramId), ISmartComponentListener(name + "_Listener"),
      mCustomComp(customComp), mPosX(placement.code == kNoPlacement ? placement.x : -1.0f),
      mPosY(placement.code == kNoPlacement ? placement.y : -1.0f),
      mRelativePos(placement.code == kNoPlacement && placement.relative), mPlacement(placement.code),
      mPlacementMargin(placement.code == kNoPlacement ? 0 : placement.margin)
{
    Init();
}

ComboboxCustom::~ComboboxCustom()
{
    // The timer and the slots both call back into this object, so they are stopped before the
    // listeners are removed. Pointers to components that were deleted earlier are already null
    // here, see ComponentBeingDeleted.
    stopTimer();
    ReleaseSlotConnections();
    for (Button* button : mItemButtons)
        if (button != nullptr)
            button->RemoveListener(this);
    if (mCloseButton != nullptr)
        mCloseButton->RemoveListener(this);
    if (mCustomComp != nullptr)
        mCustomComp->RemoveListener(this);
}

// Turns up to two parts into one code: the low three bits hold the vertical choice, the next three
// the horizontal one. A part is a side letter plus a second letter, where 'O' means outside and
// anything else inside; 'C' stands alone and sets no bits, which leaves an axis centred. "TOLI"
// gives 1 | 16 = 17, and "CRO" gives 32. Empty text, an unknown side or a side without its second
// letter throws.
std::int32_t ComboboxCustom::ParsePlacement(const std::string& text)
{
    if (text == "0")
        return kNoPlacement;
    const std::string bad = "bad placement for custom comp: ";
    if (text.empty())
        ThrowCException(bad + "\"" + text + "\"", {kCustomSource});
    std::int32_t code = 0;
    std::size_t at = 0;
    for (int part = 0; part < 2 && at < text.size(); ++part)
    {
        if (text[at] == 'C')
        {
            ++at;
            continue;
        }
        // A side letter needs a second character, so "T" alone is refused before text[at + 1] is
        // read.
        if (at + 1 >= text.size())
            ThrowCException(bad + "\"" + text + "\"", {kCustomSource});
        const bool outside = text[at + 1] == 'O';
        switch (text[at])
        {
        case 'T':
            code |= outside ? 1 : 2;
            break;
        case 'B':
            code |= outside ? 3 : 4;
            break;
        case 'L':
            code |= outside ? 8 : 16;
            break;
        case 'R':
            code |= outside ? 32 : 24;
            break;
        default:
            ThrowCException(bad + "\"" + text.substr(at, 2) + "\"", {kCustomSource});
        }
        at += 2;
    }
    return code;
}

// Returns the custom component's top left corner in the coordinates of p, the combo box's own
// corner. Outside codes put it beside the box; inside codes align one pair of edges so that it
// extends over the box. The margin shifts it by that many pixels, for outside codes back towards
// the box. With p (100, 50), box 80 x 20, component 120 x 60 and margin 4, code 17 gives x = 100 +
// 80 - 120 + 4 = 64 and y = 50 - 60 + 4 = -6. The result may lie outside the parent; the caller
// clamps it.
juce::Point<float> ComboboxCustom::PlacementPosition(std::int32_t code, std::int32_t margin,
                                                     juce::Point<float> p, juce::Point<float> size,
                                                     juce::Point<float> custom)
{
    const float pad = static_cast<float>(margin);
    // Centred unless the vertical bits choose a side. With a box 20 high at y 50 and a component
    // 60 high, this is 50 + (20 - 60) * 0.5 = 30.
    float y = p.y + (size.y - custom.y) * 0.5f;
    switch (code & 7)
    {
    case 1:
        y = p.y - custom.y + pad;
        break;
    case 2:
        y = p.y + size.y - custom.y + pad;
        break;
    case 3:
        y = p.y + size.y - pad;
        break;
    case 4:
        y = p.y - pad;
        break;
    default:
        break;
    }
    float x = p.x + (size.x - custom.x) * 0.5f;
    // 0x38 masks the three horizontal bits, so the cases are multiples of 8 and cannot collide
    // with the vertical values 1 to 4.
    switch (code & 0x38)
    {
    case 8:
        x = p.x - custom.x + pad;
        break;
    case 16:
        x = p.x + size.x - custom.x + pad;
        break;
    case 24:
        x = p.x - pad;
        break;
    case 32:
        x = p.x + size.x - pad;
        break;
    default:
        break;
    }
    return {x, y};
}

std::unique_ptr<SmartComponent> ComboboxCustom::Create(const Node* node, const std::string& name,
                                                       DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for combobox-custom " + name, {kCustomSource});
    const UIBuilderUtils::ElementReader reader(node, shared);
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    const auto* custom = node->first_attribute("custom-comp");
    UIBuilderUtils::CheckRequiredAttribute(custom, kCustomSource, __LINE__, "custom-comp", name);
    const std::string customName =
        UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*custom), shared.mTextConstants);
    // The custom component is looked up by name among components that already exist, so the root
    // view must have attached some children before this element is built.
    if (shared.mRootView == nullptr || shared.mRootView->GetAttachedComponentCount() == 0)
        ThrowCException("The RootComponent has not yet loaded its children so the custom component " +
                            customName +
                            " cannot be found. \nPlease move the custom component definition outside of this "
                            "component",
                        {kCustomSource});
    const auto found = shared.mComponents.find(customName);
    if (found == shared.mComponents.end() || found->second == nullptr)
        ThrowCException("The custom component " + customName + " has not been found.", {kCustomSource});

    // Reads a coordinate as whole pixels, dropping any fraction. A missing attribute gives -1, the
    // same value that later means "not set", so presence is reported separately.
    const auto number = [&](const char* attribute, bool& present)
    {
        const auto* a = node->first_attribute(attribute);
        present = a != nullptr;
        return a != nullptr ? static_cast<float>(static_cast<int>(UIBuilderUtils::EvaluateExpression(
                                  xml_tools::ValueOf(*a), shared.mNumericConstants)))
                            : -1.0f;
    };
    Placement placement;
    bool present = false;
    // On each axis the absolute attribute wins over the "-rel" one. The relative flag is shared:
    // one "-rel" attribute on either axis makes both coordinates offsets from the combo box.
    const float xRel = number("custom-comp-x-rel", present);
    placement.relative = present;
    const float xAbs = number("custom-comp-x", present);
    placement.x = present ? xAbs : xRel;
    const float yRel = number("custom-comp-y-rel", present);
    placement.relative = placement.relative || present;
    const float yAbs = number("custom-comp-y", present);
    placement.y = present ? yAbs : yRel;
    if (node->first_attribute("custom-comp-placement") != nullptr)
    {
        placement.code = ParsePlacement(reader.RequiredString("custom-comp-placement", name));
        // A placement of "0" counts as no placement and may be combined with coordinates; a real
        // code may not.
        if (placement.code != kNoPlacement && (placement.x != -1.0f || placement.y != -1.0f))
            ThrowCException(name + " : custom-comp-placement is not compatible with custom-comp-{x|y}[-rel]",
                            {kCustomSource});
        placement.margin = reader.Int("padding-around-comp", 0);
    }
    const std::string element = xml_tools::NameOf(*node);
    bool changePosition = true;
    if (const auto* a = node->first_attribute("change-comp-pos"))
        changePosition = xml_tools::GetBoolWithConstants(a, element, shared.mNumericConstants);

    auto combobox = std::make_unique<ComboboxCustom>(name, shared.mGenerator,
                                                     static_cast<std::uint32_t>(parameters.currentParamId),
                                                     found->second, placement);
    combobox->mChangeCompPos = changePosition;
    combobox->SetComboboxAttributes(node, shared, parameters);
    if (const auto* a = node->first_attribute("close-on-click"))
        combobox->mCloseOnClick = static_cast<int>(UIBuilderUtils::EvaluateExpression(
                                      xml_tools::ValueOf(*a), shared.mNumericConstants)) > 0;
    if (const auto* a = node->first_attribute("set-item-text"))
        combobox->mSetItemText = xml_tools::GetBoolWithConstants(a, element, shared.mNumericConstants);
    combobox->mCustomCompText = reader.String("custom-comp-text", "");
    if (const auto* a = node->first_attribute("close-on-double-click"))
        combobox->mCloseOnDoubleClick = static_cast<int>(UIBuilderUtils::EvaluateExpression(
                                            xml_tools::ValueOf(*a), shared.mNumericConstants)) > 0;
    // A missing or negative value keeps the default delay. Zero is accepted and becomes 1 ms when
    // the timer is started.
    const int closeTimer = reader.Int("close-timer", -1);
    if (closeTimer >= 0)
        combobox->mCloseTimerMs = closeTimer;
    // The constructor has already looked for the buttons, but before the attributes were applied,
    // so the search is repeated with the final settings.
    combobox->FindItemButtons();
    return combobox;
}

void ComboboxCustom::Init()
{
    // This check comes before any listener is added: Init runs in the constructor, and when a
    // constructor throws, the destructor that removes the listeners does not run.
    if (mCustomComp == nullptr)
        ThrowCException("The window associated to ComboboxCustom " + getName().toStdString() +
                            " has not been found. It needs to be defined in the root XML",
                        {kCustomSource});
    mCustomComp->AddListener(this);
    mCloseButton = dynamic_cast<Button*>(
        mCustomComp->FindChild(mCustomComp->getName().toStdString() + "_Close", true, 1));
    if (mCloseButton != nullptr)
        mCloseButton->AddListener(this);
    RegisterSlot<void(const std::string&)>(
        "OpenCustomComp", DeclarativeUI::e_void_string,
        [this](const std::string&)
        { GuardGuiCallback("OpenCustomComp", this, [this] { OpenCustomComp(); }); });
    // Only asks the component to hide. The open flag is cleared in AllowVisibilityChange, when the
    // hide is announced there.
    RegisterSlot<void()>("CloseCustomComp", DeclarativeUI::e_void_void,
                         [this]
                         {
                             if (mCustomComp != nullptr)
                                 mCustomComp->Hide("CloseCustomComp");
                         });
    FindItemButtons();
}

// Rebuilds the button list so that its position equals the item index: item 0 is the child whose
// name ends in "_Item1". An item without a button still gets a null entry, since leaving it out
// would shift the later ones. The old registrations are removed first, so the method can be called
// repeatedly.
void ComboboxCustom::FindItemButtons()
{
    for (Button* button : mItemButtons)
        if (button != nullptr)
            button->RemoveListener(this);
    mItemButtons.clear();
    if (mCustomComp == nullptr)
        return;
    // Starts at 0 so that the list stays empty if the item count cannot be obtained.
    int count = 0;
    GuardGuiCallback("FindItemButtons", this, [this, &count] { count = Controller().GetItemCount(); });
    for (int k = 0; k < count; ++k)
    {
        auto* button = dynamic_cast<Button*>(mCustomComp->FindChild(
            mCustomComp->getName().toStdString() + "_Item" + std::to_string(k + 1), true, 1));
        if (button != nullptr)
            button->AddListener(this);
        mItemButtons.push_back(button);
    }
}

// ---------------------------------------------------------------- placing

void ComboboxCustom::UpdateAfterChildrenLoading()
{
    Combobox::UpdateAfterChildrenLoading();
    const std::string name = getName().toStdString();
    juce::Component* parent = mCustomComp != nullptr ? mCustomComp->getParentComponent() : nullptr;
    if (mChangeCompPos && mCustomComp != nullptr && parent != nullptr)
    {
        // The combo box and the custom component may have different parents, so the box's corner
        // is converted into the coordinates of the custom component's parent, where the position
        // is set.
        const juce::Point<float> p = parent->getLocalPoint(this, juce::Point<int>()).toFloat();
        const float cw = static_cast<float>(mCustomComp->getWidth());
        const float ch = static_cast<float>(mCustomComp->getHeight());
        const float pw = static_cast<float>(parent->getWidth());
        const float ph = static_cast<float>(parent->getHeight());
        float x = 0.0f;
        float y = 0.0f;
        if (mPlacement == kNoPlacement)
        {
            // Without any coordinates the component sits directly above the box with left edges
            // aligned. Nothing is clamped in this branch: a box at y 40 with a component 60 high
            // gives -20 and throws below.
            if (mPosX == -1.0f && mPosY == -1.0f)
            {
                x = p.x;
                y = p.y - ch;
            }
            else
            {
                x = mPosX + (mRelativePos ? p.x : 0.0f);
                y = mPosY + (mRelativePos ? p.y : 0.0f);
            }
        }
        else
        {
            const juce::Point<float> at = PlacementPosition(
                mPlacement, mPlacementMargin, p,
                {static_cast<float>(getWidth()), static_cast<float>(getHeight())}, {cw, ch});
            // A coded placement is pushed back inside the parent. If the component is larger than
            // the parent, clamping cannot help and the checks below throw: with a parent 300 high
            // and a component 400 high, a y of 50 becomes -100.
            y = at.y < 0.0f ? 0.0f : std::min(at.y, ph - ch);
            x = at.x < 0.0f ? 0.0f : std::min(at.x, pw - cw);
        }
        if (x < 0.0f)
            ThrowCException("Custom Component not well positionned - x:" + SixDecimals(x), {kCustomSource});
        if (cw + x > pw)
            ThrowCException("Custom Component too large - x:" + SixDecimals(x) +
                                " w:" + std::to_string(static_cast<int>(cw)) +
                                " pw:" + std::to_string(static_cast<int>(pw)) + " for component " + name,
                            {kCustomSource});
        if (y < 0.0f)
            ThrowCException("Custom Component not well positionned - y:" + SixDecimals(y), {kCustomSource});
        if (ch + y > ph)
            ThrowCException("Custom Component too high - y:" + SixDecimals(y) +
                                " h:" + std::to_string(static_cast<int>(ch)) +
                                " ph:" + std::to_string(static_cast<int>(ph)) + " for component " + name,
                            {kCustomSource});
        // From here on mPosX and mPosY hold fractions of the parent's size instead of pixels. An x
        // of 100 in a parent 300 wide is stored as 0.333 and becomes 200 once the parent is 600
        // wide. An empty parent stores 0 to avoid dividing by zero.
        mPosX = pw > 0.0f ? x / pw : 0.0f;
        mPosY = ph > 0.0f ? y / ph : 0.0f;
    }
    for (std::size_t k = 0; k < mItemButtons.size(); ++k)
    {
        // A display position of -1 marks an item left out of the list, which may lack a button.
        // Items beyond the end of the table count as displayed and need one.
        const bool displayed = k >= mParamToDisplay.size() || mParamToDisplay[k] != -1;
        if (mItemButtons[k] == nullptr && displayed && mCustomComp != nullptr)
            ThrowCException("The item has not been defined " + mCustomComp->getName().toStdString() +
                                "_Item" + std::to_string(k + 1) + " for component " + name,
                            {kCustomSource});
    }
}

// Moves the component but keeps its size. It relies on the fractions stored by
// UpdateAfterChildrenLoading, and its callers use it only when mChangeCompPos is set, the same
// condition under which they are stored.
void ComboboxCustom::PlaceCustomComp()
{
    juce::Component* parent = mCustomComp != nullptr ? mCustomComp->getParentComponent() : nullptr;
    if (parent == nullptr)
        return;
    // Rounded: a truncated product of a stored fraction can lose a pixel.
    mCustomComp->setBounds(juce::roundToInt(static_cast<float>(parent->getWidth()) * mPosX),
                           juce::roundToInt(static_cast<float>(parent->getHeight()) * mPosY),
                           mCustomComp->getWidth(), mCustomComp->getHeight());
}

void ComboboxCustom::UpdateChildBounds()
{
    Combobox::UpdateChildBounds();
    // A closed component is left where it is, because opening places it again.
    if (mIsOpen && mChangeCompPos)
        PlaceCustomComp();
}

// ---------------------------------------------------------------- opening and choosing

void ComboboxCustom::OpenCustomComp()
{
    if (mCustomComp == nullptr)
        return;
    mIsOpen = true;
    // The parameter's item count may have changed since the last search, and the list needs one
    // entry per item. The buttons are then brought up to date before the component is shown.
    if (static_cast<int>(mItemButtons.size()) != Controller().GetItemCount())
        FindItemButtons();
    RefreshItems();
    mCustomComp->Show("OpenCustomComp");
    if (mChangeCompPos)
        PlaceCustomComp();
}

// Brings the buttons in line with the model: current item toggled on, disabled items greyed out,
// excluded items hidden. Labels are replaced only when mSetItemText is set and a name exists for
// that index.
void ComboboxCustom::RefreshItems()
{
    if (mCustomComp == nullptr)
        return;
    if (!mCustomCompText.empty())
        mCustomComp->SetText(mCustomCompText);
    const int current = GetParamIdxDisplayed();
    const auto& names = Controller().GetItemNames();
    for (std::size_t k = 0; k < mItemButtons.size(); ++k)
    {
        Button* button = mItemButtons[k];
        if (button == nullptr)
            continue;
        button->SetToggleState(static_cast<int>(k) == current);
        button->setEnabled(!IsItemDisabled(static_cast<int>(k)));
        button->setVisible(k >= mParamToDisplay.size() || mParamToDisplay[k] != -1);
        if (mSetItemText && k < names.size())
            button->SetText(names[k]);
    }
    // Set once more after the loop, so the current item ends up on even if changing a later button
    // switched it off. The index is tested first because it can be negative or beyond the list.
    if (current >= 0 && static_cast<std::size_t>(current) < mItemButtons.size() &&
        mItemButtons[static_cast<std::size_t>(current)] != nullptr)
        mItemButtons[static_cast<std::size_t>(current)]->SetToggleState(true);
}

// The controller sees the click first, with Ctrl counted as a right click, and may consume it.
// Otherwise SmartComponent::mouseDown is called directly, passing over the Combobox version, and
// the custom component opens. A disabled box, an invalid controller or an empty item list only
// leaves a log entry.
void ComboboxCustom::mouseDown(const juce::MouseEvent& event)
{
    GuardGuiCallback(
        "mouseDown", this,
        [this, &event]
        {
            DeclarativeUI::IParameterController& controller = Controller();
            if (controller.OnControlClicked(event.mods.isRightButtonDown() || event.mods.isCtrlDown(), false))
                return;
            if (!IsDisabledInTree() && controller.IsValid() && controller.GetItemCount() > 0)
            {
                SmartComponent::mouseDown(event);
                OpenCustomComp();
                return;
            }
            GetLogger().Log("parameters", CLog::Error,
                            "\n[LOG] ## isEnabled() = ", IsDisabledInTree() ? 0 : 1,
                            "\n[LOG] ## GetParameterController().IsValid() = ", controller.IsValid() ? 1 : 0);
        });
}

// Maps a component back to its item index by comparing pointers, or gives -1. A null argument is
// refused at once, and null entries are skipped as items without a button.
int ComboboxCustom::ItemIndexOf(const SmartComponent* component) const
{
    if (component == nullptr)
        return -1;
    for (std::size_t k = 0; k < mItemButtons.size(); ++k)
        if (mItemButtons[k] != nullptr && mItemButtons[k] == component)
            return static_cast<int>(k);
    return -1;
}

void ComboboxCustom::ChooseItem(int itemIndex)
{
    const int n = Controller().GetItemCount();
    // Spreads the items evenly over 0 to 1: with five items, index 2 gives 2 / 4 = 0.5. A list of
    // one item would divide by zero, so it uses 0.
    const float v = n <= 1 ? 0.0f : static_cast<float>(itemIndex) / static_cast<float>(n - 1);
    DeclarativeUI::IParameterController& controller = Controller();
    controller.BeginEdit();
    try
    {
        // The edit must be closed whatever happens, so a failure ends it before being passed on.
        // The value-changed signal is sent only after a successful edit.
        SetNotifiedValues(true, v);
    }
    catch (...)
    {
        controller.EndEdit();
        throw;
    }
    controller.EndEdit();
    // The current parameter index can be negative; it is raised to 0 before the id is looked up.
    if (auto* signal = GetValueChangedWithIdSignal())
        (*signal)(static_cast<int>(GetParamIdFromIdx(std::max(0, GetCurrentParamIndex()))), v);
}

// Handles clicks from all the components listened to. The close button, or the component itself
// with close-on-click, hides it without changing the value. An item button sets the parameter and
// then emits ClickOnItem with the item index, if that signal is found.
void ComboboxCustom::ComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (!mIsOpen || component == nullptr)
        return;
    GuardGuiCallback(
        "ComponentClicked", this,
        [this, component]
        {
            if ((component == mCustomComp && mCloseOnClick) ||
                (mCloseButton != nullptr && component == mCloseButton))
            {
                mCustomComp->Hide("ComponentClicked");
                mIsOpen = false;
                return;
            }
            const int k = ItemIndexOf(component);
            if (k < 0)
                return;
            ChooseItem(k);
            // With close-on-double-click a single click selects but leaves the component open, so
            // the toggles must be refreshed. Otherwise the flag is cleared at once while the
            // component stays visible for the delay, so further clicks in that time are ignored.
            if (mCloseOnDoubleClick)
                RefreshItems();
            else
            {
                startTimer(std::max(1, mCloseTimerMs));
                mIsOpen = false;
            }
            DeclarativeUI::SignalSlotEntry entry;
            if (GetSignal("ClickOnItem", entry))
                (*boost::any_cast<DeclarativeUI::SignalOf<DeclarativeUI::e_void_int>*>(entry.value))(k);
        });
}

// Chooses the item and starts the closing delay, but only in close-on-double-click mode; otherwise
// the single click has done this already.
void ComboboxCustom::MouseDoubleClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (!mIsOpen || !mCloseOnDoubleClick)
        return;
    GuardGuiCallback(
        "MouseDoubleClicked", this,
        [this, component]
        {
            const int k = ItemIndexOf(component);
            if (k < 0)
                return;
            ChooseItem(k);
            startTimer(std::max(1, mCloseTimerMs));
            mIsOpen = false;
            DeclarativeUI::SignalSlotEntry entry;
            if (GetSignal("ClickOnItem", entry))
                (*boost::any_cast<DeclarativeUI::SignalOf<DeclarativeUI::e_void_int>*>(entry.value))(k);
        });
}

// Never refuses the change. It is used to notice that the component is being hidden, including by
// other code, so that the open flag follows.
bool ComboboxCustom::AllowVisibilityChange(SmartComponent* component, bool visible)
{
    if (mIsOpen && component == mCustomComp && !visible)
        mIsOpen = false;
    return true;
}

void ComboboxCustom::ComponentBeingDeleted(SmartComponent* component)
{
    // Only what was destroyed is forgotten; the other buttons keep working.
    if (component == mCustomComp)
    {
        // The close and item buttons were found inside this component, so their pointers are
        // dropped with it. The timer is stopped because there is nothing left to hide.
        mCustomComp = nullptr;
        mCloseButton = nullptr;
        mItemButtons.clear();
        mIsOpen = false;
        stopTimer();
        return;
    }
    if (mCloseButton != nullptr && component == mCloseButton)
        mCloseButton = nullptr;
    // The entry is set to null, not erased, so the other buttons keep their item indices.
    for (Button*& button : mItemButtons)
        if (button != nullptr && button == component)
            button = nullptr;
}

void ComboboxCustom::timerCallback()
{
    // JUCE timers repeat until stopped, and this one should fire once per choice.
    stopTimer();
    if (mCustomComp != nullptr)
        GuardGuiCallback("timerCallback", this, [this] { mCustomComp->Hide("timerCallback"); });
}

} // namespace Velkaro::JuceVelkaroLib
