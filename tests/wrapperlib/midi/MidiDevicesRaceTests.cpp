// ctest-labels: tsan
// The registry's look-ups while another thread replaces its device table
// (as a new table, or a detection's ports, may at any time): what a look-up
// hands back stays readable after the registry's lock is let go.

#include "wrapperlib/src/midi/MidiDevices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Velkaro::WrapperLib::MidiDeviceRecord;
using Velkaro::WrapperLib::MidiDevices;

MidiDeviceRecord NamedKeys(const std::string& name)
{
    MidiDeviceRecord record;
    record.mName = name;
    record.mVendorId = 0x1234;
    record.mProductIds = {0x10, 0x11, 0x12};
    return record;
}

struct Listening final : Velkaro::Platform::IMidiInputReceiver
{
    void MidiReceived(const Velkaro::Platform::IMidiInputPort&, const std::uint8_t*, std::size_t) override {}
};

TEST(MidiDevicesRace, WhatALookUpHandsBackOutlivesANewDeviceTable)
{
    MidiDevices devices(nullptr);
    devices.SetDeviceTable({NamedKeys("TestKeys")});
    std::atomic<bool> replaced{false};
    std::thread replacing(
        [&]
        {
            for (int round = 0; round < 3000; ++round)
                devices.SetDeviceTable({NamedKeys("TestKeys"), NamedKeys("Other")});
            replaced = true;
        });
    Listening listening;
    std::size_t read = 0;
    do
    {
        if (const auto record = devices.FindDevice("TestKeys"))
            read += record->mName.size() + record->mProductIds.size();
        if (const auto record = devices.AddMidiCallback(&listening, "TestKeys 1"))
            read += record->mName.size() + record->mCallbacks.size();
        if (const auto record = devices.RemoveMidiCallback(&listening, "TestKeys 1"))
            read += record->mName.size() + record->mProductIds.size();
    } while (!replaced);
    replacing.join();
    EXPECT_GT(read, 0u);
}

} // namespace
