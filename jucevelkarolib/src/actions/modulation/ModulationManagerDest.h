#pragma once

#include <cstddef>

namespace Velkaro::JuceVelkaroLib
{

// A component the modulation manager drives as a destination: it names the
// positions of its amount, activation and assigned parameters in its own
// parameter list (the manager rebinds them per source), takes its index
// among the manager's destinations, tells which amount means none, and hears
// whether a source is selected. GUI message thread only.
class ModulationManagerDest
{
public:
    virtual int GetAmountParamIdx() const = 0;
    // -1: no activation parameter.
    virtual int GetActivatedParamIdx() const = 0;
    // -1: no assigned parameter.
    virtual int GetAssignedParamIdx() const = 0;
    virtual void SetDestIndex(std::size_t index) = 0;
    virtual float GetNeutralAmount() const = 0;
    virtual void SetModulationAssigned(bool on) = 0;

protected:
    ModulationManagerDest() = default;
    ~ModulationManagerDest() = default;
};

} // namespace Velkaro::JuceVelkaroLib
