#pragma once

#include "dsplib/oscillators/PolyBlepWidthOscillator.h"

namespace Velkaro::dsp
{

// Band-limited pulse: +1 below the width w, -1 from it, from the phase bundle
// of a PolyBlepPhaseGen on inputs 0 to 4; input 5 carries a per-sample width
// (its fractional part) when "PWMOn" is on. Both steps (wrap and width point)
// are corrected with the polynomial band-limited step; as a hard-sync slave
// ("HSSlave" with "AAOn") the resets and the steps on their far side are
// corrected too and the output is clipped to [-1, 1].
//
// Audio thread only; allocation-free.
class PolyBlepSquare : public PolyBlepWidthOscillator<PolyBlepSquare, polyblep::SquareShape>
{
public:
    PolyBlepSquare();
    ~PolyBlepSquare() override;

    static void SetShapeWidth(polyblep::SquareShape& shape, float width) noexcept;
    static float BandLimited(const polyblep::SquareShape& shape, float phase, float s, float invS) noexcept;
};

} // namespace Velkaro::dsp
