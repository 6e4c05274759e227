/*
 * Feeds damaged archives to ZipFile::Read and checks that it throws the expected error and leaves
 * the container empty. The damaged archives come from one sound archive of two entries, spoilt
 * either in its entries before building or in its bytes afterwards, except for one built by hand
 * from nested entries. A table pairs each way of spoiling with the start of the exception text,
 * and a parameterised test walks the table by index. Two plain tests guard the other side: the
 * sound archive must be read, and so must a small overlapping one.
 */
#include <gtest/gtest.h>

#include <functional>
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

// Offsets inside the archive BuildArchive makes of Sound(): "a.txt" (5 bytes)
// then "b/c.bin" (4 bytes).
constexpr std::size_t kFirstLocal = 0;
// A local header is 30 bytes, followed by the name and the content, so the second one starts at 30
// + 5 + 5 = 40. The sums hold as long as Sound() keeps its names and contents and the headers
// carry no extra fields.
constexpr std::size_t kSecondLocal = 30 + 5 + 5;
// 40 + 30 + 7 + 4 = 81, right after the content of b/c.bin.
constexpr std::size_t kDirectory = kSecondLocal + 30 + 7 + 4;
// A central directory record is 46 bytes plus its name, which puts the second one at 81 + 46 + 5 =
// 132.
constexpr std::size_t kSecondCentral = kDirectory + 46 + 5;

std::vector<RawEntry> Sound()
{
    // The length 4 is given because the content starts with a NUL byte, where a plain C string
    // would end.
    return {{"a.txt", "hello"}, {"b/c.bin", std::string("\0\x01\xfe\xff", 4)}};
}

std::string SoundArchive()
{
    return BuildArchive(Sound());
}

// Entry i's content holds the headers and contents of all entries after it:
// a few bytes of archive that claim far more content than they hold.
std::string OverlappingArchive(int count)
{
    std::vector<std::string> contents(static_cast<std::size_t>(count));
    std::string nested = "x";
    // Built from the last entry inwards out: the innermost content is "x", and each step wraps
    // what exists in a header of 30 bytes and a name of one. For a count of 2, b holds 1 byte, a
    // holds the 32 bytes of b's header, name and content, and the whole is 63 bytes. Names run
    // from 'a', so counts up to 26 stay within the letters.
    for (int index = count - 1; index >= 0; --index)
    {
        const std::string name(1, static_cast<char>('a' + index));
        contents[static_cast<std::size_t>(index)] = nested;
        const std::string local = BuildArchive({{name, nested}});
        const std::size_t localSize = 30 + 1 + nested.size();
        // Keeps the local header, name and content and cuts off the directory and end record that
        // BuildArchive puts behind them.
        nested = local.substr(0, localSize);
    }
    std::string archive = nested;
    // Central directory: entry i at offset i * 31, with its own nested content.
    std::string directory;
    // With a count of 12 the contents claim 2058 bytes in total, while the stream holds 373 + 12 *
    // 47 + 22 = 959.
    for (int index = 0; index < count; ++index)
    {
        const std::string name(1, static_cast<char>('a' + index));
        std::string header = BuildArchive({{name, contents[static_cast<std::size_t>(index)]}});
        const std::size_t centralAt = 30 + 1 + contents[static_cast<std::size_t>(index)].size();
        std::string central = header.substr(centralAt, 46 + 1);
        // Built alone, the entry starts at offset 0. Field 42 of the record is the offset of the
        // local header, which here lies 31 bytes further for each level of nesting.
        Set32(central, 42, static_cast<uint32_t>(index * 31));
        directory += central;
    }
    // An archive without entries is just the 22-byte end record. Its fields are then filled in:
    // the counts at 8 and 10, the directory's size at 12 and its offset at 16.
    std::string end = BuildArchive({}).substr(0, 22);
    Set16(end, 8, static_cast<uint16_t>(count));
    Set16(end, 10, static_cast<uint16_t>(count));
    Set32(end, 12, static_cast<uint32_t>(directory.size()));
    Set32(end, 16, static_cast<uint32_t>(archive.size()));
    return archive + directory + end;
}

struct HostileCase
{
    const char* what;
    std::function<std::string()> make;
    std::string message; // the exception text begins with it
};

const std::string kTruncated = "incorrect file format, unexpected end of the zip file";
const std::string kBadName =
    "incorrect file name in zip file, the entry name is not a relative path inside the archive: ";

// Changes bytes after building, so sizes, checksums and the other header keep their sound values
// and disagree with the changed spot.
std::string Mutated(const std::function<void(std::string&)>& change)
{
    std::string archive = SoundArchive();
    change(archive);
    return archive;
}

// Changes the second entry before building, so the archive is laid out around the change. This
// suits names of another length, for which the k offsets would no longer hold.
std::string WithEntry(const std::function<void(RawEntry&)>& change)
{
    std::vector<RawEntry> entries = Sound();
    change(entries[1]);
    return BuildArchive(entries);
}

const std::vector<HostileCase>& HostileCases()
{
    // Offsets used with Mutated are fields of the format. In a local header 8 is the method, 18
    // and 22 the compressed and full size; in a directory record 20 and 24 are those sizes, 28 the
    // name length and 42 the local header offset; in the end record 4 and 6 are disk numbers, 8
    // and 10 the counts. A local header offset of 30 lands on the name a.txt, not on a signature,
    // and 0x01020304 is the 16909060 of the message.
    static const std::vector<HostileCase> cases = {
        {"content byte flipped (bad CRC)",
         [] { return Mutated([](std::string& a) { a[kFirstLocal + 35] = 'J'; }); },
         "incorrect crc32 in zip file for the entry a.txt"},
        {"CRC field wrong in both headers",
         [] { return WithEntry([](RawEntry& e) { e.mCrc = 0x12345678; }); },
         "incorrect crc32 in zip file for the entry b/c.bin"},
        {"deflated entry", [] { return WithEntry([](RawEntry& e) { e.mMethod = 8; }); },
         "unsupported compression method 8 in zip file for the entry b/c.bin"},
        {"stored entry with two different sizes",
         [] { return Mutated([](std::string& a) { Set32(a, kSecondCentral + 24, 99); }); },
         "incorrect file format, the stored entry b/c.bin has a compressed size different from its size"},
        {"local method differs from the directory",
         [] { return Mutated([](std::string& a) { Set16(a, kSecondLocal + 8, 12); }); },
         "incorrect local header always "},
        {"local name differs from the directory",
         [] { return WithEntry([](RawEntry& e) { e.mLocalName = "b/x.bin"; }); },
         "incorrect local header always "},
        {"huge size declared in a local header",
         [] { return Mutated([](std::string& a) { Set32(a, kSecondLocal + 18, 0xFFFFFFF0u); }); },
         kTruncated},
        {"huge size declared in both headers",
         []
         {
             return Mutated(
                 [](std::string& a)
                 {
                     // All four size fields get the same value, so the headers agree with each
                     // other and the missing bytes are what is left to refuse.
                     Set32(a, kSecondLocal + 18, 0x7FFFFFF0u);
                     Set32(a, kSecondLocal + 22, 0x7FFFFFF0u);
                     Set32(a, kSecondCentral + 20, 0x7FFFFFF0u);
                     Set32(a, kSecondCentral + 24, 0x7FFFFFF0u);
                 });
         },
         kTruncated},
        {"huge name length in the directory",
         [] { return Mutated([](std::string& a) { Set16(a, kSecondCentral + 28, 0xFFFF); }); }, kTruncated},
        {"huge record count",
         []
         {
             return Mutated(
                 [](std::string& a)
                 {
                     const std::size_t end = FindEndRecord(a);
                     // Both counts change together, since unequal counts are refused with another
                     // message, as the next case shows.
                     Set16(a, end + 8, 0xFFFF);
                     Set16(a, end + 10, 0xFFFF);
                 });
         },
         "incorrect file format, the end of central directory counts 65535 records but the central directory "
         "holds 2"},
        {"record counts differ",
         [] { return Mutated([](std::string& a) { Set16(a, FindEndRecord(a) + 10, 3); }); },
         "We dont support more than one disk, this disk id is "},
        {"second disk", [] { return Mutated([](std::string& a) { Set16(a, FindEndRecord(a) + 4, 1); }); },
         "We dont support more than one disk, this disk id is 1the central dir records start on disk 0"},
        {"directory on a second disk",
         [] { return Mutated([](std::string& a) { Set16(a, FindEndRecord(a) + 6, 2); }); },
         "We dont support more than one disk, this disk id is 0the central dir records start on disk 2"},
        {"truncated central directory", [] { return SoundArchive().substr(0, kSecondCentral + 20); },
         kTruncated},
        {"truncated end record",
         []
         {
             const std::string a = SoundArchive();
             // Leaves 12 of the 22 bytes of the end record.
             return a.substr(0, a.size() - 10);
         },
         kTruncated},
        {"no end record",
         []
         {
             const std::string a = SoundArchive();
             // Both directory records stay whole; the stream ends where the end record should
             // begin.
             return a.substr(0, FindEndRecord(a));
         },
         kTruncated},
        {"truncated content", [] { return SoundArchive().substr(0, kSecondLocal + 30 + 7 + 2); }, kTruncated},
        {"garbage where the directory starts",
         [] { return Mutated([](std::string& a) { Set32(a, kDirectory, 0x01020304u); }); },
         "incorrect file format, signature of end dir central in zip file is 16909060"},
        {"local header offset into the data",
         [] { return Mutated([](std::string& a) { Set32(a, kSecondCentral + 42, 30); }); },
         "incorrect file format, signature of local header in zip file is "},
        {"local header offset beyond the stream",
         [] { return Mutated([](std::string& a) { Set32(a, kSecondCentral + 42, 0x7FFFFFFFu); }); },
         kTruncated},
        {"parent folder name", [] { return WithEntry([](RawEntry& e) { e.mName = "../evil"; }); },
         kBadName + "../evil"},
        {"nested parent folder name",
         [] { return WithEntry([](RawEntry& e) { e.mName = "Bank/../../evil"; }); },
         kBadName + "Bank/../../evil"},
        {"absolute name", [] { return WithEntry([](RawEntry& e) { e.mName = "/abs"; }); }, kBadName + "/abs"},
        {"drive name", [] { return WithEntry([](RawEntry& e) { e.mName = "C:\\evil"; }); },
         kBadName + "C:\\evil"},
        {"backslash parent name", [] { return WithEntry([](RawEntry& e) { e.mName = "..\\evil"; }); },
         kBadName + "..\\evil"},
        {"name with a NUL byte",
         [] { return WithEntry([](RawEntry& e) { e.mName = std::string("ok\0/../x", 8); }); },
         kBadName + "ok\\x00/../x"},
        {"empty name", [] { return WithEntry([](RawEntry& e) { e.mName = ""; }); }, kBadName},
        {"overlapping entries", [] { return OverlappingArchive(12); },
         "incorrect file format, the entries of the zip file claim more data than it holds"},
    };
    return cases;
}

// The parameter is an index into HostileCases().
class ZipFileHostileTest : public ::testing::TestWithParam<std::size_t>
{
protected:
    ScratchFolder mScratch;
};

TEST_P(ZipFileHostileTest, RefusesTheArchiveAndAddsNothing)
{
    const HostileCase& c = HostileCases()[GetParam()];
    const std::string archive = c.make();
    LogCapture log(mScratch.GetPath());
    ZipFile zip;
    std::istringstream in(archive);
    try
    {
        zip.Read(in);
        ADD_FAILURE() << c.what << ": no exception";
    }
    catch (const CException& error)
    {
        // rfind with position 0 matches at the start alone, so this is a prefix test that does not
        // search the whole text.
        EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << c.what << ": " << error.what();
        // The location is the container's own source name and the throwing line.
        const std::string text = error.what();
        const std::size_t at = text.rfind("(ziptool/src/ZipFile:");
        ASSERT_NE(at, std::string::npos) << text;
        // The searched text is 21 characters long, and one more is taken off for the closing
        // bracket: "(ziptool/src/ZipFile:123)" leaves "123".
        const std::string line = text.substr(at + 21, text.size() - at - 22);
        EXPECT_TRUE(!line.empty() && line.find_first_not_of("0123456789") == std::string::npos &&
                    text.back() == ')')
            << text;
    }
    // Many cases spoil just the second entry. a.txt is sound in them, so a reader that kept what
    // it had read before the error would fail here.
    EXPECT_TRUE(zip.mDirEntries.empty()) << c.what;
    EXPECT_TRUE(zip.mData.empty()) << c.what;
    EXPECT_TRUE(log.Contains("common", "error", c.message)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Archives, ZipFileHostileTest,
                         ::testing::Range<std::size_t>(0, HostileCases().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info)
                         {
                             // GoogleTest accepts letters, digits and underscores in these names
                             // and wants them unique, so two descriptions must differ in more than
                             // spaces and punctuation. "second disk" becomes "seconddisk".
                             std::string name;
                             for (const char* p = HostileCases()[info.param].what; *p != '\0'; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)) != 0)
                                     name += *p;
                             return name;
                         });

TEST(ZipFileHostileArchive, SoundArchiveOfTheTableIsRead)
{
    // The hostile cases are spoilt copies of this one; it must itself pass.
    ScratchFolder scratch;
    ZipFile zip;
    std::istringstream in(SoundArchive());
    zip.Read(in);
    ASSERT_EQ(zip.mData.size(), 2u);
    EXPECT_EQ(zip.mData.at("a.txt"), "hello");
    EXPECT_EQ(zip.mData.at("b/c.bin"), std::string("\0\x01\xfe\xff", 4));
    // Ties the hand-computed offset 40 to what the directory really says.
    EXPECT_EQ(zip.mDirEntries.at(1).mLocalHeaderOffset, kSecondLocal);
}

TEST(ZipFileHostileArchive, FewOverlappingEntriesFitTheStream)
{
    // Two nested entries claim less than the stream holds: the bound refuses
    // only archives that claim more than they are.
    ScratchFolder scratch;
    ZipFile zip;
    std::istringstream in(OverlappingArchive(2));
    zip.Read(in);
    EXPECT_EQ(zip.mData.size(), 2u);
    // The header of b lies inside the content of a and is still read. The two claim 32 + 1 = 33
    // bytes of a stream of 179.
    EXPECT_EQ(zip.mData.at("b"), "x");
}

} // namespace
