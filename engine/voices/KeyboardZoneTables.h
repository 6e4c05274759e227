#pragma once

#include "dsplib/framework/ModuleParameter.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Velkaro::Processor
{

// The fixed tables and pure rules of a keyboard zone that do not depend on
// its effect-slot type: the own parameter records, the note frequencies, the
// polyphony steps, the sample-path routing and the key / velocity crossfade.
// Everything except MakeZoneOwnParameters is noexcept and allocation-free, so
// the zone's audio path may call it.
namespace KeyboardZoneTables
{

// The zone's own records, zone-local 1420 onwards, in this order.
enum OwnParameter : uint32_t
{
    kLink = 0,
    kSamplePath,
    kLowNote,
    kHighNote,
    kLowFadeNote,
    kHighFadeNote,
    kLowVel,
    kHighVel,
    kLowFadeVel,
    kHighFadeVel,
    kRootNote,
    kLoop,
    kLoopInRelease,
    kSolo,
    kMute,
    kDACMode,
    kPolyphony,
    kSampleBalance,
    kPlayDirection,
    kVelFilterQAmt,
    kVelFilterEnvAttackAmt,
    kAlternateVCAPanAmt,
    kVelVCAEnvAttackAmt,
    kMasterTune,
    kMasterTranspose,
    kPitchBend,
    kModWheel,
    kAftertouch,
    kPitchWheelAmount,
    kVelocityControlAmount,
    kKeyboardContolAmount,
    kAftertouchControlAmount,
    kPitchwheelControlAmount,
    kModwheelControlAmount,
    kVelocityControlDest,
    kKeyboardControlDest,
    kAftertouchControlDest,
    kPitchWheelControlDest,
    kModWheelControlDest,
    kPlayheadPosition,
    kVu_Output,
    kMTS_ContinuousUpdate,
    kOwnParameterCount,
};

// Member positions in a zone's container.
enum Member : std::size_t
{
    kOwned = 0,
    kOffsets,
    kSampler,
    kFilterEnvelope,
    kFilter,
    kAmplifierEnvelope,
    kAmplifier,
    kLfo,
    kEffect,
    kModulations,
    kTriggerDelay,
    kDac,
    kKiller,
    kMeterLeft,
    kMeterRight,
};

// Modulation rows the zone writes or wires (sources s, destinations d).
enum Source : uint32_t
{
    kSourceLfo = 0,
    kSourceFilterEnvelope = 1,
    kSourceAmplifierEnvelope = 2,
    kSourceVelocity = 3,
    kSourceKeyboard = 4,
    kSourceKeyboardScaled = 5,
    kSourceModWheel = 6,
    kSourcePitchBend = 7,
    kSourceAftertouch = 8,
    kSourceAlternate = 9,
    kSourceConstant = 10,
    kSourceTranspose = 13,
};
enum Destination : uint32_t
{
    kDestFine = 0,
    kDestCutoff = 1,
    kDestResonance = 2,
    kDestEnvelope = 3,
    kDestWindow = 4,
    kDestPan = 5,
    kDestAmpAttack = 6,
    kDestAmpDecay = 7,
    kDestAmpSustain = 8,
    kDestAmpRelease = 9,
    kDestFilterAttack = 10,
    kDestFilterDecay = 11,
    kDestFilterSustain = 12,
    kDestFilterRelease = 13,
    kDestFrequency = 14,
    kDestLfoRate = 15,
    kDestPitch = 18,
    kDestEffect = 19,
};

// The destinations a voice's envelopes and LFO read (their times, sustain
// levels and the LFO's rate).
inline constexpr uint64_t kVoiceGeneratorInputs =
    uint64_t{1} << kDestAmpAttack | uint64_t{1} << kDestAmpDecay | uint64_t{1} << kDestAmpSustain |
    uint64_t{1} << kDestAmpRelease | uint64_t{1} << kDestFilterAttack | uint64_t{1} << kDestFilterDecay |
    uint64_t{1} << kDestFilterSustain | uint64_t{1} << kDestFilterRelease | uint64_t{1} << kDestLfoRate;
static_assert(kVoiceGeneratorInputs == 0xBFC0);

// The zone's modulation matrix has 14 source rows per destination; an
// entry is numbered destination-major.
inline constexpr uint32_t kMatrixSourceCount = 14;
constexpr uint32_t MatrixEntry(Destination destination, Source source) noexcept
{
    return destination * kMatrixSourceCount + source;
}

// The effect slot's "Dry_Wet" within the slot's band of the zone: after its
// types' bands and the variant's five records.
inline constexpr uint32_t kEffectDryWet = 155;

inline constexpr uint32_t kNumVoices = 32;
inline constexpr uint32_t kZoneParameterCount = 1462;
inline constexpr uint32_t kFirstZoneFlatIndex = 39;
inline constexpr uint32_t kSamplePathLocalIndex = 1421;

// The engine's flat index of zone k's (1..8) local index.
constexpr uint32_t ZoneFlatIndex(uint32_t zone, uint32_t local) noexcept
{
    return kFirstZoneFlatIndex + kZoneParameterCount * (zone - 1) + local;
}
// The flat index under which the synth routes zone k's sample-path data:
// the flat index of its "SamplePath" record.
constexpr uint32_t ZoneSamplePathDataIndex(uint32_t zone) noexcept
{
    return ZoneFlatIndex(zone, kSamplePathLocalIndex);
}
inline constexpr uint32_t kMaxPathBytes = 256;
// Tuning reference of a fresh zone, Hz: the record's range starts at 400, a
// zone tuned there would play more than a semitone flat.
inline constexpr float kDefaultMasterTune = 440.0f;

// The 42 records with their kinds and ranges. Records whose range is
// bipolar (-1 to 1) start at their centre, plain 0, and "MasterTune" at
// 440 Hz, so a fresh zone plays in tune and unmodulated; every other record
// starts at normalised 0. Allocates (construction only).
std::vector<dsp::ModuleParameter> MakeZoneOwnParameters();

// 440 x 2^((n - 69) / 12) for note n; n outside 0..127 is clamped.
float NoteFrequency(int32_t note) noexcept;

// Voices allowed by a "Polyphony" step (0 mono, 1 mono legato, 2..10 poly
// with 2, 3, 4, 5, 6, 7, 8, 16, 32 voices); a step outside 0..10 is clamped.
uint32_t PolyphonyVoices(int32_t step) noexcept;
// The step of a plain "Polyphony" value: truncated and clamped to 0..10, NaN 0.
int32_t PolyphonyStep(float plain) noexcept;

// A path of at least 8 bytes ending in ".joxwav" (exact case) is the
// machine's own raw file; the path ends at its first zero byte, if any.
bool IsRawSamplePath(const char* path, std::size_t length) noexcept;

// Which manager serves a path: the raw one, the file's own frames or the
// emulated converter.
enum class SampleRoute : uint32_t
{
    kPlain = 0,
    kEmulated = 1,
    kRaw = 2,
};
SampleRoute ChooseSampleRoute(const char* path, std::size_t length, float dacModePlain) noexcept;

// The ranges and fades of a zone (plain values of its records).
struct CrossfadeRanges
{
    float mLowNote = 0.0f;
    float mHighNote = 127.0f;
    float mLowFadeNote = 0.0f;
    float mHighFadeNote = 0.0f;
    float mLowVel = 0.0f;
    float mHighVel = 127.0f;
    float mLowFadeVel = 0.0f;
    float mHighFadeVel = 0.0f;
};

// The keys a start's pitch is measured against, in note units: LowNote and
// HighNote themselves, or as far as the microtuning of those two notes
// moves them outwards (a retuned range only ever widens).
struct KeyRange
{
    float mLow = 0.0f;
    float mHigh = 127.0f;
};

// The pitch clamped into the key range.
float ClampIntoKeyRange(const CrossfadeRanges& ranges, float pitch) noexcept;
float ClampIntoKeyRange(const KeyRange& keys, float pitch) noexcept;

// Key gain x velocity gain of a start at pitch and velocity. The fades lie
// inside the ranges (a fade width is the distance over which the gain rises
// from 0 at the edge to 1). The velocity is clamped into the velocity range
// first: a held note re-started after the range moved would otherwise give
// a negative gain. A zero or negative fade width, reversed edges or a NaN
// value give no fade; the result is always within 0..1.
float CrossfadeGain(const CrossfadeRanges& ranges, float pitch, float velocity) noexcept;
// The same with the pitch clamped into the given keys and the fades placed
// from those keys, while the gains still count from LowNote and HighNote.
float CrossfadeGain(const CrossfadeRanges& ranges, const KeyRange& keys, float pitch,
                    float velocity) noexcept;

// Clamp that maps NaN to lo and tolerates lo > hi (returns lo).
inline float ClampFinite(float value, float lo, float hi) noexcept
{
    if (!(value >= lo))
        return lo;
    if (!(value <= hi))
        return hi > lo ? hi : lo;
    return value;
}

// A stepped plain value as a whole number within lo..hi (NaN gives lo).
inline int32_t ClampStep(float plain, int32_t lo, int32_t hi) noexcept
{
    const float clamped = ClampFinite(plain, static_cast<float>(lo), static_cast<float>(hi));
    return static_cast<int32_t>(clamped);
}

} // namespace KeyboardZoneTables

} // namespace Velkaro::Processor
