#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/widgets/sliders/ISlider.h"

namespace Velkaro::JuceVelkaroLib
{

// What an "opengl_knob" element adds to the plain slider.
struct SOpenGLSliderAttribute
{
    juce::Colour mDiscColour{0u};
    bool mBipolar = false;
    juce::Colour mLastTint{0u};
    bool mLastOutline = false;
};

// "opengl_knob": the plain slider drawn as a round knob in the OpenGL pass:
// a dark disc, a value arc (from the start angle, or from the top for a
// bipolar parameter), two end dots, a pointer, a MIDI-learn tint and, in
// learn mode, a black outline. Values, gestures and 2D painting are the
// plain slider's. Geometry is in fractions of the width.
class OpenGLSlider : public ISlider, public SOpenGLSliderAttribute
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/sliders/OpenGLSlider";

    // A ring segment between two arcs, one colour on each arc.
    struct Ring
    {
        juce::Point<float> centre;
        float innerRadius = 0.0f;
        float outerRadius = 0.0f;
        float startAngle = 0.0f;
        float endAngle = 0.0f;
        int segments = 0;
        juce::Colour inner;
        juce::Colour outer;
    };

    OpenGLSlider(const std::string& name, const ISliderAttribute& attributes,
                 DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<std::uint32_t>& paramIds);

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void SetSpecificAttributes(const Node* node, DeclarativeUI::SShared& shared) override;
    void OnParamValueChanged(int paramId) override;
    void DrawOpenGL() override;

    // The knob's value 0..1 as drawn (discrete steps and inversion applied).
    float DrawnValue();
    // The rings in drawing order, the tint and whether the learn outline
    // shows; records the tint and the outline as last drawn.
    std::vector<Ring> BuildRings(bool& outline);
};

} // namespace Velkaro::JuceVelkaroLib
