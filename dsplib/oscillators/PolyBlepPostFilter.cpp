#include "dsplib/oscillators/PolyBlepPostFilter.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Velkaro::dsp
{

namespace
{

const std::vector<std::string>& PostFilterParameterNames()
{
    static const std::vector<std::string> names = {"On"};
    return names;
}

} // namespace

const std::array<float, PolyBlepPostFilter::kTaps>& PolyBlepPostFilter::Coefficients() noexcept
{
    static constexpr std::array<float, kTaps> taps = {0.014249048f, -0.059806786f, 0.2597721f,
                                                      -0.8253973f,  2.2223659f,    -0.8253973f,
                                                      0.2597721f,   -0.059806786f, 0.014249048f};
    return taps;
}

PolyBlepPostFilter::PolyBlepPostFilter() : UnitModule("PolyBlepPostFilter", 1, 1, PostFilterParameterNames())
{
}

PolyBlepPostFilter::~PolyBlepPostFilter() = default;

void PolyBlepPostFilter::SetSampleRateImpl(float /*rate*/) {}

void PolyBlepPostFilter::ClearHistory() noexcept
{
    mHistory.fill(0.0f);
    mWrite = 0;
}

void PolyBlepPostFilter::ResetImpl(bool /*full*/) noexcept
{
    ClearHistory();
}

bool PolyBlepPostFilter::Prepare(ProcessBlock& /*block*/) noexcept
{
    if (IsParameterChanged(kOn))
    {
        const bool on = GetParamValue(kOn) >= 0.5f;
        if (on && !mOn)
            ClearHistory();
        mOn = on;
    }
    return true;
}

bool PolyBlepPostFilter::ProcessImpl(ProcessBlock& block) noexcept
{
    const uint32_t frames = block.mNumFrames;
    const float* in = block.mInputs[0];
    float* out = block.mOutputs[0];
    if (!mOn)
    {
        if (out != in)
            std::copy_n(in, frames, out);
        return true;
    }
    const std::array<float, kTaps>& h = Coefficients();
    for (uint32_t i = 0; i < frames; ++i)
    {
        const float x = in[i];
        // h[k] meets the input k samples back; the newest stored sample sits
        // just before the write index.
        float y = h[0] * x;
        for (uint32_t k = 1; k < kTaps; ++k)
            y += h[k] * mHistory[(mWrite + kHistory - k) % kHistory];
        mHistory[mWrite] = x;
        mWrite = (mWrite + 1) % kHistory;
        out[i] = y;
    }
    return true;
}

} // namespace Velkaro::dsp
