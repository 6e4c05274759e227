/*
 * Pulls samples from several feedback streams into ring buffers of equal length and turns them
 * into a scrolling trace with one point set per pixel column. Parameters deliver the streams: a
 * change hands over a stream pointer, and the first known sample rate creates the windows. After
 * that a timer tick runs PullStreams, then UpdateGeometry, then a repaint, with mPending carrying
 * the number of new columns from the one to the other. Streams are indexed with the audio streams
 * first and the value streams after them, and the per-stream vectors and parameter positions rely
 * on that order.
 */
#include "jucevelkarolib/src/widgets/signals/StreamFeedbackTracer.h"

#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/NumberText.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/graphics/OpenGLGraphicalUtility.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// Splits a comma-separated list into floats. Empty pieces are skipped, so "1,,2," gives two lines
// and an empty text gives none, while a piece that does not begin with a number throws with the
// attribute's name in the message.
std::vector<float> TracerGridLines(const std::string& text, const char* attribute)
{
    std::vector<float> lines;
    std::size_t start = 0;
    // The test is <= so that a trailing comma, which leaves start equal to the size, still yields
    // a legal empty substr before the loop ends.
    while (start <= text.size())
    {
        const std::size_t comma = text.find(',', start);
        const std::string piece =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!piece.empty())
        {
            std::size_t used = 0;
            const float value = Velkaro::NumberText::LeadingFloat(piece, &used);
            if (used == 0)
                ThrowCException("Cannot convert " + piece + " to float in attribute " + attribute,
                                {StreamFeedbackTracer::kSource});
            lines.push_back(value);
        }
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return lines;
}

} // namespace

StreamFeedbackTracer::StreamFeedbackTracer(const std::string& name,
                                           DeclarativeUI::IParameterControllerGenerator* generator,
                                           std::size_t audioStreams, std::size_t valueStreams,
                                           const std::vector<std::string>& expectedNames,
                                           const std::vector<std::uint32_t>& paramIds,
                                           const std::vector<std::string>& boundNames)
    : SmartComponent(name), IViewControlledWithParamList(generator, this, expectedNames.size(), expectedNames,
                                                         paramIds, boundNames),
      mAudioCount(audioStreams), mValueCount(valueStreams)
{
    // Vectors of size n are indexed by stream; mOutlines and mLineColours hold audio streams alone
    // and must not be indexed with a value stream. The windows stay null until a stream reports
    // its sample rate.
    const std::size_t n = audioStreams + valueStreams;
    mStreams.assign(n, nullptr);
    mWindows.resize(n);
    mColours.assign(n, juce::Colour(0xFFFFE4C4u));
    mFills.resize(n);
    mOutlines.resize(audioStreams);
    mLineColours.assign(audioStreams, juce::Colour(0x00FFFFFFu));
    mPoints.resize(n);
    mDefaults.assign(n, 0.0f);
    mInvert.assign(n, false);
    mThickness.assign(n, 2.0f);
    SetOpenGLRendered(true);
}

// Members are destroyed before the Timer base, so the timer is stopped here while the buffers that
// timerCallback uses still exist.
StreamFeedbackTracer::~StreamFeedbackTracer()
{
    stopTimer();
}

// Builds the tracer in a fixed order: count the streams, derive the expected parameter names,
// construct, check the bindings, then read the look. With one audio and two value streams the
// expected names are AudioStream0, ValStream0 and ValStream1, in the same order as the stream
// indices.
std::unique_ptr<DeclarativeUI::SmartComponent>
StreamFeedbackTracer::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for streamfeedbacktracer " + name, {kSource});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    const UIBuilderUtils::ElementReader element(node, shared);
    const float seconds = element.Float("nb-seconds-shown", 3.0f);
    const auto audio = static_cast<std::size_t>(element.UInt("nb-audio-streams", 0, 4096));
    const auto values = static_cast<std::size_t>(element.UInt("nb-val-streams", 0, 4096));
    if (audio + values == 0)
        ThrowCException(name + ": You must specify at least one stream", {kSource});
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < audio; ++i)
        expected.push_back("AudioStream" + std::to_string(i));
    for (std::size_t i = 0; i < values; ++i)
        expected.push_back("ValStream" + std::to_string(i));
    std::vector<std::uint32_t> ids = parameters.ListedOrCurrentIds();
    std::vector<std::string> names = parameters.paramNames;
    // Pads or cuts the names to the number of ids, so both lists handed to the constructor have
    // equal length.
    names.resize(ids.size());
    auto tracer =
        std::make_unique<StreamFeedbackTracer>(name, shared.mGenerator, audio, values, expected, ids, names);
    tracer->mSecondsShown = seconds;
    // Each expected position must be bound to a data parameter, because OnParamValueChanged reads
    // the bytes of a stream pointer out of that parameter's data. A wrong binding throws here,
    // before the tracer is returned.
    for (std::size_t position = 0; position < expected.size(); ++position)
    {
        tracer->CheckRequiredParam(name, position);
        DeclarativeUI::IParameterController* controller =
            tracer->GetParameterController(tracer->GetParamIdAt(position));
        if (!controller->IsData())
            ThrowCException("StreamFeedbackTracer : " + controller->GetParamName() +
                                " param must be a stream data.",
                            {kSource});
    }
    tracer->ReadAttributes(node, shared);
    return tracer;
}

void StreamFeedbackTracer::ReadAttributes(const Node* node, DeclarativeUI::SShared& shared)
{
    const UIBuilderUtils::ElementReader element(node, shared);
    const auto& numbers = shared.mNumericConstants;
    // The attribute is an expression, evaluated after text constants are resolved; a result other
    // than 0 means bipolar, so values run from -1 to 1 around the middle instead of from 0 to 1
    // above the bottom.
    if (const auto* bipolar = element.Find("bipolar"))
        mBipolar = UIBuilderUtils::EvaluateExpression(
                       UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*bipolar), shared.mTextConstants),
                       numbers) != 0.0;
    const double margin = element.Double("y-relative-padding", 0.05, std::numeric_limits<double>::max());
    // The padding is taken off twice, at top and bottom, so 0.5 would leave no height to draw in.
    // Writing the test as a negated range also rejects NaN, for which both comparisons are false.
    if (!(margin >= 0.0 && margin < 0.5))
    {
        char text[64];
        std::snprintf(text, sizeof text, "%f", margin);
        ThrowCException(std::string("StreamFeedbackTracer: ") + "y-relative-padding" +
                            " attribute's value must be 0 <= x < 0.5, but is " + text,
                        {kSource});
    }
    mMargin = static_cast<float>(margin);
    // Value streams count from 0 again in their attribute names: with two audio streams, index 2
    // reads the ValStream0 attributes. The line colour defaults to zero alpha, which
    // UpdateGeometry takes as no outline. The defaults must be read before the windows are
    // created, since they become the windows' initial content.
    for (std::size_t i = 0; i < GetStreamCount(); ++i)
    {
        const bool audio = i < mAudioCount;
        const std::string prefix =
            audio ? "AudioStream" + std::to_string(i) : "ValStream" + std::to_string(i - mAudioCount);
        mColours[i] = element.Colour(prefix + "-color", juce::Colour(audio ? 0xFFFFE4C4u : 0xFFFF0000u));
        if (audio)
            mLineColours[i] = element.Colour(prefix + "-line-color", juce::Colour(0x00FFFFFFu));
        mThickness[i] = element.Float(prefix + "-line-thickness", 2.0f);
        mDefaults[i] =
            static_cast<float>(element.Double(prefix + "-default", 0.0, std::numeric_limits<double>::max()));
        mInvert[i] = element.Bool(prefix + "-invert", false);
    }
    mGridColour = element.Colour("grid-lines-color", juce::Colour(0xFFFFE4C4u));
    mGridThickness = element.Float("grid-lines-thickness", 1.0f);
    if (element.Find("x-grid-lines") != nullptr)
        mXGrid = TracerGridLines(element.String("x-grid-lines", ""), "x-grid-lines");
    if (element.Find("y-grid-lines") != nullptr)
        mYGrid = TracerGridLines(element.String("y-grid-lines", ""), "y-grid-lines");
}

// Picks up streams whose pointers are already present in the parameters. The closing startTimer
// sets the interval to 100 ms even where a stream bound above has just started it at 20 ms; a
// later parameter change that brings a stream sets 20 ms again.
void StreamFeedbackTracer::UpdateAfterChildrenLoading()
{
    for (std::size_t position = 0; position < GetStreamCount(); ++position)
        OnParamValueChanged(GetParamIdAt(position));
    startTimer(100);
}

void StreamFeedbackTracer::OnParameterChanged(std::uint32_t paramId)
{
    OnParamValueChanged(paramId);
}

void StreamFeedbackTracer::OnParamValueChanged(std::uint32_t paramId)
{
    DeclarativeUI::GuardGuiCallback(
        "OnParamValueChanged", this,
        [&]
        {
            // The stream count serves as the "not found" index, so a change of a parameter that
            // belongs to no stream is ignored.
            std::size_t index = GetStreamCount();
            for (std::size_t position = 0; position < GetStreamCount(); ++position)
                if (GetParamIdAt(position) == paramId)
                    index = position;
            if (index == GetStreamCount())
                return;
            stopTimer();
            // The parameter's data is the raw pointer itself, copied with memcpy because a byte
            // buffer need not be aligned for a pointer. Data shorter than a pointer counts as no
            // stream. The tracer keeps the pointer without owning it, so the stream has to outlive
            // its use here.
            const auto data = GetParameterController(paramId)->GetData();
            WrapperLib::IFeedbackStream* stream = nullptr;
            if (data.size() >= sizeof stream)
                std::memcpy(&stream, data.data(), sizeof stream);
            if (stream == nullptr)
                return;
            mStreams[index] = stream;
            const float rate = stream->GetSampleRate();
            // One rate applies to all streams, so a new rate replaces every window, not just the
            // one of the changed stream. At 1000 samples per second and 3 seconds shown the
            // capacity is 3000. Each buffer starts full of its stream's default, so its size stays
            // constant and a push drops the oldest sample. Setting mPending to the full width
            // makes the next UpdateGeometry recompute all columns.
            if (rate > 0.0f && rate != mRate)
            {
                mRate = rate;
                const auto capacity =
                    static_cast<std::size_t>(std::max(0.0f, std::trunc(mSecondsShown * rate)));
                for (std::size_t k = 0; k < GetStreamCount(); ++k)
                    mWindows[k] = std::make_unique<boost::circular_buffer<float>>(capacity, mDefaults[k]);
                mPullScratch.assign(capacity, 0.0f);
                mPending = static_cast<std::size_t>(std::max(0, getWidth()));
            }
            startTimer(20);
        });
}

// Whole samples per pixel column, rounded down: 3000 samples over 700 pixels give 4. PullStreams
// moves samples in multiples of this number, so that the trace scrolls by whole columns.
std::size_t StreamFeedbackTracer::SamplesPerColumn() const
{
    const int width = getWidth();
    const float window = std::trunc(mSecondsShown * mRate);
    // At least one sample a column, so a narrow window never divides by 0.
    if (width <= 0)
        return 1;
    return std::max<std::size_t>(1, static_cast<std::size_t>(window / static_cast<float>(width)));
}

// Takes the same number of samples from all streams, which keeps their windows aligned in time.
// The result is also false when the slowest stream has less than one column ready, and then no
// stream has been popped.
bool StreamFeedbackTracer::PullStreams()
{
    const std::size_t n = GetStreamCount();
    std::size_t m = SIZE_MAX;
    for (std::size_t i = 0; i < n; ++i)
    {
        if (mStreams[i] == nullptr || mWindows[i] == nullptr)
            return false;
        m = std::min(m, mStreams[i]->GetReadyCount());
    }
    const std::size_t spc = SamplesPerColumn();
    // Both limits are rounded down to whole columns. With 23 samples ready, 5 per column and a
    // scratch buffer of 3000, 20 are taken as 4 columns and 3 wait in the stream for a later tick.
    const std::size_t take = std::min(m - m % spc, mPullScratch.size() - mPullScratch.size() % spc);
    const std::size_t columns = take / spc;
    if (take == 0)
        return false;
    for (std::size_t i = 0; i < n; ++i)
    {
        const std::size_t got = mStreams[i]->Pop(mPullScratch.data(), take);
        // Inversion mirrors around the middle of the range in use: 0.25 becomes -0.25 when bipolar
        // and 0.75 otherwise. It happens before storing, so the windows hold inverted values.
        if (mInvert[i])
            for (std::size_t k = 0; k < got; ++k)
                mPullScratch[k] = mBipolar ? -mPullScratch[k] : 1.0f - mPullScratch[k];
        auto& window = *mWindows[i];
        for (std::size_t k = 0; k < got; ++k)
            window.push_back(mPullScratch[k]);
    }
    // New columns add to those still waiting to be drawn, capped at the width, because no more
    // columns than that exist.
    mPending = std::min(static_cast<std::size_t>(std::max(0, getWidth())), mPending + columns);
    return true;
}

// The geometry is rebuilt before the repaint is requested, and a tick that brought no full column
// costs neither.
void StreamFeedbackTracer::timerCallback()
{
    if (!PullStreams())
        return;
    UpdateGeometry();
    repaint();
}

// A new size invalidates the column positions, so the point arrays are reset and the full width is
// marked pending. mInnerHeight has to be set before UpdateGeometry, which reaches it through
// HeightOf.
void StreamFeedbackTracer::UpdateChildBounds()
{
    SmartComponent::UpdateChildBounds();
    const auto h = static_cast<float>(getHeight());
    mInnerHeight = h - 2.0f * mMargin * h;
    const auto w = static_cast<std::size_t>(std::max(0, getWidth()));
    mPending = w;
    for (std::size_t i = 0; i < GetStreamCount(); ++i)
    {
        const bool audio = i < mAudioCount;
        // An audio stream needs an upper and a lower point per column, hence 2 * w. Its fill takes
        // two floats per point plus a closing point: 600 columns give 1200 points and 2402 floats.
        // Reserving here spares the timer ticks from reallocating that fill.
        mPoints[i].assign(audio ? 2 * w : w, {});
        mFills[i].reserve(audio ? 4 * w + 2 : 4 * w + 8);
        if (audio)
            mOutlines[i].reserve(8 * w + 8);
    }
    UpdateGeometry();
}

float StreamFeedbackTracer::HeightOf(float u) const
{
    if (mBipolar)
        return std::clamp(u, -1.0f, 1.0f) * mInnerHeight / 2.0f + static_cast<float>(getHeight()) / 2.0f;
    return std::clamp(u, 0.0f, 1.0f) * mInnerHeight;
}

// Shifts the points of old columns left by the pending count, computes the columns that became
// free at the right, then rebuilds the vertex lists from the points. With nothing pending the
// points stay as they are and just the lists are rebuilt.
void StreamFeedbackTracer::UpdateGeometry()
{
    const auto w = static_cast<float>(getWidth());
    const auto f = static_cast<std::size_t>(std::max(0, getWidth()));
    const std::size_t g = std::min(mPending, f);
    const float s = GetScale();
    for (std::size_t j = 0; j < GetStreamCount(); ++j)
    {
        const bool audio = j < mAudioCount;
        auto& points = mPoints[j];
        // A stream without samples, or whose point array does not fit the current width yet, is
        // drawn as nothing: its vertex lists are emptied, so no outdated shape stays visible.
        if (mWindows[j] == nullptr || mWindows[j]->empty() || points.size() < (audio ? 2 * f : f))
        {
            mFills[j].clear();
            if (audio)
                mOutlines[j].clear();
            continue;
        }
        const auto& window = *mWindows[j];
        const std::size_t d = window.size();
        // Audio points run left to right along the upper edge and then right to left along the
        // lower one, so column i has its lower point at 2 * f - 1 - i. Moving the picture left
        // therefore moves the lower half towards the end of the array: with f = 4 and g = 1,
        // column 1's lower point goes from index 6 to 7. The ranges overlap, which is why that
        // half needs copy_backward. If all columns are pending, nothing is worth shifting.
        if (g > 0 && g < f)
        {
            std::copy(points.begin() + static_cast<std::ptrdiff_t>(g),
                      points.begin() + static_cast<std::ptrdiff_t>(f), points.begin());
            if (audio)
                std::copy_backward(points.begin() + static_cast<std::ptrdiff_t>(f),
                                   points.end() - static_cast<std::ptrdiff_t>(g), points.end());
            for (auto& point : points)
                point.x -= static_cast<float>(g);
        }
        const float spc = static_cast<float>(d) / w;
        float p = 0.0f;
        std::size_t begin = 0;
        const float thickness = s * mThickness[j];
        // The loop walks from column 0 even though it computes just the last g columns, because
        // the running position p determines where each column's samples begin. With 10 samples
        // over 4 columns, spc is 2.5 and the columns cover samples 0-1, 2-4, 5-6 and 7-9, so no
        // sample is lost to rounding.
        for (std::size_t i = 0; i < f; ++i)
        {
            const std::size_t end = std::min(d, static_cast<std::size_t>(p + spc));
            const float start = p;
            p += spc;
            const std::size_t from = begin;
            begin = end;
            if (i < f - g)
                continue;
            float low = 0.0f;
            float high = 0.0f;
            if (spc >= 1.0f)
            {
                // A column left without samples at the right end keeps the
                // last sample.
                const std::size_t a = std::min(from, d - 1);
                const std::size_t b = std::max(a + 1, std::min(end, d));
                const auto [mn, mx] = std::minmax_element(window.begin() + static_cast<std::ptrdiff_t>(a),
                                                          window.begin() + static_cast<std::ptrdiff_t>(b));
                low = *mn;
                high = *mx;
            }
            else
            {
                // With fewer samples than columns the value is interpolated between samples k and
                // k + 1 by a fifth-degree polynomial over four neighbours. It hits y0 at t = 0 and
                // y1 at t = 1, and slope and curvature also match where two segments meet. For
                // neighbours 0, 0, 1, 1 and t = 0.5 the result is 0.5. Neighbours outside the
                // window count as 0.
                const auto k = static_cast<long long>(std::floor(start));
                const float t = start - static_cast<float>(k);
                auto at = [&](long long index) {
                    return index < 0 || index >= static_cast<long long>(d)
                               ? 0.0f
                               : window[static_cast<std::size_t>(index)];
                };
                const float ym1 = at(k - 1);
                const float y0 = at(k);
                const float y1 = at(k + 1);
                const float y2 = at(k + 2);
                const float a = y1 - y0;
                const float b = y2 - ym1;
                const float c1 = (y1 - ym1) / 2.0f;
                const float c2 = (y1 + ym1) / 2.0f - y0;
                const float c3 = 4.5f * a - 1.5f * b;
                const float c4 = 2.5f * b - 7.5f * a;
                const float c5 = 3.0f * a - b;
                const float v = y0 + t * (c1 + t * (c2 + t * (c3 + t * (c4 + t * c5))));
                low = v;
                high = v;
            }
            const auto x = static_cast<float>(i);
            if (audio)
            {
                // The band is stretched to include the zero line and is at least one line
                // thickness tall, so silence stays visible: at height 200, bipolar, with a
                // thickness of 2, it spans 98 to 100.
                const float top = HeightOf(std::max(high, 0.0f));
                points[i] = {x, top};
                points[2 * f - 1 - i] = {x, std::min(top - thickness, HeightOf(std::min(low, 0.0f)))};
            }
            else
                points[i] = {x, HeightOf((low + high) / 2.0f)};
        }
        if (audio)
        {
            auto& fill = mFills[j];
            fill.clear();
            for (const auto& point : points)
                fill.insert(fill.end(), {point.x, point.y});
            // Repeating the first point closes the contour of the band.
            fill.insert(fill.end(), {points.front().x, points.front().y});
            mOutlines[j].clear();
            // A bipolar outline follows both edges; a unipolar one follows just the upper edge,
            // the first f points, since the lower edge lies at the bottom.
            if (mLineColours[j].getAlpha() != 0)
            {
                std::vector<juce::Point<float>> outline(
                    points.begin(),
                    mBipolar ? points.end() : points.begin() + static_cast<std::ptrdiff_t>(f));
                OpenGLGraphicalUtility::StrokePolyline(outline, mOutlines[j], thickness);
            }
        }
        else
            OpenGLGraphicalUtility::StrokePolyline(points, mFills[j], thickness);
    }
    // Cleared after the loop and not inside it, because the same shift applies to all streams.
    mPending = 0;
}

// Draws the base line first, then the audio bands with their outlines, and the value lines last so
// that they lie on top. It computes no trace geometry itself but uses what UpdateGeometry left
// behind.
void StreamFeedbackTracer::DrawOpenGL()
{
    using namespace juce::gl;
    if (GetRenderContext() == nullptr)
        return;
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const float s = GetScale();
    OpenGLGraphicalUtility::LoadPixelProjection(w, h);
    OpenGLGraphicalUtility::SetColour(GetBorderColour());
    if (mBipolar)
        glRectf(0.0f, h / 2.0f - s, w, h / 2.0f + s);
    else
        glRectf(0.0f, 0.0f, w, 2.0f * s);
    for (std::size_t j = 0; j < mAudioCount; ++j)
    {
        const juce::Colour c = mColours[j];
        auto vertex = [&](float x, float y, float factor)
        {
            // The factor scales the colour's own alpha: an opaque colour with factor 0.4 gets
            // alpha 102, and a translucent one stays proportionally weaker.
            OpenGLGraphicalUtility::SetColour(
                c.withAlpha(static_cast<juce::uint8>(std::min(255.0f, std::round(c.getAlpha() * factor)))));
            glVertex2f(x, y);
        };
        if (!mFills[j].empty())
            OpenGLGraphicalUtility::StencilFill(mFills[j],
                                                [&]
                                                {
                                                    // The quads cover the whole component, with the
                                                    // band's contour passed alongside as the shape to
                                                    // fill. The factors double from left to right, so
                                                    // newer samples stand out; a bipolar band is also
                                                    // strongest at the middle line.
                                                    glBegin(GL_QUAD_STRIP);
                                                    if (mBipolar)
                                                    {
                                                        vertex(0.0f, 0.0f, 0.4f);
                                                        vertex(w, 0.0f, 0.8f);
                                                        vertex(0.0f, h / 2.0f, 0.5f);
                                                        vertex(w, h / 2.0f, 1.0f);
                                                        vertex(0.0f, h, 0.4f);
                                                        vertex(w, h, 0.8f);
                                                    }
                                                    else
                                                    {
                                                        vertex(0.0f, 0.0f, 0.5f);
                                                        vertex(w, 0.0f, 1.0f);
                                                        vertex(0.0f, h, 0.4f);
                                                        vertex(w, h, 0.8f);
                                                    }
                                                    glEnd();
                                                });
        if (!mOutlines[j].empty())
        {
            OpenGLGraphicalUtility::SetColour(mLineColours[j]);
            OpenGLGraphicalUtility::DrawTriangleStrip(mOutlines[j]);
        }
    }
    for (std::size_t j = mAudioCount; j < GetStreamCount(); ++j)
        if (!mFills[j].empty())
        {
            OpenGLGraphicalUtility::SetColour(mColours[j]);
            OpenGLGraphicalUtility::DrawTriangleStrip(mFills[j]);
        }
}

// Grid positions on the x axis are seconds from the left edge: 1 of 3 seconds at a width of 600
// lands at 200. Here y grows downwards, so a y line at 0.5 with a height of 200 lands at 50 when
// bipolar and at 100 otherwise.
void StreamFeedbackTracer::Paint(juce::Graphics& g)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const float t = GetScale() * mGridThickness;
    g.setColour(mGridColour);
    if (mSecondsShown > 0.0f)
        for (const float line : mXGrid)
            g.fillRect(line * w / mSecondsShown, 0.0f, t, h);
    for (const float line : mYGrid)
        g.fillRect(0.0f, mBipolar ? h / 2.0f - line * h / 2.0f : h - line * h, w, t);
}

} // namespace Velkaro::JuceVelkaroLib
