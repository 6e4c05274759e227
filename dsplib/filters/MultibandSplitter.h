#pragma once

#include "dsplib/framework/UnitModule.h"

#include <array>
#include <cstdint>
#include <string>

namespace Velkaro::dsp
{

// Three-band splitter: two fourth-order Linkwitz-Riley crossovers (each edge
// two identical second-order Butterworth sections in series) divide a mono
// or stereo signal into low, mid and high bands. Each crossover can be
// switched off; its share then stays in the mid band.
//
// Channel layout: input c (0 or 1) gives output c (low), c + 2 (mid) and
// c + 4 (high). Bands: low = LP1(x); mid = LP2(HP1(x)) with both crossovers
// on; high = HP2(x), filtered from the input, not from the mid band.
//
// Audio thread only; nothing allocates after construction.
class MultibandSplitter : public UnitModule
{
public:
    enum Parameter : uint32_t
    {
        kLowMidCrossover = 0, // Hz, linear 30..3000
        kMidHighCrossover,    // Hz, linear 300..15000
        kLowOnOff,            // stepped 0, 1
        kHighOnOff,           // stepped 0, 1
        kStereo,              // stepped 0, 1: one or two channels
        kParameterCount,
    };

    static constexpr uint32_t kMaxInputs = 2;
    static constexpr uint32_t kMaxOutputs = 6;
    static constexpr uint32_t kLowOutput = 0;
    static constexpr uint32_t kMidOutput = 2;
    static constexpr uint32_t kHighOutput = 4;

    // A crossover never sits above this share of the sample rate: the
    // prewarp tan(pi f / fs) turns negative past half the rate, and the
    // "MidHighCrossover" range reaches above that at rates under 30 kHz.
    static constexpr float kMaxCutoffRatio = 0.45f;

    explicit MultibandSplitter(const std::string& name);
    ~MultibandSplitter() override;

    // Working values, for inspection.
    uint32_t GetChannelCount() const noexcept { return mChannels; }
    bool IsLowOn() const noexcept { return mLowOn; }
    bool IsHighOn() const noexcept { return mHighOn; }
    // The frequency a crossover's coefficients were last computed for.
    float GetLowCutoffInUse() const noexcept { return mLowCutoff; }
    float GetHighCutoffInUse() const noexcept { return mHighCutoff; }

protected:
    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    bool Prepare(ProcessBlock& block) noexcept override;
    bool ProcessImpl(ProcessBlock& block) noexcept override;

private:
    struct Section
    {
        float mB0 = 0.0f;
        float mB1 = 0.0f;
        float mB2 = 0.0f;
        float mA1 = 0.0f;
        float mA2 = 0.0f;
        struct State
        {
            float mX1 = 0.0f;
            float mX2 = 0.0f;
            float mY1 = 0.0f;
            float mY2 = 0.0f;
        };
        std::array<State, 2> mState{};

        float Run(uint32_t channel, float x) noexcept;
        void Clear() noexcept { mState = {}; }
    };

    // Section order: low crossover LP 1, LP 2, HP 1, HP 2, then the high
    // crossover likewise.
    enum SectionIndex : uint32_t
    {
        kLowLp1 = 0,
        kLowLp2,
        kLowHp1,
        kLowHp2,
        kHighLp1,
        kHighLp2,
        kHighHp1,
        kHighHp2,
        kSectionCount,
    };

    // Returns the frequency actually used.
    float SetCrossover(uint32_t firstSection, float frequency, const ModuleParameter& record) noexcept;
    void ClearCrossover(uint32_t firstSection) noexcept;

    float mSampleRate = 1.0f;
    uint32_t mChannels = 2;
    bool mLowOn = true;
    bool mHighOn = true;
    float mLowCutoff = 0.0f;
    float mHighCutoff = 0.0f;
    std::array<Section, kSectionCount> mSections{};
};

} // namespace Velkaro::dsp
