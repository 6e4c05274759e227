#pragma once

// The whole engine through its processor interface, in process: zone 1 plays
// a looped tone over every key and velocity with 32 voices, an open filter,
// full sustain and a 1 ms release. Blocks are driven the way the plug-in
// drives them; the last 10 ms of output and the whole run's peak are kept.
#include "engine/processor/DsplibProcessor.h"
#include "engine/processor/ProcessorBlockInputs.h"
#include "engine/processor/SynthOwnParameters.h"
#include "engine/processor/Zam.h"
#include "engine/processor/ZamProcessorFactory.h"
#include "engine/voices/KeyboardZoneTables.h"
#include "tests/engine/voices/SampleFileFixtures.h"
#include "tests/support/TempRoot.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Velkaro::Processor::Testing
{

using EngineProcessor = DsplibProcessor<Zam>;

inline constexpr float kToneRate = 48000.0f;
inline const std::string& TonePath()
{
    static const std::string path = []
    {
        const std::filesystem::path root = Velkaro::Testing::ProgramTempRoot("tavorin-tone-engine");
        const std::string file = (root / "tone.wav").string();
        voices_test::WriteBrightToneLoop(file, 0.2);
        return file;
    }();
    return path;
}

struct EngineDeleter
{
    void operator()(IProcessor* processor) const { delete processor; }
};

class ToneEngine
{
public:
    ToneEngine() : mProcessor(CreateZamProcessor())
    {
        mEngine = static_cast<EngineProcessor*>(mProcessor.get());
        mEngine->Init(nullptr);
        const ProcessSetup setup{kToneRate};
        mEngine->SetUp(&setup);
        mFrames = mEngine->GetBlockSize(kToneRate);
        mLeft.assign(mFrames, 0.0f);
        mRight.assign(mFrames, 0.0f);
    }

    // Zone 1 over every key and velocity, looped, 32 voices, open filter,
    // full sustain, 1 ms release; the sample loaded.
    bool Load()
    {
        const auto own = [](uint32_t record)
        { return KeyboardZoneTables::ZoneFlatIndex(1, KeyboardZone::OwnIndex(record)); };
        const auto local = [](uint32_t index) { return KeyboardZoneTables::ZoneFlatIndex(1, index); };
        Set(Zam::kMemberParameterCount + SynthOwnParameters::kMasterVolume, 1.0f);
        Set(own(KeyboardZoneTables::kHighNote), 1.0f);
        Set(own(KeyboardZoneTables::kHighVel), 1.0f);
        Set(own(KeyboardZoneTables::kRootNote), 57.0f / 127.0f);
        Set(own(KeyboardZoneTables::kLoop), 1.0f);
        Set(own(KeyboardZoneTables::kPolyphony), 1.0f);
        Set(own(KeyboardZoneTables::kDACMode), 1.0f);
        Set(local(0), 1.0f);   // FilterFreq
        Set(local(4), 1.0f);   // FilterEnvS
        Set(local(8), 1.0f);   // VCAEnvS
        Set(local(9), 0.0f);   // VCAEnvR
        Set(local(101), 0.6f); // amplifier level
        Set(local(102), 0.5f); // amplifier pan, centred
        const std::string& path = TonePath();
        uint32_t size = static_cast<uint32_t>(path.size());
        mEngine->SetParameterData(KeyboardZoneTables::ZoneSamplePathDataIndex(1), path.data(), &size);
        Block();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline)
        {
            KeyboardZone& zone = mEngine->GetSynth().GetZone(0);
            if (!zone.GetPlainManager().IsLoading() && !zone.GetEmulatedManager().IsLoading())
            {
                Block();
                if (!zone.IsSilent())
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    void Set(uint32_t index, float value) { mChanges.emplace_back(index, value); }
    void Midi(uint8_t status, uint8_t data1, uint8_t data2)
    {
        mEvents.push_back(MakeMidiPacket(status, data1, data2));
    }

    // What the host's block says besides its samples; 0 frames is the
    // engine's own block.
    struct HostBlock
    {
        uint32_t frames = 0;
        float tempo = 120.0f;
        bool playing = true;
        float songPosition = 0.0f;
    };

    void Block() { Block(HostBlock{}); }
    void Block(const HostBlock& host)
    {
        FeedBlockInputs(*mEngine, mChanges, mEvents);
        const uint32_t frames = host.frames != 0 ? std::min(host.frames, mFrames) : mFrames;
        float* outputs[2] = {mLeft.data(), mRight.data()};
        VelkaroProcessData data{};
        data.mOutputs = outputs;
        data.mOutputChannelCount = 2;
        data.mFrameCount = frames;
        data.mSampleRate = kToneRate;
        data.mTempo = host.tempo;
        data.mPlaying = host.playing ? 1 : 0;
        data.mSongPosition = host.songPosition;
        mEngine->Process(&data);
        mLastBlockPeak = 0.0f;
        for (uint32_t i = 0; i < frames; ++i)
        {
            const float level = std::max(std::fabs(mLeft[i]), std::fabs(mRight[i]));
            // NaN counts as the loudest sample there is.
            mRecent.push_back(std::isnan(level) ? INFINITY : level);
            mLastBlockPeak = std::max(mLastBlockPeak, mRecent.back());
        }
        mPeak = std::max(mPeak, mLastBlockPeak);
        if (mCapture)
        {
            mCaptured[0].insert(mCaptured[0].end(), mLeft.begin(), mLeft.begin() + frames);
            mCaptured[1].insert(mCaptured[1].end(), mRight.begin(), mRight.begin() + frames);
        }
        const std::size_t keep = static_cast<std::size_t>(kToneRate / 100.0f);
        if (mRecent.size() > keep)
            mRecent.erase(mRecent.begin(), mRecent.end() - static_cast<std::ptrdiff_t>(keep));
    }

    void Render(double seconds)
    {
        const auto blocks = static_cast<uint32_t>(std::ceil(seconds * kToneRate / mFrames));
        for (uint32_t b = 0; b < blocks; ++b)
            Block();
    }

    // Peak of the last 10 ms, and of every block since the last ClearPeak.
    float RecentPeak() const { return *std::max_element(mRecent.begin(), mRecent.end()); }
    float Peak() const { return mPeak; }
    float LastBlockPeak() const { return mLastBlockPeak; }
    void ClearPeak() { mPeak = 0.0f; }
    uint32_t Frames() const { return mFrames; }
    // Every output sample from here on is kept, channel by channel.
    void Capture() { mCapture = true; }
    const std::vector<float>& Captured(uint32_t channel) const { return mCaptured[channel & 1u]; }
    EngineProcessor& Engine() { return *mEngine; }

private:
    std::unique_ptr<IProcessor, EngineDeleter> mProcessor;
    EngineProcessor* mEngine = nullptr;
    uint32_t mFrames = 0;
    std::vector<float> mLeft;
    std::vector<float> mRight;
    std::vector<float> mRecent;
    float mPeak = 0.0f;
    float mLastBlockPeak = 0.0f;
    bool mCapture = false;
    std::vector<float> mCaptured[2];
    QueuedParameterChanges mChanges;
    QueuedMidiEvents mEvents;
};

} // namespace Velkaro::Processor::Testing
