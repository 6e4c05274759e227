// Renaming and deleting a bank from the banks column: folders, stored paths
// and rows move together or not at all; a rename touches nothing but the
// user's own bank, a deletion any listed bank but "Factory".

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/presetbrowser/PacksController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "tests/jucevelkarolib/presetbrowser/PresetDatabaseFixture.h"

namespace
{

namespace fs = std::filesystem;
using namespace Velkaro::JuceVelkaroLib;
using Velkaro::Testing::PresetDatabaseTree;

// If this name were pasted into SQL text, its leading quote would end the string literal and the
// rest would run as a statement. It holds no slash or backslash and neither starts nor ends with a
// space, so the rename rules let it through as a folder name.
const std::string kPackDrop = "'); DROP TABLE Preset_Id; --";

class SoundDesignManager : public IPresetManager
{
public:
    bool IsSoundDesignMode() const override { return mSoundDesign; }
    bool mSoundDesign = false;
};

class PackEditTest : public PresetDatabaseTree
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the next line copies the presets root folder that it
        // leaves in mManager.
        PresetDatabaseTree::SetUp();
        mDesigner.mPresetsRootFolder = mManager.mPresetsRootFolder;
        // The first argument of Write selects a factory bank (true) or a user bank (false). "Mine"
        // exists as both, so a test can tell which of the two an edit touched.
        Write(true, "Basics", "Init");
        Write(true, "Mine", "Factory twin");
        Write(false, "Mine", "One");
        Write(false, "Mine", "Two");
        Write(false, "it's", "Quoted");
        Write(false, "Other", "Lone");
        mBrowser = std::make_unique<PresetBrowserController>(DatabasePath(), &mDesigner,
                                                             std::vector<std::string>{"Tavorin"});
        // The files must be on disk before this scan, and the scan must come before the columns
        // are filled from its rows; otherwise the tests would start from an empty column.
        mBrowser->PopulateDatabase(true, false, false);
        mBrowser->UpdateSmartFilledControllers(false);
    }

    // "x" only completes a preset path so that its parent can be taken; no such file has to exist,
    // and neither does the folder.
    fs::path UserFolder(const std::string& pack) const { return FileOf(false, pack, "x").parent_path(); }
    // One line per bank row, such as "Mine/0" for the user bank and "Mine/1" for the factory one.
    // The fixed order lets tests compare whole snapshots as strings.
    std::string Packs() const
    {
        return Shell("SELECT name || '/' || factory FROM Packs ORDER BY name, factory;");
    }
    PacksController& Column() { return mBrowser->GetPacksController(); }

    // Declared before mBrowser, so it is destroyed after it and the pointer held by the browser
    // stays valid for the browser's whole life.
    SoundDesignManager mDesigner;
    std::unique_ptr<PresetBrowserController> mBrowser;
};

TEST_F(PackEditTest, RenameMovesTheUserBankOnlyItsFolderPathsAndRow)
{
    const PacksController::EditResult result = Column().RenamePack("Mine", "Ours");
    EXPECT_TRUE(result.mChanged) << result.mError;
    EXPECT_EQ(result.mError, "");
    EXPECT_FALSE(fs::exists(UserFolder("Mine")));
    EXPECT_TRUE(fs::exists(UserFolder("Ours") / "One"));
    EXPECT_TRUE(fs::exists(FileOf(true, "Mine", "Factory twin"))) << "the factory bank of that name stays";
    // Before the rename the list also had "Mine/0"; that row is now "Ours/0", while "Mine/1" is
    // untouched. "it's" sorts last because the default comparison puts upper case before lower
    // case.
    EXPECT_EQ(Packs(), "Basics/1\nMine/1\nOther/0\nOurs/0\nit's/0");
    // Counts a preset only if both its bank row and its stored path carry the new name, so a
    // rename that updated just one of them would not reach 2.
    EXPECT_EQ(
        Shell("SELECT COUNT(*) FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack WHERE p.name = 'Ours'"
              " AND pi.file_path LIKE '%/User/Ours/%';"),
        "2");
    EXPECT_EQ(Shell("SELECT COUNT(*) FROM Preset_Id WHERE file_path LIKE '%/User/Mine/%';"), "0");
    // Asks the browser itself rather than the table: a lookup by the new bank name has to lead to
    // the moved file.
    for (const std::string name : {"One", "Two"})
        EXPECT_EQ(mBrowser->GetPresetFilePath(
                      [&]
                      {
                          PresetDataId id;
                          id.mName = name;
                          id.mPackName = "Ours";
                          id.mInstrumentId = InstrumentIds::kThisProduct;
                          return id;
                      }(),
                      false),
                  (UserFolder("Ours") / name).string());
    EXPECT_TRUE(Column().IsUserPack("Ours"));
    // The factory bank "Mine" still exists, so this also shows that a factory bank alone does not
    // count as a user bank.
    EXPECT_FALSE(Column().IsUserPack("Mine"));
}

TEST_F(PackEditTest, RenameRefusesProtectedTakenAndPathNamesChangingNothing)
{
    struct Case
    {
        // mError is the exact text expected; an empty one means that the rename is refused without
        // a message.
        std::string mOld, mNew, mError;
    };
    // The cases cover old names that may not be renamed, new names that cannot be a folder, and
    // new names already in use. "Basics" is a factory bank and "Other" a user bank, so a name
    // taken by either kind is refused.
    const Case cases[] = {
        {"Factory", "New", ""},
        {PresetPlayerName() + " Factory", "New", ""},
        {"Basics", "New", ""}, // a factory bank
        {"..", "New", ""},
        {"a\\b", "New", ""},
        {"", "New", ""},
        {"Mine", "a/b", ""},
        {"Mine", "a\\b", ""},
        {"Mine", ".", ""},
        {"Mine", "", ""},
        {"Mine", "..", ""},
        {"Mine", "Basics", "This bank already exists."},
        {"Mine", "Other", "This bank already exists."},
        {"Mine", " Spaced", "This bank name cannot start or end with a space."},
        {"Nowhere", "New", ""},
    };
    // The protected names refuse even when the user has banks of them.
    Write(false, "Factory", "Kept");
    Write(false, PresetPlayerName() + " Factory", "Kept");
    mBrowser->PopulateDatabase(true, false, false);
    // User banks of names that are no single path component.
    EXPECT_EQ(Shell("INSERT INTO Packs (name, factory) VALUES ('..', 0), ('a\\b', 0), ('', 0);"), "");
    // Taken after the extra banks are added and compared after each case, so the first case that
    // changes a row is the one reported.
    const std::string packs = Packs();
    for (const Case& c : cases)
    {
        const PacksController::EditResult result = Column().RenamePack(c.mOld, c.mNew);
        EXPECT_FALSE(result.mChanged) << c.mOld << " -> " << c.mNew;
        EXPECT_EQ(result.mError, c.mError) << c.mOld << " -> " << c.mNew;
        EXPECT_EQ(Packs(), packs);
        EXPECT_TRUE(fs::exists(UserFolder("Mine") / "One"));
    }
}

TEST_F(PackEditTest, RenameWithoutAPresetsFolderKeepsTheBankAsItIs)
{
    // A database named without a folder has no presets folder to move in.
    const std::string packs = Packs();
    struct WorkingFolder
    {
        explicit WorkingFolder(const fs::path& path) { fs::current_path(path); }
        ~WorkingFolder() { fs::current_path(mBefore); }
        // This initializer runs before the constructor body, so it records the folder that was
        // current before the change. The working folder belongs to the whole process, and the
        // destructor restores it even when a failed ASSERT leaves the test early.
        fs::path mBefore = fs::current_path();
    };
    // Declared outside the block so the checks can run once the working folder is restored.
    // Inside, the browser is destroyed before inPresets, so its relative database name keeps its
    // meaning as long as the browser lives.
    PacksController::EditResult result;
    {
        const WorkingFolder inPresets(mPresets);
        PresetBrowserController bare("db.db3", &mDesigner, std::vector<std::string>{"Tavorin"});
        ASSERT_EQ(bare.GetModel().GetDatabaseFolder(), "");
        bare.UpdateSmartFilledControllers(false);
        // The bank must be listed as a user bank here; otherwise the refusal below could come from
        // an unknown name instead of the empty folder.
        ASSERT_TRUE(bare.GetPacksController().IsUserPack("Mine"));
        result = bare.GetPacksController().RenamePack("Mine", "Ours");
    }
    EXPECT_FALSE(result.mChanged);
    EXPECT_EQ(Packs(), packs);
    EXPECT_EQ(Shell("SELECT COUNT(*) FROM Preset_Id WHERE file_path LIKE '%/User/Mine/%';"), "2");
    EXPECT_TRUE(fs::exists(UserFolder("Mine") / "One"));
}

TEST_F(PackEditTest, RenameTakesHostileNamesAsTextAndRollsBackWhenTheFolderIsTaken)
{
    ASSERT_TRUE(Column().RenamePack("it's", kPackDrop).mChanged);
    EXPECT_TRUE(fs::exists(UserFolder(kPackDrop) / "Quoted"));
    // Inside an SQL literal a quote is written twice, so the three opening quotes are the
    // delimiter plus one quote of the name. A count of 1 means that the name was stored character
    // for character.
    EXPECT_EQ(Shell("SELECT COUNT(*) FROM Packs WHERE name = '''); DROP TABLE Preset_Id; --';"), "1");
    EXPECT_EQ(Shell("PRAGMA integrity_check; SELECT COUNT(*) FROM sqlite_master WHERE type='table';"),
              "ok\n22");

    // A folder of the new name that no bank row knows: nothing moves.
    fs::create_directories(UserFolder("Taken"));
    const std::string packs = Packs();
    // No row is called "Taken", so the name is not refused as an existing bank; the edit fails at
    // the folder, with a different message, and the rows must end up as they were.
    const PacksController::EditResult result = Column().RenamePack("Mine", "Taken");
    EXPECT_FALSE(result.mChanged);
    EXPECT_NE(result.mError.find("could not be renamed"), std::string::npos) << result.mError;
    EXPECT_TRUE(fs::exists(UserFolder("Mine") / "One"));
    EXPECT_EQ(Packs(), packs);
    EXPECT_EQ(Shell("SELECT COUNT(*) FROM Preset_Id WHERE file_path LIKE '%/User/Mine/%';"), "2");
}

TEST_F(PackEditTest, DeleteRemovesBothBanksOfTheNameButNotWhatOtherInstrumentsStillUse)
{
    // Both banks get the same side files, a .json file and a folder under Shared, so the kept case
    // and the removed case can be compared.
    const fs::path presets = mPresets;
    std::ofstream(presets / "Mine.json") << "{}";
    fs::create_directories(presets.parent_path() / "Shared" / "Mine");
    std::ofstream(presets / "Other.json") << "{}";
    fs::create_directories(presets.parent_path() / "Shared" / "Other");
    // A preset of another product filed in the user bank "Mine".
    EXPECT_EQ(Shell("INSERT INTO Preset_Id (name, pack, instrument_key, file_path, mode, hide_in_browser, "
                    "time_last_save,"
                    " sound_designer, type, favorite, rating)"
                    " SELECT 'Foreign', key_id, 20, '/elsewhere/Foreign', 0, 0, '0', 1, 0, 0, 0 FROM Packs "
                    "WHERE name = 'Mine' AND"
                    " factory = 0;"),
              "");

    PacksController::EditResult result = Column().DeletePack("Mine");
    EXPECT_TRUE(result.mChanged);
    EXPECT_EQ(result.mError, "");
    EXPECT_FALSE(fs::exists(UserFolder("Mine")));
    EXPECT_FALSE(fs::exists(FileOf(true, "Mine", "Factory twin").parent_path()))
        << "the column shows one bank of that name: its factory presets go as well";
    EXPECT_TRUE(fs::exists(FileOf(true, "Basics", "Init")));
    EXPECT_TRUE(fs::exists(presets / "Mine.json")) << "another instrument's preset still uses the bank";
    EXPECT_TRUE(fs::exists(presets.parent_path() / "Shared" / "Mine"));
    // Only the other instrument's preset is left, and its bank row must survive with it. The join
    // shows banks that hold presets, so it says nothing about an empty "Mine/1" row.
    EXPECT_EQ(
        Shell(
            "SELECT p.name || '/' || p.factory || ':' || pi.name FROM Preset_Id pi JOIN Packs p ON p.key_id "
            "= pi.pack WHERE p.name = 'Mine' ORDER BY pi.name;"),
        "Mine/0:Foreign");

    // "Other" holds only this instrument's "Lone", so nothing keeps its side files or its row.
    result = Column().DeletePack("Other");
    EXPECT_TRUE(result.mChanged);
    EXPECT_FALSE(fs::exists(presets / "Other.json"));
    EXPECT_FALSE(fs::exists(presets.parent_path() / "Shared" / "Other"));
    EXPECT_EQ(Shell("SELECT COUNT(*) FROM Packs WHERE name = 'Other';"), "0")
        << "the emptied bank's row is pruned";
    const auto& items = Column().GetItems();
    EXPECT_EQ(std::find(items.begin(), items.end(), "Other"), items.end()) << "the column is reloaded";
}

TEST_F(PackEditTest, DeleteKeepsTheSideFilesWhileAFactoryBankOfTheNameHoldsAnotherInstrument)
{
    const fs::path shared = mPresets.parent_path() / "Shared" / "Mine";
    fs::create_directories(shared);
    // The other instrument's preset now sits in the factory bank. The side files go by bank name
    // alone, so a user in either bank of that name keeps them, even though the user folder is
    // removed.
    EXPECT_EQ(Shell("INSERT INTO Preset_Id (name, pack, instrument_key, file_path, mode, hide_in_browser, "
                    "time_last_save, sound_designer, type, favorite, rating)"
                    " SELECT 'Foreign', key_id, 20, '/elsewhere/Foreign', 0, 0, '0', 1, 0, 0, 0 FROM Packs "
                    "WHERE name = 'Mine' AND factory = 1;"),
              "");
    EXPECT_TRUE(Column().DeletePack("Mine").mChanged);
    EXPECT_FALSE(fs::exists(UserFolder("Mine")));
    EXPECT_TRUE(fs::exists(shared));
}

TEST_F(PackEditTest, DeleteRefusesFactoryPathAndUnlistedNamesChangingNothing)
{
    // Banks of names that are no single path component, as a foreign
    // preset file may claim them: each one's path would reach beyond
    // its own folders.
    const fs::path shared = mPresets.parent_path() / "Shared";
    // "keep" would be lost if "", "." or ".." were joined to the Shared path and removed, because
    // these lead to Shared itself or its parent. "Nowhere" has a folder but no bank row.
    const std::vector<std::string> folders = {"keep", "a/b", "a\\b", "Nowhere"};
    for (const std::string& folder : folders)
        fs::create_directories(shared / folder);
    Write(false, "Factory", "Kept");
    Write(true, "Factory", "Grand");
    mBrowser->PopulateDatabase(true, false, false);
    EXPECT_EQ(Shell("INSERT INTO Packs (name, factory) VALUES ('..', 0), ('.', 0), ('a/b', 0), "
                    "('a\\b', 0), ('', 0);"),
              "");
    // If the path names were not listed, the loop below would test only the refusal of unknown
    // names, so the test stops here.
    ASSERT_EQ(mBrowser->GetPackNames(1).size(), 9u) << "the path names are listed banks";
    const std::string packs = Packs();
    for (const std::string name : {"Factory", "..", ".", "a/b", "a\\b", "", "Nowhere"})
    {
        EXPECT_FALSE(Column().DeletePack(name).mChanged) << name;
        EXPECT_EQ(Packs(), packs) << name;
        for (const std::string& folder : folders)
            EXPECT_TRUE(fs::exists(shared / folder)) << name << " removed " << folder;
        EXPECT_TRUE(fs::exists(FileOf(true, "Factory", "Grand"))) << name;
        EXPECT_TRUE(fs::exists(FileOf(false, "Factory", "Kept"))) << name;
    }
}

TEST_F(PackEditTest, DeleteTakesFactoryBanksAndReportsFileErrors)
{
    // A file the index does not list keeps the folder: reported, not thrown.
    std::ofstream(UserFolder("it's") / "notes.txt") << "mine";
    PacksController::EditResult result;
    EXPECT_NO_THROW(result = Column().DeletePack("it's"));
    // A change and an error can be reported together: the indexed preset is gone, while the folder
    // stays because of the file left in it.
    EXPECT_TRUE(result.mChanged);
    EXPECT_NE(result.mError.find("Could not remove"), std::string::npos) << result.mError;
    EXPECT_FALSE(fs::exists(UserFolder("it's") / "Quoted"));
    EXPECT_TRUE(fs::exists(UserFolder("it's") / "notes.txt"));

    // Runs once with sound design mode off and once with it on, as a factory bank can be deleted
    // in both. The second pass needs a bank of its own because the first has removed "Basics".
    for (const bool soundDesign : {false, true})
    {
        const std::string bank = soundDesign ? "Studio" : "Basics";
        Write(true, bank, "Init");
        // The bank just written must be indexed before it can be deleted, as an unlisted name is
        // refused.
        mBrowser->PopulateDatabase(true, false, false);
        mDesigner.mSoundDesign = soundDesign;
        result = Column().DeletePack(bank);
        EXPECT_TRUE(result.mChanged) << bank;
        EXPECT_EQ(result.mError, "") << bank;
        EXPECT_FALSE(fs::exists(FileOf(true, bank, "Init").parent_path())) << bank;
        // The name is joined into the SQL unescaped, which works only because neither bank name
        // contains a quote.
        EXPECT_EQ(Shell("SELECT COUNT(*) FROM Packs WHERE name = '" + bank + "';"), "0") << bank;
    }
}

} // namespace
