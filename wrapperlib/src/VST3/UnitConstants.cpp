/*
 * Defines constant lookup tables: message texts by number, and two-way maps for tutorial keys and
 * switch names. The tutorial maps are both filled from TutorialKeys as the program or module
 * loads, so they agree on numbering; the switch maps are written out by hand.
 */
#include "wrapperlib/src/VST3/UnitConstants.h"

namespace Velkaro::WrapperLib
{

// The numbers have a gap: 30 has no entry, so at(30) throws and find(30) gives end().
const std::unordered_map<int, std::string> ValidationMessages = {
    {0, "Comment shoud start with a capital letter "},
    {1, "Comment shoud finish with '.'"},
    {2, "[Preset] invalid [( ] instead of [(]"},
    {3, "[Preset] invalid [ )] instead of [)]"},
    {4, "[Preset] name should not contain _"},
    {5, "[Preset] All word should start with a capital letter"},
    {6, "Pack name should not contain _"},
    {7, "Invalid Instrument Variation"},
    {8, "Invalid Factory for file"},
    {9, "Invalid Favorite for file"},
    {10, "Guideline"},
    {11, "All pack word should start with a capital letter"},
    {12, "Comment must have at least 20 characters"},
    {13, "No comments"},
    {14, "Pack name length should be"},
    {15, "Invalid Type"},
    {16, "Invalid Subtype"},
    {17, "Invalid Sound Designer"},
    {18, "Invalid Pack"},
    {19, "Invalid Styles"},
    {20, "Invalid PackName for file"},
    {21, "Invalid PresetName for file (does not match the filesystem)"},
    {22, "The sample used by the preset cannot be found on the filesystem"},
    {23, "Invalid file"},
    {24, "Invalid Mode for Brimsel preset file"},
    {25, "Invalid PresetData Version for file"},
    {26, "Invalid PresetDataVersion for file"},
    {27, "Invalid Header Boost for file"},
    {28, "Invalid Metadata PlaylistPreset for file"},
    {29, "Invalid Instrument ID"},
    {31, "Error in algorithm"},
    {32, "Invalid Preset Data for file"},
    {33, "Preset's comment may contain spell errors"},
    {34, "Preset's name may contain spell errors"},
    {35, "Missing or Invalid instrument version"},
};

namespace
{

std::map<int, std::string> NumberTutorialKeys()
{
    std::map<int, std::string> result;
    // A key's number is its position, counted from 0, so inserting or moving a key renumbers those
    // after it.
    for (size_t i = 0; i < TutorialKeys.size(); ++i)
        result.emplace(static_cast<int>(i), std::string(TutorialKeys[i]));
    return result;
}

std::map<std::string, int> KeyTutorialNumbers()
{
    std::map<std::string, int> result;
    // emplace keeps the first entry: a key listed at positions 1 and 4 would map to 1 here, while
    // the other map would hold it under both numbers.
    for (size_t i = 0; i < TutorialKeys.size(); ++i)
        result.emplace(std::string(TutorialKeys[i]), static_cast<int>(i));
    return result;
}

} // namespace

// Filled during static initialization, so initializers in other source files must not count on
// these maps being ready.
const std::map<int, std::string> TutorialKeyByNumber = NumberTutorialKeys();
const std::map<std::string, int> TutorialNumberByKey = KeyTutorialNumbers();

// Numbering starts at 1, so 0 has no name; a change here must be mirrored in the map below.
const std::map<int, std::string> SwitchNameByNumber = {{1, "SwitchOn"}, {2, "SwitchOff"}};
const std::map<std::string, int> SwitchNumberByName = {{"SwitchOn", 1}, {"SwitchOff", 2}};

} // namespace Velkaro::WrapperLib
