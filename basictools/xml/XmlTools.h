#pragma once

#include <map>
#include <memory>
#include <string>

#include <rapidxml/rapidxml.hpp>

// The thin layer through which the plug-in reads and writes its XML files.
// Parsing and the tree are rapidxml's; this adds file loading, readable parse
// errors, required-node checks, typed boolean getters, version attributes,
// document building and saving through the system's own printer.
namespace xml_tools
{

// The element every GUI and settings file wraps its content in.
inline constexpr char kRootNodeName[] = "rootnode";

using Document = rapidxml::xml_document<char>;
using Node = rapidxml::xml_node<char>;
using Attribute = rapidxml::xml_attribute<char>;

// GUI constants: name to number.
using Constants = std::map<std::string, double>;
// Text variables: name to replacement text.
using Variables = std::map<std::string, std::string>;

// A parsed document that owns the text it was parsed from. The document's
// names and values point into mText, so the two live and die together.
struct XmlDocumentHolder
{
    Document mDocument;
    std::string mText;
    // First top-level node that is not the XML declaration; null when none.
    Node* mFirstNode = nullptr;
};

// ---- Names, texts and children ----
// The one home of these readers: a file that needs them includes this header
// rather than keeping a renamed copy.

// The name and the value of a node or an attribute as texts.
inline std::string NameOf(const rapidxml::xml_base<char>& item)
{
    return std::string(item.name(), item.name_size());
}
inline std::string ValueOf(const rapidxml::xml_base<char>& item)
{
    return std::string(item.value(), item.value_size());
}

// The value of an attribute that may be missing: fallback when it is.
inline std::string ValueOr(const Attribute* attribute, const std::string& fallback = std::string())
{
    return attribute != nullptr ? ValueOf(*attribute) : fallback;
}

// The value of the node's first attribute of that name; empty when the node
// has none (GetAttributeValue below is the reading that requires it).
inline std::string OptionalAttributeValue(const Node& node, const char* name)
{
    return ValueOr(node.first_attribute(name));
}

// True for an element, false for text, comments and declarations.
inline bool IsElement(const Node& node)
{
    return node.type() == rapidxml::node_element;
}

// The node's first child element of that name; null when there is none.
inline const Node* FirstChildElement(const Node& node, const char* name)
{
    for (const Node* child = node.first_node(name); child != nullptr; child = child->next_sibling(name))
        if (IsElement(*child))
            return child;
    return nullptr;
}

// Whether the node has a child element of any name.
inline bool HasChildElement(const Node& node)
{
    for (const Node* child = node.first_node(); child != nullptr; child = child->next_sibling())
        if (IsElement(*child))
            return true;
    return false;
}

// ---- Checks and getters (every failure is a thrown Velkaro::CException) ----

// Throws, for a null node, context + ": " (when context is not empty) +
// "Node (" + nodeName + ") required not defined " with the caller's file and line.
void ThrowNodeRequired(const Node* node, const char* file, int line, const std::string& nodeName,
                       const std::string& context);

// The XML name of an attribute identifier: 0 "item", 1 "path", 2 "id",
// 3 "name"; other ids throw.
std::string GetAttributeName(int id);

// Only "0" and "1" are booleans: no trimming, no words.
bool ParseBool(const std::string& value, const std::string& nodeName, const std::string& attributeName);

bool GetBool(const Attribute* attribute, const std::string& nodeName);

// The value may name a constant, whose number rounded half away from zero
// must then be 0 or 1.
bool GetBoolWithConstants(const Attribute* attribute, const std::string& nodeName,
                          const Constants& constants);

// As GetBoolWithConstants, after the text variables have been substituted
// into the value; a substitution that yields "0" or "1" is accepted as such.
bool GetBoolWithVariables(const Attribute* attribute, const std::string& nodeName, const Constants& constants,
                          const Variables& variables);

// The value of the node's first attribute of that name (an empty name selects
// the first attribute); a missing attribute throws "Attribute (name) required
// not defined".
std::string GetAttributeValue(const Node* node, const std::string& name);

// Reads the required attribute "version" as major.minor.patch; returns true.
// A part that is not a number raises std::invalid_argument or std::out_of_range.
bool GetVersion(const Node* node, int& major, int& minor, int& patch);

// Always throws a CException naming the file, the parser's message and the
// text at the error position. text is the buffer that was parsed.
[[noreturn]] void ThrowParseError(const rapidxml::parse_error& error, const std::string& text,
                                  const std::string& fileName);

// ---- Building and copying (texts are copied into the document's pool) ----
// A null document allocates nothing and gives null.

Attribute* AppendAttribute(Document* document, Node* node, const std::string& name, const std::string& value);

// The new element is appended as parent's last child when a parent is given.
Node* AppendNode(Document* document, const std::string& name, Node* parent);

// An element under parent carrying the two attributes in this order.
Node* CreateAttribute(Document* document, const std::string& name, Node* parent, const std::string& firstName,
                      const std::string& firstValue, const std::string& secondName,
                      const std::string& secondValue);

// Copies source's attributes (values resolved against variables when the
// table is not empty) and, recursively, its element children, under the
// given name. Text content, comments and CDATA are not copied.
Node* CopyNode(Document* document, const std::string& name, Node* destinationParent, const Node* source,
               const Variables& variables);

// Appends the declaration (version "1.0", encoding "utf-8") and an element
// "rootnode" and returns that element; null when the pointer is empty.
Node* CreateDocument(const std::unique_ptr<Document>& document);

// ---- Loading and saving ----
// Paths must be absolute: nothing is ever read from or written into the
// process's working folder. A relative path is logged and refused.

// Appends the file's text to text and parses it in place into document; text
// must outlive the document. Line ends are read as single blanks, so the
// system's only line break inside a value is the reference "&#10;". False when
// the file cannot be opened or yields no text; a parse error throws.
bool LoadFile(const std::string& path, const std::unique_ptr<Document>& document, std::string& text,
              bool fullParse);

// As LoadFile, into a new holder that replaces the caller's on success.
bool LoadFileInPlace(const std::string& path, std::unique_ptr<XmlDocumentHolder>& holder, bool fullParse);

// LoadFile, then the first top-level element named "rootnode"; null when
// loading fails or there is none.
Node* LoadRootNode(const std::string& path, const std::unique_ptr<Document>& document, std::string& text,
                   bool fullParse);

// Prints the whole document into a temporary file beside path, checks that it
// was written and closed cleanly, and renames it over path. On any failure the
// previous file at path is left untouched and the result is false.
bool SaveFile(const std::string& path, const std::unique_ptr<Document>& document);

} // namespace xml_tools
