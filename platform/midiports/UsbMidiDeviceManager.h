#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace Velkaro::Platform
{

// Watches USB devices by vendor and product id and tells its listeners when a
// watched one arrives or leaves. One watcher per process, made on demand.
class UsbMidiDeviceManager
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // synchronous: the caller waits for the listener (a Watch call);
        // false on the watcher's own event thread.
        virtual void DeviceArrived(std::uint16_t vendorId, std::uint16_t productId, bool synchronous) = 0;
        virtual void DeviceLeft(std::uint16_t vendorId, std::uint16_t productId) = 0;
    };

    // (MIDI input index, MIDI output index) of the ports that belong to a
    // device; an output index of -1 when none pairs with that input.
    using PortIndices = std::vector<std::pair<std::int64_t, std::int64_t>>;

    virtual ~UsbMidiDeviceManager() { mListeners.clear(); }

    // Adds the device to the watched ones and reports it at once when it is
    // on the bus.
    virtual void Watch(std::uint16_t vendorId, std::uint16_t productId, bool synchronous) = 0;
    virtual void Unwatch(std::uint16_t vendorId, std::uint16_t productId) = 0;
    virtual PortIndices GetPortIndices(std::uint16_t vendorId, std::uint16_t productId) = 0;
    virtual void AddListener(Listener* listener) = 0;
    // Removes every entry of the listener; it is not being called once this
    // returns.
    virtual void RemoveListener(Listener* listener) = 0;

    // The process-wide watcher over the system's USB bus, made when there is
    // none. Made and deleted without a lock: the plug-in's first and last
    // instance do it on the host's UI thread.
    static UsbMidiDeviceManager* GetInstance();
    static void DestroyInstance();
    static bool HasInstance() noexcept;

protected:
    UsbMidiDeviceManager() = default;

    std::vector<Listener*> mListeners;
};

} // namespace Velkaro::Platform
