#pragma once

#include "dsplib/effects/BitCrusher.h"
#include "dsplib/effects/Chorus.h"
#include "dsplib/effects/Delay.h"
#include "dsplib/effects/MultiModeBiquad.h"
#include "dsplib/effects/Phaser.h"
#include "dsplib/effects/Reverb.h"
#include "dsplib/effects/TubeScreamer808.h"
#include "engine/fx/KeyboardZoneFXBypassedModule.h"
#include "engine/fx/ModuleVariant.h"
#include "engine/fx/SlotParamEq.h"

#include <cstdint>
#include <string>

namespace Velkaro::Processor
{

using KeyboardZoneFXVariant =
    engine::ModuleVariant<3, 2, KeyboardZoneFXBypassedModule, dsp::Chorus, dsp::Phaser, dsp::TubeScreamer808,
                          dsp::BitCrusher, dsp::Reverb, dsp::Delay, engine::SlotParamEq,
                          dsp::MultiModeBiquad>;

// A keyboard zone's effect slot: nine types behind one "ModuleType", run on
// the zone's voice sum. Inputs (31): 0 left, 1 right, 2 the zone's modulation
// signal for the slot (every type reads it as the modulation of its mix, the
// equaliser as its "Scale"), then each type's private channels, which the
// zone leaves absent. Outputs: the zone's left and right.
//
// Flat indices 0..149 are the types' bands in type order, 150..154 the
// variant's records and 155 "Dry_Wet", which forwards its normalised value
// to the mix of every type that has one. The zone reserves 157 indices for
// the slot; the last (156) reaches nothing: it is refused when set, reads 0
// and is named with the bare prefix.
//
// The constructor imposes the slot's ranges and starting values on its types
// (the ranges a zone's controls cover); it allocates. Audio thread only
// afterwards; a type change allocates nothing.
class KeyboardZoneFX : public KeyboardZoneFXVariant
{
public:
    enum Type : uint32_t
    {
        kNoEffect = 0,
        kChorus,
        kPhaser,
        kTS808,
        kBitCrusher,
        kReverb,
        kDelay,
        kParamEq,
        kMultiModeBiquad,
        kTypeCount,
    };
    static_assert(kTypeCount == kNumTypes);

    // Own record after the variant's five.
    static constexpr uint32_t kDryWet = kBaseOwnCount;
    static constexpr uint32_t kOwnCount = kBaseOwnCount + 1;
    // Indices that reach a record, and the band the zone reserves.
    static constexpr uint32_t kReachedParameterCount = kMemberParameterCount + kOwnCount;
    static constexpr uint32_t kParameterCount = kReachedParameterCount + 1;
    static constexpr uint32_t kNumInputs = 31;
    static constexpr uint32_t kNumOutputs = 2;

    static_assert(kMemberParameterCount == 150 && kParameterCount == 157, "the zone's slot band");

    // First flat index of type t's band.
    static constexpr uint32_t TypeOffset(Type type) noexcept { return kMemberOffsets[type]; }

    explicit KeyboardZoneFX(const std::string& name);
    ~KeyboardZoneFX() override;

    uint32_t GetParameterCount() const noexcept override { return kParameterCount; }

    template <Type T> auto& GetType() noexcept { return GetMember<T>(); }

private:
    void ApplyTypeSettings();
};

} // namespace Velkaro::Processor
