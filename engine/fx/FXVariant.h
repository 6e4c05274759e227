#pragma once

#include "dsplib/effects/BitCrusher.h"
#include "dsplib/effects/Chorus.h"
#include "dsplib/effects/Compressor.h"
#include "dsplib/effects/Delay.h"
#include "dsplib/effects/Flanger.h"
#include "dsplib/effects/MultiModeFilter.h"
#include "dsplib/effects/Phaser.h"
#include "dsplib/effects/Reverb.h"
#include "dsplib/effects/StereoPan.h"
#include "dsplib/effects/TubeScreamer808.h"
#include "engine/fx/BypassedModule.h"
#include "engine/fx/ModuleVariant.h"
#include "engine/fx/SlotParamEq.h"
#include "engine/fx/WithDryWet.h"

#include <array>
#include <cstdint>
#include <string>

namespace Velkaro::engine
{

// The stereo panner with the dry/wet control it lacks: the panner takes
// inputs 0..3, input 4 modulates "DryWet".
using StereoPanWithDryWet = WithDryWet<dsp::StereoPan, 0, 2>;

using FXVariantBase = ModuleVariant<2, 2, BypassedModule, dsp::Reverb, dsp::Delay, dsp::Chorus, dsp::Flanger,
                                    dsp::Phaser, dsp::TubeScreamer808, dsp::Compressor, dsp::BitCrusher,
                                    dsp::MultiModeFilter, SlotParamEq, StereoPanWithDryWet>;

// One slot of the global effect chain ("FX1", "FX2", "FX3"): twelve types
// behind one "ModuleType". Inputs (47): 0 left, 1 right, then each type's
// run of modulation channels in type order; the chain puts its two
// modulation signals of the slot on the channels listed below. Outputs: left
// and right.
//
// Local indices 0..216 are the types' bands, 217..221 the variant's records,
// 222 "Dry_Wet" (forwarded to the mix of all eleven effect types) and 223
// "StereoPan_LFOSimple_RateType", which also switches the panner's LFO
// between its free rate and the three tempo-synchronised kinds.
//
// The constructor imposes the chain's ranges on its types; it allocates.
// Audio thread only afterwards; a type change allocates nothing.
class FXVariant : public FXVariantBase
{
public:
    enum Type : uint32_t
    {
        kNoEffect = 0,
        kReverb,
        kDelay,
        kChorus,
        kFlanger,
        kPhaser,
        kTS808,
        kCompressor,
        kBitCrusher,
        kMultiModeFilter,
        kParamEq,
        kStereoPan,
        kTypeCount,
    };
    static_assert(kTypeCount == kNumTypes);

    enum ExtraOwn : uint32_t
    {
        kDryWet = kBaseOwnCount,
        kStereoPanRateType,
        kOwnCount,
    };
    static constexpr uint32_t kParameterCount = kMemberParameterCount + kOwnCount;
    static constexpr uint32_t kNumInputs = 47;
    static constexpr uint32_t kNumOutputs = 2;
    static_assert(kMemberParameterCount == 217 && kParameterCount == 224, "the global slot's index space");

    // Slot channels of the chain's first modulation signal (each type's mix:
    // "Wet", "DryWet", the phaser's "Gain", the equaliser's "Scale") and of
    // its second (one further input of each type), one per type that has it.
    static constexpr std::array<uint32_t, 11> kFirstSignalChannels = {3,  11, 19, 22, 25, 29,
                                                                      33, 37, 40, 43, 46};
    static constexpr std::array<uint32_t, 10> kSecondSignalChannels = {6, 18, 21, 23, 26, 30, 34, 38, 41, 44};

    static constexpr uint32_t TypeOffset(Type type) noexcept { return kMemberOffsets[type]; }

    explicit FXVariant(const std::string& name);
    ~FXVariant() override;

    // Local 223 also sets the panner LFO's "MidiSync" and "RateSyncedType".
    bool SetParameter(uint32_t index, float normalized) noexcept override;
    bool SetParameterPlain(uint32_t index, float plain) noexcept override;

    template <Type T> auto& GetType() noexcept { return GetMember<T>(); }

protected:
    // The variant's hook, then: entering bypass clears the compressor's
    // gain-reduction meter, which would otherwise stay frozen while no block
    // of the compressor runs.
    bool Prepare(dsp::ProcessBlock& block) noexcept override;

private:
    // Rate kind 0 free, 1..3 synchronised with note-value type kind - 1.
    void ApplyStereoPanRateKind(int32_t kind) noexcept;
    void ApplyTypeSettings();
};

} // namespace Velkaro::engine
