#pragma once

#include "platform/midiports/IUsbBus.h"
#include "platform/midiports/UsbMidiDeviceManager.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Velkaro::Platform
{

// The USB watcher over a bus (libusb in the product): an event thread
// delivers the bus's hot-plug events, filtered by the watched devices, to the
// listeners. A bus that cannot be opened or cannot report hot-plug events
// gives one log line and no thread; the watcher then reports only what Watch
// finds. Deleting the watcher stops the thread within about a second.
class LinuxDeviceManager : public UsbMidiDeviceManager
{
public:
    using PortNames = std::function<std::vector<std::string>()>;
    // How long the event thread waits for events before it looks at its
    // stop signal.
    static constexpr std::chrono::milliseconds kEventTimeout{1000};

    // The MIDI port name lists default to the system's (ALSA sequencer)
    // inputs and outputs.
    explicit LinuxDeviceManager(std::unique_ptr<IUsbBus> bus, PortNames inputNames = {},
                                PortNames outputNames = {});
    ~LinuxDeviceManager() override;
    LinuxDeviceManager(const LinuxDeviceManager&) = delete;
    LinuxDeviceManager& operator=(const LinuxDeviceManager&) = delete;

    void Watch(std::uint16_t vendorId, std::uint16_t productId, bool synchronous) override;
    void Unwatch(std::uint16_t vendorId, std::uint16_t productId) override;
    // The MIDI ports whose names carry the device's USB product name (or,
    // for a device without strings, the name the USB audio driver gives it).
    PortIndices GetPortIndices(std::uint16_t vendorId, std::uint16_t productId) override;
    void AddListener(Listener* listener) override;
    void RemoveListener(Listener* listener) override;

    bool HasEventThread() const noexcept { return mEventThread.joinable(); }

    // The name the system's USB audio driver gives a device without strings.
    static std::string FallbackProductName(std::uint16_t vendorId, std::uint16_t productId);

private:
    static std::uint32_t Key(std::uint16_t vendorId, std::uint16_t productId) noexcept
    {
        return static_cast<std::uint32_t>(vendorId) << 16 | productId;
    }
    void OnBusEvent(IUsbBus::Event event, UsbDeviceIds ids);
    void EventLoop();

    std::unique_ptr<IUsbBus> mBus;
    PortNames mInputNames;
    PortNames mOutputNames;
    std::atomic<bool> mStopRequested{false};
    std::mutex mWatchLock;
    // Held while listeners are added, removed or called; a listener may add
    // or remove listeners from its own call.
    std::recursive_mutex mListenerLock;
    std::set<std::uint32_t> mWatched;
    std::thread mEventThread;
};

} // namespace Velkaro::Platform
