/*
 * Lists the system's MIDI inputs and opens one by its position in that list, handing back a port
 * that passes incoming messages on to a receiver. OpenInput builds the port, which opens the
 * device in its constructor, and returns it only when that worked. Data then goes from the
 * toolkit's callback straight to the receiver.
 */
#include "platform/midiports/MidiSystemPorts.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <algorithm>
#include <utility>

namespace Velkaro::Platform
{
namespace
{

// The toolkit's input, delivering to a receiver with itself as the port.
class ToolkitMidiInputPort final : public IMidiInputPort, private juce::MidiInputCallback
{
public:
    ToolkitMidiInputPort(const juce::MidiDeviceInfo& device, IMidiInputReceiver& receiver)
        : mReceiver(receiver), mName(device.name.toStdString()),
          mInput(juce::MidiInput::openDevice(device.identifier, this))
    {
    }
    ~ToolkitMidiInputPort() override
    {
        if (mInput != nullptr)
            mInput->stop();
    }
    ToolkitMidiInputPort(const ToolkitMidiInputPort&) = delete;
    ToolkitMidiInputPort& operator=(const ToolkitMidiInputPort&) = delete;

    bool IsOpen() const noexcept { return mInput != nullptr; }
    // Start and Stop use mInput unchecked: OpenInput never hands out a port whose device failed to
    // open.
    void Start() override { mInput->start(); }
    void Stop() override { mInput->stop(); }
    std::string GetName() const override { return mName; }

private:
    void handleIncomingMidiMessage(juce::MidiInput*, const juce::MidiMessage& message) override
    {
        mReceiver.MidiReceived(*this, message.getRawData(),
                               static_cast<std::size_t>(std::max(0, message.getRawDataSize())));
    }

    IMidiInputReceiver& mReceiver;
    std::string mName;
    // Declared last, so the receiver and name are set before the device opens with this object as
    // its callback.
    std::unique_ptr<juce::MidiInput> mInput;
};

} // namespace

std::vector<std::string> MidiSystemPorts::GetInputNames() const
{
    InstallAlsaErrorHandler();
    std::vector<std::string> names;
    for (const auto& device : juce::MidiInput::getAvailableDevices())
        names.push_back(device.name.toStdString());
    return names;
}

std::shared_ptr<IMidiInputPort> MidiSystemPorts::OpenInput(int index, IMidiInputReceiver& receiver) const
{
    InstallAlsaErrorHandler();
    const auto devices = juce::MidiInput::getAvailableDevices();
    // The devices are listed afresh here, so an index from an earlier GetInputNames fits only
    // while the list is unchanged.
    if (index < 0 || index >= devices.size())
        return nullptr;
    auto input = std::make_shared<ToolkitMidiInputPort>(devices[index], receiver);
    if (!input->IsOpen())
        return nullptr;
    return input;
}

} // namespace Velkaro::Platform
