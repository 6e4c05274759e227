#pragma once

#include "basictools/AlignedAllocator.h"
#include "dsplib/effects/SampleRateConverter.h"
#include "dsplib/effects/convolution/ConvoEngineConfig.h"
#include "dsplib/effects/convolution/ConvolutionEngine.h"
#include "dsplib/framework/CommandQueue.h"
#include "dsplib/framework/DelayLine.h"
#include "dsplib/framework/ResourceManager.h"
#include "dsplib/framework/Smoother.h"
#include "dsplib/framework/UnitModule.h"
#include "dsplib/oscillators/IntegerResampler.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

namespace Velkaro::dsp
{

// Stereo convolution reverb: the input, pre-delayed, convolved with an
// impulse response read from a sound file, mixed with the dry input at equal
// power. Impulses are prepared on the module's loader thread (read, trimmed,
// stretched, scaled, faded, partitioned), handed to the audio thread through
// a ring, and faded in over "EngineCrossfadeDuration" seconds. Above 48 kHz
// the convolution runs at the rate divided by 2, 4, 6 or 8.
//
// Threads:
//  - audio thread: Process (Prepare, ProcessImpl) and Reset. It never
//    allocates or locks, and in real time it never waits: loads are
//    requested through the loader's ring (a full ring keeps the request and
//    tries again next block), prepared convolvers arrive through the
//    hand-off ring, and every convolver it lets go of is still held by the
//    loader's resource list, which frees it on the loader thread. Offline,
//    a block that has asked for loads waits for them (at most
//    kOfflineLoadWaitMs for one block) and installs what they prepared, so
//    a render hears each impulse from the block that asked for it, however
//    long the loader takes.
//  - one controller thread (not the audio thread): SetImpulse. The name
//    travels to the audio thread in a ring of its own; nothing is shared.
//  - set-up (processing stopped): construction, SetSampleRate (prepares the
//    impulse synchronously), SetImpulseReader, Terminate, destruction.
//  - the loader thread: PrepareImpulse, serialised with the set-up's own
//    call by the load mutex; and each convolver's workers.
class ConvolutionReverb : public UnitModule
{
public:
    enum Parameter : uint32_t
    {
        kWet = 0,                  // 0..1, equal-power mix
        kIRGain,                   // dB, -40..40
        kPreDelayMs,               // ms, 0..1000
        kDecay,                    // 0..1: fade over the impulse, 1 none
        kStretch,                  // 0.1..2
        kLengthFactor,             // 0..1: fraction of the impulse kept
        kEngineCrossfadeDuration,  // s, 0..1
        kImpulseUpdateBehaviour,   // 0: rebuild at once; 1: at most once per polling period
        kImpulseUpdatePollingTime, // ms, 100..1000
        kParameterCount,
    };

    static constexpr std::size_t kMaxNameBytes = 256;
    static constexpr std::size_t kCommandSlotBytes = 328;
    static constexpr std::size_t kQueueCapacity = 10;
    static constexpr float kRateLimit = 48000.0f;
    static constexpr float kMaxPreDelayMs = 1000.0f;
    static constexpr uint64_t kMaxReadMs = 100000; // at most 100 s of a file are used
    static constexpr const char* kLogCategory = "audio_engine";
    static constexpr int64_t kOfflineLoadWaitMs = 5000;

    using Channel = simd::AlignedFloatVector;
    // (path, left out, right out (left alone for a mono file), file rate out)
    using ImpulseReader = std::function<bool(const std::string&, Channel&, Channel&, float&)>;
    using EngineConfigurator = std::function<ConvoEngineConfig(uint64_t, uint64_t)>;

    // An impulse name of at most kMaxNameBytes bytes, stored in place so
    // that it can travel inside a ring command.
    struct ImpulseName
    {
        // Throws std::length_error for a longer name.
        static ImpulseName From(std::string_view text);
        std::string_view View() const noexcept { return {mBytes.data(), mSize}; }
        bool IsEmpty() const noexcept { return mSize == 0 || mBytes[0] == '\0'; }

        std::array<char, kMaxNameBytes> mBytes{};
        uint16_t mSize = 0;
    };

    // One prepared impulse, always held by shared reference.
    struct Convolver
    {
        Convolver(std::span<const float> left, std::span<const float> right, const ConvoEngineConfig& config,
                  uint32_t decimation, float moduleRate);

        ConvolutionEngine mEngine;
        // Present when the engine runs at the module rate / mDecimation.
        std::unique_ptr<IntegerResampler> mLeftResampler;
        std::unique_ptr<IntegerResampler> mRightResampler;
        bool mCrossfade = true;   // installing it fades from what was playing
        uint32_t mDecimation = 0; // 0: none
        float mModuleRate = 0.0f; // the module rate it was prepared for
    };

    explicit ConvolutionReverb(std::string name);
    ~ConvolutionReverb() override;

    ConvolutionReverb(const ConvolutionReverb&) = delete;
    ConvolutionReverb& operator=(const ConvolutionReverb&) = delete;

    // Controller thread: chooses the impulse (a sound-file path). The audio
    // thread takes the name at its next block, caches the impulse settings
    // and, when sampleRate is not 0, asks the loader for the impulse at the
    // module's rate; with sampleRate 0 the next sample-rate change builds
    // it. False, with a log line and nothing queued, for a name over 256
    // bytes or when 10 requests still wait.
    bool SetImpulse(std::string_view name, bool force, float sampleRate);

    // Set-up: replaces the impulse reader (an empty one restores the file
    // reader).
    void SetImpulseReader(ImpulseReader reader);

    // The default partition layout (ConvoEngineConfig::MakeDefault).
    ConvoEngineConfig MakeEngineConfig(uint64_t impulseLength, uint64_t blockLength) const;

    // The default reader: a mono or stereo sound file through the
    // sample-file library, at most 100 s of it. True when the file opened
    // and every frame asked for was read.
    bool ReadImpulseFile(const std::string& path, Channel& left, Channel& right, float& fileRate);

    // Loader thread (or the set-up's sample-rate change): builds a convolver
    // and queues it to the audio thread. A failure logs a line and changes
    // nothing; the name then counts as not loaded, so asking for it again
    // tries again.
    void PrepareImpulse(ImpulseName name, bool force, float sampleRate, float gainDb, float decay,
                        float stretch, float lengthFactor, bool crossfade);

    // Loader thread: PrepareImpulse for a load the audio thread queued; the
    // load then no longer counts as on its way.
    void PrepareQueuedImpulse(ImpulseName name, bool force, float sampleRate, float gainDb, float decay,
                              float stretch, float lengthFactor, bool crossfade);

    // Audio thread, from the hand-off ring.
    void InstallConvolver(std::shared_ptr<Convolver> convolver) noexcept;

    // Stops the loader, then every convolver's workers. Not used afterwards.
    void Terminate() override;

    // Processing thread: the state of the three convolver places.
    bool HasConvolver() const noexcept { return mCurrent != nullptr; }
    bool IsCrossfading() const noexcept { return mNext != nullptr; }
    bool HasPendingConvolver() const noexcept { return mPending != nullptr; }
    const Convolver* GetCurrentConvolver() const noexcept { return mCurrent.get(); }
    const Convolver* GetNextConvolver() const noexcept { return mNext.get(); }
    // Any thread: prepared convolvers waiting in the hand-off ring.
    std::size_t GetQueuedInstallCount() const noexcept { return mResources.GetAudioQueueSize(); }
    uint32_t GetDecimationFactor() const noexcept { return mDecimation.load(std::memory_order_acquire); }
    uint64_t GetPollingPeriod() const noexcept { return mPollingPeriod; }

protected:
    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    bool Prepare(ProcessBlock& block) noexcept override;
    bool ProcessImpl(ProcessBlock& block) noexcept override;

private:
    enum Scratch : uint32_t
    {
        kInputL = 0,
        kInputR,
        kWetL,
        kWetR,
        kRamp,
        kNextL,
        kNextR,
        kPreDelay,
        kLowRateL,
        kLowRateR,
        kWetGain,
        kDryGain,
        kScratchCount,
    };

    using Resources = engine::ResourceManager<kCommandSlotBytes, kQueueCapacity>;
    using RequestQueue = engine::CommandQueue<kCommandSlotBytes, kQueueCapacity>;

    // Audio thread: the hand-off of SetImpulse.
    void AcceptImpulseRequest(ImpulseName name, bool force, float sampleRate) noexcept;
    void RequestLoad(bool force) noexcept;
    void QueuePendingLoad() noexcept;
    // Offline: waits, bounded, until no queued load is on its way.
    void AwaitQueuedLoads() noexcept;
    void RefreshSettingsCache() noexcept;
    float PreDelayTarget() noexcept;

    void RenderBlock(ProcessBlock& block) noexcept;
    void RunConvolver(Convolver& convolver, bool decimateInputs, float* left, float* right, bool stereoOut,
                      uint32_t frames, const ProcessBlock& outer) noexcept;
    float* Buffer(Scratch which) noexcept
    {
        return mScratch.data() + static_cast<std::size_t>(which) * mBlockSize;
    }

    // Loader side, under the load mutex.
    bool ResampleImpulse(Channel& channel, double ratio);
    uint32_t DecimationFor(float rate) const noexcept;

    std::atomic<float> mSampleRate{0.0f};
    std::atomic<uint64_t> mBlockLength{0};
    uint32_t mBlockSize = 0; // the audio thread's copy of mBlockLength

    EngineConfigurator mConfigurator;
    ImpulseReader mReader;

    std::shared_ptr<Convolver> mCurrent;
    std::shared_ptr<Convolver> mNext;
    std::shared_ptr<Convolver> mPending;

    bool mDirty = false;
    uint64_t mSamplesSincePoll = 0;
    uint64_t mPollingPeriod = 0;

    Channel mScratch;
    SmootherSRL mRamp;

    // Loader side (load mutex): what was loaded last, successfully.
    std::string mLastImpulseName;
    float mLastImpulseRate = 0.0f;

    // Audio thread: the chosen impulse and a load not yet queued.
    ImpulseName mRequestedName;
    bool mLoadPending = false;
    bool mLoadPendingForce = false;
    // Loads queued to the loader and not yet done with.
    std::atomic<uint32_t> mLoadsOnTheirWay{0};

    SampleRateConverter mConverter;
    DelayLine mPreDelayLines[2];
    SmootherLPF mPreDelaySmoother;
    std::mutex mLoadMutex;

    std::array<float, 4> mCachedSettings{0.0f, 1.0f, 1.0f, 1.0f}; // gain dB, decay, stretch, length factor
    bool mRateLimited = true;
    std::atomic<uint32_t> mDecimation{0};
    SmootherLPF mDrySmoother;
    SmootherLPF mWetSmoother;

    RequestQueue mImpulseRequests; // controller thread -> audio thread
    // Last, so it goes first: its loader thread is stopped and its queued
    // commands destroyed before anything they refer to.
    Resources mResources;
};

} // namespace Velkaro::dsp
