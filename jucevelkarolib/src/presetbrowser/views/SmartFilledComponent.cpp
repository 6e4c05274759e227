#include "jucevelkarolib/src/presetbrowser/views/SmartFilledComponent.h"

#include <algorithm>
#include <set>

#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/presetbrowser/EditableButton.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserViewNames.h"

namespace Velkaro::JuceVelkaroLib
{

namespace Names = PresetBrowserViewNames;
namespace UI = DeclarativeUI;

SmartFilledComponent::SmartFilledComponent(const std::string& name, const SFilledComponentData& data)
    : SimpleFilledComponent(name, data)
{
}

SmartFilledComponent::~SmartFilledComponent()
{
    stopTimer();
    if (mController != nullptr)
        mController->DetachView(this);
    mController = nullptr;
}

std::unique_ptr<UI::SmartComponent> SmartFilledComponent::Create(const Node* node, const std::string& name,
                                                                 UI::SShared& shared)
{
    return std::make_unique<SmartFilledComponent>(name, ReadFilledComponentData(node, shared));
}

void SmartFilledComponent::InitAfterAllGUILoaded(juce::Component* rootView)
{
    SimpleFilledComponent::InitAfterAllGUILoaded(rootView);
    if (!mData.mDefaultSelected.empty())
    {
        if (mController != nullptr)
            mController->SetSelectedItems({mData.mDefaultSelected}, true);
        if (mSignals.mSelectedNames != nullptr)
            (*mSignals.mSelectedNames)(JoinWiredNames(GetSelectedNames()));
    }
    UpdateChildBounds();
    EmitIsEmpty();
}

std::vector<std::string> SmartFilledComponent::GetSelectedNames() const
{
    if (mController == nullptr)
        return SimpleFilledComponent::GetSelectedNames();
    const auto& selection = mController->GetSelection();
    return {selection.begin(), selection.end()};
}

std::vector<std::string> SmartFilledComponent::GetItemNames() const
{
    return mController != nullptr ? mController->GetItems() : SimpleFilledComponent::GetItemNames();
}

bool SmartFilledComponent::IsMatching(const std::string& name) const
{
    return mController == nullptr || mController->GetMatchingNames().count(name) != 0;
}

bool SmartFilledComponent::IsSelected(const std::string& name) const
{
    return mController != nullptr ? mController->IsSelected(name) : SimpleFilledComponent::IsSelected(name);
}

void SmartFilledComponent::AddName(const std::string& name)
{
    if (mController == nullptr)
    {
        SimpleFilledComponent::AddName(name);
        return;
    }
    // The new name joins the items (every item matching again) and the
    // selection; the controller hands the column its new list.
    mController->AppendTypedName(name);
}

void SmartFilledComponent::OnComponentClicked(UI::SmartComponent* source, const juce::MouseEvent& event)
{
    if (mController != nullptr)
        mController->OnItemClicked(event.mods.isCommandDown() ||
                                   juce::ModifierKeys::getCurrentModifiers().isCommandDown());
    SimpleFilledComponent::OnComponentClicked(source, event);
}

void SmartFilledComponent::SetNameState(int state, const std::string& name, bool multi, bool emit)
{
    if (name.empty() || name == AddItemName())
        return;
    if (mController != nullptr)
        mController->SelectItem(name, multi, true);
    SimpleFilledComponent::SetNameState(state, name, false, emit);
}

void SmartFilledComponent::AddNames(const std::vector<std::string>& names, bool multi, bool emit)
{
    // A single-selection column starts again from nothing; the empty name
    // is never entered as a selection of its own.
    if (mController != nullptr && !multi && !mController->IsMultiSelection())
        mController->StartChoiceAfresh();
    for (const std::string& name : names)
        SetNameState(1, name, multi, emit);
}

void SmartFilledComponent::ClearSelection()
{
    if (mController != nullptr)
        mController->SetSelectedItems({}, false);
    else
        SimpleFilledComponent::ClearSelection();
}

juce::Colour SmartFilledComponent::ItemBackgroundColour(int index, bool selected) const
{
    if (mController != nullptr && mController->GetCursorIndex() == index)
        return mData.mItemHoverColour.getARGB() == kUnsetColourArgb ? juce::Colour(0x66FFFFFFu)
                                                                    : mData.mItemHoverColour;
    return SimpleFilledComponent::ItemBackgroundColour(index, selected);
}

void SmartFilledComponent::SetItems(const std::vector<std::string>& names, bool collect, bool clearPending)
{
    SimpleFilledComponent::SetItems(names, collect, clearPending);
}

void SmartFilledComponent::ShowSelectedItemsOnly(bool on)
{
    SetShowSelectedOnly(on);
    for (int i = 0; i < GetItemCount(); ++i)
        UpdateItem(i);
    Relayout();
}

void SmartFilledComponent::SetHoveredItem(int32_t index, float)
{
    SetHoveredItem(static_cast<int>(index));
}

// ---------------------------------------------------------------- hover

void SmartFilledComponent::MouseEntered(UI::SmartComponent* component, const juce::MouseEvent&)
{
    UI::GuardGuiCallback("MouseEntered", this, [&] { OnComponentMouseEnter(component); });
}

void SmartFilledComponent::MouseExited(UI::SmartComponent* component, const juce::MouseEvent&)
{
    UI::GuardGuiCallback("MouseExited", this, [&] { OnComponentMouseExit(component); });
}

void SmartFilledComponent::OnComponentMouseEnter(UI::SmartComponent* source)
{
    if (mController == nullptr || mScrollStart == -1 || !mData.mHoverPanel)
        return;
    mHoveredItem = source;
    startTimer(kHoverDelayMs);
}

void SmartFilledComponent::OnComponentMouseExit(UI::SmartComponent*)
{
    if (mHoveredItem != nullptr && isTimerRunning())
        stopTimer();
}

void SmartFilledComponent::timerCallback()
{
    UI::GuardGuiCallback("timerCallback", this,
                         [&]
                         {
                             if (mHoveredItem == nullptr)
                                 return;
                             HoveredItemInfo info;
                             info.mSize = mData.mElementResize ? 100.0f : 10.0f * mScale;
                             const std::string text = mHoveredItem->GetText();
                             const int index = GetItemIndex(text);
                             if (mData.mElemByRow != 0)
                             {
                                 info.mFirst = index == mScrollStart;
                                 info.mLast = index + 1 == mScrollStart + mData.mElemByRow;
                             }
                             if (mController != nullptr)
                             {
                                 info.mDescription = mController->ShowItemDescription(text);
                                 mLastHoveredInfo = info;
                             }
                             mHoveredItem = nullptr;
                         });
    stopTimer();
}

} // namespace Velkaro::JuceVelkaroLib
