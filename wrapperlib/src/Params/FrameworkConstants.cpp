/*
 * Serves fixed lookup tables and compares dotted version strings. Each table is a function-local
 * static, built on the first call and returned by const reference, so callers share one instance.
 * The number-to-name and name-to-number tables are inverses and have to agree. Version texts are
 * split into three integers, and both comparisons go through that one split.
 */
#include "wrapperlib/src/Params/FrameworkConstants.h"

#include "jucevelkarolib/src/actions/layout/EasingCurves.h"

#include <cctype>
#include <climits>
#include <tuple>

namespace Velkaro::WrapperLib
{

const std::unordered_map<int, std::string>& TutorialElementNames()
{
    static const std::unordered_map<int, std::string> names = {
        {0, TutorialTitle}, {1, TutorialHeader},   {2, TutorialBody},  {3, TutorialHeader2},
        {4, TutorialBody2}, {5, TutorialHeader3},  {6, TutorialBody3}, {7, TutorialTips},
        {8, TutorialImage}, {9, TutorialMainTitle}};
    return names;
}

const std::unordered_map<int, int>& TutorialElementOrder()
{
    static const std::unordered_map<int, int> order = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4},
                                                       {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}};
    return order;
}

const std::unordered_map<std::string, int>& TutorialElementIds()
{
    // Built by inverting TutorialElementNames, so a new element's number and name need adding only
    // there. Names must be unique: emplace keeps whichever duplicate it meets first, and the
    // iteration order of an unordered map is unspecified.
    static const std::unordered_map<std::string, int> ids = []
    {
        std::unordered_map<std::string, int> table;
        for (const auto& [number, name] : TutorialElementNames())
            table.emplace(name, number);
        return table;
    }();
    return ids;
}

int GetEasingFunctionNumber(std::string_view name) noexcept
{
    // The result is the enumerator's integer value, so reordering that enum would change the
    // numbers callers see.
    return static_cast<int>(JuceVelkaroLib::EasingTypeFromName(name));
}

const std::unordered_map<int, std::string>& SwitchStateNames()
{
    static const std::unordered_map<int, std::string> names = {{1, "SwitchOn"}, {2, "SwitchOff"}};
    return names;
}

const std::unordered_map<std::string, int>& SwitchStateIds()
{
    // Written by hand, unlike TutorialElementIds, so edit it together with SwitchStateNames.
    // Numbering starts at 1; 0 has no entry.
    static const std::unordered_map<std::string, int> ids = {{"SwitchOn", 1}, {"SwitchOff", 2}};
    return ids;
}

const std::set<std::string>& FactoryBankNames()
{
    static const std::set<std::string> names = {
        "ANALOG",   "ANIMALS",  "BASS",     "BELLS",     "BRASS1",    "BRASS2",   "CYMBALS1", "CYMBALS2",
        "DRUMS1",   "DRUMS2",   "EFFECTS1", "EFFECTS2",  "EFFECTS3",  "EFFECTS4", "GUITARS1", "GUITARS2",
        "HISTRING", "HUMANS1",  "HUMANS2",  "KEYBOARD1", "KEYBOARD2", "LOSTRING", "MACHINES", "MALLETS",
        "MODE1",    "PERCUSN1", "PERCUSN2", "PIANO",     "REEDS1",    "REEDS2",   "STRINGS3", "WIND"};
    return names;
}

const std::set<std::string>& SoundDesignerNames()
{
    // Presets of this product are written in house.
    static const std::set<std::string> names = {"Tavorin Factory"};
    return names;
}

namespace
{

// atoi's reading, saturating instead of overflowing.
int ReadVersionComponent(std::string_view text) noexcept
{
    std::size_t i = 0;
    // isspace is undefined for negative values, which a plain char may hold, hence the cast.
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        // Clamping after each digit keeps the next step, at most INT_MAX * 10 + 9, well inside
        // long long.
        value = value * 10 + (text[i] - '0');
        if (value > INT_MAX)
            value = INT_MAX;
    }
    return static_cast<int>(negative ? -value : value);
}

std::tuple<int, int, int> SplitVersionText(std::string_view text) noexcept
{
    const int major = ReadVersionComponent(text);
    const std::size_t firstDot = text.find('.');
    if (firstDot == std::string_view::npos)
        return {major, 0, 0};
    const std::string_view rest = text.substr(firstDot + 1);
    const int minor = ReadVersionComponent(rest);
    const std::size_t secondDot = rest.find('.');
    const int patch =
        secondDot == std::string_view::npos ? 0 : ReadVersionComponent(rest.substr(secondDot + 1));
    return {major, minor, patch};
}

} // namespace

bool IsVersionLower(std::string_view version, int major, int minor, int patch)
{
    // Tuples compare number by number, so "1.9" is lower than 1.10.0, while "2" equals 2.0.0 and
    // is not lower.
    return SplitVersionText(version) < std::make_tuple(major, minor, patch);
}

bool IsVersionLower(std::string_view a, std::string_view b)
{
    return SplitVersionText(a) < SplitVersionText(b);
}

} // namespace Velkaro::WrapperLib
