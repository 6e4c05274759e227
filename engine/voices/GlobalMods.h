#pragma once

#include "engine/voices/MonoModulations.h"

#include <cstdint>

namespace Velkaro::Processor
{

// The synth's global modulation matrix, "Modulations": five performance
// sources by six destinations, one value each per block. Destinations 0 and 1
// feed the first and second modulation input of the global effect slot "FX1",
// 2 and 3 those of "FX2", 4 and 5 those of "FX3". Built for 44100 Hz.
class GlobalMods final : public dsp::MonoModulations<5, 6, false>
{
public:
    // What the synth writes into each source row.
    enum Source : uint32_t
    {
        kVelocity = 0,
        kKeyboard = 1,
        kAftertouch = 2,
        kPitchWheel = 3,
        kModWheel = 4,
    };

    // The matrix's band in the synth's flat parameter index.
    static constexpr uint32_t kFirstFlatIndex = 11735;
    static constexpr uint32_t kLastFlatIndex = kFirstFlatIndex + kParameterCount - 1;

    GlobalMods();
    ~GlobalMods() override;
};

static_assert(GlobalMods::kLastFlatIndex == 11854);

} // namespace Velkaro::Processor
