#pragma once

// The filter columns of the preset browser other than the banks column
// (PacksController.h): each replaces only what differs from the base.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "jucevelkarolib/src/presetbrowser/SmartFilledController.h"

namespace Velkaro::JuceVelkaroLib
{

// Types: the built-in order of the preset types, and one OR-group with the
// subtypes column's condition.
class FilterTypesController : public SmartFilledController
{
public:
    void OrderItems(std::vector<std::string>& items) override;
    void GetSqlCondition(const std::string& separator, std::string& condition,
                         std::string& joins) const override;
    // A plain click on a type empties the subtypes.
    void OnSelectionReplaced() override;
};

// Subtypes: grouped by type; with a type selected, the cursor walks that
// type's subtypes only. Empty names are never navigable.
class FilterSubtypesController : public SmartFilledController
{
public:
    FilterSubtypesController() : SmartFilledController(false) {}
    // Unbinds the subtype lists still registered, as the base does its views.
    ~FilterSubtypesController() override;
    FilterSubtypesController(const FilterSubtypesController&) = delete;
    FilterSubtypesController& operator=(const FilterSubtypesController&) = delete;
    void DetachView(IFilterColumnView* view) override;
    // One statement gives both the names and their types.
    ColumnItemsLoad PrepareItemsLoad(const std::string& statement) const override;
    void InstallItemsLoad(ColumnItemsLoad& load) override;
    void Refresh() override;
    void SetCursorIndex(int32_t index, float number) override;
    std::vector<int32_t> GetEnabledIndices() const override;
    int32_t MoveCursor(int32_t index, int32_t step) const override;
    std::string GetItemAt(int32_t index) const override;
    // A plain click on a subtype empties the types.
    void OnSelectionReplaced() override;

    // The subtypes of the first group of type; empty when none.
    std::vector<std::string> GetSubtypesOfType(const std::string& type) const;
    // One view per type, registered by the grouped types view: the type's
    // view before is unbound and dropped, the new one appended and bound.
    // Null only drops the type's view.
    void RegisterGroupView(const std::string& type, IFilterColumnView* view);
    void ClearGroupViews() { mGroupViews.clear(); }
    const std::vector<std::pair<std::string, IFilterColumnView*>>& GetGroupViews() const
    {
        return mGroupViews;
    }
    const std::vector<std::pair<std::string, std::vector<std::string>>>& GetSubtypesByType() const
    {
        return mSubtypesByType;
    }

private:
    // The first selected type of the types column; empty when none.
    std::string SelectedType() const;
    IFilterColumnView* GroupViewOf(const std::string& type) const;

    std::vector<std::pair<std::string, IFilterColumnView*>> mGroupViews;
    std::vector<std::pair<std::string, std::vector<std::string>>> mSubtypesByType;
};

// Instrument variations: "Multi" also matches the presets filed under the
// preset player's variation.
class FilterVariationsController : public SmartFilledController
{
public:
    std::string BuildItemsQuery(const std::string& joins, const std::string& conditions,
                                const std::string& alias, const std::string& extraSelect) const override;
    void GetSqlCondition(const std::string& separator, std::string& condition,
                         std::string& joins) const override;
    static constexpr const char* kMultiItemName = "Multi";
};

// Characteristics ("Styles"): names with their characteristic type; a
// preset must carry every selected name (the result query counts them).
class FilterCharacteristicsController : public SmartFilledController
{
public:
    FilterCharacteristicsController() = default;
    // Unbinds the views of the characteristic types still attached.
    ~FilterCharacteristicsController() override;
    FilterCharacteristicsController(const FilterCharacteristicsController&) = delete;
    FilterCharacteristicsController& operator=(const FilterCharacteristicsController&) = delete;
    std::string BuildItemsQuery(const std::string& joins, const std::string& conditions,
                                const std::string& alias, const std::string& extraSelect) const override;
    void DetachView(IFilterColumnView* view) override;
    void InstallItemsLoad(ColumnItemsLoad& load) override;
    void Refresh() override;
    void GetSqlCondition(const std::string& separator, std::string& condition,
                         std::string& joins) const override;
    // The view of one characteristic type: it replaces the type's view
    // before (whose back-pointer is cleared), points back at this column and
    // shows the type's names from the last load (none for an unknown type).
    // Null detaches the type's view.
    void AttachGroupView(const std::string& type, IFilterColumnView* view);
    void ClearGroupViews() { mGroupViews.clear(); }
    const std::vector<std::pair<std::string, IFilterColumnView*>>& GetGroupViews() const
    {
        return mGroupViews;
    }
    const std::map<std::string, std::vector<std::string>>& GetNamesByType() const
    {
        return mCharacteristicsByType;
    }
    // The alias of the characteristic table the condition joins, for the
    // result query's count of selected names.
    static constexpr const char* kConditionAlias = "c0";

private:
    std::vector<std::pair<std::string, IFilterColumnView*>> mGroupViews;
    std::map<std::string, std::vector<std::string>> mCharacteristicsByType;
};

// Tags: a preset matches with any selected tag.
class FilterTagsController : public SmartFilledController
{
public:
    std::string BuildItemsQuery(const std::string& joins, const std::string& conditions,
                                const std::string& alias, const std::string& extraSelect) const override;
    void GetSqlCondition(const std::string& separator, std::string& condition,
                         std::string& joins) const override;
};

// Sound designers: ordered by their number of presets in the whole
// database; designers of fewer than kFewestPresets are not shown.
class FilterDesignersController : public SmartFilledController
{
public:
    // The counts are read again, before the names, whenever the file may
    // have changed since they were.
    ColumnItemsLoad PrepareItemsLoad(const std::string& statement) const override;
    void InstallItemsLoad(ColumnItemsLoad& load) override;
    void OrderItems(std::vector<std::string>& items) override;
    static constexpr int32_t kFewestPresets = 15;
    const std::vector<std::pair<std::string, int32_t>>& GetDesignerCounts() const { return mDesignerCounts; }

private:
    std::vector<std::pair<std::string, int32_t>> mDesignerCounts;
    std::string mDesignerCountsStamp;
};

} // namespace Velkaro::JuceVelkaroLib
