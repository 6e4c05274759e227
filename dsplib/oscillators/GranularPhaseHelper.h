#pragma once

#include "dsplib/generators/IGenerator.h"

namespace Velkaro::dsp
{

// The grain clock of the granular sample oscillator: a generator that
// renders nothing. Its per-block phase, cycle-start marks and cycle counts
// (IGenerator's buffers) tell the oscillator when to start grains.
// One input (the rate modulation), no output, the generator's 13 standard
// parameters and no others.
//
// Audio thread only, as its base.
class GranularPhaseHelper : public IGenerator
{
public:
    static constexpr uint32_t kParameterCount = IGenerator::kParameterCount;

    GranularPhaseHelper();
    ~GranularPhaseHelper() override;

    // Replaces the tempo-synced rates by the grain rate list (2 bars down to
    // 1/256) and steps "RateSynced" over it. Allocates: set-up only.
    void UseGrainRates();

protected:
    bool Render(ProcessBlock& block) noexcept override;
};

} // namespace Velkaro::dsp
