#pragma once

#include "dsplib/framework/Smoother.h"
#include "dsplib/framework/UnitModule.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Velkaro::dsp
{

// Stereo low-pass gate modelled at circuit level: the gate control and two
// level settings make a drive voltage; an LED driver with exponential
// junction laws (solved with Wright omega approximations) turns it into a
// light level; the light sets the resistance of a light-dependent resistor
// with its own attack and release; the resistance sets the element values of
// a filter network with a square-law element, solved explicitly per sample
// and run twice oversampled below 88.2 kHz. Opening the gate raises cut-off
// and level together. The light level is published in "LedOut".
//
// Audio thread only: the ramps are sized in SetSampleRateImpl; Prepare and
// ProcessImpl allocate nothing.
class LowPassGate : public UnitModule
{
public:
    enum Parameter : uint32_t
    {
        kMode = 0,       // circuit configuration 0..2
        kLedOut,         // output: light level 0..1
        kLevelAmount,    // depth of the gate control
        kLevelOffset,    // base opening
        kVactrolAttack,  // s, time constant of the falling resistance
        kVactrolRelease, // ohms per second of the rising resistance
        kVactrolTime,    // preset 0..2 for the two above, applied every block
        kStereo,         // two channels when 1
        kAudioRate,      // gate control read at every sample above 0.5
        kParameterCount,
    };

    enum Input : uint32_t
    {
        kLeftInput = 0,
        kRightInput,
        kLevelAmountInput,
        kGateInput, // -1..1
        kLevelOffsetInput,
        kNumInputs,
    };

    static constexpr uint32_t kNumOutputs = 2;

    LowPassGate();
    ~LowPassGate() override;

    void Terminate() override {}

    // Working values, for inspection.
    float GetLight() const noexcept { return mLight; }
    float GetResistance() const noexcept { return mRv; }
    uint32_t GetOversampling() const noexcept { return mOversampling; }
    uint32_t GetChannelCount() const noexcept { return mChannels; }
    uint32_t GetModeIndex() const noexcept { return mMode; }

    // The numeric approximations of the model, exposed for testing.
    static float FastLog2(float x) noexcept;
    static float FastExp2(float x) noexcept;
    static float WrightOmegaCoarse(float x) noexcept;
    static float WrightOmega(float x) noexcept;

protected:
    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    bool Prepare(ProcessBlock& block) noexcept override;
    bool ProcessImpl(ProcessBlock& block) noexcept override;

private:
    struct ChannelState
    {
        float mVin1 = 0.0f, mT1 = 0.0f;
        float mY1s = 0.0f, mZ = 0.0f, mPp = 0.0f, mQq = 0.0f, mQq1 = 0.0f;
        float mW = 0.0f, mW1 = 0.0f, mVo = 0.0f, mVo1 = 0.0f;
        float mOx1 = 0.0f, mOy1 = 0.0f;
        std::array<float, 4> mUp{};
        std::array<float, 4> mDown{};
    };

    // The network's coefficient set of one frame.
    struct FrameCoefficients
    {
        float a1, b1, L1;
        float a2, b2, c2;
        float o, nn, om, p, q, rr, rl, rln, rlp, rlq, pd, s, ci, c0;
    };

    void RenderBlock(ProcessBlock& block) noexcept;
    void ApplyVactrolPreset() noexcept;
    void UpdateVactrolAttack() noexcept;
    void UpdateVactrolRelease() noexcept;
    void InstallMode(uint32_t mode) noexcept;
    void UpdateModeConstants() noexcept;
    void UpdatePotentiometer(float position) noexcept;
    void ComputeCoefficients(FrameCoefficients& c) const noexcept;
    float SolveNetwork(ChannelState& ch, float input, const FrameCoefficients& c) const noexcept;
    static float Filter(std::array<float, 4>& state, float x) noexcept;

    // Rate-dependent.
    float mRate = 0.0f;
    float mTwoRate = 0.0f;
    uint32_t mOversampling = 0;
    float mOversampledRate = 0.0f;
    uint32_t mBlockSize = 44;
    std::vector<float> mRamps; // control ramp, then level ramp
    float mControlEnd = 0.0f;
    float mLevelEnd = 0.0f;

    SmootherLPF mLevelSmoother;
    float mPa = 0.0f, mPb = 0.0f;

    // Input stage of the current mode; the mode-0 pair of the last rate.
    float mBi = 0.0f, mBi1 = 0.0f, mAi = 0.0f;
    float mBi0 = 0.0f, mAi0 = 0.0f;

    // LED driver.
    float mE = 0.0f;
    std::array<float, 12> mD{}; // d1..d11 at their own indices
    float mSd = 1.0f;

    float mLight = 0.0f;
    float mLr1 = 0.0f, mLr2 = 0.0f;

    // Vactrol.
    float mKa = 0.0f, mKb = 0.0f, mReleaseStep = 0.0f;
    float mGPrev = 2.5e-9f, mRv = 4e8f, mK = 2.5e-9f;

    // Network.
    uint32_t mMode = 0;
    float mKappa1 = 0.0f, mKappa2 = 0.0f, mCm = 0.0f, mDm = 0.0f;
    bool mLawB = false;
    float mCe = 0.0f;
    std::array<float, 12> mNu{}; // nu1..nu11 at their own indices
    float mM1 = 0.0f, mM2 = 0.0f, mM3 = 0.0f, mM4 = 0.0f, mM5 = 0.0f;
    float mX0 = 0.0f, mX1 = 0.0f, mX2 = 0.0f, mX5 = 0.0f;
    float mHa = 0.0f, mHb = 0.0f;
    float mG1 = 0.0f, mG3 = 0.0f, mG4 = 0.0f;
    float mH1 = 0.0f, mH2 = 0.0f, mH3 = 0.0f, mH4 = 0.0f, mH5 = 0.0f, mH6 = 0.0f;
    float mMaxCutoff = 20000.0f;

    std::array<ChannelState, 2> mState{};
    uint32_t mChannels = 1;
    bool mAudioRate = false;
    uint32_t mVactrolTime = 1;
};

} // namespace Velkaro::dsp
