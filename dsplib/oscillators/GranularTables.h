#pragma once

#include <array>
#include <cstdint>

namespace Velkaro::dsp::granular
{

// The value tables of the granular sample oscillator. Compile-time constants:
// they exist before any module and are only ever read.

// Grain lengths in bars of the stepped "GrainSizeSynced".
inline constexpr std::array<float, 7> kSyncedGrainSizes = {1.0f / 64, 1.0f / 32, 1.0f / 16, 1.0f / 8,
                                                           1.0f / 4,  1.0f / 2,  1.0f};

// The phase helper's tempo-synced grain rates, lengths in bars.
inline constexpr std::array<float, 10> kSyncedRates = {
    2.0f, 1.0f, 1.0f / 2, 1.0f / 4, 1.0f / 8, 1.0f / 16, 1.0f / 32, 1.0f / 64, 1.0f / 128, 1.0f / 256};

// Grain length relative to the grain period, of the stepped "GrainSizeRatio".
inline constexpr std::array<float, 7> kGrainSizeRatios = {1.0f / 16, 1.0f / 8, 1.0f / 4, 1.0f / 2,
                                                          1.0f,      2.0f,     4.0f};

// Per unison voice: added (scaled) to a grain's position before clamping, so
// the voices read different places of the sample.
inline constexpr std::array<float, 8> kVoiceOffsets = {0, 791, 636, 580, 452, 306, 202, 105};

// Grains per voice of the stepped "MaxGrains".
inline constexpr std::array<uint32_t, 10> kGrainCounts = {3, 4, 6, 8, 12, 16, 32, 64, 128, 256};

// Slots of the eight per-voice grain pools and of the ninth pool.
inline constexpr uint32_t kVoicePoolSlots = 258;
inline constexpr uint32_t kSharedPoolSlots = 20;
inline constexpr uint32_t kVoicePoolCount = 8;

} // namespace Velkaro::dsp::granular
