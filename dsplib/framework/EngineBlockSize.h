#pragma once

#include <cstdint>

namespace Velkaro::dsp
{

// Frames of one engine block at the given sample rate: 4 x round(rate x
// 0.0002494331), the product formed in single precision and rounded half away
// from zero, never below 4 (44 at 44100 Hz, 48 at 48000 Hz). A rate of 0, NaN,
// a negative rate or one above the highest supported rate (192000) gives the
// default of 44.
//
// The processor reports it as its block size and latency, and every module
// sizes its work buffers with it, so the two always agree. Pure function.
uint32_t GetEngineBlockSize(float sampleRate) noexcept;

// Block size the engine falls back on when it has no usable rate.
inline constexpr uint32_t kDefaultEngineBlockSize = 44;

// Largest block at any accepted rate (192000 Hz): buffers of this many frames
// fit every block.
inline constexpr uint32_t kMaxEngineBlockSize = 192;

// Highest sample rate any module accepts.
inline constexpr float kMaxEngineSampleRate = 192000.0f;

} // namespace Velkaro::dsp
