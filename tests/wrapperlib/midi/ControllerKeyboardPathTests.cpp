// ctest-labels: tsan
// A USB controller keyboard from the bus to its lights and display, the way
// the plug-in meets one: the controllers file describes it as served by the
// device registry; the registry watches its USB ids; it arrives on a fake
// bus (the USB watcher's thread), the registry's detector finds its MIDI
// ports (by name, or by asking every output for its identity when the ports
// do not carry its name), the manager hears of it on the message thread and
// takes its output, and parameter changes reach the keyboard as value,
// light and display messages. When it leaves the output goes; when it comes
// back it returns.

#include "tests/platform/midiports/FakeUsbBus.h"
#include "tests/wrapperlib/PluginMessageThread.h"
#include "tests/wrapperlib/midi/FakeMidiSystem.h"

#include "wrapperlib/interfaces/IParamManager.h"
#include "wrapperlib/interfaces/ParamValue.h"
#include "wrapperlib/src/midi/ActionSenderTable.h"
#include "wrapperlib/src/midi/MidiDevices.h"
#include "wrapperlib/src/midi/OutputMidiManager.h"
#include "wrapperlib/src/params/InstrumentParamDescArray.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/ParamDescriptor.h"

#include "platform/midiports/LinuxDeviceManager.h"
#include "platform/vst3/src/MessageThreadScope.h"

#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Velkaro::Testing
{
namespace
{

using WrapperLib::MidiDeviceRecord;
using WrapperLib::MidiDevices;
using WrapperLib::OutputMidiManager;
using WrapperLib::ParamValue;
using Bytes = std::vector<std::uint8_t>;

const std::string kTestKeysUsb = TAVORIN_TEST_DATA_DIR "/midi/fixtures/TestKeysUsb.prefmidi.xml";

constexpr std::uint32_t kVolume = 9;
constexpr std::uint32_t kCutoff = 7;
constexpr std::uint32_t kHardwareDisplay = 0x80000009u;
constexpr std::uint16_t kVendor = 0x1234;
constexpr std::uint16_t kProduct = 0x10;

std::uint32_t FixtureNameToId(const std::string& name)
{
    if (name == "Volume")
        return kVolume;
    if (name == "Cutoff")
        return kCutoff;
    if (name == "Hardware Display")
        return kHardwareDisplay;
    return 0xFFFFFFFFu;
}

MidiDeviceRecord TestKeysDevice()
{
    MidiDeviceRecord record;
    record.mName = "TestKeys";
    record.mVendorId = kVendor;
    record.mProductIds = {kProduct};
    record.mFamilyCode = {0x01, 0x02};
    record.mModelCode = {0x03, 0x04};
    record.mDeviceId = 0x05;
    return record;
}

Bytes IdentityReply()
{
    const auto* maker = WrapperLib::ActionSenderTable::kManufacturerId;
    return {0xF0, 0x7E, 0x7F, 0x06, 0x02, maker[0], maker[1], maker[2], 0x01,
            0x02, 0x03, 0x04, 0x01, 0x00, 0x00,     0x00,     0xF7};
}

Bytes Sysex(std::initializer_list<std::uint8_t> body)
{
    const auto* maker = WrapperLib::ActionSenderTable::kManufacturerId;
    Bytes message{0xF0, maker[0], maker[1], maker[2]};
    message.insert(message.end(), body);
    message.push_back(0xF7);
    return message;
}

// The plug-in object as the manager sees it: parameters are set elsewhere,
// no preset is loading.
class IdleOwner final : public WrapperLib::IParamManager
{
public:
    void BeginEdit(std::uint32_t, std::uint32_t) override {}
    void EndEdit(std::uint32_t, std::uint32_t) override {}
    bool SetParamValue(std::uint32_t, std::uint32_t, ParamValue&) override { return false; }
    void SetParamName(std::uint32_t, const std::string&) override {}
    bool SetParamDefaultValue(std::uint32_t, float) override { return false; }
    void SetParamMapping(std::uint32_t, const MappingTools::ParamMapping&) override {}
    void SetParamUnit(std::uint32_t, const std::string&) override {}
    std::uint32_t AddParamListener(std::uint32_t, WrapperLib::IParamListener*) override { return 10; }
    void RemoveParamListener(std::uint32_t, WrapperLib::IParamListener*) override {}
    void ChangeRegisteredController(WrapperLib::IParamListener*, std::uint32_t, std::uint32_t) override {}
    float GetParamValue(std::uint32_t) override { return 0.0f; }
    void GetParamData(std::uint32_t, std::uint32_t* size, const void** data) override
    {
        *size = 0;
        *data = nullptr;
    }
    WrapperLib::BaseParameter& GetParamInterface(std::uint32_t) override
    {
        throw std::out_of_range("no parameter objects here");
    }
    WrapperLib::BaseParameter* GetReservedParamInterface(std::uint32_t, std::uint32_t) override
    {
        return nullptr;
    }
    WrapperLib::BaseParameter& GetReservedInternalParamInterface(std::uint32_t, std::uint32_t) override
    {
        throw std::out_of_range("no reserved parameters here");
    }
    WrapperLib::BaseParameter& GetReservedVstParamInterface(std::uint32_t, std::uint32_t) override
    {
        throw std::out_of_range("no reserved parameters here");
    }
    bool HasReservedInternalParam(std::uint32_t, std::uint32_t) const override { return false; }
    bool HasReservedVstParam(std::uint32_t, std::uint32_t) const override { return false; }
    bool IsBusyLoading() const override { return mBusy; }
    // A preset loading, or a slot's GUI being built.
    bool mBusy = false;
};

struct PathCase
{
    const char* mName;
    // The keyboard's port names: carrying its name, or not.
    std::vector<std::string> mPorts;
    bool mIdentityAsked;
    // Found through its port name, the controller is also matched to a
    // system port when it is made current: its init light goes out then.
    bool mInitSent;
};

class ControllerKeyboardPath : public ::testing::TestWithParam<PathCase>
{
};

TEST_P(ControllerKeyboardPath, TheKeyboardIsFoundAndFollowsItsParametersWhileItIsPlugged)
{
    const PathCase& c = GetParam();
    // The toolkit's message thread, as a plug-in object keeps one.
    Vst3::MessageThreadScope messageThread;
    // The keyboard answers on the second input: every input listens.
    auto system =
        std::make_shared<FakeMidiSystem>(c.mPorts, c.mPorts, FakeMidiSystem::Keyboard{0, 1, IdentityReply()});
    auto ownedBus = std::make_unique<FakeUsbBus>();
    FakeUsbBus* bus = ownedBus.get();
    Platform::LinuxDeviceManager watcher(
        std::move(ownedBus), [] { return std::vector<std::string>(); },
        [] { return std::vector<std::string>(); });
    {
        // Made here, let go on the message thread, where its change messages
        // are delivered.
        auto registry = std::make_unique<MidiDevices>(&watcher, system);
        MidiDevices& devices = *registry;
        devices.SetDeviceTable({TestKeysDevice()});
        IdleOwner owner;
        auto manager = std::make_unique<OutputMidiManager>(&owner, system);
        manager->SetDevices(&devices);
        // The parameters as the plug-in describes them: the engine reports
        // the cutoff's values itself.
        auto& instruments = *CSingleton<WrapperLib::InstrumentParamDescArray>::GetInstance();
        const std::size_t instrument = instruments.GetCount();
        instruments.Resize(instrument + 1);
        for (std::uint32_t id = 0; id <= kVolume; ++id)
        {
            WrapperLib::ParamDescriptor descriptor;
            descriptor.mName = descriptor.mDisplayName = "P" + std::to_string(id);
            descriptor.mRealtimeMidi = id == kCutoff ? 1 : 0;
            instruments.GetAt(instrument).AddVstDescriptor(descriptor, false);
        }
        WrapperLib::InstrumentParamDescProxy descriptors;
        ASSERT_TRUE(descriptors.SetInstrumentIndexForSlot(0, static_cast<std::int32_t>(instrument)));
        manager->SetDescriptors(&descriptors);

        bus->PlugIn({{kVendor, kProduct}, "Velkaro", "TestKeys"});
        ASSERT_TRUE(WaitUntil([&] { return devices.GetOutput("TestKeys") != nullptr; }))
            << "the keyboard's ports were not found";
        EXPECT_EQ(system->IdentityRequests() > 0, c.mIdentityAsked);

        RunOnMessageThread([&]
                           { EXPECT_TRUE(manager->LoadControllersFile(kTestKeysUsb, &FixtureNameToId)); });
        EXPECT_EQ(manager->GetCurrentControllerName(), "TestKeys");
        EXPECT_TRUE(manager->IsRegisteredWithDevices());
        ASSERT_TRUE(manager->HasOutput()) << "the registry's output is the controller's";
        const auto subscribed = devices.FindDevice("TestKeys");
        ASSERT_TRUE(subscribed);
        EXPECT_NE(std::find(subscribed->mCallbacks.begin(), subscribed->mCallbacks.end(), manager.get()),
                  subscribed->mCallbacks.end())
            << "the manager takes the keyboard's input";
        const Bytes initLight = Sysex({0x7F, 0x42, 0x02, 0x00, 0x10, 9, 127});
        EXPECT_EQ(system->Received(), c.mInitSent ? std::vector<Bytes>{initLight} : std::vector<Bytes>{});
        system->ClearReceived();

        const std::string text = "Cutoff:\n1.20 kHz";
        // The cutoff's edit waits for the engine's report of it.
        manager->ParamChanged(kCutoff, ParamValue(0.5f), 10);
        manager->ParamChanged(kCutoff, ParamValue(1.0f), OutputMidiManager::kFromFeedback);
        manager->ParamChanged(kVolume, ParamValue(0.5f), 10);
        manager->ParamChanged(kHardwareDisplay, ParamValue(text.data(), text.size()), 10);
        // A value that came from the controller is not sent back to it.
        manager->ParamChanged(kVolume, ParamValue(0.25f), OutputMidiManager::kFromController);
        // Nor is a change of an origin below 10 other than the engine's report.
        manager->ParamChanged(kVolume, ParamValue(0.9f), 2);
        Bytes display = Sysex({0x7F, 0x42, 0x04, 0x00, 0x60, 0x01});
        display.pop_back();
        for (const char ch : std::string("Cutoff:"))
            display.push_back(static_cast<std::uint8_t>(ch));
        display.insert(display.end(), {0x00, 0x02});
        for (const char ch : std::string("1.20 kHz        "))
            display.push_back(static_cast<std::uint8_t>(ch));
        display.insert(display.end(), {0x00, 0xF7});
        EXPECT_EQ(system->Received(), (std::vector<Bytes>{
                                          Sysex({0x7F, 0x42, 0x02, 0x00, 0x10, 12, 0x40}),
                                          Sysex({0x02, 0x02, 0x03, 7, 64}),
                                          display,
                                      }));
        system->ClearReceived();

        // While the plug-in loads a preset or builds a slot's GUI, nothing
        // is mirrored, not even the engine's reports.
        owner.mBusy = true;
        manager->ParamChanged(kCutoff, ParamValue(0.25f), OutputMidiManager::kFromFeedback);
        manager->ParamChanged(kVolume, ParamValue(0.75f), 10);
        EXPECT_TRUE(system->Received().empty());
        owner.mBusy = false;

        // Pulled out: the detection closes its ports and the manager lets
        // its output go.
        bus->PullOut({kVendor, kProduct});
        ASSERT_TRUE(WaitUntil([&] { return !manager->HasOutput(); })) << "the output outlived the keyboard";
        manager->ParamChanged(kCutoff, ParamValue(0.0f), OutputMidiManager::kFromFeedback);
        EXPECT_TRUE(system->Received().empty());

        // Plugged in again: found again, and followed again.
        bus->PlugIn({{kVendor, kProduct}, "Velkaro", "TestKeys"});
        ASSERT_TRUE(WaitUntil([&] { return manager->HasOutput(); }))
            << "the keyboard came back without output";
        manager->ParamChanged(kCutoff, ParamValue(0.0f), OutputMidiManager::kFromFeedback);
        EXPECT_EQ(system->Received(), (std::vector<Bytes>{Sysex({0x7F, 0x42, 0x02, 0x00, 0x10, 12, 0})}));

        // The manager goes first, on the message thread as it was made:
        // nothing of it stays subscribed.
        RunOnMessageThread([&] { manager.reset(); });
        const auto after = devices.FindDevice("TestKeys");
        ASSERT_TRUE(after);
        EXPECT_TRUE(after->mCallbacks.empty());
        RunOnMessageThread([&] { registry.reset(); });
    }
}

// Without a registry of its own the manager takes a reference on the
// process-wide one when a controller it serves becomes current, and holds
// it until it goes: the registry, and the USB watcher it listens to, live
// in the plug-in while such a controller is chosen.
TEST(ControllerKeyboardRegistry, TheManagerHoldsTheProcessRegistryWhileItServesAUsbController)
{
    using Shared = CRefCountedSingleton<MidiDevices>;
    ASSERT_EQ(Shared::PeekInstance(), nullptr);
    Vst3::MessageThreadScope messageThread;
    IdleOwner owner;
    auto manager = std::make_unique<OutputMidiManager>(
        &owner, std::make_shared<FakeMidiSystem>(std::vector<std::string>{}, std::vector<std::string>{},
                                                 FakeMidiSystem::Keyboard{}));
    EXPECT_EQ(Shared::PeekInstance(), nullptr) << "taken before it is needed";
    RunOnMessageThread([&] { EXPECT_TRUE(manager->LoadControllersFile(kTestKeysUsb, &FixtureNameToId)); });
    EXPECT_TRUE(manager->IsRegisteredWithDevices());
    EXPECT_NE(Shared::PeekInstance(), nullptr);
    EXPECT_TRUE(Platform::UsbMidiDeviceManager::HasInstance());
    RunOnMessageThread([&] { manager.reset(); });
    EXPECT_EQ(Shared::PeekInstance(), nullptr) << "the registry outlived its last holder";
    Platform::UsbMidiDeviceManager::DestroyInstance();
}

INSTANTIATE_TEST_SUITE_P(
    Ports, ControllerKeyboardPath,
    ::testing::Values(PathCase{"ByItsIdentity", {"Through Port", "USB Port 2"}, true, false},
                      PathCase{"ByItsPortName", {"TestKeys MIDI 1", "TestKeys MIDI 1"}, false, true}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.mName); });

} // namespace
} // namespace Velkaro::Testing
