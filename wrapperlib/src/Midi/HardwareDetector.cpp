#include "wrapperlib/src/Midi/HardwareDetector.h"

#include "wrapperlib/src/Midi/MidiDevices.h"

#include "basictools/Logger.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <exception>
#include <memory>

namespace Velkaro::WrapperLib
{
namespace
{

int IndexContaining(const juce::Array<juce::MidiDeviceInfo>& ports, const std::string& name)
{
    for (int i = 0; i < ports.size(); ++i)
        if (ports[i].name.toStdString().find(name) != std::string::npos)
            return i;
    return -1;
}

} // namespace

HardwareDetector::HardwareDetector(MidiDevices& devices, Detection detection)
    : mDevices(devices), mDetection(detection ? std::move(detection) : Detection(&DetectByName))
{
    mWorker = std::thread(&HardwareDetector::Work, this);
    mDevices.SetChangeHandler([this](const std::string& name) { Post(name); });
}

HardwareDetector::~HardwareDetector()
{
    mDevices.SetChangeHandler({});
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
    }
    mWake.notify_all();
    mWorker.join();
}

void HardwareDetector::SetDetectedHandler(DetectedHandler handler)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mDetected = std::move(handler);
}

void HardwareDetector::Post(const std::string& name)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mPending.push_back(name);
    }
    mWake.notify_all();
}

void HardwareDetector::Work()
{
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;)
    {
        mWake.wait(lock, [this] { return mStop || !mPending.empty(); });
        if (mStop)
            return;
        const std::string name = mPending.front();
        mPending.pop_front();
        const DetectedHandler detected = mDetected;
        lock.unlock();
        try
        {
            mDetection(mDevices, name);
            if (detected)
                detected(name);
        }
        catch (const std::exception& error)
        {
            GetLogger().Log("midi", CLog::Error, "Detection of ", name, " failed: ", error.what());
        }
        lock.lock();
    }
}

void HardwareDetector::DetectByName(MidiDevices& devices, const std::string& name)
{
    if (!devices.IsConnected(name))
    {
        GetLogger().Log("midi", CLog::Notice, "Close device ", name);
        devices.SetPorts(name, nullptr, nullptr);
        return;
    }
    if (name.empty())
        return;
    for (int attempt = 0; attempt < kNameTries; ++attempt)
    {
        const int output = IndexContaining(juce::MidiOutput::getAvailableDevices(), name);
        const auto inputs = juce::MidiInput::getAvailableDevices();
        const int input = IndexContaining(inputs, name);
        if (output >= 0 && input >= 0)
        {
            std::shared_ptr<juce::MidiInput> opened =
                juce::MidiInput::openDevice(inputs[input].identifier, &devices);
            if (opened)
            {
                opened->start();
                GetLogger().Log("midi", CLog::Notice, "[HWDetector] Open device ", input, " : ",
                                inputs[input].name.toStdString());
            }
            else
                GetLogger().Log("midi", CLog::Notice, "[HWDetector] Unable to open ", input);
            std::shared_ptr<juce::MidiOutput> out =
                juce::MidiOutput::openDevice(juce::MidiOutput::getAvailableDevices()[output].identifier);
            devices.SetPorts(name, std::move(opened), std::move(out));
            return;
        }
        std::this_thread::sleep_for(kRetryPause);
    }
    GetLogger().Log("midi", CLog::Notice, "No port found for device ", name);
}

} // namespace Velkaro::WrapperLib
