#include "basictools/xml/XmlPrinter.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <utf8cpp/utf8.h>

#include "basictools/Log.h"
#include "basictools/Logger.h"

namespace
{

using XmlNode = rapidxml::xml_node<char>;

constexpr const char* kXmlPrinterLogCategory = "internal";
constexpr const char* kReplacementCharacter = "&#xfffd;";

// Bytes of the sequence that a lead byte starts; 1 for a byte that cannot
// start one (a stray continuation byte, 0xF8..0xFF).
std::ptrdiff_t SequenceLength(unsigned char lead)
{
    if (lead >= 0xC0 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF7)
        return 4;
    return 1;
}

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The replacement for an ASCII byte, or null when it is written unchanged.
const char* EscapeFor(char byte, char keptQuote)
{
    if (byte == keptQuote)
        return nullptr;
    switch (byte)
    {
    case '\n':
        return "&#10;";
    case '"':
        return "&quot;";
    case '&':
        return "&amp;";
    case '\'':
        return "&apos;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    default:
        return nullptr;
    }
}

void WriteIndent(std::ostream& stream, int depth)
{
    for (int i = 0; i < depth; ++i)
        stream.put('\t');
}

void WriteRaw(std::ostream& stream, const char* text, std::size_t size)
{
    stream.write(text, static_cast<std::streamsize>(size));
}

// "&#x" + lower-case hexadecimal without leading zeros + ";", without
// touching the stream's format flags.
void WriteCharacterReference(std::ostream& stream, std::uint32_t codePoint)
{
    char digits[8];
    int count = 0;
    do
    {
        digits[count++] = "0123456789abcdef"[codePoint & 0xF];
        codePoint >>= 4;
    } while (codePoint != 0);
    stream << "&#x";
    while (count > 0)
        stream.put(digits[--count]);
    stream.put(';');
}

// Comments, CDATA, DOCTYPE and processing instructions have no escapes, so a
// zero byte there cannot be written in any form the reader takes back; the
// only one a parsed tree holds is the parser's own terminator (a processing
// instruction whose value follows its name without a blank loses its first
// byte to the name's). Written raw, it would end the file for the reader.
void WriteRawSection(std::ostream& stream, const char* text, std::size_t size)
{
    const char* run = text;
    const char* end = text + size;
    for (const char* it = text; it != end; ++it)
    {
        if (*it != '\0')
            continue;
        WriteRaw(stream, run, static_cast<std::size_t>(it - run));
        run = it + 1;
    }
    WriteRaw(stream, run, static_cast<std::size_t>(end - run));
}

bool IsReservedPiTarget(const XmlNode* node)
{
    const char* name = node->name();
    return node->name_size() == 3 && (name[0] == 'x' || name[0] == 'X') &&
           (name[1] == 'm' || name[1] == 'M') && (name[2] == 'l' || name[2] == 'L');
}

void WriteValue(std::ostream& stream, const XmlNode* node, char keptQuote)
{
    WriteEscapedXmlText(stream, node->value(), node->value() + node->value_size(), keptQuote);
}

void PrintElement(std::ostream& stream, const XmlNode* node, int depth)
{
    WriteIndent(stream, depth);
    stream.put('<');
    WriteRaw(stream, node->name(), node->name_size());
    PrintXmlAttributes(stream, node);

    const XmlNode* firstChild = node->first_node();
    if (firstChild == nullptr && node->value_size() == 0)
    {
        stream << "/>\n";
        return;
    }

    stream.put('>');
    if (firstChild == nullptr)
    {
        WriteValue(stream, node, 0);
    }
    else if (firstChild->next_sibling() == nullptr && firstChild->type() == rapidxml::node_data)
    {
        WriteValue(stream, firstChild, 0);
    }
    else
    {
        stream.put('\n');
        for (const XmlNode* child = firstChild; child != nullptr; child = child->next_sibling())
            PrintXmlNode(stream, child, depth + 1);
        WriteIndent(stream, depth);
    }
    stream << "</";
    WriteRaw(stream, node->name(), node->name_size());
    stream << ">\n";
}

} // namespace

void PrintXmlNode(std::ostream& stream, const XmlNode* node, int depth)
{
    if (node == nullptr)
        return;

    switch (node->type())
    {
    case rapidxml::node_document:
        for (const XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
            PrintXmlNode(stream, child, depth);
        stream.put('\n');
        break;

    case rapidxml::node_element:
        PrintElement(stream, node, depth);
        break;

    case rapidxml::node_data:
        WriteIndent(stream, depth);
        WriteValue(stream, node, 0);
        stream.put('\n');
        break;

    case rapidxml::node_cdata:
        WriteIndent(stream, depth);
        stream << "<![CDATA[";
        WriteRawSection(stream, node->value(), node->value_size());
        stream << "]]>\n";
        break;

    case rapidxml::node_comment:
        WriteIndent(stream, depth);
        stream << "<!--";
        WriteRawSection(stream, node->value(), node->value_size());
        stream << "-->\n";
        break;

    case rapidxml::node_declaration:
        WriteIndent(stream, depth);
        stream << "<?xml";
        PrintXmlAttributes(stream, node);
        // "<?xml?>" would read back as a processing instruction.
        if (node->first_attribute() == nullptr)
            stream.put(' ');
        stream << "?>\n";
        break;

    case rapidxml::node_doctype:
        WriteIndent(stream, depth);
        stream << "<!DOCTYPE ";
        WriteRawSection(stream, node->value(), node->value_size());
        stream << ">\n";
        break;

    case rapidxml::node_pi:
        // The target "xml" is reserved for the declaration, which is what
        // such an instruction would read back as: it is left out.
        if (IsReservedPiTarget(node))
        {
            GetLogger().Log(kXmlPrinterLogCategory, CLog::Warning,
                            "XML processing instruction with the reserved target \"",
                            std::string_view(node->name(), node->name_size()), "\" left out");
            break;
        }
        WriteIndent(stream, depth);
        stream << "<?";
        WriteRaw(stream, node->name(), node->name_size());
        stream.put(' ');
        WriteRawSection(stream, node->value(), node->value_size());
        stream << "?>\n";
        break;
    }
}

void PrintXmlAttributes(std::ostream& stream, const XmlNode* node)
{
    for (const rapidxml::xml_attribute<char>* attribute = node->first_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute())
    {
        const char* value = attribute->value();
        const char* valueEnd = value + attribute->value_size();
        const bool holdsDoubleQuote =
            std::string_view(value, attribute->value_size()).find('"') != std::string_view::npos;
        const char quote = holdsDoubleQuote ? '\'' : '"';

        stream.put(' ');
        WriteRaw(stream, attribute->name(), attribute->name_size());
        stream.put('=');
        stream.put(quote);
        WriteEscapedXmlText(stream, value, valueEnd, holdsDoubleQuote ? '"' : '\'');
        stream.put(quote);
    }
}

void WriteEscapedXmlText(std::ostream& stream, const char* begin, const char* end, char keptQuote)
{
    int replaced = 0;
    const char* run = begin; // start of the bytes still to be copied unchanged
    const char* it = begin;
    while (it != end)
    {
        const auto byte = static_cast<unsigned char>(*it);
        if (byte < 0x80)
        {
            // A control character written raw is lost or misread on the way
            // back (a zero byte ends the reader's text, a CR before a line end
            // is dropped): it goes out as its reference, which the reader
            // turns back into the same byte.
            if (byte < 0x20 && byte != '\t' && byte != '\n')
            {
                WriteRaw(stream, run, static_cast<std::size_t>(it - run));
                WriteCharacterReference(stream, byte);
                run = ++it;
                continue;
            }
            if (const char* escape = EscapeFor(*it, keptQuote))
            {
                WriteRaw(stream, run, static_cast<std::size_t>(it - run));
                stream << escape;
                run = it + 1;
            }
            ++it;
            continue;
        }

        WriteRaw(stream, run, static_cast<std::size_t>(it - run));
        const char* sequence = it;
        try
        {
            WriteCharacterReference(stream, utf8::next(it, end));
        }
        catch (const utf8::not_enough_room&)
        {
            // The sequence is cut by the end of the value: all that is left
            // is its lead and continuation bytes.
            it = end;
            stream << kReplacementCharacter;
            ++replaced;
        }
        catch (const utf8::invalid_code_point&)
        {
            // Well-formed bytes of a surrogate or a value beyond U+10FFFF.
            it = sequence + SequenceLength(byte);
            stream << kReplacementCharacter;
            ++replaced;
        }
        catch (const utf8::invalid_utf8&)
        {
            // A bad lead, an overlong form or a missing continuation byte:
            // the lead and the continuation bytes it owns become one
            // replacement, the first foreign byte is read again.
            it = sequence + 1;
            const char* sequenceEnd = sequence + SequenceLength(byte);
            while (it != end && it < sequenceEnd && IsContinuation(static_cast<unsigned char>(*it)))
                ++it;
            stream << kReplacementCharacter;
            ++replaced;
        }
        run = it;
    }
    WriteRaw(stream, run, static_cast<std::size_t>(end - run));

    if (replaced > 0)
        GetLogger().Log(kXmlPrinterLogCategory, CLog::Warning, "XML value with invalid UTF-8: ", replaced,
                        " broken sequence(s) written as U+FFFD");
}
