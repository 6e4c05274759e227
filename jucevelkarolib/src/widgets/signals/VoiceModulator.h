#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <juce_events/juce_events.h>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// "voicemodulator": one child indicator per voice; a voice parameter
// reaching 1 lights its indicator in "active-color" until 300 ms after the
// last event. Parameter i (first id + i, modulo the indicator count) is
// indicator i.
class VoiceModulator : public DeclarativeUI::SmartComponent,
                       public DeclarativeUI::IViewControlled,
                       private juce::Timer
{
public:
    static constexpr int kLightMs = 300;

    VoiceModulator(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   const std::vector<std::uint32_t>& paramIds, juce::Colour activeColour);
    ~VoiceModulator() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void OnParameterChanged(std::uint32_t paramId) override;
    void timerCallback() override;

    bool IsLit(std::size_t indicator) const { return indicator < mLit.size() && mLit[indicator]; }
    bool IsLightTimerRunning() const { return isTimerRunning(); }

private:
    void Light(std::size_t indicator);
    void Unlight(std::size_t indicator);

    juce::Colour mActiveColour;
    juce::Colour mSavedColour{0x00000000u};
    std::uint32_t mFirstParamId;
    int mLastLit = -1;
    std::vector<bool> mLit;
};

} // namespace Velkaro::JuceVelkaroLib
