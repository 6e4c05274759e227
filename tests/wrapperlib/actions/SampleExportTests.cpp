/*
 * Checks how sample files travel with presets. Export turns a preset's sample records into a list
 * of files with bundle paths and rewrites the records to those paths; import gives the carried
 * files places below the samples folder and rewrites the records again if a name had to change.
 * Both calls change the preset and the list they are given, so tests that call them repeatedly
 * reset records and lists in between. The later fixture gets its settings from a live controller
 * instead of a hand-made spec.
 */
#include "wrapperlib/src/actions/SamplesManager.h"

#include "jucevelkarolib/src/dialogs/UserSampleImport.h"
#include "jucevelkarolib/src/preset/PresetBundle.h"

#include "support/LogCapture.h"
#include "support/TempRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace
{

namespace fs = std::filesystem;
using Velkaro::JuceVelkaroLib::FileToExport;
using Velkaro::JuceVelkaroLib::FileToImport;
using Velkaro::JuceVelkaroLib::PresetData;
using Velkaro::WrapperLib::ParamActionSpec;
using Velkaro::WrapperLib::SamplesManager;
using Velkaro::WrapperLib::SampleExportHelper::AppendNumberSuffix;
using AudioSample = Velkaro::JuceVelkaroLib::ISamplesManager::AudioSample;

// Holds a temporary samples folder, a spec for two sample parameters and a preset of pack "P". The
// spec is passed by reference to the calls under test, so a test can adjust mSpec first and see
// the effect in the next call.
class SampleExportTest : public ::testing::Test
{
protected:
    SampleExportTest() : mRoot("sampleexport")
    {
        // The expected paths are compared as plain strings, so symbolic links in the temporary
        // path are resolved once here.
        mFolder = fs::canonical(mRoot.GetPath()).string() + "/Samples";
        fs::create_directories(mFolder);
        mSpec.mSampleParamNames = {"Zone1_UserSample", "Zone2_UserSample"};
        // One subfolder stands against two sample parameters: the first zone exports below
        // "Drums", the second has no entry and goes straight below the pack folder.
        mSpec.mExportSubfolders = {"Drums"};
        mSpec.mSamplesFolder = mFolder;
        mSpec.mExtensions = {".wav", ".aif"};
        mPreset.mId.mPackName = "P";
    }
    void Write(const std::string& path, const std::string& bytes)
    {
        // Parent folders are created first because an ofstream does not make them. The stream is a
        // temporary, closed at the end of its statement, so the bytes are on disk before the next
        // call looks for them.
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    void SetSample(const std::string& key, const std::string& path, int entry = 0)
    {
        mPreset.mStringValues[key] = AudioSample(path, 0, entry).Serialize();
    }
    // Parses the stored string anew on each call, so it shows what the last export or import wrote
    // into the preset.
    AudioSample Sample(const std::string& key) { return AudioSample(mPreset.mStringValues[key]); }

    Velkaro::Testing::TempRoot mRoot;
    std::string mFolder;
    ParamActionSpec mSpec;
    PresetData mPreset;
};

TEST(SampleExportHelpers, AppendsNumbersBeforeTheExtension)
{
    // The number goes before the extension of the last path component. The dot in "dir.x/kick"
    // belongs to the folder, so that name counts as having no extension and gets its number at the
    // end.
    EXPECT_EQ(AppendNumberSuffix("dir/kick.wav", 2), "dir/kick_2.wav");
    EXPECT_EQ(AppendNumberSuffix("dir.x/kick", 1), "dir.x/kick_1");
    EXPECT_EQ(AppendNumberSuffix("kick", 3), "kick_3");
}

TEST_F(SampleExportTest, ExportsRelativeAndAbsoluteSamplesUnderUniqueBundlePaths)
{
    Write(mFolder + "/kick.wav", "A");
    Write(mFolder + "/a/kick.wav", "A");
    Write(mFolder + "/b/kick.wav", "B");
    SetSample("Zone1_UserSample", "kick.wav");
    const std::string outside = fs::canonical(mRoot.GetPath()).string() + "/other/kick.wav";
    Write(outside, "B");
    // An absolute path outside the samples folder, unlike Zone1's relative one. It exports with an
    // empty root folder, while the relative sample reports the samples folder as its root.
    SetSample("Zone2_UserSample", outside, -1);
    std::vector<FileToExport> files;
    SamplesManager::ExportSamplesToArchive(mPreset, files, mSpec, "", false);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].mSourcePath, mFolder + "/kick.wav");
    // Built from "User", the zone's subfolder "Drums", the pack name "P" and the file name. Zone2
    // lacks the subfolder, so its kick.wav lands at User/P/kick.wav and the two names do not
    // collide.
    EXPECT_EQ(files[0].mBundlePath, "User/Drums/P/kick.wav");
    EXPECT_EQ(files[0].mRootFolder, mFolder);
    EXPECT_EQ(Sample("Zone1_UserSample").GetPath(), "User/Drums/P/kick.wav");
    EXPECT_EQ(Sample("Zone1_UserSample").mIndexerId, 0);
    EXPECT_EQ(Sample("Zone1_UserSample").mEntryIndex, 0);
    EXPECT_EQ(files[1].mSourcePath, outside);
    EXPECT_EQ(files[1].mRootFolder, "");
    EXPECT_EQ(files[1].mBundlePath, "User/P/kick.wav");

    // Two different files of one name in one place get different paths; the
    // same file twice travels once.
    PresetData twice;
    twice.mId.mPackName = "P";
    twice.mStringValues["Zone1_UserSample"] = AudioSample("a/kick.wav", 0, 0).Serialize();
    twice.mStringValues["Zone2_UserSample"] = AudioSample("b/kick.wav", 0, 0).Serialize();
    ParamActionSpec same = mSpec;
    // Without subfolders both zones aim at User/P/kick.wav, which forces the collision this part
    // needs; with "Drums" for the first zone alone the paths would differ anyway.
    same.mExportSubfolders = {};
    std::vector<FileToExport> bundle;
    SamplesManager::ExportSamplesToArchive(twice, bundle, same, "", false);
    ASSERT_EQ(bundle.size(), 2u);
    EXPECT_NE(bundle[0].mBundlePath, bundle[1].mBundlePath);
    // The record must follow the file to its changed path, or the second zone would play the first
    // zone's kick after an import.
    EXPECT_EQ(AudioSample(twice.mStringValues["Zone2_UserSample"]).GetPath(), bundle[1].mBundlePath);
    // The previous export replaced both records with bundle paths, so the source paths have to be
    // set again before the next one.
    twice.mStringValues["Zone1_UserSample"] = AudioSample("a/kick.wav", 0, 0).Serialize();
    twice.mStringValues["Zone2_UserSample"] = AudioSample("a/kick.wav", 0, 0).Serialize();
    bundle.clear();
    SamplesManager::ExportSamplesToArchive(twice, bundle, same, "", false);
    EXPECT_EQ(bundle.size(), 1u);
}

TEST_F(SampleExportTest, HonoursIgnoreListsAndAcceptedExtensions)
{
    mSpec.mIgnoredExportExtensions = {".aif"};
    mSpec.mIgnoredExportFolders = {"Factory/"};
    SetSample("Zone1_UserSample", "pad.aif");
    SetSample("Zone2_UserSample", "Factory/x.wav");
    std::vector<FileToExport> files;
    SamplesManager::ExportSamplesToArchive(mPreset, files, mSpec, "", false);
    EXPECT_TRUE(files.empty());

    // This setting together with the true passed as last argument below lifts both ignore lists,
    // so the .aif file and the one under Factory/ are taken.
    mSpec.mFullInAppExport = true;
    Write(mFolder + "/pad.aif", "P");
    Write(mFolder + "/Factory/x.wav", "X");
    SetSample("Zone1_UserSample", "pad.aif");
    SetSample("Zone2_UserSample", "Factory/x.wav");
    SamplesManager::ExportSamplesToArchive(mPreset, files, mSpec, "", true);
    EXPECT_EQ(files.size(), 2u) << "an in-app export with full export takes everything";

    files.clear();
    // Full in-app export is still on here, yet it does not widen the accepted extensions: .so is
    // not among .wav and .aif, and an empty record names no file at all.
    SetSample("Zone1_UserSample", "tool.so");
    SetSample("Zone2_UserSample", "");
    SamplesManager::ExportSamplesToArchive(mPreset, files, mSpec, "", true);
    EXPECT_TRUE(files.empty()) << "only sample files travel";
}

TEST_F(SampleExportTest, PlacesCarriedFilesAndResolvesCollisions)
{
    SetSample("Zone1_UserSample", "User/Drums/P/kick.wav");
    // An entry starts as the path inside the bundle plus the file's bytes. Import replaces the
    // path with the absolute target, or removes the entry when nothing needs to be written.
    std::vector<FileToImport> files = {{"User/Drums/P/kick.wav", "NEW"}};
    SamplesManager::ImportSamplesFromArchive(mPreset, files, mSpec, "", false);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].mFilePath, mFolder + "/User/Drums/P/kick.wav");

    // Already there with the same bytes: dropped, the value unchanged.
    Write(mFolder + "/User/Drums/P/kick.wav", "NEW");
    // The list is built afresh because the call above turned the entry's path into an absolute
    // one, which no longer matches the name in the record.
    files = {{"User/Drums/P/kick.wav", "NEW"}};
    SamplesManager::ImportSamplesFromArchive(mPreset, files, mSpec, "", false);
    EXPECT_TRUE(files.empty());
    EXPECT_EQ(Sample("Zone1_UserSample").GetPath(), "User/Drums/P/kick.wav");

    // There with other bytes: the first free number.
    files = {{"User/Drums/P/kick.wav", "OTHER"}};
    // kick.wav on disk holds "NEW" and the carried bytes are "OTHER", so the name is taken and
    // kick_1.wav is the first one free. Entry and record have to change together.
    SamplesManager::ImportSamplesFromArchive(mPreset, files, mSpec, "", false);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].mFilePath, mFolder + "/User/Drums/P/kick_1.wav");
    EXPECT_EQ(Sample("Zone1_UserSample").GetPath(), "User/Drums/P/kick_1.wav");

    // And kick_1 already holds those bytes: dropped, the value names it.
    Write(mFolder + "/User/Drums/P/kick_1.wav", "OTHER");
    // The last import moved the record to kick_1.wav; it must name the carried path again for the
    // lookup to start from kick.wav.
    SetSample("Zone1_UserSample", "User/Drums/P/kick.wav");
    files = {{"User/Drums/P/kick.wav", "OTHER"}};
    SamplesManager::ImportSamplesFromArchive(mPreset, files, mSpec, "", false);
    EXPECT_TRUE(files.empty());
    EXPECT_EQ(Sample("Zone1_UserSample").GetPath(), "User/Drums/P/kick_1.wav");
}

TEST_F(SampleExportTest, SharedSamplesMapToOneRecordAndMissingOnesAreLogged)
{
    const fs::path logFolder = mRoot.GetPath() / "log";
    fs::create_directories(logFolder);
    // Created before the imports so that their messages are caught; the settings text turns on the
    // error level of the internal category, which the checks below query.
    Velkaro::Testing::LogCapture log(logFolder, "LogInRelease 1\ninternal error\n");
    const std::string missingLine = "Couldn't find sample file User/Drums/P/gone.wav in imported archive.";

    SetSample("Zone1_UserSample", "User/Drums/P/hat.wav");
    SetSample("Zone2_UserSample", "User/Drums/P/hat.wav");
    std::vector<FileToImport> files = {{"User/Drums/P/hat.wav", "H"}};
    SamplesManager::ImportSamplesFromArchive(mPreset, files, mSpec, "", false);
    // Two records that name one carried file need one entry, and both must end up with the same
    // path.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(Sample("Zone1_UserSample").GetPath(), Sample("Zone2_UserSample").GetPath());
    EXPECT_FALSE(log.Contains("internal", "error", "Couldn't find sample file"))
        << "a sample the bundle carries is no missing one";

    SetSample("Zone1_UserSample", "User/Drums/P/gone.wav");
    // Kept as the whole serialised string, so the comparison after the import covers the complete
    // record and not just its path.
    const std::string before = mPreset.mStringValues["Zone1_UserSample"];
    files.clear();
    SamplesManager::ImportSamplesFromArchive(mPreset, files, mSpec, "", false);
    EXPECT_EQ(mPreset.mStringValues["Zone1_UserSample"], before);
    EXPECT_TRUE(log.Contains("internal", "error", missingLine));
}

// A bundle's files reach the disk only after all its presets are placed:
// a later preset must still see the places given to the earlier ones.
TEST_F(SampleExportTest, PresetsOfOneBundleNeverShareAPlaceForDifferentBytes)
{
    const std::string carried = "User/Drums/P/kick.wav";
    struct Case
    {
        const char* name;
        std::string laterBytes;
        std::string laterPath;
    };
    const Case cases[] = {
        {"other bytes go to the next free name", "LATER", "User/Drums/P/kick_1.wav"},
        {"the same bytes share the place", "EARLIER", carried},
    };
    for (const Case& c : cases)
    {
        std::error_code ignored;
        // The previous case left its files on disk, and they would change which names are free in
        // this one.
        fs::remove_all(mFolder + "/User", ignored);
        SetSample("Zone1_UserSample", carried);
        // Copied before any import, so both presets start from the same carried name and compete
        // for it.
        PresetData later = mPreset;
        std::vector<FileToImport> earlierFiles = {{carried, "EARLIER"}};
        std::vector<FileToImport> laterFiles = {{carried, c.laterBytes}};
        SamplesManager::ImportSamplesFromArchive(mPreset, earlierFiles, mSpec, "", false);
        // Runs before anything is written, so the disk alone cannot show that kick.wav is taken.
        // With "LATER" the place must become kick_1.wav; with "EARLIER" the bytes match and the
        // place is shared, though both entries stay in their lists because no file exists yet.
        SamplesManager::ImportSamplesFromArchive(later, laterFiles, mSpec, "", false);
        ASSERT_EQ(earlierFiles.size(), 1u) << c.name;
        ASSERT_EQ(laterFiles.size(), 1u) << c.name;
        EXPECT_EQ(earlierFiles[0].mFilePath, mFolder + "/" + carried) << c.name;
        EXPECT_EQ(laterFiles[0].mFilePath, mFolder + "/" + c.laterPath) << c.name;
        EXPECT_EQ(Sample("Zone1_UserSample").GetPath(), carried) << c.name;
        EXPECT_EQ(AudioSample(later.mStringValues["Zone1_UserSample"]).GetPath(), c.laterPath) << c.name;
        // The bundle writes its files; a further import sees them on disk.
        Write(earlierFiles[0].mFilePath, earlierFiles[0].mFileContent);
        Write(laterFiles[0].mFilePath, laterFiles[0].mFileContent);
        std::vector<FileToImport> again = {{carried, c.laterBytes}};
        PresetData third = later;
        // The copy carries the already resolved path, so it is set back to the bundle's name. With
        // "LATER" the import then passes kick.wav, which holds "EARLIER", and finds its own bytes
        // in kick_1.wav.
        third.mStringValues["Zone1_UserSample"] = AudioSample(carried, 0, 0).Serialize();
        SamplesManager::ImportSamplesFromArchive(third, again, mSpec, "", false);
        EXPECT_TRUE(again.empty()) << c.name << ": already in place";
        EXPECT_EQ(AudioSample(third.mStringValues["Zone1_UserSample"]).GetPath(), c.laterPath) << c.name;
    }
}

// The whole round trip through a bundle: two presets of one pack whose
// samples are different files of one name each play their own file after
// the import, although the bundle writes both files only at its end.
TEST_F(SampleExportTest, EachPresetOfAnImportedBundlePlaysItsOwnFileOfASharedName)
{
    using Velkaro::JuceVelkaroLib::PresetBundle;
    Write(mFolder + "/a/kick.wav", "FIRST");
    Write(mFolder + "/b/kick.wav", "SECOND");
    std::vector<PresetData> presets(2, mPreset);
    presets[0].mId.mName = "One";
    presets[1].mId.mName = "Two";
    presets[0].mStringValues["Zone1_UserSample"] = AudioSample("a/kick.wav", 0, 0).Serialize();
    presets[1].mStringValues["Zone1_UserSample"] = AudioSample("b/kick.wav", 0, 0).Serialize();
    const std::string bundle = fs::canonical(mRoot.GetPath()).string() + "/two.bundle";
    ASSERT_TRUE(
        PresetBundle::Export(bundle, presets,
                             [this](PresetData& preset, std::vector<FileToExport>& files)
                             { SamplesManager::ExportSamplesToArchive(preset, files, mSpec, "", false); }));

    // Another machine: nothing of the pack is in its samples folder yet.
    std::error_code ignored;
    fs::remove_all(mFolder, ignored);
    fs::create_directories(mFolder);
    std::vector<PresetData> imported;
    ASSERT_TRUE(PresetBundle::Import(
        bundle, imported,
        [this](PresetData& preset, std::vector<FileToImport>& files)
        { SamplesManager::ImportSamplesFromArchive(preset, files, mSpec, "", false); },
        mFolder));
    ASSERT_EQ(imported.size(), 2u);
    // Keyed by preset name, so the check does not depend on the order in which the bundle returns
    // its presets.
    std::map<std::string, std::string> played;
    for (PresetData& preset : imported)
    {
        std::ifstream in(mFolder + "/" + AudioSample(preset.mStringValues["Zone1_UserSample"]).GetPath(),
                         std::ios::binary);
        played[preset.mId.mName] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(played["One"], "FIRST");
    EXPECT_EQ(played["Two"], "SECOND");
}

// A preset exported here and imported on a machine with an empty samples
// folder plays the same bytes: a user sample travels with it, a shipped one
// is named as it is (the other machine has it), and one missing here keeps
// its name so that the other machine reports it missing.
TEST_F(SampleExportTest, AnImportedPresetPlaysTheSampleItWasExportedWith)
{
    using Velkaro::JuceVelkaroLib::PresetBundle;
    const std::string base = fs::canonical(mRoot.GetPath()).string();
    mSpec.mFactoryFolder = base + "/Factory";
    // The doubled folder is intended: the factory root is base/Factory, and a record starting with
    // "Factory/" is appended to that root.
    Write(mSpec.mFactoryFolder + "/Factory/Basses/SawBass.wav", "SAW");
    Write(mFolder + "/mine/growl.wav", "GROWL");
    struct Case
    {
        const char* what;
        std::string record;
        std::string played; // empty: no file behind the imported record
    };
    const std::vector<Case> cases = {
        {"a shipped sample", "Factory/Basses/SawBass.wav", "SAW"},
        {"a user sample", "mine/growl.wav", "GROWL"},
        {"a sample missing here", "gone/lost.wav", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<PresetData> presets{mPreset};
        presets[0].mId.mName = "Saw";
        presets[0].mStringValues["Zone1_UserSample"] = AudioSample(c.record, 0, 0).Serialize();
        const std::string bundle = base + "/one.bundle";
        std::error_code ignored;
        fs::remove(bundle, ignored);
        ASSERT_TRUE(PresetBundle::Export(bundle, presets,
                                         [this](PresetData& preset, std::vector<FileToExport>& files) {
                                             SamplesManager::ExportSamplesToArchive(preset, files, mSpec, "",
                                                                                    false);
                                         }));

        // The importing side keeps the factory folder, as shipped samples exist there too, but
        // gets a samples folder of its own. Naming that folder after the record gives each case an
        // empty one.
        ParamActionSpec there = mSpec;
        there.mSamplesFolder = base + "/There/" + c.record;
        fs::create_directories(there.mSamplesFolder);
        std::vector<PresetData> imported;
        ASSERT_TRUE(PresetBundle::Import(
            bundle, imported,
            [&there](PresetData& preset, std::vector<FileToImport>& files)
            { SamplesManager::ImportSamplesFromArchive(preset, files, there, "", false); },
            there.mSamplesFolder));
        ASSERT_EQ(imported.size(), 1u);
        const std::string path = AudioSample(imported[0].mStringValues["Zone1_UserSample"]).GetPath();
        std::string played;
        // Looks in the samples folder first and then in the factory folder, stopping at the first
        // file that opens. If neither has it, played stays empty, which is what the missing sample
        // expects.
        for (const std::string& root : {there.mSamplesFolder, there.mFactoryFolder})
        {
            std::ifstream in(root + "/" + path, std::ios::binary);
            if (in)
            {
                played = std::string(std::istreambuf_iterator<char>(in), {});
                break;
            }
        }
        EXPECT_EQ(played, c.played) << path;
        if (c.played.empty())
            EXPECT_EQ(path, c.record) << "the missing sample keeps its name";
    }
}

// When every numbered name is taken by some other file, the sample is left
// out: nothing is written over a user's file and the preset names none.
TEST_F(SampleExportTest, LeavesASampleOutWhenEveryNumberedNameIsTaken)
{
    const std::string folder = mFolder + "/User/Drums/P";
    // This call also creates the folder, which the plain ofstreams in the loop below depend on.
    Write(folder + "/kick.wav", "MINE");
    // Fills kick_1.wav to kick_10000.wav with bytes other than the carried ones, so no name is
    // free and none can be shared. The test needs the search to end at 10000 or earlier, since
    // kick_10001.wav would be free.
    for (int n = 1; n <= 10000; ++n)
        std::ofstream(folder + "/kick_" + std::to_string(n) + ".wav", std::ios::binary) << "MINE";
    SetSample("Zone1_UserSample", "User/Drums/P/kick.wav");
    std::vector<FileToImport> files = {{"User/Drums/P/kick.wav", "CARRIED"}};
    SamplesManager::ImportSamplesFromArchive(mPreset, files, mSpec, "", false);
    EXPECT_TRUE(files.empty());
    EXPECT_EQ(Sample("Zone1_UserSample").GetPath(), "");
}

// A hostile bundle names places outside the samples folder or files that
// are no samples: none of them is given a place to be written.
TEST_F(SampleExportTest, NeverPlacesHostileBundleFilesOutsideTheSamplesFolder)
{
    // The first and third paths climb out: User/P/../../../x.wav goes down two folders and up
    // three, ending one above the samples folder. The second is absolute, and the last two stay
    // inside but have extensions that are not accepted.
    const std::string hostile[] = {"../../escape.wav", "/tmp/absolute.wav", "User/P/../../../x.wav",
                                   "User/P/run.sh", "User/P/lib.so"};
    for (const auto& path : hostile)
    {
        SetSample("Zone1_UserSample", path);
        std::vector<FileToImport> files = {{path, "X"}};
        SamplesManager::ImportSamplesFromArchive(mPreset, files, mSpec, "", false);
        // Unlike a file already in place, a refused entry stays in the list, with its path exactly
        // as it came.
        ASSERT_EQ(files.size(), 1u) << path;
        EXPECT_EQ(files[0].mFilePath, path) << "left unplaced: " << path;
    }
    EXPECT_FALSE(fs::exists(fs::path(mFolder).parent_path() / "escape.wav"));
}

} // namespace

#include "actions/ActionsFixture.h"

namespace
{

// Joins the test base with the controller fixture, so these tests read settings parsed from an
// actions document instead of filling a spec by hand.
class SampleExportInfoTest : public ::testing::Test, public Velkaro::Testing::ActionsFixture
{
};

// The settings come from the live samples manager of the slot holding the
// instrument; an instrument without one, or without an actions file, has none.
TEST_F(SampleExportInfoTest, ComesFromTheSlotsLiveSamplesManager)
{
    ParamActionSpec spec;
    // Asked before Build, when no samples manager exists for instrument 53; the same query
    // succeeds after it.
    EXPECT_FALSE(Controller().GetPresetBundleSamples().GetSampleExportInfo(53, spec));
    Build(R"(<rootnode><samplesmanager ignore-export-ext=".aif;.mp3;">
      <indexer param="FixedData" extension=".WAV"/><sample param="FixedData" processor_param="SamplePath" export-subfolder="Drums"/>
    </samplesmanager></rootnode>)");
    ASSERT_TRUE(Controller().GetPresetBundleSamples().GetSampleExportInfo(53, spec));
    EXPECT_EQ(spec.mSampleParamNames, std::vector<std::string>{"FixedData"});
    EXPECT_EQ(spec.mProcessorParamNames, std::vector<std::string>{"SamplePath"});
    EXPECT_EQ(spec.mIndexerParamNames, std::vector<std::string>{"FixedData"});
    // The semicolon at the end of the attribute must not produce an empty extension as a third
    // entry.
    EXPECT_EQ(spec.mIgnoredExportExtensions, (std::vector<std::string>{".aif", ".mp3"}));
    EXPECT_EQ(spec.mExportSubfolders, std::vector<std::string>{"Drums"});
    // The indexer says ".WAV"; extensions are stored in lower case.
    EXPECT_EQ(spec.mExtensions, std::vector<std::string>{".wav"});
    EXPECT_FALSE(Controller().GetPresetBundleSamples().GetSampleExportInfo(7, spec))
        << "no slot and no actions file";
}

} // namespace

namespace
{

// On a machine whose user-samples folder does not exist yet, the carried
// sample goes to that folder, where the bundle writes it, and the preset's
// record names it there.
TEST_F(SampleExportInfoTest, AnImportPlacesCarriedSamplesInTheUserSamplesFolder)
{
    Build(R"(<rootnode><samplesmanager>
      <indexer param="FixedData" extension=".wav"/><sample param="FixedData" processor_param="SamplePath"/>
    </samplesmanager></rootnode>)");
    const std::string user = Velkaro::JuceVelkaroLib::UserSampleImport::GetUserSamplesFolder();
    ASSERT_FALSE(user.empty());
    std::error_code ignored;
    // Removes whatever an earlier test left, so the import has to name a folder that does not
    // exist. The error_code overload reports a failure there instead of throwing.
    fs::remove_all(user, ignored);
    PresetData preset;
    // ImportPresetSamples takes no spec, so the instrument id in the preset is what leads it to
    // the settings built above.
    preset.mId.mInstrumentId = 53;
    preset.mId.mPackName = "P";
    preset.mStringValues["FixedData"] = AudioSample("User/P/growl.wav", 0, 0).Serialize();
    std::vector<FileToImport> files = {{"User/P/growl.wav", "GROWL"}};
    Controller().GetPresetBundleSamples().ImportPresetSamples(preset, files, false);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].mFilePath, user + "/User/P/growl.wav");
    // The placed path is already absolute and below the user folder, and resolving it against that
    // folder must return it unchanged, or the file would be written somewhere other than where the
    // record points.
    EXPECT_EQ(Velkaro::JuceVelkaroLib::PresetBundle::ResolveCarriedFilePath(files[0].mFilePath, user),
              user + "/User/P/growl.wav");

    // Written there, the imported record plays that file.
    fs::create_directories(user + "/User/P");
    // Four bytes are enough, because the check below is about which path is found and not about
    // the audio in it.
    std::ofstream(user + "/User/P/growl.wav", std::ios::binary) << "RIFF";
    auto& manager = Controller().GetSlotActions(0).mSamplesManager;
    ASSERT_NE(manager, nullptr);
    std::string played;
    // Status 0 means found, and played then holds the full path that the relative record resolved
    // to.
    const int status = manager->ResolveAudioSample(AudioSample(preset.mStringValues["FixedData"]), played);
    EXPECT_EQ(status, 0) << "found";
    EXPECT_EQ(played, user + "/User/P/growl.wav");
}

} // namespace
