#pragma once

#include "ipc/IPCServer.h"
#include "wrapperlib/src/remote/IRemoteControlled.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Velkaro::WrapperLib
{

// The text command console a standalone host asks for: another process of
// the same user drives the instance by command lines over the socket
// "Velkaro." + service name in the private socket folder. Each line runs on
// the message thread, one at a time, and its reply goes back to the peer.
class RemoteController
{
public:
    static constexpr uint32_t kSlotCount = 3;

    explicit RemoteController(IRemoteControlled* owner);
    RemoteController(IRemoteControlled* owner, const std::string& serviceName);
    ~RemoteController();
    RemoteController(const RemoteController&) = delete;
    RemoteController& operator=(const RemoteController&) = delete;

    const std::string& GetServiceName() const { return mServiceName; }
    // The socket is bound and accepting (another instance may hold it).
    bool IsServing() { return mServer.IsListening(); }
    // How many peers' commands are waiting for the message thread to run
    // them (any thread may ask).
    int CommandsAwaitingMessageThread() const { return mCommandsAwaiting.load(); }

    // Runs one command line and returns its reply; message thread only.
    // Never throws: a failure is a reply beginning "Error: ".
    std::string ExecuteCommand(std::string_view line);

    // The name tables of a slot, used for name completion: filled once from
    // the slot's descriptors on first use. Emptied whenever the slot's
    // instrument changes, so that the next completion rebuilds it.
    // Any other slot number than 0, 1 or 2 is ignored.
    void ClearParamNamesSet(int slot);
    void SetParamId(uint32_t slot, const std::string& name, uint32_t id);
    std::optional<uint32_t> FindParamId(uint32_t slot, const std::string& name) const;

    std::string CompleteParamName(int slot, const std::string& prefix);
    // How long a load, or a completion of preset, bank or instrument names,
    // waits for the preset index a fresh instance is still building; within
    // what a peer waits for a reply.
    static constexpr std::chrono::milliseconds kPresetIndexWait = std::chrono::seconds(20);
    void SetPresetIndexWait(std::chrono::milliseconds wait) { mPresetIndexWait = wait; }
    // Splits bytes into MIDI messages and hands each to the standalone host;
    // the whole list is checked before the first message goes.
    std::string SendMidiMessages(const std::vector<uint8_t>& bytes);

    // Words of a command line: spaces trimmed at both ends, then split at
    // spaces with double quotes and backslash escapes. Throws on a bad
    // escape.
    static std::vector<std::string> SplitCommandLine(std::string_view line);
    // The candidates beginning with word, ignoring case, joined with "\n";
    // all of them when none match and allWhenNoneMatch.
    static std::string FilterCompletions(const std::string& word, const std::vector<std::string>& candidates,
                                         bool allWhenNoneMatch);
    // A decimal 0..min(max, 127); throws std::out_of_range "must be between
    // 0 and <limit>." or the conversion's own error.
    static uint8_t ParseMidiByte(const std::string& text, unsigned max);
    // Floats in replies: fixed, six decimals, always with a dot.
    static std::string FormatFloat(float value);

    // Kind of the standalone-host notification that carries one MIDI message
    // as a MidiRecord.
    static constexpr int32_t kMidiNotification = 2;
    struct MidiRecord
    {
        uint64_t mSize;
        const uint8_t* mBytes;
    };
    // The host reads the record by offset: a 64-bit count, then the pointer.
    static_assert(sizeof(void*) != 8 || sizeof(MidiRecord) == 16);

private:
    struct CaseInsensitiveLess
    {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    using NameTable = std::multimap<std::string, uint32_t, CaseInsensitiveLess>;
    // What the worker and the queued calls share with the console: a call
    // still queued when the console goes finds it closed and runs nothing.
    struct Link
    {
        std::atomic<bool> mClosed{false};
        RemoteController* mConsole = nullptr;
    };

    void HandleMessage(const std::shared_ptr<IPC::IMessageServer::Session>& session,
                       const std::string& message, bool expectsReply);
    std::string Execute(std::vector<std::string> words);
    std::string Help(const std::vector<std::string>& words, int completion);
    std::string SetParams(const std::string& command, uint32_t slot, const std::vector<std::string>& words,
                          int completion);
    std::string GetParams(const std::string& command, uint32_t slot, const std::vector<std::string>& words,
                          int completion);
    std::string ValueHint(uint32_t slot, const std::string& name);
    std::string Load(const std::string& command, uint32_t slot, const std::vector<std::string>& words,
                     int completion);
    std::string Import(const std::vector<std::string>& words, int completion);
    std::string Midi(const std::vector<std::string>& words, int completion);
    std::string Note(const std::vector<std::string>& words, int completion);
    std::string ControlChange(const std::vector<std::string>& words, int completion);
    // A parameter by its id or by the name the editor and the host show
    // ("MasterVolume" or "Master Volume").
    bool ResolveParam(uint32_t slot, const std::string& name, uint32_t& fullId);
    // The same; a name the editor shows (or in another letter case) that
    // means more than one parameter leaves them in candidates, as {host
    // name, full id}, and answers false.
    bool ResolveParam(uint32_t slot, const std::string& name, uint32_t& fullId,
                      std::vector<std::pair<std::string, uint32_t>>& candidates);
    // By the id or host name exactly.
    bool ResolveExactParam(uint32_t slot, const std::string& name, uint32_t& fullId);
    // The slot's names (table filled first) that begin with prefix, ignoring
    // case, in the table's order, each with its full id.
    std::vector<std::pair<std::string, uint32_t>> ParamNamesBeginningWith(int slot,
                                                                          const std::string& prefix);
    // ResolveParam for a command that reads or writes a value: a name that
    // resolves to nothing or to a data parameter adds its error line to
    // reply and answers false.
    bool ResolveValueParam(uint32_t slot, const std::string& name, std::string& reply, uint32_t& fullId,
                           ConsoleParamInfo& descriptor);
    float ReadNormalised(uint32_t fullId) const;
    bool HasStandaloneHost() const;
    void FillSlotTable(uint32_t slot);

    // The reply to a command line with the wrong number of words: the
    // command's usage follows "usage:" after separator (" " or "\n"); the
    // usage is the help table's unless one is given.
    static std::string ArgumentCountError(const std::string& command, const char* separator);
    static std::string ArgumentCountError(const std::string& command, const char* separator,
                                          const std::string& usage);
    // The checks the note and cc commands open with: a standalone host,
    // then the number of words (countFits). Empty when both pass, else the
    // reply.
    std::string CheckMidiCommand(const std::string& command, bool countFits) const;
    // The channel word of note and cc (0..15); empty when it is one, else
    // the reply.
    static std::string ParseChannel(const std::string& word, uint8_t& channel);

    IRemoteControlled* mController;
    std::string mServiceName;
    std::shared_ptr<Link> mLink;
    std::atomic<int> mCommandsAwaiting{0};
    std::array<NameTable, kSlotCount> mParamNames;
    std::unordered_map<std::string, uint8_t> mNoteNumbers;
    std::chrono::milliseconds mPresetIndexWait = kPresetIndexWait;
    // Declared last: destroyed first, so the worker has stopped before the
    // tables it reads through the message thread go.
    IPC::IPCServer mServer;
};

} // namespace Velkaro::WrapperLib
