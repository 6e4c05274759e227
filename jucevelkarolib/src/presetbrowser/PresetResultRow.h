#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jucevelkarolib/src/preset/PresetDataId.h"

namespace Velkaro::JuceVelkaroLib
{

// One row of the browser's result list.
struct PresetResultRow
{
    PresetDataId mId;
    int64_t mKey = 0;
    std::string mPath;
    bool mFeatured = false;
    bool mPlayerFactory = false;
};

// The rows of a result query and, with a search, what each one matched (0
// none, 1 to 3 the search's kinds of match): the context of AddResultRow.
struct ResultRowSink
{
    std::vector<PresetResultRow>& mRows;
    std::vector<int8_t>& mCategories;
};
// The row callback of Database::execute over a result statement; a row of
// another shape is left out.
int AddResultRow(void* context, int count, char** values, char** names);

} // namespace Velkaro::JuceVelkaroLib
