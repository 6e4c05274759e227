// The console's commands that reach beyond parameters: preset loads, imports
// and MIDI sent to the standalone host.
#include "wrapperlib/src/remote/RemoteController.h"

#include "jucevelkarolib/src/preset/IPresetManager.h"

#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/project/ProjectController.h"

#include "basictools/Paths.h"
#include "basictools/StringUtils.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace Velkaro::WrapperLib
{
namespace
{

// Instrument id that Load refuses when the target slot is not 0; slot 0 accepts a preset of this
// instrument.
constexpr uint32_t kPartOnlyForbiddenInstrument = 60;

const char* kStandaloneOnly = "Error: midi commands only available in standalone.";
// Import answers this both when a .SYX path cannot be resolved or is no regular file and when the
// conversion yields no preset.
const char* kSysexNotConverted = "Error: The Sysex file could not be converted.";

// A fresh instance builds its preset index on a worker: a load that comes
// first waits for it (mPresetIndexWait), and then answers this if it is still
// being built.
const char* kPresetIndexBuilding = "Error: the preset list is still being built: try again in a moment.";

// Completion words for the channel argument of Note and ControlChange. Channels are written from 0
// to 15, matching the limit of 15 that ParseChannel passes on, so they can be added to a status
// byte as they are.
std::vector<std::string> Channels()
{
    std::vector<std::string> channels;
    for (int i = 0; i < 16; ++i)
        channels.push_back(std::to_string(i));
    return channels;
}

std::string Join(const std::vector<std::string>& items)
{
    return stlutils::join("\n", items.begin(), items.end());
}

// Gives an empty string for a word that was not typed, so callers treat a missing trailing
// argument and an empty one alike and need no size check of their own.
std::string WordAt(const std::vector<std::string>& words, std::size_t index)
{
    return index < words.size() ? words[index] : std::string();
}

// Bytes a message with this status holds; 0 for the system-exclusive start,
// whose end is its 0xF7.
std::size_t MidiMessageLength(uint8_t status)
{
    // The tests run in ascending order and each relies on the ones before it: 0x93 gives 3, 0xC5
    // gives 2, 0xE1 gives 3. Values under 0x80 would also give 3, so the caller must turn data
    // bytes away first.
    if (status < 0xC0)
        return 3;
    if (status < 0xE0)
        return 2;
    if (status < 0xF0)
        return 3;
    // Zero is a marker, not a length. A caller that added it to its position would never advance.
    if (status == 0xF0)
        return 0;
    if (status == 0xF1 || status == 0xF3)
        return 2;
    if (status == 0xF2)
        return 3;
    // What is left is 0xF4 to 0xFF, where the status byte is the whole message. A 0xF7 outside a
    // system-exclusive message lands here too.
    return 1;
}

// Folders whose files a peer may have the instrument open: the user's own
// document folders and the presets root. Compared after resolving links, so
// that neither a link nor ".." leads out of them.
std::vector<std::filesystem::path> ImportRoots(const JuceVelkaroLib::IPresetManager* presets)
{
    std::vector<std::filesystem::path> roots;
    std::string home;
    // Home is fetched for the comparison below and is not itself added as a root.
    GetSpecialFolder(SpecialFolder::Home, home);
    for (SpecialFolder kind : {SpecialFolder::Desktop, SpecialFolder::Documents, SpecialFolder::Downloads})
    {
        std::string folder;
        // Without a Desktop folder the platform names the home folder in its
        // place, which would open the whole home to a peer.
        if (GetSpecialFolder(kind, folder) && !folder.empty() &&
            RemoveTrailingSeparators(folder) != RemoveTrailingSeparators(home))
            roots.emplace_back(folder);
    }
    // Without a preset manager the document folders still count as roots.
    if (presets != nullptr)
        roots.emplace_back(presets->mPresetsRootFolder);
    std::vector<std::filesystem::path> resolved;
    for (const auto& root : roots)
    {
        // With an error_code, canonical reports a missing or unreadable folder instead of
        // throwing, and that folder is then left out of the result.
        std::error_code error;
        const std::filesystem::path canonical = std::filesystem::canonical(root, error);
        if (!error)
            resolved.push_back(canonical);
    }
    return resolved;
}

} // namespace

bool RemoteController::HasStandaloneHost() const
{
    return mController->HasConsoleStandaloneHost();
}

// Cuts a flat byte list into single messages. An empty return means success, as with the other
// commands here, and an empty list succeeds without sending anything.
std::string RemoteController::SendMidiMessages(const std::vector<uint8_t>& bytes)
{
    // Each message goes to the host as soon as it is cut out: the messages
    // before a fault in the list stay sent, as they would have been had
    // they been typed on a line of their own.
    for (std::size_t at = 0; at < bytes.size();)
    {
        const uint8_t status = bytes[at];
        if (status < 0x80)
            return "Error: bad midi message : should start with a status byte";
        std::size_t length = MidiMessageLength(status);
        if (length == 0)
        {
            // Looks for the closing 0xF7 from the byte after the start. For F0 7E 01 F7 at
            // position 0, end stops at 3 and the length becomes 4, with both the start and the
            // 0xF7 counted.
            std::size_t end = at + 1;
            while (end < bytes.size() && bytes[end] != 0xF7)
                ++end;
            if (end == bytes.size())
                return "Error: Unfinished SysEx: missing F7.";
            length = end - at + 1;
        }
        else if (bytes.size() - at < length)
            return "Error: bad midi message: length does not match status byte.";
        // The record points into the caller's vector and lives for one pass of the loop, so its
        // pointer is good only as long as that vector is unchanged.
        const MidiRecord record{length, bytes.data() + at};
        mController->NotifyConsoleStandaloneHost(kMidiNotification, reinterpret_cast<const char*>(&record));
        at += length;
    }
    return {};
}

// The caller works out countFits from its own syntax. A missing host is reported ahead of a wrong
// word count, and an empty return lets the command go on.
std::string RemoteController::CheckMidiCommand(const std::string& command, bool countFits) const
{
    if (!HasStandaloneHost())
        return kStandaloneOnly;
    return countFits ? std::string() : ArgumentCountError(command, "\n");
}

std::string RemoteController::ParseChannel(const std::string& word, uint8_t& channel)
{
    // ParseMidiByte reports a bad word by throwing. Catching std::logic_error covers
    // std::invalid_argument and std::out_of_range, which both derive from it, and the channel is
    // not assigned when it throws.
    try
    {
        channel = ParseMidiByte(word, 15);
    }
    catch (const std::logic_error& error)
    {
        return std::string("Error: bad channel: ") + error.what();
    }
    return {};
}

std::string RemoteController::Midi(const std::vector<std::string>& words, int /*completion*/)
{
    if (!HasStandaloneHost())
        return kStandaloneOnly;
    // Joining the words after the command name makes spacing irrelevant: "90 3c 64" and "903c64"
    // both become the same six digits. The checks below therefore apply to the joined text, not to
    // each word.
    std::string text;
    for (std::size_t i = 1; i < words.size(); ++i)
        text += words[i];
    // The cast to unsigned char is needed because tolower and isxdigit are undefined for negative
    // values, which a plain char can hold for non-ASCII input.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (text.empty())
        return "Error: empty midi message.";
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return "Error: bad midi message: " + text;
    if (text.size() % 2 != 0)
        return "Error: bad midi message size (should be even): " + text;
    std::vector<uint8_t> bytes;
    // Two digits make one byte, so "903c64" gives 0x90, 0x3C, 0x64. std::stoi cannot throw here,
    // since every character has been checked as a hex digit and the count is even.
    for (std::size_t i = 0; i < text.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return SendMidiMessages(bytes);
}

// The words are the command, "on" or "off", the channel, then either "all" or pairs of note and
// velocity. A completion of 0 or more asks for suggestions for the word at that index; a negative
// one runs the command.
std::string RemoteController::Note(const std::vector<std::string>& words, int completion)
{
    if (completion >= 0)
    {
        if (completion == 1)
            return FilterCompletions(WordAt(words, 1), {"on", "off"}, true);
        if (completion == 2)
            return FilterCompletions(WordAt(words, 2), Channels(), true);
        return {};
    }
    // Requiring at least four words is what makes reading words[1] to words[3] below valid. The
    // exact count depends on whether "all" was used and is checked later.
    if (std::string failed = CheckMidiCommand("note", words.size() > 3); !failed.empty())
        return failed;
    const bool on = words[1] == "on";
    if (!on && words[1] != "off")
        return "Error: expected 'on' or 'off' after 'note'";
    uint8_t channel = 0;
    if (std::string failed = ParseChannel(words[2], channel); !failed.empty())
        return failed;
    if (words[3] == "all")
    {
        if (on)
            return "Error: can't use 'all' for note on. Only note off.";
        if (words.size() != 4)
            return ArgumentCountError("note", "\n");
        // Controller 123 with value 0 is the standard All Notes Off message, so one message does
        // for the whole channel: channel 2 sends B2 7B 00.
        return SendMidiMessages({static_cast<uint8_t>(0xB0 + channel), 123, 0});
    }
    // Three leading words plus pairs always make an odd total: five words for one note, seven for
    // two. An even total means a note lacks its velocity.
    if (words.size() < 5 || words.size() % 2 == 0)
        return ArgumentCountError("note", "\n");
    // The name table is filled on first use and kept in the member for later calls.
    if (mNoteNumbers.empty())
    {
        mNoteNumbers.max_load_factor(1.0f);
        const auto& names = NoteNames();
        for (std::size_t n = 0; n < 127 && n < names.size(); ++n)
            mNoteNumbers.emplace(names[n], static_cast<uint8_t>(n));
    }
    // The whole list is parsed before anything is sent, so a bad word in a later pair means that
    // no note of the command goes out.
    std::vector<uint8_t> bytes;
    try
    {
        for (std::size_t i = 3; i + 1 < words.size(); i += 2)
        {
            const auto named = mNoteNumbers.find(words[i]);
            // A known note name wins; any other word has to parse as a number up to 127.
            const uint8_t note = named != mNoteNumbers.end() ? named->second : ParseMidiByte(words[i], 127);
            const uint8_t velocity = ParseMidiByte(words[i + 1], 127);
            // Each pair becomes a full three-byte message with its own status byte. "note on 2 60
            // 100" gives 92 3C 64, and "off" gives 82 3C 64, with the velocity kept.
            bytes.insert(bytes.end(), {static_cast<uint8_t>((on ? 0x90 : 0x80) + channel), note, velocity});
        }
    }
    catch (const std::logic_error& error)
    {
        return std::string("Error: bad note/velo : ") + error.what();
    }
    return SendMidiMessages(bytes);
}

std::string RemoteController::ControlChange(const std::vector<std::string>& words, int completion)
{
    if (completion >= 0)
        return completion == 1 ? FilterCompletions(WordAt(words, 1), Channels(), true) : std::string();
    // The command and channel plus pairs of controller and value make an even total, four words at
    // least. "cc 0 7 100" has four and becomes B0 07 64.
    if (std::string failed = CheckMidiCommand("cc", words.size() >= 4 && words.size() % 2 == 0);
        !failed.empty())
        return failed;
    uint8_t channel = 0;
    if (std::string failed = ParseChannel(words[1], channel); !failed.empty())
        return failed;
    // As in Note, all pairs are parsed before sending, so one bad value holds back the whole
    // command.
    std::vector<uint8_t> bytes;
    try
    {
        for (std::size_t i = 2; i + 1 < words.size(); i += 2)
            bytes.insert(bytes.end(), {static_cast<uint8_t>(0xB0 + channel), ParseMidiByte(words[i], 127),
                                       ParseMidiByte(words[i + 1], 127)});
    }
    catch (const std::logic_error& error)
    {
        return std::string("Error: bad cc/value: ") + error.what();
    }
    return SendMidiMessages(bytes);
}

// Serves several commands: the command text is used for the usage error, and the slot picks the
// target. A slot other than 0 is a part, which adds a shortcut and a restriction below.
std::string RemoteController::Load(const std::string& command, uint32_t slot,
                                   const std::vector<std::string>& words, int completion)
{
    JuceVelkaroLib::IPresetManager* presets = mController->GetConsolePresetManager();
    if (completion >= 0)
    {
        if (completion < 1 || completion > 3)
            return {};
        if (presets == nullptr || !presets->HasPresetBrowserController())
            return {};
        const JuceVelkaroLib::PresetBrowserController& browser = presets->GetPresetBrowserController();
        // If the index is not ready in time, completion offers nothing, whereas the load itself
        // answers with an error.
        if (!browser.WaitForDatabase(mPresetIndexWait))
            return {};
        const std::string preset = WordAt(words, 1);
        const std::string bank = WordAt(words, 2);
        const std::string instrumentWord = WordAt(words, 3);
        // Instrument 0 means no instrument filter. An unknown word also gives 0 and so merely
        // widens the suggestions here, while the load below rejects it.
        const uint32_t instrument =
            instrumentWord.empty() ? 0 : JuceVelkaroLib::GetInstrumentIdFromTableName(instrumentWord);
        // A bank or preset word narrows the suggestions only if it names something that exists. A
        // half-typed or wrong word is dropped as a filter, so it does not empty the list.
        const std::string bankFilter = !bank.empty() && browser.PackExists(bank) ? bank : std::string();
        const std::string presetFilter =
            !preset.empty() && browser.PresetNameExists(preset) ? preset : std::string();
        std::vector<std::string> names;
        // The word being completed is passed as typed, and the other two act as filters, so the
        // arguments can be completed in any order.
        if (completion == 1)
            browser.CompletePresetNames(names, preset, bankFilter, instrument);
        else if (completion == 2)
            browser.CompletePackNames(names, bank, presetFilter, instrument);
        else
            browser.CompleteInstrumentNames(names, instrumentWord, presetFilter, bankFilter);
        return Join(names);
    }
    if (words.size() < 2 || words.size() > 4)
        return ArgumentCountError(command, " ", command + " preset [bank] [instrument]");
    if (presets == nullptr || !presets->HasPresetBrowserController())
        return "Error: The preset Browser Controller hasn't been created yet";
    JuceVelkaroLib::PresetBrowserController& browser = presets->GetPresetBrowserController();
    const std::string& preset = words[1];
    const std::string bank = WordAt(words, 2);
    const std::string instrumentWord = WordAt(words, 3);
    uint32_t instrument = 0;
    if (!instrumentWord.empty())
    {
        instrument = JuceVelkaroLib::GetInstrumentIdFromTableName(instrumentWord);
        if (instrument == 0)
            return "Error: unknown instrument " + instrumentWord;
    }
    // The wait has to come before the bank check and the search, which would otherwise consult an
    // index still being filled and could call an existing bank unknown.
    if (!browser.WaitForDatabase(mPresetIndexWait))
        return kPresetIndexBuilding;
    if (!bank.empty() && !browser.PackExists(bank))
        return "Error: unknown bank " + bank;
    // With a part slot and all three words blank, the search is skipped and an empty path is
    // passed on. Slot 0 with the same words goes through the search instead.
    if (slot != 0 && preset.empty() && instrumentWord.empty() && bank.empty())
    {
        browser.LoadPresetFile(static_cast<int>(slot), std::string(), 0);
        return {};
    }
    std::vector<JuceVelkaroLib::PresetBrowserController::NamedPreset> found;
    browser.FindPresetsByName(found, preset, bank, instrument);
    if (found.empty())
        return "Error: preset not found.";
    // Several matches load nothing. The paths are listed one per line so that the user can add a
    // bank or an instrument to single one out.
    if (found.size() > 1)
    {
        std::vector<std::string> paths;
        for (const auto& match : found)
            paths.push_back(match.mPath);
        return "Error: ambiguous preset. Could be:\n" + Join(paths);
    }
    // The test uses the instrument of the preset found, not the word typed, so it also holds when
    // no instrument was given.
    if (slot != 0 && found.front().mInstrument == kPartOnlyForbiddenInstrument)
        return "Error: can't load an Brimsel preset in a part.";
    if (!browser.LoadPresetFile(static_cast<int>(slot), found.front().mPath, 0))
        return "Error: failed to load preset";
    return {};
}

std::string RemoteController::Import(const std::vector<std::string>& words, int completion)
{
    if (completion >= 0)
        return {};
    if (words.size() != 2)
        return ArgumentCountError("import", "\n");
    const std::string& path = words[1];
    JuceVelkaroLib::IPresetManager* presets = mController->GetConsolePresetManager();
    // A peer names the file; only a regular file in the user's own document
    // folders or the presets root is opened, whatever links it goes through.
    if (path.empty() || path.front() != '/')
        return "Error: import needs an absolute path: " + path;
    // Upper-casing the extension lets "bank.syx" and "BANK.SYX" take the same branch in the
    // comparisons below.
    std::string extension = GetFileExtension(path);
    for (char& c : extension)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A dump that is not there, or is no file, converts to no preset.
    const std::string failed = extension == ".SYX" ? std::string(kSysexNotConverted)
                                                   : "Error: An error occured while importing " + path;
    std::error_code error;
    // canonical needs the file to exist and resolves links and "..", so /home/u/Documents/../x is
    // compared as /home/u/x and falls outside Documents. The roots were resolved the same way,
    // which makes the two comparable.
    const std::filesystem::path real = std::filesystem::canonical(path, error);
    if (error)
        return failed;
    bool allowed = false;
    for (const auto& root : ImportRoots(presets))
        allowed = allowed || PathIsWithin(root, real, true);
    if (!allowed)
        return "Error: import only opens files in Desktop, Documents, Downloads or the presets folder: " +
               path;
    // Folders and devices inside an allowed root stop here. The error_code form answers false
    // instead of throwing if the file cannot be examined.
    if (!std::filesystem::is_regular_file(real, error))
        return failed;
    // From here on the resolved path is opened, the one that was checked against the roots, while
    // error messages keep quoting the path as typed.
    const std::string file = real.string();
    // ImportRoots copes with a null manager, but every branch below calls through it, so this test
    // must stay ahead of them.
    if (presets == nullptr)
        return "Error: An error occured while importing " + path;
    if (extension == ".SYX")
    {
        presets->IncrementUsageStatistic("Preset", "Import Sysex");
        std::vector<JuceVelkaroLib::PresetData> imported;
        presets->ImportSysex(file, imported, "User");
        // Success is judged by whether any preset came out of the conversion.
        return imported.empty() ? std::string(kSysexNotConverted) : std::string();
    }
    if (extension == ".VPLST" || extension == ".BSCONCERT" || extension == ".BSPLAYLIST")
    {
        if (!presets->HasPresetBrowserController())
            return "Error: The preset Browser Controller hasn't been created yet";
        JuceVelkaroLib::PresetBrowserController& browser = presets->GetPresetBrowserController();
        // Playlists go to the playlist controller; the other two extensions are both handled as
        // projects.
        const bool ok = extension == ".BSPLAYLIST" ? browser.GetPlaylistController().ImportPlaylist(file)
                                                   : browser.GetProjectController().ImportProject(file);
        return ok ? std::string() : "Error: An error occured while importing " + path;
    }
    presets->IncrementUsageStatistic("Preset", "Import Files");
    std::vector<JuceVelkaroLib::PresetData> imported;
    bool ok = false;
    // An exception derived from std::exception is turned into the same answer as a false result,
    // so it does not leave the command. Any extension not handled above ends up here.
    try
    {
        // The import stores what it read.
        ok = presets->Import(file, imported);
    }
    catch (const std::exception&)
    {
        ok = false;
    }
    return ok ? std::string() : "Error: An error occured while importing " + path;
}

} // namespace Velkaro::WrapperLib
