#pragma once

#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/presetbrowser/SmartFilledController.h"
#include "jucevelkarolib/src/presetbrowser/views/SimpleFilledComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// A filter column of the preset browser: a SimpleFilledComponent whose
// items, selection and matching names live in its filter controller once
// the browser controller has bound one (by the column's name). Every
// selection change goes to the controller, which refreshes the column.
// Without a controller it is the plain column. Resting the mouse on an item
// of a paged column with "hover-panel" for half a second asks the
// controller for the item's description.
//
// The link with the controller is two plain pointers: this column detaches
// itself in its destructor, and a controller destroyed first clears
// mController. GUI message thread only.
class SmartFilledComponent : public SimpleFilledComponent, public IFilterColumnView, private juce::Timer
{
public:
    static constexpr int kHoverDelayMs = 500;

    SmartFilledComponent(const std::string& name, const SFilledComponentData& data);
    ~SmartFilledComponent() override;

    // The factory of the element "smartfilledcomponent".
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void InitAfterAllGUILoaded(juce::Component* rootView) override;

    // ---- Answered by the controller when one is bound.
    std::vector<std::string> GetSelectedNames() const override;
    std::vector<std::string> GetItemNames() const override;
    bool IsMatching(const std::string& name) const override;
    bool IsSelected(const std::string& name) const override;
    void AddName(const std::string& name) override;
    void OnComponentClicked(DeclarativeUI::SmartComponent* source, const juce::MouseEvent& event) override;
    void SetNameState(int state, const std::string& name, bool multi, bool emit) override;
    void AddNames(const std::vector<std::string>& names, bool multi, bool emit) override;
    void ClearSelection() override;
    juce::Colour ItemBackgroundColour(int index, bool selected) const override;

    // ---- The hover delay.
    void MouseEntered(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void MouseExited(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void OnComponentMouseEnter(DeclarativeUI::SmartComponent* source);
    void OnComponentMouseExit(DeclarativeUI::SmartComponent* source);
    // What the last fired delay asked the controller about.
    struct HoveredItemInfo
    {
        SmartFilledController::ItemDescription mDescription;
        bool mFirst = false;
        bool mLast = false;
        float mSize = 0.0f;
    };
    const std::optional<HoveredItemInfo>& GetLastHoveredInfo() const noexcept { return mLastHoveredInfo; }
    bool IsHoverDelayRunning() const { return isTimerRunning(); }
    DeclarativeUI::SmartComponent* GetHoveredItem() const noexcept { return mHoveredItem; }
    // The delay's end, for tests that do not wait for the toolkit timer.
    void FireHoverDelay() { timerCallback(); }

    // ---- IFilterColumnView.
    void SetColumnController(SmartFilledController* controller) override { mController = controller; }
    void SetItems(const std::vector<std::string>& names, bool collect, bool clearPending) override;
    void UpdateCaption() override { UpdateListenersColour(); }
    void PlaceSeparators() override { SimpleFilledComponent::PlaceSeparators(); }
    void ShowCursor(int32_t index) override { SetHoveredItem(static_cast<int>(index)); }
    void SetHoveredItem(int32_t index, float number) override;
    void SetHoveredItem(int index) override { SimpleFilledComponent::SetHoveredItem(index); }
    void ScrollToItem(int32_t index) override { SimpleFilledComponent::ScrollToItem(index); }
    void ShowSelectedItemsOnly(bool on) override;
    void SetHighlightMatching(bool on) override { mHighlightMatching = on; }
    bool IsHighlightMatching() const noexcept { return mHighlightMatching; }
    std::string GetItemImagePath(const std::string& name, bool hover, bool allowDefault) const override
    {
        return SimpleFilledComponent::GetItemImagePath(name, hover, allowDefault);
    }

    SmartFilledController* GetController() const noexcept { return mController; }

private:
    void timerCallback() override;

    SmartFilledController* mController = nullptr;
    DeclarativeUI::SmartComponent* mHoveredItem = nullptr;
    std::optional<HoveredItemInfo> mLastHoveredInfo;
    // The column's flag as last handed over (its controller's default).
    bool mHighlightMatching = true;
};

} // namespace Velkaro::JuceVelkaroLib
