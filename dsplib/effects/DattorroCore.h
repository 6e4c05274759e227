#pragma once

#include "basictools/AlignedAllocator.h"
#include "dsplib/framework/DelayLine.h"
#include "dsplib/framework/Smoother.h"
#include "dsplib/framework/UnitModule.h"

#include <array>
#include <cstdint>
#include <string>

namespace Velkaro::dsp
{

// Plate-reverb tank: a pre-delay, four input all-pass diffusers and a
// figure-of-eight tank of two cross-coupled halves (modulated all-pass,
// delay, one-pole damping, all-pass, delay), read out by fourteen signed taps
// into a stereo output. Delay lengths are given in samples at 29761 Hz and
// scale with the rate and with a size factor that glides.
//
// Mono in (input 0), stereo out. Audio thread only; every line and the work
// buffer are sized in SetSampleRateImpl for the maxima that "E_Size",
// "E_Excursion" and "Predelay" have then, and the values are held to those
// maxima afterwards so no read can leave its line.
class DattorroCore : public UnitModule
{
public:
    enum Parameter : uint32_t
    {
        kPredelay = 0,    // seconds
        kId1,             // gain of input all-passes 1 and 2
        kId2,             // gain of input all-passes 3 and 4
        kDecay,           // cross-feed gain between the halves
        kDd1,             // gain of the modulated tank all-passes (used negated)
        kDd2,             // gain of the other tank all-passes
        kDamping,         // damping amount at the reference rate
        kExcursion,       // modulation depth, ms
        kMKFosc,          // modulation rate, Hz
        kMDFosc,          // second modulator at (1 - this) x the rate
        kSize,            // size factor of every delay length
        kSmoothTimeDelay, // glide time of pre-delay and size, seconds
        kFreeze,          // on above 0.5 (normalised)
        kInterpType,      // 0 none, 1 linear, 2 polynomial, 3 as 0
        kParameterCount,
    };

    enum Input : uint32_t
    {
        kAudioInput = 0,
        kDecayInput,
        kSizeInput,
        kPredelayInput,
        kDampingInput,
        kSizeOffsetInput, // first sample x 0.1 added to the size
        kNumInputs,
    };

    static constexpr uint32_t kNumOutputs = 2;
    // Delay lengths are given in samples at this rate.
    static constexpr float kReferenceRate = 29761.0f;

    explicit DattorroCore(std::string name = std::string());
    ~DattorroCore() override;

    // Working values, for inspection.
    float GetSizeValue() const noexcept { return static_cast<float>(mSizeValue); }
    bool IsFrozen() const noexcept { return mFrozen; }
    int32_t GetInterpolation() const noexcept { return mInterpolation; }
    float GetDampingCoefficient() const noexcept { return mDamping; }

protected:
    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    bool Prepare(ProcessBlock& block) noexcept override;
    bool ProcessImpl(ProcessBlock& block) noexcept override;

private:
    // A delay length split into whole samples and a fraction.
    struct Length
    {
        int32_t mWhole = 1;
        float mFraction = 0.0f;
    };

    enum AllpassIndex : uint32_t
    {
        kInput1 = 0,
        kInput2,
        kInput3,
        kInput4,
        kTankModA,
        kTankApA,
        kTankModB,
        kTankApB,
        kNumAllpasses,
    };
    enum TankDelayIndex : uint32_t
    {
        kDelayA1 = 0,
        kDelayA2,
        kDelayB1,
        kDelayB2,
        kNumTankDelays,
    };
    static constexpr uint32_t kNumTaps = 14;

    void RenderBlock(ProcessBlock& block) noexcept;
    void ApplySize(double size) noexcept;
    void UpdateGlideCoefficient(float seconds) noexcept;
    float DampingCoefficient(float amount) const noexcept;
    float ClampSize(float size) const noexcept;
    float ClampPredelaySamples(float seconds) const noexcept;

    float Read(DelayLine& line, Length length, bool fractional) noexcept;
    float Allpass(uint32_t index, float x, float gain, bool fractional) noexcept;
    float ModulatedAllpass(uint32_t index, float x, float gain, float modulation, bool gliding) noexcept;

    float mRate = kReferenceRate;
    float mRatio = 1.0f;
    uint32_t mBlockSize = 44;

    // Maxima the lines were sized for.
    float mMaxSize = 1.0f;
    float mMaxExcursionMs = 1.0f;
    float mMaxPredelaySamples = 0.0f;

    // Holds the storage of the lines below.
    DelayLineBlock mLineBlock;
    DelayLine mPredelayLine;
    std::array<DelayLine, kNumAllpasses> mAllpassLines;
    std::array<DelayLine, kNumTankDelays> mTankLines;
    std::array<Length, kNumAllpasses> mAllpassLengths{};
    std::array<Length, kNumTankDelays> mTankLengths{};
    std::array<Length, kNumTaps> mTapLengths{};
    std::array<float, kNumAllpasses> mGains{};

    double mSizeTarget = 1.0;
    double mSizeValue = 1.0;
    double mGlideCoefficient = 1.0;
    float mAppliedSize = -1.0f;

    float mDampA = 0.0f;
    float mDampB = 0.0f;
    float mDampingTarget = 0.0f; // from "Damping"
    float mDamping = 0.0f;       // in use (0 while frozen)

    double mPhase1 = 0.0;
    double mPhase2 = 1.0;
    double mIncrement1 = 0.0;
    double mIncrement2 = 0.0;
    float mExcursion = 0.0f; // samples
    float mLastModulation1 = 0.0f;
    float mLastModulation2 = 0.0f;

    int32_t mInterpolation = DelayLine::kLinear;
    bool mFrozen = false;

    SmootherLPF mPredelaySmoother;
    SmootherLPF mDecaySmoother;

    // Eight rows of mBlockSize floats: modulator 1, modulator 2, decay,
    // (unused) left, (unused) right, input, pre-delay, pre-delayed input.
    simd::AlignedFloatVector mWork;
};

} // namespace Velkaro::dsp
