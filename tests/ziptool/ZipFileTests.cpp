/*
 * Checks how ZipFile stores, writes and reads archives by driving AddFile, Write, WriteFile and
 * Read and then inspecting its open members mDirEntries (the directory records, in order) and
 * mData (content by name). Expected bytes come from literal offsets of the ZIP layout, from
 * archives that BuildArchive assembles without ZipFile, or from the unzip command. Several tests
 * edit the two members directly to make them disagree, because the agreement between them is what
 * AddFile and Write verify. Failures show up in three ways that the tests keep apart: AddFile and
 * WriteFile return false, Write and Read throw CException, and log lines are captured through
 * LogCapture.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ZipTestSupport.h"
#include "basictools/Exception.h"
#include "ziptool/src/ZipFile.h"

using namespace ZipTestSupport;
using Velkaro::CException;
using Velkaro::ZipFile;

namespace
{

// GoogleTest builds a new fixture for each test, so no test sees the files or the root folder of
// another.
class ZipFileTest : public ::testing::Test
{
protected:
    // Outlives the LogCapture objects declared in test bodies, which write into this folder:
    // locals are destroyed before the fixture's members.
    ScratchFolder mScratch;

    // Returns void because ASSERT_TRUE needs it. A failed assertion leaves this helper but not the
    // calling test, which runs on with the entry missing.
    static void Add(ZipFile& zip, const std::string& name, const std::string& content)
    {
        std::istringstream stream(content);
        ASSERT_TRUE(zip.AddFile(name, stream)) << name;
    }

    // The archive exactly as Write emits it, held in memory so tests can index into it. Write
    // takes a const container, so calling this does not consume the entries.
    static std::string Written(const ZipFile& zip)
    {
        std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
        zip.Write(out);
        return out.str();
    }
};

// 768 bytes, 0 to 255 three times over, so NUL, line ends and bytes above 127 all pass through the
// round trip.
std::string AllByteValues()
{
    std::string bytes;
    for (int repeat = 0; repeat < 3; ++repeat)
        for (int value = 0; value < 256; ++value)
            bytes.push_back(static_cast<char>(value));
    return bytes;
}

// The fixed seed gives the same bytes in each run, since the standard defines the sequence of
// mt19937; a failure can therefore be repeated.
std::string RandomBytes(std::size_t count)
{
    std::mt19937 generator(1234);
    std::string bytes(count, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(generator() & 0xFF);
    return bytes;
}

// With no entries the end record stands alone: its 4-byte signature and 18 zero bytes for counts,
// size, offset and comment length. The length 22 is passed explicitly because the literal contains
// NUL bytes, at which a plain conversion to string would stop.
TEST_F(ZipFileTest, EmptyContainerWritesOnlyTheEndRecord)
{
    ZipFile zip;
    const std::string archive = Written(zip);
    const std::string expected("PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 22);
    EXPECT_EQ(archive, expected);
}

// The offsets add up from fixed header sizes of 30 (local), 46 (central) and 22 (end record)
// bytes. Entry "a" takes 30 + 1 + 3 = 34 bytes and "b" 30 + 1 + 0 = 31, so the directory starts at
// 65. Its two records take 47 bytes each, which puts the second at 112 and the end record at 159.
TEST_F(ZipFileTest, LaysOutEntriesAtTheFormatOffsets)
{
    ZipFile zip;
    Add(zip, "a", "xyz");
    Add(zip, "b", "");
    const std::string archive = Written(zip);

    ASSERT_EQ(archive.size(), 159u + 22u);
    EXPECT_EQ(Get32(archive, 0), 0x04034b50u);
    // Name and content follow the 30-byte header directly, so the local header carries no extra
    // field.
    EXPECT_EQ(archive.substr(30, 4), "axyz");
    EXPECT_EQ(Get32(archive, 34), 0x04034b50u);
    EXPECT_EQ(Get32(archive, 34 + 14), 0u) << "CRC-32 of empty content";
    EXPECT_EQ(Get32(archive, 65), 0x02014b50u);
    EXPECT_EQ(Get32(archive, 65 + 42), 0u) << "first local header offset";
    EXPECT_EQ(Get32(archive, 112), 0x02014b50u);
    EXPECT_EQ(Get32(archive, 112 + 42), 34u) << "second local header offset";
    EXPECT_EQ(Get32(archive, 159), 0x06054b50u);
    EXPECT_EQ(Get16(archive, 159 + 8), 2u);
    EXPECT_EQ(Get16(archive, 159 + 10), 2u);
    // Directory size, 2 * 47 = 94, followed by the directory's own offset. Readers locate the
    // directory through this pair.
    EXPECT_EQ(Get32(archive, 159 + 12), 94u);
    EXPECT_EQ(Get32(archive, 159 + 16), 65u);

    ASSERT_EQ(zip.mDirEntries.size(), 2u);
    // Write takes a const container, so the offset is already in the entry once AddFile has
    // returned: 34, right behind the first entry.
    EXPECT_EQ(zip.mDirEntries[1].mLocalHeaderOffset, 34u);
    EXPECT_EQ(zip.mDirEntries[0].mVersionNeeded, 0u);
    EXPECT_EQ(zip.mDirEntries[0].mMethod, 0u);
}

// Fields set on the entry after AddFile must reach the archive unchanged. Each gets a distinct
// value where possible, so that two swapped fields show up as a mismatch.
TEST_F(ZipFileTest, CentralDirectoryCarriesTheEntrysOwnFields)
{
    ZipFile zip;
    Add(zip, "a", "xyz");
    Velkaro::ZipDirEntry& entry = zip.mDirEntries.at(0);
    entry.mVersionMadeBy = 0x031E;
    entry.mVersionNeeded = 10;
    entry.mFlags = 0x0800;
    entry.mDiskNumberStart = 3;
    entry.mInternalAttributes = 1;
    entry.mExternalAttributes = 0x81A40000u;
    entry.mExtraField = "EF";
    entry.mComment = "note";
    const std::string archive = Written(zip);

    // The single local entry ends here (header, name "a", content "xyz"), so the central record
    // begins at 34.
    constexpr std::size_t kCentral = 30 + 1 + 3;
    // Offsets count from the start of the central record; wide selects a 32-bit read instead of a
    // 16-bit one.
    struct Field
    {
        const char* what;
        std::size_t offset;
        bool wide;
        uint32_t expected;
    };
    const Field fields[] = {
        {"version made by", 4, false, 0x031E}, {"version needed", 6, false, 10},
        {"flags", 8, false, 0x0800},           {"extra-field length", 30, false, 2},
        {"comment length", 32, false, 4},      {"disk number start", 34, false, 3},
        {"internal attributes", 36, false, 1}, {"external attributes", 38, true, 0x81A40000u},
    };
    ASSERT_EQ(Get32(archive, kCentral), 0x02014b50u);
    for (const Field& f : fields)
        EXPECT_EQ(f.wide ? Get32(archive, kCentral + f.offset) : Get16(archive, kCentral + f.offset),
                  f.expected)
            << f.what;
    // The variable parts follow the 46 fixed bytes in the order name, extra field, comment. The
    // lengths checked above, 2 and 4, tell a reader where to split them.
    EXPECT_EQ(archive.substr(kCentral + 46, 7), "aEFnote");
    // Version and flags are stored twice, and the local copy sits two bytes earlier in its header
    // than the central one (4 and 6 against 6 and 8), because the local header has no "version
    // made by".
    EXPECT_EQ(Get16(archive, 4), 10u) << "local version needed";
    EXPECT_EQ(Get16(archive, 6), 0x0800u) << "local flags";
}

TEST_F(ZipFileTest, StoresTheStandardCrc32OfTheContent)
{
    // The published check value of the ZIP CRC-32.
    ZipFile zip;
    // The checksum is computed by AddFile, so it can be read from the entry before anything is
    // written; offset 14 is its place in the first local header.
    Add(zip, "check", "123456789");
    EXPECT_EQ(zip.mDirEntries.at(0).mCrc32, 0xCBF43926u);
    const std::string archive = Written(zip);
    EXPECT_EQ(Get32(archive, 14), 0xCBF43926u);
}

// Uses the reentrant localtime_r, which fills the caller's structure rather than a shared static
// one.
std::tm LocalNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// Brackets AddFile between two clock readings. Time and date are compared as a pair, so a stamp
// mixing the time of one reading with the date of the other fails, as could happen around
// midnight.
TEST_F(ZipFileTest, StampsEntriesWithTheLocalDateInDosForm)
{
    const std::tm before = LocalNow();
    ZipFile zip;
    Add(zip, "now", "x");
    const std::tm after = LocalNow();
    const Velkaro::ZipDirEntry& entry = zip.mDirEntries.at(0);
    // The clock may tick between the readings: the stamp is one of the two.
    uint16_t times[2];
    uint16_t dates[2];
    Velkaro::ToDosTimeAndDate(before, times[0], dates[0]);
    Velkaro::ToDosTimeAndDate(after, times[1], dates[1]);
    EXPECT_TRUE((entry.mTime == times[0] && entry.mDate == dates[0]) ||
                (entry.mTime == times[1] && entry.mDate == dates[1]))
        << entry.mTime << " " << entry.mDate;
}

// DOS form packs the time as hour * 2048 + minute * 32 + second / 2 and the date as (year - 1980)
// * 512 + month * 32 + day. For 2027-01-04 16:20:09 the seconds become 9 / 2 = 4 and the year 47.
// The year field has 7 bits, hence the range 1980 to 2107; outside it only the year is clamped,
// while month, day and time are kept.
TEST(ZipDosTime, PacksTheLocalCalendarTime)
{
    struct Case
    {
        const char* what;
        int year, month, day, hour, minute, second;
        uint16_t time, date;
    };
    const Case cases[] = {
        {"an afternoon", 2027, 1, 4, 16, 20, 9, 16 * 2048 + 20 * 32 + 4, 47 * 512 + 1 * 32 + 4},
        {"last second of the first year, odd seconds halved", 1980, 12, 31, 23, 59, 59, 49021, 415},
        {"a year before 1980 counts as 1980", 1970, 6, 15, 0, 0, 0, 0, 6 * 32 + 15},
        {"a year after 2107 counts as 2107", 2200, 3, 1, 1, 2, 3, 2048 + 64 + 1, 127 * 512 + 3 * 32 + 1},
    };
    for (const Case& c : cases)
    {
        std::tm local{};
        // std::tm counts years from 1900 and months from 0, unlike the table above and the DOS
        // form.
        local.tm_year = c.year - 1900;
        local.tm_mon = c.month - 1;
        local.tm_mday = c.day;
        local.tm_hour = c.hour;
        local.tm_min = c.minute;
        local.tm_sec = c.second;
        uint16_t time = 0;
        uint16_t date = 0;
        Velkaro::ToDosTimeAndDate(local, time, date);
        EXPECT_EQ(time, c.time) << c.what;
        EXPECT_EQ(date, c.date) << c.what;
    }
}

// The names cover nested folders, spaces and a leading ".." that is part of a name; the contents
// cover nothing at all, all byte values and 1 MiB of noise. Order matters as well: entries must
// come back in the order they were added.
TEST_F(ZipFileTest, ReadsBackWhatItWrote)
{
    ZipFile zip;
    const std::vector<std::pair<std::string, std::string>> files = {
        {"Bank/Sub Folder/Deep/Preset 1.xml", "<preset name=\"one\"/>"},
        {"empty.txt", ""},
        {"binary.bin", AllByteValues()},
        {"Bank/large.dat", RandomBytes(1 << 20)},
        {"..dots are fine", "a name beginning with two dots is not a parent folder"},
    };
    for (const auto& [name, content] : files)
        Add(zip, name, content);
    const std::string archive = Written(zip);

    LogCapture log(mScratch.GetPath());
    ZipFile read;
    std::istringstream in(archive);
    read.Read(in);

    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.GetLines().empty()) << log.GetLines().front();
    ASSERT_EQ(read.mDirEntries.size(), files.size());
    for (std::size_t index = 0; index < files.size(); ++index)
    {
        EXPECT_EQ(read.mDirEntries[index].mName, files[index].first);
        ASSERT_EQ(read.mData.count(files[index].first), 1u);
        EXPECT_EQ(read.mData.at(files[index].first), files[index].second) << files[index].first;
    }
    EXPECT_EQ(read.mData.size(), files.size());
    // Running into the end of a stream sets its eof flag, so Read has to leave the flags as it
    // found them even after scanning the whole archive.
    EXPECT_TRUE(in.good()) << "the caller's stream flags are left alone";
}

// Directory records accumulate while content is keyed by name: 1 existing record + 2 read = 3, but
// mData ends with two names. For a name already present, the content held before the read wins,
// and Read neither throws nor replaces it.
TEST_F(ZipFileTest, ReadAddsToWhatTheContainerHolds)
{
    ZipFile first;
    Add(first, "shared", "from the archive");
    Add(first, "new", "new");
    const std::string archive = Written(first);

    ZipFile zip;
    Add(zip, "shared", "already here");
    std::istringstream in(archive);
    zip.Read(in);
    EXPECT_EQ(zip.mDirEntries.size(), 3u);
    EXPECT_EQ(zip.mData.at("shared"), "already here");
    EXPECT_EQ(zip.mData.at("new"), "new");
}

// A repeated name is a refusal with a warning, not an exception, and must leave both members as
// they were.
TEST_F(ZipFileTest, AddingANameTwiceKeepsTheFirstContent)
{
    LogCapture log(mScratch.GetPath());
    ZipFile zip;
    Add(zip, "preset.xml", "first");
    std::istringstream second("second");
    EXPECT_FALSE(zip.AddFile("preset.xml", second));
    EXPECT_EQ(zip.mData.at("preset.xml"), "first");
    EXPECT_EQ(zip.mDirEntries.size(), 1u);
    EXPECT_TRUE(log.Contains("common", "warning", "This file preset.xml is already in the ZipFile"));
}

// The read position stands at 4 when AddFile is called, yet all ten digits are stored: AddFile
// goes back to the start of the stream instead of continuing from where the caller stopped.
TEST_F(ZipFileTest, AddFileTakesTheWholeStreamAndLeavesItsFlags)
{
    std::istringstream content("0123456789");
    char skipped[4];
    content.read(skipped, 4);
    ZipFile zip;
    ASSERT_TRUE(zip.AddFile("digits", content));
    EXPECT_EQ(zip.mData.at("digits"), "0123456789");
    EXPECT_EQ(zip.mDirEntries.at(0).mUncompressedSize, 10u);
    EXPECT_TRUE(content.good());
}

// AddFile looks over the existing entries first. One without content makes it refuse an unrelated
// new name, so a container whose members disagree does not grow further.
TEST_F(ZipFileTest, AddFileWarnsAboutAnEntryMissingFromTheDataMap)
{
    LogCapture log(mScratch.GetPath());
    ZipFile zip;
    Add(zip, "gone", "content");
    zip.mData.erase("gone");
    std::istringstream next("next");
    EXPECT_FALSE(zip.AddFile("next", next));
    EXPECT_EQ(zip.mDirEntries.size(), 1u);
    EXPECT_TRUE(log.Contains("common", "warning",
                             "This file gone is in the directories entry but not in the data map"));
}

// Refused are empty names, names with a NUL, absolute paths, drive letters and any ".." that forms
// a whole path component, with slash and backslash both counting as separators. Two dots inside a
// longer component, as in "..preset", and a single "." component are accepted.
TEST_F(ZipFileTest, RefusesEntryNamesOutsideTheArchive)
{
    const struct
    {
        std::string name;
        bool accepted;
    } cases[] = {
        {"../evil", false},
        {"/abs/path", false},
        {"\\windows\\abs", false},
        {"C:/drive", false},
        {"Bank/../../evil", false},
        {"Bank\\..\\evil", false},
        {"Bank/..", false},
        {"..", false},
        {"", false},
        {std::string("nul\0byte", 8), false},
        {"Bank/..preset", true},
        {"Bank/preset..xml", true},
        {"Bank/./preset.xml", true},
    };
    for (const auto& c : cases)
    {
        // A new capture for each case, so a warning logged for one name cannot satisfy the check
        // for the next.
        LogCapture log(mScratch.GetPath());
        ZipFile zip;
        std::istringstream content("data");
        EXPECT_EQ(zip.AddFile(c.name, content), c.accepted) << c.name;
        EXPECT_EQ(zip.mDirEntries.size(), c.accepted ? 1u : 0u) << c.name;
        EXPECT_EQ(zip.mData.size(), c.accepted ? 1u : 0u) << c.name;
        if (!c.accepted)
        {
            EXPECT_TRUE(log.Contains("common", "warning", "is refused by the ZipFile")) << c.name;
        }
    }
}

// Name lengths are 16-bit fields in the format, so 65535 is the longest name that fits and 65536
// would be stored as 0.
TEST_F(ZipFileTest, RefusesANameLongerThanTheFormatHolds)
{
    LogCapture log(mScratch.GetPath());
    ZipFile zip;
    std::istringstream content("data");
    EXPECT_FALSE(zip.AddFile(std::string(65536, 'n'), content));
    EXPECT_TRUE(zip.mData.empty());
    std::istringstream again("data");
    EXPECT_TRUE(zip.AddFile(std::string(65535, 'n'), again));
}

// Each case spoils a sound container; Write must refuse it before writing a
// byte, so whatever the stream held before stays as it was.
TEST_F(ZipFileTest, FailedWriteLeavesTheOutputUntouched)
{
    const struct
    {
        const char* what;
        // A plain function pointer suffices because the lambdas in the table capture nothing.
        void (*spoil)(ZipFile&);
        std::string message;
    } cases[] = {
        {"entry without data", [](ZipFile& zip) { zip.mData.erase("b"); },
         "ZipFile is corrupted, a directory entry does not exist in datas"},
        {"data changed behind the entry", [](ZipFile& zip) { zip.mData["b"] = "longer content"; },
         "ZipFile is corrupted, the directory entry of b does not match its data"},
        {"same length, other bytes", [](ZipFile& zip) { zip.mData["b"] = "BBB"; },
         "ZipFile is corrupted, the directory entry of b does not match its data"},
        {"compressed method", [](ZipFile& zip) { zip.mDirEntries[0].mMethod = 8; },
         "ZipFile is corrupted, the directory entry of a does not match its data"},
        {"comment too long", [](ZipFile& zip) { zip.mDirEntries[0].mComment.assign(65536, 'c'); },
         "ZipFile cannot be written, a name, extra field or comment is longer than 65535 bytes"},
        {"too many entries",
         [](ZipFile& zip)
         {
             // All the added records share the name "empty", whose content exists, so they do not
             // trip the missing-data check. resize keeps the entries "a" and "b" and fills up to
             // 65536, one more than a 16-bit count can express.
             Velkaro::ZipDirEntry empty;
             empty.mName = "empty";
             zip.mData["empty"] = "";
             zip.mDirEntries.resize(65536, empty);
         },
         "ZipFile cannot be written, the zip format holds at most 65535 entries"},
    };
    for (const auto& c : cases)
    {
        LogCapture log(mScratch.GetPath());
        ZipFile zip;
        Add(zip, "a", "aaa");
        Add(zip, "b", "bbb");
        c.spoil(zip);

        const std::string previous = "the bundle that was saved before";
        // The stream's write position starts at 0, so even one byte written too early would
        // overwrite the old text and show in the comparison.
        std::stringstream out(previous, std::ios::in | std::ios::out | std::ios::binary);
        try
        {
            zip.Write(out);
            ADD_FAILURE() << c.what << ": no exception";
        }
        catch (const CException& error)
        {
            // rfind with position 0 matches at the start only, making this a prefix test; the
            // exception text may continue after the message.
            EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << c.what << ": " << error.what();
        }
        EXPECT_EQ(out.str(), previous) << c.what;
        EXPECT_TRUE(log.Contains("common", "error", c.message)) << c.what;
    }
}

// The first stream has already failed before Write is called, while the second opens normally and
// fails when data reaches the device. /dev/full is a Linux device that answers each write with "no
// space left".
TEST_F(ZipFileTest, ReportsAnOutputStreamThatFails)
{
    const struct
    {
        const char* what;
        std::string path;
    } cases[] = {
        {"file that could not be opened",
         (std::filesystem::path("/nonexistent-folder") / "bundle.zip").string()},
        {"device that is full", "/dev/full"},
    };
    for (const auto& c : cases)
    {
        ZipFile zip;
        // More content than a file stream usually buffers, so the device is reached during Write
        // rather than when the stream closes.
        Add(zip, "a", std::string(100000, 'a'));
        std::ofstream out(c.path, std::ios::binary);
        try
        {
            zip.Write(out);
            ADD_FAILURE() << c.what << ": no exception";
        }
        catch (const CException& error)
        {
            EXPECT_EQ(
                std::string(error.what()).rfind("ZipFile could not be written, the output stream failed", 0),
                0u)
                << c.what << ": " << error.what();
        }
    }
}

TEST_F(ZipFileTest, FailedFileWriteLeavesThePreviousBundle)
{
    // A writer that opens the existing bundle without truncating it and hits
    // an inconsistent container must find the old bytes still in place.
    const auto path = mScratch.GetPath() / "bundle.zip";
    ZipFile good;
    // The inner scopes close each stream, flushing it, before the file is read back.
    Add(good, "preset.xml", "old preset");
    {
        std::ofstream out(path, std::ios::binary);
        good.Write(out);
    }
    const std::string before = ReadFile(path);

    ZipFile broken;
    Add(broken, "preset.xml", "new preset");
    broken.mData.clear();
    {
        std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        EXPECT_THROW(broken.Write(out), CException);
    }
    EXPECT_EQ(ReadFile(path), before);
}

// Unlike Write, WriteFile reports failure by returning false, even for an inconsistent container.
// The successful case has to stay last in the table, since the failing ones compare the file with
// the old bundle. Needs the unzip command, whose -t option verifies the checksums of an archive.
TEST_F(ZipFileTest, WriteFileReplacesTheBundleWholeOrNotAtAll)
{
    const auto path = mScratch.GetPath() / "bundle.zip";
    ZipFile old;
    Add(old, "preset.xml", "old preset");
    ASSERT_TRUE(old.WriteFile(path.string()));
    EXPECT_EQ(RunCommand("unzip -t " + Quote(path)).mExitCode, 0);
    const std::string before = ReadFile(path);

    ZipFile fresh;
    Add(fresh, "preset.xml", "new preset");
    ZipFile inconsistent;
    Add(inconsistent, "preset.xml", "lost content");
    inconsistent.mData.clear();

    const struct
    {
        const char* mName;
        const ZipFile* mZip;
        std::filesystem::path mTarget;
        bool mWritten;
    } cases[] = {
        {"inconsistent container", &inconsistent, path, false},
        {"target is a folder", &fresh, mScratch.GetPath(), false},
        {"folder missing", &fresh, mScratch.GetPath() / "missing" / "bundle.zip", false},
        {"relative path", &fresh, "bundle.zip", false},
        {"replaces the old bundle", &fresh, path, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        EXPECT_EQ(c.mZip->WriteFile(c.mTarget.string()), c.mWritten);
        if (!c.mWritten)
        {
            EXPECT_EQ(ReadFile(path), before);
        }
    }
    // Comparing with a second write works because the time stamp is stored in the entry by AddFile
    // and not taken at writing time.
    EXPECT_EQ(ReadFile(path), Written(fresh));
    EXPECT_EQ(RunCommand("unzip -t " + Quote(path)).mExitCode, 0);
    // Neither the failed attempts nor the successful one may leave a temporary file behind in the
    // folder.
    for (const auto& entry : std::filesystem::directory_iterator(mScratch.GetPath()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

// A stream with nothing to read is a warning, not an exception. This includes the well-formed
// archive of an empty container, which is the output that EmptyContainerWritesOnlyTheEndRecord
// expects.
TEST_F(ZipFileTest, StreamWithoutAnArchiveAddsNothing)
{
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty stream", ""},
        {"three bytes", "PK\x03"},
        {"text", "this is no zip file"},
        {"end record only", std::string("PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 22)},
    };
    for (const auto& c : cases)
    {
        LogCapture log(mScratch.GetPath());
        ZipFile zip;
        std::istringstream in(c.bytes);
        EXPECT_NO_THROW(zip.Read(in)) << c.what;
        EXPECT_TRUE(zip.mData.empty()) << c.what;
        EXPECT_TRUE(zip.mDirEntries.empty()) << c.what;
        EXPECT_TRUE(log.Contains("common", "warning", "there is no data in this zip, or it is corrupted"))
            << c.what;
    }
}

// The stream is in a failed state before Read starts, and is treated like an empty one.
TEST_F(ZipFileTest, UnopenedFileHoldsNoArchive)
{
    LogCapture log(mScratch.GetPath());
    ZipFile zip;
    std::ifstream in(mScratch.GetPath() / "missing.zip", std::ios::binary);
    EXPECT_NO_THROW(zip.Read(in));
    EXPECT_TRUE(zip.mData.empty());
    EXPECT_TRUE(log.Contains("common", "warning", "there is no data in this zip, or it is corrupted"));
}

// Three records but two distinct names: the first content stored under "twice" stays, matching
// what AddFile does with a repeated name.
TEST_F(ZipFileTest, KeepsBothDirectoryRecordsOfADuplicateName)
{
    const std::string archive = BuildArchive({{"twice", "first"}, {"other", "o"}, {"twice", "second"}});
    ZipFile zip;
    std::istringstream in(archive);
    zip.Read(in);
    ASSERT_EQ(zip.mDirEntries.size(), 3u);
    EXPECT_EQ(zip.mDirEntries[2].mName, "twice");
    EXPECT_EQ(zip.mData.size(), 2u);
    EXPECT_EQ(zip.mData.at("twice"), "first");
}

// The local extra field moves the content of the first entry from 41 to 50 (30 + 11 name bytes +
// 9). A reader that skips only the name would take extra bytes for content and miss the next
// header.
TEST_F(ZipFileTest, ReadsEntriesWithLocalExtraFields)
{
    RawEntry stamped{"stamped.xml", "<x/>"};
    stamped.mLocalExtra = std::string("UT\x05\0\x03\x01\x02\x03\x04", 9);
    stamped.mCentralExtra = std::string("UT\x05\0\x03\x01\x02\x03\x04", 9);
    stamped.mComment = "a file comment";
    const std::string archive = BuildArchive({stamped, {"plain", "p"}});

    ZipFile zip;
    std::istringstream in(archive);
    zip.Read(in);
    ASSERT_EQ(zip.mDirEntries.size(), 2u);
    EXPECT_EQ(zip.mDirEntries[0].mExtraField, stamped.mCentralExtra);
    EXPECT_EQ(zip.mDirEntries[0].mComment, "a file comment");
    EXPECT_EQ(zip.mData.at("stamped.xml"), "<x/>");
    EXPECT_EQ(zip.mData.at("plain"), "p");
}

// The directory really starts at 34, while offset 16 of the end record is made to claim 12345.
// Read finds the entries by parsing from the front, so it logs the disagreement and keeps the
// content.
TEST_F(ZipFileTest, ReadsOnWhenTheEndRecordMisplacesTheDirectory)
{
    std::string archive = BuildArchive({{"a", "aaa"}});
    Set32(archive, FindEndRecord(archive) + 16, 12345);

    LogCapture log(mScratch.GetPath());
    ZipFile zip;
    std::istringstream in(archive);
    zip.Read(in);
    EXPECT_EQ(zip.mData.at("a"), "aaa");
    EXPECT_TRUE(
        log.Contains("common", "error",
                     "the position of the central directory computed by parsing the file and the one using "
                     "the end central dir are different"));
}

} // namespace

namespace
{

// In each pair the local header's value comes first and the directory's stands in brackets: the
// CRC reads 7 against the true one, while sizes, method and name agree. The exact text, including
// the run of 284 spaces, is compared, so rewording the message breaks this test.
TEST(ZipFileComparison, SpellsOutEveryFieldOfADisagreeingLocalHeader)
{
    ScratchFolder scratch;
    std::string archive = BuildArchive({{"n", "abc"}});
    Set32(archive, 14, 7); // the local header's CRC-32 only
    const std::string crc = std::to_string(Crc32("abc"));
    const std::string expected = "incorrect local header always 7[" + crc + "]\n" + std::string(284, ' ') +
                                 "crc32, compressedsize, uncompressed, compressmethod, filename \n" + "7[" +
                                 crc + "]\n" + "3[3]\n" + "3[3]\n" + "0[0]\n" + "n[n]\n";
    ZipFile zip;
    std::istringstream in(archive);
    try
    {
        zip.Read(in);
        ADD_FAILURE() << "no exception";
    }
    catch (const CException& error)
    {
        // Only the beginning is compared, since more text may follow; substr simply returns less
        // when the message is shorter, which then fails as a mismatch.
        EXPECT_EQ(std::string(error.what()).substr(0, expected.size()), expected);
    }
}

} // namespace
