// The registry of USB MIDI controllers as one reference-counted instance,
// and its detection on a worker: a controller plugged into a fake bus
// reaches the detection through the USB watcher's thread and the registry,
// never on the watcher's thread.

#include "tests/platform/midi/FakeUsbBus.h"

#include "wrapperlib/src/Midi/HardwareDetector.h"
#include "wrapperlib/src/Midi/MidiDevices.h"

#include "platform/midi/LinuxDeviceManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace Velkaro::Testing
{
namespace
{

using WrapperLib::HardwareDetector;
using WrapperLib::MidiDeviceRecord;
using WrapperLib::MidiDevices;

MidiDeviceRecord TestKeys()
{
    MidiDeviceRecord record;
    record.mName = "TestKeys";
    record.mVendorId = 0x1234;
    record.mProductIds = {0x10};
    record.mUpdaterProductIds = {0x90};
    return record;
}

struct Detected
{
    std::string mName;
    bool mConnected;
    bool operator==(const Detected&) const = default;
};

// Records each detection and the thread it ran on.
struct DetectionLog
{
    void Run(MidiDevices& devices, const std::string& name)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mRuns.push_back({name, devices.IsConnected(name)});
        mThreads.push_back(std::this_thread::get_id());
        mChanged.notify_all();
    }
    std::vector<Detected> WaitFor(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait_for(lock, std::chrono::seconds(3), [&] { return mRuns.size() >= count; });
        return mRuns;
    }

    std::mutex mMutex;
    std::condition_variable mChanged;
    std::vector<Detected> mRuns;
    std::vector<std::thread::id> mThreads;
};

TEST(HardwareDetector, ControllersOnTheBusAreDetectedOnTheDetectorsOwnThread)
{
    auto owned = std::make_unique<FakeUsbBus>();
    FakeUsbBus* bus = owned.get();
    Platform::LinuxDeviceManager watcher(
        std::move(owned), [] { return std::vector<std::string>(); },
        [] { return std::vector<std::string>(); });
    watcher.Watch(0x1234, 0x10, false);
    watcher.Watch(0x1234, 0x90, false);

    MidiDevices devices(&watcher);
    devices.SetDeviceTable({TestKeys()});
    DetectionLog log;
    std::vector<std::string> told;
    std::mutex toldMutex;
    {
        HardwareDetector detector(devices,
                                  [&log](MidiDevices& d, const std::string& name) { log.Run(d, name); });
        detector.SetDetectedHandler(
            [&](const std::string& name)
            {
                std::lock_guard<std::mutex> lock(toldMutex);
                told.push_back(name);
            });
        bus->PlugIn({{0x1234, 0x10}, "Velkaro", "TestKeys"});
        bus->PlugIn({{0x1234, 0x55}, "Velkaro", "Unknown"});
        ASSERT_TRUE(bus->Drained());
        ASSERT_EQ(log.WaitFor(1).size(), 1u);
        bus->PullOut({0x1234, 0x10});
        ASSERT_EQ(log.WaitFor(2).size(), 2u);
        bus->PlugIn({{0x1234, 0x90}, "Velkaro", "TestKeys Updater"});
        ASSERT_TRUE(bus->Drained());
        EXPECT_EQ(log.WaitFor(3),
                  (std::vector<Detected>{{"TestKeys", true}, {"TestKeys", false}, {"TestKeys", true}}))
            << "a detection sees the state of the change it follows";
        EXPECT_TRUE(devices.FindDevice("TestKeys")->mUpdaterMode);
        std::lock_guard<std::mutex> lock(log.mMutex);
        for (const std::thread::id& thread : log.mThreads)
            EXPECT_NE(thread, std::this_thread::get_id());
        EXPECT_EQ(log.mThreads.front(), log.mThreads.back()) << "detections run on one worker, in order";
    }
    // The detector is gone: changes reach nobody, and nothing waits.
    bus->PullOut({0x1234, 0x90});
    ASSERT_TRUE(bus->Drained());
    EXPECT_FALSE(devices.IsConnected("TestKeys"));
    EXPECT_EQ(log.WaitFor(4).size(), 3u);
    std::lock_guard<std::mutex> lock(toldMutex);
    EXPECT_EQ(told, (std::vector<std::string>{"TestKeys", "TestKeys", "TestKeys"}));
}

TEST(HardwareDetector, ADetectionThatThrowsLeavesTheWorkerRunning)
{
    MidiDevices devices(nullptr);
    devices.SetDeviceTable({TestKeys()});
    DetectionLog log;
    int calls = 0;
    HardwareDetector detector(devices,
                              [&](MidiDevices& d, const std::string& name)
                              {
                                  if (calls++ == 0)
                                      throw std::runtime_error("port vanished");
                                  log.Run(d, name);
                              });
    devices.DeviceArrived(0x1234, 0x10, false);
    devices.DeviceLeft(0x1234, 0x10);
    EXPECT_EQ(log.WaitFor(1), (std::vector<Detected>{{"TestKeys", false}}));
}

TEST(HardwareDetector, ADepartureClosesTheDevicesPorts)
{
    MidiDevices devices(nullptr);
    devices.SetDeviceTable({TestKeys()});
    devices.FindDevice("TestKeys")->mConnected = false;
    HardwareDetector::DetectByName(devices, "TestKeys");
    EXPECT_EQ(devices.GetOutput("TestKeys"), nullptr);
    EXPECT_EQ(devices.FindDevice("TestKeys")->mInput, nullptr);
}

TEST(MidiDevicesInstance, TheRegistryLivesWhileItIsReferenced)
{
    using Shared = CRefCountedSingleton<MidiDevices>;
    ASSERT_EQ(Shared::PeekInstance(), nullptr);
    {
        Shared::Ref first;
        ASSERT_NE(first.Get(), nullptr);
        first->SetDeviceTable({TestKeys()});
        Shared::DeferredRef later;
        EXPECT_FALSE(later.IsTaken());
        EXPECT_EQ(Shared::GetRefCount(), 1);
        EXPECT_EQ(later.Get(), first.Get());
        EXPECT_EQ(Shared::GetRefCount(), 2);
        // It listens to the process-wide USB watcher, made for it.
        EXPECT_TRUE(Platform::UsbMidiDeviceManager::HasInstance());
    }
    EXPECT_EQ(Shared::PeekInstance(), nullptr) << "the last reference did not delete the registry";
    {
        Shared::Ref again;
        EXPECT_EQ(again->FindDevice("TestKeys"), nullptr) << "a new registry starts empty";
    }
    Platform::UsbMidiDeviceManager::DestroyInstance();
}

} // namespace
} // namespace Velkaro::Testing
