#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace Velkaro::JuceVelkaroLib
{

// Row callbacks for Database::execute; each returns 0 (go on).

// Appends every non-null column of each row to the std::vector<std::string>
// given as context.
int CollectTexts(void* context, int columnCount, char** values, char** names);
// One-column rows: the value (empty for NULL) is assigned to the std::string
// given as context; the last row wins. Other rows change nothing.
int CollectSingleText(void* context, int columnCount, char** values, char** names);
// One-column rows: the value read as an unsigned decimal number into the
// uint64_t given as context; a row that holds no number changes nothing.
int CollectCount(void* context, int columnCount, char** values, char** names);
// Rows of two or more columns whose first two values are set: the first (a
// characteristic) is appended to the list under the second (its type) in the
// std::map<std::string, std::vector<std::string>> given as context.
int CollectCharacteristicPairs(void* context, int columnCount, char** values, char** names);
// The first column of each row, when set, into the std::set<std::string>
// given as context.
int CollectNameSet(void* context, int columnCount, char** values, char** names);

} // namespace Velkaro::JuceVelkaroLib
