#pragma once

// The plug-in object's parameter reads by parameter id, as the processing
// side sees them: code that only needs values reads through this interface
// and does not depend on the plug-in object. The audio thread calls every
// read; none locks or allocates.

#include <cstdint>

namespace Velkaro::WrapperLib
{

class IParametersModifier
{
public:
    virtual ~IParametersModifier() = default;

    // The parameter's normalised value; -1 when there is no such parameter.
    virtual float GetParamValue(uint32_t id) = 0;
    // The same, with whether the value was ever set (left untouched when
    // there is no such parameter).
    virtual float GetParamValue(uint32_t id, bool& changed) = 0;
    // The value as bytes (a float parameter gives its 4 bytes); size 0 and
    // null when there is no such parameter. The pointer stays valid until
    // the value changes.
    virtual void GetParamData(uint32_t id, int32_t& size, const void*& data)
    {
        (void)id;
        size = 0;
        data = nullptr;
    }
    virtual void GetParamData(uint32_t id, int32_t& size, const void*& data, bool& changed)
    {
        (void)id;
        size = 0;
        data = nullptr;
        changed = false;
    }
    // Whether the editor of a processor slot is shown (its engine values
    // then travel back more often).
    virtual bool IsSlotDisplayActive(uint32_t slot) = 0;
};

} // namespace Velkaro::WrapperLib
