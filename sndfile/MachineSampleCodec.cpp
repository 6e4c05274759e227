#include "sndfile/MachineSampleCodec.h"

#include <libresample.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace Velkaro::engine
{
namespace
{

// Encoder level stage: uniform dither over ±0.0005623413 (−65 dB), then
// +10.2 dB.
constexpr float kDitherOffset = 0.0005623413f;
constexpr float kDitherScale = 2.6186057e-13f; // per unit of the 32-bit generator value
constexpr float kEncoderGain = 3.2359366f;

// Pre-emphasis at the encoder rate: 46 dB down at low frequencies, rising
// 6 dB per octave to unity at the top of the band.
constexpr float kEmphasisStart = -0.2308736f;
constexpr float kEmphasisInput = 0.63829815f;
constexpr float kEmphasisDirect = 0.0048977882f;
constexpr float kEmphasisFeedback = 0.27659634f;

// Decoder: first-order high-pass near 79 Hz, then de-emphasis (low-pass
// near 20 Hz, unity at DC), then +48.26 dB.
constexpr float kHighPassStart = -0.0088864593f;
constexpr float kHighPassInput = 0.9910332f;
constexpr float kHighPassFeedback = 0.98206633f;
constexpr float kLowPassStart = 0.0022517308f;
constexpr float kLowPassInput = 0.0022568239f;
constexpr float kLowPassFeedback = 0.99548638f;
constexpr float kDecoderGain = 258.91144f;
constexpr float kLevelToSample = 0.0001245175f; // 1 / 8031
constexpr std::int32_t kFadeInSamples = 20;

constexpr double kMinFactor = 1.0 / 256.0;
constexpr double kMaxFactor = 256.0;
constexpr float kToMachineFactor = 0.28935418f; // 27778 / 96000
constexpr float kToOutputFactor = 1.7279862f;   // 48000 / 27778

// The machine's input converter clips at full scale. Clipping here also
// keeps an infinity or a huge float from turning the resampler's sums into
// NaN; a NaN is read as silence.
float ConverterInput(float sample) noexcept
{
    return std::isnan(sample) ? 0.0f : std::clamp(sample, -1.0f, 1.0f);
}

std::uint32_t NextXorShift(std::uint32_t& state) noexcept
{
    std::uint32_t x = state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    state = x;
    return x;
}

// Never-used converter handles, one per factor, kept for the process. Opening
// a handle computes its filter table, about a third of a factory sample's
// conversion; a copy of a never-used handle is the same fresh handle for the
// cost of copying its memory (about 0.6 MB a factor). The factors of the
// decoder and the machine rate are fixed and the encoder's follows the
// source rate, so a few cover every file; a further factor is opened anew.
class FreshResamplers
{
public:
    // Never destroyed: a host may exit with instances open while their
    // sample builders still copy these handles, and closing them among the
    // process's statics would pull the memory from under those copies.
    static FreshResamplers& Instance()
    {
        static FreshResamplers* const kept = new FreshResamplers();
        return *kept;
    }

    FreshResamplers(const FreshResamplers&) = delete;
    FreshResamplers& operator=(const FreshResamplers&) = delete;

    // A fresh handle for one factor, or nullptr when out of memory. The
    // kept handles are never processed or closed before the process ends,
    // so they are copied outside the lock.
    void* Open(double factor)
    {
        const void* kept = nullptr;
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            for (const auto& [keptFactor, handle] : mKept)
                if (keptFactor == factor)
                    kept = handle;
            if (kept == nullptr)
            {
                if (mKept.size() >= kMaxKept)
                    return resample_open(1, factor, factor);
                void* fresh = resample_open(1, factor, factor);
                if (fresh == nullptr)
                    return nullptr;
                mKept.emplace_back(factor, fresh);
                kept = fresh;
            }
        }
        return resample_dup(kept);
    }

private:
    FreshResamplers() = default;

    static constexpr std::size_t kMaxKept = 4;
    std::mutex mMutex;
    std::vector<std::pair<double, void*>> mKept;
};

} // namespace

MachineSampleCodec::MachineSampleCodec(std::uint32_t seed)
{
    if (seed == 0)
    {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        seed = static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
        // A zero state would stay zero and leave the encoder without dither.
        if (seed == 0)
            seed = 1;
    }
    mDitherState = seed;
}

MachineSampleCodec::~MachineSampleCodec()
{
    if (mResampler != nullptr)
        resample_close(mResampler);
}

float MachineSampleCodec::ExpandByte(std::uint8_t byte) noexcept
{
    const std::uint32_t segment = (byte >> 4) & 0x7u;
    const std::uint32_t step = byte & 0xFu;
    const auto level =
        static_cast<float>(kSegmentBase[segment] + static_cast<std::int32_t>(step) * kSegmentStep[segment]);
    const float magnitude = level * kLevelToSample;
    return (byte & 0x80u) != 0 ? -magnitude : magnitude;
}

std::uint8_t MachineSampleCodec::QuantizeSample(float sample) noexcept
{
    // std::clamp lets NaN through, and NaN cast to an integer is undefined.
    const float g = std::isnan(sample) ? 0.0f : std::clamp(sample, -1.0f, 1.0f);
    const float h = std::fabs(g) * kFullScaleLevel;
    std::uint32_t segment = 0;
    for (std::uint32_t s = 1; s < kSegmentBase.size(); ++s)
        if (h >= static_cast<float>(kSegmentBase[s]))
            segment = s;
    // Truncates towards zero: the largest step whose level does not pass h.
    const float steps =
        (h - static_cast<float>(kSegmentBase[segment])) / static_cast<float>(kSegmentStep[segment]);
    const auto step = static_cast<std::uint32_t>(std::clamp(std::floor(steps), 0.0f, 15.0f));
    const std::uint32_t sign = g < 0.0f ? 0x80u : 0u;
    return static_cast<std::uint8_t>(sign | (segment << 4) | step);
}

std::int32_t MachineSampleCodec::Resample(float* input, std::int32_t count, float* output,
                                          std::int32_t capacity, std::int32_t& consumed)
{
    consumed = 0;
    // A fresh handle is the reset: no state of an earlier pass leaks in. It
    // is made for this pass's factor alone: the converter sizes its working
    // buffer for the widest factor it is opened for, and opened for
    // 1/256 .. 256 it advances a handful of input samples per refill while
    // moving the whole buffer, which made a minute of audio take seconds.
    if (mResampler != nullptr)
        resample_close(mResampler);
    mResampler = FreshResamplers::Instance().Open(mFactor);
    if (mResampler == nullptr)
        throw std::bad_alloc();
    const int produced = resample_process(mResampler, mFactor, input, count, 1, &consumed, output,
                                          std::max<std::int32_t>(0, capacity));
    resample_close(mResampler);
    mResampler = nullptr;
    return produced;
}

std::int32_t MachineSampleCodec::Encode(const float* input, std::int32_t count, std::uint8_t* output,
                                        std::int32_t capacity, float sourceRate)
{
    if (count < 0 || !(sourceRate > 0.0f) || (count > 0 && input == nullptr))
        return -1;
    if (count == 0)
        return 0;

    std::vector<float> levelled(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i)
    {
        const auto v = static_cast<float>(NextXorShift(mDitherState));
        levelled[static_cast<std::size_t>(i)] =
            (ConverterInput(input[i]) - kDitherOffset + v * kDitherScale) * kEncoderGain;
    }

    const float r = kEncoderRate / sourceRate;
    const float size96 = std::ceil(static_cast<float>(count) * r + r);
    if (!(size96 < 2147483647.0f))
        return -1;
    std::vector<float> at96(static_cast<std::size_t>(size96));
    mFactor = std::clamp(static_cast<double>(r), kMinFactor, kMaxFactor);
    std::int32_t consumed = 0;
    const std::int32_t p96 =
        Resample(levelled.data(), count, at96.data(), static_cast<std::int32_t>(at96.size()), consumed);
    if (consumed != count)
        return -1;

    if (p96 > 0)
    {
        float s = kEmphasisStart * at96[0];
        for (std::int32_t i = 0; i < p96; ++i)
        {
            const float x = at96[static_cast<std::size_t>(i)];
            const float u = s + kEmphasisInput * x;
            at96[static_cast<std::size_t>(i)] = u + kEmphasisDirect * x;
            s = kEmphasisFeedback * u - kEmphasisInput * x;
        }
        mEncoderState = s;
    }

    mFactor = kToMachineFactor;
    const auto size27 =
        static_cast<std::int32_t>(std::ceil(static_cast<float>(p96) * kToMachineFactor + kToMachineFactor));
    std::vector<float> at27(static_cast<std::size_t>(std::max<std::int32_t>(size27, 1)));
    const std::int32_t p27 = Resample(at96.data(), p96, at27.data(), size27, consumed);

    if (p27 > capacity)
        return -1;
    if (p27 <= 0)
        return 0;
    if (output == nullptr)
        return -1;
    for (std::int32_t i = 0; i < p27; ++i)
        output[i] = QuantizeSample(at27[static_cast<std::size_t>(i)]);
    return p27;
}

std::int32_t MachineSampleCodec::Decode(const std::uint8_t* input, std::int32_t count, float* output,
                                        std::int32_t capacity)
{
    if (count <= 0 || input == nullptr)
        return count == 0 ? 0 : -1;

    std::vector<float> samples(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i)
        samples[static_cast<std::size_t>(i)] = ExpandByte(input[i]);

    const std::int32_t fade = std::min(count, kFadeInSamples);
    for (std::int32_t i = 0; i < fade; ++i)
        samples[static_cast<std::size_t>(i)] *= static_cast<float>(i) / static_cast<float>(fade);

    float s = kHighPassStart * samples[0];
    for (float& x : samples)
    {
        const float y = s + kHighPassInput * x;
        s = kHighPassFeedback * y - kHighPassInput * x;
        x = y;
    }
    mHighPassState = s;

    s = kLowPassStart * samples[0];
    for (float& x : samples)
    {
        const float y = s + kLowPassInput * x;
        s = kLowPassFeedback * y + kLowPassInput * x;
        x = y;
    }
    mLowPassState = s;

    for (float& x : samples)
        x *= kDecoderGain;

    if (capacity > 0 && output == nullptr)
        return -1;
    mFactor = kToOutputFactor;
    std::int32_t consumed = 0;
    const std::int32_t produced = Resample(samples.data(), count, output, capacity, consumed);
    if (consumed != count)
        return -1;
    return produced;
}

} // namespace Velkaro::engine
