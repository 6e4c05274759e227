/*
 * Draws a slider as a round knob with immediate-mode OpenGL. Create goes through the shared slider
 * creation, which builds the object with ConstructOpenGLSlider. Each parameter change asks for a
 * repaint; DrawOpenGL then has BuildRings turn the value from DrawnValue into a list of coloured
 * ring pieces and draws them in list order as quads. The list order is the stacking order, so
 * later rings cover earlier ones. Sizes are multiples of the width, and the height serves just the
 * projection and the outline.
 */
#include "jucevelkarolib/src/widgets/sliders/OpenGLSlider.h"

#include <algorithm>
#include <cmath>

#include <juce_opengl/juce_opengl.h>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/graphics/OpenGLGraphicalUtility.h"
#include "jucevelkarolib/src/widgets/sliders/SliderCreation.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

constexpr float kKnobPi = 3.14159265358979f;
// Angles are in radians and y grows downwards, so the sweep starts at 120 degrees, at the lower
// left, and runs 300 degrees over the top to 420, at the lower right. Its middle, 270 degrees, is
// straight up, which is where bipolar arcs begin.
constexpr float kKnobStart = 2.0f * kKnobPi / 3.0f;
constexpr float kKnobSweep = 5.0f * kKnobPi / 3.0f;
constexpr float kKnobPointerHalfWidth = 0.12566371f;

std::unique_ptr<ISlider> ConstructOpenGLSlider(const std::string& name, const ISliderAttribute& attributes,
                                               DeclarativeUI::IParameterControllerGenerator* generator,
                                               const std::vector<std::uint32_t>& paramIds)
{
    return std::make_unique<OpenGLSlider>(name, attributes, generator, paramIds);
}

} // namespace

OpenGLSlider::OpenGLSlider(const std::string& name, const ISliderAttribute& attributes,
                           DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<std::uint32_t>& paramIds)
    : ISlider(name, attributes, generator, paramIds)
{
    SetOpenGLRendered(true);
}

std::unique_ptr<DeclarativeUI::SmartComponent> OpenGLSlider::Create(const Node* node, const std::string& name,
                                                                    DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for opengl_knob " + name, {kSource});
    // The plain slider's creation; its view hook reads the knob's own
    // attributes.
    return CreateComposedSlider(&ConstructOpenGLSlider, true, *node, name, shared.mMidiAssignmentManager,
                                shared);
}

void OpenGLSlider::SetSpecificAttributes(const Node* node, DeclarativeUI::SShared& shared)
{
    // The plain slider's attributes are read first. Both attributes below are optional: without
    // disc_color the accent stays fully transparent, and without bipolar the arc grows from the
    // start angle.
    ISlider::SetSpecificAttributes(node, shared);
    const UIBuilderUtils::ElementReader element(node, shared);
    // Despite its name, this colour goes to the value arc, the pointer and the dots; the disc
    // itself has a fixed colour in BuildRings.
    if (const auto* disc = element.Find("disc_color"))
        mDiscColour = VColour::GetColourFromAttribute(disc, shared);
    if (const auto* bipolar = element.Find("bipolar"))
        mBipolar = UIBuilderUtils::EvaluateExpression(
                       UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*bipolar), shared.mTextConstants),
                       shared.mNumericConstants) != 0.0;
}

void OpenGLSlider::OnParamValueChanged(int paramId)
{
    ISlider::OnParamValueChanged(paramId);
    repaint();
}

// Snaps a discrete parameter to its item before drawing. With 5 items and 5 steps, 0.3 gives item
// 1 and so 0.25, and 1.0 gives 5, is held at item 4 and returns 1. A single step returns 0, as
// steps - 1 would otherwise divide by zero. Inversion comes last, so it mirrors the snapped value.
float OpenGLSlider::DrawnValue()
{
    DeclarativeUI::IParameterController* controller = GetParameterController(kNoParamId);
    if (controller == nullptr)
        return 0.0f;
    float v = controller->GetValue();
    const MappingTools::ParamMapping mapping = GetEffectiveMapping(GetPaintedParamId());
    const int steps = mapping.mSteps;
    const int n = controller->GetItemCount();
    if (steps > 0 && n > 0)
    {
        v = static_cast<float>(std::clamp(static_cast<int>(std::trunc(v * static_cast<float>(n))), 0, n - 1));
        v = steps == 1 ? 0.0f : v / static_cast<float>(steps - 1);
    }
    if (mapping.mInverted)
        v = 1.0f - v;
    return v;
}

std::vector<OpenGLSlider::Ring> OpenGLSlider::BuildRings(bool& outline)
{
    const auto w = static_cast<float>(getWidth());
    const float v = DrawnValue();
    const float theta = v * kKnobSweep + kKnobStart;
    juce::Colour body(0xFF252525u);
    juce::Colour track(0xFF373737u);
    juce::Colour accent = mDiscColour;
    juce::Colour tint(0u);
    outline = false;
    const std::size_t index = static_cast<std::size_t>(std::max(0, GetCurrentParamIndex()));
    if (index < GetBindingCount())
    {
        const MidiAssignable& midi = GetBinding(index).midi;
        const std::uint32_t overlay = midi.GetLearnOverlayColour();
        if (overlay != 0x00FFFFFFu)
            tint = juce::Colour(overlay);
        outline = midi.IsLearnFrameShown();
    }
    if (tint.getAlpha() > 0)
    {
        // The tint is made opaque so that half of its colour is mixed in whatever its own alpha
        // is, and the knob's colours don't turn translucent.
        const juce::Colour opaque = tint.withAlpha(static_cast<juce::uint8>(255));
        body = body.interpolatedWith(opaque, 0.5f);
        track = track.interpolatedWith(opaque, 0.5f);
        accent = accent.interpolatedWith(opaque, 0.5f);
    }
    mLastTint = tint;
    mLastOutline = outline;
    const juce::Point<float> c(0.5f * w, 0.53515625f * w);
    const float dot = 0.03125f * w;
    // The full circle comes first; the second ring recolours the 60 to 120 degree gap at the
    // bottom that the value can't reach. The two small discs, with an inner radius of 0, mark the
    // ends of the sweep.
    std::vector<Ring> rings{
        {c, 0.1953125f * w, 0.3671875f * w, 0.0f, 2.0f * kKnobPi, 40, body, body},
        {c, 0.1953125f * w, 0.3671875f * w, kKnobPi / 3.0f, kKnobStart, 40, track, track},
        {{0.24609375f * w, 0.91796875f * w}, 0.0f, dot, 0.0f, 2.0f * kKnobPi, 15, accent, accent},
        {{0.75390625f * w, 0.91796875f * w}, 0.0f, dot, 0.0f, 2.0f * kKnobPi, 15, accent, accent},
    };
    // A value arc is two bands: a thin inner one fading from the body colour to 30 percent accent,
    // and a solid outer one.
    const auto valueArc = [&](float from, float to)
    {
        rings.push_back(
            {c, 0.29296875f * w, 0.3203125f * w, from, to, 40, body, accent.interpolatedWith(body, 0.7f)});
        rings.push_back({c, 0.3203125f * w, 0.3671875f * w, from, to, 40, accent, accent});
    };
    if (!mBipolar)
        valueArc(kKnobStart, theta);
    else
    {
        const float top = 1.5f * kKnobPi;
        // At v = 0.25 theta is 195 degrees, so the arc runs from 195 to 270. At exactly 0.5 theta
        // lies at the top and no arc is added. The smaller angle goes first, because a ring with
        // its ends swapped would be removed below.
        if (v < 0.5f)
            valueArc(theta, top);
        else if (v > 0.5f)
            valueArc(top, theta);
        rings.push_back({{0.5f * w, 0.0390625f * w}, 0.0f, dot, 0.0f, 2.0f * kKnobPi, 15, accent, accent});
    }
    // The pointer is 7.2 degrees wide, and the value shifts it around theta: at 0 it lies wholly
    // after the start angle and at 1 wholly before the end, so it does not stick out of the sweep.
    rings.push_back({c, 0.25390625f * w, 0.3671875f * w, theta - kKnobPointerHalfWidth * v,
                     theta + kKnobPointerHalfWidth * (1.0f - v), 2, accent, accent});
    // A ring whose start is not before its end draws nothing.
    rings.erase(
        std::remove_if(rings.begin(), rings.end(), [](const Ring& r) { return r.startAngle >= r.endAngle; }),
        rings.end());
    return rings;
}

void OpenGLSlider::DrawOpenGL()
{
    using namespace juce::gl;
    if (GetRenderContext() == nullptr)
        return;
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    OpenGLGraphicalUtility::LoadPixelProjection(w, h, false, 10.0);
    glLoadIdentity();
    bool outline = false;
    for (const Ring& ring : BuildRings(outline))
    {
        glBegin(GL_QUADS);
        const float step = (ring.endAngle - ring.startAngle) / static_cast<float>(ring.segments);
        for (int k = 0; k < ring.segments; ++k)
        {
            const float a0 = ring.startAngle + step * static_cast<float>(k);
            const float a1 = a0 + step;
            const auto at = [&](float r, float a)
            { glVertex2f(ring.centre.x + r * std::cos(a), ring.centre.y + r * std::sin(a)); };
            // The colour is set per vertex, so OpenGL blends from the inner to the outer colour
            // across the ring. The vertices go inner a0, inner a1, outer a1, outer a0, which walks
            // round the quad; another order would make its edges cross.
            OpenGLGraphicalUtility::SetColour(ring.inner);
            at(ring.innerRadius, a0);
            at(ring.innerRadius, a1);
            OpenGLGraphicalUtility::SetColour(ring.outer);
            at(ring.outerRadius, a1);
            at(ring.outerRadius, a0);
        }
        glEnd();
    }
    if (outline)
    {
        glLineWidth(4.0f);
        OpenGLGraphicalUtility::SetColour(juce::Colour(0xFF000000u));
        glBegin(GL_LINE_LOOP);
        glVertex2f(0.0f, 0.0f);
        glVertex2f(0.0f, h);
        glVertex2f(w, h);
        glVertex2f(w, 0.0f);
        glEnd();
        // Line width is state of the context and would otherwise stay at 4 for whatever is drawn
        // next.
        glLineWidth(1.0f);
    }
}

} // namespace Velkaro::JuceVelkaroLib
