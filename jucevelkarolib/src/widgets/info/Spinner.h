#pragma once

#include <memory>
#include <string>

#include <juce_events/juce_events.h>

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// "spinner": a busy indicator that turns its painting about its centre, one
// full turn per period, while it is spinning and visible. The slot
// "SetSpinning" (int) starts (non-zero) or stops and resets (0) it.
class Spinner : public DeclarativeUI::SmartComponent, public juce::Timer
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/Spinner";
    static constexpr int kTickMs = 20;

    // A period that is not above zero would never turn (or divide by zero):
    // it throws CException.
    Spinner(const std::string& name, float periodSeconds);
    ~Spinner() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void SetSpinning(int value);
    bool IsSpinning() const noexcept { return mSpinning; }
    // Radians, in [0, 2 pi).
    double GetAngle() const noexcept { return mAngle; }
    float GetStep() const noexcept { return mStep; }

    void visibilityChanged() override;
    void timerCallback() override;
    void Paint(juce::Graphics& g) override;

private:
    bool mSpinning = true;
    float mStep;
    double mAngle = 0.0;
};

} // namespace Velkaro::JuceVelkaroLib
