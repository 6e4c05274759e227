/*
 * Spreads indexed calls over the calling thread and helper threads that draw indices from one
 * shared counter, so a slow call holds up only its own thread. The first exception is stored,
 * stops further calls from starting and is rethrown after the joins.
 */
#include "basictools/ParallelFor.h"
#include "basictools/ThreadName.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace Velkaro
{

void ParallelFor(std::size_t count, std::size_t workers, const std::function<void(std::size_t)>& job)
{
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex failureMutex;
    const auto work = [&]()
    {
        // The atomic increment gives each index to one thread.
        for (std::size_t i = next++; i < count && !failed.load(); i = next++)
        {
            // An exception leaving a helper's thread function would end the process through
            // std::terminate.
            try
            {
                job(i);
            }
            catch (...)
            {
                std::lock_guard<std::mutex> lock(failureMutex);
                if (!failure)
                    failure = std::current_exception();
                failed = true;
            }
        }
    };
    // With count 0 this is 0: no helper starts and work returns at once.
    const std::size_t threads = std::min(std::max<std::size_t>(workers, 1), count);
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < threads; ++t)
    {
        try
        {
            helpers.emplace_back(
                [&work]
                {
                    NameCurrentThread("Tavorin helper");
                    work();
                });
        }
        catch (const std::system_error&)
        {
            // No more threads to be had: the ones started do the rest.
            break;
        }
    }
    work();
    // Helpers use this function's locals by reference, so they must end before it returns; joining
    // also makes failure readable without the mutex.
    for (std::thread& helper : helpers)
        helper.join();
    if (failure)
        std::rethrow_exception(failure);
}

std::size_t ParallelWorkers(std::size_t limit)
{
    // hardware_concurrency may answer 0 when the number is unknown.
    const std::size_t hardware = std::max<unsigned>(std::thread::hardware_concurrency(), 1u);
    return std::clamp<std::size_t>(hardware, 1, std::max<std::size_t>(limit, 1));
}

} // namespace Velkaro
