#pragma once

#include <memory>
#include <string>

#include "jucevelkarolib/src/widgets/sliders/Slider.h"

namespace Velkaro::JuceVelkaroLib
{

// A slider over two parameters sharing one control ("double_knob",
// "double_fader"): a plain drag edits the first, a drag with Control, the
// right button or Shift edits the second until its release, and a
// double-click resets both in one gesture each.
class DoubleSlider : public Slider
{
public:
    using Slider::Slider;

    static constexpr const char* kDoubleSliderSource = "jucevelkarolib/src/widgets/DoubleSlider";

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    // Makes parameter 0 or 1 current; a failure is logged, never thrown.
    bool SelectParam(int index);

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    float GetSensitivity(const juce::MouseEvent& event) override;
};

} // namespace Velkaro::JuceVelkaroLib
