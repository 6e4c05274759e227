#include "wrapperlib/src/midi/ActionSenderTable.h"
#include "wrapperlib/src/midi/MidiDevices.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace
{

using Velkaro::WrapperLib::ActionSenderTable;
using Velkaro::WrapperLib::MidiDeviceRecord;
using Velkaro::WrapperLib::MidiDevices;
using Answer = MidiDevices::IdentityAnswer;

MidiDeviceRecord TestKeys()
{
    MidiDeviceRecord record;
    record.mName = "TestKeys";
    record.mVendorId = 0x1234;
    record.mProductIds = {0x10, 0x11};
    record.mUpdaterProductIds = {0x90};
    record.mFamilyCode = {0x01, 0x02};
    record.mModelCode = {0x03, 0x04};
    record.mDeviceId = 0x05;
    return record;
}

std::vector<std::uint8_t> Reply(std::uint8_t deviceId)
{
    const auto* m = ActionSenderTable::kManufacturerId;
    return {0xF0, 0x7E, deviceId, 0x06, 0x02, m[0], m[1], m[2], 0x01, 0x02, 0x03, 0x04, 9, 8, 7, 6, 0xF7};
}

struct Recorder final : Velkaro::Platform::IMidiInputReceiver
{
    void MidiReceived(const Velkaro::Platform::IMidiInputPort&, const std::uint8_t*, std::size_t) override
    {
        ++mCount;
    }
    int mCount = 0;
};

struct SilentInput final : Velkaro::Platform::IMidiInputPort
{
    void Start() override {}
    void Stop() override {}
    std::string GetName() const override { return "Nobody's"; }
};

TEST(MidiDevicesIdentity, RepliesAreReadOnlyAfterTheirLengthAndFramingAreChecked)
{
    const auto edited = [](std::size_t index, std::uint8_t value)
    {
        auto bytes = Reply(0x05);
        bytes[index] = value;
        return bytes;
    };
    auto shorter = Reply(0x05);
    shorter.erase(shorter.begin() + 12);
    auto longer = Reply(0x05);
    longer.insert(longer.begin() + 12, 0x00);
    const struct
    {
        const char* mName;
        std::vector<std::uint8_t> mBytes;
        Answer mAnswer;
    } cases[] = {
        {"expected product", Reply(0x05), Answer::Accepted},
        {"all-devices id", Reply(0x7F), Answer::Accepted},
        {"short", shorter, Answer::NotAReply},
        {"long", longer, Answer::NotAReply},
        {"header only", {0xF0, 0x7E, 0x05, 0x06, 0x02}, Answer::NotAReply},
        {"empty", {}, Answer::NotAReply},
        {"no end byte", edited(16, 0x00), Answer::NotAReply},
        {"identity request", edited(4, 0x01), Answer::NotAReply},
        {"foreign maker", edited(6, 0x11), Answer::ForeignProduct},
        {"other family", edited(9, 0x7F), Answer::ForeignProduct},
        {"other model", edited(11, 0x7F), Answer::ForeignProduct},
    };
    for (const auto& c : cases)
    {
        std::uint8_t id = 0;
        std::array<std::uint8_t, 4> firmware{};
        EXPECT_EQ(MidiDevices::ReadIdentityReply(c.mBytes.data(), c.mBytes.size(), TestKeys(), id, firmware),
                  c.mAnswer)
            << c.mName;
        if (c.mAnswer == Answer::Accepted)
        {
            EXPECT_TRUE(MidiDevices::IsExpectedDeviceId(id, TestKeys())) << c.mName;
            EXPECT_EQ(firmware, (std::array<std::uint8_t, 4>{9, 8, 7, 6})) << c.mName;
        }
    }
    EXPECT_FALSE(MidiDevices::IsExpectedDeviceId(0x06, TestKeys()));

    // Random bytes of every length up to 40, framed or not, are never read
    // past their end and only a well-formed reply is accepted.
    std::mt19937 random(34);
    for (int round = 0; round < 2000; ++round)
    {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(random() % 41));
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(random());
        if (bytes.size() >= 5 && round % 2 == 0)
            std::copy_n(Reply(0x05).begin(), 5, bytes.begin());
        std::uint8_t id = 0;
        std::array<std::uint8_t, 4> firmware{};
        const Answer answer =
            MidiDevices::ReadIdentityReply(bytes.data(), bytes.size(), TestKeys(), id, firmware);
        if (bytes.size() != MidiDevices::kIdentityReplySize)
            EXPECT_EQ(answer, Answer::NotAReply) << bytes.size();
    }
}

TEST(MidiDevicesRegistry, WithoutADeviceTableNothingIsKnown)
{
    MidiDevices devices(nullptr);
    Recorder recorder;
    EXPECT_FALSE(devices.FindDevice("TestKeys"));
    EXPECT_EQ(devices.GetOutput("TestKeys"), nullptr);
    EXPECT_FALSE(devices.AddMidiCallback(&recorder, "TestKeys"));
    EXPECT_FALSE(devices.RemoveMidiCallback(&recorder, "TestKeys"));
    int changes = 0;
    devices.SetChangeHandler([&changes](const std::string&) { ++changes; });
    devices.DeviceArrived(0x1234, 0x10, false);
    devices.DeviceLeft(0x1234, 0x10);
    EXPECT_EQ(changes, 0);
}

// Each subscription mistake is told in the log with the name it was given;
// a subscription that works is not.
TEST(MidiDevicesRegistry, SubscriptionMistakesAreWarnedWithTheGivenName)
{
    Velkaro::Testing::TempRoot root;
    Velkaro::Testing::LogCapture log(root.GetPath(), "LogInRelease 1\nmidi debug\n");
    MidiDevices devices(nullptr);
    devices.SetDeviceTable({TestKeys()});
    Recorder recorder;
    const struct
    {
        bool mSubscribe;
        const char* mName;
        bool mFound;
        const char* mWarning; // empty: none
    } steps[] = {
        {true, "Other", false, "Trying to subscribe a midi callback from unknown device Other"},
        {true, "My TestKeys 1", true, ""},
        {true, "TestKeys MIDI", true, "Trying to re-subscribe to a midi callback for device TestKeys MIDI"},
        {false, "Other", false, "Trying to unsubscribe a midi callback from unknown device Other"},
        {false, "My TestKeys 1", true, ""},
        {false, "TestKeys 2", true, "Trying to unsubscribe an unknown midi callback for device TestKeys 2"},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.mName);
        log.Clear();
        const auto record = s.mSubscribe ? devices.AddMidiCallback(&recorder, s.mName)
                                         : devices.RemoveMidiCallback(&recorder, s.mName);
        EXPECT_EQ(record.has_value(), s.mFound);
        if (*s.mWarning != '\0')
            EXPECT_TRUE(log.Contains("midi", "warning", s.mWarning));
        else
            EXPECT_FALSE(log.Contains("midi", "warning", "Trying to"));
    }
}

TEST(MidiDevicesRegistry, SubscriptionsMatchByNameAndUsbEventsFollowTheBus)
{
    MidiDevices devices(nullptr);
    devices.SetDeviceTable({TestKeys()});
    std::vector<std::string> changes;
    devices.SetChangeHandler([&changes](const std::string& name) { changes.push_back(name); });

    Recorder recorder;
    const auto subscribed = devices.AddMidiCallback(&recorder, "My TestKeys 1");
    ASSERT_TRUE(subscribed);
    EXPECT_EQ(subscribed->mName, "TestKeys");
    const auto again = devices.AddMidiCallback(&recorder, "TestKeys MIDI");
    ASSERT_TRUE(again) << "second subscription";
    EXPECT_EQ(again->mCallbacks.size(), 1u);
    EXPECT_FALSE(devices.AddMidiCallback(&recorder, "Other"));

    const struct
    {
        bool mArrive;
        std::uint16_t mVendor, mProduct;
        bool mConnected, mUpdater;
        std::size_t mChanges;
    } steps[] = {
        {true, 0x9999, 0x10, false, false, 0},                                        // another vendor
        {true, 0x1234, 0x55, false, false, 0},                                        // unknown product
        {true, 0x1234, 0x10, true, false, 1},   {true, 0x1234, 0x11, true, false, 1}, // already connected
        {false, 0x1234, 0x10, false, false, 2}, {true, 0x1234, 0x90, true, true, 3},  // updater mode
        {false, 0x1234, 0x90, false, false, 4},
    };
    for (const auto& s : steps)
    {
        if (s.mArrive)
            devices.DeviceArrived(s.mVendor, s.mProduct, false);
        else
            devices.DeviceLeft(s.mVendor, s.mProduct);
        const auto record = devices.FindDevice("TestKeys");
        ASSERT_TRUE(record);
        EXPECT_EQ(record->mConnected, s.mConnected) << s.mProduct;
        EXPECT_EQ(record->mUpdaterMode, s.mUpdater) << s.mProduct;
        EXPECT_EQ(changes.size(), s.mChanges) << s.mProduct;
        if (s.mChanges > 0)
            EXPECT_EQ(devices.GetLastChangedDevice(), "TestKeys") << s.mProduct;
    }
    EXPECT_EQ(devices.FindDevice("TestKeys")->mPresentProductId, 1);

    // Messages of an input nobody opened reach nobody.
    const std::uint8_t control[] = {0xB0, 7, 100};
    devices.MidiReceived(SilentInput(), control, sizeof control);
    EXPECT_EQ(recorder.mCount, 0);
    const auto removed = devices.RemoveMidiCallback(&recorder, "TestKeys");
    ASSERT_TRUE(removed);
    EXPECT_TRUE(removed->mCallbacks.empty());
}

} // namespace
