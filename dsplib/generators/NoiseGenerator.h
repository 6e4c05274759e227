#pragma once

#include "basictools/AlignedAllocator.h"
#include "dsplib/framework/EngineBlockSize.h"
#include "dsplib/framework/RandomGenerator.h"
#include "dsplib/framework/UnitModule.h"

#include <cstdint>
#include <vector>

namespace Velkaro::dsp
{

// One channel of noise per block in one of six spectra, drawn from the
// engine's xorshift generator and shaped by fixed filters whose coefficients
// depend only on the sample rate. All filter states are shared between the
// types, so the colour morph keeps the same integrator, pink bank and
// low-pass running as the fixed types.
//
// Input 0 (optional) offsets the colour of type 5, read once per block.
// Audio thread only; nothing allocates after the sample rate is set.
class NoiseGenerator : public UnitModule
{
public:
    enum Parameter : uint32_t
    {
        kNoiseType = 0,  // discrete 0..5, see Type
        kNoiseColor = 1, // colour 0..1 of type 5 (normalised value)
        kParameterCount,
    };

    enum Type : int32_t
    {
        kRising = 0, // differentiated white, low-passed at the top of the band
        kWhite = 1,
        kPink = 2,
        kBrown = 3,       // integrated white
        kDarker = 4,      // integrated pink
        kColourMorph = 5, // brown (0), pink (0.25), white (0.5), rising (1)
    };

    // seed 0 seeds the random state from the system clock.
    explicit NoiseGenerator(uint32_t seed);
    ~NoiseGenerator() override;

    // Coefficients at the current sample rate, exposed for tests.
    float GetRisingGain() const noexcept { return mRisingGain; }
    float GetPinkGain() const noexcept { return mPinkGain; }
    uint32_t GetPinkStageCount() const noexcept { return mPinkStageCount; }

protected:
    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    bool ProcessImpl(ProcessBlock& block) noexcept override;
    bool Prepare(ProcessBlock& block) noexcept override;

private:
    void ClearStates() noexcept;
    void RenderChunk(float* out, uint32_t count, float colour) noexcept;
    void White(float* out, uint32_t count) noexcept;
    void Rising(float* samples, uint32_t count) noexcept;
    void Pink(float* samples, uint32_t count) noexcept;
    void Integrate(float* samples, uint32_t count) noexcept;

    int32_t mType = kWhite;
    // Pink bank, padded with silent stages to a multiple of four.
    uint32_t mPinkStageCount = 0;
    std::vector<float> mPinkCoefficients;
    std::vector<float> mPinkWeights;
    std::vector<float> mPinkStates;
    float mPinkGain = 0.0f;
    float mIntegrator = 0.0f;
    float mPreviousInput = 0.0f;
    float mDcA = 0.0f;
    float mDcB = 0.0f;
    float mDcState = 0.0f;
    float mLpB0 = 0.0f;
    float mLpB1 = 0.0f;
    float mLpB2 = 0.0f;
    float mLpA1 = 0.0f;
    float mLpA2 = 0.0f;
    float mLpZ1 = 0.0f;
    float mLpZ2 = 0.0f;
    float mBrownGain = 0.0f;
    float mDarkerGain = 0.0f;
    float mRisingGain = 0.0f;
    float mColour = 0.0f;
    RandomGenerator mRandom;
    simd::AlignedFloatVector mWork; // one engine block
};

} // namespace Velkaro::dsp
