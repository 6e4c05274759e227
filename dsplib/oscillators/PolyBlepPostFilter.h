#pragma once

#include "dsplib/framework/UnitModule.h"

#include <array>
#include <cstdint>

namespace Velkaro::dsp
{

// A fixed 9-tap linear-phase FIR that restores the treble the band-limiting
// corrections take away: gain 1 at 0 Hz, +13.1 dB at half the sample rate,
// 4 samples of delay. Off, it copies its input; switching it on starts from
// an all-zero history. One input, one output; may run in place.
//
// Audio thread only; allocation-free.
class PolyBlepPostFilter : public UnitModule
{
public:
    enum Parameter : uint32_t
    {
        kOn = 0,
        kParameterCount,
    };

    static constexpr uint32_t kTaps = 9;
    static constexpr uint32_t kHistory = kTaps - 1;

    PolyBlepPostFilter();
    ~PolyBlepPostFilter() override;

    static const std::array<float, kTaps>& Coefficients() noexcept;

protected:
    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    bool ProcessImpl(ProcessBlock& block) noexcept override;
    bool Prepare(ProcessBlock& block) noexcept override;

private:
    void ClearHistory() noexcept;

    // The last eight inputs; mWrite is where the next one goes (the oldest).
    std::array<float, kHistory> mHistory{};
    uint32_t mWrite = 0;
    bool mOn = false;
};

} // namespace Velkaro::dsp
