/*
 * Checks one preset's metadata against lookup tables and reports what it finds instead of throwing
 * or stopping. CheckPresetFile is the entry point: unless the instrument is exempt, it runs every
 * rule group in turn, so one preset can yield several findings. The tables come from
 * FileCheckTables::FromProcess and are passed by non-const reference, because the pack rule
 * inserts into them. The small character and word helpers feed the comment and capital-letter
 * rules, and VariationsInRange covers the instrument, its parts and its slots.
 */
#include "jucevelkarolib/src/sounddesign/rules/FileChecks.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "jucevelkarolib/src/preset/PresetDataId.h"
#include "jucevelkarolib/src/presetbrowser/PresetTaxonomy.h"

namespace Velkaro::JuceVelkaroLib::SoundDesign
{

namespace
{
constexpr uint32_t kVersionPackInstrument = 22;
constexpr uint32_t kLibraryPackInstrument = 26;
constexpr uint32_t kPlayerInstrument = 60;
// Both limits are inclusive: a pack name of 21 bytes passes and one of 22 is reported, while a
// comment of 20 bytes passes and one of 19 draws a warning. Sizes come from std::string, so they
// count bytes, not characters.
constexpr std::size_t kLongestPackName = 21;
constexpr std::size_t kShortestComment = 20;

bool IsUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

bool IsLower(char c)
{
    return c >= 'a' && c <= 'z';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsDigitOrQuote(char c)
{
    // strchr also finds the terminating zero of the set, so without the first test a '\0' would
    // count as a digit or quote.
    return c != '\0' && std::strchr(NameDigitQuoteCharacters, c) != nullptr;
}

// White space of the "C" locale; bytes of 128 and above never count.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A text of blanks alone moves begin up to end, which leaves the second loop nothing to do; substr
// then starts at size(), which is allowed, and gives an empty string.
std::string Trim(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// True only for a word that starts with a to z and is not in SmallWords. Words starting with a
// bracket, a symbol or a byte above 127 therefore pass, since IsLower rejects them. The small-word
// lookup is case sensitive and takes the whole word.
bool NeedsCapital(const std::string& word)
{
    return !word.empty() && SmallWords().count(word) == 0 && !IsDigitOrQuote(word[0]) && IsLower(word[0]);
}

// Exceptions that apply to preset names but not to pack names: "wX" or "d'Or" passes in a name,
// yet is reported in a pack. Words of one character are refused first because the second character
// is read below.
bool IsAcceptedNameForm(const std::string& word)
{
    if (word.size() < 2)
        return false;
    const char first = word[0];
    const char second = word[1];
    return (first == 'w' && IsUpper(second)) || (first == 'd' && second == '\'') ||
           (first == '\'' && IsDigit(second)) || (first == '(' && (IsUpper(second) || IsDigit(second)));
}

bool VariationInRange(const InstrumentVariationMap& variations, uint32_t instrument, int32_t index)
{
    // An instrument without an entry has no known limit, so any index passes. With an entry, the
    // index must lie within its names: three names accept 0 to 2.
    const auto found = variations.find(instrument);
    if (found == variations.end())
        return true;
    // The sign test must come before the cast, which would turn -1 into a huge unsigned value.
    return index >= 0 && static_cast<std::size_t>(index) < found->second.mNames.size();
}

// An id of 0 means there is nothing to check for that position, so its index is ignored. The first
// failure ends the check, so the caller records at most one variation finding per preset.
bool VariationsInRange(const PresetData& preset, const InstrumentVariationMap& variations)
{
    const PresetDataId& id = preset.mId;
    if (id.mInstrumentId != 0 && !VariationInRange(variations, id.mInstrumentId, id.mVariationIndex))
        return false;
    if (id.mInstrumentPart1 != 0 &&
        !VariationInRange(variations, id.mInstrumentPart1, id.mInstrumentPart1VariationIdx))
        return false;
    if (id.mInstrumentPart2 != 0 &&
        !VariationInRange(variations, id.mInstrumentPart2, id.mInstrumentPart2VariationIdx))
        return false;
    // In this mode the variations stored in the first two slots are checked as well as the indices
    // in the id: slot 0 against part 1 and slot 1 against part 2. The size test protects both
    // element accesses.
    if (id.mMode == 1 && id.mInstrumentId == kPlayerInstrument && id.mInstrumentPart1 != 0 &&
        id.mInstrumentPart2 != 0)
    {
        // Both parts play an instrument, so both part slots must be there
        // to carry their variations.
        if (preset.mSlots.size() < 2)
            return false;
        return VariationInRange(variations, id.mInstrumentPart1, preset.mSlots[0].mVariationIndex) &&
               VariationInRange(variations, id.mInstrumentPart2, preset.mSlots[1].mVariationIndex);
    }
    return true;
}

bool Contains(const std::vector<std::string>& list, const std::string& text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}
} // namespace

// The product kind is read first because it decides which taxonomy fills both the types and the
// characteristics; mixing the two would reject valid presets. The name lists are taken by value
// and moved in, so a caller that needs its own lists afterwards must pass a copy.
FileCheckTables FileCheckTables::FromProcess(PresetNameLists names)
{
    FileCheckTables tables;
    tables.mProductKind = ProductKind();
    const bool effect = tables.mProductKind == InstrumentIds::kEffectKind;
    tables.mTypes = effect ? PresetTaxonomy::GetEffectTypes() : PresetTaxonomy::GetInstrumentTypes();
    tables.mCharacteristics =
        effect ? PresetTaxonomy::GetEffectCharacteristics() : PresetTaxonomy::GetInstrumentCharacteristics();
    tables.mVariations = InstrumentVariations();
    tables.mInstrumentIdPairs = InstrumentIdPairs();
    tables.mNames = std::move(names);
    return tables;
}

std::vector<std::string> SplitWords(const std::string& text)
{
    std::vector<std::string> words;
    std::size_t start = 0;
    // The <= lets the loop run once with start equal to size(), where find returns npos and the
    // empty piece is dropped. After the last word, start becomes size() + 1 and the loop ends. For
    // "A  b" the starts are 0, 2, 3 and the words are "A" and "b".
    while (start <= text.size())
    {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

const std::set<std::string>& SmallWords()
{
    // Matching is exact, and SplitWords leaves punctuation attached to a word, which is why "it)"
    // needs an entry separate from "it".
    static const std::set<std::string> words = {"and", "to",   "in", "of",   "is",  "as",  "at",  "a",
                                                "an",  "it",   "of", "or",   "on",  "the", "&",   "n",
                                                "for", "into", "w",  "with", "m7",  "m9",  "bpm", "la",
                                                "du",  "le",   "un", "les",  "des", "ne",  "de",  "it)"};
    return words;
}

std::string GetPresetDisplayPath(const PresetDataId& id)
{
    return GetInstrumentName(id.mInstrumentId) + "/" + PresetDataId::GetFilePath(id, "");
}

void CheckPresetFile(PresetCheckResultContainer& errors, PresetCheckResultContainer& warnings,
                     PresetData& preset, FileCheckTables& tables,
                     const std::vector<std::string>& allowedPacks, int32_t presetIndex, bool& presetModified)
{
    const PresetDataId& id = preset.mId;
    // An instrument that is a key of the id pairs skips everything below: no findings, no trimmed
    // comment and no change to presetModified.
    if (tables.mInstrumentIdPairs.count(id.mInstrumentId) != 0)
        return;
    const std::string path = GetPresetDisplayPath(id);
    const auto record = [&](int32_t code, const std::string& message)
    { errors.AddResult(code, message, preset, presetIndex); };

    // The flag itself is not corrected here; only presetModified is raised. It is never set back
    // to false, so a true value from an earlier step survives this call.
    if (!id.mIsFactory)
    {
        record(CheckCode::kFactory, path);
        presetModified = true;
    }
    if (id.mIsFavorite)
    {
        record(CheckCode::kFavorite, path);
        presetModified = true;
    }
    if (id.mInstrumentId == kPlayerInstrument && id.mMode == 0)
        record(CheckCode::kBrimselMode, path);
    if (!VariationsInRange(preset, tables.mVariations))
        record(CheckCode::kVariation, path);

    // An empty type table switches off both the type and the subtype rule. An unknown type records
    // only the type finding, as there is no subtype list to compare with.
    if (!tables.mTypes.empty())
    {
        const auto type = tables.mTypes.find(id.mType);
        if (type == tables.mTypes.end())
            record(CheckCode::kType, "Invalid Type " + id.mType + " for file " + path);
        else if (!(id.mInstrumentId == kLibraryPackInstrument && id.mMode == 0))
        {
            // An empty subtype is accepted for "Template" alone. A subtype that is present must be
            // in the list of its type, for "Template" too.
            const bool accepted =
                id.mSubtype.empty() ? id.mType == "Template" : Contains(type->second, id.mSubtype);
            if (!accepted)
                record(CheckCode::kSubtype,
                       "Invalid SubType " + id.mSubtype + " [Type:" + id.mType + "] for file " + path);
        }
    }

    if (tables.mNames.SoundDesigners.count(id.mSoundDesigner) == 0)
        record(CheckCode::kSoundDesigner,
               "Invalid Sound Designer " + id.mSoundDesigner + " for file " + path);

    // These rules come on top of the general ones, so a "Default" preset with an unknown type can
    // get two type findings. The loop records one finding for each category that holds values.
    if (id.mName == "Default")
    {
        if (id.mType != "Template" && tables.mProductKind != InstrumentIds::kEffectKind)
            record(CheckCode::kType, "Expected Type:Template for file " + path);
        if (!id.mSubtype.empty())
            record(CheckCode::kSubtype, "Expected empty Subtype for file " + path);
        for (const auto& [category, values] : id.mCharacteristics)
            if (!values.empty())
                record(CheckCode::kStyles, "Expected empty characs for file " + path);
    }

    // Instruments 22 and 26 (single) check against their pack lists, which
    // take in the run's allowed packs first; this product's presets may also
    // carry a factory bank of the emulated machine.
    const std::string packMessage = id.mPackName + " for file " + path;
    // The insertion is permanent in the caller's tables, not local to this preset. It happens
    // before the lookup so that a pack the run allows is accepted at once.
    const auto inGrownList = [&](std::set<std::string>& list)
    {
        list.insert(allowedPacks.begin(), allowedPacks.end());
        return list.count(id.mPackName) != 0;
    };
    // Only the last branch raises presetModified. Instrument 26 in a mode other than 0 also ends
    // up there and is compared with the allowed packs directly.
    if (id.mInstrumentId == kVersionPackInstrument)
    {
        if (!inGrownList(tables.mNames.VersionPackNames))
            record(CheckCode::kPack, packMessage);
    }
    else if (id.mInstrumentId == kLibraryPackInstrument && id.mMode == 0)
    {
        if (!inGrownList(tables.mNames.LibraryPackNames))
            record(CheckCode::kPack, packMessage);
    }
    else if (!Contains(allowedPacks, id.mPackName) &&
             !(id.mInstrumentId == InstrumentIds::kThisProduct &&
               tables.mNames.mFactoryBankNames.count(id.mPackName) != 0))
    {
        record(CheckCode::kPack, packMessage);
        presetModified = true;
    }

    // Findings are made per value, so an unknown category with no values goes unreported, while
    // one with three values is reported three times.
    for (const auto& [category, values] : id.mCharacteristics)
    {
        const auto known = tables.mCharacteristics.find(category);
        for (const std::string& value : values)
            if (known == tables.mCharacteristics.end() || !Contains(known->second, value))
                record(CheckCode::kStyles, category + "|" + value + " for file " + path);
    }

    // The write goes through preset because id is a const reference to the same object. Trimming
    // has to precede the tests below, or a trailing blank would hide the final punctuation and
    // count towards the length.
    preset.mId.mComment = Trim(preset.mId.mComment);
    const std::string& comment = preset.mId.mComment;
    // A comment of zero or one byte gets this single warning. The other branch therefore has at
    // least two bytes, which makes back() and front() valid, and its three warnings can all occur
    // together.
    if (comment.size() <= 1)
        warnings.AddResult(CheckCode::kNoComment, path, preset, presetIndex);
    else
    {
        if (comment.size() < kShortestComment)
            warnings.AddResult(CheckCode::kCommentLength, path, preset, presetIndex);
        const char last = comment.back();
        if (last != '.' && last != '?' && last != '!')
            warnings.AddResult(CheckCode::kCommentFinalPoint, path, preset, presetIndex);
        const char first = comment.front();
        // rfind with position 0 can match only at the start, so it is a prefix test that does not
        // search the rest of the comment.
        const bool sampleNote = id.mInstrumentId == kLibraryPackInstrument && comment.rfind(".IN", 0) == 0;
        if (!IsUpper(first) && !IsDigitOrQuote(first) && !sampleNote)
            warnings.AddResult(CheckCode::kCommentCapital, path, preset, presetIndex);
    }

    const std::vector<std::string> packWords = SplitWords(id.mPackName);
    // any_of stops at the first offending word, so a pack name gives one capitals finding however
    // many words break the rule.
    if (std::any_of(packWords.begin(), packWords.end(), NeedsCapital))
        record(CheckCode::kPackCapitals, "Pack " + id.mPackName + " for file " + path);
    if (id.mPackName.find('_') != std::string::npos)
        record(CheckCode::kPackUnderscore, id.mPackName);
    if (id.mPackName.size() > kLongestPackName)
        record(CheckCode::kPackLength, std::to_string(kLongestPackName + 1) + "characters max");

    if (id.mName.find("( ") != std::string::npos)
        record(CheckCode::kNameOpeningParenthesis, path);
    if (id.mName.find(" )") != std::string::npos)
        record(CheckCode::kNameClosingParenthesis, path);
    if (id.mName.find('_') != std::string::npos)
        record(CheckCode::kNameUnderscore, path);
    const std::vector<std::string> nameWords = SplitWords(id.mName);
    if (std::any_of(nameWords.begin(), nameWords.end(),
                    [](const std::string& word) { return NeedsCapital(word) && !IsAcceptedNameForm(word); }))
        record(CheckCode::kNameCapitals, path);
}

} // namespace Velkaro::JuceVelkaroLib::SoundDesign
