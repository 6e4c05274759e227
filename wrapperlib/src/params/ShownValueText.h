#pragma once

#include <string>

namespace Velkaro::WrapperLib
{

class ParamDescriptor;

// The text the editor shows for a parameter's normalised value: the item
// for a choice, else the plain value with the decimals its magnitude calls
// for and the unit as a musician reads it ("250 ms", "-3.00 dB", "50.0 %",
// "L 50"). The editor's read-outs and the edit history both show it.
std::string ShownValueText(const ParamDescriptor& descriptor, float normalized);

// A number's text under a unit: a two-unit time ("s-ms", "ms-s") in
// whichever of its units reads best, any other unit after a blank.
std::string TextWithUnit(const std::string& number, const std::string& unit);

// The descriptor's unit, "noUnit" read as none.
std::string DescriptorUnit(const ParamDescriptor& descriptor);

} // namespace Velkaro::WrapperLib
