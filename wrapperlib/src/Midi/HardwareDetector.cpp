/*
 * Finds the MIDI input and output that belong to a known controller and hands the opened ports to
 * the registry. Names of arrived or departed devices come in through Post, and one worker thread
 * takes them in order. A connected device is first looked up by port name, then by sending an
 * identity request to one output after another while the inputs listen. Replies reach the catcher
 * through MIDI input callbacks and wake the worker, which waits in ProbeByIdentity. The detector's
 * mutex guards the queue and the detected handler; the catcher guards its reply and input list
 * with its own.
 */
#include "wrapperlib/src/Midi/HardwareDetector.h"

#include "wrapperlib/src/Midi/IdentityProbe.h"
#include "wrapperlib/src/Midi/MidiDevices.h"

#include "basictools/Logger.h"
#include "platform/midi/MidiOutputPorts.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

namespace Velkaro::WrapperLib
{
namespace
{

// Gives the first port whose name contains the text, so "Pad" fits a port called "Pad MIDI 1". An
// empty name occurs in every string and would give port 0, which is why DetectByName skips this
// search for it.
int IndexContaining(const juce::Array<juce::MidiDeviceInfo>& ports, const std::string& name)
{
    for (int i = 0; i < ports.size(); ++i)
        if (ports[i].name.toStdString().find(name) != std::string::npos)
            return i;
    return -1;
}

} // namespace

// The identity probe: the detection by identity is its one user.

IdentityReplyCatcher::IdentityReplyCatcher(const MidiDeviceRecord& expected)
{
    // Only the name and the identity fields are copied, so the catcher holds no share in the
    // record's ports.
    mExpected.mName = expected.mName;
    mExpected.mFamilyCode = expected.mFamilyCode;
    mExpected.mModelCode = expected.mModelCode;
    mExpected.mDeviceId = expected.mDeviceId;
}

// A reply's mInput is a position in this list, so the caller must keep its own list in the same
// order. Set it before the inputs start: messages from an input not listed here are dropped.
void IdentityReplyCatcher::SetInputs(std::vector<const juce::MidiInput*> inputs)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mInputs = std::move(inputs);
}

// Keeps the first identity reply until Reset and drops later ones. A foreign product's reply is
// stored too, so that the waiting probe wakes at once, but the result is true only for an accepted
// one.
bool IdentityReplyCatcher::Take(std::size_t input, const std::uint8_t* bytes, std::size_t size)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mReply)
            return false;
    }
    Reply reply;
    reply.mInput = input;
    reply.mAnswer = MidiDevices::ReadIdentityReply(bytes, size, mExpected, reply.mDeviceId, reply.mFirmware);
    if (reply.mAnswer == MidiDevices::IdentityAnswer::NotAReply)
        return false;
    // MIDI data bytes end at 0x7F, so 0xFF cannot be mistaken for an id that a device sent.
    if (reply.mAnswer == MidiDevices::IdentityAnswer::ForeignProduct)
        reply.mDeviceId = 0xFF;
    {
        // Checked again because the bytes were read without the lock: two inputs may both pass the
        // first check, and only one may store its reply.
        std::lock_guard<std::mutex> lock(mMutex);
        if (mReply)
            return false;
        mReply = reply;
    }
    mReplied.notify_all();
    return reply.mAnswer == MidiDevices::IdentityAnswer::Accepted;
}

void IdentityReplyCatcher::handleIncomingMidiMessage(juce::MidiInput* source,
                                                     const juce::MidiMessage& message)
{
    std::size_t input = 0;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const auto found = std::find(mInputs.begin(), mInputs.end(), source);
        if (found == mInputs.end())
            return;
        input = static_cast<std::size_t>(found - mInputs.begin());
    }
    const auto size = static_cast<std::size_t>(std::max(0, message.getRawDataSize()));
    if (Take(input, message.getRawData(), size) && source != nullptr)
        GetLogger().Log("midi", CLog::Notice, "Good detection for device ", source->getName().toStdString());
}

void IdentityReplyCatcher::Reset()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mReply.reset();
}

std::optional<IdentityReplyCatcher::Reply>
IdentityReplyCatcher::WaitForReply(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(mMutex);
    // The predicate also covers a reply that came before the wait began, and spurious wake-ups.
    // After a timeout the returned optional is empty.
    mReplied.wait_for(lock, timeout, [this] { return mReply.has_value(); });
    return mReply;
}

// Asks the outputs in index order and stops at the first match. Silence or a wrong device id uses
// up one attempt, while a foreign product ends the attempts on that output. With mAttempts at 3, a
// silent output costs three full waits of mReplyWait before the next one is opened.
std::optional<IdentityMatch> ProbeByIdentity(IdentityProbePorts& ports, IdentityReplyCatcher& catcher,
                                             const MidiDeviceRecord& expected,
                                             const IdentityProbeTiming& timing)
{
    const std::size_t outputs = ports.GetOutputCount();
    for (std::size_t output = 0; output < outputs; ++output)
    {
        if (!ports.OpenOutput(output))
        {
            GetLogger().Log("midi", CLog::Notice, "[Detection] Unable to open output ", output, " : ",
                            ports.GetOutputName(output));
            continue;
        }
        std::optional<IdentityMatch> match;
        for (int attempt = 0; attempt < timing.mAttempts && !match; ++attempt)
        {
            // Must come before the send: a reply left from an earlier attempt would block the new
            // one, and a reset after the send could erase a quick answer.
            catcher.Reset();
            ports.Send(output, MidiDevices::kIdentityRequest.data(), MidiDevices::kIdentityRequest.size());
            const std::optional<IdentityReplyCatcher::Reply> reply = catcher.WaitForReply(timing.mReplyWait);
            if (!reply)
            {
                GetLogger().Log("midi", CLog::Notice, "No product responded !");
                continue;
            }
            if (reply->mAnswer != MidiDevices::IdentityAnswer::Accepted)
            {
                GetLogger().Log("midi", CLog::Notice, "Bad product responded !");
                break;
            }
            if (!MidiDevices::IsExpectedDeviceId(reply->mDeviceId, expected))
            {
                GetLogger().Log("midi", CLog::Notice, "Good Product - Bad id !");
                continue;
            }
            match = IdentityMatch{output, reply->mInput, reply->mDeviceId, reply->mFirmware};
        }
        // Closed on a match too, before the caller opens the port again for lasting use.
        ports.CloseOutput(output);
        if (match)
            return match;
    }
    return std::nullopt;
}

// The comma expression installs the ALSA error handler before the devices are listed; in the
// constructor body it would come too late for that.
SystemProbePorts::SystemProbePorts()
    : mOutputs((Platform::InstallAlsaErrorHandler(), juce::MidiOutput::getAvailableDevices()))
{
    // One null slot per listed output. The list is not refreshed, so an index means the same
    // device for the whole probe.
    mOpened.resize(static_cast<std::size_t>(mOutputs.size()));
}

std::size_t SystemProbePorts::GetOutputCount()
{
    return mOpened.size();
}

std::string SystemProbePorts::GetOutputName(std::size_t index)
{
    return index < mOpened.size() ? mOutputs[static_cast<int>(index)].name.toStdString() : std::string();
}

bool SystemProbePorts::OpenOutput(std::size_t index)
{
    if (index >= mOpened.size())
        return false;
    mOpened[index] = juce::MidiOutput::openDevice(mOutputs[static_cast<int>(index)].identifier);
    return mOpened[index] != nullptr;
}

// An output that is out of range or not open is passed over silently; the probe then just sees no
// reply.
void SystemProbePorts::Send(std::size_t index, const std::uint8_t* bytes, std::size_t size)
{
    if (index < mOpened.size() && mOpened[index] != nullptr)
        mOpened[index]->sendMessageNow(juce::MidiMessage(bytes, static_cast<int>(size)));
}

void SystemProbePorts::CloseOutput(std::size_t index)
{
    if (index < mOpened.size())
        mOpened[index].reset();
}

// An empty detection selects DetectByName. The worker is started before the change handler is set,
// so a thread is there to serve the first posted name.
HardwareDetector::HardwareDetector(MidiDevices& devices, Detection detection)
    : mDevices(devices), mDetection(detection ? std::move(detection) : Detection(&DetectByName))
{
    mWorker = std::thread(&HardwareDetector::Work, this);
    mDevices.SetChangeHandler([this](const std::string& name) { Post(name); });
}

HardwareDetector::~HardwareDetector()
{
    // Taken out first: the registry holds its handler mutex while calling or replacing the
    // handler, so once this returns no Post is running or can follow from there.
    mDevices.SetChangeHandler({});
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
    }
    mWake.notify_all();
    // Waits for a detection in progress to finish. Names still queued are dropped, because Work
    // tests mStop before it takes the next one.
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
        // Copied under the lock and called without it, so a handler may replace itself or cause a
        // Post without deadlock. It is called whenever the detection returns, even if no port was
        // found, but not after an exception.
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
        catch (...)
        {
            // Anything else would end the program from this worker thread.
            GetLogger().Log("midi", CLog::Error, "Detection of ", name, " failed");
        }
        lock.lock();
    }
}

// Runs on the worker thread when it is the chosen detection, so its pauses hold up the names
// queued behind. A device no longer connected has its ports replaced by null.
void HardwareDetector::DetectByName(MidiDevices& devices, const std::string& name)
{
    if (!devices.IsConnected(name))
    {
        GetLogger().Log("midi", CLog::Notice, "Close device ", name);
        devices.SetPorts(name, nullptr, nullptr);
        return;
    }
    Platform::InstallAlsaErrorHandler();
    if (!name.empty())
        for (int attempt = 0; attempt < kNameTries; ++attempt)
        {
            const int output = IndexContaining(juce::MidiOutput::getAvailableDevices(), name);
            const auto inputs = juce::MidiInput::getAvailableDevices();
            const int input = IndexContaining(inputs, name);
            // Both directions must be listed in the same try. If the output is there but the input
            // is not yet, nothing is opened and both are looked up again after the pause.
            if (output >= 0 && input >= 0)
            {
                OpenPorts(devices, name, inputs[input], juce::MidiOutput::getAvailableDevices()[output]);
                return;
            }
            std::this_thread::sleep_for(kRetryPause);
        }
    // Reached for an empty name or when the tries run out. The copied record lets the slow probe
    // run without holding the registry's mutex.
    MidiDeviceRecord expected;
    if (devices.CopyDevice(name, expected) && DetectByIdentity(devices, expected, {}))
        return;
    GetLogger().Log("midi", CLog::Notice, "No port found for device ", name);
}

bool HardwareDetector::DetectByIdentity(MidiDevices& devices, const MidiDeviceRecord& expected,
                                        const IdentityProbeTiming& timing)
{
    // Every input listens while the outputs are asked in turn: the reply
    // may come back on any of them.
    IdentityReplyCatcher catcher(expected);
    Platform::InstallAlsaErrorHandler();
    const auto inputInfos = juce::MidiInput::getAvailableDevices();
    // Declared after the catcher and so destroyed before it, since the inputs call into it while
    // they are open.
    std::vector<std::unique_ptr<juce::MidiInput>> listening;
    std::vector<juce::MidiDeviceInfo> listeningInfos;
    for (int i = 0; i < inputInfos.size(); ++i)
    {
        std::unique_ptr<juce::MidiInput> input =
            juce::MidiInput::openDevice(inputInfos[i].identifier, &catcher);
        if (input == nullptr)
        {
            GetLogger().Log("midi", CLog::Notice, "[Detection] Unable to open ", i, " : ",
                            inputInfos[i].name.toStdString());
            continue;
        }
        GetLogger().Log("midi", CLog::Notice, "[Detection] Open device ", i, " : ",
                        inputInfos[i].name.toStdString());
        listening.push_back(std::move(input));
        // Grows together with the open inputs, so a reply's position fits both lists. If the
        // second of three devices fails to open, position 1 means the third device.
        listeningInfos.push_back(inputInfos[i]);
    }
    std::vector<const juce::MidiInput*> positions;
    for (const auto& input : listening)
        positions.push_back(input.get());
    catcher.SetInputs(positions);
    for (const auto& input : listening)
        input->start();
    SystemProbePorts outputs;
    const std::optional<IdentityMatch> match = ProbeByIdentity(outputs, catcher, expected, timing);
    for (std::size_t i = 0; i < listening.size(); ++i)
    {
        GetLogger().Log("midi", CLog::Notice,
                        "[Detection] Close device : ", listeningInfos[i].name.toStdString());
        listening[i]->stop();
    }
    // The probe's own inputs are closed before OpenPorts opens one of them again with the registry
    // as its callback.
    listening.clear();
    if (!match || match->mInput >= listeningInfos.size())
        return false;
    const auto outputInfos = juce::MidiOutput::getAvailableDevices();
    if (static_cast<int>(match->mOutput) >= outputInfos.size())
        return false;
    OpenPorts(devices, expected.mName, listeningInfos[match->mInput],
              outputInfos[static_cast<int>(match->mOutput)]);
    return true;
}

// Opens the two ports independently: if one fails, its pointer stays null and the other is still
// handed over. The input's messages go to the registry, which passes them to the device's
// subscribers.
void HardwareDetector::OpenPorts(MidiDevices& devices, const std::string& name,
                                 const juce::MidiDeviceInfo& input, const juce::MidiDeviceInfo& output)
{
    std::shared_ptr<juce::MidiInput> opened = juce::MidiInput::openDevice(input.identifier, &devices);
    if (opened)
    {
        opened->start();
        GetLogger().Log("midi", CLog::Notice, "[HWDetector] Open device ", input.name.toStdString());
    }
    else
        GetLogger().Log("midi", CLog::Notice, "[HWDetector] Unable to open ", input.name.toStdString());
    std::shared_ptr<juce::MidiOutput> out = juce::MidiOutput::openDevice(output.identifier);
    devices.SetPorts(name, std::move(opened), std::move(out));
}

} // namespace Velkaro::WrapperLib
