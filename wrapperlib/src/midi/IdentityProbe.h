#pragma once

// Finds a known controller's MIDI ports by asking every output port who is
// there (the standard identity request) and listening on every input for a
// reply that names the expected maker, family and model: the way to a
// device whose ports do not carry its name.
//
// The ports are reached through IdentityProbePorts, the system's MIDI ports
// in the product (SystemProbePorts); replies reach the MidiDevices::MidiCallback
// from the inputs' threads while the probe waits on its own.

#include "wrapperlib/src/midi/MidiDevices.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Velkaro::WrapperLib
{

// The outputs a probe sends its requests on, by position.
class IdentityProbePorts
{
public:
    virtual ~IdentityProbePorts() = default;
    virtual std::size_t GetOutputCount() = 0;
    virtual std::string GetOutputName(std::size_t index) = 0;
    // False when the output cannot be opened: the probe skips it.
    virtual bool OpenOutput(std::size_t index) = 0;
    virtual void Send(std::size_t index, const std::uint8_t* bytes, std::size_t size) = 0;
    virtual void CloseOutput(std::size_t index) = 0;
};

// Takes the first identity reply after each Reset, from whichever probe
// input delivers it; every other message is ignored. Inputs call it on their
// own threads, the probe waits on another.
class MidiDevices::MidiCallback : public IMidiInputReceiver
{
public:
    struct Reply
    {
        MidiDevices::IdentityAnswer mAnswer = MidiDevices::IdentityAnswer::NotAReply;
        std::uint8_t mReplyDeviceId = 0xFF;
        std::size_t mReplySource = 0;
        std::array<std::uint8_t, 4> mFirmware{};
    };

    // Only the expected product's identity fields are kept.
    explicit MidiCallback(const MidiDeviceRecord& expected);

    // The inputs opened for the probe, by position; a message from another
    // source is ignored.
    void SetInputs(std::vector<const IMidiInputPort*> inputs);

    // One message from the probe input at that position; true when it is
    // the attempt's reply and names the expected product.
    bool Take(std::size_t input, const std::uint8_t* bytes, std::size_t size);
    void MidiReceived(const IMidiInputPort& port, const std::uint8_t* bytes, std::size_t size) override;

    // Forgets the reply taken so far: the next one counts.
    void Reset();
    // The reply taken since the last Reset, waiting at most timeout for it.
    std::optional<Reply> WaitForReply(std::chrono::milliseconds timeout);

private:
    MidiDeviceRecord mExpected;
    std::mutex mMutex;
    std::condition_variable mReplied;
    std::vector<const IMidiInputPort*> mInputs;
    std::optional<Reply> mReply;
};

struct IdentityMatch
{
    std::size_t mOutput = 0;
    std::size_t mInput = 0;
    std::uint8_t mDeviceId = 0x7F;
    std::array<std::uint8_t, 4> mFirmware{};
};

struct IdentityProbeTiming
{
    // Requests per output port, and how long each waits for its reply.
    int mAttempts = 5;
    std::chrono::milliseconds mReplyWait{1000};
};

// Asks each output port in order, up to mAttempts times, until a reply
// names the expected product with its device id (or 7F, every device): the
// port pair that carried it. A port whose reply names another product is
// left at once; a port that stays silent, or whose product answers with
// another device id, is asked again, then left. Every output it opened is
// closed again. None when no port answers as the expected device.
std::optional<IdentityMatch> ProbeByIdentity(IdentityProbePorts& ports, MidiDevices::MidiCallback& catcher,
                                             const MidiDeviceRecord& expected,
                                             const IdentityProbeTiming& timing = {});

// The outputs of the system's MIDI ports, listed when made.
class SystemProbePorts final : public IdentityProbePorts
{
public:
    explicit SystemProbePorts(const Platform::MidiOutputPorts& ports);
    std::size_t GetOutputCount() override;
    std::string GetOutputName(std::size_t index) override;
    bool OpenOutput(std::size_t index) override;
    void Send(std::size_t index, const std::uint8_t* bytes, std::size_t size) override;
    void CloseOutput(std::size_t index) override;

private:
    const Platform::MidiOutputPorts& mPorts;
    std::vector<std::string> mOutputs;
    std::vector<std::shared_ptr<Platform::IMidiOutputPort>> mOpened;
};

} // namespace Velkaro::WrapperLib
