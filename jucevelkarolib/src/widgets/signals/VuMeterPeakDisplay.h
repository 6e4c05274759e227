#pragma once

#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// "vumeterpeak": the peak of one or more level parameters (linear, 1 = full
// scale) as text in decibels, "CLIP" at full scale and "-inf" at silence.
// An optional mode parameter holds the peak for 1.5 s (index 2) or 3 s
// (index 3); a double click shows the current level at once.
// GUI message thread only.
class VuMeterPeakDisplay : public DeclarativeUI::SmartComponent,
                           public DeclarativeUI::IViewControlled,
                           public juce::Timer
{
public:
    VuMeterPeakDisplay(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                       const std::vector<std::uint32_t>& levelIds, std::uint32_t modeId);
    ~VuMeterPeakDisplay() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    // The text shown for a peak.
    static std::string PeakText(float peak, bool withUnit);

    void OnParameterChanged(std::uint32_t paramId) override;
    virtual void OnParamValueChanged(std::uint32_t paramId);
    virtual void ResetPeak();
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void timerCallback() override;

    bool IsHoldOn() const noexcept { return mHoldOn; }
    int GetHoldTime() const noexcept { return mHoldTime; }
    float GetPeak() const noexcept { return mPeak; }
    void SetShowUnit(bool on);

private:
    float CurrentMaximum();
    void ShowPeak();

    std::vector<std::uint32_t> mLevelIds;
    std::uint32_t mModeId;
    bool mHoldOn = false;
    int mHoldTime = 1500;
    float mPeak = 0.0f;
    bool mShowUnit = true;
};

} // namespace Velkaro::JuceVelkaroLib
