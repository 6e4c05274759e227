#pragma once

// The registry of the USB MIDI controllers the plug-in knows by name and by
// USB identity: which are on the bus, the MIDI input and output opened for
// each, and the parts of the plug-in subscribed to a device's input.
//
// The known devices come from one data hook (SetDeviceTable); the product
// ships none, so by default every look-up finds nothing and USB
// notifications match nothing.
//
// One registry per process while someone holds a reference
// (CRefCountedSingleton<MidiDevices>::Ref or DeferredRef); it listens to the
// process-wide USB watcher from construction to destruction.

#include "platform/midi/UsbMidiDeviceManager.h"

#include "basictools/Singleton.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Velkaro::WrapperLib
{

struct MidiDeviceRecord
{
    std::string mName;
    std::uint16_t mVendorId = 0;
    std::vector<std::uint16_t> mProductIds;
    std::vector<std::uint16_t> mUpdaterProductIds;
    std::uint16_t mPresentProductId = 1;
    bool mConnected = false;
    bool mUpdaterMode = false;
    std::array<std::uint8_t, 2> mFamilyCode{};
    std::array<std::uint8_t, 2> mModelCode{};
    std::uint8_t mDeviceId = 0x7F;
    std::array<std::uint8_t, 4> mFirmwareVersion{};
    std::shared_ptr<juce::MidiOutput> mOutput;
    std::shared_ptr<juce::MidiInput> mInput;
    std::vector<juce::MidiInputCallback*> mCallbacks;
};

class MidiDevices : public juce::MidiInputCallback,
                    public Platform::UsbMidiDeviceManager::Listener,
                    public CRefCountedSingleton<MidiDevices>
{
public:
    // The standard identity request to every device on a port.
    static constexpr std::array<std::uint8_t, 6> kIdentityRequest{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
    // F0 7E id 06 02, manufacturer (3), family (2), model (2), revision (4), F7.
    static constexpr std::size_t kIdentityReplySize = 17;

    enum class IdentityAnswer
    {
        NotAReply,      // not an identity reply: ignored
        ForeignProduct, // another maker's or another model's reply
        Accepted,       // the expected product; deviceId and firmware filled
    };
    // Reads an identity reply only once its length and framing are checked.
    static IdentityAnswer ReadIdentityReply(const std::uint8_t* bytes, std::size_t size,
                                            const MidiDeviceRecord& expected, std::uint8_t& deviceId,
                                            std::array<std::uint8_t, 4>& firmware);
    // Whether a device id of an accepted reply names the expected device:
    // 7F (all devices) or the record's own id.
    static bool IsExpectedDeviceId(std::uint8_t replyId, const MidiDeviceRecord& expected) noexcept
    {
        return replyId == 0x7F || replyId == expected.mDeviceId;
    }

    // Listens to the process-wide USB watcher, made when there is none.
    MidiDevices();
    // Listens to that watcher (not owned, outlives the registry); none for
    // null.
    explicit MidiDevices(Platform::UsbMidiDeviceManager* watcher);
    ~MidiDevices() override;
    MidiDevices(const MidiDevices&) = delete;
    MidiDevices& operator=(const MidiDevices&) = delete;

    // The data hook for the known devices; every record must carry the same
    // vendor id (the USB notifications walk records of one vendor).
    void SetDeviceTable(std::vector<MidiDeviceRecord> devices);
    // Told the name of a device that arrived or left (on the thread that
    // reported it); the detection listens here. The handler must not set
    // a handler itself.
    void SetChangeHandler(std::function<void(const std::string&)> handler);

    // Null when no record bears exactly that name. Message thread.
    MidiDeviceRecord* FindDevice(const std::string& name);
    std::shared_ptr<juce::MidiOutput> GetOutput(const std::string& name);
    // Subscribes (or unsubscribes) a callback to the device whose name occurs
    // in `name` (a record with an empty name takes every name); null, with a
    // warning, when no record matches.
    MidiDeviceRecord* AddMidiCallback(juce::MidiInputCallback* callback, const std::string& name);
    MidiDeviceRecord* RemoveMidiCallback(juce::MidiInputCallback* callback, const std::string& name);

    // A copy of the record of that name without its ports and subscribers
    // (what a detection reads of it); false for no record.
    bool CopyDevice(const std::string& name, MidiDeviceRecord& out);
    // Whether the record of that name is on the bus; false for no record.
    bool IsConnected(const std::string& name);
    // The ports a detection opened for the device of that name (null for
    // none); replaced as a whole, the old ones close when their last holder
    // lets go.
    void SetPorts(const std::string& name, std::shared_ptr<juce::MidiInput> input,
                  std::shared_ptr<juce::MidiOutput> output);

    // USB watcher thread (or Watch's caller when synchronous).
    void DeviceArrived(std::uint16_t vendorId, std::uint16_t productId, bool synchronous) override;
    void DeviceLeft(std::uint16_t vendorId, std::uint16_t productId) override;

    // MIDI input thread: hands a device input's messages to its subscribers.
    void handleIncomingMidiMessage(juce::MidiInput* source, const juce::MidiMessage& message) override;

private:
    void Changed(const std::string& name);

    Platform::UsbMidiDeviceManager* mWatcher = nullptr;
    // Guards the records against the USB and MIDI input threads.
    std::mutex mMutex;
    std::vector<MidiDeviceRecord> mDevices;
    // Held while the change handler is called or replaced; never together
    // with mMutex.
    std::mutex mHandlerMutex;
    std::function<void(const std::string&)> mChangeHandler;
};

} // namespace Velkaro::WrapperLib
