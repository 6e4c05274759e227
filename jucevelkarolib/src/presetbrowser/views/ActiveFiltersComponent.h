#pragma once

#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/presetbrowser/SmartFilledController.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserViewNames.h"
#include "jucevelkarolib/src/presetbrowser/views/SimpleFilledComponent.h"

namespace Velkaro::JuceVelkaroLib
{

class PresetBrowserController;

// The strip of the filters in force, one item per entry of the browser
// controller's active-filter list (in its order), each drawn as selected
// and, with "cross", with a delete mark. A click on an entry drops that
// filter from its column; the controller then lists the filters again. The
// last element (when the element has one) stands for an action and is
// hidden while it is the only item. The browser controller finds the strip
// by its name ("Active Filters") and hands it the labels; before that, and
// after the views are detached, clicks do nothing. GUI message thread only.
class ActiveFiltersComponent : public SimpleFilledComponent, public IFilterColumnView
{
public:
    static constexpr const char* kDeleteSuffix = PresetBrowserViewNames::kItemDeleteSuffix;
    static constexpr const char* kDeleteGlyph = "\xEE\xA4\x85";
    static constexpr const char* kIconFont = "Velkaro.ttf";

    ActiveFiltersComponent(const std::string& name, const SFilledComponentData& data,
                           PresetBrowserController& controller);
    ~ActiveFiltersComponent() override;

    // The factory of the element "activefilterscomponent"; throws
    // std::runtime_error without a browser controller.
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    bool IsSelected(const std::string& name) const override;
    void OnComponentClicked(DeclarativeUI::SmartComponent* source, const juce::MouseEvent& event) override;
    void DecorateItem(EditableButton& item, const std::string& name, bool selected, bool matching) override;

    // ---- IFilterColumnView: the controller only hands it its labels.
    void SetColumnController(SmartFilledController*) override {}
    void SetItems(const std::vector<std::string>& names, bool collect, bool clearPending) override
    {
        SimpleFilledComponent::SetItems(names, collect, clearPending);
    }
    void UpdateCaption() override { UpdateListenersColour(); }
    void PlaceSeparators() override { SimpleFilledComponent::PlaceSeparators(); }
    void ShowCursor(int32_t index) override { SimpleFilledComponent::SetHoveredItem(index); }
    void SetHoveredItem(int32_t index, float) override { SimpleFilledComponent::SetHoveredItem(index); }
    void SetHoveredItem(int index) override { SimpleFilledComponent::SetHoveredItem(index); }
    void ScrollToItem(int32_t index) override { SimpleFilledComponent::ScrollToItem(index); }
    std::string GetItemImagePath(const std::string& name, bool hover, bool allowDefault) const override
    {
        return SimpleFilledComponent::GetItemImagePath(name, hover, allowDefault);
    }

    // Whether the browser controller shows its active filters here.
    bool IsBound() const;

private:
    PresetBrowserController& mController;
};

} // namespace Velkaro::JuceVelkaroLib
