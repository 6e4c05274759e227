/*
 * Turns parameter values into five handle positions, draws them as a glowing line over a faded
 * fill and lets the mouse edit them. A refresh reads levels, durations and the switch, then
 * recomputes mPoints, which both Paint and the hit test in mouseDown use. A gesture runs from
 * mouseDown through mouseDrag to mouseUp, tied together by mSelectedPoint, which counts from 1 and
 * is -1 when no handle is held. Mouse positions are handled in the units of the values, and
 * ValueOfPixel and PixelOfValue convert between these and pixels.
 */
#include "jucevelkarolib/src/widgets/envelopes/EnvelopeEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/appearance/VLookAndFeel.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/widgets/tooltips/ParamTooltipManager.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// The visible window runs from -0.05 to 4.24 across and from 1.03 down to -0.03. Four durations of
// 1 plus kGap end at 4.2 and levels lie between 0 and 1, so the extreme handles keep a small
// margin.
constexpr float kViewXStart = -0.05f;
constexpr float kViewXSpan = 4.29f;
constexpr float kViewYTop = 1.03f;
constexpr float kViewYSpan = 1.06f;

// Text that is no number gives 0 through atoi, which the constructor then refuses; a missing
// attribute gives the fallback.
int EnvelopePrecision(const rapidxml::xml_attribute<char>* attribute, int fallback)
{
    return attribute != nullptr ? std::atoi(xml_tools::ValueOf(*attribute).c_str()) : fallback;
}

} // namespace

EnvelopeEditor::EnvelopeEditor(const std::string& name,
                               DeclarativeUI::IParameterControllerGenerator* generator,
                               const std::vector<std::uint32_t>& paramIds, const Settings& settings)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mParamIds(paramIds),
      mActivePrecision(settings.precision), mPrecision(settings.precision),
      mFinePrecision(settings.finePrecision), mLineColour(settings.lineColour),
      mLevelFiveLocked(settings.levelFiveLocked)
{
    // Every index below is read and written: a short list would reach past it.
    if (mParamIds.size() < kParamCount)
        ThrowCException("envelopeeditor " + name + " needs " + std::to_string(kParamCount) +
                            " parameters, has " + std::to_string(mParamIds.size()),
                        {"EnvelopeEditor"});
    if (mPrecision == 0 || mFinePrecision == 0)
        ThrowCException("envelopeeditor " + name + ": a mouse precision of 0 divides by zero",
                        {"EnvelopeEditor"});
    SetClickedOnPress(true);
    ComputePositions();
    // Reads the values for the first time. It must follow the size check, since Value indexes
    // mParamIds up to 10 without a check of its own.
    OnParameterChanged(kNoParamId);
}

std::unique_ptr<DeclarativeUI::SmartComponent>
EnvelopeEditor::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for envelopeeditor " + name, {"EnvelopeEditor::Create"});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    const UIBuilderUtils::ElementReader reader(node, shared);
    const std::string element = xml_tools::NameOf(*node);
    Settings settings;
    if (const auto* locked = reader.Find("y5-locked"))
        settings.levelFiveLocked = xml_tools::GetBool(locked, element);
    if (const auto* colour = reader.Find("line-color"))
        settings.lineColour = VColour::GetColourFromAttribute(colour, shared).getARGB();
    // Both fallbacks are negative because mouseDrag divides press minus current position by them:
    // -1 makes the handle follow the mouse, and -5 makes it move a fifth as far.
    settings.precision = EnvelopePrecision(reader.Find("mouse-precision"), -1);
    settings.finePrecision = EnvelopePrecision(reader.Find("mouse-precision-finetune"), -5);
    auto editor = std::make_unique<EnvelopeEditor>(name, shared.mGenerator, parameters.paramIds, settings);
    editor->InitMidiAssignables(shared.mMidiAssignmentManager, editor.get());
    if (shared.mParamTooltipManager != nullptr)
        ParamTooltipManager::Register(shared, *editor, *editor, parameters);
    return editor;
}

float EnvelopeEditor::Value(std::size_t index)
{
    return GetParameterController(mParamIds[index])->GetValue();
}

// Durations add up from left to right, and the last segment is longer by kGap even at duration 0.
// Durations of 0.5, 0.25, 0.25 and 0.5 put the points at 0, 0.5, 0.75, 1.0 and 1.7.
void EnvelopeEditor::ComputePositions()
{
    mPoints[0] = {0.0f, mLevels[0]};
    mPoints[1] = {mDurations[0], mLevels[1]};
    mPoints[2] = {mDurations[0] + mDurations[1], mLevels[2]};
    mPoints[3] = {mPoints[2].x + mDurations[2], mLevels[3]};
    mPoints[4] = {mPoints[3].x + kGap + mDurations[3], mLevels[4]};
}

// The indexes read here must agree with PointParams, which names the ones a drag writes. Numbers
// outside 1 to 5 read nothing.
void EnvelopeEditor::RefreshPoint(int point)
{
    switch (point)
    {
    case 1:
        mLevels[0] = Value(0);
        break;
    case 2:
    case 3:
    case 4:
    {
        // Points 2 to 4 use consecutive pairs of duration and level: point 3 gives k = 1, so it
        // reads parameters 3 and 4.
        const auto k = static_cast<std::size_t>(point - 2);
        mDurations[k] = Value(1 + 2 * k);
        mLevels[k + 1] = Value(2 + 2 * k);
        break;
    }
    case 5:
        // The switch is read first because it decides where the duration comes from. The cast cuts
        // off decimals, so 0.9 still counts as 0.
        mSwitch = static_cast<int>(Value(10));
        mDurations[3] = Value(mSwitch != 0 ? 9 : 7);
        mLevels[4] = Value(8);
        break;
    default:
        break;
    }
    // All positions are recomputed, since one changed duration shifts the points to its right.
    ComputePositions();
}

// The id is ignored and the five points are read again, which also covers a change of the switch.
void EnvelopeEditor::OnParameterChanged(std::uint32_t)
{
    for (int point = 1; point <= 5; ++point)
        RefreshPoint(point);
    repaint();
}

std::pair<int, int> EnvelopeEditor::PointParams(int point) const
{
    switch (point)
    {
    case 1:
        return {-1, 0};
    case 2:
        return {1, 2};
    case 3:
        return {3, 4};
    case 4:
        return {5, 6};
    case 5:
        // The last duration goes where it is shown from.
        return {mSwitch != 0 ? 9 : 7, 8};
    default:
        return {-1, -1};
    }
}

// The y axis is turned over, as pixels grow downwards and levels upwards. In a 429 by 106 editor,
// pixel (105, 3) is the value (1.0, 1.0). The lower bound of 1 avoids dividing by 0 before the
// component has a size.
juce::Point<float> EnvelopeEditor::ValueOfPixel(juce::Point<float> pixel) const
{
    const float w = static_cast<float>(std::max(getWidth(), 1));
    const float h = static_cast<float>(std::max(getHeight(), 1));
    return {pixel.x / w * kViewXSpan + kViewXStart, kViewYTop - pixel.y / h * kViewYSpan};
}

// Adding 0.5 before the cut rounds to whole pixels. The scale is the size minus 1, so the far
// edges of the window land on the last pixel column and row.
juce::Point<float> EnvelopeEditor::PixelOfValue(juce::Point<float> value) const
{
    const float w = static_cast<float>(getWidth() - 1);
    const float h = static_cast<float>(getHeight() - 1);
    return {std::trunc((value.x - kViewXStart) * w / kViewXSpan + 0.5f),
            std::trunc((kViewYTop - value.y) * h / kViewYSpan + 0.5f)};
}

void EnvelopeEditor::UpdateChildBounds()
{
    mHandleSize = static_cast<int>(0.05f * static_cast<float>(getHeight()));
    OnParameterChanged(kNoParamId);
}

void EnvelopeEditor::mouseDown(const juce::MouseEvent& event)
{
    if (IsDisabledInTree())
        return;
    const juce::Point<float> mouse = ValueOfPixel(event.position);
    int nearest = -1;
    float best = 0.0f;
    // Picks the nearest handle by squared distance in value units. When two handles lie equally
    // near, the lower index wins.
    for (int k = 0; k < 5; ++k)
    {
        const juce::Point<float> d = mouse - mPoints[static_cast<std::size_t>(k)];
        const float distance = d.x * d.x + d.y * d.y;
        if (nearest < 0 || distance < best)
        {
            nearest = k;
            best = distance;
        }
    }
    // The limit 0.01 is a squared distance, so the reach is 0.1: a press 0.06 and 0.05 away gives
    // 0.0061 and takes the handle. Since the axes are scaled differently, the reach differs in
    // pixels across and down.
    if (best > 0.01f)
    {
        mSelectedPoint = -1;
        SmartComponent::mouseDown(event);
        return;
    }
    mSelectedPoint = nearest + 1;
    const auto [time, level] = PointParams(mSelectedPoint);
    for (const int index : {time, level})
        if (index >= 0)
            GetParameterController(mParamIds[static_cast<std::size_t>(index)])->BeginEdit();
    // The values at the press are kept so that mouseDrag can work from them. Point 2 ends the
    // first segment, hence the offset of 2 for durations and 1 for levels.
    mStartTime = mSelectedPoint == 1 ? 0.0f : mDurations[static_cast<std::size_t>(mSelectedPoint - 2)];
    mStartLevel = mLevels[static_cast<std::size_t>(mSelectedPoint - 1)];
    mActivePrecision =
        (event.mods.isCtrlDown() || event.mods.isRightButtonDown()) ? mFinePrecision : mPrecision;
    mMouseDown = mouse;
    repaint();
    SmartComponent::mouseDown(event);
}

void EnvelopeEditor::mouseDrag(const juce::MouseEvent& event)
{
    if (IsDisabledInTree())
        return;
    if (mSelectedPoint < 0)
    {
        SmartComponent::mouseDrag(event);
        return;
    }
    const juce::Point<float> mouse = ValueOfPixel(event.position);
    const float precision = static_cast<float>(mActivePrecision);
    // Computed from the press and not from the previous drag, so going past a limit and coming
    // back leaves no offset. From 0.5, a move from 1.0 to 1.25 gives 0.75 at precision -1 and 0.55
    // at -5.
    const float time = std::clamp(mStartTime + (mMouseDown.x - mouse.x) / precision, 0.0f, 1.0f);
    const float level = std::clamp(mStartLevel + (mMouseDown.y - mouse.y) / precision, 0.0f, 1.0f);
    const auto [timeIndex, levelIndex] = PointParams(mSelectedPoint);
    if (timeIndex >= 0)
        SetParamValue(mParamIds[static_cast<std::size_t>(timeIndex)], false, time);
    // The level index needs no check, because points 1 to 5 all have one. A locked fifth point
    // gets its level from the press again, so just its duration moves.
    SetParamValue(mParamIds[static_cast<std::size_t>(levelIndex)], false,
                  mSelectedPoint == 5 && mLevelFiveLocked ? mStartLevel : level);
    // Reads the parameters back, so the picture shows what the controllers hold instead of the
    // value computed above.
    RefreshPoint(mSelectedPoint);
    repaint();
    SmartComponent::mouseDrag(event);
}

void EnvelopeEditor::mouseUp(const juce::MouseEvent& event)
{
    if (IsDisabledInTree())
        return;
    mMouseDown = {};
    // Ends the edits that mouseDown began, then drops the selection so that a later drag is passed
    // to the base class alone.
    if (mSelectedPoint > 0)
    {
        const auto [time, level] = PointParams(mSelectedPoint);
        for (const int index : {time, level})
            if (index >= 0)
                GetParameterController(mParamIds[static_cast<std::size_t>(index)])->EndEdit();
        mSelectedPoint = -1;
    }
    SmartComponent::mouseUp(event);
}

void EnvelopeEditor::Paint(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    std::array<juce::Point<float>, 5> p;
    for (std::size_t k = 0; k < 5; ++k)
        p[k] = PixelOfValue(mPoints[k]);
    // The last segment is a curve whose control point lies 30% of the way across and 92% of the
    // way to the final level, so most of the change comes early. From (100, 20) to (200, 120) it
    // is (130, 112).
    const float spread = 0.92f * std::abs(p[4].y - p[3].y);
    const juce::Point<float> control(p[3].x + 0.3f * std::abs(p[4].x - p[3].x),
                                     p[4].y >= p[3].y ? p[3].y + spread : p[3].y - spread);
    juce::Path line;
    line.startNewSubPath(p[0]);
    for (std::size_t k = 1; k < 4; ++k)
        line.lineTo(p[k]);
    line.quadraticTo(control, p[4]);
    juce::Path fill;
    // The fill follows the line but starts at the left edge and runs on at the last level to the
    // right edge, then closes along the bottom.
    fill.startNewSubPath(0.0f, h);
    fill.lineTo(0.0f, p[0].y);
    for (std::size_t k = 0; k < 4; ++k)
        fill.lineTo(p[k]);
    fill.quadraticTo(control, p[4]);
    fill.lineTo(w, p[4].y);

    const juce::Colour colour(mLineColour);
    CSingleton<VLookAndFeel>::GetInstance()->DrawGlowingPath(g, line, colour, 0.007f * h, 0.03f * h);
    fill.lineTo(w, h);
    fill.closeSubPath();
    g.setGradientFill(juce::ColourGradient(colour.withAlpha(static_cast<juce::uint8>(0x21)), 0.0f, 0.0f,
                                           colour.withAlpha(static_cast<juce::uint8>(0)), 0.0f, h, false));
    g.fillPath(fill);

    // Whole-number arithmetic keeps the rings on pixel boundaries: centre 51 with size 10 starts
    // at 46. The disc is inset by one pixel inside the ring.
    const int s = mHandleSize;
    for (const juce::Point<float>& centre : p)
    {
        const float left = static_cast<float>(static_cast<int>(centre.x) - s / 2);
        const float top = static_cast<float>(static_cast<int>(centre.y) - s / 2);
        juce::Path ring;
        ring.addEllipse(left, top, static_cast<float>(s), static_cast<float>(s));
        g.setColour(colour);
        g.strokePath(ring, juce::PathStrokeType(0.005f * h, juce::PathStrokeType::mitered,
                                                juce::PathStrokeType::butt));
        g.setColour(colour.withAlpha(static_cast<juce::uint8>(0x7F)));
        g.fillEllipse(left + 1.0f, top + 1.0f, static_cast<float>(s - 2), static_cast<float>(s - 2));
    }
}

} // namespace Velkaro::JuceVelkaroLib
