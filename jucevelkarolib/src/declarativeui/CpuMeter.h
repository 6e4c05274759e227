#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

// Shows the processor load, a normalised parameter value, as a whole
// percentage followed by "%". The text changes only when the percentage
// does, so an unchanged load repaints nothing; before the first change it
// shows no text. GUI message thread only.
class CpuMeter : public SmartComponent, public IViewControlled
{
public:
    CpuMeter(const std::string& name, IParameterControllerGenerator* generator,
             const std::vector<std::uint32_t>& paramIds);

    // Reads the element's parameter attributes and binds them.
    static std::unique_ptr<SmartComponent> Create(const Node* node, const std::string& name, SShared& shared);

    // From the parameter controller's listener: a failure is logged here.
    void OnParameterChanged(std::uint32_t paramId) override;
    void Paint(juce::Graphics& g) override;

    int GetLastPercentage() const noexcept { return mLastPercentage; }

private:
    int mLastPercentage = 0;
};

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
