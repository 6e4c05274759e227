#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace Velkaro::dsp
{

// The small filters and crushers around the granular sample oscillator's
// playback. Plain records owned by value by the oscillator (and, for the
// crusher state, by every grain); every call is noexcept and allocation-free
// except Resonator::Resize, which belongs with the sample-rate set-up.

// Trapezoidal state-variable filter, two channels. The cutoff is kept below
// 0.49 x the sample rate: tan() runs off to infinity at Nyquist and turns
// negative beyond it, and a negative g makes the recursion unstable.
struct StateVariableFilter
{
    float mA1 = 1.0f;
    float mA2 = 0.0f;
    float mA3 = 0.0f;
    // Output mix of input, band and low outputs.
    float mM0 = 0.0f;
    float mM1 = 0.0f;
    float mM2 = 1.0f;
    std::array<float, 2> mS1{};
    std::array<float, 2> mS2{};

    // Cutoff in Hz, damping k (1 / Q), the sample rate in Hz.
    void SetCoefficients(float cutoff, float damping, float sampleRate) noexcept;
    void SetLowPassMix() noexcept { mM0 = 0.0f, mM1 = 0.0f, mM2 = 1.0f; }
    void SetHighPassMix(float damping) noexcept { mM0 = 1.0f, mM1 = -damping, mM2 = -1.0f; }
    void SetBandPassMix() noexcept { mM0 = 0.0f, mM1 = 1.0f, mM2 = 0.0f; }

    float Run(float x, uint32_t channel) noexcept
    {
        float& s1 = mS1[channel];
        float& s2 = mS2[channel];
        const float d = x - s2;
        const float band = mA1 * s1 + mA2 * d;
        const float low = s2 + mA2 * s1 + mA3 * d;
        s1 = 2.0f * band - s1;
        s2 = 2.0f * low - s2;
        return mM0 * x + mM1 * band + mM2 * low;
    }

    void RunBlock(float* data, uint32_t frames, uint32_t channel) noexcept;
    void ClearState() noexcept;
    // States that decayed below audibility are set to 0, so a silent input
    // never walks the recursion into subnormal numbers.
    void FlushState() noexcept;
};

// Values shared by every crusher of one block.
struct BitCrusherSettings
{
    float mScale = 0.5f;      // 0.5 x 2^depth
    float mStep = 1.0f;       // 2^-depth
    float mDoubleStep = 2.0f; // 2 x 2^-depth
    float mGate = 0.00390625f;
    float mDcA = 1.0f;
    float mDcB = -1.0f;
};

// The running state of one crusher: DC blocker, sample-and-ramp hold, and
// the decimation period (at least 1 sample) with its inverse.
struct BitCrusherState
{
    std::array<float, 2> mDc{};
    float mPhase = 0.0f;
    std::array<float, 2> mHeld{};
    std::array<float, 2> mSlope{};
    bool mNewHold = false;
    float mPeriod = 1.0f;
    float mInversePeriod = 1.0f;

    void Clear() noexcept;
    // Any non-finite period or one below 1 becomes 1; a huge one is held at
    // 2^20 samples (a tempo or frequency of 0 would otherwise make it infinite).
    void SetPeriod(float period) noexcept;
    // One frame: the left value, and the right one when `right` is not null
    // (the right channel follows the hold decided on the left).
    void Process(const BitCrusherSettings& settings, float& left, float* right) noexcept;
    void FlushState() noexcept;
};

// One of the five tuned resonators: pre-filters (granular mode), six
// band-passes at stretched harmonic ratios and a per-sample activity flag
// that the grains feeding it set.
struct Resonator
{
    static constexpr uint32_t kBands = 6;
    static constexpr std::array<float, kBands> kRatios = {1.0f, 2.0f, 3.0f, 4.0f, 6.0f, 8.0f};
    static constexpr std::array<float, kBands> kGains = {1.0f,     1.0f / 2, 1.0f / 3,
                                                         1.0f / 4, 1.0f / 6, 1.0f / 8};
    // Centre frequencies never exceed this (then the 0.49 x rate guard).
    static constexpr float kMaxBandFrequency = 22000.0f;

    std::vector<uint8_t> mActive;
    StateVariableFilter mLowPass;
    StateVariableFilter mHighPass;
    std::array<StateVariableFilter, kBands> mBands{};

    void Resize(uint32_t blockSize);
    // q (at least 1), frequency f (Hz) x multiplier m, bands at f x m x R^e.
    void TuneResonator(float q, float frequency, float sampleRate, float multiplier, float exponent) noexcept;
    void SetPreFilters(float lowCutoff, float highCutoff, float sampleRate) noexcept;
    // h x sum(band gain x band output) of x on `channel`.
    float RunBands(float x, uint32_t channel) noexcept
    {
        float y = 0.0f;
        for (uint32_t j = 0; j < kBands; ++j)
            y += kGains[j] * mBands[j].Run(x, channel);
        return y;
    }
    void ClearState() noexcept;
    void FlushState() noexcept;
};

// The ring modulator's gain on the output for an amount a (0..1) and the
// first modulation oscillator's sample o: a = 0 leaves the output alone,
// a = 1 multiplies it by about 3 dB times o.
inline float RingModulationGain(float amount, float modulator) noexcept
{
    return (1.0f + 0.41253754f * amount) * (1.0f - amount + amount * modulator);
}

} // namespace Velkaro::dsp
