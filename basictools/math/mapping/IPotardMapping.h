#pragma once

#include <cstdint>

namespace Velkaro::MappingTools
{

// A knob-value curve: turns a normalised knob position (0..1) into a shape
// value that the owner scales onto its minimum..maximum, or, for the curves
// that say so, straight into the plain value; Unmap goes the other way.
//
// Curves are immutable once built and shared between every parameter that
// uses the same curve, so every operation is const and may run on any thread,
// the audio thread included.
class IPotardMapping
{
public:
    virtual ~IPotardMapping();

    virtual float Map(float normalized) const noexcept = 0;
    virtual float Unmap(float value) const noexcept = 0;

    // Maps count values in place. Accepts any pointer (no alignment needed)
    // and any count; every value is mapped, within a few ulps of Map.
    // Audio-thread safe: no allocation, no lock.
    virtual void MapBlock(float* values, uint32_t count) const noexcept;

    // True when Map yields the plain value itself (the owner's minimum and
    // maximum are then not applied); false when it yields a 0..1 shape.
    virtual bool ReturnsPlainValues() const noexcept;

    // The same question under the names the plug-in's code asks it by.
    bool ReturnsPlainValue() const noexcept { return ReturnsPlainValues(); }
    bool MapsPlainValues() const noexcept { return ReturnsPlainValues(); }
    bool IsAbsolute() const noexcept { return ReturnsPlainValues(); }
    bool HasOwnRange() const noexcept { return ReturnsPlainValues(); }

protected:
    IPotardMapping() = default;
    IPotardMapping(const IPotardMapping&) = default;
    IPotardMapping& operator=(const IPotardMapping&) = default;
};

} // namespace Velkaro::MappingTools
