/*
 * Fits a string to a fixed width, counted in bytes.
 */
#include "wrapperlib/src/vst3/collaborators/CenterText.h"

namespace Velkaro::WrapperLib
{

std::string CenterText(const std::string& text, int32_t width)
{
    if (width <= 0)
        return std::string();
    const auto columns = static_cast<size_t>(width);
    std::string kept = text.size() > columns ? text.substr(0, columns) : text;
    const size_t pad = columns - kept.size();
    // Width 8 with "abc": pad is 5 and side 2, giving two blanks before and three after.
    const size_t side = pad / 2;
    std::string result(side, ' ');
    result += kept;
    result.append(side + pad % 2, ' ');
    return result;
}

} // namespace Velkaro::WrapperLib
