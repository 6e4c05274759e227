/*
 * Checks a byte archive and the path tables stored with it, first the integer encoding alone, then
 * FilePathIndexer on top. The archive tests compare written bytes with kHeader plus a hand-made
 * body and feed damaged streams to the reader. The indexer tests keep their tables in a Set, hand
 * it to static functions with a table or its number, and read results back through out parameters.
 * A table becomes bytes through SerialiseIndexer and returns through the constructor that takes a
 * buffer, so stored forms are tested both by round trip and by damage.
 */
#include "wrapperlib/interfaces/PortableBinaryArchive.h"
#include "wrapperlib/src/actions/FilePathIndexer.h"

#include "support/TempRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace
{

using Velkaro::WrapperLib::FilePathIndexer;
namespace Archive = Velkaro::WrapperLib::PortableBinaryArchive;
namespace fs = std::filesystem;

// Takes ints so that zero bytes and values such as 0xFF can be listed directly; a string built
// from a plain literal would end at its first zero byte.
std::string Bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

// The signature is stored like other data: one length byte, then 0x16, which is 22, the number of
// characters in the text. The version 10 follows in the same one-byte form, and the last byte is
// the flags.
const std::string kHeader = Bytes({0x01, 0x16}) + "serialization::archive" + Bytes({0x01, 0x0A, 0x00});

TEST(PortableBinaryArchive, WritesIntegersInTheirVariableForm)
{
    struct Case
    {
        std::int64_t value;
        std::string bytes;
    };
    // The first byte is a signed count of magnitude bytes, lowest byte first, and its sign is the
    // sign of the value. So -300 is 0xFE, a count of -2, then 0x2C 0x01 for 300. Zero has no
    // magnitude and is the count alone.
    const Case cases[] = {
        {0, Bytes({0x00})},
        {1, Bytes({0x01, 0x01})},
        {16, Bytes({0x01, 0x10})},
        {255, Bytes({0x01, 0xFF})},
        {256, Bytes({0x02, 0x00, 0x01})},
        {-1, Bytes({0xFF, 0x01})},
        {-300, Bytes({0xFE, 0x2C, 0x01})},
    };
    for (const auto& c : cases)
    {
        Archive::Writer writer;
        writer.WriteInteger(c.value);
        EXPECT_EQ(writer.GetBytes(), kHeader + c.bytes) << c.value;
        Archive::Reader reader(writer.GetBytes().data(), writer.GetBytes().size());
        EXPECT_EQ(reader.ReadInteger(4), c.value);
    }
}

TEST(PortableBinaryArchive, RefusesBadHeadersAndOversizedIntegers)
{
    struct Case
    {
        std::string bytes;
        const char* error;
    };
    // Besides the wrong signature and version, the rows cut the stream inside the header, leave it
    // empty, ask for 5 bytes where the caller allows 4, and promise 2 bytes but supply 1.
    const Case cases[] = {
        {Bytes({0x01, 0x16}) + "serialization::archivX" + Bytes({0x01, 0x0A, 0x00}), "invalid signature"},
        {Bytes({0x01, 0x16}) + "serialization::archive" + Bytes({0x01, 0x0B, 0x00}), "unsupported version"},
        {kHeader.substr(0, 10), "input stream error"},
        {std::string(), "input stream error"},
        {kHeader + Bytes({0x05, 1, 2, 3, 4, 5}), "integer cannot be represented"},
        {kHeader + Bytes({0x02, 0x01}), "input stream error"},
    };
    for (const auto& c : cases)
    {
        // Construction and the read share one try block, so a case passes whichever of the two
        // reports the damage.
        try
        {
            Archive::Reader reader(c.bytes.data(), c.bytes.size());
            reader.ReadInteger(4);
            ADD_FAILURE() << "no error for " << c.error;
        }
        catch (const Archive::Error& error)
        {
            EXPECT_STREQ(error.what(), c.error);
        }
    }
}

TEST(PortableBinaryArchive, ReversesBigEndianMagnitudes)
{
    // The flags byte 0x40 marks big-endian magnitudes. The two bytes 0x01 0x00 are then 256; read
    // lowest byte first they would be 1.
    const std::string bytes =
        Bytes({0x01, 0x16}) + "serialization::archive" + Bytes({0x01, 0x0A, 0x40, 0x02, 0x01, 0x00});
    Archive::Reader reader(bytes.data(), bytes.size());
    EXPECT_EQ(reader.ReadInteger(4), 256);
}

// The worked example: id 0, no parent, capacity 16, one root entry of an
// 18-character absolute path.
TEST(FilePathIndexer, StoresTheWorkedExampleByteForByte)
{
    FilePathIndexer::Set set;
    set.push_back(std::make_unique<FilePathIndexer>(0, -1, 16));
    // Starts at -2, which is neither a valid index nor the -1 that a failed AddPath leaves, so the
    // check below proves that the call wrote it.
    std::int32_t index = -2;
    const std::string root = "/home/u/Samples/Ta";
    ASSERT_EQ(root.size(), 18u);
    ASSERT_TRUE(FilePathIndexer::AddPath(set, 0, root, index, -1));
    EXPECT_EQ(index, 0);

    // 0xFF 0x01 is -1 and 0x01 0x10 is 16 in the integer form. The name fills a fixed field of 260
    // bytes, here 18 characters and 242 zeros.
    std::string expected = kHeader +
                           Bytes({0x00, 0x00, 0x01, 0x01, 0x00, 0xFF, 0x01, 0x01, 0x10, 0x00, 0x00, 0x01,
                                  0x10, 0x00, 0x00, 0x00, 0xFF, 0x01}) +
                           root + std::string(242, '\0');
    // Unused entries are stored too, each as parent -1 and an empty name field, so the size
    // follows the capacity and not the number of paths.
    for (int i = 0; i < 15; ++i)
        expected += Bytes({0xFF, 0x01}) + std::string(260, '\0');
    const std::string stored = set[0]->SerialiseIndexer();
    EXPECT_EQ(stored, expected);

    const FilePathIndexer read(stored.data(), stored.size());
    EXPECT_EQ(read.GetIndexerId(), 0);
    EXPECT_EQ(read.GetPathCount(), 1);
    EXPECT_EQ(read.GetCapacity(), 16);
    EXPECT_EQ(read.GetEntries()[0].GetName(), root);
    EXPECT_EQ(read.SerialiseIndexer(), stored);
}

TEST(FilePathIndexer, NormalisesPathsLexically)
{
    struct Case
    {
        const char* path;
        const char* normal;
    };
    // Only the text is worked on, so none of these paths has to exist. std::filesystem's
    // lexically_normal would not do: it turns "a/.." into "." and keeps the trailing slash of
    // "/x/./y/". A ".." at the root is dropped, while one that leads a relative path stays.
    const Case cases[] = {{"a/b/../c", "a/c"},  {"/x/./y/", "/x/y"}, {"../a", "../a"},
                          {"a/..", ""},         {".", "."},          {"", ""},
                          {"/../a", "/a"},      {"a//b", "a/b"},     {"../../a", "../../a"},
                          {"a/../../b", "../b"}};
    for (const auto& c : cases)
        EXPECT_EQ(FilePathIndexer::NormalisePath(c.path), c.normal) << c.path;
}

// Two paths join with one slash between them, whichever of them brings it.
TEST(FilePathIndexer, JoinsPathsWithOneSlash)
{
    struct Case
    {
        const char* first;
        const char* second;
        const char* joined;
    };
    // An empty side brings no slash, so "a" and "" give "a" and not "a/".
    const Case cases[] = {{"a", "b", "a/b"},   {"a/", "b", "a/b"}, {"a", "/b", "a/b"},
                          {"a/", "/b", "a/b"}, {"a", "", "a"},     {"", "b", "b"}};
    for (const auto& c : cases)
        EXPECT_EQ(FilePathIndexer::JoinPaths(c.first, c.second), c.joined) << c.first << " + " << c.second;
}

TEST(FilePathIndexer, AddsSetsAndLimitsEntries)
{
    FilePathIndexer::Set set;
    // A capacity of 32 lets the test show further down that the limit of sixteen paths is not the
    // capacity.
    set.push_back(std::make_unique<FilePathIndexer>(0, -1, 32));
    std::int32_t index = -2;
    ASSERT_TRUE(FilePathIndexer::AddPath(set, 0, "/a/b/../c", index, -1));
    EXPECT_EQ(set[0]->GetEntries()[0].GetName(), "/a/c");
    // The path was stored in normal form, so adding that form again finds entry 0 and the count
    // stays at 1.
    ASSERT_TRUE(FilePathIndexer::AddPath(set, 0, "/a/c", index, -1));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(set[0]->GetPathCount(), 1);
    ASSERT_TRUE(FilePathIndexer::AddPath(set, 0, "/a/c", index, 3))
        << "another parent entry is another entry";
    EXPECT_EQ(index, 1);

    EXPECT_FALSE(FilePathIndexer::AddPath(set, 0, "/" + std::string(258, 'x'), index, -1))
        << "259 characters";
    EXPECT_EQ(index, -1);
    // SetPath takes the 259 characters that AddPath has just refused, and stops at 260, where no
    // room would be left in the name field for an ending zero.
    EXPECT_TRUE(FilePathIndexer::SetPath(set, 0, 1, "/" + std::string(258, 'x'), -1));
    EXPECT_FALSE(FilePathIndexer::SetPath(set, 0, 1, "/" + std::string(259, 'x'), -1));
    EXPECT_FALSE(FilePathIndexer::SetPath(set, 0, 2, "/z", -1)) << "an index equal to the path count";
    EXPECT_FALSE(FilePathIndexer::SetPath(set, 7, 0, "/z", -1)) << "no such table";

    // Entries 0 and 1 exist already, so fourteen more bring the table to sixteen.
    for (int i = 2; i < 16; ++i)
        ASSERT_TRUE(FilePathIndexer::AddPath(set, 0, "/p" + std::to_string(i), index, -1));
    EXPECT_FALSE(FilePathIndexer::AddPath(set, 0, "/p16", index, -1))
        << "the seventeenth, whatever the capacity";
    EXPECT_EQ(index, -1);

    FilePathIndexer::Set one;
    one.push_back(std::make_unique<FilePathIndexer>(0, -1, 1));
    // With no paths yet, index 0 equals the path count and is refused. Once the entry exists, an
    // empty path removes it.
    EXPECT_TRUE(FilePathIndexer::SetPath(one, 0, 0, "", -1) == false);
    ASSERT_TRUE(FilePathIndexer::AddPath(one, 0, "/only", index, -1));
    EXPECT_TRUE(FilePathIndexer::SetPath(one, 0, 0, "", -1));
    EXPECT_EQ(one[0]->GetPathCount(), 0);
}

TEST(FilePathIndexer, RebuildsAndSplitsPathsThroughParents)
{
    Velkaro::Testing::TempRoot root("indexer");
    // The canonical form resolves symbolic links in the temporary folder, so the expected strings
    // hold the real path.
    const std::string folder = fs::canonical(root.GetPath()).string();
    fs::create_directories(folder + "/r/x");
    FilePathIndexer::Set set;
    set.push_back(std::make_unique<FilePathIndexer>(0, -1, 16));
    set.push_back(std::make_unique<FilePathIndexer>(1, 0, 16));
    set.push_back(std::make_unique<FilePathIndexer>(2, -1, 16));
    std::int32_t index = -1;
    ASSERT_TRUE(FilePathIndexer::AddPath(set, 0, folder + "/r", index, -1));
    ASSERT_TRUE(FilePathIndexer::AddPath(set, 1, "x", index, 0));
    ASSERT_TRUE(FilePathIndexer::AddPath(set, 2, "y", index, 0));

    std::string path;
    EXPECT_EQ(FilePathIndexer::ReconstructPath(set, *set[0], 0, path), 0);
    EXPECT_EQ(path, folder + "/r");
    EXPECT_EQ(FilePathIndexer::ReconstructPath(set, *set[1], 0, path), 0);
    EXPECT_EQ(path, folder + "/r/x");
    // Table 2 has no parent table although its entry names parent entry 0, so the call gives an
    // error code. The next line asks for an entry beyond the single path of table 0 and gets
    // another code.
    EXPECT_EQ(FilePathIndexer::ReconstructPath(set, *set[2], 0, path), 8);
    EXPECT_EQ(FilePathIndexer::ReconstructPath(set, *set[0], 1, path), 3);
    EXPECT_EQ(FilePathIndexer::IndexerDepth(set, *set[1]), 1);
    EXPECT_EQ(FilePathIndexer::IndexerDepth(set, *set[0]), 0);

    std::string split;
    std::string relative;
    std::int32_t entry = -2;
    ASSERT_TRUE(
        FilePathIndexer::SplitIndexedPath(set, *set[0], folder + "/r/x/y.wav", split, relative, entry));
    EXPECT_EQ(split, folder + "/r");
    EXPECT_EQ(relative, "x/y.wav");
    EXPECT_EQ(entry, 0);
    // "/rx" starts with the text "/r" but is another folder, so the match has to end at a slash. A
    // failed split still sets its outputs: no root, the whole path as the relative part, and entry
    // -1.
    EXPECT_FALSE(
        FilePathIndexer::SplitIndexedPath(set, *set[0], folder + "/rx/y.wav", split, relative, entry))
        << "a root holds its own folder's files only";
    EXPECT_EQ(split, "");
    EXPECT_EQ(relative, folder + "/rx/y.wav");
    EXPECT_EQ(entry, -1);
}

// Stored tables come from presets and bundles: damaged or hostile bytes are
// logged and give a consistent table, never a crash.
TEST(FilePathIndexer, ReadsHostileStoredFormsIntoConsistentTables)
{
    FilePathIndexer::Set set;
    set.push_back(std::make_unique<FilePathIndexer>(0, 0, 16)); // its own parent
    std::int32_t index = -1;
    ASSERT_TRUE(FilePathIndexer::AddPath(set, 0, "a", index, 0));
    std::string path;
    EXPECT_NE(FilePathIndexer::ReconstructPath(set, *set[0], 0, path), 0) << "a parent cycle ends";
    EXPECT_EQ(FilePathIndexer::IndexerDepth(set, *set[0]), 1);

    const std::string good = set[0]->SerialiseIndexer();
    // Replacing one byte keeps the length right while spoiling the signature. The temporary string
    // is gone after this statement, so the table can't rely on the buffer later.
    const FilePathIndexer wrongSignature(("x" + good.substr(1)).data(), good.size());
    EXPECT_EQ(wrongSignature.GetIndexerId(), -1);

    // Claims 127 paths and, in the last integer, 2147483647 entries, with no entry bytes behind
    // them. The counts have to be checked against the data before they are used.
    std::string hugeCount =
        kHeader + Bytes({0, 0, 0x01, 0x7F, 0, 0xFF, 0x01, 0x01, 0x10, 0, 0, 0x04, 0xFF, 0xFF, 0xFF, 0x7F});
    const FilePathIndexer huge(hugeCount.data(), hugeCount.size());
    EXPECT_LE(huge.GetPathCount(), huge.GetCapacity());
    EXPECT_EQ(huge.GetCapacity(), static_cast<std::int32_t>(huge.GetEntries().size()));

    // The fixed seed gives the same damage in each run, so a failing round can be repeated.
    std::mt19937 random(17);
    for (int round = 0; round < 2000; ++round)
    {
        std::string bytes = good;
        const int flips = 1 + static_cast<int>(random() % 8);
        for (int f = 0; f < flips; ++f)
            bytes[random() % bytes.size()] = static_cast<char>(random());
        if (random() % 4 == 0)
            bytes.resize(random() % bytes.size());
        const FilePathIndexer read(bytes.data(), bytes.size());
        ASSERT_LE(read.GetPathCount(), std::min(16, read.GetCapacity()));
        ASSERT_EQ(read.GetCapacity(), static_cast<std::int32_t>(read.GetEntries().size()));
        for (const auto& entry : read.GetEntries())
            ASSERT_LT(entry.GetName().size(), FilePathIndexer::PathNode::kNameBytes);
        // The damaged table is put alone into a set, so a parent it names may be absent or the
        // table itself. The result code is ignored: the walk only has to end.
        FilePathIndexer::Set readSet;
        readSet.push_back(std::make_unique<FilePathIndexer>(read));
        for (std::int32_t i = 0; i < read.GetPathCount(); ++i)
            FilePathIndexer::ReconstructPath(readSet, read, i, path);
    }
}

} // namespace
