/*
 * Times a trigger delay on top of IGenerator, which supplies the phase. Prepare translates the
 * synced delay choice into the base generator's rate parameters, and Render then watches either
 * that phase for a wrap or a count of seconds, until mElapsed is set. From then on Render does
 * nothing until ResetImpl clears the flag and both measures.
 */
#include "dsplib/generators/SimplePhaseGenerator.h"

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "dsplib/generators/PlainIndex.h"

#include <algorithm>

namespace Velkaro::Processor
{

namespace
{

// The order must match the enum values that start at kFirstExtraParameter.
std::vector<dsp::ModuleParameter> DelayRecords()
{
    using namespace MappingTools;
    std::vector<dsp::ModuleParameter> records;
    records.emplace_back("DelayTrigSynced", SimplePhaseGenerator::kSyncedDelayCount, 0.0f, 1.0f);
    records.emplace_back("DelayTrigUnSynced", PotardMappingType::Polynomial, false, 0.0f, 2.0f, 4.0f, 0.5f);
    records.emplace_back("Active", 2u, 0.0f, 1.0f);
    return records;
}

} // namespace

const std::vector<float>& SimplePhaseGenerator::DelaySyncTable()
{
    static const std::vector<float> table = {0.03125f, 0.0625f, 0.125f, 0.25f, 0.5f, 1.0f};
    return table;
}

SimplePhaseGenerator::SimplePhaseGenerator(const std::string& name) : IGenerator(name, 0, 0, DelayRecords())
{
    SetParameterPlain(kMode, static_cast<float>(kRetriggeredLoop));
    SetSyncTable(DelaySyncTable());
}

SimplePhaseGenerator::~SimplePhaseGenerator() = default;

void SimplePhaseGenerator::SetSampleRateImpl(float rate)
{
    // Render divides by this copy to turn frames into seconds.
    mOwnSampleRate = rate;
    IGenerator::SetSampleRateImpl(rate);
}

void SimplePhaseGenerator::ResetImpl(bool full) noexcept
{
    mElapsed = false;
    mHighestPhase = 0.0f;
    mElapsedTime = 0.0f;
    IGenerator::ResetImpl(full);
}

bool SimplePhaseGenerator::Prepare(dsp::ProcessBlock& block) noexcept
{
    if (IsParameterChanged(kDelayTrigSynced))
    {
        // Clamped: a plain value set from outside may lie past the 12 delays,
        // and v / 2 indexes the sync table.
        const int32_t v = dsp::PlainToIndex(GetParamValue(kDelayTrigSynced), kSyncedDelayCount - 1);
        // Value 7 gives entry 3, a quarter, and dotted because 7 is odd. Both parameters are set
        // before the base class prepares, so that it works with the new rate in this same block.
        SetParameterPlain(kRateSynced, static_cast<float>(v / 2));
        SetParameterPlain(kRateSyncedType, (v % 2) != 0 ? 2.0f : 0.0f);
    }
    IGenerator::Prepare(block);
    return true;
}

// Must use the same test as Render, which reads the phase buffer only when synced.
bool SimplePhaseGenerator::AreStepBuffersRead() noexcept
{
    return GetParameter(kMidiSync) > 0.5f;
}

bool SimplePhaseGenerator::Render(dsp::ProcessBlock& block) noexcept
{
    // The test for an empty block also protects the index mNumFrames - 1 below, which would wrap
    // around at 0.
    if (mElapsed || block.mNumFrames == 0)
        return true;
    if (GetParameter(kMidiSync) > 0.5f)
    {
        // One synced cycle: the first block whose last phase lies below the
        // highest seen has wrapped.
        const float phase = GetPhaseBuffer()[block.mNumFrames - 1];
        // Last phases of 0.4, 0.8 and 0.1 set the flag in the third block. An equal phase does not
        // count as a wrap.
        if (phase >= mHighestPhase)
            mHighestPhase = phase;
        else
            mElapsed = true;
    }
    else
    {
        // Time advances in whole blocks: with 512 frames at 44.1 kHz, a delay of 0.1 s elapses in
        // the ninth block. A delay of 0 elapses in the first.
        mElapsedTime += static_cast<float>(block.mNumFrames) / mOwnSampleRate;
        if (mElapsedTime > GetParamValue(kDelayTrigUnSynced))
            mElapsed = true;
    }
    return true;
}

} // namespace Velkaro::Processor
