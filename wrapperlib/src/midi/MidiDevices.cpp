/*
 * Keeps the records of known USB MIDI devices current and routes their input to subscribers.
 * SetDeviceTable stores the records and asks the watcher for their product ids; DeviceArrived and
 * DeviceLeft then update a record and pass its name to Changed, which informs the change listeners
 * and the handler. SetPorts attaches opened ports to a record, and MidiReceived finds the
 * subscribers by the input port a message came from. mMutex guards the records and is released
 * before the watcher, a port's Stop or the handler is called, since those may lead back into the
 * registry.
 */
#include "wrapperlib/src/midi/MidiDevices.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "wrapperlib/src/midi/ActionSenderTable.h"
#include "wrapperlib/src/midi/HardwareDetector.h"

#include <algorithm>
#include <utility>

namespace Velkaro::WrapperLib
{
namespace
{

bool Holds(const std::vector<std::uint16_t>& ids, std::uint16_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

// Both output parameters are written only for Accepted; the other answers leave them as the caller
// set them. The device id is handed out unchecked, and comparing it is left to IsExpectedDeviceId.
MidiDevices::IdentityAnswer MidiDevices::ReadIdentityReply(const std::uint8_t* bytes, std::size_t size,
                                                           const MidiDeviceRecord& expected,
                                                           std::uint8_t& deviceId,
                                                           std::array<std::uint8_t, 4>& firmware)
{
    // The null and size tests must stay first: the short-circuit is what keeps the indexing below
    // within the 17 bytes.
    if (bytes == nullptr || size != kIdentityReplySize || bytes[0] != 0xF0 || bytes[1] != 0x7E ||
        bytes[3] != 0x06 || bytes[4] != 0x02 || bytes[size - 1] != 0xF7)
        return IdentityAnswer::NotAReply;
    GetLogger().Log("midi", CLog::Notice, "Device info : ", int{bytes[8]}, " ", int{bytes[9]}, " ",
                    int{bytes[10]}, " ", int{bytes[11]});
    const bool maker = std::equal(bytes + 5, bytes + 8, std::begin(ActionSenderTable::kManufacturerId));
    // Family and model must match byte for byte: with a record of family 1 0 and model 2 0, a
    // reply carrying 1 0 3 0 in bytes 8 to 11 is a ForeignProduct.
    if (!maker || bytes[8] != expected.mFamilyCode[0] || bytes[9] != expected.mFamilyCode[1] ||
        bytes[10] != expected.mModelCode[0] || bytes[11] != expected.mModelCode[1])
        return IdentityAnswer::ForeignProduct;
    deviceId = bytes[2];
    // Bytes 12 to 15 are the four revision bytes; byte 16 is the closing F7 already checked.
    std::copy(bytes + 12, bytes + 16, firmware.begin());
    return IdentityAnswer::Accepted;
}

MidiDevices::MidiDevices()
    : MidiDevices(Platform::UsbMidiDeviceManager::GetInstance(), std::make_shared<MidiSystemPorts>())
{
}

MidiDevices::MidiDevices(Platform::UsbMidiDeviceManager* watcher,
                         std::shared_ptr<const MidiSystemPorts> ports)
    : mWatcher(watcher)
{
    if (ports)
        mConnectionCallback = std::make_unique<ConnectionCallback>(*this, std::move(ports));
    // Registered last, so the detector already exists when the first notification can come in.
    if (mWatcher != nullptr)
        mWatcher->AddListener(this);
}

MidiDevices::~MidiDevices()
{
    // Once this returns the watcher calls the registry no more.
    if (mWatcher != nullptr)
        mWatcher->RemoveListener(this);
    // Destroyed while the records and both mutexes still exist, because it calls into the
    // registry.
    mConnectionCallback.reset();
}

bool MidiDevices::IsConnected(const std::string& name)
{
    std::lock_guard<std::mutex> lock(mMutex);
    for (const MidiDeviceRecord& record : mDevices)
        if (record.mName == name)
            return record.mConnected;
    return false;
}

bool MidiDevices::CopyDevice(const std::string& name, MidiDeviceRecord& out)
{
    std::lock_guard<std::mutex> lock(mMutex);
    for (const MidiDeviceRecord& record : mDevices)
        if (record.mName == name)
        {
            out = record;
            // The copy shares ownership of the ports, so keeping them would hold a port open for
            // as long as the caller keeps its copy. The registry's own record is untouched.
            out.mInput.reset();
            out.mOutput.reset();
            out.mCallbacks.clear();
            return true;
        }
    return false;
}

// Swaps both ports under one lock, so no look-up sees a new input beside an old output. Null ports
// detach the device. When no record has the name, nothing is stored.
void MidiDevices::SetPorts(const std::string& name, std::shared_ptr<IMidiInputPort> input,
                           std::shared_ptr<Platform::IMidiOutputPort> output)
{
    std::shared_ptr<IMidiInputPort> oldInput;
    std::shared_ptr<Platform::IMidiOutputPort> oldOutput;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (MidiDeviceRecord& record : mDevices)
            if (record.mName == name)
            {
                oldInput = std::exchange(record.mInput, std::move(input));
                oldOutput = std::exchange(record.mOutput, std::move(output));
                // The arguments have been moved from, so a second record of the same name must not
                // be given them.
                break;
            }
    }
    // Closed outside the lock: stopping an input waits for its thread, which
    // may be delivering into the registry.
    if (oldInput)
        oldInput->Stop();
}

void MidiDevices::SetDeviceTable(std::vector<MidiDeviceRecord> devices)
{
    std::vector<std::uint16_t> watched;
    std::uint16_t vendor = 0;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mDevices = std::move(devices);
        for (const MidiDeviceRecord& record : mDevices)
        {
            // The last record's vendor id is the one used for every product below, which relies on
            // all records carrying the same one. An empty table watches nothing.
            vendor = record.mVendorId;
            watched.insert(watched.end(), record.mProductIds.begin(), record.mProductIds.end());
            watched.insert(watched.end(), record.mUpdaterProductIds.begin(), record.mUpdaterProductIds.end());
        }
    }
    // Outside the lock: a device already on the bus is reported at once.
    if (mWatcher != nullptr)
        for (const std::uint16_t product : watched)
            mWatcher->Watch(vendor, product, false);
}

void MidiDevices::SetChangeHandler(std::function<void(const std::string&)> handler)
{
    // Waits for a call in progress: the old handler is not called once this
    // returns.
    std::lock_guard<std::mutex> lock(mHandlerMutex);
    mChangeHandler = std::move(handler);
}

std::optional<MidiDeviceRecord> MidiDevices::FindDevice(const std::string& name)
{
    std::lock_guard<std::mutex> lock(mMutex);
    for (const MidiDeviceRecord& record : mDevices)
        if (record.mName == name)
            return record;
    return std::nullopt;
}

// The returned pointer shares ownership, so the port outlives a SetPorts that replaces it while
// the caller is still sending.
std::shared_ptr<Platform::IMidiOutputPort> MidiDevices::GetOutput(const std::string& name)
{
    std::lock_guard<std::mutex> lock(mMutex);
    for (const MidiDeviceRecord& record : mDevices)
        if (record.mName == name)
            return record.mOutput;
    return nullptr;
}

std::optional<MidiDeviceRecord> MidiDevices::AddMidiCallback(IMidiInputReceiver* callback,
                                                             const std::string& name)
{
    std::lock_guard<std::mutex> lock(mMutex);
    for (MidiDeviceRecord& record : mDevices)
    {
        // The record's name is searched for inside the given name, not the reverse: a record named
        // "Pad" takes "Pad MIDI 1", but a record named "Pad MIDI 1" does not take "Pad". The first
        // match in table order wins.
        if (!record.mName.empty() && name.find(record.mName) == std::string::npos)
        {
            GetLogger().Log("midi", CLog::Warning, "Trying to subscribe a midi callback from unknown device ",
                            name);
            continue;
        }
        // These two only look the record up. A null receiver would be dereferenced in
        // MidiReceived, and the registry as its own subscriber would lock mMutex a second time on
        // the same thread.
        if (callback == this || callback == nullptr)
            return record;
        // A receiver held twice would get each message twice, and one RemoveMidiCallback would
        // leave it subscribed.
        if (std::find(record.mCallbacks.begin(), record.mCallbacks.end(), callback) !=
            record.mCallbacks.end())
            GetLogger().Log("midi", CLog::Warning, "Trying to re-subscribe to a midi callback for device ",
                            name);
        else
            record.mCallbacks.push_back(callback);
        return record;
    }
    return std::nullopt;
}

// Takes the same lock as delivery, so it waits for a message being handed out; after it returns,
// that record no longer calls the receiver. The record is returned even when the receiver was not
// subscribed to it.
std::optional<MidiDeviceRecord> MidiDevices::RemoveMidiCallback(IMidiInputReceiver* callback,
                                                                const std::string& name)
{
    std::lock_guard<std::mutex> lock(mMutex);
    for (MidiDeviceRecord& record : mDevices)
    {
        if (!record.mName.empty() && name.find(record.mName) == std::string::npos)
        {
            GetLogger().Log("midi", CLog::Warning,
                            "Trying to unsubscribe a midi callback from unknown device ", name);
            continue;
        }
        const auto held = std::find(record.mCallbacks.begin(), record.mCallbacks.end(), callback);
        if (held == record.mCallbacks.end())
            GetLogger().Log("midi", CLog::Warning,
                            "Trying to unsubscribe an unknown midi callback for device ", name);
        else
            record.mCallbacks.erase(held);
        return record;
    }
    return std::nullopt;
}

std::string MidiDevices::GetLastChangedDevice()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mLastChangedDevice;
}

void MidiDevices::AddDetectionListener(juce::ChangeListener* listener)
{
    mDetectionBroadcaster.addChangeListener(listener);
}

void MidiDevices::RemoveDetectionListener(juce::ChangeListener* listener)
{
    mDetectionBroadcaster.removeChangeListener(listener);
}

void MidiDevices::SendDetectionChanged()
{
    mDetectionBroadcaster.sendChangeMessage();
}

void MidiDevices::DeviceArrived(std::uint16_t vendorId, std::uint16_t productId, bool)
{
    std::optional<std::string> changed;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (MidiDeviceRecord& record : mDevices)
        {
            // The walk ends at the first record of another vendor instead of skipping it, hence
            // the rule that a table holds a single vendor.
            if (record.mVendorId != vendorId)
                break;
            // An id listed in both sets counts as the normal mode.
            const bool normal = Holds(record.mProductIds, productId);
            if (!normal && !Holds(record.mUpdaterProductIds, productId))
                continue;
            // A repeated arrival changes nothing and is not announced, so the handler does not run
            // twice for one connection.
            if (record.mConnected)
                return;
            record.mConnected = true;
            record.mUpdaterMode = !normal;
            record.mPresentProductId = productId;
            mLastChangedDevice = record.mName;
            changed = record.mName;
            break;
        }
    }
    // The name was copied so that this runs after mMutex is released: a handler that calls
    // CopyDevice or SetPorts would otherwise lock it again on the same thread.
    if (changed)
        Changed(*changed);
}

void MidiDevices::DeviceLeft(std::uint16_t vendorId, std::uint16_t productId)
{
    std::optional<std::string> changed;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (MidiDeviceRecord& record : mDevices)
        {
            if (record.mVendorId != vendorId)
                break;
            if (!Holds(record.mProductIds, productId) && !Holds(record.mUpdaterProductIds, productId))
                continue;
            record.mConnected = false;
            record.mUpdaterMode = false;
            // Back to the value a new record starts with.
            record.mPresentProductId = 1;
            mLastChangedDevice = record.mName;
            changed = record.mName;
            break;
        }
    }
    if (changed)
        Changed(*changed);
}

// Must be called without mMutex held. The change message is delivered later on the message thread,
// whereas the handler runs here, on the reporting thread, before this returns.
void MidiDevices::Changed(const std::string& name)
{
    sendChangeMessage();
    std::lock_guard<std::mutex> lock(mHandlerMutex);
    if (mChangeHandler)
        mChangeHandler(name);
}

void MidiDevices::MidiReceived(const IMidiInputPort& port, const std::uint8_t* bytes, std::size_t size)
{
    // Subscribers are called under the lock, so none is called after it
    // unsubscribed; they must not call back into the registry.
    std::lock_guard<std::mutex> lock(mMutex);
    for (const MidiDeviceRecord& record : mDevices)
        if (record.mInput.get() == &port)
            for (IMidiInputReceiver* callback : record.mCallbacks)
                callback->MidiReceived(port, bytes, size);
}

} // namespace Velkaro::WrapperLib
