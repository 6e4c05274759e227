#include "dsplib/oscillators/PolyBlepSquare.h"

#include "dsplib/oscillators/PolyBlepWidthOscillatorImpl.h"

namespace Velkaro::dsp
{

template class PolyBlepWidthOscillator<PolyBlepSquare, polyblep::SquareShape>;

PolyBlepSquare::PolyBlepSquare() : PolyBlepWidthOscillator("PolyBlepSquare")
{
    // No width until the first Prepare after a hard reset pulls one.
    mShape.mWidth = -1.0f;
}

PolyBlepSquare::~PolyBlepSquare() = default;

void PolyBlepSquare::SetShapeWidth(polyblep::SquareShape& shape, float width) noexcept
{
    // NaN counts as 0.
    shape.mWidth = width > 0.0f ? (width < 1.0f ? width : 1.0f) : 0.0f;
}

// The two steps corrected ahead and behind (the same expression for both
// signs of dt).
float PolyBlepSquare::BandLimited(const polyblep::SquareShape& shape, float phase, float /*s*/,
                                  float invS) noexcept
{
    using namespace polyblep;
    const float w = shape.mWidth;
    const float t = phase < w ? phase - w + 1.0f : phase - w;
    return (phase < w ? 1.0f : -1.0f) + StepResidualWithin(phase * invS) -
           StepResidualWithin((1.0f - phase) * invS) - StepResidualWithin(t * invS) +
           StepResidualWithin((1.0f - t) * invS);
}

} // namespace Velkaro::dsp
