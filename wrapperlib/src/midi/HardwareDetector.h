#pragma once

// Finds the MIDI ports of the known USB controllers when they arrive and
// closes them when they leave. The registry's changes reach it on the thread
// that reported them (the USB watcher's); it hands each one to a worker of its
// own, so neither the USB thread nor the GUI's message thread ever waits for
// a detection (which takes up to half a second per try).

#include "platform/midiports/MidiSystemPorts.h"
#include "wrapperlib/src/midi/MidiDevices.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Velkaro::WrapperLib
{

struct IdentityProbeTiming;

class MidiDevices::ConnectionCallback
{
public:
    // Runs one detection for the named device on the worker: opens or closes
    // its ports in the registry.
    using Detection = std::function<void(MidiDevices& devices, const std::string& name)>;
    // Told, on the worker, once a detection for that device has run.
    using DetectedHandler = std::function<void(const std::string& name)>;

    static constexpr int kNameTries = 5;
    static constexpr std::chrono::milliseconds kRetryPause{100};

    // Takes the registry's change handler until destroyed. The registry
    // outlives the detector. Detects by name, then by identity, on those
    // ports; after each detection the registry's detection listeners are
    // told.
    ConnectionCallback(MidiDevices& devices, std::shared_ptr<const Platform::MidiSystemPorts> ports);
    // Runs that detection instead.
    ConnectionCallback(MidiDevices& devices, Detection detection);
    ~ConnectionCallback();
    ConnectionCallback(const ConnectionCallback&) = delete;
    ConnectionCallback& operator=(const ConnectionCallback&) = delete;

    void SetDetectedHandler(DetectedHandler handler);

    // The detection by port name: a device that left gets its ports closed;
    // one that arrived gets the first output and input whose names carry the
    // device's name, tried kNameTries times kRetryPause apart while the
    // system lists its ports.
    // When no port carries the name (or the device has none), the device is
    // looked for by identity (DetectByIdentity).
    static void DetectByName(MidiDevices& devices, const Platform::MidiSystemPorts& ports,
                             const std::string& name, const IdentityProbeTiming& timing);
    // Every input listens while each output is asked for its identity
    // (ProbeByIdentity); the pair that answered as the expected device is
    // opened for it. False, with no ports opened, when none did.
    static bool DetectByIdentity(MidiDevices& devices, const Platform::MidiSystemPorts& ports,
                                 const MidiDeviceRecord& expected, const IdentityProbeTiming& timing);

private:
    static void OpenPorts(MidiDevices& devices, const Platform::MidiSystemPorts& ports,
                          const std::string& name, int input, int output);
    void Post(const std::string& name);
    void Work();

    MidiDevices& mDevices;
    Detection mDetection;
    std::mutex mMutex;
    std::condition_variable mWake;
    std::deque<std::string> mPending;
    DetectedHandler mDetected;
    bool mStop = false;
    std::thread mWorker;
};

} // namespace Velkaro::WrapperLib
