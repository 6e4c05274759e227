#pragma once
// A host context with the run loop of the host's UI thread: the plug-in
// registers its toolkit's files and a timer with it, and they are served
// only when the host pumps (a host that never pumps never runs the
// plug-in's message loop).
#include "BundleHost.h"

#include "pluginterfaces/gui/iplugview.h"

#include <mutex>

namespace Velkaro::PluginChecks
{

class CRunLoopHost final : public Steinberg::Vst::IHostApplication, public Steinberg::Linux::IRunLoop
{
public:
    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override
    {
        return mNames.getName(name);
    }
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID cid, Steinberg::TUID iid,
                                                 void** obj) override
    {
        return mNames.createInstance(cid, iid, obj);
    }
    Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler*,
                                                       Steinberg::Linux::FileDescriptor) override
    {
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler*) override
    {
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                Steinberg::Linux::TimerInterval milliseconds) override
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mTimer = handler;
        mTimerMilliseconds = milliseconds;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        if (handler == mTimer)
            mTimer = nullptr;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        QUERY_INTERFACE(iid, obj, Steinberg::FUnknown::iid, Steinberg::Vst::IHostApplication)
        QUERY_INTERFACE(iid, obj, Steinberg::Vst::IHostApplication::iid, Steinberg::Vst::IHostApplication)
        QUERY_INTERFACE(iid, obj, Steinberg::Linux::IRunLoop::iid, Steinberg::Linux::IRunLoop)
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    bool Drives()
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mTimer != nullptr;
    }
    // The interval the plug-in asked its timer to turn at.
    Steinberg::Linux::TimerInterval TimerMilliseconds()
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mTimerMilliseconds;
    }
    // One turn of the loop: the timer's handler serves what is queued.
    void Pump()
    {
        Steinberg::Linux::ITimerHandler* timer = nullptr;
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            timer = mTimer;
        }
        if (timer != nullptr)
            timer->onTimer();
    }

private:
    CHostContext mNames;
    std::mutex mMutex;
    Steinberg::Linux::ITimerHandler* mTimer = nullptr;
    Steinberg::Linux::TimerInterval mTimerMilliseconds = 0;
};

} // namespace Velkaro::PluginChecks
