#pragma once

#include "wrapperlib/src/params/BaseParameter.h"

namespace Velkaro::WrapperLib
{

// A parameter the host never sees: GUI state, MIDI-learn state, data blobs.
// Its value may be data of any size.
class InternalParam final : public BaseParameter
{
public:
    using BaseParameter::BaseParameter;

    const ParamValue& GetValue() override { return mValue; }
    // Nothing outside the plug-in mirrors an internal value.
    void SetValue(const ParamValue&, std::int32_t) override {}
};

} // namespace Velkaro::WrapperLib
