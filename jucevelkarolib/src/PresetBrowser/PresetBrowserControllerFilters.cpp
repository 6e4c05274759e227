// The browser controller's filter browsing for the controller keyboard: the
// views of the preset types, of a type's subtypes and of the presets the
// applied filter leaves, and the filter itself. Message thread only.

#include <algorithm>
#include <utility>

#include "jucevelkarolib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/PresetBrowser/PresetBrowserFilterColumns.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

constexpr const char* kTypesFilterTitle = "Types";
// A type with fewer subtypes than this has no subtypes view: its presets
// follow at once, unnarrowed by the single subtype.
constexpr std::size_t kFewestFilterSubtypes = 2;

// Matches the whole name, case included. The entry lists leave out empty names, so an empty name
// is never found and EnterFilterView then falls back to the first entry.
bool IsFilterEntry(const std::vector<std::string>& entries, const std::string& name)
{
    return std::find(entries.begin(), entries.end(), name) != entries.end();
}

} // namespace

// The stored view counts only while mFilterBrowsing is set. Code that asks where the keyboard
// stands goes through here, so a view kept from earlier reads as kNone.
PresetBrowserController::FilterView PresetBrowserController::GetFilterView() const
{
    return mFilterBrowsing ? mFilterView : FilterView::kNone;
}

// Reads the offered presets rather than GetResultIds, which the applied type narrows. That way the
// other types stay in the list while one of them is applied.
std::vector<std::string> PresetBrowserController::GetFilterTypes() const
{
    std::vector<std::string> types;
    for (const PresetDataId& id : GetOfferedPresets())
        if (!id.mType.empty())
            types.push_back(id.mType);
    return SortedDistinctNames(std::move(types));
}

std::vector<std::string> PresetBrowserController::GetFilterSubtypes(const std::string& type) const
{
    std::vector<std::string> subtypes;
    for (const PresetDataId& id : GetOfferedPresets())
        if (id.mType == type && !id.mSubtype.empty())
            subtypes.push_back(id.mSubtype);
    return SortedDistinctNames(std::move(subtypes));
}

// The presets view and kNone give an empty list: presets are highlighted through
// mHighlightedPreset, not through mFilterHighlight.
std::vector<std::string> PresetBrowserController::GetFilterEntries() const
{
    switch (GetFilterView())
    {
    case FilterView::kTypes:
        return GetFilterTypes();
    case FilterView::kSubtypes:
        return GetFilterSubtypes(mAppliedType);
    default:
        return {};
    }
}

std::string PresetBrowserController::GetFilterTitle() const
{
    switch (GetFilterView())
    {
    case FilterView::kTypes:
        return kTypesFilterTitle;
    case FilterView::kSubtypes:
        return mAppliedType;
    case FilterView::kPresets:
        // The title names the narrowest filter applied. The subtype is empty when the subtypes
        // view was passed over, and the type stands in for it.
        return mAppliedSubtype.empty() ? mAppliedType : mAppliedSubtype;
    default:
        return {};
    }
}

// Must run after a change of the applied type or subtype, since GetResultIds reads both. A
// highlight still in the results stays; otherwise the position CurrentPosition reports is used,
// then the first result, and with no results the highlight is dropped.
void PresetBrowserController::KeepHighlightInResults()
{
    const std::vector<PresetDataId> results = GetResultIds();
    if (HighlightedPosition(results) >= 0)
        return;
    const int32_t current = CurrentPosition(results);
    if (current >= 0)
        mHighlightedPreset = results[static_cast<std::size_t>(current)];
    else if (!results.empty())
        mHighlightedPreset = results.front();
    else
        mHighlightedPreset.reset();
}

HardwareDisplayName PresetBrowserController::EnterFilterView(FilterView view, const std::string& highlight)
{
    mBrowseAccumulator = 0.0f;
    // The view is stored before the calls below because GetFilterEntries and GetFilterTitle read
    // it back through GetFilterView. Callers likewise set the applied type and subtype before
    // coming here.
    mFilterView = view;
    mFilterBrowsing = true;
    KeepHighlightInResults();
    if (view == FilterView::kPresets)
        return GetHighlightedDisplayName();
    const std::vector<std::string> entries = GetFilterEntries();
    // A highlight the new list lacks, such as the empty name passed when going down a level,
    // becomes the first entry. An empty list leaves the highlight empty.
    if (IsFilterEntry(entries, highlight))
        mFilterHighlight = highlight;
    else
        mFilterHighlight = entries.empty() ? std::string() : entries.front();
    return {GetFilterTitle(), mFilterHighlight};
}

HardwareDisplayName PresetBrowserController::ActivateFilterCategory()
{
    return EnterFilterView(FilterView::kTypes, mAppliedType);
}

HardwareDisplayName PresetBrowserController::BrowseFilters(int32_t step, float fraction)
{
    HardwareDisplayName record;
    if (GetFilterView() == FilterView::kNone)
    {
        // The first turn enters the types and shows where it stands.
        record = EnterFilterView(FilterView::kTypes, mAppliedType);
    }
    else if (GetFilterView() == FilterView::kPresets)
    {
        const int32_t move = TakeBrowseSteps(step, fraction);
        record.title = GetFilterTitle();
        // When MoveHighlightedPreset returns false the name stays empty, which also keeps the
        // announcement below from being made.
        if (MoveHighlightedPreset(GetResultIds(), move))
            record.name = mHighlightedPreset->mName;
    }
    else
    {
        const int32_t move = TakeBrowseSteps(step, fraction);
        const std::vector<std::string> entries = GetFilterEntries();
        const auto found = std::find(entries.begin(), entries.end(), mFilterHighlight);
        // The list is built anew on each turn, so the highlighted name may have left it; -1 tells
        // StepWithinList that there is no starting place.
        const int32_t from = found == entries.end() ? -1 : static_cast<int32_t>(found - entries.begin());
        const int32_t to = StepWithinList(from, move, static_cast<int32_t>(entries.size()));
        if (to >= 0)
            mFilterHighlight = entries[static_cast<std::size_t>(to)];
        // With no entries the old highlight is still stored, so it is checked again and an empty
        // name is returned instead of one that is not in the list.
        record = {GetFilterTitle(),
                  IsFilterEntry(entries, mFilterHighlight) ? mFilterHighlight : std::string()};
    }
    if (!record.name.empty())
        GetBrowsingSummary(record);
    return record;
}

// Applies the highlighted entry and goes one view down: from types to subtypes or presets, from
// subtypes to presets. In the presets view, and outside the filter views, the applied filter is
// left as it is.
HardwareDisplayName PresetBrowserController::ValidateHighlightedFilter(bool)
{
    const FilterView view = GetFilterView();
    if (view == FilterView::kNone)
        return GetHighlightedDisplayName();
    if (view == FilterView::kPresets)
    {
        ValidateHighlighted();
        return GetHighlightedDisplayName();
    }
    const HardwareDisplayName highlighted = GetHighlightedDisplayName();
    // An empty applied type means no filter to GetResultIds and BrowseBack, so an empty name must
    // not be stored as one.
    if (highlighted.name.empty())
        return highlighted;
    if (view == FilterView::kSubtypes)
    {
        mAppliedSubtype = highlighted.name;
        return EnterFilterView(FilterView::kPresets, {});
    }
    // A new type drops the subtype of the one before.
    mAppliedType = highlighted.name;
    mAppliedSubtype.clear();
    // Three presets of one type, two sharing a subtype and one without any, give one subtype; 1 is
    // below 2, so the presets view opens. mAppliedSubtype stays empty, and all three are listed.
    if (GetFilterSubtypes(mAppliedType).size() >= kFewestFilterSubtypes)
        return EnterFilterView(FilterView::kSubtypes, {});
    return EnterFilterView(FilterView::kPresets, {});
}

// Goes up one view per call, dropping the filter of the view it leaves. From the presets of type
// A, subtype B, the first call shows the subtypes with B highlighted, the second the types with A
// highlighted, and the third clears all filters and stays on the types.
HardwareDisplayName PresetBrowserController::BrowseBack(float)
{
    FilterView view = GetFilterView();
    if (view == FilterView::kNone)
    {
        if (mAppliedType.empty())
            return {};
        // Browsing presets, the keyboard stands on the applied filter's
        // presets.
        view = FilterView::kPresets;
    }
    // std::exchange empties the subtype before EnterFilterView runs, so the results it checks the
    // preset highlight against already cover the whole type, while the old name still serves as
    // the highlight.
    if (view == FilterView::kPresets && !mAppliedSubtype.empty())
        return EnterFilterView(FilterView::kSubtypes, std::exchange(mAppliedSubtype, std::string()));
    if (view == FilterView::kTypes)
    {
        ClearAllFilters(true);
        return EnterFilterView(FilterView::kTypes, mFilterHighlight);
    }
    // Reached from the subtypes, and from presets shown without a subtype, which go straight back
    // to the types.
    const std::string type = std::exchange(mAppliedType, std::string());
    mAppliedSubtype.clear();
    return EnterFilterView(FilterView::kTypes, type);
}

// Leaves the filter views but keeps mAppliedType and mAppliedSubtype, so the results stay narrowed
// and BrowseBack can return to them.
HardwareDisplayName PresetBrowserController::ActivateFilterPreset()
{
    mBrowseAccumulator = 0.0f;
    mFilterView = FilterView::kNone;
    mFilterHighlight.clear();
    mFilterBrowsing = false;
    return GetHighlightedDisplayName();
}

void PresetBrowserController::ClearAllFilters(bool refresh)
{
    mSearchText.clear();
    const std::string type = std::exchange(mAppliedType, std::string());
    mAppliedSubtype.clear();
    // The views below the types stand on the filter just dropped.
    const FilterView view = GetFilterView();
    // Runs after the applied names are cleared, so the highlight is checked against the unfiltered
    // presets. The types view and kNone stay as they are.
    if (view == FilterView::kSubtypes || view == FilterView::kPresets)
        EnterFilterView(FilterView::kTypes, type);
    mResultOptions.mSearchText.clear();
    // The casts give the braced list one element type; without them the differing pointer types
    // would not form a list to loop over.
    for (SmartFilledController* column :
         {static_cast<SmartFilledController*>(&GetPacksController()),
          static_cast<SmartFilledController*>(&GetFilterTypesController()),
          static_cast<SmartFilledController*>(&GetFilterSubtypesController()),
          static_cast<SmartFilledController*>(&GetFilterCharacteristicsController()),
          static_cast<SmartFilledController*>(&GetFilterVariationsController()),
          static_cast<SmartFilledController*>(&GetFilterDesignersController())})
        column->SetSelectedItems({}, false);
    // The bank list keeps its choice unless the results are refreshed too.
    if (refresh)
        GetBankListController().SetSelectedItems({}, false);
    RebuildFilterViews();
    if (refresh)
        UpdateResults(true, true);
}

std::set<std::string> PresetBrowserController::GetSelectedTypes() const
{
    if (mAppliedType.empty())
        return {};
    return {mAppliedType};
}

bool PresetBrowserController::SelectHardwareFilter(int32_t, int32_t)
{
    // The keyboard's filter buttons recall filter snapshots, and the index
    // keeps none: there is nothing to select.
    return false;
}

// The count is that of the filtered results, taken afresh from GetResultIds, and is spoken for the
// presets view only.
void PresetBrowserController::GetBrowsingSummary(const HardwareDisplayName& record)
{
    std::string prefix = "Browsing " + record.title + ", ";
    if (GetFilterView() == FilterView::kPresets)
        prefix += std::to_string(GetResultIds().size()) + "presets, ";
    Announce(prefix, record.name);
}

} // namespace Velkaro::JuceVelkaroLib
