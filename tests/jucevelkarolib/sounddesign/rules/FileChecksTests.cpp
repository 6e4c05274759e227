// The naming and metadata rules of one preset: each field that breaks a
// rule gives its code and exact message; presets are made by our writer.

#include <gtest/gtest.h>

#include <functional>

#include "RuleTestSupport.h"
#include "jucevelkarolib/src/sounddesign/rules/FileChecks.h"

namespace FileChecksTest
{

using namespace Velkaro::JuceVelkaroLib::SoundDesign;
using namespace SoundDesignRulesTest;
using Velkaro::JuceVelkaroLib::InstrumentVariation;
using Velkaro::JuceVelkaroLib::PresetDataId;

// The factory bank test expects a bank name to pass as the pack of this instrument, and the same
// bank to be refused for kVariedInstrument.
constexpr uint32_t kOwnInstrument = 53;
// Tables() gives this instrument exactly two variations, so 0 and 1 are its valid indices, and 2
// and -1 are the nearest values on either side that must give code 7.
constexpr uint32_t kVariedInstrument = 12;

// A preset every rule accepts.
PresetData ValidPreset()
{
    // MakePreset supplies what is not set below. The cases rely on two of its values: the type
    // Keys, quoted in the subtype messages, and the pack name Test Pack, which many runs allow.
    PresetData preset = MakePreset(kOwnInstrument);
    PresetDataId& id = preset.mId;
    id.mSubtype = "Plucked Keys";
    id.mSoundDesigner = "Velkaro Sound Team";
    // These 37 characters stay above the 20 the length rule asks for, and the capital and the full
    // stop satisfy the rules on how a comment starts and ends.
    id.mComment = "A warm and bright plucked keys sound.";
    id.mCharacteristics = {{"Characteristics", {"Warm"}}};
    return preset;
}

// Builds a new set for each caller. Cases edit the tables and CheckPresetFile adds the run's packs
// to them, so sharing one set would let an earlier case decide whether a later one passes.
FileCheckTables Tables()
{
    FileCheckTables tables = FileCheckTables::FromProcess(PresetNameLists::BuiltIn());
    tables.mVariations[kVariedInstrument] = InstrumentVariation{true, "Variation", {"First", "Second"}};
    return tables;
}

// The path is derived from mId, so ask for it only after a case has changed the preset. A path
// taken from the untouched preset might not match the one in the messages.
std::string PathOf(const PresetData& preset)
{
    return GetPresetDisplayPath(preset.mId);
}

// One row of the table: a change applied to a valid preset and everything the check must then
// report. Rows are aggregate initialised, so a row that sets a late field must also spell out the
// ones before it, as the pack rows do with {}, {}, false.
struct FileCase
{
    // Also becomes the last part of the test's name, so it must be unique in the table and made of
    // characters GoogleTest accepts there, without spaces.
    const char* mName;
    std::function<void(PresetData&, FileCheckTables&)> mChange;
    // Expected findings; "@" in a message stands for the display path.
    Findings mErrors = {};
    Findings mWarnings = {};
    // Expected state of the flag after the check. It does not follow every write to the preset:
    // CommentIsTrimmedFirst expects false although the trim changes the comment.
    bool mModified = false;
    // The pack the run accepts; the preset's own when not given.
    const char* mAllowed = nullptr;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FileCase. Without it, a failure would show the parameter as raw bytes.
void PrintTo(const FileCase& c, std::ostream* out)
{
    *out << c.mName;
}

// Takes the findings by value, so the constant case table keeps its placeholders while the copy is
// filled in.
Findings WithPath(Findings findings, const std::string& path)
{
    // The binding is a reference so that the edits reach the copy. Each search resumes behind the
    // inserted path: with path "a@b", the message "@" becomes "a@b" and the next search starts at
    // 3, finding nothing. Resuming at the same position would replace the path's own "@" for ever.
    for (auto& [code, message] : findings)
        for (std::size_t at = message.find('@'); at != std::string::npos;
             at = message.find('@', at + path.size()))
            message.replace(at, 1, path);
    return findings;
}

class SoundDesignFileChecks : public ::testing::TestWithParam<FileCase>
{
};

TEST_P(SoundDesignFileChecks, RecordTheBrokenFieldWithItsCodeAndText)
{
    const FileCase& c = GetParam();
    PresetData preset = ValidPreset();
    FileCheckTables tables = Tables();
    // Must run before the allowed pack and the path are worked out, since both are read from the
    // changed preset.
    c.mChange(preset, tables);
    // Falling back to the preset's own pack keeps code 18 out of the rows on pack spelling. "warm
    // pads" is thus an allowed pack and gives only code 11 for its missing capitals.
    const std::vector<std::string> allowed = {c.mAllowed != nullptr ? c.mAllowed : preset.mId.mPackName};
    // Taken before the check, because CheckPresetFile may write to the preset.
    const std::string path = PathOf(preset);
    PresetCheckResultContainer errors;
    PresetCheckResultContainer warnings;
    bool modified = false;
    CheckPresetFile(errors, warnings, preset, tables, allowed, 3, modified);
    // Both lists are compared whole, so a finding the row does not name fails the test just as a
    // missing one does.
    EXPECT_EQ(AllFindings(errors), WithPath(c.mErrors, path));
    EXPECT_EQ(AllFindings(warnings), WithPath(c.mWarnings, path));
    EXPECT_EQ(modified, c.mModified);
}

// Sets the text for the comment rows, whose findings are all warnings. "ab" breaks three rules at
// once: 0 for its start, 1 for its end and 12 for its length. Blank text or a single character
// gives 13 alone. The length limit is tested on both sides, with 19 characters giving 12 and 20
// giving nothing.
void Comment(PresetData& preset, const std::string& text)
{
    preset.mId.mComment = text;
}

// Rows without expected findings prove that a rule stays quiet. The name rows come in such pairs:
// "wLead" and "d'Amour" pass, while "wlead" lacks the capital and "dAmour" the apostrophe, so each
// gives 5. Code 5 comes once per name, even when two words break the rule as in "Warm pad  lead".
const FileCase kCases[] = {
    {"ValidPreset", [](PresetData&, FileCheckTables&) {}},
    {"NonFactoryFavourite",
     [](PresetData& p, FileCheckTables&)
     {
         p.mId.mIsFactory = false;
         // Code 9 belongs to this flag. The last test in the file clears only mIsFactory and looks
         // up 8.
         p.mId.mIsFavorite = true;
     },
     {{8, "@"}, {9, "@"}},
     {},
     true},
    {"PlayerInSingleMode",
     [](PresetData& p, FileCheckTables&)
     {
         p.mId.mInstrumentId = 60;
         // Mode 0 is what gives 24 here; the later rows for instrument 60 use mode 1 and do not
         // get it.
         p.mId.mMode = 0;
     },
     {{24, "@"}}},
    {"VariationPastTheList",
     [](PresetData& p, FileCheckTables&)
     {
         p.mId.mInstrumentId = kVariedInstrument;
         // The first index past a list of two.
         p.mId.mVariationIndex = 2;
     },
     {{7, "@"}}},
    {"NoVariationForAnInstrumentWithVariations",
     [](PresetData& p, FileCheckTables&)
     {
         p.mId.mInstrumentId = kVariedInstrument;
         p.mId.mVariationIndex = -1;
     },
     {{7, "@"}}},
    {"VariationInRange",
     [](PresetData& p, FileCheckTables&)
     {
         p.mId.mInstrumentId = kVariedInstrument;
         p.mId.mVariationIndex = 1;
     }},
    {"PartVariationPastTheList",
     [](PresetData& p, FileCheckTables&)
     {
         p.mId.mInstrumentId = 60;
         p.mId.mMode = 1;
         p.mId.mInstrumentPart1 = kVariedInstrument;
         p.mId.mInstrumentPart1VariationIdx = 0;
         p.mId.mInstrumentPart2 = kVariedInstrument;
         // Only this index is out of range. Both slots hold 0, so the row fails if the check reads
         // the slots and ignores the part fields of the id.
         p.mId.mInstrumentPart2VariationIdx = 5;
         p.mSlots.resize(2);
         p.mSlots[0].mVariationIndex = 0;
         p.mSlots[1].mVariationIndex = 0;
     },
     {{7, "@"}}},
    {"PartSlotVariationPastTheList",
     [](PresetData& p, FileCheckTables&)
     {
         p.mId.mInstrumentId = 60;
         p.mId.mMode = 1;
         p.mId.mInstrumentPart1 = kVariedInstrument;
         p.mId.mInstrumentPart1VariationIdx = 0;
         p.mId.mInstrumentPart2 = kVariedInstrument;
         p.mId.mInstrumentPart2VariationIdx = 1;
         p.mSlots.resize(2);
         p.mSlots[0].mVariationIndex = 0;
         // The reverse of the row above: the id's part indices 0 and 1 are valid, and the second
         // slot alone points past the list.
         p.mSlots[1].mVariationIndex = 2;
     },
     {{7, "@"}}},
    {"DualMultiWithoutPartSlots",
     [](PresetData& p, FileCheckTables&)
     {
         p.mId.mInstrumentId = 60;
         p.mId.mMode = 1;
         p.mId.mInstrumentPart1 = kVariedInstrument;
         p.mId.mInstrumentPart1VariationIdx = 0;
         p.mId.mInstrumentPart2 = kVariedInstrument;
         // Both part indices are valid, so the 7 comes from the slots, which this row does not
         // resize to two. A check that indexed them without looking at the count would read out of
         // bounds.
         p.mId.mInstrumentPart2VariationIdx = 1;
     },
     {{7, "@"}}},
    {"UnknownTypeHidesTheSubtype",
     [](PresetData& p, FileCheckTables&)
     {
         p.mId.mType = "Banana";
         // This subtype is wrong for Keys, as the next row shows, yet only 15 is expected:
         // subtypes are not judged under an unknown type.
         p.mId.mSubtype = "Sub Bass";
     },
     {{15, "Invalid Type Banana for file @"}}},
    {"SubtypeOfAnotherType",
     [](PresetData& p, FileCheckTables&) { p.mId.mSubtype = "Sub Bass"; },
     {{16, "Invalid SubType Sub Bass [Type:Keys] for file @"}}},
    {"EmptySubtypeOnlyForTemplates",
     [](PresetData& p, FileCheckTables&) { p.mId.mSubtype = ""; },
     {{16, "Invalid SubType  [Type:Keys] for file @"}}},
    {"EmptySubtypeOfATemplate",
     [](PresetData& p, FileCheckTables&)
     {
         p.mId.mType = "Template";
         p.mId.mSubtype = "";
     }},
    {"SamplerSinglePresetsHaveFreeSubtypes",
     [](PresetData& p, FileCheckTables&)
     {
         p.mId.mInstrumentId = 26;
         p.mId.mSubtype = "Anything";
     }},
    {"SamplerMultiPresetsHaveTheirTypesSubtypes",
     [](PresetData& p, FileCheckTables&)
     {
         p.mId.mInstrumentId = 26;
         // Mode 1 is the only difference from the row above, and it takes away instrument 26's
         // freedom to use any subtype.
         p.mId.mMode = 1;
         p.mId.mSubtype = "Anything";
     },
     {{16, "Invalid SubType Anything [Type:Keys] for file @"}}},
    {"NoTypeTableNoTypeRule",
     [](PresetData& p, FileCheckTables& t)
     {
         // An empty type table switches the rule off instead of rejecting every type.
         t.mTypes.clear();
         p.mId.mType = "Banana";
     }},
    {"UnknownSoundDesigner",
     [](PresetData& p, FileCheckTables&) { p.mId.mSoundDesigner = "Nobody"; },
     {{17, "Invalid Sound Designer Nobody for file @"}}},
    {"DefaultTemplate",
     [](PresetData& p, FileCheckTables&)
     {
         p.mId.mName = "Default";
         p.mId.mType = "Template";
         p.mId.mSubtype = "";
         // A category without values counts as empty, so its presence alone breaks no rule.
         p.mId.mCharacteristics = {{"Styles", {}}};
     }},
    {"DefaultOfAnotherType",
     [](PresetData& p, FileCheckTables&)
     {
         p.mId.mName = "Default";
         // Each category that holds values gives its own finding. The texts are identical, so the
         // same entry is expected twice.
         p.mId.mCharacteristics = {{"Characteristics", {"Warm"}}, {"Genres", {"House"}}};
     },
     {{15, "Expected Type:Template for file @"},
      {16, "Expected empty Subtype for file @"},
      {19, "Expected empty characs for file @"},
      {19, "Expected empty characs for file @"}}},
    {"DefaultOfAnEffectProduct",
     [](PresetData& p, FileCheckTables& t)
     {
         p.mId.mName = "Default";
         p.mId.mSubtype = "";
         p.mId.mCharacteristics = {};
         // With this product kind a preset named Default falls under the ordinary rules: the
         // subtype message is the usual one, and the type Keys is not reported.
         t.mProductKind = 5;
     },
     {{16, "Invalid SubType  [Type:Keys] for file @"}}},
    {"VersionPackOfInstrument22",
     [](PresetData& p, FileCheckTables&)
     {
         p.mId.mInstrumentId = 22;
         // Accepted although the run allows only Test Pack, because it is in the version list that
         // instrument 22 may also draw on.
         p.mId.mPackName = "Vessaro 2.0";
     },
     {},
     {},
     false,
     "Test Pack"},
    {"OtherPackOfInstrument22",
     [](PresetData& p, FileCheckTables&)
     {
         p.mId.mInstrumentId = 22;
         // Refused with 18, but modified stays false, unlike the same finding for instruments 53
         // and 12.
         p.mId.mPackName = "Vessaro 4.0";
     },
     {{18, "Vessaro 4.0 for file @"}},
     {},
     false,
     "Test Pack"},
    {"SamplerMultiPresetsTakeTheRunsPacksOnly",
     [](PresetData& p, FileCheckTables&)
     {
         p.mId.mInstrumentId = 26;
         p.mId.mMode = 1;
         // The library list accepts this very pack in the next row. In mode 1 instrument 26 does
         // not get that list, so the pack is refused and the preset marked modified.
         p.mId.mPackName = "LIBPACK07";
     },
     {{18, "LIBPACK07 for file @"}},
     {},
     true,
     "Test Pack"},
    {"LibraryPackOfTheSampler",
     [](PresetData& p, FileCheckTables&)
     {
         p.mId.mInstrumentId = 26;
         p.mId.mPackName = "LIBPACK07";
     },
     {},
     {},
     false,
     "Test Pack"},
    {"UnknownCharacteristics",
     [](PresetData& p, FileCheckTables&) {
         // Findings are made per value, as category|value. Warm is known and passes, Happy is
         // reported with its unknown category, and Genres has no value to report.
         p.mId.mCharacteristics = {
             {"Characteristics", {"Warm", "Shiny"}}, {"Moods", {"Happy"}}, {"Genres", {}}};
     },
     {{19, "Characteristics|Shiny for file @"}, {19, "Moods|Happy for file @"}}},
    {"NoComment", [](PresetData& p, FileCheckTables&) { Comment(p, " \t\n"); }, {}, {{13, "@"}}},
    {"OneCharacterComment", [](PresetData& p, FileCheckTables&) { Comment(p, "a"); }, {}, {{13, "@"}}},
    {"ShortLowerCaseComment",
     [](PresetData& p, FileCheckTables&) { Comment(p, "ab"); },
     {},
     {{0, "@"}, {1, "@"}, {12, "@"}}},
    {"NineteenCharacterComment",
     [](PresetData& p, FileCheckTables&) { Comment(p, "A short comment ..."); },
     {},
     {{12, "@"}}},
    {"TwentyCharacterComment", [](PresetData& p, FileCheckTables&) { Comment(p, "A short comment ...."); }},
    {"CommentStartingWithADigit",
     [](PresetData& p, FileCheckTables&) { Comment(p, "8 voices of warm strings!"); }},
    {"CommentEndingWithAQuestion",
     [](PresetData& p, FileCheckTables&) { Comment(p, "\"Is this the warmest pad?"); }},
    {"CommentEndingWithAComma",
     [](PresetData& p, FileCheckTables&) { Comment(p, "A warm and bright plucked keys sound,"); },
     {},
     {{1, "@"}}},
    {"CommentIsTrimmedFirst",
     [](PresetData& p, FileCheckTables&) { Comment(p, "  A warm and bright plucked keys sound.\n"); }},
    {"SamplerNoteComment",
     [](PresetData& p, FileCheckTables&)
     {
         p.mId.mInstrumentId = 26;
         Comment(p, ".IN the library of strings.");
     }},
    {"PackWithSmallWords",
     [](PresetData& p, FileCheckTables&) { p.mId.mPackName = "Keys and Pads of 1984"; }},
    {"PackWordWithoutCapital",
     [](PresetData& p, FileCheckTables&) { p.mId.mPackName = "warm pads"; },
     {{11, "Pack warm pads for file @"}}},
    {"PackWithUnderscore",
     [](PresetData& p, FileCheckTables&) { p.mId.mPackName = "Warm_Pads"; },
     {{6, "Warm_Pads"}}},
    {"PackOf21Characters",
     [](PresetData& p, FileCheckTables&) { p.mId.mPackName = "Abcdefghij Klmnopqrst"; }},
    {"PackOf22Characters",
     [](PresetData& p, FileCheckTables&) { p.mId.mPackName = "Abcdefghij Klmnopqrstu"; },
     {{14, "22characters max"}}},
    {"NameParentheses",
     [](PresetData& p, FileCheckTables&) { p.mId.mName = "Pad ( One )"; },
     {{2, "@"}, {3, "@"}}},
    {"NameUnderscore", [](PresetData& p, FileCheckTables&) { p.mId.mName = "Pad_One"; }, {{4, "@"}}},
    {"NameWordWithoutCapital",
     [](PresetData& p, FileCheckTables&) { p.mId.mName = "Warm pad  lead"; },
     {{5, "@"}}},
    {"NameWordLikeAWithForm", [](PresetData& p, FileCheckTables&) { p.mId.mName = "Pad wlead"; }, {{5, "@"}}},
    {"NameWordLikeAnElision",
     [](PresetData& p, FileCheckTables&) { p.mId.mName = "Pad dAmour"; },
     {{5, "@"}}},
    {"NameAcceptedForms",
     [](PresetData& p, FileCheckTables&) { p.mId.mName = "(Live) d'Amour wLead '80s (1984) of the Keys"; }},
};

INSTANTIATE_TEST_SUITE_P(Cases, SoundDesignFileChecks, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FileCase>& info) { return info.param.mName; });

TEST(SoundDesignFileCheckRuns, ExemptInstrumentsAreNotChecked)
{
    // Each of these instruments gets a preset that breaks factory, pack and comment rules
    // together, so silence shows that the whole check is skipped and not just one rule.
    for (const uint32_t instrument : {7u, 16u, 17u, 18u, 1u})
    {
        PresetData preset = ValidPreset();
        preset.mId.mInstrumentId = instrument;
        preset.mId.mIsFactory = false;
        preset.mId.mPackName = "bad_pack";
        preset.mId.mComment = "";
        PresetCheckResultContainer errors;
        PresetCheckResultContainer warnings;
        bool modified = false;
        FileCheckTables tables = Tables();
        CheckPresetFile(errors, warnings, preset, tables, {"Test Pack"}, 0, modified);
        EXPECT_TRUE(errors.Empty() && warnings.Empty() && !modified) << instrument;
    }
}

TEST(SoundDesignFileCheckRuns, PackNotAllowedIsRepairedByAFix)
{
    PresetData preset = ValidPreset();
    PresetCheckResultContainer errors;
    PresetCheckResultContainer warnings;
    bool modified = false;
    FileCheckTables tables = Tables();
    CheckPresetFile(errors, warnings, preset, tables, {"Another Pack"}, 0, modified);
    // The message names the pack the preset came with, not the allowed one. The extra parentheses
    // keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(AllFindings(errors), (Findings{{18, "Test Pack for file " + PathOf(preset)}}));
    EXPECT_TRUE(modified);
}

TEST(SoundDesignFileCheckRuns, AnEarlierRunsPackIsAcceptedInALaterRunForInstruments22And26)
{
    // The version and library pack lists take in each run's pack and keep
    // it: the second run, of another pack, still accepts the first run's.
    // Any other instrument accepts only the run's own pack.
    struct Case
    {
        uint32_t mInstrument;
        std::size_t mSecondRunFindings;
    };
    for (const Case c : {Case{22, 0}, Case{26, 0}, Case{12, 1}})
    {
        // Created once per instrument, outside the loop over the runs, because the tables are what
        // carries the first run's pack into the second. Moving this inside would make the second
        // run refuse First Pack for 22 and 26 too.
        FileCheckTables tables = Tables();
        for (const auto& [allowed, expected] : std::vector<std::pair<std::string, std::size_t>>{
                 {"First Pack", 0}, {"Second Pack", c.mSecondRunFindings}})
        {
            // A new preset for each run leaves the tables as the only link between the two.
            PresetData preset = ValidPreset();
            preset.mId.mInstrumentId = c.mInstrument;
            preset.mId.mPackName = "First Pack";
            PresetCheckResultContainer errors;
            PresetCheckResultContainer warnings;
            bool modified = false;
            CheckPresetFile(errors, warnings, preset, tables, {allowed}, 0, modified);
            // Results are keyed by code, so this count is 0 or 1 and tells whether 18 occurred.
            // Findings of other rules do not affect it.
            EXPECT_EQ(errors.results.count(18), expected) << c.mInstrument << " " << allowed;
            EXPECT_EQ(modified, expected != 0) << c.mInstrument << " " << allowed;
        }
    }
    FileCheckTables tables = Tables();
    PresetData preset = ValidPreset();
    preset.mId.mInstrumentId = 22;
    PresetCheckResultContainer errors;
    PresetCheckResultContainer warnings;
    bool modified = false;
    CheckPresetFile(errors, warnings, preset, tables, {"Third Pack"}, 0, modified);
    // The run's pack joined the two the list starts with. The preset's own Test Pack is absent, so
    // only allowed packs are taken in, and First Pack is absent because each Tables() call has its
    // own lists.
    EXPECT_EQ(tables.mNames.VersionPackNames,
              (std::set<std::string>{"Third Pack", "Vessaro 2.0", "Vessaro 3.0"}));
}

TEST(SoundDesignFileCheckRuns, ThisProductsPresetsMayCarryAFactoryBank)
{
    struct Case
    {
        uint32_t mInstrument;
        const char* mPack;
        bool mAccepted;
    };
    // Bank names must match exactly, so "Bass" fails where "BASS" passes, and the last row shows
    // that a bank is no help to another instrument.
    const Case cases[] = {
        {kOwnInstrument, "BASS", true},     {kOwnInstrument, "PIANO", true},
        {kOwnInstrument, "Bass", false},    {kOwnInstrument, "Other Pack", false},
        {kVariedInstrument, "BASS", false},
    };
    for (const Case& c : cases)
    {
        FileCheckTables tables = Tables();
        tables.mNames.mFactoryBankNames = {"BASS", "PIANO"};
        PresetData preset = ValidPreset();
        preset.mId.mInstrumentId = c.mInstrument;
        preset.mId.mPackName = c.mPack;
        PresetCheckResultContainer errors;
        PresetCheckResultContainer warnings;
        bool modified = false;
        CheckPresetFile(errors, warnings, preset, tables, {"Test Pack"}, 0, modified);
        EXPECT_EQ(errors.results.count(18), c.mAccepted ? 0u : 1u) << c.mInstrument << " " << c.mPack;
    }
}

TEST(SoundDesignFileCheckRuns, FindingsBeforeTheTrimKeepTheUntrimmedComment)
{
    PresetData preset = ValidPreset();
    preset.mId.mIsFactory = false;
    // Two characters inside blanks give a comment whose trimmed and untrimmed forms differ and
    // which is still short enough for warning 12.
    preset.mId.mComment = " ab ";
    PresetCheckResultContainer errors;
    PresetCheckResultContainer warnings;
    bool modified = false;
    FileCheckTables tables = Tables();
    CheckPresetFile(errors, warnings, preset, tables, {"Test Pack"}, 0, modified);
    // Each finding holds the preset as it was when recorded. The factory rule runs before the trim
    // and the length rule after it, so the two copies differ. Moving the trim to the front would
    // break this line.
    EXPECT_EQ(errors.results.at(8).front().preset.mId.mComment, " ab ");
    EXPECT_EQ(warnings.results.at(12).front().preset.mId.mComment, "ab");
    // The trim is written back to the caller's preset.
    EXPECT_EQ(preset.mId.mComment, "ab");
}

} // namespace FileChecksTest
