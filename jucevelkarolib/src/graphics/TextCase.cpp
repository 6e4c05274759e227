/*
 * Turns text to upper case one Unicode character at a time, using a UTF-8 locale's case rules
 * rather than those of the C locale. The std::string form decodes its UTF-8 bytes, passes through
 * the juce::String form and encodes the result again.
 */
#include "jucevelkarolib/src/graphics/TextCase.h"

#include <locale.h>
#include <wctype.h>

namespace Velkaro::JuceVelkaroLib
{

namespace
{
// A UTF-8 character-class locale made once and kept for the process; null
// when the system has none (then the process locale is used).
locale_t UnicodeLocale()
{
    static const locale_t locale = []
    {
        locale_t made = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (made == static_cast<locale_t>(nullptr))
            made = newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(nullptr));
        return made;
    }();
    return locale;
}
} // namespace

juce::String ToUpperCase(const juce::String& text)
{
    const locale_t locale = UnicodeLocale();
    juce::String result;
    result.preallocateBytes(text.getNumBytesAsUTF8() + 1);
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const juce::juce_wchar c = p.getAndAdvance();
        // One character gives one character, so a letter whose upper case needs two, such as the
        // German sharp s, is never expanded to SS.
        const wint_t upper = locale != static_cast<locale_t>(nullptr)
                                 ? towupper_l(static_cast<wint_t>(c), locale)
                                 : towupper(static_cast<wint_t>(c));
        result += juce::String::charToString(static_cast<juce::juce_wchar>(upper));
    }
    return result;
}

std::string ToUpperCaseUtf8(const std::string& text)
{
    return ToUpperCase(juce::String::fromUTF8(text.data(), static_cast<int>(text.size()))).toStdString();
}

} // namespace Velkaro::JuceVelkaroLib
