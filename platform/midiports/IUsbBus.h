#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Velkaro::Platform
{

struct UsbDeviceIds
{
    std::uint16_t mVendorId = 0;
    std::uint16_t mProductId = 0;
};

// What the USB watcher needs of the bus: hot-plug events, the devices present
// and their name strings. LibusbBus is the system's; tests give a fake one.
class IUsbBus
{
public:
    enum class Event
    {
        Arrived,
        Left,
    };
    using EventHandler = std::function<void(Event, UsbDeviceIds)>;

    virtual ~IUsbBus() = default;

    // Opens the bus and registers the handler for arrivals and departures
    // (devices already present are reported as arrivals, on the calling
    // thread). False, with the reason, when the bus cannot be opened or
    // cannot report hot-plug events.
    virtual bool Open(EventHandler handler, std::string& error) = 0;
    // Delivers pending events on the calling thread, waiting at most
    // `timeout` for one.
    virtual void HandleEvents(std::chrono::milliseconds timeout) = 0;
    virtual std::vector<UsbDeviceIds> ListDevices() = 0;
    // The manufacturer and product strings of the first device of these ids
    // that gives both (each read into a bounded buffer); what the last read
    // gave when none does, empty when no device could be opened.
    virtual void ReadStrings(UsbDeviceIds ids, std::string& manufacturer, std::string& product) = 0;
};

} // namespace Velkaro::Platform
