// ctest-labels: tsan
// Preset bundles: what an export carries, what an import writes, that a
// bad entry or a hostile carried path costs only itself (nothing is ever
// written outside the samples folder), and how imported presets are placed
// into one pack, named and recorded in the browser's index without ever
// writing over a stored preset.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/PresetArchive.h"
#include "jucevelkarolib/src/preset/PresetBundle.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "tests/support/TempRoot.h"
#include "tests/support/WaitUntil.h"
#include "ziptool/src/ZipFile.h"

using namespace Velkaro::JuceVelkaroLib;
namespace fs = std::filesystem;

namespace
{

// Returns the whole file as raw bytes. A file that cannot be opened gives an empty string, the
// same result as an empty file.
std::string ReadBundleTestFile(const fs::path& path)
{
    // Binary mode keeps every byte as stored, which the comparison with sample content holding a
    // zero byte relies on.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Name and pack decide where a preset lands, while the cutoff serves as a marker: after an import
// the tests read it back to tell which of two equally named presets a file holds. The instrument
// id 53 has to match the one the index fixture registers and queries.
PresetData BundlePreset(const std::string& pack, const std::string& name, float cutoff)
{
    PresetData preset;
    preset.mId.mName = name;
    preset.mId.mPackName = pack;
    preset.mId.mInstrumentId = 53;
    preset.mParameterValues["Cutoff"] = cutoff;
    preset.mStringValues["SamplePath"] = "user/" + name + ".wav";
    return preset;
}

// Hand-built bundle entries, as a hostile sender would make them.
std::string EntryWithFiles(PresetData preset, std::vector<FileToImport> files)
{
    // An entry is the preset's archive followed directly by a second archive with the file list.
    // With no files the second archive is left out altogether, so the entry ends after the preset.
    // The preset is taken by value because the writer may change the record it writes, as it does
    // when it zeroes non-finite values.
    std::ostringstream stream;
    WritePresetDataToStream(stream, preset);
    if (!files.empty())
        WriteFilesToImportToStream(stream, files);
    return stream.str();
}

// The map hands the entries over sorted by name, not in the order a test lists them, and the
// tests' expected import order follows from that. The assertion at the end leaves only this helper
// when it fails; the calling test is marked as failed but runs on.
void WriteBundle(const fs::path& path, const std::map<std::string, std::string>& entries)
{
    Velkaro::ZipFile zip;
    for (const auto& [name, content] : entries)
    {
        std::istringstream in(content);
        zip.AddFile(name, in);
    }
    ASSERT_TRUE(zip.WriteFile(path.string()));
}

// The files below a folder, as relative paths.
std::set<std::string> FilesBelow(const fs::path& folder)
{
    // Only regular files are collected, so an empty folder left behind does not show up. A missing
    // folder gives an empty set, which lets a test check that nothing was written without knowing
    // whether the folder was ever created.
    std::set<std::string> files;
    if (!fs::exists(folder))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.insert(fs::relative(entry.path(), folder).string());
    return files;
}

// A manager with a fixed samples folder and a settable list of files to export, so that a test
// controls both ends of a bundle's way out and back in.
class BundleManager : public IPresetManager
{
public:
    explicit BundleManager(const fs::path& samples) : mSamples(samples.string()) {}
    std::string GetImportedFilesFolder() const override { return mSamples; }
    void AddFilesToExport(PresetData& preset, std::vector<FileToExport>& files, bool) override
    {
        // The carried path contains the preset's name, so one source used by two presets comes
        // back as two files: source.wav gives Samples/Lead/source.wav and Samples/Pad/source.wav.
        // The source is not checked here, so a test may list a file that does not exist.
        for (const std::string& source : mExportSources)
            files.push_back(
                {source, "Samples/" + preset.mId.mName + "/" + fs::path(source).filename().string(), ""});
    }
    std::string mSamples;
    std::vector<std::string> mExportSources;
};

// Gives each test its own folder with separate places for samples and presets. No browser
// controller is set here, so imports in these tests run without an index.
class PresetBundleTest : public ::testing::Test
{
protected:
    // The members are initialised in the order they are declared, each path from the one before it
    // and the manager from the samples path. Reordering them would build paths from members that
    // do not exist yet. The root is also destroyed last, after the manager.
    Velkaro::Testing::TempRoot mRoot{"tavorin-bundles"};
    fs::path mFolder = mRoot.GetPath();
    fs::path mSamples = mFolder / "samples";
    fs::path mPresets = mFolder / "presets";
    BundleManager mManager{mSamples};

    // The samples folder reaches the manager through its constructor, but the presets folder has
    // to be set before a test imports anything.
    void SetUp() override { mManager.mPresetsRootFolder = mPresets.string(); }
};

TEST_F(PresetBundleTest, ExportedPresetsAndTheirFilesComeBackWhole)
{
    const fs::path sample = mFolder / "source.wav";
    {
        // The length is given because the text holds a zero byte; without it the string would end
        // after the 4 bytes of RIFF instead of all 7.
        std::ofstream(sample, std::ios::binary) << std::string("RIFF\0\x01\x02", 7);
    }
    // The second source is missing on purpose: the export must still succeed and simply not carry
    // it.
    mManager.mExportSources = {sample.string(), (mFolder / "missing.wav").string()};
    std::vector<PresetData> presets = {BundlePreset("Bass", "Lead", 0.25f),
                                       BundlePreset("Bass", "Pad", 0.75f)};
    // One preset is marked as a factory preset to show that the flag does not survive the trip.
    presets[1].mId.mIsFactory = true;
    const fs::path bundle = mFolder / "out.bundle";
    {
        // The target already exists with other content, so the export has to replace it rather
        // than fail or append.
        std::ofstream(bundle) << "old";
    }
    ASSERT_TRUE(mManager.Export(bundle.string(), presets));

    Velkaro::ZipFile zip;
    {
        std::ifstream in(bundle, std::ios::binary);
        zip.Read(in);
    }
    // Two entries for two presets: the carried samples lie inside the entry of their preset and
    // are not entries of their own.
    ASSERT_EQ(zip.mData.size(), 2u);
    EXPECT_EQ(zip.mData.count("Tavorin/User/Bass/Lead"), 1u);

    std::vector<PresetData> imported;
    ASSERT_TRUE(mManager.Import(bundle.string(), imported));
    ASSERT_EQ(imported.size(), 2u);
    EXPECT_EQ(imported[0].mId.mName, "Lead");
    EXPECT_FLOAT_EQ(imported[0].mParameterValues.at("Cutoff"), 0.25f);
    EXPECT_FALSE(imported[1].mId.mIsFactory) << "exported presets are user presets";
    // The original name was never set by the test, so it is filled in on the way through the
    // bundle.
    EXPECT_EQ(imported[1].mId.mOriginalPresetName, "Pad");
    EXPECT_EQ(FilesBelow(mSamples),
              (std::set<std::string>{"Samples/Lead/source.wav", "Samples/Pad/source.wav"}));
    EXPECT_EQ(ReadBundleTestFile(mSamples / "Samples/Lead/source.wav"), std::string("RIFF\0\x01\x02", 7));
    // Saved as user presets in their own pack.
    EXPECT_TRUE(fs::exists(mPresets / "Tavorin/User/Bass/Lead"));
    EXPECT_TRUE(fs::exists(mPresets / "Tavorin/User/Bass/Pad"));
}

TEST_F(PresetBundleTest, EveryOmissionOfAnExportIsReported)
{
    mManager.mExportSources = {(mFolder / "missing.wav").string()};
    std::vector<PresetData> presets = {BundlePreset("Bass", "Lead", 0.1f),
                                       BundlePreset("Bass", "Lead", 0.2f)};
    std::vector<std::string> omissions;
    // The static export is called directly to get at the list of omissions, with the fixture's
    // manager still supplying the files.
    ASSERT_TRUE(PresetBundle::Export((mFolder / "b.bundle").string(), presets,
                                     [this](PresetData& p, std::vector<FileToExport>& f)
                                     { mManager.AddFilesToExport(p, f, false); },
                                     &omissions));
    // Each of the two presets misses the same sample, which makes two omissions. The third is the
    // second Lead, whose entry name is already taken by the first. None of them makes the export
    // return false.
    ASSERT_EQ(omissions.size(), 3u);
    EXPECT_NE(omissions[0].find("missing.wav"), std::string::npos);
    EXPECT_NE(omissions[2].find("Tavorin/User/Bass/Lead"), std::string::npos);

    // A bundle that cannot be written at all is a failure, unlike the omissions above.
    EXPECT_FALSE(
        PresetBundle::Export((mFolder / "no-such-folder" / "b.bundle").string(), presets, {}, &omissions));
}

TEST_F(PresetBundleTest, HostileCarriedPathsAreLeftOutAndTheRestImported)
{
    // Resolved against the samples folder, the two parent steps and the first absolute path all
    // lead to escaped.wav directly in the test folder, and the fourth leads to the root of the
    // file system. Those are the two places checked after each import.
    const std::vector<std::pair<const char*, std::string>> hostile = {
        {"parent step", "../escaped.wav"},
        {"deep parent step", "Samples/../../escaped.wav"},
        {"absolute elsewhere", (mFolder / "escaped.wav").string()},
        {"absolute to root", "/escaped.wav"},
        {"the folder itself", "."},
        {"empty", ""},
    };
    for (const auto& [label, path] : hostile)
    {
        SCOPED_TRACE(label);
        const fs::path bundle = mFolder / "hostile.bundle";
        // Each round starts from nothing. Presets left from the round before would make the import
        // rename the new ones, and an old sample could hide that a file was not written.
        fs::remove(bundle);
        fs::remove_all(mSamples);
        fs::remove_all(mPresets);
        // Bad sorts before Good, so the refused file comes first and the import has to carry on
        // past it to write fine.wav.
        WriteBundle(bundle, {{"Tavorin/User/A/Good", EntryWithFiles(BundlePreset("A", "Good", 0.1f),
                                                                    {{"Samples/fine.wav", "fine"}})},
                             {"Tavorin/User/A/Bad",
                              EntryWithFiles(BundlePreset("A", "Bad", 0.1f), {{path, "evil"}})}});
        std::vector<PresetData> imported;
        const bool whole = mManager.Import(bundle.string(), imported);
        // Paths that point outside the samples folder make the import return false; the two that
        // name no file below it are skipped and the result stays true.
        EXPECT_EQ(whole, std::string(label) == "the folder itself" || std::string(label) == "empty")
            << "a file without a parent folder is skipped without failing";
        ASSERT_EQ(imported.size(), 2u) << "the preset of a refused file is kept";
        EXPECT_EQ(FilesBelow(mSamples), (std::set<std::string>{"Samples/fine.wav"}));
        EXPECT_FALSE(fs::exists(mFolder / "escaped.wav"));
        EXPECT_FALSE(fs::exists("/escaped.wav"));
        EXPECT_TRUE(fs::exists(mPresets / "Tavorin/User/A/Bad"));
    }
}

TEST_F(PresetBundleTest, BrokenContainersAreRefusedAndABadEntryCostsOnlyItself)
{
    const fs::path good = mFolder / "good.bundle";
    WriteBundle(good,
                {{"Tavorin/User/A/One", EntryWithFiles(BundlePreset("A", "One", 0.1f), {{"s/one.wav", "1"}})},
                 {"Tavorin/User/A/Two", EntryWithFiles(BundlePreset("A", "Two", 0.2f), {})}});
    // The bytes of a valid bundle are the base for the damaged ones, so each cut case differs from
    // a working bundle only in its missing end.
    const std::string bytes = ReadBundleTestFile(good);
    struct Case
    {
        const char* mLabel;
        std::string mBytes;
    };
    const std::vector<Case> cases = {
        {"cut in the middle", bytes.substr(0, bytes.size() / 2)},
        {"cut before the end record", bytes.substr(0, bytes.size() - 10)},
        {"empty file", ""},
        {"not a zip", "just some text that is not a container"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mLabel);
        const fs::path bundle = mFolder / "broken.bundle";
        {
            // Each case overwrites the same file, and the case without bytes still leaves an
            // existing file of length zero.
            std::ofstream(bundle, std::ios::binary | std::ios::trunc) << c.mBytes;
        }
        std::vector<PresetData> imported;
        // A damaged container is refused as a whole: neither presets nor samples come out of it,
        // even where the entries at its start are still complete.
        EXPECT_FALSE(mManager.Import(bundle.string(), imported));
        EXPECT_TRUE(imported.empty());
        EXPECT_TRUE(FilesBelow(mSamples).empty());
    }
    std::vector<PresetData> none;
    EXPECT_FALSE(mManager.Import(mFolder.string(), none)) << "a folder is no bundle";

    // An entry that is not a preset is dropped; the entries around it come in.
    const fs::path mixed = mFolder / "mixed.bundle";
    std::string cut = EntryWithFiles(BundlePreset("A", "Four", 0.4f), {{"s/four.wav", "4444"}});
    // The entry ends in the length 4, the content 4444 and a line break. Dropping 3 bytes leaves
    // 44 where 4 bytes are announced, so the file list is broken while the preset before it stays
    // readable.
    cut.resize(cut.size() - 3);
    WriteBundle(mixed,
                {{"Tavorin/User/A/One", EntryWithFiles(BundlePreset("A", "One", 0.1f), {{"s/one.wav", "1"}})},
                 {"Tavorin/User/A/Two", "22 serialization::archive 17 garbage"},
                 {"Tavorin/User/A/Three", EntryWithFiles(BundlePreset("A", "Three", 0.3f), {})},
                 {"Tavorin/User/A/Four", cut},
                 {"Tavorin/User/A/Blank", EntryWithFiles(BundlePreset("  ", "  ", 0.3f), {})}});
    std::vector<PresetData> imported;
    // False because of Two and Four, yet the readable presets are returned and saved all the same.
    EXPECT_FALSE(mManager.Import(mixed.string(), imported));
    std::vector<std::string> names;
    for (const PresetData& preset : imported)
        names.push_back(preset.mId.mName);
    // Entry order; the blank entry is dropped silently, the cut file list
    // keeps its preset.
    EXPECT_EQ(names, (std::vector<std::string>{"Four", "One", "Three"}));
    // The file of the cut list does not appear, not even with the part of its content that was
    // still there.
    EXPECT_EQ(FilesBelow(mSamples), (std::set<std::string>{"s/one.wav"}));
    EXPECT_TRUE(fs::exists(mPresets / "Tavorin/User/A/One"));
    EXPECT_TRUE(fs::exists(mPresets / "Tavorin/User/A/Three"));
}

TEST_F(PresetBundleTest, ImportedPresetsGoIntoThePackOfTheFirstAndKeepEarlierEntriesFirst)
{
    const fs::path bundle = mFolder / "packs.bundle";
    // In sorted order the preset with pack A comes first and sets the pack for all three. Its
    // stored pack name ends in two blanks, which must be gone before it is used as a folder.
    WriteBundle(bundle, {{"Tavorin/User/A/Lead", EntryWithFiles(BundlePreset("A  ", "Lead", 0.1f), {})},
                         {"Tavorin/User/B/Lead", EntryWithFiles(BundlePreset("B", "Lead", 0.2f), {})},
                         {"Tavorin/User/B/Pad", EntryWithFiles(BundlePreset("B", "Pad", 0.3f), {})}});
    std::vector<PresetData> presets;
    ASSERT_TRUE(mManager.Import(bundle.string(), presets));
    ASSERT_EQ(presets.size(), 3u);
    EXPECT_EQ(presets[0].mId.mPackName, "A") << "trailing blanks go";
    EXPECT_EQ(presets[1].mId.mPackName, "A");
    EXPECT_EQ(presets[1].mId.mName, "Lead_1") << "the second Lead may not replace the first";
    // Nothing may lie under B: its Lead moved to A as Lead_1, and its Pad kept its name because
    // that was free there.
    EXPECT_EQ(FilesBelow(mPresets / "Tavorin/User"), (std::set<std::string>{"A/Lead", "A/Lead_1", "A/Pad"}));
    PresetData first;
    ASSERT_TRUE(IPresetManager::ReadPresetFile((mPresets / "Tavorin/User/A/Lead").string(), first, true));
    // The value 0.1 shows the file still holds the first Lead; the second one carries 0.2.
    EXPECT_FLOAT_EQ(first.mParameterValues.at("Cutoff"), 0.1f);

    // Earlier elements of the list come first and are saved with the import.
    std::vector<PresetData> again = {BundlePreset("Earlier", "Mine", 0.5f)};
    // Import appends to the list it is given. Mine is then the first element, so its pack Earlier
    // takes in the three presets of the bundle as well.
    ASSERT_TRUE(mManager.Import(bundle.string(), again));
    ASSERT_EQ(again.size(), 4u);
    EXPECT_EQ(again[0].mId.mName, "Mine");
    for (const PresetData& preset : again)
        EXPECT_EQ(preset.mId.mPackName, "Earlier");
    EXPECT_TRUE(fs::exists(mPresets / "Tavorin/User/Earlier/Mine"));
}

TEST_F(PresetBundleTest, ImportNeverWritesOverAStoredPreset)
{
    // The pack is kept (no preset of the bundle is stored in its own pack),
    // and every name Lead may take in it is already stored.
    const fs::path pack = mPresets / "Tavorin/User/A";
    fs::create_directories(pack);
    // This content is no preset archive, so the file's name alone has to count as taken, whether
    // or not it can be read.
    std::ofstream(pack / "Lead") << "stored";
    for (int n = 1; n <= 9999; ++n)
        std::ofstream(pack / ("Lead_" + std::to_string(n)));
    const fs::path bundle = mFolder / "full.bundle";
    // First sorts before Lead and is not stored yet, so pack A is kept. Lead is then moved from C
    // into A, where Lead and Lead_1 to Lead_9999 are all taken.
    WriteBundle(bundle, {{"Tavorin/User/A/First", EntryWithFiles(BundlePreset("A", "First", 0.1f), {})},
                         {"Tavorin/User/C/Lead", EntryWithFiles(BundlePreset("C", "Lead", 0.2f), {})}});
    std::vector<PresetData> presets;
    EXPECT_FALSE(mManager.Import(bundle.string(), presets)) << "the preset without a free name is a failure";
    EXPECT_TRUE(fs::exists(pack / "First"));
    EXPECT_EQ(ReadBundleTestFile(pack / "Lead"), "stored");
    EXPECT_EQ(ReadBundleTestFile(pack / "Lead_9999"), "");
    // The search for a free name ends at 9999; beyond that the preset is not saved.
    EXPECT_FALSE(fs::exists(pack / "Lead_10000"));
}

// With the browser's index: imported presets are in it at once, a pack that
// collides is renamed and a taken name is looked for in every pack.
class PresetBundleIndexTest : public PresetBundleTest
{
protected:
    // The stored presets must be on disk before the new controller fills its index, or the import
    // would not see them as taken. The list is empty when the test framework calls this, so a test
    // that wants stored presets fills it and calls this again.
    void SetUp() override
    {
        PresetBundleTest::SetUp();
        for (const auto& [pack, name] : mStored)
        {
            // Stored presets get the cutoff 0.9 and imported ones 0.1 or 0.2, so an overwritten
            // file can be recognised.
            PresetData preset = BundlePreset(pack, name, 0.9f);
            ASSERT_TRUE(
                IPresetManager::WritePresetFile((mPresets / "Tavorin/User" / pack / name).string(), preset));
        }
        mManager.SetPresetBrowserController(std::make_unique<PresetBrowserController>(
            "", &mManager, std::vector<std::string>{GetInstrumentName(53)}));
        mManager.GetPresetBrowserController().PopulateDatabase(true, true, false);
        // The index has to be complete before a test imports or queries. The wait is bounded, and
        // running out of time fails here instead of hanging.
        ASSERT_TRUE(mManager.GetPresetBrowserController().WaitForDatabase(Velkaro::Testing::kWaitBound));
    }

    std::vector<PresetData> ImportOne(const std::string& pack, const std::string& name)
    {
        const fs::path bundle = mFolder / "one.bundle";
        // Tests call this several times, so the bundle of the call before is removed first.
        fs::remove(bundle);
        WriteBundle(bundle, {{"Tavorin/User/" + pack + "/" + name,
                              EntryWithFiles(BundlePreset(pack, name, 0.1f), {})}});
        std::vector<PresetData> presets;
        // A function that returns a value cannot use the asserting form, so a failed import is
        // recorded and the caller checks the size of the list.
        EXPECT_TRUE(mManager.Import(bundle.string(), presets));
        return presets;
    }

    // Pack and name of each preset that SetUp stores before it builds the index.
    std::vector<std::pair<std::string, std::string>> mStored;
};

TEST_F(PresetBundleIndexTest, ImportedPresetsAreInTheIndexAtOnce)
{
    const std::vector<PresetData> presets = ImportOne("Keys", "Bright");
    ASSERT_EQ(presets.size(), 1u);
    // The index is not filled again after the import, so what these queries find was added by the
    // import itself.
    PresetBrowserController& browser = mManager.GetPresetBrowserController();
    EXPECT_TRUE(browser.PresetNameExists("Bright"));
    EXPECT_TRUE(browser.PackExists("Keys"));
    EXPECT_EQ(browser.QueryPackNames(1, 2, 53), (std::vector<std::string>{"Keys"}));
    EXPECT_EQ(browser.GetPresetFilePath(presets[0].mId, true),
              (mPresets / "Tavorin/User/Keys/Bright").string());
    PresetData read;
    ASSERT_TRUE(mManager.ReadPresetFileOfId(presets[0].mId, read));
    EXPECT_FLOAT_EQ(read.mParameterValues.at("Cutoff"), 0.1f);
    // Only the name differs from the imported id, which is enough for the lookup to fail.
    PresetDataId unknown = presets[0].mId;
    unknown.mName = "Unknown";
    EXPECT_FALSE(mManager.ReadPresetFileOfId(unknown, read));
}

TEST_F(PresetBundleIndexTest, CollidingPacksAndNamesAreRenamedAcrossPacks)
{
    // A pack collides when it already stores a preset of the same name; a Lead in another pack
    // does not matter for that. In the third case Pads_2 collides, its unnumbered form Pads
    // exists, and so does Pads_2_1. Numbers are added to the full name, which gives Pads_2_2.
    const struct
    {
        const char* what;
        std::vector<std::pair<std::string, std::string>> stored;
        std::string pack, name;
        std::string expectedPack, expectedName;
    } cases[] = {
        {"no collision", {{"Other", "Lead"}}, "Pads_2", "Lead", "Pads_2", "Lead"},
        {"colliding pack takes its unnumbered name", {{"Pads_2", "Lead"}}, "Pads_2", "Lead", "Pads", "Lead"},
        {"then the first free number",
         {{"Pads_2", "Lead"}, {"Pads", "X"}, {"Pads_2_1", "Y"}},
         "Pads_2",
         "Lead",
         "Pads_2_2",
         "Lead"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        fs::remove_all(mPresets);
        mStored = c.stored;
        // Setting up again replaces the controller; the old one would still have the presets of
        // the previous case in its index.
        SetUp();
        const std::vector<PresetData> presets = ImportOne(c.pack, c.name);
        ASSERT_EQ(presets.size(), 1u);
        EXPECT_EQ(presets[0].mId.mPackName, c.expectedPack);
        EXPECT_EQ(presets[0].mId.mName, c.expectedName);
        EXPECT_TRUE(fs::exists(mPresets / "Tavorin/User" / c.expectedPack / c.expectedName));
        for (const auto& [pack, name] : c.stored)
        {
            PresetData kept;
            ASSERT_TRUE(IPresetManager::ReadPresetFile((mPresets / "Tavorin/User" / pack / name).string(),
                                                       kept, true));
            // Whatever was renamed, each stored preset must still hold its own value.
            EXPECT_FLOAT_EQ(kept.mParameterValues.at("Cutoff"), 0.9f) << pack << "/" << name;
        }
    }

    // Two presets of one name in the bundle: the second is renamed, and the
    // name test looks in every pack (Lead_1 lies in another pack).
    fs::remove_all(mPresets);
    mStored = {{"Other", "Lead_1"}};
    SetUp();
    const fs::path bundle = mFolder / "two.bundle";
    // The first Lead keeps its name and sets pack A. The second finds Lead taken by the first and
    // Lead_1 taken in Other, so it becomes Lead_2.
    WriteBundle(bundle, {{"Tavorin/User/A/Lead", EntryWithFiles(BundlePreset("A", "Lead", 0.1f), {})},
                         {"Tavorin/User/B/Lead", EntryWithFiles(BundlePreset("B", "Lead", 0.2f), {})}});
    std::vector<PresetData> presets;
    ASSERT_TRUE(mManager.Import(bundle.string(), presets));
    ASSERT_EQ(presets.size(), 2u);
    EXPECT_EQ(presets[1].mId.mPackName, "A");
    EXPECT_EQ(presets[1].mId.mName, "Lead_2");
}

TEST(PresetBundleNames, NumberSuffixesAndCarriedPaths)
{
    EXPECT_EQ(PresetBundle::StripNumberSuffix("Pad_3"), "Pad");
    EXPECT_EQ(PresetBundle::StripNumberSuffix("Pad"), "Pad");
    EXPECT_EQ(PresetBundle::StripNumberSuffix("Pad_x"), "Pad_x");
    // One digit after the underscore is enough for the suffix to go, even with a letter behind it;
    // Pad_x has no digit there and stays.
    EXPECT_EQ(PresetBundle::StripNumberSuffix("Lead_3b"), "Lead");
    EXPECT_EQ(PresetBundle::StripNumberSuffix("Lead_12"), "Lead");
    EXPECT_EQ(PresetBundle::ResolveCarriedFilePath("a/b.wav", "/s"), "/s/a/b.wav");
    EXPECT_EQ(PresetBundle::ResolveCarriedFilePath("/s/a/b.wav", "/s"), "/s/a/b.wav");
    // The path begins with the same characters as the folder but lies in a different one, so whole
    // path parts have to match. An empty result means the path is refused.
    EXPECT_EQ(PresetBundle::ResolveCarriedFilePath("/samples2/b.wav", "/s"), "");
    // The folder itself must be absolute: with a relative or empty one, even a harmless carried
    // path is refused.
    EXPECT_EQ(PresetBundle::ResolveCarriedFilePath("a/b.wav", "relative"), "");
    EXPECT_EQ(PresetBundle::ResolveCarriedFilePath("a/b.wav", ""), "");
}

} // namespace
