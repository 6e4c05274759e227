/*
 * Connects libusb's hot-plug callback to a single handler and answers queries about the devices
 * present. Open creates the context and registers the callback; after that, events reach the
 * handler through OnHotplug and Deliver while some thread runs HandleEvents. The other calls test
 * the context first and do nothing without one. Device lists are taken afresh for each query and
 * released before it returns.
 */
#include "platform/midiports/LibusbBus.h"

#include <libusb.h>

#include <sys/time.h>

namespace Velkaro::Platform
{
namespace
{

// userData is the LibusbBus that registered the callback, so that object must outlive the
// registration. An event whose descriptor cannot be read is dropped, since there would be no ids
// to report.
int LIBUSB_CALL OnHotplug(libusb_context*, libusb_device* device, libusb_hotplug_event event, void* userData)
{
    libusb_device_descriptor descriptor{};
    if (libusb_get_device_descriptor(device, &descriptor) == 0)
        static_cast<LibusbBus*>(userData)->Deliver(
            event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED ? IUsbBus::Event::Arrived : IUsbBus::Event::Left,
            UsbDeviceIds{descriptor.idVendor, descriptor.idProduct});
    return 0; // stays registered
}

// Reads one string descriptor into a buffer of `size` bytes (at most size - 1
// characters); empty when the device gives none.
std::string ReadString(libusb_device_handle* handle, std::uint8_t index, int size)
{
    // Index 0 is how a USB descriptor says that it has no such string, so the device is not asked.
    if (index == 0)
        return {};
    std::vector<unsigned char> buffer(static_cast<std::size_t>(size), 0);
    const int read = libusb_get_string_descriptor_ascii(handle, index, buffer.data(), size - 1);
    if (read <= 0)
        return {};
    return std::string(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(read));
}

} // namespace

LibusbBus::~LibusbBus()
{
    if (mContext == nullptr)
        return;
    // The callback must be deregistered while its context still exists, hence before libusb_exit.
    // The flag covers an Open that failed after creating the context.
    if (mCallbackRegistered)
        libusb_hotplug_deregister_callback(mContext, mCallback);
    libusb_exit(mContext);
}

bool LibusbBus::Open(EventHandler handler, std::string& error)
{
    // Stored before registration because LIBUSB_HOTPLUG_ENUMERATE makes libusb call back for
    // present devices while the register call is still running.
    mHandler = std::move(handler);
    if (const int status = libusb_init(&mContext); status != 0)
    {
        mContext = nullptr;
        error = std::string("libusb_init failed: ") + libusb_error_name(status);
        return false;
    }
    if (libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG) == 0)
    {
        // The context is kept on this failure and the next, so ListDevices and ReadStrings still
        // work on a bus that reports no events.
        error = "this libusb cannot report hot-plug events";
        return false;
    }
    const int status = libusb_hotplug_register_callback(
        mContext,
        static_cast<libusb_hotplug_event>(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED |
                                          LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
        LIBUSB_HOTPLUG_ENUMERATE, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
        LIBUSB_HOTPLUG_MATCH_ANY, &OnHotplug, this, &mCallback);
    if (status != LIBUSB_SUCCESS)
    {
        error = std::string("libusb_hotplug_register_callback failed: ") + libusb_error_name(status);
        return false;
    }
    mCallbackRegistered = true;
    return true;
}

void LibusbBus::Deliver(Event event, UsbDeviceIds ids)
{
    if (mHandler)
        mHandler(event, ids);
}

void LibusbBus::HandleEvents(std::chrono::milliseconds timeout)
{
    if (mContext == nullptr)
        return;
    timeval wait{};
    // timeval wants whole seconds and the rest in microseconds: 1500 ms becomes 1 s and 500000 us.
    wait.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    wait.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    libusb_handle_events_timeout_completed(mContext, &wait, nullptr);
}

std::vector<UsbDeviceIds> LibusbBus::ListDevices()
{
    std::vector<UsbDeviceIds> found;
    if (mContext == nullptr)
        return found;
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(mContext, &list);
    // A failed listing returns a negative count, which skips the loop and leaves list null for the
    // test below.
    for (ssize_t i = 0; i < count; ++i)
    {
        libusb_device_descriptor descriptor{};
        if (libusb_get_device_descriptor(list[i], &descriptor) == 0)
            found.push_back({descriptor.idVendor, descriptor.idProduct});
    }
    // The 1 also drops the reference held on each device; only copied ids leave this function.
    if (list != nullptr)
        libusb_free_device_list(list, 1);
    return found;
}

void LibusbBus::ReadStrings(UsbDeviceIds ids, std::string& manufacturer, std::string& product)
{
    if (mContext == nullptr)
        return;
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(mContext, &list);
    for (ssize_t i = 0; i < count; ++i)
    {
        libusb_device_descriptor descriptor{};
        if (libusb_get_device_descriptor(list[i], &descriptor) != 0 || descriptor.idVendor != ids.mVendorId ||
            descriptor.idProduct != ids.mProductId)
            continue;
        // A device that cannot be opened, for instance for lack of permission, is passed over, and
        // a later one with the same ids may still answer.
        libusb_device_handle* handle = nullptr;
        if (libusb_open(list[i], &handle) != 0)
            continue;
        // Both strings are overwritten for each device opened, so without a complete pair the last
        // one's strings remain. If none opens, the caller's own values stay, which GetPortIndices
        // starts as empty.
        manufacturer = ReadString(handle, descriptor.iManufacturer, 32);
        product = ReadString(handle, descriptor.iProduct, 64);
        libusb_close(handle);
        if (!manufacturer.empty() && !product.empty())
            break;
    }
    if (list != nullptr)
        libusb_free_device_list(list, 1);
}

} // namespace Velkaro::Platform
