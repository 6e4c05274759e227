#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// "modulation-curve": a quadratic curve from a start level (x 0) to an end
// level (x 1) with a free middle handle as its control point, over four
// parameters (start level, middle x, middle y, end level). A press near a
// handle opens gestures on its parameters and moves it to the pointer.
class ModulationCurve : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    struct Colours
    {
        std::uint32_t line = 0;
        std::uint32_t arrow = 0;
        std::uint32_t background = 0;
    };

    // Throws Velkaro::CException for fewer than four ids.
    ModulationCurve(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                    const std::vector<std::uint32_t>& paramIds, const Colours& colours);

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void OnParameterChanged(std::uint32_t paramId) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void Paint(juce::Graphics& g) override;

    int GetGrabbedHandle() const noexcept { return mGrabbedHandle; }
    juce::Point<float> ToCurve(juce::Point<float> pointer) const;
    juce::Point<float> ToPixel(juce::Point<float> curve) const;

private:
    std::vector<std::size_t> HandleParams(int handle) const;
    void Write(float x, float y);

    std::vector<std::uint32_t> mParamIds;
    float mPressX = 0.0f;
    float mPressY = 0.0f;
    float mAnchorX = 0.0f;
    float mAnchorY = 0.0f;
    float mStartLevel = 0.0f;
    float mMiddleX = 0.0f;
    float mMiddleY = 0.0f;
    float mEndLevel = 0.0f;
    int mGrabbedHandle = -1;
    Colours mColours;
};

} // namespace Velkaro::JuceVelkaroLib
