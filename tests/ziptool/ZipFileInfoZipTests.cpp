// Archives checked against Info-ZIP's zip, unzip and zipinfo, an independent
// implementation of the format.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "ZipTestSupport.h"
#include "basictools/Exception.h"
#include "ziptool/src/ZipFile.h"

using namespace ZipTestSupport;
using Velkaro::CException;
using Velkaro::ZipFile;

namespace
{

const std::map<std::string, std::string>& SampleFiles()
{
    static const std::map<std::string, std::string> files = []
    {
        std::map<std::string, std::string> made;
        made["empty.txt"] = "";
        std::string binary;
        // 37 is odd, so 256 steps reach all byte values once and the 512 bytes hold each of them
        // twice, NUL and line breaks included.
        for (int value = 0; value < 512; ++value)
            binary.push_back(static_cast<char>((value * 37) & 0xFF));
        made["binary.bin"] = binary;
        made["Bank/Sub/Deeper/Preset One.xml"] =
            "<preset name=\"One\">\n  <param id=\"3\" value=\"0.5\"/>\n</preset>\n";
        made["Bank/Two.xml"] = "<preset name=\"Two\"/>";
        return made;
    }();
    return files;
}

class ZipFileInfoZipTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running when one of the tools is missing.
        if (RunCommand("command -v zip && command -v unzip && command -v zipinfo").mExitCode != 0)
            GTEST_SKIP() << "Info-ZIP tools are not installed";
    }

    void WriteOurs(const ZipFile& zip, const std::filesystem::path& path)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        zip.Write(out);
        // Closing flushes the stream, so a write that fails late is seen by the check below. That
        // check returns from this helper alone; the calling test is marked as failed but goes on.
        out.close();
        ASSERT_TRUE(out) << path;
    }

    // Checks in three steps: -t compares the checksums, -1 lists one name to a line, and -p writes
    // the bare content to standard output. Entries of the archive that are not in files are not
    // reported.
    void ExpectInfoZipAccepts(const std::filesystem::path& archive,
                              const std::map<std::string, std::string>& files)
    {
        const CommandResult test = RunCommand("unzip -t " + Quote(archive));
        EXPECT_EQ(test.mExitCode, 0) << test.mOutput;
        EXPECT_NE(test.mOutput.find("No errors detected"), std::string::npos) << test.mOutput;

        const CommandResult listing = RunCommand("zipinfo -1 " + Quote(archive));
        EXPECT_EQ(listing.mExitCode, 0) << listing.mOutput;
        for (const auto& [name, content] : files)
        {
            EXPECT_NE(listing.mOutput.find(name + "\n"), std::string::npos) << name << "\n"
                                                                            << listing.mOutput;
            // unzip takes the name as a pattern, so names with wildcard characters such as '*' or
            // '[' would need escaping. The sample names have none.
            const CommandResult extracted = RunCommand("unzip -p " + Quote(archive) + " " + Quote(name));
            EXPECT_EQ(extracted.mExitCode, 0) << name;
            EXPECT_EQ(extracted.mOutput, content) << name;
        }
    }

    // Lays the sample files out in a folder and stores them with zip -0; its
    // default local extra fields (time stamps, owner ids) come along.
    std::filesystem::path MakeInfoZipArchive(const std::string& options)
    {
        const auto source = mScratch.GetPath() / "source";
        for (const auto& [name, content] : SampleFiles())
            WriteFile(source / name, content);
        const auto archive = mScratch.GetPath() / "infozip.zip";
        // The cd makes the recorded names relative to the source folder. options goes in unquoted
        // so that it can hold several switches, as in "-0 -D".
        const CommandResult made =
            RunCommand("cd " + Quote(source) + " && zip -q " + options + " -r " + Quote(archive) + " .");
        EXPECT_EQ(made.mExitCode, 0) << made.mOutput;
        return archive;
    }

    ScratchFolder mScratch;
};

TEST_F(ZipFileInfoZipTest, InfoZipAcceptsWhatWeWrite)
{
    ZipFile zip;
    for (const auto& [name, content] : SampleFiles())
    {
        std::istringstream stream(content);
        ASSERT_TRUE(zip.AddFile(name, stream));
    }
    const auto path = mScratch.GetPath() / "ours.zip";
    WriteOurs(zip, path);
    ExpectInfoZipAccepts(path, SampleFiles());

    const CommandResult details = RunCommand("zipinfo -v " + Quote(path));
    // The text includes zipinfo's column spacing. It shows that the content went in without
    // compression.
    EXPECT_NE(details.mOutput.find("compression method:                             none (stored)"),
              std::string::npos)
        << details.mOutput;
}

// With no entries added, Write still has to produce a file that zipinfo recognises as a zip
// archive.
TEST_F(ZipFileInfoZipTest, InfoZipAcceptsAnEmptyContainer)
{
    ZipFile zip;
    const auto path = mScratch.GetPath() / "empty.zip";
    WriteOurs(zip, path);
    const CommandResult listing = RunCommand("zipinfo " + Quote(path));
    EXPECT_NE(listing.mOutput.find("Empty zipfile"), std::string::npos) << listing.mOutput;
}

TEST_F(ZipFileInfoZipTest, ReadsStoredArchivesOfInfoZip)
{
    // -0 stores without compressing, which ZipFile needs: the last test shows it refusing
    // compression method 8.
    const auto archive = MakeInfoZipArchive("-0");
    ZipFile zip;
    std::ifstream in(archive, std::ios::binary);
    zip.Read(in);

    std::map<std::string, std::string> expected = SampleFiles();
    // zip -r also records the folders, as empty entries whose names end in "/".
    for (const char* folder : {"Bank/", "Bank/Sub/", "Bank/Sub/Deeper/"})
        expected[folder] = "";
    // Compares names and contents in one go, so an entry too many fails as well as one missing.
    EXPECT_EQ(zip.mData, expected);
    EXPECT_EQ(zip.mDirEntries.size(), expected.size());
}

TEST_F(ZipFileInfoZipTest, WritesBackAnArchiveItRead)
{
    // Info-ZIP's local headers carry extra fields, so its entries sit at other
    // offsets than ours: the written directory must point at our own headers.
    const auto archive = MakeInfoZipArchive("-0 -D");
    ZipFile zip;
    {
        std::ifstream in(archive, std::ios::binary);
        zip.Read(in);
    }
    const auto path = mScratch.GetPath() / "rewritten.zip";
    WriteOurs(zip, path);
    ExpectInfoZipAccepts(path, SampleFiles());
}

TEST_F(ZipFileInfoZipTest, RefusesDeflatedArchivesOfInfoZip)
{
    const auto source = mScratch.GetPath() / "deflate";
    // 20000 equal letters shrink a great deal. That matters because zip stores a file that
    // compression would not make smaller, and the archive would then be readable.
    WriteFile(source / "compressible.txt", std::string(20000, 'a'));
    const auto archive = mScratch.GetPath() / "deflated.zip";
    ASSERT_EQ(
        RunCommand("cd " + Quote(source) + " && zip -q -9 " + Quote(archive) + " compressible.txt").mExitCode,
        0);

    ZipFile zip;
    std::ifstream in(archive, std::ios::binary);
    try
    {
        zip.Read(in);
        ADD_FAILURE() << "no exception";
    }
    catch (const CException& error)
    {
        // Compares the start of the text, because the exception adds its source location at the
        // end.
        EXPECT_EQ(std::string(error.what())
                      .rfind("unsupported compression method 8 in zip file for the entry "
                             "compressible.txt",
                             0),
                  0u)
            << error.what();
    }
    // The refused entry must not leave a name or raw compressed bytes behind.
    EXPECT_TRUE(zip.mData.empty());
}

} // namespace
