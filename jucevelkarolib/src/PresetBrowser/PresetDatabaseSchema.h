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

} // namespace Velkaro::JuceVelkaroLib
