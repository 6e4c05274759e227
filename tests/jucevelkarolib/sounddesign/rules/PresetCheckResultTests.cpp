// The findings container and the table of codes: where findings are
// filed, and what a repair does to the other findings of its preset.

#include <gtest/gtest.h>

#include "RuleTestSupport.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetCheckMessages.h"

namespace PresetCheckResultTest
{

using namespace Velkaro::JuceVelkaroLib::SoundDesign;
using namespace SoundDesignRulesTest;

// Pins the texts that belong to finding codes, the parsing and defaults of the name lists, and the
// bookkeeping of PresetCheckResultContainer. The container files findings under their code in
// results, and each finding carries a copy of its preset, its paths and the index of the preset in
// the run. The ResolveResult tests start from one prepared container, pass in a repaired copy of a
// finding and check which findings vanish, which follow the repaired preset and which stay as they
// were.
TEST(SoundDesignCheckMessages, EveryCodeButThirtyHasItsText)
{
    const auto& messages = PresetCheckMessages();
    // Codes 0 to 35 without 30 make 35 entries. Together with the loop, the size also rules out a
    // code outside that range.
    EXPECT_EQ(messages.size(), 35u);
    for (int32_t code = 0; code <= 35; ++code)
        EXPECT_EQ(messages.count(code), code == 30 ? 0u : 1u) << code;
    EXPECT_EQ(GetPresetCheckMessage(0), "Comment shoud start with a capital letter ");
    // Codes 25 and 26 differ by one blank, "PresetData Version" against "PresetDataVersion", so
    // swapping or merging them would be easy to overlook.
    EXPECT_EQ(GetPresetCheckMessage(25), "Invalid PresetData Version for file");
    EXPECT_EQ(GetPresetCheckMessage(26), "Invalid PresetDataVersion for file");
    EXPECT_EQ(GetPresetCheckMessage(16), "Invalid Subtype");
    // A code without an entry gives an empty text instead of an exception.
    EXPECT_EQ(GetPresetCheckMessage(30), "");
}

// The groups of the validation tab and its exports are titled with these
// texts, word for word.
TEST(SoundDesignCheckMessages, EachCodeTitlesItsGroupWordForWord)
{
    // Holds the codes that the test above does not compare by text; 0, 16, 25 and 26 are pinned
    // there, so between them the two tests cover the whole table.
    const struct
    {
        int32_t code;
        const char* text;
    } cases[] = {
        {1, "Comment shoud finish with '.'"},
        {2, "[Preset] invalid [( ] instead of [(]"},
        {3, "[Preset] invalid [ )] instead of [)]"},
        {4, "[Preset] name should not contain _"},
        {5, "[Preset] All word should start with a capital letter"},
        {6, "Pack name should not contain _"},
        {7, "Invalid Instrument Variation"},
        {8, "Invalid Factory for file"},
        {9, "Invalid Favorite for file"},
        {10, "Guideline"},
        {11, "All pack word should start with a capital letter"},
        {12, "Comment must have at least 20 characters"},
        {13, "No comments"},
        {14, "Pack name length should be"},
        {15, "Invalid Type"},
        {17, "Invalid Sound Designer"},
        {18, "Invalid Pack"},
        {19, "Invalid Styles"},
        {20, "Invalid PackName for file"},
        {21, "Invalid PresetName for file (does not match the filesystem)"},
        {22, "The sample used by the preset cannot be found on the filesystem"},
        {23, "Invalid file"},
        {24, "Invalid Mode for Brimsel preset file"},
        {27, "Invalid Header Boost for file"},
        {28, "Invalid Metadata PlaylistPreset for file"},
        {29, "Invalid Instrument ID"},
        {31, "Error in algorithm"},
        {32, "Invalid Preset Data for file"},
        {33, "Preset's comment may contain spell errors"},
        {34, "Preset's name may contain spell errors"},
        {35, "Missing or Invalid instrument version"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetPresetCheckMessage(c.code), c.text) << c.code;
}

TEST(SoundDesignCheckMessages, NameListsReadOneNameALine)
{
    // One input covers the line rules: the line starting with # and the empty line are skipped,
    // the carriage return is removed, the blank after "Studio Nine" is kept, and "Last" counts
    // although no newline follows it.
    EXPECT_EQ(ParseNameList("# designers\nAnna Lind\r\n\nStudio Nine \nLast"),
              (std::set<std::string>{"Anna Lind", "Studio Nine ", "Last"}));
    // A folder that does not exist still gives usable lists, so the values below are the defaults.
    const PresetNameLists lists = PresetNameLists::FromFolder("/nonexistent-folder");
    EXPECT_EQ(lists.LibraryPackNames.size(), 32u);
    // The numbers are padded to two digits, so text order equals number order and the first and
    // last names mark the ends of the range.
    EXPECT_EQ(*lists.LibraryPackNames.begin(), "LIBPACK01");
    EXPECT_EQ(*lists.LibraryPackNames.rbegin(), "LIBPACK32");
    EXPECT_TRUE(lists.mFactoryBankNames.empty()) << "the product gives its factory banks";
    EXPECT_EQ(lists.VersionPackNames, (std::set<std::string>{"Vessaro 2.0", "Vessaro 3.0"}));
}

TEST(SoundDesignCheckResults, PathsComeFromThePresetUnderTheInstrumentFolder)
{
    // The constructor argument is the root that finding paths start with; instrument folder, bank,
    // pack and preset name follow from the preset itself.
    PresetCheckResultContainer container("/presets");
    PresetData preset = MakePreset(53);
    container.AddResult(8, "message", preset, 5);
    container.AddFileResult(23, "/somewhere/file", 6);
    const PresetCheckResult& read = container.results.at(8).front();
    EXPECT_EQ(read.filePath, "/presets/Tavorin/Factory/Test Pack/Bright Keys");
    EXPECT_EQ(read.originalFilePath, read.filePath);
    EXPECT_EQ(read.presetIndex, 5);
    const PresetCheckResult& file = container.results.at(23).front();
    // A file finding has no preset to build a path from, so both paths and the preset's name stay
    // empty.
    EXPECT_TRUE(file.filePath.empty() && file.originalFilePath.empty());
    EXPECT_EQ(file.preset.mId.mName, "");
    EXPECT_EQ(container.Count(), 2u);
}

// Starts each test with five findings under four codes: two of code 10 and one each of 5, 8 and 4.
// All but the code 8 finding belong to preset index 1.
class SoundDesignResolveResult : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPreset = MakePreset(53);
        mContainer.AddResult(10, "[Tavorin] Bright Keys - first.", mPreset, 1);
        mContainer.AddResult(10, "[Tavorin] Bright Keys - second.", mPreset, 1);
        mContainer.AddResult(5, "Tavorin/Factory/Test Pack/Bright Keys", mPreset, 1);
        // Uses the same preset data as the others, so only the index tells it apart. A repair that
        // matched by name or path would wrongly change it.
        mContainer.AddResult(8, "other preset", mPreset, 2);
        mContainer.AddResult(4, "only finding of its code", mPreset, 1);
    }

    // Copies the first finding of a code and alters it as a repair that renames the preset would.
    // It is a copy, so the container changes only through ResolveResult. The code must have a
    // group, because at() throws otherwise. originalFilePath keeps the old path.
    PresetCheckResult Fixed(int32_t code)
    {
        PresetCheckResult fixed = mContainer.results.at(code).front();
        fixed.filePath = "/presets/Tavorin/Factory/Test Pack/Bright Keys 2";
        // A text found nowhere else, so a test notices if the repaired finding's message is copied
        // onto others.
        fixed.message = "the repaired finding's text";
        fixed.preset.mId.mName = "Bright Keys 2";
        return fixed;
    }

    PresetData mPreset;
    PresetCheckResultContainer mContainer{"/presets"};
};

// Both code 10 findings share code and index, and Fixed has replaced the message, so nothing in
// the argument singles out the second one; the first in the list has to go.
TEST_F(SoundDesignResolveResult, RemovesOnlyTheFirstFindingOfThatPresetAndCode)
{
    mContainer.ResolveResult(Fixed(10));
    ASSERT_EQ(mContainer.results.at(10).size(), 1u);
    EXPECT_EQ(mContainer.results.at(10).front().message, "[Tavorin] Bright Keys - second.");
}

// Code 4 has a single finding, so resolving it must remove the key as well and not leave an empty
// list under it.
TEST_F(SoundDesignResolveResult, AnEmptiedGroupIsGone)
{
    mContainer.ResolveResult(Fixed(4));
    EXPECT_EQ(mContainer.results.count(4), 0u);
}

TEST_F(SoundDesignResolveResult, OtherFindingsFollowTheRepairedFileAndKeepTheirTexts)
{
    mContainer.ResolveResult(Fixed(4));
    // Codes 5 and 10 hold the remaining findings of preset index 1, three in all.
    for (const int32_t code : {5, 10})
        for (const PresetCheckResult& other : mContainer.results.at(code))
        {
            // Only the path and the preset are taken over; the argument's code 4 must not spread
            // to these findings.
            EXPECT_EQ(other.code, code);
            EXPECT_EQ(other.filePath, "/presets/Tavorin/Factory/Test Pack/Bright Keys 2");
            // The argument still holds the old originalFilePath, so this passes only if both paths
            // are set from its new filePath.
            EXPECT_EQ(other.originalFilePath, other.filePath);
            EXPECT_EQ(other.preset.mId.mName, "Bright Keys 2");
            EXPECT_NE(other.message, "the repaired finding's text");
        }
    EXPECT_EQ(mContainer.results.at(5).front().message, "Tavorin/Factory/Test Pack/Bright Keys");
    const PresetCheckResult& untouched = mContainer.results.at(8).front();
    EXPECT_EQ(untouched.message, "other preset");
    EXPECT_EQ(untouched.filePath, "/presets/Tavorin/Factory/Test Pack/Bright Keys");
}

TEST_F(SoundDesignResolveResult, AFindingOfTheOtherContainerStillUpdatesThisOne)
{
    // Has to be built from code 4, which exists here; Fixed(13) would throw. The code is changed
    // afterwards.
    PresetCheckResult fixed = Fixed(4);
    fixed.code = 13; // a warning: this container has no group of it
    mContainer.ResolveResult(fixed);
    // Nothing is removed: all five findings remain, and even the code 4 finding it was copied from
    // only gets the new path.
    EXPECT_EQ(mContainer.Count(), 5u);
    EXPECT_EQ(mContainer.results.at(4).front().filePath, fixed.filePath);
}

} // namespace PresetCheckResultTest
