#pragma once

// What the audio thread asks of the macro mappings while it takes the host's
// parameter changes and notes: a row's target, whether a mapping is being
// edited, and the values a source's new value moves. Every call is safe on
// the audio thread: none locks, and none grows a list beyond the capacity
// its caller reserved.

#include <cstdint>
#include <vector>

namespace Velkaro::WrapperLib
{

// A base value of a mapped parameter.
struct MappingBaseValue
{
    uint32_t paramId;
    float value;
};

// A (parameter, value) pair a mapping source moves.
struct MappedParamValue
{
    uint32_t paramId;
    float value;
};

class IRuntimeMappingQueries
{
public:
    virtual ~IRuntimeMappingQueries() = default;

    // The target of row mappingIndex of a mappable.
    virtual bool FindMappingTarget(uint32_t paramId, uint32_t& targetId,
                                   uint32_t mappingIndex) const noexcept = 0;
    // True while a mapping of the slot is being edited.
    virtual bool IsMappingEdit(uint32_t slot) const = 0;
    // True while a mapping is being edited on any slot.
    virtual bool IsAnyMappingEdit() const = 0;
    // Appends the base values of the macro targets.
    virtual void CopyBaseValues(std::vector<MappingBaseValue>& out) const noexcept = 0;
    // Fills out (cleared first) with every parameter the source's new value
    // moves.
    virtual void ComputeMappedValues(uint32_t sourceId, float sourceValue,
                                     std::vector<MappedParamValue>& out) const noexcept = 0;
};

} // namespace Velkaro::WrapperLib
