/*
 * Holds the texts that title validation findings and the name lists that presets are compared
 * with. A finding's code is looked up in one table, built once on first use and shared by
 * reference. The name lists start from built-in values, and each can then be replaced as a whole
 * by a text file from a folder. File text passes through ParseNameList, which also works on any
 * string without touching the disk.
 */
#include "jucevelkarolib/src/sounddesign/rules/PresetCheckMessages.h"

#include "jucevelkarolib/src/preset/FactoryContent.h"

#include <fstream>
#include <iterator>

namespace Velkaro::JuceVelkaroLib::SoundDesign
{

const std::map<int32_t, std::string>& PresetCheckMessages()
{
    // The texts are shown and exported as they are, spelling included.
    static const std::map<int32_t, std::string> messages = {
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
    return messages;
}

// Returns a reference, so a code without a text needs an object that outlives the call: the static
// empty string. The lookup uses find, so an unknown code adds nothing to the shared table.
const std::string& GetPresetCheckMessage(int32_t code)
{
    static const std::string none;
    const auto& messages = PresetCheckMessages();
    const auto found = messages.find(code);
    return found == messages.end() ? none : found->second;
}

// The set sorts the names and merges duplicates. "A\r\n#x\nB" gives A and B. A '#' counts only as
// the first character, so " #x" is kept as a name.
std::set<std::string> ParseNameList(const std::string& text)
{
    std::set<std::string> names;
    std::size_t start = 0;
    // With <= an empty text still makes one pass, which yields an empty line and adds nothing.
    // After the last line start becomes size + 1, which ends the loop.
    while (start <= text.size())
    {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // Dropped before the blank test, so that an empty line ending in CR LF is skipped rather
        // than stored as a name holding a carriage return.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() != '#')
            names.insert(line);
        start = end + 1;
    }
    return names;
}

namespace
{
std::set<std::string> NumberedNames(const std::string& prefix, int count)
{
    std::set<std::string> names;
    // Numbers below 10 get a leading zero: a count of 32 gives 01, 02 up to 32 after the prefix. A
    // count of 0 gives an empty set.
    for (int n = 1; n <= count; ++n)
        names.insert(prefix + (n < 10 ? "0" : "") + std::to_string(n));
    return names;
}

// Replaces the list rather than adding to it: a file that opens but holds no names leaves the list
// empty, while one that does not open leaves it untouched.
void ReadListFile(const std::string& path, std::set<std::string>& list)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return;
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return;
    list = ParseNameList(text);
}
} // namespace

PresetNameLists PresetNameLists::BuiltIn()
{
    PresetNameLists lists;
    // Our own factory library's designer is one of ours.
    lists.SoundDesigners = {"Velkaro Sound Team", "Velkaro Factory", FactoryContent::kFactoryDesigner};
    lists.LibraryPackNames = NumberedNames("LIBPACK", 32);
    lists.VersionPackNames = {"Vessaro 2.0", "Vessaro 3.0"};
    return lists;
}

// The built-in lists must be filled in first, because a failed read leaves its list as it stands.
// The three files are independent, so one missing file does not affect the other lists.
// mFactoryBankNames has no file and stays empty here.
PresetNameLists PresetNameLists::FromFolder(const std::string& folder)
{
    PresetNameLists lists = BuiltIn();
    ReadListFile(folder + "/sound_designers.txt", lists.SoundDesigners);
    ReadListFile(folder + "/library_packs.txt", lists.LibraryPackNames);
    ReadListFile(folder + "/version_packs.txt", lists.VersionPackNames);
    return lists;
}

} // namespace Velkaro::JuceVelkaroLib::SoundDesign
