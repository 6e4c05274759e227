// The update pass's steps after the scans (variations, the type repair,
// featured presets, descriptions), the information panel's edits and
// look-ups, and the index writer's link lists and rows written from preset
// data, checked with the sqlite3 program on the same file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <utime.h>
#include <vector>

#include "basictools/Resources.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseTransaction.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/presetbrowser/PresetIndexWriter.h"
#include "jucevelkarolib/src/presetbrowser/PresetInfoLookup.h"
#include "tests/jucevelkarolib/presetbrowser/PresetDatabaseFixture.h"
#include "tests/jucevelkarolib/presetbrowser/PresetTreeGenerator.h"
#include "tests/support/LogCapture.h"

namespace
{

namespace fs = std::filesystem;
using Velkaro::JuceVelkaroLib::Database;
using Velkaro::JuceVelkaroLib::InstrumentVariationMap;
using Velkaro::JuceVelkaroLib::IPresetManager;
using Velkaro::JuceVelkaroLib::PlaylistController;
using Velkaro::JuceVelkaroLib::PresetBrowserController;
using Velkaro::JuceVelkaroLib::PresetData;
using Velkaro::JuceVelkaroLib::PresetDataId;
using Velkaro::JuceVelkaroLib::PresetInfoFields;
using Velkaro::JuceVelkaroLib::PresetInfoLookup;
using Velkaro::Testing::PresetDatabaseTree;

class SoundDesignManager : public IPresetManager
{
public:
    // The answer comes from a plain field that tests flip while a controller is alive. Cases with
    // different modes therefore show that the controller asks again at each edit instead of
    // remembering its first answer.
    bool IsSoundDesignMode() const override { return mSoundDesign; }
    bool mSoundDesign = false;
};

// Keeps the float preferences it is given.
class PreferenceManager : public IPresetManager
{
public:
    void SetFloatPreference(const std::string& name, bool save, float value) override
    {
        mPreferences[name] = value;
        // The flag latches: one call with save set keeps it true whatever follows. A single check
        // at the end of a test therefore covers every call made before it.
        mSaved = mSaved || save;
    }
    std::map<std::string, float> mPreferences;
    bool mSaved = false;
};

// Adds the controller and the input files of the update pass to the folder fixture. A typical test
// writes presets, makes a controller, runs PopulateDatabase and reads the rows through Shell.
// Damage is done through Shell too, behind the controller's back, to see what a later pass or
// repair makes of it.
class PresetDatabaseRepairs : public PresetDatabaseTree
{
public:
    // Without an argument the controller gets the fixture's own manager. A test that passes its
    // own declares it before the controller, so that the controller is destroyed first and never
    // holds a pointer to a dead manager. The manager also needs its mPresetsRootFolder set, since
    // only the fixture's own gets that in SetUp.
    std::unique_ptr<PresetBrowserController> MakeController(IPresetManager* manager = nullptr)
    {
        return std::make_unique<PresetBrowserController>(
            DatabasePath(), manager != nullptr ? manager : &mManager, std::vector<std::string>{"Tavorin"});
    }
    // The items go into the file as they are, so the caller escapes what XML needs, as in "Low
    // &amp; round". Opening the stream truncates, so a second call replaces the whole document.
    // The stream is a temporary, closed at the end of the statement, and the next pass therefore
    // reads a complete file.
    void WriteXml(const fs::path& path, const std::string& items)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "<?xml version=\"1.0\"?>\n<rootnode>\n" << items << "</rootnode>\n";
    }
    fs::path FeaturedFile() const { return mPresets / "Tavorin" / "presets.featured.xml"; }
    // The name is pasted between quotes unescaped, so a caller doubles a quote in it: the preset
    // it's is looked up as Key("it''s"). The key comes back as the text the shell prints, ready to
    // be pasted into further SQL.
    std::string Key(const std::string& name) const
    {
        return Shell("SELECT key_id FROM Preset_Id WHERE name = '" + name + "';");
    }
    // Goes between an edit made through the controller and a look at the rows through Shell, which
    // opens the database file from outside the controller's connection.
    void Flush(PresetBrowserController& browser) { browser.GetModel().GetDatabase().Checkpoint(1); }
};

// Indexes a whole generated tree and compares the rows with the generator's own lists. The total
// alone could hide one file wrongly taken in and another wrongly left out, so each path that must
// not be indexed is looked up by itself as well.
TEST_F(PresetDatabaseRepairs, TheGeneratedTreeIsIndexedWithoutWhatIsNoPreset)
{
    const auto tree = Velkaro::Testing::WritePresetTree(mPresets);
    const auto browser = MakeController();
    browser->PopulateDatabase(true, false, false);
    EXPECT_EQ(Shell("SELECT COUNT(*) FROM Preset_Id;"), std::to_string(tree.mIndexed.size()));
    for (const fs::path& path : tree.mNotIndexed)
        EXPECT_EQ(Shell("SELECT COUNT(*) FROM Preset_Id WHERE file_path = '" + path.string() + "';"), "0")
            << path;
    EXPECT_EQ(
        Shell("SELECT group_concat(name) FROM (SELECT DISTINCT p.name FROM Preset_Id pi JOIN Packs p ON "
              "p.key_id = pi.pack ORDER BY p.name);"),
        "Basics,Leads,Mine");
    EXPECT_EQ(Shell("SELECT name FROM Preset_Id WHERE favorite = 1;"), "Preset 5");
    // Compared as hex so that the stored bytes count, not the way the shell prints them. A quote
    // doubled or dropped on the way into the row would change the digits.
    EXPECT_EQ(Shell("SELECT hex(name) FROM Preset_Id WHERE name LIKE 'Rock%';"),
              "526F636B20276E2720526F6C6C");
    // Every row names the product's one variation (no instrument lists
    // variations in the catalogue).
    EXPECT_EQ(Shell("SELECT COUNT(*) FROM Preset_Id pi JOIN Variations v ON v.key_id = "
                    "pi.instrument_variation_key_id WHERE v.instrument_id = 53 AND v.variation_idx = 0 AND "
                    "v.name = 'Tavorin';"),
              std::to_string(tree.mIndexed.size()));
    // The reverse direction of the join above: no variation row may name an instrument that has no
    // row of its own.
    EXPECT_EQ(Shell("SELECT COUNT(*) FROM Variations WHERE instrument_id NOT IN (SELECT key_id FROM "
                    "Instruments);"),
              "0");
}

// Follows an index from the preset file to the key of a variation row. The table has four names,
// so 0 to 3 are valid, and the cases try both valid values and the first one outside on either
// side, -1 and 4.
TEST_F(PresetDatabaseRepairs, VariationKeysFollowTheTableAndABadIndexIsDerivedAgain)
{
    // The position of a name in the list is its variation index: Warm is 0 and Dark is 3. The
    // string "Variation" is the parameter whose value selects a variation when the stored index
    // cannot be used.
    InstrumentVariationMap table{{53, {true, "Variation", {"Warm", "Cold", "Bright", "Dark"}}}};
    struct Case
    {
        const char* name;
        int32_t index;
        std::string variation;
    };
    // An index the table does not list is derived again from the preset's
    // selector parameter, which these presets lack: the first variation.
    const Case cases[] = {
        {"First", 0, "Warm"}, {"Third", 2, "Bright"}, {"Past", 4, "Warm"}, {"None", -1, "Warm"}};
    for (const Case& c : cases)
    {
        // These files are built by hand because the fixture's Write leaves the variation index at
        // its default, and the index is what the cases vary.
        const fs::path path = FileOf(true, "Basics", c.name);
        fs::create_directories(path.parent_path());
        PresetData preset;
        preset.mId.mName = c.name;
        preset.mId.mPackName = "Basics";
        preset.mId.mIsFactory = true;
        preset.mId.mInstrumentId = 53;
        preset.mId.mVariationIndex = c.index;
        ASSERT_TRUE(IPresetManager::WritePresetFile(path.string(), preset));
    }
    const auto browser = MakeController();
    // Must come before the pass: the pass takes both the variation rows and the keys it puts on
    // the presets from this table.
    browser->SetVariationTable(table);
    browser->PopulateDatabase(true, false, false);
    EXPECT_EQ(
        Shell("SELECT group_concat(name) FROM (SELECT name FROM Variations WHERE instrument_id = 53 ORDER "
              "BY variation_idx);"),
        "Warm,Cold,Bright,Dark");
    // The left join with ifnull keeps a preset in the result even when its key names no row; it
    // would then show as an empty name before the slash. Name and key are compared together, so
    // "Third" must read "Bright/" followed by the key that Bright has in the table.
    for (const Case& c : cases)
        EXPECT_EQ(Shell(std::string("SELECT ifnull(v.name, '') || '/' || pi.instrument_variation_key_id FROM "
                                    "Preset_Id pi LEFT JOIN Variations v ON v.key_id = "
                                    "pi.instrument_variation_key_id WHERE pi.name = '") +
                        c.name + "';"),
                  c.variation + "/" +
                      Shell("SELECT key_id FROM Variations WHERE name = '" + c.variation + "';"))
            << c.name;
    // Key 1 is the one the pass derives again; no row is written for it.
    EXPECT_EQ(browser->ResolveVariationKey(-1, 53, false), 1);
    // Asked again with the last argument turned round and with 4, the first index past the four
    // names. The count of four rows below shows that neither call added one.
    EXPECT_EQ(browser->ResolveVariationKey(4, 53, true), 1);
    Flush(*browser);
    EXPECT_EQ(Shell("SELECT COUNT(*) FROM Variations WHERE instrument_id = 53;"), "4");
    // An instrument the table does not list has variation 0 only, named
    // after the instrument, whatever the index.
    EXPECT_EQ(browser->ResolveVariationKey(7, 20, true), 0);
    // The last argument makes the difference here. With true, the call above found no row for
    // instrument 20 and answered 0; with false the call answers a real key, and a row for index 0
    // exists afterwards although index 3 was asked for.
    EXPECT_GT(browser->ResolveVariationKey(3, 20, false), 0);
    Flush(*browser);
    EXPECT_EQ(Shell("SELECT variation_idx || '/' || name FROM Variations WHERE instrument_id = 20;"),
              "0/" + Velkaro::JuceVelkaroLib::GetInstrumentName(20));

    // The browser's variation name narrows by its key; an unknown name by
    // none.
    browser->SetVariationName("Cold");
    // The controller keeps the key as text, so it can be compared directly with what the shell
    // prints.
    EXPECT_EQ(browser->GetVariationKeyId(), Shell("SELECT key_id FROM Variations WHERE name = 'Cold';"));
    {
        Velkaro::Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\npreset info\n");
        // The quotes in this name would make the condition match every row if the name were pasted
        // into the query. It has to be treated as one unknown name: an empty key and one logged
        // error that quotes it unchanged.
        browser->SetVariationName("x' OR '1'='1");
        EXPECT_EQ(browser->GetVariationKeyId(), "");
        EXPECT_TRUE(
            log.Contains("preset", "error",
                         " [ CheckVariationsOnDB ] Could not find variation x' OR '1'='1 in database !"));
        EXPECT_TRUE(log.Contains("preset", "error", "PresetBrowserControllerVariations.cpp:"));
        // Emptied first, because the error of the unknown name would otherwise still be found. An
        // empty name means no narrowing and must clear the key without any complaint.
        log.Clear();
        browser->SetVariationName("");
        EXPECT_FALSE(log.Contains("preset", "error", "Could not find variation"));
    }
    EXPECT_EQ(browser->GetVariationKeyId(), "");
}

// Changes only the selector parameter in the file and asks for the row's variation again, without
// another full pass. This covers the path that an index outside the table falls back to.
TEST_F(PresetDatabaseRepairs, TheSelectorParameterGivesTheVariationOfARow)
{
    InstrumentVariationMap table{{53, {true, "Variation", {"Warm", "Cold", "Bright", "Dark"}}}};
    const fs::path path = Write(true, "Basics", "Init");
    const auto browser = MakeController();
    browser->SetVariationTable(table);
    browser->PopulateDatabase(true, false, false);
    struct Case
    {
        float value;
        const char* variation;
    };
    // With four names, 0.5 gives the third, 0.3 the second, and 1.0 the last one, not an index
    // past the end. Neighbouring cases expect different names, so a call that left the row alone
    // would fail at the next step.
    for (const Case c : {Case{0.5f, "Bright"}, Case{1.0f, "Dark"}, Case{0.0f, "Warm"}, Case{0.3f, "Cold"}})
    {
        PresetData preset;
        // The file is read back before it is changed, so the rewrite carries the rest of the
        // preset along and differs only in the selector value.
        ASSERT_TRUE(IPresetManager::ReadPresetFile(path.string(), preset, true));
        preset.mParameterValues["Variation"] = c.value;
        ASSERT_TRUE(IPresetManager::WritePresetFile(path.string(), preset));
        // The path is taken from the row and not from the local variable, because rows hold the
        // canonical path and the temporary folder may be reached through a link.
        browser->UpdatePresetVariation(Shell("SELECT file_path FROM Preset_Id;"));
        Flush(*browser);
        EXPECT_EQ(Shell("SELECT v.name FROM Preset_Id pi JOIN Variations v ON v.key_id = "
                        "pi.instrument_variation_key_id;"),
                  c.variation)
            << c.value;
    }
    // An unreadable file changes nothing.
    std::ofstream(path) << "garbage";
    // Cold is what the last case, 0.3, left behind. It must still be there after the file turned
    // unreadable: the row is neither cleared nor reset to the first variation.
    browser->UpdatePresetVariation(Shell("SELECT file_path FROM Preset_Id;"));
    Flush(*browser);
    EXPECT_EQ(Shell("SELECT v.name FROM Preset_Id pi JOIN Variations v ON v.key_id = "
                    "pi.instrument_variation_key_id;"),
              "Cold");
}

// A type key of 0 marks a row for repair. The pass then rewrites the row from its file, so the
// name changed here comes back together with the type, while a row whose file cannot be read is
// left at 0 for a later pass.
TEST_F(PresetDatabaseRepairs, RowsWithoutTypeAreRepairedFromTheirFiles)
{
    Write(true, "Basics", "Init");
    Write(true, "Basics", "Gone");
    const auto browser = MakeController();
    browser->PopulateDatabase(true, false, false);
    // Taken before the update, because Key looks a row up by its name and the next statement
    // changes that name to 'stale'.
    const std::string key = Key("Init");
    Shell("UPDATE Preset_Id SET type_v2 = 0, name = 'stale' WHERE key_id = " + key + ";");
    // A row whose file no longer reads keeps what it has.
    std::ofstream(FileOf(true, "Basics", "Gone")) << "garbage";
    Shell("UPDATE Preset_Id SET type_v2 = 0 WHERE name = 'Gone';");
    // The second pass runs with the same arguments as the first. Init's file has not changed since
    // then, so it is the type of 0 that brings its row back into line.
    browser->PopulateDatabase(true, false, false);
    EXPECT_EQ(
        Shell("SELECT pi.name || '/' || t.name FROM Preset_Id pi JOIN Types_V2 t ON t.key_id = pi.type_v2 "
              "WHERE pi.key_id = " +
              key + ";"),
        "Init/Keys");
    EXPECT_EQ(Shell("SELECT type_v2 FROM Preset_Id WHERE name = 'Gone';"), "0");
}

// Runs three passes over three states of the featured list: one with entries that cannot be
// matched, one that does not parse, and one that parses but is empty. Only a list that parses may
// replace the stored rows.
TEST_F(PresetDatabaseRepairs, FeaturedPresetsAreReplacedWholeAndMissingOnesSkipped)
{
    Write(true, "Basics", "One");
    Write(true, "Basics", "Three");
    Write(true, "Basics", "it's");
    // Two names a preset that was never written. The last entry names one that exists, but lacks
    // the leading slash, so its path does not match the stored one. Neither gets a row, and the
    // pass goes on to the end of the list.
    WriteXml(FeaturedFile(), "<item path=\"/Tavorin/Factory/Basics/One\"/>\n"
                             "<item path=\"/Tavorin/Factory/Basics/Two\"/>\n"
                             "<item path=\"/Tavorin/Factory/Basics/Three\"/>\n"
                             "<item path=\"Tavorin/Factory/Basics/it's\"/>\n");
    const auto browser = MakeController();
    {
        Velkaro::Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\ndatabase debug\n");
        browser->PopulateDatabase(true, false, false);
        // The logged path starts with the canonical root, so the expected text has to be built
        // from that and not from mPresets.
        const std::string root = fs::canonical(mPresets).string();
        EXPECT_TRUE(log.Contains("database", "error",
                                 "Preset " + root +
                                     "/Tavorin/Factory/Basics/Two from presets.featured.xml not "
                                     "found in db."))
            << ::testing::PrintToString(log.GetLines());
    }
    // The index is the place in the file counted from 1, not a running number of the rows: One is
    // 1, Two is skipped, and Three keeps 3. The gap therefore shows that an unmatched entry still
    // takes its number.
    EXPECT_EQ(
        Shell(
            "SELECT group_concat(x) FROM (SELECT pi.name || '=' || f.featured_idx AS x FROM Featured f JOIN "
            "Preset_Id pi ON pi.key_id = f.preset_key WHERE f.instrument_key = 53 ORDER BY "
            "f.featured_idx);"),
        "One=1,Three=3");

    // A file that does not read leaves the list; one without items empties it.
    std::ofstream(FeaturedFile()) << "<rootnode><item";
    // The truncated XML must not be taken for an empty list. The two rows of the first pass stay,
    // whereas the well-formed file without items further down removes them.
    browser->PopulateDatabase(true, false, false);
    EXPECT_EQ(Shell("SELECT COUNT(*) FROM Featured;"), "2");
    WriteXml(FeaturedFile(), "");
    browser->PopulateDatabase(true, false, false);
    EXPECT_EQ(Shell("SELECT COUNT(*) FROM Featured;"), "0");
}

// Two passes read two versions of the same file. An entry with a known table and name updates its
// row, a new one adds a row, and an entry that is gone from the file keeps the row it had.
TEST_F(PresetDatabaseRepairs, DescriptionsUpdateTheirRowsAndAddNewOnes)
{
    Velkaro::Resources* resources = Velkaro::Resources::GetInstance();
    // The resource folder belongs to a shared instance that outlives this test, so it is
    // remembered here and put back after the last pass. An ASSERT added in between would leave the
    // test early and skip that step.
    const std::string before = resources->GetResourcesFolder();
    const fs::path folder = mRoot.GetPath() / "Resources";
    // Text that would end an SQL string and drop the table if it were pasted into a statement. It
    // goes in as the name of an entry and must come out as that same name.
    const std::string hostile = "'); DROP TABLE Descriptions; --";
    WriteXml(folder / "descriptions.xml",
             "<item table_display_name=\"Types\" name=\"Keys\" description=\"old\"/>\n"
             "<item table_display_name=\"Types\" name=\"Bass\" description=\"Low &amp; round\"/>\n");
    resources->SetResourcesFolder(folder.string());
    Write(true, "Basics", "Init");
    const auto browser = MakeController();
    browser->PopulateDatabase(true, false, false);
    WriteXml(folder / "descriptions.xml",
             "<item table_display_name=\"Types\" name=\"Keys\" description=\"new\"/>\n"
             "<item table_display_name=\"Styles\" name=\"" +
                 hostile + "\" description=\"it's\"/>\n<item name=\"NoTable\"/>\n");
    browser->PopulateDatabase(true, false, false);
    resources->SetResourcesFolder(before);
    // Ordered by key, so the updated Keys row must still come first: it was changed in place, not
    // deleted and added again. Bass is absent from the second file and stays. The entry without a
    // table name or description is stored with both shown as empty.
    EXPECT_EQ(Shell("SELECT group_concat(x, '|') FROM (SELECT table_display_name || ',' || name || ',' || "
                    "ifnull(description, '') AS x FROM Descriptions ORDER BY key_id);"),
              "Types,Keys,new|Types,Bass,Low & round|Styles," + hostile + ",it's|,NoTable,");
    // The number of tables in the whole schema, which would drop if the text above had run as SQL.
    // The same figure is checked in two more tests of this fixture and has to follow a change of
    // the schema in each.
    EXPECT_EQ(Shell("SELECT COUNT(*) FROM sqlite_master WHERE type='table';"), "22");
}

TEST_F(PresetDatabaseRepairs, RequirePresetKeyFindsOnlyTheStoredPath)
{
    const fs::path path = Write(false, "Mine", "it's");
    const auto browser = MakeController();
    browser->PopulateDatabase(true, false, false);
    const std::string stored = Shell("SELECT file_path FROM Preset_Id;");
    // The quote is doubled only for Key, which pastes its argument into SQL; RequirePresetKey
    // takes the path as it is stored.
    EXPECT_EQ(std::to_string(browser->RequirePresetKey(stored)), Key("it''s"));
    // The look-up has to match the whole path. One character more finds nothing, and the answer to
    // that is an exception, not a key of 0 that a caller might go on to use.
    EXPECT_THROW(browser->RequirePresetKey(stored + "x"), std::invalid_argument);
    EXPECT_THROW(browser->RequirePresetKey("' OR '1'='1"), std::invalid_argument);
}

// A saved preset's time stamp: the one given, else its file's time in whole
// seconds, else (no file) the clock's.
TEST_F(PresetDatabaseRepairs, ASavedPresetIsStampedWithItsFileTimeOrTheClock)
{
    const auto browser = MakeController();
    // A fixed clock makes the third case exact. Its number is far from both the given time and the
    // file time, so a wrong choice among the three sources shows in the stored value.
    browser->GetModel().SetClock([] { return uint64_t{1234567}; });
    const fs::path file = Write(false, "Mine", "Stamped");
    // Sets the access and the modification time to the same whole second, so the expected text
    // does not depend on when the test runs.
    const utimbuf times{1000000007, 1000000007};
    ASSERT_EQ(::utime(file.c_str(), &times), 0);
    PresetDataId id;
    id.mName = "Stamped";
    id.mPackName = "Mine";
    id.mInstrumentId = kOwnInstrument;
    struct Case
    {
        const char* label;
        fs::path path;
        uint64_t time;
        std::string stored;
    };
    // A time of 0 means that none was given. The given 7 wins even though the file has a time of
    // its own; with 0 the file's time is used; and for the path without a file only the clock is
    // left.
    for (const Case& c : {Case{"given", file, 7, "7"}, Case{"the file's", file, 0, "1000000007"},
                          Case{"the clock's", mPresets / "Gone", 0, "1234567"}})
    {
        // The first two cases record the same path, so the second updates the row that already
        // holds 7. The third path has no file and makes a row of its own.
        browser->RecordPresetFile(id, c.path.string(), c.time, true);
        Flush(*browser);
        // The row is stored under the canonical form of the path, so the query has to convert the
        // path in the same way before comparing.
        EXPECT_EQ(Shell("SELECT time_last_save FROM Preset_Id WHERE file_path = '" +
                        Velkaro::JuceVelkaroLib::GetCanonicalPath(c.path.string()) + "';"),
                  c.stored)
            << c.label;
    }
}

// The get-or-add keys: 0 for an empty name (or type) without a row, the
// same key for the same name, and no subtype under a type the database
// does not hold.
TEST_F(PresetDatabaseRepairs, GetOrAddKeysAnswerZeroForNothingToStore)
{
    const auto browser = MakeController();
    // Packs three table sizes into one text such as "0/0/0", so that one comparison shows whether
    // any of the tables grew. The checkpoint comes first, because the rows are added through the
    // controller and counted through the shell.
    const auto rows = [&]
    {
        browser->GetModel().GetDatabase().Checkpoint(1);
        return Shell(
            "SELECT (SELECT COUNT(*) FROM Sound_Designers) || '/' || (SELECT COUNT(*) FROM Types_V2) || "
            "'/' || (SELECT COUNT(*) FROM Subtypes_V2);");
    };
    // The pass has not run, so this is the state the controller's own set-up leaves. The cases
    // compare against it instead of against fixed numbers.
    const std::string before = rows();
    struct Case
    {
        const char* what;
        std::function<int64_t()> add;
        bool stored;
    };
    // The last two cases name a subtype but no stored type. They must not add the type on the way
    // either, which the count of Types_V2 in the text would show.
    const Case cases[] = {
        {"empty designer", [&] { return browser->GetOrAddSoundDesignerKey(""); }, false},
        {"empty type", [&] { return browser->GetOrAddTypeKey(""); }, false},
        {"subtype of an empty type", [&] { return browser->GetOrAddSubtypeKey("Soft", ""); }, false},
        {"subtype of a type without a row", [&] { return browser->GetOrAddSubtypeKey("Soft", "Nowhere"); },
         false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.add(), 0) << c.what;
        EXPECT_EQ(rows(), before) << c.what << ": nothing is stored";
    }

    const int64_t designer = browser->GetOrAddSoundDesignerKey("Ada's");
    const int64_t type = browser->GetOrAddTypeKey("Pads");
    // An empty subtype is legal, unlike an empty type, but only because Pads was stored by the
    // line above. Swapping the two lines would make this call answer 0.
    const int64_t subtype = browser->GetOrAddSubtypeKey("", "Pads");
    EXPECT_GT(designer, 0);
    EXPECT_GT(type, 0);
    EXPECT_GT(subtype, 0) << "an empty subtype is stored under its type like any other";
    // Repeating the three calls must give the three old keys. A fresh key would mean a second row
    // for the same name, and presets of one designer or type would then be split between two
    // filter entries.
    EXPECT_EQ(browser->GetOrAddSoundDesignerKey("Ada's"), designer);
    EXPECT_EQ(browser->GetOrAddTypeKey("Pads"), type);
    EXPECT_EQ(browser->GetOrAddSubtypeKey("", "Pads"), subtype);
}

// Writes a preset, indexes it and rebuilds its identity from the rows alone. The names behind the
// pack, type and designer keys and the list of linked tags have to come back as they were written.
TEST_F(PresetDatabaseRepairs, TheIdentityOfARowReadsBackFromTheDatabase)
{
    Write(true, "Basics", "Init", {"dark", "warm"});
    const auto browser = MakeController();
    browser->PopulateDatabase(true, false, false);
    const PresetDataId id = browser->GetPresetIdByKey(static_cast<uint32_t>(std::stoul(Key("Init"))));
    EXPECT_EQ(id.mName, "Init");
    EXPECT_EQ(id.mPackName, "Basics");
    EXPECT_TRUE(id.mIsFactory);
    EXPECT_EQ(id.mType, "Keys");
    EXPECT_EQ(id.mSoundDesigner, "Ada");
    EXPECT_EQ(id.mInstrumentId, 53u);
    EXPECT_EQ(id.mTags, (std::vector<std::string>{"dark", "warm"}));
    // The path is passed as FileOf builds it, without being made canonical by the test.
    EXPECT_EQ(browser->GetPresetIdByPath(FileOf(true, "Basics", "Init").string()).mName, "Init");
    // No row has this key. The answer is an identity with empty names, variation 0 and no tags, so
    // a caller can recognise it by the empty name; nothing is thrown.
    const PresetDataId none = browser->GetPresetIdByKey(999);
    EXPECT_EQ(none.mName, "");
    EXPECT_EQ(none.mVariationIndex, 0);
    EXPECT_TRUE(none.mTags.empty());
}

// One preset goes through a successful move and then a series of refused ones. After each refusal
// the file must still be where the move put it, and the row must still name it, because disk and
// database have to agree even when an edit fails halfway.
TEST_F(PresetDatabaseRepairs, EditsMoveTheFileFirstAndTheRowAfter)
{
    const fs::path lead = Write(false, "Mine", "Lead");
    const fs::path other = Write(false, "Mine", "Other");
    const auto browser = MakeController();
    browser->PopulateDatabase(true, false, false);
    const std::string key = Key("Lead");

    // Renamed and moved to a new pack: the new file is there, the old gone,
    // the row names the new one and keeps its key.
    PresetInfoFields edit;
    // The new name contains quotes and the new pack has no folder yet, so the same edit also
    // covers quoting in the row and the creation of the target folder.
    edit.mName = "Rock 'n' Roll";
    edit.mPack = "New Pack";
    edit.mComment = "it's";
    edit.mFavorite = "1";
    // The true asks for the comment to be written into the file as well; without it only the row
    // would take the new comment, as a later test shows.
    ASSERT_TRUE(browser->updatePreset(edit, key, true, false, false));
    const fs::path moved = FileOf(false, "New Pack", "Rock 'n' Roll");
    EXPECT_TRUE(fs::exists(moved));
    EXPECT_FALSE(fs::exists(lead));
    Flush(*browser);
    // Looked up by the old key, because playlists, tags and other links refer to a preset by that
    // key and would be lost if the move made a new row.
    EXPECT_EQ(
        Shell("SELECT name || '|' || file_path || '|' || comment || '|' || favorite FROM Preset_Id WHERE "
              "key_id = " +
              key + ";"),
        "Rock 'n' Roll|" + fs::canonical(moved).string() + "|it's|1");
    PresetDataId read;
    ASSERT_TRUE(IPresetManager::ReadPresetId(moved.string(), read));
    EXPECT_EQ(read.mComment, "it's");
    EXPECT_FALSE(read.mIsFavorite) << "the file keeps its own mark: the favourite switch marks files";

    // Onto an existing preset: refused, both files and the row as they were.
    edit = PresetInfoFields();
    // User preset Other of bank Mine was written at the start, so this target is taken. The
    // refusal has to come before the move, which would otherwise overwrite that file.
    edit.mName = "Other";
    edit.mPack = "Mine";
    EXPECT_FALSE(browser->updatePreset(edit, key, false, false, false));
    EXPECT_TRUE(fs::exists(moved));
    // Existence alone would not prove that the file was spared, as an overwritten file exists too.
    // Its name is read back to show that the content is still Other's.
    ASSERT_TRUE(IPresetManager::ReadPresetId(other.string(), read));
    EXPECT_EQ(read.mName, "Other");
    Flush(*browser);
    EXPECT_EQ(Shell("SELECT name FROM Preset_Id WHERE key_id = " + key + ";"), "Rock 'n' Roll");

    // Names that would leave their folder are refused.
    for (const std::string& name :
         {std::string("../Escaped"), std::string("a/b"), std::string(".."), std::string(300, 'x')})
    {
        // Three of the names contain a separator or are the parent folder itself, and the fourth
        // is 300 characters long, more than the 255 bytes that common file systems allow for one
        // name.
        edit = PresetInfoFields();
        edit.mName = name;
        EXPECT_FALSE(browser->updatePreset(edit, key, false, false, false)) << name;
    }
    // The preset lies in User/New Pack, so "../Escaped" would have ended up as User/Escaped, which
    // is the path checked here.
    EXPECT_FALSE(fs::exists(moved.parent_path().parent_path() / "Escaped"));

    // The target folder cannot be written: the old file and the row stay.
    fs::create_directories(FileOf(false, "Locked", "x").parent_path());
    fs::permissions(FileOf(false, "Locked", "x").parent_path(),
                    fs::perms::owner_read | fs::perms::owner_exec);
    // Permission bits do not hold back a superuser. The folder is therefore tested for being
    // really closed to writing, and the refusal is only expected where it is.
    const bool enforced = ::access(FileOf(false, "Locked", "x").parent_path().c_str(), W_OK) != 0;
    edit = PresetInfoFields();
    edit.mPack = "Locked";
    if (enforced)
    {
        EXPECT_FALSE(browser->updatePreset(edit, key, false, false, false));
        EXPECT_TRUE(fs::exists(moved));
        Flush(*browser);
        EXPECT_EQ(Shell("SELECT file_path FROM Preset_Id WHERE key_id = " + key + ";"),
                  fs::canonical(moved).string());
    }
    // Given back whether or not the check ran, so that the temporary folder can be removed
    // afterwards.
    fs::permissions(FileOf(false, "Locked", "x").parent_path(), fs::perms::owner_all);

    // An unknown key or a key that is no number changes nothing.
    EXPECT_FALSE(browser->updatePreset(PresetInfoFields(), "999", false, false, false));
    // A key that is not purely a number has to be refused as a whole. Read up to the first space
    // it would be 1 and could hit a real row; pasted into SQL it would match them all.
    EXPECT_FALSE(browser->updatePreset(PresetInfoFields(), "1 OR 1=1", false, false, false));
    EXPECT_EQ(Shell("SELECT COUNT(*) FROM sqlite_master WHERE type='table';"), "22");
}

// Goes through the checks on an edit of the information panel and the message each one gives. The
// messages are compared word for word, so a change of the wording belongs here as well.
TEST_F(PresetDatabaseRepairs, AnEditIsCheckedBeforeAnythingIsWritten)
{
    Write(false, "Mine", "Lead");
    Write(false, "Mine", "Other");
    // The same bank and name exist once as a user and once as a factory preset. The target Other
    // in Mine is therefore taken in either mode, and the mode alone decides which of the two
    // messages appears.
    Write(true, "Mine", "Other");
    // Solo already lies in Theirs, so moving both shown presets there meets an existing one. A
    // move to Elsewhere meets none, which is why that case is accepted.
    Write(false, "Theirs", "Solo");
    SoundDesignManager manager;
    manager.mPresetsRootFolder = mPresets.string();
    const auto browser = MakeController(&manager);
    browser->PopulateDatabase(true, false, false);
    PresetInfoFields shown;
    shown.mName = "Lead";
    shown.mPack = "Mine";
    shown.mInstrumentId = "53";
    shown.mKeys = {Key("Lead")};
    PresetInfoFields several = shown;
    // This is how the panel shows two presets that differ: no name, and a marker in place of the
    // bank. The empty name is accepted here although it is refused for a single preset.
    several.mName = "";
    several.mPack = PresetInfoFields::kMultipleSelection;
    several.mKeys = {Key("Lead"), Key("Solo")};
    struct Case
    {
        const char* name;
        const char* pack;
        bool soundDesign;
        bool accepted;
        const char* message;
        // The shown record: one preset, or Lead and Solo of two banks.
        bool severalShown = false;
    };
    const Case cases[] = {
        {"Lead", "Mine", false, true, ""},
        {"Lead 2", "Mine", false, true, ""},
        {"Lead", "Factory", false, false, "This bank name is not allowed."},
        {"Lead", " Mine", false, false, "This bank name cannot start or end with a space."},
        {"", "Mine", false, false, "This preset name cannot be empty."},
        {"a/b", "Mine", false, false, "This preset name is not allowed."},
        {"Other", "Mine", false, false,
         "You are trying to update to an existing preset.\nOperation not permitted."},
        {"Other", "Mine", true, false,
         "You are trying to save a modified USER preset under a FACTORY preset with the SAME PRESET and "
         "BANK name.\nOperation not permitted."},
        {"", "Theirs", false, false,
         "You are trying to move a multiple selection, but one of the preset is already existing.\n"
         "Operation not permitted.",
         true},
        {"", "Elsewhere", false, true, "", true},
        {"", PresetInfoFields::kMultipleSelection, false, true, "", true},
    };
    for (const Case& c : cases)
    {
        manager.mSoundDesign = c.soundDesign;
        // The edit starts as a copy of what the panel shows, so it differs from the original only
        // in the name and bank of the case. Both records go to the call, which can then tell what
        // was changed.
        const PresetInfoFields& original = c.severalShown ? several : shown;
        PresetInfoFields edit = original;
        edit.mName = c.name;
        edit.mPack = c.pack;
        std::string message;
        // An accepted edit must leave the message empty, which the comparison on the next line
        // covers too. A message next to a true answer would be an error shown for nothing.
        EXPECT_EQ(browser->UpdatePresetsInfo(edit, original, message), c.accepted) << c.name << "/" << c.pack;
        EXPECT_EQ(message, c.message) << c.name << "/" << c.pack;
    }
}

// Covers the look-up object behind the panel in three parts: what it reads for the shown presets,
// how it finds keys by name, and which typed names it stores. The parts build on one another, as
// the later ones use the banks written at the start.
TEST_F(PresetDatabaseRepairs, TheInformationPanelReadsAndStoresThroughItsLookup)
{
    Write(true, "Basics", "Init", {"dark", "warm"});
    Write(false, "Mine", "Lead", {"bright"});
    SoundDesignManager manager;
    manager.mPresetsRootFolder = mPresets.string();
    const auto browser = MakeController(&manager);
    browser->PopulateDatabase(true, false, false);
    PresetInfoLookup lookup;
    // The look-up holds plain pointers to both objects, which the test declares before it so that
    // they outlive it.
    lookup.mController = browser.get();
    lookup.mPresetManager = &manager;

    // No key: no tags, the panel's own characteristics.
    lookup.mCharacteristics = {{"Styles", {"Vintage Factory"}}};
    std::map<std::string, std::vector<std::string>> characteristics;
    // With no preset keys, index -1 does not go to the database for characteristics but answers
    // with the panel's own map. The tags have no such stand-by list and stay empty.
    lookup.QueryCharacteristicsOfPresets(characteristics, -1);
    EXPECT_EQ(characteristics, lookup.mCharacteristics);
    std::vector<std::string> tags;
    lookup.QueryTagsOfPresets(tags, -1);
    EXPECT_TRUE(tags.empty());

    // Three keys, of which the last is no number. As text in a query it would widen the condition
    // to every row, so it must be passed over when all presets are asked for.
    lookup.mPresetKeys = {Key("Init"), Key("Lead"), "1) OR (1=1"};
    struct Case
    {
        int32_t index;
        std::vector<std::string> tags;
    };
    // Index 0 or 1 picks one shown preset. Both -1 and 7, which lies past the three keys, mean all
    // of them, and the result is the union in name order: bright comes before dark although it
    // belongs to the second preset.
    for (const Case& c : {Case{0, {"dark", "warm"}}, Case{1, {"bright"}},
                          Case{-1, {"bright", "dark", "warm"}}, Case{7, {"bright", "dark", "warm"}}})
    {
        // The same vector serves every case, so it is emptied before each query to keep one result
        // from leaking into the next.
        tags.clear();
        lookup.QueryTagsOfPresets(tags, c.index);
        EXPECT_EQ(tags, c.tags) << c.index;
    }

    // Characteristics of one shown preset or of all, by name within their
    // type; a key that is no number finds nothing.
    Shell("INSERT INTO Characteristics_Types (key_id, name) VALUES (901, 'Moods'), (902, 'Eras');"
          "INSERT INTO Characteristics (key_id, name, type_key) VALUES (911, 'Warm', 901), "
          "(912, 'Calm', 901), (913, 'Eighties', 902);"
          "INSERT INTO Preset_Characteristics (preset_key, characteristic_key) VALUES (" +
          Key("Init") + ", 911), (" + Key("Init") + ", 913), (" + Key("Lead") + ", 912);");
    struct CharacteristicsCase
    {
        int32_t index;
        std::map<std::string, std::vector<std::string>> expected;
    };
    // Index 3 is the first past the list and again means all, while index 2 lies within it and
    // picks the key that is no number, so the result is empty. Calm comes before Warm although its
    // key is higher: the order is by name.
    for (const CharacteristicsCase& c :
         {CharacteristicsCase{0, {{"Eras", {"Eighties"}}, {"Moods", {"Warm"}}}},
          CharacteristicsCase{1, {{"Moods", {"Calm"}}}},
          CharacteristicsCase{-1, {{"Eras", {"Eighties"}}, {"Moods", {"Calm", "Warm"}}}},
          CharacteristicsCase{3, {{"Eras", {"Eighties"}}, {"Moods", {"Calm", "Warm"}}}},
          CharacteristicsCase{2, {}}})
    {
        characteristics.clear();
        lookup.QueryCharacteristicsOfPresets(characteristics, c.index);
        EXPECT_EQ(characteristics, c.expected) << c.index;
    }

    // The flag is part of the look-up: Basics was written as a factory bank, so the same name
    // asked for as a user bank finds nothing. Nothing found is an empty text, not "0".
    EXPECT_EQ(lookup.GetPackKeyId("Basics", true), Shell("SELECT key_id FROM Packs WHERE name = 'Basics';"));
    EXPECT_EQ(lookup.GetPackKeyId("Basics", false), "");
    EXPECT_EQ(lookup.GetPackKeyId("", true), "");
    // Init and Lead were written without a subtype. The scan stored an empty one under their type
    // Keys, so an empty subtype name has a key of its own here.
    EXPECT_EQ(lookup.GetSubtypeKeyId("", "Keys"),
              Shell("SELECT st.key_id FROM Subtypes_V2 st JOIN Types_V2 t ON "
                    "t.key_id = st.type_key WHERE t.name = 'Keys';"));
    // A type without a row (the empty name included) ends the look-up.
    Shell("INSERT OR IGNORE INTO Types_V2 (name) VALUES ('');"
          "INSERT OR IGNORE INTO Subtypes_V2 (name, type_key) SELECT '', key_id FROM Types_V2 WHERE name = "
          "'';");
    for (const char* type : {"Nothing", ""})
    {
        // The two inserts above gave even the empty type and subtype names a row, so the empty
        // answer for "" cannot come from an empty table. The counter shows that at most the type
        // query ran, and that the look-up stopped there.
        const uint64_t before = browser->GetModel().GetDatabase().GetExecuteCount();
        EXPECT_EQ(lookup.GetSubtypeKeyId("", type), "") << type;
        EXPECT_LE(browser->GetModel().GetDatabase().GetExecuteCount(), before + 1) << "no subtype query";
    }

    // Typed names: a pack of either kind blocks a new one; a new one is a
    // factory pack in sound-design mode only; a subtype needs its type.
    const std::string hostile = "'); DROP TABLE Packs; --";
    // An index of -1 says that the name was typed and not picked from the list. Mine exists as a
    // user bank and Basics as a factory bank, and either one stops a new bank of that name.
    EXPECT_FALSE(lookup.CommitTypedName("Mine", -1, "Packs", ""));
    EXPECT_FALSE(lookup.CommitTypedName("Basics", -1, "Packs", "")) << "a factory pack blocks a user one";
    EXPECT_TRUE(lookup.CommitTypedName(hostile, -1, "Packs", ""));
    EXPECT_FALSE(lookup.CommitTypedName("Picked", 1, "Packs", ""))
        << "a chosen entry after the first is no typed name";
    // From here on new banks are stored as factory ones. The check against existing names still
    // covers both kinds, so the user bank Mine blocks the name as before.
    manager.mSoundDesign = true;
    EXPECT_TRUE(lookup.CommitTypedName("Designed", -1, "Packs", ""));
    EXPECT_FALSE(lookup.CommitTypedName("Mine", -1, "Packs", "")) << "a user pack blocks a factory one";
    EXPECT_FALSE(lookup.CommitTypedName("Soft", -1, "Types", ""));
    // The type New Type does not exist yet and is added along with the subtype. The line above
    // shows that an empty type does not get this treatment.
    EXPECT_TRUE(lookup.CommitTypedName("Soft", -1, "Types", "New Type"));
    EXPECT_FALSE(lookup.CommitTypedName("Soft", -1, "Tags", "Keys"));
    Flush(*browser);
    // Basics is left out because the scan stored it. The rest shows the bank typed in normal mode
    // with flag 0 and the one typed in sound-design mode with flag 1, and that neither Picked nor
    // a second Mine was added.
    EXPECT_EQ(
        Shell("SELECT group_concat(x, '|') FROM (SELECT name || ',' || factory AS x FROM Packs WHERE name "
              "NOT IN ('Basics') ORDER BY key_id);"),
        "Mine,0|" + hostile + ",0|Designed,1");
    EXPECT_EQ(
        Shell("SELECT st.name FROM Subtypes_V2 st JOIN Types_V2 t ON t.key_id = st.type_key WHERE t.name = "
              "'New Type';"),
        "Soft");
}

// There is one result row, so -1 and 1 are the nearest indexes outside the list on either side.
// Both must be ignored before the valid index 0 is tried.
TEST_F(PresetDatabaseRepairs, TheResultStarOutsideTheRowsDoesNothing)
{
    const fs::path path = Write(false, "Mine", "Lead");
    const auto browser = MakeController();
    browser->PopulateDatabase(true, false, false);
    // The last four arguments are the first sort key and its descending flag, then the second key
    // and its flag. Here that is key 1 followed by key 3, both ascending.
    browser->filterPresetList("", false, false, false, false, false, 1, false, 3, false);
    ASSERT_EQ(browser->GetResultRows().size(), 1u);
    browser->OnResultFavoriteChanged(-1, true);
    browser->OnResultFavoriteChanged(1, true);
    Flush(*browser);
    EXPECT_EQ(Shell("SELECT favorite FROM Preset_Id;"), "0");
    browser->OnResultFavoriteChanged(0, true);
    Flush(*browser);
    EXPECT_EQ(Shell("SELECT favorite FROM Preset_Id;"), "1");
    PresetDataId read;
    // The star is stored twice, in the row and in the preset file. The file is read back as well,
    // since a mark in the row alone would not travel with the preset.
    ASSERT_TRUE(IPresetManager::ReadPresetId(path.string(), read));
    EXPECT_TRUE(read.mIsFavorite);
}

// The star of the current row marks the preset manager's current preset too
// and tells its listeners; another row's star does neither.
TEST_F(PresetDatabaseRepairs, TheCurrentRowsStarMarksTheCurrentPresetAndTellsTheListeners)
{
    // Counts the notifications instead of only noting that one came, so a star that told its
    // listeners twice would fail as well.
    struct Listener : IPresetManager::IListener
    {
        void PresetManagerChanged() override {}
        void CurrentPresetChanged() override { ++mChanges; }
        int mChanges = 0;
    } listener;
    Write(false, "Mine", "Lead");
    Write(false, "Mine", "Pad");
    const auto browser = MakeController();
    browser->PopulateDatabase(true, false, false);
    browser->filterPresetList("", false, false, false, false, false, 1, false, 3, false);
    ASSERT_EQ(browser->GetResultRows().size(), 2u);
    // The load itself needs a plug-in's parameters, which this manager has
    // not: the row becomes current all the same.
    try
    {
        browser->LoadResultRow(0);
    }
    catch (const std::exception&)
    {
    }
    ASSERT_EQ(browser->GetCurrentIndex(), 0);
    // Registered only after the row became current, so that changes reported by the attempt to
    // load are not counted. The mark is cleared next to give the checks a known start.
    mManager.AddListener(&listener);
    mManager.GetCurrentPresetRef().mId.mIsFavorite = false;

    // Row 1 is not the current one. Its own file and row may change, but the preset in use must
    // not take over a mark that belongs to another.
    browser->OnResultFavoriteChanged(1, true);
    EXPECT_EQ(listener.mChanges, 0);
    EXPECT_FALSE(mManager.GetCurrentPreset().mId.mIsFavorite);
    browser->OnResultFavoriteChanged(0, true);
    EXPECT_EQ(listener.mChanges, 1);
    EXPECT_TRUE(mManager.GetCurrentPreset().mId.mIsFavorite);
    // The listener is a local object while the manager belongs to the fixture and lives longer, so
    // it has to be taken off before the test ends. Only EXPECT checks stand between adding and
    // removing it, because an ASSERT could leave early.
    mManager.RemoveListener(&listener);
}

// The first half follows the two sort keys through clicks on the header, the second half steps
// through the sorted rows. The steps rely on the last sort by name, which puts A, B and C on rows
// 0, 1 and 2.
TEST_F(PresetDatabaseRepairs, TheHeaderMovesTheSortKeysAndTheToolbarStepsTheRows)
{
    Write(true, "Basics", "A");
    Write(true, "Basics", "B");
    Write(true, "Basics", "C");
    const auto browser = MakeController();
    browser->PopulateDatabase(true, false, false);
    using Options = PresetBrowserController::ResultOptions;
    // Held as a reference, so each check below sees the options as the latest call left them.
    const Options& options = browser->GetResultOptions();
    // Starts with key 3 descending and key 1 second, so that the first click has to swap two keys
    // with different directions.
    browser->filterPresetList("", false, false, false, false, false, 3, true, 1, false);
    // Name first: the designer key moves second with its direction.
    browser->SortByColumn(0, 0, true);
    EXPECT_EQ(options.mSortKey, 1);
    EXPECT_EQ(options.mSecondSortKey, 3);
    EXPECT_TRUE(options.mSecondSortDescending);
    EXPECT_FALSE(options.mSortDescending);
    // Clicking the same column again only turns the direction. If key 1 were pushed into second
    // place as well, key 3 would be lost and both keys would be the same.
    browser->SortByColumn(0, 0, false);
    EXPECT_EQ(options.mSecondSortKey, 3);
    // The third column's content replaces the designer key where it is.
    browser->SetColumn2Type(2, 1, true);
    // The name key in first place is not touched; only the key that belonged to the changed column
    // gives way, from 3 to 5, and it keeps its second place.
    EXPECT_EQ(options.mSortKey, 1);
    EXPECT_EQ(options.mSecondSortKey, 5);
    // A different column takes first place and the former first key, 1, moves to second. Key 5
    // drops out, as only two keys are kept.
    browser->SortByColumn(2, 2, true);
    EXPECT_EQ(options.mSortKey, 4);
    EXPECT_EQ(options.mSecondSortKey, 1);
    browser->SetColumn2Type(1, 0, true);
    EXPECT_EQ(options.mSortKey, 4);

    browser->SortByColumn(0, 0, true);
    ASSERT_EQ(browser->GetResultRows().size(), 3u);
    // Stepping back without a current row does not fail but starts at row 0. Only the next call
    // finds itself at the edge and answers -1.
    EXPECT_EQ(browser->SelectPreviousResult(), 0) << "no current row: the first";
    EXPECT_EQ(browser->SelectPreviousResult(), -1) << "at the first row";
    EXPECT_EQ(browser->SelectNextResult(), 1);
    EXPECT_EQ(browser->SelectNextResult(), 2);
    EXPECT_EQ(browser->SelectNextResult(), -1) << "at the last row";
    // The refused step past the end must leave the current row at 2 and not clear it or wrap
    // round, otherwise the step back below would not arrive at 1.
    EXPECT_EQ(browser->GetCurrentIndex(), 2);
    EXPECT_EQ(browser->SelectPreviousResult(), 1);
    EXPECT_EQ(browser->GetCurrentPresetPath(), browser->GetResultRows()[1].mPath);
    // The second argument is only a hint where to start. The search has to go on from row 0 and
    // find the preset at row 2, and it answers -1 when no row matches.
    EXPECT_EQ(browser->FindResultRow(browser->GetResultRows()[2].mId, 0), 2);
    PresetDataId unknown;
    unknown.mName = "Z";
    EXPECT_EQ(browser->FindResultRow(unknown, 1), -1);

    EXPECT_EQ(browser->CountAllPresets(), 3u);
    EXPECT_EQ(browser->CountInstrumentPresets(), 3u);
    const std::string path = browser->GetDefaultPresetPath();
    // Only the end of the path is compared, because the root is a temporary folder.
    EXPECT_EQ(path.substr(path.size() - std::string("/Tavorin/Factory/Factory/Default").size()),
              "/Tavorin/Factory/Factory/Default");
}

// A factory preset and a user preset of one bank name and preset name are
// two rows: each is found as itself, whichever row the search starts from,
// so the highlight and the steps stay on the preset that plays.
TEST_F(PresetDatabaseRepairs, AFactoryAndAUserPresetOfOneNameAreEachFoundAsThemselves)
{
    Write(true, "Mine", "ShareSaw");
    Write(false, "Mine", "ShareSaw");
    const auto browser = MakeController();
    browser->PopulateDatabase(true, false, false);
    browser->filterPresetList("", false, false, false, false, false, 3, true, 1, false);
    const std::vector<Velkaro::JuceVelkaroLib::PresetResultRow>& rows = browser->GetResultRows();
    ASSERT_EQ(rows.size(), 2u);
    // The test does not say which of the two comes first. It only needs one of each kind, and then
    // compares every row with its own identity.
    ASSERT_NE(rows[0].mId.mIsFactory, rows[1].mId.mIsFactory);
    // Each row is searched from -1, 0 and 1. The starts that point at the other row matter most:
    // there bank and name agree, and a comparison without the factory flag would stop at the wrong
    // preset.
    for (int32_t row = 0; row < 2; ++row)
        for (int32_t hint : {-1, 0, 1})
            EXPECT_EQ(browser->FindResultRow(rows[static_cast<std::size_t>(row)].mId, hint), row)
                << (rows[static_cast<std::size_t>(row)].mId.mIsFactory ? "factory" : "user")
                << " row, looked for from " << hint;
}

TEST(PresetInfoFieldsMerge, DifferingValuesEmptyTheFieldForGood)
{
    PresetInfoFields fields;
    struct Step
    {
        std::string value;
        std::string field;
        bool differing;
    };
    // The first value fills the empty field and an equal one keeps it. A different one empties the
    // field and records it as differing, and from then on even the first value cannot fill it
    // again. Without that record the fourth step would look like a first one.
    const Step steps[] = {
        {"Keys", "Keys", false}, {"Keys", "Keys", false}, {"Bass", "", true}, {"Keys", "", true}};
    for (const Step& step : steps)
    {
        fields.MergeField(PresetInfoFields::kType, step.value);
        EXPECT_EQ(fields.mType, step.field) << step.value;
        EXPECT_EQ(fields.mDiffering.count(PresetInfoFields::kType) != 0, step.differing) << step.value;
    }
    fields.mName = "x";
    // An empty value counts as a value of its own here: merged into a name that is set, it makes
    // the field differ instead of being skipped.
    fields.MergeField(PresetInfoFields::kName, "");
    EXPECT_EQ(fields.mName, "");
    EXPECT_EQ(fields.mDiffering.count(PresetInfoFields::kName), 1u);
    // The number 40 goes to the spare field. It is also put among the differing ones by hand, so
    // that the next step can show what Clear leaves alone.
    fields.MergeField(40, "spare");
    EXPECT_EQ(fields.mSpare, "spare");
    fields.mDiffering.insert(40);
    fields.mVariationKey = "3";
    // Clear resets the type and takes the name and type out of the differing set. The entry 40,
    // the variation key and the spare text all survive it, so a caller that needs those gone has
    // to reset them itself.
    fields.Clear();
    EXPECT_EQ(fields.mDiffering, (std::set<int32_t>{40}));
    EXPECT_EQ(fields.mVariationKey, "3");
    EXPECT_EQ(fields.mSpare, "spare");
    EXPECT_EQ(fields.mType, "");
}

// Checks a deletion in all the places that know the preset: its folder on disk, its row, its tag
// links, its playlist entry and the list in memory. The later parts make the deletion fail and
// expect all of this to stay.
TEST_F(PresetDatabaseRepairs, DeletingAPlaylistPresetTakesItOutOfItsPlaylist)
{
    const auto browser = MakeController();
    browser->CreatePlaylistController();
    PlaylistController& playlists = browser->GetPlaylistController();
    const fs::path folder = playlists.GetPlaylistFolder();
    std::vector<std::string> paths;
    for (const char* entry : {"00aa00aa00", "11bb11bb11", "22cc22cc22"})
    {
        // Each playlist preset lies in an entry folder of its own, with the usual User/bank/name
        // path below. The deletion is expected to remove that whole entry folder, not just the
        // file.
        const fs::path file = folder / entry / "User" / "Mine" / (std::string("P") + entry);
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "preset";
        paths.push_back(file.string());
    }
    // A file outside the playlist folder that a broken row points at stays.
    const fs::path outside = mRoot.GetPath() / "a" / "User" / "Mine" / "Q";
    fs::create_directories(outside.parent_path());
    std::ofstream(outside) << "keep";
    Database& db = playlists.GetDatabase();
    // Written straight into the tables with keys 1 to 3 in the order of the paths, so preset 2 is
    // paths[1]. The playlist below refers to these keys.
    for (std::size_t i = 0; i < paths.size(); ++i)
        ASSERT_EQ(
            db.execute("INSERT INTO Preset_Id (key_id, name, file_path, instrument_key, hide_in_browser, "
                       "sound_designer, pack, time_last_save) VALUES (?, ?, ?, 53, 1, 0, 0, '0')",
                       {int64_t(i + 1), "P" + std::to_string(i), paths[i]}),
            0);
    ASSERT_EQ(db.execute(
                  "INSERT INTO Playlists (key_id, name, idx, instrument_id) VALUES (5, 'Live', 0, '53');"
                  "INSERT INTO Preset_Playlists (preset_key, playlist_key, idx) VALUES (1, 5, 0), (2, 5, 1), "
                  "(3, 5, 2);"
                  "INSERT INTO Preset_Tags (preset_key, tag_key) VALUES (2, 9);"),
              0);
    // The rows were inserted behind the controller's back, so its list in memory has to be loaded
    // before a deletion can update it.
    playlists.LoadFromDatabase();
    ASSERT_TRUE(browser->DeletePreset(2, paths[1]));
    EXPECT_FALSE(fs::exists(folder / "11bb11bb11"));
    EXPECT_TRUE(fs::exists(paths[0]));
    // Preset 3 moves up from place 2 to place 1. The places have to stay without gaps after a
    // removal, and the list in memory further down must show the same order.
    EXPECT_EQ(
        Shell("SELECT group_concat(preset_key || '@' || idx) FROM (SELECT * FROM Preset_Playlists ORDER BY "
              "idx);"),
        "1@0,3@1");
    EXPECT_EQ(Shell("SELECT COUNT(*) FROM Preset_Id WHERE key_id = 2;"), "0");
    EXPECT_EQ(Shell("SELECT COUNT(*) FROM Preset_Tags;"), "0");
    ASSERT_EQ(playlists.GetPlaylists().size(), 1u);
    EXPECT_EQ(playlists.GetPlaylists()[0].mFilePaths, (std::vector<std::string>{paths[0], paths[2]}));

    // A path without a playlist stops the removal.
    EXPECT_FALSE(playlists.RemovePresetFromPlaylists({outside.string(), paths[0]}));
    EXPECT_TRUE(fs::exists(paths[0]));
    EXPECT_TRUE(fs::exists(outside));

    // Rows the database keeps, with an error or without one: the deletion
    // answers so, and the preset keeps its place in the playlist and its
    // file.
    const struct
    {
        const char* what;
        const char* raise;
        const char* reason;
    } kept[] = {
        {"a refused deletion", "RAISE(ABORT, 'kept by a trigger')", "kept by a trigger"},
        {"a deletion ignored without an error", "RAISE(IGNORE)", "rows not removed"},
    };
    Velkaro::Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\ninternal debug\n");
    for (const auto& c : kept)
    {
        SCOPED_TRACE(c.what);
        // Guards key 3 only, and runs before the delete. The case's RAISE goes into the body, so
        // both cases share the rest of the trigger.
        ASSERT_EQ(
            db.execute(std::string("CREATE TRIGGER keep_entry BEFORE DELETE ON Preset_Id WHEN old.key_id = 3 "
                                   "BEGIN SELECT ") +
                       c.raise + "; END;"),
            0);
        log.Clear();
        EXPECT_FALSE(browser->DeletePreset(3, paths[2]));
        EXPECT_TRUE(fs::exists(paths[2]));
        // Preset 3 is still at place 1, as after the first deletion. Whatever the failed attempt
        // had already taken out of the playlist must be back.
        EXPECT_EQ(
            Shell(
                "SELECT group_concat(preset_key || '@' || idx) FROM (SELECT * FROM Preset_Playlists ORDER BY "
                "idx);"),
            "1@0,3@1");
        EXPECT_EQ(Shell("SELECT COUNT(*) FROM Preset_Id WHERE key_id = 3;"), "1");
        EXPECT_TRUE(log.Contains("internal", "error",
                                 "Failed remove preset " + paths[2] + " from playlists : " + c.reason));
        // Removed at the end of each round, because the next one creates a trigger of the same
        // name and needs rows that can be deleted otherwise.
        ASSERT_EQ(db.execute("DROP TRIGGER keep_entry;"), 0);
    }
}

// Damages one instrument and one preset row through the shell, then expects the timer's repair to
// put both right in a single run and to find nothing on the next.
TEST_F(PresetDatabaseRepairs, TheDatabaseTimerRepairsInstrumentsAndVariations)
{
    Write(true, "Basics", "Init");
    const auto browser = MakeController();
    browser->PopulateDatabase(true, false, false);
    // The key the pass chose is kept, so the repair is measured against the exact former value and
    // not just against any valid variation.
    const std::string good = Shell("SELECT instrument_variation_key_id FROM Preset_Id;");
    // The added variation has index 5, which the product does not list, and the preset is pointed
    // at it. Its row exists, so a check for dangling keys alone would not notice the problem.
    Shell("UPDATE Instruments SET category_id = NULL WHERE key_id = 53;"
          "INSERT INTO Variations (key_id, name, variation_idx, instrument_id) VALUES (99, 'Dual', 5, 53);"
          "UPDATE Preset_Id SET instrument_variation_key_id = 99;");
    {
        // Each repair says what it found, in its own words.
        Velkaro::Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\ndatabase debug\n");
        EXPECT_TRUE(browser->RunTimerRepairs());
        EXPECT_TRUE(
            log.Contains("database", "warning", "Categories invalid, refresh instrument id on database."));
        const std::string stored = Shell("SELECT file_path FROM Preset_Id;");
        EXPECT_TRUE(
            log.Contains("database", "warning", stored + " with variations invalid : update on database."))
            << ::testing::PrintToString(log.GetLines());
    }
    Flush(*browser);
    EXPECT_EQ(Shell("SELECT category_id IS NOT NULL FROM Instruments WHERE key_id = 53;"), "1");
    EXPECT_EQ(Shell("SELECT instrument_variation_key_id FROM Preset_Id;"), good);
    EXPECT_FALSE(browser->RunTimerRepairs()) << "nothing left to repair";

    // The timer follows the shared counter and survives what it cannot do.
    Shell("UPDATE Status SET value = '7' WHERE name = 'UpdateCounter';");
    // The shared counter was just changed from outside, as another running instance would do. The
    // callbacks then run for both known timers and for 42, which is neither; the test expects no
    // exception and an unchanged set of tables.
    browser->timerCallback(PresetBrowserController::kDatabaseTimer);
    browser->timerCallback(PresetBrowserController::kLegacyImportTimer);
    browser->timerCallback(42);
    EXPECT_EQ(Shell("SELECT COUNT(*) FROM sqlite_master WHERE type='table';"), "22");
}

// Either repair alone is a change the database timer takes in.
TEST_F(PresetDatabaseRepairs, EitherTimerRepairAloneCountsAsAChange)
{
    Write(true, "Basics", "Init");
    const auto browser = MakeController();
    browser->PopulateDatabase(true, false, false);
    const struct
    {
        const char* mWhat;
        const char* mDamage;
    } cases[] = {
        {"an instrument without its category",
         "UPDATE Instruments SET category_id = NULL WHERE key_id = 53;"},
        {"a preset of a combined variation", "INSERT OR IGNORE INTO Variations (key_id, name, variation_idx, "
                                             "instrument_id) VALUES (99, 'Dual', 5, "
                                             "53); UPDATE Preset_Id SET instrument_variation_key_id = 99;"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        Shell(c.mDamage);
        EXPECT_TRUE(browser->RunTimerRepairs());
        Flush(*browser);
        // Also the starting point of the next round, which uses the same database: only with
        // nothing left over does its answer belong to its own damage.
        EXPECT_FALSE(browser->RunTimerRepairs()) << "nothing left to repair";
    }
}

TEST_F(PresetDatabaseRepairs, TheHeaderKeepsItsChoicesAsPreferences)
{
    PreferenceManager manager;
    manager.mPresetsRootFolder = mPresets.string();
    const auto browser = MakeController(&manager);
    // Only this column's content is kept as a preference. The call for column 0 below must not add
    // one or overwrite the 2 stored here, which comparing the whole map makes sure of.
    browser->SetColumn2Type(2, 2, false);
    browser->SetColumn2Type(0, 1, false);
    browser->SetFavoritesFirst(true);
    browser->SetFeaturedOrder(false);
    EXPECT_EQ(manager.mPreferences,
              (std::map<std::string, float>{{"Pref_presetbrowserresultlist_column2_type", 2.0f},
                                            {"Pref_presetbrowserresultlist_favorites", 1.0f},
                                            {"Pref_presetbrowserresultlist_featured", 0.0f}}));
    EXPECT_FALSE(manager.mSaved) << "saved with the preference file later";
    // The switches the other way; without a view the sort key stays.
    browser->SortByColumn(1, 0, true);
    browser->SetFavoritesFirst(false);
    browser->SetFeaturedOrder(true);
    EXPECT_EQ(manager.mPreferences["Pref_presetbrowserresultlist_favorites"], 0.0f);
    EXPECT_EQ(manager.mPreferences["Pref_presetbrowserresultlist_featured"], 1.0f);
    EXPECT_EQ(browser->GetResultOptions().mSortKey, PresetBrowserController::kSortByType);
    EXPECT_TRUE(browser->GetResultOptions().mFeaturedOrder);
}

TEST_F(PresetDatabaseRepairs, TheBrowserViewAttachesAndIsForgottenWhenTheViewsDetach)
{
    using Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponent;
    // JUCE components need the library's GUI side running. It is declared first so that it is shut
    // down last, after the controller and all views are gone.
    juce::ScopedJuceInitialiser_GUI gui;
    const auto browser = MakeController();
    EXPECT_THROW(browser->SetPresetBrowser(nullptr), std::runtime_error);
    SmartComponent view("PresetBrowser");
    auto group = std::make_unique<SmartComponent>("Left");
    // The playlist view sits one level down inside a group, so it is only found if the search goes
    // below the direct children.
    group->AttachComponent(std::make_unique<SmartComponent>("Playlist Filter"));
    view.AttachComponent(std::move(group));
    browser->SetViewsAttached(true);
    browser->SetPresetBrowser(&view);
    EXPECT_EQ(browser->GetPresetBrowser(), &view);
    ASSERT_NE(browser->GetPlaylistView(), nullptr);
    EXPECT_EQ(browser->GetPlaylistView()->getName().toStdString(), "Playlist Filter");
    // Detaching has to drop both pointers. The views belong to the test, not to the controller,
    // and could be destroyed at any time after this.
    browser->SetViewsAttached(false);
    EXPECT_EQ(browser->GetPresetBrowser(), nullptr);
    EXPECT_EQ(browser->GetPlaylistView(), nullptr);
    // A view without the playlist binds the rest.
    SmartComponent bare("PresetBrowser");
    browser->SetPresetBrowser(&bare);
    EXPECT_EQ(browser->GetPlaylistView(), nullptr);
    // The local view is destroyed before the controller, which must not be left holding a pointer
    // to it.
    browser->SetViewsAttached(false);
}

// Shows which parts of an edit reach the preset file and which stay in the row, then renames the
// preset that is current to see that the controller follows it.
TEST_F(PresetDatabaseRepairs, AnEditSyncsWhatItIsAskedToAndFollowsTheCurrentPreset)
{
    const fs::path path = Write(false, "Mine", "Lead", {"file"});
    const auto browser = MakeController();
    browser->PopulateDatabase(true, false, false);
    const std::string key = Key("Lead");
    // The panel relinked the tags in the database.
    Shell("INSERT INTO Tags (name) VALUES ('panel');"
          "UPDATE Preset_Tags SET tag_key = (SELECT key_id FROM Tags WHERE name = 'panel');");
    struct Case
    {
        bool writeComment;
        bool syncTags;
        std::string comment;
        std::vector<std::string> tags;
    };
    // The designer is written in both rounds, while the comment and the tags wait for their
    // switches. In the first round the file keeps its own tag although the row is already linked
    // to 'panel'; in the second the file takes the tag from the database.
    for (const Case& c : {Case{false, false, "", {"file"}}, Case{true, true, "typed", {"panel"}}})
    {
        PresetInfoFields edit;
        edit.mComment = "typed";
        edit.mSoundDesigner = "Bea";
        ASSERT_TRUE(browser->updatePreset(edit, key, c.writeComment, false, c.syncTags));
        PresetDataId read;
        ASSERT_TRUE(IPresetManager::ReadPresetId(path.string(), read));
        EXPECT_EQ(read.mComment, c.comment);
        EXPECT_EQ(read.mTags, c.tags);
        EXPECT_EQ(read.mSoundDesigner, "Bea");
        EXPECT_EQ(read.mName, "Lead") << "an empty name keeps the name";
    }
    Flush(*browser);
    EXPECT_EQ(
        Shell("SELECT sd.name || '|' || pi.comment FROM Preset_Id pi JOIN Sound_Designers sd ON sd.key_id = "
              "pi.sound_designer;"),
        "Bea|typed");

    // The current preset follows its file.
    browser->filterPresetList("", false, false, false, false, false, 1, false, 3, false);
    // Stepping makes the row current without loading its preset, which is enough here because only
    // the path and the index are of interest.
    ASSERT_EQ(browser->SelectNextResult(), 0) << "the row becomes current, unloaded";
    ASSERT_EQ(browser->GetCurrentIndex(), 0);
    PresetInfoFields rename;
    rename.mName = "Lead 2";
    ASSERT_TRUE(browser->updatePreset(rename, key, false, false, false));
    // The current path follows the rename, but the row indexes go back to -1: the result list was
    // built before the rename, so its positions no longer stand for the current preset.
    EXPECT_EQ(browser->GetCurrentPresetPath(), fs::canonical(FileOf(false, "Mine", "Lead 2")).string());
    EXPECT_EQ(browser->GetCurrentIndex(), -1);
    EXPECT_EQ(browser->GetPendingIndex(), -1);
    EXPECT_FALSE(fs::exists(path));
}

// The index writer's link lists and the rows it writes from preset data.

using Velkaro::JuceVelkaroLib::DatabaseTransaction;
using Velkaro::JuceVelkaroLib::PresetIndexWriter;

using CharacteristicMap = std::map<std::string, std::vector<std::string>>;

// Seeds the tables by hand around one preset with key 7, so that the link lists can be checked
// without scanning files. Tests that need links put them back before each case.
class PresetIndexWriting : public Velkaro::Testing::PresetDatabaseTree
{
public:
    void SetUp() override
    {
        // The base creates the presets folder, and the database file lies in it, so this has to
        // run before the controller opens it.
        PresetDatabaseTree::SetUp();
        // The controller creates the tables; the writer works on a
        // connection of its own, as the update pass does.
        mController = std::make_unique<PresetBrowserController>(DatabasePath(), &mManager,
                                                                std::vector<std::string>{"Tavorin"});
        mDatabase = std::make_unique<Database>(DatabasePath(), false);
        // Warm and Cold belong to Color, Dark and Bright to Mood, and tags 1 to 3 are a, b and c.
        // The tests below rely on these keys. When a fatal check fails in SetUp, the test body is
        // not run, so no test works on half the data.
        ASSERT_EQ(mDatabase->execute(
                      "INSERT INTO Tags (key_id, name) VALUES (1, 'a'), (2, 'b'), (3, 'c');"
                      "INSERT INTO Characteristics_Types (key_id, name) VALUES (1, 'Color'), (2, 'Mood');"
                      "INSERT INTO Characteristics (key_id, name, type_key) VALUES (1, 'Warm', 1), "
                      "(2, 'Cold', 1), (3, 'Dark', 2), (4, 'Bright', 2);"
                      "INSERT INTO Preset_Id (key_id, name, file_path, instrument_key, sound_designer, pack, "
                      "time_last_save) VALUES (7, 'P', '/p', 53, 0, 0, '0');"),
                  0);
    }

    // Joins the linked names of preset 7 in name order, for example "a,b". Without any link
    // group_concat gives NULL, which ifnull turns into an empty text. The table and column names
    // are pasted in, as SQL cannot bind them.
    std::string Links(const char* table, const char* nameTable, const char* column) const
    {
        return Shell(std::string("SELECT ifnull(group_concat(name), '') FROM (SELECT n.name FROM ") + table +
                     " l JOIN " + nameTable + " n ON n.key_id = l." + column +
                     " WHERE l.preset_key = 7 ORDER BY n.name);");
    }
    std::string Tags() const { return Links("Preset_Tags", "Tags", "tag_key"); }
    std::string Characteristics() const
    {
        return Links("Preset_Characteristics", "Characteristics", "characteristic_key");
    }

    std::unique_ptr<PresetBrowserController> mController;
    std::unique_ptr<Database> mDatabase;
};

// Each list either replaces the links as a whole or changes nothing. A half-applied list would
// leave the preset with a mixture of old and new tags that nobody chose.
TEST_F(PresetIndexWriting, TagLinksChangeOnlyWhenEveryTagHasItsOneRow)
{
    struct Case
    {
        const char* label;
        std::vector<std::string> tags;
        bool linked;
        const char* links;
    };
    const Case cases[] = {
        {"rows for all", {"b", "c"}, true, "b,c"},
        {"a tag without its row", {"b", "new"}, false, "a,b"},
        {"a tag named twice", {"c", "c"}, false, "a,b"},
        {"an empty list", {}, true, ""},
    };
    for (const Case& c : cases)
    {
        // Puts the links back to a and b for every case, so a refused list must show exactly "a,b"
        // and an earlier success cannot colour the result.
        ASSERT_EQ(mDatabase->execute("DELETE FROM Preset_Tags; INSERT INTO Preset_Tags (preset_key, tag_key) "
                                     "VALUES (7, 1), (7, 2);"),
                  0);
        Velkaro::Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\ndatabase info\n");
        PresetIndexWriter writer(*mDatabase);
        // The list with c twice is refused because two names meet a single row. The list with the
        // unknown tag is refused as a whole, although b has its row and could be linked.
        EXPECT_EQ(writer.LinkPresetToTags(7, c.tags), c.linked) << c.label;
        EXPECT_EQ(Tags(), c.links) << c.label;
        EXPECT_EQ(log.Contains("database", "error", "[ LinkPresetToTags ]"), !c.linked) << c.label;
        EXPECT_EQ(Shell("SELECT COUNT(*) FROM Tags;"), "3") << c.label << ": no tag is made here";
    }
}

// Unlike the tags, characteristics are replaced type by type, so a stop halfway leaves the types
// already handled with their new links. Only the caller's transaction can undo that, which the
// last part shows.
TEST_F(PresetIndexWriting, CharacteristicLinksFollowTheMapTypeByTypeAndStopAtAMissingOne)
{
    struct Case
    {
        const char* label;
        CharacteristicMap map;
        bool linked;
        const char* links;
    };
    const Case cases[] = {
        {"an empty map keeps every link", {}, true, "Dark,Warm"},
        {"a type left out loses its links", {{"Mood", {"Bright"}}}, true, "Bright"},
        {"a type with an empty list loses its links", {{"Color", {"Cold"}}, {"Mood", {}}}, true, "Cold"},
        // Types go in name order: Color is linked before Mood stops the walk.
        {"a characteristic without its row",
         {{"Color", {"Cold"}}, {"Mood", {"Bright", "Gone"}}},
         false,
         "Cold,Dark"},
        {"a characteristic of another type", {{"Mood", {"Warm"}}, {"Color", {"Cold"}}}, false, "Cold,Dark"},
    };
    for (const Case& c : cases)
    {
        // Every case starts with Warm for Color and Dark for Mood. A result of "Cold,Dark"
        // therefore means that Color was replaced and Mood was not reached or not changed.
        ASSERT_EQ(mDatabase->execute("DELETE FROM Preset_Characteristics; INSERT INTO Preset_Characteristics "
                                     "(preset_key, characteristic_key) VALUES (7, 1), (7, 3);"),
                  0);
        Velkaro::Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\ndatabase info\n");
        PresetIndexWriter writer(*mDatabase);
        // The map is sorted by type, whatever order the case lists them in, so Color is always
        // handled before Mood. In the last case Warm has a row, but under Color, and does not
        // count for Mood.
        EXPECT_EQ(writer.LinkPresetToCharacteristics(7, c.map), c.linked) << c.label;
        EXPECT_EQ(Characteristics(), c.links) << c.label;
        EXPECT_EQ(
            log.Contains("database", "error",
                         "[ linkPresetToCharacteristics ] Some characteristics are missing in the database"),
            !c.linked)
            << c.label;
    }

    // A stop inside the caller's transaction rolls back to the old links.
    {
        // The transaction is never committed, so leaving the block undoes it. Color had already
        // been given Warm and Cold by then; the check after the block expects the links that the
        // last case above left, "Cold,Dark".
        DatabaseTransaction transaction(*mDatabase);
        PresetIndexWriter writer(*mDatabase);
        ASSERT_FALSE(
            writer.LinkPresetToCharacteristics(7, {{"Color", {"Warm", "Cold"}}, {"Mood", {"Gone"}}}));
    }
    EXPECT_EQ(Characteristics(), "Cold,Dark");
}

// Writes one path three times from data alone. The row must not gain keys for names that are
// empty, and must not lose the older type, which this way of writing does not store.
TEST_F(PresetIndexWriting, ARowFromDataStoresNoKeyForAnEmptyNameAndKeepsTheOlderType)
{
    PresetDataId id;
    id.mName = "From data";
    id.mInstrumentId = 53;
    id.mPackName = "";
    id.mSoundDesigner = "";
    id.mType = "";
    id.mSubtype = "Soft";
    id.mLegacyType = "Organ";
    PresetIndexWriter writer(*mDatabase);
    ASSERT_GT(writer.AddOrUpdatePresetFromData(id, "/data", 100), 0);
    // The subtype Soft is given but has no type to belong to, so its key is 0 as well. The older
    // type Organ is given too and still stays 0, because it is left to the scan.
    EXPECT_EQ(Shell("SELECT pack || '/' || sound_designer || '/' || type_v2 || '/' || subtype_v2 || '/' || "
                    "type FROM Preset_Id WHERE file_path = '/data';"),
              "0/0/0/0/0");
    // Five counts in a row. Five zeros show that no row was added for an empty name, nor for Soft
    // or Organ, which would otherwise appear as filter entries that no preset uses.
    EXPECT_EQ(Shell("SELECT (SELECT COUNT(*) FROM Packs) || (SELECT COUNT(*) FROM Sound_Designers) || "
                    "(SELECT COUNT(*) FROM Types_V2) || (SELECT COUNT(*) FROM Subtypes_V2) || (SELECT "
                    "COUNT(*) FROM Types);"),
              "00000");

    // A type with an empty subtype gets the subtype row of the empty name.
    id.mType = "Keys";
    id.mSubtype = "";
    ASSERT_GT(writer.AddOrUpdatePresetFromData(id, "/data", 100), 0);
    // The subtype has to match by its own key and by the key of its type. The dot at the end makes
    // the empty subtype name visible: "Keys/." is a row with an empty name, while no row at all
    // would print nothing.
    EXPECT_EQ(Shell("SELECT t.name || '/' || s.name || '.' FROM Preset_Id pi JOIN Types_V2 t ON t.key_id = "
                    "pi.type_v2 JOIN Subtypes_V2 s ON s.key_id = pi.subtype_v2 AND s.type_key = t.key_id "
                    "WHERE pi.file_path = '/data';"),
              "Keys/.");

    // The older type the scan wrote stays on a row written again from data.
    ASSERT_EQ(mDatabase->execute("INSERT INTO Types (key_id, name) VALUES (5, 'Organ'); UPDATE Preset_Id SET "
                                 "type = 5 WHERE file_path = '/data';"),
              0);
    // The new time 200 proves that the row was really written again, so the 5 was kept by that
    // write and not merely left over from a write that did not happen.
    ASSERT_GT(writer.AddOrUpdatePresetFromData(id, "/data", 200), 0);
    EXPECT_EQ(Shell("SELECT type || '/' || time_last_save FROM Preset_Id WHERE file_path = '/data';"),
              "5/200");
}

TEST_F(PresetIndexWriting, EveryScannedPresetLinksItsOwnCharacteristicsOfASharedType)
{
    // The bulk vocabulary keeps the first preset's list of a type.
    std::vector<PresetDataId> ids(2);
    // Both presets use the type Texture with different lists. The vocabulary then knows Grainy
    // only, and Smooth and Glassy have to be added when the second preset's own row is written.
    ids[0].mName = "First";
    ids[0].mCharacteristics = {{"Texture", {"Grainy"}}};
    ids[1].mName = "Second";
    ids[1].mCharacteristics = {{"Texture", {"Smooth", "Glassy"}}};
    Velkaro::JuceVelkaroLib::PresetVocabulary vocabulary;
    for (PresetDataId& id : ids)
    {
        id.mInstrumentId = 53;
        id.mTags = {"t-" + id.mName};
        vocabulary.Add(id);
    }
    PresetIndexWriter writer(*mDatabase);
    // Comes before the rows, which look up the keys of the names stored here in order to link
    // them.
    writer.InsertVocabulary(vocabulary);
    for (const PresetDataId& id : ids)
        ASSERT_GT(writer.WritePresetRow(id, "/" + id.mName, 1, false), 0) << id.mName;
    EXPECT_EQ(Shell("SELECT group_concat(link, ' ') FROM (SELECT pi.name || ':' || c.name AS link FROM "
                    "Preset_Characteristics pc JOIN Preset_Id pi ON pi.key_id = pc.preset_key JOIN "
                    "Characteristics c ON c.key_id = pc.characteristic_key ORDER BY pi.name, c.name);"),
              "First:Grainy Second:Glassy Second:Smooth");
    EXPECT_EQ(Shell("SELECT group_concat(link, ' ') FROM (SELECT pi.name || ':' || t.name AS link FROM "
                    "Preset_Tags pt JOIN Preset_Id pi ON pi.key_id = pt.preset_key JOIN Tags t ON t.key_id = "
                    "pt.tag_key ORDER BY pi.name);"),
              "First:t-First Second:t-Second");
}

// Counts statements instead of rows, because a full pass writes large vocabularies and one
// statement per name would be far slower. The cases share a database, so the order matters: the
// subtypes below use the type A that an earlier case stored.
TEST_F(PresetIndexWriting, EachVocabularyTableTakesOneStatementAndAnEmptyCollectionNone)
{
    using Run = std::function<void(PresetIndexWriter&)>;
    struct Case
    {
        const char* label;
        Run run;
        std::uint64_t statements;
    };
    const Case cases[] = {
        {"no instruments", [](PresetIndexWriter& w) { w.InsertInstruments({}); }, 0},
        {"no V2 types", [](PresetIndexWriter& w) { w.InsertTypesV2({}); }, 0},
        {"no types", [](PresetIndexWriter& w) { w.InsertTypes({}); }, 0},
        {"no subtypes", [](PresetIndexWriter& w) { w.InsertSubtypesV2({}); }, 0},
        {"no designers", [](PresetIndexWriter& w) { w.InsertSoundDesigners({}); }, 0},
        {"no packs", [](PresetIndexWriter& w) { w.InsertPacks({}); }, 0},
        {"no characteristics", [](PresetIndexWriter& w) { w.InsertCharacteristics({}); }, 0},
        {"only empty characteristic lists",
         [](PresetIndexWriter& w) {
             // Both types exist, but there is no name to add, so not even the look-up of their
             // keys may run.
             w.InsertCharacteristics({{"Color", {}}, {"Mood", {}}});
         },
         0},
        {"no tags", [](PresetIndexWriter& w) { w.InsertTags({}); }, 0},
        {"three V2 types",
         [](PresetIndexWriter& w) {
             w.InsertTypesV2({"A", "B", "C"});
         },
         1},
        {"three types",
         [](PresetIndexWriter& w) {
             w.InsertTypes({"A", "B", "C"});
         },
         1},
        {"three designers",
         [](PresetIndexWriter& w) {
             w.InsertSoundDesigners({"A", "B", "C"});
         },
         1},
        {"three packs",
         [](PresetIndexWriter& w) {
             // A occurs once as a factory and once as a user bank. These are two entries and still
             // go into the one statement.
             w.InsertPacks({{"A", true}, {"A", false}, {"B", true}});
         },
         1},
        {"three tags",
         [](PresetIndexWriter& w) {
             w.InsertTags({"x", "y", "z"});
         },
         1},
        // One type-key look-up per pair, then the one insert.
        {"two subtypes",
         [](PresetIndexWriter& w) {
             w.InsertSubtypesV2({{"S1", "A"}, {"S2", "A"}});
         },
         3},
        // Both types are stored: one key look-up each, then the one insert.
        {"characteristics of two types",
         [](PresetIndexWriter& w) {
             w.InsertCharacteristics({{"Color", {"Warm", "Red"}}, {"Mood", {"Calm"}}});
         },
         3},
    };
    for (const Case& c : cases)
    {
        PresetIndexWriter writer(*mDatabase);
        // Taken after the writer is made, so that the difference holds only the statements of the
        // case itself.
        const std::uint64_t before = mDatabase->GetExecuteCount();
        c.run(writer);
        EXPECT_EQ(mDatabase->GetExecuteCount() - before, c.statements) << c.label;
    }
}

TEST_F(PresetIndexWriting, VocabularyRowsHoldTheNamesAsGivenAndTheKeysTheyResolveTo)
{
    // 53 lists two variations, 54 an empty list; 70 is outside the
    // instrument table and not listed.
    Velkaro::JuceVelkaroLib::InstrumentVariationMap variations;
    // A present but empty list is something else than no list at all: 54 gets no variation rows,
    // whereas the unlisted 70 gets one for index 0.
    variations[53].mNames = {"First", "Second"};
    variations[54].mNames = {};
    ASSERT_EQ(
        mDatabase->execute("INSERT INTO Variations (name, variation_idx, instrument_id) VALUES ('Gone', 0, "
                           "99);"
                           "INSERT INTO Types_V2 (key_id, name) VALUES (40, 'Keys'), (41, '');"
                           "INSERT INTO Characteristics (key_id, name, type_key) VALUES (9, 'Shared', 1);"),
        0);
    PresetIndexWriter writer(*mDatabase, variations);
    writer.InsertInstruments({53, 54, 70});
    writer.InsertSoundDesigners({"Bob's", "Ann"});
    // The three pairs give the three outcomes for a type: found, unknown and empty. Type 41 has
    // the empty name, so Bare would get key 41 if the empty name were looked up like any other.
    writer.InsertSubtypesV2({{"Soft", "Keys"}, {"Lost", "Unknown"}, {"Bare", ""}});
    writer.InsertPacks({{"Factory Pack", true}, {"Mine", false}});
    // Shared is already stored under Color. Asking for it under Mood must not move it or add a
    // second row, while Texture has no row yet and is created together with Grainy.
    writer.InsertCharacteristics({{"Mood", {"Shared", "Calm"}}, {"Texture", {"Grainy"}}});

    struct Row
    {
        const char* label;
        const char* sql;
        const char* expected;
    };
    // Each entry reads one rule back through the shell. The typeof column is needed because an
    // empty text key and a missing one would print alike.
    const Row rows[] = {
        {"an instrument outside the table",
         "SELECT name || '/' || version || '/' || category_id FROM Instruments "
         "WHERE key_id = 70;",
         "/0/0"},
        {"variations by the table, index 0 when unlisted, none for an empty list",
         "SELECT group_concat(instrument_id || ':' || variation_idx || ':' || name, ' ') FROM (SELECT * FROM "
         "Variations WHERE instrument_id IN (53, 54, 70) ORDER BY instrument_id, variation_idx);",
         "53:0:First 53:1:Second 70:0:"},
        {"variations of an instrument without a row go",
         "SELECT COUNT(*) FROM Variations WHERE instrument_id = 99;", "0"},
        {"a quote is stored once", "SELECT COUNT(*) FROM Sound_Designers WHERE name = 'Bob''s';", "1"},
        {"a subtype under its type's key, an empty key for an unknown or empty type",
         "SELECT group_concat(name || ':' || type_key || ':' || typeof(type_key), ' ') FROM (SELECT * FROM "
         "Subtypes_V2 ORDER BY name);",
         "Bare::text Lost::text Soft:40:integer"},
        {"packs by name and factory flag",
         "SELECT group_concat(name || ':' || factory, ' ') FROM (SELECT * FROM Packs ORDER BY name);",
         "Factory Pack:1 Mine:0"},
        {"a missing characteristic type is added, a name stored under another type keeps it",
         "SELECT group_concat(c.name || ':' || t.name, ' ') FROM (SELECT * FROM Characteristics ORDER BY "
         "name) c "
         "JOIN Characteristics_Types t ON t.key_id = c.type_key WHERE c.name IN ('Shared', 'Calm', "
         "'Grainy');",
         "Calm:Mood Grainy:Texture Shared:Color"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Shell(row.sql), row.expected) << row.label;
}

// The two stale rows carry the version and category 9, so any column that was not rewritten would
// show. Instrument 70 is not in the table and gets an empty name with zeros instead of keeping its
// old row.
TEST_F(PresetIndexWriting, OneInstrumentsRowIsWrittenAnewAndNoneForIdZero)
{
    ASSERT_EQ(
        mDatabase->execute("INSERT OR REPLACE INTO Instruments (key_id, name, version, category_id) VALUES "
                           "(53, 'Stale', '9', 9), (70, 'Stale', '9', 9);"),
        0);
    PresetIndexWriter writer(*mDatabase);
    // The count covers only the call for id 0, so this check would catch even a statement that
    // changed no row.
    const std::uint64_t before = mDatabase->GetExecuteCount();
    writer.InsertInstrument(0);
    EXPECT_EQ(mDatabase->GetExecuteCount(), before) << "id 0 runs no statement";
    writer.InsertInstrument(53);
    writer.InsertInstrument(70);
    // Both stored rows are replaced by the table's.
    EXPECT_EQ(
        Shell("SELECT group_concat(key_id || ':' || name || ':' || version || ':' || category_id, ' ') FROM "
              "(SELECT * FROM Instruments WHERE key_id IN (0, 53, 70) ORDER BY key_id);"),
        "53:Tavorin:1:1 70::0:0");
}

TEST_F(PresetIndexWriting, PruningAfterAnEditTakesATransactionOfItsOwnOnlyWhenAsked)
{
    Database& database = mController->GetDatabase();
    // Returns how many statements one pruning runs on the controller's own connection. The counter
    // belongs to the connection, so the fixture's second one does not disturb it.
    const auto statements = [&](bool useTransaction)
    {
        const std::uint64_t before = database.GetExecuteCount();
        mController->RefreshFilters(useTransaction);
        return database.GetExecuteCount() - before;
    };
    // This run is not measured. It clears the unused rows that SetUp inserted, so that the runs
    // compared below all start from the same pruned database.
    statements(false);
    const std::uint64_t without = statements(false);
    // "BEGIN" and "COMMIT" around the same statements.
    EXPECT_EQ(statements(true), without + 2);
    // Repeated after the run with a transaction, to show that the count returns to the same value
    // and that the two extra statements come from the argument alone.
    EXPECT_EQ(statements(false), without);
}

TEST_F(PresetIndexWriting, PruningDeletesWhatNoPresetNamesButTheUserPack)
{
    // Preset 7 uses pack 2, types 3, designer 4, characteristic 1 (Warm) and
    // tag 1; preset 8 is gone but its tag link to tag 2 is still there.
    ASSERT_EQ(mDatabase->execute(
                  "UPDATE Preset_Id SET pack = 2, type = 3, type_v2 = 3, subtype_v2 = 3, sound_designer = 4 "
                  "WHERE key_id = 7;"
                  "INSERT INTO Packs (key_id, name, factory) VALUES (1, 'User', 0), (2, 'Used', 1), "
                  "(5, 'Old factory', 1), (6, 'Old user', 0);"
                  "INSERT INTO Types (key_id, name) VALUES (3, 'Used'), (5, 'Old');"
                  "INSERT INTO Types_V2 (key_id, name) VALUES (3, 'Used'), (5, 'Old');"
                  "INSERT INTO Subtypes_V2 (key_id, name, type_key) VALUES (3, 'Used', 3), (5, 'Old', 3);"
                  "INSERT INTO Sound_Designers (key_id, name) VALUES (4, 'Used'), (5, 'Old');"
                  "INSERT INTO Preset_Characteristics (preset_key, characteristic_key) VALUES (7, 1);"
                  "INSERT INTO Preset_Tags (preset_key, tag_key) VALUES (7, 1), (8, 2);"),
              0);
    // Old user has factory flag 0 like User and no preset either, yet it goes, so a user bank is
    // not kept for its flag alone. Tag b stays because a link still names it, even though the
    // linked preset 8 has no row: the links decide, not the presets.
    PresetIndexWriter(*mDatabase).RefreshFilters();
    struct Row
    {
        const char* table;
        const char* kept;
    };
    // Mood's two characteristics go, and Mood with them in the same pass.
    const Row rows[] = {
        {"Packs", "Used,User"},
        {"Types", "Used"},
        {"Types_V2", "Used"},
        {"Subtypes_V2", "Used"},
        {"Sound_Designers", "Used"},
        {"Characteristics", "Warm"},
        {"Characteristics_Types", "Color"},
        {"Tags", "a,b"},
    };
    // Every table starts with at least one unused row except Tags, whose tag c has no link. Names
    // are read in sorted order, so the expected text does not depend on the keys.
    for (const Row& row : rows)
        EXPECT_EQ(Shell(std::string("SELECT group_concat(name) FROM (SELECT name FROM ") + row.table +
                        " ORDER BY name);"),
                  row.kept)
            << row.table;
}

} // namespace
