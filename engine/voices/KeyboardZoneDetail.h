#pragma once

// The zone's fixed tables (voice-parameter links, the performance controls'
// sources and destinations, velocity amounts) and the small helpers its
// stages share. Included by the stage headers that KeyboardZoneImpl.h
// gathers.

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "engine/voices/KeyboardZone.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Velkaro::Processor
{

namespace detail
{

using namespace KeyboardZoneTables;

using MappingTools::PotardMappingType::Exponential;
using MappingTools::PotardMappingType::Linear;

// Zone-local targets of voice parameters 0..12 (filter, its envelope, the
// amplifier envelope, the LFO's rate and delay, the effect's dry/wet), in
// voice-parameter order. "LFORate" also drives the synced rate.
template <class TZone> constexpr std::array<uint32_t, 13> LinkTargets() noexcept
{
    constexpr auto at = [](Member member, uint32_t parameter)
    { return TZone::MemberOffset(member) + parameter; };
    return {at(kFilter, dsp::ZamVCF::kCutoff),
            at(kFilter, dsp::ZamVCF::kResonance),
            at(kFilterEnvelope, dsp::ADSR::kAttack),
            at(kFilterEnvelope, dsp::ADSR::kDecay),
            at(kFilterEnvelope, dsp::ADSR::kSustain),
            at(kFilterEnvelope, dsp::ADSR::kRelease),
            at(kAmplifierEnvelope, dsp::ADSR::kAttack),
            at(kAmplifierEnvelope, dsp::ADSR::kDecay),
            at(kAmplifierEnvelope, dsp::ADSR::kSustain),
            at(kAmplifierEnvelope, dsp::ADSR::kRelease),
            at(kLfo, dsp::ZamLFO::kURateZAM),
            at(kLfo, dsp::ZamLFO::kDelay),
            at(kEffect, kEffectDryWet)};
}
template <class TZone> constexpr uint32_t LfoRateSyncedTarget() noexcept
{
    return TZone::MemberOffset(kLfo) + dsp::ZamLFO::kRateSynced;
}
inline constexpr uint32_t kLfoRateParameter = VoiceParams::kLFORate;

// Matrix entries of voice parameters 13..19, in voice-parameter order.
inline constexpr uint32_t kLinkEntries[7] = {
    MatrixEntry(kDestWindow, kSourceLfo),               // "LFOVCAAmt"
    MatrixEntry(kDestWindow, kSourceVelocity),          // "VelVCAAmt"
    MatrixEntry(kDestFine, kSourceLfo),                 // "Vibrato"
    MatrixEntry(kDestCutoff, kSourceFilterEnvelope),    // "FilterEnvAmt"
    MatrixEntry(kDestFrequency, kSourceKeyboardScaled), // "KeyboardFilterAmt"
    MatrixEntry(kDestCutoff, kSourceLfo),               // "LFOFilterAmt"
    MatrixEntry(kDestCutoff, kSourceVelocity),          // "VelFilterAmt"
};
inline constexpr uint32_t kWindowLfoEntry = kLinkEntries[0];
inline constexpr uint32_t kWindowVelocityEntry = kLinkEntries[1];

// The performance controls, in the order of their amount and destination
// records.
enum PerformanceControl : uint32_t
{
    kControlVelocity = 0,
    kControlKeyboard,
    kControlAftertouch,
    kControlPitchWheel,
    kControlModWheel,
    kControlCount,
};
// Matrix source of each performance control.
inline constexpr uint32_t kControlSources[kControlCount] = {
    kSourceVelocity, kSourceKeyboard, kSourceAftertouch, kSourcePitchBend, kSourceModWheel};
inline constexpr uint32_t kNoDestination = 0xFFFFFFFFu;
// The steps of a control's destination record: 1..7 route the control
// through a matrix entry, 14..16 add it to a voice parameter's depth.
enum ControlDestinationStep : int32_t
{
    kToNothing = 0,
    kToPitch = 1,
    kToAmpAttack = 2,
    kToCutoff = 3,
    kToResonance = 4,
    kToWindow = 5,
    kToLfoRate = 6,
    kToEffect = 7,
    kToVibratoDepth = 14,
    kToLfoFilterDepth = 15,
    kToLfoWindowDepth = 16,
};
// Matrix destination of each control-destination step 0..7.
inline constexpr uint32_t kControlDestinations[kToEffect + 1] = {
    kNoDestination, kDestPitch,  kDestAmpAttack, kDestCutoff,
    kDestResonance, kDestWindow, kDestLfoRate,   kDestEffect};
inline constexpr int32_t kWindowControl = kToWindow;
inline constexpr int32_t kFirstDepth = kToVibratoDepth;
inline constexpr int32_t kLastDepth = kToLfoWindowDepth;
inline constexpr int32_t kMaxControlDestination = kToLfoWindowDepth;
// The controls that act both ways on the amplifier window.
inline constexpr bool kBipolarControl[kControlCount] = {false, true, false, true, false};

struct VelocityAmountRow
{
    uint32_t mOwn;
    uint32_t mEntry;
};
inline constexpr VelocityAmountRow kVelocityAmounts[4] = {
    {KeyboardZoneTables::kVelFilterQAmt, MatrixEntry(kDestResonance, kSourceVelocity)},
    {KeyboardZoneTables::kVelFilterEnvAttackAmt, MatrixEntry(kDestFilterAttack, kSourceVelocity)},
    {KeyboardZoneTables::kAlternateVCAPanAmt, MatrixEntry(kDestPan, kSourceAlternate)},
    {KeyboardZoneTables::kVelVCAEnvAttackAmt, MatrixEntry(kDestAmpAttack, kSourceVelocity)},
};

// The tables above are indices stored presets and the matrix rely on: each
// is pinned to the literal list it has always had.
template <std::size_t N>
constexpr bool SameEntries(const uint32_t (&table)[N], const std::array<uint32_t, N>& literal) noexcept
{
    for (std::size_t i = 0; i < N; ++i)
        if (table[i] != literal[i])
            return false;
    return true;
}
static_assert(SameEntries(kLinkEntries, {56, 59, 0, 15, 201, 14, 17}));
static_assert(SameEntries(kControlSources, {3, 4, 8, 7, 6}));
static_assert(SameEntries(kControlDestinations, {kNoDestination, 18, 6, 1, 2, 4, 15, 19}));
static_assert(kVelocityAmounts[0].mEntry == 31 && kVelocityAmounts[1].mEntry == 143 &&
              kVelocityAmounts[2].mEntry == 79 && kVelocityAmounts[3].mEntry == 87);
static_assert(kLfoRateParameter == 10);

inline constexpr float kKeyboardScale = 1.87f;
inline constexpr float kVelocityScale = 0.00787401572f; // 1 / 127
inline constexpr float kPitchUnitSemitones = 24.0f;
inline const std::vector<float> kMeterCalibration = {-18.0f, -14.0f, -8.0f};

inline void ZeroBlock(float* data, uint32_t frames) noexcept
{
    for (uint32_t i = 0; i < frames; ++i)
        data[i] = 0.0f;
}

inline void ZeroNonFinite(float* data, uint32_t frames) noexcept
{
    for (uint32_t i = 0; i < frames; ++i)
        if (!std::isfinite(data[i]))
            data[i] = 0.0f;
}

} // namespace detail

} // namespace Velkaro::Processor
