#pragma once

// MIDI output ports for tests: a fixed list of port names, and ports that
// record what is sent to them.

#include "platform/midiports/MidiOutputPorts.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Velkaro::Testing
{

class RecordingMidiPort : public Platform::IMidiOutputPort
{
public:
    void SendNow(const std::vector<std::vector<std::uint8_t>>& messages) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mSends.push_back(messages);
    }
    std::vector<std::vector<std::vector<std::uint8_t>>> Sends() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mSends;
    }

private:
    mutable std::mutex mMutex;
    std::vector<std::vector<std::vector<std::uint8_t>>> mSends;
};

class RecordingMidiPorts : public Platform::MidiOutputPorts
{
public:
    explicit RecordingMidiPorts(std::vector<std::string> names) : mNames(std::move(names)) {}

    std::vector<std::string> GetOutputNames() const override { return mNames; }
    std::shared_ptr<Platform::IMidiOutputPort> Open(int index) const override
    {
        if (index < 0 || index >= static_cast<int>(mNames.size()))
            return nullptr;
        mLastOpened = index;
        mPort = std::make_shared<RecordingMidiPort>();
        return mPort;
    }

    std::vector<std::string> mNames;
    mutable int mLastOpened = -1;
    mutable std::shared_ptr<RecordingMidiPort> mPort;
};

} // namespace Velkaro::Testing
