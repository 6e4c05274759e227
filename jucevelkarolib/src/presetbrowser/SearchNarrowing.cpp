// The narrowing of a search by its next keystroke: the rows already listed
// matched in memory the way the result query's search column matches them.

#include "jucevelkarolib/src/presetbrowser/SearchNarrowing.h"

#include <cstdlib>
#include <utility>

#include "jucevelkarolib/src/presetbrowser/Database.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// The search as LIKE matches it: blanks and NUL dropped, A-Z lowered.
std::string SearchPattern(const std::string& searchText)
{
    std::string pattern;
    for (const char c : searchText)
        if (c != ' ' && c != '\0')
            pattern += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return pattern;
}

// A pattern whose LIKE '%...%' is a plain substring test, A-Z folded: ASCII
// without wildcards. No byte of a longer UTF-8 character equals an ASCII
// one, so the test may run on the bytes.
bool IsPlainPattern(const std::string& pattern)
{
    for (const char c : pattern)
        if (static_cast<unsigned char>(c) >= 0x80 || c == '%' || c == '_')
            return false;
    return !pattern.empty();
}

// REPLACE(text, ' ', '') LIKE '%' + pattern + '%' for a plain pattern.
bool ContainsPattern(const std::string& text, const std::string& pattern)
{
    std::string folded;
    folded.reserve(text.size());
    for (const char c : text)
    {
        if (c == '\0')
            break;
        if (c != ' ')
            folded += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return folded.find(pattern) != std::string::npos;
}

int CollectKeyedText(void* context, int count, char** values, char**)
{
    if (count >= 2 && values[0] != nullptr && values[1] != nullptr)
        static_cast<std::unordered_map<int64_t, std::string>*>(context)->emplace(
            std::strtoll(values[0], nullptr, 10), values[1]);
    return 0;
}

int CollectKeyedTexts(void* context, int count, char** values, char**)
{
    if (count >= 2 && values[0] != nullptr && values[1] != nullptr)
        (*static_cast<std::unordered_map<int64_t, std::vector<std::string>>*>(
            context))[std::strtoll(values[0], nullptr, 10)]
            .emplace_back(values[1]);
    return 0;
}

} // namespace

bool SearchNarrowing::Narrow(const std::string& searchText, const std::string& signature,
                             const std::string& stamp, Database& database, std::vector<PresetResultRow>& rows)
{
    const std::string pattern = SearchPattern(searchText);
    // The rows listed hold every row the longer text can match, in the
    // order of the query (search column first) as long as what each row
    // matched stays the same.
    if (!mValid || stamp.empty() || stamp != mStamp || signature != mSignature || !IsPlainPattern(pattern) ||
        pattern.size() < mPattern.size() || pattern.compare(0, mPattern.size(), mPattern) != 0 ||
        mCategories.size() != rows.size())
        return false;
    if (mSideStamp != stamp)
    {
        mSideStamp = stamp;
        mCommentsRead = mTagsRead = false;
        mComments.clear();
        mTags.clear();
    }
    std::vector<int8_t> categories;
    categories.reserve(rows.size());
    std::vector<size_t> kept;
    kept.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const PresetResultRow& row = rows[i];
        int8_t category = 0;
        if (ContainsPattern(row.mId.mName, pattern))
            category = 1;
        else
        {
            if (!mCommentsRead)
            {
                mCommentsRead = true;
                if (database.execute("SELECT key_id, comment FROM Preset_Id", CollectKeyedText, &mComments) !=
                    0)
                    return false;
            }
            const auto comment = mComments.find(row.mKey);
            if (comment != mComments.end() && ContainsPattern(comment->second, pattern))
                category = 2;
            else
            {
                if (!mTagsRead)
                {
                    mTagsRead = true;
                    if (database.execute("SELECT pt.preset_key, ta.name FROM Preset_Tags pt JOIN Tags ta ON "
                                         "ta.key_id = pt.tag_key",
                                         CollectKeyedTexts, &mTags) != 0)
                        return false;
                }
                const auto tags = mTags.find(row.mKey);
                if (tags != mTags.end())
                    for (const std::string& tag : tags->second)
                        if (ContainsPattern(tag, pattern))
                            category = 3;
            }
        }
        if (category == 0)
            continue;
        // From an unsearched list the order holds while all rows matched
        // alike; from a search, while each row matched as before.
        const int8_t before = mCategories[i];
        if (before == 0 ? !categories.empty() && categories.front() != category : before != category)
            return false;
        categories.push_back(category);
        kept.push_back(i);
    }
    std::vector<PresetResultRow> narrowed;
    narrowed.reserve(kept.size());
    for (const size_t i : kept)
        narrowed.push_back(std::move(rows[i]));
    rows = std::move(narrowed);
    mCategories = std::move(categories);
    mPattern = pattern;
    return true;
}

void SearchNarrowing::Remember(bool reusable, std::string signature, std::string stamp,
                               const std::string& searchText)
{
    mValid = reusable;
    mSignature = std::move(signature);
    mStamp = std::move(stamp);
    mPattern = SearchPattern(searchText);
}

void SearchNarrowing::Forget(std::vector<int8_t> categories)
{
    mValid = false;
    mCategories = std::move(categories);
}

} // namespace Velkaro::JuceVelkaroLib
