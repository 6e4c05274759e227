#include "engine/voices/FactorySetPreload.h"

#include <system_error>
#include <utility>

namespace Velkaro::engine
{

FactorySetPreload::~FactorySetPreload()
{
    if (mThread.joinable())
        mThread.join();
}

void FactorySetPreload::Start(std::function<void()> build)
{
    if (mThread.joinable() || !build)
        return;
    // Raised before the thread exists: an offline block that comes before
    // the thread has begun still waits for it.
    mRunning.store(true, std::memory_order_release);
    try
    {
        mThread = std::thread([this, work = build] { Run(work); });
    }
    catch (const std::system_error&)
    {
        Run(build);
    }
}

void FactorySetPreload::Run(const std::function<void()>& build) noexcept
{
    try
    {
        build();
    }
    catch (...)
    {
        // Not ready ahead: those samples load as any other.
    }
    mRunning.store(false, std::memory_order_release);
}

} // namespace Velkaro::engine
