#pragma once

#include "platform/midiports/IUsbBus.h"

struct libusb_context;

namespace Velkaro::Platform
{

// The system's USB bus through libusb, on a context of its own.
class LibusbBus : public IUsbBus
{
public:
    LibusbBus() = default;
    ~LibusbBus() override;
    LibusbBus(const LibusbBus&) = delete;
    LibusbBus& operator=(const LibusbBus&) = delete;

    bool Open(EventHandler handler, std::string& error) override;
    void HandleEvents(std::chrono::milliseconds timeout) override;
    std::vector<UsbDeviceIds> ListDevices() override;
    void ReadStrings(UsbDeviceIds ids, std::string& manufacturer, std::string& product) override;

    // Called by libusb on the thread that handles events.
    void Deliver(Event event, UsbDeviceIds ids);

private:
    libusb_context* mContext = nullptr;
    int mCallback = 0;
    bool mCallbackRegistered = false;
    EventHandler mHandler;
};

} // namespace Velkaro::Platform
