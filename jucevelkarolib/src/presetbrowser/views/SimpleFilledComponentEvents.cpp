// What reaches SimpleFilledComponent from outside: clicks and double-clicks
// on its items, hovering and paging, and the signals and slots the GUI XML
// wires to it.
#include "jucevelkarolib/src/presetbrowser/views/SimpleFilledComponent.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <stdexcept>
#include <unordered_set>

#include "basictools/Exception.h"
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

// ---------------------------------------------------------------- clicks

void SimpleFilledComponent::ComponentClicked(UI::SmartComponent* component, const juce::MouseEvent& event)
{
    UI::GuardGuiCallback("ComponentClicked", this, [&] { OnComponentClicked(component, event); });
}

void SimpleFilledComponent::MouseDoubleClicked(UI::SmartComponent* component, const juce::MouseEvent& event)
{
    UI::GuardGuiCallback("MouseDoubleClicked", this, [&] { OnComponentDoubleClicked(component, event); });
}

void SimpleFilledComponent::OnComponentClicked(UI::SmartComponent* source, const juce::MouseEvent& event)
{
    if (mData.mLastElement && mUsedCount > 0 &&
        source == mItems[static_cast<std::size_t>(mUsedCount - 1)].get())
    {
        Emit(mSignals.mLastAdditionalElementClicked);
        return;
    }
    // A popup-menu click belongs to a context menu, not to the selection:
    // the item that toggled on the press shows the selection again.
    if (event.mods.isPopupMenu())
    {
        for (int i = 0; i < mUsedCount; ++i)
            if (mItems[static_cast<std::size_t>(i)].get() == source)
                UpdateItem(i);
        return;
    }
    const bool commandHeld =
        event.mods.isCommandDown() || juce::ModifierKeys::getCurrentModifiers().isCommandDown();
    const bool multi = mMultiSelectionAllowed && mData.mMultipleSelectionUsingCommand && commandHeld;
    const std::string titlePart = getName().toStdString() + Names::kTitleInfix;
    if (auto* button = dynamic_cast<Button*>(source);
        button != nullptr && source->getName().toStdString().find(titlePart) != std::string::npos)
    {
        SetNameState(button->GetToggleState() ? 1 : 0, button->GetText(), multi, true);
        Emit(mSignals.mElementClicked);
    }
    if (auto* item = dynamic_cast<EditableButton*>(source))
    {
        SetNameState(item->GetToggleState() ? 1 : 0, item->GetText(), multi, true);
        Emit(mSignals.mElementClicked);
    }
}

void SimpleFilledComponent::OnComponentDoubleClicked(UI::SmartComponent*, const juce::MouseEvent& event)
{
    const std::set<ISmartComponentListener*> listeners = GetListeners();
    for (ISmartComponentListener* listener : listeners)
        if (GetListeners().count(listener) != 0)
            listener->MouseDoubleClicked(this, event);
}

void SimpleFilledComponent::ComponentActivated(UI::SmartComponent* component)
{
    // The press that starts the add item's edit switches it on; Return,
    // Escape or the focus leaving switch it off again once the edit is over.
    auto* item = dynamic_cast<EditableButton*>(component);
    if (item == nullptr || mUpdatingItem || !item->IsEditable() || item->GetToggleState() ||
        item->IsEditing())
        return;
    UI::GuardGuiCallback("ComponentActivated", this, [&] { TakeTypedName(*item); });
}

void SimpleFilledComponent::TakeTypedName(EditableButton& item)
{
    const std::string typed = item.GetText();
    // Escape and a lost focus leave the add item's own text.
    if (typed == AddItemName())
        return;
    if (typed.empty())
    {
        item.SetText(AddItemName());
        Relayout();
        return;
    }
    // The name joins the items before a new add item, or, known already,
    // gives the add item back; either way it is picked as a click would.
    AddName(typed);
    const int index = GetItemIndex(typed);
    if (EditableButton* named = GetItem(index); named != nullptr && !named->GetToggleState())
    {
        named->SetToggleState(true);
        UpdateItem(index);
    }
    SetNameState(1, typed, false, true);
    Relayout();
}

void SimpleFilledComponent::SetHoveredItem(int index)
{
    if (index < 0 || index >= static_cast<int>(mItems.size()))
        return;
    const auto event = [](juce::Component& component)
    {
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys(),
                                0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component,
                                juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 0, false);
    };
    EditableButton& item = *mItems[static_cast<std::size_t>(index)];
    item.SetForcedHover(true);
    item.mouseEnter(event(item));
    item.repaint();
    if (EditableButton* before = GetItem(mHoveredIndex); before != nullptr && before != &item)
    {
        before->SetForcedHover(false);
        before->mouseExit(event(*before));
        before->repaint();
    }
    mHoveredIndex = index;
}

void SimpleFilledComponent::ScrollToItem(int index)
{
    EditableButton* item = GetItem(index);
    if (mZoomable == nullptr || item == nullptr)
        return;
    const juce::Rectangle<int> view = mZoomable->GetViewArea();
    mZoomable->GetViewport().autoScroll(-view.getX(), item->getY() - view.getY(), item->getHeight(), 10000);
}

// ---------------------------------------------------------------- paging

int SimpleFilledComponent::LastScrollStart() const
{
    // The window ends on the last item: its start at most a row's width
    // before the end.
    return std::max(0, mUsedCount - std::max(1, mData.mElemByRow));
}

int SimpleFilledComponent::ScrollStep() const
{
    // One item of the row before stays in view; a column of one item a row
    // still moves by one.
    return std::max(1, mData.mElemByRow - 1);
}

void SimpleFilledComponent::EmitPagingState()
{
    Emit(mSignals.mDisablePrevious, mScrollStart <= 0 ? 1 : 0);
    Emit(mSignals.mDisableNext, mScrollStart >= LastScrollStart() ? 1 : 0);
}

void SimpleFilledComponent::ScrollPrevious()
{
    if (mScrollStart == -1 || mShowAll)
        return;
    mScrollStart = std::max(0, mScrollStart - ScrollStep());
    EmitPagingState();
    Relayout();
}

void SimpleFilledComponent::ScrollNext()
{
    if (mScrollStart == -1 || mShowAll)
        return;
    mScrollStart = std::min(LastScrollStart(), mScrollStart + ScrollStep());
    EmitPagingState();
    Relayout();
}

void SimpleFilledComponent::ShowAll(int value)
{
    if (mData.mMaxRows == 0 || value == (mShowAll ? 1 : 0))
        return;
    mShowAll = value != 0;
    Relayout();
}

void SimpleFilledComponent::SetTextColorActive(const std::string& text)
{
    juce::Colour colour = UnsetColour();
    try
    {
        std::size_t used = 0;
        const unsigned long value = std::stoul(text, &used, 16);
        if (used == text.size())
            colour = juce::Colour(static_cast<juce::uint32>(value & 0xFFFFFFFFul));
    }
    catch (const std::exception&)
    {
    }
    mData.mTextColourActive = colour;
    mData.mTitleTextSelectedColour = colour;
    // Framed items light their frame in the active colour unless the column
    // names a frame colour of its own.
    const bool framed = BorderThicknessPixels() > 0.0f;
    const juce::Colour activeBorder =
        mData.mBorderColourActive.getARGB() == kUnsetColourArgb ? colour : mData.mBorderColourActive;
    for (const auto& item : mItems)
    {
        ApplyItemTextColours(*item, item->GetTextColourInactive());
        if (framed)
            item->SetBorderColours(activeBorder, HoverBorderColour(activeBorder));
    }
    UpdateListenersColour();
    repaint();
}

// ---------------------------------------------------------------- wiring

bool SimpleFilledComponent::RegisterSignalImpl(const std::string& name)
{
    const auto make = [&](auto& signal, UI::FunctionType type)
    {
        using Signal = typename std::decay_t<decltype(signal)>::element_type;
        signal = std::make_unique<Signal>();
        return RegisterSignal(name, type, signal.get());
    };
    if (name == Names::kUpdateListenersColor)
        return make(mSignals.mUpdateListenersColor, UI::e_void_string);
    if (name == Names::kIsEmpty)
        return make(mSignals.mIsEmpty, UI::e_void_int);
    if (name == Names::kReorganized)
        return make(mSignals.mReorganized, UI::e_void_void);
    if (name == Names::kElementClicked)
        return make(mSignals.mElementClicked, UI::e_void_void);
    if (name == Names::kLastAdditionalElementClicked)
        return make(mSignals.mLastAdditionalElementClicked, UI::e_void_void);
    if (name == Names::kAddOrRemoveNames)
        return make(mSignals.mAddOrRemoveNames, UI::e_void_string_int);
    if (name == Names::kSelectedNamesSignal)
        return make(mSignals.mSelectedNames, UI::e_void_string);
    if (name == Names::kDisablePrevious)
        return make(mSignals.mDisablePrevious, UI::e_void_int);
    if (name == Names::kDisableNext)
        return make(mSignals.mDisableNext, UI::e_void_int);
    if (name == Names::kComponentChanged)
        return make(mSignals.mComponentChanged, UI::e_void_string);
    return SmartComponent::RegisterSignalImpl(name);
}

bool SimpleFilledComponent::RegisterSlotImpl(const std::string& name)
{
    const auto guarded = [this](const char* what, auto body) { UI::GuardGuiCallback(what, this, body); };
    if (name == Names::kFillWithNames)
        return RegisterSlot<void(const std::string&)>(name, UI::e_void_string,
                                                      [this, guarded](const std::string& text)
                                                      {
                                                          guarded(Names::kFillWithNames,
                                                                  [&]
                                                                  {
                                                                      const auto names =
                                                                          SplitWiredNames(text);
                                                                      SetItems(names, false, true);
                                                                      SetSelectedNames(names, false);
                                                                  });
                                                      });
    if (name == Names::kSelectedNamesSlot)
        return RegisterSlot<void(const std::string&)>(
            name, UI::e_void_string,
            [this, guarded](const std::string& text)
            { guarded(Names::kSelectedNamesSlot, [&] { SetSelectedNames(SplitWiredNames(text), false); }); });
    if (name == Names::kClearSelection)
        return RegisterSlot<void()>(name, UI::e_void_void,
                                    [this, guarded]
                                    { guarded(Names::kClearSelection, [&] { ClearSelection(); }); });
    if (name == Names::kSetTextColorActive)
        return RegisterSlot<void(const std::string&)>(
            name, UI::e_void_string,
            [this, guarded](const std::string& text)
            { guarded(Names::kSetTextColorActive, [&] { SetTextColorActive(text); }); });
    if (name == Names::kScrollPrevious)
        return RegisterSlot<void()>(name, UI::e_void_void,
                                    [this, guarded]
                                    { guarded(Names::kScrollPrevious, [&] { ScrollPrevious(); }); });
    if (name == Names::kScrollNext)
        return RegisterSlot<void()>(name, UI::e_void_void,
                                    [this, guarded] { guarded(Names::kScrollNext, [&] { ScrollNext(); }); });
    if (name == Names::kShowAll)
        return RegisterSlot<void(int)>(name, UI::e_void_int,
                                       [this, guarded](int value)
                                       { guarded(Names::kShowAll, [&] { ShowAll(value); }); });
    return SmartComponent::RegisterSlotImpl(name);
}

} // namespace Velkaro::JuceVelkaroLib
