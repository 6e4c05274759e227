// The browser view's filter columns: binding the column views found by name
// in the browser, forgetting them when the views detach, the active-filter
// list and the columns' highlight state. Message thread only.

#include "jucevelkarolib/src/presetbrowser/FilterColumnViews.h"

#include <algorithm>
#include <map>
#include <set>

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserFilterColumns.h"
#include "jucevelkarolib/src/presetbrowser/SmartFilledController.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// Gives null both when no child has the name and when the child found is not a column view,
// because dynamic_cast passes a null pointer through. Callers need only the one test.
IFilterColumnView* FindColumnView(DeclarativeUI::SmartComponent& browser, const char* name)
{
    return dynamic_cast<IFilterColumnView*>(browser.FindChild(name, true, 0));
}

} // namespace

// A name that is not found leaves the column's earlier binding alone, since nothing is reset here:
// dropping old view pointers is Detach's job.
void FilterColumnViews::Bind(DeclarativeUI::SmartComponent& view)
{
    PresetBrowserFilterColumns& c = mColumns;
    struct Binding
    {
        const char* mName;
        SmartFilledController* mColumn;
        // Chooses BindSecondView over BindView, so one column can stand in the table twice: mTypes
        // takes "Types Filter" as its view and "Home Types Filter" as its second.
        bool mSecond;
    };
    const Binding bindings[] = {
        {"Packs Filter", &c.mPacks, false},
        {"Types Filter", &c.mTypes, false},
        {"Subtypes Filter", &c.mSubtypes, false},
        {"Variations Filter", &c.mVariations, false},
        {"Designers Filter", &c.mDesigners, false},
        {"My Banks Filter", &c.mBankList, false},
        {"Home Instruments Filter", &c.mVariations, true},
        {"Home Types Filter", &c.mTypes, true},
        {"Home Designers Filter", &c.mDesigners, true},
        // The banks column fills its second view with an empty list.
        {"Home Banks Filter", &c.mPacks, true},
    };
    for (const Binding& binding : bindings)
        if (IFilterColumnView* columnView = FindColumnView(view, binding.mName))
        {
            if (binding.mSecond)
                binding.mColumn->BindSecondView(columnView);
            else
                binding.mColumn->BindView(columnView);
        }
    // The group serves as the key too: "Styles" looks for "Characteristics Styles Filter" and
    // attaches it under "Styles", and Rebuild looks the group's names up by such a key.
    for (const char* group : {"Styles", "Genres", "Characteristics"})
        if (IFilterColumnView* groupView =
                FindColumnView(view, ("Characteristics " + std::string(group) + " Filter").c_str()))
            c.mCharacteristics.AttachGroupView(group, groupView);
    if (IFilterColumnView* active = FindColumnView(view, "Active Filters"))
        mActiveFiltersView = active;
}

// The active-filter entries stay, as they point to columns and not to views.
void FilterColumnViews::Detach()
{
    PresetBrowserFilterColumns& c = mColumns;
    for (SmartFilledController* column : std::initializer_list<SmartFilledController*>{
             &c.mPacks, &c.mTypes, &c.mSubtypes, &c.mVariations, &c.mDesigners, &c.mTags, &c.mBankList,
             &c.mCharacteristics})
        column->ForgetViews();
    // Rebuild takes a non-null group view as a bound one, so these must go along with the plain
    // views.
    c.mSubtypes.ClearGroupViews();
    c.mCharacteristics.ClearGroupViews();
    mActiveFiltersView = nullptr;
}

void FilterColumnViews::ActiveFilterEntry::Remove() const
{
    // The click rebuilds the list this entry is in: nothing of it is read
    // after.
    SmartFilledController* const column = mColumn;
    const std::string name = mLabel;
    // The entry may be older than the column's selection, so a name no longer selected is left
    // alone.
    if (column != nullptr && column->IsSelected(name))
        column->SelectItem(name, true, true);
}

// Works from a copy of each column's selection, made at its first entry, and sets each column
// once. With A, B and C selected but only A and B listed, the copy ends as {C}, so the unlisted C
// stays selected.
void FilterColumnViews::ClearActiveFilters()
{
    std::map<SmartFilledController*, std::set<std::string>> kept;
    for (const ActiveFilterEntry& entry : mActiveFilters)
        if (entry.mColumn != nullptr)
            kept.emplace(entry.mColumn, entry.mColumn->GetSelection()).first->second.erase(entry.mLabel);
    // Emptied after its last reading and before any column changes: whatever looks at the list
    // during the calls below finds no entries.
    mActiveFilters.clear();
    for (auto& [column, names] : kept)
        column->SetSelectedItems({names.begin(), names.end()}, false);
}

void FilterColumnViews::Rebuild()
{
    PresetBrowserFilterColumns& c = mColumns;
    std::vector<ActiveFilterEntry> entries;
    // A null within takes the whole selection; otherwise only the selected names also found in
    // within are added, which splits one column's selection among its groups.
    const auto add = [&](SmartFilledController& column, const std::vector<std::string>* within)
    {
        for (const std::string& name : column.GetSelection())
            if (within == nullptr || std::find(within->begin(), within->end(), name) != within->end())
                entries.push_back({name, &column});
    };
    // Only the first view counts: a column bound to its "Home" view alone adds nothing.
    if (c.mTypes.GetView() != nullptr)
        add(c.mTypes, nullptr);
    for (const auto& [type, groupView] : c.mSubtypes.GetGroupViews())
        if (groupView != nullptr)
        {
            // All types share one subtypes selection, so it is narrowed to this type's names. A
            // selected name that two bound types share gets two entries.
            const std::vector<std::string> subtypes = c.mSubtypes.GetSubtypesOfType(type);
            add(c.mSubtypes, &subtypes);
        }
    if (c.mVariations.IsActive() && c.mVariations.GetView() != nullptr)
        add(c.mVariations, nullptr);
    for (const auto& [group, groupView] : c.mCharacteristics.GetGroupViews())
    {
        const auto names = c.mCharacteristics.GetNamesByType().find(group);
        // A group without an entry in the names map is skipped.
        if (groupView != nullptr && names != c.mCharacteristics.GetNamesByType().end())
            add(c.mCharacteristics, &names->second);
    }
    if (c.mPacks.GetView() != nullptr)
        add(c.mPacks, nullptr);
    if (c.mDesigners.GetView() != nullptr)
        add(c.mDesigners, nullptr);
    // Destroys the previous entries, so no reference to one may be held across a rebuild.
    mActiveFilters = std::move(entries);
    if (mActiveFiltersView != nullptr)
    {
        // Same order as mActiveFilters: label i belongs to entry i.
        std::vector<std::string> labels;
        for (const ActiveFilterEntry& entry : mActiveFilters)
            labels.push_back(entry.mLabel);
        mActiveFiltersView->SetItems(labels, false, true);
    }
}

// Nothing is hidden here: with neither flag nor selection, a view keeps its visibility and is told
// to show all its items. With both, it is shown and the flag wins, so its items are not narrowed
// to the selected ones.
void FilterColumnViews::ApplyColumnStates()
{
    PresetBrowserFilterColumns& c = mColumns;
    for (SmartFilledController* column : std::initializer_list<SmartFilledController*>{
             &c.mCharacteristics, &c.mTypes, &c.mSubtypes, &c.mVariations, &c.mDesigners, &c.mPacks,
             &c.mBankList})
    {
        const bool highlight = column->IsHighlightMatching();
        column->SetHighlightMatching(highlight);
        const bool selection = column->HasSelection();
        for (IFilterColumnView* view : {column->GetView(), column->GetSecondView()})
        {
            // A disabled view is left as it is.
            auto* component = dynamic_cast<DeclarativeUI::SmartComponent*>(view);
            // A view that is no SmartComponent has no enabled state to test, so it still takes the
            // flag and the item filter; only the visibility step passes it by.
            if (view == nullptr || (component != nullptr && !component->isEnabled()))
                continue;
            view->SetHighlightMatching(highlight);
            // A column that marks its matching items, or has a selection,
            // is shown.
            if (component != nullptr && (highlight || selection))
                component->setVisible(true);
            // One that does not mark them shows only what is selected in
            // it, when anything is; its items and layout are refreshed.
            view->ShowSelectedItemsOnly(selection && !highlight);
        }
    }
}

} // namespace Velkaro::JuceVelkaroLib
