#pragma once

#include <memory>
#include <string>

#include "jucevelkarolib/src/widgets/info/ParamTextDisplay.h"

namespace Velkaro::Zam
{

// "zam_rounder": a value in whole units of its parameter (semitones of a
// transpose, notes, steps): shows the value rounded to a whole number with
// the parameter's unit, and a vertical drag moves it one unit per
// kPixelsPerUnit pixels (up raises it), always to a whole value inside the
// parameter's range. Bound by "param", or by "zone" with "zone-param", the
// name after "KeyboardZone<zone>_".
class ZamRounder final : public JuceVelkaroLib::ParamTextDisplay
{
public:
    static constexpr const char* kSource = "zam/src/controller/gui/ZamRounder";
    static constexpr const char* kZoneParamAttribute = "zone-param";
    static constexpr int kPixelsPerUnit = 8;

    using ParamTextDisplay::ParamTextDisplay;
    ~ZamRounder() override;

    static std::unique_ptr<JuceVelkaroLib::DeclarativeUI::SmartComponent>
    Create(const Node* node, const std::string& name, JuceVelkaroLib::DeclarativeUI::SShared& shared);

    // The parameter's plain value rounded to a whole unit.
    float GetRoundedValue();

    void OnParameterChanged(std::uint32_t paramId) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

private:
    float mDragStartValue = 0.0f;
    bool mDragging = false;
};

} // namespace Velkaro::Zam
