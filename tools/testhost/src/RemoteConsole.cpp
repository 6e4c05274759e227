#include "tools/testhost/src/RemoteConsole.h"

#include "tools/testhost/src/LineStartTracker.h"

#include "tools/testhost/src/HostError.h"

#include "ipc/IPCClient.h"
#include "platform/xpc/LocalSocket.h"
#include "tools/testhost/src/StandaloneHostLink.h"
#include "wrapperlib/src/vst3/IStandaloneHostLink.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <future>
#include <thread>
#include <utility>

#include <unistd.h>

namespace juce
{
// The toolkit's own step of its dispatch loop (see EditorSnapshot.cpp).
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace Velkaro::TestHost
{
namespace
{
constexpr const char* kServiceName = "Tavorin.control";
// What the plug-in's listener takes as "the host wants the remote console".
constexpr int kConsoleRequest = 1;
// What the plug-in tells its standalone host when a console command plays
// MIDI.
constexpr int kMidiNotification = 2;
// A system-exclusive message longer than this is no console's.
constexpr std::uint64_t kLongestMessage = 65536;
// The console binds its socket on its own worker: the first connection may
// come before it listens.
constexpr auto kConnectPatience = std::chrono::seconds(10);
// One command runs on the plug-in's message thread; an import copies and
// indexes presets.
constexpr int kReplyTimeoutMs = 30000;

std::string Escaped(const std::string& text)
{
    std::string out;
    for (const char c : text)
    {
        if (c == '\\' || c == '"')
            out += '\\';
        if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}
} // namespace

CRemoteConsole::CRemoteConsole(juce::AudioPluginInstance& instance)
{
    WrapperLib::IStandaloneHostLink* link = FindStandaloneHostLink(instance);
    if (link == nullptr)
        throw CHostError("the plug-in offers no standalone-host link: it has no remote console");
    mLink = link;
    mLink->SetStandaloneHostListener(this);
    mLink->OnStandaloneHostMessage(kConsoleRequest, nullptr);
}

CRemoteConsole::~CRemoteConsole()
{
    mLink->SetStandaloneHostListener(nullptr);
    mLink->release();
}

void CRemoteConsole::OnPluginNotification(int32_t kind, const char* text)
{
    if (kind != kMidiNotification || text == nullptr)
        return;
    // The record: a 64-bit byte count, then the pointer to the bytes.
    std::uint64_t size = 0;
    const std::uint8_t* bytes = nullptr;
    std::memcpy(&size, text, sizeof(size));
    std::memcpy(&bytes, text + sizeof(size), sizeof(bytes));
    if (bytes == nullptr || size == 0 || size > kLongestMessage)
        return;
    mMidi.emplace_back(bytes, static_cast<int>(size));
}

std::vector<juce::MidiMessage> CRemoteConsole::TakeMidi()
{
    return std::exchange(mMidi, {});
}

std::string CRemoteConsole::Execute(const std::string& line)
{
    // The peer talks from a thread of its own while this thread keeps
    // dispatching: the plug-in may run its commands through the host's run
    // loop, which is this thread's.
    auto exchange = std::async(
        std::launch::async,
        [line]() -> std::pair<std::string, std::string>
        {
            IPC::IPCClient client("tavorin-testhost", kServiceName, 1, {}, kReplyTimeoutMs, false, false);
            const auto deadline = std::chrono::steady_clock::now() + kConnectPatience;
            IPC::IPCErrorCode connected = client.Connect().first;
            while (connected && std::chrono::steady_clock::now() < deadline)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                connected = client.Connect().first;
            }
            if (connected)
                return {{}, "the remote console could not be reached: " + connected.mMessage};
            // The service is one per user: another host's instance may hold
            // it while this host's waits. Nothing is sent to that one.
            const long holder =
                Platform::ReadLockHolder(Platform::GetLocalSocketPath(kServiceName) + ".lock");
            if (holder > 0 && holder != static_cast<long>(::getpid()))
                return {{},
                        "the remote console \"" + std::string(kServiceName) +
                            "\" is held by another instance, in process " + std::to_string(holder) +
                            ": this host's instance serves none while that one runs"};
            std::string reply;
            IPC::IPCErrorCode code = client.SendRequest(line, false);
            if (!code)
                code = client.WaitReply(reply);
            if (code)
                return {{}, "the remote console did not answer \"" + line + "\": " + code.mMessage};
            return {reply, {}};
        });
    while (exchange.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    auto [reply, failure] = exchange.get();
    if (!failure.empty())
        throw CHostError(failure);
    return reply;
}

void CRemoteConsole::ExecuteAll(const std::vector<std::string>& lines, std::ostream& out)
{
    for (const std::string& line : lines)
    {
        const std::string reply = Execute(line);
        // The plug-in may have written part of a line meanwhile.
        StartLine(out);
        out << "console \"" << Escaped(line) << "\" reply \"" << Escaped(reply) << "\"\n";
        out.flush();
    }
}
} // namespace Velkaro::TestHost
