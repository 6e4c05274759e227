/*
 * Keeps samples as a compact polyline and draws it with the newest one at the right edge. A
 * changed parameter reaches OnParamValueChanged, which decodes the block to floats for AddSamples;
 * that lets DropOldest trim the left end and then merges the new samples into straight segments.
 * Each point's run is its distance in samples from the point before it, a rule that DropOldest,
 * AddSamples and Paint share. Hiding the trace empties the history, and blocks go unread until it
 * is shown again.
 */
#include "jucevelkarolib/src/widgets/scopes/FeedbackTracer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/IParameterController.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/widgets/sliders/ISliderAttribute.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// Rounds and caps at 255 before the cast to 8 bits: alpha 200 times 0.1 gives 20. There is no
// lower bound, so the factor must not be negative.
juce::Colour TracerAlphaTimes(juce::Colour colour, float factor)
{
    const long alpha = std::min(255L, std::lround(colour.getAlpha() * factor));
    return colour.withAlpha(static_cast<juce::uint8>(alpha));
}

// With a gradient the line is transparent at both ends and has its full colour in the middle. The
// top is rounded to a whole pixel, which keeps a thin line from smearing over two rows.
void TracerFillLine(juce::Graphics& g, juce::Colour colour, bool gradient, float a, float iw, float y,
                    float lh)
{
    if (gradient)
    {
        juce::ColourGradient fill(colour.withAlpha(static_cast<juce::uint8>(0)), a, 0.0f,
                                  colour.withAlpha(static_cast<juce::uint8>(0)), a + iw, 0.0f, false);
        fill.addColour(0.5, colour);
        g.setGradientFill(fill);
    }
    else
        g.setColour(colour);
    g.fillRect(juce::Rectangle<float>(a, std::round(y), iw, lh));
}

} // namespace

FeedbackTracer::FeedbackTracer(const std::string& name,
                               DeclarativeUI::IParameterControllerGenerator* generator,
                               const std::vector<std::uint32_t>& paramIds)
    : SmartComponent(name), IViewControlled(generator, paramIds, this)
{
}

FeedbackTracer::~FeedbackTracer() = default;

std::unique_ptr<DeclarativeUI::SmartComponent>
FeedbackTracer::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for feedbacktracer " + name, {kSource});
    const UIBuilderUtils::ElementReader element(node, shared);
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    std::vector<std::uint32_t> ids = parameters.ListedOrCurrentIds();
    auto tracer = std::make_unique<FeedbackTracer>(name, shared.mGenerator, ids);
    auto colour = [&](const char* attribute, juce::Colour& target)
    {
        if (const auto* found = element.Find(attribute))
            target = VColour::GetColourFromAttribute(found, shared);
    };
    colour("feedback-color", tracer->mFeedbackColour);
    colour("center-color", tracer->mCentreColour);
    colour("graduation-color", tracer->mGraduationColour);
    tracer->mLineThickness = element.Float("line-thickness", 1.0f);
    auto flag = [&](const char* attribute, bool& target)
    {
        if (const auto* found = element.Find(attribute))
            target = xml_tools::GetBoolWithConstants(found, name, shared.mNumericConstants);
    };
    flag("pretty", tracer->mPretty);
    flag("bipolar", tracer->mBipolar);
    flag("with-alpha", tracer->mWithAlpha);
    flag("graduation-gradient", tracer->mGradientGraduations);
    const std::string type = element.String("feedback-data-type", "float");
    if (type == "byte")
        tracer->mByteData = true;
    else if (type != "float")
        ThrowCException(name + ": feedback-data-type unknown: " + type, {kSource});
    // Without a size, the history takes the length of the block the first parameter holds now:
    // 1024 bytes make 256 float samples or 1024 byte samples. This is why the data type is read
    // first. SetHistorySize raises a remaining 0 to 1.
    std::uint64_t size = element.UInt("feedback-history-size", 0);
    if (size == 0 && !ids.empty())
        if (DeclarativeUI::IParameterController* controller = tracer->GetParameterController(ids.front());
            controller != nullptr && controller->IsData())
        {
            // The history counts samples: a float block holds a quarter of its bytes.
            const std::size_t bytes = controller->GetData().size();
            size = tracer->mByteData ? bytes : bytes / 4;
        }
    tracer->SetHistorySize(size);
    return tracer;
}

// Turns the thickness from pixels into a fraction of the width, which Paint multiplies by the
// current width: 2 pixels at width 400 become 0.005, and at 800 the line is 4 pixels thick. The
// result replaces the pixel value, so the division must happen only once.
void FeedbackTracer::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    if (getWidth() > 0)
        mLineThickness /= static_cast<float>(getWidth());
}

void FeedbackTracer::Clear()
{
    mSampleCount = 0;
    mHistory.clear();
}

void FeedbackTracer::Repaint()
{
    ++mRepaints;
    repaint();
}

// The samples held belong to the old parameter and would run on into the new trace, so a change at
// index 0 discards them. Other indices leave the history alone.
void FeedbackTracer::OnParamIdChanged(std::size_t index, std::uint32_t newId)
{
    IViewControlled::OnParamIdChanged(index, newId);
    if (index == 0 && mSampleCount != 0)
    {
        Clear();
        Repaint();
    }
}

void FeedbackTracer::OnParameterChanged(std::uint32_t paramId)
{
    OnParamValueChanged(paramId);
}

void FeedbackTracer::OnParamValueChanged(std::uint32_t paramId)
{
    if (!mShow)
        return;
    DeclarativeUI::GuardGuiCallback("OnParamValueChanged", this,
                                    [this, paramId]
                                    {
                                        DeclarativeUI::IParameterController* controller =
                                            GetParameterController(paramId);
                                        if (controller == nullptr)
                                            return;
                                        const std::vector<std::uint8_t> data = controller->GetData();
                                        std::vector<float> samples;
                                        // The factor is 1/255, so bytes 0 to 255 become 0 to 1.
                                        if (mByteData)
                                            for (std::uint8_t byte : data)
                                                samples.push_back(static_cast<float>(byte) * 0.003921569f);
                                        else
                                        {
                                            // Bytes after the last whole float are ignored: 10
                                            // bytes give 2 samples.
                                            samples.resize(data.size() / 4);
                                            if (!samples.empty())
                                                std::memcpy(samples.data(), data.data(), samples.size() * 4);
                                        }
                                        AddSamples(samples);
                                    });
}

// Takes samples off the left end. Whole segments are popped, and the one holding the new left edge
// is shortened by sliding its start point along it, so the rest of the line keeps its shape.
void FeedbackTracer::DropOldest(std::uint64_t surplus)
{
    auto f = static_cast<float>(surplus);
    while (f > 0.0f)
    {
        if (mHistory.empty())
            return;
        Point& first = mHistory.front();
        // The first point's run is a gap before the line; if it covers the surplus, no segment is
        // touched.
        if (first.run >= f)
        {
            first.run -= f;
            return;
        }
        if (mHistory.size() == 1)
        {
            first.run = 0.0f;
            return;
        }
        f -= first.run;
        Point& second = mHistory[1];
        const float l = second.run;
        // The cut falls inside this segment, so the start point moves to the interpolated value
        // there. From {0, 0.0} to {4, 1.0} with 1 sample to drop, the start value becomes 0.25 and
        // the second run 3.
        if (l > f)
        {
            first.value = second.value + (first.value - second.value) * (l - f) / l;
            first.run = 0.0f;
            second.run = l - f;
            return;
        }
        mHistory.pop_front();
    }
}

void FeedbackTracer::AddSamples(const std::vector<float>& samples)
{
    mSampleCount += samples.size();
    // Room is made before appending: with a size of 100, 90 samples held and 20 arriving, the
    // oldest 10 go first.
    if (mSampleCount > mHistorySize)
    {
        DropOldest(mSampleCount - mHistorySize);
        mSampleCount = mHistorySize;
    }
    float slope = 0.0f;
    // The start point has run 0, and the loop below adds the same sample again with run 1, so the
    // runs add up to the sample count.
    if (mHistory.empty() && !samples.empty())
        mHistory.push_back({0.0f, samples.front()});
    else if (mHistory.size() == 1)
        slope = std::numeric_limits<float>::max();
    else if (mHistory.size() > 1)
    {
        const Point& last = mHistory.back();
        const Point& before = mHistory[mHistory.size() - 2];
        // Recovers the slope of the last segment, so that a straight line can carry on across two
        // blocks.
        slope = last.run > 0.0f ? (last.value - before.value) / last.run : 0.0f;
    }
    if (!mHistory.empty())
    {
        float m = mHistory.back().value;
        float o = 1.0f;
        for (float t : samples)
        {
            // The mean slope since m, which is the last point's value when the block began or the
            // value of the point pushed most recently.
            const float u = (t - m) / o;
            Point& last = mHistory.back();
            // A sample extends the last segment while its slope differs by at most 8 % plus 0.001:
            // at a slope of 0.1 the limit is 0.009, so 0.108 extends it and 0.12 starts a new
            // point. The reference slope stays fixed while extending, so small drifts cannot add
            // up within a block. The size test protects the first point, whose run is no segment.
            if (mHistory.size() > 1 && last.run < 8.0f &&
                std::abs(slope - u) <= std::abs(slope) * 0.08f + 0.001f)
            {
                last.run += 1.0f;
                last.value = t;
                o += 1.0f;
            }
            else
            {
                mHistory.push_back({1.0f, t});
                m = t;
                o = 1.0f;
                slope = u;
            }
        }
    }
    if (mSampleCount < mHistorySize)
    {
        mFlatLevel = -1.0f;
        Repaint();
        return;
    }
    // A flat line packs up to 8 samples into a point, so too many points rule flatness out without
    // a scan: 800 samples allow 102.
    bool flat = mHistory.size() <= mSampleCount / 8 + 2;
    if (flat && !mHistory.empty())
        for (const Point& point : mHistory)
            if (std::abs(point.value - mHistory.front().value) >= 0.001f)
            {
                flat = false;
                break;
            }
    if (!flat || mHistory.empty())
    {
        mFlatLevel = -1.0f;
        Repaint();
        return;
    }
    const float previous = mFlatLevel;
    mFlatLevel = mHistory.back().value;
    // -1 marks a history that was not flat, so this repaints when the trace has just become flat
    // or its level has moved.
    if (previous == -1.0f || previous != mFlatLevel)
        Repaint();
}

void FeedbackTracer::Paint(juce::Graphics& g)
{
    SmartComponent::Paint(g);
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    // The thickness is also the margin on all four sides, which keeps a level line at the extreme
    // values inside the bounds.
    const float a = mLineThickness * w;
    const float iw = w - 2.0f * a;
    const float ih = h - 2.0f * a;
    const float lh = std::ceil(a / 2.0f);
    if (mGraduationColour.getAlpha() != 0)
    {
        const juce::Colour colour = TracerAlphaTimes(mGraduationColour, mShow ? 1.0f : 0.1f);
        // Fractions of the inner height, from the top. The bipolar set leaves out 0.5 and the
        // unipolar one 1.0, because the centre line drawn afterwards lies there.
        const float bipolar[] = {1.0f, 0.75f, 0.25f, 0.0f};
        const float unipolar[] = {0.75f, 0.5f, 0.25f, 0.0f};
        for (float f : mBipolar ? bipolar : unipolar)
            TracerFillLine(g, colour, mGradientGraduations, a, iw, f * ih + 0.75f * a, lh);
    }
    const juce::Colour centre = TracerAlphaTimes(
        VDrawable::IsUnset(mCentreColour) ? mGraduationColour : mCentreColour, mShow ? 1.0f : 0.5f);
    TracerFillLine(g, centre, mGradientGraduations, a, iw, 0.75f * a + (mBipolar ? ih / 2.0f : ih), lh);

    if (!mShow || mSampleCount == 0 || mHistory.size() < 2)
        return;
    if (mPretty)
    {
        // The trace fades in from about a quarter of full opacity at the left, has its own colour
        // from 40 % on and turns white over the last six thicknesses: with a = 2 and iw = 400 the
        // last stop is at 0.97.
        juce::ColourGradient fill(mFeedbackColour.withAlpha(static_cast<juce::uint8>(0x3F)), a, 0.0f,
                                  juce::Colours::white, a + iw, 0.0f, false);
        fill.addColour(0.4, mFeedbackColour);
        fill.addColour(std::clamp(1.0 - 6.0 * a / iw, 0.0, 1.0), mFeedbackColour);
        g.setGradientFill(fill);
    }
    else
        g.setColour(mFeedbackColour);
    const auto size = static_cast<float>(mHistorySize);
    // A history that is not yet full starts further right, so the newest sample still ends at the
    // right edge: with size 1000, 250 samples and iw 400, x starts at 300 and the runs add 100.
    float x = std::floor(static_cast<float>(mHistorySize - mSampleCount) * iw / size);
    juce::Path line;
    juce::Path area;
    bool first = true;
    for (const Point& point : mHistory)
    {
        x += point.run * iw / size;
        // Bipolar puts 1 at the top, 0.5 in the middle and 0 at the bottom. Unipolar takes 0.5 as
        // its zero: 0.75 lies at half height, and values up to 0.5 rest on the bottom.
        const float y = mBipolar ? (1.0f - point.value) * ih
                                 : (point.value > 0.5f ? (2.0f - 2.0f * point.value) * ih : ih);
        if (first)
        {
            line.startNewSubPath(x + a, y + a);
            area.startNewSubPath(x + a, y + 2.0f * a);
            first = false;
        }
        else
        {
            line.lineTo(x + a, y + a);
            area.lineTo(x + a, y + 2.0f * a);
        }
    }
    g.strokePath(line, juce::PathStrokeType(a, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    if (mWithAlpha && !g.getClipBounds().isEmpty())
    {
        const float base = mBipolar ? ih / 2.0f + a : ih + a;
        area.lineTo(x + a, base);
        area.lineTo(a, base);
        area.closeSubPath();
        // The tint is strongest at the top. Bipolar mirrors it at the bottom and is clear in the
        // middle; unipolar fades out towards the baseline.
        juce::ColourGradient fill(mFeedbackColour.withAlpha(static_cast<juce::uint8>(0x4C)), 0.0f, a,
                                  mFeedbackColour.withAlpha(static_cast<juce::uint8>(mBipolar ? 0x4C : 0)),
                                  0.0f, ih + a, false);
        if (mBipolar)
            fill.addColour(0.5, mFeedbackColour.withAlpha(static_cast<juce::uint8>(0)));
        g.setGradientFill(fill);
        g.fillPath(area);
    }
}

bool FeedbackTracer::RegisterSlotImpl(const std::string& name)
{
    // The body is copied into the slot, because the slot outlives this call.
    auto intSlot = [&](std::function<void(int)> body)
    {
        return RegisterSlot<void(int)>(name, DeclarativeUI::e_void_int,
                                       [this, body](int v)
                                       { DeclarativeUI::GuardGuiCallback("slot", this, [&] { body(v); }); });
    };
    if (name == "SetFeedbackColor")
        return RegisterSlot<void(const std::string&)>(name, DeclarativeUI::e_void_string,
                                                      [this](const std::string& text)
                                                      {
                                                          mFeedbackColour =
                                                              juce::Colour(ParseHexColourOrUnset(text));
                                                          repaint();
                                                      });
    if (name == "SetBipolar")
        return intSlot(
            [this](int v)
            {
                mBipolar = v != 0;
                repaint();
            });
    if (name == "SetUnipolar")
        return intSlot(
            [this](int v)
            {
                mBipolar = v == 0;
                repaint();
            });
    if (name == "ShowFeedback")
        return intSlot(
            [this](int v)
            {
                // Showing a visible trace again must not disturb it, so a repeated state is
                // ignored. Hiding clears the history because blocks that arrive meanwhile are
                // skipped and would leave an unseen gap in it.
                if ((v != 0) == mShow)
                    return;
                mShow = v != 0;
                if (!mShow)
                    Clear();
                repaint();
            });
    return SmartComponent::RegisterSlotImpl(name);
}

} // namespace Velkaro::JuceVelkaroLib
