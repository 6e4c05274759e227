#pragma once

#include <ostream>

#include <rapidxml/rapidxml.hpp>

// The system's own XML printer: rapidxml's indented layout (one tab per
// depth), but every escaped value comes out as pure ASCII. A line feed in a
// value is written as "&#10;" (the loader reads raw line ends as blanks, so
// this is the only form in which a line break survives), every other control
// character but the tab (a zero byte included) and every non-ASCII character
// as a hexadecimal character reference. Sections without escapes (comments,
// CDATA, DOCTYPE, processing instructions) never carry a zero byte out. A
// processing instruction with the reserved target "xml" (in any case) is
// left out with a warning: written, it would read back as a declaration.

// Writes node and everything below it; every node ends with a line feed and a
// document adds one more.
void PrintXmlNode(std::ostream& stream, const rapidxml::xml_node<char>* node, int depth);

// Writes the node's attributes, each preceded by one blank. A value holding a
// double quote is written in single quotes, any other in double quotes.
void PrintXmlAttributes(std::ostream& stream, const rapidxml::xml_node<char>* node);

// Writes [begin, end) escaped; keptQuote is the one quote character written
// unescaped (0 for none). Each broken UTF-8 sequence is written as U+FFFD
// ("&#xfffd;") and the value is reported with one warning line, so one bad
// value never costs the rest of the file.
void WriteEscapedXmlText(std::ostream& stream, const char* begin, const char* end, char keptQuote);
