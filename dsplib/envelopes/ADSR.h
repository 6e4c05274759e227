#pragma once

#include "basictools/AlignedAllocator.h"
#include "dsplib/framework/Smoother.h"
#include "dsplib/framework/UnitModule.h"

#include <cstdint>
#include <string>

namespace Velkaro::dsp
{

// Gate-driven attack / decay / sustain / release envelope with an
// exponential curve per stage, modulation of every time, curve and the
// sustain level, a release that can borrow the decay's settings, an
// attack-decay-release mode that ignores the end of the gate, hard or soft
// retrigger and a control-rate mode (one value per block). Its stage and the
// phase within it are published as the output parameters OutState and
// OutStatePhase after every block.
//
// Times are seconds, levels 0..1, curves -20..20 (negative: fast start, slow
// end). Output channel 0 carries the envelope in 0..1, one value per frame
// (frame 0 only in control-rate mode).
//
// Audio thread only. The sustain buffer is sized for the engine block in
// SetSampleRateImpl; Prepare and ProcessImpl allocate nothing.
class ADSR : public UnitModule
{
public:
    enum Parameter : uint32_t
    {
        kAttack = 0,    // seconds (plain = normalised unless the owner re-maps it)
        kAttackCurve,   // linear -20..20
        kDecay,         // seconds
        kDecayCurve,    // linear -20..20
        kSustain,       // level 0..1
        kRelease,       // seconds
        kReleaseCurve,  // linear -20..20, -5 after construction
        kReleaseLink,   // discrete 0, 1: the release uses the decay's time and curve
        kADRMode,       // > 0.5: the gate's end is ignored, the decay leads to the release
        kHardRetrig,    // > 0.5: a new gate restarts the attack from zero
        kGateIn,        // > 0.5: the gate is open
        kControlRate,   // > 0.5: one output value per block
        kOutState,      // output: current Stage
        kOutStatePhase, // output: phase 0..1 within the stage
        kParameterCount,
    };

    // Modulation inputs: the first sample of each is a normalised offset.
    enum Input : uint32_t
    {
        kAttackInput = 0,
        kAttackCurveInput,
        kDecayInput,
        kDecayCurveInput,
        kSustainInput,
        kReleaseInput,
        kReleaseCurveInput,
        kNumInputs,
    };

    static constexpr uint32_t kNumOutputs = 1;

    enum Stage : uint32_t
    {
        kIdle = 0,
        kAttackStage,
        kDecayStage,
        kSustainStage,
        kReleaseStage,
        kNumStages,
    };

    explicit ADSR(const std::string& name);
    ~ADSR() override;

    Stage GetStage() const noexcept { return mStage; }
    float GetPhase() const noexcept { return mPhase; }
    float GetLastOutput() const noexcept { return mLastOutput; }

protected:
    // Per-sample phase increments for a stage time in seconds. A time that is
    // zero, negative or NaN (or too short for one frame) gives 1: the stage
    // lasts one frame, with no infinite or NaN rate on the block path.
    virtual float AttackRate(float seconds) const noexcept;
    virtual float DecayRate(float seconds) const noexcept;
    // Moves the sustain smoother towards level and fills the sustain buffer
    // with the block's frameCount smoothed values.
    virtual void UpdateSustain(uint32_t frameCount, float level) noexcept;
    virtual float ReleaseRate(float seconds) const noexcept;

    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    bool Prepare(ProcessBlock& block) noexcept override;
    bool ProcessImpl(ProcessBlock& block) noexcept override;

private:
    // One stage's curve: the value c and its denominator h = 2^(c log2 e) - 1.
    struct Curve
    {
        float mCurve = 0.0f;
        float mDenominator = 0.0f;
    };

    static Curve MakeCurve(float curve) noexcept;
    // The stage shape K(phase): (e^(c phase) - 1) / (e^c - 1), or the phase
    // itself when the curve is linear.
    static float Shape(const Curve& curve, bool linear, float phase) noexcept;
    static float StageRate(float seconds, float sampleRate) noexcept;
    // The attack phase at which the attack curve reaches level.
    float AttackPhaseFor(float level) const noexcept;
    bool IsOn(uint32_t index) noexcept { return GetParamValue(index) > 0.5f; }

    float mSampleRate = 44100.0f;
    uint32_t mBlockSize = 44;

    Stage mStage = kIdle;
    float mPhase = 0.0f;
    float mLevel = 0.0f;         // the level a release starts from
    float mReleaseWeight = 0.0f; // share of the sustain modulation carried into the release
    float mLastOutput = 0.0f;

    float mAttackRate = 1.0f;
    float mDecayRate = 1.0f;
    float mReleaseRate = 1.0f;
    Curve mAttackCurve;
    Curve mDecayCurve;
    Curve mReleaseCurve;

    bool mADRMode = false;
    bool mHardRetrig = true;
    bool mControlRate = false;

    SmootherInterpLPF mSustainSmoother;
    simd::AlignedFloatVector mSustainBuffer;
    // The settled level (its bits) that fills the first mSustainHeldFrames
    // of mSustainBuffer: a held level is written once, not in every block.
    uint32_t mSustainHeldBits = 0;
    uint32_t mSustainHeldFrames = 0;
};

} // namespace Velkaro::dsp
