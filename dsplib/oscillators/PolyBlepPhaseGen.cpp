/*
 * Generates a phase ramp in [0, 1) with its per-sample increment, and marks each wrap or sync with
 * an event flag and the distances in samples to the next and from the last event. Prepare turns
 * changed parameters into cached flags and an increment, which ProcessImpl then reads, so it has
 * to run first. The running phase carries over from block to block. As a slave the ramp restarts
 * on incoming sync events; as a master it publishes its own event signals, and otherwise it
 * forwards the incoming ones or reports none.
 */
#include "dsplib/oscillators/PolyBlepPhaseGen.h"

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "dsplib/oscillators/PolyBlepKernels.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Velkaro::dsp
{

namespace
{

const std::vector<std::string>& PhaseGenParameterNames()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<std::string> names = {"on",      "frequency", "Phase0", "HSMaster",
                                                   "HSSlave", "HSPhase0",  "FMOn"};
    return names;
}

constexpr float kPolyBlepPhaseGenMinFrequency = 0.01f;
constexpr float kPolyBlepPhaseGenMaxFrequency = 40000.0f;

void Fill(float* out, float value, uint32_t frames) noexcept
{
    std::fill_n(out, frames, value);
}

} // namespace

PolyBlepPhaseGen::PolyBlepPhaseGen()
    : UnitModule("PolyBlepPhaseGen", kInputCount, kOutputCount, PhaseGenParameterNames())
{
    SetParameterMapping(kFrequency, MappingTools::PotardMappingType::Linear, false,
                        kPolyBlepPhaseGenMinFrequency, kPolyBlepPhaseGenMaxFrequency);
    SetParameter(kPhase0, 0.0f);
}

PolyBlepPhaseGen::~PolyBlepPhaseGen() = default;

void PolyBlepPhaseGen::SetSampleRateImpl(float rate)
{
    mSampleRate = rate;
    mInvSampleRate = 1.0f / rate;
}

void PolyBlepPhaseGen::ResetImpl(bool /*full*/) noexcept
{
    mPhase = polyblep::Wrap(GetParameter(kPhase0));
}

bool PolyBlepPhaseGen::Prepare(ProcessBlock& /*block*/) noexcept
{
    if (IsParameterChanged(kOn))
    {
        mOn = GetParamValue(kOn) >= 0.5f;
        // Either direction of the switch reloads the start phase. A change of Phase0 alone is not
        // tested here, so it leaves a running phase where it is.
        mPhase = polyblep::Wrap(GetParameter(kPhase0));
    }
    if (IsParameterChanged(kFrequency))
    {
        // A plain value set directly is taken as it is (0 and negative run
        // the phase still or backwards), but an infinite or NaN one would
        // turn every later phase into NaN: it counts as 0.
        float frequency = GetParamValue(kFrequency);
        if (!std::isfinite(frequency))
            frequency = 0.0f;
        mFrequency = frequency;
        // Cycles per sample: 440 Hz at 44100 Hz gives about 0.00998.
        mIncrement = frequency * mInvSampleRate;
        if (!std::isfinite(mIncrement))
            mIncrement = 0.0f;
        // Holds the magnitude, samples per cycle, for both directions. At increment 0 it keeps its
        // earlier value, which is harmless because ProcessImpl leaves the sample before using it.
        if (mIncrement > 0.0f)
            mInvIncrement = 1.0f / mIncrement;
        else if (mIncrement < 0.0f)
            mInvIncrement = -1.0f / mIncrement;
    }
    if (IsParameterChanged(kFMOn))
        mFM = GetParamValue(kFMOn) >= 0.5f;
    if (IsParameterChanged(kHSMaster))
        mMaster = GetParamValue(kHSMaster) >= 0.5f;
    if (IsParameterChanged(kHSSlave))
        mSlave = GetParamValue(kHSSlave) >= 0.5f;
    if (IsParameterChanged(kHSPhase0))
        mSyncPhase = GetParamValue(kHSPhase0);
    return true;
}

bool PolyBlepPhaseGen::ProcessImpl(ProcessBlock& block) noexcept
{
    const uint32_t frames = block.mNumFrames;
    float* phaseOut = block.mOutputs[kPhaseChannel];
    float* incrementOut = block.mOutputs[kIncrementChannel];
    float* eventOut = block.mOutputs[kEventChannel];
    float* toNextOut = block.mOutputs[kToNextEventChannel];
    float* sinceLastOut = block.mOutputs[kSinceLastEventChannel];

    if (!mOn)
    {
        Fill(phaseOut, 0.0f, frames);
        Fill(incrementOut, 0.0f, frames);
        Fill(eventOut, 0.0f, frames);
        // The largest float, so a slave taking the minimum of its own distance and this one keeps
        // its own.
        Fill(toNextOut, polyblep::kNoEvent, frames);
        Fill(sinceLastOut, polyblep::kNoEvent, frames);
        return true;
    }

    // These stay null while their mode is off, so each read below has to be guarded by the same
    // flag.
    const float* syncEvent = mSlave ? block.mInputs[kSyncEventInput] : nullptr;
    const float* syncToNext = mSlave ? block.mInputs[kSyncToNextInput] : nullptr;
    const float* syncSinceLast = mSlave ? block.mInputs[kSyncSinceLastInput] : nullptr;
    const float* frequencyOffset = mFM ? block.mInputs[kFrequencyOffsetInput] : nullptr;
    const float syncPhase = mSyncPhase;

    if (!mFM)
        Fill(incrementOut, mIncrement, frames);
    if (!mMaster)
    {
        if (mSlave)
        {
            std::copy_n(syncEvent, frames, eventOut);
            std::copy_n(syncToNext, frames, toNextOut);
            std::copy_n(syncSinceLast, frames, sinceLastOut);
        }
        else
        {
            Fill(eventOut, 0.0f, frames);
            Fill(toNextOut, polyblep::kNoEvent, frames);
            Fill(sinceLastOut, polyblep::kNoEvent, frames);
        }
    }

    float phase = mPhase;
    for (uint32_t i = 0; i < frames; ++i)
    {
        // The offset input is in Hz and adds to the set frequency, so the sum can be zero or
        // change sign from one sample to the next.
        const float d = mFM ? frequencyOffset[i] * mInvSampleRate + mIncrement : mIncrement;
        if (mFM)
            incrementOut[i] = d;
        const bool sync = mSlave && syncEvent[i] != 0.0f;

        float event = 0.0f;
        if (d == 0.0f)
        {
            // A still phase has no wrap of its own; a sync event still moves it.
            if (sync)
                phase = syncPhase;
        }
        else if (sync)
        {
            // Restart at the sync phase and advance by the time elapsed since
            // the master's event.
            phase = polyblep::Wrap(d * syncSinceLast[i] + syncPhase);
            event = 1.0f;
        }
        else
        {
            const float y = phase + d;
            phase = polyblep::Wrap(y);
            // Wrap changes y only when it lies outside [0, 1), so a difference means a wrap: 0.98
            // + 0.05 = 1.03 becomes 0.03 and sets the flag. A step over several cycles still
            // counts as one event.
            event = phase != y ? 1.0f : 0.0f;
        }
        phaseOut[i] = phase;

        if (!mMaster)
            continue;
        float toNext;
        float sinceLast;
        // Without movement there is no distance to a wrap, and the divisions below would be by
        // zero; only the master's events can be passed on.
        if (d == 0.0f)
        {
            if (mSlave)
            {
                eventOut[i] = syncEvent[i];
                toNextOut[i] = syncToNext[i];
                sinceLastOut[i] = syncSinceLast[i];
            }
            else
            {
                eventOut[i] = 0.0f;
                toNextOut[i] = polyblep::kNoEvent;
                sinceLastOut[i] = polyblep::kNoEvent;
            }
            continue;
        }
        if (mFM)
        {
            if (d > 0.0f)
            {
                // Rising phase: at 0.75 with d = 0.1 the wrap is 2.5 samples ahead and the last
                // one 7.5 behind.
                toNext = (1.0f - phase) / d;
                sinceLast = phase / d;
            }
            else
            {
                // Falling phase wraps at 0, so the roles swap; both numerator and d are negative
                // or zero, which keeps the distances non-negative.
                toNext = -phase / d;
                sinceLast = (phase - 1.0f) / d;
            }
        }
        else if (mIncrement > 0.0f)
        {
            toNext = (1.0f - phase) * mInvIncrement;
            sinceLast = phase * mInvIncrement;
        }
        else
        {
            // The inverse is already positive here, so no sign change is needed, unlike in the FM
            // branch.
            toNext = phase * mInvIncrement;
            sinceLast = (1.0f - phase) * mInvIncrement;
        }
        if (mSlave)
        {
            // A master event is an event of the slave as well.
            toNext = std::min(toNext, syncToNext[i]);
            // After a restart at a non-zero sync phase the ramp alone misleads: phase 0.255 with d
            // = 0.01 suggests 25.5 samples, while the sync was 0.5 ago, and the minimum picks 0.5.
            sinceLast = std::min(sinceLast, syncSinceLast[i]);
        }
        eventOut[i] = event;
        toNextOut[i] = toNext;
        sinceLastOut[i] = sinceLast;
    }
    mPhase = phase;
    return true;
}

} // namespace Velkaro::dsp
