#pragma once

#include "dsplib/framework/UnitModule.h"

#include <cstdint>
#include <vector>

namespace Velkaro::dsp
{

// Level meter with VU ballistics: the squared input through a 2.4431 Hz
// one-pole low-pass (bilinear, not prewarped; about 65 ms time constant, 99 %
// after about 0.3 s), read once per block from the block's last frame and
// published in dB relative to a selectable reference as the plain value of
// "Output" (-20..3). A full-scale sine reads 0 dB before the reference is
// subtracted. Produces no audio.
//
// Audio thread only; the owner reads "Output" on the same thread.
class VuMeter : public UnitModule
{
public:
    enum Parameter : uint32_t
    {
        kCalibration = 0, // stepped index into the calibration table
        kOutput,          // dB relative to the reference, written by the meter
        kParameterCount,
    };

    static constexpr float kLowestReading = -20.0f;
    static constexpr float kHighestReading = 3.0f;

    // The reference levels in dB that "Calibration" selects from.
    explicit VuMeter(std::vector<float> calibrationTable);
    ~VuMeter() override;

    // The level of the last block in dB (the plain value of "Output").
    float GetLevel() noexcept { return GetParamValue(kOutput); }
    float GetReference() const noexcept { return mReference; }
    // The integrator holds exactly 0: silence keeps the reading where it is.
    bool IsAtRest() const noexcept { return mState == 0.0f; }

protected:
    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    bool Prepare(ProcessBlock& block) noexcept override;
    bool ProcessImpl(ProcessBlock& block) noexcept override;

private:
    std::vector<float> mCalibration;
    float mReference = -18.0f;
    float mFloorDb = 0.0f; // the floor's reading, so that a silent meter takes no log
    float mB0 = 0.0f;
    float mB1 = 0.0f;
    float mA1 = 0.0f;
    float mState = 0.0f;
};

} // namespace Velkaro::dsp
