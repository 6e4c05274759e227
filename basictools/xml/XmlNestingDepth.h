#pragma once

#include <cstddef>

// The XML parser descends one call level per nested element, so a hostile
// file of some ten thousand nested elements would overflow the stack of
// whatever thread loads it. Files are measured with this scanner before
// they are parsed and refused beyond kMaxXmlNestingDepth.
namespace xml_tools
{

// Far above any GUI, contents or preset file the system writes.
inline constexpr std::size_t kMaxXmlNestingDepth = 256;

// How deep the parser would nest elements while parsing the zero-terminated
// text with (fullParse) or without the full-parse flags; counting stops just
// above stopAbove. Follows the parser's own reading of names, quoted values,
// comments, CDATA, DOCTYPE and processing instructions, and stops where the
// parser would report an error, since it descends no further there either.
std::size_t MeasureXmlNestingDepth(const char* text, bool fullParse, std::size_t stopAbove);

} // namespace xml_tools
