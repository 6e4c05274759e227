#pragma once

#include "dsplib/effects/common/CompensatedGainGlide.h"
#include "dsplib/framework/EngineBlockSize.h"
#include "dsplib/framework/Smoother.h"
#include "dsplib/framework/UnitModule.h"

#include <array>
#include <cstdint>

namespace Velkaro::dsp
{

// Circuit model of an op-amp overdrive pedal, stage by stage: the input
// coupling high-pass (about 11.5 Hz), the clipping amplifier (drive
// potentiometer, 51 pF and an antiparallel diode pair in the feedback path,
// solved as a wave digital filter whose diode equation is inverted through
// the Wright omega function), then the tone and volume stage, a second-order
// filter whose coefficients are polynomials in the tone position. Around it:
// a dry/wet mix, an input gain undone after the circuit, a mono/stereo switch
// and the clipping indicator "ClippingLED", an output parameter written after
// every block.
//
// "DryWet", "Drive", "Tone" and "Level" are 0..1, read once per block and
// glided by one-pole smoothers ticked once per engine block; the drive
// network and the tone filter are recomputed only while those glide. A new
// "InGainCompensated" glides from the gain in use (CompensatedGainGlide).
//
// Audio thread only; no allocation after construction.
class TubeScreamer808 : public UnitModule
{
public:
    enum Parameter : uint32_t
    {
        kDryWet = 0,
        kDrive,
        kTone,
        kLevel,             // linear output factor
        kStereo,            // >= 0.5: both channels, else channel 0 (copied to output 1)
        kInGainCompensated, // dB, -40..40: gain before the circuit, divided out after it
        kClippingLED,       // output, 0..1
        kParameterCount,
    };

    enum Input : uint32_t
    {
        kLeftInput = 0,
        kRightInput,
        kDryWetInput,
        kDriveInput,
        kToneInput,
        kLevelInput,
        kNumInputs,
    };

    static constexpr uint32_t kNumOutputs = 2;

    TubeScreamer808();
    ~TubeScreamer808() override;

    // Working values, for inspection.
    float GetDriveInUse() const noexcept { return mDrive; }
    float GetToneInUse() const noexcept { return mTone; }
    uint32_t GetChannelCount() const noexcept { return mChannels; }
    uint32_t GetSmootherTicks() const noexcept { return mBlockSize; }
    // The input gain in use (linear), which glides to the record's.
    float GetInGainInUse() const noexcept { return mInGain.GetGain(); }

protected:
    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    bool Prepare(ProcessBlock& block) noexcept override;
    bool ProcessImpl(ProcessBlock& block) noexcept override;

private:
    struct ChannelState
    {
        float mHp = 0.0f;
        float mS1 = 0.0f;
        float mS2 = 0.0f;
        float mS3 = 0.0f;
        float mZ1 = 0.0f;
        float mZ2 = 0.0f;
    };

    void ComputeDrive(float drive) noexcept;
    float InGainTarget() noexcept;
    void ComputeTone(float tone) noexcept;
    void RenderBlock(ProcessBlock& block) noexcept;
    float NextSmoothed(SmootherLPF& smoother, uint32_t parameter, const ProcessBlock& block,
                       uint32_t input) noexcept;

    uint32_t mBlockSize = 44;
    CompensatedGainGlide mInGain;
    // Per-frame input and wet gains of the block being rendered.
    std::array<float, kMaxEngineBlockSize> mInputGains{};
    std::array<float, kMaxEngineBlockSize> mWetGains{};
    uint32_t mChannels = 2;

    // Input coupling high-pass.
    float mBIn = 0.0f;
    float mAIn = 0.0f;

    // Clipping stage, rate-dependent port resistances and adaptor gains.
    float mR51 = 0.0f;
    float mR1 = 0.0f;
    float mR47 = 0.0f;
    float mG1 = 0.0f;
    float mG2 = 0.0f;
    float mH = 0.0f;

    // Clipping stage, drive-dependent.
    float mDrive = 0.0f;
    float mRd = 0.0f;
    float mGd = 0.0f;
    float mKOut = 0.0f;
    float mKIs = 0.0f;
    float mKW = 0.0f;
    float mRememberedDrive = -1.0f;

    // Tone stage: polynomials in the tone position (rate-dependent) and the
    // filter they give.
    float mTone = 0.0f;
    float mP0 = 0.0f, mP1 = 0.0f, mP2 = 0.0f;
    float mQ0 = 0.0f, mQ1 = 0.0f, mQ2 = 0.0f, mR0 = 0.0f;
    float mU0 = 0.0f, mU1 = 0.0f;
    float mM0 = 0.0f, mM1 = 0.0f, mM2 = 0.0f;
    float mB0 = 0.0f, mB1 = 0.0f, mB2 = 0.0f, mA1 = 0.0f, mA2 = 0.0f;
    float mRememberedTone = -1.0f;

    float mLevel = 0.0f;
    float mOutputFactor = 0.0f; // 0.9783966 x smoothed level

    SmootherLPF mDryWetSmoother;
    SmootherLPF mDriveSmoother;
    SmootherLPF mToneSmoother;
    SmootherLPF mLevelSmoother;

    float mEnvelope = 0.0f;
    float mLedCoefficient = 1.0f;

    std::array<ChannelState, 2> mState{};
};

} // namespace Velkaro::dsp
