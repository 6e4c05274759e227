#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/presetbrowser/views/SearchSuggestions.h"

namespace Velkaro::JuceVelkaroLib
{

class PresetBrowserController;
class SmartSearchBarPresetBrowser;

// The drop-down under the preset browser's search bar: for a typed text,
// one row ("zone") of matching filter values per filter kind, a highlight
// the search bar's arrow keys move, and the values already in force drawn
// in their own colour. The search bar drives it; it has no timer and no
// signals. GUI message thread only.
class SearchResultDialog : public DeclarativeUI::SmartComponent
{
public:
    static constexpr int kZoneCount = kPresetFilterKindCount;
    static constexpr int kGap = 6;
    static constexpr int kMargin = 20;

    SearchResultDialog(const std::string& name, PresetBrowserController& controller);
    ~SearchResultDialog() override;

    // The factory of the element "search-result-dialog"; throws
    // std::runtime_error without a browser controller.
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);
    void SetSpecificAttributes(const Node* node, DeclarativeUI::SShared& shared) override;

    // Throws when a result container or a zone is missing.
    void UpdateAfterChildrenLoading() override;
    // Any re-layout closes the box.
    void UpdateChildBounds() override;
    void focusLost(juce::Component::FocusChangeType cause) override;

    // Rebuilds the suggestions for text and shows the box at (x, y) of its
    // parent, as wide as width (or "search-result-width"); hidden when
    // nothing matches.
    void ShowResults(const std::string& text, int x, int y, int width);
    void HideResults();
    void RefreshItemColours();
    void MoveHighlightDown();
    // True when the highlight went back to the text field.
    bool MoveHighlightUp();
    void MoveHighlightLeft();
    void MoveHighlightRight();

    bool IsShown() const noexcept { return mShown; }
    int GetHighlight() const noexcept { return mHighlight; }
    void SetHighlight(int index) noexcept { mHighlight = index; }
    int GetSuggestionCount() const noexcept { return static_cast<int>(mSuggestions.size()); }
    // Null outside the list.
    SearchResultComponent* GetSuggestion(int index) const;
    int GetVisibleZones() const noexcept { return mVisibleZones; }
    // The zone (kind position) of a suggestion index; -1 outside the list.
    int ZoneOf(int index) const;
    DeclarativeUI::SmartComponent* GetResultContainer(int zone) const { return mContainers.at(zone); }
    DeclarativeUI::SmartComponent* GetZone(int zone) const { return mZones.at(zone); }
    // Null until the bar links itself, or once it is gone.
    SmartSearchBarPresetBrowser* GetSearchBar() const;
    void SetSearchBar(SmartSearchBarPresetBrowser* bar);

    juce::Colour GetItemBackgroundColour() const noexcept { return mItemBackground; }
    juce::Colour GetItemTextColour() const noexcept { return mItemText; }
    juce::Colour GetItemActiveTextColour() const noexcept { return mItemActiveText; }
    int GetSearchResultWidth() const noexcept { return mSearchResultWidth; }

private:
    // Whether the controller's active filters hold name under kind.
    bool IsActiveFilter(PresetFilterType kind, const std::string& name) const;
    void DestroySuggestions();
    // The right edge of a suggestion in its container lies within the box.
    bool FitsInBox(int index) const;

    bool mShown = false;
    PresetBrowserController* mController;
    juce::Component::SafePointer<SmartSearchBarPresetBrowser> mSearchBar;
    std::array<DeclarativeUI::SmartComponent*, kZoneCount> mContainers{};
    std::array<DeclarativeUI::SmartComponent*, kZoneCount> mZones{};
    // Children of the containers; the box owns them so that none outlives
    // it, whichever of the box and its containers goes first.
    std::vector<std::unique_ptr<SearchResultComponent>> mSuggestions;
    std::vector<int> mSuggestionZones;
    int mHighlight = -1;
    int mVisibleZones = 0;
    int mSuggestionWidth = 0;
    int mSuggestionHeight = 0;
    int mZoneHeight = 0;
    juce::Colour mItemBackground{0x00000000u};
    juce::Colour mItemText{0x00000000u};
    juce::Colour mItemActiveText{0x00000000u};
    int mSearchResultWidth = 0;
};

} // namespace Velkaro::JuceVelkaroLib
