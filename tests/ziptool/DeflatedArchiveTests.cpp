// ctest-labels: tsan
// Deflated archives written here are read by Info-ZIP and Python's zipfile,
// and archives they write are read here: two independent implementations of
// the format.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ZipTestSupport.h"
#include "ziptool/src/DeflatedArchive.h"

using namespace ZipTestSupport;
using Velkaro::DeflatedArchive;

namespace fs = std::filesystem;

namespace
{

// Relative name -> content; a name ending in '/' is an empty folder.
using Tree = std::map<std::string, std::string>;

// The lambda runs once, on the first call, and later calls hand out the same const tree, so the
// tests compare against one object. The tree mixes nested names, names with spaces, empty files,
// an empty folder and a file of 70000 bytes, which is more than a 16-bit field can count.
const Tree& SampleFolderTree()
{
    static const Tree tree = []
    {
        Tree made;
        std::string binary;
        // The term value / 7 shifts the pattern by one after seven bytes, so the content does not
        // simply repeat after 256 bytes. For example, value 7 gives 917 + 1 = 918, stored as 0x96.
        for (int value = 0; value < 70000; ++value)
            binary.push_back(static_cast<char>((value * 131 + value / 7) & 0xFF));
        made["binary.bin"] = binary;
        made["empty.txt"] = "";
        // 2000 letters and the 21 bytes of the tag with its line break make 2021 bytes, the size
        // the Python listing in the first test expects.
        made["Bank/Sub/Deeper/Preset One.xml"] = std::string(2000, 'a') + "<preset name=\"One\"/>\n";
        made["Bank/Two.xml"] = "<preset name=\"Two\"/>";
        made["Bank/Sub/empty too.syx"] = "";
        // Folders that hold something, such as Bank, have no key of their own, because ReadTree
        // reports a folder just when it is empty. A key "Bank/" here would make the comparisons
        // with ReadTree fail.
        made["Hollow/"] = "";
        return made;
    }();
    return tree;
}

// Adds to whatever the folder already holds and removes nothing. Names must not be empty, since
// back() on an empty string is undefined.
void LayOutTree(const fs::path& folder, const Tree& tree)
{
    for (const auto& [name, content] : tree)
    {
        if (name.back() == '/')
        {
            fs::create_directories(folder / name);
            continue;
        }
        // Parent folders follow from the file names: "Bank/Sub/Deeper/Preset One.xml" makes three
        // of them. create_directories accepts folders that exist already, so the order of the keys
        // does not matter.
        fs::create_directories((folder / name).parent_path());
        WriteFile(folder / name, content);
    }
}

// The folder read back in the same form as a Tree.
Tree ReadTree(const fs::path& folder)
{
    Tree tree;
    for (fs::recursive_directory_iterator it(folder), end; it != end; ++it)
    {
        // generic_string separates with '/' on every platform, which keeps the names equal to the
        // keys of a Tree.
        const std::string name = it->path().lexically_relative(folder).generic_string();
        if (it->is_directory())
        {
            // A folder with content shows through the names below it, so just an empty one gets a
            // key. "Hollow" becomes "Hollow/", and an archive that lost it, or turned it into an
            // empty file, would compare unequal.
            if (fs::is_empty(it->path()))
                tree[name + "/"] = "";
        }
        else
            tree[name] = ReadFile(it->path());
    }
    return tree;
}

// Gives bare names, those of subfolders included, and does not descend into them.
std::vector<fs::path> NamesInFolder(const fs::path& folder)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files.push_back(entry.path().filename());
    // directory_iterator gives no promise about order, so the names are sorted before a test
    // compares them with a fixed list.
    std::sort(files.begin(), files.end());
    return files;
}

// GoogleTest builds a new fixture object for each test, so the source folder is laid out afresh
// for each. A test may therefore change files in it, as the fixed-time test does with
// Bank/Two.xml.
class DeflatedArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Joined by &&, the commands give a nonzero exit code as soon as one tool is missing.
        // GTEST_SKIP then returns from SetUp, so the tree is not laid out, the test body does not
        // run, and the test counts as skipped instead of failed.
        if (RunCommand("command -v unzip && command -v zipinfo && command -v python3 && command -v zip")
                .mExitCode != 0)
            GTEST_SKIP() << "Info-ZIP or Python is not installed";
        LayOutTree(Source(), SampleFolderTree());
    }

    fs::path Source() const { return mScratch.GetPath() / "source"; }
    fs::path Path(const std::string& name) const { return mScratch.GetPath() / name; }

    ScratchFolder mScratch;
};

// One archive is judged by unzip's own check, by the tree unzip extracts, by what Python reports
// for its entries and by the tree Extract gives back. A writing mistake that Extract happened to
// mirror would still show in the other readers.
TEST_F(DeflatedArchiveTest, FolderRoundTripsThroughInfoZipAndPython)
{
    const fs::path archive = Path("tree.zip");
    // The expected listing below relies on the {true}: it wants 1980-01-01, the earliest date the
    // format can hold, on all entries.
    ASSERT_TRUE(DeflatedArchive::WriteFolder(Source().string(), archive.string(), {true}));

    const CommandResult test = RunCommand("unzip -t " + Quote(archive));
    EXPECT_EQ(test.mExitCode, 0) << test.mOutput;
    EXPECT_NE(test.mOutput.find("No errors detected"), std::string::npos) << test.mOutput;

    const CommandResult unzipped =
        RunCommand("unzip -q " + Quote(archive) + " -d " + Quote(Path("by-unzip")));
    EXPECT_EQ(unzipped.mExitCode, 0) << unzipped.mOutput;
    EXPECT_EQ(ReadTree(Path("by-unzip")), SampleFolderTree());

    // Python checks what each entry is stored with, its date, and its bytes.
    const std::string script = R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
for i in sorted(z.infolist(), key=lambda i: i.filename):
    data = z.read(i)
    method = 'stored' if i.compress_type == zipfile.ZIP_STORED else 'deflated'
    level = 'max' if (i.flag_bits & 6) == 2 else 'other'
    print(i.filename, method, level if method == 'deflated' else '-', i.date_time[:3], len(data))
)";
    // The script masks the flag bits with 6 because bits 1 and 2 tell the deflate level, and the
    // value 2 there means maximum compression. Running it from a file spares its quotes from the
    // shell.
    WriteFile(Path("check.py"), script);
    const CommandResult listing = RunCommand("python3 " + Quote(Path("check.py")) + " " + Quote(archive));
    ASSERT_EQ(listing.mExitCode, 0) << listing.mOutput;
    // The order is by code point, so Bank and Hollow come before binary.bin. Bank and its
    // subfolders are entries of their own here, although the sample tree has no keys for them.
    // Entries without content are stored and the three with content are deflated; the last number
    // is the size after unpacking.
    const std::string expected = "Bank/ stored - (1980, 1, 1) 0\n"
                                 "Bank/Sub/ stored - (1980, 1, 1) 0\n"
                                 "Bank/Sub/Deeper/ stored - (1980, 1, 1) 0\n"
                                 "Bank/Sub/Deeper/Preset One.xml deflated max (1980, 1, 1) 2021\n"
                                 "Bank/Sub/empty too.syx stored - (1980, 1, 1) 0\n"
                                 "Bank/Two.xml deflated max (1980, 1, 1) 20\n"
                                 "Hollow/ stored - (1980, 1, 1) 0\n"
                                 "binary.bin deflated max (1980, 1, 1) 70000\n"
                                 "empty.txt stored - (1980, 1, 1) 0\n";
    EXPECT_EQ(listing.mOutput, expected);

    // zipinfo supplies the time of day, which date_time[:3] cuts off in the Python listing: the
    // fixed time is midnight.
    const CommandResult verbose = RunCommand("zipinfo -v " + Quote(archive));
    EXPECT_NE(verbose.mOutput.find("1980 Jan 1 00:00:00"), std::string::npos) << verbose.mOutput;

    ASSERT_TRUE(DeflatedArchive::Extract(archive.string(), Path("by-us").string()));
    EXPECT_EQ(ReadTree(Path("by-us")), SampleFolderTree());
}

TEST_F(DeflatedArchiveTest, FixedTimeGivesTheSameBytesEveryTime)
{
    ASSERT_TRUE(DeflatedArchive::WriteFolder(Source().string(), Path("one.zip").string(), {true}));
    // Two writes in quick succession could match even with real file times, since the format's
    // time field counts in steps of two seconds. Moving one file back by 50 hours makes its date
    // differ, so a writer that took over file times would fail here.
    fs::last_write_time(Source() / "Bank/Two.xml", fs::file_time_type::clock::now() - std::chrono::hours(50));
    ASSERT_TRUE(DeflatedArchive::WriteFolder(Source().string(), Path("two.zip").string(), {true}));
    EXPECT_EQ(ReadFile(Path("one.zip")), ReadFile(Path("two.zip")));
}

// Small files are deflated several at a time and large ones in turn: the
// archive still lists every entry in the order of the names, at offsets
// other readers find, with the same bytes on every write.
TEST_F(DeflatedArchiveTest, AFolderOfManyFilesKeepsItsOrderAndBytesWhateverTheirSize)
{
    Tree tree;
    // The files grow in steps of 997 bytes, from entry 0, which is empty, to entry 36 with 36 *
    // 997 = 35892 bytes. i % 5 spreads them over the folders Set 0 to Set 4, so entry 36 lands in
    // Set 1.
    for (int i = 0; i < 37; ++i)
    {
        std::string content;
        for (int j = 0; j < i * 997; ++j)
            content.push_back(static_cast<char>((i * 7 + j * 13 + j / 11) & 0xFF));
        tree["Set " + std::to_string(i % 5) + "/entry " + std::to_string(i) + ".xml"] = content;
    }
    std::string large(5u << 20, '\0');
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>((i * 31 + i / 4099) & 0xFF);
    // The name sorts after "Set 2/entry 7.xml" and before the names in Set 3. The 5 * 1048576 =
    // 5242880 bytes thus belong in the middle of the archive, and a writer that put large files
    // first or last would break the order checked below.
    tree["Set 2/large.bin"] = large;
    tree["Set 3/Empty/"] = "";
    LayOutTree(Path("many"), tree);

    ASSERT_TRUE(DeflatedArchive::WriteFolder(Path("many").string(), Path("many.zip").string(), {true}));
    // Nothing in the folder changes between the two writes, so a difference would come from the
    // writer itself, for instance from the order in which parallel work happens to finish.
    ASSERT_TRUE(DeflatedArchive::WriteFolder(Path("many").string(), Path("again.zip").string(), {true}));
    EXPECT_EQ(ReadFile(Path("many.zip")), ReadFile(Path("again.zip")));

    const CommandResult test = RunCommand("unzip -t " + Quote(Path("many.zip")));
    EXPECT_EQ(test.mExitCode, 0) << test.mOutput;
    const std::string script = R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
names = [i.filename for i in z.infolist()]
assert names == sorted(names), names
for i in z.infolist():
    print(i.filename, i.file_size)
)";
    // infolist keeps the order of the central directory, so comparing it with its sorted copy
    // tests the order the writer chose. A failed assert ends Python with a nonzero exit code,
    // which the check of mExitCode below turns into a test failure.
    WriteFile(Path("check.py"), script);
    const CommandResult listing =
        RunCommand("python3 " + Quote(Path("check.py")) + " " + Quote(Path("many.zip")));
    ASSERT_EQ(listing.mExitCode, 0) << listing.mOutput;
    EXPECT_NE(listing.mOutput.find("Set 2/large.bin 5242880\n"), std::string::npos) << listing.mOutput;
    EXPECT_NE(listing.mOutput.find("Set 1/entry 36.xml 35892\n"), std::string::npos) << listing.mOutput;

    ASSERT_TRUE(DeflatedArchive::Extract(Path("many.zip").string(), Path("many-out").string()));
    EXPECT_EQ(ReadTree(Path("many-out")), tree);
}

TEST_F(DeflatedArchiveTest, ReadsArchivesOfOtherWriters)
{
    // Both commands record folders as well as files, zip through -r and the script through the
    // loop over dirs. Without an entry for Hollow the extracted tree could not match. The first
    // command names the archive after a cd, so the scratch path has to be absolute.
    const struct
    {
        const char* what;
        std::string command;
    } cases[] = {
        {"Info-ZIP zip -r -9",
         "cd " + Quote(Source()) + " && zip -q -r -9 " + Quote(Path("other.zip")) + " ."},
        {"Python zipfile", "python3 -c \"import os, sys, zipfile\n"
                           "z = zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED, compresslevel=9)\n"
                           "for root, dirs, files in os.walk(sys.argv[1]):\n"
                           "    for d in dirs: z.write(os.path.join(root, d), "
                           "os.path.relpath(os.path.join(root, d), sys.argv[1]))\n"
                           "    for f in files: z.write(os.path.join(root, f), "
                           "os.path.relpath(os.path.join(root, f), sys.argv[1]))\n"
                           "z.close()\" " +
                               Quote(Source()) + " " + Quote(Path("other.zip"))},
    };
    for (const auto& c : cases)
    {
        // zip adds to an archive that exists instead of replacing it, and Extract refuses a folder
        // that exists, so what the previous case left must go first. On the first pass there is
        // nothing to remove, which both calls accept.
        fs::remove(Path("other.zip"));
        fs::remove_all(Path("out"));
        const CommandResult made = RunCommand(c.command);
        ASSERT_EQ(made.mExitCode, 0) << c.what << "\n" << made.mOutput;
        ASSERT_TRUE(DeflatedArchive::Extract(Path("other.zip").string(), Path("out").string())) << c.what;
        EXPECT_EQ(ReadTree(Path("out")), SampleFolderTree()) << c.what;
    }
}

// At the lower levels, files added one by one and whole folders alike are
// still deflated, their flags say which level, and other readers read them.
TEST_F(DeflatedArchiveTest, TheLowerLevelsDeflateEveryFileAndSaySo)
{
    using Level = Velkaro::DeflatedArchiveWriteOptions::Level;
    const struct
    {
        Level level;
        // The word the script prints for the level. It also names the archive and the output
        // folder, so the two cases share neither.
        const char* flag;
    } cases[] = {{Level::Default, "normal"}, {Level::Fastest, "fast"}};
    // Masked with 6, the flag bits are 0 for the normal level and 4 for the fast one. Empty files
    // are passed over, because the first test expects them to be stored, not deflated.
    const std::string script = R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
for i in sorted(z.infolist(), key=lambda i: i.filename):
    if i.file_size == 0:
        continue
    method = 'stored' if i.compress_type == zipfile.ZIP_STORED else 'deflated'
    level = {0: 'normal', 2: 'maximum', 4: 'fast', 6: 'superfast'}[i.flag_bits & 6]
    print(i.filename, method, level)
)";
    WriteFile(Path("check.py"), script);
    for (const auto& c : cases)
    {
        Velkaro::DeflatedArchiveWriteOptions options;
        options.mFixedTime = true;
        options.mLevel = c.level;
        const std::string name = std::string(c.flag) + ".zip";
        const fs::path out = Path(std::string("out-") + c.flag);
        DeflatedArchive archive;
        ASSERT_TRUE(archive.Create(Path(name).string(), options)) << c.flag;
        std::istringstream list(std::string(3000, 'p') + "<playlist/>\n");
        ASSERT_TRUE(archive.AddFile("list.xml", list));
        ASSERT_TRUE(archive.AddDirectory(Source().string(), "Presets/"));
        ASSERT_TRUE(archive.Commit());

        const CommandResult listing =
            RunCommand("python3 " + Quote(Path("check.py")) + " " + Quote(Path(name)));
        ASSERT_EQ(listing.mExitCode, 0) << listing.mOutput;
        const std::string flag = std::string(" deflated ") + c.flag + "\n";
        // list.xml was added first but comes last, because the script sorts and 'P' comes before
        // 'l'.
        EXPECT_EQ(listing.mOutput, "Presets/Bank/Sub/Deeper/Preset One.xml" + flag + "Presets/Bank/Two.xml" +
                                       flag + "Presets/binary.bin" + flag + "list.xml" + flag);
        const CommandResult test = RunCommand("unzip -t " + Quote(Path(name)));
        EXPECT_EQ(test.mExitCode, 0) << test.mOutput;
        ASSERT_TRUE(DeflatedArchive::Extract(Path(name).string(), out.string()));
        Tree expected;
        // The prefix goes onto folders too, so "Hollow/" is expected as "Presets/Hollow/".
        for (const auto& [entry, content] : SampleFolderTree())
            expected["Presets/" + entry] = content;
        expected["list.xml"] = std::string(3000, 'p') + "<playlist/>\n";
        EXPECT_EQ(ReadTree(out), expected) << c.flag;
    }
}

TEST_F(DeflatedArchiveTest, StreamsAndFoldersGoInOneArchive)
{
    DeflatedArchive archive;
    ASSERT_TRUE(archive.Create(Path("mixed.zip").string()));
    std::istringstream list("<playlist/>\n");
    std::istringstream nothing("");
    ASSERT_TRUE(archive.AddFile("list.xml", list));
    // No call here adds the folder notes, yet the extracted tree must hold notes/none.txt inside
    // it.
    ASSERT_TRUE(archive.AddFile("notes/none.txt", nothing));
    ASSERT_TRUE(archive.AddDirectory(Source().string(), "Presets/"));
    ASSERT_TRUE(archive.Commit());

    ASSERT_TRUE(DeflatedArchive::Extract(Path("mixed.zip").string(), Path("out").string()));
    Tree expected;
    for (const auto& [name, content] : SampleFolderTree())
        expected["Presets/" + name] = content;
    expected["list.xml"] = "<playlist/>\n";
    expected["notes/none.txt"] = "";
    EXPECT_EQ(ReadTree(Path("out")), expected);
    EXPECT_EQ(RunCommand("unzip -t " + Quote(Path("mixed.zip"))).mExitCode, 0);
}

// Past the 32-bit fields the archive carries ZIP64 records; other readers
// and ours still read it.
TEST_F(DeflatedArchiveTest, LargeArchivesAreWrittenWithZip64Records)
{
    Velkaro::DeflatedArchiveWriteOptions options;
    // 5 GiB is 5368709120, above 4294967295, the largest value of a 32-bit field. The cast comes
    // before the shift because 5 << 30 does not fit an int. The number is a hint about size: the
    // sample files hold 70000 + 2021 + 20 = 72041 bytes, so the test needs no gigabytes on disk.
    options.mExpectedBytes = uint64_t(5) << 30;
    DeflatedArchive archive;
    ASSERT_TRUE(archive.Create(Path("large.zip").string(), options));
    ASSERT_TRUE(archive.AddDirectory(Source().string()));
    ASSERT_TRUE(archive.Commit());

    const std::string bytes = ReadFile(Path("large.zip"));
    // These four bytes are the signature of the ZIP64 end of central directory record.
    EXPECT_NE(bytes.find(std::string("PK\x06\x06", 4)), std::string::npos) << "no ZIP64 end record";
    const CommandResult test = RunCommand("unzip -t " + Quote(Path("large.zip")));
    EXPECT_EQ(test.mExitCode, 0) << test.mOutput;
    const CommandResult python = RunCommand("python3 -c \"import sys, zipfile; "
                                            "print(zipfile.ZipFile(sys.argv[1]).testzip())\" " +
                                            Quote(Path("large.zip")));
    // testzip returns the name of the first bad entry, or None when all of them read back with the
    // right CRC.
    EXPECT_EQ(python.mOutput, "None\n");
    ASSERT_TRUE(DeflatedArchive::Extract(Path("large.zip").string(), Path("out").string()));
    EXPECT_EQ(ReadTree(Path("out")), SampleFolderTree());

    // Without the hint a small archive keeps the plain records.
    ASSERT_TRUE(DeflatedArchive::WriteFolder(Source().string(), Path("small.zip").string()));
    EXPECT_EQ(ReadFile(Path("small.zip")).find(std::string("PK\x06\x06", 4)), std::string::npos);
}

// A write that fails or is dropped leaves the old archive as it was and no
// temporary file beside it.
TEST_F(DeflatedArchiveTest, FailedWritesLeaveNothingHalfWritten)
{
    fs::create_directories(Path("out"));
    // The old archive gets a folder of its own, so a file left beside it shows up in
    // NamesInFolder.
    const fs::path target = Path("out") / "kept.zip";
    WriteFile(target, "old archive");
    fs::create_directories(Path("linked"));
    WriteFile(Path("linked") / "a.txt", "a");
    // The ordinary a.txt next to the link makes sure the folder is refused for the link and not
    // for being empty.
    fs::create_symlink("/etc/passwd", Path("linked") / "link");

    LogCapture log(mScratch.GetPath());
    // write returns the result of its last step, and message is a part of the error that the log
    // must hold afterwards.
    const struct
    {
        const char* what;
        std::function<bool(DeflatedArchive&)> write;
        const char* message;
    } cases[] = {
        {"an entry name leaving the folder",
         [](DeflatedArchive& a)
         {
             std::istringstream in("x");
             return a.AddFile("../x.txt", in);
         },
         "is not a relative file name"},
        {"a folder holding a link",
         [&](DeflatedArchive& a) { return a.AddDirectory(Path("linked").string()); },
         "is a link or a special file"},
        {"a name added twice",
         [](DeflatedArchive& a)
         {
             // The second addition runs just when the first succeeded, since && stops at false.
             std::istringstream first("1");
             std::istringstream second("2");
             return a.AddFile("twice.txt", first) && a.AddFile("twice.txt", second);
         },
         "cannot add \"twice.txt\""},
        {"a folder that does not exist",
         [&](DeflatedArchive& a) { return a.AddDirectory(Path("missing").string()); }, "cannot add"},
        {"dropped before commit",
         [](DeflatedArchive& a)
         {
             // After Abandon the object still exists but has no archive in progress, so Commit has
             // to return false and log that.
             std::istringstream in("x");
             a.AddFile("x.txt", in);
             a.Abandon();
             return a.Commit();
         },
         "no archive is being written"},
    };
    for (const auto& c : cases)
    {
        {
            // The inner block ends the life of the archive before the checks, so the folder is
            // listed after the destructor has run.
            DeflatedArchive archive;
            ASSERT_TRUE(archive.Create(target.string()));
            // A refused addition and a failed Commit both satisfy this. Commit is not called after
            // a refused addition.
            EXPECT_FALSE(c.write(archive) && archive.Commit()) << c.what;
        }
        EXPECT_EQ(ReadFile(target), "old archive") << c.what;
        EXPECT_EQ(NamesInFolder(Path("out")), std::vector<fs::path>{"kept.zip"}) << c.what;
        EXPECT_TRUE(log.Contains("common", "error", c.message)) << c.what;
    }

    {
        // Both steps succeed here and no Abandon follows, so the destructor alone has to drop the
        // unfinished archive.
        DeflatedArchive archive;
        ASSERT_TRUE(archive.Create(target.string()));
        std::istringstream in("x");
        ASSERT_TRUE(archive.AddFile("x.txt", in));
    } // destroyed without Commit
    EXPECT_EQ(ReadFile(target), "old archive");
    EXPECT_EQ(NamesInFolder(Path("out")), std::vector<fs::path>{"kept.zip"});

    // With the parent folder missing the write must fail, and it must not create that folder on
    // the way.
    EXPECT_FALSE(
        DeflatedArchive::WriteFolder(Source().string(), (Path("no such folder") / "a.zip").string()));
    EXPECT_FALSE(fs::exists(Path("no such folder")));
}

TEST_F(DeflatedArchiveTest, ExtractRefusesAFolderThatExistsAndKeepsIt)
{
    ASSERT_TRUE(DeflatedArchive::WriteFolder(Source().string(), Path("tree.zip").string()));
    fs::create_directories(Path("busy"));
    WriteFile(Path("busy") / "mine.txt", "mine");
    LogCapture log(mScratch.GetPath());
    EXPECT_FALSE(DeflatedArchive::Extract(Path("tree.zip").string(), Path("busy").string()));
    // Equality shows that mine.txt is untouched and that no entry of the archive was put beside
    // it. The extra parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(ReadTree(Path("busy")), (Tree{{"mine.txt", "mine"}}));
    EXPECT_TRUE(log.Contains("common", "error", "the folder already exists"));
}

} // namespace
