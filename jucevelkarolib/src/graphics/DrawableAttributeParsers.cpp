/*
 * Turns short flag words of the GUI XML into bit masks, one for sides and corners and one for text
 * justification. Both parsers first try the text as a number and fall back to reading one or two
 * letters, case-insensitively, when no digits were taken. The element or drawable name passed in
 * serves only the exception texts.
 */
#include "jucevelkarolib/src/graphics/DrawableAttributeParsers.h"

#include <cctype>
#include <cstdlib>

#include "basictools/Exception.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{
// Parses the leading number as strtol does in base 0; converted tells whether
// any character was taken.
long LeadingNumber(const std::string& text, bool& converted)
{
    // Base 0 lets the prefix choose the radix: "0x24" gives 36 and "010" gives 8. Trailing text is
    // ignored, so "1px" gives 1.
    const char* begin = text.c_str();
    char* end = nullptr;
    const long number = std::strtol(begin, &end, 0);
    converted = end != begin;
    return number;
}

std::string Quoted(const std::string& text)
{
    return ": \"" + text + "\".";
}
} // namespace

int GetSidesFromAttribute(const std::string& text, const std::string& name)
{
    bool converted = false;
    const long number = LeadingNumber(text, converted);
    if (number != 0)
        return number == 1 ? 15 : 0;
    // A written "0" means no sides. Letters also leave number at 0 but convert nothing, so this
    // flag is what tells the two apart.
    if (converted)
        return 0;
    // Two letters are the limit, so three sides cannot be spelled: "tbl" throws.
    if (text.empty() || text.size() > 2)
        ThrowCException("Bad corner flag for drawable " + name + Quoted(text), {"GetSidesFromAttribute"});
    // Bits are joined with OR, so "bl" gives 2 | 4 = 6 and a repeated letter changes nothing.
    int sides = 0;
    for (const char raw : text)
    {
        // The cast is needed because std::tolower is undefined for negative char values, which
        // non-ASCII bytes can be.
        switch (std::tolower(static_cast<unsigned char>(raw)))
        {
        case 'a':
            sides |= 15;
            break;
        case 'b':
            sides |= 2;
            break;
        case 'l':
            sides |= 4;
            break;
        case 'r':
            sides |= 8;
            break;
        case 't':
            sides |= 1;
            break;
        default:
            ThrowCException("Unknown Corner flag '" + std::string(1, raw) + "' for drawable " + name +
                                Quoted(text),
                            {"GetSidesFromAttribute"});
        }
    }
    return sides;
}

int GetJustificationFromAttribute(const std::string& text, const std::string& name)
{
    bool converted = false;
    const long number = LeadingNumber(text, converted);
    if (number != 0)
        return static_cast<int>(number);
    if (converted)
        return 0;
    if (text.empty() || text.size() > 2)
        ThrowCException("Bad justification type for drawable " + name + Quoted(text),
                        {"GetJustificationFromAttribute"});
    // Flags are added, not ORed, which is sound only because the counters below reject a second
    // letter on the same axis: "ll" would otherwise sum to 2, the value of "r".
    int flags = 0;
    int horizontal = 0;
    int vertical = 0;
    for (const char raw : text)
    {
        switch (std::tolower(static_cast<unsigned char>(raw)))
        {
        case 'l':
            flags += 1;
            ++horizontal;
            break;
        case 'r':
            flags += 2;
            ++horizontal;
            break;
        case 'j':
            flags += 64;
            ++horizontal;
            break;
        case 't':
            flags += 8;
            ++vertical;
            break;
        case 'b':
            flags += 16;
            ++vertical;
            break;
        // Sets nothing itself; centring comes from the axis defaults below, so "cl" equals "l".
        case 'c':
            break;
        default:
            ThrowCException("Unknown justification flag '" + std::string(1, raw) + "' for drawable " + name +
                                Quoted(text),
                            {"GetJustificationFromAttribute"});
        }
    }
    if (horizontal > 1)
        ThrowCException("2 horizontal flags in justification type for drawable " + name + Quoted(text),
                        {"GetJustificationFromAttribute"});
    if (vertical > 1)
        ThrowCException("2 vertical flags in justification type for drawable " + name + Quoted(text),
                        {"GetJustificationFromAttribute"});
    // An axis without a letter is centred: "b" gives 16 + 4 = 20, "l" gives 1 + 32 = 33 and "c"
    // gives 4 + 32 = 36.
    if (horizontal == 0)
        flags += 4;
    if (vertical == 0)
        flags += 32;
    return flags;
}

} // namespace Velkaro::JuceVelkaroLib
