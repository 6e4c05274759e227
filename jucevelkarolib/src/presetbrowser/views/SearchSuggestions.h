#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/presetbrowser/Database.h"

namespace Velkaro::JuceVelkaroLib
{

class PresetBrowserController;
class SmartFilledController;
class SmartSearchBarPresetBrowser;

// The kinds of filter the search offers as suggestions. The values are
// stored, so they never change.
enum class PresetFilterType : uint64_t
{
    Variations = 0,
    Types = 1,
    Subtypes = 2,
    Characteristics = 3,
    Packs = 4,
    SoundDesigners = 7,
};

// The fixed properties of one kind: its vocabulary table, the label a
// suggestion is named with, the suggestion box's container and zone of its
// row, and how many suggestions that row shows side by side.
struct PresetFilterKindInfo
{
    PresetFilterType mKind;
    const char* mTable;
    const char* mLabel;
    const char* mResultContainer;
    const char* mZone;
    int mColumns;
};

inline constexpr int kPresetFilterKindCount = 6;
// In the order the suggestions are queried and the zones are stacked.
const std::array<PresetFilterKindInfo, kPresetFilterKindCount>& GetPresetFilterKinds();
// Null for a value outside the table.
const PresetFilterKindInfo* FindPresetFilterKind(PresetFilterType kind);
// The position of kind in GetPresetFilterKinds(); -1 outside the table.
int GetPresetFilterKindIndex(PresetFilterType kind);
// The browser controller's column that filters by kind; null outside the
// table.
SmartFilledController* GetFilterControllerOfKind(PresetBrowserController& controller, PresetFilterType kind);

// One filter value with the action that toggles it in its column.
struct SFilterEntry
{
    using Action = std::function<void(const std::string& name, PresetBrowserController* controller)>;

    PresetFilterType mKind = PresetFilterType::Variations;
    std::string mName;
    Action mAction;
    PresetBrowserController* mController = nullptr;

    // Stores the three and the action of kind (a no-op for a null
    // controller); a kind outside the table throws std::runtime_error
    // "Filter callback not found" and leaves the entry empty.
    void Init(PresetFilterType kind, const std::string& name, PresetBrowserController* controller);
    // Runs the action with the entry's own name and controller.
    void Apply() const;
};

// One suggestion query: the statement and the values bound to its "?".
struct SuggestionQuery
{
    std::string mSql;
    std::vector<Database::Value> mValues;
};
using SuggestionQueryBuilder = std::function<SuggestionQuery(
    const std::string& table, const std::string& text, PresetBrowserController*)>;

// The builder of kind's query; std::runtime_error "Invalid type passed to
// GetQueryFromType method." outside the table.
SuggestionQueryBuilder GetQueryFromType(PresetFilterType kind);
// The names of kind whose name contains text (case of A-Z and blanks
// ignored on both sides, LIKE's "%" and "_" wildcards), reduced to those
// the kind's column lists now; two banks at most. A kind whose column lists
// nothing for the search (variations, subtypes, designers) gives none.
std::vector<std::string> QuerySuggestions(PresetFilterType kind, const std::string& text,
                                          PresetBrowserController* controller);

// One clickable suggestion of the suggestion box: a press chooses it in
// its search bar.
class SearchResultComponent : public DeclarativeUI::SmartComponent
{
public:
    struct Colours
    {
        juce::Colour mBackground;
        juce::Colour mText;
        juce::Colour mHover;
    };

    // Named label + " " + name + " Filter Result"; a kind outside the table
    // throws std::runtime_error "Invalid filter type conversion.".
    SearchResultComponent(PresetFilterType kind, const std::string& name, int index, const Colours& colours,
                          PresetBrowserController* controller, SmartSearchBarPresetBrowser* searchBar);
    ~SearchResultComponent() override;

    void mouseDown(const juce::MouseEvent& event) override;

    const SFilterEntry& GetEntry() const noexcept { return mEntry; }
    int GetIndex() const noexcept { return mIndex; }
    // Null once the bar is gone.
    SmartSearchBarPresetBrowser* GetSearchBar() const;

private:
    SFilterEntry mEntry;
    int mIndex;
    juce::Component::SafePointer<SmartSearchBarPresetBrowser> mSearchBar;
};

} // namespace Velkaro::JuceVelkaroLib
