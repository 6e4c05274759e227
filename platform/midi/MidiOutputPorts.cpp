/*
 * Lists the system's MIDI outputs by name and opens one by its position in that list, wrapping the
 * JUCE device in a shared port object. Sending packs the messages into one buffer, so that several
 * go out in a single call.
 */
#include "platform/midi/MidiOutputPorts.h"

#include <juce_audio_devices/juce_audio_devices.h>

namespace Velkaro::Platform
{
namespace
{

class ToolkitMidiOutputPort : public IMidiOutputPort
{
public:
    explicit ToolkitMidiOutputPort(std::unique_ptr<juce::MidiOutput> output) : mOutput(std::move(output)) {}

    void SendNow(const std::vector<std::vector<std::uint8_t>>& messages) override
    {
        juce::MidiBuffer block;
        int position = 0;
        // Empty messages are skipped without using up a position, so position ends as the number
        // of messages queued and also keeps them in order.
        for (const auto& bytes : messages)
            if (!bytes.empty())
                block.addEvent(bytes.data(), static_cast<int>(bytes.size()), position++);
        if (position == 1)
            mOutput->sendMessageNow(block.begin().operator*().getMessage());
        else if (position > 1)
            mOutput->sendBlockOfMessagesNow(block);
    }

private:
    std::unique_ptr<juce::MidiOutput> mOutput;
};

} // namespace

std::vector<std::string> MidiOutputPorts::GetOutputNames() const
{
    std::vector<std::string> names;
    for (const auto& device : juce::MidiOutput::getAvailableDevices())
        names.push_back(device.name.toStdString());
    return names;
}

std::shared_ptr<IMidiOutputPort> MidiOutputPorts::Open(int index) const
{
    // The list is fetched anew, so an index from an earlier GetOutputNames can name another device
    // if ports have changed since.
    const auto devices = juce::MidiOutput::getAvailableDevices();
    if (index < 0 || index >= devices.size())
        return nullptr;
    auto output = juce::MidiOutput::openDevice(devices[index].identifier);
    if (output == nullptr)
        return nullptr;
    return std::make_shared<ToolkitMidiOutputPort>(std::move(output));
}

} // namespace Velkaro::Platform
