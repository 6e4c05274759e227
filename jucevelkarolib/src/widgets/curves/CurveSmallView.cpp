/*
 * Binds a component to a sampled curve parameter and turns its bytes into a path that Paint
 * strokes, with optional fading trails and a fading tracking gradient. The constructor sorts
 * parameter ids by role name, then UpdateAfterChildrenLoading fixes the sample count that later
 * reads are checked against. OnParameterChanged is the central refresh: it reads the quantization,
 * rebuilds the curve path, then the trails and the gradient. ReadCurve and WriteCurve convert
 * between parameter bytes and float samples, and callers take an empty read to mean that there is
 * no valid curve.
 */
#include "jucevelkarolib/src/widgets/curves/CurveSmallView.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// Copies instead of casting the pointer, since a byte buffer need not be aligned for float. Bytes
// that do not fill a whole float are dropped: 10 bytes give 2 values.
std::vector<float> FloatsOfBytes(const std::vector<std::uint8_t>& bytes)
{
    std::vector<float> values(bytes.size() / sizeof(float));
    if (!values.empty())
        std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
    return values;
}

// Alpha byte of a playback age: 1 - age / 100 of full.
juce::uint8 CurveAgeAlpha(int age)
{
    const float a = 1.0f - static_cast<float>(age) * 0.01f;
    if (a <= 0.0f)
        return 0;
    if (a >= 1.0f)
        return 255;
    // Age 50 gives 127. Scaling by just under 256 spreads the byte values evenly and cannot
    // overflow to 256.
    return static_cast<juce::uint8>(static_cast<int>(a * 255.996f));
}

} // namespace

// The single current id is used only when the list is empty; if that is -1 as well, the result is
// empty and no role gets bound.
std::vector<std::uint32_t> BoundCurveParamIds(const DeclarativeUI::ParametersAttributes& parameters)
{
    if (parameters.paramIds.empty() && parameters.currentParamId != -1)
        return {static_cast<std::uint32_t>(parameters.currentParamId)};
    return parameters.paramIds;
}

// Moves each channel two sevenths of the way to white and keeps the alpha: 0 becomes 72, 255 stays
// 255.
juce::Colour LightenCurveColour(juce::Colour colour)
{
    auto light = [](juce::uint8 c)
    { return static_cast<juce::uint8>(static_cast<int>(255.0f - (255.0f - c) * 0.71428573f)); };
    return juce::Colour(light(colour.getRed()), light(colour.getGreen()), light(colour.getBlue()),
                        colour.getAlpha());
}

CurveSmallView::CurveSmallView(const std::string& name, const std::vector<std::uint32_t>& paramIds,
                               const std::vector<std::string>& paramNames, juce::Colour colour,
                               DeclarativeUI::IParameterControllerGenerator* generator)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mCurveColour(colour),
      mLightCurveColour(LightenCurveColour(colour))
{
    for (std::size_t i = 0; i < paramIds.size(); ++i)
    {
        // Names and ids are paired by position. An id without a name gets the empty role, which is
        // logged and left unbound; if a role occurs twice, the later id wins.
        const std::string role = i < paramNames.size() ? paramNames[i] : std::string();
        std::uint32_t* slot = role == "Curve"          ? &mCurveParamId
                              : role == "Tracking"     ? &mTrackingParamId
                              : role == "Remanence"    ? &mRemanenceParamId
                              : role == "Quantization" ? &mQuantizationParamId
                              : role == "Active"       ? &mActiveParamId
                                                       : nullptr;
        if (slot == nullptr)
            GetLogger().Log("parameters", CLog::Error, "Invalid param name for curve view ", role);
        else
            *slot = paramIds[i];
    }
}

std::unique_ptr<DeclarativeUI::SmartComponent>
CurveSmallView::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for curve-small-view " + name, {"CurveSmallView::Create"});
    const UIBuilderUtils::ElementReader element(node, shared);
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    const auto* colour = element.Find("color");
    return std::make_unique<CurveSmallView>(
        name, BoundCurveParamIds(parameters), parameters.paramNames,
        colour != nullptr ? VColour::GetColourFromAttribute(colour, shared) : juce::Colour(0xFFFFFFFFu),
        shared.mGenerator);
}

// Index 0 and any index outside the table give 0, which ShownIndex treats as no quantization.
int CurveSmallView::StepsOfQuantizationIndex(int index)
{
    static constexpr int kSteps[] = {0, 16, 12, 8, 6, 4, 3, 2};
    return index >= 0 && index < 8 ? kSteps[index] : 0;
}

// Direction and position share one float: an offset of +100 means forwards, -100 backwards, none
// means no direction. So 100.25 decodes to (1, 0.25) and -99.5 to (-1, 0.5). Positions lie in
// -1..1, far from the limits at 50.
std::pair<int, float> CurveSmallView::DecodeTracking(float value)
{
    if (value > 50.0f)
        return {1, value - 100.0f};
    if (value < -50.0f)
        return {-1, value + 100.0f};
    return {0, value};
}

bool CurveSmallView::IsCurveParamDataValid()
{
    if (mCurveParamId == kUnbound)
        return false;
    DeclarativeUI::IParameterController* controller = GetParameterController(mCurveParamId);
    const std::uint64_t size = controller->GetDataSize();
    if (size == 0)
    {
        GetLogger().Log("parameters", CLog::Error, "Data not found for parameter ",
                        controller->GetParamName());
        return false;
    }
    // The count was fixed at loading, so a block that changes size later is refused instead of
    // being indexed past its end.
    if (size <= 3 || size != static_cast<std::uint64_t>(mValueCount) * sizeof(float))
    {
        GetLogger().Log("parameters", CLog::Error, "Data number incorrect ", controller->GetParamName());
        return false;
    }
    return true;
}

// Gives either mValueCount samples or none, which is why callers test only for empty before they
// index.
std::vector<float> CurveSmallView::ReadCurve()
{
    if (!IsCurveParamDataValid())
        return {};
    return FloatsOfBytes(GetParameterController(mCurveParamId)->GetData());
}

// Does not check the length, so pass a full curve as read by ReadCurve; a block of another size
// would fail the next validity check.
void CurveSmallView::WriteCurve(const std::vector<float>& values, bool notify)
{
    std::vector<std::uint8_t> bytes(values.size() * sizeof(float));
    if (!bytes.empty())
        std::memcpy(bytes.data(), values.data(), bytes.size());
    SetParamData(mCurveParamId, bytes, notify);
}

void CurveSmallView::UpdateAfterChildrenLoading()
{
    if (mCurveParamId == kUnbound)
        ThrowCException("Not curve param id for curve-small-view " + getName().toStdString(),
                        {"CurveSmallView"});
    mValueCount = static_cast<int>(GetParameterController(mCurveParamId)->GetDataSize() / sizeof(float));
    // Half the distance between first and last index, used to turn a position in -1..1 into an
    // index.
    mHalfSpan = static_cast<float>(mValueCount - 1) * 0.5f;
    if (mRemanenceParamId != kUnbound)
        mRemanenceLength = static_cast<int>(
            static_cast<double>(GetParameterController(mRemanenceParamId)->GetDataSize()) * 0.0078125);
    if (mTrackingParamId != kUnbound)
    {
        mSampleAges.resize(static_cast<std::size_t>(std::max(mValueCount, 0)), 0);
        mLastTrackingIndex = 0;
    }
    // The height at loading is the one at which scaled dots and strokes have factor 1.
    mReferenceHeight = getHeight();
    // The values sent at binding came before the curve's size was known.
    OnParameterChanged(mCurveParamId);
}

// Maps a sample to the first one of its run, which makes the drawn curve stepped while the data
// stays as it is. With 8 steps a run is 48 / 8 = 6 samples, so index 13 shows sample 12. The
// minimum of 1 avoids dividing by zero for more than 48 steps.
int CurveSmallView::ShownIndex(int i) const
{
    if (mQuantizationSteps <= 0)
        return i;
    const float run = 48.0f / static_cast<float>(mQuantizationSteps);
    const int whole = std::max(1, static_cast<int>(run));
    return std::clamp(static_cast<int>(static_cast<float>(i / whole) * run), 0, std::max(mValueCount - 1, 0));
}

// Value 1 is the top pixel row, 0 the middle and -1 the full height; values beyond that are held
// at the edge.
float CurveSmallView::PixelY(float value) const
{
    const int h = getHeight();
    return static_cast<float>(
        std::clamp(static_cast<int>((0.5f - value * 0.5f) * static_cast<float>(h)), 0, h));
}

void CurveSmallView::UpdateQuantization()
{
    if (mQuantizationParamId != kUnbound)
        mQuantizationSteps =
            StepsOfQuantizationIndex(GetParameterController(mQuantizationParamId)->GetItemIndex());
}

void CurveSmallView::OnParameterChanged(std::uint32_t)
{
    UpdateQuantization();
    mCurvePath.clear();
    const std::vector<float> values = ReadCurve();
    if (!values.empty())
    {
        mCurvePath.startNewSubPath(0.0f, PixelY(values[0]));
        // Points are laid out in sample units and stretched to the width afterwards: 128 samples
        // on 256 pixels are 2 apart, the last at 254.
        for (int i = 0; i < mValueCount; ++i)
            mCurvePath.lineTo(static_cast<float>(i), PixelY(values[static_cast<std::size_t>(ShownIndex(i))]));
        mCurvePath.applyTransform(juce::AffineTransform::scale(
            static_cast<float>(getWidth()) / static_cast<float>(mValueCount), 1.0f));
    }
    UpdateRemanence();
    UpdateTrackingGradient();
    repaint();
}

void CurveSmallView::UpdateRemanence()
{
    if (mRemanenceParamId == kUnbound)
        return;
    // Cleared before the checks, so trails from an earlier block do not stay on screen when the
    // new one is unusable.
    mRemanencePaths.clear();
    mDotsPath.clear();
    if (mRemanenceLength == 0 || mValueCount <= 0)
        return;
    const std::vector<float> trails = FloatsOfBytes(GetParameterController(mRemanenceParamId)->GetData());
    if (trails.empty())
    {
        GetLogger().Log("parameters", CLog::Error, "Data not found for parameter ",
                        GetParameterController(mRemanenceParamId)->GetParamName());
        return;
    }
    const std::vector<float> values = ReadCurve();
    if (values.empty())
        return;
    mRemanencePaths.resize(static_cast<std::size_t>(mRemanenceLength));
    const float g =
        mReferenceHeight > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mReferenceHeight) : 1.0f;
    const float x = static_cast<float>(getWidth()) / static_cast<float>(mValueCount);
    // A position outside the curve (a foreign or stale block) draws nothing.
    auto inside = [this](int index) { return index >= 0 && index < mValueCount; };
    auto y = [&](int index) { return PixelY(values[static_cast<std::size_t>(ShownIndex(index))]); };
    const auto length = static_cast<std::size_t>(mRemanenceLength);
    // Each trail is a row of length floats holding sample indices, the head first: with length 8,
    // row 2 starts at float 16. An incomplete last row ends the loop.
    for (std::size_t t = 0; t < static_cast<std::size_t>(kTrails); ++t)
    {
        if ((t + 1) * length > trails.size())
            break;
        int j = static_cast<int>(trails[t * length]);
        if (j == 0 || j == -1 || !inside(j))
            continue;
        // The dots are placed in pixels and are left out of the final scaling, which would squash
        // the circles.
        mDotsPath.addEllipse(static_cast<float>(j) * x - 8.0f * g, y(j) - 8.0f * g, 16.0f * g, 16.0f * g);
        for (std::size_t w = 1; w < length; ++w)
        {
            const int b = static_cast<int>(trails[t * length + w]);
            if (!inside(b))
                break;
            // Segment w of every trail shares path w, so Paint can give all segments of the same
            // age one alpha. Path 0 stays empty.
            juce::Path& path = mRemanencePaths[w];
            // A step to a higher index is taken as a wrap, so no line is drawn across the view.
            // For the row 12, 9, 30 the curve is followed from 12 back to 9, then a new start is
            // set at 30.
            if (j < b)
                path.startNewSubPath(static_cast<float>(b), y(b));
            else
            {
                path.startNewSubPath(static_cast<float>(j), y(j));
                for (int k = j; k >= b; --k)
                    path.lineTo(static_cast<float>(k), y(k));
            }
            j = b;
        }
    }
    for (juce::Path& path : mRemanencePaths)
        path.applyTransform(juce::AffineTransform::scale(x, 1.0f));
}

void CurveSmallView::UpdateTrackingGradient()
{
    if (mTrackingParamId == kUnbound || mSampleAges.empty())
        return;
    if (mActiveParamId != kUnbound)
    {
        // While inactive the ages stand still and Paint leaves the curve out.
        mTrackingVisible = GetParameterController(mActiveParamId)->GetValue() > 0.0f;
        if (!mTrackingVisible)
            return;
    }
    // Ages stop at 100, where the alpha has reached 0.
    for (int& age : mSampleAges)
        if (age < 100)
            ++age;
    const auto [direction, position] = DecodeTracking(GetParameterController(mTrackingParamId)->GetValue());
    mTrackingDirection = static_cast<std::int8_t>(direction);
    const int n = static_cast<int>(mSampleAges.size());
    const int t = std::clamp(static_cast<int>(std::lround((position + 1.0f) * mHalfSpan)), 0, n - 1);
    const int b = std::clamp(mLastTrackingIndex, 0, n - 1);
    auto clear = [this](int from, int to)
    {
        for (int i = from; i <= to; ++i)
            mSampleAges[static_cast<std::size_t>(i)] = 0;
    };
    // Resets the samples passed since the last call, going round the end if needed. Forwards from
    // 120 to 5 with 128 samples, that is 120 to 127 and then 0 to 4.
    if (direction == 1)
    {
        if (b == t)
            clear(t, t);
        else if (b < t)
            clear(b, t);
        else
        {
            clear(b, n - 1);
            clear(0, t - 1);
        }
    }
    else if (direction == -1)
    {
        if (b == t)
            clear(t, t);
        else if (b > t)
            clear(t, b);
        else
        {
            clear(0, b - 1);
            clear(t, n - 1);
        }
    }
    else
        clear(0, n - 1);
    mLastTrackingIndex = t;

    const float width = static_cast<float>(getWidth());
    auto age = [this](int i) { return mSampleAges[static_cast<std::size_t>(i)]; };
    mTrackingGradient =
        juce::ColourGradient(mCurveColour.withAlpha(CurveAgeAlpha(age(0))), 0.0f, 0.0f,
                             mCurveColour.withAlpha(CurveAgeAlpha(age(n - 1))), width, 0.0f, false);
    if (direction == 0)
    {
        mTrackingGradient = juce::ColourGradient(mCurveColour, 0.0f, 0.0f, mCurveColour, width, 0.0f, false);
        return;
    }
    auto stop = [this, n](int i, int ofAge)
    {
        mTrackingGradient.addColour(std::clamp(static_cast<double>(i) / n, 0.0, 1.0),
                                    mCurveColour.withAlpha(CurveAgeAlpha(ofAge)));
    };
    // Walks in the direction of movement and adds colour stops only where the ages call for them,
    // instead of one per sample. A stop marks the start of a fall in age, and further ones follow
    // at least 11 samples apart while it goes on.
    int counter = 0;
    bool falling = false;
    const int step = direction == 1 ? 1 : -1;
    for (int i = direction == 1 ? 0 : n - 1; direction == 1 ? i <= n - 2 : i >= 1; i += step)
    {
        const int next = i + step;
        if (!falling && age(next) < age(i))
        {
            stop(i, age(i));
            falling = true;
            counter = 0;
        }
        else if (counter > 10 && age(next) < age(i))
        {
            stop(i, age(next));
            counter = 0;
        }
        // A rise in age is the edge just ahead of the moving position; two neighbouring stops keep
        // it sharp instead of blending it.
        if (age(i) < age(next))
        {
            stop(i, age(i));
            stop(next, age(next));
            falling = false;
            counter = 0;
        }
        ++counter;
    }
}

void CurveSmallView::Paint(juce::Graphics& g)
{
    if (mRemanenceParamId != kUnbound)
    {
        int alpha = 255;
        for (const juce::Path& path : mRemanencePaths)
        {
            g.setColour(mLightCurveColour.withAlpha(static_cast<juce::uint8>(alpha)));
            g.strokePath(
                path, juce::PathStrokeType(1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
            alpha = static_cast<int>(std::lround(alpha * 0.8));
        }
    }
    // Without a tracking parameter the curve is drawn solid; with one it takes the gradient, and
    // only while tracking is visible.
    if (mTrackingParamId == kUnbound)
    {
        g.setColour(mCurveColour);
        g.strokePath(mCurvePath, juce::PathStrokeType(1.0f));
    }
    else if (mTrackingVisible)
    {
        g.setGradientFill(mTrackingGradient);
        g.strokePath(mCurvePath, juce::PathStrokeType(1.0f));
    }
}

} // namespace Velkaro::JuceVelkaroLib
