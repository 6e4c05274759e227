#pragma once

#include "pluginterfaces/gui/iplugview.h"

#include <chrono>
#include <functional>
#include <vector>

namespace Velkaro::ZamBench
{

// A host's plug-frame with the run loop it offers the view, as a Linux host
// gives one: the thread that runs RunOnce is the host's UI thread, which
// dispatches the file descriptors and timers the plug-in registers. The
// view's resize requests go to the handler given.
class CEditorHostFrame final : public Steinberg::IPlugFrame, public Steinberg::Linux::IRunLoop
{
public:
    using ResizeHandler = std::function<void(int width, int height)>;

    explicit CEditorHostFrame(ResizeHandler resize);
    ~CEditorHostFrame();
    CEditorHostFrame(const CEditorHostFrame&) = delete;
    CEditorHostFrame& operator=(const CEditorHostFrame&) = delete;

    // Waits at most waitMs for a registered descriptor, a due timer or the
    // host's own descriptor, and dispatches what is ready. True when the
    // host's own descriptor became readable.
    bool RunOnce(int waitMs, int hostFd);

    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* rect) override;
    Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                       Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    // Owned by the benchmark, which outlives every view given it.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    using Clock = std::chrono::steady_clock;
    struct SWatch
    {
        Steinberg::Linux::IEventHandler* mHandler;
        int mFd;
    };
    struct STimer
    {
        Steinberg::Linux::ITimerHandler* mHandler;
        Clock::duration mInterval;
        Clock::time_point mDue;
    };

    ResizeHandler mResize;
    std::vector<SWatch> mWatches;
    std::vector<STimer> mTimers;
};

} // namespace Velkaro::ZamBench
