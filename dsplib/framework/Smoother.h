#pragma once

#include <cstdint>

namespace Velkaro::dsp
{

// Turns stepwise control values into sample- or tick-rate ramps. A tick is
// one call of Next; the interval says how many samples one tick stands for.
// Time (seconds, never below 1e-12) and sample rate must both be set before
// the first Next. State is double precision, the interface single.
//
// Owned by value by its module; SetSampleRate belongs with the module's
// sample-rate set-up, everything else is noexcept and allocation-free for
// the audio thread.
class Smoother
{
public:
    virtual ~Smoother();

    virtual float Next() noexcept = 0;
    virtual void SetTarget(float target) noexcept;
    // Target and current value at once: no smoothing.
    virtual void Jump(float value) noexcept;
    // Starts from `from` and moves towards `to`.
    virtual void SetRamp(float from, float to) noexcept;

    void SetTime(double seconds) noexcept;
    bool IsSettled() const noexcept { return mCurrent == mTarget; }
    float GetCurrent() const noexcept { return static_cast<float>(mCurrent); }
    float GetTarget() const noexcept { return static_cast<float>(mTarget); }
    double GetTime() const noexcept { return mTime; }

    // count values (a multiple of 4) into out (16-byte aligned): one Next per
    // value while moving, the target everywhere once settled.
    void FillBlock(float* out, uint32_t count) noexcept;

    // The same as Jump, under the name the voice layer's code uses.
    void Snap(float value) noexcept { Jump(value); }

protected:
    explicit Smoother(double time) noexcept;
    Smoother(const Smoother&) = default;
    Smoother& operator=(const Smoother&) = default;

    virtual void UpdateCoefficients() noexcept = 0;

    static constexpr double kMinTime = 1e-12;

    double mTarget = 0.0;
    double mCurrent = 0.0;
    double mTime = kMinTime;
    uint32_t mInterval = 1;
    double mSampleRate = 0.0;
};

// Slew-rate limiter: moves towards the target by at most `range` per `time`.
class SmootherSRL : public Smoother
{
public:
    SmootherSRL(double time, double range) noexcept;

    float Next() noexcept override;
    void SetSampleRate(uint32_t interval, double sampleRate) noexcept;
    void SetRange(double range) noexcept;
    double GetStep() const noexcept { return mStep; }

protected:
    void UpdateCoefficients() noexcept override;

private:
    double mRange;
    double mStep = 0.0;
};

// One-pole low-pass towards the target with a time constant of 0.2 x time
// (the set time is five time constants), snapping onto the target when a
// step would be smaller than max(|target| x 1e-12, 1e-20).
class SmootherLPF : public Smoother
{
public:
    explicit SmootherLPF(double time) noexcept;

    float Next() noexcept override;
    void SetTarget(float target) noexcept override;
    void SetSampleRate(uint32_t interval, double sampleRate) noexcept;
    double GetCoefficient() const noexcept { return mCoefficient; }
    double GetSnapThreshold() const noexcept { return mSnapThreshold; }

protected:
    void UpdateCoefficients() noexcept override;
    static double SnapThresholdFor(double target) noexcept;

    double mCoefficient = 0.0;
    double mSnapThreshold = 1e-12;
};

// A linear ramp over `rampSteps` ticks feeding the one-pole low-pass: the
// ramp climbs in rampSteps - 1 equal increments and lands on the target at
// the next tick; the low-pass rounds its corners.
class SmootherInterpLPF : public SmootherLPF
{
public:
    explicit SmootherInterpLPF(double time) noexcept;

    float Next() noexcept override;
    void SetTarget(float target) noexcept override;
    void Jump(float value) noexcept override;
    void SetRamp(float from, float to) noexcept override;
    // rampSteps must be at least 1 (0 counts as 1).
    void SetSampleRate(uint32_t interval, uint32_t rampSteps, double sampleRate) noexcept;
    uint32_t GetRampSteps() const noexcept { return mRampSteps; }

private:
    uint32_t mRampSteps = 1;
    uint32_t mRampCounter = 0;
    double mRampIncrement = 0.0;
    double mRampValue = 0.0;
};

} // namespace Velkaro::dsp
