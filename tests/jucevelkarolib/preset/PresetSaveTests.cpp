// Saving presets through the preset manager: where a save lands, what it
// refuses, what the browser's database hears, saving the present values
// under a new identity and the temporary files.

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempRoot.h"

#include "BankParamWrapper.h"

using namespace Velkaro::JuceVelkaroLib;
namespace fs = std::filesystem;

namespace
{

// Records what the manager asks of its browser after a save.
class SaveRecordingBrowser : public PresetBrowserController
{
public:
    SaveRecordingBrowser(const std::string& databasePath, IPresetManager* manager)
        : PresetBrowserController(databasePath, manager, {"Tavorin"})
    {
    }
    ~SaveRecordingBrowser() override { StopBackgroundWork(); }
    void RecordPresetFile(const PresetDataId& id, const std::string& path, uint64_t, bool) override
    {
        mCalls.push_back("record " + id.mName + " " + path);
    }
    void UpdateSmartFilledControllers(bool refilter) override
    {
        mCalls.push_back(refilter ? "columns refilter" : "columns");
    }
    void BeforePresetSave(PresetData& preset) override { mCalls.push_back("before " + preset.mId.mName); }
    std::string GetCurrentPlaylistPresetPath() override { return mPlaylistPath; }

    std::vector<std::string> mCalls;
    std::string mPlaylistPath;
};

class SavingPresetManager : public IPresetManager
{
public:
    explicit SavingPresetManager(std::map<std::string, float>& bank)
    {
        mPresetParamWrapper = std::make_unique<PresetTestSupport::BankWrapper>(bank, *this);
        mCurrentPreset.mId = MakeId("Current", "Pack", 53);
    }
    static PresetDataId MakeId(const std::string& name, const std::string& pack, uint32_t instrument)
    {
        PresetDataId id;
        id.mName = name;
        id.mPackName = pack;
        id.mInstrumentId = instrument;
        return id;
    }
    SaveRecordingBrowser& AttachBrowser(const fs::path& databaseFolder)
    {
        auto browser = std::make_unique<SaveRecordingBrowser>((databaseFolder / "db.db3").string(), this);
        SaveRecordingBrowser& kept = *browser;
        mPresetBrowserController = std::move(browser);
        return kept;
    }
    bool IsSoundDesignActive() const override { return mSoundDesign; }
    void BeginUndoablePresetChange(int) override { mUndo.push_back("begin"); }
    void EndUndoablePresetChange() override { mUndo.push_back("end"); }

    bool mSoundDesign = false;
    std::vector<std::string> mUndo;
};

class PresetSave : public ::testing::Test
{
protected:
    void SetUp() override
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        static int counter = 0;
        mFolder = Velkaro::Testing::ProgramTempRoot("tavorin-jucevelkarolib") /
                  ("preset-save-" + std::to_string(++counter));
        fs::create_directories(mFolder / "Presets");
        mManager.mPresetsRootFolder = (mFolder / "Presets").string();
    }

    PresetData MakePreset(const std::string& name, const std::string& pack) const
    {
        PresetData preset;
        preset.mId = SavingPresetManager::MakeId(name, pack, 53);
        preset.mParameterValues = {{"Cutoff", 0.25f}};
        return preset;
    }

    PresetData ReadBack(const fs::path& path) const
    {
        PresetData read;
        EXPECT_TRUE(IPresetManager::ReadPresetFile(path.string(), read, false)) << path;
        return read;
    }

    fs::path mFolder;
    std::map<std::string, float> mBank{{"Cutoff", 0.1f}, {"Volume", 0.2f}};
    SavingPresetManager mManager{mBank};
};

TEST_F(PresetSave, AUserSaveLandsUnderUserAndASoundDesignSaveUnderFactory)
{
    const PresetData preset = MakePreset("Brass 1", "My Pack");
    ASSERT_TRUE(mManager.SaveToFileFromFullPath(preset, 0, true, false));
    const fs::path user = mFolder / "Presets" / "Tavorin" / "User" / "My Pack" / "Brass 1";
    EXPECT_FALSE(ReadBack(user).mId.mIsFactory);

    mManager.mSoundDesign = true;
    ASSERT_TRUE(mManager.SaveToFileFromFullPath(preset, 0, true, false));
    const fs::path factory = mFolder / "Presets" / "Tavorin" / "Factory" / "My Pack" / "Brass 1";
    EXPECT_TRUE(ReadBack(factory).mId.mIsFactory);
    EXPECT_FALSE(preset.mId.mIsFactory) << "the preset given is never changed";
}

TEST_F(PresetSave, ASaveDerivesTheVariationFromTheInstrumentsTableWhateverThePresetCarries)
{
    PresetData preset = MakePreset("Duo", "My Pack");
    preset.mId.mInstrumentId = 12;
    preset.mId.mVariationIndex = 0;
    preset.mParameterValues["Ensemble Mode"] = 0.75f;
    ASSERT_TRUE(mManager.SaveToFileFromFullPath(preset, 0, true, false));
    const fs::path saved = mFolder / "Presets" / GetInstrumentName(12) / "User" / "My Pack" / "Duo";
    EXPECT_EQ(ReadBack(saved).mId.mVariationIndex, 1);
}

// The refusal names the operation that refused (the regular and the
// playlist road differ); the failure line after it is the manager's own.
TEST_F(PresetSave, APresetWithoutNameOrPackIsRefusedAndNothingIsWrittenOrRecorded)
{
    SaveRecordingBrowser& browser = mManager.AttachBrowser(mFolder);
    browser.mPlaylistPath = (mFolder / "Playlist" / "entry").string();
    const struct
    {
        const char* name;
        const char* pack;
        int playlist;
        const char* refusedBy;
    } cases[] = {{"Brass 1", "", 0, "SaveToFile"},
                 {"", "My Pack", 0, "SaveToFile"},
                 {"Listed", "", 1, "SaveToFileFromFullPath"}};
    for (const auto& c : cases)
    {
        Velkaro::Testing::LogCapture log(mFolder, "LogInRelease 1\npreset debug\n");
        PresetData preset = MakePreset(c.name, c.pack);
        preset.mId.mPlaylistPreset = c.playlist;
        EXPECT_FALSE(mManager.SaveToFileFromFullPath(preset, 0, true, false));
        const std::string description = "p : " + std::string(c.name) + " sd : ";
        const std::regex refusal("PresetData:[0-9]+ \\[ " + std::string(c.refusedBy) +
                                 " \\] can not save a preset that has no pack nor preset name : ");
        const std::regex failure(
            "IPresetManager:[0-9]+ \\[ SavePresetFileAndUpdatePresetList \\] could not save to file ");
        std::vector<std::string> found;
        for (const std::string& line : log.GetLines())
        {
            std::smatch at;
            for (const std::regex* expected : {&refusal, &failure})
                if (line.find(" | preset ") != std::string::npos &&
                    line.find(" | error ") != std::string::npos && std::regex_search(line, at, *expected))
                    found.push_back(at.suffix().str().substr(0, description.size()));
        }
        EXPECT_EQ(found, (std::vector<std::string>{description, description})) << c.name << "/" << c.pack;
    }
    EXPECT_FALSE(fs::exists(mFolder / "Presets" / "Tavorin"));
    EXPECT_FALSE(fs::exists(browser.mPlaylistPath));
    EXPECT_TRUE(browser.mCalls.empty());
}

TEST_F(PresetSave, AFailedWriteIsReportedAndLeavesTheDatabaseAndTheSkipFlagAlone)
{
    SaveRecordingBrowser& browser = mManager.AttachBrowser(mFolder);
    // A folder stands where the file would go.
    fs::create_directories(mFolder / "Presets" / "Tavorin" / "User" / "Pack" / "Taken");
    mManager.mSkipRefresh = true;
    EXPECT_FALSE(mManager.SaveToFileFromFullPath(MakePreset("Taken", "Pack"), 0, true, false));
    EXPECT_TRUE(browser.mCalls.empty());
    EXPECT_TRUE(mManager.mSkipRefresh);
}

TEST_F(PresetSave, ASkippedRefreshStillRecordsAndTheNextSaveRefreshesAgain)
{
    SaveRecordingBrowser& browser = mManager.AttachBrowser(mFolder);
    mManager.mSkipRefresh = true;
    ASSERT_TRUE(mManager.SaveToFileFromFullPath(MakePreset("One", "Pack"), 0, true, false));
    ASSERT_EQ(browser.mCalls.size(), 1u);
    EXPECT_EQ(browser.mCalls[0].rfind("record One ", 0), 0u);
    EXPECT_FALSE(mManager.mSkipRefresh);

    browser.mCalls.clear();
    ASSERT_TRUE(mManager.SaveToFileFromFullPath(MakePreset("Two", "Pack"), 0, true, false));
    const std::vector<std::string> tail(browser.mCalls.begin() + 1, browser.mCalls.end());
    EXPECT_EQ(tail, std::vector<std::string>{"columns"});
}

TEST_F(PresetSave, APlaylistPresetGoesToItsEntrysFileAndNowhereWithoutPlaylists)
{
    PresetData preset = MakePreset("Listed", "Pack");
    preset.mId.mPlaylistPreset = 1;
    EXPECT_FALSE(mManager.SaveToFileFromFullPath(preset, 0, true, false)) << "no browser, no playlist";

    SaveRecordingBrowser& browser = mManager.AttachBrowser(mFolder);
    browser.mPlaylistPath = (mFolder / "Playlist" / "entry").string();
    ASSERT_TRUE(mManager.SaveToFileFromFullPath(preset, 0, true, false));
    EXPECT_TRUE(ReadBack(browser.mPlaylistPath).mId.mPlaylistPresetMappingInitialized);
    EXPECT_FALSE(fs::exists(mFolder / "Presets" / "Tavorin"));
}

TEST_F(PresetSave, VersionsAreKeptOnRequestOtherwiseEachIdentityTakesItsInstrumentsVersion)
{
    PresetData preset = MakePreset("Versioned", "Pack");
    preset.mId.mInstrumentVersion = "0.9";
    const fs::path path = mFolder / "Presets" / "Tavorin" / "User" / "Pack" / "Versioned";
    ASSERT_TRUE(mManager.SaveToFileFromFullPath(preset, 0, true, false));
    EXPECT_EQ(ReadBack(path).mId.mInstrumentVersion, "0.9");
    ASSERT_TRUE(mManager.SaveToFileFromFullPath(preset, 0, false, false));
    EXPECT_EQ(ReadBack(path).mId.mInstrumentVersion, "1.1.0.1552");

    PresetData multi = preset;
    multi.mSlots = {SavingPresetManager::MakeId("A", "P", 53), SavingPresetManager::MakeId("B", "P", 7)};
    multi.mSlotPresetLists = {{SavingPresetManager::MakeId("C", "P", 53)}, {}};
    ASSERT_NE(mManager.GetPresetParamWrapper(), nullptr);
    PresetData::RefreshVersions(*mManager.GetPresetParamWrapper(), multi);
    EXPECT_EQ(multi.mSlots[0].mInstrumentVersion, "1.1.0.1552");
    EXPECT_EQ(multi.mSlots[1].mInstrumentVersion, "") << "an instrument the plug-in does not hold";
    EXPECT_EQ(multi.mSlotPresetLists[0][0].mInstrumentVersion, "1.1.0.1552");
}

TEST_F(PresetSave, SaveAsMakesTheSavedPresetCurrentAsOneUndoableChangeOnlyUnderANewIdentity)
{
    const struct
    {
        const char* name;
        std::vector<std::string> undo;
    } cases[] = {{"Current", {}}, {"Renamed", {"begin", "end"}}};
    for (const auto& c : cases)
    {
        mManager.mUndo.clear();
        mBank["Cutoff"] = 0.75f;
        PresetData target = MakePreset(c.name, "Pack");
        ASSERT_TRUE(mManager.SavePresetAs(target, 0, true)) << c.name;
        EXPECT_EQ(mManager.mUndo, c.undo) << c.name;
        EXPECT_EQ(mManager.GetCurrentPreset().mId.mName, c.name);
        const PresetData saved = ReadBack(mFolder / "Presets" / "Tavorin" / "User" / "Pack" / c.name);
        EXPECT_FLOAT_EQ(saved.mParameterValues.at("Cutoff"), 0.75f) << "the present values are saved";
    }
    mManager.mUndo.clear();
    ASSERT_TRUE(mManager.SavePresetAs(MakePreset("Elsewhere", "Pack"), 0, false));
    EXPECT_EQ(mManager.GetCurrentPreset().mId.mName, "Renamed") << "a plain save leaves the current preset";
    EXPECT_TRUE(mManager.mUndo.empty());
}

TEST_F(PresetSave, SaveAsTellsTheBrowserFirstAndFailsWithoutTouchingTheCurrentPreset)
{
    SaveRecordingBrowser& browser = mManager.AttachBrowser(mFolder);
    ASSERT_TRUE(mManager.SavePresetAs(MakePreset("Told", "Pack"), 0, false));
    ASSERT_FALSE(browser.mCalls.empty());
    EXPECT_EQ(browser.mCalls.front(), "before Current") << "the captured preset, before it is renamed";

    EXPECT_FALSE(mManager.SavePresetAs(MakePreset("", "Pack"), 0, true));
    EXPECT_EQ(mManager.GetCurrentPreset().mId.mName, "Current");
    EXPECT_TRUE(mManager.mUndo.empty());
}

TEST_F(PresetSave, TemporaryFilesGoToTheDatabaseFoldersTmpFolderUnderTheirPresetsName)
{
    mManager.AttachBrowser(mFolder / "Database");
    std::string path;
    ASSERT_TRUE(mManager.SaveCurrentPresetToTmp(path));
    EXPECT_EQ(fs::path(path), mFolder / "Database" / "tmp" / "Current");
    EXPECT_EQ(ReadBack(path).mId.mName, "Current");

    // A multi preset's part 2 becomes the single preset of that part.
    PresetData multi;
    multi.mId = SavingPresetManager::MakeId("Multi", "Pack", 60);
    multi.mId.mMode = 1;
    multi.mSlots = {SavingPresetManager::MakeId("Part A", "Pack", 53),
                    SavingPresetManager::MakeId("Part B", "Pack", 53)};
    multi.mSlotPresetLists.resize(2);
    const fs::path source = mFolder / "Presets" / "Multi";
    ASSERT_TRUE(IPresetManager::WritePresetFile(source.string(), multi));
    ASSERT_TRUE(mManager.SaveFileSlotToTmp(path, 2, source.string()));
    EXPECT_EQ(fs::path(path), mFolder / "Database" / "tmp" / "Part B");

    std::string untouched = "before";
    EXPECT_FALSE(mManager.SaveFileSlotToTmp(untouched, 1, (mFolder / "missing").string()));
    EXPECT_EQ(untouched, "before");
}

// What the save popup asks before it offers to overwrite: something at the
// identity's place below the database folder and its instrument's folder.
TEST_F(PresetSave, APresetFileExistsAtItsPlaceBelowTheDatabaseFolderAndItsInstrument)
{
    mManager.AttachBrowser(mFolder / "Database");
    const fs::path place = mFolder / "Database" / "Tavorin" / "User" / "Keys" / "Bell";
    struct Case
    {
        const char* what;
        std::function<void(PresetDataId&)> change;
        bool exists;
    };
    const Case cases[] = {
        {"the preset", [](PresetDataId&) {}, true},
        {"another instrument", [](PresetDataId& id) { id.mInstrumentId = 60; }, false},
        {"a factory preset", [](PresetDataId& id) { id.mIsFactory = true; }, false},
        {"another pack", [](PresetDataId& id) { id.mPackName = "Pads"; }, false},
    };
    const PresetDataId bell = SavingPresetManager::MakeId("Bell", "Keys", 53);
    EXPECT_FALSE(mManager.PresetFileExists(bell)) << "nothing there yet";
    fs::create_directories(place.parent_path());
    std::ofstream(place, std::ios::binary) << "x";
    for (const Case& c : cases)
    {
        PresetDataId id = bell;
        c.change(id);
        EXPECT_EQ(mManager.PresetFileExists(id), c.exists) << c.what;
    }
    fs::remove(place);
    fs::create_directories(place);
    EXPECT_TRUE(mManager.PresetFileExists(bell)) << "a folder of that name counts";
}

TEST_F(PresetSave, ATemporaryFileNeverLeavesTheTmpFolder)
{
    mManager.AttachBrowser(mFolder / "Database");
    mManager.GetCurrentPresetRef().mId.mName = "../../escape";
    std::string path;
    ASSERT_TRUE(mManager.SaveCurrentPresetToTmp(path));
    EXPECT_EQ(fs::path(path).parent_path(), mFolder / "Database" / "tmp");
    EXPECT_FALSE(fs::exists(mFolder / "escape"));
}

TEST(PresetDataIdStamp, OnlyInstrument60IsStampedAndTheFirstVersionOnlyOnceForFactory)
{
    PresetDataId id;
    id.mIsFactory = true;
    PresetDataId::StampBrimselVersions(53, id);
    EXPECT_TRUE(id.mBSVersionLast.empty());
    PresetDataId::StampBrimselVersions(60, id);
    EXPECT_EQ(id.mBSVersionFirst, "1.1.0.1554");
    EXPECT_EQ(id.mBSVersionLast, "1.1.0.1554");
    id.mBSVersionFirst = "1.0";
    PresetDataId::StampBrimselVersions(60, id);
    EXPECT_EQ(id.mBSVersionFirst, "1.0");

    PresetDataId user;
    PresetDataId::StampBrimselVersions(60, user);
    EXPECT_TRUE(user.mBSVersionFirst.empty());
    EXPECT_EQ(user.mBSVersionLast, "1.1.0.1554");
}

} // namespace
