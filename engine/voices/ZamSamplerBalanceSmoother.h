#pragma once

#include "dsplib/framework/Smoother.h"

namespace Velkaro::Processor
{

// A voice's sample-balance gain, smoothed so that a change of balance or of
// playing direction does not click: a one-pole low-pass of 0.01 s (a 2 ms
// time constant at one step per frame), starting at 0. The zone snaps it
// when its voice starts and at every reset.
class ZamSamplerBalanceSmoother : public dsp::SmootherLPF
{
public:
    // The float 0.01 widened, the time the zone has always smoothed with.
    static constexpr double kTime = 0.01f;

    ZamSamplerBalanceSmoother() noexcept : dsp::SmootherLPF(kTime) {}
};

} // namespace Velkaro::Processor
