/*
 * Edits and draws a quadratic curve through three handles whose positions live in parameters. A
 * press is converted by ToCurve, matched to the nearest handle and passed to Write, which sets the
 * parameters and reads them back through OnParameterChanged; Paint then places the result with
 * ToPixel. mGrabbedHandle links press, drag and release: 1 is the start, 2 the middle, 3 the end
 * and -1 none. Edit gestures open before the first write and close on release.
 */
#include "jucevelkarolib/src/widgets/curves/ModulationCurve.h"

#include <algorithm>
#include <cmath>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/widgets/tooltips/ParamTooltipManager.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// The view is wider than the 0 to 1 square, so handles on its edges stay visible: x runs from
// -0.055 to about 1.045, and y from 1.1 at the top down to -0.1.
constexpr float kCurveXStart = -0.055f;
constexpr float kCurveXRange = 1.0999999f;
constexpr float kCurveYTop = 1.1f;
constexpr float kCurveYRange = 1.2f;
// A squared distance in curve units, so the reach is about 0.14, roughly 28 pixels horizontally in
// a component 220 pixels wide.
constexpr float kReachSquared = 0.02f;

} // namespace

ModulationCurve::ModulationCurve(const std::string& name,
                                 DeclarativeUI::IParameterControllerGenerator* generator,
                                 const std::vector<std::uint32_t>& paramIds, const Colours& colours)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mParamIds(paramIds), mColours(colours)
{
    // Must precede the OnParameterChanged call below, which reads ids 0 to 3 and loads the initial
    // levels.
    if (mParamIds.size() < 4)
        ThrowCException("modulation-curve " + name + " needs 4 parameters, has " +
                            std::to_string(mParamIds.size()),
                        {"ModulationCurve"});
    SetClickedOnPress(true);
    OnParameterChanged(kNoParamId);
}

std::unique_ptr<DeclarativeUI::SmartComponent>
ModulationCurve::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for modulation-curve " + name, {"ModulationCurve::Create"});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    const UIBuilderUtils::ElementReader element(node, shared);
    Colours colours;
    // An absent attribute leaves the colour at 0, which is fully transparent as ARGB, so that
    // element does not show.
    auto colour = [&](const char* attribute, std::uint32_t& field)
    {
        if (const auto* found = element.Find(attribute))
            field = VColour::GetColourFromAttribute(found, shared).getARGB();
    };
    colour("line-color", colours.line);
    colour("arrow-color", colours.arrow);
    colour("background-color", colours.background);
    auto curve = std::make_unique<ModulationCurve>(name, shared.mGenerator, parameters.paramIds, colours);
    if (shared.mParamTooltipManager != nullptr)
        ParamTooltipManager::Register(shared, *curve, *curve, parameters);
    return curve;
}

// The id is ignored and all four values are reread, which lets the constructor and Write use this
// as a plain refresh.
void ModulationCurve::OnParameterChanged(std::uint32_t)
{
    mStartLevel = GetParameterController(mParamIds[0])->GetValue();
    mMiddleX = GetParameterController(mParamIds[1])->GetValue();
    mMiddleY = GetParameterController(mParamIds[2])->GetValue();
    mEndLevel = GetParameterController(mParamIds[3])->GetValue();
    repaint();
}

// The size is raised to at least 1 to avoid dividing by zero. In a 200 by 100 component, pointer
// (110, 50) gives x = 0.605 - 0.055 = 0.55 and y = 1.1 - 0.6 = 0.5.
juce::Point<float> ModulationCurve::ToCurve(juce::Point<float> pointer) const
{
    const float w = static_cast<float>(std::max(getWidth(), 1));
    const float h = static_cast<float>(std::max(getHeight(), 1));
    return {pointer.x / w * kCurveXRange + kCurveXStart, kCurveYTop - pointer.y / h * kCurveYRange};
}

// Maps onto the last pixel index, size minus 1, and rounds to whole pixels, so a round trip with
// ToCurve can differ by a pixel.
juce::Point<float> ModulationCurve::ToPixel(juce::Point<float> curve) const
{
    const float w = static_cast<float>(getWidth() - 1);
    const float h = static_cast<float>(getHeight() - 1);
    return {std::trunc(w * ((curve.x - kCurveXStart) / kCurveXRange) + 0.5f),
            std::trunc(h * ((kCurveYTop - curve.y) / kCurveYRange) + 0.5f)};
}

// Gives indices into mParamIds, not ids. Press and release both use it, so gestures open and close
// on the same parameters.
std::vector<std::size_t> ModulationCurve::HandleParams(int handle) const
{
    switch (handle)
    {
    case 1:
        return {0};
    case 2:
        return {1, 2};
    case 3:
        return {3};
    default:
        return {};
    }
}

void ModulationCurve::Write(float x, float y)
{
    // Normalised values: a press just outside the square lands on its edge.
    x = std::clamp(x, 0.0f, 1.0f);
    y = std::clamp(y, 0.0f, 1.0f);
    if (mGrabbedHandle == 1)
        SetParamValue(mParamIds[0], false, y);
    else if (mGrabbedHandle == 3)
        SetParamValue(mParamIds[3], false, y);
    else if (mGrabbedHandle == 2)
    {
        SetParamValue(mParamIds[1], false, x);
        SetParamValue(mParamIds[2], false, y);
    }
    // Rereads the controllers, so the handle is drawn from the values they hold rather than from
    // the x and y passed in.
    OnParameterChanged(kNoParamId);
}

void ModulationCurve::mouseDown(const juce::MouseEvent& event)
{
    if (IsDisabledInTree())
        return;
    const juce::Point<float> m = ToCurve(event.getPosition().toFloat());
    const juce::Point<float> handles[] = {{0.0f, mStartLevel}, {mMiddleX, mMiddleY}, {1.0f, mEndLevel}};
    int chosen = 0;
    float best = m.getDistanceSquaredFrom(handles[0]);
    // The strict comparison settles ties by order: when the middle handle lies exactly on the
    // start handle, the start is grabbed.
    for (int i = 1; i < 3; ++i)
        if (const float d = m.getDistanceSquaredFrom(handles[i]); d < best)
        {
            best = d;
            chosen = i;
        }
    if (best > kReachSquared)
    {
        mGrabbedHandle = -1;
        SmartComponent::mouseDown(event);
        return;
    }
    mGrabbedHandle = chosen + 1;
    for (const std::size_t index : HandleParams(mGrabbedHandle))
        GetParameterController(mParamIds[index])->BeginEdit();
    // The end handles are pinned to x 0 and 1, while the middle one jumps to the pointer. A drag
    // adds the pointer's movement since the press to this anchor; for an end handle Write then
    // uses only y.
    mAnchorX = mGrabbedHandle == 1 ? 0.0f : (mGrabbedHandle == 3 ? 1.0f : m.x);
    mAnchorY = m.y;
    mPressX = m.x;
    mPressY = m.y;
    Write(m.x, m.y);
    SmartComponent::mouseDown(event);
}

void ModulationCurve::mouseDrag(const juce::MouseEvent& event)
{
    if (IsDisabledInTree())
        return;
    if (mGrabbedHandle > 0)
    {
        const juce::Point<float> m = ToCurve(event.getPosition().toFloat());
        Write(m.x + mAnchorX - mPressX, m.y + mAnchorY - mPressY);
    }
    SmartComponent::mouseDrag(event);
}

void ModulationCurve::mouseUp(const juce::MouseEvent& event)
{
    if (IsDisabledInTree())
        return;
    mPressX = mPressY = 0.0f;
    if (mGrabbedHandle > 0)
    {
        // The list depends on mGrabbedHandle, so the handle is cleared only after the gestures are
        // closed.
        for (const std::size_t index : HandleParams(mGrabbedHandle))
            GetParameterController(mParamIds[index])->EndEdit();
        mGrabbedHandle = -1;
    }
    SmartComponent::mouseUp(event);
}

void ModulationCurve::Paint(juce::Graphics& g)
{
    const float h = static_cast<float>(getHeight());
    g.fillAll(juce::Colour(mColours.background));
    g.setColour(juce::Colour(mColours.arrow));
    g.drawArrow(juce::Line<float>(ToPixel({0.0f, 0.0f}), ToPixel({0.0f, 1.0f})), 0.01f * h, 0.04f * h,
                0.08f * h);
    g.drawArrow(juce::Line<float>(ToPixel({0.0f, 0.5f}), ToPixel({1.0f, 0.5f})), 0.01f * h, 0.04f * h,
                0.08f * h);
    const juce::Point<float> start = ToPixel({0.0f, mStartLevel});
    const juce::Point<float> middle = ToPixel({mMiddleX, mMiddleY});
    const juce::Point<float> end = ToPixel({1.0f, mEndLevel});
    g.setColour(juce::Colour(mColours.line));
    // Sizes follow the height: at 200 pixels the dots are 8 wide and the curve 2 thick.
    const float d = 0.04f * h;
    for (const juce::Point<float>& handle : {start, end, middle})
        g.fillEllipse(handle.x - d / 2.0f, handle.y - d / 2.0f, d, d);
    juce::Path curve;
    curve.startNewSubPath(start);
    // The middle handle is the control point, so the curve is pulled towards it and generally does
    // not pass through it. With levels 0 at both ends and the middle at y 1, the curve's midpoint
    // reaches only 0.5.
    curve.quadraticTo(middle, end);
    g.strokePath(curve,
                 juce::PathStrokeType(0.01f * h, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

} // namespace Velkaro::JuceVelkaroLib
