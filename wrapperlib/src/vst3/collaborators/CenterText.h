#pragma once

#include <cstdint>
#include <string>

namespace Velkaro::WrapperLib
{

// Centres text in exactly width characters for the controller keyboards'
// fixed-width display: cut to width, then blanks on both sides, the odd one
// at the end. A negative width gives an empty text.
std::string CenterText(const std::string& text, int32_t width);

} // namespace Velkaro::WrapperLib
