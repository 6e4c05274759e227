/*
 * The test thread changes a device list and queues an event for each change; HandleEvents, run on
 * the watcher's thread, passes the queued events to the handler that Open stored. One mutex guards
 * the list, the queue, the handler and the loop count. Drained lets a test block until the queue
 * is empty before it looks at what the watcher reported.
 */
#pragma once

// A USB bus for tests: devices are plugged in and pulled out by the test,
// and their hot-plug events reach the watcher from its own event thread.

#include "platform/midiports/IUsbBus.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Velkaro::Testing
{

class FakeUsbBus : public Platform::IUsbBus
{
public:
    struct Device
    {
        Platform::UsbDeviceIds mIds;
        std::string mManufacturer;
        std::string mProduct;
    };

    // A bus that refuses to open, with this reason.
    std::string mOpenError;

    bool Open(EventHandler handler, std::string& error) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mOpenError.empty())
        {
            error = mOpenError;
            return false;
        }
        mHandler = std::move(handler);
        return true;
    }

    void HandleEvents(std::chrono::milliseconds timeout) override
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mWaits.notify_all();
        // A waiter in Drained woken by the notify above cannot test its condition until the wait
        // below releases the mutex, and by then this count is raised.
        ++mLoops;
        if (!mEvents.wait_for(lock, timeout, [this] { return !mPending.empty(); }))
            return;
        while (!mPending.empty())
        {
            // Taken off the queue once handled, so an empty queue means
            // every event went through.
            const auto [event, ids] = mPending.front();
            const EventHandler handler = mHandler;
            // The handler runs unlocked because mMutex is not recursive: a handler calling
            // ListDevices or ReadStrings would block on itself. Events queued meanwhile go to the
            // back, so the front is still this one when it is popped.
            lock.unlock();
            handler(event, ids);
            lock.lock();
            mPending.pop_front();
        }
        mWaits.notify_all();
    }

    std::vector<Platform::UsbDeviceIds> ListDevices() override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        std::vector<Platform::UsbDeviceIds> ids;
        for (const Device& device : mDevices)
            ids.push_back(device.mIds);
        return ids;
    }

    void ReadStrings(Platform::UsbDeviceIds ids, std::string& manufacturer, std::string& product) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (const Device& device : mDevices)
        {
            if (device.mIds.mVendorId != ids.mVendorId || device.mIds.mProductId != ids.mProductId)
                continue;
            manufacturer = device.mManufacturer;
            product = device.mProduct;
            // Among devices with the same ids the search goes on until one has both strings;
            // failing that, the last match's strings stand. Without a match the arguments stay as
            // they were.
            if (!manufacturer.empty() && !product.empty())
                return;
        }
    }

    void PlugIn(Device device)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mDevices.push_back(device);
        mPending.emplace_back(Event::Arrived, device.mIds);
        mEvents.notify_all();
    }

    void PullOut(Platform::UsbDeviceIds ids)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (auto it = mDevices.begin(); it != mDevices.end(); ++it)
            if (it->mIds.mVendorId == ids.mVendorId && it->mIds.mProductId == ids.mProductId)
            {
                mDevices.erase(it);
                break;
            }
        // Queued even when no device matched the ids.
        mPending.emplace_back(Event::Left, ids);
        mEvents.notify_all();
    }

    // Waits until every event sent so far went through the watcher.
    bool Drained(std::chrono::milliseconds limit = std::chrono::milliseconds(2000))
    {
        std::unique_lock<std::mutex> lock(mMutex);
        // A fresh bus has an empty queue too, so the loop count shows that HandleEvents was
        // entered at least once. Running into the limit gives false.
        return mWaits.wait_for(lock, limit, [this] { return mPending.empty() && mLoops > 0; });
    }

    int Loops()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mLoops;
    }

private:
    std::mutex mMutex;
    std::condition_variable mEvents;
    std::condition_variable mWaits;
    std::vector<Device> mDevices;
    std::deque<std::pair<Event, Platform::UsbDeviceIds>> mPending;
    EventHandler mHandler;
    int mLoops = 0;
};

} // namespace Velkaro::Testing
