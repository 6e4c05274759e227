#pragma once

#include "dsplib/framework/RandomGenerator.h"
#include "dsplib/framework/Smoother.h"
#include "dsplib/generators/IGenerator.h"

#include <cstdint>
#include <string>

namespace Velkaro::dsp
{

// The engine's general low-frequency oscillator: turns the phase engine's
// per-step phases into one or two output channels. Six waveforms (sample-and-
// hold included), unipolar or bipolar, amplitude with a modulation input,
// output smoothing in seconds or in cycles, an exponential fade-in after each
// retrigger and a stereo phase spread on channel 1.
//
// Inputs: 0 modulates the rate (once per block), 1 the amplitude.
// Audio thread only; nothing allocates after the sample rate is set.
class LFO : public IGenerator
{
public:
    enum Parameter : uint32_t
    {
        kWaveform = kFirstExtraParameter, // discrete 0..5, see Waveform
        kAmp,                             // amplitude, normalised value used
        kSmooth,                          // seconds, or cycles when linked (owners set the mapping)
        kSmoothRateLinked,                // discrete 0, 1
        kFade,                            // fade-in seconds after a retrigger (owners set the mapping)
        kStereo,                          // > 0.5: two output channels
        kStereoSpread,                    // channel 1 phase offset, 0..360 degrees
        kSnHStereoMode,                   // discrete 0 delayed copy, 1 inverted
        kUnipolar,                        // normalised > 0.5: 0..1 instead of -1..1
        kParameterCount,
    };

    enum Waveform : int32_t
    {
        kSine = 0,
        kTriangle = 1,
        kFallingSaw = 2,
        kRisingSaw = 3,
        kSquare = 4,
        kSampleAndHold = 5,
    };

    static constexpr uint32_t kRateInput = 0;
    static constexpr uint32_t kAmpInput = 1;

    explicit LFO(const std::string& name);
    ~LFO() override;

    // The sample-and-hold sequence restarts from this seed now and at every
    // reset, so a render from a reset draws the same values whenever it
    // runs. Every LFO starts with kDefaultRandomSeed.
    static constexpr uint32_t kDefaultRandomSeed = 0x5EED1F0Bu;
    void SetRandomSeed(uint32_t seed) noexcept
    {
        mRandomSeed = seed != 0 ? seed : kDefaultRandomSeed;
        mRandom.SetSeed(mRandomSeed);
    }

    int32_t GetChannelCount() const noexcept { return mChannelCount; }

protected:
    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    bool Prepare(ProcessBlock& block) noexcept override;
    void Retrigger() noexcept override;
    bool Render(ProcessBlock& block) noexcept override;

private:
    void DrawHeldValues() noexcept;
    void SetSmoothingTime(float seconds) noexcept;
    float Shape(int32_t channel, uint32_t i, float phase, float offset) noexcept;

    SmootherLPF mSmoothers[2];
    float mHeld[2] = {0.0f, 0.0f};
    int32_t mWaveform = kSine;
    int32_t mChannelCount = 1;
    int32_t mSnHStereoMode = 0;
    uint32_t mRandomSeed = kDefaultRandomSeed;
    RandomGenerator mRandom;
    float mFadeIncrement = 0.0f; // progress per sample
    float mFadeProgress = 1.0f;  // 1 or more: the fade is over
    float mLastPhase = 0.0f;     // channel 1 sample-and-hold
    float mPreviousHeld0 = 0.0f;
    bool mSnHCopied = false;
    bool mUnipolar = false;
    bool mSmoothingOn = false;
    bool mSmoothingLinked = false;
};

} // namespace Velkaro::dsp
