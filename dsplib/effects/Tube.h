#pragma once

#include "dsplib/framework/UnitModule.h"

#include <cstdint>

namespace Velkaro::dsp
{

// Mono valve-style waveshaper: y = u / (1 - e^(-D u)) with u = x - Q, offset
// so that silence stays silent. Large positive inputs pass with slope 1,
// large negative ones flatten towards a constant; the work point Q makes the
// clipping asymmetric and the drive D sharpens the knee. The curve has no
// state.
//
// Audio thread only; nothing is allocated after construction.
class Tube : public UnitModule
{
public:
    enum Parameter : uint32_t
    {
        kThresh = 0, // work point Q, -1..1
        kDrive,      // steepness D, 1..1000
        kParameterCount,
    };

    static constexpr uint32_t kNumInputs = 1;
    static constexpr uint32_t kNumOutputs = 1;

    Tube();
    ~Tube() override;

    // The curve for one sample with the current work point and drive.
    float Shape(float x) const noexcept;

    float GetWorkPoint() const noexcept { return mWorkPoint; }
    float GetDrive() const noexcept { return mDrive; }
    float GetOffset() const noexcept { return mOffset; }

protected:
    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    bool Prepare(ProcessBlock& block) noexcept override;
    bool ProcessImpl(ProcessBlock& block) noexcept override;

private:
    float mWorkPoint = -1.0f;
    float mDrive = 1.0f;
    float mOffset = 0.0f;
};

} // namespace Velkaro::dsp
