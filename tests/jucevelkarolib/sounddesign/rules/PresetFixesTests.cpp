/*
 * Feeds FixPresetCheckResult a preset with one finding code and compares the returned verdict, the
 * repaired texts and the rebuilt path with the expected ones. The table covers the codes that
 * change names, packs, comments or the factory flag, with rows where the repair cannot succeed.
 * Flags and variation indexes need state that the table does not carry, so they have tests of
 * their own. The last test calls the text helpers directly, on inputs that explain several of the
 * table's results.
 */
#include <string>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/sounddesign/rules/PresetCheckMessages.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetFixes.h"

namespace
{

using Velkaro::JuceVelkaroLib::InstrumentVariation;
using Velkaro::JuceVelkaroLib::InstrumentVariationMap;
using Velkaro::JuceVelkaroLib::SoundDesign::FixPresetCheckResult;
using Velkaro::JuceVelkaroLib::SoundDesign::PresetCheckResult;
namespace FixText = Velkaro::JuceVelkaroLib::SoundDesign::FixText;

// Rows are positional aggregates and later tests build a FixCase in the same order with blank
// expectations. A field added in the middle shifts them all, and swapped strings would still
// compile.
struct FixCase
{
    // Becomes the suffix of the generated test name, so it must be unique in the table and hold
    // just letters and digits.
    const char* label;
    int32_t code;
    std::string name;
    std::string pack;
    std::string comment;
    uint32_t instrument;
    bool factory;
    // Expected afterwards.
    bool passes;
    std::string newName;
    std::string newPack;
    std::string newComment;
    std::string newPath; // relative to "/root/Inst/"
};

// Reads just the input half of the case. Path and preset fields are built from the same values, so
// the repair starts from a consistent pair.
PresetCheckResult MakeResult(const FixCase& c)
{
    PresetCheckResult result;
    result.code = c.code;
    result.preset.mId.mName = c.name;
    result.preset.mId.mPackName = c.pack;
    result.preset.mId.mComment = c.comment;
    result.preset.mId.mInstrumentId = c.instrument;
    result.preset.mId.mIsFactory = c.factory;
    // Set here so that the clearing done for code 9 can be seen.
    result.preset.mId.mIsFavorite = true;
    // The std::string around the conditional is needed, because two character pointers cannot be
    // added. An empty pack leaves a double slash, which the noPack row expects as "User//pad".
    result.filePath = "/root/Inst/" + std::string(c.factory ? "Factory/" : "User/") + c.pack + "/" + c.name;
    result.originalFilePath = result.filePath;
    return result;
}

class FixPresetCheckResultTable : public ::testing::TestWithParam<FixCase>
{
};

TEST_P(FixPresetCheckResultTable, RepairsTheCopyAndItsPath)
{
    const FixCase& c = GetParam();
    PresetCheckResult result = MakeResult(c);
    // Copied before the call, since the repair works in place: filePath may move, but
    // originalFilePath must still name the file that was checked.
    const std::string validated = result.originalFilePath;
    // The empty map suffices because no row uses code 7, the one that needs variations.
    EXPECT_EQ(FixPresetCheckResult(result, {}), c.passes);
    EXPECT_EQ(result.preset.mId.mName, c.newName);
    EXPECT_EQ(result.preset.mId.mPackName, c.newPack);
    EXPECT_EQ(result.preset.mId.mComment, c.newComment);
    EXPECT_EQ(result.filePath, "/root/Inst/" + c.newPath);
    EXPECT_EQ(result.originalFilePath, validated);
}

// The verdict concerns the row's own code: "open" passes although " )" is still there. One pass is
// made, so "(  " keeps a blank and openTwice fails. A failed row may still change the text, as
// bracketWord does: the words are capitalised, yet "(Dark)" does not pass the capital check.
INSTANTIATE_TEST_SUITE_P(
    Codes, FixPresetCheckResultTable,
    ::testing::Values(
        FixCase{"capital", 0, "Pad", "P", "warm pad", 53, false, true, "Pad", "P", "Warm pad", "User/P/Pad"},
        FixCase{"digit", 0, "Pad", "P", "80s lead", 53, false, true, "Pad", "P", "80s lead", "User/P/Pad"},
        FixCase{"in26", 0, "Pad", "P", ".IN tune", 26, false, true, "Pad", "P", ".IN tune", "User/P/Pad"},
        FixCase{"inOther", 0, "Pad", "P", ".IN tune", 53, false, false, "Pad", "P", ".IN tune", "User/P/Pad"},
        FixCase{"emptyComment", 0, "Pad", "P", "", 53, false, false, "Pad", "P", "", "User/P/Pad"},
        FixCase{"point", 1, "Pad", "P", "pad  ", 53, false, true, "Pad", "P", "pad.", "User/P/Pad"},
        FixCase{"pointTwice", 1, "Pad", "P", "pad. ", 53, false, true, "Pad", "P", "pad..", "User/P/Pad"},
        FixCase{"open", 2, "Lead ( Soft )", "P", "", 53, false, true, "Lead (Soft )", "P", "",
                "User/P/Lead (Soft )"},
        FixCase{"openTwice", 2, "Lead (  Soft", "P", "", 53, false, false, "Lead ( Soft", "P", "",
                "User/P/Lead ( Soft"},
        FixCase{"close", 3, "Lead (Soft )", "P", "", 53, false, true, "Lead (Soft)", "P", "",
                "User/P/Lead (Soft)"},
        // The trailing blank goes: "Big Bass " would fail the name rules.
        FixCase{"underscore", 4, "Big_Bass_", "P", "", 53, false, true, "Big Bass", "P", "",
                "User/P/Big Bass"},
        FixCase{"onlyUnderscores", 4, "__", "P", "", 53, false, false, "__", "P", "", "User/P/__"},
        FixCase{"capitals", 5, "deep bass in the night", "P", "", 53, false, true, "Deep Bass in the Night",
                "P", "", "User/P/Deep Bass in the Night"},
        FixCase{"bracketWord", 5, "warm pad (dark)", "P", "", 53, false, false, "Warm Pad (Dark)", "P", "",
                "User/P/Warm Pad (Dark)"},
        FixCase{"packUnderscore", 6, "Pad", "My_Pack_", "", 53, false, true, "Pad", "My Pack", "",
                "User/My Pack/Pad"},
        FixCase{"factory", 8, "N", "P", "", 53, false, true, "N", "P", "", "Factory/P/N"},
        FixCase{"alreadyFactory", 8, "N", "P", "", 53, true, true, "N", "P", "", "Factory/P/N"},
        FixCase{"packCapitals", 11, "Pad", "my  pack", "", 53, false, true, "Pad", "My Pack", "",
                "User/My Pack/Pad"},
        FixCase{"noRepair", 12, "pad_x", "P", "", 53, false, true, "pad_x", "P", "", "User/P/pad_x"},
        FixCase{"noName", 4, "", "P", "", 53, false, false, "", "P", "", "User/P/"},
        FixCase{"noPack", 5, "pad", "", "", 53, false, false, "pad", "", "", "User//pad"}),
    [](const ::testing::TestParamInfo<FixCase>& info) { return std::string(info.param.label); });

TEST(FixPresetCheckResultFlags, FactoryIsSetAndFavouriteCleared)
{
    PresetCheckResult result = MakeResult({"", 8, "N", "P", "", 53, false, true, "", "", "", ""});
    FixPresetCheckResult(result, {});
    EXPECT_TRUE(result.preset.mId.mIsFactory);
    // The same result goes through a second code, so the favourite flag set by MakeResult is still
    // there to be cleared.
    result.code = 9;
    EXPECT_TRUE(FixPresetCheckResult(result, {}));
    EXPECT_FALSE(result.preset.mId.mIsFavorite);
}

TEST(FixPresetCheckResultVariations, InvalidIndexTakenFromTheParameter)
{
    InstrumentVariationMap variations;
    // Four names make 0 to 3 the valid indexes, so -1 and 4 below lie just outside. "Variation" is
    // the parameter from which a replacement is read.
    variations[53] = InstrumentVariation{true, "Variation", {"A", "B", "C", "D"}};
    variations[54] = InstrumentVariation{true, "Variation", {"A", "B"}};
    struct Case
    {
        int32_t index;
        float value;
        int32_t expected;
    };
    // Of four names, 0.6 selects index 2 and 1.0 the last one, 3. Index 1 is already valid, so it
    // stays and 0.9 is ignored.
    for (const Case& c : {Case{-1, 0.6f, 2}, Case{4, 1.0f, 3}, Case{1, 0.9f, 1}})
    {
        PresetCheckResult result = MakeResult({"", 7, "N", "P", "", 53, false, true, "", "", "", ""});
        result.preset.mId.mVariationIndex = c.index;
        result.preset.mParameterValues["Variation"] = c.value;
        EXPECT_TRUE(FixPresetCheckResult(result, variations));
        EXPECT_EQ(result.preset.mId.mVariationIndex, c.expected) << c.index;
    }
    // The part slots of a two-part multi of the preset player.
    PresetCheckResult multi = MakeResult({"", 7, "N", "P", "", 60, false, true, "", "", "", ""});
    // Instrument 60 has no entry in the map; the names come from the instruments of the two parts.
    multi.preset.mId.mMode = 1;
    multi.preset.mId.mInstrumentPart1 = 53;
    multi.preset.mId.mInstrumentPart2 = 54;
    multi.preset.mId.mInstrumentPart1VariationIdx = 1;
    multi.preset.mId.mInstrumentPart2VariationIdx = 0;
    multi.preset.mSlots.resize(2);
    multi.preset.mSlots[0].mVariationIndex = 1;
    // Instrument 54 has two names, so 7 is out of range, while slot 0 holds a valid index for 53.
    multi.preset.mSlots[1].mVariationIndex = 7;
    // The parameter name counts slots from one: "_Slot2_" belongs to mSlots[1].
    multi.preset.mParameterValues["_Slot2_Variation"] = 0.75f;
    EXPECT_TRUE(FixPresetCheckResult(multi, variations));
    EXPECT_EQ(multi.preset.mSlots[1].mVariationIndex, 1);
    // The part index was 0, valid in itself, but must follow the repaired slot.
    EXPECT_EQ(multi.preset.mId.mInstrumentPart2VariationIdx, 1);
}

TEST(FixText, ReplaceAllDoesNotRescanWhatItInserted)
{
    // The match takes the parenthesis and one blank; the second blank stays. Scanning the result
    // again would give "a(b".
    EXPECT_EQ(FixText::ReplaceAll("a(  b", "( ", "("), "a( b");
    EXPECT_EQ(FixText::ReplaceAll("__", "_", " "), "  ");
    // A marker that does not occur leaves the whole text.
    EXPECT_EQ(FixText::PrefixBefore("/a/P/N", "Q"), "/a/P/N");
    EXPECT_EQ(FixText::CapitaliseWords("  the and  "), "  the and  "); // nothing treated: unchanged
    EXPECT_EQ(FixText::CapitaliseWords("( 9x"), "( 9x");
    EXPECT_EQ(FixText::CapitaliseWords("(x pad"), "(X Pad"); // the letter after a lone parenthesis
    // This is why the bracketWord row fails even after its words were capitalised.
    EXPECT_FALSE(FixText::PassesCapitalCheck("(Dark)"));
    EXPECT_TRUE(FixText::PassesCapitalCheck("Pad of 9s"));
}

} // namespace
