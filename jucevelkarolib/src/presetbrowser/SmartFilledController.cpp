/*
 * Keeps one filter column of the preset browser: its items, the names selected among them and the
 * names the current results match, mirrored into up to two bound views. Items are loaded in three
 * steps, prepare, read and install, so that the reading can run on another connection under a
 * cancel flag. A changed selection refreshes the views and, when asked to, makes the owner query
 * the results again; the selection enters that query as a condition on key ids. Configure supplies
 * the table and column names and the owner, so it comes before any query. Without an owner the
 * column works on what it holds in memory.
 */
#include "jucevelkarolib/src/presetbrowser/SmartFilledController.h"

#include <algorithm>

#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/Database.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseReadWorker.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseRowCallbacks.h"
#include "jucevelkarolib/src/presetbrowser/IPresetBrowserView.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// Row callback that keeps every column of every row; context must point to a vector of rows.
int CollectRows(void* context, int count, char** values, char**)
{
    auto& rows = *static_cast<std::vector<std::vector<std::string>>*>(context);
    std::vector<std::string> row;
    row.reserve(static_cast<size_t>(count));
    // A NULL column is kept apart from an empty text: "\0" marks it, as no
    // stored name holds a NUL byte.
    for (int i = 0; i < count; ++i)
        row.push_back(values[i] != nullptr ? std::string(values[i]) : std::string(1, '\0'));
    rows.push_back(std::move(row));
    return 0;
}

// Takes the first column alone and drops NULLs, so further selected columns are ignored and the
// result can be shorter than the row count.
int CollectFirstNonNull(void* context, int count, char** values, char**)
{
    if (count > 0 && values[0] != nullptr)
        static_cast<std::vector<std::string>*>(context)->push_back(values[0]);
    return 0;
}

} // namespace

// An index without rows, as in a load that was never read or was cancelled early, gives a shared
// empty list. It is static, so the returned reference stays valid.
const ColumnItemsLoad::Rows& ColumnItemsLoad::RowsOf(std::size_t index) const
{
    static const Rows kNone;
    return index < mRows.size() ? mRows[index] : kNone;
}

// Joins in the set's ascending order; an empty transform leaves the names as they are.
std::string JoinNames(const std::string& separator, const std::set<std::string>& names,
                      const std::function<std::string(const std::string&)>& transform)
{
    std::string text;
    bool first = true;
    for (const std::string& name : names)
    {
        // A flag and not text.empty() decides on the separator, since the first name may itself be
        // empty: "" and "a" joined with "," give ",a".
        if (!first)
            text += separator;
        first = false;
        text += transform ? transform(name) : name;
    }
    return text;
}

// The write position tells whether a condition came before: "a=1" and then "b=2" give " WHERE a=1
// AND b=2". The stream must therefore hold nothing but conditions when the first one is added.
void AppendSqlCondition(std::ostringstream& stream, const std::string& condition)
{
    if (condition.empty())
        return;
    stream << (stream.tellp() <= 0 ? " WHERE " : " AND ") << condition;
}

// The views keep a pointer to this controller, so each bound one is released here. A view bound in
// both places is told once.
SmartFilledController::~SmartFilledController()
{
    if (mView != nullptr)
        mView->SetColumnController(nullptr);
    if (mSecondView != nullptr && mSecondView != mView)
        mSecondView->SetColumnController(nullptr);
}

void SmartFilledController::Configure(const FilterColumnInfo& info, PresetBrowserController* owner)
{
    mTableName = info.mTableName;
    mColumnName = info.mColumnName;
    mDisplayName = info.mDisplayName;
    mAlias = info.mAlias;
    mSortByName = info.mSortByName;
    mMultiSelection = info.mMultiSelection;
    mOwner = owner;
    if (mOwner == nullptr)
        return;
    std::vector<std::vector<std::string>> rows;
    // Descriptions are found by the column's display name. Rows with a NULL name or text are
    // skipped, and a later row for the same name replaces the earlier one.
    mOwner->GetModel().GetDatabase().execute(
        "SELECT name, description FROM Descriptions WHERE table_display_name = ?", {mDisplayName},
        CollectRows, &rows);
    for (const auto& row : rows)
        if (row.size() >= 2 && row[0] != std::string(1, '\0') && row[1] != std::string(1, '\0'))
            mDescriptions[row[0]] = row[1];
}

// Forgets the view without calling it, and looks in both places because one view may fill both.
void SmartFilledController::DetachView(IFilterColumnView* view)
{
    if (view == nullptr)
        return;
    if (mView == view)
        mView = nullptr;
    if (mSecondView == view)
        mSecondView = nullptr;
}

// The view replaced loses its controller, unless it is the same one again or still serves as the
// second view. Null just unbinds.
void SmartFilledController::BindView(IFilterColumnView* view)
{
    if (mView != nullptr && mView != view && mView != mSecondView)
        mView->SetColumnController(nullptr);
    mView = view;
    if (mView != nullptr)
    {
        mView->SetColumnController(this);
        Refresh();
    }
}

// Mirrors BindView: the old second view is released only if it is not also the first.
void SmartFilledController::BindSecondView(IFilterColumnView* view)
{
    if (mSecondView != nullptr && mSecondView != view && mSecondView != mView)
        mSecondView->SetColumnController(nullptr);
    mSecondView = view;
    if (mSecondView != nullptr)
    {
        mSecondView->SetColumnController(this);
        Refresh();
    }
}

// extraSelect follows the name directly, so it must bring its own comma; conditions must start
// with its own " WHERE ", as AppendSqlCondition writes it. With alias "t" and sorting on, the
// statement ends in " ORDER BY LOWER(t.name) ASC", so case does not split the list.
std::string SmartFilledController::BuildItemsQuery(const std::string& joins, const std::string& conditions,
                                                   const std::string& alias,
                                                   const std::string& extraSelect) const
{
    std::string statement =
        "SELECT DISTINCT " + alias + ".name " + extraSelect + " FROM Preset_Id pi " + joins + conditions;
    if (mSortByName)
        statement += " ORDER BY LOWER(" + alias + ".name) ASC";
    return statement;
}

std::vector<std::string> SmartFilledController::RunNameQuery(const std::string& statement) const
{
    std::vector<std::string> names;
    if (mOwner != nullptr)
        mOwner->GetModel().GetDatabase().execute(statement, CollectFirstNonNull, &names);
    return names;
}

// Runs all three steps at once on the owner's own connection.
void SmartFilledController::LoadItems(const std::string& statement)
{
    ColumnItemsLoad load = PrepareItemsLoad(statement);
    if (mOwner != nullptr)
        ReadItemsLoad(mOwner->GetModel().GetDatabase(), load);
    InstallItemsLoad(load);
}

ColumnItemsLoad SmartFilledController::PrepareItemsLoad(const std::string& statement) const
{
    ColumnItemsLoad load;
    load.mStatement = statement;
    load.mStatements.push_back(statement);
    return load;
}

// Works on its arguments alone and touches no state of the column. A false result means cancelled,
// and the rows read so far are then incomplete and not for installing.
bool SmartFilledController::ReadItemsLoad(Database& database, ColumnItemsLoad& load,
                                          const std::atomic<bool>* cancelled)
{
    load.mRows.clear();
    for (const std::string& statement : load.mStatements)
    {
        if (cancelled != nullptr && cancelled->load())
            return false;
        // One list is added per statement, even if it stays empty, so that RowsOf(i) belongs to
        // statement i.
        ColumnItemsLoad::Rows& rows = load.mRows.emplace_back();
        if (cancelled == nullptr)
            database.execute(statement, CollectRows, &rows);
        else
        {
            DatabaseReadWorker::CancellableRows forward{CollectRows, &rows, cancelled};
            database.execute(statement, &DatabaseReadWorker::CancellableRows::Forward, &forward);
        }
    }
    // The flag is tested again because a cancel during the last statement cuts its rows short
    // without another turn of the loop.
    return cancelled == nullptr || !cancelled->load();
}

// NULL names are left out; an empty name is kept as an item.
void SmartFilledController::InstallItemsLoad(ColumnItemsLoad& load)
{
    std::vector<std::string> names;
    for (const auto& row : load.LastRows())
        if (!row.empty() && !ColumnItemsLoad::IsNull(row[0]))
            names.push_back(row[0]);
    LoadNames(std::move(names));
}

void SmartFilledController::LoadNames(std::vector<std::string> names)
{
    mItems.clear();
    if (mHasAllEntry)
        mItems.push_back(kAllItemName);
    for (std::string& name : names)
        mItems.push_back(std::move(name));
    // Ordering comes after the all entry is added, so an ordering of its own has to deal with that
    // entry too.
    OrderItems(mItems);
    // A fresh list counts as matching throughout, until SetMatchingNames is called with fewer
    // names.
    SetMatchingNames(mItems);
    // Selected names that are no longer listed are dropped: with Bass and Lead selected and Bass
    // and Pad loaded, Bass remains. erase returns the next iterator, so the loop never steps on
    // from a removed element.
    const std::set<std::string> listed(mItems.begin(), mItems.end());
    for (auto it = mSelection.begin(); it != mSelection.end();)
        it = listed.count(*it) != 0 ? std::next(it) : mSelection.erase(it);
}

// Shows a typed name at once, selected and at the end of the list, without a query or reordering.
// All items count as matching again afterwards.
void SmartFilledController::AppendTypedName(const std::string& name)
{
    mSelection.insert(name);
    mItems.push_back(name);
    SetMatchingNames(mItems);
}

// Leaves the items as loaded: the all entry first, then the order of the query.
void SmartFilledController::OrderItems(std::vector<std::string>&) {}

std::string SmartFilledController::GetItemImagePath(const std::string& name) const
{
    return mView != nullptr ? mView->GetItemImagePath(name, false, true) : std::string();
}

// The side panels close only after a plain click in a single-selection column; multiple selection
// or the command key keeps them open for further choices.
bool SmartFilledController::OnItemClicked(bool commandKeyHeld)
{
    const bool staysOpen = mMultiSelection || commandKeyHeld;
    IPresetBrowserView* window = mOwner != nullptr ? mOwner->GetBrowserWindow() : nullptr;
    if (window != nullptr)
    {
        if (!staysOpen)
            window->CloseSidePanels();
        window->EmitShowHideResultButton(staysOpen ? 1 : 0);
    }
    return staysOpen;
}

SmartFilledController::ItemDescription
SmartFilledController::ShowItemDescription(const std::string& name) const
{
    const auto found = mDescriptions.find(name);
    return {name, found != mDescriptions.end() ? found->second : std::string(), GetItemImagePath(name)};
}

void SmartFilledController::RefreshBoundView(IFilterColumnView* view, const std::vector<std::string>& items,
                                             bool separators)
{
    if (view == nullptr)
        return;
    view->SetItems(items, false, true);
    view->UpdateCaption();
    if (separators)
        view->PlaceSeparators();
}

// The first view also updates its caption and separators; the second takes the items alone.
void SmartFilledController::Refresh()
{
    RefreshBoundView(mView, mItems, true);
    if (mSecondView != nullptr)
        mSecondView->SetItems(mItems, false, true);
}

void SmartFilledController::NotifyFilterChanged()
{
    if (mOwner != nullptr)
        mOwner->RefreshResults(*this);
}

// The index is stored unchecked; SelectCursorItem tests it against the items of that moment.
void SmartFilledController::SetCursorIndex(int32_t index, float number)
{
    mCursorIndex = index;
    if (mView != nullptr)
    {
        mView->SetHoveredItem(index, number);
        mView->ScrollToItem(index);
    }
}

void SmartFilledController::SelectCursorItem()
{
    if (mCursorIndex < 0 || mCursorIndex >= static_cast<int32_t>(mItems.size()))
        return;
    SelectItem(mItems[static_cast<size_t>(mCursorIndex)], false, false);
    // The cursor is shown after SelectItem, which has handed the views their items again. The view
    // pointers are read only now, so a rebinding during the rebuild is respected.
    for (IFilterColumnView* view : {mView, mSecondView})
        if (view != nullptr)
            view->ShowCursor(mCursorIndex);
}

// A selected name counts even if no result matches it. An empty name is refused first, selected or
// not, unless mIncludeEmptyNames is set.
bool SmartFilledController::IsEnabledName(const std::string& name) const
{
    if (!mIncludeEmptyNames && name.empty())
        return false;
    return mSelection.count(name) != 0 || (mHighlightMatching && mMatchingNames.count(name) != 0);
}

std::vector<int32_t> SmartFilledController::EnabledIndicesOf(const std::vector<std::string>& list) const
{
    std::vector<int32_t> indices;
    for (size_t i = 0; i < list.size(); ++i)
        if (IsEnabledName(list[i]))
            indices.push_back(static_cast<int32_t>(i));
    return indices;
}

std::vector<int32_t> SmartFilledController::GetEnabledIndices() const
{
    return EnabledIndicesOf(mItems);
}

std::vector<std::string> SmartFilledController::GetEnabledItems() const
{
    std::vector<std::string> names;
    for (const int32_t index : GetEnabledIndices())
        names.push_back(GetItemAt(index));
    return names;
}

// Ignores both the selection and the highlight setting, unlike GetEnabledIndices.
std::vector<int32_t> SmartFilledController::GetMatchingIndices() const
{
    std::vector<int32_t> indices;
    if (mOwner == nullptr)
        return indices;
    for (size_t i = 0; i < mItems.size(); ++i)
        if (mMatchingNames.count(mItems[i]) != 0)
            indices.push_back(static_cast<int32_t>(i));
    return indices;
}

// Finds the next enabled entry in the direction of step; its size does not matter. With entries 1
// and 4 of five enabled, index 1 and step 3 give 4, and so does step 1. An empty list gives -1
// forwards and 0 backwards.
int32_t SmartFilledController::MoveCursorOver(const std::vector<std::string>& list, int32_t index,
                                              int32_t step) const
{
    if (step == 0)
        return index;
    const int32_t direction = step > 0 ? 1 : -1;
    const auto size = static_cast<int32_t>(list.size());
    // From outside the list the scan starts at its near end.
    int32_t position = index;
    for (;;)
    {
        position += direction;
        if (position < 0 || position >= size)
            break;
        if (IsEnabledName(list[static_cast<size_t>(position)]))
            return position;
    }
    const std::string current = index >= 0 && index < size ? list[static_cast<size_t>(index)] : std::string();
    // Nothing enabled lies ahead: the cursor stays if its own entry is enabled.
    if (index >= 0 && index < size && IsEnabledName(current))
        return index;
    // Otherwise it goes to the end it was moving towards, even though that entry is not enabled.
    return position < 0 ? 0 : size - 1;
}

int32_t SmartFilledController::MoveCursor(int32_t index, int32_t step) const
{
    return MoveCursorOver(mItems, index, step);
}

std::string SmartFilledController::GetItemAt(int32_t index) const
{
    return index >= 0 && index < static_cast<int32_t>(mItems.size()) ? mItems[static_cast<size_t>(index)]
                                                                     : std::string();
}

// Looks up the key ids of the selected names, one placeholder per name, so three names give
// "?,?,?". Names without a row are missing from the result, which can thus be shorter than the
// selection.
std::vector<std::string> SmartFilledController::ReadSelectedKeys() const
{
    std::vector<std::string> keys;
    if (mSelection.empty() || mOwner == nullptr)
        return keys;
    // The names are bound; only the decimal keys read back go on into a
    // condition.
    std::string placeholders;
    std::vector<Database::Value> values;
    for (const std::string& name : mSelection)
    {
        placeholders += placeholders.empty() ? "?" : ",?";
        values.emplace_back(name);
    }
    std::vector<std::string> read;
    mOwner->GetModel().GetDatabase().execute("SELECT key_id FROM " + mTableName + " WHERE name IN (" +
                                                 placeholders + ")",
                                             values, CollectTexts, &read);
    // Anything but plain digits is dropped, because callers paste the keys into SQL text unbound.
    for (std::string& key : read)
        if (!key.empty() && key.find_first_not_of("0123456789") == std::string::npos)
            keys.push_back(std::move(key));
    return keys;
}

std::string SmartFilledController::SelectedKeyList() const
{
    std::string keys;
    for (const std::string& key : ReadSelectedKeys())
        keys += (keys.empty() ? "" : " , ") + key;
    return keys;
}

// With column "c", separator " OR " and keys 3 and 7 the condition is "(c=3 OR c=7)". The brackets
// keep the OR together once the condition is joined to others by AND. The separator must carry its
// own blanks.
void SmartFilledController::GetSqlCondition(const std::string& separator, std::string& condition,
                                            std::string&) const
{
    condition.clear();
    // A selected name without a row adds nothing: a selection none of whose
    // names is in the file adds no condition.
    for (const std::string& key : ReadSelectedKeys())
        condition += (condition.empty() ? "(" : separator) + mColumnName + "=" + key;
    if (!condition.empty())
        condition += ")";
}

// Toggles the name. A single-selection column drops its other names first unless keep is set;
// deselecting leaves the others alone either way.
void SmartFilledController::SelectItem(const std::string& name, bool keep, bool notify)
{
    if (mSelection.count(name) != 0)
        mSelection.erase(name);
    else
    {
        if (!mMultiSelection && !keep)
        {
            mSelection.clear();
            OnSelectionReplaced();
        }
        mSelection.insert(name);
        // Only selecting is counted as usage, not deselecting.
        if (mOwner != nullptr && mOwner->GetPresetManager() != nullptr)
            mOwner->GetPresetManager()->IncrementUsageStatistic("Filter " + mDisplayName, name);
    }
    Refresh();
    if (notify)
        NotifyFilterChanged();
    // The filter views are rebuilt even without notify, and after the results were refreshed.
    if (mOwner != nullptr)
        mOwner->RebuildFilterViews();
}

// Empties the selection without notifying, so the caller has to see to the results.
void SmartFilledController::StartChoiceAfresh()
{
    mSelection.clear();
    OnSelectionReplaced();
    Refresh();
    if (mOwner != nullptr)
        mOwner->RebuildFilterViews();
}

// Replaces the selection as given, without checking the names against the items or the
// single-selection rule. The all entry among the names means no filter, so the selection stays
// empty.
void SmartFilledController::SetSelectedItems(const std::vector<std::string>& names, bool notify)
{
    mSelection.clear();
    const bool all = mHasAllEntry && std::find(names.begin(), names.end(), kAllItemName) != names.end();
    if (!all)
        mSelection.insert(names.begin(), names.end());
    Refresh();
    if (notify)
        NotifyFilterChanged();
}

void SmartFilledController::SetMatchingNames(const std::vector<std::string>& names)
{
    SetMatchingNames(std::set<std::string>(names.begin(), names.end()));
}

void SmartFilledController::SetMatchingNames(const std::set<std::string>& names)
{
    mMatchingNames = names;
    // The all entry matches whatever the results hold, so it stays enabled while matching names
    // are highlighted.
    if (mHasAllEntry)
        mMatchingNames.insert(kAllItemName);
    Refresh();
}

// A free function, so a caller can use it with the column's class merely declared.
void SetColumnMatchingNames(SmartFilledController& column, const std::set<std::string>& names)
{
    column.SetMatchingNames(names);
}

// With highlighting off only selected names are enabled, and MoveCursor then steps among those
// alone.
void SmartFilledController::SetHighlightMatching(bool on)
{
    mHighlightMatching = on;
    Refresh();
}

} // namespace Velkaro::JuceVelkaroLib
