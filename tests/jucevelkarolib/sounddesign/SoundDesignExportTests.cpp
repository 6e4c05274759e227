// ctest-labels: tsan
// The pack exports of the sound-design tool, each read back by another
// tool: the descriptor by Python's YAML reader, the CSV by Python's csv
// module, the in-app archive by unzip and zipinfo.

#include <algorithm>

#include "basictools/Resources.h"
#include "jucevelkarolib/src/preset/FactoryContent.h"
#include "jucevelkarolib/src/sounddesign/SoundDesignExports.h"
#include "jucevelkarolib/src/sounddesign/TabExport.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetCheckMessages.h"
#include "tests/jucevelkarolib/sounddesign/SoundDesignFixture.h"

namespace sound_design_test
{
namespace
{

using Controller = SoundDesignerModeController;
using Velkaro::JuceVelkaroLib::TabExport;

// Shared base for the export tests. A test writes presets with MakeTree, picks a pack, then hands
// the export to RunToEnd, which runs it on the controller's worker, pumps messages until the task
// is finished and acknowledges it, so status, progress and files are read only after the export
// has ended. The written file is then judged by an outside reader rather than by the program's own
// code, so a mistake shared by writer and reader cannot hide.
class ExportTest : public SoundDesignTree
{
protected:
    // Runs a Python program over a file; its output.
    std::string Python(const std::string& program, const fs::path& file)
    {
        // One script name serves every call in a test: the next call overwrites it, so calls must
        // follow one another and not overlap.
        const fs::path script = mRoot.GetPath() / "check.py";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the script before python3 opens it. A named stream still open at the next line could
        // leave Python an empty or cut-off program.
        std::ofstream(script) << program;
        // Standard error is merged into the output, so when a Python assert fails its traceback
        // lands in the compared string and shows up in the test's failure message instead of a
        // bare mismatch.
        return Run("python3 " + Quote(script.string()) + " " + Quote(file.string()) + " 2>&1");
    }
};

TEST_F(ExportTest, DescriptorReadsBackAsYaml)
{
    // The names carry what YAML would misread unquoted: a colon and space, a space and hash, a
    // leading dash and space. "Ann" is part of "Anna", so a designer list that looked for repeats
    // by substring would drop her. "Pad" and "PAD" are counted apart but both written in lower
    // case, which is why the distribution below has pad twice, with 1 and with 2.
    MakeTree({{"My: Pack #1", "Alpha: one", "Anna", "Pad"},
              {"My: Pack #1", "Bravo #2", "Ann", "PAD"},
              {"My: Pack #1", "Charlie", "Bob", "Keys"},
              {"My: Pack #1", "- Delta", "Anna", "Pad"}});
    Controller controller(mManager, nullptr);
    controller.SetPack("My: Pack #1");
    RunToEnd(controller, [&controller] { controller.ExportPackToYamlFormat(); });
    EXPECT_EQ(controller.GetStatusMessage(), "Successfully exported My: Pack #1 to .YAML");
    EXPECT_DOUBLE_EQ(controller.GetProgress(), 1.0);
    // The colon, spaces and hash of the pack name stay in the file name; path separators are what
    // gets replaced, as PackNamesStayOneFileName shows.
    const fs::path file = mExport / "My: Pack #1_info.yml";
    ASSERT_TRUE(fs::exists(file));
    // The presets come back in name order, "- Delta" first, and the designers in the order that
    // list first meets them, each followed by " , " including the last. Entries written without a
    // value read back as None, so previewable is five Nones rather than an empty list.
    const std::string out = Python(R"py(import sys, yaml
doc = yaml.safe_load(open(sys.argv[1], encoding='utf-8'))
assert doc['name'] == 'My: Pack #1', doc['name']
assert doc['sound_designer'] == 'Anna , Ann , Bob , ', doc['sound_designer']
assert doc['preset_count'] == 4
assert doc['all_presets'] == ['- Delta', 'Alpha: one', 'Bravo #2', 'Charlie'], doc['all_presets']
assert doc['sounds_distribution'] == [{'type': 'keys', 'nb': 1}, {'type': 'pad', 'nb': 1}, {'type': 'pad', 'nb': 2}], doc['sounds_distribution']
assert doc['plugins_distribution'] == [{'slug': 'tavorin', 'nb': 4}], doc['plugins_distribution']
assert doc['previewable'] == [None] * 5
assert doc['demo_songs'] == [{'title': None, 'file': None}]
assert doc['product_id'] == 'TBD' and doc['is_inapp'] is True and doc['price'] == 500
print('OK')
)py",
                                   file);
    EXPECT_EQ(out, "OK\n");
}

TEST_F(ExportTest, EmptyPackStillGivesAReadableDescriptor)
{
    // The tree is not empty, but no preset belongs to the pack chosen below. The export must
    // therefore write a descriptor with a count of 0, and a list key without items, which YAML
    // reads as None and not as an empty list.
    MakeTree({{"Keys", "Alpha"}});
    Controller controller(mManager, nullptr);
    controller.SetPack("Nothing");
    RunToEnd(controller, [&controller] { controller.ExportPackToYamlFormat(); });
    const std::string out = Python(R"py(import sys, yaml
doc = yaml.safe_load(open(sys.argv[1]))
assert doc['preset_count'] == 0 and doc['sound_designer'] == '' and doc['all_presets'] is None
print('OK')
)py",
                                   mExport / "Nothing_info.yml");
    EXPECT_EQ(out, "OK\n");
}

TEST_F(ExportTest, CsvAndCommentsReadBackCellForCell)
{
    // Each row tries a different trap: a delimiter inside a cell, quotes and a line break inside a
    // cell, and texts starting with =, - or @, which spreadsheet programs may take for a formula.
    MakeTree({{"Keys", "=SUM(A1)", "Ada, Lovelace", "Keys", "warm, \"round\"\nsecond line"},
              {"Keys", "Plain", "Bob", "Pad", "-3 dB pad"},
              {"Keys", "@home", "Bob", "Pad", ""}});
    Controller controller(mManager, nullptr);
    controller.SetPack("Keys");
    TabExport tab(controller);
    RunToEnd(controller, [&tab] { tab.ExportPackToCsv(); });
    EXPECT_EQ(controller.GetStatusMessage(), "Successfully exported to CSV");
    // Opening with newline='' hands line breaks to the csv module untouched, which it needs to
    // keep the one inside the quoted comment. Cells starting with =, @ or - come back with an
    // apostrophe in front. The comment loses its comma, while the designer "Ada, Lovelace" keeps
    // hers.
    const std::string out = Python(R"py(import sys, csv
rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))
assert rows[0] == ['Preset', 'Designer', 'Bank', 'Instrument', 'Type', 'Comment', 'Styles'], rows[0]
assert all(len(r) == 7 for r in rows), rows
byname = {r[0]: r for r in rows[1:]}
assert sorted(byname) == ["'=SUM(A1)", "'@home", 'Plain'], sorted(byname)
assert byname["'=SUM(A1)"][1] == 'Ada, Lovelace'
assert byname["'=SUM(A1)"][5] == 'warm "round"\nsecond line', repr(byname["'=SUM(A1)"][5])
assert byname['Plain'][5] == "'-3 dB pad"
assert byname['Plain'][3] == 'Tavorin', byname['Plain'][3]
print('OK')
)py",
                                   mExport / "Keys.csv");
    EXPECT_EQ(out, "OK\n");

    RunToEnd(controller, [&tab] { tab.ExportPackComments(); });
    EXPECT_EQ(controller.GetStatusMessage(), "Successfully exported comments to text");
    // The text export changes nothing: no apostrophes, and the comma is still there. An empty
    // comment still gets its entry, "[@home] ", and a blank line closes each one.
    EXPECT_EQ(ReadFile(mExport / "Keys_COMMENTS.txt"),
              "[=SUM(A1)] warm, \"round\"\nsecond line\n\n[@home] \n\n[Plain] -3 dB pad\n\n");
}

// A preset whose file cannot be read has no row: the status says how many
// the table lacks rather than a plain success.
TEST_F(ExportTest, CsvSaysHowManyPresetsItCouldNotRead)
{
    MakeTree({{"Keys", "Alpha"}, {"Keys", "Broken"}, {"Keys", "Charlie"}});
    // Overwritten after MakeTree, so the browser's index still lists the preset while its file
    // holds nothing but the start of an archive header. Doing this before indexing would test the
    // indexing instead of the export.
    std::ofstream(FileOf({"Keys", "Broken"}), std::ios::trunc) << "22 serialization::archive 19";
    Controller controller(mManager, nullptr);
    controller.SetPack("Keys");
    TabExport tab(controller);
    RunToEnd(controller, [&tab] { tab.ExportPackToCsv(); });
    EXPECT_EQ(controller.GetStatusMessage(), "Exported to CSV without 1 preset that could not be read");
    // The kind is failure even though the table was written: the file read back below still holds
    // the two readable presets.
    EXPECT_EQ(controller.GetStatusKind(), Controller::kStatusFailure);
    const std::string out = Python(R"py(import sys, csv
rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))
print(','.join(r[0] for r in rows[1:]))
)py",
                                   mExport / "Keys.csv");
    EXPECT_EQ(out, "Alpha,Charlie\n");
}

TEST_F(ExportTest, PackNamesStayOneFileName)
{
    MakeTree({{"Keys", "Alpha"}});
    Controller controller(mManager, nullptr);
    controller.SetPack("../up/Keys");
    RunToEnd(controller, [&controller] { controller.ExportPackToYamlFormat(); });
    EXPECT_TRUE(fs::exists(mExport / ".._up_Keys_info.yml"));
    // This is where the pack name would lead if its "../up" were followed as a path from the
    // export folder.
    EXPECT_FALSE(fs::exists(mExport.parent_path() / "up"));
    // Both kinds of slash become an underscore. The names "." and "..", which mean folders, have
    // each dot replaced, so ".." gives "__"; dots in a longer name such as "...x" stay. An empty
    // name stays empty.
    const struct
    {
        std::string pack;
        std::string file;
    } cases[] = {{"a/b", "a_b"}, {"a\\b", "a_b"}, {"..", "__"}, {".", "_"}, {"...x", "...x"}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(Velkaro::JuceVelkaroLib::SoundDesignText::PackFileComponent(c.pack), c.file) << c.pack;
}

TEST_F(ExportTest, UnwritableFileIsReportedNotSucceeded)
{
    MakeTree({{"Keys", "Alpha"}});
    // This folder is never created, so opening any file in it fails. The exports are expected to
    // report that and not to create the folder themselves.
    mManager.mPreferences[Controller::kExportFolderPreference] = (mRoot.GetPath() / "missing").string();
    Controller controller(mManager, nullptr);
    controller.SetPack("Keys");
    TabExport tab(controller);
    for (const auto& task :
         std::vector<Controller::Task>{[&] { tab.ExportPackToCsv(); }, [&] { tab.ExportPackComments(); },
                                       [&] { tab.ExportSpellIssues(); },
                                       [&] { controller.ExportPackToYamlFormat(); }})
    {
        RunToEnd(controller, task);
        EXPECT_EQ(controller.GetStatusMessage(), "Error when trying to open file");
        EXPECT_EQ(controller.GetStatusKind(), Controller::kStatusFailure);
    }
}

// Adds the listing of an in-app archive. These exports leave two things under the export folder:
// the run's files in Keys_InApp, inside a subfolder whose name differs from run to run, and
// Keys_InApp.zip beside it.
class InAppExportTest : public ExportTest
{
protected:
    std::string ArchiveNames(const fs::path& archive)
    {
        // The sed step strips the run folder, named as digits, underscore, digits, h, digits, from
        // the front of each entry. Without it the listing would differ at each run and could not
        // be compared with a fixed text; sorting removes the dependence on the order of entries in
        // the archive.
        return Run("zipinfo -1 " + Quote(archive.string()) + " | sed 's|^[0-9]*_[0-9]*h[0-9]*/||' | sort");
    }
};

TEST_F(InAppExportTest, ArchiveHoldsCopiesSamplesAndBundleAndSourcesStayAsTheyWere)
{
    // Both samples exist and both are named by a preset, yet the listing below expects Pluck.wav
    // alone under samples/: Sine.wav is not delivered as a separate file.
    const fs::path pluck = MakeWav("Pluck.wav");
    const fs::path sine = MakeWav("Sine.wav");
    MakeTree({{"Keys", "Alpha", "Ada", "Keys", "", pluck.string()},
              {"Keys", "Bravo", "Ada", "Keys", "", sine.string()},
              {"Keys", "Charlie"}});
    const std::string before[] = {ReadFile(FileOf({"Keys", "Alpha"})), ReadFile(FileOf({"Keys", "Bravo"})),
                                  ReadFile(FileOf({"Keys", "Charlie"}))};
    Controller controller(mManager, nullptr);
    controller.SetPack("Keys");
    RunToEnd(controller, [&controller] { controller.ExportPackToInAppFormat(); });
    EXPECT_EQ(controller.GetStatusMessage(), "Successfully exported Keys to InApp");
    EXPECT_EQ(controller.GetStatusKind(), Controller::kStatusSuccess);

    const fs::path archive = mExport / "Keys_InApp.zip";
    // Run leaves code untouched when the command cannot be started, so beginning at -1 makes that
    // case fail the check for 0 too. The command itself has unzip test every entry against its
    // checksum.
    int code = -1;
    Run("unzip -tq " + Quote(archive.string()) + " >/dev/null 2>&1", &code);
    EXPECT_EQ(code, 0);
    // The run folder's own entry comes first, as an empty line here.
    EXPECT_EQ(ArchiveNames(archive), "\nKeys.brmx\npresets/\npresets/tavorin/\npresets/tavorin/Alpha\n"
                                     "presets/tavorin/Bravo\npresets/tavorin/Charlie\nsamples/\n"
                                     "samples/tavorin/\nsamples/tavorin/Pluck.wav\n");
    // Every file is deflated: the bundle, three presets and one sample.
    EXPECT_EQ(Run("zipinfo " + Quote(archive.string()) + " | grep -v '/$' | grep -c ' defX \\| defN '"),
              "5\n");
    // The bundle's entry of a preset carries the sample it names.
    const std::string carried =
        Run("cd " + Quote(mExport.string()) + " && unzip -p \"$(find Keys_InApp -name Keys.brmx)\" " +
            Quote(GetInstrumentName(kInstrument) + "/User/Keys/Alpha") + " | grep -c WAVEfmt");
    // MakeWav writes "WAVEfmt " into the header of its files, so finding it in the bundle's Alpha
    // entry shows the audio itself is embedded there, not just its path. grep -c counts matching
    // lines.
    EXPECT_EQ(carried, "1\n");
    EXPECT_EQ(ReadFile(FileOf({"Keys", "Alpha"})), before[0]);
    EXPECT_EQ(ReadFile(FileOf({"Keys", "Bravo"})), before[1]);
    EXPECT_EQ(ReadFile(FileOf({"Keys", "Charlie"})), before[2]);
    // The copies are the files themselves.
    for (const auto& entry : fs::recursive_directory_iterator(mExport / "Keys_InApp"))
        if (entry.path().filename() == "Alpha")
            EXPECT_EQ(ReadFile(entry.path()), before[0]);
}

TEST_F(InAppExportTest, MissingSampleStopsBeforeBundleAndArchive)
{
    // The path is named by the preset but no file is ever made there. The status must give the
    // full path, so that the designer can find the preset's missing sample.
    const fs::path gone = mRoot.GetPath() / "Samples" / "Gone.wav";
    MakeTree({{"Keys", "Alpha", "Ada", "Keys", "", gone.string()}});
    Controller controller(mManager, nullptr);
    controller.SetPack("Keys");
    RunToEnd(controller, [&controller] { controller.ExportPackToInAppFormat(); });
    EXPECT_EQ(controller.GetStatusMessage(), "Error ! The sample " + gone.string() + " doesn't exist");
    EXPECT_EQ(controller.GetStatusKind(), Controller::kStatusFailure);
    EXPECT_FALSE(fs::exists(mExport / "Keys_InApp.zip"));
}

TEST_F(InAppExportTest, UnreadablePresetIsListedInTheFileTheStatusNames)
{
    namespace CheckCode = Velkaro::JuceVelkaroLib::SoundDesign::CheckCode;
    MakeTree({{"Keys", "Alpha"}, {"Keys", "Broken"}});
    std::ofstream(FileOf({"Keys", "Broken"}), std::ios::trunc) << "22 serialization::archive 19";
    Controller controller(mManager, nullptr);
    controller.SetPack("Keys");
    // The findings of a validation before it are not the export's.
    RunToEnd(controller, [&controller] { controller.ValidatePack(); });
    // Guards the later check that the warnings are empty: had the validation left none, that check
    // would pass even if the export never cleared the earlier findings.
    ASSERT_FALSE(controller.warningResults.Empty());
    RunToEnd(controller, [&controller] { controller.ExportPackToInAppFormat(); });
    EXPECT_EQ(controller.GetStatusMessage(), "Error KeysCheck _CONVERSION_INVALID.txt");
    EXPECT_TRUE(controller.warningResults.Empty());
    // The number of codes is asserted before the lookup below, since operator[] on the map would
    // add an empty list for a missing code and change what is being counted.
    ASSERT_EQ(controller.errorResults.results.size(), 1u);
    const auto& unreadable = controller.errorResults.results[CheckCode::kUnreadable];
    ASSERT_EQ(unreadable.size(), 1u);
    EXPECT_EQ(unreadable[0].message, "User/Keys/Broken");
    // Indexes count from 0 in the pack's order: Alpha is 0, Broken is 1.
    EXPECT_EQ(unreadable[0].presetIndex, 1);
    // Its path names the file that was not read.
    EXPECT_EQ(fs::path(unreadable[0].filePath), FileOf({"Keys", "Broken"}));
    // An unreadable preset does not stop the export as a missing sample does: the archive is still
    // written, with the report inside it.
    EXPECT_NE(ArchiveNames(mExport / "Keys_InApp.zip").find("_CONVERSION_INVALID.txt"), std::string::npos);
    // A second run starts from no findings.
    fs::remove(FileOf({"Keys", "Broken"}));
    // The file is gone from disk but the browser has not indexed again, so the preset is still in
    // the pack and fails to be read once more. A count of 1 rather than 2 shows that the first
    // run's finding was dropped.
    RunToEnd(controller, [&controller] { controller.ExportPackToInAppFormat(); });
    EXPECT_EQ(controller.errorResults.Count(), 1u);
}

TEST_F(InAppExportTest, NewerFormatFilesAreSavedAgainAndOneThatCannotBeIsLeftOut)
{
    namespace CheckCode = Velkaro::JuceVelkaroLib::SoundDesign::CheckCode;
    // Changes the format version in place. In "22 serialization::archive 10 0 7 " the first 3
    // characters, the 22 of the name, and " 10 0 " fill positions 0 to 30, so the 7 is at 31. Only
    // that digit changes and the body stays as written, so the file still reads as a preset. The
    // assertion stops the lambda if the header ever shifts.
    const auto stampVersion = [](const fs::path& file, char version)
    {
        std::string text = ReadFile(file);
        ASSERT_EQ(text.rfind("22 serialization::archive 10 0 7 ", 0), 0u);
        text[31] = version;
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    };
    Write({"Keys", "Eight"});
    Write({"Keys", "Nine"});
    Write({"Keys", "Seven"});
    // The last cannot be saved again: no temporary name fits beside it.
    const fs::path stuck = FileOf({"Keys", "Stuck"});
    Write({"Keys", "Stuck"});
    // With 250 characters used and a usual limit of 255 for a file name, hardly anything can be
    // appended to it. The preset was written under the name Stuck, so the listings further down
    // are searched for both names.
    const fs::path longName = stuck.parent_path() / std::string(250, 'x');
    fs::rename(stuck, longName);
    stampVersion(FileOf({"Keys", "Eight"}), '8');
    stampVersion(FileOf({"Keys", "Nine"}), '9');
    stampVersion(longName, '8');
    const std::string stuckBefore = ReadFile(longName);
    const std::string sevenBefore = ReadFile(FileOf({"Keys", "Seven"}));
    // Writes no preset; it indexes the four files already there. It has to come after the rename
    // and the stamping, so that the index holds the long file name.
    MakeTree({});
    Controller controller(mManager, nullptr);
    controller.SetPack("Keys");
    RunToEnd(controller, [&controller] { controller.ExportPackToInAppFormat(); });

    EXPECT_EQ(controller.GetStatusMessage(), "Error KeysCheck _CONVERSION_INVALID.txt");
    EXPECT_EQ(controller.GetStatusKind(), Controller::kStatusFailure);
    for (const char* name : {"Eight", "Nine"})
        EXPECT_EQ(ReadFile(FileOf({"Keys", name})).rfind("22 serialization::archive 10 0 7 ", 0), 0u) << name;
    // A file already at version 7 is not rewritten, and neither is the one whose saving failed:
    // both must match byte for byte what they held before the export.
    EXPECT_EQ(ReadFile(FileOf({"Keys", "Seven"})), sevenBefore);
    EXPECT_EQ(ReadFile(longName), stuckBefore);
    ASSERT_EQ(controller.errorResults.results.size(), 1u);
    const auto& failed = controller.errorResults.results[CheckCode::kUnreadable];
    ASSERT_EQ(failed.size(), 1u);
    // The index names the preset by its file.
    EXPECT_EQ(failed[0].message, "User/Keys/" + longName.filename().string() + " - write failed");
    // In file name order the pack is Eight 0, Nine 1, Seven 2 and the long name 3.
    EXPECT_EQ(failed[0].presetIndex, 3);
    // Left out of the copies and of the bundle; the others are in.
    const std::string names = ArchiveNames(mExport / "Keys_InApp.zip");
    EXPECT_EQ(names.find("Stuck"), std::string::npos) << names;
    EXPECT_EQ(names.find("xxxxxxxx"), std::string::npos) << names;
    for (const char* name : {"Eight", "Nine", "Seven"})
        EXPECT_NE(names.find(std::string("presets/tavorin/") + name + "\n"), std::string::npos) << names;
    const std::string bundled =
        Run("cd " + Quote(mExport.string()) + " && unzip -l \"$(find Keys_InApp -name Keys.brmx)\"");
    EXPECT_EQ(bundled.find("Stuck"), std::string::npos) << bundled;
    EXPECT_EQ(bundled.find("xxxxxxxx"), std::string::npos) << bundled;
    // Without this the two checks above would also pass on an empty listing, for instance if unzip
    // had found no bundle.
    EXPECT_NE(bundled.find("/Eight"), std::string::npos) << bundled;
}

// A newer-format file saved again in ours stays the preset its file stores:
// a factory sample keeps its name inside the resources ("Samples/Factory/...")
// rather than this machine's path to it, in the source file and in the
// copy the pack delivers alike.
TEST_F(InAppExportTest, AFileSavedAgainKeepsTheSamplePathsItStores)
{
    constexpr const char* kStored = "Samples/Factory/Waveforms/Saw.wav";
    // Must be in place before the export, so that the stored "Samples/Factory/..." name has a
    // resources folder to resolve against. Its destructor puts the earlier folder back, even when
    // an assertion leaves the test early.
    const ScopedShippedResources shipped;
    PresetRecipe lead{"Keys", "Lead"};
    lead.strings = {{"KeyboardZone1_SamplePath", kStored}};
    const fs::path file = Write(lead);
    std::string text = ReadFile(file);
    ASSERT_EQ(text.rfind("22 serialization::archive 10 0 7 ", 0), 0u);
    // Position 31 holds the version digit. Raising it to 8 is what makes the export save this file
    // again; at 7 it would be left as it is and the test would show nothing.
    text[31] = '8';
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    MakeTree({});
    Controller controller(mManager, nullptr);
    controller.SetPack("Keys");
    RunToEnd(controller, [&controller] { controller.ExportPackToInAppFormat(); });
    EXPECT_EQ(controller.GetStatusMessage(), "Successfully exported Keys to InApp");

    const std::string saved = ReadFile(file);
    EXPECT_EQ(saved.rfind("22 serialization::archive 10 0 7 ", 0), 0u) << "saved again in our format";
    PresetData written;
    ASSERT_TRUE(IPresetManager::ReadPresetFile(file.string(), written, false));
    EXPECT_EQ(written.mStringValues["KeyboardZone1_SamplePath"], kStored);
    EXPECT_EQ(written.mStringValues.size(), 1u) << "the export adds no value the file did not store";
    for (const auto& entry : fs::recursive_directory_iterator(mExport / "Keys_InApp"))
        if (entry.path().filename() == "Lead")
            EXPECT_EQ(ReadFile(entry.path()), saved) << "the delivered copy is the file";
}

TEST_F(InAppExportTest, CancelIsReportedAndWritesNoArchive)
{
    MakeTree({{"Keys", "Alpha"}, {"Keys", "Bravo"}});
    Controller controller(mManager, nullptr);
    controller.SetPack("Keys");
    // Cancelled as soon as the task starts.
    controller.RunTask(
        [&controller]
        {
            // Requested on the worker itself, ahead of the export, so the result does not depend
            // on timing. A cancel from the message thread could arrive after the export had
            // already ended.
            controller.RequestCancel();
            controller.ExportPackToInAppFormat();
        });
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return controller.GetTaskState() == Controller::kFinished; }));
    controller.AcknowledgeTask();
    EXPECT_EQ(controller.GetStatusMessage(), "Export cancelled");
    EXPECT_FALSE(fs::exists(mExport / "Keys_InApp.zip"));
}

// --- the shipped factory library ----------------------------------------------------------

// The factory library as the product ships it, in the presets folder of a
// sound designer's tool.
class FactoryLibraryTest : public ExportTest
{
protected:
    void SetUp() override
    {
        // Comes first because it sets the presets root that the copy below writes to. Working on a
        // copy keeps the shipped presets in the source tree unchanged whatever an export does to
        // the files.
        ExportTest::SetUp();
        mManager.mSoundDesignMode = true;
        fs::copy(fs::path(TAVORIN_SOURCE_DIR) / "resources" / "Presets", mManager.mPresetsRootFolder,
                 fs::copy_options::recursive);
        // Adds no presets and indexes the copied library, so it has to follow the copy.
        MakeTree({});
    }

    // The bank names, taken from the source tree. Each entry of the Factory folder counts as a
    // bank, so it should hold nothing but bank folders. Directory iteration has no fixed order;
    // sorting keeps the runs and their failures in the same sequence.
    static std::vector<std::string> Banks()
    {
        std::vector<std::string> banks;
        for (const auto& entry :
             fs::directory_iterator(fs::path(TAVORIN_SOURCE_DIR) / "resources/Presets/Tavorin/Factory"))
            banks.push_back(entry.path().filename().string());
        std::sort(banks.begin(), banks.end());
        return banks;
    }
};

// The designer our factory presets name is one the validation knows, in the
// built-in lists and in those of the resource folder alike.
TEST_F(FactoryLibraryTest, NoFactoryPresetNamesAnUnknownDesigner)
{
    namespace CheckCode = Velkaro::JuceVelkaroLib::SoundDesign::CheckCode;
    Controller controller(mManager, nullptr);
    for (const std::string& bank : Banks())
    {
        controller.SetPack(bank);
        RunToEnd(controller, controller.mValidationTask);
        // "<bank> is " begins both verdicts, valid and not valid, so this asks only that the
        // validation reached one. A cancelled or failed run would leave no designer findings and
        // pass the check below for the wrong reason.
        ASSERT_NE(controller.GetStatusMessage().find(bank + " is "), std::string::npos)
            << controller.GetStatusMessage();
        // Looked up with find so that a missing code adds nothing to the results. The failure text
        // below dereferences the iterator, which works because gtest evaluates streamed text only
        // when the expectation fails, and then there is an entry.
        const auto designers = controller.errorResults.results.find(CheckCode::kSoundDesigner);
        EXPECT_EQ(designers, controller.errorResults.results.end())
            << bank << ": " << designers->second.front().message;
    }
    using Velkaro::JuceVelkaroLib::SoundDesign::PresetNameLists;
    const fs::path lists = fs::path(TAVORIN_SOURCE_DIR) / "resources" / "sounddesign";
    for (const PresetNameLists& names :
         {PresetNameLists::BuiltIn(), PresetNameLists::FromFolder(lists.string())})
        EXPECT_EQ(names.SoundDesigners.count(Velkaro::JuceVelkaroLib::FactoryContent::kFactoryDesigner), 1u);
}

// Every shipped factory bank passes the tool's validation: no error and no
// warning (a subtype of its type, a comment) on any of its presets.
TEST_F(FactoryLibraryTest, EveryFactoryBankIsValid)
{
    Controller controller(mManager, nullptr);
    for (const std::string& bank : Banks())
    {
        SCOPED_TRACE(bank);
        controller.SetPack(bank);
        RunToEnd(controller, controller.mValidationTask);
        // A mismatch does not end the test, so the loops below still run and report each finding
        // by its check code and message; the status alone would not say which preset is at fault.
        EXPECT_EQ(controller.GetStatusMessage(), bank + " is valid !");
        for (const auto* found : {&controller.errorResults, &controller.warningResults})
            for (const auto& [code, results] : found->results)
                for (const auto& result : results)
                    ADD_FAILURE() << "check " << static_cast<int>(code) << ": " << result.message;
    }
}

// A factory bank's CSV holds a row for each of its presets, and its in-app
// export ends with success.
TEST_F(FactoryLibraryTest, EveryFactoryBankExportsItsRows)
{
    Controller controller(mManager, nullptr);
    TabExport tab(controller);
    for (const std::string& bank : Banks())
    {
        SCOPED_TRACE(bank);
        controller.SetPack(bank);
        RunToEnd(controller, [&tab] { tab.ExportPackToCsv(); });
        EXPECT_EQ(controller.GetStatusMessage(), "Successfully exported to CSV");
        std::size_t presets = 0;
        // Presets are the regular files without an extension; folders and files such as "x.txt"
        // are not counted. The whole condition decides between 1 and 0 before the addition.
        for (const auto& entry : fs::directory_iterator(fs::path(TAVORIN_SOURCE_DIR) /
                                                        "resources/Presets/Tavorin/Factory" / bank))
            presets += entry.is_regular_file() && entry.path().extension().empty() ? 1 : 0;
        // Counts records through the csv reader and takes off the header. Counting lines of text
        // would go wrong as soon as a comment contains a line break.
        const std::string rows = Python(R"py(import sys, csv
print(len(list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))) - 1)
)py",
                                        mExport / (bank + ".csv"));
        EXPECT_EQ(rows, std::to_string(presets) + "\n") << "a row for each preset after the header";
        RunToEnd(controller, [&controller] { controller.ExportPackToInAppFormat(); });
        EXPECT_EQ(controller.GetStatusMessage(), "Successfully exported " + bank + " to InApp");
    }
}

} // namespace
} // namespace sound_design_test
