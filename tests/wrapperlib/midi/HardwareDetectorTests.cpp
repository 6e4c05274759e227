// ctest-labels: tsan
// The registry of USB MIDI controllers as one reference-counted instance,
// and its detection on a worker: a controller plugged into a fake bus
// reaches the detection through the USB watcher's thread and the registry,
// never on the watcher's thread. A controller whose ports do not carry its
// name is found by its identity reply: fake MIDI ports where a fake device
// answers the identity request from an input of its own, on a thread of its
// own, as a system's MIDI input does.

#include "tests/platform/midiports/FakeUsbBus.h"
#include "tests/wrapperlib/midi/FakeMidiSystem.h"

#include "wrapperlib/src/midi/ActionSenderTable.h"
#include "wrapperlib/src/midi/HardwareDetector.h"
#include "wrapperlib/src/midi/IdentityProbe.h"
#include "wrapperlib/src/midi/MidiDevices.h"

#include "platform/midiports/LinuxDeviceManager.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace Velkaro::Testing
{
namespace
{

using ConnectionCallback = WrapperLib::MidiDevices::ConnectionCallback;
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

TEST(ConnectionCallback, ControllersOnTheBusAreDetectedOnTheDetectorsOwnThread)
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
        ConnectionCallback detector(devices,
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

TEST(ConnectionCallback, ADetectionThatThrowsLeavesTheWorkerRunning)
{
    MidiDevices devices(nullptr);
    devices.SetDeviceTable({TestKeys()});
    DetectionLog log;
    int calls = 0;
    ConnectionCallback detector(devices,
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

TEST(ConnectionCallback, ADepartureClosesTheDevicesPorts)
{
    MidiDevices devices(nullptr);
    devices.SetDeviceTable({TestKeys()});
    const Platform::MidiSystemPorts ports;
    ConnectionCallback::DetectByName(devices, ports, "TestKeys", {});
    EXPECT_EQ(devices.GetOutput("TestKeys"), nullptr);
    EXPECT_EQ(devices.FindDevice("TestKeys")->mInput, nullptr);
}

// By name a device is opened only when both an output and an input carry
// its name; an output alone leaves it to the identity request.
TEST(ConnectionCallback, ANameOnOnlyOneSideOpensNothing)
{
    MidiDevices devices(nullptr);
    devices.SetDeviceTable({TestKeys()});
    devices.DeviceArrived(0x1234, 0x10, true);
    ASSERT_TRUE(devices.IsConnected("TestKeys"));
    const FakeMidiSystem ports({"Midi Through Port-0", "TestKeys 49 MIDI 1"}, {"Midi Through Port-0"}, {});
    ConnectionCallback::DetectByName(devices, ports, "TestKeys",
                                     WrapperLib::IdentityProbeTiming{1, std::chrono::milliseconds(1)});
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
        EXPECT_FALSE(again->FindDevice("TestKeys")) << "a new registry starts empty";
    }
    Platform::UsbMidiDeviceManager::DestroyInstance();
}

using WrapperLib::IdentityMatch;
using WrapperLib::IdentityProbePorts;
using WrapperLib::IdentityProbeTiming;
using MidiCallback = WrapperLib::MidiDevices::MidiCallback;
using WrapperLib::ProbeByIdentity;

using Bytes = std::vector<std::uint8_t>;

MidiDeviceRecord ExpectedKeys()
{
    MidiDeviceRecord record;
    record.mName = "TestKeys";
    record.mFamilyCode = {0x01, 0x02};
    record.mModelCode = {0x03, 0x04};
    record.mDeviceId = 0x05;
    return record;
}

Bytes IdentityReply(std::uint8_t deviceId, bool ownMaker = true, std::uint8_t model = 0x04)
{
    const auto* maker = WrapperLib::ActionSenderTable::kManufacturerId;
    return {0xF0,     0x7E,     deviceId, 0x06, 0x02, ownMaker ? maker[0] : std::uint8_t{0x41},
            maker[1], maker[2], 0x01,     0x02, 0x03, model,
            0x10,     0x20,     0x30,     0x40, 0xF7};
}

// One output port: whether it opens, and what the device behind it answers
// to each request (in order; a request past the list gets no answer), on
// which input.
struct FakePort
{
    bool mOpens = true;
    std::vector<std::optional<Bytes>> mAnswers;
    std::size_t mAnswerInput = 0;
};

class FakeDevicePorts final : public IdentityProbePorts
{
public:
    FakeDevicePorts(std::vector<FakePort> ports, MidiCallback& catcher)
        : mPorts(std::move(ports)), mCatcher(catcher), mRequests(mPorts.size(), 0),
          mOpen(mPorts.size(), false)
    {
    }
    ~FakeDevicePorts() override
    {
        for (std::thread& answer : mAnswering)
            answer.join();
    }

    std::size_t GetOutputCount() override { return mPorts.size(); }
    std::string GetOutputName(std::size_t index) override { return "Port " + std::to_string(index); }
    bool OpenOutput(std::size_t index) override
    {
        mOpen[index] = mPorts[index].mOpens;
        return mOpen[index];
    }
    void Send(std::size_t index, const std::uint8_t* bytes, std::size_t size) override
    {
        EXPECT_TRUE(mOpen[index]) << "sent on a closed port " << index;
        EXPECT_EQ(Bytes(bytes, bytes + size),
                  Bytes(MidiDevices::kIdentityRequest.begin(), MidiDevices::kIdentityRequest.end()));
        const std::size_t request = mRequests[index]++;
        const FakePort& port = mPorts[index];
        if (request >= port.mAnswers.size() || !port.mAnswers[request])
            return;
        // The device answers from its input's thread, a little later.
        mAnswering.emplace_back(
            [this, input = port.mAnswerInput, reply = *port.mAnswers[request]]
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                mCatcher.Take(input, reply.data(), reply.size());
            });
    }
    void CloseOutput(std::size_t index) override { mOpen[index] = false; }

    std::vector<FakePort> mPorts;
    MidiCallback& mCatcher;
    std::vector<int> mRequests;
    std::vector<bool> mOpen;
    std::vector<std::thread> mAnswering;
};

struct ProbeCase
{
    const char* mName;
    std::vector<FakePort> mPorts;
    std::optional<IdentityMatch> mExpected;
    std::vector<int> mRequests; // identity requests sent on each port
};

void PrintTo(const ProbeCase& c, std::ostream* out)
{
    *out << c.mName;
}

class IdentityProbe : public ::testing::TestWithParam<ProbeCase>
{
};

TEST_P(IdentityProbe, FindsThePortPairOfTheExpectedDevice)
{
    const ProbeCase& c = GetParam();
    const MidiDeviceRecord expected = ExpectedKeys();
    MidiCallback catcher(expected);
    std::optional<IdentityMatch> match;
    std::vector<int> requests;
    {
        FakeDevicePorts ports(c.mPorts, catcher);
        match =
            ProbeByIdentity(ports, catcher, expected, IdentityProbeTiming{5, std::chrono::milliseconds(200)});
        requests = ports.mRequests;
        for (std::size_t i = 0; i < ports.mOpen.size(); ++i)
            EXPECT_FALSE(ports.mOpen[i]) << "port " << i << " left open";
    }
    ASSERT_EQ(match.has_value(), c.mExpected.has_value());
    if (match)
    {
        EXPECT_EQ(match->mOutput, c.mExpected->mOutput);
        EXPECT_EQ(match->mInput, c.mExpected->mInput);
        EXPECT_EQ(match->mDeviceId, c.mExpected->mDeviceId);
        EXPECT_EQ(match->mFirmware, (std::array<std::uint8_t, 4>{0x10, 0x20, 0x30, 0x40}));
    }
    EXPECT_EQ(requests, c.mRequests);
}

const Bytes kNoteOn{0x90, 0x3C, 0x40};

INSTANTIATE_TEST_SUITE_P(
    Ports, IdentityProbe,
    ::testing::Values(
        ProbeCase{"AllDevicesIdOnTheSecondPort",
                  {FakePort{true, {}, 0}, FakePort{true, {IdentityReply(0x7F)}, 2}},
                  IdentityMatch{1, 2, 0x7F, {}},
                  {5, 1}},
        ProbeCase{
            "ItsOwnDeviceId", {FakePort{true, {IdentityReply(0x05)}, 0}}, IdentityMatch{0, 0, 0x05, {}}, {1}},
        // A silent request is asked again: the device may have been busy.
        ProbeCase{"AnswersTheThirdRequest",
                  {FakePort{true, {std::nullopt, std::nullopt, IdentityReply(0x7F)}, 1}},
                  IdentityMatch{0, 1, 0x7F, {}},
                  {3}},
        // Another unit of the product, set to another device id: asked
        // again, then left for the next port.
        ProbeCase{"AnotherDeviceIdThenTheRightOne",
                  {FakePort{true, std::vector<std::optional<Bytes>>(5, IdentityReply(0x06)), 0},
                   FakePort{true, {IdentityReply(0x05)}, 1}},
                  IdentityMatch{1, 1, 0x05, {}},
                  {5, 1}},
        ProbeCase{"AnotherMakersReplyLeavesThePortAtOnce",
                  {FakePort{true, {IdentityReply(0x7F, false)}, 0}, FakePort{true, {IdentityReply(0x7F)}, 1}},
                  IdentityMatch{1, 1, 0x7F, {}},
                  {1, 1}},
        ProbeCase{"AnotherModelLeavesThePortAtOnce",
                  {FakePort{true, {IdentityReply(0x7F, true, 0x09)}, 0}},
                  std::nullopt,
                  {1}},
        // A message that is no identity reply is not taken for one.
        ProbeCase{"ANoteIsNoReply", {FakePort{true, {kNoteOn}, 0}}, std::nullopt, {5}},
        ProbeCase{"AnOutputThatWillNotOpenIsSkipped",
                  {FakePort{false, {IdentityReply(0x7F)}, 0}, FakePort{true, {IdentityReply(0x7F)}, 3}},
                  IdentityMatch{1, 3, 0x7F, {}},
                  {0, 1}},
        ProbeCase{"NoPorts", {}, std::nullopt, {}}),
    [](const ::testing::TestParamInfo<ProbeCase>& info) { return std::string(info.param.mName); });

// Only the first reply after a reset counts, and a message from an input the
// probe did not open is ignored.
TEST(MidiCallback, TakesTheFirstReplyOfEachAttemptFromItsOwnInputs)
{
    MidiCallback catcher(ExpectedKeys());
    EXPECT_FALSE(catcher.WaitForReply(std::chrono::milliseconds(1)));
    const Bytes first = IdentityReply(0x7F, false);
    const Bytes second = IdentityReply(0x05);
    EXPECT_FALSE(catcher.Take(1, first.data(), first.size())) << "another maker's reply";
    EXPECT_FALSE(catcher.Take(2, second.data(), second.size())) << "after the attempt's reply";
    auto reply = catcher.WaitForReply(std::chrono::milliseconds(1));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->mAnswer, MidiDevices::IdentityAnswer::ForeignProduct);
    EXPECT_EQ(reply->mReplyDeviceId, 0xFF);
    EXPECT_EQ(reply->mReplySource, 1u);
    catcher.Reset();
    EXPECT_FALSE(catcher.Take(2, kNoteOn.data(), kNoteOn.size()));
    EXPECT_TRUE(catcher.Take(2, second.data(), second.size()));
    reply = catcher.WaitForReply(std::chrono::milliseconds(1));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->mAnswer, MidiDevices::IdentityAnswer::Accepted);
    EXPECT_EQ(reply->mReplyDeviceId, 0x05);
    EXPECT_EQ(reply->mReplySource, 2u);

    catcher.Reset();
    catcher.SetInputs({});
    struct : Platform::IMidiInputPort
    {
        void Start() override {}
        void Stop() override {}
        std::string GetName() const override { return "Other"; }
    } other;
    catcher.MidiReceived(other, second.data(), second.size());
    EXPECT_FALSE(catcher.WaitForReply(std::chrono::milliseconds(1))) << "a source the probe did not open";
}

} // namespace
} // namespace Velkaro::Testing
