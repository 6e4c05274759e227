/*
 * Maps each filter kind to its table, names, layout and column controller, searches the database
 * for matching names, and implements the clickable suggestion. QuerySuggestions picks the kind's
 * table and query builder, runs the query and keeps only the names that the matching browser
 * column lists. A SearchResultComponent holds one such name with an SFilterEntry, which can select
 * it in the right column. A press goes through the search bar to its box, finds the item at the
 * component's index and hands that to the bar as the choice. The position of a kind in the table
 * is also its row number in SearchResultDialog.
 */
#include "jucevelkarolib/src/presetbrowser/views/SearchSuggestions.h"

#include <algorithm>
#include <stdexcept>

#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseRowCallbacks.h"
#include "jucevelkarolib/src/presetbrowser/FilterColumnKinds.h"
#include "jucevelkarolib/src/presetbrowser/PacksController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserViewNames.h"
#include "jucevelkarolib/src/presetbrowser/views/SearchResultDialog.h"
#include "jucevelkarolib/src/presetbrowser/views/SmartSearchBar.h"

namespace Velkaro::JuceVelkaroLib
{

namespace UI = DeclarativeUI;

namespace
{

// The name match of every suggestion query: the typed text is the one bound
// value, lowered and stripped of blanks by SQLite itself, like the names.
constexpr const char* kSuggestionNameMatch =
    "REPLACE(LOWER(name), ' ', '') LIKE '%' || REPLACE(LOWER(?), ' ', '') || '%'";

// SQL cannot bind a table name, so it is joined into the statement and has to come from the kinds
// table, not from typed input. The text is bound: "Deep Ba" becomes the pattern '%deepba%' and
// finds "Deep Bass". An empty text gives '%%', which matches each name that is not null.
SuggestionQuery BuildSuggestionNameQuery(const std::string& table, const std::string& text,
                                         PresetBrowserController*)
{
    return {"SELECT DISTINCT name FROM " + table + " WHERE " + kSuggestionNameMatch, {text}};
}

// The variations of the browser's instruments only; without instruments
// nothing matches.
SuggestionQuery BuildSuggestionVariationsQuery(const std::string& table, const std::string& text,
                                               PresetBrowserController* controller)
{
    SuggestionQuery query = BuildSuggestionNameQuery(table, text, controller);
    std::vector<std::string> keys;
    if (controller != nullptr)
        keys = controller->GetModel().GetInstrumentKeys();
    if (keys.empty())
    {
        // A condition that is false for each row, so that no IN clause has to be built without
        // keys.
        query.mSql += " AND 0";
        return query;
    }
    query.mSql += " AND instrument_id IN (";
    // One placeholder per key. The text's placeholder comes first in the statement, so the keys
    // are appended behind it: keys 4 and 7 give IN (?,?) with the values text, 4, 7. stoll throws
    // on a key that it cannot read as a number or that is out of range.
    for (std::size_t i = 0; i < keys.size(); ++i)
    {
        query.mSql += i == 0 ? "?" : ",?";
        query.mValues.emplace_back(static_cast<int64_t>(std::stoll(keys[i])));
    }
    query.mSql += ")";
    return query;
}

// Called while the base class of SearchResultComponent is being initialized, so an unknown kind
// throws before the rest of the component is built.
std::string SuggestionComponentName(PresetFilterType kind, const std::string& name)
{
    const PresetFilterKindInfo* info = FindPresetFilterKind(kind);
    if (info == nullptr)
        throw std::runtime_error("Invalid filter type conversion.");
    return std::string(info->mLabel) + " " + name + PresetBrowserViewNames::kFilterResultSuffix;
}

} // namespace

const std::array<PresetFilterKindInfo, kPresetFilterKindCount>& GetPresetFilterKinds()
{
    // The order sets the zone numbers and the rows from top to bottom: Types is 1, Packs is 4. The
    // number closing an entry is how many columns its row is laid out for. Being static, the array
    // keeps one address, so FindPresetFilterKind can return pointers into it. A new kind also
    // needs a case in GetFilterControllerOfKind and GetQueryFromType.
    static const std::array<PresetFilterKindInfo, kPresetFilterKindCount> kinds = {{
        {PresetFilterType::Variations, "Variations", "Instrument", "Instrument Filter Result",
         "Instrument Filter Zone", 3},
        {PresetFilterType::Types, "Types_V2", "Type", "Type Filter Result", "Type Filter Zone", 3},
        {PresetFilterType::Subtypes, "Subtypes_V2", "Subtype", "Subtype Filter Result", "Subtype Filter Zone",
         2},
        {PresetFilterType::Characteristics, "Characteristics", "Style", "Style Filter Result",
         "Style Filter Zone", 3},
        {PresetFilterType::Packs, "Packs", "Bank", "Banks Filter Result", "Banks Filter Zone", 2},
        {PresetFilterType::SoundDesigners, "Sound_Designers", "Designer", "Designer Filter Result",
         "Designer Filter Zone", 2},
    }};
    return kinds;
}

int GetPresetFilterKindIndex(PresetFilterType kind)
{
    const auto& kinds = GetPresetFilterKinds();
    for (int i = 0; i < kPresetFilterKindCount; ++i)
        if (kinds[static_cast<std::size_t>(i)].mKind == kind)
            return i;
    return -1;
}

const PresetFilterKindInfo* FindPresetFilterKind(PresetFilterType kind)
{
    const int index = GetPresetFilterKindIndex(kind);
    return index < 0 ? nullptr : &GetPresetFilterKinds()[static_cast<std::size_t>(index)];
}

SmartFilledController* GetFilterControllerOfKind(PresetBrowserController& controller, PresetFilterType kind)
{
    switch (kind)
    {
    case PresetFilterType::Variations:
        return &controller.GetFilterVariationsController();
    case PresetFilterType::Types:
        return &controller.GetFilterTypesController();
    case PresetFilterType::Subtypes:
        return &controller.GetFilterSubtypesController();
    case PresetFilterType::Characteristics:
        return &controller.GetFilterCharacteristicsController();
    case PresetFilterType::Packs:
        return &controller.GetPacksController();
    case PresetFilterType::SoundDesigners:
        return &controller.GetFilterDesignersController();
    }
    // Reached only for a value outside the listed kinds; the action in SFilterEntry tests for this
    // null before it selects.
    return nullptr;
}

// ---------------------------------------------------------------- entries

void SFilterEntry::Init(PresetFilterType kind, const std::string& name, PresetBrowserController* controller)
{
    mKind = kind;
    mName = name;
    mController = controller;
    if (FindPresetFilterKind(kind) == nullptr)
    {
        // Cleared before the throw, so that Apply does nothing on an entry whose Init failed, even
        // if it held a valid filter before.
        mName.clear();
        mController = nullptr;
        mAction = nullptr;
        throw std::runtime_error("Filter callback not found");
    }
    // Captures the kind alone. Apply passes in the name and controller from the members, so a
    // copied entry works without referring to the one it came from.
    mAction = [kind](const std::string& value, PresetBrowserController* owner)
    {
        if (owner == nullptr)
            return;
        if (SmartFilledController* column = GetFilterControllerOfKind(*owner, kind))
            column->SelectItem(value, true, true);
    };
}

void SFilterEntry::Apply() const
{
    if (mAction)
        mAction(mName, mController);
}

// ---------------------------------------------------------------- queries

SuggestionQueryBuilder GetQueryFromType(PresetFilterType kind)
{
    switch (kind)
    {
    case PresetFilterType::Variations:
        return &BuildSuggestionVariationsQuery;
    case PresetFilterType::Types:
    case PresetFilterType::Subtypes:
    case PresetFilterType::Characteristics:
    case PresetFilterType::Packs:
    case PresetFilterType::SoundDesigners:
        return &BuildSuggestionNameQuery;
    }
    throw std::runtime_error("Invalid type passed to GetQueryFromType method.");
}

std::vector<std::string> QuerySuggestions(PresetFilterType kind, const std::string& text,
                                          PresetBrowserController* controller)
{
    const PresetFilterKindInfo* info = FindPresetFilterKind(kind);
    if (info == nullptr)
        throw std::runtime_error("Invalid filter table conversion.");
    // Both lookups come before the controller test, so an unknown kind throws even without a
    // controller.
    const SuggestionQueryBuilder builder = GetQueryFromType(kind);
    if (controller == nullptr)
        return {};
    // Only what the browser's columns list now can be applied as a filter;
    // the other kinds have no such list, so their rows would all be dropped
    // and their query is not run.
    const std::vector<std::string>* admissible = nullptr;
    if (kind == PresetFilterType::Types)
        admissible = &controller->GetFilterTypesController().GetItems();
    else if (kind == PresetFilterType::Characteristics)
        admissible = &controller->GetFilterCharacteristicsController().GetItems();
    else if (kind == PresetFilterType::Packs)
        admissible = &controller->GetPacksController().GetItems();
    if (admissible == nullptr || admissible->empty())
        return {};
    const SuggestionQuery query = builder(info->mTable, text, controller);
    std::vector<std::string> rows;
    controller->GetModel().GetDatabase().execute(query.mSql, query.mValues, CollectTexts, &rows);
    std::vector<std::string> names;
    // This comparison is exact, case and blanks included, unlike the loose match in the query. The
    // names stay in the order the database returned them.
    for (const std::string& row : rows)
        if (std::find(admissible->begin(), admissible->end(), row) != admissible->end())
            names.push_back(row);
    // Cut after the filter, so that dropped rows take no place: A, B, C, D with B not listed
    // becomes A, C, D and then A, C. Two is also the column count of Packs in the kinds table.
    if (kind == PresetFilterType::Packs && names.size() > 2)
        names.resize(2);
    return names;
}

// ---------------------------------------------------------------- the suggestion

SearchResultComponent::SearchResultComponent(PresetFilterType kind, const std::string& name, int index,
                                             const Colours& colours, PresetBrowserController* controller,
                                             SmartSearchBarPresetBrowser* searchBar)
    : SmartComponent(SuggestionComponentName(kind, name)), mIndex(index), mSearchBar(searchBar)
{
    mEntry.Init(kind, name, controller);
    SetJustification(juce::Justification::centred);
    SetTextColour(colours.mText);
    SetBackgroundColour(colours.mBackground);
    SetHoverColour(colours.mHover);
    // A fully transparent hover colour would show no change, so repainting when the mouse enters
    // or leaves is switched on only for a visible one.
    setRepaintsOnMouseActivity(colours.mHover.getAlpha() != 0);
    SetText(name);
}

SearchResultComponent::~SearchResultComponent() = default;

SmartSearchBarPresetBrowser* SearchResultComponent::GetSearchBar() const
{
    return mSearchBar.getComponent();
}

void SearchResultComponent::mouseDown(const juce::MouseEvent&)
{
    // The press is the choice and nothing else: no press signal, no
    // listeners, since choosing may hide and later replace this item.
    UI::GuardGuiCallback("mouseDown", this,
                         [&]
                         {
                             SmartSearchBarPresetBrowser* bar = GetSearchBar();
                             SearchResultDialog* box = bar != nullptr ? bar->GetSuggestionBox() : nullptr;
                             // Without a bar or a box the press does nothing. The range test
                             // matters because GetSuggestion returns null outside the list and its
                             // result is dereferenced here.
                             if (box != nullptr && mIndex >= 0 && mIndex < box->GetSuggestionCount())
                                 bar->ChooseSuggestion(*box->GetSuggestion(mIndex));
                         });
}

} // namespace Velkaro::JuceVelkaroLib
