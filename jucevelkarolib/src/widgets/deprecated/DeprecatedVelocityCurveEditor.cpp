/*
 * Turns dragged curve points into parameter values and reported parameter values back into points,
 * and paints fading bars for incoming indicator values. The place of an id in the list fixes its
 * role: indicators first, then the point count, then x, y pairs. Mouse edits end in WriteParams,
 * which sends the count and the points inside an edit gesture; changes from outside arrive in
 * OnParamValueChanged, which drops them while mWritingParams is set. The press, release, reset and
 * destruction paths share mInGesture, so an open gesture is closed once. The timer runs until the
 * indicator counters have all fallen to zero.
 */
#include "jucevelkarolib/src/widgets/deprecated/DeprecatedVelocityCurveEditor.h"

#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <numeric>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// On only when the text reads as the integer 1.
bool DeprecatedVelocityFlag(const rapidxml::xml_node<char>* node, const char* name)
{
    // The text goes through atoi, so "true" reads as 0 and leaves the flag off, as a missing
    // attribute does.
    const auto* attribute = node->first_attribute(name);
    return attribute != nullptr && std::atoi(attribute->value()) == 1;
}

} // namespace

// The checked ids.at() matters: mPointCountParam is declared before the vectors and so is
// initialised first, which makes a list of 128 ids or fewer throw before the iterator arithmetic
// could run past its end.
DeprecatedVelocityCurveEditor::DeprecatedVelocityCurveEditor(
    const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
    const std::vector<std::uint32_t>& ids, bool firstFixed, bool lastFixed, int gapSize)
    : DeprecatedBasicCurveEditor(name, firstFixed, lastFixed, gapSize), IViewControlled(generator, ids, this),
      mPointCountParam(ids.at(kIndicatorCount)), mCurveParams(ids.begin() + kIndicatorCount + 1, ids.end()),
      mIndicatorParams(ids.begin(), ids.begin() + kIndicatorCount), mIndicatorCounters(kIndicatorCount, 0),
      mIndicatorValues(kIndicatorCount, 0.0f)
{
    // Each point takes two parameters: 10 curve parameters allow 5 points.
    SetMaxPointCount(static_cast<int>(mCurveParams.size() / 2));
}

DeprecatedVelocityCurveEditor::~DeprecatedVelocityCurveEditor()
{
    stopTimer();
    // An editor taken down during a drag still ends the host's gesture.
    EndPointsGesture();
}

// Opening twice is harmless: the flag turns a nested call into a no-op, so each controller gets
// one BeginEdit per gesture. The parameters opened here must be the same set that EndPointsGesture
// closes.
void DeprecatedVelocityCurveEditor::BeginPointsGesture()
{
    if (mInGesture)
        return;
    mInGesture = true;
    GetParameterController(mPointCountParam)->BeginEdit();
    for (const std::uint32_t id : mCurveParams)
        GetParameterController(id)->BeginEdit();
}

// Does nothing without an open gesture, which lets the release, reset and destructor paths all
// call it unconditionally.
void DeprecatedVelocityCurveEditor::EndPointsGesture()
{
    if (!mInGesture)
        return;
    mInGesture = false;
    GetParameterController(mPointCountParam)->EndEdit();
    for (const std::uint32_t id : mCurveParams)
        GetParameterController(id)->EndEdit();
}

// Checks the number of ids before constructing. With 139 ids, 128 are indicators, one is the count
// and the other 10 make 5 points; 129 ids also pass and give a maximum of 0 points, a case
// WriteParams handles.
std::unique_ptr<DeclarativeUI::SmartComponent>
DeprecatedVelocityCurveEditor::Create(const Node* node, const std::string& name,
                                      DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for velocitycurveeditor " + name, {kSource});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    const bool firstFixed = DeprecatedVelocityFlag(node, "firstxaxisfixed");
    const bool lastFixed = DeprecatedVelocityFlag(node, "lastxaxisfixed");
    const auto* gap = node->first_attribute("gap-size");
    const int gapSize = gap != nullptr ? std::atoi(gap->value()) : 0;
    // The indicators and the point count come first; without them the
    // curve parameters cannot be told apart.
    if (parameters.paramIds.size() < kIndicatorCount + 1)
        ThrowCException("Velocity curve editor - Wrong number of curve parameters", {kSource});
    // The subtraction is unsigned and relies on the size check above to keep it from wrapping.
    if ((parameters.paramIds.size() - kIndicatorCount - 1) % 2 != 0)
        ThrowCException("Velocity curve editor - Wrong number of curve parameters", {kSource});
    return std::make_unique<DeprecatedVelocityCurveEditor>(name, shared.mGenerator, parameters.paramIds,
                                                           firstFixed, lastFixed, gapSize);
}

// The count is applied first because OnParamValueChanged ignores coordinates of points that do not
// exist yet. The indicators are not read, so loading lights no bar.
void DeprecatedVelocityCurveEditor::UpdateAfterChildrenLoading()
{
    DeprecatedBasicCurveEditor::UpdateAfterChildrenLoading();
    OnParamValueChanged(mPointCountParam);
    for (const std::uint32_t id : mCurveParams)
        OnParamValueChanged(id);
}

// Positions are normalised by the size minus one point size, since a point's x and y are its top
// left corner. With a width of 210 and points of 10, an x of 50 is written as 50 / 200 = 0.25. The
// y axis is flipped, so the top edge writes 1.
void DeprecatedVelocityCurveEditor::WriteParams()
{
    const int s = PointSize();
    const auto spanX = static_cast<float>(getWidth() - s);
    const auto spanY = static_cast<float>(getHeight() - s);
    const int max = GetMaxPointCount();
    const int n = GetPointCount();
    // Each write comes back as a change; a point read back between its x and
    // its y would jump to the old y, so the echoes are ignored meanwhile.
    const juce::ScopedValueSetter<bool> writing(mWritingParams, true);
    // A click writes within a gesture of its own; a drag within its press's.
    const bool ownGesture = !mInGesture;
    BeginPointsGesture();
    // The count goes out as a share of the maximum: 3 points of 5 write 0.6. A maximum of 0 would
    // divide by zero and writes 0 instead.
    SetParamValue(mPointCountParam, false, max == 0 ? 0.0f : static_cast<float>(n) / static_cast<float>(max));
    // The second condition stops at the last complete x, y pair, so points beyond the bound
    // parameters are not written.
    for (int i = 0; i < n && static_cast<std::size_t>(2 * i + 1) < mCurveParams.size(); ++i)
    {
        auto& point = GetPoint(i);
        SetParamValue(mCurveParams[static_cast<std::size_t>(2 * i)], false,
                      spanX > 0.0f ? static_cast<float>(point.getX()) / spanX : 0.0f);
        SetParamValue(mCurveParams[static_cast<std::size_t>(2 * i + 1)], false,
                      spanY > 0.0f ? 1.0f - static_cast<float>(point.getY()) / spanY : 0.0f);
    }
    if (ownGesture)
        EndPointsGesture();
}

void DeprecatedVelocityCurveEditor::PointMoved(int index, int x, int y)
{
    DeprecatedBasicCurveEditor::PointMoved(index, x, y);
    WriteParams();
}

// Opens the gesture before the base class handles the press, so that moves reported from then on
// are written inside it. A removing press writes only afterwards, when the base class has dealt
// with the point.
void DeprecatedVelocityCurveEditor::PointPressed(int index, const juce::MouseEvent& event)
{
    const bool removing = event.mods.isCtrlDown() || event.mods.isRightButtonDown();
    // A removing press may delete the point, whose release then never
    // comes: it writes within a gesture of its own.
    if (!removing)
        BeginPointsGesture();
    DeprecatedBasicCurveEditor::PointPressed(index, event);
    if (removing)
        WriteParams();
}

void DeprecatedVelocityCurveEditor::PointReleased(int)
{
    EndPointsGesture();
}

void DeprecatedVelocityCurveEditor::ResetPoints()
{
    // The pressed point goes with the others, and with it its release.
    EndPointsGesture();
    DeprecatedBasicCurveEditor::ResetPoints();
}

// The base class handles the click first; WriteParams then sends whatever points it left behind.
void DeprecatedVelocityCurveEditor::mouseDown(const juce::MouseEvent& event)
{
    DeprecatedBasicCurveEditor::mouseDown(event);
    if (event.mods.isLeftButtonDown())
        WriteParams();
}

// Applies one reported parameter, by role. The returns inside the lambda leave only the lambda,
// and an id found in none of the three roles changes nothing.
void DeprecatedVelocityCurveEditor::OnParamValueChanged(std::uint32_t paramId)
{
    if (mWritingParams)
        return;
    DeclarativeUI::GuardGuiCallback(
        "OnParamValueChanged", this,
        [&]
        {
            const auto indicator = std::find(mIndicatorParams.begin(), mIndicatorParams.end(), paramId);
            if (indicator != mIndicatorParams.end())
            {
                const float v = GetParameterController(paramId)->GetValue();
                // Written as a negated range so that a NaN is rejected too. A value of 0 is
                // ignored rather than clearing the bar, which goes on fading.
                if (!(v > 0.0f && v <= 1.0f))
                    return;
                const auto k = static_cast<std::size_t>(indicator - mIndicatorParams.begin());
                mIndicatorCounters[k] = kMarkerTicks;
                mIndicatorValues[k] = v;
                startTimer(kTimerPeriodMs);
                return;
            }
            const auto curve = std::find(mCurveParams.begin(), mCurveParams.end(), paramId);
            if (curve != mCurveParams.end())
            {
                const auto k = static_cast<std::size_t>(curve - mCurveParams.begin());
                // An x and its y share the point index: curve parameters 4 and 5 both give 2.
                // Either change reads both again, so the point is placed from a complete pair.
                const auto index = static_cast<int>(k / 2);
                if (index >= GetPointCount())
                    return;
                const std::size_t xParam = 2 * static_cast<std::size_t>(index);
                if (xParam + 1 >= mCurveParams.size())
                    return;
                const float x = GetParameterController(mCurveParams[xParam])->GetValue();
                const float y = GetParameterController(mCurveParams[xParam + 1])->GetValue();
                const int s = PointSize();
                // The inverse of the scaling in WriteParams, truncated to whole pixels.
                const int tx = static_cast<int>(static_cast<float>(getWidth() - s) * x);
                const int ty = static_cast<int>(static_cast<float>(getHeight() - s) * (1.0f - y));
                auto& point = GetPoint(index);
                // An unchanged position skips the constraint pass and the path rebuild.
                if (point.getX() == tx && point.getY() == ty)
                    return;
                point.setBounds(tx, ty, point.getWidth(), point.getHeight());
                // The constraints may shift points, so they are applied before the paths are
                // rebuilt from them.
                ConstrainAllPoints();
                RebuildPaths();
                return;
            }
            if (paramId == mPointCountParam)
            {
                // An index below 2 is ignored, and so is the current count, which would otherwise
                // throw away the placed points for nothing.
                const int m = GetParameterController(paramId)->GetItemIndex();
                if (m < 2 || m == GetPointCount())
                    return;
                ResetPoints();
                // An index of 5 adds three points after the reset. They all start at (1, 1) and
                // move when their own parameters are reported.
                for (int i = 0; i < m - 2; ++i)
                    AddPoint(1.0f, 1.0f);
                RebuildPaths();
            }
        });
}

// Counts each lit indicator down by one, stopping at 0. The repaint follows even the tick that
// stops the timer, since that frame is the one that clears the last bar.
void DeprecatedVelocityCurveEditor::TimerTick()
{
    for (int& counter : mIndicatorCounters)
        if (counter < kMarkerTicks + 1)
            counter = std::max(counter - 1, 0);
    if (std::accumulate(mIndicatorCounters.begin(), mIndicatorCounters.end(), 0) <= 0)
        stopTimer();
    repaint();
}

// Draws the bars over the base class's curve. At least two points are needed, as the top of a bar
// is interpolated on a segment.
void DeprecatedVelocityCurveEditor::Paint(juce::Graphics& g)
{
    DeprecatedBasicCurveEditor::Paint(g);
    const int n = GetPointCount();
    if (n < 2)
        return;
    const int s = PointSize();
    const int hs = s / 2;
    const float hf = static_cast<float>(s) * 0.5f;
    const int h = getHeight();
    for (std::size_t i = 0; i < kIndicatorCount; ++i)
    {
        const int c = mIndicatorCounters[i];
        if (c <= 0)
            continue;
        // The opacity follows the remaining ticks: 20 gives 255, 10 gives 127 and 1 gives 12.
        const int alpha =
            static_cast<float>(c) * 0.05f >= 1.0f ? 255 : static_cast<int>(static_cast<float>(c) * 12.7998f);
        g.setColour(juce::Colour(0xFFD3D3D3u).withAlpha(static_cast<juce::uint8>(alpha)));
        // Half a point size is added so that the bar lines up with point centres, while the stored
        // positions are left edges.
        const int x = static_cast<int>(static_cast<float>(getWidth() - s) * mIndicatorValues[i] +
                                       static_cast<float>(hs));
        // Looks for the first segment whose right end lies beyond the bar; the last segment is the
        // fallback for a bar at or past the final point.
        int j = n - 2;
        for (int k = 0; k <= n - 2; ++k)
            if (static_cast<float>(GetPoint(k + 1).getX()) + hf > static_cast<float>(x))
            {
                j = k;
                break;
            }
        const auto x0 = static_cast<float>(GetPoint(j).getX());
        const auto x1 = static_cast<float>(GetPoint(j + 1).getX());
        const auto y0 = static_cast<float>(GetPoint(j).getY());
        const auto y1 = static_cast<float>(GetPoint(j + 1).getY());
        // Two points at the same x: the bar starts at the first one.
        const float slope = x1 != x0 ? (y1 - y0) / (x1 - x0) : 0.0f;
        // Goes back to corner coordinates for the slope, then down to the centre. With points of
        // 10 at (0, 100) and (100, 0), a bar at x = 55 starts at -1 * (55 - 5 - 0) + 5 + 100 = 55.
        const float y = slope * (static_cast<float>(x) - hf - x0) + hf + y0;
        if (y < static_cast<float>(h))
            g.fillRect(juce::Rectangle<float>(static_cast<float>(x), y, 1.0f, static_cast<float>(h) - y));
    }
}

} // namespace Velkaro::JuceVelkaroLib
