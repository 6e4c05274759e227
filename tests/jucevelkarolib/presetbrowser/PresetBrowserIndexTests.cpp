// ctest-labels: tsan
// The browser controller's preset index over a presets tree written by the
// preset writer: what the scan takes and refuses, what every query answers,
// and how saves and rescans change it.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/preset/PresetLoader.h"
#include "jucevelkarolib/src/presetbrowser/BrowserToolbarPreset.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempRoot.h"
#include "tests/support/WaitUntil.h"

namespace
{

namespace fs = std::filesystem;
using Velkaro::JuceVelkaroLib::BrowserToolbarPreset;
using Velkaro::JuceVelkaroLib::GetInstrumentName;
using Velkaro::JuceVelkaroLib::IPresetManager;
using Velkaro::JuceVelkaroLib::PresetBrowserController;
using Velkaro::JuceVelkaroLib::PresetData;
using Velkaro::JuceVelkaroLib::PresetDataId;
using Velkaro::JuceVelkaroLib::PresetLoader;

// MakeBrowser offers the first two instruments. The third has a valid preset on disk but is not
// offered, so its absence from an answer shows that the instrument list is applied.
constexpr uint32_t kOwnInstrument = 53;
constexpr uint32_t kOtherInstrument = 4;
constexpr uint32_t kUnlistedInstrument = 14;
// Passed as the instrument, this lifts the instrument filter but stays within the offered ones:
// asked for packs, it brings in Player from the other instrument and still leaves out Hidden.
constexpr uint32_t kAny = 67;
constexpr auto kScanWait = Velkaro::Testing::kWaitBound;

// Keeps the order and the duplicates of the answer, so comparing the strings checks sorting as
// well. The instrument is dropped, which is why two instruments with the same preset show up as
// "Basics/Init" twice.
std::vector<std::string> PackAndName(const std::vector<PresetDataId>& ids)
{
    std::vector<std::string> out;
    for (const PresetDataId& id : ids)
        out.push_back(id.mPackName + "/" + id.mName);
    return out;
}

// Two listed instruments with factory and user packs, plus what the scan
// must pass over: a damaged factory preset, a file that is no preset, an
// instrument the browser does not offer and links that lead out of the
// presets folder.
class PresetIndexTree : public ::testing::Test
{
protected:
    // Each test gets its own tree, so tests may add, remove or damage files freely. The counts and
    // orders expected further down depend on exactly these presets; adding one here changes many
    // of the tables.
    void SetUp() override
    {
        mManager.mPresetsRootFolder = mPresets.string();
        Write(kOwnInstrument, true, "Basics", "Init", "Keys");
        Write(kOwnInstrument, true, "Basics", "bass lead", "Bass");
        Write(kOwnInstrument, true, "Effects", "Chorus Strings", "Pad");
        // The last argument is the mode. Zeta is the one preset stored with mode 1, so it alone
        // answers queries for multi presets, and Mine is the one pack holding any.
        Write(kOwnInstrument, false, "Mine", "Zeta", "Keys", 1);
        Write(kOwnInstrument, false, "Mine", "Alpha", "Bass");
        // Same pack and name as the first preset, under another instrument. Lookups that must tell
        // instruments apart rely on this pair.
        Write(kOtherInstrument, true, "Basics", "Init", "Keys");
        Write(kOtherInstrument, false, "Player", "Organ", "Organ");
        Write(kUnlistedInstrument, true, "Hidden", "Unlisted", "Keys");

        // The plain streams and links below do not create parent folders, so they have to come
        // after the writes above, which made the Basics, Effects and Mine folders.
        const fs::path own = mPresets / GetInstrumentName(kOwnInstrument);
        std::ofstream(own / "Factory" / "Basics" / "Broken") << "22 serialization::archive 10 0 0";
        std::ofstream(own / "Factory" / "Basics" / "readme.txt") << "not a preset";
        // A preset outside the presets folder, reached by a pack link and a
        // file link: neither is followed.
        const fs::path outside = mRoot.GetPath() / "Outside";
        // This is a complete preset of an offered instrument, so if it stays out of the index, the
        // reason is its place and not its content.
        WriteAt(outside / "Escaped", kOwnInstrument, "Escaped", "Keys");
        fs::create_directory_symlink(outside, own / "User" / "Linked");
        fs::create_symlink(outside / "Escaped", own / "User" / "Mine" / "Escaped");
        // A link that stays inside is an ordinary pack.
        fs::create_directory_symlink(own / "Factory" / "Effects", own / "Factory" / "Mirror");
    }

    // The assertion is fatal only for this function: after a failed write the caller carries on,
    // with the failure recorded. Such an assertion also needs a function that returns void.
    static void WriteAt(const fs::path& path, uint32_t instrument, const std::string& name,
                        const std::string& type, int32_t mode = 0)
    {
        PresetData preset;
        preset.mId.mName = name;
        preset.mId.mInstrumentId = instrument;
        preset.mId.mType = type;
        preset.mId.mLegacyType = type;
        preset.mId.mMode = mode;
        preset.mParameterValues = {{"Volume", 0.5f}};
        ASSERT_TRUE(IPresetManager::WritePresetFile(path.string(), preset)) << path;
    }

    void Write(uint32_t instrument, bool factory, const std::string& pack, const std::string& name,
               const std::string& type, int32_t mode = 0)
    {
        // The file's place says its pack and kind, whatever it stores.
        WriteAt(FileOf(instrument, factory, pack, name), instrument, name, type, mode);
    }

    // Gives the layout the scan reads: presets folder, instrument name, Factory or User, pack,
    // then the preset name without an extension. Tests use it both to write files and to state
    // expected paths, so the two cannot drift apart.
    fs::path FileOf(uint32_t instrument, bool factory, const std::string& pack, const std::string& name) const
    {
        return mPresets / GetInstrumentName(instrument) / (factory ? "Factory" : "User") / pack / name;
    }

    // Returns a browser whose first scan has finished, so tests can query it at once. The checks
    // are non-fatal because a fatal assertion cannot be used in a function that returns a value.
    std::unique_ptr<PresetBrowserController> MakeBrowser()
    {
        auto browser = std::make_unique<PresetBrowserController>(
            "", &mManager,
            std::vector<std::string>{GetInstrumentName(kOwnInstrument), GetInstrumentName(kOtherInstrument)});
        // The scan runs on a worker, so this call can return before the index is filled. Without
        // the wait that follows, queries could still see an empty index.
        browser->PopulateDatabase(true, true, false);
        EXPECT_TRUE(browser->WaitForDatabase(kScanWait));
        EXPECT_FALSE(browser->IsInitialisingDatabase());
        return browser;
    }

    // The order of these members matters: the presets path is built from the root, so the root
    // must be initialised first. It is also destroyed last, after the manager that names a folder
    // inside it. Browsers are locals of the tests and so end before the manager does.
    Velkaro::Testing::TempRoot mRoot{"tavorin-preset-index"};
    fs::path mPresets = mRoot.GetPath() / "Presets";
    IPresetManager mManager;
};

// A user preset the scan cannot read is listed under its file's name in its
// bank, and the log names it: random bytes, a preset cut short, a name with a
// dot of its own. A file that is no preset (readme.txt) and a damaged factory
// file stay out. Clicked, the damaged preset is refused as unreadable and the
// preset playing before plays on.
TEST_F(PresetIndexTree, ADamagedUserPresetIsListedUnderItsFileNameAndRefusedWhenLoaded)
{
    const fs::path mine = mPresets / GetInstrumentName(kOwnInstrument) / "User" / "Mine";
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string noise(4096, '\0');
    // The noise may hold any byte value, zeros and line ends included, so the files are written in
    // binary mode to reach the disk unchanged.
    for (char& c : noise)
        c = static_cast<char>(random() & 0xff);
    std::ofstream(mine / "Noise", std::ios::binary) << noise;
    // The part after the dot looks like an extension. The preset must still be listed as "Take
    // 2.1" and not as "Take 2".
    std::ofstream(mine / "Take 2.1", std::ios::binary) << noise;
    std::string whole;
    {
        std::ifstream in(mine / "Alpha", std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The first half of a real preset starts out readable and then ends early, which fails at
    // another point than noise does.
    std::ofstream(mine / "Cut Short", std::ios::binary) << whole.substr(0, whole.size() / 2);
    std::ofstream(mine / "readme.txt") << "not a preset";
    const fs::path factoryBroken =
        mPresets / GetInstrumentName(kOwnInstrument) / "Factory" / "Basics" / "Broken";
    // Capturing has to start before the browser is made, because the scan inside MakeBrowser
    // writes the messages checked below.
    Velkaro::Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\npreset debug\n");
    const auto browser = MakeBrowser();
    const struct
    {
        fs::path file;
        bool listed;
    } cases[] = {
        {mine / "Noise", true},       {mine / "Cut Short", true}, {mine / "Take 2.1", true},
        {mine / "readme.txt", false}, {factoryBroken, false},
    };
    // Listing and logging are separate results. All five files must be named in the log as errors,
    // also readme.txt and the damaged factory file, which are not listed.
    for (const auto& c : cases)
    {
        const std::string name = c.file.filename().string();
        SCOPED_TRACE(name);
        EXPECT_EQ(browser->PresetNameExists(name), c.listed);
        EXPECT_TRUE(log.Contains("preset", "error", c.file.string())) << name << " is not named in the log";
    }
    // The damaged presets are sorted in among the readable ones by file name, so they are ordinary
    // entries of the bank until one is loaded.
    EXPECT_EQ(PackAndName(browser->QueryPresetsOfPack(2, "Mine", 1, "", kOwnInstrument)),
              (std::vector<std::string>{"Mine/Alpha", "Mine/Cut Short", "Mine/Noise", "Mine/Take 2.1",
                                        "Mine/Zeta"}));

    BrowserToolbarPreset toolbar("ToolbarPreset", mManager);
    browser->SetToolbarBrowser(&toolbar);
    // Gives the manager a recognisable current preset. If the refused load replaced or cleared it,
    // the last check of this test would see another name.
    mManager.GetCurrentPresetRef().mId.mName = "Alpha";
    browser->filterPresetList("", false, false, false, false, false, 1, false, 3, false);
    const auto& rows = browser->GetResultRows();
    // The row is searched by name because the results cover both offered instruments, so its
    // position depends on the whole tree.
    const auto noiseRow =
        std::find_if(rows.begin(), rows.end(), [](const auto& row) { return row.mId.mName == "Noise"; });
    // Fatal on purpose: the index computed next from this iterator would be meaningless if the row
    // were not found.
    ASSERT_NE(noiseRow, rows.end()) << "the damaged preset has no result row";
    // The load reports failure through its return value, while the reason is kept by the toolbar
    // and read from there afterwards.
    EXPECT_FALSE(browser->LoadResultRow(static_cast<int32_t>(noiseRow - rows.begin())));
    EXPECT_EQ(toolbar.GetLastLoadResult(), PresetLoader::kUnreadable);
    // The text is built from the path and the presets folder: for User/Mine/Noise, the User folder
    // gives "user bank", its subfolder gives "Mine" and the file name gives "Noise".
    EXPECT_EQ(BrowserToolbarPreset::LoadFailureText(toolbar.GetLastLoadResult(), (mine / "Noise").string(),
                                                    mManager.mPresetsRootFolder),
              "The preset can't be read: its file is damaged.\n\"Noise\" in the user bank \"Mine\"");
    EXPECT_EQ(mManager.GetCurrentPreset().mId.mName, "Alpha") << "the preset playing plays on";
}

TEST_F(PresetIndexTree, EveryQueryAnswersFromTheScannedFolders)
{
    const auto browser = MakeBrowser();
    // Asking through a const reference makes sure at compile time that the queries leave the
    // controller's interface state alone.
    const PresetBrowserController& b = *browser;
    using Names = std::vector<std::string>;
    // Mind the argument order. In QueryPackNames the first number is the kind (0 factory, 1 user,
    // 2 both) and the second the mode (0 single, 1 multi, 2 both). In QueryTypesOfPack and
    // QueryPresetsOfPack the mode comes first and the kind follows the pack. An empty pack or type
    // does not filter. Order ignores case, so "bass lead" comes before "Init", and in the Chorus
    // Strings tie Effects comes before Mirror.
    const struct
    {
        const char* what;
        std::function<Names()> query;
        Names expected;
    } cases[] = {
        {"factory packs, a link inside the folder included",
         [&] { return b.QueryPackNames(0, 2, kOwnInstrument); },
         {"Basics", "Effects", "Mirror"}},
        {"user packs", [&] { return b.QueryPackNames(1, 2, kOwnInstrument); }, {"Mine"}},
        {"packs of any kind and instrument, each once",
         [&] { return b.QueryPackNames(2, 2, kAny); },
         {"Basics", "Effects", "Mine", "Mirror", "Player"}},
        {"packs holding multi presets", [&] { return b.QueryPackNames(2, 1, kAny); }, {"Mine"}},
        {"packs of single presets of the other instrument",
         [&] { return b.QueryPackNames(2, 0, kOtherInstrument); },
         {"Basics", "Player"}},
        {"no pack of an instrument not offered",
         [&] { return b.QueryPackNames(2, 2, kUnlistedInstrument); },
         {}},
        {"types of one pack",
         [&] { return b.QueryTypesOfPack(2, "Basics", 0, kOwnInstrument); },
         {"Bass", "Keys"}},
        {"types of every pack",
         [&] { return b.QueryTypesOfPack(2, "", 2, kAny); },
         {"Bass", "Keys", "Organ", "Pad"}},
        {"types of user presets",
         [&] { return b.QueryTypesOfPack(2, "", 1, kOwnInstrument); },
         {"Bass", "Keys"}},
        {"presets of a pack in lower-case order",
         [&] { return PackAndName(b.QueryPresetsOfPack(2, "Basics", 0, "", kOwnInstrument)); },
         {"Basics/bass lead", "Basics/Init"}},
        {"presets of a pack and type",
         [&] { return PackAndName(b.QueryPresetsOfPack(2, "Basics", 2, "Keys", kAny)); },
         {"Basics/Init", "Basics/Init"}},
        {"presets of a type in every pack",
         [&] { return PackAndName(b.QueryPresetsOfPack(2, "", 2, "Keys", kOwnInstrument)); },
         {"Basics/Init", "Mine/Zeta"}},
        {"user presets only: no foreign or escaped file",
         [&] { return PackAndName(b.QueryPresetsOfPack(2, "", 1, "", kOwnInstrument)); },
         {"Mine/Alpha", "Mine/Zeta"}},
        {"a factory pack asked for user presets",
         [&] { return PackAndName(b.QueryPresetsOfPack(2, "Basics", 1, "", kOwnInstrument)); },
         {}},
        {"every single preset of the instrument",
         [&] { return PackAndName(b.GetPresetsOfInstrument(0, kOwnInstrument)); },
         {"Mine/Alpha", "Basics/bass lead", "Effects/Chorus Strings", "Mirror/Chorus Strings",
          "Basics/Init"}},
        {"the multi presets", [&] { return PackAndName(b.GetPresetsOfInstrument(1, kAny)); }, {"Mine/Zeta"}},
        {"the results: every preset of the offered instruments",
         [&] { return PackAndName(b.GetResultIds()); },
         {"Mine/Alpha", "Basics/bass lead", "Effects/Chorus Strings", "Mirror/Chorus Strings", "Basics/Init",
          "Basics/Init", "Player/Organ", "Mine/Zeta"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.query(), c.expected) << c.what;

    // These answers are computed while the table is built, not in the loop, so all of them
    // describe the index as the first scan left it.
    const struct
    {
        const char* what;
        bool answer;
        bool expected;
    } exists[] = {
        {"a stored name", b.PresetNameExists("Organ"), true},
        {"names are case-sensitive", b.PresetNameExists("organ"), false},
        {"a damaged file is no preset", b.PresetNameExists("Broken"), false},
        {"an escaped file is no preset", b.PresetNameExists("Escaped"), false},
        {"an unlisted instrument is not read", b.PresetNameExists("Unlisted"), false},
        {"a pack", b.PackExists("Player"), true},
        {"a followed link's pack", b.PackExists("Mirror"), true},
        {"a link leading out is no pack", b.PackExists("Linked"), false},
    };
    for (const auto& c : exists)
        EXPECT_EQ(c.answer, c.expected) << c.what;
}

// The name checks ask the index itself: a hidden preset still names a
// preset, a row without a file does not; a bank counts once listed, even
// without presets. Quotes in a name are taken as text.
TEST_F(PresetIndexTree, NameChecksAnswerFromTheIndexRows)
{
    const auto browser = MakeBrowser();
    // Changes the index directly and leaves the files alone, so the checks can only be answering
    // from the rows. Each statement prepares cases below: Organ becomes hidden, Zeta loses its
    // path, Alpha gets a quote in its name, and two banks are added without presets. A doubled
    // quote inside an SQL string stands for a single one.
    ASSERT_EQ(browser->GetModel().GetDatabase().execute(
                  "UPDATE Preset_Id SET hide_in_browser = 1 WHERE name = 'Organ';"
                  "UPDATE Preset_Id SET file_path = '' WHERE name = 'Zeta';"
                  "UPDATE Preset_Id SET name = 'Bob''s Lead' WHERE name = 'Alpha';"
                  "INSERT INTO Packs (name, factory) VALUES ('Empty', 0), ('It''s Mine', 1);"),
              0);
    const PresetBrowserController& b = *browser;
    // Bob' OR '1'='1 shows the difference plainly: if its first quote ended the SQL string, the
    // condition would hold for all rows and the answer would be true.
    const struct
    {
        const char* what;
        bool answer;
        bool expected;
    } cases[] = {
        {"a stored preset", b.HasPresetNamed("Init"), true},
        {"a hidden preset", b.HasPresetNamed("Organ"), true},
        {"a row without a file", b.HasPresetNamed("Zeta"), false},
        {"a quote in the name", b.HasPresetNamed("Bob's Lead"), true},
        {"the quote taken as text", b.HasPresetNamed("Bob' OR '1'='1"), false},
        {"names are case-sensitive", b.HasPresetNamed("init"), false},
        {"no name", b.HasPresetNamed(""), false},
        {"a factory bank", b.HasPackNamed("Basics"), true},
        {"a user bank", b.HasPackNamed("Mine"), true},
        {"a bank without presets", b.HasPackNamed("Empty"), true},
        {"a quote in a bank name", b.HasPackNamed("It's Mine"), true},
        {"an unknown bank", b.HasPackNamed("Nowhere"), false},
        {"no bank name", b.HasPackNamed(""), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.answer, c.expected) << c.what;
    // The same bank gives two answers: HasPackNamed is true as soon as the bank has a row, while
    // PackExists also needs a preset to show in it.
    EXPECT_FALSE(b.PackExists("Empty")) << "the browser shows no empty bank";
}

// The browser's variation filter and metadata condition narrow the types
// and presets of a pack; the pack list, and what a whole-pack delete or
// rename acts on, stay whole.
TEST_F(PresetIndexTree, TheVariationAndMetadataFiltersNarrowTheQueriesOfAPack)
{
    const auto browser = MakeBrowser();
    auto& db = browser->GetDatabase();
    // Only "bass lead" gets variation 7; the rest, both Init presets among them, get 1. One pack
    // therefore holds both variations and can be split by the filter.
    ASSERT_EQ(
        db.execute("UPDATE Preset_Id SET instrument_variation_key_id = CASE name WHEN 'bass lead' THEN 7 "
                   "ELSE 1 END"),
        0);
    // Adds one metadata row for each matching preset, three in all, since Init exists under two
    // instruments.
    ASSERT_EQ(db.execute("INSERT INTO Preset_Metadata (preset_key, name, value) SELECT key_id, 'Era', '80s' "
                         "FROM Preset_Id WHERE name IN ('Init', 'bass lead')"),
              0);
    using Names = std::vector<std::string>;
    // The two filters combine: both presets of the pack carry 80s, variation 1 then leaves out
    // "bass lead", and Init with its type Keys remains. The text "7 OR 1=1" is not a number, so it
    // is dropped whole; had its leading 7 been used, only Bass would be left.
    const struct
    {
        const char* what;
        std::string variation;
        std::string metadata;
        Names types;
        Names presets;
    } cases[] = {
        {"no filter", "", "", {"Bass", "Keys"}, {"Basics/bass lead", "Basics/Init"}},
        {"variation 7", "7", "", {"Bass"}, {"Basics/bass lead"}},
        {"metadata 80s",
         "",
         "metadata.name = 'Era' AND metadata.value = '80s'",
         {"Bass", "Keys"},
         {"Basics/bass lead", "Basics/Init"}},
        {"metadata 90s", "", "metadata.name = 'Era' AND metadata.value = '90s'", {}, {}},
        {"variation 1 and metadata 80s", "1", "metadata.value = '80s'", {"Keys"}, {"Basics/Init"}},
        {"a key that is no number is no filter",
         "7 OR 1=1",
         "",
         {"Bass", "Keys"},
         {"Basics/bass lead", "Basics/Init"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Both setters run for each case because the browser is shared between them. Setting an
        // empty string is what clears the filter of the case before.
        browser->SetVariationKeyId(c.variation);
        browser->SetMetadataCondition(c.metadata);
        EXPECT_EQ(browser->QueryTypesOfPack(2, "Basics", 0, kOwnInstrument), c.types);
        EXPECT_EQ(PackAndName(browser->QueryPresetsOfPack(2, "Basics", 0, "", kOwnInstrument)), c.presets);
        // Stays at three packs even for metadata 90s, where no preset of the pack matches.
        EXPECT_EQ(browser->QueryPackNames(0, 2, kOwnInstrument), (Names{"Basics", "Effects", "Mirror"}));
        Names whole;
        // This query takes no instrument, so it returns the Init of both instruments next to "bass
        // lead". Acting on a whole pack needs this complete list, whatever filter is set at the
        // time.
        for (const PresetDataId& id : browser->GetAllPresetsOfPack("Basics", 0))
            whole.push_back(id.mName);
        EXPECT_EQ(whole, (Names{"bass lead", "Init", "Init"}));
    }
}

TEST_F(PresetIndexTree, APresetsFileIsTheIndexedOneThenWhereASavePutsIt)
{
    const auto browser = MakeBrowser();
    const auto id = [](const std::string& pack, const std::string& name, bool factory, uint32_t instrument)
    {
        PresetDataId out;
        out.mPackName = pack;
        out.mName = name;
        out.mIsFactory = factory;
        out.mInstrumentId = instrument;
        return out;
    };
    // Differs from a stored, findable preset only in the playlist value, so an empty answer can
    // have no other cause.
    PresetDataId playlist = id("Basics", "Init", true, kOwnInstrument);
    playlist.mPlaylistPreset = 1;
    const fs::path ownInit = FileOf(kOwnInstrument, true, "Basics", "Init");
    const fs::path otherInit = FileOf(kOtherInstrument, true, "Basics", "Init");
    // The first two cases ask for the same pack and name and differ only in the instrument, which
    // alone decides between the two files.
    const struct
    {
        const char* what;
        PresetDataId asked;
        bool matchFactory;
        std::string expected;
    } cases[] = {
        {"the instrument's own file", id("Basics", "Init", true, kOwnInstrument), true, ownInit.string()},
        {"the same name of another instrument", id("Basics", "Init", true, kOtherInstrument), true,
         otherInit.string()},
        {"the factory flag must match", id("Basics", "Init", false, kOwnInstrument), true, ""},
        {"unless not asked", id("Basics", "Init", false, kOwnInstrument), false, ownInit.string()},
        {"never for a playlist preset", playlist, false, ""},
        {"a name in no pack", id("Effects", "Init", true, kOwnInstrument), false, ""},
    };
    // Compared as paths, element by element, so a different spelling of the separators does not
    // count as a difference. An empty answer equals an empty path.
    for (const auto& c : cases)
        EXPECT_EQ(fs::path(browser->GetPresetFilePath(c.asked, c.matchFactory)), fs::path(c.expected))
            << c.what;
}

TEST_F(PresetIndexTree, ASaveEntersTheIndexAndARescanDropsRemovedFiles)
{
    const auto browser = MakeBrowser();
    PresetDataId saved;
    saved.mName = "New Bell";
    saved.mPackName = "Mine";
    saved.mInstrumentId = kOwnInstrument;
    saved.mType = "Keys";
    const fs::path file = FileOf(kOwnInstrument, false, "Mine", "New Bell");
    // The file is really written, not just recorded, because the rescan at the end keeps only what
    // it finds on disk.
    WriteAt(file, kOwnInstrument, "New Bell", "Keys");
    // Recording takes effect at once: the query that follows finds the new preset with no scan and
    // no wait.
    browser->RecordPresetFile(saved, file.string(), 0, true);
    EXPECT_EQ(PackAndName(browser->QueryPresetsOfPack(2, "Mine", 1, "Keys", kOwnInstrument)),
              (std::vector<std::string>{"Mine/New Bell", "Mine/Zeta"}));
    EXPECT_EQ(browser->GetPresetFilePath(saved, true), file.string());

    // Saved again under a new type: one row, updated.
    saved.mType = "Bass";
    // The file on disk still says Keys, so the new type can only come from the recorded id. A
    // second row for the same file would show up as "Mine/New Bell" twice.
    browser->RecordPresetFile(saved, file.string(), 0, true);
    EXPECT_EQ(PackAndName(browser->QueryPresetsOfPack(2, "Mine", 1, "", kOwnInstrument)),
              (std::vector<std::string>{"Mine/Alpha", "Mine/New Bell", "Mine/Zeta"}));
    EXPECT_EQ(browser->QueryTypesOfPack(2, "Mine", 1, kOwnInstrument),
              (std::vector<std::string>{"Bass", "Keys"}));

    // Removes the file without telling the controller, so it is up to the rescan to notice. New
    // Bell stays because its file exists.
    fs::remove(FileOf(kOwnInstrument, false, "Mine", "Alpha"));
    browser->PopulateDatabase(true, true, false);
    ASSERT_TRUE(browser->WaitForDatabase(kScanWait));
    EXPECT_EQ(PackAndName(browser->QueryPresetsOfPack(2, "Mine", 1, "", kOwnInstrument)),
              (std::vector<std::string>{"Mine/New Bell", "Mine/Zeta"}));
}

// A product's shipped presets are read-only factory presets: their user
// folders are not read, and a shipped folder that is the presets folder
// itself lists nothing twice.
TEST_F(PresetIndexTree, ShippedFactoryPresetsJoinTheIndexWithoutTheirUserFolders)
{
    const fs::path shipped = mRoot.GetPath() / "Shipped" / "Presets";
    const fs::path gift = shipped / GetInstrumentName(kOwnInstrument) / "Factory" / "Gifts" / "Gift";
    WriteAt(gift, kOwnInstrument, "Gift", "Keys");
    // A readable preset of an offered instrument, so only its place under the shipped User folder
    // can keep it out.
    WriteAt(shipped / GetInstrumentName(kOwnInstrument) / "User" / "Nope" / "Stowaway", kOwnInstrument,
            "Stowaway", "Keys");
    const auto browser = MakeBrowser();
    // The baseline for the last check, taken before a shipped folder is set. Mode 2 covers single
    // and multi presets.
    const std::vector<std::string> ownOnly = PackAndName(browser->GetPresetsOfInstrument(2, kOwnInstrument));

    // The new folder is read by the next scan, so setting it is followed by a populate call and a
    // wait.
    browser->SetShippedPresetsFolder(shipped.string());
    browser->PopulateDatabase(true, true, false);
    ASSERT_TRUE(browser->WaitForDatabase(kScanWait));
    EXPECT_EQ(PackAndName(browser->QueryPresetsOfPack(2, "Gifts", 0, "", kOwnInstrument)),
              (std::vector<std::string>{"Gifts/Gift"}));
    EXPECT_FALSE(browser->PresetNameExists("Stowaway"));
    PresetDataId id;
    id.mName = "Gift";
    id.mPackName = "Gifts";
    id.mIsFactory = true;
    id.mInstrumentId = kOwnInstrument;
    // The path leads into the shipped folder itself: the preset is indexed where it lies and not
    // copied into the presets folder.
    EXPECT_EQ(fs::path(browser->GetPresetFilePath(id, true)), gift);

    // Now both roots are the same folder. Reading it twice would double the entries, and keeping
    // the earlier shipped folder would leave Gift behind; equality with the baseline rules out
    // both.
    browser->SetShippedPresetsFolder(mPresets.string());
    browser->PopulateDatabase(true, true, false);
    ASSERT_TRUE(browser->WaitForDatabase(kScanWait));
    EXPECT_EQ(PackAndName(browser->GetPresetsOfInstrument(2, kOwnInstrument)), ownOnly);
}

// Two generations of one instrument share a folder: a file keeps its own
// instrument when it names that folder, any other takes the folder's.
TEST_F(PresetIndexTree, AFileBelongsToTheInstrumentOfItsFolder)
{
    constexpr uint32_t kFirst = 1;
    constexpr uint32_t kSecond = 60;
    // The whole test rests on these two ids sharing one folder name, so it stops here if the
    // instrument table no longer says so.
    ASSERT_EQ(GetInstrumentName(kFirst), GetInstrumentName(kSecond));
    const fs::path pack = mPresets / GetInstrumentName(kFirst) / "Factory" / "Gen";
    WriteAt(pack / "First", kFirst, "First", "Keys");
    WriteAt(pack / "Second", kSecond, "Second", "Keys");
    // Stray stores instrument 14, whose name is not that of this folder. It is therefore counted
    // under the folder's instrument, which turns out to be 1 and not 60.
    WriteAt(pack / "Stray", kUnlistedInstrument, "Stray", "Keys");
    // Offering the shared name once is enough for both generations: presets of 1 and of 60 are
    // returned below. The other instruments of the tree are not offered here, so just the three
    // files of this folder appear in the results.
    PresetBrowserController browser("", &mManager, {GetInstrumentName(kSecond)});
    browser.PopulateDatabase(true, true, false);
    ASSERT_TRUE(browser.WaitForDatabase(kScanWait));
    EXPECT_EQ(PackAndName(browser.GetPresetsOfInstrument(2, kFirst)),
              (std::vector<std::string>{"Gen/First", "Gen/Stray"}));
    EXPECT_EQ(PackAndName(browser.GetPresetsOfInstrument(2, kSecond)),
              (std::vector<std::string>{"Gen/Second"}));
    EXPECT_EQ(PackAndName(browser.GetResultIds()),
              (std::vector<std::string>{"Gen/First", "Gen/Second", "Gen/Stray"}));
}

// A save that lands while a scan runs is kept when the scan's index
// replaces the old one, whether the scan read the file or not.
TEST_F(PresetIndexTree, ASaveDuringAScanSurvivesThePublishedIndex)
{
    // Constructed directly and not through MakeBrowser, which would wait for the scan that this
    // test has to overlap.
    PresetBrowserController browser("", &mManager, {GetInstrumentName(kOwnInstrument)});
    PresetDataId saved;
    saved.mName = "Late";
    saved.mPackName = "Elsewhere";
    saved.mInstrumentId = kOwnInstrument;
    // Whether the save lands before, during or after the scan's work depends on timing, so several
    // rounds give different interleavings a chance.
    for (int round = 0; round < 5; ++round)
    {
        browser.PopulateDatabase(true, true, false);
        // No file is written at this path, and it lies outside the presets folder, so the scan
        // cannot find it. "Late" can only be there because the controller carries the recorded
        // save over to the new index.
        browser.RecordPresetFile(saved, (mRoot.GetPath() / "Late").string(), 0, true);
        ASSERT_TRUE(browser.WaitForDatabase(kScanWait));
        EXPECT_TRUE(browser.PresetNameExists("Late")) << round;
        // Shows that the scan's own result is in place too, so the save was not kept by throwing
        // the scan away.
        EXPECT_TRUE(browser.PresetNameExists("Init")) << round;
    }
}

TEST_F(PresetIndexTree, AControllerGoneDuringItsScanStopsIt)
{
    for (int round = 0; round < 5; ++round)
    {
        PresetBrowserController browser("", &mManager, {GetInstrumentName(kOwnInstrument)});
        browser.PopulateDatabase(true, true, false);
        // Asks for a second scan while the first may still be running, and the controller is then
        // destroyed at the end of the round without a wait. Its destructor has to end the worker
        // before the members that worker uses are gone; otherwise the run would crash or report a
        // data race.
        browser.PopulateDatabase(true, true, false);
    }
    SUCCEED() << "the worker never outlived its controller";
}

// Needs no preset tree, so it does not use the fixture.
TEST(PresetIndex, WithoutPresetsFolderNothingIsScanned)
{
    IPresetManager manager;
    manager.mPresetsRootFolder = "/nonexistent/tavorin/presets";
    // Covers both ways to have no folder: no manager at all, and a manager whose folder does not
    // exist. The cast gives both list elements the same type, without which the list's type could
    // not be deduced.
    for (IPresetManager* owner : {static_cast<IPresetManager*>(nullptr), &manager})
    {
        PresetBrowserController browser("", owner, {"Tavorin"});
        browser.PopulateDatabase(true, true, false);
        // Waiting must succeed even if there is nothing to scan, so callers need not know whether
        // a scan was started.
        ASSERT_TRUE(browser.WaitForDatabase(kScanWait));
        EXPECT_TRUE(browser.GetResultIds().empty());
        EXPECT_FALSE(browser.IsInitialisingDatabase());
    }
}

} // namespace

namespace
{

// The console's look-ups by name and prefix: exact names, prefixes in any
// case and taken literally, only the browser's instruments.
TEST_F(PresetIndexTree, ConsoleLookUpsByNameAndPrefix)
{
    const auto browser = MakeBrowser();
    const std::string own = Velkaro::JuceVelkaroLib::InstrumentTable()[kOwnInstrument].mName;
    const std::string other = Velkaro::JuceVelkaroLib::InstrumentTable()[kOtherInstrument].mName;
    // Reduces each hit to its pack folder and instrument, so a file Mirror/Chorus Strings of
    // instrument 53 reads "Mirror/53". The result is sorted here because the order of the look-up
    // is not part of what is checked. Instrument 0 means any offered instrument in these calls,
    // and an empty pack means any pack.
    const auto found = [&](const std::string& name, const std::string& pack, uint32_t instrument)
    {
        std::vector<PresetBrowserController::NamedPreset> presets;
        browser->FindPresetsByName(presets, name, pack, instrument);
        std::vector<std::string> out;
        for (const auto& preset : presets)
            out.push_back(fs::path(preset.mPath).parent_path().filename().string() + "/" +
                          std::to_string(preset.mInstrument));
        std::sort(out.begin(), out.end());
        return out;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(found("Chorus Strings", "", 0), (Names{"Effects/53", "Mirror/53"}));
    EXPECT_EQ(found("Chorus Strings", "Effects", 0), (Names{"Effects/53"}));
    EXPECT_EQ(found("Init", "", kOtherInstrument), (Names{"Basics/4"}));
    // A look-up by name respects case, unlike the completions below, where "B" finds "bass lead".
    EXPECT_EQ(found("init", "", 0), Names{});
    EXPECT_EQ(found("Unlisted", "", 0), Names{});

    // The completions are compared unsorted, so their order is checked as well. Names come once
    // each: Basics holds an Init for two instruments, yet "Init" is offered a single time. As an
    // SQL pattern "_nit" would match Init; taken literally it matches nothing. The expected
    // instrument order is computed because it depends on the names in the instrument table.
    const struct
    {
        const char* what;
        std::function<void(Names&)> query;
        Names expected;
    } cases[] = {
        {"preset prefix in any case",
         [&](Names& out) { browser->CompletePresetNames(out, "B", "", 0); },
         {"bass lead"}},
        {"every preset of a pack",
         [&](Names& out) { browser->CompletePresetNames(out, "", "Basics", 0); },
         {"bass lead", "Init"}},
        {"a wildcard character is only itself",
         [&](Names& out) { browser->CompletePresetNames(out, "%", "", 0); },
         {}},
        {"an underscore is only itself",
         [&](Names& out) { browser->CompletePresetNames(out, "_nit", "", 0); },
         {}},
        {"of one instrument",
         [&](Names& out) { browser->CompletePresetNames(out, "", "", kOtherInstrument); },
         {"Init", "Organ"}},
        {"pack prefix",
         [&](Names& out) { browser->CompletePackNames(out, "mi", "", 0); },
         {"Mine", "Mirror"}},
        {"packs holding a preset",
         [&](Names& out) { browser->CompletePackNames(out, "", "Init", kOtherInstrument); },
         {"Basics"}},
        {"instruments holding a preset",
         [&](Names& out) { browser->CompleteInstrumentNames(out, "", "Init", "Basics"); },
         other < own ? Names{other, own} : Names{own, other}},
        {"an unlisted instrument is never offered",
         [&](Names& out) { browser->CompleteInstrumentNames(out, "", "Unlisted", ""); },
         {}},
    };
    for (const auto& c : cases)
    {
        // A new list for each case, so names filled in by one query cannot appear in the answer of
        // the next.
        Names out;
        c.query(out);
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

} // namespace
