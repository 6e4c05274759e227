/*
 * Runs a host's event loop on poll and calls the plug-in's handlers from it. Registration adds a
 * handler to the list of watches or of timers and takes a reference on it; the destructor releases
 * those still listed. Each RunOnce turns the two lists into a descriptor set and a timeout, then
 * serves ready descriptors first and due timers second. The lists have no lock, so registration
 * and RunOnce belong on the same thread. Resize requests do not wait for the loop: they are
 * answered inside the view's own call.
 */
#include "bench/zam/EditorHostFrame.h"

#include <algorithm>
#include <poll.h>

namespace Velkaro::ZamBench
{

using namespace Steinberg;

CEditorHostFrame::CEditorHostFrame(ResizeHandler resize) : mResize(std::move(resize)) {}

CEditorHostFrame::~CEditorHostFrame()
{
    for (const SWatch& watch : mWatches)
        watch.mHandler->release();
    for (const STimer& timer : mTimers)
        timer.mHandler->release();
}

bool CEditorHostFrame::RunOnce(int waitMs, int hostFd)
{
    const Clock::time_point now = Clock::now();
    // poll takes a negative timeout as a wait without limit, so a negative waitMs becomes 0.
    int timeout = std::max(waitMs, 0);
    for (const STimer& timer : mTimers)
    {
        // Cut to whole milliseconds, and 0 when overdue: with waitMs 5 and a timer due in 3.7 ms,
        // the wait is 3 ms. Waking that little bit early is harmless, as the due time is checked
        // again below.
        const auto untilDue = std::chrono::duration_cast<std::chrono::milliseconds>(timer.mDue - now).count();
        timeout = std::min(timeout, static_cast<int>(std::max<long long>(untilDue, 0)));
    }
    std::vector<pollfd> fds;
    fds.reserve(mWatches.size() + 1);
    // The host's descriptor stays at index 0: the dispatch loop starts at 1 and the result is read
    // from 0. poll ignores an entry whose descriptor is negative.
    fds.push_back({hostFd, POLLIN, 0});
    for (const SWatch& watch : mWatches)
        fds.push_back({watch.mFd, POLLIN, 0});
    // A signal can also end the wait this way. Nothing is dispatched then, and due timers stay due
    // for the next call.
    if (::poll(fds.data(), fds.size(), timeout) < 0)
        return false;
    // A handler may unregister itself or another while it runs: each
    // descriptor is looked up again before its handler is called.
    for (std::size_t i = 1; i < fds.size(); ++i)
    {
        if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
            continue;
        const auto watch = std::find_if(mWatches.begin(), mWatches.end(),
                                        [&](const SWatch& w) { return w.mFd == fds[i].fd; });
        if (watch != mWatches.end())
            watch->mHandler->onFDIsSet(fds[i].fd);
    }
    // Due handlers are gathered before any is called, because onTimer may register or unregister
    // timers and so change the list being walked.
    std::vector<Linux::ITimerHandler*> due;
    const Clock::time_point after = Clock::now();
    for (STimer& timer : mTimers)
        if (timer.mDue <= after)
        {
            due.push_back(timer.mHandler);
            // Counted from now and not from the missed due time, so late ticks are not made up: a
            // 10 ms timer served 35 ms late fires once, then again 10 ms later.
            timer.mDue = after + timer.mInterval;
        }
    // An earlier handler in this round may have unregistered this one, so it is called only if it
    // is still listed.
    for (Linux::ITimerHandler* handler : due)
        if (std::any_of(mTimers.begin(), mTimers.end(),
                        [&](const STimer& t) { return t.mHandler == handler; }))
            handler->onTimer();
    return (fds[0].revents & POLLIN) != 0;
}

tresult PLUGIN_API CEditorHostFrame::resizeView(IPlugView* view, ViewRect* rect)
{
    if (view == nullptr || rect == nullptr)
        return kInvalidArgument;
    // The host's window takes the new size before the view is told of it.
    if (mResize)
        mResize(rect->getWidth(), rect->getHeight());
    view->onSize(rect);
    return kResultTrue;
}

tresult PLUGIN_API CEditorHostFrame::registerEventHandler(Linux::IEventHandler* handler,
                                                          Linux::FileDescriptor fd)
{
    if (handler == nullptr)
        return kInvalidArgument;
    handler->addRef();
    mWatches.push_back({handler, fd});
    return kResultTrue;
}

tresult PLUGIN_API CEditorHostFrame::unregisterEventHandler(Linux::IEventHandler* handler)
{
    const auto gone = std::remove_if(mWatches.begin(), mWatches.end(),
                                     [&](const SWatch& watch) { return watch.mHandler == handler; });
    for (auto it = gone; it != mWatches.end(); ++it)
        it->mHandler->release();
    mWatches.erase(gone, mWatches.end());
    return kResultTrue;
}

tresult PLUGIN_API CEditorHostFrame::registerTimer(Linux::ITimerHandler* handler,
                                                   Linux::TimerInterval milliseconds)
{
    if (handler == nullptr)
        return kInvalidArgument;
    handler->addRef();
    // An interval of 0 would leave the timer always due and turn the loop into a busy one, so 1 ms
    // is the least. The first tick comes one full interval after registration.
    const auto interval = std::chrono::milliseconds(std::max<Linux::TimerInterval>(milliseconds, 1));
    mTimers.push_back({handler, interval, Clock::now() + interval});
    return kResultTrue;
}

tresult PLUGIN_API CEditorHostFrame::unregisterTimer(Linux::ITimerHandler* handler)
{
    const auto gone = std::remove_if(mTimers.begin(), mTimers.end(),
                                     [&](const STimer& timer) { return timer.mHandler == handler; });
    for (auto it = gone; it != mTimers.end(); ++it)
        it->mHandler->release();
    mTimers.erase(gone, mTimers.end());
    return kResultTrue;
}

tresult PLUGIN_API CEditorHostFrame::queryInterface(const TUID iid, void** obj)
{
    // FUnknown is a base of both interfaces, so the cast has to name one; using IPlugFrame each
    // time gives callers the same identity pointer.
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IPlugFrame)
    QUERY_INTERFACE(iid, obj, IPlugFrame::iid, IPlugFrame)
    QUERY_INTERFACE(iid, obj, Linux::IRunLoop::iid, Linux::IRunLoop)
    *obj = nullptr;
    return kNoInterface;
}

} // namespace Velkaro::ZamBench
