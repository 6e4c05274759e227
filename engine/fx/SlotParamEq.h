#pragma once

#include "dsplib/effects/ParamEq.h"

#include <cstdint>
#include <string>

namespace Velkaro::engine
{

// The parametric equaliser as an effect slot holds it: the same module with
// its trailing count marker ("ParamsNb") left out of the index space, so the
// slot's band is 49 wide and the types after it keep their flat indices.
// Setting, reading or naming local 49 reaches nothing, as for any index past
// a band.
class SlotParamEq final : public dsp::ParamEq
{
public:
    static constexpr uint32_t kParameterCount = dsp::ParamEq::kAddressedParameterCount;

    // The range both slots give the low and high cuts: the audio band on an
    // exponential curve, and a corner from gentle to resonant.
    static constexpr float kCutLowestHz = 20.0f;
    static constexpr float kCutHighestHz = 20000.0f;
    static constexpr float kCutShape = 6.0f;
    static constexpr float kCutLowestQ = 0.5f;
    static constexpr float kCutHighestQ = 6.0f;
    static constexpr float kCutFlatQ = 0.707f;

    explicit SlotParamEq(const std::string& name) : dsp::ParamEq(name) {}
    ~SlotParamEq() override = default;

    uint32_t GetParameterCount() const noexcept override { return kParameterCount; }

    bool SetParameter(uint32_t index, float normalized) noexcept override
    {
        return index < kParameterCount && dsp::ParamEq::SetParameter(index, normalized);
    }
    bool SetParameterPlain(uint32_t index, float plain) noexcept override
    {
        return index < kParameterCount && dsp::ParamEq::SetParameterPlain(index, plain);
    }
};

} // namespace Velkaro::engine
