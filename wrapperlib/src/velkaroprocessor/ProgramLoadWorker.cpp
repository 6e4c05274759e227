#include "wrapperlib/src/velkaroprocessor/ProgramLoadWorker.h"

#include "basictools/ThreadName.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <system_error>

namespace Velkaro::WrapperLib
{
namespace
{

// How soon a serve that left work is called again.
constexpr long kRetryNs = 10L * 1000L * 1000L;

timespec RealtimeAfterRetry() noexcept
{
    timespec at{};
    clock_gettime(CLOCK_REALTIME, &at);
    at.tv_nsec += kRetryNs;
    if (at.tv_nsec >= 1000000000L)
    {
        at.tv_sec += 1;
        at.tv_nsec -= 1000000000L;
    }
    return at;
}

} // namespace

ProgramLoadWorker& ProgramLoadWorker::Instance()
{
    // Never destroyed: the audio thread of an object still alive at the
    // process's exit may still post to it.
    static ProgramLoadWorker* worker = new ProgramLoadWorker();
    return *worker;
}

ProgramLoadWorker::ProgramLoadWorker()
{
    if (sem_init(&mSemaphore, 0, 0) != 0)
        throw std::system_error(errno, std::generic_category(), "semaphore failed");
}

void ProgramLoadWorker::Attach(Client& client)
{
    const std::lock_guard<std::mutex> life(mLifeMutex);
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        if (std::find(mClients.begin(), mClients.end(), &client) != mClients.end())
            return;
        mClients.push_back(&client);
    }
    if (mThread.joinable())
        return;
    mStopping.store(false, std::memory_order_release);
    try
    {
        mThread = std::thread([this] { Run(); });
    }
    catch (...)
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mClients.erase(std::remove(mClients.begin(), mClients.end(), &client), mClients.end());
        throw;
    }
}

void ProgramLoadWorker::Wake(Client& client) noexcept
{
    client.mWoken.store(true, std::memory_order_release);
    sem_post(&mSemaphore);
}

void ProgramLoadWorker::Detach(Client& client) noexcept
{
    const std::lock_guard<std::mutex> life(mLifeMutex);
    bool last = false;
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        const auto found = std::find(mClients.begin(), mClients.end(), &client);
        if (found == mClients.end())
            return;
        mClients.erase(found);
        last = mClients.empty();
    }
    if (!last || !mThread.joinable())
        return;
    mStopping.store(true, std::memory_order_release);
    sem_post(&mSemaphore);
    mThread.join();
}

void ProgramLoadWorker::Run() noexcept
{
    NameCurrentThread("Tavorin worker");
    bool left = false;
    while (!mStopping.load(std::memory_order_acquire))
    {
        int waited = 0;
        if (left)
        {
            const timespec at = RealtimeAfterRetry();
            waited = sem_timedwait(&mSemaphore, &at);
        }
        else
            waited = sem_wait(&mSemaphore);
        if (waited != 0 && errno == EINTR)
            continue;
        if (mStopping.load(std::memory_order_acquire))
            return;
        left = false;
        const std::lock_guard<std::mutex> lock(mMutex);
        for (Client* client : mClients)
        {
            const bool woken = client->mWoken.exchange(false, std::memory_order_acq_rel);
            if (!woken && !client->mLeft)
                continue;
            try
            {
                client->mLeft = client->mServe();
            }
            catch (...)
            {
                client->mLeft = false;
            }
            left = left || client->mLeft;
        }
    }
}

} // namespace Velkaro::WrapperLib
