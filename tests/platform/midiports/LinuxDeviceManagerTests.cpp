// ctest-labels: tsan
// The USB controller watcher over a fake bus: what reaches its listeners on
// arrivals and departures, ports found for a device with and without name
// strings, a bus that cannot be opened, and how fast it stops.

#include "tests/platform/midiports/FakeUsbBus.h"

#include "platform/midiports/LinuxDeviceManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Velkaro::Testing
{
namespace
{

using Platform::LinuxDeviceManager;
using Platform::UsbMidiDeviceManager;

constexpr std::uint16_t kVendor = 0x1AB2;
constexpr std::uint16_t kProduct = 0x0104;

// One call as the listener saw it. The defaulted comparison covers each field, so comparing whole
// vectors checks the order, the ids, the flag and the thread at once.
struct Heard
{
    std::string mWhat;
    std::uint16_t mVendor;
    std::uint16_t mProduct;
    bool mSynchronous;
    bool mOnCallerThread;
    bool operator==(const Heard&) const = default;
};

class RecordingListener : public UsbMidiDeviceManager::Listener
{
public:
    void DeviceArrived(std::uint16_t vendorId, std::uint16_t productId, bool synchronous) override
    {
        // Calls come from the event thread and from the test's own thread, so the list is locked
        // on both sides.
        std::lock_guard<std::mutex> lock(mMutex);
        mHeard.push_back(
            {"arrived", vendorId, productId, synchronous, std::this_thread::get_id() == mCaller});
    }
    void DeviceLeft(std::uint16_t vendorId, std::uint16_t productId) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // A departure carries no synchronous flag; false is stored in its place, and the expected
        // entries for "left" must say false as well.
        mHeard.push_back({"left", vendorId, productId, false, std::this_thread::get_id() == mCaller});
    }
    std::vector<Heard> Take()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Empties the list as it is read, so each check sees just the calls since the previous
        // Take.
        return std::exchange(mHeard, {});
    }

    // Taken when the listener is made, so it must be made on the thread that later calls Watch for
    // mOnCallerThread to mean anything.
    std::thread::id mCaller = std::this_thread::get_id();

private:
    std::mutex mMutex;
    std::vector<Heard> mHeard;
};

struct Watcher
{
    explicit Watcher(std::vector<std::string> inputs = {}, std::vector<std::string> outputs = {})
    {
        auto owned = std::make_unique<FakeUsbBus>();
        // The manager takes ownership of the bus below. This plain pointer is for plugging and
        // pulling from the test and must not be used once mManager is gone.
        mBus = owned.get();
        mManager = std::make_unique<LinuxDeviceManager>(
            std::move(owned), [inputs] { return inputs; }, [outputs] { return outputs; });
        mManager->AddListener(&mListener);
    }

    FakeUsbBus* mBus;
    RecordingListener mListener;
    // Declared last so that it is destroyed first: the manager goes while the listener it was
    // given is still alive.
    std::unique_ptr<LinuxDeviceManager> mManager;
};

FakeUsbBus::Device Keys(std::string manufacturer = "Velkaro", std::string product = "TestKeys 49")
{
    return {{kVendor, kProduct}, std::move(manufacturer), std::move(product)};
}

TEST(LinuxDeviceManager, ReportsOnlyWatchedDevicesFromItsEventThread)
{
    Watcher watcher;
    ASSERT_TRUE(watcher.mManager->HasEventThread());

    // Nothing watched: any device comes and goes unheard.
    watcher.mBus->PlugIn(Keys());
    watcher.mBus->PullOut({kVendor, kProduct});
    ASSERT_TRUE(watcher.mBus->Drained());
    EXPECT_TRUE(watcher.mListener.Take().empty());

    // Watching a device already on the bus reports it at once, on the
    // caller's thread with the caller's flag; later changes come from the
    // event thread.
    watcher.mBus->PlugIn(Keys());
    ASSERT_TRUE(watcher.mBus->Drained());
    watcher.mManager->Watch(kVendor, kProduct, true);
    EXPECT_EQ(watcher.mListener.Take(), (std::vector<Heard>{{"arrived", kVendor, kProduct, true, true}}));
    // Same vendor, other product: this arrival must be missing from the list expected below, which
    // shows that a vendor match alone is not enough.
    watcher.mBus->PlugIn({{kVendor, 0x0999}, "Other", "Other"});
    watcher.mBus->PullOut({kVendor, kProduct});
    watcher.mBus->PlugIn(Keys());
    ASSERT_TRUE(watcher.mBus->Drained());
    EXPECT_EQ(watcher.mListener.Take(), (std::vector<Heard>{{"left", kVendor, kProduct, false, false},
                                                            {"arrived", kVendor, kProduct, false, false}}));

    // Unwatched or unregistered, nothing more is heard.
    watcher.mManager->Unwatch(kVendor, kProduct);
    watcher.mBus->PullOut({kVendor, kProduct});
    ASSERT_TRUE(watcher.mBus->Drained());
    EXPECT_TRUE(watcher.mListener.Take().empty());
    watcher.mManager->Watch(kVendor, kProduct, false);
    // The device was pulled out above, so the Watch before this had nothing to report. The arrival
    // that follows is of a watched device, and its silence is due to the removed listener alone.
    watcher.mManager->RemoveListener(&watcher.mListener);
    watcher.mBus->PlugIn(Keys());
    ASSERT_TRUE(watcher.mBus->Drained());
    EXPECT_TRUE(watcher.mListener.Take().empty());
}

TEST(LinuxDeviceManager, WatchingAnAbsentDeviceReportsNothingUntilItArrives)
{
    Watcher watcher;
    watcher.mManager->Watch(kVendor, kProduct, true);
    EXPECT_TRUE(watcher.mListener.Take().empty());
    watcher.mBus->PlugIn(Keys());
    ASSERT_TRUE(watcher.mBus->Drained());
    EXPECT_EQ(watcher.mListener.Take(), (std::vector<Heard>{{"arrived", kVendor, kProduct, false, false}}));

    // Vendor and product ids are told apart whole: the device one vendor id
    // below an odd one, with the product's top bit set, is another device.
    constexpr std::uint16_t kOddVendor = 0x1AB3;
    watcher.mManager->Watch(kOddVendor, kProduct, true);
    // The ids here are 0x1AB2 and 0x8104. If the two were joined with a shift of 15 bits instead
    // of 16, this device and the watched 0x1AB3, 0x0104 would both give 0x0D598104 and be
    // confused.
    watcher.mBus->PlugIn({{kOddVendor - 1, kProduct | 0x8000}, "Other", "Other"});
    ASSERT_TRUE(watcher.mBus->Drained());
    EXPECT_TRUE(watcher.mListener.Take().empty());
}

TEST(LinuxDeviceManager, PairsTheDevicesPortsByItsProductName)
{
    const std::string fallback = LinuxDeviceManager::FallbackProductName(kVendor, kProduct);
    // The ids are printed in lower-case hex without padding, so 0x0104 becomes 0x104. The third
    // case below builds its port names from this text.
    EXPECT_EQ(fallback, "USB Device 0x1ab2:0x104");
    struct Case
    {
        const char* mWhat;
        FakeUsbBus::Device mDevice;
        std::vector<std::string> mInputs;
        std::vector<std::string> mOutputs;
        UsbMidiDeviceManager::PortIndices mExpected;
    };
    // An expected pair is an input index and an output index into the full lists, with -1 for no
    // output. In the first case "TestKeys 49 MIDI 1" is entry 1 of both lists, giving {1, 1},
    // while "TestKeys 49 MIDI 2" is input 2 without a partner, giving {2, -1}. In the last case a
    // port name fits the usual product, but the bus holds product 0x0777 and kProduct is asked
    // for, so nothing is found.
    const Case cases[] = {
        {"two inputs, one output",
         Keys(),
         {"Midi Through Port-0", "TestKeys 49 MIDI 1", "TestKeys 49 MIDI 2"},
         {"Midi Through Port-0", "TestKeys 49 MIDI 1"},
         {{1, 1}, {2, -1}}},
        {"an output without an input is dropped", Keys(), {}, {"TestKeys 49 MIDI 1"}, {}},
        {"a device without strings goes by the driver's name",
         Keys("", ""),
         {"TestKeys 49 MIDI 1", fallback + " MIDI 1"},
         {fallback + " MIDI 1"},
         {{1, 0}}},
        {"a device that is not on the bus",
         {{kVendor, 0x0777}, "Velkaro", "Gone"},
         {"TestKeys 49 MIDI 1"},
         {},
         {}},
    };
    for (const Case& c : cases)
    {
        Watcher watcher(c.mInputs, c.mOutputs);
        watcher.mBus->PlugIn(c.mDevice);
        ASSERT_TRUE(watcher.mBus->Drained());
        EXPECT_EQ(watcher.mManager->GetPortIndices(kVendor, kProduct), c.mExpected) << c.mWhat;
    }
}

// Listeners are called in the order they were added, once per entry; a
// removal takes every entry of that listener.
TEST(LinuxDeviceManager, ListenersAreCalledInOrderAndRemovedWithAllTheirEntries)
{
    // Both listeners write to one shared list, which keeps the order between them. It has no lock,
    // because the reports here come from Watch on the test's thread.
    struct NamedListener : UsbMidiDeviceManager::Listener
    {
        NamedListener(std::string name, std::vector<std::string>& calls)
            : mName(std::move(name)), mCalls(calls)
        {
        }
        void DeviceArrived(std::uint16_t, std::uint16_t, bool) override { mCalls.push_back(mName); }
        void DeviceLeft(std::uint16_t, std::uint16_t) override { mCalls.push_back(mName); }
        std::string mName;
        std::vector<std::string>& mCalls;
    };
    Watcher watcher;
    // Takes off the recording listener that Watcher registered, leaving just the named ones.
    watcher.mManager->RemoveListener(&watcher.mListener);
    std::vector<std::string> calls;
    NamedListener first("first", calls);
    NamedListener second("second", calls);
    watcher.mManager->AddListener(&first);
    watcher.mManager->AddListener(&second);
    watcher.mManager->AddListener(&first);
    // Plugged in and drained before the Watch, so the event itself goes unheard and the single
    // report comes from Watch.
    watcher.mBus->PlugIn(Keys());
    ASSERT_TRUE(watcher.mBus->Drained());
    watcher.mManager->Watch(kVendor, kProduct, true);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "first"}));
    calls.clear();
    watcher.mManager->RemoveListener(&first);
    // Watching an already watched device reports it again, which gives the remaining listener a
    // call to record. One removal took both entries of "first".
    watcher.mManager->Watch(kVendor, kProduct, true);
    EXPECT_EQ(calls, (std::vector<std::string>{"second"}));
}

TEST(LinuxDeviceManager, ABusThatCannotOpenRunsNoThreadButWatchStillReports)
{
    auto bus = std::make_unique<FakeUsbBus>();
    bus->mOpenError = "no hot-plug";
    FakeUsbBus* fake = bus.get();
    // Plugged in before the manager exists, and its event stays queued as no thread takes it.
    // Watch can still find the device, since the list does not depend on Open having succeeded.
    fake->PlugIn(Keys());
    LinuxDeviceManager manager(
        std::move(bus), [] { return std::vector<std::string>(); }, [] { return std::vector<std::string>(); });
    EXPECT_FALSE(manager.HasEventThread());
    EXPECT_EQ(fake->Loops(), 0);
    RecordingListener listener;
    manager.AddListener(&listener);
    manager.Watch(kVendor, kProduct, false);
    EXPECT_EQ(listener.Take(), (std::vector<Heard>{{"arrived", kVendor, kProduct, false, true}}));
}

TEST(LinuxDeviceManager, StopsWithinASecond)
{
    for (int round = 0; round < 3; ++round)
    {
        auto watcher = std::make_unique<Watcher>();
        watcher->mManager->Watch(kVendor, kProduct, false);
        // Let the event thread settle into its one-second wait.
        while (watcher->mBus->Loops() == 0)
            std::this_thread::yield();
        // Rounds of 0, 50 and 100 ms start the stop at different points of that wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(50 * round));
        const auto start = std::chrono::steady_clock::now();
        // The fake's wait ends on an event or at its timeout, so stopping may take what is left of
        // one timeout; the 100 ms added below are slack for scheduling. The watcher's mBus is not
        // to be used after this.
        watcher->mManager.reset();
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LE(took, LinuxDeviceManager::kEventTimeout + std::chrono::milliseconds(100)) << round;
    }
}

TEST(LinuxDeviceManager, TheProcessWideWatcherIsMadeOnDemand)
{
    // Needs a process in which no earlier test left an instance behind.
    ASSERT_FALSE(UsbMidiDeviceManager::HasInstance());
    UsbMidiDeviceManager* first = UsbMidiDeviceManager::GetInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(UsbMidiDeviceManager::HasInstance());
    EXPECT_EQ(UsbMidiDeviceManager::GetInstance(), first);
    // From here on `first` must not be dereferenced.
    UsbMidiDeviceManager::DestroyInstance();
    EXPECT_FALSE(UsbMidiDeviceManager::HasInstance());
}

} // namespace
} // namespace Velkaro::Testing
