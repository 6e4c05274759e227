/*
 * Turns rows read from the preset database into the item lists of the filter columns, and the
 * columns' selections into the SQL conditions and joins that narrow the preset list. For a load, a
 * column's query text is completed in BuildItemsQuery or PrepareItemsLoad, and InstallItemsLoad
 * stores the rows that came back, from which Refresh fills the views. The types and subtypes
 * columns work as a pair through mOwner: each empties the other on a plain click, and the types
 * column merges both conditions into one. Views grouped by type are held as plain pointers that
 * point back at their column, so both ends must be cleared together.
 */
#include "jucevelkarolib/src/presetbrowser/FilterColumnKinds.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/presetbrowser/Database.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

bool IsNull(const std::string& value)
{
    return ColumnItemsLoad::IsNull(value);
}

// Puts view in type's place among a column's group views, bound to
// controller; the view it replaces is unbound. False when there is no view.
bool BindGroupView(std::vector<std::pair<std::string, IFilterColumnView*>>& views, const std::string& type,
                   IFilterColumnView* view, SmartFilledController* controller)
{
    // A type has at most one entry, because each new one is added only after the old one has been
    // removed here. The search can therefore stop at the first match, and it must, as erase
    // invalidates the iterator.
    for (auto it = views.begin(); it != views.end(); ++it)
        if (it->first == type)
        {
            // A view registered again for the same type is not unbound first; it is simply bound
            // once more below. The pointer can be null after the subtypes column has detached a
            // view.
            if (it->second != nullptr && it->second != view)
                it->second->SetColumnController(nullptr);
            views.erase(it);
            break;
        }
    // Tested only after the old entry has gone, so that passing null works as a removal.
    if (view == nullptr)
        return false;
    views.emplace_back(type, view);
    view->SetColumnController(controller);
    return true;
}

// Clears the back-pointers of a column's group views: a view that outlives
// its column must not call into it.
void UnbindGroupViews(std::vector<std::pair<std::string, IFilterColumnView*>>& views)
{
    for (auto& [type, view] : views)
        if (view != nullptr)
            view->SetColumnController(nullptr);
    views.clear();
}

// The designers with their number of presets in the whole library, most first.
constexpr const char* kDesignerCountsStatement =
    "SELECT sd.name, count(pi.key_id) FROM Sound_Designers sd JOIN Preset_Id pi ON pi.sound_designer = "
    "sd.key_id GROUP BY sd.name ORDER BY count(pi.key_id) DESC;";

// The presets' conditions with link put in front, for a subquery that asks
// whether one name has a preset under them; false when they are more than
// a WHERE clause (the characteristics filter's GROUP BY and HAVING), which
// only the query over all presets can take.
bool WithLinkCondition(const std::string& conditions, const std::string& link, std::string& combined)
{
    // Example: " WHERE a=1 OR b=2" with the link "x=y" becomes " WHERE x=y AND (a=1 OR b=2)". The
    // word starts at first = 1, so the text from position 7 on is kept. Without the brackets, b=2
    // alone would let a row through that is not linked to the name at all.
    const std::size_t first = conditions.find_first_not_of(' ');
    if (first == std::string::npos)
    {
        combined = " WHERE " + link;
        return true;
    }
    // The words are sought in the plain text, so a quoted name that contains one of them also ends
    // here. That costs only speed: the callers then use their query over all presets, which takes
    // the conditions unchanged. The output string is left untouched on this path.
    if (conditions.compare(first, 6, "WHERE ") != 0 || conditions.find("GROUP BY") != std::string::npos ||
        conditions.find("HAVING") != std::string::npos || conditions.find("ORDER BY") != std::string::npos ||
        conditions.find("LIMIT") != std::string::npos)
        return false;
    combined = " WHERE " + link + " AND (" + conditions.substr(first + 6) + ")";
    return true;
}

} // namespace

// --- types ----------------------------------------------------------------

void FilterTypesController::OrderItems(std::vector<std::string>& items)
{
    // The result follows PresetTypeOrder, not the order of the rows, and a loaded type missing
    // from that order is dropped. With the order A, B, C and the loaded names C, X, A, the column
    // shows A, C.
    const std::set<std::string> loaded(items.begin(), items.end());
    std::vector<std::string> ordered;
    if (mHasAllEntry && loaded.count(kAllItemName) != 0)
        ordered.push_back(kAllItemName);
    for (const std::string& type : PresetTypeOrder())
        if (loaded.count(type) != 0)
            ordered.push_back(type);
    items = std::move(ordered);
}

void FilterTypesController::GetSqlCondition(const std::string& separator, std::string& condition,
                                            std::string& joins) const
{
    // The subtypes are always joined by " OR ", whatever separator the caller gave for the types.
    // Both calls add to the same joins, so the tables of either condition are present when the
    // merged one is used.
    SmartFilledController::GetSqlCondition(separator, condition, joins);
    if (mOwner == nullptr)
        return;
    std::string subtypes;
    mOwner->GetFilterSubtypesController().GetSqlCondition(" OR ", subtypes, joins);
    // Merges two bracketed groups into one by dropping the closing bracket of the first and the
    // opening bracket of the second: "(p)" and "(q)" give "(p OR q)". It relies on both conditions
    // being wrapped in a single pair of brackets, since the characters are cut off without being
    // looked at.
    if (!condition.empty() && !subtypes.empty())
        condition = condition.substr(0, condition.size() - 1) + " OR " + subtypes.substr(1);
    else if (condition.empty())
        condition = subtypes;
}

void FilterTypesController::OnSelectionReplaced()
{
    if (mOwner != nullptr)
        mOwner->GetFilterSubtypesController().SetSelectedItems({}, false);
}

// --- subtypes -------------------------------------------------------------

FilterSubtypesController::~FilterSubtypesController()
{
    UnbindGroupViews(mGroupViews);
}

// The selection is a sorted set, so the first type is the lowest in string order and not the one
// clicked first: with "Pad" and "Bass" selected, the cursor walks the subtypes of "Bass".
std::string FilterSubtypesController::SelectedType() const
{
    if (mOwner == nullptr)
        return {};
    const std::set<std::string>& types = mOwner->GetFilterTypesController().GetSelection();
    return types.empty() ? std::string() : *types.begin();
}

std::vector<std::string> FilterSubtypesController::GetSubtypesOfType(const std::string& type) const
{
    for (const auto& [name, subtypes] : mSubtypesByType)
        if (name == type)
            return subtypes;
    return {};
}

// Null has two meanings here: no view was ever registered for the type, or its view has been
// detached and left an empty entry behind. Callers have to test the result.
IFilterColumnView* FilterSubtypesController::GroupViewOf(const std::string& type) const
{
    for (const auto& [name, view] : mGroupViews)
        if (name == type)
            return view;
    return nullptr;
}

void FilterSubtypesController::RegisterGroupView(const std::string& type, IFilterColumnView* view)
{
    BindGroupView(mGroupViews, type, view, this);
}

void FilterSubtypesController::DetachView(IFilterColumnView* view)
{
    SmartFilledController::DetachView(view);
    // The entry is emptied, not erased, so the type keeps its place and the list stays non-empty.
    // SetCursorIndex therefore goes on treating the column as grouped until ClearGroupViews is
    // called.
    for (auto& entry : mGroupViews)
        if (entry.second == view)
            entry.second = nullptr;
}

ColumnItemsLoad FilterSubtypesController::PrepareItemsLoad(const std::string& statement) const
{
    ColumnItemsLoad load = SmartFilledController::PrepareItemsLoad(statement);
    const std::size_t from = statement.find(" FROM ");
    // Adds the type's name as a second column just before the first " FROM ": "SELECT s.name FROM
    // ..." becomes "SELECT s.name , t.name  FROM ...". The joins in the statement must make the
    // types table known as t.
    if (from != std::string::npos)
        load.mStatements = {statement.substr(0, from) + " , t.name " + statement.substr(from)};
    return load;
}

void FilterSubtypesController::InstallItemsLoad(ColumnItemsLoad& load)
{
    // Cleared before the branch, so that groups of an earlier load do not survive a statement that
    // has no types to offer.
    mSubtypesByType.clear();
    // The same test as in PrepareItemsLoad, so the rows are read as pairs only when the second
    // column was really asked for.
    if (load.mStatement.find(" FROM ") == std::string::npos)
    {
        SmartFilledController::InstallItemsLoad(load);
        return;
    }
    // The names are the first column's, in its order, each once.
    const ColumnItemsLoad::Rows& rows = load.LastRows();
    // A subtype that belongs to several types comes in several rows but is listed once. Rows
    // (Soft, Pad), (Soft, Keys), (Hard, Pad) give the names Soft, Hard and the groups Pad: Soft,
    // Hard and Keys: Soft.
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const auto& row : rows)
        if (!row.empty() && !IsNull(row[0]) && seen.insert(row[0]).second)
            names.push_back(row[0]);
    LoadNames(std::move(names));
    for (const auto& row : rows)
    {
        if (row.size() < 2 || IsNull(row[0]) || IsNull(row[1]))
            continue;
        // Groups stand in the order in which their types first appear in the rows, which is why
        // they are kept in a vector and searched, not in a sorted map.
        auto group = std::find_if(mSubtypesByType.begin(), mSubtypesByType.end(),
                                  [&](const auto& entry) { return entry.first == row[1]; });
        if (group == mSubtypesByType.end())
            group = mSubtypesByType.insert(mSubtypesByType.end(), {row[1], {}});
        group->second.push_back(row[0]);
    }
    Refresh();
}

void FilterSubtypesController::Refresh()
{
    if (mOwner == nullptr)
        return;
    // The items of the types column decide which group views are filled, so that column has to be
    // loaded for them to show anything new. A type without subtypes gets an empty list, which
    // clears what its view showed before.
    for (const std::string& type : mOwner->GetFilterTypesController().GetItems())
        if (IFilterColumnView* view = GroupViewOf(type))
            view->SetItems(GetSubtypesOfType(type), false, true);
    const std::string type = SelectedType();
    // Without a selected type the column's own view is left as it is. The second view is filled
    // only together with the first.
    if (mView == nullptr || type.empty())
        return;
    const std::vector<std::string> subtypes = GetSubtypesOfType(type);
    RefreshBoundView(mView, subtypes, true);
    if (mSecondView != nullptr)
        mSecondView->SetItems(subtypes, false, true);
}

void FilterSubtypesController::SetCursorIndex(int32_t index, float number)
{
    if (mGroupViews.empty())
    {
        SmartFilledController::SetCursorIndex(index, number);
        return;
    }
    // The index counts within the selected type's subtypes, as it does in GetEnabledIndices,
    // MoveCursor and GetItemAt. All four must use the same list, or the highlighted row and the
    // item picked would differ.
    if (IFilterColumnView* view = GroupViewOf(SelectedType()))
        view->SetHoveredItem(index, number);
}

std::vector<int32_t> FilterSubtypesController::GetEnabledIndices() const
{
    if (mOwner == nullptr)
        return {};
    const std::string type = SelectedType();
    return type.empty() ? EnabledIndicesOf(mItems) : EnabledIndicesOf(GetSubtypesOfType(type));
}

int32_t FilterSubtypesController::MoveCursor(int32_t index, int32_t step) const
{
    const std::string type = SelectedType();
    return type.empty() ? MoveCursorOver(mItems, index, step)
                        : MoveCursorOver(GetSubtypesOfType(type), index, step);
}

std::string FilterSubtypesController::GetItemAt(int32_t index) const
{
    const std::string type = SelectedType();
    if (type.empty())
        return SmartFilledController::GetItemAt(index);
    const std::vector<std::string> subtypes = GetSubtypesOfType(type);
    // Needed before the clamp: with no subtypes, last would be -1, and std::clamp is undefined
    // when its upper bound lies below its lower one. Otherwise an index out of range takes the
    // nearest end; with three subtypes, 7 gives the third and -1 the first.
    if (subtypes.empty())
        return {};
    const auto last = static_cast<int32_t>(subtypes.size()) - 1;
    return subtypes[static_cast<size_t>(std::clamp(index, 0, last))];
}

void FilterSubtypesController::OnSelectionReplaced()
{
    if (mOwner != nullptr)
        mOwner->GetFilterTypesController().SetSelectedItems({}, false);
}

// --- variations -----------------------------------------------------------

std::string FilterVariationsController::BuildItemsQuery(const std::string& joins,
                                                        const std::string& conditions,
                                                        const std::string& alias,
                                                        const std::string& extraSelect) const
{
    // extraSelect is pasted in directly after the name, so it must be empty or bring its own
    // leading comma. The alias variation_name is what the sorting below refers to, and LOWER makes
    // that sorting ignore the case of ASCII letters.
    std::string statement = "SELECT DISTINCT " + alias + ".name AS variation_name " + extraSelect +
                            " FROM Preset_Id pi " + joins + conditions;
    if (mSortByName)
        statement += " ORDER BY LOWER(variation_name) ASC";
    return statement;
}

void FilterVariationsController::GetSqlCondition(const std::string& separator, std::string& condition,
                                                 std::string& joins) const
{
    SmartFilledController::GetSqlCondition(separator, condition, joins);
    if (mSelection.count(kMultiItemName) == 0)
        return;
    // One group: joined by " OR " unbracketed, the alternative would escape
    // the AND of the other conditions.
    const std::string player = "(v.name=" + Database::Quote(PresetPlayerName()) + ")";
    // With the separator " OR " and the condition "(a)", the result is "((a) OR (v.name=...))".
    // The added test uses the alias v, which has to come from the joins of the base class.
    condition = condition.empty() ? player : "(" + condition + separator + player + ")";
}

// --- characteristics ------------------------------------------------------

std::string FilterCharacteristicsController::BuildItemsQuery(const std::string& joins,
                                                             const std::string& conditions,
                                                             const std::string& alias,
                                                             const std::string& extraSelect) const
{
    // The names are unique: each characteristic a listed preset carries
    // comes once, without folding the link rows by name. Asked name by name
    // (the link rows of one characteristic through their index, up to the
    // first preset that qualifies), the list costs a few look-ups a name
    // instead of a pass over every preset and its link rows.
    std::string linked;
    if (WithLinkCondition(conditions, "pc.characteristic_key = " + alias + ".key_id", linked))
        return "SELECT " + alias + ".name, ct.name FROM Characteristics " + alias +
               " JOIN Characteristics_Types ct ON ct.key_id = " + alias +
               ".type_key WHERE EXISTS (SELECT 1 " + extraSelect +
               " FROM Preset_Characteristics pc JOIN Preset_Id pi ON pi.key_id = pc.preset_key " + joins +
               linked + ") ORDER BY LOWER(" + alias + ".name) ASC";
    // Here the conditions stay whole inside a subquery of their own, where GROUP BY and HAVING
    // still apply to presets. The outer IN asks only whether a key occurs, so a characteristic
    // carried by many presets is still listed once.
    return "SELECT " + alias + ".name, ct.name FROM Characteristics " + alias +
           " JOIN Characteristics_Types ct ON ct.key_id = " + alias + ".type_key WHERE " + alias +
           ".key_id IN (SELECT pc.characteristic_key FROM (SELECT pi.Name AS pName, pi.key_id AS pKey " +
           extraSelect + " FROM Preset_Id pi " + joins + conditions +
           ") AS res JOIN Preset_Characteristics pc ON res.pKey = pc.preset_key) ORDER BY LOWER(" + alias +
           ".name) ASC";
}

FilterCharacteristicsController::~FilterCharacteristicsController()
{
    UnbindGroupViews(mGroupViews);
}

void FilterCharacteristicsController::InstallItemsLoad(ColumnItemsLoad& load)
{
    mItems.clear();
    mCharacteristicsByType.clear();
    if (mHasAllEntry)
        mItems.push_back(kAllItemName);
    for (const auto& row : load.LastRows())
    {
        if (row.empty() || IsNull(row[0]))
            continue;
        // A name whose type is null is still an item of the column, but it joins no group and so
        // appears in no group view.
        mItems.push_back(row[0]);
        if (row.size() >= 2 && !IsNull(row[1]))
            mCharacteristicsByType[row[1]].push_back(row[0]);
    }
    SetMatchingNames(mItems);
}

void FilterCharacteristicsController::DetachView(IFilterColumnView* view)
{
    SmartFilledController::DetachView(view);
    // Unlike in the subtypes column, the entry itself is removed, so a view has to be attached
    // again to be filled.
    mGroupViews.erase(std::remove_if(mGroupViews.begin(), mGroupViews.end(),
                                     [view](const auto& entry) { return entry.second == view; }),
                      mGroupViews.end());
}

void FilterCharacteristicsController::AttachGroupView(const std::string& type, IFilterColumnView* view)
{
    if (!BindGroupView(mGroupViews, type, view, this))
        return;
    // The new view is filled at once from the last load, so it need not wait for the next Refresh.
    const auto names = mCharacteristicsByType.find(type);
    view->SetItems(names != mCharacteristicsByType.end() ? names->second : std::vector<std::string>(), false,
                   true);
}

void FilterCharacteristicsController::Refresh()
{
    for (const auto& [type, names] : mCharacteristicsByType)
        for (const auto& [viewType, view] : mGroupViews)
            if (viewType == type && view != nullptr)
                view->SetItems(names, false, true);
}

void FilterCharacteristicsController::GetSqlCondition(const std::string&, std::string& condition,
                                                      std::string& joins) const
{
    condition.clear();
    // The joins are added only when something is selected. They are inner joins, so adding them
    // for an empty selection would drop the presets that have no characteristic. With two names
    // selected, a preset carrying both yields two rows and a preset carrying one yields one, which
    // is the difference the result query counts.
    if (mSelection.empty())
        return;
    joins += " JOIN Preset_Characteristics pc0 ON pi.key_id = pc0.preset_key JOIN Characteristics c0 ON "
             "pc0.characteristic_key = c0.key_id JOIN Characteristics_Types ct0 ON c0.type_key = ct0.key_id ";
    // A selected name without a row adds no key; an empty list matches no
    // preset.
    condition = "c0.key_id IN ( " + SelectedKeyList() + " )";
}

// --- tags -----------------------------------------------------------------

std::string FilterTagsController::BuildItemsQuery(const std::string& joins, const std::string& conditions,
                                                  const std::string& alias,
                                                  const std::string& extraSelect) const
{
    // Tag by tag, as the characteristics: the names are unique.
    std::string linked;
    if (WithLinkCondition(conditions, "pt.tag_key = " + alias + ".key_id", linked))
        return "SELECT " + alias + ".name FROM Tags " + alias + " WHERE EXISTS (SELECT 1 " + extraSelect +
               " FROM Preset_Tags pt JOIN Preset_Id pi ON pi.key_id = pt.preset_key " + joins + linked +
               ") ORDER BY LOWER(" + alias + ".name) ASC";
    // DISTINCT is needed in this form because a tag comes once for each listed preset that carries
    // it; the EXISTS form above yields each tag row at most once.
    return "SELECT DISTINCT " + alias + ".name FROM (SELECT pi.Name AS pName, pi.key_id AS pKey " +
           extraSelect + " FROM Preset_Id pi " + joins + conditions +
           ") AS res JOIN Preset_Tags pt ON res.pKey = pt.preset_key JOIN Tags " + alias +
           " ON pt.tag_key = " + alias + ".key_id ORDER BY LOWER(" + alias + ".name) ASC";
}

void FilterTagsController::GetSqlCondition(const std::string&, std::string& condition,
                                           std::string& joins) const
{
    condition.clear();
    if (mSelection.empty())
        return;
    // Inner joins again, so they are left out when no tag is selected. A preset that has two of
    // the selected tags comes out of them twice.
    joins += " JOIN Preset_Tags pt0 ON pi.key_id = pt0.preset_key JOIN Tags t0 ON pt0.tag_key = t0.key_id ";
    // The names are bound to find their keys; a name without a row adds no
    // key, and an empty list matches no preset.
    condition = "t0.key_id IN ( " + SelectedKeyList() + " )";
}

// --- sound designers ------------------------------------------------------

ColumnItemsLoad FilterDesignersController::PrepareItemsLoad(const std::string& statement) const
{
    ColumnItemsLoad load = SmartFilledController::PrepareItemsLoad(statement);
    // The counts are over the whole library: while the database is as it
    // was, they are as they were. A stamp taken before the reading can only
    // make the next load read them once more, never keep stale ones.
    if (mOwner != nullptr)
        load.mChangeStamp = mOwner->GetModel().GetDatabase().GetChangeStamp();
    // An empty stamp means that nothing is known about the state of the database, so the counts
    // are read every time. Their statement goes in front because the names are taken from the last
    // rows of the load.
    if (load.mChangeStamp.empty() || load.mChangeStamp != mDesignerCountsStamp)
        load.mStatements.insert(load.mStatements.begin(), kDesignerCountsStatement);
    return load;
}

void FilterDesignersController::InstallItemsLoad(ColumnItemsLoad& load)
{
    // More than one statement means that the counts were read along with the names, as the first
    // result. Otherwise the old counts stay, which is right because their stamp still matched.
    if (load.mStatements.size() > 1)
    {
        mDesignerCounts.clear();
        for (const auto& row : load.RowsOf(0))
            if (row.size() >= 2 && !IsNull(row[0]) && !IsNull(row[1]))
                mDesignerCounts.emplace_back(row[0],
                                             static_cast<int32_t>(std::strtol(row[1].c_str(), nullptr, 10)));
    }
    mDesignerCountsStamp = load.mChangeStamp;
    // Comes last, so the new counts are already in place when the names are put in order by them.
    SmartFilledController::InstallItemsLoad(load);
}

void FilterDesignersController::OrderItems(std::vector<std::string>& items)
{
    const std::set<std::string> loaded(items.begin(), items.end());
    std::set<std::string> counted;
    std::vector<std::string> ordered;
    for (const auto& [name, count] : mDesignerCounts)
    {
        // Every counted designer is noted, including those below the limit; otherwise the second
        // loop would take them for unknown and bring them back. With counts A 40, B 15, C 14 and
        // the loaded names C, X, B, A, the result is A, B, X: C is hidden, and X, which has no
        // count, follows at the end.
        counted.insert(name);
        if (count >= kFewestPresets && loaded.count(name) != 0)
            ordered.push_back(name);
    }
    for (const std::string& name : items)
        if (counted.count(name) == 0)
            ordered.push_back(name);
    items = std::move(ordered);
}

} // namespace Velkaro::JuceVelkaroLib
