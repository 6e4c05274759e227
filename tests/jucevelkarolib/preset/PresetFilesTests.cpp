// Preset files on disk: verified atomic writes, reads that change nothing
// on failure and never rewrite, places on disk winning over stored names,
// side files, the presets folder and the special-mode markers.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "basictools/Resources.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/PresetArchive.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempRoot.h"

using namespace Velkaro::JuceVelkaroLib;
namespace fs = std::filesystem;

namespace
{

// A path that cannot be opened gives an empty string instead of an error, because the stream
// iterator is then already at its end. Binary mode keeps the bytes as stored, which the
// before-and-after comparisons depend on.
std::string ReadPresetFileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Puts bytes on disk without going through WritePresetFile, so tests can plant damaged archives,
// foreign identities and marker files. Missing parent folders are created and old content is
// replaced. The temporary stream closes at the end of its statement, so the bytes can be read back
// as soon as this returns.
void WritePresetFileBytes(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The mask drops the file type bits and keeps the permission bits together with setuid, setgid and
// sticky. The same octal comparison therefore works for regular files and for folders, and an
// unexpected special bit would show up as a difference.
unsigned PresetFileMode(const fs::path& path)
{
    struct stat info
    {
    };
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// The baseline that tests alter one field at a time. It holds exactly two parameter values, a
// count the failed-read test checks, and a variation index of 0, so reading has nothing to derive
// unless a test sets the index to -1.
PresetData MakeFilePreset(const std::string& name, const std::string& pack)
{
    PresetData preset;
    preset.mId.mName = name;
    preset.mId.mPackName = pack;
    preset.mId.mInstrumentId = 53;
    preset.mId.mVariationIndex = 0;
    preset.mParameterValues = {{"GlobalParams_FilterFreq", 0.75f}, {"KeyboardZone1_HighNote", 1.0f}};
    preset.mStringValues = {{"KeyboardZone1_SamplePath", "Samples/Factory/Saw.wav"}};
    return preset;
}

// Counts direct children only, hidden ones included, so a temporary file left beside a preset
// raises the result above the expected 1 whatever it is called.
std::size_t CountPresetFolderEntries(const fs::path& folder)
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++count;
    return count;
}

// Gives each test an empty presets folder of its own. Its parent is private to the test as well,
// so a test can place sibling folders there, as the presets folder test does with its data and
// bundle folders.
class PresetFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Static because a new fixture object is built for each test: the number has to outlive
        // the object for the folders to stay distinct, preset-files-1, preset-files-2 and so on.
        static int counter = 0;
        mFolder = Velkaro::Testing::ProgramTempRoot("tavorin-jucevelkarolib") /
                  ("preset-files-" + std::to_string(++counter)) / "Presets";
        fs::create_directories(mFolder);
    }

    // Only composes the path; nothing is created. The last two parts matter to checked reads,
    // which take the pack from the parent folder and the name from the file, so tests that expect
    // the stored identity back must use matching values here.
    fs::path PresetPath(const std::string& pack, const std::string& name, bool factory = false) const
    {
        return mFolder / "Tavorin" / (factory ? "Factory" : "User") / pack / name;
    }

    fs::path mFolder;
};

TEST_F(PresetFiles, WriteAndReadRoundTripIntoNewPrivateFolders)
{
    PresetData preset = MakeFilePreset("Lead", "Keys");
    const fs::path path = PresetPath("Keys", "Lead");
    ASSERT_TRUE(IPresetManager::WritePresetFile(path.string(), preset));

    EXPECT_EQ(PresetFileMode(path), 0600u);
    // These three levels did not exist before the write, since SetUp stops at mFolder, so the
    // modes seen here are the ones WritePresetFile gave to the folders it created.
    for (const fs::path& folder : {path.parent_path(), path.parent_path().parent_path(), mFolder / "Tavorin"})
        EXPECT_EQ(PresetFileMode(folder), 0700u) << folder;
    EXPECT_EQ(CountPresetFolderEntries(path.parent_path()), 1u) << "no temporary file left";

    // Opened after the write, so the line matched below belongs to the read.
    Velkaro::Testing::LogCapture log(mFolder, "LogInRelease 1\npreset debug\n");
    PresetData read;
    ASSERT_TRUE(IPresetManager::ReadPresetFile(path.string(), read, true));
    EXPECT_TRUE(log.Contains("preset", "info", "+ preset Lead in bank Keys from file " + path.string()));
    EXPECT_TRUE(PresetDataId::IsEqual(read.mId, preset.mId));
    EXPECT_EQ(read.mParameterValues, preset.mParameterValues);
    EXPECT_EQ(read.mStringValues, preset.mStringValues);
    // The file holds exactly the serialised text, with nothing added before or after it.
    // Serialising the same preset a second time must also give identical bytes.
    EXPECT_EQ(ReadPresetFileBytes(path), WritePresetDataToString(preset));
}

TEST_F(PresetFiles, OverwritingLogsAndReplacesTheFile)
{
    const fs::path path = PresetPath("Keys", "Lead");
    PresetData first = MakeFilePreset("Lead", "Keys");
    ASSERT_TRUE(IPresetManager::WritePresetFile(path.string(), first));
    ::chmod(path.c_str(), 0640);

    Velkaro::Testing::LogCapture log(mFolder, "LogInRelease 1\npreset debug\n");
    PresetData second = MakeFilePreset("Lead", "Keys");
    // 0.125 has an exact binary representation, so the value read back can be compared with plain
    // equality.
    second.mParameterValues["GlobalParams_FilterFreq"] = 0.125f;
    ASSERT_TRUE(IPresetManager::WritePresetFile(path.string(), second));
    EXPECT_TRUE(log.Contains("preset", "info",
                             "Writing preset to a file that already exists.\"" + path.string() + "\""));
    EXPECT_TRUE(log.Contains("preset", "notice", "save preset to file : " + path.string()));
    EXPECT_EQ(PresetFileMode(path), 0640u) << "an existing file keeps its permissions";

    PresetData read;
    ASSERT_TRUE(IPresetManager::ReadPresetFile(path.string(), read, false));
    EXPECT_EQ(read.mParameterValues.at("GlobalParams_FilterFreq"), 0.125f);
}

TEST_F(PresetFiles, NonFiniteValuesAreStoredAsZeroAndTheWriteVerifies)
{
    PresetData preset = MakeFilePreset("Lead", "Keys");
    // A NaN is not equal even to itself, so it could not pass the comparison after writing if it
    // were stored as it is.
    preset.mParameterValues["Broken"] = std::numeric_limits<float>::quiet_NaN();
    ASSERT_TRUE(IPresetManager::WritePresetFile(PresetPath("Keys", "Lead").string(), preset));
    // The replacement is made in the caller's own object, not only in the file, so a caller sees
    // its preset changed after saving.
    EXPECT_EQ(preset.mParameterValues.at("Broken"), 0.0f);
}

TEST_F(PresetFiles, APresetThatWouldNotReadBackNeverReplacesTheFile)
{
    const fs::path path = PresetPath("Keys", "Lead");
    PresetData good = MakeFilePreset("Lead", "Keys");
    ASSERT_TRUE(IPresetManager::WritePresetFile(path.string(), good));
    const std::string before = ReadPresetFileBytes(path);

    // Unsorted tags come back sorted: the read-back identity differs.
    Velkaro::Testing::LogCapture log(mFolder, "LogInRelease 1\npreset debug\n");
    // Name and pack match the good file, so the order of the tags is the only thing that can make
    // this write fail.
    PresetData unsortedTags = MakeFilePreset("Lead", "Keys");
    unsortedTags.mId.mTags = {"b", "a"};
    EXPECT_FALSE(IPresetManager::WritePresetFile(path.string(), unsortedTags));
    EXPECT_TRUE(log.Contains("preset", "error", "error while writing preset p : Lead"));
    EXPECT_EQ(ReadPresetFileBytes(path), before);
    // The count stays at 1 because the rejected attempt also removes what it wrote beside the
    // target.
    EXPECT_EQ(CountPresetFolderEntries(path.parent_path()), 1u);
}

TEST_F(PresetFiles, WritesThatCannotHappenReportFalseOrThrowAndLeaveNoTrace)
{
    // A folder where the file should be: the rename cannot replace it.
    const fs::path folderInTheWay = PresetPath("Keys", "Folder");
    // The inner folder gives the test something to look for afterwards: if it still exists, the
    // failed write did not clear the target out of the way.
    fs::create_directories(folderInTheWay / "inside");
    PresetData preset = MakeFilePreset("Folder", "Keys");
    {
        // The braces end this capture before another one is opened on the same folder further
        // down.
        Velkaro::Testing::LogCapture log(mFolder, "LogInRelease 1\npreset debug\n");
        EXPECT_FALSE(IPresetManager::WritePresetFile(folderInTheWay.string(), preset));
        EXPECT_TRUE(log.Contains("preset", "error",
                                 "[ WritePresetFile ] Failed to write data to \"" + folderInTheWay.string() +
                                     "\" with error : "));
    }
    EXPECT_TRUE(fs::is_directory(folderInTheWay / "inside"));
    // The one entry is the blocking folder itself, so no temporary file was left next to it.
    EXPECT_EQ(CountPresetFolderEntries(folderInTheWay.parent_path()), 1u);

    // A file where a parent folder should be: the folder error reaches the
    // caller.
    WritePresetFileBytes(mFolder / "Tavorin" / "User" / "NotAFolder", "x");
    // Two kinds of failure reach callers differently: a target that cannot be replaced returns
    // false, while a parent folder that cannot be created throws. Code that saves presets has to
    // handle both.
    EXPECT_THROW(IPresetManager::WritePresetFile(
                     (mFolder / "Tavorin" / "User" / "NotAFolder" / "Pack" / "p").string(), preset),
                 fs::filesystem_error);

    // Paths relative to whatever the host's working folder is are refused:
    // the file is never opened, so no save is announced.
    Velkaro::Testing::LogCapture log(mFolder, "LogInRelease 1\npreset debug\n");
    EXPECT_FALSE(IPresetManager::WritePresetFile("relative/preset", preset));
    // The refusal must come before anything is created, so not even the folder part may appear
    // under the working directory.
    EXPECT_FALSE(fs::exists("relative/preset"));
    EXPECT_TRUE(
        log.Contains("preset", "error",
                     "could not reopen preset for save for error checking permissions: relative/preset"));
    EXPECT_FALSE(log.Contains("preset", "notice", "save preset to file : relative/preset"));
}

TEST_F(PresetFiles, FailedReadsReportFalseAndChangeNothing)
{
    const fs::path corrupt = PresetPath("Keys", "Corrupt");
    PresetData valid = MakeFilePreset("Corrupt", "Keys");
    // The intact archive text from which the truncated cases are cut. Its stored name equals the
    // file name, so an identity that is read successfully reports Corrupt whether or not the place
    // on disk is applied.
    const std::string text = WritePresetDataToString(valid);
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* logged;
        // Tells whether ReadPresetId must fail too. Losing the last 10 characters spoils a full
        // read but leaves the identity whole, while keeping only the first 50 cuts into the
        // identity and spoils both.
        bool identityDamaged;
    };
    // The last case declares a length of 99999999999999 with a single character behind it. It has
    // to end as an ordinary failed read with the usual message, not as an exception that escapes
    // to the caller.
    const Case cases[] = {
        {"truncated after the identity", text.substr(0, text.size() - 10),
         "Invalid preset : could not read data ", false},
        {"truncated in the identity", text.substr(0, 50), "Invalid preset : could not read data ", true},
        {"empty", "", "Invalid preset : could not read data ", true},
        {"too new", "22 serialization::archive 10 0 10 0 7 0 \n",
         "PresetData version 10 is too high. Can't read preset.", true},
        {"huge length", "22 serialization::archive 10 0 7 0 7 99999999999999 x\n",
         "Invalid preset : could not read data ", true},
    };
    for (const Case& c : cases)
    {
        WritePresetFileBytes(corrupt, c.bytes);
        Velkaro::Testing::LogCapture log(mFolder, "LogInRelease 1\npreset debug\n");
        // The output starts with recognisable content, so a reader that fills fields before it
        // notices the damage would be caught by the name or by the count of two values.
        PresetData out = MakeFilePreset("Kept", "Kept");
        EXPECT_FALSE(IPresetManager::ReadPresetFile(corrupt.string(), out, true)) << c.what;
        EXPECT_EQ(out.mId.mName, "Kept") << c.what;
        EXPECT_EQ(out.mParameterValues.size(), 2u) << c.what;
        EXPECT_TRUE(log.Contains("preset", "error", c.logged)) << c.what;
        // Checked against the planted bytes, so a reader that repaired, emptied or deleted a
        // damaged file would fail here.
        EXPECT_EQ(ReadPresetFileBytes(corrupt), c.bytes) << c.what << ": a read never rewrites";
        PresetDataId id;
        id.mName = "KeptId";
        // Only the identity is read here: damage after it goes unseen.
        EXPECT_EQ(IPresetManager::ReadPresetId(corrupt.string(), id), !c.identityDamaged) << c.what;
        EXPECT_EQ(id.mName, c.identityDamaged ? "KeptId" : "Corrupt") << c.what;
    }

    Velkaro::Testing::LogCapture log(mFolder, "LogInRelease 1\npreset debug\n");
    // The same promise holds for a file that does not exist: false is returned, the path is logged
    // and the output keeps its content.
    PresetData out = MakeFilePreset("Kept", "Kept");
    const fs::path missing = PresetPath("Keys", "Missing");
    EXPECT_FALSE(IPresetManager::ReadPresetFile(missing.string(), out, true));
    EXPECT_TRUE(
        log.Contains("preset", "error", "Could not read preset. File not found: " + missing.string()));
    EXPECT_EQ(out.mId.mName, "Kept");
}

TEST_F(PresetFiles, ThePlaceOnDiskNamesThePresetWithoutRewritingTheFile)
{
    // Moved and renamed outside the program: stored as Strings in Pads.
    const fs::path path = PresetPath("Keys", "Strings 2");
    // Written as raw bytes so that the stored identity can disagree with the location.
    WritePresetFileBytes(path,
                         []
                         {
                             PresetData stored = MakeFilePreset("Strings", "Pads");
                             return WritePresetDataToString(stored);
                         }());
    const std::string before = ReadPresetFileBytes(path);

    // The third argument decides whose name wins: true takes name and pack from the path, false
    // returns them as stored. ReadPresetId has no such switch and follows the path.
    PresetData checked;
    ASSERT_TRUE(IPresetManager::ReadPresetFile(path.string(), checked, true));
    EXPECT_EQ(checked.mId.mName, "Strings 2");
    EXPECT_EQ(checked.mId.mPackName, "Keys");

    PresetData unchecked;
    ASSERT_TRUE(IPresetManager::ReadPresetFile(path.string(), unchecked, false));
    EXPECT_EQ(unchecked.mId.mName, "Strings");
    EXPECT_EQ(unchecked.mId.mPackName, "Pads");

    PresetDataId id;
    ASSERT_TRUE(IPresetManager::ReadPresetId(path.string(), id));
    EXPECT_EQ(id.mName, "Strings 2");
    EXPECT_EQ(id.mPackName, "Keys");
    EXPECT_EQ(ReadPresetFileBytes(path), before);
}

TEST(PresetPlaceOnDisk, EitherANewNameOrANewPackFolderRenamesTheIdentity)
{
    struct Case
    {
        const char* name;
        const char* pack;
    };
    // The file is Keys/Strings 2; nothing is read when the place agrees.
    for (const Case& c : {Case{"Strings 2", "Keys"}, Case{"Strings 2", "Pads"}, Case{"Strings", "Keys"}})
    {
        // In the second and third cases only one of the two fields differs from the path. Both are
        // checked each time, so correcting one must not disturb the other.
        PresetDataId id;
        id.mName = c.name;
        id.mPackName = c.pack;
        IPresetManager::CheckPresetDataAgainstFileSystem("/presets/Tavorin/User/Keys/Strings 2", id);
        EXPECT_EQ(id.mName, "Strings 2") << c.name << " in " << c.pack;
        EXPECT_EQ(id.mPackName, "Keys") << c.name << " in " << c.pack;
    }
}

TEST_F(PresetFiles, SideFilesCarryTheFavouriteOfFactoryPresetsOnly)
{
    for (const bool factory : {true, false})
    {
        const fs::path path = PresetPath("Keys", "Bells", factory);
        PresetData preset = MakeFilePreset("Bells", "Keys");
        preset.mId.mIsFactory = factory;
        ASSERT_TRUE(IPresetManager::WritePresetFile(path.string(), preset));
        // The mark is set on a copy made after the preset was saved. The preset file therefore
        // holds no mark, and a favourite seen after reading can only have come from the side file.
        PresetDataId favourite = preset.mId;
        favourite.mIsFavorite = true;
        ASSERT_TRUE(IPresetManager::WriteInfoFile(path.string(), favourite));
        // FactoryEdit stands beside the maker folder and repeats the path below it, with .info
        // added to the name. The side file is written for user presets too; the difference lies in
        // reading, where theirs has no effect.
        const fs::path info =
            mFolder / "FactoryEdit" / "Tavorin" / (factory ? "Factory" : "User") / "Keys" / "Bells.info";
        ASSERT_TRUE(fs::exists(info)) << info;
        EXPECT_EQ(PresetFileMode(info), 0600u);
        EXPECT_EQ(PresetFileMode(mFolder / "FactoryEdit"), 0700u);

        PresetData read;
        ASSERT_TRUE(IPresetManager::ReadPresetFile(path.string(), read, true));
        EXPECT_EQ(read.mId.mIsFavorite, factory);
        PresetDataId id;
        ASSERT_TRUE(IPresetManager::ReadPresetId(path.string(), id));
        EXPECT_EQ(id.mIsFavorite, factory);
    }

    // A side file that does not read keeps the stored mark.
    const fs::path path = PresetPath("Keys", "Bells", true);
    WritePresetFileBytes(IPresetManager::GetInfoFilePath(path.string()), "garbage");
    PresetDataId id;
    id.mIsFavorite = true;
    // The mark is set beforehand, so the check would notice a failed read that reset it to false.
    IPresetManager::ReadInfoFile(path.string(), id);
    EXPECT_TRUE(id.mIsFavorite);

    // A side file that cannot be placed reports false.
    WritePresetFileBytes(mFolder / "Blocked" / "FactoryEdit", "a file, not a folder");
    EXPECT_FALSE(IPresetManager::WriteInfoFile(
        (mFolder / "Blocked" / "Tavorin" / "Factory" / "Keys" / "X").string(), id));
}

TEST_F(PresetFiles, ReadingDerivesVariationAndRefreshesPartInstruments)
{
    PresetData noVariation = MakeFilePreset("V", "Keys");
    // An index of -1 means that none has been chosen; reading replaces it, here with 0.
    noVariation.mId.mVariationIndex = -1;
    const fs::path first = PresetPath("Keys", "V");
    ASSERT_TRUE(IPresetManager::WritePresetFile(first.string(), noVariation));
    // One object receives all the reads below. The expected variation goes from 0 to 1 to 3, so a
    // value left over from the previous read would be noticed.
    PresetData read;
    ASSERT_TRUE(IPresetManager::ReadPresetFile(first.string(), read, true));
    EXPECT_EQ(read.mId.mVariationIndex, 0);

    // An instrument with variations takes its index from the instruments'
    // own table: two variations, a selector at 0.6, the second one.
    PresetData ensemble = MakeFilePreset("E", "Keys");
    ensemble.mId.mInstrumentId = 12;
    ensemble.mId.mVariationIndex = -1;
    ensemble.mParameterValues["Ensemble Mode"] = 0.6f;
    const fs::path withVariations = PresetPath("Keys", "E");
    ASSERT_TRUE(IPresetManager::WritePresetFile(withVariations.string(), ensemble));
    ASSERT_TRUE(IPresetManager::ReadPresetFile(withVariations.string(), read, true));
    EXPECT_EQ(read.mId.mVariationIndex, 1);

    PresetData kept = MakeFilePreset("W", "Keys");
    // An index that is already set is returned unchanged; derivation applies only to -1.
    kept.mId.mVariationIndex = 3;
    const fs::path second = PresetPath("Keys", "W");
    ASSERT_TRUE(IPresetManager::WritePresetFile(second.string(), kept));
    ASSERT_TRUE(IPresetManager::ReadPresetFile(second.string(), read, true));
    EXPECT_EQ(read.mId.mVariationIndex, 3);

    // The part fields of the identity stay unset here and only the slots name instruments, so the
    // values expected after reading must have been taken from the slots, slot 0 for part 1 and
    // slot 1 for part 2.
    PresetData multi = MakeFilePreset("M", "Keys");
    multi.mId.mInstrumentId = 60;
    multi.mId.mMode = 1;
    multi.mSlots.resize(2);
    multi.mSlots[0].mInstrumentId = 53;
    multi.mSlots[1].mInstrumentId = 53;
    multi.mSlots[1].mVariationIndex = 2;
    const fs::path third = mFolder / "Brimsel" / "User" / "Keys" / "M";
    ASSERT_TRUE(IPresetManager::WritePresetFile(third.string(), multi));
    ASSERT_TRUE(IPresetManager::ReadPresetFile(third.string(), read, true));
    EXPECT_EQ(read.mId.mInstrumentPart1, 53u);
    EXPECT_EQ(read.mId.mInstrumentPart2, 53u);
    EXPECT_EQ(read.mId.mInstrumentPart2VariationIdx, 2);

    // Part instruments the file already names are kept as stored.
    multi.mId.mInstrumentPart1 = 7;
    multi.mId.mInstrumentPart1VariationIdx = 1;
    const fs::path named = mFolder / "Brimsel" / "User" / "Keys" / "N";
    // The name has to follow the new file name, because a checked read would otherwise rename the
    // identity.
    multi.mId.mName = "N";
    ASSERT_TRUE(IPresetManager::WritePresetFile(named.string(), multi));
    ASSERT_TRUE(IPresetManager::ReadPresetFile(named.string(), read, true));
    EXPECT_EQ(read.mId.mInstrumentPart1, 7u);
    EXPECT_EQ(read.mId.mInstrumentPart1VariationIdx, 1);
    EXPECT_EQ(read.mId.mInstrumentPart2, 0u);
}

TEST(PresetReadBack, ValuesAgreeWithinTheToleranceAndEverythingElseExactly)
{
    struct Case
    {
        const char* what;
        std::function<void(PresetData&)> change;
        bool equal;
    };
    // With a tolerance of 0.00001, 1.000005 against 1.0 differs by 0.000005 and passes, while
    // 1.00002 differs by 0.00002 and fails. Metadata is the one part of the identity shown here to
    // be ignored; a changed comment counts as a difference.
    const Case cases[] = {
        {"same", [](PresetData&) {}, true},
        {"value within 0.00001", [](PresetData& p) { p.mParameterValues["a"] = 1.000005f; }, true},
        {"value off by 0.00002", [](PresetData& p) { p.mParameterValues["a"] = 1.00002f; }, false},
        {"one value fewer", [](PresetData& p) { p.mParameterValues.erase("b"); }, false},
        {"value under another key",
         [](PresetData& p)
         {
             // Swapping b for c with the same 0.5 keeps both the count and the values equal, so
             // only a comparison of the keys can tell the two apart.
             p.mParameterValues.erase("b");
             p.mParameterValues["c"] = 0.5f;
         },
         false},
        {"string byte", [](PresetData& p) { p.mStringValues["s"] = "tExt"; }, false},
        {"identity", [](PresetData& p) { p.mId.mComment = "x"; }, false},
        {"identity metadata only", [](PresetData& p) { p.mId.mMetadata["x"] = "y"; }, true},
        {"part slot", [](PresetData& p) { p.mSlots[0].mName = "other"; }, false},
        {"slot list length", [](PresetData& p) { p.mSlotPresetLists[0].clear(); }, false},
        {"slot list entry", [](PresetData& p) { p.mSlotPresetLists[0][0].mPackName = "x"; }, false},
    };
    {
        // The first pair that differs is logged, the read one first.
        PresetData written;
        // The pair under a agrees, which makes b the first difference, and the message must show
        // 0.25 from the read side before 0.5 from the written side.
        written.mParameterValues = {{"a", 1.0f}, {"b", 0.5f}};
        PresetData read = written;
        read.mParameterValues["b"] = 0.25f;
        // There is no fixture here, so the log needs a folder made by the test itself.
        const fs::path folder = Velkaro::Testing::ProgramTempRoot("tavorin-jucevelkarolib") / "read-back-log";
        fs::create_directories(folder);
        Velkaro::Testing::LogCapture log(folder, "LogInRelease 1\npreset debug\n");
        EXPECT_FALSE(IPresetManager::AreReadBackEqual(read, written));
        EXPECT_TRUE(log.Contains("preset", "info", "Preset are different b : 0.25 =/= b : 0.5"));
    }
    PresetData written;
    written.mParameterValues = {{"a", 1.0f}, {"b", 0.5f}};
    written.mStringValues = {{"s", "text"}};
    // The slot and the slot list need one entry each, because the changes in the table index
    // element 0 directly and would otherwise reach outside an empty vector.
    written.mSlots.resize(1);
    written.mSlotPresetLists = {std::vector<PresetDataId>(1)};
    for (const Case& c : cases)
    {
        // A fresh copy for each case keeps the changes from adding up.
        PresetData read = written;
        c.change(read);
        EXPECT_EQ(IPresetManager::AreReadBackEqual(read, written), c.equal) << c.what;
    }
}

TEST_F(PresetFiles, SanitisedNamesCannotLeaveThePresetsFolder)
{
    PresetDataId hostile("../..", "../../outside", "", "", 0);
    const std::string root = (mFolder / "Tavorin").string();
    const std::string path = PresetDataId::GetFilePath(hostile, root);
    PresetData preset;
    preset.mId = hostile;
    ASSERT_TRUE(IPresetManager::WritePresetFile(path, preset));
    // Resolves the parent steps and symbolic links, so the checks concern the place where the file
    // really is and not how the path is spelled.
    const fs::path canonical = fs::weakly_canonical(path);
    // Finding the root at position 0 amounts to a starts-with test. The added slash matters:
    // without it a sibling folder whose name merely begins with Tavorin would pass as well.
    EXPECT_EQ(canonical.string().rfind(fs::weakly_canonical(root).string() + "/", 0), 0u) << canonical;
    // Exactly two levels below User means that pack and name each became a single path component,
    // with no separator surviving in either.
    EXPECT_EQ(canonical.parent_path().parent_path(), fs::weakly_canonical(root) / "User");
}

TEST_F(PresetFiles, ThePresetsFolderIsTheMakersOrThatOfThePerUserRoot)
{
    const fs::path programData = mFolder.parent_path() / "data";
    const fs::path resources = mFolder.parent_path() / "Bundle" / "Contents" / "Resources";
    fs::create_directories(resources);

    // No maker folder: the "preset" folder of the per-user root, created;
    // nothing is made in the bundle beside its resources.
    const std::string own = IPresetManager::GetPresetsFolder(programData.string(), resources.string() + "/");
    EXPECT_EQ(own, (programData / "Velkaro" / "Tavorin" / "preset").string());
    EXPECT_TRUE(fs::is_directory(own));
    EXPECT_EQ(PresetFileMode(own), 0700u);
    EXPECT_FALSE(fs::exists(resources.parent_path() / "preset"));

    // The maker's folder once it exists; it is never created by this call.
    fs::create_directories(programData / "Velkaro" / "Presets");
    {
        // This message is logged under the description category, not under preset, so the capture
        // has to enable that one.
        Velkaro::Testing::LogCapture log(mFolder, "LogInRelease 1\ndescription debug\n");
        // The preset folder created by the first call still exists at this point, so this also
        // shows that the maker's folder is preferred when both are present.
        EXPECT_EQ(IPresetManager::GetPresetsFolder(programData.string(), resources.string() + "/"),
                  (programData / "Velkaro" / "Presets").string());
        EXPECT_TRUE(
            log.Contains("description", "info",
                         "[CONF] Presets located on " + (programData / "Velkaro" / "Presets").string()));
    }

    // Without a resources folder the maker's folder is made (never "/preset").
    const fs::path otherData = mFolder.parent_path() / "other";
    EXPECT_EQ(IPresetManager::GetPresetsFolder(otherData.string(), ""),
              (otherData / "Velkaro" / "Presets").string());
    EXPECT_EQ(PresetFileMode(otherData / "Velkaro" / "Presets"), 0700u);

    // The process-wide form answers from the resources singleton.
    const std::string process = IPresetManager::GetPresetsFolder();
    EXPECT_TRUE(fs::is_directory(process)) << process;
}

TEST_F(PresetFiles, SpecialModesFollowTheMarkerFiles)
{
    // This folder comes from the process-wide singleton and not from mFolder, so marker files left
    // in it would be seen by later tests in the same process.
    const fs::path maker =
        fs::path(CSingleton<Velkaro::Resources>::GetInstance()->GetProgramDataFolder()) / "Velkaro";
    struct Case
    {
        // Absent and empty are different states: an empty file turns the mode on and active, 0
        // turns it on but inactive, and no file leaves it off.
        const char* soundDesign; // nullptr: absent
        bool validator;
        bool mode, active, validatorMode;
    };
    // The fifth case has both markers, and there the validator mode stays off: it is reported only
    // when the sound design marker is absent.
    const Case cases[] = {
        {"0", false, true, false, false}, {"1", false, true, true, false},
        {"", false, true, true, false},   {nullptr, true, false, false, true},
        {"1", true, true, true, false},   {nullptr, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        // Removing a file that is not there is no error, so each case can start from a folder
        // without markers whatever the previous one left.
        fs::remove(maker / "sounddesignmode.txt");
        fs::remove(maker / "validatormode.txt");
        if (c.soundDesign)
            WritePresetFileBytes(maker / "sounddesignmode.txt", c.soundDesign);
        // The validator marker is written empty, so its presence alone switches the mode on.
        if (c.validator)
            WritePresetFileBytes(maker / "validatormode.txt", "");
        const IPresetManager::SpecialModes modes = IPresetManager::DetectSpecialModes();
        // These are EXPECT checks, which do not end the test on failure, so the marker files are
        // still removed after the loop.
        EXPECT_EQ(modes.mSoundDesignMode, c.mode);
        EXPECT_EQ(modes.mSoundDesignActive, c.active);
        EXPECT_EQ(modes.mPresetValidatorMode, c.validatorMode);
    }
    fs::remove(maker / "sounddesignmode.txt");
    fs::remove(maker / "validatormode.txt");
}

} // namespace
