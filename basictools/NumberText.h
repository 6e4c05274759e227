#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Numbers in the text of files, resources and messages, read and written with
// "." as the decimal point whatever the process's numeric locale: a host may
// set one with a decimal comma, and strtod, stof, atof and printf follow it
// ("0.5" then reads as 0 and 0.5 prints as "0,5").
//
// The readers take what strtod takes in the "C" locale: leading white space,
// one sign, decimal digits with an optional point and exponent, "0x"
// hexadecimal digits with an optional "p" exponent, "inf", "infinity", "nan".
// Beyond the type's range a value is infinite, below it zero (with its sign).
namespace Velkaro::NumberText
{

// strtod: the leading number; *used receives how many characters it took
// (0 when there is none, and the value is then 0).
double LeadingDouble(std::string_view text, std::size_t* used = nullptr) noexcept;
// strtof.
float LeadingFloat(std::string_view text, std::size_t* used = nullptr) noexcept;

// std::stod: the leading number, refused with std::invalid_argument when the
// text does not start with one and std::out_of_range when it lies beyond or
// below the type's range; *used as for LeadingDouble.
double StrictDouble(std::string_view text, std::size_t* used = nullptr);
// std::stof.
float StrictFloat(std::string_view text, std::size_t* used = nullptr);

// printf's "%.*f": decimals after the point (negative counts as 6).
std::string Fixed(double value, int decimals);
// printf's "%.*g": significant digits (0 counts as 1, negative as 6).
std::string General(double value, int precision);

} // namespace Velkaro::NumberText
