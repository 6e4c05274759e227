/*
 * Expands a fixture GUI description and compares the printed result with a stored XML file.
 * Constants and predefined styles are read into the builder first, then the Expander walks the
 * components and writes each element with the values the attribute readers return for it. Walk and
 * Expand call each other, so the output nests as the yielded elements do. The builder's shared
 * tables carry all state between the steps, which is why they must be filled before the walk.
 */
#include "tests/jucevelkarolib/builder/BuilderTestSupport.h"

#include <sstream>

#include "basictools/xml/XmlPrinter.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace BuilderTest
{
namespace
{

const fs::path kFixtures = fs::path(TAVORIN_TEST_DATA_DIR) / "builder" / "fixtures";

// Reads in binary so that line ends are compared as stored. A file that can't be opened gives an
// empty string and shows up as a mismatch.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes, for every element the walk yields, what a widget factory would
// read from it: bounds through the numeric readers, texts through the text
// readers, colours through the colour readers, each falling back on the
// element's predefined style.
class Expander
{
public:
    Expander(UIBuilder& builder, rapidxml::xml_document<char>& output) : mBuilder(builder), mOutput(output) {}

    // The elements come from the preprocessing and not from the raw children of node; each is
    // appended below parent, and its own children are walked in turn.
    void Walk(const Node& node, Node* parent)
    {
        UIBuilderUtils::PreprocessXmlNodeWith(
            node, mBuilder.GetShared(), [&](const Node& element) { Expand(element, parent); },
            UIBuilderUtils::kPublishNumbers);
    }

private:
    void Expand(const Node& element, Node* parent)
    {
        auto& shared = mBuilder.GetShared();
        const UIBuilderUtils::ElementReader reader(&element, shared);
        const Node* style = reader.GetStyle();
        Node* out = xml_tools::AppendNode(&mOutput, xml_tools::NameOf(element), parent);
        // Texts are written only where the reader finds them, while the four bounds are read and
        // written for every element.
        for (const char* name : {"title", "text", "image"})
            if (reader.Has(name))
                xml_tools::AppendAttribute(&mOutput, out, name, reader.RequiredString(name, ""));
        for (const char* name : {"x", "y", "w", "h"})
            xml_tools::AppendAttribute(&mOutput, out, name,
                                       std::to_string(reader.RequiredInt(name, 100000, "")));
        // Serves as the mark for "no colour found", so an element whose colour is exactly this
        // value prints none either.
        const juce::Colour none(0x00FFFFFFu);
        const juce::Colour colour =
            Velkaro::JuceVelkaroLib::VColour::GetColourAttribute("colour", &element, style, none, shared);
        if (colour != none)
            xml_tools::AppendAttribute(&mOutput, out, "colour", colour.toDisplayString(true).toStdString());
        Walk(element, out);
    }

    UIBuilder& mBuilder;
    rapidxml::xml_document<char>& mOutput;
};

class GuiXmlExpansion : public Fixture
{
};

TEST_F(GuiXmlExpansion, ExpandsConstantsStylesDirectivesAndIncludes)
{
    for (const char* file : {"demo_gui.xml", "gui_xml/demo_constants.xml", "gui_xml/demo_styles.xml"})
    {
        // The relative folders are kept so that the files find each other under the resource
        // directory as they do among the fixtures.
        fs::create_directories((mResources / file).parent_path());
        fs::copy_file(kFixtures / file, mResources / file);
    }

    TestBuilder builder;
    const auto document = std::make_unique<rapidxml::xml_document<char>>();
    std::string text;
    ASSERT_TRUE(xml_tools::LoadFile((mResources / "demo_gui.xml").string(), document, text, false));
    const Node* root = document->first_node("rootnode");
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(builder.BuildConstantsAndMacrosNode(root->first_node("constants"), true));
    builder.BuildPredefinedStylesNode(root->first_node("predefined-styles"));
    // The file that defined them is gone: the styles are the table's own.
    text.assign(text.size(), ' ');
    // Rapidxml nodes point into the text they were parsed from, so a style that still leaned on
    // this document would now break the expected output.
    document->clear();

    Xml components(ReadText(mResources / "demo_gui.xml"));
    builder.GetShared().mNumericConstants["PW"] = 400.0;
    builder.GetShared().mNumericConstants["PH"] = 300.0;
    rapidxml::xml_document<char> output;
    Node* expanded = xml_tools::AppendNode(&output, "components", &output);
    Expander(builder, output).Walk(*components.Root()->first_node("components"), expanded);

    std::ostringstream printed;
    PrintXmlNode(printed, expanded, 0);
    EXPECT_EQ(printed.str(), ReadText(kFixtures / "demo_gui.expanded.xml"));
    // The walk also changes the text constants: LABEL must be gone once it is over, while LETTER
    // keeps its value.
    EXPECT_EQ(builder.GetShared().mTextConstants.count("LABEL"), 0u);
    EXPECT_EQ(builder.GetShared().mTextConstants.at("LETTER"), "2b");
}

} // namespace
} // namespace BuilderTest
