/*
 * Reads files through XMLReader and checks both outcomes: a usable "rootnode" element, or a
 * failure told by IsOk, a null root and a line in the log. A failed read does not throw, so
 * callers must ask IsOk before they use the root. Each test works in a scratch folder of its own,
 * and a log capture is set up before the reader whose messages it has to catch.
 */
#include <filesystem>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "XmlTestSupport.h"
#include "basictools/xml/XMLReader.h"

using XmlTestSupport::WriteFile;

namespace
{

class XmlFileReaderTest : public ::testing::Test
{
protected:
    XmlTestSupport::ScratchFolder mScratch;
};

TEST_F(XmlFileReaderTest, HandsOutTheFirstRootnodeElement)
{
    const std::string path = mScratch.File("prefs.xml");
    // The wanted element is neither the first in the file nor the last of its name, so taking the
    // first element or the last "rootnode" would both fail.
    WriteFile(
        path,
        "<?xml version=\"1.0\"?>\n<other/>\n<rootnode n=\"1\">\n\t<a/>\n</rootnode>\n<rootnode n=\"2\"/>\n");
    XMLReader reader(path);
    ASSERT_TRUE(reader.IsOk());
    ASSERT_NE(reader.GetRootNode(), nullptr);
    EXPECT_STREQ(reader.GetRootNode()->first_attribute("n")->value(), "1");
    EXPECT_NE(reader.GetRootNode()->first_node("a"), nullptr);
}

// One way a read can fail. The text in logged is the start of the message, and the file's path
// must follow it directly.
struct FailureCase
{
    const char* what;
    const char* contents; // null: no file at all
    const char* logged;
};

// Names the case in test listings and failures.
void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.what;
}

class XmlFileReaderFailureTest : public ::testing::TestWithParam<FailureCase>
{
protected:
    XmlTestSupport::ScratchFolder mScratch;
};

TEST_P(XmlFileReaderFailureTest, LogsAndReportsFailureWithoutThrowing)
{
    const FailureCase& c = GetParam();
    const std::string path = mScratch.File("file.xml");
    if (c.contents != nullptr)
        WriteFile(path, c.contents);

    XmlTestSupport::LogCapture log(mScratch.GetPath());
    // Starts as true, so that a reader that threw before the assignment would fail the check below
    // as well.
    bool ok = true;
    xml_tools::Node* root = nullptr;
    EXPECT_NO_THROW({
        XMLReader reader(path);
        ok = reader.IsOk();
        root = reader.GetRootNode();
    }) << c.what;
    EXPECT_FALSE(ok) << c.what;
    EXPECT_EQ(root, nullptr) << c.what;
    EXPECT_TRUE(log.Contains("gui", "error", std::string("XMLReader.cpp:")));
    // The message names the class, then the reason, then the absolute path. The other check looks
    // for the source file name on its own, without fixing a line number there.
    EXPECT_TRUE(log.Contains("gui", "error", std::string(" [ XMLReader ]  ") + c.logged + path))
        << c.what << "\n"
        << (log.GetLines().empty() ? "(no line)" : log.GetLines()[0]);
}

// A missing file has a message of its own, while the other rows share one. "Rootnode" fails
// because the comparison of names is case-sensitive, although the file is well-formed XML.
const FailureCase kFailureCases[] = {
    {"missing file", nullptr, "File not found : "},
    {"empty file", "", "Error on opening XML file : "},
    {"other root name", "<Rootnode/>", "Error on opening XML file : "},
    {"malformed file", "<rootnode><a></rootnode", "Error on opening XML file : "},
    {"text only", "just text", "Error on opening XML file : "},
};

// No name function is given, so the cases are numbered, and the text from PrintTo tells which is
// which.
INSTANTIATE_TEST_SUITE_P(Table, XmlFileReaderFailureTest, ::testing::ValuesIn(kFailureCases));

TEST_F(XmlFileReaderTest, MalformedFileLogsTheParserMessage)
{
    const std::string path = mScratch.File("bad.xml");
    WriteFile(path, "<rootnode a=1/>");
    XmlTestSupport::LogCapture log(mScratch.GetPath());
    XMLReader reader(path);
    EXPECT_FALSE(reader.IsOk());
    // The parser's own reason is logged too, not just the path: the value 1 lacks its opening
    // quote.
    EXPECT_TRUE(log.Contains("gui", "error", "expected ' or \""));
}

TEST_F(XmlFileReaderTest, RefusesRelativePaths)
{
    // The file does exist in what becomes the working folder, so the refusal can come from nothing
    // but the relative path.
    WriteFile(mScratch.File("here.xml"), "<rootnode/>");
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(mScratch.GetPath());
    XmlTestSupport::LogCapture log(mScratch.GetPath());
    XMLReader reader("here.xml");
    // The working folder belongs to the whole process, so it is put back before the checks.
    std::filesystem::current_path(previous);
    EXPECT_FALSE(reader.IsOk());
    EXPECT_EQ(reader.GetRootNode(), nullptr);
    EXPECT_TRUE(log.Contains("gui", "error", " [ XMLReader ]  Path is not absolute : here.xml"))
        << (log.GetLines().empty() ? "(no line)" : log.GetLines()[0]);
}

TEST_F(XmlFileReaderTest, ReadFileReplacesWhatWasReadBefore)
{
    const std::string good = mScratch.File("good.xml");
    WriteFile(good, "<rootnode v=\"1\"/>");
    // A reader without a file starts in the failed state.
    XMLReader reader;
    EXPECT_FALSE(reader.IsOk());
    reader.ReadFile(good);
    ASSERT_TRUE(reader.IsOk());
    EXPECT_STREQ(reader.GetRootNode()->first_attribute("v")->value(), "1");

    // A failed second read drops the earlier document: the old root is not kept as a fallback.
    reader.ReadFile(mScratch.File("missing.xml"));
    EXPECT_FALSE(reader.IsOk());
    EXPECT_EQ(reader.GetRootNode(), nullptr);
}

} // namespace
