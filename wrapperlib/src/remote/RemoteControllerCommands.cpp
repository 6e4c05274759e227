// The console's command language: dispatch, help, completion, and the
// parameter commands set and get.
#include "basictools/NumberText.h"
#include "basictools/StringUtils.h"
#include "wrapperlib/src/remote/RemoteController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <stdlib.h>

namespace Velkaro::WrapperLib
{
namespace
{

// The help text of one command. The usage also serves the replies to a wrong number of arguments,
// so a change to it shows in both places.
struct HelpEntry
{
    // May hold several lines, as that of note does; the command list indents the later ones when
    // it prints them.
    std::string mUsage;
    std::string mDescription;
    // Shown only by "help <command>"; each line brings its own indent and line break, and it may
    // be empty.
    std::string mDetails;
};

// The set help's examples name the command given (set, set1 or set2).
std::string SetDetails(const std::string& command)
{
    return "    By default, sets the mapped value.\n"
           "    If the values ends with a 'n', set the normalized value instead.\n"
           "    This command accepts as many pairs name/value as you want.\n"
           "    Ex: " +
           command + " Cutoff 1234.5\n" + "    Ex: " + command + " Cutoff 0.5n\n" + "    Ex: " + command +
           " Cutoff 0.5n \"Master Volume\" -6\n";
}

std::string GetDetails(const std::string& command)
{
    return "    This command accepts as many parameter names as you want.\n"
           "    Returns for each parameter on a separated line:\n"
           "    name: mapped_value (normalized_value)\n"
           "    Ex: " +
           command +
           " Cutoff \n"
           "    > Cutoff: 441.00 (0.4321)\n"
           "    Ex: " +
           command +
           " Cutoff \"Master Volume\"\n"
           "    > Cutoff: 441.00 (0.4321)\n"
           "    > Master Volume: -6 (0.0000)\n";
}

// The last example passes an empty bank word, which keeps the instrument in third place when no
// bank is given.
std::string LoadDetails(const std::string& command)
{
    return "    Usually you can give only the preset name,\n"
           "    but for presets that have the same name,\n"
           "    you will need to specify the instrument and/or bank.\n"
           "    Ex: " +
           command +
           " \"Warm Pad\"\n"
           "    Ex: " +
           command +
           " \"Warm Pad\" \"Factory Bank\" Tavorin\n"
           "    Ex: " +
           command + " \"Warm Pad\" \"\" Tavorin\n";
}

// Built once, on first use, by a thread-safe static initialisation; only
// read afterwards. std::map keeps the byte order of the command words.
const std::map<std::string, HelpEntry>& HelpTable()
{
    static const std::map<std::string, HelpEntry> table = []
    {
        // The keys are also the words offered by completion, but adding one here does not make it
        // run: Execute has its own list of known commands.
        std::map<std::string, HelpEntry> entries;
        entries["cc"] = {
            "cc channel number value [number value ...] :", "send one or more MIDI CCs on a channel.",
            "    channel: 0..15, number: 0..127, value: 0..127\n"
            "    This command accepts as many pairs number/value as you want.\n"
            "    Ex: cc 0 64 127 // activate Sustain\n"
            "    Ex: cc 0 74 64 71 0 // sets cc 74 to 64 and cc 71 to 0.\n"
            "    Ex: cc 1 74 64 71 0 // same thing on channel 1\n"};
        entries["get"] = {"get param [param ...] :", "get a parameter's value in the main slot.",
                          GetDetails("get")};
        entries["get1"] = {"get1 param [param ...] :", "get a parameter's value in Part 1.",
                           GetDetails("get1")};
        entries["get2"] = {"get2 param [param ...] :", "get a parameter's value in Part 2.",
                           GetDetails("get2")};
        entries["help"] = {
            "help [command] :", "this help. Type 'help <command>' for more info on a specific commmand.", ""};
        entries["import"] = {"import path_to_file :", "Import a preset/bank/playlist/concert.",
                             "    path_to_file must be an absolute path to an exported file on the disk.\n"
                             "    Ex: import /home/me/Documents/MyBank.vpbundle\n"
                             "    Ex: import /home/me/Downloads/MyConcert.bsconcert\n"};
        entries["load"] = {"load preset [bank] [instrument] :", "load a preset in the main slot.",
                           LoadDetails("load")};
        entries["load1"] = {"load1 preset [bank] [instrument] :", "load a preset in Part 1.",
                            LoadDetails("load1")};
        entries["load2"] = {"load2 preset [bank] [instrument] :", "load a preset in Part 2.",
                            LoadDetails("load2")};
        entries["midi"] = {"midi message :", "Send any kind of MIDI message.",
                           "    message : any list of hex digits. spaces are removed.\n"
                           "    See also the 'note' and 'cc' commands for simpler midi messages.\n"
                           "    Ex: midi 90 3c 40 // note on C3 velo 64\n"
                           "    Ex: midi b0007f // CC 0 (mod wheel) to 127\n"
                           "    Ex: midi f0 ... f7 // sysex \n"};
        entries["note"] = {"note on|off channel note velo [note velo ...] :\nnote off channel all :",
                           "Press or release MIDI notes on a channel.",
                           "    channel: 0..15, note: 0..127 or A0..C8, velo: 0..127\n"
                           "    Ex: note on 0 C3 100\n"
                           "    Ex: note on 0 60 100 // same as above\n"
                           "    Ex: note on 0 C3 127 E3 127 G3 127\n"
                           "    Ex: note off 0 C3 0 E3 0 G3 0\n"
                           "    Ex: note off 0 all // All Notes Off\n"};
        entries["set"] = {"set param value [param value ...] :", "set a parameter's value in the main slot.",
                          SetDetails("set")};
        entries["set1"] = {"set1 param value [param value ...] :", "set a parameter's value in Part 1.",
                           SetDetails("set1")};
        entries["set2"] = {"set2 param value [param value ...] :", "set a parameter's value in Part 2.",
                           SetDetails("set2")};
        return entries;
    }();
    return table;
}

// Gives the words in the table's byte order, so "get" comes before "get1" and "get1" before
// "get2".
std::vector<std::string> CommandWords()
{
    std::vector<std::string> words;
    for (const auto& [word, entry] : HelpTable())
        words.push_back(word);
    return words;
}

// A help topic that is no command: it has no entry in the help table, so Help must test for it
// before looking the word up, and completion does not offer it.
constexpr const char* kParamsTopic = "params";

std::string NotFound(const std::string& word)
{
    return "Error: command '" + word + "' not found. Type 'help' for a list of commands.";
}

// strtof in the C locale: a host whose locale writes decimal commas still
// reads "0.5" as one half.
float ParseFloatC(const std::string& text, bool& converted)
{
    // Only the leading number is read, so "0.5n" gives 0.5 and leaves the suffix to the caller. No
    // characters used means that there was no number at all.
    std::size_t used = 0;
    const float value = Velkaro::NumberText::LeadingFloat(text, &used);
    converted = used != 0;
    return value;
}

// Turns a normalised value into a list index by cutting 0..1 into count equal steps. With 5
// values, 0.5 gives floor(2.5) = 2, and 1.0 gives 5, which is held to the last index, 4.
uint32_t DiscreteIndex(float normalised, std::size_t count)
{
    if (count < 1)
        return 0;
    const double scaled = std::floor(static_cast<double>(count) * normalised);
    // Written as a negated test so that NaN gives index 0 too, like negative values, instead of
    // reaching the integer cast.
    if (!(scaled > 0.0))
        return 0;
    return static_cast<uint32_t>(std::min(scaled, static_cast<double>(count - 1)));
}

} // namespace

// Takes the words by value because the completion marker and its index are cut out of them. The
// order of the checks counts: completion of the command word and help need no controller, so they
// come before the null test.
std::string RemoteController::Execute(std::vector<std::string> words)
{
    if (words.empty())
        return "Error: empty command";
    // Stays -1 for a command to be run; otherwise it is the index of the word to complete.
    int completion = -1;
    for (std::size_t i = 0; i < words.size(); ++i)
    {
        // The marker may stand anywhere in the line. "set Cut --complete 1" becomes the words
        // "set" and "Cut" with completion 1, a request for names that begin with "Cut".
        if (words[i] != "--complete")
            continue;
        if (i + 1 == words.size())
            return "Error: internal autocompletion error.";
        const std::string index = words[i + 1];
        // Both words go before the index is checked, because the index counts the words that
        // remain.
        words.erase(words.begin() + static_cast<std::ptrdiff_t>(i),
                    words.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        // stoi throws on a non-number; the catch in ExecuteCommand answers.
        completion = std::stoi(index);
        // An index equal to the number of words is valid: it means a new word that is still empty.
        // In "set --complete 1" one word remains, and index 1 is the first parameter name.
        if (completion < 0 || static_cast<std::size_t>(completion) > words.size())
            return "Error: internal autocompletion error.";
        // The loop must not go on over the shortened list, and a second marker would stay an
        // ordinary word.
        break;
    }
    // The words can be empty here, when the line was only "--complete 0"; the whole command list
    // is then filtered by an empty word.
    if (completion == 0)
        return FilterCompletions(words.empty() ? std::string() : words[0], CommandWords(), false);
    // There is a first word from here on: an empty list would have allowed only completion 0,
    // which has just been answered.
    const std::string& command = words[0];
    if (command == "help")
        return Help(words, completion);
    // Gives the slot for each of the slotted commands: 0 is the main slot, 1 and 2 are the parts.
    // A new command of this kind needs an entry here as well as in the help table.
    static const std::map<std::string, uint32_t> kSlotted = {{"set", 0},  {"set1", 1},  {"set2", 2},
                                                             {"get", 0},  {"get1", 1},  {"get2", 2},
                                                             {"load", 0}, {"load1", 1}, {"load2", 2}};
    const bool known = kSlotted.count(command) != 0 || command == "midi" || command == "note" ||
                       command == "cc" || command == "import";
    // A completion request gets an empty reply for an unknown command, since an error text would
    // be read as a candidate.
    if (!known)
        return completion >= 0 ? std::string() : NotFound(command);
    if (command == "midi" && completion >= 0)
        return {};
    if (mController == nullptr)
        return "Error: no access to controller.";
    if (command == "midi")
        return Midi(words, completion);
    if (command == "note")
        return Note(words, completion);
    if (command == "cc")
        return ControlChange(words, completion);
    if (command == "import")
        return Import(words, completion);
    // The commands without a slot have returned above and unknown ones were refused, so the lookup
    // finds its entry.
    const uint32_t slot = kSlotted.at(command);
    // Compares only the beginning, which covers "set", "set1" and "set2" at once; what is neither
    // set nor get must be a load.
    if (command.rfind("set", 0) == 0)
        return SetParams(command, slot, words, completion);
    if (command.rfind("get", 0) == 0)
        return GetParams(command, slot, words, completion);
    return Load(command, slot, words, completion);
}

// The command has to be a key of the help table: at() throws for another word.
std::string RemoteController::ArgumentCountError(const std::string& command, const char* separator)
{
    return ArgumentCountError(command, separator, HelpTable().at(command).mUsage);
}

std::string RemoteController::ArgumentCountError(const std::string& command, const char* separator,
                                                 const std::string& usage)
{
    return "Error: incorrect number of arguments in command '" + command + "'.\nusage:" + separator + usage;
}

// Answers four kinds of request in turn: completion, the parameter name topic, one command, and
// the list of commands.
std::string RemoteController::Help(const std::vector<std::string>& words, int completion)
{
    if (completion >= 0)
    {
        // Only the word after "help" can be completed; further words get an empty reply.
        if (completion != 1)
            return {};
        return FilterCompletions(words.size() > 1 ? words[1] : std::string(), CommandWords(), false);
    }
    if (words.size() > 1 && words[1] == kParamsTopic)
    {
        // The main slot's names, ids and shown names, from their beginning:
        // first those the editor's controls show, then the host's and the
        // ids, the internal ones (internal parameters, ids beginning with
        // "_") last.
        const std::string beginning = words.size() > 2 ? words[2] : std::string();
        std::vector<std::pair<std::string, uint32_t>> names;
        if (mController != nullptr)
        {
            for (auto& entry : mController->GetConsoleEditorNames())
                if (StartsWithIgnoringCase(entry.first, beginning))
                    names.push_back(std::move(entry));
            // Marks where the editor's names end, so that the host names and ids go behind them.
            const std::size_t shown = names.size();
            std::vector<std::pair<std::string, uint32_t>> own = ParamNamesBeginningWith(0, beginning);
            // Stable, so both groups keep the name table's case-insensitive order. An entry counts
            // as internal by the high bit of its id or by a leading underscore in its name.
            std::stable_partition(own.begin(), own.end(),
                                  [](const std::pair<std::string, uint32_t>& entry) {
                                      return (entry.second & 0x80000000u) == 0 &&
                                             entry.first.rfind("_", 0) != 0;
                                  });
            names.insert(names.begin() + static_cast<std::ptrdiff_t>(shown), own.begin(), own.end());
        }
        if (names.empty())
            return "Error: no parameter name begins with '" + beginning + "'.";
        std::string text;
        for (const auto& [name, id] : names)
            text += (text.empty() ? "" : "\n") + name;
        return text;
    }
    // An empty word, as in help "", falls through to the command list.
    if (words.size() > 1 && !words[1].empty())
    {
        const auto found = HelpTable().find(words[1]);
        if (found == HelpTable().end())
            return NotFound(words[1]);
        return found->second.mUsage + "\n    " + found->second.mDescription + "\n" + found->second.mDetails;
    }
    std::string text = "Available commands: (type 'help <command>' for more info)\n    ";
    bool first = true;
    for (const auto& [word, entry] : HelpTable())
    {
        // A usage of two lines keeps both under the command's indent.
        std::string usage;
        for (const char c : entry.mUsage)
            usage += c == '\n' ? std::string("\n    ") : std::string(1, c);
        text += (first ? "" : "\n    ") + usage + "\n        " + entry.mDescription;
        first = false;
    }
    return text;
}

// For callers that have no use for the candidates: an ambiguous name is then simply unresolved.
bool RemoteController::ResolveParam(uint32_t slot, const std::string& name, uint32_t& fullId)
{
    std::vector<std::pair<std::string, uint32_t>> candidates;
    return ResolveParam(slot, name, fullId, candidates);
}

// Tries the exact name first, so a parameter that bears precisely this name wins over others that
// merely resemble it. The controller must not be null.
bool RemoteController::ResolveParam(uint32_t slot, const std::string& name, uint32_t& fullId,
                                    std::vector<std::pair<std::string, uint32_t>>& candidates)
{
    if (ResolveExactParam(slot, name, fullId))
        return true;
    // The name the editor shows, or a name in another letter case: taken
    // when it means one parameter only.
    candidates = mController->FindConsoleParamsNamed(slot, name);
    // None and several both fail; the caller tells them apart by whether candidates is empty.
    if (candidates.size() != 1)
        return false;
    fullId = candidates.front().second;
    return true;
}

// Asks the controller first and then the slot's name table, which is filled here when empty. A
// slot whose descriptors cannot be read counts as having no such name, so the failure becomes an
// ordinary false.
bool RemoteController::ResolveExactParam(uint32_t slot, const std::string& name, uint32_t& fullId)
{
    if (mController->ResolveConsoleParam(slot, name, fullId))
        return true;
    if (slot >= kSlotCount)
        return false;
    // The names shown to the user are in the slot's name table; a slot
    // without descriptors has none.
    if (mParamNames[slot].empty())
    {
        try
        {
            FillSlotTable(slot);
        }
        catch (const std::exception&)
        {
            return false;
        }
    }
    // Compares the spelling exactly although the table ignores case; other letter cases are left
    // to ResolveParam.
    const std::optional<uint32_t> id = FindParamId(slot, name);
    if (!id)
        return false;
    fullId = *id;
    return true;
}

// Shared by set and get, so both refuse the same names with the same words. It adds to reply and
// does not clear it, because results of earlier words may already be there; descriptor is filled
// only once the name has resolved.
bool RemoteController::ResolveValueParam(uint32_t slot, const std::string& name, std::string& reply,
                                         uint32_t& fullId, ConsoleParamInfo& descriptor)
{
    std::vector<std::pair<std::string, uint32_t>> candidates;
    if (!ResolveParam(slot, name, fullId, candidates))
    {
        reply += "Error: invalid parameter name: " + name + "\n";
        // The name was ambiguous, so the host names are listed in quotes, ready to be typed back
        // even when they contain spaces.
        if (!candidates.empty())
        {
            reply += "    " + name + " may be any of these host names; give one:";
            for (const auto& [hostName, id] : candidates)
                reply += " \"" + hostName + "\"";
            reply += "\n";
        }
        return false;
    }
    // Read only now, because it needs the full id.
    descriptor = mController->GetConsoleParamInfo(fullId);
    if (descriptor.mIsData)
    {
        reply += "Error: " + name + " is a data parameter.";
        return false;
    }
    return true;
}

// Parameters with the high bit set in their id are read as raw bytes, the others through the value
// call. The result is in normalised form, or -1 when the bytes are not one float.
float RemoteController::ReadNormalised(uint32_t fullId) const
{
    if ((fullId & 0x80000000u) != 0)
    {
        std::uint32_t size = 0;
        const void* data = nullptr;
        mController->GetConsoleParamData(fullId, size, data);
        // Lies outside 0..1, so it cannot be taken for a real normalised value; DiscreteIndex
        // turns it into index 0.
        if (size != 4 || data == nullptr)
            return -1.0f;
        float value = 0.0f;
        // Copied bytewise because nothing guarantees that the data is aligned for a float.
        std::memcpy(&value, data, 4);
        return value;
    }
    return mController->GetConsoleParamValue(fullId);
}

// Adds to the table without clearing it. The table keeps duplicates, so this is to be called on an
// empty one, as both callers do; otherwise each name would be listed twice.
void RemoteController::FillSlotTable(uint32_t slot)
{
    // Written to the process's standard output, as a console developer
    // watching the plug-in expects to see when the table is built.
    std::cout << "Creating param names set." << std::flush;
    // When the controller throws for a slot without descriptors, nothing has been added, so the
    // table stays empty and the next use tries again.
    for (auto& [name, id] : mController->GetConsoleParamNames(slot))
        mParamNames[slot].emplace(std::move(name), id);
}

// Gives one name per line in the table's order, and an empty string when nothing matches, the slot
// is out of range or there is no controller.
std::string RemoteController::CompleteParamName(int slot, const std::string& prefix)
{
    std::string joined;
    for (const auto& [name, id] : ParamNamesBeginningWith(slot, prefix))
        joined += (joined.empty() ? "" : "\n") + name;
    return joined;
}

std::vector<std::pair<std::string, uint32_t>>
RemoteController::ParamNamesBeginningWith(int slot, const std::string& prefix)
{
    std::vector<std::pair<std::string, uint32_t>> names;
    // The slot is signed here, so a negative number must be turned away before it is cast to an
    // index.
    if (slot < 0 || slot >= static_cast<int>(kSlotCount) || mController == nullptr)
        return names;
    NameTable& table = mParamNames[static_cast<std::size_t>(slot)];
    // Unlike in ResolveExactParam, an exception from the filling passes on to the caller; within a
    // command it becomes the error reply in ExecuteCommand.
    if (table.empty())
        FillSlotTable(static_cast<uint32_t>(slot));
    // The table is in case-insensitive order: the names beginning with the
    // prefix stand together from its lower bound on. The walk goes while the
    // prefix holds, so no name past them is listed, whatever its last
    // character.
    for (auto entry = table.lower_bound(prefix);
         entry != table.end() && StartsWithIgnoringCase(entry->first, prefix); ++entry)
        names.emplace_back(entry->first, entry->second);
    return names;
}

// The completion of a value: not a candidate to insert but two lines that tell the permitted range
// and the current value. It is empty for names that do not resolve and for data parameters.
std::string RemoteController::ValueHint(uint32_t slot, const std::string& name)
{
    uint32_t id = 0;
    if (!ResolveParam(slot, name, id))
        return {};
    const ConsoleParamInfo descriptor = mController->GetConsoleParamInfo(id);
    if (descriptor.mIsData)
        return {};
    const float normalised = ReadNormalised(id);
    if (descriptor.mIsDiscrete)
    {
        const std::size_t count = descriptor.mValueCount;
        // The count is made signed before 1 is taken off, so a list without values shows -1 and
        // not a huge unsigned number.
        return "Range:0..." + std::to_string(static_cast<long long>(count) - 1) +
               "\nCurrent:" + std::to_string(DiscreteIndex(normalised, count));
    }
    // The range is in mapped units, the same in which set takes a value without the "n" suffix.
    return "Range:" + FormatFloat(descriptor.mMapping.mMin) + "..." + FormatFloat(descriptor.mMapping.mMax) +
           "\nCurrent:" + FormatFloat(descriptor.mMapping.NormalizedToPlain(normalised));
}

// Handles the name and value pairs one by one. A pair that fails adds its error to the reply and
// is skipped, while the pairs before and after it still take effect.
std::string RemoteController::SetParams(const std::string& command, uint32_t slot,
                                        const std::vector<std::string>& words, int completion)
{
    if (completion >= 0)
    {
        const std::string word = static_cast<std::size_t>(completion) < words.size() ? words[completion] : "";
        // Names stand at the odd positions and values at the even ones: in "set Cutoff 0.5n" the
        // name is word 1 and the value word 2.
        if (completion % 2 == 1)
            return CompleteParamName(static_cast<int>(slot), word);
        // Execute has already answered completion 0 and refused an index beyond the word count, so
        // the name before the value exists.
        return ValueHint(slot, words[static_cast<std::size_t>(completion) - 1]);
    }
    // The command word counts too, so complete pairs make an odd total: 3, 5, 7. A missing value
    // is refused here, before any parameter has been changed.
    if (words.size() < 3 || words.size() % 2 == 0)
        return ArgumentCountError(command, " ");
    std::string reply;
    for (std::size_t i = 1; i + 1 < words.size(); i += 2)
    {
        const std::string& name = words[i];
        const std::string& valueText = words[i + 1];
        // Must come before the suffix test below, which reads the last character of the value.
        if (name.empty() || valueText.empty())
        {
            reply += "Error: empty argument.\n";
            continue;
        }
        bool converted = false;
        const float number = ParseFloatC(valueText, converted);
        // Negative infinity passes here but fails the range tests that follow, in the normalised,
        // discrete and mapped form alike.
        if (!converted || std::isnan(number) || (std::isinf(number) && number > 0))
        {
            reply += "Error: incorrect value for param " + name + ": " + valueText + "\n";
            continue;
        }
        const bool normalisedForm = valueText.back() == 'n';
        // The suffix means the number is already normalised, so it is checked against 0..1 and not
        // against the parameter's own range.
        if (normalisedForm && (number < 0.0f || number > 1.0f))
        {
            reply += "Error: bad normalized value for param " + name + ": " + valueText + "\n";
            continue;
        }
        uint32_t id = 0;
        ConsoleParamInfo descriptor;
        // The value was checked first, so a pair with both a bad value and an unknown name reports
        // only the value.
        if (!ResolveValueParam(slot, name, reply, id, descriptor))
            continue;
        float normalised = number;
        if (!normalisedForm)
        {
            if (descriptor.mIsDiscrete)
            {
                const std::size_t count = descriptor.mValueCount;
                const double truncated = std::trunc(static_cast<double>(number));
                // With 5 values, "4.9" is cut to index 4 and accepted, while "5" is refused. A
                // list without values refuses every number, so count is at least 1 below.
                if (!(truncated >= 0.0) || truncated >= static_cast<double>(count))
                {
                    reply += "Error: bad discrete value for param " + name + ": " + valueText +
                             ".\nParam has " + std::to_string(count) + " values.\n";
                    continue;
                }
                // The index is a whole number: -0.5 is index 0, not -0.
                const auto index = static_cast<std::size_t>(truncated);
                // Spreads the indices over 0..1 with both ends included: index 3 of 5 becomes 3 /
                // 4 = 0.75, which DiscreteIndex reads back as floor(3.75) = 3. A single value is
                // set apart because it would divide by zero.
                normalised = count == 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(count - 1);
            }
            else
            {
                const float minimum = descriptor.mMapping.mMin;
                const float maximum = descriptor.mMapping.mMax;
                // Both ends of the range are allowed. An out-of-range number is refused rather
                // than clamped, so the peer learns the limits from the reply.
                if (!(number >= minimum && number <= maximum))
                {
                    reply += "Error: bad mapped value for param " + name + ": " + valueText +
                             ".\nShould be between " + FormatFloat(minimum) + " and " + FormatFloat(maximum) +
                             ".\n";
                    continue;
                }
                normalised = descriptor.mMapping.PlainToNormalized(number);
            }
        }
        // Reached only when the name, the form and the range have been accepted; the controller
        // takes the normalised value whichever form was typed.
        mController->SetConsoleParamValue(id, normalised);
        if (normalisedForm)
            reply += "\"" + name + "\" -> " + FormatFloat(normalised) + "n";
        else
            reply += "\"" + name + "\" -> " + FormatFloat(number) + " (" + FormatFloat(normalised) + "n)\n";
    }
    return reply;
}

// Reads the named parameters one after another. A name that fails leaves its error in the reply
// and does not stop the ones after it.
std::string RemoteController::GetParams(const std::string& command, uint32_t slot,
                                        const std::vector<std::string>& words, int completion)
{
    if (completion >= 0)
    {
        if (completion < 1)
            return {};
        // The index may point just past the last word, which means an empty word and so a list
        // from the beginning of the table.
        const std::string word = static_cast<std::size_t>(completion) < words.size() ? words[completion] : "";
        return CompleteParamName(static_cast<int>(slot), word);
    }
    // At least one name must follow the command word.
    if (words.size() < 2)
        return ArgumentCountError(command, " ");
    std::string reply;
    for (std::size_t i = 1; i < words.size(); ++i)
    {
        const std::string& name = words[i];
        if (name.empty())
        {
            reply += "Error: empty argument.\n";
            continue;
        }
        uint32_t id = 0;
        ConsoleParamInfo descriptor;
        if (!ResolveValueParam(slot, name, reply, id, descriptor))
            continue;
        const float normalised = ReadNormalised(id);
        // A list parameter is shown as its index and not in mapped units, so the number printed is
        // one that set accepts: 0.75 with 5 values is shown as 3.
        const float plain = descriptor.mIsDiscrete
                                ? static_cast<float>(DiscreteIndex(normalised, descriptor.mValueCount))
                                : descriptor.mMapping.NormalizedToPlain(normalised);
        // The name is repeated as the peer typed it, not as the host name it resolved to, so the
        // peer can match replies to its own words.
        reply += name + ": " + FormatFloat(plain) + "(" + FormatFloat(normalised) + ")\n";
    }
    return reply;
}

} // namespace Velkaro::WrapperLib
