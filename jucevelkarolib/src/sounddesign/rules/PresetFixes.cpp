/*
 * Repairs the preset copy inside a finding according to the finding's code, and works out the path
 * that belongs to the repaired preset. FixPresetCheckResult picks the repair; the FixText
 * functions do the string work and RepairVariations handles the variation indices. Most naming
 * repairs then test the new text again, so the result tells whether the fault is gone. The changes
 * stay in the finding; the disk is not touched.
 */
#include "jucevelkarolib/src/sounddesign/rules/PresetFixes.h"

#include "jucevelkarolib/src/sounddesign/rules/FileChecks.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetCheckMessages.h"

namespace Velkaro::JuceVelkaroLib::SoundDesign
{

namespace
{

bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Changes a to z and nothing else, whatever the locale, so the bytes of accented UTF-8 letters
// pass through unaltered.
char UpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The instrument must have an entry, because the iterator is used without a test for end();
// callers ask HasEntry first in the same condition. With three names, indices 0 to 2 are valid.
bool IsValidVariation(const InstrumentVariationMap& variations, uint32_t instrument, int32_t index)
{
    const auto entry = variations.find(instrument);
    return index != -1 && index >= 0 && static_cast<std::size_t>(index) < entry->second.mNames.size();
}

bool HasEntry(const InstrumentVariationMap& variations, uint32_t instrument)
{
    return variations.count(instrument) != 0;
}

// Each of the two else-if chains updates at most one index per call, the first match winning. The
// first argument of UpdateVariationIndex is 0 for the main instrument and 1 or 2 for the parts.
// Instruments that are 0 or have no entry are passed over.
void RepairVariations(PresetData& preset, const InstrumentVariationMap& variations)
{
    PresetDataId& id = preset.mId;
    if (id.mInstrumentId != 0 && HasEntry(variations, id.mInstrumentId) &&
        !IsValidVariation(variations, id.mInstrumentId, id.mVariationIndex))
        preset.UpdateVariationIndex(0, variations);
    else if (id.mInstrumentPart1 != 0 && HasEntry(variations, id.mInstrumentPart1) &&
             !IsValidVariation(variations, id.mInstrumentPart1, id.mInstrumentPart1VariationIdx))
        preset.UpdateVariationIndex(1, variations);
    else if (id.mInstrumentPart2 != 0 && HasEntry(variations, id.mInstrumentPart2) &&
             !IsValidVariation(variations, id.mInstrumentPart2, id.mInstrumentPart2VariationIdx))
        preset.UpdateVariationIndex(2, variations);

    const bool twoPart = id.mMode == 1 && (id.mInstrumentId == 1 || id.mInstrumentId == 60) &&
                         id.mInstrumentPart1 != 0 && id.mInstrumentPart2 != 0;
    // Both slots are indexed below, so fewer than two ends the repair here.
    if (!twoPart || preset.mSlots.size() < 2)
        return;
    if (HasEntry(variations, id.mInstrumentPart1) &&
        !IsValidVariation(variations, id.mInstrumentPart1, preset.mSlots[0].mVariationIndex))
        preset.UpdateVariationIndex(1, variations);
    else if (HasEntry(variations, id.mInstrumentPart2) &&
             !IsValidVariation(variations, id.mInstrumentPart2, preset.mSlots[1].mVariationIndex))
        preset.UpdateVariationIndex(2, variations);
}

} // namespace

namespace FixText
{

std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to)
{
    // An empty search text is found at every position without moving start forward, so the loop
    // would not end.
    if (from.empty())
        return text;
    std::string out;
    std::size_t start = 0;
    // Inserted text is not scanned again: replacing "( " by "(" in "(  A" gives "( A", which still
    // holds the pattern. That is why the callers search once more after the replacement.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, start))
    {
        out.append(text, start, at - start);
        out += to;
        start = at + from.size();
    }
    out.append(text, start, std::string::npos);
    return out;
}

// An empty text is found at position 0 and would give an empty prefix; FixPresetCheckResult turns
// away empty names and packs before it gets here.
std::string PrefixBefore(const std::string& path, const std::string& text)
{
    const std::size_t at = path.find(text);
    return at == std::string::npos ? path : path.substr(0, at);
}

std::string CapitaliseWords(const std::string& text)
{
    std::vector<std::string> words = SplitWords(text);
    bool treated = false;
    for (std::string& word : words)
    {
        if (SmallWords().count(word) != 0 || IsDigit(word[0]))
            continue;
        // Set for each word that is neither small nor begins with a digit, even if its capital is
        // already there. Such a text is rebuilt with single blanks; one without such a word keeps
        // its original spacing.
        treated = true;
        if (word[0] == '(')
        {
            if (word.size() > 1)
                word[1] = UpperAscii(word[1]);
        }
        else
            word[0] = UpperAscii(word[0]);
    }
    if (!treated)
        return text;
    std::string joined;
    for (const std::string& word : words)
        joined += (joined.empty() ? "" : " ") + word;
    return joined;
}

// Text made up of nothing but small words and words starting with a digit passes.
bool PassesCapitalCheck(const std::string& text)
{
    for (const std::string& word : SplitWords(text))
        if (SmallWords().count(word) == 0 && !IsDigit(word[0]) && !(word[0] >= 'A' && word[0] <= 'Z'))
            return false;
    return true;
}

std::string TrimEnd(const std::string& text)
{
    std::size_t end = text.size();
    while (end > 0 && IsWhiteSpace(text[end - 1]))
        --end;
    return text.substr(0, end);
}

// For text that is all white space start reaches the size, where substr is still valid and gives
// an empty string.
std::string Trim(const std::string& text)
{
    std::size_t start = 0;
    while (start < text.size() && IsWhiteSpace(text[start]))
        ++start;
    return TrimEnd(text.substr(start));
}

} // namespace FixText

bool FixPresetCheckResult(PresetCheckResult& result, const InstrumentVariationMap& variations)
{
    using namespace FixText;
    PresetDataId& id = result.preset.mId;
    // Both texts are searched for in the path by the repairs below, so neither may be empty.
    if (id.mName.empty() || id.mPackName.empty())
        return false;
    // A new name: the file keeps its folder and takes the name.
    const auto rename = [&result, &id](const std::string& newName)
    {
        // The path is built while id still holds the old name, since that is the text to find in
        // it. Assigning the name first would make the search miss. With the name "A_B",
        // "P/User/Keys/A_B" is cut to "P/User/Keys/" and then takes "A B".
        result.filePath = PrefixBefore(result.filePath, id.mName) + newName;
        id.mName = newName;
    };
    const auto repack = [&result, &id](const std::string& newPack)
    {
        // Everything from the old pack name on is cut off, so the preset name has to be appended
        // again: with the pack "My_Pack", "P/User/My_Pack/Lead" becomes "P/User/My Pack/Lead". As
        // in rename, the old value must still be in place here.
        result.filePath = PrefixBefore(result.filePath, id.mPackName) + newPack + "/" + id.mName;
        id.mPackName = newPack;
    };

    switch (result.code)
    {
    case CheckCode::kCommentCapital:
    {
        std::string& comment = id.mComment;
        if (comment.empty())
            return false;
        comment[0] = UpperAscii(comment[0]);
        const char first = comment[0];
        // A comment that starts with neither a letter nor a digit cannot be repaired by
        // upper-casing and gives false, except one starting with ".IN" for instrument 26. rfind
        // with position 0 tests the start of the text alone.
        return (first >= 'A' && first <= 'Z') || IsDigit(first) ||
               (id.mInstrumentId == 26 && comment.rfind(".IN", 0) == 0);
    }
    case CheckCode::kCommentFinalPoint:
        // Trailing white space goes first so that the point follows the last visible character:
        // "Soft pad  " becomes "Soft pad.".
        id.mComment = TrimEnd(id.mComment) + ".";
        return true;
    case CheckCode::kNameOpeningParenthesis:
        rename(ReplaceAll(id.mName, "( ", "("));
        return id.mName.find("( ") == std::string::npos;
    case CheckCode::kNameClosingParenthesis:
        rename(ReplaceAll(id.mName, " )", ")"));
        return id.mName.find(" )") == std::string::npos;
    case CheckCode::kNameUnderscore:
    {
        // "Big_Bass_" must not become a name with a trailing blank, which
        // the name rules reject again.
        const std::string name = Trim(ReplaceAll(id.mName, "_", " "));
        // A name of underscores alone trims to nothing; it is refused before rename, so the preset
        // and its path stay as they were.
        if (name.empty())
            return false;
        rename(name);
        return id.mName.find('_') == std::string::npos;
    }
    case CheckCode::kNameCapitals:
        // The new name and path stay in the finding even when the check on the next line gives
        // false.
        rename(CapitaliseWords(id.mName));
        return PassesCapitalCheck(id.mName);
    case CheckCode::kPackUnderscore:
    {
        const std::string pack = Trim(ReplaceAll(id.mPackName, "_", " "));
        if (pack.empty())
            return false;
        repack(pack);
        return id.mPackName.find('_') == std::string::npos;
    }
    case CheckCode::kVariation:
        RepairVariations(result.preset, variations);
        return true;
    case CheckCode::kFactory:
        if (id.mIsFactory)
            return true;
        id.mIsFactory = true;
        // Swaps the "User" folder for "Factory": "P/User/Keys/Lead" becomes "P/Factory/Keys/Lead".
        // The path must contain the "User/pack/name" part, because PrefixBefore returns the whole
        // path when it finds no match.
        result.filePath = PrefixBefore(result.filePath, "User/" + id.mPackName + "/" + id.mName) +
                          "Factory/" + id.mPackName + "/" + id.mName;
        return true;
    case CheckCode::kFavorite:
        // Clears the flag alone; name, pack and path keep their values.
        id.mIsFavorite = false;
        return true;
    case CheckCode::kPackCapitals:
        repack(CapitaliseWords(id.mPackName));
        return PassesCapitalCheck(id.mPackName);
    default:
        return true;
    }
}

} // namespace Velkaro::JuceVelkaroLib::SoundDesign
