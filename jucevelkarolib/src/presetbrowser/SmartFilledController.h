#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace Velkaro::JuceVelkaroLib
{

class Database;
class PresetBrowserController;
class SmartFilledController;

// What a filter column view (the browser's column widgets) does for its
// column controller. The controller never owns a view: the view binds itself
// and unbinds in its destructor (SmartFilledController::DetachView), and the
// controller clears the view's back-pointer when it goes first.
class IFilterColumnView
{
public:
    virtual ~IFilterColumnView() = default;
    // The back-pointer to the column's controller (null: unbound).
    virtual void SetColumnController(SmartFilledController* controller) = 0;
    // Shows names as the item buttons, replacing the items before.
    virtual void SetItems(const std::vector<std::string>& names, bool collection, bool clearPending) = 0;
    // The caption from the controller's selection (empty or not).
    virtual void UpdateCaption() = 0;
    // Row separators of a view laid out in rows; a no-op otherwise.
    virtual void PlaceSeparators() = 0;
    // Marks the item at index as the keyboard cursor.
    virtual void ShowCursor(int32_t index) = 0;
    // Hover mark on the item at index (the previous mark goes), then
    // scrolled into view; number is handed on from the keyboard.
    virtual void SetHoveredItem(int32_t index, float number) = 0;
    virtual void ScrollToItem(int32_t index) = 0;
    // The image the view shows for an item name; empty when none.
    virtual std::string GetItemImagePath(const std::string& name, bool hover, bool allowDefault) const = 0;
    // With on, only the selected items are shown; every item is refreshed
    // and the layout redone. Views without that choice ignore it.
    virtual void ShowSelectedItemsOnly(bool on) { static_cast<void>(on); }
    // The column's highlight-matching flag, handed to the view when the
    // columns' states are applied. Views that mark nothing ignore it.
    virtual void SetHighlightMatching(bool on) { static_cast<void>(on); }
};

// The configuration of one filter column.
struct FilterColumnInfo
{
    // Vocabulary table ("Types_V2", "Packs" ...).
    std::string mTableName;
    // The Preset_Id column holding that table's key; empty for columns
    // linked through a link table.
    std::string mColumnName;
    // The name people see: key into Descriptions, part of the usage event.
    std::string mDisplayName;
    // The table's alias inside statements.
    std::string mAlias;
    bool mSortByName = true;
    bool mMultiSelection = false;
};

// A load of one column's items cut at its SQL, so that the reading can run
// on another thread and connection than the rest: the column makes it on
// the message thread (PrepareItemsLoad), any thread reads its statements
// into plain rows (ReadItemsLoad, which touches no column), and the column
// installs the rows on the message thread (InstallItemsLoad).
struct ColumnItemsLoad
{
    using Rows = std::vector<std::vector<std::string>>;
    // The item statement the load was made for.
    std::string mStatement;
    // What the load runs for it, in this order.
    std::vector<std::string> mStatements;
    // The file's change stamp when the load was made (empty: unknown).
    std::string mChangeStamp;
    // One list per statement once read, a row's values in column order; a
    // NULL value is "\0" (no stored name holds a NUL byte). Fewer lists
    // than statements: the reading stopped or never ran.
    std::vector<Rows> mRows;

    // The rows of statement index; none when it was not read.
    const Rows& RowsOf(std::size_t index) const;
    const Rows& LastRows() const { return RowsOf(mStatements.empty() ? 0 : mStatements.size() - 1); }
    static bool IsNull(const std::string& value) { return value.size() == 1 && value[0] == '\0'; }
};

// The names of a sorted set, each transformed, joined by separator.
std::string JoinNames(const std::string& separator, const std::set<std::string>& names,
                      const std::function<std::string(const std::string&)>& transform);
// Appends " WHERE " + condition to an empty stream, " AND " + condition
// otherwise; an empty condition appends nothing.
void AppendSqlCondition(std::ostringstream& stream, const std::string& condition);

// The controller of one filter column of the preset browser: its items (from
// the preset database), its selection, the names that still lead to
// results, the keyboard cursor over them and the column's part of the
// result query. Message thread only. The selection may hold names the items
// no longer list for a moment (until the next LoadItems).
class SmartFilledController
{
public:
    explicit SmartFilledController(bool includeEmptyNames = true) : mIncludeEmptyNames(includeEmptyNames) {}
    virtual ~SmartFilledController();
    SmartFilledController(const SmartFilledController&) = delete;
    SmartFilledController& operator=(const SmartFilledController&) = delete;

    // Stores the configuration and the owner and loads the items'
    // descriptions (added to those loaded before; a name read again takes
    // the new text).
    virtual void Configure(const FilterColumnInfo& info, PresetBrowserController* owner);
    // A view about to be destroyed: forgotten (the base keeps no view list
    // beyond mView and mSecondView, which the view clears through Bind*).
    virtual void DetachView(IFilterColumnView* view);
    // The statement listing the column's names: joins follow
    // "FROM Preset_Id pi", conditions are empty or start with " WHERE ",
    // alias is the table's alias in the joins, extraSelect goes into the
    // select list (the search column).
    virtual std::string BuildItemsQuery(const std::string& joins, const std::string& conditions,
                                        const std::string& alias, const std::string& extraSelect) const;
    // Runs an item statement on the owner's connection and replaces the
    // items; every item becomes matching and selected names no longer
    // listed are dropped. The three steps below, one after the other.
    void LoadItems(const std::string& statement);
    // What a load of the items from statement reads (the base: statement
    // itself). Message thread.
    virtual ColumnItemsLoad PrepareItemsLoad(const std::string& statement) const;
    // Reads the load's statements on database, on any thread: SQL only, no
    // column is touched. A statement that fails reads as the rows it gave.
    // false when cancelled stopped it (the rows are then incomplete).
    static bool ReadItemsLoad(Database& database, ColumnItemsLoad& load,
                              const std::atomic<bool>* cancelled = nullptr);
    // Replaces the items by the load's rows (the base: the first value of
    // each row of its last statement). Message thread.
    virtual void InstallItemsLoad(ColumnItemsLoad& load);
    // The part of the base install after its rows: names, in their order,
    // become the items.
    void LoadNames(std::vector<std::string> names);
    // A name the user typed into the column: appended to the items as it is
    // (no reordering), selected beside what is selected, and every item
    // matching again; the views are refreshed.
    void AppendTypedName(const std::string& name);
    // Reorders freshly loaded items; the base keeps the statement's order.
    virtual void OrderItems(std::vector<std::string>& items);
    virtual std::string GetItemImagePath(const std::string& name) const;
    // After a click on an item: whether the column's list stays open (a
    // multi-selection column, or the command key held). The attached browser
    // window closes its side panels when it does not, and emits its
    // result-button signal with the answer (1 open, 0 closed).
    virtual bool OnItemClicked(bool commandKeyHeld);
    // The bubble of a hovered item: its description (empty when none) and
    // image.
    struct ItemDescription
    {
        std::string mName;
        std::string mDescription;
        std::string mImagePath;
    };
    virtual ItemDescription ShowItemDescription(const std::string& name) const;
    // Hands the items to the views and updates their caption and separators.
    virtual void Refresh();
    // Tells the owner that the column's filter changed: it runs the results
    // again.
    virtual void NotifyFilterChanged();
    virtual void SetCursorIndex(int32_t index, float number);
    // Toggles the item under the cursor (no notification).
    virtual void SelectCursorItem();
    // The indices of the enabled items: selected, or matching while
    // highlight-matching is on; an empty name only with mIncludeEmptyNames.
    virtual std::vector<int32_t> GetEnabledIndices() const;
    std::vector<std::string> GetEnabledItems() const;
    virtual std::vector<int32_t> GetMatchingIndices() const;
    // The next enabled item from index in the direction of step (only its
    // sign counts); no wrap-around.
    virtual int32_t MoveCursor(int32_t index, int32_t step) const;
    // The item at index; empty when out of range.
    virtual std::string GetItemAt(int32_t index) const;
    // The column's condition on the preset rows from its selection, the
    // selected names' keys joined by separator; empty without a selection
    // and when no selected name has a row. Columns linked through a link
    // table append their joins to joins.
    virtual void GetSqlCondition(const std::string& separator, std::string& condition,
                                 std::string& joins) const;
    // Run when a single-selection click replaced the selection.
    virtual void OnSelectionReplaced() {}

    // A click on name: toggles it (a single-selection column without keep
    // first empties its selection), counts the usage event, refreshes,
    // notifies when asked, and has the owner rebuild its filter views.
    void SelectItem(const std::string& name, bool keep, bool notify);
    // A single-selection choice started afresh: the selection emptied as a
    // plain click on a new name empties it (the replacement hook runs, even
    // for an empty selection), but no name is chosen; the views are
    // refreshed and the owner rebuilds its filter views. No notification.
    void StartChoiceAfresh();
    // Replaces the selection by names ("All" of a column with an All entry
    // empties it), refreshes, and notifies when asked.
    void SetSelectedItems(const std::vector<std::string>& names, bool notify);
    bool IsSelected(const std::string& name) const { return mSelection.count(name) != 0; }
    bool HasSelection() const { return !mSelection.empty(); }
    void SetMatchingNames(const std::vector<std::string>& names);
    void SetMatchingNames(const std::set<std::string>& names);
    void SetHighlightMatching(bool on);

    // Binding of the column's views (the view's back-pointer is set too);
    // null unbinds. The second view gets the same items as the first.
    void BindView(IFilterColumnView* view);
    void BindSecondView(IFilterColumnView* view);
    // Drops both view pointers without a call into the views (they may be
    // on their way out).
    void ForgetViews()
    {
        mView = nullptr;
        mSecondView = nullptr;
    }
    bool IsHighlightMatching() const { return mHighlightMatching; }
    IFilterColumnView* GetView() const { return mView; }
    IFilterColumnView* GetSecondView() const { return mSecondView; }

    const std::vector<std::string>& GetItems() const { return mItems; }
    const std::set<std::string>& GetSelection() const { return mSelection; }
    const std::set<std::string>& GetMatchingNames() const { return mMatchingNames; }
    const std::map<std::string, std::string>& GetDescriptions() const { return mDescriptions; }
    PresetBrowserController* GetOwner() const { return mOwner; }
    const std::string& GetTableName() const { return mTableName; }
    const std::string& GetColumnName() const { return mColumnName; }
    const std::string& GetDisplayName() const { return mDisplayName; }
    const std::string& GetAlias() const { return mAlias; }
    bool IsMultiSelection() const { return mMultiSelection; }
    int32_t GetCursorIndex() const { return mCursorIndex; }
    // The column takes part in filtering.
    bool IsActive() const { return mActive; }
    void SetActive(bool active) { mActive = active; }
    // The column's list is the one open in the browser (the view keeps it
    // set on one column at a time).
    bool IsOpen() const { return mOpen; }
    void SetOpen(bool open) { mOpen = open; }
    bool HasAllEntry() const { return mHasAllEntry; }
    void SetHasAllEntry(bool on) { mHasAllEntry = on; }

    static constexpr const char* kAllItemName = "All";

    // Runs statement on the owner's database: the first value of each row
    // (NULL skipped), in row order. Nothing without an owner.
    std::vector<std::string> RunNameQuery(const std::string& statement) const;

protected:
    // The keys (decimal texts, in row order) of the selected names in the
    // column's table, the names bound; none without an owner.
    std::vector<std::string> ReadSelectedKeys() const;
    // The same keys joined by " , " for an IN list; empty when none.
    std::string SelectedKeyList() const;
    bool IsEnabledName(const std::string& name) const;
    // The base scan over list: every enabled index, in increasing order.
    std::vector<int32_t> EnabledIndicesOf(const std::vector<std::string>& list) const;
    int32_t MoveCursorOver(const std::vector<std::string>& list, int32_t index, int32_t step) const;
    // The view steps of Refresh for one bound view.
    static void RefreshBoundView(IFilterColumnView* view, const std::vector<std::string>& items,
                                 bool separators);

    PresetBrowserController* mOwner = nullptr;
    IFilterColumnView* mView = nullptr;
    IFilterColumnView* mSecondView = nullptr;
    std::string mTableName;
    std::string mColumnName;
    std::string mDisplayName;
    std::string mAlias;
    bool mSortByName = true;
    bool mMultiSelection = false;
    bool mActive = true;
    bool mHighlightMatching = true;
    bool mOpen = true;
    bool mIncludeEmptyNames = true;
    bool mHasAllEntry = false;
    int32_t mCursorIndex = -1;
    std::vector<std::string> mItems;
    std::set<std::string> mSelection;
    std::set<std::string> mMatchingNames;
    std::map<std::string, std::string> mDescriptions;
};

// Gives a filter column the names that still lead to presets under the
// conditions of the other columns, and refreshes its views.
void SetColumnMatchingNames(SmartFilledController& column, const std::set<std::string>& names);

} // namespace Velkaro::JuceVelkaroLib
