#pragma once

#include "dsplib/oscillators/PolyBlepKernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Velkaro::dsp::polyblep
{

// The three piecewise waveforms as the hard-sync corrector sees them: a value
// per phase, a slope per phase, and their own discontinuities (a step or a
// break in slope at a fixed phase). A shape is "in its first segment" below
// the width point; the saw has a single segment.
//
// Step heights and slope changes are given for a phase crossing upwards; the
// corrector turns them round for a phase running backwards.
struct Discontinuity
{
    float mPosition; // phase, 0 for the wrap
    float mStep;     // value after minus value before
    float mSlope;    // slope per phase after minus before
};

struct SawShape
{
    static constexpr uint32_t kCount = 1;

    float Value(float phase, bool /*first*/) const noexcept { return 2.0f * phase - 1.0f; }
    float Slope(bool /*first*/) const noexcept { return 2.0f; }
    bool FirstSegment(float /*phase*/) const noexcept { return true; }
    bool FirstSegmentArriving(float /*phase*/, float /*dt*/) const noexcept { return true; }
    Discontinuity Get(uint32_t /*k*/) const noexcept { return {0.0f, -2.0f, 0.0f}; }
};

// +1 below the width w, -1 from it.
struct SquareShape
{
    static constexpr uint32_t kCount = 2;
    float mWidth = 0.5f;

    float Value(float /*phase*/, bool first) const noexcept { return first ? 1.0f : -1.0f; }
    float Slope(bool /*first*/) const noexcept { return 0.0f; }
    bool FirstSegment(float phase) const noexcept { return phase < mWidth; }
    // The level held just before a reset at this phase: at w itself the
    // phase arrives from below unless it runs backwards.
    bool FirstSegmentArriving(float phase, float dt) const noexcept
    {
        return phase < mWidth || (phase == mWidth && !(dt < 0.0f));
    }
    Discontinuity Get(uint32_t k) const noexcept
    {
        return k == 0 ? Discontinuity{0.0f, 2.0f, 0.0f} : Discontinuity{mWidth, -2.0f, 0.0f};
    }
};

// -1 at phase 0, +1 at the peak w, -1 at phase 1. The width must lie strictly
// inside (0, 1); Set keeps it there.
struct TriangleShape
{
    static constexpr uint32_t kCount = 2;
    static constexpr float kMinWidth = 0.001f;
    static constexpr float kMaxWidth = 0.999f;

    float mWidth = 0.5f;
    float mRise = 4.0f;            // 2 / w
    float mFall = -4.0f;           // -2 / (1 - w)
    float mFallOffset = 3.0f;      // (1 + w) / (1 - w)
    float mInvWidthProduct = 4.0f; // 1 / (w (1 - w))

    void Set(float width) noexcept
    {
        // NaN and the ends would divide by zero below.
        const float w = width > kMinWidth ? (width < kMaxWidth ? width : kMaxWidth) : kMinWidth;
        mWidth = w;
        mRise = 2.0f / w;
        mFall = -2.0f / (1.0f - w);
        mFallOffset = (1.0f + w) / (1.0f - w);
        mInvWidthProduct = 1.0f / (w * (1.0f - w));
    }

    float Value(float phase, bool first) const noexcept
    {
        return first ? mRise * phase - 1.0f : mFall * phase + mFallOffset;
    }
    float Slope(bool first) const noexcept { return first ? mRise : mFall; }
    bool FirstSegment(float phase) const noexcept { return phase < mWidth; }
    bool FirstSegmentArriving(float phase, float dt) const noexcept
    {
        return phase < mWidth || (phase == mWidth && !(dt < 0.0f));
    }
    Discontinuity Get(uint32_t k) const noexcept
    {
        const float change = 2.0f * mInvWidthProduct; // 2/w + 2/(1 - w)
        return k == 0 ? Discontinuity{0.0f, 0.0f, change} : Discontinuity{mWidth, 0.0f, -change};
    }
};

// Hard-sync memory of a waveform: the phase the generator will have when the
// coming reset happens (U) and the one it had at the last reset (P).
struct SyncMemory
{
    float mComing = 0.0f;
    float mLast = 0.0f;
};

// Phase distance from a discontinuity at `position` to `phase` going upwards,
// in [0, 1).
inline float PhaseAbove(float phase, float position) noexcept
{
    const float q = phase - position;
    return q < 0.0f ? q + 1.0f : q;
}

// The correction one discontinuity adds at distance tau, on the side before
// it (ahead) or after it. direction is +1 or -1 (the sign of dt), s = |dt|.
inline float OwnCorrection(const Discontinuity& d, float tau, bool ahead, float direction, float s) noexcept
{
    float correction = 0.0f;
    if (d.mStep != 0.0f)
    {
        const float half = 0.5f * direction * d.mStep;
        correction += (ahead ? -half : half) * StepResidual(tau);
    }
    if (d.mSlope != 0.0f)
        correction -= 0.5f * d.mSlope * s * RampResidual(tau);
    return correction;
}

// The correction of a reset from phase `from` to phase0 at distance tau.
// slopeDt is the increment that scales the slope change.
template <class Shape>
float ResetCorrection(const Shape& shape, float from, float phase0, float tau, bool ahead, float dt,
                      float slopeDt) noexcept
{
    if (from == phase0)
        return 0.0f; // the phase stays: no step, no break
    const bool fromFirst = shape.FirstSegmentArriving(from, dt);
    const bool toFirst = shape.FirstSegment(phase0);
    const float half = 0.5f * (shape.Value(phase0, toFirst) - shape.Value(from, fromFirst));
    float correction = (ahead ? -half : half) * StepResidual(tau);
    const float slopeChange = (shape.Slope(toFirst) - shape.Slope(fromFirst)) * slopeDt;
    if (slopeChange != 0.0f)
        correction -= 0.5f * slopeChange * RampResidual(tau);
    return correction;
}

// One sample of a waveform under hard sync: its own discontinuities, the
// coming and the last reset, and the own discontinuities on the far side of
// each reset, all within two samples; clipped to [-1, 1].
//   dt: increment for the sign, the distances and the window;
//   slopeDt: increment for U and the slope factor of every correction (a
//     sample's own, or dt);
//   toNext, sinceLast: samples to the next and since the last reset;
//   event: the phase was reset at this sample.
template <class Shape>
float SyncSample(const Shape& shape, SyncMemory& memory, float phase, float phase0, float dt, float slopeDt,
                 float toNext, float sinceLast, bool event) noexcept
{
    if (event)
        memory.mLast = memory.mComing;

    float y = shape.Value(phase, shape.FirstSegment(phase));
    if (dt == 0.0f)
    {
        if (toNext < 2.0f)
        {
            memory.mComing = phase;
            y += ResetCorrection(shape, phase, phase0, toNext, true, dt, slopeDt);
        }
        if (sinceLast < 2.0f)
            y += ResetCorrection(shape, memory.mLast, phase0, sinceLast, false, dt, slopeDt);
        return std::clamp(y, -1.0f, 1.0f);
    }

    const bool up = dt > 0.0f;
    const float direction = up ? 1.0f : -1.0f;
    const float s = std::fabs(dt);
    const float invS = 1.0f / s;
    // A break in slope changes the slope per sample by the sample's own
    // increment, also where the distances follow the block's.
    const float slopeS = std::fabs(slopeDt);

    // Ahead.
    if (toNext < 2.0f)
    {
        float coming = phase + slopeDt * toNext;
        if (up && (1.0f - phase) * invS < toNext)
            coming -= 1.0f;
        if (!up && coming < 0.0f)
            coming += 1.0f;
        if (!(coming >= 0.0f && coming < 1.0f))
            coming = Wrap(coming); // a per-sample increment far from the block's
        memory.mComing = coming;
        for (uint32_t k = 0; k < Shape::kCount; ++k)
        {
            const Discontinuity d = shape.Get(k);
            const float q = PhaseAbove(phase, d.mPosition);
            const float distance = (up ? 1.0f - q : q) * invS;
            if (distance < 2.0f && distance < toNext)
                y += OwnCorrection(d, distance, true, direction, slopeS);
            const float q0 = PhaseAbove(phase0, d.mPosition);
            const float after = toNext + (up ? 1.0f - q0 : q0) * invS;
            if (after < 2.0f)
                y += OwnCorrection(d, after, true, direction, slopeS);
        }
        y += ResetCorrection(shape, coming, phase0, toNext, true, dt, slopeDt);
    }
    else
    {
        for (uint32_t k = 0; k < Shape::kCount; ++k)
        {
            const Discontinuity d = shape.Get(k);
            const float q = PhaseAbove(phase, d.mPosition);
            const float distance = (up ? 1.0f - q : q) * invS;
            if (distance < 2.0f)
                y += OwnCorrection(d, distance, true, direction, slopeS);
        }
    }

    // Behind.
    if (sinceLast < 2.0f)
    {
        // Equal phases mean no travel yet: the reset lands on the sample.
        float travelled = up ? phase - phase0 : phase0 - phase;
        if (travelled < 0.0f)
            travelled += 1.0f;
        const float last = memory.mLast;
        for (uint32_t k = 0; k < Shape::kCount; ++k)
        {
            const Discontinuity d = shape.Get(k);
            const float q = PhaseAbove(phase, d.mPosition);
            const float q0 = PhaseAbove(phase0, d.mPosition);
            const bool crossed = up ? q < q0 : q > q0;
            const float distance = (up ? q : 1.0f - q) * invS;
            if (crossed && distance < 2.0f)
                y += OwnCorrection(d, distance, false, direction, slopeS);
            const float qLast = PhaseAbove(last, d.mPosition);
            const float before = ((up ? qLast : 1.0f - qLast) + travelled) * invS;
            if (before < 2.0f)
                y += OwnCorrection(d, before, false, direction, slopeS);
        }
        y += ResetCorrection(shape, last, phase0, sinceLast, false, dt, slopeDt);
    }
    else
    {
        for (uint32_t k = 0; k < Shape::kCount; ++k)
        {
            const Discontinuity d = shape.Get(k);
            const float q = PhaseAbove(phase, d.mPosition);
            const float distance = (up ? q : 1.0f - q) * invS;
            if (distance < 2.0f)
                y += OwnCorrection(d, distance, false, direction, slopeS);
        }
    }
    return std::clamp(y, -1.0f, 1.0f);
}

} // namespace Velkaro::dsp::polyblep
