/*
 * Builds small XML documents through the xml_tools helpers and compares the printed result with
 * exact text. Nodes, names and values are allocated in the document passed as first argument, so
 * they live as long as it does, whatever happens to the caller's strings. A null parent gives a
 * node that belongs to the document's memory but hangs nowhere in its tree. The copy tests parse a
 * source text first and then rebuild it in a second document with variables filled in.
 */
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "basictools/xml/XmlPrinter.h"
#include "basictools/xml/XmlTools.h"

namespace
{

// Starts at depth 0, so the node itself is not indented and its children get one tab.
std::string Print(const xml_tools::Node* node)
{
    std::ostringstream out;
    PrintXmlNode(out, node, 0);
    return out.str();
}

// Reads the value by its length, not up to a zero byte, because rapidxml values carry a size and
// need not be terminated. A missing attribute gives a marker, which tells it apart from an empty
// value.
std::string ValueOf(const xml_tools::Node* node, const char* attribute)
{
    const xml_tools::Attribute* found = node->first_attribute(attribute);
    return found != nullptr ? std::string(found->value(), found->value_size()) : "<missing>";
}

TEST(XmlBuildingTest, AppendedTextsAreCopiedIntoTheDocument)
{
    xml_tools::Document document;
    xml_tools::Node* node = nullptr;
    {
        std::string name = "param";
        std::string attributeName = "value";
        std::string value = "0.25";
        // The null parent leaves the node unattached, which the last check confirms. The pointer
        // stays usable after the block because the document owns the node.
        node = xml_tools::AppendNode(&document, name, nullptr);
        xml_tools::AppendAttribute(&document, node, attributeName, value);
        // The caller's strings change and die; the document must not notice.
        name.assign(name.size(), 'X');
        attributeName.assign(attributeName.size(), 'Y');
        value.assign(value.size(), 'Z');
    }
    EXPECT_EQ(std::string(node->name()), "param");
    EXPECT_EQ(ValueOf(node, "value"), "0.25");
    EXPECT_EQ(node->parent(), nullptr);
}

TEST(XmlBuildingTest, AppendKeepsDocumentOrder)
{
    xml_tools::Document document;
    xml_tools::Node* parent = xml_tools::AppendNode(&document, "list", nullptr);
    xml_tools::AppendNode(&document, "first", parent);
    xml_tools::AppendNode(&document, "second", parent);
    // "b" is added before "a", so output sorted by name would be noticed.
    xml_tools::AppendAttribute(&document, parent, "b", "2");
    xml_tools::AppendAttribute(&document, parent, "a", "1");
    // Elements with children are closed on a line of their own, and those without are written in
    // the short form.
    EXPECT_EQ(Print(parent), "<list b=\"2\" a=\"1\">\n\t<first/>\n\t<second/>\n</list>\n");
}

TEST(XmlBuildingTest, CreateAttributeAppendsAnElementWithTwoAttributesInOrder)
{
    xml_tools::Document document;
    xml_tools::Node* root = xml_tools::AppendNode(&document, "root", nullptr);
    xml_tools::Node* item =
        xml_tools::CreateAttribute(&document, "entry", root, "name", "Lead", "path", "/a/b");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->parent(), root);
    EXPECT_EQ(Print(item), "<entry name=\"Lead\" path=\"/a/b\"/>\n");
}

TEST(XmlBuildingTest, NullDocumentAllocatesNothing)
{
    EXPECT_EQ(xml_tools::AppendNode(nullptr, "x", nullptr), nullptr);
    // Both the document and the node are null here, and the call has to return before it uses
    // either.
    EXPECT_EQ(xml_tools::AppendAttribute(nullptr, nullptr, "x", "y"), nullptr);
    EXPECT_EQ(xml_tools::CreateAttribute(nullptr, "x", nullptr, "a", "1", "b", "2"), nullptr);
    // The document is passed as a smart pointer here, and an empty one is refused like a null
    // pointer.
    EXPECT_EQ(xml_tools::CreateDocument(std::unique_ptr<xml_tools::Document>()), nullptr);
}

TEST(XmlBuildingTest, CreateDocumentWritesDeclarationAndRootAfterExistingContent)
{
    auto document = std::make_unique<xml_tools::Document>();
    xml_tools::Node* root = xml_tools::CreateDocument(document);
    // The returned node is the new "rootnode", ready to take children. The declaration stands
    // before it in the document.
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(std::string(root->name()), "rootnode");
    xml_tools::Node* param = xml_tools::AppendNode(document.get(), "param", root);
    xml_tools::AppendAttribute(document.get(), param, "name", "Cutoff");
    // Printing a whole document ends with one more line feed than printing a node, hence the empty
    // line at the end.
    EXPECT_EQ(Print(document.get()), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                     "<rootnode>\n"
                                     "\t<param name=\"Cutoff\"/>\n"
                                     "</rootnode>\n"
                                     "\n");

    auto empty = std::make_unique<xml_tools::Document>();
    // The root can be ignored: it is already linked into the document and printed without
    // children.
    xml_tools::CreateDocument(empty);
    EXPECT_EQ(Print(empty.get()), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode/>\n\n");
}

class XmlCopyNodeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Text content and comments must not be copied, neither as values
        // nor as nameless elements that no file could hold.
        mSourceText = R"(<widget x="$left" y="10" label="$name!"><knob id="k$i">text<!--note--></knob>)"
                      R"(<![CDATA[raw]]><slider/></widget>)";
        // The full parse keeps comments and CDATA as nodes, so the copy really meets the things it
        // has to skip. rapidxml parses in place: the nodes of mSource point into mSourceText,
        // which must stay alive and unchanged while they are read.
        mSource.parse<rapidxml::parse_full>(mSourceText.data());
    }

    std::string mSourceText;
    xml_tools::Document mSource;
};

TEST_F(XmlCopyNodeTest, CopiesAttributesResolvedAndChildrenRecursivelyUnderTheNewName)
{
    xml_tools::Document target;
    xml_tools::Node* parent = xml_tools::AppendNode(&target, "page", nullptr);
    const xml_tools::Variables variables = {{"$left", "120"}, {"$name", "Cutoff"}, {"$i", "7"}};
    // The new name applies to the top element alone, its children keep theirs. Variables are
    // replaced inside a value too: "$name!" becomes "Cutoff!" and "k$i" becomes "k7".
    xml_tools::Node* copy = xml_tools::CopyNode(&target, "copied", parent, mSource.first_node(), variables);

    // The source's buffer goes away: the copy owns its texts.
    mSourceText.assign(mSourceText.size(), '#');
    EXPECT_EQ(copy->parent(), parent);
    EXPECT_EQ(Print(copy), "<copied x=\"120\" y=\"10\" label=\"Cutoff!\">\n"
                           "\t<knob id=\"k7\"/>\n"
                           "\t<slider/>\n"
                           "</copied>\n");
}

TEST_F(XmlCopyNodeTest, EmptyVariablesCopyValuesUnchanged)
{
    xml_tools::Document target;
    // Without variables "$left" is ordinary text, and a null parent gives an unattached copy.
    xml_tools::Node* copy = xml_tools::CopyNode(&target, "w", nullptr, mSource.first_node(), {});
    EXPECT_EQ(ValueOf(copy, "x"), "$left");
    EXPECT_EQ(ValueOf(copy, "label"), "$name!");
    EXPECT_EQ(copy->parent(), nullptr);
}

} // namespace
