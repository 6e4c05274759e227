// A validation run over preset files our writer made in a scratch folder:
// which findings each kind of file gives, the verdict, cancelling, and
// that each preset is judged on its own.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "RuleTestSupport.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/sounddesign/rules/CommentSpelling.h"
#include "jucevelkarolib/src/sounddesign/rules/PackValidation.h"

namespace PackValidationTest
{

using namespace Velkaro::JuceVelkaroLib::SoundDesign;
using namespace SoundDesignRulesTest;
using Velkaro::JuceVelkaroLib::IPresetManager;
namespace fs = std::filesystem;
using Values = std::map<std::string, float>;

// Writes small preset files to disk, runs ValidatePresets over them and compares the findings,
// status texts and progress it leaves behind. A test builds a preset with ValidPreset, spoils one
// property, saves it with Add and hands the returned entries to Run. Run fills the fixture's
// mErrors and mWarnings, while the hooks set in SetUp collect progress and statuses in the same
// fixture. Hooks a test wants to change must therefore be set before Run. The last part drives
// CheckCommentSpelling directly with a table of comments and needs no files.
PresetData ValidPreset(const std::string& name, uint32_t instrument = 53, Values values = {})
{
    PresetData preset = MakePreset(instrument, values);
    preset.mId.mName = name;
    preset.mId.mSubtype = "Plucked Keys";
    preset.mId.mSoundDesigner = "Velkaro Sound Team";
    preset.mId.mComment = "A warm and bright plucked keys sound.";
    return preset;
}

// Owns the scratch folder, the hooks and both finding containers. GoogleTest builds a new fixture
// object for each test, so findings, progress and statuses start out empty, but they carry over
// between two Run calls within one test.
class SoundDesignPackValidation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time from sharing a folder,
        // where the TearDown of one would delete the files of another.
        mFolder = fs::temp_directory_path() / ("sounddesign_run_" + std::to_string(::getpid()));
        fs::create_directories(mFolder);
        mHooks.mRead = [](const std::string& path, PresetData& out)
        { return IPresetManager::ReadPresetFile(path, out, false, true); };
        // Shares are summed, not stored, so a test can compare the total with the number of
        // presets that were read. The lambda captures the fixture, which outlives each Run.
        mHooks.mAdvance = [this](double share) { mProgress += share; };
        mHooks.mStatus = [this](const std::string& text, int kind) { mStatuses.emplace_back(kind, text); };
    }
    void TearDown() override { fs::remove_all(mFolder); }

    // Saves the preset directly in mFolder under its own name and returns the entry that points at
    // it. Neither bank nor pack is part of the path, so two presets of one test need different
    // names or the second overwrites the first. A failed write marks the test as failed but does
    // not stop it.
    PackValidationEntry Add(PresetData preset)
    {
        const std::string path = (mFolder / preset.mId.mName).string();
        EXPECT_TRUE(IPresetManager::WritePresetFile(path, preset));
        return {preset.mId, path};
    }

    // Validates under the pack name "Test Pack", which the expected statuses and paths repeat. The
    // tables are built anew for each call, so a second Run in a test does not reuse those of the
    // first.
    PackValidationOutcome Run(const std::vector<PackValidationEntry>& entries)
    {
        FileCheckTables tables = FileCheckTables::FromProcess(PresetNameLists::BuiltIn());
        return ValidatePresets(mErrors, mWarnings, entries, "Test Pack", tables, mHooks);
    }

    fs::path mFolder;
    PackValidationHooks mHooks;
    PresetCheckResultContainer mErrors;
    PresetCheckResultContainer mWarnings;
    double mProgress = 0.0;
    Findings mStatuses;
};

TEST_F(SoundDesignPackValidation, AValidPackIsValid)
{
    const PackValidationOutcome outcome =
        Run({Add(ValidPreset("Bright Keys")), Add(ValidPreset("Dark Keys"))});
    EXPECT_EQ(AllFindings(mErrors), Findings{});
    EXPECT_EQ(AllFindings(mWarnings), Findings{});
    EXPECT_EQ(outcome.mVerdict, PackValidationOutcome::Verdict::kValid);
    EXPECT_EQ(outcome.mStatus, "Test Pack is valid !");
    EXPECT_EQ(outcome.mStatusKind, 1);
    // Reading accounts for 0.75 of the progress, split evenly over the entries: two presets give
    // 0.375 each.
    EXPECT_DOUBLE_EQ(mProgress, 0.75);
}

TEST_F(SoundDesignPackValidation, EachKindOfBrokenFileHasItsCode)
{
    const PackValidationEntry good = Add(ValidPreset("Good Keys"));
    // Readable header, no preset behind it.
    const PackValidationEntry broken{ValidPreset("Broken Keys").mId, (mFolder / "Broken Keys").string()};
    // The first line carries the expected library version and class version 7, so the header check
    // has nothing to report and the failure comes from reading the rest. The temporary stream
    // closes at the end of the statement, which puts the text on disk before Run opens the file.
    std::ofstream(broken.mPath, std::ios::binary) << "22 serialization::archive 10 0 7 garbage\n";
    // Written by a newer preset format.
    PackValidationEntry newer = Add(ValidPreset("Newer Keys"));
    // The inner scope closes the input stream before the same file is truncated and written again.
    std::string text;
    {
        std::ifstream in(newer.mPath, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Guards the single-character edit below: with any other prefix, position 31 would not be the
    // class version, and in a shorter text it would not exist.
    ASSERT_EQ(text.rfind("22 serialization::archive 10 0 7 ", 0), 0u);
    // Counting from zero, "22 " takes positions 0 to 2, the signature 3 to 24, "10" 26 and 27, "0"
    // 29 and the class version 31. Turning 7 into 8 keeps the length, so the remainder of the
    // archive stays as it was written.
    text[31] = '8';
    std::ofstream(newer.mPath, std::ios::binary | std::ios::trunc) << text;
    // An entry without a path can only be named by its id, hence the bank-style name in its
    // finding; the missing file below has a path and is reported by it.
    const PackValidationEntry hidden{ValidPreset("Hidden Keys").mId, ""};
    const PackValidationEntry missing{ValidPreset("Missing Keys").mId, (mFolder / "Missing Keys").string()};

    const PackValidationOutcome outcome = Run({good, broken, newer, hidden, missing});
    // Findings are grouped by ascending code, not by entry: the newer preset (26) comes before the
    // broken one (32) although it was listed after it. Within code 23 the entries keep their
    // order. The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(AllFindings(mErrors),
              (Findings{{23, "Tavorin/Factory/Test Pack/Hidden Keys"},
                        {23, missing.mPath},
                        {26, "Factory/Test Pack/Newer Keys. This file will not be readbale into released "
                             "GEN6 BS3 version. You should convert the bank by calling Export To GEN6 Format "
                             "from the menu and then revalidate your pack"},
                        {32, "/Factory/Test Pack/Broken Keys"}}));
    EXPECT_EQ(AllFindings(mWarnings), Findings{});
    EXPECT_EQ(mStatuses, (Findings{{0, "Can't read /Factory/Test Pack/Broken Keys"}}));
    EXPECT_EQ(outcome.mStatus, "Test Pack is not valid");
    EXPECT_EQ(outcome.mStatusKind, 2);
    // Only the two presets that were read advance the run.
    EXPECT_DOUBLE_EQ(mProgress, 0.75 * 2 / 5);
}

TEST_F(SoundDesignPackValidation, CancellingKeepsTheFindingsSoFar)
{
    PresetData unfavoured = ValidPreset("Bright Keys");
    // The favourite flag gives the first preset exactly one finding, which must survive the
    // cancel.
    unfavoured.mId.mIsFavorite = true;
    const std::vector<PackValidationEntry> entries = {Add(unfavoured), Add(ValidPreset("Dark Keys"))};
    int asked = 0;
    // Answers no the first time and yes the second, by which time the first preset has been
    // judged. A third question would get no again, so the run has to stop at the first yes.
    mHooks.mCancelRequested = [&] { return ++asked == 2; };
    const PackValidationOutcome outcome = Run(entries);
    EXPECT_EQ(outcome.mVerdict, PackValidationOutcome::Verdict::kCancelled);
    EXPECT_EQ(outcome.mStatus, "Validation cancelled");
    EXPECT_EQ(mErrors.Count(), 1u);
}

TEST_F(SoundDesignPackValidation, AnEmptyListChangesNoStatus)
{
    // A leftover finding shows that a run clears the container even when there is nothing to
    // validate.
    mErrors.AddFileResult(23, "from an earlier run", 0);
    const PackValidationOutcome outcome = Run({});
    EXPECT_EQ(outcome.mVerdict, PackValidationOutcome::Verdict::kEmpty);
    EXPECT_TRUE(outcome.mStatus.empty());
    EXPECT_TRUE(mErrors.Empty());
}

TEST_F(SoundDesignPackValidation, AnEarlierPresetsRepairDoesNotSilenceTheNext)
{
    // The first preset is not a factory preset (a finding a fix repairs);
    // the second has no free matrix slot for its missing LFO, which is a
    // failure of its own whatever the first preset needed.
    PresetData first = ValidPreset("Bright Keys");
    first.mId.mIsFactory = false;
    // Fills "Modulation 1 Source" to "Modulation 8 Source"; the names count from one, and a source
    // left out could leave the slot that the failure needs to be absent.
    Values sources;
    for (int n = 1; n <= 8; ++n)
        sources["Modulation " + std::to_string(n) + " Source"] = 0.3f;
    const PresetData second = ValidPreset("Dark Keys", 8, sources);
    Run({Add(first), Add(second)});
    // Stops here if the group is absent, since at(10) would throw.
    ASSERT_EQ(mErrors.results.count(10), 1u);
    EXPECT_EQ(mErrors.results.at(10).front().message,
              "[" + TableName(8) + "] Dark Keys (failed). LFO not connected - no empty slot.");
}

// Findings name a preset by the bank folder its file lies in, whatever
// factory flag the file stores, and point at that file, which the fix's
// question names.
TEST_F(SoundDesignPackValidation, APresetIsListedInTheBankItsFileLiesIn)
{
    // The four rows pair each stored flag with each bank folder, so a result taken from the flag
    // instead of the folder fails in two of them.
    struct Case
    {
        const char* mName;
        bool mStoredFactory;
        const char* mBank;
    };
    const Case cases[] = {
        {"Copied Keys", true, "User"},
        {"Own Keys", false, "User"},
        {"Shipped Keys", true, "Factory"},
        {"Moved Keys", false, "Factory"},
    };
    std::vector<PackValidationEntry> entries;
    for (const Case& c : cases)
    {
        PresetData preset = ValidPreset(c.mName);
        preset.mId.mIsFactory = c.mStoredFactory;
        // Gives each preset a code 9 finding, so the Factory ones, which get no code 8, also
        // appear in the loop over the results.
        preset.mId.mIsFavorite = true;
        // Add would put the file straight into the scratch folder; here the path needs the bank
        // and pack levels, as in "User/Test Pack/Copied Keys".
        const fs::path folder = mFolder / c.mBank / "Test Pack";
        fs::create_directories(folder);
        const std::string path = (folder / c.mName).string();
        ASSERT_TRUE(IPresetManager::WritePresetFile(path, preset));
        // The id still carries the stored flag, so neither the entry nor the file gives away the
        // expected bank; only the path does.
        entries.push_back({preset.mId, path});
    }
    Run(entries);
    const auto listed = [](const char* bank, const char* name)
    { return "Tavorin/" + std::string(bank) + "/Test Pack/" + name; };
    EXPECT_EQ(AllFindings(mErrors), (Findings{{8, listed("User", "Copied Keys")},
                                              {8, listed("User", "Own Keys")},
                                              {9, listed("User", "Copied Keys")},
                                              {9, listed("User", "Own Keys")},
                                              {9, listed("Factory", "Shipped Keys")},
                                              {9, listed("Factory", "Moved Keys")}}));
    for (const auto& [code, list] : mErrors.results)
        for (const PresetCheckResult& result : list)
        {
            // entries was filled in the order of cases, so a finding's presetIndex selects the
            // matching row in both.
            const Case& c = cases[result.presetIndex];
            EXPECT_EQ(result.filePath, entries[result.presetIndex].mPath) << c.mName;
            // The preset kept in the finding follows the folder too: "Copied Keys" is stored as
            // factory but must come back as not factory.
            EXPECT_EQ(result.preset.mId.mIsFactory, std::string(c.mBank) == "Factory") << c.mName;
        }
}

TEST_F(SoundDesignPackValidation, AResultListChecksEachPresetsOwnPack)
{
    PresetData other = ValidPreset("Dark Keys");
    // Differs from the "Test Pack" that Run passes, which is what code 18 reports until presets
    // are judged by their own pack.
    other.mId.mPackName = "Other Pack";
    const std::vector<PackValidationEntry> entries = {Add(ValidPreset("Bright Keys")), Add(other)};
    Run(entries);
    EXPECT_EQ(mErrors.results.count(18), 1u);
    // The second run uses the same files and the same container, so the count of zero also depends
    // on the run dropping the findings of the first.
    mHooks.mEachPresetsOwnPack = true;
    Run(entries);
    EXPECT_EQ(mErrors.results.count(18), 0u);
}

TEST_F(SoundDesignPackValidation, CommentsAreSpelledExceptForTwoInstruments)
{
    // Accepts every word but one, so a single warning is expected and its text is fully determined
    // by the two functions.
    mHooks.mSpelling.mSpell = [](const std::string& word) { return word != "sloww"; };
    mHooks.mSpelling.mSuggest = [](const std::string&) { return std::vector<std::string>{"slow"}; };
    PresetData slow = ValidPreset("Bright Keys");
    slow.mId.mComment = "A sloww and bright plucked keys sound.";
    PresetData exempt = ValidPreset("Dark Keys", 16);
    // The same misspelt comment under instrument 16 must give no warning, which shows that the
    // instrument and not the text makes the difference.
    exempt.mId.mComment = slow.mId.mComment;
    Run({Add(slow), Add(exempt)});
    EXPECT_EQ(AllFindings(mWarnings), (Findings{{33, "Bright Keys:   sloww -> (slow)"}}));
}

TEST_F(SoundDesignPackValidation, ThePresetManagersCheckSeesOnlyTheInstrumentsItKnows)
{
    std::vector<uint32_t> seen;
    // Records the instrument and adds no finding. The ids arrive in entry order, so the ascending
    // list below can be compared directly.
    mHooks.mInstrumentCheck = [&](PresetCheckResultContainer&, const PresetData& preset, int32_t)
    { seen.push_back(preset.mId.mInstrumentId); };
    std::vector<PackValidationEntry> entries;
    // Ids the check should see are mixed with close neighbours it should not, such as 34 and 36
    // around 35. The number in the name gives each preset a file of its own.
    for (const uint32_t instrument :
         {14u, 15u, 16u, 21u, 22u, 25u, 26u, 34u, 35u, 36u, 51u, 52u, 53u, 54u, 59u, 60u, 61u})
        entries.push_back(Add(ValidPreset("Keys " + std::to_string(instrument), instrument)));
    Run(entries);
    EXPECT_EQ(seen, (std::vector<uint32_t>{15, 22, 26, 35, 52, 53, 60}));
}

// One comment and the warning it should give. mName becomes part of the test's name, so it must be
// unique in the table and, by GoogleTest's rules, hold only letters, digits and underscores.
struct SpellingCase
{
    const char* mName;
    std::string mComment;
    std::string mExpected; // empty: no finding
};

// GoogleTest finds this overload through the type's namespace and prints the row's name for a
// parameter instead of its raw bytes.
void PrintTo(const SpellingCase& c, std::ostream* out)
{
    *out << c.mName;
}

class SoundDesignCommentSpelling : public ::testing::TestWithParam<SpellingCase>
{
};

TEST_P(SoundDesignCommentSpelling, ChecksThePiecesOfEachWord)
{
    // Knows the words of the comments below; suggests for "teh" only.
    const std::set<std::string> known = {"A",    "warm",   "pad", "and", "lead", "sound",
                                         "Keys", "bright", "80s", "/",   "x"};
    SpellFunctions spelling;
    spelling.mSpell = [&](const std::string& word) { return known.count(word) != 0; };
    // An empty list of suggestions leaves the word bare in the warning, while "teh" is followed by
    // "-> (the, ten)".
    spelling.mSuggest = [](const std::string& word) {
        return word == "teh" ? std::vector<std::string>{"the", "ten"} : std::vector<std::string>{};
    };
    PresetData preset = MakePreset(53);
    preset.mId.mComment = GetParam().mComment;
    PresetCheckResultContainer warnings;
    CheckCommentSpelling(warnings, preset, 0, spelling);
    Findings expected;
    if (!GetParam().mExpected.empty())
        expected.emplace_back(33, GetParam().mExpected);
    EXPECT_EQ(AllFindings(warnings), expected);
}

// A row with several unknown words still expects one warning, with the words joined by commas.
// "ALoneSeparatorIsNoWord" relies on "!" being absent from the known words: if it were looked up,
// it would be reported.
const SpellingCase kSpelling[] = {
    {"KnownWords", "A warm pad, and bright lead!", ""},
    {"SuggestionsFollowTheWord", "A warm teh pad.", "Bright Keys:   teh -> (the, ten)"},
    {"LaterWordsAfterAComma", "A wram pad and teh lead.", "Bright Keys:   wram, teh -> (the, ten)"},
    {"QuotesAndParenthesesAreDropped", "A \"warm\" (pad) [lead] 'sound'.", ""},
    {"UnmatchedParenthesisStays", "A (warm pad.", "Bright Keys:   (warm"},
    {"SlashSplitsTwoWords", "A warm/bright pad.", ""},
    {"SlashAtAnEndKeepsTheWord", "A /warm pad.", "Bright Keys:   /warm"},
    {"SlashAtTheLastEndKeepsTheWord", "A warm/ pad.", "Bright Keys:   warm/"},
    {"ALoneSeparatorIsNoWord", "A warm ! pad.", ""},
    {"ALoneQuoteIsItsOwnPiece", "A \" pad.", "Bright Keys:   \""},
    {"NumbersInQuotes", "A '80s' pad.", ""},
    {"TabsAndNewlinesSeparate", "A\twarm\npad", ""},
};

// Names the tests after their rows, as in
// "Cases/SoundDesignCommentSpelling.ChecksThePiecesOfEachWord/KnownWords", rather than by index.
INSTANTIATE_TEST_SUITE_P(Cases, SoundDesignCommentSpelling, ::testing::ValuesIn(kSpelling),
                         [](const ::testing::TestParamInfo<SpellingCase>& info) { return info.param.mName; });

} // namespace PackValidationTest
