#pragma once

#include "dsplib/oscillators/PolyBlepWidthOscillator.h"

namespace Velkaro::dsp
{

// Band-limited triangle with a movable peak: -1 at phase 0, +1 at the width w,
// -1 at phase 1, from the phase bundle of a PolyBlepPhaseGen on inputs 0 to
// 4; input 5 carries a per-sample width (its fractional part) when "PWMOn" is
// on. The two breaks in slope are corrected with the integrated band-limited
// step; as a hard-sync slave ("HSSlave" with "AAOn") the resets and the
// breaks on their far side are corrected too and the output is clipped to
// [-1, 1]. The width is held inside [0.001, 0.999]: the slopes divide by w
// and 1 - w.
//
// Audio thread only; allocation-free.
class PolyBlepTriangle : public PolyBlepWidthOscillator<PolyBlepTriangle, polyblep::TriangleShape>
{
public:
    PolyBlepTriangle();
    ~PolyBlepTriangle() override;

    static void SetShapeWidth(polyblep::TriangleShape& shape, float width) noexcept;
    static float BandLimited(const polyblep::TriangleShape& shape, float phase, float s, float invS) noexcept;
};

} // namespace Velkaro::dsp
