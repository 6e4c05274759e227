/*
 * Reads checked values out of rapidxml attributes and builds or copies element trees inside a
 * document. The boolean getters share one rule, that the final text must be exactly "0" or "1",
 * and differ in which tables they consult before applying it. The builders allocate from the
 * document's memory pool, so what they return stays owned by the document and must not be freed or
 * used after it. Reading failures throw, while a null document makes the builders return null.
 */
#include "basictools/xml/XmlTools.h"

#include <array>
#include <cmath>
#include <sstream>

#include "basictools/Exception.h"
#include "basictools/xml/UIBuilderUtils.h"

namespace xml_tools
{

namespace
{

// Attribute names by identifier, for GetAttributeName.
constexpr std::array<const char*, 4> kAttributeNames = {"item", "path", "id", "name"};

// Static texts of the declaration CreateDocument writes; not copied.
constexpr const char* kDeclarationVersion = "1.0";
constexpr const char* kDeclarationEncoding = "utf-8";

// Has to run before a getter dereferences the attribute; nodeName serves only the message.
void ThrowIfMissing(const Attribute* attribute, const std::string& nodeName)
{
    if (attribute == nullptr)
        Velkaro::ThrowCException("Attribute empty for node " + nodeName);
}

// The constant rounded half away from zero and written in decimal, the way
// ParseBool then reads it.
std::string RoundedConstantText(double value)
{
    // 0.5 becomes 1 and is accepted as true, 0.4 becomes 0, and 1.5 becomes 2, which ParseBool
    // refuses.
    const double rounded = std::round(value);
    if (rounded == 0.0)
        return "0"; // -0.4 rounds to -0, which is written as 0
    // The bound keeps the cast within long long, where an out-of-range conversion would be
    // undefined. Infinity and NaN fail the comparison too and take the stream path, whose text
    // ParseBool refuses.
    if (std::fabs(rounded) < 1e18)
        return std::to_string(static_cast<long long>(rounded));
    std::ostringstream text;
    text << rounded;
    return text.str();
}

// The terminator is copied as well, because the allocation calls pass no sizes and rapidxml then
// measures each text up to its zero byte.
const char* CopyToPool(Document& document, const std::string& text)
{
    return document.allocate_string(text.c_str(), text.size() + 1);
}

} // namespace

void ThrowNodeRequired(const Node* node, const char* file, int line, const std::string& nodeName,
                       const std::string& context)
{
    if (node != nullptr)
        return;
    std::string message = context.empty() ? std::string() : context + ": ";
    message += "Node (" + nodeName + ") required not defined ";
    Velkaro::ThrowCException(message, {file, line});
}

std::string GetAttributeName(int id)
{
    // Testing for a negative id first means the cast to an unsigned type cannot turn it into a
    // huge index.
    if (id < 0 || static_cast<std::size_t>(id) >= kAttributeNames.size())
        Velkaro::ThrowCException("Attribute name not defined for id " + std::to_string(id));
    return kAttributeNames[static_cast<std::size_t>(id)];
}

bool ParseBool(const std::string& value, const std::string& nodeName, const std::string& attributeName)
{
    if (value == "0")
        return false;
    if (value == "1")
        return true;
    Velkaro::ThrowCException("Invalid argument for attribute " + attributeName + " in node " + nodeName +
                             ": required 0 or 1 instead of : " + value);
}

bool GetBool(const Attribute* attribute, const std::string& nodeName)
{
    ThrowIfMissing(attribute, nodeName);
    return ParseBool(ValueOf(*attribute), nodeName, NameOf(*attribute));
}

bool GetBoolWithConstants(const Attribute* attribute, const std::string& nodeName, const Constants& constants)
{
    ThrowIfMissing(attribute, nodeName);
    const std::string value = ValueOf(*attribute);
    // The table is consulted before the literals, so a constant named "1" would win over the plain
    // reading. A constant of 0.6 gives "1" and so true.
    const auto constant = constants.find(value);
    if (constant != constants.end())
        return ParseBool(RoundedConstantText(constant->second), nodeName, NameOf(*attribute));
    return ParseBool(value, nodeName, NameOf(*attribute));
}

bool GetBoolWithVariables(const Attribute* attribute, const std::string& nodeName, const Constants& constants,
                          const Variables& variables)
{
    ThrowIfMissing(attribute, nodeName);
    const std::string value = ValueOf(*attribute);
    // Literals are settled first here, unlike in GetBoolWithConstants, so neither table can
    // redefine "0" or "1".
    if (value == "0" || value == "1")
        return value == "1";

    const std::string resolved = UIBuilderUtils::ResolveConstants(value, variables);
    // The lookup uses the substituted text: if substitution yields "SHOW" and the constant SHOW is
    // 0.7, the result is true.
    const auto constant = constants.find(resolved);
    if (constant != constants.end())
        return ParseBool(RoundedConstantText(constant->second), nodeName, NameOf(*attribute));
    if (resolved == "0" || resolved == "1")
        return resolved == "1";
    // Neither a literal, nor a constant, nor a variable giving one: the
    // message names the text as it stands in the file.
    return ParseBool(value, nodeName, NameOf(*attribute));
}

std::string GetAttributeValue(const Node* node, const std::string& name)
{
    const Attribute* attribute = nullptr;
    // rapidxml treats an empty but non-null name as a name to match, so selecting the first
    // attribute needs the call without arguments.
    if (node != nullptr)
        attribute = name.empty() ? node->first_attribute() : node->first_attribute(name.data(), name.size());
    // Covers a null node as well as a missing attribute, and has to throw for both because the
    // next line dereferences the pointer.
    UIBuilderUtils::CheckRequiredAttribute(attribute, __FILE__, __LINE__, name, "");
    return ValueOf(*attribute);
}

bool GetVersion(const Node* node, int& major, int& minor, int& patch)
{
    const std::string text = GetAttributeValue(node, "version");
    const std::size_t firstDot = text.find('.');
    if (firstDot == std::string::npos)
        Velkaro::ThrowCException("Version without . : " + text);
    const std::size_t secondDot = text.find('.', firstDot + 1);
    if (secondDot == std::string::npos)
        Velkaro::ThrowCException("Version without 2 . : " + text);

    // std::stoi stops at the first character that is not part of the number, so "3.12.4" is read
    // from "3.12.4", "12.4" and "4" as 3, 12 and 4. Text after the third number is ignored. The
    // outputs are assigned one by one, so a bad minor part throws after major has already changed.
    major = std::stoi(text);
    minor = std::stoi(text.substr(firstDot + 1));
    patch = std::stoi(text.substr(secondDot + 1));
    return true;
}

Attribute* AppendAttribute(Document* document, Node* node, const std::string& name, const std::string& value)
{
    if (document == nullptr)
        return nullptr;
    Attribute* attribute =
        document->allocate_attribute(CopyToPool(*document, name), CopyToPool(*document, value));
    // Without a node the attribute is returned unattached, still owned by the pool. Existing names
    // are not checked: a repeated name adds a second attribute, and a lookup by name keeps finding
    // the first.
    if (node != nullptr)
        node->append_attribute(attribute);
    return attribute;
}

Node* AppendNode(Document* document, const std::string& name, Node* parent)
{
    if (document == nullptr)
        return nullptr;
    Node* node = document->allocate_node(rapidxml::node_element, CopyToPool(*document, name));
    if (parent != nullptr)
        parent->append_node(node);
    return node;
}

Node* CreateAttribute(Document* document, const std::string& name, Node* parent, const std::string& firstName,
                      const std::string& firstValue, const std::string& secondName,
                      const std::string& secondValue)
{
    Node* node = AppendNode(document, name, parent);
    if (node == nullptr)
        return nullptr;
    AppendAttribute(document, node, firstName, firstValue);
    AppendAttribute(document, node, secondName, secondValue);
    return node;
}

// Recurses one call level per nested element. The copy is linked under destinationParent before
// source's children are walked, so destinationParent must not be source or lie below it, or the
// walk would reach its own output and never end. Source may belong to another document, since its
// texts are copied.
Node* CopyNode(Document* document, const std::string& name, Node* destinationParent, const Node* source,
               const Variables& variables)
{
    Node* copy = AppendNode(document, name, destinationParent);
    // A null source still leaves an empty element of the given name under the parent.
    if (copy == nullptr || source == nullptr)
        return copy;

    for (const Attribute* attribute = source->first_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute())
    {
        // Only values go through substitution; attribute and element names are carried over as
        // they stand.
        const std::string value = ValueOf(*attribute);
        AppendAttribute(document, copy, NameOf(*attribute),
                        variables.empty() ? value : UIBuilderUtils::ResolveConstants(value, variables));
    }
    // Only element children: a text, comment or CDATA child copied as an
    // element would become a nameless element, which no XML file can hold.
    for (const Node* child = source->first_node(); child != nullptr; child = child->next_sibling())
        if (child->type() == rapidxml::node_element)
            CopyNode(document, NameOf(*child), copy, child, variables);
    return copy;
}

// Expects an empty document: nothing is cleared, and the declaration is appended, so it would land
// behind nodes already there.
Node* CreateDocument(const std::unique_ptr<Document>& document)
{
    if (!document)
        return nullptr;
    Node* declaration = document->allocate_node(rapidxml::node_declaration);
    declaration->append_attribute(document->allocate_attribute("version", kDeclarationVersion));
    declaration->append_attribute(document->allocate_attribute("encoding", kDeclarationEncoding));
    document->append_node(declaration);

    // The pool keeps just the pointer to this name, which is valid because kRootNodeName has
    // static storage.
    Node* root = document->allocate_node(rapidxml::node_element, kRootNodeName);
    document->append_node(root);
    return root;
}

} // namespace xml_tools
