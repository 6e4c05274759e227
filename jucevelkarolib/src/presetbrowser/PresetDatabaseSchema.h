#pragma once

#include <vector>

namespace Velkaro::JuceVelkaroLib
{

// The schema of the preset database "db.db3": 22 tables in creation order,
// version kPresetDatabaseVersion kept in PRAGMA user_version. A file stamped
// 0 has no schema yet, 1 to 34 an older one that is thrown away, 35 or more
// is used as it is. Foreign keys document the relations; enforcement stays
// off.
constexpr int kPresetDatabaseVersion = 35;

struct PresetDatabaseTable
{
    const char* mName;
    const char* mCreateStatement;
};

const std::vector<PresetDatabaseTable>& GetPresetDatabaseTables();

// The indexes the filter columns' link-table joins need (a characteristic's
// or a tag's presets). Each statement is "CREATE INDEX IF NOT EXISTS": they
// run on every open, so a file written before they existed gets them too
// without a new schema version.
const std::vector<const char*>& GetPresetDatabaseIndexes();

} // namespace Velkaro::JuceVelkaroLib
