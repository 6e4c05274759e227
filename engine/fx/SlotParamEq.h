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
