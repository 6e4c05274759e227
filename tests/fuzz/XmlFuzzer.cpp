// XML files (GUI, contents, preferences): the input is the file, loaded
// with the default flags and with the full parse (which the GUI's position
// saver uses) in turn. Oracles: the nesting scanner never
// counts fewer levels than the parsed tree has (else a deep file would reach
// the parser's recursion), nor more than one level beyond; a file that loads
// is saved by the system's printer without a zero byte, loads again with
// the same flags, and gives the same tree: same names, attributes and
// single texts byte for byte, mixed-content texts equal but for the blanks
// the printer's layout adds. Allocation cap and time bound:
// -rss_limit_mb=2048 -malloc_limit_mb=512 -timeout=300.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <utf8cpp/utf8.h>

#include "basictools/Exception.h"
#include "basictools/xml/XmlNestingDepth.h"
#include "basictools/xml/XmlTools.h"
#include "tests/fuzz/FuzzSupport.h"

namespace
{

using xml_tools::Node;

std::string_view ValueOf(const Node* node)
{
    return {node->value(), node->value_size()};
}

std::string_view NameOf(const Node* node)
{
    return {node->name(), node->name_size()};
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string WithoutBlanks(std::string_view text)
{
    std::string out;
    for (char c : text)
        if (!IsBlank(c))
            out += c;
    return out;
}

std::string WithoutZeroBytes(std::string_view text)
{
    std::string out;
    for (char c : text)
        if (c != '\0')
            out += c;
    return out;
}

// A value the printer must keep byte for byte; broken UTF-8 is written as
// U+FFFD on purpose, so such a value only has to come back as valid UTF-8.
bool SameValue(std::string_view original, std::string_view reloaded)
{
    if (utf8::is_valid(original.begin(), original.end()))
        return original == reloaded;
    return utf8::is_valid(reloaded.begin(), reloaded.end());
}

// Element nesting of the tree: the element itself counts one.
std::size_t TreeDepth(const Node* node)
{
    std::size_t deepest = 0;
    for (const Node* child = node->first_node(); child != nullptr; child = child->next_sibling())
        if (child->type() == rapidxml::node_element)
            deepest = std::max(deepest, TreeDepth(child));
    return node->type() == rapidxml::node_element ? deepest + 1 : deepest;
}

// The printer leaves out processing instructions with the reserved target.
bool IsLeftOut(const Node* node)
{
    return node->type() == rapidxml::node_pi && node->name_size() == 3 && (node->name()[0] | 0x20) == 'x' &&
           (node->name()[1] | 0x20) == 'm' && (node->name()[2] | 0x20) == 'l';
}

bool HasPrintedNode(const Node* document)
{
    for (const Node* child = document->first_node(); child != nullptr; child = child->next_sibling())
        if (!IsLeftOut(child))
            return true;
    return false;
}

// The children as the printer lays them out again: in an element with more
// than one child each text gets a line of its own, so neighbouring texts
// merge on reload and only their non-blank bytes are compared.
struct Child
{
    const Node* mNode = nullptr; // null: a run of texts
    std::string mText;           // the run's non-blank bytes
    bool mValidUtf8 = true;      // every text of the run, before its blanks went
};

std::vector<Child> LaidOutChildren(const Node* node)
{
    std::vector<Child> children;
    for (const Node* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (IsLeftOut(child))
            continue;
        if (child->type() != rapidxml::node_data)
        {
            children.push_back({child, {}});
            continue;
        }
        if (children.empty() || children.back().mNode != nullptr)
            children.push_back({nullptr, {}});
        // Validity is judged per text as read: dropping blanks can join two
        // stray bytes into a well-formed sequence the printer never saw.
        const std::string_view value = ValueOf(child);
        children.back().mValidUtf8 = children.back().mValidUtf8 && utf8::is_valid(value.begin(), value.end());
        children.back().mText += WithoutBlanks(value);
    }
    std::erase_if(children, [](const Child& c) { return c.mNode == nullptr && c.mText.empty(); });
    return children;
}

bool SameAttributes(const Node* a, const Node* b)
{
    const xml_tools::Attribute* x = a->first_attribute();
    const xml_tools::Attribute* y = b->first_attribute();
    for (; x != nullptr && y != nullptr; x = x->next_attribute(), y = y->next_attribute())
    {
        if (std::string_view(x->name(), x->name_size()) != std::string_view(y->name(), y->name_size()))
            return false;
        if (!SameValue({x->value(), x->value_size()}, {y->value(), y->value_size()}))
            return false;
    }
    return x == nullptr && y == nullptr;
}

bool SameTree(const Node* a, const Node* b, std::string& where);

bool SameChildren(const Node* a, const Node* b, std::string& where)
{
    const Node* onlyA = a->first_node();
    const Node* onlyB = b->first_node();
    const bool singleText =
        onlyA != nullptr && onlyA->next_sibling() == nullptr && onlyA->type() == rapidxml::node_data;
    if (singleText && a->type() == rapidxml::node_element)
    {
        // Written on the element's own line, exactly.
        if (onlyB == nullptr || onlyB->next_sibling() != nullptr || onlyB->type() != rapidxml::node_data ||
            !SameValue(ValueOf(onlyA), ValueOf(onlyB)))
        {
            where = "the text of <" + std::string(NameOf(a)) + ">";
            return false;
        }
        return true;
    }
    const std::vector<Child> x = LaidOutChildren(a);
    const std::vector<Child> y = LaidOutChildren(b);
    if (x.size() != y.size())
    {
        where = "the children of <" + std::string(NameOf(a)) + ">";
        return false;
    }
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        if ((x[i].mNode == nullptr) != (y[i].mNode == nullptr))
        {
            where = "the kinds of children of <" + std::string(NameOf(a)) + ">";
            return false;
        }
        if (x[i].mNode == nullptr)
        {
            const bool same = x[i].mValidUtf8 ? x[i].mText == y[i].mText
                                              : utf8::is_valid(y[i].mText.begin(), y[i].mText.end());
            if (!same)
            {
                where = "the mixed text of <" + std::string(NameOf(a)) + ">";
                return false;
            }
        }
        else if (!SameTree(x[i].mNode, y[i].mNode, where))
            return false;
    }
    return true;
}

bool SameTree(const Node* a, const Node* b, std::string& where)
{
    if (a->type() != b->type())
    {
        where = "a node's kind";
        return false;
    }
    switch (a->type())
    {
    case rapidxml::node_document:
        return SameChildren(a, b, where);
    case rapidxml::node_element:
        if (NameOf(a) != NameOf(b) || !SameAttributes(a, b))
        {
            where = "the name or attributes of <" + std::string(NameOf(a)) + ">";
            return false;
        }
        return SameChildren(a, b, where);
    case rapidxml::node_declaration:
        if (!SameAttributes(a, b))
        {
            where = "the declaration";
            return false;
        }
        return true;
    case rapidxml::node_pi:
    {
        // The target's terminator may have taken the value's first byte;
        // the printer puts one blank before the value, which the reader skips.
        std::string value = WithoutZeroBytes(ValueOf(a));
        value.erase(0, value.find_first_not_of(" \t\r\n"));
        if (NameOf(a) != NameOf(b) || value != ValueOf(b))
        {
            where = "a processing instruction";
            return false;
        }
        return true;
    }
    default:
        if (ValueOf(a) != ValueOf(b))
        {
            where = "a comment, CDATA or DOCTYPE";
            return false;
        }
        return true;
    }
}

// The text the loader parses: every line feed read as a blank, the CR of a
// CR LF dropped.
std::string AsLoaded(std::string_view file)
{
    std::string text;
    for (std::size_t i = 0; i < file.size(); ++i)
    {
        if (file[i] == '\n')
            text += ' ';
        else if (file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n')
            continue;
        else
            text += file[i];
    }
    return text;
}

} // namespace

namespace
{

void LoadSaveAndReload(const std::string& path, std::string_view file, bool fullParse)
{

    auto document = std::make_unique<xml_tools::Document>();
    std::string text;
    try
    {
        if (!xml_tools::LoadFile(path, document, text, fullParse))
            return;
    }
    catch (const Velkaro::CException&)
    {
        return; // refused with a message, which is all a bad file gets
    }

    const std::string loaded = AsLoaded(file);
    const std::size_t measured = xml_tools::MeasureXmlNestingDepth(loaded.c_str(), fullParse, 1u << 20);
    const std::size_t tree = TreeDepth(document.get());
    FUZZ_EXPECT(measured + 1 >= tree, "the scanner counted " + std::to_string(measured) +
                                          " levels, the tree has " + std::to_string(tree));
    FUZZ_EXPECT(measured <= tree, "the scanner counted " + std::to_string(measured) +
                                      " levels, the tree has " + std::to_string(tree));

    if (!HasPrintedNode(document.get()))
        return; // nothing to save: the printer writes a blank line, which loads as no file
    const std::string savedPath = Velkaro::Fuzz::ScratchFolder() + "/saved.xml";
    FUZZ_EXPECT(xml_tools::SaveFile(savedPath, document), "a loaded document could not be saved");
    std::ifstream savedFile(savedPath, std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(savedFile)), std::istreambuf_iterator<char>());
    FUZZ_EXPECT(saved.find('\0') == std::string::npos, "the saved file holds a zero byte");
    auto reloaded = std::make_unique<xml_tools::Document>();
    std::string reloadedText;
    try
    {
        FUZZ_EXPECT(xml_tools::LoadFile(savedPath, reloaded, reloadedText, fullParse),
                    "the saved file is empty");
    }
    catch (const Velkaro::CException& error)
    {
        FUZZ_EXPECT(false, std::string("the saved file does not load: ") + error.what());
    }
    std::string where;
    FUZZ_EXPECT(SameTree(document.get(), reloaded.get(), where),
                "the saved file reads back different: " + where);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = Velkaro::Fuzz::WriteScratchFile("input.xml", data, size);
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    LoadSaveAndReload(path, file, false);
    LoadSaveAndReload(path, file, true);
    return 0;
}
