/*
 * Renders blocks of a waveform with a movable width point. Prepare pulls changed switches and the
 * width into members, and ProcessImpl turns the phase and increment inputs into samples from them.
 * A block takes one of three paths: silence when off, the sync corrector for an anti-aliased
 * slave, and otherwise the derived band-limited value or the plain shape.
 */
#pragma once

// Member functions of PolyBlepWidthOscillator; included only by the .cpp files
// of the waveforms that instantiate it.

#include "dsplib/oscillators/PolyBlepWidthOscillator.h"

#include <algorithm>
#include <cmath>

namespace Velkaro::dsp
{

template <typename Derived, typename Shape>
const std::vector<std::string>& PolyBlepWidthOscillator<Derived, Shape>::ParameterNames()
{
    // The order must match the parameter indices: the four inherited switches, then "PulseWidth"
    // at 4, "PWMOn" at 5 and "FMOn" at 6.
    static const std::vector<std::string> names = {"on",         "HSSlave", "HSPhase0", "AAOn",
                                                   "PulseWidth", "PWMOn",   "FMOn"};
    return names;
}

template <typename Derived, typename Shape>
PolyBlepWidthOscillator<Derived, Shape>::PolyBlepWidthOscillator(const std::string& name)
    : PolyBlepSyncWaveform(name, 6, ParameterNames())
{
}

template <typename Derived, typename Shape>
bool PolyBlepWidthOscillator<Derived, Shape>::Prepare(ProcessBlock& /*block*/) noexcept
{
    PrepareSwitches(kFMOn);
    if (IsParameterChanged(kPWMOn))
        mPWM = GetParamValue(kPWMOn) >= 0.5f;
    if (IsParameterChanged(kPulseWidth))
        Derived::SetShapeWidth(mShape, GetParamValue(kPulseWidth));
    return true;
}

template <typename Derived, typename Shape>
bool PolyBlepWidthOscillator<Derived, Shape>::ProcessImpl(ProcessBlock& block) noexcept
{
    const uint32_t frames = block.mNumFrames;
    float* out = block.mOutputs[0];
    if (!mOn)
    {
        std::fill_n(out, frames, 0.0f);
        return true;
    }
    const float* phase = block.mInputs[0];
    const float* increment = block.mInputs[1];
    // Null stands for no width modulation; both loops test the pointer, not mPWM.
    const float* width = mPWM ? block.mInputs[5] : nullptr;
    // An empty block has no first increment to read.
    const float blockDt = frames > 0 ? increment[0] : 0.0f;
    // Per-sample widths shape a copy: the pulled "PulseWidth" applies again
    // once the modulation stops.
    Shape shape = mShape;

    if (mAA && mSlave)
    {
        const float* event = block.mInputs[2];
        const float* toNext = block.mInputs[3];
        const float* sinceLast = block.mInputs[4];
        for (uint32_t i = 0; i < frames; ++i)
        {
            // Subtracting the floor gives a fractional part for negative input too: -0.25 becomes
            // 0.75.
            if (width != nullptr)
                Derived::SetShapeWidth(shape, width[i] - std::floor(width[i]));
            // The reset's own phase and slope follow each sample's increment;
            // sign, distances and window follow the block's unless FM is on.
            const float dt = mFM ? increment[i] : blockDt;
            out[i] = polyblep::SyncSample(shape, mMemory, phase[i], mPhase0, dt, increment[i], toNext[i],
                                          sinceLast[i], event[i] != 0.0f);
        }
        return true;
    }
    const bool perSampleDt = mFM;
    const float blockS = std::fabs(blockDt);
    // Without FM one reciprocal serves the whole block. The 0 for a zero increment is not used,
    // because the loop tests s first.
    const float blockInvS = blockS != 0.0f ? 1.0f / blockS : 0.0f;
    for (uint32_t i = 0; i < frames; ++i)
    {
        if (width != nullptr)
            Derived::SetShapeWidth(shape, width[i] - std::floor(width[i]));
        const float s = perSampleDt ? std::fabs(increment[i]) : blockS;
        // A standing phase has no correction window and 1 / s would divide by zero, so the plain
        // shape is written.
        if (!mAA || s == 0.0f)
        {
            out[i] = shape.Value(phase[i], shape.FirstSegment(phase[i]));
            continue;
        }
        const float invS = perSampleDt ? 1.0f / s : blockInvS;
        out[i] = Derived::BandLimited(shape, phase[i], s, invS);
    }
    return true;
}

} // namespace Velkaro::dsp
