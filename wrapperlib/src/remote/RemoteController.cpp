/*
 * Takes command lines from the IPC server to the message thread and carries their replies back. A
 * message that arrives on another thread is queued with a shared pending record, and the worker
 * sleeps until the record is finished or the console closes. On the message thread the line is
 * split into words and passed to Execute, and exceptions become error replies. The rest is helpers
 * for parsing, formatting and completion, and the per-slot name tables, which carry no lock of
 * their own.
 */
#include "wrapperlib/src/remote/RemoteController.h"

#include "basictools/StringUtils.h"

#include <juce_events/juce_events.h>

#include <boost/tokenizer.hpp>

#include <cctype>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace Velkaro::WrapperLib
{
namespace
{

// One command on its way to the message thread and its reply coming back.
struct PendingCommand
{
    // Guards mFinished and mReply, which the message thread writes and the worker reads.
    std::mutex mMutex;
    std::condition_variable mDone;
    // Tells a finished command from a timed-out or spurious wake-up, and from a reply that is
    // merely empty.
    bool mFinished = false;
    std::string mReply;
};

// Closing the console does not signal mDone, so this slice bounds how long a waiting worker takes
// to notice it.
constexpr auto kCommandWaitSlice = std::chrono::milliseconds(50);

} // namespace

bool RemoteController::CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i)
    {
        // The cast matters: tolower is undefined for a negative char, which a byte above 127 can
        // be.
        const int left = std::tolower(static_cast<unsigned char>(a[i]));
        const int right = std::tolower(static_cast<unsigned char>(b[i]));
        if (left != right)
            return left < right;
    }
    // A shorter name sorts before its extensions, "Cut" before "Cutoff", so a prefix's lower bound
    // lands on the first name that begins with it.
    return a.size() < b.size();
}

RemoteController::RemoteController(IRemoteControlled* owner) : RemoteController(owner, "Tavorin.control") {}

RemoteController::RemoteController(IRemoteControlled* owner, const std::string& serviceName)
    : mController(owner), mServiceName(serviceName), mLink(std::make_shared<Link>()), mServer(serviceName, 1)
{
    // Set before the server starts, because the first message may queue a call that reads this
    // pointer.
    mLink->mConsole = this;
    mServer.RunServer([this](const std::shared_ptr<IPC::IMessageServer::Session>& session,
                             const std::string& message, bool expectsReply)
                      { HandleMessage(session, message, expectsReply); });
}

RemoteController::~RemoteController()
{
    // A worker waiting for the message thread (this one, when the console
    // is destroyed there) sees the flag within one wait slice and gives up,
    // so stopping the server below cannot wait on itself.
    mLink->mClosed = true;
    mServer.Stop();
}

void RemoteController::HandleMessage(const std::shared_ptr<IPC::IMessageServer::Session>& session,
                                     const std::string& message, bool expectsReply)
{
    if (mController == nullptr)
        return;
    // Asks without creating, so that a worker thread cannot bring a message manager into being.
    juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager == nullptr)
    {
        if (expectsReply)
            session->Reply("Error: Can't execute command: message manager not created.");
        return;
    }
    std::string reply;
    // Waiting here for a queued call would block the very thread that has to run it, so the
    // command runs directly.
    if (manager->isThisTheMessageThread())
        reply = ExecuteCommand(message);
    else
    {
        // Shared, because the worker may give up and return while the queued call still has to
        // write its result.
        auto pending = std::make_shared<PendingCommand>();
        const std::shared_ptr<Link> link = mLink;
        const bool posted = juce::MessageManager::callAsync(
            [link, pending, message]
            {
                // The command runs before the lock is taken, so a long one does not keep the
                // worker from waking and checking mClosed.
                std::string text = link->mClosed.load() ? std::string("Error: the console is closing.")
                                                        : link->mConsole->ExecuteCommand(message);
                std::lock_guard<std::mutex> lock(pending->mMutex);
                pending->mReply = std::move(text);
                pending->mFinished = true;
                pending->mDone.notify_all();
            });
        if (!posted)
            reply = "Error: Can't execute command: the message loop is closing.";
        else
        {
            // The call may already have finished by now; mFinished is then set and the loop is
            // skipped.
            std::unique_lock<std::mutex> lock(pending->mMutex);
            ++mCommandsAwaiting;
            while (!pending->mFinished)
            {
                if (mLink->mClosed.load())
                {
                    reply = "Error: the console is closing.";
                    break;
                }
                pending->mDone.wait_for(lock, kCommandWaitSlice);
            }
            --mCommandsAwaiting;
            // The lock is held from the last test of mFinished to here, so a reply of "closing" is
            // not overwritten by a late result.
            if (pending->mFinished)
                reply = std::move(pending->mReply);
        }
    }
    if (expectsReply)
        session->Reply(reply);
}

std::string RemoteController::ExecuteCommand(std::string_view line)
{
    try
    {
        // Covers the splitting too: a bad escape or a failed number conversion in a command ends
        // up as an error reply.
        return Execute(SplitCommandLine(line));
    }
    catch (const std::exception& error)
    {
        return std::string("Error: ") + error.what();
    }
    catch (...)
    {
        return "Error: unknown failure.";
    }
}

std::vector<std::string> RemoteController::SplitCommandLine(std::string_view line)
{
    const std::size_t first = line.find_first_not_of(' ');
    // A blank line gives no words, which Execute answers with "Error: empty command".
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = line.find_last_not_of(' ');
    const std::string trimmed(line.substr(first, last - first + 1));
    // Two spaces in a row yield an empty word between them, just as "" does, so commands must
    // expect empty words.
    const boost::escaped_list_separator<char> separator('\\', ' ', '"');
    const boost::tokenizer<boost::escaped_list_separator<char>> tokens(trimmed, separator);
    return std::vector<std::string>(tokens.begin(), tokens.end());
}

std::string RemoteController::FilterCompletions(const std::string& word,
                                                const std::vector<std::string>& candidates,
                                                bool allWhenNoneMatch)
{
    std::vector<std::string> selected;
    for (const std::string& candidate : candidates)
        if (StartsWithIgnoringCase(candidate, word))
            selected.push_back(candidate);
    if (selected.empty() && allWhenNoneMatch)
        selected = candidates;
    return stlutils::join("\n", selected.begin(), selected.end());
}

uint8_t RemoteController::ParseMidiByte(const std::string& text, unsigned max)
{
    const int value = std::stoi(text);
    const unsigned limit = max > 127 ? 127 : max;
    // With max 15, "16" throws "must be between 0 and 15."; a max of 300 is first cut to 127.
    if (value < 0 || static_cast<unsigned>(value) > limit)
        throw std::out_of_range("must be between 0 and " + std::to_string(limit) + ".");
    return static_cast<uint8_t>(value);
}

std::string RemoteController::FormatFloat(float value)
{
    // to_chars ignores the locale: a host running under a comma-decimal
    // locale still gets "0.500000".
    char buffer[64];
    // The longest float needs 47 characters here: a sign, 39 digits, the dot and six decimals.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
    if (result.ec != std::errc())
        return "nan";
    return std::string(buffer, result.ptr);
}

void RemoteController::ClearParamNamesSet(int slot)
{
    // An emptied table is what makes the next lookup or completion fill it again.
    if (slot >= 0 && slot < static_cast<int>(kSlotCount))
        mParamNames[static_cast<std::size_t>(slot)].clear();
}

void RemoteController::SetParamId(uint32_t slot, const std::string& name, uint32_t id)
{
    if (slot >= kSlotCount)
        return;
    // The range holds the names equal but for letter case; only an exact match is overwritten, so
    // "cutoff" and "Cutoff" can keep separate ids.
    auto [first, last] = mParamNames[slot].equal_range(name);
    for (auto entry = first; entry != last; ++entry)
        if (entry->first == name)
        {
            entry->second = id;
            return;
        }
    // The hint places the new entry after the others that differ only in case.
    mParamNames[slot].emplace_hint(last, name, id);
}

std::optional<uint32_t> RemoteController::FindParamId(uint32_t slot, const std::string& name) const
{
    if (slot >= kSlotCount)
        return std::nullopt;
    auto [first, last] = mParamNames[slot].equal_range(name);
    // The table's order ignores case, so the exact spelling has to be compared here.
    for (auto entry = first; entry != last; ++entry)
        if (entry->first == name)
            return entry->second;
    return std::nullopt;
}

} // namespace Velkaro::WrapperLib
