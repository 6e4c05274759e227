#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "jucevelkarolib/src/presetbrowser/PresetResultRow.h"

namespace Velkaro::JuceVelkaroLib
{

class Database;

// What the last result query leaves for the next keystroke of a search: a
// text that extends the last one (ASCII, no wildcard) is matched against the
// rows already listed instead of the whole library, as long as nothing else
// of the query and no row of the file changed.
class SearchNarrowing
{
public:
    // Narrows rows to those the search text matches; false (rows unchanged)
    // when the whole query must run. signature: the statement without its
    // search; stamp: the file's change stamp. Comments and tag names are
    // read from database once per change stamp, when a row's name does not
    // match.
    bool Narrow(const std::string& searchText, const std::string& signature, const std::string& stamp,
                Database& database, std::vector<PresetResultRow>& rows);
    // Per result row of a whole query: what matched (1 name, 2 comment,
    // 3 tag; 0 without search). The query fills it.
    std::vector<int8_t>& Categories() { return mCategories; }
    // After a whole query whose rows are in the query's order: reusable
    // when the next keystroke may narrow them.
    void Remember(bool reusable, std::string signature, std::string stamp, const std::string& searchText);
    // Rows that came from elsewhere, with what each matched: the next
    // keystroke runs the whole query.
    void Forget(std::vector<int8_t> categories);

private:
    bool mValid = false;
    std::string mSignature;
    std::string mStamp;
    // The search as matched: blanks dropped, A-Z lowered.
    std::string mPattern;
    std::vector<int8_t> mCategories;
    std::string mSideStamp;
    bool mCommentsRead = false;
    bool mTagsRead = false;
    std::unordered_map<int64_t, std::string> mComments;
    std::unordered_map<int64_t, std::vector<std::string>> mTags;
};

} // namespace Velkaro::JuceVelkaroLib
