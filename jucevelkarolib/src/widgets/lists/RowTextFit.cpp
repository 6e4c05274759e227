#include "jucevelkarolib/src/widgets/lists/RowTextFit.h"

namespace Velkaro::JuceVelkaroLib
{

std::string FitRowTextAtWords(const std::string& text, float width,
                              const std::function<float(const std::string&)>& measure)
{
    if (measure(text) <= width)
        return text;
    static const std::string kMore = "...";
    std::string fitted;
    for (std::size_t end = text.find(' '); end != std::string::npos; end = text.find(' ', end + 1))
    {
        // A word's end: the text before the blank, without the blanks and
        // the lone separators (":", ">", "|") a cut line would end with.
        std::size_t last = end;
        while (last > 0 && (text[last - 1] == ' ' || text[last - 1] == ':' || text[last - 1] == '>' ||
                            text[last - 1] == '|'))
            --last;
        if (last == 0)
            continue;
        const std::string candidate = text.substr(0, last) + kMore;
        if (measure(candidate) > width)
            break;
        fitted = candidate;
    }
    if (!fitted.empty())
        return fitted;
    const std::size_t firstEnd = text.find(' ');
    return firstEnd == std::string::npos ? text : text.substr(0, firstEnd) + kMore;
}

} // namespace Velkaro::JuceVelkaroLib
