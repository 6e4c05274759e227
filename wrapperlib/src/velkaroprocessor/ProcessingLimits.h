#pragma once

// Sizes every list and queue of processor hosting is built with. They are
// fixed once at construction so that nothing on the audio thread ever grows
// a container; each producer checks the capacity before it appends.

#include <cstdint>

namespace Velkaro::WrapperLib
{

// The longest host block the mixer renders in one go (a longer one goes in
// pieces of this length); also the length of every per-channel buffer of
// the hosting side.
inline constexpr uint32_t kMaxHostBlockFrames = 4096;
// Engine blocks must fit one 4096-float buffer with room for the fill
// position, so 4095 is the largest the rebufferizer takes.
inline constexpr uint32_t kMaxEngineBlockFrames = 4095;
inline constexpr uint32_t kChannelBufferFrames = 4096;

inline constexpr uint32_t kProcessorSlotCount = 3;
// Queues keep one extra storage slot: the on-screen keyboard of slot 0 also
// feeds it, nothing plays it.
inline constexpr uint32_t kStorageSlotCount = 4;

inline constexpr uint32_t kBlockValueChangeCapacity = 16384;
inline constexpr uint32_t kBlockDataChangeCapacity = 4096;
inline constexpr uint32_t kBlockMidiCapacity = 1024;
inline constexpr uint32_t kBlockOutputMidiCapacity = 256;

// The rebufferizer's own lists per engine block.
inline constexpr uint32_t kEngineBlockListCapacity = 16384;

inline constexpr uint32_t kMessageInputQueueCapacity = 4096;
inline constexpr uint32_t kParamInputQueueCapacity = 16384;
inline constexpr uint32_t kLinkedParamInputQueueCapacity = 1792;
inline constexpr uint32_t kMidiInputQueueCapacity = 1024;
inline constexpr uint32_t kMessageOutputQueueCapacity = 512;
inline constexpr uint32_t kParamOutputQueueCapacity = 512;
inline constexpr uint32_t kDataReleaseQueueCapacity = 4096;

inline constexpr uint32_t kKeyboardKeyCount = 128;
inline constexpr uint8_t kNoRememberedNote = 255;

// Parameter ids: bit 31 marks an internal parameter, the rest is
// slot * 1000000 + index.
inline constexpr uint32_t kInternalParamBit = 0x80000000u;
inline constexpr uint32_t kSlotParamIdStride = 1000000u;
inline constexpr uint32_t kNoParamId = 0xFFFFFFFFu;

// MIDI CC helper parameters: 130 controllers on each of 16 channels.
inline constexpr uint32_t kMidiControllersPerChannel = 130;
inline constexpr uint32_t kMidiChannelCount = 16;
inline constexpr uint32_t kMidiAssignableCount = kMidiControllersPerChannel * kMidiChannelCount;

// This product's own row of the instrument table.
inline constexpr int32_t kOwnInstrumentId = 53;
// The instrument that is driven through the generation-1 form whatever its
// processor reports.
inline constexpr int32_t kFirstFormInstrumentId = 16;

inline constexpr float kDefaultSampleRate = 44100.0f;
inline constexpr float kMaxSampleRate = 192000.0f;

// A rate the host hands over that no engine can run at (0, negative, not a
// number or above 192 kHz) is replaced by the default rate.
constexpr float SanitizeSampleRate(float rate) noexcept
{
    return (rate > 0.0f && rate <= kMaxSampleRate) ? rate : kDefaultSampleRate;
}

} // namespace Velkaro::WrapperLib
