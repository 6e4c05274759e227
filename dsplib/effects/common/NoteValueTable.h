#pragma once

#include <array>
#include <cstdint>

namespace Velkaro::dsp
{

// Tempo-synchronised echo times, in whole notes, shortest first: 1/32 to 8.
// A whole note lasts 240 / tempo seconds (four beats). The tempo-synced
// delays index it with a stepped parameter of one value per entry and keep
// their own copy.
inline constexpr std::array<float, 9> kNoteValueTable = {0.03125f, 0.0625f, 0.125f, 0.25f, 0.5f,
                                                         1.0f,     2.0f,    4.0f,   8.0f};
inline constexpr int32_t kLastNoteValue = static_cast<int32_t>(kNoteValueTable.size()) - 1;

// Seconds per whole note at a tempo in beats per minute.
inline constexpr float kSecondsPerWholeNoteAtOneBpm = 240.0f;

} // namespace Velkaro::dsp
