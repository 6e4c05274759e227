#include "dsplib/effects/ScaleQuantizer.h"

#include <cmath>

namespace Velkaro::dsp
{

namespace
{

// Offsets beyond this many semitones are far outside any musical use; the
// bound keeps the integer conversion of Quantize defined for any float.
constexpr float kLargestOffset = 16777216.0f;

} // namespace

ScaleQuantizer::ScaleQuantizer() noexcept
{
    mNotes.fill(kNotInScale);
    mNotes[0] = 0;
}

void ScaleQuantizer::SetScale(uint32_t mask) noexcept
{
    const uint32_t scale = (mask >= 1 && mask <= kFullMask) ? mask : 1u;

    mMap[0] = 0; // the root always belongs, whatever bit 0 says
    for (uint32_t k = 1; k < kOctave; ++k)
        mMap[k] = ((scale >> k) & 1u) != 0 ? k : kNotInScale;

    // Each missing semitone takes the nearest scale note, searched around the
    // octave both ways; a tie goes downward. The root ends every search.
    for (uint32_t k = 1; k < kOctave; ++k)
    {
        if (mMap[k] == k)
            continue;
        uint32_t up = 1;
        while (mMap[(k + up) % kOctave] != (k + up) % kOctave)
            ++up;
        uint32_t down = 1;
        while (mMap[(k + kOctave - down) % kOctave] != (k + kOctave - down) % kOctave)
            ++down;
        const uint32_t target = down <= up ? (k + kOctave - down) % kOctave : (k + up) % kOctave;
        mMap[k] = mMap[target];
    }

    // A semitone snapped upward across the root lands on the next octave's.
    for (uint32_t k = 1; k < kOctave; ++k)
        if (mMap[k] < mMap[k - 1])
            mMap[k] += kOctave;

    mLowest = static_cast<float>(mMap[0]);
    mHighest = 0.0f;
    for (uint32_t k = 0; k < kOctave; ++k)
        if (mMap[k] < kOctave)
            mHighest = static_cast<float>(mMap[k]);

    mNotes.fill(kNotInScale);
    mNotes[0] = mMap[0];
    mCount = 1;
    for (uint32_t k = 1; k < kOctave; ++k)
    {
        if (mMap[k] < kOctave && mMap[k] != mNotes[mCount - 1])
            mNotes[mCount++] = mMap[k];
    }
}

int32_t ScaleQuantizer::Quantize(float semitones) const noexcept
{
    float magnitude = std::fabs(semitones);
    if (!(magnitude <= kLargestOffset)) // also NaN
        magnitude = std::isnan(magnitude) ? 0.0f : kLargestOffset;
    const auto whole = static_cast<int32_t>(magnitude);
    const int32_t octave = static_cast<int32_t>(kOctave);
    if (semitones >= 0.0f || whole == 0)
    {
        const int32_t pitchClass = whole % octave;
        return whole + static_cast<int32_t>(mMap[static_cast<uint32_t>(pitchClass)]) - pitchClass;
    }
    const int32_t octavesBelow = (whole - 1) / octave;
    const int32_t mirrored = (octave - whole % octave) % octave;
    return -octave * octavesBelow - octave + static_cast<int32_t>(mMap[static_cast<uint32_t>(mirrored)]);
}

} // namespace Velkaro::dsp
