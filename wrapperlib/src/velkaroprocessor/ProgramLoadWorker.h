#pragma once

#include <semaphore.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Velkaro::WrapperLib
{

// The one thread of the process that loads the program changes the host's
// audio thread asks for while no message loop runs to load them (a host
// that offers its run loop and never pumps it), and sends the values the
// engine reports to the hardware controllers (each instance's
// OutputMidiManager is a client too). Each plug-in object is a client with
// a serve call that does what the message thread's tick would do for it;
// the audio thread wakes the thread with a flag and a semaphore post (no
// lock, no allocation). A serve that leaves work (a preset still loading)
// is called again a little later. The clients are served one after the
// other: a serve never waits for another client's. The thread starts with
// the first client and ends with the last.
class ProgramLoadWorker
{
public:
    class Client
    {
    public:
        // Serves what waits; true when work is left for a later call.
        explicit Client(std::function<bool()> serve) : mServe(std::move(serve)) {}
        Client(const Client&) = delete;
        Client& operator=(const Client&) = delete;

    private:
        friend class ProgramLoadWorker;
        std::function<bool()> mServe;
        std::atomic<bool> mWoken{false};
        bool mLeft = false;
    };

    static ProgramLoadWorker& Instance();

    // Owner's thread. Throws std::system_error when the thread cannot start.
    void Attach(Client& client);
    // Any thread, the audio thread included: lock-free and allocation-free.
    void Wake(Client& client) noexcept;
    // Owner's thread: waits for a serve of the client in progress to end,
    // after which none runs again. Never called from the client's serve.
    void Detach(Client& client) noexcept;

private:
    ProgramLoadWorker();
    ~ProgramLoadWorker() = delete;

    void Run() noexcept;

    sem_t mSemaphore{};
    std::mutex mLifeMutex; // attach and detach: the thread's start and end
    std::mutex mMutex;     // the clients, held through their serves
    std::vector<Client*> mClients;
    std::thread mThread;
    std::atomic<bool> mStopping{false};
};

} // namespace Velkaro::WrapperLib
