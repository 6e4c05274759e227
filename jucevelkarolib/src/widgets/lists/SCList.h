#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// A vertical list whose items are ordinary widgets: the children named
// <list>_Item_1, _Item_2 ... (or items added later). It keeps a selection,
// driven by clicks (shift extends, command toggles), the arrow and page
// keys and the "SCList_UpdateLastActive" slot, shows selected items in an
// active colour and reports the active item through "SCList_LastActive".
// A release on an item's "<item>_Clean" child sends "SCList_CleanItem". In
// fit mode the list stacks its visible items without gaps and takes their
// height; whatever holds it does the scrolling.
class SCList : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    struct Item
    {
        bool shown = true;
        DeclarativeUI::SmartComponent* component = nullptr;
        bool owned = false;
    };

    SCList(const std::string& name, bool wantsKeyboard);
    ~SCList() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);
    static DeclarativeUI::SmartComponent* FindCleanChild(const DeclarativeUI::SmartComponent* component);

    virtual void SelectItem(std::int32_t index, bool notify);
    virtual void ClearSelection();
    void ReorganizeToFit(std::int32_t first);
    void AddItem(std::unique_ptr<DeclarativeUI::SmartComponent> component, bool shown);
    void RemoveAllItems();
    DeclarativeUI::SmartComponent* GetItem(std::int32_t index) const;
    std::size_t GetItemCount() const noexcept { return mItems.size(); }
    std::int32_t GetActiveIndex() const noexcept { return mActiveIndex; }
    const std::vector<std::int32_t>& GetSelectedIndices() const noexcept { return mSelected; }
    std::uint64_t GetVisibleItemCount() const noexcept { return mVisibleItemCount; }

    void SetFitOnChildResize(bool on) noexcept { mFitOnChildResize = on; }
    void SetAllowEmptySelection(bool on) noexcept { mAllowEmptySelection = on; }
    void SetAllowMultipleSelection(bool on) noexcept { mAllowMultipleSelection = on; }
    void SetActiveFollowsAddedItem(std::uint32_t follows) noexcept { mActiveFollowsAddedItem = follows; }
    void SetActiveColour(juce::Colour colour) noexcept;
    void SetNormalColour(juce::Colour colour) noexcept { mNormalColour = colour; }

    // Listener answers.
    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void ComponentResized(DeclarativeUI::SmartComponent* component) override;
    bool AllowVisibilityChange(DeclarativeUI::SmartComponent* component, bool visible) override;
    void ComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;

    bool keyPressed(const juce::KeyPress& key) override;
    // The navigation keys by code, for callers that know which key it is.
    bool NavigateWithKey(int keyCode);
    void UpdateAfterChildrenLoading() override;
    void UpdateChildBounds() override;

private:
    void HighlightItem(std::int32_t index);
    void Unhighlight(std::int32_t index);
    void Toggle(std::int32_t index);
    void EmitLastActive();

    std::int32_t mActiveIndex = -1;
    std::vector<std::int32_t> mSelected;
    bool mFitOnChildResize = false;
    bool mReorganizing = false;
    juce::Colour mActiveColour{0x00000000u};
    juce::Colour mNormalColour{0x00000000u};
    std::uint64_t mVisibleItemCount = 0;
    bool mHasActiveColour = false;
    bool mAllowEmptySelection = true;
    bool mAllowMultipleSelection = true;
    std::uint32_t mActiveFollowsAddedItem = 1;
    std::vector<Item> mItems;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string_int> mLastActiveSignal;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string_int> mCleanItemSignal;
};

} // namespace Velkaro::JuceVelkaroLib
