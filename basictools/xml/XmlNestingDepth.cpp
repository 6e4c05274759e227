/*
 * Measures how deep the elements of an XML text are nested, without building a tree or recursing,
 * so that a caller can refuse a text before a recursive parser runs on it. MeasureXmlNestingDepth
 * keeps the count of open elements and handles text and closing tags itself; ScanNestingNode
 * passes over the rest. The helpers share one cursor, moved by reference, and rely on the text's
 * terminating zero to stop. Where the parser would throw, scanning ends with the depth reached so
 * far.
 */
#include "basictools/xml/XmlNestingDepth.h"

#include <rapidxml/rapidxml.hpp>

#include <cstring>

namespace xml_tools
{
namespace
{

// The parser's own character classes, so that the scanner ends a name, a
// value or a text exactly where the parser does.
using NestingParserTables = rapidxml::internal::lookup_tables<0>;

enum class NestingStep
{
    Error, // the parser throws here
    Leaf,  // a node without contents was passed
    Open,  // an element's contents begin
};

// Where char is signed, a byte above 0x7F would be a negative index into the parser's tables.
unsigned char NestingByte(char c)
{
    return static_cast<unsigned char>(c);
}

bool IsNestingBlank(char c)
{
    return NestingParserTables::lookup_whitespace[NestingByte(c)] != 0;
}

bool IsNestingNameChar(char c)
{
    return NestingParserTables::lookup_node_name[NestingByte(c)] != 0;
}

bool IsNestingAttributeNameChar(char c)
{
    return NestingParserTables::lookup_attribute_name[NestingByte(c)] != 0;
}

void SkipNestingBlanks(const char*& p)
{
    while (IsNestingBlank(*p))
        ++p;
}

// Moves past the next occurrence of the terminator; false at the text's end.
bool SkipPastNestingTerminator(const char*& p, const char* terminator)
{
    // Compares afresh from each position, so "--->" still ends at "-->" although the first try
    // fails. The zero at the text's end matches no terminator character, so a comparison can't run
    // past it.
    for (;; ++p)
    {
        const char* a = p;
        const char* b = terminator;
        while (*b != '\0' && *a == *b)
        {
            ++a;
            ++b;
        }
        if (*b == '\0')
        {
            p = a;
            return true;
        }
        if (*p == '\0')
            return false;
    }
}

// True also when there are no attributes. p is then at the first character that can't start a
// name, and the caller checks whether the tag ends there.
bool SkipNestingAttributes(const char*& p)
{
    while (IsNestingAttributeNameChar(*p))
    {
        ++p;
        while (IsNestingAttributeNameChar(*p))
            ++p;
        SkipNestingBlanks(p);
        if (*p != '=')
            return false;
        ++p;
        SkipNestingBlanks(p);
        const char quote = *p;
        if (quote != '\'' && quote != '"')
            return false;
        ++p;
        // The parser's value ends at its quote or at the text's end, as
        // strchr finds them (many bytes a step: values are much of a file).
        const char* end = std::strchr(p, quote);
        p = end != nullptr ? end : p + std::strlen(p);
        if (*p != quote)
            return false;
        ++p;
        SkipNestingBlanks(p);
    }
    return true;
}

bool SkipNestingDoctype(const char*& p)
{
    while (*p != '>')
    {
        if (*p == '\0')
            return false;
        if (*p != '[')
        {
            ++p;
            continue;
        }
        ++p;
        // A '>' between the brackets doesn't end the doctype. The loop's increment also runs after
        // the last ']', which leaves p just behind it.
        for (int depth = 1; depth > 0; ++p)
        {
            if (*p == '[')
                ++depth;
            else if (*p == ']')
                --depth;
            else if (*p == '\0')
                return false;
        }
    }
    ++p;
    return true;
}

NestingStep NestingLeaf(bool passed)
{
    return passed ? NestingStep::Leaf : NestingStep::Error;
}

// p stands just after the '<' of a node that is not a closing tag.
NestingStep ScanNestingNode(const char*& p, bool fullParse)
{
    if (*p == '?')
    {
        ++p;
        // The blank is part of the test: "<?xml-stylesheet" fails it and is passed as a processing
        // instruction. The comparisons stop at the first mismatch, so a short text isn't read past
        // its zero.
        if ((p[0] == 'x' || p[0] == 'X') && (p[1] == 'm' || p[1] == 'M') && (p[2] == 'l' || p[2] == 'L') &&
            IsNestingBlank(p[3]))
        {
            p += 4;
            if (!fullParse)
                return NestingLeaf(SkipPastNestingTerminator(p, "?>"));
            SkipNestingBlanks(p);
            if (!SkipNestingAttributes(p) || p[0] != '?' || p[1] != '>')
                return NestingStep::Error;
            p += 2;
            return NestingStep::Leaf;
        }
        if (fullParse && !IsNestingNameChar(*p))
            return NestingStep::Error; // a processing instruction without a target
        return NestingLeaf(SkipPastNestingTerminator(p, "?>"));
    }
    if (*p == '!')
    {
        if (p[1] == '-' && p[2] == '-')
        {
            p += 3;
            return NestingLeaf(SkipPastNestingTerminator(p, "-->"));
        }
        if (p[1] == '[' && p[2] == 'C' && p[3] == 'D' && p[4] == 'A' && p[5] == 'T' && p[6] == 'A' &&
            p[7] == '[')
        {
            p += 8;
            return NestingLeaf(SkipPastNestingTerminator(p, "]]>"));
        }
        if (p[1] == 'D' && p[2] == 'O' && p[3] == 'C' && p[4] == 'T' && p[5] == 'Y' && p[6] == 'P' &&
            p[7] == 'E' && IsNestingBlank(p[8]))
        {
            p += 9;
            return NestingLeaf(SkipNestingDoctype(p));
        }
        ++p;
        return NestingLeaf(SkipPastNestingTerminator(p, ">"));
    }

    const char* name = p;
    while (IsNestingNameChar(*p))
        ++p;
    if (p == name)
        return NestingStep::Error;
    SkipNestingBlanks(p);
    if (!SkipNestingAttributes(p))
        return NestingStep::Error;
    // Contents are what add a level: "<a></a>" opens one, while "<a/>" is a leaf and leaves the
    // depth alone.
    if (*p == '>')
    {
        ++p;
        return NestingStep::Open;
    }
    if (p[0] == '/' && p[1] == '>')
    {
        p += 2;
        return NestingStep::Leaf;
    }
    return NestingStep::Error;
}

} // namespace

std::size_t MeasureXmlNestingDepth(const char* text, bool fullParse, std::size_t stopAbove)
{
    if (text == nullptr)
        return 0;
    const char* p = text;
    if (NestingByte(p[0]) == 0xEF && NestingByte(p[1]) == 0xBB && NestingByte(p[2]) == 0xBF)
        p += 3;

    std::size_t depth = 0;
    std::size_t deepest = 0;
    for (;;)
    {
        SkipNestingBlanks(p);
        if (*p == '\0')
            return deepest; // the end of the document, or an error inside an element
        if (*p != '<')
        {
            // Text is allowed inside an element; at the top level it is an error that ends the
            // scan.
            if (depth == 0)
                return deepest;
            while (NestingParserTables::lookup_text[NestingByte(*p)] != 0)
                ++p;
            continue;
        }
        // The name in a closing tag isn't compared with the opening one, as the count alone
        // matters. With depth 0, "</" falls through to ScanNestingNode, which finds no name and
        // reports an error, so depth can't drop below zero.
        if (depth > 0 && p[1] == '/')
        {
            p += 2;
            while (IsNestingNameChar(*p))
                ++p;
            SkipNestingBlanks(p);
            if (*p != '>')
                return deepest;
            ++p;
            --depth;
            continue;
        }
        ++p;
        const NestingStep step = ScanNestingNode(p, fullParse);
        if (step == NestingStep::Error)
            return deepest;
        if (step == NestingStep::Open)
        {
            ++depth;
            if (depth > deepest)
                deepest = depth;
            // Stops at the first level beyond the limit, so the result is at most stopAbove + 1:
            // with a limit of 2, "<a><b><c>" returns 3 whatever follows.
            if (deepest > stopAbove)
                return deepest;
        }
    }
}

} // namespace xml_tools
