/*
 * The constructor gives the base one input, no outputs and no extra names; UseGrainRates hands it
 * a copy of the constant rates, and Render succeeds without touching the block.
 */
#include "dsplib/oscillators/GranularPhaseHelper.h"

#include "dsplib/oscillators/GranularTables.h"

#include <vector>

namespace Velkaro::dsp
{

GranularPhaseHelper::GranularPhaseHelper()
    : IGenerator("GranularPhaseHelper", 1, 0, std::vector<std::string>{})
{
}

GranularPhaseHelper::~GranularPhaseHelper() = default;

void GranularPhaseHelper::UseGrainRates()
{
    SetSyncTable(std::vector<float>(granular::kSyncedRates.begin(), granular::kSyncedRates.end()));
}

bool GranularPhaseHelper::Render(ProcessBlock& /*block*/) noexcept
{
    return true;
}

} // namespace Velkaro::dsp
