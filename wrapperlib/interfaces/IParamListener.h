#pragma once

#include "wrapperlib/interfaces/ParamValue.h"

#include <cstdint>

namespace Velkaro::WrapperLib
{

// Told about every change of a parameter it listens to. The source says who
// made the change (0 host, 2 internal, 3 engine, 4 preset load, 5 MIDI
// controller, 6 takeover display, 8/9 macros, 10 and up registered
// listeners), so a listener can ignore its own edits.
class IParamListener
{
public:
    virtual ~IParamListener() = default;
    virtual void ParamChanged(std::uint32_t paramId, const ParamValue& value, std::int32_t source) = 0;
};

} // namespace Velkaro::WrapperLib
