#pragma once

#include <cstdint>

namespace Velkaro::dsp
{

// Told by a modulation matrix when one of its destinations starts or stops
// being modulated (some entry of the destination has a non-zero effective
// amount). The matrix calls it from the setter that caused the change, on
// the thread that set the parameter (the audio thread), after its own tables
// are consistent again, so the listener may read the matrix or even change
// it from inside the call. Implementations must not allocate, lock or throw.
class IModulationListener
{
public:
    virtual ~IModulationListener() = default;

    virtual void OnDestinationActiveChanged(uint32_t destination, bool active) noexcept = 0;

protected:
    IModulationListener() = default;
    IModulationListener(const IModulationListener&) = default;
    IModulationListener& operator=(const IModulationListener&) = default;
};

} // namespace Velkaro::dsp
