#include "wrapperlib/src/midi/HardwareDetector.h"

#include "wrapperlib/src/midi/IdentityProbe.h"
#include "wrapperlib/src/midi/MidiDevices.h"

#include "basictools/Logger.h"
#include "basictools/ThreadName.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

namespace Velkaro::WrapperLib
{
namespace
{

int IndexContaining(const std::vector<std::string>& ports, const std::string& name)
{
    for (std::size_t i = 0; i < ports.size(); ++i)
        if (ports[i].find(name) != std::string::npos)
            return static_cast<int>(i);
    return -1;
}

} // namespace

// The identity probe: the detection by identity is its one user.

MidiDevices::MidiCallback::MidiCallback(const MidiDeviceRecord& expected)
{
    mExpected.mName = expected.mName;
    mExpected.mFamilyCode = expected.mFamilyCode;
    mExpected.mModelCode = expected.mModelCode;
    mExpected.mDeviceId = expected.mDeviceId;
}

void MidiDevices::MidiCallback::SetInputs(std::vector<const IMidiInputPort*> inputs)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mInputs = std::move(inputs);
}

bool MidiDevices::MidiCallback::Take(std::size_t input, const std::uint8_t* bytes, std::size_t size)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mReply)
            return false;
    }
    Reply reply;
    reply.mReplySource = input;
    reply.mAnswer =
        MidiDevices::ReadIdentityReply(bytes, size, mExpected, reply.mReplyDeviceId, reply.mFirmware);
    if (reply.mAnswer == MidiDevices::IdentityAnswer::NotAReply)
        return false;
    if (reply.mAnswer == MidiDevices::IdentityAnswer::ForeignProduct)
        reply.mReplyDeviceId = 0xFF;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mReply)
            return false;
        mReply = reply;
    }
    mReplied.notify_all();
    return reply.mAnswer == MidiDevices::IdentityAnswer::Accepted;
}

void MidiDevices::MidiCallback::MidiReceived(const IMidiInputPort& port, const std::uint8_t* bytes,
                                             std::size_t size)
{
    std::size_t input = 0;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const auto found = std::find(mInputs.begin(), mInputs.end(), &port);
        if (found == mInputs.end())
            return;
        input = static_cast<std::size_t>(found - mInputs.begin());
    }
    if (Take(input, bytes, size))
        GetLogger().Log("midi", CLog::Notice, "Good detection for device ", port.GetName());
}

void MidiDevices::MidiCallback::Reset()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mReply.reset();
}

std::optional<MidiDevices::MidiCallback::Reply>
MidiDevices::MidiCallback::WaitForReply(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(mMutex);
    mReplied.wait_for(lock, timeout, [this] { return mReply.has_value(); });
    return mReply;
}

std::optional<IdentityMatch> ProbeByIdentity(IdentityProbePorts& ports, MidiDevices::MidiCallback& catcher,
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
            catcher.Reset();
            ports.Send(output, MidiDevices::kIdentityRequest.data(), MidiDevices::kIdentityRequest.size());
            const std::optional<MidiDevices::MidiCallback::Reply> reply =
                catcher.WaitForReply(timing.mReplyWait);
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
            if (!MidiDevices::IsExpectedDeviceId(reply->mReplyDeviceId, expected))
            {
                GetLogger().Log("midi", CLog::Notice, "Good Product - Bad id !");
                continue;
            }
            match = IdentityMatch{output, reply->mReplySource, reply->mReplyDeviceId, reply->mFirmware};
        }
        ports.CloseOutput(output);
        if (match)
            return match;
    }
    return std::nullopt;
}

SystemProbePorts::SystemProbePorts(const Platform::MidiOutputPorts& ports)
    : mPorts(ports), mOutputs(ports.GetOutputNames()), mOpened(mOutputs.size())
{
}

std::size_t SystemProbePorts::GetOutputCount()
{
    return mOpened.size();
}

std::string SystemProbePorts::GetOutputName(std::size_t index)
{
    return index < mOutputs.size() ? mOutputs[index] : std::string();
}

bool SystemProbePorts::OpenOutput(std::size_t index)
{
    if (index >= mOpened.size())
        return false;
    mOpened[index] = mPorts.Open(static_cast<int>(index));
    return mOpened[index] != nullptr;
}

void SystemProbePorts::Send(std::size_t index, const std::uint8_t* bytes, std::size_t size)
{
    if (index < mOpened.size() && mOpened[index] != nullptr)
        mOpened[index]->SendNow({std::vector<std::uint8_t>(bytes, bytes + size)});
}

void SystemProbePorts::CloseOutput(std::size_t index)
{
    if (index < mOpened.size())
        mOpened[index].reset();
}

MidiDevices::ConnectionCallback::ConnectionCallback(MidiDevices& devices,
                                                    std::shared_ptr<const Platform::MidiSystemPorts> ports)
    : ConnectionCallback(devices, [ports = std::move(ports)](MidiDevices& registry, const std::string& name)
                         { DetectByName(registry, *ports, name, {}); })
{
}

MidiDevices::ConnectionCallback::ConnectionCallback(MidiDevices& devices, Detection detection)
    : mDevices(devices), mDetection(std::move(detection))
{
    mWorker = std::thread(
        [this]
        {
            NameCurrentThread("Tavorin hw find");
            Work();
        });
    mDevices.SetChangeHandler([this](const std::string& name) { Post(name); });
}

MidiDevices::ConnectionCallback::~ConnectionCallback()
{
    mDevices.SetChangeHandler({});
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
    }
    mWake.notify_all();
    mWorker.join();
}

void MidiDevices::ConnectionCallback::SetDetectedHandler(DetectedHandler handler)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mDetected = std::move(handler);
}

void MidiDevices::ConnectionCallback::Post(const std::string& name)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mPending.push_back(name);
    }
    mWake.notify_all();
}

void MidiDevices::ConnectionCallback::Work()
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
            mDevices.SendDetectionChanged();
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

void MidiDevices::ConnectionCallback::DetectByName(MidiDevices& devices,
                                                   const Platform::MidiSystemPorts& ports,
                                                   const std::string& name, const IdentityProbeTiming& timing)
{
    if (!devices.IsConnected(name))
    {
        GetLogger().Log("midi", CLog::Notice, "Close device ", name);
        devices.SetPorts(name, nullptr, nullptr);
        return;
    }
    if (!name.empty())
        for (int attempt = 0; attempt < kNameTries; ++attempt)
        {
            const int output = IndexContaining(ports.GetOutputNames(), name);
            const int input = IndexContaining(ports.GetInputNames(), name);
            if (output >= 0 && input >= 0)
            {
                OpenPorts(devices, ports, name, input, output);
                return;
            }
            std::this_thread::sleep_for(kRetryPause);
        }
    MidiDeviceRecord expected;
    if (devices.CopyDevice(name, expected) && DetectByIdentity(devices, ports, expected, timing))
        return;
    GetLogger().Log("midi", CLog::Notice, "No port found for device ", name);
}

bool MidiDevices::ConnectionCallback::DetectByIdentity(MidiDevices& devices,
                                                       const Platform::MidiSystemPorts& ports,
                                                       const MidiDeviceRecord& expected,
                                                       const IdentityProbeTiming& timing)
{
    // Every input listens while the outputs are asked in turn: the reply
    // may come back on any of them.
    MidiDevices::MidiCallback catcher(expected);
    const std::vector<std::string> inputNames = ports.GetInputNames();
    std::vector<std::shared_ptr<IMidiInputPort>> listening;
    std::vector<int> listeningIndices;
    for (std::size_t i = 0; i < inputNames.size(); ++i)
    {
        std::shared_ptr<IMidiInputPort> input = ports.OpenInput(static_cast<int>(i), catcher);
        if (input == nullptr)
        {
            GetLogger().Log("midi", CLog::Notice, "[Detection] Unable to open ", i, " : ", inputNames[i]);
            continue;
        }
        GetLogger().Log("midi", CLog::Notice, "[Detection] Open device ", i, " : ", inputNames[i]);
        listening.push_back(std::move(input));
        listeningIndices.push_back(static_cast<int>(i));
    }
    std::vector<const IMidiInputPort*> positions;
    for (const auto& input : listening)
        positions.push_back(input.get());
    catcher.SetInputs(positions);
    for (const auto& input : listening)
        input->Start();
    SystemProbePorts outputs(ports);
    const std::optional<IdentityMatch> match = ProbeByIdentity(outputs, catcher, expected, timing);
    for (std::size_t i = 0; i < listening.size(); ++i)
    {
        GetLogger().Log("midi", CLog::Notice, "[Detection] Close device : ",
                        inputNames[static_cast<std::size_t>(listeningIndices[i])]);
        listening[i]->Stop();
    }
    listening.clear();
    if (!match || match->mInput >= listeningIndices.size())
        return false;
    OpenPorts(devices, ports, expected.mName, listeningIndices[match->mInput],
              static_cast<int>(match->mOutput));
    return true;
}

void MidiDevices::ConnectionCallback::OpenPorts(MidiDevices& devices, const Platform::MidiSystemPorts& ports,
                                                const std::string& name, int input, int output)
{
    std::shared_ptr<IMidiInputPort> opened = ports.OpenInput(input, devices);
    if (opened)
    {
        opened->Start();
        GetLogger().Log("midi", CLog::Notice, "[HWDetector] Open device ", input, " : ", opened->GetName());
    }
    else
        GetLogger().Log("midi", CLog::Notice, "[HWDetector] Unable to open ", input);
    devices.SetPorts(name, std::move(opened), ports.Open(output));
}

} // namespace Velkaro::WrapperLib
