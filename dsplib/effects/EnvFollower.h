#pragma once

#include "dsplib/framework/UnitModule.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velkaro::dsp
{

// Turns one or two audio channels into a control signal that follows their
// level: a peak or moving-RMS detector, a fixed linear gain and a one-pole
// smoother with separate attack and release coefficients (the set time holds
// five time constants). One output value per frame.
//
// Inputs: 0 left (or mono), 1 right (read with "StereoInput" on). Output 0.
// Audio thread only; the RMS window is sized in SetSampleRateImpl.
class EnvFollower : public UnitModule
{
public:
    enum Parameter : uint32_t
    {
        kAttack = 0,          // seconds, linear 0.001..5
        kRelease,             // seconds, linear 0.001..5
        kRMSWindowDurationMs, // ms, linear 0..100; one sample or less: peak detector
        kFixedLinearGain,     // linear 0..100
        kStereoInput,         // normalised > 0.5: both inputs
        kParameterCount,
    };

    static constexpr uint32_t kNumInputs = 2;
    static constexpr uint32_t kNumOutputs = 1;

    explicit EnvFollower(const std::string& name);
    ~EnvFollower() override;

    // Working values, for inspection.
    uint32_t GetWindowLength() const noexcept { return mWindow; }
    bool IsRms() const noexcept { return mRms; }
    float GetEnvelope() const noexcept { return mEnvelope; }

    // Circular buffer of the window's contributions, in double precision so
    // that the running sum's add-and-subtract does not drift.
    class DelayLineDouble
    {
    public:
        void SetSize(uint32_t size)
        {
            mData.assign(size, 0.0);
            mPosition = 0;
        }
        void Clear() noexcept;
        // The value written `delay` frames ago (1 is the newest).
        double Read(uint32_t delay) const noexcept;
        void Write(double value) noexcept;
        uint32_t GetSize() const noexcept { return static_cast<uint32_t>(mData.size()); }

    private:
        std::vector<double> mData;
        uint32_t mPosition = 0;
    };

protected:
    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    bool Prepare(ProcessBlock& block) noexcept override;
    bool ProcessImpl(ProcessBlock& block) noexcept override;

private:
    float Coefficient(float seconds) const noexcept;

    float mSampleRate = 44100.0f;
    float mGain = 1.4142135f;
    bool mStereo = false;
    float mAttackCoefficient = 1.0f;
    float mReleaseCoefficient = 1.0f;
    float mEnvelope = 0.0f;

    uint32_t mWindow = 1;
    double mInvWindow = 1.0;
    bool mRms = false;
    double mSum = 0.0;
    DelayLineDouble mLine;
};

} // namespace Velkaro::dsp
