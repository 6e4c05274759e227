// Preset bundles: what an export carries, what an import writes, and that a
// hostile or broken bundle writes nothing at all, least of all outside the
// samples folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "jucevelkarolib/src/Preset/IPresetManager.h"
#include "jucevelkarolib/src/Preset/PresetArchive.h"
#include "jucevelkarolib/src/Preset/PresetBundle.h"
#include "tests/support/TempRoot.h"
#include "ziptool/src/ZipFile.h"

using namespace Velkaro::JuceVelkaroLib;
namespace fs = std::filesystem;

namespace
{

std::string ReadBundleTestFile(const fs::path& path)
{
    // Binary mode keeps zero bytes and line ends as stored, which the sample comparison and the
    // truncation cases rely on. A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The sample path is only a string value here; no file is created for it.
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
    // The file list follows the preset data in the same entry. With no files nothing is appended,
    // so such an entry ends right after the preset, and import has to accept that form too.
    std::ostringstream stream;
    WritePresetDataToStream(stream, preset);
    if (!files.empty())
        WriteFilesToImportToStream(stream, files);
    return stream.str();
}

// ASSERT_TRUE needs a void function and leaves only this helper when it fails; the calling test
// runs on with the failure recorded.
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
    // A folder that was never created counts as empty, so the tests can check "nothing written"
    // without caring whether the folder exists.
    std::set<std::string> files;
    if (!fs::exists(folder))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.insert(fs::relative(entry.path(), folder).string());
    return files;
}

// Supplies the two things the base manager asks for here: where imported files go, and which files
// each exported preset carries. The carried name includes the preset's name, so one source shared
// by Lead and Pad becomes Samples/Lead/source.wav and Samples/Pad/source.wav instead of colliding.
class BundleManager : public IPresetManager
{
public:
    explicit BundleManager(const fs::path& samples) : mSamples(samples.string()) {}
    std::string GetImportedFilesFolder() const override { return mSamples; }
    void AddFilesToExport(PresetData& preset, std::vector<FileToExport>& files, bool) override
    {
        for (const std::string& source : mExportSources)
            files.push_back(
                {source, "Samples/" + preset.mId.mName + "/" + fs::path(source).filename().string(), ""});
    }
    std::string mSamples;
    std::vector<std::string> mExportSources;
};

class PresetBundleTest : public ::testing::Test
{
protected:
    // Members are initialised in declaration order, and each path below is built from the one
    // before, so mRoot must stay first and mManager after mSamples.
    Velkaro::Testing::TempRoot mRoot{"tavorin-bundles"};
    fs::path mFolder = mRoot.GetPath();
    fs::path mSamples = mFolder / "samples";
    fs::path mPresets = mFolder / "presets";
    BundleManager mManager{mSamples};

    // Neither the presets nor the samples folder is created here, which lets a test take their
    // absence as proof that nothing was saved.
    void SetUp() override { mManager.mPresetsRootFolder = mPresets.string(); }
};

TEST_F(PresetBundleTest, ExportedPresetsAndTheirFilesComeBackWhole)
{
    const fs::path sample = mFolder / "source.wav";
    {
        // The explicit length of 7 keeps the embedded zero byte, where a plain literal would stop
        // after RIFF. The temporary stream closes at the end of the statement, so the file is
        // complete before the export reads it.
        std::ofstream(sample, std::ios::binary) << std::string("RIFF\0\x01\x02", 7);
    }
    // The second source does not exist. The export must still succeed and simply leave it out.
    mManager.mExportSources = {sample.string(), (mFolder / "missing.wav").string()};
    std::vector<PresetData> presets = {BundlePreset("Bass", "Lead", 0.25f),
                                       BundlePreset("Bass", "Pad", 0.75f)};
    // Marks one preset as factory content to show that the flag does not survive the export.
    presets[1].mId.mIsFactory = true;
    const fs::path bundle = mFolder / "out.bundle";
    {
        // Something already lies at the target path, so the export has to replace it rather than
        // fail or append.
        std::ofstream(bundle) << "old";
    }
    ASSERT_TRUE(mManager.Export(bundle.string(), presets));

    Velkaro::ZipFile zip;
    {
        // Opens the result as a plain zip, apart from the importer. It holds two entries for two
        // presets, so the sample data travels inside the preset entries and not as entries of its
        // own.
        std::ifstream in(bundle, std::ios::binary);
        zip.Read(in);
    }
    ASSERT_EQ(zip.mData.size(), 2u);
    EXPECT_EQ(zip.mData.count("Tavorin/User/Bass/Lead"), 1u);

    std::vector<PresetData> imported;
    ASSERT_TRUE(mManager.Import(bundle.string(), imported));
    ASSERT_EQ(imported.size(), 2u);
    EXPECT_EQ(imported[0].mId.mName, "Lead");
    EXPECT_FLOAT_EQ(imported[0].mParameterValues.at("Cutoff"), 0.25f);
    EXPECT_FALSE(imported[1].mId.mIsFactory) << "exported presets are user presets";
    EXPECT_EQ(imported[1].mId.mOriginalPresetName, "Pad");
    // One source file comes back as two copies, one for each preset, and the missing source leaves
    // no trace.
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
    // Both presets have the same pack and name and so want the same entry in the bundle.
    std::vector<PresetData> presets = {BundlePreset("Bass", "Lead", 0.1f),
                                       BundlePreset("Bass", "Lead", 0.2f)};
    std::vector<std::string> omissions;
    // Goes to PresetBundle directly because that call takes the omissions list. The missing file
    // and the repeated entry name are reported while the export itself still returns true.
    ASSERT_TRUE(PresetBundle::Export((mFolder / "b.bundle").string(), presets,
                                     [this](PresetData& p, std::vector<FileToExport>& f)
                                     { mManager.AddFilesToExport(p, f, false); },
                                     &omissions));
    ASSERT_EQ(omissions.size(), 3u);
    EXPECT_NE(omissions[0].find("missing.wav"), std::string::npos);
    EXPECT_NE(omissions[2].find("Tavorin/User/Bass/Lead"), std::string::npos);

    // Omissions do not fail an export, but a target whose parent folder does not exist does.
    EXPECT_FALSE(
        PresetBundle::Export((mFolder / "no-such-folder" / "b.bundle").string(), presets, {}, &omissions));
}

TEST_F(PresetBundleTest, HostileCarriedPathsWriteNothingAnywhere)
{
    // Several of these would land on the same spot if followed: from samples, both
    // "../escaped.wav" and "Samples/../../escaped.wav" lead to escaped.wav in mFolder, which is
    // checked below. The "." case names the samples folder itself, which is no file to write.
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
        fs::remove(bundle);
        WriteBundle(bundle, {{"Tavorin/User/A/Good", EntryWithFiles(BundlePreset("A", "Good", 0.1f),
                                                                    {{"Samples/fine.wav", "fine"}})},
                             {"Tavorin/User/A/Bad",
                              EntryWithFiles(BundlePreset("A", "Bad", 0.1f), {{path, "evil"}})}});
        // Starts with an entry of the caller's own, so the size check shows both that nothing was
        // added and that a failed import does not clear the list.
        std::vector<PresetData> imported = {BundlePreset("Earlier", "Kept", 0.5f)};
        EXPECT_FALSE(mManager.Import(bundle.string(), imported));
        ASSERT_EQ(imported.size(), 1u) << "nothing appended";
        EXPECT_TRUE(FilesBelow(mSamples).empty()) << "not even the good entry's file";
        EXPECT_FALSE(fs::exists(mFolder / "escaped.wav"));
        EXPECT_FALSE(fs::exists(mPresets)) << "no preset saved";
    }
}

TEST_F(PresetBundleTest, TruncatedOrBrokenBundlesAreRefusedWhole)
{
    const fs::path good = mFolder / "good.bundle";
    WriteBundle(good,
                {{"Tavorin/User/A/One", EntryWithFiles(BundlePreset("A", "One", 0.1f), {{"s/one.wav", "1"}})},
                 {"Tavorin/User/A/Two", EntryWithFiles(BundlePreset("A", "Two", 0.2f), {})}});
    // Cutting a bundle known to be well formed means that the missing bytes alone cause the
    // refusal.
    const std::string bytes = ReadBundleTestFile(good);
    struct Case
    {
        const char* mLabel;
        std::string mBytes;
    };
    // A zip ends with a record of at least 22 bytes, so taking 10 off the end leaves the entries
    // whole but that record incomplete.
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
            // Truncating matters because the path is reused: a shorter case must not keep the tail
            // of a longer one.
            std::ofstream(bundle, std::ios::binary | std::ios::trunc) << c.mBytes;
        }
        std::vector<PresetData> imported;
        EXPECT_FALSE(mManager.Import(bundle.string(), imported));
        EXPECT_TRUE(imported.empty());
        EXPECT_TRUE(FilesBelow(mSamples).empty());
    }

    // An entry that is not a preset spoils the whole bundle.
    const fs::path mixed = mFolder / "mixed.bundle";
    // The container is intact this time and One is a good preset; only the content of Two cannot
    // be read. One's file must stay unwritten all the same.
    WriteBundle(mixed,
                {{"Tavorin/User/A/One", EntryWithFiles(BundlePreset("A", "One", 0.1f), {{"s/one.wav", "1"}})},
                 {"Tavorin/User/A/Two", "22 serialization::archive 17 garbage"}});
    std::vector<PresetData> imported;
    EXPECT_FALSE(mManager.Import(mixed.string(), imported));
    EXPECT_TRUE(imported.empty());
    EXPECT_TRUE(FilesBelow(mSamples).empty());
    EXPECT_FALSE(mManager.Import(mFolder.string(), imported)) << "a folder is no bundle";
}

TEST_F(PresetBundleTest, ImportedNamesThatAreTakenGetANumberAndOnlyTheImportedAreSaved)
{
    const fs::path bundle = mFolder / "again.bundle";
    WriteBundle(bundle, {{"Tavorin/User/A/Lead", EntryWithFiles(BundlePreset("A", "Lead", 0.1f), {})},
                         {"Tavorin/User/B/Pad", EntryWithFiles(BundlePreset("B", "Pad", 0.2f), {})}});
    // The first import finds both names free and saves them, which is what makes the second one
    // meet names already taken.
    std::vector<PresetData> first;
    ASSERT_TRUE(mManager.Import(bundle.string(), first));
    // Imported presets are appended, so the caller's entry stays at index 0 and the new ones are
    // at 1 and 2.
    std::vector<PresetData> second = {BundlePreset("Earlier", "NotMine", 0.5f)};
    ASSERT_TRUE(mManager.Import(bundle.string(), second));
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(second[1].mId.mName, "Lead_1");
    EXPECT_EQ(second[1].mId.mPackName, "A") << "each preset keeps its own pack";
    EXPECT_EQ(second[2].mId.mPackName, "B");
    EXPECT_TRUE(fs::exists(mPresets / "Tavorin/User/A/Lead_1"));
    EXPECT_FALSE(fs::exists(mPresets / "Tavorin/User/Earlier")) << "the caller's own entries are not saved";
}

// Pure string checks: the paths need not exist. A suffix is dropped only when digits follow the
// underscore. A relative path is joined to the folder, and an absolute one passes only if it lies
// below it: /samples2/b.wav shares its first characters with /s but is a different folder. A
// relative or empty folder gives an empty result, meaning refused.
TEST(PresetBundleNames, NumberSuffixesAndCarriedPaths)
{
    EXPECT_EQ(PresetBundle::StripNumberSuffix("Pad_3"), "Pad");
    EXPECT_EQ(PresetBundle::StripNumberSuffix("Pad"), "Pad");
    EXPECT_EQ(PresetBundle::StripNumberSuffix("Pad_x"), "Pad_x");
    EXPECT_EQ(PresetBundle::ResolveCarriedFilePath("a/b.wav", "/s"), "/s/a/b.wav");
    EXPECT_EQ(PresetBundle::ResolveCarriedFilePath("/s/a/b.wav", "/s"), "/s/a/b.wav");
    EXPECT_EQ(PresetBundle::ResolveCarriedFilePath("/samples2/b.wav", "/s"), "");
    EXPECT_EQ(PresetBundle::ResolveCarriedFilePath("a/b.wav", "relative"), "");
    EXPECT_EQ(PresetBundle::ResolveCarriedFilePath("a/b.wav", ""), "");
}

} // namespace
