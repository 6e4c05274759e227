#pragma once

#include <string>
#include <vector>

namespace Velkaro::JuceVelkaroLib
{

class IFilterColumnView;
class SmartFilledController;
struct PresetBrowserFilterColumns;
namespace DeclarativeUI
{
class SmartComponent;
} // namespace DeclarativeUI

// The browser view's side of the filter columns: the column views found by
// name in the browser and bound to their columns, the active-filter list
// built from the columns' selections and the "Active Filters" view that
// shows it, and the columns' highlight state. Message thread only.
class FilterColumnViews
{
public:
    explicit FilterColumnViews(PresetBrowserFilterColumns& columns) : mColumns(columns) {}

    // The browser's descendants named after a column ("Types Filter", "Home
    // Types Filter", "Characteristics Styles Filter" ...) that are column
    // views are bound to it; a missing one is skipped. Detaching forgets
    // every view pointer without calling the views.
    void Bind(DeclarativeUI::SmartComponent& view);
    void Detach();

    struct ActiveFilterEntry
    {
        std::string mLabel;
        // The column that holds the name; the entry's action deselects it.
        SmartFilledController* mColumn = nullptr;
        void Remove() const;
    };
    // Rebuilds the active-filter list from the selections of the columns
    // whose views are bound, in this order: types, each subtypes group,
    // variations (while active), each characteristics group, packs,
    // designers; one entry per selected name, whose action drops it from its
    // column. The "Active Filters" view, when bound, shows the labels.
    void Rebuild();
    const std::vector<ActiveFilterEntry>& GetActiveFilters() const { return mActiveFilters; }
    // Empties the active-filter list: each entry's name leaves its column's
    // selection (no column notifies; the caller runs the results).
    void ClearActiveFilters();
    // Forgets the list, leaving the columns' selections as they are.
    void ForgetActiveFilters() { mActiveFilters.clear(); }
    IFilterColumnView* GetActiveFiltersView() const { return mActiveFiltersView; }
    // Applies each column's highlight-matching flag to its views again
    // (characteristics, types, subtypes, variations, designers, packs, the
    // bank list; not the tags): each enabled view takes the flag, is shown
    // when the flag is set or the column has a selection, and shows only
    // the selected items when the column has some and the flag is clear.
    void ApplyColumnStates();

private:
    PresetBrowserFilterColumns& mColumns;
    std::vector<ActiveFilterEntry> mActiveFilters;
    IFilterColumnView* mActiveFiltersView = nullptr;
};

} // namespace Velkaro::JuceVelkaroLib
