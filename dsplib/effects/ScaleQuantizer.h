#pragma once

#include <array>
#include <cstdint>

namespace Velkaro::dsp
{

// Snaps semitone offsets onto a scale given as a 12-bit mask of allowed
// pitch classes (bit k allows pitch class k; the root, class 0, always
// belongs). A plain record owned by its oscillator: SetScale rebuilds it when
// the scale changes (a dozen steps, no allocation), Quantize reads it on the
// audio thread. Not shared between threads.
struct ScaleQuantizer
{
    static constexpr uint32_t kOctave = 12;
    // Marks a semitone outside the scale while the table is built, and fills
    // the unused entries of mNotes.
    static constexpr uint32_t kNotInScale = 13;
    static constexpr uint32_t kFullMask = 0xFFFu;

    // mMap[k]: the scale note for semitone k, non-decreasing, 0..12 (12 is
    // the root of the next octave, reached by snapping upward past 11).
    std::array<uint32_t, kOctave> mMap{};
    // Distinct scale notes below 12 (1..12 of them), ascending.
    uint32_t mCount = 1;
    std::array<uint32_t, kOctave> mNotes{};
    float mLowest = 0.0f;
    float mHighest = 0.0f; // highest scale note of the first octave

    ScaleQuantizer() noexcept;

    // A mask outside 1..4095 counts as 1 (the root alone).
    void SetScale(uint32_t mask) noexcept;

    // The scale note for a semitone offset, truncated towards zero to whole
    // semitones first; negative offsets mirror the octaves below the root.
    int32_t Quantize(float semitones) const noexcept;
    float QuantizeToFloat(float semitones) const noexcept { return static_cast<float>(Quantize(semitones)); }
};

// The same decoding under the names the oscillators call it by.
struct PolyBlepFlags
{
    static void Decode(ScaleQuantizer& table, uint32_t mask) noexcept { table.SetScale(mask); }
};

inline void BuildScaleTable(ScaleQuantizer& table, uint32_t mask) noexcept
{
    table.SetScale(mask);
}

} // namespace Velkaro::dsp
