/*
 * Reports the arrival and departure of watched USB devices to listeners and matches such a device
 * to its MIDI ports by product name. Bus events come in on a thread of the manager's own, pass the
 * watched set and go on to the listeners; Watch adds a device to the set and reports units already
 * present on the caller's thread. One lock guards the watched set and another the listeners, and
 * the first is released before listeners are called. The file also holds the process's single
 * instance, built on first request.
 */
#include "platform/midiports/LinuxDeviceManager.h"

#include "platform/midiports/LibusbBus.h"
#include "platform/midiports/MidiOutputPorts.h"

#include "basictools/Logger.h"
#include "basictools/ThreadName.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <algorithm>
#include <cstdio>

namespace Velkaro::Platform
{
namespace
{

UsbMidiDeviceManager* gInstance = nullptr;

template <class Port> std::vector<std::string> SystemPortNames()
{
    // Installed before the enumeration, so that errors ALSA reports during it go to the log.
    InstallAlsaErrorHandler();
    std::vector<std::string> names;
    for (const auto& device : Port::getAvailableDevices())
        names.push_back(device.name.toStdString());
    return names;
}

} // namespace

UsbMidiDeviceManager* UsbMidiDeviceManager::GetInstance()
{
    if (gInstance == nullptr)
        gInstance = new LinuxDeviceManager(std::make_unique<LibusbBus>());
    return gInstance;
}

// Deleting null does nothing, so this may be called without an instance. A later GetInstance
// builds a new one, without the earlier watches.
void UsbMidiDeviceManager::DestroyInstance()
{
    delete gInstance;
    gInstance = nullptr;
}

bool UsbMidiDeviceManager::HasInstance() noexcept
{
    return gInstance != nullptr;
}

LinuxDeviceManager::LinuxDeviceManager(std::unique_ptr<IUsbBus> bus, PortNames inputNames,
                                       PortNames outputNames)
    : mBus(std::move(bus)),
      mInputNames(inputNames ? std::move(inputNames) : SystemPortNames<juce::MidiInput>),
      mOutputNames(outputNames ? std::move(outputNames) : SystemPortNames<juce::MidiOutput>)
{
    std::string error;
    // Open may report present devices at once, but nothing is watched yet, so OnBusEvent drops
    // them; Watch finds them later through its own listing.
    if (!mBus->Open([this](IUsbBus::Event event, UsbDeviceIds ids) { OnBusEvent(event, ids); }, error))
    {
        GetLogger().Log("midi", CLog::Warning, "USB controllers are not watched: ", error);
        return;
    }
    mEventThread = std::thread(
        [this]
        {
            NameCurrentThread("Tavorin midi");
            EventLoop();
        });
}

LinuxDeviceManager::~LinuxDeviceManager()
{
    // The flag is set before the join, as the loop reads it only between waits; a wait under way
    // can hold the join up for as long as kEventTimeout.
    mStopRequested.store(true);
    if (mEventThread.joinable())
        mEventThread.join();
    // The bus goes first: no event reaches a half-destroyed watcher.
    mBus.reset();
    std::lock_guard<std::mutex> lock(mWatchLock);
    mWatched.clear();
}

void LinuxDeviceManager::EventLoop()
{
    while (!mStopRequested.load())
        mBus->HandleEvents(kEventTimeout);
}

void LinuxDeviceManager::OnBusEvent(IUsbBus::Event event, UsbDeviceIds ids)
{
    {
        // This lock is not recursive and ends with the block, so a listener can call Watch,
        // Unwatch or GetPortIndices from its callback without blocking itself.
        std::lock_guard<std::mutex> lock(mWatchLock);
        if (mWatched.count(Key(ids.mVendorId, ids.mProductId)) == 0)
            return;
    }
    std::lock_guard<std::recursive_mutex> lock(mListenerLock);
    // The loop runs over a copy because a listener may add or remove listeners during its call,
    // which would invalidate iterators into mListeners.
    const std::vector<Listener*> listeners = mListeners;
    for (Listener* listener : listeners)
        if (event == IUsbBus::Event::Arrived)
            listener->DeviceArrived(ids.mVendorId, ids.mProductId, false);
        else
            listener->DeviceLeft(ids.mVendorId, ids.mProductId);
}

void LinuxDeviceManager::Watch(std::uint16_t vendorId, std::uint16_t productId, bool synchronous)
{
    const std::vector<UsbDeviceIds> devices = mBus->ListDevices();
    {
        std::lock_guard<std::mutex> lock(mWatchLock);
        // The key puts the vendor in the high half: 0x1234 and 0x5678 give 0x12345678. The set
        // holds it once, so a single Unwatch undoes repeated Watch calls.
        mWatched.insert(Key(vendorId, productId));
    }
    // Two units with the same ids give two DeviceArrived calls. The caller's synchronous flag is
    // passed on here, whereas bus events pass false.
    for (const UsbDeviceIds& device : devices)
    {
        if (device.mVendorId != vendorId || device.mProductId != productId)
            continue;
        std::lock_guard<std::recursive_mutex> lock(mListenerLock);
        const std::vector<Listener*> listeners = mListeners;
        for (Listener* listener : listeners)
            listener->DeviceArrived(vendorId, productId, synchronous);
    }
}

void LinuxDeviceManager::Unwatch(std::uint16_t vendorId, std::uint16_t productId)
{
    std::lock_guard<std::mutex> lock(mWatchLock);
    mWatched.erase(Key(vendorId, productId));
}

std::string LinuxDeviceManager::FallbackProductName(std::uint16_t vendorId, std::uint16_t productId)
{
    char name[32];
    // The width of 4 includes the 0x, so 0x582 and 0x5 give "USB Device 0x582:0x05". The longest
    // result has 24 characters and fits the buffer.
    std::snprintf(name, sizeof name, "USB Device %#04x:%#04x", vendorId, productId);
    return name;
}

UsbMidiDeviceManager::PortIndices LinuxDeviceManager::GetPortIndices(std::uint16_t vendorId,
                                                                     std::uint16_t productId)
{
    std::lock_guard<std::mutex> lock(mWatchLock);
    std::string manufacturer;
    std::string product;
    mBus->ReadStrings({vendorId, productId}, manufacturer, product);
    if (product.empty())
        product = FallbackProductName(vendorId, productId);
    PortIndices pairs;
    const std::vector<std::string> inputs = mInputNames();
    // Each matching input opens a pair with -1 for an output not yet found. Matching outputs then
    // fill the pairs in order: inputs 1 and 3 with output 2 give {1, 2} and {3, -1}. An output
    // that finds no free pair is left out.
    for (std::size_t i = 0; i < inputs.size(); ++i)
        if (inputs[i].find(product) != std::string::npos)
            pairs.emplace_back(static_cast<std::int64_t>(i), -1);
    const std::vector<std::string> outputs = mOutputNames();
    for (std::size_t j = 0; j < outputs.size(); ++j)
    {
        if (outputs[j].find(product) == std::string::npos)
            continue;
        const auto free =
            std::find_if(pairs.begin(), pairs.end(), [](const auto& pair) { return pair.second == -1; });
        if (free != pairs.end())
            free->second = static_cast<std::int64_t>(j);
    }
    return pairs;
}

void LinuxDeviceManager::AddListener(Listener* listener)
{
    // The pointer is stored as given, without a check for duplicates, so a listener added twice is
    // called twice.
    std::lock_guard<std::recursive_mutex> lock(mListenerLock);
    mListeners.push_back(listener);
}

void LinuxDeviceManager::RemoveListener(Listener* listener)
{
    // From another thread this waits for a delivery under way to finish. It removes each entry of
    // the listener, including repeated ones.
    std::lock_guard<std::recursive_mutex> lock(mListenerLock);
    mListeners.erase(std::remove(mListeners.begin(), mListeners.end(), listener), mListeners.end());
}

} // namespace Velkaro::Platform
