#pragma once

#include <cstdint>

namespace Velkaro::dsp
{

// One libresample conversion stream with the factor range 1/256..256 and the
// current factor (output rate / input rate). Used on loader threads to bring
// samples and impulse responses to the engine's rate; one owner, one thread
// at a time. Open, Reset and Close allocate or free the library's state (it
// is large: megabytes for this factor range), so they never run on the
// audio thread.
class SampleRateConverter
{
public:
    static constexpr double kMinFactor = 1.0 / 256.0;
    static constexpr double kMaxFactor = 256.0;
    static constexpr int32_t kHighQuality = 1;

    SampleRateConverter() noexcept = default;
    ~SampleRateConverter();

    SampleRateConverter(const SampleRateConverter&) = delete;
    SampleRateConverter& operator=(const SampleRateConverter&) = delete;

    // Quality 1 selects the library's high-quality filter, anything else its
    // low-quality one. Factor 1, first-call flag set. False when the library
    // could not open a stream; Process then refuses to run.
    bool Open(int32_t quality);
    void Close() noexcept;
    // Forgets the stream's history (a fresh stream of the same quality) and
    // raises the first-call flag. False when the fresh stream could not be
    // opened.
    bool Reset();

    // Clamped to 1/256..256; NaN is ignored (the factor stays as it was).
    void SetFactor(float factor) noexcept;
    double GetFactor() const noexcept { return mFactor; }
    bool IsOpen() const noexcept { return mHandle != nullptr; }
    bool IsFirstCall() const noexcept { return mFirstCall; }

    // Converts up to inputCount samples into at most outputCapacity; with
    // lastBlock set the stream's tail is flushed. inputUsed and outputCount
    // receive what the library consumed and produced. False (both counts 0)
    // without an open stream or when the library reports an error.
    bool Process(const float* input, int32_t inputCount, float* output, int32_t outputCapacity,
                 bool lastBlock, int32_t& inputUsed, int32_t& outputCount) noexcept;

private:
    void* mHandle = nullptr;
    double mFactor = 1.0;
    bool mFirstCall = true;
    bool mHighQuality = true;
};

} // namespace Velkaro::dsp
