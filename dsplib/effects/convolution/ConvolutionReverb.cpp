/*
 * Blends the input with its pre-delayed convolution and changes impulses while playing. SetImpulse
 * queues a name; Prepare gathers names and setting changes into one pending load for the loader,
 * where PrepareImpulse reads and shapes the impulse and builds a Convolver; InstallConvolver then
 * receives it on the audio thread. RenderBlock plays mCurrent, fades to mNext if there is one, and
 * afterwards moves mNext and mPending up. A sample rate must be set before loads go out, and until
 * then the input passes through unchanged.
 */
#include "dsplib/effects/convolution/ConvolutionReverb.h"

#include "basictools/Log.h"
#include "dsplib/effects/common/EngineBlockSplitter.h"
#include "dsplib/framework/Command.h"
#include "dsplib/framework/EngineBlockSize.h"
#include "platform/ipp/VectorOps.h"
#include "sndfile/SndFile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

constexpr float kHalfPi = 1.5707964f;
constexpr double kPreDelaySmoothing = 0.2;  // s
constexpr double kGainSmoothing = 0.002;    // s
constexpr double kMinRampTime = 1e-12;      // s
constexpr float kMinPreDelaySamples = 2.0f; // below this the pre-delay is bypassed
// The four impulse settings, in the order of the cache.
constexpr ConvolutionReverb::Parameter kImpulseSettings[4] = {
    ConvolutionReverb::kIRGain, ConvolutionReverb::kDecay, ConvolutionReverb::kStretch,
    ConvolutionReverb::kLengthFactor};

// NaN becomes low: every value the audio path derives from a plain value
// stays finite whatever was stored.
float ClampFinite(float value, float low, float high) noexcept
{
    // Negated because a comparison with NaN is false; testing value < low would let it through.
    if (!(value >= low))
        return low;
    return value > high ? high : value;
}

// One value per frame; a constant once the smoother has settled.
void FillFromSmoother(Smoother& smoother, float* out, uint32_t frames) noexcept
{
    if (smoother.IsSettled())
    {
        Platform::FillFloats(smoother.GetTarget(), out, frames);
        return;
    }
    for (uint32_t i = 0; i < frames; ++i)
        out[i] = smoother.Next();
}

void LogLoadProblem(const std::string& text) noexcept
{
    try
    {
        LogWarning(ConvolutionReverb::kLogCategory, text);
    }
    catch (...)
    {
    }
}

} // namespace

// ---------------------------------------------------------------------------

ConvolutionReverb::ImpulseName ConvolutionReverb::ImpulseName::From(std::string_view text)
{
    // The bytes are copied into the name itself, so a queued command carries the text and not a
    // view of the caller's string.
    if (text.size() > kMaxNameBytes)
        throw std::length_error("convolution reverb: impulse name longer than 256 bytes");
    ImpulseName name;
    std::memcpy(name.mBytes.data(), text.data(), text.size());
    name.mSize = static_cast<uint16_t>(text.size());
    return name;
}

ConvolutionReverb::Convolver::Convolver(std::span<const float> left, std::span<const float> right,
                                        const ConvoEngineConfig& config, uint32_t decimation,
                                        float moduleRate)
    : mEngine(left, right, config), mDecimation(decimation), mModuleRate(moduleRate)
{
    // A decimation of 0 means the engine runs at the module rate and no resamplers are made;
    // RunConvolver checks for them.
    if (decimation != 0)
    {
        mLeftResampler = std::make_unique<IntegerResampler>(decimation, IntegerResampler::kSections, 0);
        mRightResampler = std::make_unique<IntegerResampler>(decimation, IntegerResampler::kSections, 0);
    }
}

// ---------------------------------------------------------------------------

ConvolutionReverb::ConvolutionReverb(std::string name)
    : UnitModule(std::move(name), 2, 2,
                 std::vector<std::string>{"Wet", "IRGain", "PreDelayMs", "Decay", "Stretch", "LengthFactor",
                                          "EngineCrossfadeDuration", "ImpulseUpdateBehaviour",
                                          "ImpulseUpdatePollingTime"}),
      mRamp(1.0, 1.0), mPreDelaySmoother(kPreDelaySmoothing), mDrySmoother(kGainSmoothing),
      mWetSmoother(kGainSmoothing)
{
    SetParameterMapping(kIRGain, ModuleParameter::kLinear, false, -40.0f, 40.0f, 1.0f, 0.5f);
    SetParameterMapping(kPreDelayMs, ModuleParameter::kLinear, false, 0.0f, kMaxPreDelayMs, 1.0f, 0.5f);
    SetParameterMapping(kStretch, ModuleParameter::kLinear, false, 0.1f, 2.0f, 1.0f, 0.5f);
    SetParameterDiscrete(kImpulseUpdateBehaviour, 2, 0.0f, 1.0f);
    SetParameterMapping(kImpulseUpdatePollingTime, ModuleParameter::kLinear, false, 100.0f, 1000.0f, 1.0f,
                        0.5f);

    SetParameter(kPreDelayMs, 0.0f);
    SetParameter(kDecay, 1.0f);
    SetParameter(kEngineCrossfadeDuration, 1.0f);
    // Neutral settings: 0 dB, a stretch of 1 and a length factor of 1 leave an impulse as it was
    // read, apart from matching its rate.
    SetParameterPlain(kIRGain, 0.0f);
    SetParameterPlain(kStretch, 1.0f);
    SetParameterPlain(kLengthFactor, 1.0f);
    SetParameterPlain(kImpulseUpdatePollingTime, 500.0f);

    mConfigurator = [this](uint64_t length, uint64_t block) { return MakeEngineConfig(length, block); };
    mReader = [this](const std::string& path, Channel& left, Channel& right, float& rate)
    { return ReadImpulseFile(path, left, right, rate); };
    if (!mConverter.Open(SampleRateConverter::kHighQuality))
        LogLoadProblem(
            "convolution reverb: the resampler could not be opened; impulses are used unstretched");
    // A duration of 0 is raised to the minimum so the ramp has a positive time.
    mRamp.SetTime(std::max(kMinRampTime, static_cast<double>(GetParamValue(kEngineCrossfadeDuration))));
}

ConvolutionReverb::~ConvolutionReverb()
{
    ConvolutionReverb::Terminate();
}

void ConvolutionReverb::Terminate()
{
    mResources.Stop();
    for (const auto* place : {&mCurrent, &mNext, &mPending})
        if (*place)
            (*place)->mEngine.Terminate();
}

// True means the request was queued, not that the impulse could be loaded. A sample rate of 0 just
// stores the name, which the next SetSampleRateImpl tries to load; any other rate asks for a load
// and must equal the current one when the loader gets to it.
bool ConvolutionReverb::SetImpulse(std::string_view name, bool force, float sampleRate)
{
    // A name from a preset or the host may be any length; one that cannot
    // travel is refused here rather than thrown at the caller.
    if (name.size() > kMaxNameBytes)
    {
        LogLoadProblem("convolution reverb: impulse name refused, " + std::to_string(name.size()) +
                       " bytes (at most " + std::to_string(kMaxNameBytes) + ")");
        return false;
    }
    const ImpulseName stored = ImpulseName::From(name);
    engine::Command<ConvolutionReverb, ImpulseName, bool, float> request(
        this, &ConvolutionReverb::AcceptImpulseRequest, stored, force, sampleRate);
    if (!mImpulseRequests.Push(std::move(request)))
    {
        LogLoadProblem("convolution reverb: impulse request dropped, " + std::to_string(kQueueCapacity) +
                       " requests still wait: " + std::string(name));
        return false;
    }
    return true;
}

void ConvolutionReverb::SetImpulseReader(ImpulseReader reader)
{
    // PrepareImpulse holds the same mutex while it calls the reader, so a swap waits for a running
    // load to end. An empty reader brings back reading from files.
    std::lock_guard<std::mutex> lock(mLoadMutex);
    if (reader)
        mReader = std::move(reader);
    else
        mReader = [this](const std::string& path, Channel& left, Channel& right, float& rate)
        { return ReadImpulseFile(path, left, right, rate); };
}

ConvoEngineConfig ConvolutionReverb::MakeEngineConfig(uint64_t impulseLength, uint64_t blockLength) const
{
    return ConvoEngineConfig::MakeDefault(impulseLength, blockLength);
}

bool ConvolutionReverb::ReadImpulseFile(const std::string& path, Channel& left, Channel& right,
                                        float& fileRate)
{
    SndFile file;
    if (!file.Open(path, SFM_READ))
        return false;
    // An incomplete read counts as a failure, and PrepareImpulse then keeps the previous convolver
    // rather than using a cut impulse.
    const bool complete = file.ReadAll(left, right, kMaxReadMs);
    fileRate = static_cast<float>(file.GetSampleRate());
    file.Close();
    return complete;
}

// ---------------------------------------------------------------------------
// Loader side

uint32_t ConvolutionReverb::DecimationFor(float rate) const noexcept
{
    // A result of 0 means no decimation. Otherwise it is the smallest of 2, 4, 6 and 8 that
    // divides the whole rate and brings it down to the limit: with a limit of 48000, 96000 would
    // give 2 and 192000 would give 4. A rate that none of them fits runs undecimated.
    if (!mRateLimited || !(rate > kRateLimit))
        return 0;
    const uint64_t n = static_cast<uint64_t>(std::floor(rate));
    if (n % 2 == 0 && rate * 0.5f <= kRateLimit)
        return 2;
    if (n % 4 == 0 && rate * 0.25f <= kRateLimit)
        return 4;
    if (n % 6 == 0 && rate * 0.16666667f <= kRateLimit)
        return 6;
    if (n % 8 == 0 && rate * 0.125f <= kRateLimit)
        return 8;
    return 0;
}

bool ConvolutionReverb::ResampleImpulse(Channel& channel, double ratio)
{
    // The converter counts in int32, so both lengths are checked against that range before they
    // are cast. A ratio of 0.5 turns 1001 samples into 500.
    const double wanted = std::floor(ratio * static_cast<double>(channel.size()));
    constexpr double kMaxCount = static_cast<double>(std::numeric_limits<int32_t>::max());
    if (channel.size() > static_cast<std::size_t>(kMaxCount) || wanted > kMaxCount)
        return false;
    if (wanted < 1.0)
    {
        channel.resize(1); // a single sample: the first one
        return true;
    }
    // Each channel is one whole stream: no history from the other.
    if (!mConverter.Reset())
        return false;
    mConverter.SetFactor(static_cast<float>(ratio));
    // Zero-filled, so if fewer samples are produced than wanted the tail is silent. The channel is
    // replaced on success alone.
    Channel output(static_cast<std::size_t>(wanted), 0.0f);
    int32_t used = 0;
    int32_t produced = 0;
    if (!mConverter.Process(channel.data(), static_cast<int32_t>(channel.size()), output.data(),
                            static_cast<int32_t>(output.size()), true, used, produced))
        return false;
    channel = std::move(output);
    return true;
}

void ConvolutionReverb::PrepareImpulse(ImpulseName name, bool force, float sampleRate, float gainDb,
                                       float decay, float stretch, float lengthFactor, bool crossfade)
{
    // Serialises the loader with SetSampleRateImpl, which calls this directly; the converter, the
    // reader and the last loaded name are used under this lock.
    std::lock_guard<std::mutex> lock(mLoadMutex);
    if (name.IsEmpty())
        return;
    // A request made before a sample-rate change: that change rebuilt it.
    if (sampleRate != mSampleRate.load(std::memory_order_acquire))
        return;
    const std::string path(name.View());
    // Compared as paths, so doubled separators make no difference. Setting changes keep the name
    // and therefore come with force set, or they would end here.
    if (!force && !mLastImpulseName.empty() && sampleRate == mLastImpulseRate &&
        std::filesystem::path(path) == std::filesystem::path(mLastImpulseName))
        return;

    Channel left;
    Channel right;
    float fileRate = 0.0f;
    bool read = false;
    try
    {
        read = mReader(path, left, right, fileRate);
    }
    catch (const std::exception& error)
    {
        LogLoadProblem("convolution reverb: reading impulse " + path + " failed: " + error.what());
        read = false;
    }
    // An empty right channel is accepted and means mono; it is filled from the left further down.
    if (!read || left.empty())
    {
        // The previous convolvers stay, and the name is not taken for loaded.
        LogLoadProblem("convolution reverb: impulse not loaded (unreadable or empty): " + path);
        return;
    }

    // Keeps the front part of the impulse and at least one sample: 48000 samples at 0.25 leave
    // 12000. The cut comes before resampling, so a stretch applies to what is left.
    const float factor = ClampFinite(lengthFactor, 0.0f, 1.0f);
    if (factor != 1.0f)
    {
        left.resize(std::max<std::size_t>(
                        1, static_cast<std::size_t>(std::floor(left.size() * static_cast<double>(factor)))),
                    0.0f);
        if (!right.empty())
            right.resize(std::max<std::size_t>(1, static_cast<std::size_t>(std::floor(
                                                      right.size() * static_cast<double>(factor)))),
                         0.0f);
    }

    const uint32_t decimation = DecimationFor(sampleRate);
    mDecimation.exchange(decimation, std::memory_order_acq_rel);
    const float divider = decimation != 0 ? static_cast<float>(decimation) : 1.0f;
    const float engineRate = sampleRate / divider;
    // A reader that knows no rate gives the impulse at the engine's rate.
    const float impulseRate = fileRate > 0.0f && std::isfinite(fileRate) ? fileRate : engineRate;
    // Converts from the file's rate to the engine's, times the stretch. A 44100 Hz file in a
    // module at 96000 Hz with a decimation of 2 gives 48000 / 44100, about 1.088; a stretch of 2
    // doubles that and the impulse's length.
    const double ratio =
        std::clamp(static_cast<double>(sampleRate) / (divider * static_cast<double>(impulseRate)) *
                       static_cast<double>(ClampFinite(stretch, 0.1f, 2.0f)),
                   SampleRateConverter::kMinFactor, SampleRateConverter::kMaxFactor);
    if (ratio != 1.0 && mConverter.IsOpen())
    {
        if (!ResampleImpulse(left, ratio) || (!right.empty() && !ResampleImpulse(right, ratio)))
        {
            LogLoadProblem("convolution reverb: impulse could not be resampled: " + path);
            return;
        }
    }
    // Without a converter nothing was stretched, so the gain must not be divided by the ratio.
    const double appliedRatio = mConverter.IsOpen() ? ratio : 1.0;
    if (right.empty())
        right = left;

    // The level of the stretched impulse is kept.
    const float gain =
        std::pow(10.0f, ClampFinite(gainDb, -40.0f, 40.0f) * 0.05f) / static_cast<float>(appliedRatio);
    // Twice as many samples of the same height sum to twice the level, hence the division by the
    // ratio. With 20 dB and a ratio of 2 the factor is 10 / 2 = 5.
    Platform::ScaleFloats(left.data(), gain, left.data(), left.size());
    Platform::ScaleFloats(right.data(), gain, right.data(), right.size());

    const float decayValue = ClampFinite(decay, 0.0f, 1.0f);
    if (decayValue != 1.0f)
    {
        // Per second of the impulse as it will play: its samples are at the
        // engine rate, which is below the module rate when decimating.
        const double k = (1.0 - static_cast<double>(decayValue)) * (-5.0 / static_cast<double>(engineRate));
        // k is the exponent per sample. With a decay of 0 the envelope is exp(-5 t), about 0.0067
        // after one second; 0.5 gives exp(-2.5 t), about 0.082.
        for (std::size_t i = 0; i < left.size(); ++i)
        {
            const float envelope = static_cast<float>(std::exp(k * static_cast<double>(i)));
            left[i] *= envelope;
            if (i < right.size())
                right[i] *= envelope;
        }
    }

    const ConvoEngineConfig config = mConfigurator(left.size(), mBlockLength.load(std::memory_order_acquire));
    auto convolver = std::make_shared<Convolver>(left, right, config, decimation, sampleRate);
    // Registered before the hand-off so the resource list holds a reference of its own, and
    // dropping the audio thread's reference does not free the engine there.
    mResources.AddResource(convolver);
    convolver->mEngine.SetSampleRate(engineRate); // refused above 192000 Hz: the engine then stays unset
    convolver->mCrossfade = crossfade;

    engine::Command<ConvolutionReverb, std::shared_ptr<Convolver>> handOff(
        this, &ConvolutionReverb::InstallConvolver, convolver);
    if (!mResources.PushToAudio(std::move(handOff)))
    {
        LogLoadProblem("convolution reverb: hand-off queue full, prepared impulse given up: " + path);
        return;
    }
    // Recorded after a successful hand-off, so a later request for the same impulse is not skipped
    // when this one was lost.
    mLastImpulseName = path;
    mLastImpulseRate = sampleRate;
}

// ---------------------------------------------------------------------------
// Audio thread

void ConvolutionReverb::InstallConvolver(std::shared_ptr<Convolver> convolver) noexcept
{
    if (!convolver || convolver->mModuleRate != mSampleRate.load(std::memory_order_acquire))
        return; // prepared for an earlier rate
    if (!convolver->mCrossfade)
    {
        mCurrent = std::move(convolver);
        return;
    }
    // While a fade runs mNext is taken; the ramp is then left alone and the newcomer waits in
    // mPending until RenderBlock moves it up.
    if (!mNext)
    {
        mNext = std::move(convolver);
        mRamp.SetRamp(0.0f, 1.0f);
    }
    else
    {
        mPending = std::move(convolver); // the newest request wins
    }
}

void ConvolutionReverb::AcceptImpulseRequest(ImpulseName name, bool force, float sampleRate) noexcept
{
    mRequestedName = name;
    // The load is to carry the settings of this moment. Bringing the cache up to date here also
    // means Prepare sees no difference for them and does not ask for a second rebuild.
    RefreshSettingsCache();
    if (sampleRate != 0.0f)
        RequestLoad(force);
}

void ConvolutionReverb::RequestLoad(bool force) noexcept
{
    mLoadPending = true;
    // Force sticks: several requests merge into one load, and if one of them was forced the load
    // is too.
    mLoadPendingForce = mLoadPendingForce || force;
}

void ConvolutionReverb::QueuePendingLoad() noexcept
{
    const float rate = mSampleRate.load(std::memory_order_acquire);
    // Without a rate the request stays pending; SetSampleRateImpl clears it and builds the impulse
    // itself.
    if (!mLoadPending || rate <= 0.0f)
        return;
    engine::Command<ConvolutionReverb, ImpulseName, bool, float, float, float, float, float, bool> load(
        this, &ConvolutionReverb::PrepareQueuedImpulse, mRequestedName, mLoadPendingForce, rate,
        mCachedSettings[0], mCachedSettings[1], mCachedSettings[2], mCachedSettings[3], true);
    // A full loader ring keeps the request for the next block; it then
    // carries the settings of that block.
    mLoadsOnTheirWay.fetch_add(1, std::memory_order_acq_rel);
    // Counted ahead of the push because the loader may finish before the push returns, and an
    // unsigned count must not drop below 0. A refused push takes its count back.
    if (mResources.PushToWorker(std::move(load)))
    {
        mLoadPending = false;
        mLoadPendingForce = false;
    }
    else
        mLoadsOnTheirWay.fetch_sub(1, std::memory_order_acq_rel);
}

// mLoadsOnTheirWay drops after PrepareImpulse has returned, so when AwaitQueuedLoads sees 0, a
// convolver that was prepared has already been handed off.
void ConvolutionReverb::PrepareQueuedImpulse(ImpulseName name, bool force, float sampleRate, float gainDb,
                                             float decay, float stretch, float lengthFactor, bool crossfade)
{
    // Done with whether it prepared a convolver, failed or threw.
    struct Done
    {
        std::atomic<uint32_t>& mCount;
        ~Done() { mCount.fetch_sub(1, std::memory_order_acq_rel); }
    } done{mLoadsOnTheirWay};
    PrepareImpulse(name, force, sampleRate, gainDb, decay, stretch, lengthFactor, crossfade);
}

// Blocks the calling thread by sleeping, so Prepare calls it for offline blocks alone. The
// deadline and the stop check keep a slow or ended loader from hanging the render.
void ConvolutionReverb::AwaitQueuedLoads() noexcept
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kOfflineLoadWaitMs);
    while (mLoadsOnTheirWay.load(std::memory_order_acquire) != 0 && !mResources.IsStopping() &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

void ConvolutionReverb::RefreshSettingsCache() noexcept
{
    for (std::size_t i = 0; i < 4; ++i)
        mCachedSettings[i] = GetParamValue(kImpulseSettings[i]);
}

float ConvolutionReverb::PreDelayTarget() noexcept
{
    // Milliseconds to samples: 20 ms at 48000 Hz is 960.
    return ClampFinite(GetParamValue(kPreDelayMs), 0.0f, kMaxPreDelayMs) * 0.001f *
           mSampleRate.load(std::memory_order_relaxed);
}

void ConvolutionReverb::SetSampleRateImpl(float rate)
{
    // Published first: loads already queued carry the old rate, and PrepareImpulse and
    // InstallConvolver then turn them away.
    mSampleRate.exchange(rate, std::memory_order_acq_rel);
    const uint32_t block = GetEngineBlockSize(rate);
    mBlockLength.exchange(block, std::memory_order_acq_rel);
    mBlockSize = block;
    mScratch = Channel(static_cast<std::size_t>(kScratchCount) * block, 0.0f);

    mCurrent.reset();
    mNext.reset();
    mPending.reset();

    // Processing is stopped: this thread stands in for the audio thread and
    // takes the names chosen so far; the rebuild below serves their loads.
    try
    {
        mImpulseRequests.ExecuteAll();
    }
    catch (...)
    {
    }
    // The forced rebuild below uses the newest name and the cached settings, so it covers a load
    // still pending.
    mLoadPending = false;
    mLoadPendingForce = false;
    // No crossfade is asked for, as the old convolvers are gone. A failure is logged and the rest
    // of the set-up still runs, which leaves the module able to play without an impulse.
    try
    {
        PrepareImpulse(mRequestedName, true, rate, mCachedSettings[0], mCachedSettings[1], mCachedSettings[2],
                       mCachedSettings[3], false);
    }
    catch (const std::exception& error)
    {
        LogLoadProblem(std::string("convolution reverb: preparing the impulse failed: ") + error.what());
    }

    mRamp.SetSampleRate(1, rate);
    const int32_t lineLength = static_cast<int32_t>(std::floor(rate * 0.001f * kMaxPreDelayMs)) + 10;
    for (DelayLine& line : mPreDelayLines)
        line.SetSize(lineLength);
    mPreDelaySmoother.SetSampleRate(1, rate);
    mDrySmoother.SetSampleRate(1, rate);
    mWetSmoother.SetSampleRate(1, rate);
}

void ConvolutionReverb::ResetImpl(bool full) noexcept
{
    // The newest convolver takes over: mPending was requested after mNext. Swapping leaves the old
    // one in the other place, where the resets below let go of it.
    if (mPending)
        std::swap(mPending, mCurrent);
    else if (mNext)
        std::swap(mNext, mCurrent);
    if (mCurrent)
    {
        mCurrent->mEngine.Reset(full);
        if (mCurrent->mLeftResampler)
            mCurrent->mLeftResampler->Reset();
        if (mCurrent->mRightResampler)
            mCurrent->mRightResampler->Reset();
    }
    mNext.reset();
    mPending.reset();
    mResources.NoteReleased();
    mRamp.Jump(full ? 1.0f : 0.0f);
    for (DelayLine& line : mPreDelayLines)
        line.Clear();
    // Jumps rather than glides, so playback after a reset starts at the set pre-delay and gains.
    mPreDelaySmoother.Jump(PreDelayTarget());
    RefreshSettingsCache();
    const float wet = ClampFinite(GetParameter(kWet), 0.0f, 1.0f);
    // Equal-power mix: the squares of the two gains add up to 1. A wet value of 0.5 gives both
    // about 0.707, and 0 gives the dry signal alone.
    mDrySmoother.Jump(std::cos(wet * kHalfPi));
    mWetSmoother.Jump(std::sin(wet * kHalfPi));
}

bool ConvolutionReverb::Prepare(ProcessBlock& block) noexcept
{
    try
    {
        // Comes before the settings are compared, since accepting a name refreshes the cache they
        // are compared with.
        mImpulseRequests.ExecuteAll();
    }
    catch (...)
    {
    }

    const float rate = mSampleRate.load(std::memory_order_relaxed);
    // From 1 up, setting changes are only marked and are rebuilt together when the polling period
    // ends; below 1 a change asks for a rebuild in its own block.
    const bool polled = std::floor(GetParamValue(kImpulseUpdateBehaviour)) >= 1.0f;
    mSamplesSincePoll += block.mNumFrames;
    if (IsParameterChanged(kImpulseUpdatePollingTime))
    {
        const float ms = ClampFinite(GetParamValue(kImpulseUpdatePollingTime), 0.0f, 1.0e7f);
        mPollingPeriod = static_cast<uint64_t>(std::floor(static_cast<double>(rate) * ms * 0.001));
    }

    bool rebuild = false;
    if (IsParameterChanged(kPreDelayMs))
        mPreDelaySmoother.SetTarget(PreDelayTarget());
    for (std::size_t i = 0; i < 4; ++i)
    {
        const uint32_t index = kImpulseSettings[i];
        if (!IsParameterChanged(index))
            continue;
        const float value = GetParamValue(index);
        if (value == mCachedSettings[i])
            continue;
        mCachedSettings[i] = value;
        if (polled)
            mDirty = true;
        else
            rebuild = true;
    }
    // The remainder is kept so the rhythm does not drift. With a period of 24000 and blocks of
    // 512, counting from 0, the 47th block reaches 24064, polls, and carries over 64.
    if (polled && mSamplesSincePoll > mPollingPeriod)
    {
        // A period of 0 (no rate yet, or a rate below 10 Hz) polls every block.
        mSamplesSincePoll = mPollingPeriod != 0 ? mSamplesSincePoll % mPollingPeriod : 0;
        if (mDirty)
        {
            mDirty = false;
            rebuild = true;
        }
    }
    if (rebuild)
        RequestLoad(true);
    // Called at every block, so a load the ring refused is tried again.
    QueuePendingLoad();
    if (block.mOffline != 0)
        AwaitQueuedLoads();

    if (IsParameterChanged(kEngineCrossfadeDuration))
        mRamp.SetTime(std::max(kMinRampTime, static_cast<double>(ClampFinite(
                                                 GetParamValue(kEngineCrossfadeDuration), 0.0f, 1.0e6f))));
    if (IsParameterChanged(kWet))
    {
        const float wet = ClampFinite(GetParameter(kWet), 0.0f, 1.0f);
        mDrySmoother.SetTarget(std::cos(wet * kHalfPi));
        mWetSmoother.SetTarget(std::sin(wet * kHalfPi));
    }
    return true;
}

bool ConvolutionReverb::ProcessImpl(ProcessBlock& block) noexcept
{
    if (mScratch.empty() || mBlockSize == 0)
    {
        // No rate yet: nothing is sized, the input passes unchanged.
        for (uint32_t c = 0; c < std::min(block.mNumOutputs, 2u); ++c)
        {
            float* out = block.mOutputs != nullptr ? block.mOutputs[c] : nullptr;
            const float* in = c < block.mNumInputs && block.mInputs != nullptr ? block.mInputs[c] : nullptr;
            if (out != nullptr && in != nullptr)
                Platform::MoveFloats(in, out, block.mNumFrames);
            else if (out != nullptr)
                Platform::ZeroFloats(out, block.mNumFrames);
        }
        return true;
    }
    mResources.ProcessAudioCommands();
    // The scratch buffers hold mBlockSize frames each, so a larger block has to be rendered in
    // pieces.
    ForEachEngineBlock(block, mBlockSize, [this](ProcessBlock& piece) { RenderBlock(piece); });
    return true;
}

void ConvolutionReverb::RunConvolver(Convolver& convolver, bool decimateInputs, float* left, float* right,
                                     bool stereoOut, uint32_t frames, const ProcessBlock& outer) noexcept
{
    const bool decimating =
        convolver.mDecimation > 1 && convolver.mLeftResampler && convolver.mRightResampler;
    // The frame count should be a multiple of the decimation: 512 frames at 2 give 256 engine
    // frames, which the upsampler turns back into 512.
    const uint32_t engineFrames = decimating ? frames / convolver.mDecimation : frames;
    float* inputL = Buffer(kInputL);
    float* inputR = Buffer(kInputR);
    // Downsamples in place. During a fade both convolvers share these buffers, so the second call
    // passes false or the input would be reduced twice.
    if (decimating && decimateInputs)
    {
        convolver.mLeftResampler->Downsample(inputL, inputL, engineFrames);
        if (stereoOut)
            convolver.mRightResampler->Downsample(inputR, inputR, engineFrames);
    }
    // A null second pointer tells the engine the block is mono, although the counts stay at 2.
    float* inputs[2] = {inputL, stereoOut ? inputR : nullptr};
    float* outputs[2] = {decimating ? Buffer(kLowRateL) : left,
                         stereoOut ? (decimating ? Buffer(kLowRateR) : right) : nullptr};
    ProcessBlock inner = outer;
    inner.mInputs = inputs;
    inner.mNumInputs = 2;
    inner.mOutputs = outputs;
    inner.mNumOutputs = 2;
    inner.mNumFrames = engineFrames;
    inner.mOffline = 0;
    convolver.mEngine.Process(inner);
    if (decimating)
    {
        convolver.mLeftResampler->Upsample(Buffer(kLowRateL), left, engineFrames);
        if (stereoOut)
            convolver.mRightResampler->Upsample(Buffer(kLowRateR), right, engineFrames);
    }
}

void ConvolutionReverb::RenderBlock(ProcessBlock& block) noexcept
{
    const uint32_t n = block.mNumFrames;
    const float* inL = block.mNumInputs > 0 && block.mInputs != nullptr ? block.mInputs[0] : nullptr;
    float* outL = block.mNumOutputs > 0 && block.mOutputs != nullptr ? block.mOutputs[0] : nullptr;
    if (n == 0 || outL == nullptr)
        return;
    float* outR = block.mNumOutputs > 1 ? block.mOutputs[1] : nullptr;
    // An absent input gives silence at once; the delay lines and convolvers do not advance.
    if (inL == nullptr)
    {
        Platform::ZeroFloats(outL, n);
        Platform::ZeroFloats(outR, outR != nullptr ? n : 0);
        return;
    }
    const float* inR = block.mNumInputs > 1 ? block.mInputs[1] : nullptr;
    const bool stereoIn = inR != nullptr;
    const bool stereoOut = outR != nullptr;

    // Offline rendering computes every partition inside this call.
    const bool useWorkers = block.mOffline == 0;
    for (const auto* place : {&mCurrent, &mNext, &mPending})
        if (*place)
            (*place)->mEngine.SetUseWorkers(useWorkers);

    float* inputL = Buffer(kInputL);
    float* inputR = Buffer(kInputR);
    float* wetL = Buffer(kWetL);
    float* wetR = Buffer(kWetR);
    Platform::ZeroFloats(wetL, n);
    Platform::ZeroFloats(Buffer(kLowRateL), n);
    if (stereoOut)
    {
        Platform::ZeroFloats(wetR, n);
        Platform::ZeroFloats(Buffer(kLowRateR), n);
    }

    // Pre-delay. The lines are written even while bypassed, so a longer
    // pre-delay later reads valid history.
    float* preDelay = Buffer(kPreDelay);
    FillFromSmoother(mPreDelaySmoother, preDelay, n);
    // Bypassed if either end of the block is below 2 samples; the negated tests send NaN the same
    // way.
    const bool bypass = !(preDelay[0] >= kMinPreDelaySamples) || !(preDelay[n - 1] >= kMinPreDelaySamples);
    const float maxDelay = static_cast<float>(mPreDelayLines[0].GetSize() - 4);
    const float* sources[2] = {inL, inR};
    float* targets[2] = {inputL, inputR};
    for (uint32_t c = 0; c < (stereoIn ? 2u : 1u); ++c)
    {
        DelayLine& line = mPreDelayLines[c];
        const float* source = sources[c];
        float* target = targets[c];
        if (bypass)
        {
            for (uint32_t i = 0; i < n; ++i)
            {
                target[i] = source[i];
                line.Write(source[i]);
            }
            continue;
        }
        for (uint32_t i = 0; i < n; ++i)
        {
            // A delay of 960.25 reads at whole position 960 with a fraction of 0.25. The read
            // comes before the write, and swapping them would shift the delay by one sample.
            const float d = ClampFinite(preDelay[i], 0.0f, maxDelay);
            const float whole = std::floor(d);
            target[i] = line.Read(static_cast<int32_t>(whole), DelayLine::kPolynomial, d - whole);
            line.Write(source[i]);
        }
    }
    if (!stereoIn && stereoOut)
        Platform::CopyFloats(inputL, inputR, n);

    Convolver* current = mCurrent.get();
    if (current == nullptr)
    {
        // No impulse: a single unit sample scaled by "IRGain".
        const float gain = std::pow(10.0f, ClampFinite(GetParamValue(kIRGain), -40.0f, 40.0f) * 0.05f);
        Platform::ScaleFloats(inputL, gain, wetL, n);
        if (stereoOut)
            Platform::ScaleFloats(inputR, gain, wetR, n);
    }
    else
    {
        RunConvolver(*current, true, wetL, wetR, stereoOut, n, block);
    }

    float* wetGain = Buffer(kWetGain);
    float* dryGain = Buffer(kDryGain);
    FillFromSmoother(mWetSmoother, wetGain, n);
    FillFromSmoother(mDrySmoother, dryGain, n);
    const float* dryR = stereoIn ? inR : inL;

    if (!mNext)
    {
        for (uint32_t i = 0; i < n; ++i)
            outL[i] = dryGain[i] * inL[i] + wetGain[i] * wetL[i];
        if (stereoOut)
            for (uint32_t i = 0; i < n; ++i)
                outR[i] = dryGain[i] * dryR[i] + wetGain[i] * wetR[i];
        return;
    }

    float* nextL = Buffer(kNextL);
    float* nextR = Buffer(kNextR);
    Platform::ZeroFloats(nextL, n);
    // The first convolver may have left its output in the low-rate buffers, so they are cleared
    // for the second.
    Platform::ZeroFloats(Buffer(kLowRateL), n);
    if (stereoOut)
    {
        Platform::ZeroFloats(nextR, n);
        Platform::ZeroFloats(Buffer(kLowRateR), n);
    }
    // With a current convolver the inputs have already been through its downsampling; without one
    // this call must do it.
    RunConvolver(*mNext, current == nullptr, nextL, nextR, stereoOut, n, block);
    float* ramp = Buffer(kRamp);
    FillFromSmoother(mRamp, ramp, n);
    // Linear blend of the two wet signals: a ramp of 0.25 gives 0.75 of the old and 0.25 of the
    // new. The wet gain applies to the blend, and the dry part is not faded.
    for (uint32_t i = 0; i < n; ++i)
        outL[i] = ((nextL[i] - wetL[i]) * ramp[i] + wetL[i]) * wetGain[i] + dryGain[i] * inL[i];
    if (stereoOut)
        for (uint32_t i = 0; i < n; ++i)
            outR[i] = ((nextR[i] - wetR[i]) * ramp[i] + wetR[i]) * wetGain[i] + dryGain[i] * dryR[i];

    // Tested after the block is rendered, so its last ramp values were still applied to both
    // convolvers.
    if (mRamp.IsSettled())
    {
        // The old convolver goes back to the loader's list, which frees it.
        mCurrent = std::move(mNext);
        mNext.reset();
        // The convolver that waited now gets a full fade of its own from 0 to 1.
        if (mPending)
        {
            mNext = std::move(mPending);
            mPending.reset();
            mRamp.SetRamp(0.0f, 1.0f);
        }
        // Called once the places have changed, so the reference to the old convolver is already
        // gone.
        mResources.NoteReleased();
    }
}

} // namespace Velkaro::dsp
