// ctest-labels: tsan
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/Resources.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/sounddesign/PresetRewrite.h"
#include "jucevelkarolib/src/sounddesign/SoundDesignExports.h"
#include "jucevelkarolib/src/sounddesign/TabPresetValidator.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetCheckMessages.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetFixes.h"
#include "tests/jucevelkarolib/sounddesign/SoundDesignFixture.h"
#include "tests/support/CommaLocale.h"

namespace sound_design_test
{
namespace
{

using Velkaro::JuceVelkaroLib::FilterOperator;
using Velkaro::JuceVelkaroLib::GroupPresetToValidate;
using Velkaro::JuceVelkaroLib::TabPresetValidator;
using Velkaro::JuceVelkaroLib::SoundDesign::ApplyFix;
using Velkaro::JuceVelkaroLib::SoundDesign::FixPresetCheckResult;
using Velkaro::JuceVelkaroLib::SoundDesign::PresetCheckResult;
using Controller = SoundDesignerModeController;

// Shared ground for the batch edits. A test writes recipes as preset files with MakeTree, gives a
// controller the pack, runs one edit to its end and then compares the status, the files on disk
// and the browser's list. Results are read from the files again, so a value changed only in memory
// does not pass.
class SoundDesignBatchEdits : public SoundDesignTree
{
protected:
    // The pack's presets as the browser lists them now.
    std::vector<std::string> NamesInPack(Controller& controller)
    {
        std::vector<std::string> names;
        for (const PresetDataId& id : controller.GetPresetsOfPack())
            names.push_back(id.mName);
        return names;
    }

    PresetData ReadBack(const PresetRecipe& recipe)
    {
        PresetData preset;
        // An ASSERT cannot be used in a function that returns a value, so a failed read is
        // reported and the preset is returned as far as it was filled.
        EXPECT_TRUE(IPresetManager::ReadPresetFile(FileOf(recipe).string(), preset, false)) << FileOf(recipe);
        return preset;
    }

    // The browser's result list holds these presets; the tool works on it.
    void UseResultList(Controller& controller, const std::vector<PresetRecipe>& recipes)
    {
        // The recipes must already be on disk, since each row takes its identity from the file. A
        // result list can mix instruments, which a pack cannot, so tests that need such a mix come
        // through here.
        std::vector<PresetBrowserController::PresetResultRow> rows;
        for (const PresetRecipe& recipe : recipes)
        {
            PresetBrowserController::PresetResultRow row;
            row.mId = ReadBack(recipe).mId;
            row.mPath = FileOf(recipe).string();
            rows.push_back(row);
        }
        mManager.GetPresetBrowserController().SetResultRows(std::move(rows));
        controller.SetPack(Controller::kResultListName);
    }

    // Also serves as a key to a file: FileOf(Recipe("A")) finds A whatever values it was written
    // with, because pack, name and instrument place a file and its values do not. Tests that need
    // another pack or instrument set it on the returned recipe.
    PresetRecipe Recipe(const std::string& name, std::map<std::string, float> values = {{"Volume", 0.5f}},
                        std::map<std::string, std::string> strings = {})
    {
        PresetRecipe recipe;
        recipe.pack = "P";
        recipe.name = name;
        recipe.values = std::move(values);
        recipe.strings = std::move(strings);
        return recipe;
    }
};

// --- the parameter filter --------------------------------------------------------

struct FilterCase
{
    const char* label;
    FilterOperator op;
    // Names in the order of the pack. An empty list means that nothing matches, and the test then
    // takes its other branch.
    std::vector<std::string> kept;
};

class SoundDesignFilter : public SoundDesignBatchEdits, public ::testing::WithParamInterface<FilterCase>
{
};

TEST_P(SoundDesignFilter, KeepsExactComparisonsAndPublishesThem)
{
    const FilterCase& c = GetParam();
    // C lies only 0.00001 above the limit, so a comparison with a tolerance would wrongly count it
    // as equal to A and B.
    MakeTree({Recipe("A", {{"Cutoff", 0.5f}}), Recipe("B", {{"Cutoff", 0.5f}}),
              Recipe("C", {{"Cutoff", 0.50001f}}), Recipe("D", {}, {{"Cutoff", "0.5"}})});
    Controller controller(mManager, nullptr);
    controller.SetPack("P");
    PresetBrowserController& browser = mManager.GetPresetBrowserController();
    int listRefreshes = 0;
    int countRefreshes = 0;
    // The browser's two callbacks are replaced by counters, so that a published result can be told
    // from one that was only computed.
    browser.mResultListRefresher = [&](bool keep)
    {
        EXPECT_FALSE(keep);
        ++listRefreshes;
    };
    browser.mResultCountRefresher = [&] { ++countRefreshes; };
    // The row count before the run, needed to show that a filter without a match leaves the
    // previous result list alone.
    const std::size_t rowsBefore = browser.GetResultRows().size();

    RunToEnd(controller, [&] { controller.FilterPresetsByParameter("Cutoff", c.op, 0.5f); });

    const fs::path csv = mExport / "Cutoff.csv";
    // Without a match nothing may be published: no CSV file, no new rows and no refresh. It is a
    // notice, not a failure.
    if (c.kept.empty())
    {
        EXPECT_EQ(controller.GetStatusMessage(), "No preset match");
        EXPECT_EQ(controller.GetStatusKind(), Controller::kStatusNotice);
        EXPECT_FALSE(fs::exists(csv));
        EXPECT_EQ(browser.GetResultRows().size(), rowsBefore);
        EXPECT_EQ(listRefreshes, 0);
        return;
    }
    EXPECT_EQ(controller.GetStatusMessage(),
              std::to_string(c.kept.size()) + " presets match. See the result list");
    EXPECT_EQ(controller.GetStatusKind(), Controller::kStatusSuccess);
    std::vector<std::string> rows;
    for (const auto& row : browser.GetResultRows())
    {
        rows.push_back(row.mId.mName);
        EXPECT_TRUE(row.mFeatured);
        EXPECT_FALSE(row.mPlayerFactory);
        EXPECT_NE(row.mKey, 0);
    }
    EXPECT_EQ(rows, c.kept);
    EXPECT_EQ(browser.GetPendingIndex(), -1);
    EXPECT_EQ(listRefreshes, 1);
    EXPECT_EQ(countRefreshes, 1);
    // The CSV has a header and one line for each kept preset, holding the full path and the value
    // in short form. For Greater that is the header and the line of C ending in ",0.50001".
    std::string expected = "Preset,Value\n";
    for (const std::string& name : c.kept)
        expected += FileOf(Recipe(name)).string() + "," + (name == "C" ? "0.50001" : "0.5") + "\n";
    EXPECT_EQ(ReadFile(csv), expected);
}

// NotEqual keeps C alone: D has no numeric Cutoff, and a missing number does not count as
// different. The Less case is the one that reaches the branch without a match.
INSTANTIATE_TEST_SUITE_P(
    Operators, SoundDesignFilter,
    ::testing::Values(FilterCase{"Equal", FilterOperator::Equal, {"A", "B"}},
                      FilterCase{"NotEqual", FilterOperator::NotEqual, {"C"}},
                      FilterCase{"Greater", FilterOperator::Greater, {"C"}},
                      FilterCase{"GreaterOrEqual", FilterOperator::GreaterOrEqual, {"A", "B", "C"}},
                      FilterCase{"LessOrEqual", FilterOperator::LessOrEqual, {"A", "B"}},
                      // D holds the name as a text only: never a match.
                      FilterCase{"Less", FilterOperator::Less, {}}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.label); });

TEST_F(SoundDesignBatchEdits, PresetPlayerPacksAreFilteredByTheFirstPart)
{
    // The two values are crossed on purpose. A has 0.5 in its first slot and 0.1 under the plain
    // name, B has 0.5 under the plain name only. A filter reading the plain name would find B;
    // reading "_Slot1_Cutoff" finds A.
    MakeTree({Recipe("A", {{"_Slot1_Cutoff", 0.5f}, {"Cutoff", 0.1f}}), Recipe("B", {{"Cutoff", 0.5f}})});
    Controller controller(mManager, nullptr);
    controller.SetPack("P");
    // Set by hand here; CheckSameInstrument is what sets it from the listed presets. The filter
    // then puts the slot prefix before the name, and the CSV file is named after the prefixed
    // parameter.
    controller.mSingleInstrumentIsBrimsel = true;
    RunToEnd(controller, [&] { controller.FilterPresetsByParameter("Cutoff", FilterOperator::Equal, 0.5f); });
    EXPECT_EQ(controller.GetStatusMessage(), "1 presets match. See the result list");
    ASSERT_EQ(mManager.GetPresetBrowserController().GetResultRows().size(), 1u);
    EXPECT_EQ(mManager.GetPresetBrowserController().GetResultRows()[0].mId.mName, "A");
    EXPECT_TRUE(fs::exists(mExport / "_Slot1_Cutoff.csv"));
}

// --- the parameter set -------------------------------------------------------------

struct SetCase
{
    const char* label;
    std::string parameter;
    std::string value;
    std::string op;
    std::string status;
    // In the cases below it is 1 when every preset was written and 0 as soon as one was left out.
    int32_t kind;
    // Afterwards: A's and B's numeric value (-1: absent), C's text.
    float a;
    // B starts without Cutoff, so -1 here says that the edit must not add it.
    float b;
    std::string c;
};

// Runs one set over three presets that differ in what they hold: A has Cutoff as a number, B has
// neither parameter and C has Label as a text.
class SoundDesignSet : public SoundDesignBatchEdits, public ::testing::WithParamInterface<SetCase>
{
};

TEST_P(SoundDesignSet, WritesWhatFitsAndCountsWhatItWrote)
{
    const SetCase& c = GetParam();
    MakeTree({Recipe("A", {{"Cutoff", 0.2f}}), Recipe("B", {{"Volume", 0.5f}}),
              Recipe("C", {{"Volume", 0.5f}}, {{"Label", "old"}})});
    // Kept as bytes, because a preset that is left out must not even be saved again with the same
    // content.
    const std::string bBefore = ReadFile(FileOf(Recipe("B")));
    Controller controller(mManager, nullptr);
    controller.SetPack("P");
    RunToEnd(controller, [&] { controller.SetParameterOfPresets(c.parameter, c.value, c.op); });

    EXPECT_EQ(controller.GetStatusMessage(), c.status);
    EXPECT_EQ(controller.GetStatusKind(), c.kind);
    // Minus one can stand for a missing value because the values these cases write lie between 0
    // and 1.
    const auto valueOf = [](const PresetData& preset, const std::string& name)
    {
        const auto found = preset.mParameterValues.find(name);
        return found == preset.mParameterValues.end() ? -1.0f : found->second;
    };
    // The text case gives A no number to look for under Label, so it checks instead that A's
    // Cutoff is still 0.2.
    EXPECT_FLOAT_EQ(valueOf(ReadBack(Recipe("A")), c.parameter == "Label" ? "Cutoff" : c.parameter),
                    c.parameter == "Label" ? 0.2f : c.a);
    EXPECT_FLOAT_EQ(valueOf(ReadBack(Recipe("B")), "Cutoff"), c.b);
    // A negative expectation means that B was skipped, so its file must be the same byte for byte.
    if (c.b < 0)
        EXPECT_EQ(ReadFile(FileOf(Recipe("B"))), bBefore);
    EXPECT_EQ(ReadBack(Recipe("C")).mStringValues["Label"], c.c);
    EXPECT_EQ(NamesInPack(controller), (std::vector<std::string>{"A", "B", "C"}));
}

// With "=" only presets that already have the parameter are written: A changes, B and C count as
// the 2 not changed. "New" also adds a missing number, so all 3 change. Both bounds 0 and 1 are
// accepted, while 1.5 is refused for all three even with "New". A text is written only where a
// text of that name exists, which is C.
INSTANTIATE_TEST_SUITE_P(
    Values, SoundDesignSet,
    ::testing::Values(SetCase{"Assign", "Cutoff", "0.7", "=",
                              "Cutoff  changed to 0.7 for 1 presets (2 not changed)", 0, 0.7f, -1.0f, "old"},
                      SetCase{"New", "Cutoff", "0.7", "New", "Cutoff  changed to 0.7 for 3 presets", 1, 0.7f,
                              0.7f, "old"},
                      SetCase{"UpperBound", "Cutoff", "1", "=",
                              "Cutoff  changed to 1 for 1 presets (2 not changed)", 0, 1.0f, -1.0f, "old"},
                      SetCase{"LowerBound", "Cutoff", "0", "=",
                              "Cutoff  changed to 0 for 1 presets (2 not changed)", 0, 0.0f, -1.0f, "old"},
                      SetCase{"OutOfRange", "Cutoff", "1.5", "New",
                              "Cutoff  changed to 1.5 for 0 presets (3 not changed)", 0, 0.2f, -1.0f, "old"},
                      SetCase{"Text", "Label", "abc", "New",
                              "Label  changed to abc for 1 presets (2 not changed)", 0, 0.2f, -1.0f, "abc"}),
    [](const ::testing::TestParamInfo<SetCase>& info) { return std::string(info.param.label); });

// What a set says about each preset while it goes on, as the status stands
// when the next preset is saved. The presets are A then B; only B suits.
struct SetReportCase
{
    const char* label;
    std::map<std::string, float> aValues;
    std::map<std::string, std::string> aStrings;
    // When true, A's file is overwritten after the tree is made, so the pack still lists a preset
    // that no longer loads.
    bool aUnreadable;
    std::map<std::string, float> bValues;
    std::map<std::string, std::string> bStrings;
    std::string parameter;
    std::string value;
    std::string op;
    // At each save: the status and its kind.
    std::vector<std::pair<std::string, int32_t>> atSaves;
};

// Looks at the status in the middle of a run, which the final message would hide. A is handled
// before B, so at the moment B is saved the status still tells what happened to A.
class SoundDesignSetReport : public SoundDesignBatchEdits, public ::testing::WithParamInterface<SetReportCase>
{
};

TEST_P(SoundDesignSetReport, TellsWhyAPresetWasLeft)
{
    const SetReportCase& c = GetParam();
    MakeTree({Recipe("A", c.aValues, c.aStrings), Recipe("B", c.bValues, c.bStrings)});
    if (c.aUnreadable)
        std::ofstream(FileOf(Recipe("A")), std::ios::binary | std::ios::trunc) << "not a preset";
    Controller controller(mManager, nullptr);
    controller.SetPack("P");
    std::vector<std::pair<std::string, int32_t>> seen;
    // Called at each save with the status as it stands then. A preset that is left out is never
    // saved, so it adds no entry of its own and shows only in the status seen at the next save.
    mManager.WatchSaves([&]
                        { seen.emplace_back(controller.GetStatusMessage(), controller.GetStatusKind()); });

    RunToEnd(controller, [&] { controller.SetParameterOfPresets(c.parameter, c.value, c.op); });

    EXPECT_EQ(seen, c.atSaves);
}

// In the first case both presets suit, which gives two entries with the running notice. In the
// others only B is saved, which gives one entry: the reason A was left. For "0.7" into Cutoff, A
// holds only Volume, so B's save sees the failure "Can't set the value".
INSTANTIATE_TEST_SUITE_P(
    Reports, SoundDesignSetReport,
    ::testing::Values(
        SetReportCase{"Running",
                      {{"Cutoff", 0.2f}},
                      {},
                      false,
                      {{"Cutoff", 0.3f}},
                      {},
                      "Cutoff",
                      "0.7",
                      "=",
                      {{"Setting all the presets for the parameter Cutoff", Controller::kStatusNotice},
                       {"Setting all the presets for the parameter Cutoff", Controller::kStatusNotice}}},
        SetReportCase{"NumberWithoutParameter",
                      {{"Volume", 0.5f}},
                      {},
                      false,
                      {{"Cutoff", 0.3f}},
                      {},
                      "Cutoff",
                      "0.7",
                      "=",
                      {{"Can't set the value : 0.7 to parameter: Cutoff", Controller::kStatusFailure}}},
        // A text goes only where the parameter is a text, with either
        // operator.
        SetReportCase{"TextIntoNumber",
                      {{"Cutoff", 0.2f}},
                      {},
                      false,
                      {},
                      {{"Cutoff", "old"}},
                      "Cutoff",
                      "abc",
                      "=",
                      {{"Can't set the value : abc to parameter: Cutoff", Controller::kStatusFailure}}},
        SetReportCase{"NewTextNotAdded",
                      {{"Volume", 0.5f}},
                      {},
                      false,
                      {},
                      {{"Label", "old"}},
                      "Label",
                      "abc",
                      "New",
                      {{"Can't set the value : abc to parameter: Label", Controller::kStatusFailure}}},
        SetReportCase{"Unreadable",
                      {{"Cutoff", 0.2f}},
                      {},
                      true,
                      {{"Cutoff", 0.3f}},
                      {},
                      "Cutoff",
                      "0.7",
                      "=",
                      {{"Error when loading preset", Controller::kStatusFailure}}}),
    [](const ::testing::TestParamInfo<SetReportCase>& info) { return std::string(info.param.label); });

// --- names ---------------------------------------------------------------------------

TEST_F(SoundDesignBatchEdits, AffixAddsAndRemovesTheFirstOccurrence)
{
    // "Pad Pad" holds the affix twice, which shows whether a removal takes one occurrence or all
    // of them.
    MakeTree({Recipe("Pad"), Recipe("Pad Pad")});
    Controller controller(mManager, nullptr);
    controller.SetPack("P");
    // The second argument chooses prefix or suffix, the third adds or removes.
    RunToEnd(controller, [&] { controller.AffixPresetNames("New ", true, true); });
    EXPECT_EQ(controller.GetStatusMessage(), "Affix Changed");
    EXPECT_EQ(NamesInPack(controller), (std::vector<std::string>{"New Pad", "New Pad Pad"}));
    // A rename has to do both: take the old file away and store the new name inside the new file,
    // as the browser reads the identity from there.
    EXPECT_FALSE(fs::exists(FileOf(Recipe("Pad"))));
    EXPECT_EQ(ReadBack(Recipe("New Pad")).mId.mName, "New Pad");
    EXPECT_DOUBLE_EQ(controller.GetProgress(), 1.0);

    // Removing with the suffix choice still takes the first occurrence.
    RunToEnd(controller, [&] { controller.AffixPresetNames("New ", false, false); });
    EXPECT_EQ(NamesInPack(controller), (std::vector<std::string>{"Pad", "Pad Pad"}));
    // Only the first "Pad" goes, and the space after it stays: "Pad Pad" becomes " Pad".
    RunToEnd(controller, [&] { controller.AffixPresetNames("Pad", false, false); });
    std::vector<std::string> names = NamesInPack(controller);
    // Sorted so that the check does not depend on the order in which the browser lists the renamed
    // presets. A space sorts before P.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{" Pad", "Pad"})); // "Pad" could not become ""
}

TEST_F(SoundDesignBatchEdits, AFailedSaveLeavesThePresetWhereItWas)
{
    MakeTree({Recipe("Pad")});
    const std::string before = ReadFile(FileOf(Recipe("Pad")));
    Controller controller(mManager, nullptr);
    controller.SetPack("P");
    // The name would become empty, which no save accepts.
    RunToEnd(controller, [&] { controller.AffixPresetNames("Pad", true, false); });
    // The old file may go only after the new one is saved. Were it removed first, a refused name
    // would cost the designer the preset.
    EXPECT_EQ(ReadFile(FileOf(Recipe("Pad"))), before);
    EXPECT_EQ(NamesInPack(controller), (std::vector<std::string>{"Pad"}));
}

TEST_F(SoundDesignBatchEdits, FormatRefusesANameTakenIgnoringCase)
{
    // PAD would become "Pad", which another preset already has, so it is refused. "WARM KEYS"
    // becomes "Warm Keys", which is free. PAD and Pad are two files here, so the test needs a file
    // system that tells case apart.
    MakeTree({Recipe("PAD"), Recipe("Pad"), Recipe("WARM KEYS")});
    const std::string upper = ReadFile(FileOf(Recipe("PAD")));
    Controller controller(mManager, nullptr);
    controller.SetPack("P");
    RunToEnd(controller, [&] { controller.FormatPresetNames(); });
    // Only PAD is counted. Pad already has its formatted name but is saved all the same, so it
    // counts as done. One refusal is enough to turn the whole run into a failure.
    EXPECT_EQ(controller.GetStatusMessage(), "Conversion Done (1 not changed)");
    EXPECT_EQ(controller.GetStatusKind(), Controller::kStatusFailure);
    EXPECT_EQ(ReadFile(FileOf(Recipe("PAD"))), upper);
    EXPECT_EQ(ReadBack(Recipe("Pad")).mId.mName, "Pad"); // rewritten, as every listed preset
    EXPECT_TRUE(fs::exists(FileOf(Recipe("Warm Keys"))));
    EXPECT_FALSE(fs::exists(FileOf(Recipe("WARM KEYS"))));
}

// A batch that goes on past a preset it cannot read ends saying how many
// presets it left as they were, as a failure: the last status is all the
// designer sees of the run.
struct UnreadCase
{
    const char* label;
    // Run twice by the test, first with the broken file listed and then without it, so it must not
    // depend on the names of the first run.
    std::function<void(Controller&)> run;
    std::string status;
    // B's name afterwards.
    std::string renamed;
};

// GoogleTest finds this by the argument's type when it prints a parameter. Without it the test
// listing would show the raw bytes of the struct.
void PrintTo(const UnreadCase& c, std::ostream* out)
{
    *out << c.label;
}

class SoundDesignBatchUnread : public SoundDesignBatchEdits, public ::testing::WithParamInterface<UnreadCase>
{
};

TEST_P(SoundDesignBatchUnread, TheLastStatusCountsThePresetsLeftAsTheyWere)
{
    const UnreadCase& c = GetParam();
    MakeTree({Recipe("A"), Recipe("BB")});
    // Listed, but no longer a preset file.
    std::ofstream(FileOf(Recipe("A")), std::ios::trunc) << "22 serialization::archive 19";
    // Read after the file was spoiled, to show later that the batch did not write over a file it
    // could not read.
    const std::string broken = ReadFile(FileOf(Recipe("A")));
    Controller controller(mManager, nullptr);
    controller.SetPack("P");
    RunToEnd(controller, [&] { c.run(controller); });
    EXPECT_EQ(controller.GetStatusMessage(), c.status);
    EXPECT_EQ(controller.GetStatusKind(), Controller::kStatusFailure);
    EXPECT_EQ(ReadFile(FileOf(Recipe("A"))), broken);
    // A comes first in the pack and fails, so this also proves that the batch went on to the next
    // preset.
    EXPECT_EQ(ReadBack(Recipe(c.renamed)).mId.mName, c.renamed);

    // Once every preset is written the same batch reports a plain success.
    fs::remove(FileOf(Recipe("A")));
    // A was deleted behind the controller's back, so the tree is made again with no new recipe and
    // the pack is chosen anew before the second run. BB keeps the name the first run gave it.
    MakeTree({});
    controller.SetPack("P");
    RunToEnd(controller, [&] { c.run(controller); });
    EXPECT_EQ(controller.GetStatusKind(), Controller::kStatusSuccess) << controller.GetStatusMessage();
    EXPECT_EQ(controller.GetStatusMessage().find("not changed"), std::string::npos);
}

// BB has two letters so that formatting changes it: "BB" becomes "Bb", and the suffix makes it
// "BBX". On the second run "Bb" is already formatted and still counts as written, so the status
// must be a success.
INSTANTIATE_TEST_SUITE_P(
    Edits, SoundDesignBatchUnread,
    ::testing::Values(UnreadCase{"Affix",
                                 [](Controller& controller)
                                 { controller.AffixPresetNames("X", false, true); },
                                 "Affix Changed (1 not changed)", "BBX"},
                      UnreadCase{"Format", [](Controller& controller) { controller.FormatPresetNames(); },
                                 "Conversion Done (1 not changed)", "Bb"},
                      UnreadCase{"Instrument",
                                 [](Controller& controller) {
                                     // The name is that of the instrument the preset already has,
                                     // so its file stays where it is and B is found again as BB.
                                     controller.SetInstrumentIdOfPresets(
                                         Velkaro::JuceVelkaroLib::InstrumentTable()[kInstrument].mName);
                                 },
                                 "Instrument ID changed to " +
                                     Velkaro::JuceVelkaroLib::InstrumentTable()[kInstrument].mName +
                                     " - Please reload the bank (1 not changed)",
                                 "BB"}),
    [](const ::testing::TestParamInfo<UnreadCase>& info) { return std::string(info.param.label); });

TEST(SoundDesignNameFormat, EachUpperRunKeepsItsFirstLetter)
{
    // A space, an underscore or a lower-case letter ends a run, so the next capital is kept:
    // "ABC_DEF" gives "Abc_Def" and "aBC" gives "aBc". A hyphen or a digit does not end it:
    // "AB-CD" gives "Ab-cd" and "A1B" gives "A1b".
    const std::pair<const char*, const char*> cases[] = {{"AAA BBB", "Aaa Bbb"}, {"ABC_DEF", "Abc_Def"},
                                                         {"aBC", "aBc"},         {"AB-CD", "Ab-cd"},
                                                         {"A1B", "A1b"},         {"Pad Soft", "Pad Soft"}};
    for (const auto& [name, formatted] : cases)
        EXPECT_EQ(Controller::FormatPresetName(name), formatted) << name;
}

TEST(SoundDesignNumberText, WholeTextIsOneNumber)
{
    // A trailing point is accepted but a point alone is not. Spaces on either side make the text
    // something other than a number, so a set would treat " 1" as a text.
    const std::pair<const char*, bool> cases[] = {
        {"0.5", true}, {"1", true},  {"1.", true},     {"", false},   {" 1", false},
        {"1 ", false}, {".", false}, {"0.5.1", false}, {"1x", false}, {"1.2.3", false}};
    for (const auto& [text, number] : cases)
        EXPECT_EQ(Velkaro::JuceVelkaroLib::SoundDesignText::IsNumber(text), number) << '"' << text << '"';
}

// A host may make a locale whose decimal point is a comma the global one of
// the C++ streams: a typed value still needs its point.
TEST(SoundDesignNumberText, TheDecimalPointIsAPointUnderACommaLocale)
{
    Velkaro::Testing::CommaLocale comma;
    // Not every machine has such a locale installed, so the test is skipped there rather than
    // failed.
    if (!comma.Active())
        GTEST_SKIP() << Velkaro::Testing::CommaLocale::kSkipMessage;
    comma.AlsoForStreams();
    // The comma form has to stay refused as well: "0,5" must not turn into a number just because
    // the locale would read it so.
    const std::pair<const char*, bool> cases[] = {{"0.5", true}, {"1.", true}, {"0,5", false}};
    for (const auto& [text, number] : cases)
        EXPECT_EQ(Velkaro::JuceVelkaroLib::SoundDesignText::IsNumber(text), number) << '"' << text << '"';
}

// --- instrument, effects, cancel, no browser --------------------------------------------

TEST_F(SoundDesignBatchEdits, InstrumentNeedsARowOfThatName)
{
    MakeTree({Recipe("Pad")});
    const std::string before = ReadFile(FileOf(Recipe("Pad")));
    Controller controller(mManager, nullptr);
    controller.SetPack("P");
    // Neither word names a row of the instrument table. Both must stop the edit before any file is
    // written.
    for (const char* unnamed : {"Instrument", ""})
    {
        RunToEnd(controller, [&] { controller.SetInstrumentIdOfPresets(unnamed); });
        EXPECT_EQ(controller.GetStatusMessage(), "Please select an instrument");
        EXPECT_EQ(ReadFile(FileOf(Recipe("Pad"))), before);
    }
}

TEST_F(SoundDesignBatchEdits, DuplicateNeedsItsBasePreset)
{
    // The pack has no preset called Lead, so there is nothing to copy from and the run ends as a
    // failure that names the missing base.
    MakeTree({Recipe("Pad")});
    Controller controller(mManager, nullptr);
    controller.SetPack("P");
    RunToEnd(controller, [&] { controller.DuplicateEffectsFromBasePreset("Lead"); });
    EXPECT_EQ(controller.GetStatusMessage(), "Base Preset Lead not initialized");
    EXPECT_EQ(controller.GetStatusKind(), Controller::kStatusFailure);
}

TEST_F(SoundDesignBatchEdits, DuplicateSkipsOtherInstrumentsAndTheBase)
{
    // Base and Player differ in both values, so the checks can tell what was copied: FXBus_Rev
    // goes from 0.2 to the base's 0.9, while Volume must stay 0.4 and not become 0.1.
    PresetRecipe base = Recipe("Base", {{"FXBus_Rev", 0.9f}, {"Volume", 0.1f}});
    base.instrument = 60;
    PresetRecipe player = Recipe("Player", {{"FXBus_Rev", 0.2f}, {"Volume", 0.4f}});
    player.instrument = 60;
    MakeTree({base, player, Recipe("Pad")});
    Controller controller(mManager, nullptr);
    // The pack would list only presets of the tool's instrument. The result list brings the two
    // presets of instrument 60 and Pad together in one run.
    UseResultList(controller, {base, player, Recipe("Pad")});
    RunToEnd(controller, [&] { controller.DuplicateEffectsFromBasePreset("Base"); });
    // Pad, not of the preset player, is counted as left as it was.
    EXPECT_EQ(controller.GetStatusMessage(), "Duplicate FX from Base: OK (1 not changed)");
    EXPECT_EQ(controller.GetStatusKind(), Controller::kStatusFailure);
    const PresetData copied = ReadBack(player);
    EXPECT_FLOAT_EQ(copied.mParameterValues.at("FXBus_Rev"), 0.9f);
    EXPECT_FLOAT_EQ(copied.mParameterValues.at("Volume"), 0.4f);
    EXPECT_EQ(ReadBack(Recipe("Pad")).mParameterValues.count("FXBus_Rev"), 0u);
}

TEST_F(SoundDesignBatchEdits, CancelBeforeTheListChangesNothing)
{
    MakeTree({Recipe("Pad")});
    Controller controller(mManager, nullptr);
    controller.SetPack("P");
    // The list is asked of this (message) thread, which does not answer
    // before the cancel.
    controller.RunTask([&] { controller.AffixPresetNames("New ", true, true); });
    controller.RequestCancel();
    // The task waits for an answer from this thread, so messages must be pumped until it ends.
    // Blocking here without pumping would leave both sides waiting.
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return controller.GetTaskState() == Controller::kFinished; }));
    controller.AcknowledgeTask();
    // The status is still the one set at the start of the run. "Affix Changed" here would mean
    // that the batch went on to its end after the cancel.
    EXPECT_EQ(controller.GetStatusMessage(), "Setting Affix");
    EXPECT_TRUE(fs::exists(FileOf(Recipe("Pad"))));
}

TEST_F(SoundDesignBatchEdits, WithoutBrowserEveryEditStops)
{
    // No MakeTree in this test, so the manager has no browser to ask for presets.
    Controller controller(mManager, nullptr);
    controller.SetPack("P");
    const Controller::Task tasks[] = {
        [&] { controller.AffixPresetNames("x", true, true); },
        [&] { controller.SetParameterOfPresets("Volume", "0.1", "="); },
        [&] { controller.FilterPresetsByParameter("Volume", FilterOperator::Equal, 0); }};
    for (const Controller::Task& task : tasks)
    {
        // An exception thrown inside a task does not reach the caller. It ends the task and
        // becomes the status, with "Task failed: " in front.
        RunToEnd(controller, task);
        EXPECT_EQ(controller.GetStatusMessage(),
                  std::string("Task failed: ") + Controller::kNoBrowserMessage);
    }
    // These two are called directly and not as tasks, so the same error comes out as an exception
    // that the caller has to catch.
    EXPECT_THROW(controller.CheckSameInstrument(), std::runtime_error);
    EXPECT_THROW(controller.ResetMacros(0, false), std::runtime_error);
}

// Each "Check" says what the presets listed now share: a pack of the
// preset player checked before leaves no mark on the next one, whose
// parameter filter reads the presets' own parameters.
// The check reads each listed file: a file that cannot be read counts as
// instrument 0, which the first presets pass over and a later one differs
// by; an empty pack shares its instrument. (A pack lists the presets of the
// tool's instrument only.)
TEST_F(SoundDesignBatchEdits, CheckSameInstrumentCountsAnUnreadFileAsInstrumentZero)
{
    const struct
    {
        const char* label;
        // One entry for each preset in the order of the pack; true means that its file is spoiled
        // after it is made.
        std::vector<bool> unread;
        bool same;
    } cases[] = {
        {"an empty pack", {}, true},
        {"an unread first file", {true, false, false}, true},
        {"an unread file after a preset", {false, true}, false},
    };
    int packNumber = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // A pack of its own for each case: the files of the cases before stay.
        const std::string pack = "Check" + std::to_string(++packNumber);
        std::vector<PresetRecipe> recipes;
        for (std::size_t i = 0; i < c.unread.size(); ++i)
        {
            PresetRecipe recipe = Recipe(std::string(1, static_cast<char>('A' + i)));
            recipe.pack = pack;
            recipes.push_back(recipe);
        }
        MakeTree(recipes);
        for (std::size_t i = 0; i < c.unread.size(); ++i)
            if (c.unread[i])
                std::ofstream(FileOf(recipes[i]), std::ios::binary | std::ios::trunc) << "not a preset";
        Controller controller(mManager, nullptr);
        controller.SetPack(pack);
        // Makes sure the spoiled files are still listed. If the pack dropped them, the cases would
        // pass without testing anything.
        ASSERT_EQ(controller.GetPresetsOfPack().size(), c.unread.size());
        controller.CheckSameInstrument();
        // For {true, false, false} the instruments read are 0, then the same one twice: the
        // leading 0 is passed over and they agree. For {false, true} the 0 comes after a real
        // instrument and counts as a difference.
        EXPECT_EQ(controller.mSingleInstrument, c.same);
        EXPECT_EQ(controller.GetStatusMessage(), c.same ? "All presets shared the same instrument"
                                                        : "All presets doesnt share the same instrument");
        EXPECT_EQ(controller.GetStatusKind(),
                  c.same ? Controller::kStatusSuccess : Controller::kStatusFailure);
    }
}

TEST_F(SoundDesignBatchEdits, CheckSameInstrumentSaysWhatThisListShares)
{
    PresetRecipe a = Recipe("A", {{"_Slot1_Cutoff", 0.5f}});
    a.instrument = 60;
    PresetRecipe b = Recipe("B", {{"_Slot1_Cutoff", 0.2f}});
    b.instrument = 60;
    PresetRecipe other = Recipe("C", {{"Cutoff", 0.5f}});
    MakeTree({a, b, other});
    Controller controller(mManager, nullptr);
    UseResultList(controller, {a, b});
    controller.CheckSameInstrument();
    EXPECT_TRUE(controller.mSingleInstrument);
    EXPECT_TRUE(controller.mSingleInstrumentIsBrimsel);
    EXPECT_EQ(controller.GetStatusMessage(), "All presets shared the same instrument");
    // The same controller goes on with another list, so the mark left by the first check must be
    // cleared by the second.
    UseResultList(controller, {other});
    controller.CheckSameInstrument();
    EXPECT_TRUE(controller.mSingleInstrument);
    EXPECT_FALSE(controller.mSingleInstrumentIsBrimsel);
    // Shows what the cleared mark is for. With the mark still set, the filter would look for
    // "_Slot1_Cutoff", which this preset does not have, and find nothing.
    RunToEnd(controller, [&] { controller.FilterPresetsByParameter("Cutoff", FilterOperator::Equal, 0.5f); });
    EXPECT_EQ(controller.GetStatusMessage(), "1 presets match. See the result list");
    EXPECT_TRUE(fs::exists(mExport / "Cutoff.csv"));

    // C has the tool's instrument and A has instrument 60, so the list is mixed and the check must
    // say so.
    UseResultList(controller, {other, a});
    controller.CheckSameInstrument();
    EXPECT_FALSE(controller.mSingleInstrument);
    EXPECT_EQ(controller.GetStatusMessage(), "All presets doesnt share the same instrument");
    EXPECT_EQ(controller.GetStatusKind(), Controller::kStatusFailure);
}

TEST_F(SoundDesignBatchEdits, ResetMacrosRemovesTheMacrosAndKeepsTheRest)
{
    MakeTree({Recipe("Pad", {{"Volume", 0.5f}, {"__Macro1", 0.3f}, {"__Macro2", 0.4f}})});
    Controller controller(mManager, nullptr);
    controller.SetPack("P");
    controller.ResetMacros(1, true); // "2": through the instance, which this manager has not
    EXPECT_EQ(controller.GetStatusMessage(), "Reset Macros Done");
    // The single reset works through the playing instance. There is none here, so __Macro1 is
    // still in the file, and the preset must keep its instrument.
    PresetData one = ReadBack(Recipe("Pad"));
    EXPECT_EQ(one.mId.mInstrumentId, kInstrument);
    EXPECT_EQ(one.mParameterValues.count("__Macro1"), 1u);
    // Resetting all works on the stored values and needs no instance. The macro entries are erased
    // rather than set to 0, and other parameters such as Volume stay.
    controller.ResetMacros(0, false); // "All"
    const PresetData all = ReadBack(Recipe("Pad"));
    EXPECT_EQ(all.mParameterValues.count("__Macro1"), 0u);
    EXPECT_EQ(all.mParameterValues.count("__Macro2"), 0u);
    EXPECT_FLOAT_EQ(all.mParameterValues.at("Volume"), 0.5f);
}

TEST_F(SoundDesignBatchEdits, ResettingOneMacroReloadsThatMacroInEverySlotOfTheInstance)
{
    MakeTree({Recipe("Pad", {{"Volume", 0.5f}, {"__Macro2", 0.4f}})});
    std::map<std::string, float> bank{{"Volume", 0.5f}};
    mManager.UseInstance(bank);
    // The instance plays a preset of another bank.
    PresetDataId& playing = mManager.GetCurrentPresetRef().mId;
    playing.mName = "Playing";
    playing.mPackName = "Other";
    playing.mInstrumentId = kInstrument;
    Controller controller(mManager, nullptr);
    controller.SetPack("P");
    controller.ResetMacros(1, true); // "2"
    EXPECT_EQ(controller.GetStatusMessage(), "Reset Macros Done");
    EXPECT_EQ(controller.GetStatusKind(), Controller::kStatusSuccess);
    using Reload = SoundDesignManager::MacroReload;
    // One reload for each of the slots 0, 1 and 2, all for macro index 1, which is the one shown
    // as "2".
    EXPECT_EQ(mManager.mMacroReloads, (std::vector<Reload>{{0, 1, true}, {1, 1, true}, {2, 1, true}}));
    // Saved back where it lies, as itself, a preset of this instrument: not
    // under the identity of the preset the instance played.
    ASSERT_TRUE(fs::exists(FileOf(Recipe("Pad"))));
    const PresetData saved = ReadBack(Recipe("Pad"));
    EXPECT_EQ(saved.mId.mName, "Pad");
    EXPECT_EQ(saved.mId.mPackName, "P");
    EXPECT_EQ(saved.mId.mInstrumentId, kInstrument);
    // The save goes through the instance, whose current preset is called Playing. If that identity
    // were used for saving, a file of that name would appear in the pack.
    EXPECT_FALSE(fs::exists(FileOf(Recipe("Playing"))));
    EXPECT_EQ(NamesInPack(controller), (std::vector<std::string>{"Pad"}));
}

// --- automatic fixes --------------------------------------------------------------------

class SoundDesignFixes : public SoundDesignBatchEdits
{
protected:
    // A finding of code about the preset of recipe, as the run records it.
    void AddFinding(Controller& controller, int32_t code, const PresetRecipe& recipe, int32_t index)
    {
        // The finding is built from the file as it lies on disk, so the recipe must have been
        // written first. Results are kept by code, and one code can hold findings of several
        // presets.
        PresetData preset = ReadBack(recipe);
        controller.errorResults.AddResult(code, "finding", preset, index);
    }
};

TEST_F(SoundDesignFixes, AFixRewritesTheFileAndResolvesOnlyItsFinding)
{
    MakeTree({Recipe("Big_Bass_")});
    Controller controller(mManager, nullptr);
    // Two findings about one file, so that a fix of the first can be seen to leave the second in
    // place.
    AddFinding(controller, 4, Recipe("Big_Bass_"), 0);
    AddFinding(controller, 12, Recipe("Big_Bass_"), 0);
    // A copy and not a reference: ApplyFix takes the finding out of the list, and a reference into
    // that list would then point at nothing.
    PresetCheckResult result = controller.errorResults.results.at(4).front();
    ASSERT_TRUE(FixPresetCheckResult(result));
    EXPECT_TRUE(ApplyFix(controller, result, true));
    EXPECT_EQ(controller.GetStatusMessage(), "Fixed Big Bass");
    EXPECT_FALSE(fs::exists(FileOf(Recipe("Big_Bass_"))));
    EXPECT_EQ(ReadBack(Recipe("Big Bass")).mId.mName, "Big Bass");
    // The code's whole entry goes once its last finding is resolved; an empty list is not left
    // behind.
    EXPECT_EQ(controller.errorResults.results.count(4), 0u);
    ASSERT_EQ(controller.errorResults.results.at(12).size(), 1u);
    // The file was renamed under the remaining finding, which must name the same path as the fixed
    // result. Otherwise a later fix of code 12 would look in the wrong place.
    EXPECT_EQ(controller.errorResults.results.at(12).front().filePath, result.filePath);
}

TEST_F(SoundDesignFixes, FixAllWritesThePassingFixesAndCountsThem)
{
    mManager.mSoundDesignMode = true;
    MakeTree({Recipe("deep pad"), Recipe("warm pad (dark)"), Recipe("soft keys")});
    Controller controller(mManager, nullptr);
    // Three findings of one code, of which the middle one cannot be fixed: after its words are
    // capitalised, "Warm Pad (Dark)" still does not pass. It stands between the other two to show
    // that the run goes on after it.
    AddFinding(controller, 5, Recipe("deep pad"), 0);
    AddFinding(controller, 5, Recipe("warm pad (dark)"), 1);
    AddFinding(controller, 5, Recipe("soft keys"), 2);
    const std::string failing = ReadFile(FileOf(Recipe("warm pad (dark)")));
    // The question names the files the fixes that pass move; Ok at once.
    std::string asked;
    // Takes the place of the dialog. onOk is called inside the question itself, so FixAll has
    // finished when it returns and no messages need to be pumped.
    controller.SetQuestion(
        [&asked](const std::string&, const std::string& message, std::function<void()> onOk)
        {
            asked = message;
            onOk();
        });
    TabPresetValidator tab(controller, 800, 600);
    auto group = std::make_unique<GroupPresetToValidate>(5, controller.errorResults.results.at(5), true,
                                                         controller, tab, 770, 300);
    group->FixAll();
    const std::string folder = GetInstrumentName(kInstrument) + "/User/P/";
    // The question is put before anything is written and covers only the fixes that pass: 2 files
    // of 3, each with its old and new place. The preset in brackets is not mentioned.
    EXPECT_EQ(asked, "Fix All rewrites 2 preset files (2 moved):\nmoves " + folder + "deep pad to " + folder +
                         "Deep Pad\nmoves " + folder + "soft keys to " + folder + "Soft Keys");
    EXPECT_EQ(controller.GetStatusMessage(), "Fixed 2 Presets");
    // Two presets were fixed, but one finding is still open, so the run as a whole counts as a
    // failure.
    EXPECT_EQ(controller.GetStatusKind(), Controller::kStatusFailure);
    EXPECT_TRUE(fs::exists(FileOf(Recipe("Deep Pad"))));
    EXPECT_TRUE(fs::exists(FileOf(Recipe("Soft Keys"))));
    // FixAll leaves a fix that does not pass unwritten, and its finding is the only one still
    // listed.
    EXPECT_EQ(ReadFile(FileOf(Recipe("warm pad (dark)"))), failing);
    ASSERT_EQ(controller.errorResults.results.at(5).size(), 1u);
    EXPECT_EQ(controller.errorResults.results.at(5).front().preset.mId.mName, "warm pad (dark)");
}

TEST_F(SoundDesignFixes, ASingleFixThatStillFailsIsSavedAndStaysListed)
{
    MakeTree({Recipe("warm pad (dark)")});
    Controller controller(mManager, nullptr);
    AddFinding(controller, 5, Recipe("warm pad (dark)"), 0);
    PresetCheckResult result = controller.errorResults.results.at(5).front();
    // False means that the changed preset still breaks the rule. Unlike FixAll, a single fix is
    // then saved all the same: the file gets its capitals, but the finding stays listed.
    EXPECT_FALSE(FixPresetCheckResult(result));
    EXPECT_TRUE(ApplyFix(controller, result, true, false));
    EXPECT_TRUE(fs::exists(FileOf(Recipe("Warm Pad (Dark)"))));
    ASSERT_EQ(controller.errorResults.results.at(5).size(), 1u);
    EXPECT_EQ(controller.errorResults.results.at(5).front().originalFilePath, result.filePath);
}

TEST_F(SoundDesignFixes, ARenameOntoAnotherPresetIsRefused)
{
    // The fix would turn "big bass" into "Big Bass", which is the other preset's name. Saving it
    // would overwrite that preset.
    MakeTree({Recipe("big bass"), Recipe("Big Bass")});
    Controller controller(mManager, nullptr);
    AddFinding(controller, 5, Recipe("big bass"), 0);
    const std::string before = ReadFile(FileOf(Recipe("big bass")));
    PresetCheckResult result = controller.errorResults.results.at(5).front();
    ASSERT_TRUE(FixPresetCheckResult(result));
    EXPECT_FALSE(ApplyFix(controller, result, true));
    EXPECT_EQ(controller.GetStatusKind(), Controller::kStatusFailure);
    // Searching backwards from position 0 only matches at the start, so this checks the beginning
    // of the message and leaves the rest of its text open.
    EXPECT_EQ(controller.GetStatusMessage().rfind("Error when trying to fix Big Bass", 0), 0u);
    EXPECT_EQ(ReadFile(FileOf(Recipe("big bass"))), before);
    // The refused fix has changed nothing, so the finding must stay for the designer to deal with.
    EXPECT_EQ(controller.errorResults.results.at(5).size(), 1u);
}

TEST_F(SoundDesignFixes, APlaylistEntryPresetIsNeverRewritten)
{
    MakeTree({Recipe("Pad")});
    const std::string before = ReadFile(FileOf(Recipe("Pad")));
    PresetData preset = ReadBack(Recipe("Pad"));
    // Set only in memory; the file still holds an ordinary preset. The refusal therefore depends
    // on the preset passed in and not on what is stored at the path.
    preset.mId.mPlaylistPreset = 1;
    EXPECT_EQ(Velkaro::JuceVelkaroLib::SoundDesign::RewritePresetFile(
                  mManager, FileOf(Recipe("Pad")).string(), FileOf(Recipe("Pad")).string(), preset, false),
              Velkaro::JuceVelkaroLib::SoundDesign::RewriteOutcome::kFailed);
    EXPECT_EQ(ReadFile(FileOf(Recipe("Pad"))), before);
    Controller controller(mManager, nullptr);
    controller.SetPack("P");
    EXPECT_EQ(NamesInPack(controller), (std::vector<std::string>{"Pad"}));
}

TEST_F(SoundDesignFixes, AFixWithoutBrowserThrowsItsMessage)
{
    Controller controller(mManager, nullptr);
    PresetCheckResult result;
    // The finding is filled in by hand because there is no tree to take one from.
    result.code = 9;
    result.preset.mId.mName = "N";
    result.preset.mId.mPackName = "P";
    // Caught by hand instead of with EXPECT_THROW, because the message itself is checked. Outside
    // a task it comes without the "Task failed: " in front.
    try
    {
        ApplyFix(controller, result, true);
        FAIL() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), Controller::kNoBrowserMessage);
    }
}

// --- the files the tool lists ------------------------------------------------------------

// Two files of one stored identity in two banks: "Broken/Good One" is a copy
// of "Basses/Saw Bass" made outside the program. Whatever the tool does to
// the bank Broken touches exactly Broken's files, and a user preset stays in
// the user's folders even where saves by identity go to the factory ones.
// RunToEnd for the table's steps.
void FinishTask(Controller& controller, Controller::Task task)
{
    controller.RunTask(std::move(task));
    // A failed ASSERT leaves only this function, so the caller still goes on to its own checks.
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return controller.GetTaskState() == Controller::kFinished; }));
    ASSERT_TRUE(controller.AcknowledgeTask());
}

struct ListedFileCase
{
    const char* label;
    std::function<void(Controller&)> act;
    // Paths in the three sets are relative to the instrument's folder. A file named in none of
    // them has to keep its bytes, and a new file that is not in added is an error, so a case must
    // name every effect of its action.
    std::set<std::string> changed; // rewritten where they lie
    std::set<std::string> removed;
    std::set<std::string> added;
};

class SoundDesignListedFiles : public SoundDesignBatchEdits,
                               public ::testing::WithParamInterface<ListedFileCase>
{
protected:
    fs::path InstrumentFolder() const
    {
        return fs::path(mManager.mPresetsRootFolder) / GetInstrumentName(kInstrument);
    }

    // Every file of the instrument's folders and a checksum of its bytes.
    std::map<std::string, std::size_t> Checksums() const
    {
        // The error code keeps a missing folder from throwing: the loop then ends at once and the
        // map stays empty.
        std::map<std::string, std::size_t> sums;
        std::error_code error;
        for (fs::recursive_directory_iterator it(InstrumentFolder(), error), end; !error && it != end;
             it.increment(error))
            if (it->is_regular_file())
                sums[it->path().lexically_relative(InstrumentFolder()).string()] =
                    std::hash<std::string>{}(ReadFile(it->path()));
        return sums;
    }

    void MakeTwinTree()
    {
        PresetRecipe saw = Recipe("Saw Bass");
        saw.pack = "Basses";
        PresetRecipe lead = Recipe("Lead");
        lead.pack = "Broken";
        Write(saw);
        Write(lead);
        // The copy keeps the identity stored inside it, so the file at Broken/Good One still says
        // Saw Bass of Basses. Lead is written first because copy_file makes no folders and Broken
        // has to exist by then.
        fs::copy_file(FileOf(saw), InstrumentFolder() / "User" / "Broken" / "Good One");
        // Comes last, with no further recipes, so that the copied file already lies in its folder
        // when the tree is made.
        MakeTree({});
    }
};

TEST_P(SoundDesignListedFiles, ActOnExactlyTheListedFiles)
{
    const ListedFileCase& c = GetParam();
    mManager.mSoundDesignMode = true;
    mManager.mSoundDesignActive = true;
    MakeTwinTree();
    // Taken once the tree is complete, so the setup itself does not show up as a change.
    const std::map<std::string, std::size_t> before = Checksums();
    Controller controller(mManager, nullptr);
    controller.SetPack("Broken");
    c.act(controller);
    const std::map<std::string, std::size_t> after = Checksums();

    // Each file that was there before must be gone, rewritten or untouched, as the case says.
    // Basses/Saw Bass appears in no case, so an edit that followed the stored identity instead of
    // the path is caught here.
    for (const auto& [file, sum] : before)
    {
        if (c.removed.count(file) != 0)
            EXPECT_EQ(after.count(file), 0u) << file << " stays";
        else if (c.changed.count(file) != 0)
            EXPECT_TRUE(after.count(file) != 0 && after.at(file) != sum) << file << " not rewritten";
        else
            EXPECT_TRUE(after.count(file) != 0 && after.at(file) == sum) << file << " touched";
    }
    for (const auto& [file, sum] : after)
        if (before.count(file) == 0)
            EXPECT_EQ(c.added.count(file), 1u) << file << " written";
    // Good One is the telling file: it stored Saw Bass of Basses, so after a move or rename it
    // must hold the name and pack of the place where it now lies.
    for (const std::string& file : c.added)
    {
        ASSERT_EQ(after.count(file), 1u) << file << " missing";
        // The rewritten file holds the identity of its place.
        PresetData written;
        ASSERT_TRUE(IPresetManager::ReadPresetFile((InstrumentFolder() / file).string(), written, false));
        EXPECT_EQ(written.mId.mPackName, fs::path(file).parent_path().filename().string());
        EXPECT_EQ(written.mId.mName, fs::path(file).filename().string());
    }
}

// The fix moves one file from the user's folders to the factory ones and leaves Lead alone. The
// prefix renames both files inside the user's folder, and the parameter edit rewrites both in
// place.
INSTANTIATE_TEST_SUITE_P(
    SoundDesign, SoundDesignListedFiles,
    ::testing::Values(ListedFileCase{"FixInvalidFactory",
                                     [](Controller& controller)
                                     {
                                         FinishTask(controller, [&] { controller.ValidatePack(); });
                                         // The bank lists "Good One" first.
                                         const auto group = controller.errorResults.results.find(
                                             Velkaro::JuceVelkaroLib::SoundDesign::CheckCode::kFactory);
                                         // A failed ASSERT only leaves this lambda. The comparison
                                         // of the files afterwards still runs and reports that
                                         // nothing moved.
                                         ASSERT_NE(group, controller.errorResults.results.end());
                                         PresetCheckResult result = group->second.front();
                                         // Index 0 is Good One, so the fix is applied to the
                                         // copied file and not to Lead.
                                         ASSERT_EQ(result.presetIndex, 0);
                                         ASSERT_TRUE(FixPresetCheckResult(result));
                                         EXPECT_TRUE(ApplyFix(controller, result, true));
                                     },
                                     {},
                                     {"User/Broken/Good One"},
                                     {"Factory/Broken/Good One"}},
                      ListedFileCase{"AffixPrefix",
                                     [](Controller& controller) {
                                         FinishTask(controller,
                                                    [&] { controller.AffixPresetNames("SD_", true, true); });
                                     },
                                     {},
                                     {"User/Broken/Good One", "User/Broken/Lead"},
                                     {"User/Broken/SD_Good One", "User/Broken/SD_Lead"}},
                      ListedFileCase{"SetParameter",
                                     [](Controller& controller) {
                                         // The recipes start with Volume at 0.5, so 0.25 changes
                                         // the bytes of both files and with them their checksums.
                                         FinishTask(
                                             controller, [&]
                                             { controller.SetParameterOfPresets("Volume", "0.25", "="); });
                                     },
                                     {"User/Broken/Good One", "User/Broken/Lead"},
                                     {},
                                     {}}),
    [](const ::testing::TestParamInfo<ListedFileCase>& info) { return std::string(info.param.label); });

// A fix rewrites a preset as its file stores it, changed only by the fix: a
// factory sample stays named inside the resources ("Samples/Factory/...")
// rather than by this machine's path to it, which no other machine has.
TEST_F(SoundDesignBatchEdits, AFixKeepsTheSamplePathsItsFileStores)
{
    constexpr const char* kStored = "Samples/Factory/Waveforms/Saw.wav";
    const ScopedShippedResources shipped;
    PresetRecipe lead = Recipe("Lead", {{"Volume", 0.5f}}, {{"KeyboardZone1_SamplePath", kStored}});
    // The missing full stop is the only thing this test wants fixed; the sample path is there to
    // show what else the rewrite might touch.
    lead.comment = "Bright and round";
    MakeTree({lead});
    Controller controller(mManager, nullptr);
    controller.SetPack(lead.pack);
    FinishTask(controller, [&] { controller.ValidatePack(); });
    // This finding is a warning, so it is looked up in warningResults and not in errorResults as
    // in the tests above.
    const auto group = controller.warningResults.results.find(
        Velkaro::JuceVelkaroLib::SoundDesign::CheckCode::kCommentFinalPoint);
    ASSERT_NE(group, controller.warningResults.results.end());
    PresetCheckResult result = group->second.front();
    ASSERT_TRUE(FixPresetCheckResult(result));
    ASSERT_TRUE(ApplyFix(controller, result, true));

    PresetData written;
    ASSERT_TRUE(IPresetManager::ReadPresetFile(FileOf(lead).string(), written, false));
    // Proves that the fix was really written. Without this check an untouched file would pass the
    // two checks on the stored strings below.
    EXPECT_EQ(written.mId.mComment, "Bright and round.");
    EXPECT_EQ(written.mStringValues["KeyboardZone1_SamplePath"], kStored);
    EXPECT_EQ(written.mStringValues.size(), 1u) << "the fix adds no value the file did not store";
}

} // namespace
} // namespace sound_design_test
