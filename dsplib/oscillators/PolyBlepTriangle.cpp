/*
 * Gives the shared width oscillator its triangle parts: setting the width, and a band-limited
 * value that corrects the plain shape around both corners.
 */
#include "dsplib/oscillators/PolyBlepTriangle.h"

#include "dsplib/oscillators/PolyBlepWidthOscillatorImpl.h"

namespace Velkaro::dsp
{

template class PolyBlepWidthOscillator<PolyBlepTriangle, polyblep::TriangleShape>;

PolyBlepTriangle::PolyBlepTriangle() : PolyBlepWidthOscillator("PolyBlepTriangle") {}

PolyBlepTriangle::~PolyBlepTriangle() = default;

void PolyBlepTriangle::SetShapeWidth(polyblep::TriangleShape& shape, float width) noexcept
{
    shape.Set(width);
}

// The two breaks in slope corrected on both sides (the same expression for
// both signs of dt).
float PolyBlepTriangle::BandLimited(const polyblep::TriangleShape& shape, float phase, float s,
                                    float invS) noexcept
{
    using namespace polyblep;
    const float w = shape.mWidth;
    const bool first = phase < w;
    // Distance past the peak, wrapped into one cycle: with w = 0.25, phase 0.1 gives 0.85 and
    // phase 0.5 gives 0.25.
    const float t = first ? phase - w + 1.0f : phase - w;
    // The peak's terms carry the opposite sign because the slope turns upward at phase 0 and
    // downward at the peak.
    return shape.Value(phase, first) -
           s * shape.mInvWidthProduct *
               (RampResidualWithin(phase * invS) + RampResidualWithin((1.0f - phase) * invS) -
                RampResidualWithin(t * invS) - RampResidualWithin((1.0f - t) * invS));
}

} // namespace Velkaro::dsp
