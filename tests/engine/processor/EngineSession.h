#pragma once

// A processor from the built engine library driven block by block the way
// the plug-in drives it: per engine block BeginBlock, the block's parameter
// sets, EndParameterChanges, the block's MIDI packets, Process. The host
// transport runs (tempo, song position in quarter notes) and every output
// frame is captured.

#include "LoadedEngine.h"
#include "engine/processor/ProcessorBlockInputs.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Velkaro::Processor::Testing
{

// Flat indices the tests set, and the helpers that place a zone's or a
// slot's local index in the engine's index space.
namespace Flat
{
inline constexpr uint32_t kGlobalFilterFreq = 0;
inline constexpr uint32_t kGlobalFilterEnvS = 4;
inline constexpr uint32_t kGlobalVcaEnvS = 8;
inline constexpr uint32_t kArpMidiSync = 21;
inline constexpr uint32_t kArpRateSynced = 23; // twelve lengths, 1 bar .. 1/64 bar
inline constexpr uint32_t kFxRouting = 12527;
inline constexpr uint32_t kFxEnable = 12528;
inline constexpr uint32_t kArpSeqMode = 12591;
inline constexpr uint32_t kMasterVolume = 12595; // -60..0 dB
inline constexpr uint32_t kZoneParameterCount = 1462;

// Zone k (1..8), zone-local index.
constexpr uint32_t Zone(uint32_t zone, uint32_t local)
{
    return 39 + kZoneParameterCount * (zone - 1) + local;
}
// The zone's own records.
inline constexpr uint32_t kZoneSamplePath = 1421;
inline constexpr uint32_t kZoneLowNote = 1422;
inline constexpr uint32_t kZoneHighNote = 1423;
inline constexpr uint32_t kZoneLowVel = 1426;
inline constexpr uint32_t kZoneHighVel = 1427;
inline constexpr uint32_t kZoneRootNote = 1430;
inline constexpr uint32_t kZoneLoop = 1431;
inline constexpr uint32_t kZoneDacMode = 1435;
inline constexpr uint32_t kZonePolyphony = 1436; // 11 steps, the last 32 voices
// The zone's own voice parameters and amplifier.
inline constexpr uint32_t kZoneFilterFreq = 0;
inline constexpr uint32_t kZoneFilterEnvS = 4;
inline constexpr uint32_t kZoneVcaEnvS = 8;
inline constexpr uint32_t kZoneVcaAmp = 101;
inline constexpr uint32_t kZoneVcaPan = 102;
// The zone's effect slot: nine types.
inline constexpr uint32_t kZoneSlot = 122;
inline constexpr uint32_t kZoneSlotTypeCount = 9;
inline constexpr uint32_t kZoneSlotType = kZoneSlot + 150;
inline constexpr uint32_t kZoneSlotFade = kZoneSlot + 154;

// Global slot 0..2: twelve types.
constexpr uint32_t GlobalSlot(uint32_t slot, uint32_t local)
{
    return 11855 + 224 * slot + local;
}
inline constexpr uint32_t kGlobalSlotTypeCount = 12;
inline constexpr uint32_t kGlobalSlotType = 217;
inline constexpr uint32_t kGlobalSlotFade = 221;

// Normalised value of step `step` of a discrete record of `count` values.
constexpr float Step(uint32_t step, uint32_t count)
{
    return static_cast<float>(step) / static_cast<float>(count - 1);
}
} // namespace Flat

class EngineSession
{
public:
    EngineSession(float rate, float tempo) : mRate(rate), mTempo(tempo)
    {
        mProcessor = mEngine.Create(rate);
        mFrames = mProcessor->GetBlockSize(rate);
        mLeft.assign(mFrames, 0.0f);
        mRight.assign(mFrames, 0.0f);
        mOutputs[0] = mLeft.data();
        mOutputs[1] = mRight.data();
    }

    // The host preparing again at another rate: SetUp, then blocks of the
    // engine block size of that rate.
    bool PrepareAgain(float rate)
    {
        const ProcessSetup setup{rate};
        if (!mProcessor->SetUp(&setup))
            return false;
        mRate = rate;
        mFrames = mProcessor->GetBlockSize(rate);
        mLeft.assign(mFrames, 0.0f);
        mRight.assign(mFrames, 0.0f);
        mOutputs[0] = mLeft.data();
        mOutputs[1] = mRight.data();
        return true;
    }

    IProcessor_V5& Processor() { return *mProcessor; }
    float Rate() const { return mRate; }
    uint32_t Frames() const { return mFrames; }
    void SetTempo(float tempo) { mTempo = tempo; }
    // Blocks from now on as a host's offline render hands them over.
    void SetOffline(bool offline) { mOffline = offline; }
    // The next block starts an offline run, flagged as the plug-in flags a
    // host's first offline block after it played in real time.
    void StartOfflineRun()
    {
        mOffline = true;
        mRunStart = true;
    }

    // Queued for the next engine block.
    void Set(uint32_t index, float normalized) { mChanges.emplace_back(index, normalized); }
    void Midi(uint8_t status, uint8_t data1, uint8_t data2)
    {
        mEvents.push_back(MakeMidiPacket(status, data1, data2));
    }
    void NoteOn(uint8_t note, uint8_t velocity = 100) { Midi(0x90, note, velocity); }
    void NoteOff(uint8_t note) { Midi(0x80, note, 0); }

    // The path as the plug-in hands a data change on, before the block.
    bool SetSamplePath(uint32_t zone, const std::string& path)
    {
        uint32_t size = static_cast<uint32_t>(path.size());
        return mProcessor->SetParameterData(Flat::Zone(zone, Flat::kZoneSamplePath), path.data(), &size);
    }

    // One engine block; false when the processor refused it.
    bool Block()
    {
        FeedBlockInputs(*mProcessor, mChanges, mEvents);

        VelkaroProcessData data{};
        data.mOutputs = mOutputs;
        data.mOutputChannelCount = 2;
        data.mFrameCount = mFrames;
        data.mSampleRate = mRate;
        data.mTempo = mTempo;
        data.mPlaying = 1;
        data.mOffline = mOffline ? 1 : 0;
        if (std::exchange(mRunStart, false))
            data.mBlockFlags |= kBlockFlagOfflineRunStart;
        data.mSongPosition = static_cast<float>(mQuarters);
        const bool done = mProcessor->Process(&data);
        mQuarters += static_cast<double>(mFrames) / mRate * mTempo / 60.0;
        mCapturedLeft.insert(mCapturedLeft.end(), mLeft.begin(), mLeft.end());
        mCapturedRight.insert(mCapturedRight.end(), mRight.begin(), mRight.end());
        return done;
    }

    bool Render(double seconds)
    {
        const auto blocks = static_cast<uint64_t>(std::ceil(seconds * mRate / mFrames));
        bool all = true;
        for (uint64_t i = 0; i < blocks; ++i)
            all = Block() && all;
        return all;
    }

    // Renders until the last block had output above `level` or `timeout`
    // passed; blocks keep running meanwhile, as a host's would.
    bool RenderUntilSound(float level, std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline)
        {
            Block();
            for (uint32_t i = 0; i < mFrames; ++i)
                if (std::fabs(mLeft[i]) > level || std::fabs(mRight[i]) > level)
                    return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // Everything captured so far, per channel; frame n of the session is
    // entry n.
    const std::vector<float>& Left() const { return mCapturedLeft; }
    const std::vector<float>& Right() const { return mCapturedRight; }
    std::size_t Captured() const { return mCapturedLeft.size(); }

private:
    LoadedEngine mEngine;
    IProcessor_V5* mProcessor = nullptr;
    float mRate;
    float mTempo;
    double mQuarters = 0.0;
    bool mOffline = false;
    bool mRunStart = false;
    uint32_t mFrames = 0;
    std::vector<float> mLeft;
    std::vector<float> mRight;
    float* mOutputs[2] = {};
    QueuedParameterChanges mChanges;
    QueuedMidiEvents mEvents;
    std::vector<float> mCapturedLeft;
    std::vector<float> mCapturedRight;
};

} // namespace Velkaro::Processor::Testing
