#include "wrapperlib/src/vst3/collaborators/PostedMessages.h"

#include "wrapperlib/src/vst3/collaborators/MessageThreadWait.h"

namespace Velkaro::WrapperLib
{
void PostedMessages::Await() noexcept
{
    if (mCount.load(std::memory_order_acquire) <= 0)
    {
        mWaitSpent = false;
        return;
    }
    // The message thread cannot handle them while this thread holds it.
    if (mWaitSpent || mHoldsMessageThread())
        return;
    if (!AwaitMessageThread([&] { return mCount.load(std::memory_order_acquire) <= 0; }))
        mWaitSpent = true;
}

} // namespace Velkaro::WrapperLib
