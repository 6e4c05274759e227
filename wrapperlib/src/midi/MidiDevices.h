#pragma once

// The registry of the USB MIDI controllers the plug-in knows by name and by
// USB identity: which are on the bus, the MIDI input and output opened for
// each, and the parts of the plug-in subscribed to a device's input.
//
// The known devices come from one data hook (SetDeviceTable), which also
// has the USB watcher watch them; the product ships none, so by default
// every look-up finds nothing and USB notifications match nothing.
//
// One registry per process while someone holds a reference
// (CRefCountedSingleton<MidiDevices>::Ref or DeferredRef); it listens to the
// process-wide USB watcher from construction to destruction, and its
// detector opens a device's ports when it arrives.
//
// Look-ups hand out copies taken under the registry's lock: a record may be
// replaced by another thread (a new device table, a detection) at any time.

#include "platform/midiports/IMidiInputPort.h"
#include "platform/midiports/IMidiOutputPort.h"
#include "platform/midiports/MidiSystemPorts.h"
#include "platform/midiports/UsbMidiDeviceManager.h"

#include "basictools/Singleton.h"

#include <juce_events/juce_events.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Velkaro::WrapperLib
{

using Platform::IMidiInputPort;
using Platform::IMidiInputReceiver;
using Platform::MidiSystemPorts;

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
    std::shared_ptr<Platform::IMidiOutputPort> mOutput;
    std::shared_ptr<IMidiInputPort> mInput;
    std::vector<IMidiInputReceiver*> mCallbacks;
};

// Its own change message announces a device that arrived or left (the
// name in GetLastChangedDevice); the detection listeners hear once a
// detection has opened or closed that device's ports. Both are delivered on
// the GUI toolkit's message thread.
class MidiDevices : public juce::ChangeBroadcaster,
                    public IMidiInputReceiver,
                    public Platform::UsbMidiDeviceManager::Listener,
                    public CRefCountedSingleton<MidiDevices>
{
public:
    // The detection: opens an arriving device's ports and closes a leaving
    // one's (HardwareDetector.h).
    class ConnectionCallback;
    // The detection's catcher of identity replies (IdentityProbe.h).
    class MidiCallback;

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

    // The product's registry: listens to the process-wide USB watcher, made
    // when there is none, and detects arriving devices on the system's MIDI
    // ports.
    MidiDevices();
    // Listens to that watcher (not owned, outlives the registry; none for
    // null). With ports, a detector of its own finds arriving devices on
    // them; without, whoever builds a ConnectionCallback over it does.
    explicit MidiDevices(Platform::UsbMidiDeviceManager* watcher,
                         std::shared_ptr<const MidiSystemPorts> ports = nullptr);
    ~MidiDevices() override;
    MidiDevices(const MidiDevices&) = delete;
    MidiDevices& operator=(const MidiDevices&) = delete;

    // The data hook for the known devices; every record must carry the same
    // vendor id (the USB notifications walk records of one vendor). The
    // watcher is asked to watch each of their product ids, both modes.
    void SetDeviceTable(std::vector<MidiDeviceRecord> devices);
    // Told the name of a device that arrived or left (on the thread that
    // reported it); the detection listens here. The handler must not set
    // a handler itself.
    void SetChangeHandler(std::function<void(const std::string&)> handler);

    // A copy of the first record bearing exactly that name; none when no
    // record does.
    std::optional<MidiDeviceRecord> FindDevice(const std::string& name);
    std::shared_ptr<Platform::IMidiOutputPort> GetOutput(const std::string& name);
    // Subscribes (or unsubscribes) a receiver to the device whose name
    // occurs in `name` (a record with an empty name takes every name): a
    // copy of that record as it is afterwards; none, with a warning, when no
    // record matches.
    std::optional<MidiDeviceRecord> AddMidiCallback(IMidiInputReceiver* callback, const std::string& name);
    std::optional<MidiDeviceRecord> RemoveMidiCallback(IMidiInputReceiver* callback, const std::string& name);

    // A copy of the record of that name without its ports and subscribers
    // (what a detection reads of it); false for no record.
    bool CopyDevice(const std::string& name, MidiDeviceRecord& out);
    // Whether the record of that name is on the bus; false for no record.
    bool IsConnected(const std::string& name);
    // The ports a detection opened for the device of that name (null for
    // none); replaced as a whole, the old ones close when their last holder
    // lets go.
    void SetPorts(const std::string& name, std::shared_ptr<IMidiInputPort> input,
                  std::shared_ptr<Platform::IMidiOutputPort> output);
    // The device that arrived or left last.
    std::string GetLastChangedDevice();

    // The listeners of the detection (message thread).
    void AddDetectionListener(juce::ChangeListener* listener);
    void RemoveDetectionListener(juce::ChangeListener* listener);
    // A detection opened or closed a device's ports: tells the detection
    // listeners on the message thread (any thread).
    void SendDetectionChanged();

    // USB watcher thread (or Watch's caller when synchronous).
    void DeviceArrived(std::uint16_t vendorId, std::uint16_t productId, bool synchronous) override;
    void DeviceLeft(std::uint16_t vendorId, std::uint16_t productId) override;

    // MIDI input thread: hands a device input's messages to its subscribers.
    void MidiReceived(const IMidiInputPort& port, const std::uint8_t* bytes, std::size_t size) override;

private:
    void Changed(const std::string& name);

    Platform::UsbMidiDeviceManager* mWatcher = nullptr;
    // Guards the records and mLastChangedDevice against the USB and MIDI
    // input threads.
    std::mutex mMutex;
    std::vector<MidiDeviceRecord> mDevices;
    std::string mLastChangedDevice;
    // Held while the change handler is called or replaced; never together
    // with mMutex.
    std::mutex mHandlerMutex;
    std::function<void(const std::string&)> mChangeHandler;
    juce::ChangeBroadcaster mDetectionBroadcaster;
    // Made last and destroyed first: it calls into the registry.
    std::unique_ptr<ConnectionCallback> mConnectionCallback;
};

} // namespace Velkaro::WrapperLib
