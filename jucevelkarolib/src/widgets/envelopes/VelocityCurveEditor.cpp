/*
 * Edits a velocity curve whose working state is the handles in mPoints, in pixels, mirrored by a
 * count parameter and one x/y parameter pair per handle. Parameter changes enter through
 * OnParameterChanged, which moves one handle or rebuilds them all; mouse edits change the handles
 * first and then write everything back through SendPointsToParameters. BeginGesture and EndGesture
 * bracket those writes. Monitor parameters only set a life and a value, which timerCallback ages
 * and Paint draws as fading bars under the curve.
 */
#include "jucevelkarolib/src/widgets/envelopes/VelocityCurveEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// 128 monitors, the count, and at least two handles' pairs.
constexpr std::size_t kMinimumVelocityIds = VelocityCurveEditor::kMonitors + 1 + 4;

// A missing attribute and text that is not a number both give 0, so the two axis flags in Create
// stay off unless the number read is exactly 1.
int VelocityAttributeInt(const rapidxml::xml_node<char>* node, const char* name)
{
    const auto* attribute = node->first_attribute(name);
    return attribute != nullptr ? std::atoi(xml_tools::ValueOf(*attribute).c_str()) : 0;
}

} // namespace

VelocityCurveEditor::VelocityCurveEditor(const std::string& name,
                                         DeclarativeUI::IParameterControllerGenerator* generator,
                                         const std::vector<std::uint32_t>& paramIds)
    : BasicCurveEditor(name), IViewControlled(generator, paramIds, this)
{
    // Has to come before the parity test, whose unsigned subtraction would wrap around on a short
    // list.
    if (paramIds.size() < kMinimumVelocityIds)
        ThrowCException("Velocity curve editor - needs " + std::to_string(kMinimumVelocityIds) +
                            " parameters, has " + std::to_string(paramIds.size()),
                        {"VelocityCurveEditor"});
    // The ids after the count are read as x/y pairs: six of them make three handles, while five
    // would leave an x without its y.
    if ((paramIds.size() - kMonitors - 1) % 2 != 0)
        ThrowCException("Velocity curve editor - Wrong number of curve parameters", {"VelocityCurveEditor"});
    mMonitorParamIds.assign(paramIds.begin(), paramIds.begin() + static_cast<std::ptrdiff_t>(kMonitors));
    mCountParamId = paramIds[kMonitors];
    mPointParamIds.assign(paramIds.begin() + static_cast<std::ptrdiff_t>(kMonitors + 1), paramIds.end());
    mMonitorLife.assign(kMonitors, 0);
    mMonitorValue.assign(kMonitors, 0.0f);
    // The number of pairs is the upper limit for the handles that the count parameter can ask for.
    mMaxPoints = mPointParamIds.size() / 2;
}

VelocityCurveEditor::~VelocityCurveEditor()
{
    stopTimer();
}

std::unique_ptr<DeclarativeUI::SmartComponent>
VelocityCurveEditor::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for velocitycurveeditor " + name, {"VelocityCurveEditor::Create"});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    auto editor = std::make_unique<VelocityCurveEditor>(name, shared.mGenerator, parameters.paramIds);
    editor->SetFlags(VelocityAttributeInt(node, "firstxaxisfixed") == 1,
                     VelocityAttributeInt(node, "lastxaxisfixed") == 1,
                     VelocityAttributeInt(node, "gap-size"));
    return editor;
}

// The count goes first because it can rebuild the handles. The pairs are still needed afterwards:
// if the number of handles already matches, the count call changes nothing and only the pair calls
// move them.
void VelocityCurveEditor::UpdateAfterChildrenLoading()
{
    BasicCurveEditor::UpdateAfterChildrenLoading();
    OnParameterChanged(mCountParamId);
    for (const std::uint32_t id : mPointParamIds)
        OnParameterChanged(id);
}

void VelocityCurveEditor::OnParameterChanged(std::uint32_t paramId)
{
    if (const auto monitor = std::find(mMonitorParamIds.begin(), mMonitorParamIds.end(), paramId);
        monitor != mMonitorParamIds.end())
    {
        const float v = ValueOf(paramId);
        // Written as a negated range so that NaN is rejected too, along with zero and anything
        // above 1.
        if (!(v > 0.0f && v <= 1.0f))
            return;
        const auto k = static_cast<std::size_t>(monitor - mMonitorParamIds.begin());
        mMonitorLife[k] = kMonitorLife;
        mMonitorValue[k] = v;
        startTimer(kTickMs);
        return;
    }
    const int width = getWidth();
    const int height = getHeight();
    if (const auto point = std::find(mPointParamIds.begin(), mPointParamIds.end(), paramId);
        point != mPointParamIds.end())
    {
        // Both ids of a pair lead to the same handle: list positions 4 and 5 give handle 2. Both
        // values are then read again, whichever of them changed.
        const auto e = static_cast<std::size_t>(point - mPointParamIds.begin()) / 2;
        if (e >= mPoints.size())
            return;
        float x = ValueOf(mPointParamIds[2 * e]);
        const float y = ValueOf(mPointParamIds[2 * e + 1]);
        // The outer handles stay on the left and right edges whatever their x parameters hold.
        if (e == 0)
            x = 0.0f;
        else if (e == mPoints.size() - 1)
            x = 1.0f;
        // The y value is flipped because pixels grow downwards: 0.75 in a height of 200 gives
        // pixel 50.
        const juce::Point<int> target(static_cast<int>(static_cast<float>(width) * x),
                                      static_cast<int>(static_cast<float>(height) * (1.0f - y)));
        // Ends the update when the handle already sits on the target pixel, as it may when an
        // editor's own write comes back.
        if (mPoints[e]->GetCentre() == target)
            return;
        SetPointCentre(*mPoints[e], target.x, target.y);
        UpdateCurve();
        return;
    }
    if (paramId != mCountParamId)
        return;
    // A stored count beyond the pairs is limited to them.
    const auto n = std::min(
        static_cast<std::size_t>(std::max(GetParameterController(paramId)->GetItemIndex(), 0)), mMaxPoints);
    // Fewer than two handles give no segment, so such a count is ignored and the present handles
    // stay.
    if (n < 2 || n == mPoints.size())
        return;
    for (auto& handle : mPoints)
        removeChildComponent(handle.get());
    mPoints.clear();
    // Every handle is made anew from its stored pair, so positions that were not written to the
    // parameters are lost. The limit on n keeps 2 * j + 1 inside the id list.
    for (std::size_t j = 0; j < n; ++j)
        AddPoint(std::trunc(static_cast<float>(width) * ValueOf(mPointParamIds[2 * j])),
                 std::trunc(static_cast<float>(height) * (1.0f - ValueOf(mPointParamIds[2 * j + 1]))));
    ConstrainAll();
    UpdateCurve();
}

void VelocityCurveEditor::SendPointsToParameters()
{
    // The count is sent as a fraction of the maximum: 4 handles out of 8 give 0.5.
    SetParamValue(mCountParamId, false,
                  mMaxPoints == 0 ? 0.0f
                                  : static_cast<float>(mPoints.size()) / static_cast<float>(mMaxPoints));
    // At least 1, so that a component without a size does not divide by zero.
    const float w = static_cast<float>(std::max(getWidth(), 1));
    const float h = static_cast<float>(std::max(getHeight(), 1));
    // Written in order: each write may move the handles through its echo.
    std::vector<juce::Point<int>> centres;
    for (const auto& point : mPoints)
        centres.push_back(point->GetCentre());
    for (std::size_t i = 0; i < centres.size() && 2 * i + 1 < mPointParamIds.size(); ++i)
    {
        // Snaps to steps of 1/127: in a width of 200, pixel 50 is 31.75 steps, rounded to 32 and
        // sent as about 0.252. The handle itself is not snapped here, but the echo of the write
        // may move it.
        const float x = std::round(static_cast<float>(centres[i].x) / w * 127.0f) * 0.007874016f;
        const float y = std::round(127.0f - static_cast<float>(centres[i].y) / h * 127.0f) * 0.007874016f;
        SetParamValue(mPointParamIds[2 * i], false, x);
        SetParamValue(mPointParamIds[2 * i + 1], false, y);
    }
}

void VelocityCurveEditor::BeginGesture()
{
    // mouseDown and PointPressed both call this. The flag lets only the first through, so that
    // each BeginEdit is matched by one EndEdit.
    if (mGestureOpen)
        return;
    mGestureOpen = true;
    GetParameterController(mCountParamId)->BeginEdit();
    for (const std::uint32_t id : mPointParamIds)
        GetParameterController(id)->BeginEdit();
}

void VelocityCurveEditor::EndGesture()
{
    // Makes a second release, or one without an open gesture, do nothing.
    if (!mGestureOpen)
        return;
    mGestureOpen = false;
    GetParameterController(mCountParamId)->EndEdit();
    for (const std::uint32_t id : mPointParamIds)
        GetParameterController(id)->EndEdit();
}

void VelocityCurveEditor::mouseDown(const juce::MouseEvent& event)
{
    // Opened before the base class acts, so that the values sent below fall inside the gesture.
    BeginGesture();
    BasicCurveEditor::mouseDown(event);
    if (event.mods.isLeftButtonDown())
        SendPointsToParameters();
}

void VelocityCurveEditor::mouseUp(const juce::MouseEvent& event)
{
    // The base class finishes first, so that the edit is closed only after its work.
    BasicCurveEditor::mouseUp(event);
    EndGesture();
}

// Opens no gesture itself; it relies on the one PointPressed has opened and PointReleased will
// close.
void VelocityCurveEditor::PointDragged(DraggablePoint*, unsigned index, juce::Point<int> position,
                                       const juce::MouseEvent&)
{
    if (index <= mPoints.size())
    {
        SetPoint(static_cast<int>(index), position.x, position.y);
        UpdateCurve();
    }
    SendPointsToParameters();
}

void VelocityCurveEditor::PointPressed(DraggablePoint*, unsigned index, juce::Point<int>,
                                       const juce::MouseEvent& event)
{
    BeginGesture();
    // A popup-menu click removes the handle; any other press only opens the gesture.
    if (!event.mods.isPopupMenu())
        return;
    if (index < mPoints.size())
    {
        RemovePoint(static_cast<int>(index));
        UpdateCurve();
    }
    // Sent after the removal, so that the count and the pairs describe the handles that are left.
    SendPointsToParameters();
}

void VelocityCurveEditor::PointReleased(DraggablePoint*, unsigned, juce::Point<int>, const juce::MouseEvent&)
{
    EndGesture();
}

void VelocityCurveEditor::timerCallback()
{
    bool alive = false;
    for (int& life : mMonitorLife)
    {
        if (life > 0)
            --life;
        // Tested after the decrement, so the timer stops on the same tick on which the last bar
        // reaches 0. The repaint below still runs then and clears it.
        alive = alive || life > 0;
    }
    if (!alive)
        stopTimer();
    repaint();
}

void VelocityCurveEditor::Paint(juce::Graphics& g)
{
    BasicCurveEditor::Paint(g);
    // The segment search below reads handles j and j + 1, so it needs at least two.
    if (mPoints.size() < 2)
        return;
    // Scales the handle size with the component: size 10 at a reference height of 150 becomes 20
    // at a height of 300.
    const int size = mReferenceHeight > 0 ? getHeight() * mPointSize / mReferenceHeight : mPointSize;
    const float half = static_cast<float>(size / 2);
    const float height = static_cast<float>(getHeight());
    for (std::size_t k = 0; k < kMonitors; ++k)
    {
        const int life = mMonitorLife[k];
        if (life <= 0)
            continue;
        // Full strength from a life of 20 upwards; below that alpha falls evenly, with a life of
        // 10 giving 127.
        const float a = static_cast<float>(life) * 0.05f;
        const juce::uint8 alpha =
            a <= 0.0f   ? 0
            : a >= 1.0f ? 255
                        : static_cast<juce::uint8>(static_cast<int>(static_cast<float>(life) * 12.7998f));
        // Keeps half a handle free on either side: with width 220 and size 20, a value of 0.5
        // lands on 200 * 0.5 + 10 = 110.
        const float x = std::trunc(static_cast<float>(getWidth() - size) * mMonitorValue[k] + half);
        std::size_t j = 0;
        // Finds the segment that holds x and stops at the last one, so j + 1 stays valid. With
        // handles at 0, 50 and 100, x 60 gives j 1.
        while (j + 2 < mPoints.size() && x >= static_cast<float>(mPoints[j + 1]->GetCentre().x))
            ++j;
        const juce::Point<float> a0 = mPoints[j]->GetCentre().toFloat();
        const juce::Point<float> b0 = mPoints[j + 1]->GetCentre().toFloat();
        // Two handles at the same x would divide by zero, so the left one's y is used.
        const float y = b0.x == a0.x ? a0.y : a0.y + (b0.y - a0.y) * (x - a0.x) / (b0.x - a0.x);
        if (y < height)
        {
            g.setColour(juce::Colour(0xffd3d3d3u).withAlpha(alpha));
            g.fillRect(x, y, 1.0f, height - y);
        }
    }
}

} // namespace Velkaro::JuceVelkaroLib
