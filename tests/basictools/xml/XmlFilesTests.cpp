/*
 * Exercises the way of XML files through xml_tools: loading, parse errors, the nesting limit,
 * saving, and reading saved files back. LoadFile appends the file to a text buffer and parses it
 * there, so buffer and document have to live together. A missing file or a relative path is
 * reported by the return value, malformed content by a CException whose full text is compared.
 * Saving is checked from outside as well, by file contents, permissions, the list of files left in
 * the folder, and xmllint.
 */
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "XmlTestSupport.h"
#include "basictools/Exception.h"
#include "basictools/xml/XmlNestingDepth.h"
#include "basictools/xml/XmlTools.h"

using XmlTestSupport::MessageOf;
using XmlTestSupport::ReadFile;
using XmlTestSupport::WriteFile;

namespace
{

// A null node gives the same marker as a missing attribute, so a failed lookup shows up as a
// failed comparison and not as a crash.
std::string AttributeValue(const xml_tools::Node* node, const char* name)
{
    const xml_tools::Attribute* attribute = node != nullptr ? node->first_attribute(name) : nullptr;
    return attribute != nullptr ? std::string(attribute->value(), attribute->value_size()) : "<missing>";
}

class XmlFilesTest : public ::testing::Test
{
protected:
    // Loads path with default flags into mDocument/mText.
    bool Load(const std::string& path, bool fullParse = false)
    {
        // LoadFile appends to the text it is given, so a second call without this would parse the
        // old text again in front of the new.
        mText.clear();
        mDocument = std::make_unique<xml_tools::Document>();
        return xml_tools::LoadFile(path, mDocument, mText, fullParse);
    }

    // The message of the parse exception LoadFile raises for contents.
    std::string ParseErrorFor(const std::string& contents, bool fullParse = false)
    {
        // The file name is fixed: tests that expect a message with the path build the same
        // "broken.xml" path themselves.
        const std::string path = mScratch.File("broken.xml");
        WriteFile(path, contents);
        try
        {
            Load(path, fullParse);
        }
        catch (const Velkaro::CException& error)
        {
            return MessageOf(error);
        }
        // A marker that no real message equals, so a parse that succeeds fails the comparison.
        return "<no exception>";
    }

    XmlTestSupport::ScratchFolder mScratch;
    std::unique_ptr<xml_tools::Document> mDocument;
    std::string mText;
};

TEST_F(XmlFilesTest, LoadFileRefusesMissingEmptyAndRelativePaths)
{
    EXPECT_FALSE(Load(mScratch.File("missing.xml")));

    // An empty file, or one of nothing but line feeds, is not parsed: the
    // document keeps what it held.
    for (const char* contents : {"", "\n", "\n\n"})
    {
        const std::string path = mScratch.File("empty.xml");
        WriteFile(path, contents);
        std::string text;
        auto document = std::make_unique<xml_tools::Document>();
        // Parsing replaces the nodes of a document, so this one shows whether the parser was
        // started at all.
        document->append_node(document->allocate_node(rapidxml::node_element, "kept"));
        EXPECT_FALSE(xml_tools::LoadFile(path, document, text, false));
        ASSERT_NE(document->first_node(), nullptr);
        EXPECT_STREQ(document->first_node()->name(), "kept");
    }

    std::string text;
    // Even without a document a missing file is an ordinary failure, told by the return value.
    EXPECT_FALSE(xml_tools::LoadFile(mScratch.File("missing.xml"), std::unique_ptr<xml_tools::Document>(),
                                     text, false));
}

TEST_F(XmlFilesTest, NeverReadsOrWritesTheWorkingFolder)
{
    // A valid file in the working folder: if the name were resolved against that folder, loading
    // would succeed.
    WriteFile(mScratch.File("here.xml"), "<rootnode a=\"1\"/>");
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(mScratch.GetPath());

    const bool loaded = Load("here.xml");
    std::unique_ptr<xml_tools::XmlDocumentHolder> holder;
    const bool loadedInPlace = xml_tools::LoadFileInPlace("here.xml", holder, false);
    // A leading "./" does not make a path absolute and is refused like the bare name.
    const bool loadedDotted = Load("./here.xml");
    auto document = std::make_unique<xml_tools::Document>();
    xml_tools::CreateDocument(document);
    const bool saved = xml_tools::SaveFile("written.xml", document);

    // The results are kept in variables until the former working folder is back, so no check runs
    // in the changed state.
    std::filesystem::current_path(previous);
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(loadedInPlace);
    EXPECT_FALSE(loadedDotted);
    EXPECT_FALSE(saved);
    EXPECT_FALSE(std::filesystem::exists(mScratch.File("written.xml")));
}

TEST_F(XmlFilesTest, LineEndsSeparateButDoNotEnterValues)
{
    const std::string path = mScratch.File("lines.xml");
    // Attributes on separate lines without leading blanks, a name split from
    // its attribute only by a line end, text across lines, CR LF line ends,
    // and a line break that the printer wrote as a reference.
    WriteFile(path, "<rootnode\nfirst=\"1\"\nsecond=\"2\">\r\n"
                    "<text>hello\nworld</text>\n"
                    "<crlf>one\r\ntwo</crlf>\n"
                    "<lone>a\rb</lone>\n"
                    "<kept note=\"line&#10;break\"/>\n"
                    "</rootnode>\n");
    ASSERT_TRUE(Load(path));
    xml_tools::Node* root = mDocument->first_node("rootnode");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(AttributeValue(root, "first"), "1");
    EXPECT_EQ(AttributeValue(root, "second"), "2");
    // The line feed becomes one blank, and CR LF becomes one blank as well, not two.
    EXPECT_STREQ(root->first_node("text")->value(), "hello world");
    EXPECT_STREQ(root->first_node("crlf")->value(), "one two");
    EXPECT_STREQ(root->first_node("lone")->value(), "a\rb"); // a lone CR is content
    // The reference is decoded by the parser, after the raw line ends have been turned into
    // blanks. So a line break written as "&#10;" is the way to keep one in a value.
    EXPECT_EQ(AttributeValue(root->first_node("kept"), "note"), "line\nbreak");

    // The same without any CR: every line feed is a blank.
    WriteFile(path, "<rootnode\nfirst=\"1\">\n<text>hello\nworld\n</text>\n</rootnode>\n");
    ASSERT_TRUE(Load(path));
    root = mDocument->first_node("rootnode");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(AttributeValue(root, "first"), "1");
    // The line feed before the closing tag is a blank like the others, and it is not trimmed.
    EXPECT_STREQ(root->first_node("text")->value(), "hello world ");
}

TEST_F(XmlFilesTest, LoadFileAppendsToTheCallersBufferAndSkipsAByteOrderMark)
{
    const std::string path = mScratch.File("bom.xml");
    // The three bytes are the UTF-8 byte order mark. Load starts with an empty buffer, so the mark
    // is the first thing the parser meets.
    WriteFile(path, "\xEF\xBB\xBF<rootnode v=\"1\"/>");
    ASSERT_TRUE(Load(path));
    EXPECT_EQ(AttributeValue(mDocument->first_node("rootnode"), "v"), "1");
}

TEST_F(XmlFilesTest, WhatTheCallersBufferHeldStaysBeforeTheFilesText)
{
    const std::string path = mScratch.File("after.xml");
    WriteFile(path, "<rootnode\r\nv=\"1\"/>\n");
    // A comment serves as earlier content because the default parse skips it without changing it.
    // Its line feed must survive: just the text added from the file has its line ends replaced.
    std::string text = "<!--x\ny-->";
    auto document = std::make_unique<xml_tools::Document>();
    ASSERT_TRUE(xml_tools::LoadFile(path, document, text, false));
    EXPECT_EQ(AttributeValue(document->first_node("rootnode"), "v"), "1");
    // Ten characters, the full length of the comment.
    EXPECT_EQ(text.compare(0, 10, "<!--x\ny-->"), 0);

    // A file of line feeds alone adds nothing.
    WriteFile(path, "\n\n");
    std::string kept = "<a/>";
    auto alone = std::make_unique<xml_tools::Document>();
    // Loading succeeds here although the file adds nothing, because the buffer already holds
    // "<a/>" and that is what gets parsed. With an empty buffer the same file gives false.
    EXPECT_TRUE(xml_tools::LoadFile(path, alone, kept, false));
    EXPECT_EQ(kept.size(), 4u);
    EXPECT_NE(alone->first_node("a"), nullptr);
}

TEST_F(XmlFilesTest, FullParseKeepsDeclarationAndValidatesClosingTags)
{
    const std::string path = mScratch.File("full.xml");
    WriteFile(path, "<?xml version=\"1.0\"?><!--c--><rootnode><a></b></rootnode>");
    ASSERT_TRUE(Load(path, false)); // default flags do not check closing names
    // The default parse drops the declaration and the comment, so the first node is the element
    // itself.
    EXPECT_EQ(mDocument->first_node()->type(), rapidxml::node_element);

    // The full parse compares closing names and objects to "</b>" where "</a>" belongs.
    EXPECT_THROW(Load(path, true), Velkaro::CException);

    WriteFile(path, "<?xml version=\"1.0\"?><!--c--><rootnode/>");
    ASSERT_TRUE(Load(path, true));
    EXPECT_EQ(mDocument->first_node()->type(), rapidxml::node_declaration);
}

TEST_F(XmlFilesTest, ParseErrorsNameFileMessageAndLocation)
{
    // The same path that ParseErrorFor writes to, since the message quotes it.
    const std::string path = mScratch.File("broken.xml");
    const std::string prefix = "Failed to parse file: " + path + "\nwith message: \"";
    struct Case
    {
        const char* what;
        std::string contents;
        std::string parserMessageAndLocation;
    };
    // The excerpt starts where the parser stopped. For "<rootnode a=1/><b/>" that is the "1",
    // where a quote was expected, and the first ">" ends it: "1/>". Without a ">" it runs to the
    // end of the text, or to 100 characters if that comes first, so 100 of the 150 letters appear.
    const Case cases[] = {
        {"error at the end shows nothing", "<rootnode>", "unexpected end of data\"\nat location: "},
        {"excerpt runs up to and including the first >", "<rootnode a=1/><b/>",
         "expected ' or \"\"\nat location: 1/>"},
        {"excerpt stops at the end of the buffer", "<rootnode a=1", "expected ' or \"\"\nat location: 1"},
        {"excerpt is at most 100 characters", "<rootnode a=" + std::string(150, 'y') + "/>",
         "expected ' or \"\"\nat location: " + std::string(100, 'y')},
        {"text before the first element", "x<rootnode/>", "expected <\"\nat location: x<rootnode/>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseErrorFor(c.contents), prefix + c.parserMessageAndLocation) << c.what;
}

// Elements nested n deep: <e><e>...</e></e>.
std::string NestedElements(std::size_t n)
{
    // For n = 2 this gives "<e><e></e></e>". A level takes seven characters.
    std::string text;
    for (std::size_t i = 0; i < n; ++i)
        text += "<e>";
    for (std::size_t i = 0; i < n; ++i)
        text += "</e>";
    return text;
}

TEST_F(XmlFilesTest, RefusesDocumentsNestedDeeperThanTheLimitBeforeParsing)
{
    const std::string path = mScratch.File("broken.xml");
    // The refusal has no location, unlike the parser's errors, because no parser has run at that
    // point.
    const std::string refusal = "Failed to parse file: " + path +
                                "\nwith message: \"elements nested deeper than " +
                                std::to_string(xml_tools::kMaxXmlNestingDepth) + " levels\"";
    struct Case
    {
        const char* what;
        std::size_t depth;
        bool fullParse;
    };
    // 50000 levels (350 KB) overflowed the stack of the parser's recursion.
    const Case cases[] = {
        {"far too deep", 50000, false},
        {"far too deep, full parse", 50000, true},
        {"one level too deep", xml_tools::kMaxXmlNestingDepth + 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseErrorFor(NestedElements(c.depth), c.fullParse), refusal) << c.what;

    // The root counts as a level, so with limit - 1 elements inside it the document is exactly as
    // deep as allowed.
    WriteFile(path, "<rootnode>" + NestedElements(xml_tools::kMaxXmlNestingDepth - 1) + "</rootnode>");
    ASSERT_TRUE(Load(path));
    std::size_t depth = 0;
    // Follows the first child from level to level. The innermost element is empty, so the count
    // ends there and equals the number of nested elements.
    for (const xml_tools::Node* node = mDocument->first_node(); node != nullptr; node = node->first_node())
        ++depth;
    EXPECT_EQ(depth, xml_tools::kMaxXmlNestingDepth);
}

TEST(XmlToolsThrowParseError, PositionOutsideTheBufferGivesAnEmptyExcerpt)
{
    const std::string text = "<a>";
    // Contains a ">" on purpose: were the foreign pointer followed, "zzz>" would turn up as the
    // excerpt.
    std::string elsewhere = "zzz>";
    const rapidxml::parse_error error("bad", elsewhere.data());
    try
    {
        xml_tools::ThrowParseError(error, text, "f.xml");
    }
    catch (const Velkaro::CException& thrown)
    {
        EXPECT_EQ(MessageOf(thrown), "Failed to parse file: f.xml\nwith message: \"bad\"\nat location: ");
    }
}

// A buffer handed over by another reader may still hold its line feeds: the
// excerpt ends before a line feed or a zero byte, as before a ">" it would not.
TEST(XmlToolsThrowParseError, TheExcerptStopsBeforeALineFeedOrAZeroByte)
{
    const struct
    {
        const char* what;
        std::string text;
        const char* location;
    } cases[] = {
        {"line feed", std::string("<a b=1\nc=2/>"), "1"},
        {"zero byte", std::string("<a b=1\0c=2/>", 11), "1"},
    };
    for (const auto& c : cases)
    {
        // Offset 5 is the "1" in "<a b=1". The cast is needed because parse_error takes a pointer
        // to non-const.
        const rapidxml::parse_error error("bad", const_cast<char*>(c.text.data()) + 5);
        std::string message;
        try
        {
            xml_tools::ThrowParseError(error, c.text, "f.xml");
        }
        catch (const Velkaro::CException& thrown)
        {
            message = MessageOf(thrown);
        }
        EXPECT_EQ(message, std::string("Failed to parse file: f.xml\nwith message: \"bad\"\nat location: ") +
                               c.location)
            << c.what;
    }
}

TEST_F(XmlFilesTest, LoadFileInPlaceReplacesTheHolderOnlyOnSuccess)
{
    const std::string good = mScratch.File("good.xml");
    WriteFile(good, "<?xml version=\"1.0\"?>\n<rootnode v=\"new\"/>\n");
    auto holder = std::make_unique<xml_tools::XmlDocumentHolder>();
    ASSERT_TRUE(xml_tools::LoadFileInPlace(good, holder, true));
    ASSERT_NE(holder->mFirstNode, nullptr);
    EXPECT_STREQ(holder->mFirstNode->name(), "rootnode"); // declaration skipped
    // Kept to compare addresses: after a failure the holder must contain this very object, not an
    // equal one.
    xml_tools::XmlDocumentHolder* loaded = holder.get();

    // A missing file is told by the return value, a malformed one by an exception. The holder must
    // come through both unchanged.
    EXPECT_FALSE(xml_tools::LoadFileInPlace(mScratch.File("missing.xml"), holder, false));
    EXPECT_EQ(holder.get(), loaded);

    const std::string bad = mScratch.File("bad.xml");
    WriteFile(bad, "<rootnode");
    try
    {
        xml_tools::LoadFileInPlace(bad, holder, false);
        ADD_FAILURE() << "no exception";
    }
    catch (const Velkaro::CException& error)
    {
        // A search from position 0 that must match at 0 tests the start of the message. The
        // in-place loader names "<string>" where LoadFile gives the path.
        EXPECT_EQ(MessageOf(error).rfind("Failed to parse file: <string>\n", 0), 0u) << error.what();
    }
    EXPECT_EQ(holder.get(), loaded);
    // Reads through the old node once more, so the text behind the holder has to be intact too,
    // not just its address.
    EXPECT_EQ(AttributeValue(holder->mFirstNode, "v"), "new");
}

TEST_F(XmlFilesTest, LoadRootNodeFindsTheFirstRootnodeElement)
{
    const std::string path = mScratch.File("roots.xml");
    WriteFile(path, "<other/><rootnode n=\"1\"/><rootnode n=\"2\"/>");
    mDocument = std::make_unique<xml_tools::Document>();
    // Skips "other" and takes the earlier of the two elements that match.
    xml_tools::Node* root = xml_tools::LoadRootNode(path, mDocument, mText, false);
    EXPECT_EQ(AttributeValue(root, "n"), "1");

    WriteFile(path, "<Rootnode/>");
    // The loader appends, so without clearing, the "rootnode" elements of the first file would be
    // found again.
    mText.clear();
    // Null stands for a file that cannot be read as well as for one without the element, and no
    // exception is raised for either.
    EXPECT_EQ(xml_tools::LoadRootNode(path, mDocument, mText, false), nullptr);
    EXPECT_EQ(xml_tools::LoadRootNode(mScratch.File("none.xml"), mDocument, mText, false), nullptr);
}

// A document with every kind of awkward value the system writes.
class XmlRoundTripTest : public XmlFilesTest
{
protected:
    struct Value
    {
        const char* name;
        std::string text;
    };

    // Puts each value in two places, as an attribute and as the text of an element, since the two
    // are escaped under different rules when written.
    std::unique_ptr<xml_tools::Document> MakeDocument()
    {
        auto document = std::make_unique<xml_tools::Document>();
        xml_tools::Node* root = xml_tools::CreateDocument(document);
        for (const Value& value : mValues)
        {
            xml_tools::Node* param = xml_tools::AppendNode(document.get(), "param", root);
            xml_tools::AppendAttribute(document.get(), param, "name", value.name);
            xml_tools::AppendAttribute(document.get(), param, "value", value.text);
            xml_tools::Node* text = xml_tools::AppendNode(document.get(), "text", param);
            // A node stores the pointer it is given, so the text is first copied into the
            // document's memory. The copy takes one character more for the terminator, but the
            // size passed on leaves it out.
            text->value(document->allocate_string(value.text.c_str(), value.text.size() + 1),
                        value.text.size());
        }
        return document;
    }

    // The order counts: the check after loading walks the params in step with this list, and
    // another test refers to the first entry by index.
    const std::vector<Value> mValues = {
        {"lines", "first line\nsecond line\n\nafter an empty one"},
        {"quotes", "say \"it's\""},
        {"single", "it's"},
        {"markup", "<tag attr=\"v\"> & &amp; </tag>"},
        {"unicode", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB9"},
        {"tabs", "a\tb"},
        {"empty", ""},
    };
};

TEST_F(XmlRoundTripTest, SavedFileIsValidAsciiXmlThatReadsBackTheSameValues)
{
    const std::string path = mScratch.File("round.xml");
    ASSERT_TRUE(xml_tools::SaveFile(path, MakeDocument()));

    const std::string written = ReadFile(path);
    // The cast matters where char is signed: a byte such as 0xC3 would be negative there and pass
    // the comparison.
    for (const char c : written)
        ASSERT_LT(static_cast<unsigned char>(c), 0x80u) << "non-ASCII byte in the file";
    // With fewer than two characters the subtraction below would wrap around to a huge position.
    ASSERT_GE(written.size(), 2u);
    EXPECT_EQ(written.substr(written.size() - 2), "\n\n");

    std::string lintOutput;
    // An independent parser has to accept the file, so an error made alike in writing and loading
    // cannot hide.
    EXPECT_EQ(XmlTestSupport::RunXmllint(path, lintOutput), 0) << lintOutput;

    // Read back both through the system's loader and by rapidxml alone.
    std::string raw = written;
    xml_tools::Document direct;
    direct.parse<0>(raw.data());
    ASSERT_TRUE(Load(path));
    for (xml_tools::Document* document : {&direct, mDocument.get()})
    {
        xml_tools::Node* param = document->first_node("rootnode")->first_node("param");
        for (const Value& value : mValues)
        {
            // Stops the test when the file holds fewer params than expected, before the null
            // pointer is used.
            ASSERT_NE(param, nullptr);
            EXPECT_EQ(AttributeValue(param, "name"), value.name);
            EXPECT_EQ(AttributeValue(param, "value"), value.text) << value.name;
            xml_tools::Node* text = param->first_node("text");
            EXPECT_EQ(std::string(text->value(), text->value_size()), value.text) << value.name;
            param = param->next_sibling("param");
        }
    }
}

TEST_F(XmlRoundTripTest, InvalidUtf8CostsOnlyTheBrokenBytes)
{
    auto document = MakeDocument();
    xml_tools::Node* bad = xml_tools::AppendNode(document.get(), "bad", document->first_node("rootnode"));
    // 0xE9 announces a longer UTF-8 sequence that the following blank breaks off, and 0xFF cannot
    // occur in UTF-8 at all.
    xml_tools::AppendAttribute(document.get(), bad, "value", "Ren\xE9 \xFF end");
    const std::string path = mScratch.File("bad.xml");
    ASSERT_TRUE(xml_tools::SaveFile(path, document));

    std::string lintOutput;
    EXPECT_EQ(XmlTestSupport::RunXmllint(path, lintOutput), 0) << lintOutput;
    ASSERT_TRUE(Load(path));
    xml_tools::Node* root = mDocument->first_node("rootnode");
    // Each broken byte comes back as the replacement character U+FFFD, EF BF BD in UTF-8. The
    // blank between them and the rest of the text are kept.
    EXPECT_EQ(AttributeValue(root->first_node("bad"), "value"), "Ren\xEF\xBF\xBD \xEF\xBF\xBD end");
    EXPECT_EQ(AttributeValue(root->first_node("param"), "value"), mValues[0].text);
}

// A parsed file saved again must load again with the same values: a zero
// byte from a reference, or the parser's terminator inside a processing
// instruction, once went out raw and cut the saved file short.
TEST_F(XmlFilesTest, ParsedFilesSaveWithoutZeroBytesAndLoadBackTheSameValues)
{
    struct Case
    {
        const char* what;
        std::string contents;
        bool fullParse;
        std::string attributeValue; // of rootnode's attribute "a"
        std::string text;           // of rootnode's element "t"
    };
    // Values with zero bytes are built with explicit lengths so that the comparison covers the
    // bytes behind them. The processing instruction needs the full parse, as the default one would
    // drop it before it could be saved.
    const Case cases[] = {
        {"zero byte in an attribute", "<rootnode a=\"&#0;\"/>", false, std::string(1, '\0'), ""},
        {"control characters in a text", "<rootnode a=\"x\"><t>&#1;&#x1f;&#13;</t></rootnode>", false, "x",
         "\x01\x1f\r"},
        {"zero byte amid a text, full parse", "<rootnode a=\"\"><t>a&#0;b</t></rootnode>", true, "",
         std::string("a\0b", 3)},
        {"processing instruction glued to its target", "<rootnode a=\"1\"><?pi/x?><t>y</t></rootnode>", true,
         "1", "y"},
    };
    for (const Case& c : cases)
    {
        const std::string source = mScratch.File("source.xml");
        const std::string saved = mScratch.File("saved.xml");
        WriteFile(source, c.contents);
        ASSERT_TRUE(Load(source, c.fullParse)) << c.what;
        // Saves the document just loaded. It has to happen before the second Load, which replaces
        // mDocument and its text.
        ASSERT_TRUE(xml_tools::SaveFile(saved, mDocument)) << c.what;
        const std::string written = ReadFile(saved);
        EXPECT_EQ(written.find('\0'), std::string::npos) << c.what;

        // Loaded with the same flags as the source, so differences in the values come from saving
        // and not from the way of parsing.
        ASSERT_TRUE(Load(saved, c.fullParse)) << c.what << ": " << written;
        const xml_tools::Node* root = mDocument->first_node("rootnode");
        ASSERT_NE(root, nullptr) << c.what;
        EXPECT_EQ(AttributeValue(root, "a"), c.attributeValue) << c.what;
        const xml_tools::Node* text = root->first_node("t");
        // A missing "t" and an empty one both give an empty text, which is what the first case
        // expects.
        EXPECT_EQ(text != nullptr ? std::string(text->value(), text->value_size()) : "", c.text) << c.what;
    }
}

class XmlSaveFileTest : public XmlFilesTest
{
protected:
    // A minimal document in which the value can be searched for, to tell new contents from old.
    std::unique_ptr<xml_tools::Document> MakeDocument(const char* value)
    {
        auto document = std::make_unique<xml_tools::Document>();
        xml_tools::Node* root = xml_tools::CreateDocument(document);
        xml_tools::AppendAttribute(document.get(), xml_tools::AppendNode(document.get(), "param", root),
                                   "value", value);
        return document;
    }
};

TEST_F(XmlSaveFileTest, ReplacesAnExistingFileAndKeepsItsPermissions)
{
    const std::string path = mScratch.File("prefs.xml");
    WriteFile(path, "old contents");
    // 0640 differs from the 0600 that a new file gets, so a replacement that forgot to carry over
    // the permissions would be noticed.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(xml_tools::SaveFile(path, MakeDocument("new")));
    EXPECT_NE(ReadFile(path).find("<param value=\"new\"/>"), std::string::npos);
    struct stat status
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // The mask removes the file type bits that st_mode also holds.
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    EXPECT_EQ(mScratch.List(), std::vector<std::string>{"prefs.xml"}); // no temporary left behind
}

TEST_F(XmlSaveFileTest, WritesThroughASymbolicLink)
{
    const std::string target = mScratch.File("real.xml");
    const std::string link = mScratch.File("link.xml");
    WriteFile(target, "old");
    std::filesystem::create_symlink(target, link);
    ASSERT_TRUE(xml_tools::SaveFile(link, MakeDocument("through")));
    // Replacing the path itself would have turned the link into a regular file and left the target
    // with its old contents.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_NE(ReadFile(target).find("through"), std::string::npos);
    EXPECT_EQ(mScratch.List(), (std::vector<std::string>{"link.xml", "real.xml"}));
}

TEST_F(XmlSaveFileTest, NewFilesArePrivateToTheUser)
{
    const std::string path = mScratch.File("new.xml");
    ASSERT_TRUE(xml_tools::SaveFile(path, MakeDocument("v")));
    struct stat status
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(XmlSaveFileTest, FailsWithoutTouchingAnythingWhenTheTargetCannotBeReplaced)
{
    EXPECT_FALSE(xml_tools::SaveFile(mScratch.File("x.xml"), std::unique_ptr<xml_tools::Document>()));
    // The missing folder is not created for the caller. It would show up in the listing at the
    // end.
    EXPECT_FALSE(xml_tools::SaveFile(mScratch.File("missing-folder/x.xml"), MakeDocument("v")));

    // A folder where the file should go: root cannot override that.
    const std::string folderTarget = mScratch.File("taken.xml");
    std::filesystem::create_directory(folderTarget);
    // The folder has something in it, so that its removal or replacement would be visible.
    WriteFile(folderTarget + "/inside", "keep");
    // Set up just before the last attempt, so the logged line checked below belongs to that one.
    XmlTestSupport::LogCapture log(mScratch.GetPath());
    EXPECT_FALSE(xml_tools::SaveFile(folderTarget, MakeDocument("v")));
    EXPECT_TRUE(std::filesystem::is_directory(folderTarget));
    EXPECT_EQ(ReadFile(folderTarget + "/inside"), "keep");
    EXPECT_TRUE(log.Contains("internal", "error", "Could not save XML file \"" + folderTarget + "\""));

    // log.conf comes from the log capture. Nothing else has been added, so no temporary file is
    // left after a failure.
    EXPECT_EQ(mScratch.List(), (std::vector<std::string>{"log.conf", "taken.xml"}));
}

TEST_F(XmlSaveFileTest, AFailedWriteLeavesTheOldFileIntact)
{
    const std::string path = mScratch.File("prefs.xml");
    const std::string old = "<rootnode value=\"old\"/>";
    WriteFile(path, old);

    // The child can write at most a few bytes into any file (a limit root is
    // held to as well), so the new contents cannot be written in full.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // By default this signal ends the process. Ignored, it lets the write fail with an error
        // that SaveFile has to notice.
        std::signal(SIGXFSZ, SIG_IGN);
        // Eight bytes, as both the soft and the hard limit, are far less than a document with a
        // value of 200 characters.
        const rlimit limit{8, 8};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The exit status is 0 when saving failed as expected and 1 when it claimed success.
        // Leaving through _exit skips destructors and exit handlers, so the child does not clean
        // up the scratch folder that the parent still uses.
        const bool saved = xml_tools::SaveFile(path, MakeDocument(std::string(200, 'n').c_str()));
        ::_exit(saved ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit status to read, so that case fails here first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "SaveFile reported success";
    // The old text is complete, so the new contents were not written over it directly, and the
    // listing shows that the partial copy has been removed.
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(mScratch.List(), std::vector<std::string>{"prefs.xml"});
}

} // namespace
