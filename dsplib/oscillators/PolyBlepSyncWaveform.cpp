/*
 * Copies changed switch parameters into plain members, with 0.5 as the on threshold, and clears
 * the sync memory on a reset and when the on or slave switch changes.
 */
#include "dsplib/oscillators/PolyBlepSyncWaveform.h"

namespace Velkaro::dsp
{

PolyBlepSyncWaveform::PolyBlepSyncWaveform(const std::string& name, uint32_t maxInputs,
                                           const std::vector<std::string>& names)
    : UnitModule(name, maxInputs, 1, names)
{
}

void PolyBlepSyncWaveform::SetSampleRateImpl(float /*rate*/) {}

void PolyBlepSyncWaveform::ResetImpl(bool /*full*/) noexcept
{
    mMemory.mLast = 0.0f;
}

void PolyBlepSyncWaveform::PrepareSwitches(uint32_t fmOnIndex) noexcept
{
    if (IsParameterChanged(kOn))
    {
        mOn = GetParamValue(kOn) >= 0.5f;
        mMemory.mLast = 0.0f;
    }
    if (IsParameterChanged(kHSSlave))
    {
        mSlave = GetParamValue(kHSSlave) >= 0.5f;
        mMemory.mLast = 0.0f;
    }
    // Unlike the two switches above, a change of anti-aliasing leaves the sync memory as it is.
    if (IsParameterChanged(kAAOn))
        mAA = GetParamValue(kAAOn) >= 0.5f;
    if (IsParameterChanged(fmOnIndex))
        mFM = GetParamValue(fmOnIndex) >= 0.5f;
    // Kept as a number rather than compared with 0.5, since it is a phase.
    if (IsParameterChanged(kHSPhase0))
        mPhase0 = GetParamValue(kHSPhase0);
}

} // namespace Velkaro::dsp
