#pragma once

#include "dsplib/framework/UnitModule.h"

#include <cstdint>

namespace Velkaro::engine
{

// The no-effect type of an effect slot (type 0): copies input 0 to output 0
// and input 1 to output 1. Its one parameter, "BypassUselessParam", drives
// nothing; it exists so the no-effect type occupies one flat index. The name
// is empty, so the slot's names read "<slot>_BypassUselessParam".
//
// A mono source (input 1 absent) is copied to both outputs, so output 1
// never keeps what an earlier block left in it. Audio thread only; nothing
// allocates after construction.
class BypassedModule : public dsp::UnitModule
{
public:
    static constexpr uint32_t kParameterCount = 1;
    static constexpr uint32_t kNumInputs = 3;
    static constexpr uint32_t kNumOutputs = 2;

    BypassedModule();
    ~BypassedModule() override;

protected:
    void SetSampleRateImpl(float) override {}
    void ResetImpl(bool) noexcept override {}
    bool Prepare(dsp::ProcessBlock&) noexcept override { return true; }
    bool ProcessImpl(dsp::ProcessBlock& block) noexcept override;
};

} // namespace Velkaro::engine
