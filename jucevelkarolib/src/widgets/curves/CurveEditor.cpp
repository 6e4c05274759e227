/*
 * Turns mouse strokes on a sampled curve into new parameter data, keeps the undo and redo stacks,
 * and paints the result. mouseDown opens an edit gesture, mouseDrag either writes samples at once
 * or fills mPreviewValues, and mouseUp copies the preview into the curve and closes the gesture.
 * OnParameterChanged is the common refresh: it rebuilds the paths and offers the current curve to
 * PushHistory. mStrokeRange tells UpdateCurvePath which stretch to draw from the preview, while
 * mDrawing and mRestoring keep intermediate or restored curves off the undo stack. The sample
 * count comes from UpdateAfterChildrenLoading, so that must run before a stroke.
 */
#include "jucevelkarolib/src/widgets/curves/CurveEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "basictools/Exception.h"
#include "basictools/NumberText.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/appearance/VLookAndFeel.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

CurveEditor::CurveEditor(const std::string& name, const std::vector<std::uint32_t>& paramIds,
                         const std::vector<std::string>& paramNames, const SCurveEditorAttribute& attributes,
                         DeclarativeUI::IParameterControllerGenerator* generator)
    : CurveSmallView(name, paramIds, paramNames, attributes.colour, generator),
      mGlowSize(attributes.glowSize), mAlphaValue(attributes.alphaValue)
{
    RegisterSlot<void(int)>("SetActive", DeclarativeUI::e_void_int, [this](int tool) { SetTool(tool); });
    RegisterSlot<void()>("Undo", DeclarativeUI::e_void_void, [this]() { Undo(); });
    RegisterSlot<void()>("Redo", DeclarativeUI::e_void_void, [this]() { Redo(); });
}

std::unique_ptr<DeclarativeUI::SmartComponent> CurveEditor::Create(const Node* node, const std::string& name,
                                                                   DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for curve-editor " + name, {"CurveEditor::Create"});
    const UIBuilderUtils::ElementReader element(node, shared);
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    SCurveEditorAttribute attributes;
    if (const auto* colour = element.Find("color"))
        attributes.colour = VColour::GetColourFromAttribute(colour, shared);
    // Falls back only when the attribute is absent, so an element that names neither number gets
    // 1.0 for both.
    auto number = [&](const char* attribute, float fallback)
    {
        const auto* found = element.Find(attribute);
        return found != nullptr
                   ? static_cast<float>(Velkaro::NumberText::LeadingDouble(xml_tools::ValueOf(*found)))
                   : fallback;
    };
    attributes.glowSize = number("glow-size", 1.0f);
    attributes.alphaValue = number("alpha-value", 1.0f);
    return std::make_unique<CurveEditor>(name, BoundCurveParamIds(parameters), parameters.paramNames,
                                         attributes, shared.mGenerator);
}

// Maps the pointer to -1..1 on both axes with y pointing up: in a 200 by 100 view, pixel (150, 25)
// becomes (0.5, 0.5). The clamp holds a drag that leaves the component at the edge, and the
// minimum size of 1 avoids dividing by zero.
juce::Point<float> CurveEditor::Normalised(const juce::MouseEvent& event) const
{
    const float w = std::max(1.0f, static_cast<float>(getWidth()));
    const float h = std::max(1.0f, static_cast<float>(getHeight()));
    return {std::clamp(2.0f * event.position.x / w - 1.0f, -1.0f, 1.0f),
            std::clamp(1.0f - 2.0f * event.position.y / h, -1.0f, 1.0f)};
}

// Rounds to the nearest sample: with 128 samples mHalfSpan is 63.5, so -1 gives 0, 0 gives 64 and
// 1 gives 127.
int CurveEditor::IndexOfX(float x) const
{
    return std::clamp(static_cast<int>(std::lround((x + 1.0f) * mHalfSpan)), 0, std::max(mValueCount - 1, 0));
}

void CurveEditor::UpdateAfterChildrenLoading()
{
    // The base call ends in the virtual OnParameterChanged, so a valid loaded curve is already the
    // first undo state when it returns.
    CurveSmallView::UpdateAfterChildrenLoading();
    mPreviewValues.assign(static_cast<std::size_t>(std::max(mValueCount, 0)), 0.0f);
    mReady = true;
}

void CurveEditor::UpdateChildBounds()
{
    SmartComponent::UpdateChildBounds();
    // Layout can run before the sample count is known; until then there is nothing to rebuild.
    if (!mReady)
        return;
    // The stored paths are in pixels, so each new size needs them built again.
    UpdateQuantization();
    UpdateRemanence();
    UpdateCurvePath();
}

// Splits the curve at the stroke: samples up to s and after e come from the parameter, those
// between from the preview. The area path runs through all three stretches and starts and ends at
// half height, so its fill lies between the curve and the zero line.
void CurveEditor::UpdateCurvePath()
{
    const int s = IndexOfX(mStrokeRange[0]);
    const int e = IndexOfX(mStrokeRange[1]);
    mCurvePath.clear();
    mAreaPath.clear();
    mPreviewPath.clear();
    const std::vector<float> data = ReadCurve();
    if (data.empty())
        return;
    const int n = mValueCount;
    mPreviewValues.resize(static_cast<std::size_t>(n), 0.0f);
    const float x = static_cast<float>(getWidth()) / static_cast<float>(n);
    const float half = static_cast<float>(getHeight()) / 2.0f;
    auto shown = [&](int i) { return PixelY(data[static_cast<std::size_t>(ShownIndex(i))]); };
    mCurvePath.startNewSubPath(0.0f, shown(0));
    mAreaPath.startNewSubPath(0.0f, half);
    float lastY = shown(0);
    for (int j = 0; j <= s && j < n; ++j)
    {
        lastY = shown(j);
        mCurvePath.lineTo(static_cast<float>(j) * x, lastY);
        mAreaPath.lineTo(static_cast<float>(j) * x, lastY);
    }
    mPreviewPath.startNewSubPath(static_cast<float>(s) * x, lastY);
    if (mPreviewActive || mTool == kCurvature)
        for (int i = s + 1; i <= e && i < n; ++i)
        {
            lastY = PixelY(mPreviewValues[static_cast<std::size_t>(i)]);
            mPreviewPath.lineTo(static_cast<float>(i) * x, lastY);
            mAreaPath.lineTo(static_cast<float>(i) * x, lastY);
        }
    // Without a stroke both range ends are 0, so s equals e and this piece continues from the
    // middle sample without a gap.
    mCurvePath.startNewSubPath(static_cast<float>(e) * x, lastY);
    for (int j = e + 1; j < n; ++j)
    {
        mCurvePath.lineTo(static_cast<float>(j) * x, shown(j));
        mAreaPath.lineTo(static_cast<float>(j) * x, shown(j));
    }
    mAreaPath.lineTo(static_cast<float>(getWidth()), half);
}

void CurveEditor::OnParameterChanged(std::uint32_t)
{
    UpdateQuantization();
    if (mCurveParamId != kUnbound)
        UpdateCurvePath();
    UpdateRemanence();
    // While a line, sine or similar stroke is only previewed the parameter is unchanged, and
    // PushHistory drops the repeat by itself.
    if (!mDrawing && !mRestoring)
        PushHistory();
    // Covers one refresh only; the next real change has to be recorded again.
    mRestoring = false;
    repaint();
}

void CurveEditor::PushHistory()
{
    const std::vector<float> state = ReadCurve();
    if (state.empty())
        return;
    // An equal state returns before the redo stack is cleared, so a refresh that changes nothing
    // does not cost the user their redo steps.
    if (!mUndoStates.empty() && mUndoStates.back() == state)
        return;
    // A new state starts a new branch: what was undone cannot be redone.
    mUndoStates.push_back(state);
    mRedoStates.clear();
}

// The top of the stack is the current curve, so two states are needed. With A, B, C stacked, C
// moves to the redo stack and B is written back.
void CurveEditor::Undo()
{
    if (mUndoStates.size() <= 1)
        return;
    // Raised before the notifying write, so that a refresh caused by it does not record the
    // restored curve as a new edit.
    mRestoring = true;
    std::vector<float> popped = std::move(mUndoStates.back());
    mUndoStates.pop_back();
    mRedoStates.push_back(std::move(popped));
    WriteCurve(mUndoStates.back(), true);
}

void CurveEditor::Redo()
{
    if (mRedoStates.empty())
        return;
    mRestoring = true;
    std::vector<float> state = std::move(mRedoStates.back());
    mRedoStates.pop_back();
    mUndoStates.push_back(state);
    WriteCurve(state, true);
}

void CurveEditor::mouseDown(const juce::MouseEvent& event)
{
    const juce::Point<float> point = Normalised(event);
    mLastPos = point;
    mPressPos = point;
    // mouseUp left the tool in this state after an exponential stroke; a new press starts another
    // one.
    if (mTool == kCurvature)
        mTool = kExponential;
    if (mCurveParamId != kUnbound)
        GetParameterController(mCurveParamId)->BeginEdit();
}

// Fills mPreviewValues for samples s to e and leaves the parameter alone. The line runs between
// both end points, whereas the other shapes take their height from amplitude, the pointer's
// current y.
void CurveEditor::Preview(int s, int e, float y0, float y1, float x0, float x1, float amplitude)
{
    for (int i = s; i <= e && i < mValueCount; ++i)
    {
        float value = 0.0f;
        const float step = static_cast<float>(i - s);
        switch (mTool)
        {
        case kLine:
            if (x0 == x1)
                return;
            // The divisor is the stroke's length in samples: from x -1 to 1 with mHalfSpan 63.5 it
            // is 127, so step 127 reaches y1.
            value = y0 + step * (y1 - y0) / (mHalfSpan * (x1 - x0));
            break;
        case kExponential:
            // Rises from 0 at s to exactly amplitude at e; with curvature 1 the midpoint is
            // already at about 0.62 of it. A single sample is handled apart because the quotient
            // would be 0 / 0.
            value = s == e ? amplitude
                           : (1.0f - std::exp(mCurvature * step / static_cast<float>(s - e))) * amplitude /
                                 (1.0f - std::exp(-mCurvature));
            break;
        case kSine:
            // One full period spans the stroke.
            value = s == e ? 0.0f : std::sin(step * 6.2831855f / static_cast<float>(e - s)) * amplitude;
            break;
        case kNoise:
        {
            std::vector<float> data = ReadCurve();
            const float base = data.empty() ? 0.0f : data[static_cast<std::size_t>(i)];
            // The seed read as signed reaches about 2.147e9, so the offset stays within about
            // 0.215 times amplitude around the existing curve. The unsigned update wraps by
            // definition.
            value = base + static_cast<float>(static_cast<std::int32_t>(mNoiseSeed)) * amplitude * 1.0e-10f;
            mNoiseSeed = mNoiseSeed * 196314165u + 907633515u;
            break;
        }
        case kSquare:
            // For s = 10 and e = 20 the switch is at 15: samples 10 to 14 get -amplitude, 15 to 20
            // get +amplitude.
            value = static_cast<float>(i) < static_cast<float>(s) + static_cast<float>(e - s) * 0.5f
                        ? -amplitude
                        : amplitude;
            break;
        default:
            return;
        }
        // Curve values live in -1..1.
        mPreviewValues[static_cast<std::size_t>(i)] = std::clamp(value, -1.0f, 1.0f);
    }
}

void CurveEditor::mouseDrag(const juce::MouseEvent& event)
{
    if (!mEditable || !IsCurveParamDataValid())
        return;
    const juce::Point<float> point = Normalised(event);
    juce::Point<float> a = mPressPos;
    juce::Point<float> b = point;
    // A stroke may run leftwards; ordering the ends keeps s <= e for everything that follows.
    if (a.x > b.x)
        std::swap(a, b);
    mStrokeRange[0] = a.x;
    mStrokeRange[1] = b.x;
    mStrokeRange[2] = a.y;
    mStrokeRange[3] = b.y;
    const int s = IndexOfX(a.x);
    const int e = IndexOfX(b.x);
    if (mTool == kFreehand || mTool == kEraser)
    {
        // These tools write directly, so the range is emptied to make UpdateCurvePath draw the
        // whole curve from the parameter.
        std::fill(std::begin(mStrokeRange), std::end(mStrokeRange), 0.0f);
        // Fills every sample between the last two pointer positions, so fast moves leave no holes.
        // A purely vertical move is skipped, as the slope below divides by the x distance.
        if (point.x != mLastPos.x)
        {
            std::vector<float> data = ReadCurve();
            const juce::Point<float> low = point.x < mLastPos.x ? point : mLastPos;
            const juce::Point<float> high = point.x < mLastPos.x ? mLastPos : point;
            const int from = IndexOfX(low.x);
            const int to = IndexOfX(high.x);
            for (int i = from; i <= to; ++i)
                data[static_cast<std::size_t>(i)] =
                    mTool == kEraser ? 0.0f
                                     : std::clamp(low.y + static_cast<float>(i - from) * (high.y - low.y) /
                                                              (mHalfSpan * (high.x - low.x)),
                                                  -1.0f, 1.0f);
            mLastPos = point;
            // Freehand keeps one history state for the whole stroke; every
            // eraser step that erased something is a state of its own.
            mDrawing = mTool == kFreehand;
            WriteCurve(data, false);
        }
    }
    else if (s <= e && mTool >= kLine && mTool <= kSquare)
    {
        Preview(s, e, a.y, b.y, a.x, b.x, point.y);
        mPreviewActive = true;
    }
    // The write above asks for no notification, so the refresh is called directly.
    OnParameterChanged(mCurveParamId);
    repaint();
}

void CurveEditor::mouseUp(const juce::MouseEvent& event)
{
    if (mEditable && IsCurveParamDataValid())
    {
        mLastStrokeRange[0] = mStrokeRange[0];
        mLastStrokeRange[1] = mStrokeRange[1];
        mReleasePos = Normalised(event);
        std::vector<float> data = ReadCurve();
        const int u = IndexOfX(mStrokeRange[0]);
        const int v = IndexOfX(mStrokeRange[1]);
        if (mPreviewActive && u < v)
            for (int i = u + 1; i <= v; ++i)
                data[static_cast<std::size_t>(i)] = mPreviewValues[static_cast<std::size_t>(i)];
        if (mTool == kExponential)
            mTool = kCurvature;
        mStrokeRange[0] = mStrokeRange[1] = 0.0f;
        mPressPos = {};
        mPreviewActive = false;
        WriteCurve(data, false);
        // Called directly because mDrawing is still set after a freehand stroke and would hold
        // back the push in OnParameterChanged. A click without a drag rewrites equal data and adds
        // no state.
        PushHistory();
        mDrawing = false;
        UpdateCurvePath();
        repaint();
    }
    // Outside the validity check, so the gesture opened in mouseDown is closed even when nothing
    // could be written.
    if (mCurveParamId != kUnbound)
        GetParameterController(mCurveParamId)->EndEdit();
}

void CurveEditor::Paint(juce::Graphics& g)
{
    // Line widths grow with the height relative to the one at loading.
    const float s =
        mReferenceHeight > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mReferenceHeight) : 1.0f;
    if (IsDisabledInTree())
    {
        g.setColour(mCurveColour.withAlpha(static_cast<juce::uint8>(0x0c)));
        g.strokePath(mCurvePath, juce::PathStrokeType(6.0f * s));
        g.fillPath(mAreaPath);
        return;
    }
    VLookAndFeel& look = *CSingleton<VLookAndFeel>::GetInstance();
    const float glow = mGlowSize * 50.0f * s;
    look.DrawGlowingPath(g, mCurvePath, mCurveColour, 3.0f * s, glow);
    const float area = 0.3f * mAlphaValue;
    // 76.798805 is 0.3 * 255.996, so an alpha value of 1 gives a fill alpha of 76.
    const juce::uint8 alpha = area <= 0.0f ? 0
                              : area >= 1.0f
                                  ? 255
                                  : static_cast<juce::uint8>(static_cast<int>(mAlphaValue * 76.798805f));
    g.setColour(mCurveColour.withAlpha(alpha));
    g.fillPath(mAreaPath);
    look.DrawGlowingPath(g, mPreviewPath, mPreviewColour, 3.0f * s, glow);
    g.setColour(mLightCurveColour);
    g.fillPath(mDotsPath);
    look.DrawGlowingPath(g, mDotsPath, mLightCurveColour, 3.0f * s, glow);
    int trail = 255;
    for (const juce::Path& path : mRemanencePaths)
    {
        g.setColour(mLightCurveColour.withAlpha(static_cast<juce::uint8>(trail)));
        g.strokePath(
            path, juce::PathStrokeType(6.0f * s, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        // Fades 255, 204, 163, 130 and so on from one trail segment to the next.
        trail = static_cast<int>(std::lround(trail * 0.8));
    }
}

} // namespace Velkaro::JuceVelkaroLib
