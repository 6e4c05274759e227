/*
 * Turns band levels into one closed Bezier outline and draws it with OpenGL. Create reads the
 * element, demands a bound parameter for each band and builds the viewer. A level change or a
 * resize goes through OnParamValueChanged to RebuildCurve, which recomputes the whole outline and
 * the overall level. DrawOpenGL only reads these stored results, so new levels show after a
 * rebuild.
 */
#include "jucevelkarolib/src/widgets/signals/CircularBandsViewer.h"

#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/graphics/OpenGLGraphicalUtility.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

juce::Colour BandsWithAlpha(juce::Colour colour, float a)
{
    // Values outside 0 to 1 are clamped. The factor just under 256 gives the 256 steps nearly
    // equal shares without reaching 256; 0.5 gives 127.
    const int alpha = a <= 0.0f ? 0 : (a >= 1.0f ? 255 : static_cast<int>(a * 255.996f));
    return colour.withAlpha(static_cast<juce::uint8>(alpha));
}

} // namespace

CircularBandsViewer::CircularBandsViewer(const std::string& name,
                                         DeclarativeUI::IParameterControllerGenerator* generator,
                                         std::size_t bands, const std::vector<std::string>& expectedNames,
                                         const std::vector<std::uint32_t>& paramIds,
                                         const std::vector<std::string>& boundNames, juce::Colour colour)
    : SmartComponent(name), IViewControlledWithParamList(generator, this, expectedNames.size(), expectedNames,
                                                         paramIds, boundNames),
      mColour(colour), mBandCount(bands)
{
    constexpr float kPi = 3.14159265f;
    // Angles run clockwise from the top, offset by half a step so that the top falls between two
    // bands: 4 bands sit at 45, 135, 225 and 315 degrees.
    for (std::size_t i = 0; i < bands; ++i)
        mAngles.push_back(kPi / static_cast<float>(bands) +
                          2.0f * kPi * static_cast<float>(i) / static_cast<float>(bands));
    SetOpenGLRendered(true);
}

std::unique_ptr<DeclarativeUI::SmartComponent>
CircularBandsViewer::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for circular-bands-view " + name, {kSource});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    const UIBuilderUtils::ElementReader reader(node, shared);
    const float count = reader.Float("nb-bands", 0.0f, 4096.0f);
    // The negated test refuses NaN too. A fraction passes and is cut off below, so 4.7 gives 4
    // bands.
    if (!(count >= 4.0f))
        ThrowCException(name + ": You must have at least 4 bands", {kSource});
    // The colour is the element's own; a style does not give it.
    const juce::Colour colour =
        VColour::GetColourAttribute("curve-color", node, nullptr, juce::Colour(0xFFFF0000u), shared);
    const auto bands = static_cast<std::size_t>(count);
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < bands; ++i)
        expected.push_back("Band" + std::to_string(i));
    std::vector<std::uint32_t> ids = parameters.paramIds;
    std::vector<std::string> names = parameters.paramNames;
    names.resize(ids.size());
    auto viewer =
        std::make_unique<CircularBandsViewer>(name, shared.mGenerator, bands, expected, ids, names, colour);
    // Every band needs its level, so an unbound one is refused here rather
    // than failing while drawing.
    for (std::size_t i = 0; i < bands; ++i)
        viewer->CheckRequiredParam(name, i);
    return viewer;
}

void CircularBandsViewer::OnParameterChanged(std::uint32_t paramId)
{
    OnParamValueChanged(paramId);
}

// The id is ignored: the overall level depends on the mean of all bands, so one change means a
// full rebuild.
void CircularBandsViewer::OnParamValueChanged(std::uint32_t)
{
    DeclarativeUI::GuardGuiCallback("OnParamValueChanged", this, [&] { RebuildCurve(); });
    repaint();
}

void CircularBandsViewer::UpdateChildBounds()
{
    OnParamValueChanged(kNoParamId);
}

void CircularBandsViewer::RebuildCurve()
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const float m = std::min(w, h);
    const std::size_t n = mBandCount;
    // Handle length per unit of radius for a cubic that approximates an arc of one band step, 4/3
    // * tan(step / 4). For 4 bands it is about 0.552.
    const float k =
        static_cast<float>(std::tan(3.141592653589793 / (2.0 * static_cast<double>(n)))) * 1.3333334f;
    std::vector<float> handles(n);
    std::vector<juce::Point<float>> tangents(n);
    mBandPoints.assign(n, {});
    float sum = 0.0f;
    for (std::size_t i = 0; i < n; ++i)
    {
        // The controller is used without a null test, which relies on Create having checked each
        // slot.
        const float v = GetParameterController(GetParamIdAt(i))->GetValue();
        sum += v;
        // Level 0 keeps 3.5% of the smaller side as radius, so the curve does not collapse to a
        // point; level 1 reaches 46%, short of the edge. A side of 200 gives 7 to 92 pixels.
        const float r = (v * 0.425f + 0.035f) * m;
        const float a = mAngles[i];
        handles[i] = k * r;
        mBandPoints[i] = {w / 2.0f + r * std::sin(a), h / 2.0f - r * std::cos(a)};
        tangents[i] = {std::cos(a), std::sin(a)};
    }
    std::vector<OpenGLGraphicalUtility::BezierSegment> segments(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        // The last band joins back to the first. Both handles at a band lie along its tangent with
        // the same length, so the segments meet without a corner.
        const std::size_t next = (i + 1) % n;
        segments[i] = {mBandPoints[i], mBandPoints[i] + tangents[i] * handles[i],
                       mBandPoints[next] - tangents[next] * handles[next], mBandPoints[next]};
    }
    const float mean = n > 0 ? sum / static_cast<float>(n) : 0.0f;
    // Lifts low means: 0 stays 0, 0.5 becomes 0.875 and 1 stays 1.
    mOverallLevel = (mean - 1.0f) * (mean - 1.0f) * (mean - 1.0f) + 1.0f;
    OpenGLGraphicalUtility::PointList points;
    OpenGLGraphicalUtility::FlattenPath(segments, points);
    OpenGLGraphicalUtility::StrokePolyline(points, mCurve, 2.0f * GetScale());
}

void CircularBandsViewer::DrawOpenGL()
{
    using namespace juce::gl;
    if (GetRenderContext() == nullptr)
        return;
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    OpenGLGraphicalUtility::LoadPixelProjection(w, h);
    const float l = mOverallLevel;
    // Cubic ease in and out whose halves meet at 0.5. It weakens the fill at low levels: 0.25
    // gives 0.0625, while 0.875 gives about 0.992.
    const float e =
        l < 0.5f ? 4.0f * l * l * l : (2.0f * l - 2.0f) * (2.0f * l - 2.0f) * (2.0f * l - 2.0f) / 2.0f + 1.0f;
    const float m = std::min(w, h);
    OpenGLGraphicalUtility::StencilFill(mCurve,
                                        [&]
                                        {
                                            OpenGLGraphicalUtility::DrawArcBand(
                                                40, {w / 2.0f, h / 2.0f}, BandsWithAlpha(mColour, 0.8f * e),
                                                BandsWithAlpha(mColour, 0.1f * e), 0.0f, m / 2.0f, 0.0f,
                                                2.0f * 3.14159265f);
                                        });
    // The stroke takes the level without the easing and is drawn over the fill.
    OpenGLGraphicalUtility::SetColour(BandsWithAlpha(mColour, l));
    OpenGLGraphicalUtility::DrawTriangleStrip(mCurve);
}

} // namespace Velkaro::JuceVelkaroLib
