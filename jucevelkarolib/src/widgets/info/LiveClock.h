#pragma once

#include <deque>
#include <memory>
#include <string>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// "liveclock": a parameter's value as the hand of a clock face (a full turn
// for 0..1) with a fading trail of the hand's last moves. The disc and the
// tick are in the drawable colour, the hand and the trail in "fg-color".
// GUI message thread only.
class LiveClock : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr std::size_t kHistory = 16;

    LiveClock(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
              std::uint32_t paramId);
    ~LiveClock() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void OnParameterChanged(std::uint32_t paramId) override;
    virtual void OnParamValueChanged(std::uint32_t paramId);
    void Paint(juce::Graphics& g) override;
    // Named after the element; it adds nothing to the component's table.
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;

    // Radians, newest first; older angles are unwrapped below the newest.
    const std::deque<float>& GetAngles() const noexcept { return mAngles; }

private:
    std::deque<float> mAngles;
};

} // namespace Velkaro::JuceVelkaroLib
