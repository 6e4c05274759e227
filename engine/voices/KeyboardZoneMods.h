#pragma once

#include "engine/voices/MixedRatePolyModulations.h"

#include <cstdint>

namespace Velkaro::Processor
{

// A keyboard zone's modulation matrix, "Modulations": 14 sources (3 audio,
// 11 control) by 20 destinations (4 audio, 16 control) for V voices.
// Sources 0-2 move every block; sources 6, 7, 8 and 10-13 and destination 19
// are shared by all voices. Built for 44100 Hz.
template <uint32_t V> class KeyboardZoneMods final : public dsp::MixedRatePolyModulations<14, 20, V, 3, 4>
{
    using Base = dsp::MixedRatePolyModulations<14, 20, V, 3, 4>;

public:
    static constexpr uint64_t kAlwaysChangingSources = 0x7;  // sources 0, 1, 2
    static constexpr uint64_t kGlobalSources = 0x3dc0;       // sources 6, 7, 8, 10, 11, 12, 13
    static constexpr uint64_t kGlobalDestinations = 0x80000; // destination 19

    KeyboardZoneMods()
        : Base("Modulations", kAlwaysChangingSources, kAlwaysChangingSources, kGlobalSources,
               kGlobalDestinations)
    {
        this->SetSampleRate(44100.0f);
    }
    ~KeyboardZoneMods() override = default;
};

extern template class KeyboardZoneMods<32>;

} // namespace Velkaro::Processor
