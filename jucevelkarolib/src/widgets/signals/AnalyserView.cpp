/*
 * Draws live spectra of one or more audio streams over a frequency and dB grid. A parameter change
 * hands a stream to the analysis and starts a timer; each timer pass processes the streams, and
 * BuildCurve turns the levels into vertex lists that DrawOpenGL draws, while Paint writes the
 * labels. Colours, curves and vertex lists are indexed like mParamIds, one entry per stream, and
 * all streams share the range mMinDb .. mMaxDb. SetSpecificAttributes replaces the analysis
 * object, so it has to run before a stream is attached.
 */
#include "jucevelkarolib/src/widgets/signals/AnalyserView.h"

#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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

// ARGB with full opacity, used for both curve and outline when an attribute is missing.
constexpr std::uint32_t kSpectrumDefaultColour = 0xFFFFE4C4u;

// Leading blanks and an optional 0x, then hexadecimal digits up to the first
// other character; no digit or more than 32 bits gives no colour.
juce::Colour SpectrumColourOfText(const std::string& text)
{
    std::size_t i = text.find_first_not_of(" \t");
    // White with zero alpha stands for "no colour" here and in the failure cases below.
    if (i == std::string::npos)
        return juce::Colour(0x00FFFFFFu);
    if (text.compare(i, 2, "0x") == 0 || text.compare(i, 2, "0X") == 0)
        i += 2;
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i, ++digits)
    {
        // The digits are ARGB, so the alpha has to be written out: "0x80FF0000" is a half
        // transparent red, while "FF0000" has alpha 0.
        value = value * 16 + static_cast<std::uint64_t>(std::stoi(std::string(1, text[i]), nullptr, 16));
        // Testing after each digit keeps a long text from overflowing the 64-bit value.
        if (value > 0xFFFFFFFFull)
            return juce::Colour(0x00FFFFFFu);
    }
    return juce::Colour(digits == 0 ? 0x00FFFFFFu : static_cast<std::uint32_t>(value));
}

} // namespace

// Sizes each per-stream list to the number of ids, which lets the other methods use one index for
// all of them. The analysis made here has default settings until SetSpecificAttributes builds the
// real one.
Spectrum::Spectrum(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   const std::vector<std::uint32_t>& paramIds, float alphaOrder)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mParamIds(paramIds),
      mAnalysis(std::make_unique<SpectrumAnalysis>(SpectrumAnalysis::Settings{}, paramIds.size())),
      mColours(paramIds.size(), juce::Colour(0x00FFFFFFu)),
      mOutlineColours(paramIds.size(), juce::Colour(0x00FFFFFFu)), mAlphaMapping(alphaOrder),
      mCurves(paramIds.size()), mGradients(paramIds.size()), mStrokes(paramIds.size()),
      mFills(paramIds.size())
{
    SetOpenGLRendered(true);
}

Spectrum::~Spectrum()
{
    // No timer callback may arrive once the analysis and the curve lists are being destroyed.
    stopTimer();
}

std::unique_ptr<DeclarativeUI::SmartComponent> Spectrum::Create(const Node* node, const std::string& name,
                                                                DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for spectrum " + name, {kSource});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    std::vector<std::uint32_t> ids = parameters.paramIds;
    // Without a list of ids the single current parameter is used; -1 means that there is none
    // either.
    if (ids.empty())
    {
        if (parameters.currentParamId == -1)
            ThrowCException(name + ": Stream parameter ID is mandatory.", {kSource});
        ids.push_back(static_cast<std::uint32_t>(parameters.currentParamId));
    }
    const UIBuilderUtils::ElementReader element(node, shared);
    const float order = element.Float("alpha-mapping-order", 4.0f);
    if (order == 0.0f)
        ThrowCException(name + ": Exponential mapping can't have 0 order (not defined)", {kSource});
    auto spectrum = std::make_unique<Spectrum>(name, shared.mGenerator, ids, order);
    // OnParamValueChanged reads a stream pointer out of the parameter's raw bytes, so a binding
    // without data is refused here, before the element is used.
    for (std::size_t i = 0; i < spectrum->GetBindingCount(); ++i)
    {
        const auto& binding = spectrum->GetBinding(i);
        if (!binding.controller || !binding.controller->IsData())
            ThrowCException(
                "Spectrum : " +
                    (binding.controller ? binding.controller->GetParamName() : std::to_string(ids[i])) +
                    " param must be a stream data.",
                {kSource});
    }
    Spectrum* self = spectrum.get();
    // The slots hold a plain pointer to the element. The SafePointer turns null when the component
    // is deleted, so each slot tests it before touching self.
    juce::Component::SafePointer<juce::Component> alive(self);
    spectrum->RegisterSlot<void(const std::string&)>(
        "SetSpectrumColor", DeclarativeUI::e_void_string,
        [self, alive](const std::string& text)
        {
            if (alive == nullptr)
                return;
            const juce::Colour colour = SpectrumColourOfText(text);
            // Recolours the curves of all streams alike; the outline colours keep their values.
            std::fill(self->mColours.begin(), self->mColours.end(), colour);
            self->repaint();
        });
    spectrum->RegisterSlot<void(int, int)>("DisplaySpectrum", DeclarativeUI::e_void_int_int,
                                           [self, alive](int number, int show)
                                           {
                                               // Streams are numbered from 1 in this slot: number 2
                                               // addresses index 1, and numbers outside the list
                                               // are ignored.
                                               if (alive == nullptr || number < 1 ||
                                                   static_cast<std::size_t>(number) > self->mParamIds.size())
                                                   return;
                                               const auto index = static_cast<std::size_t>(number - 1);
                                               SpectrumAnalysis& analysis = *self->mAnalysis;
                                               // Cleared only on the change from hidden to shown,
                                               // so that the curve does not resume from levels left
                                               // over from earlier. Showing a visible stream again
                                               // leaves its smoothing alone.
                                               if (show > 0 && !analysis.IsEnabled(index))
                                                   analysis.ClearSmoothed(index);
                                               analysis.SetEnabled(index, show > 0);
                                               self->repaint();
                                           });
    spectrum->RegisterSlot<void(int, int)>("SetdBScale", DeclarativeUI::e_void_int_int,
                                           [self, alive](int minimum, int maximum)
                                           {
                                               if (alive == nullptr)
                                                   return;
                                               // The grid follows at the next repaint, the curves
                                               // when BuildCurve runs again. With auto scale on,
                                               // these values are just the start from which the
                                               // range keeps widening.
                                               self->mMinDb = static_cast<float>(minimum);
                                               self->mMaxDb = static_cast<float>(maximum);
                                               self->repaint();
                                           });
    spectrum->SetSpecificAttributes(node, shared);
    return spectrum;
}

// Reads the attributes into members and into one Settings object, throwing on values the later
// drawing could not work with. The analysis is built from the settings at the very end.
void Spectrum::SetSpecificAttributes(const Node* node, DeclarativeUI::SShared& shared)
{
    const std::string name = getName().toStdString();
    const UIBuilderUtils::ElementReader element(node, shared);
    auto number = [&](const char* a, float fallback) { return element.Float(a, fallback); };
    auto boolean = [&](const char* a, bool fallback) { return element.Bool(a, fallback); };
    auto text = [&](const char* a, const char* fallback) { return element.String(a, fallback); };
    const std::size_t n = mParamIds.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        // A single stream uses the plain attribute name, "spectrum-color"; with several, the first
        // reads "spectrum-color-1", the second "spectrum-color-2".
        const std::string suffix = n == 1 ? std::string() : "-" + std::to_string(i + 1);
        mColours[i] = element.Colour("spectrum-color" + suffix, juce::Colour(kSpectrumDefaultColour));
        mOutlineColours[i] =
            element.Colour("spectrum-outline-color" + suffix, juce::Colour(kSpectrumDefaultColour));
    }
    mGridColour = element.Colour("grid-color", juce::Colour(0xFF4F4F4Fu));
    mHighlightColour = element.Colour("grid-highlight-color", juce::Colour(0xFF717171u));
    SpectrumAnalysis::Settings settings;
    settings.windowSize = element.UInt("window-size-samples", 16384);
    // A power of two shares no bit with the number below it: 16384 & 16383 is 0, while 12288 &
    // 12287 is 8192. The number 1 passes that test too, hence the separate lower limit.
    if (settings.windowSize == 0 || (settings.windowSize & (settings.windowSize - 1)) != 0 ||
        settings.windowSize < 2)
        ThrowCException(name + ": Parameter " + "window-size-samples" + " must be a power of two.",
                        {kSource});
    mAutoScale = boolean("db-auto-scale", false);
    if (mAutoScale)
    {
        // Marks the range as not measured yet. BuildCurve widens it from the levels, and GridRange
        // substitutes a fixed range while the markers are still there.
        mMinDb = kEmptyMin;
        mMaxDb = kEmptyMax;
    }
    else
    {
        mMinDb = number("min-db", -160.0f);
        mMaxDb = number("max-db", 0.0f);
        // An empty or reversed range has no scale to draw on.
        if (!(mMinDb < mMaxDb))
            ThrowCException(name + ": Attribute min-db must be below max-db", {kSource});
    }
    mExpAlpha = boolean("want-exp-alpha-mapping", false);
    const std::string axis = text("frequency-axis", "log");
    if (axis != "log" && axis != "lin")
        ThrowCException(name + ": Parameter " + "frequency-axis" + " has unknown value: " + axis +
                            ". Can only be " + "log" + " or " + "lin",
                        {kSource});
    mLogAxis = axis == "log";
    settings.logAxis = mLogAxis;
    settings.overlapFactor = number("overlap-factor", -1.0f);
    settings.hopMs = number("hop-size-ms", -1.0f);
    // Both default to -1, which counts as not set, so the conflict arises only when both are
    // positive.
    if (settings.overlapFactor > 0.0f && settings.hopMs > 0.0f)
        ThrowCException(name + ": hop-size and overlap-factor are exclusive.", {kSource});
    const std::string mode = text("display-mode", "curve");
    static const char* const kModes[] = {"curve", "gradient", "plain-curve", "curve-gradient",
                                         "plain-curve-outlined"};
    const auto found = std::find(std::begin(kModes), std::end(kModes), mode);
    if (found == std::end(kModes))
        ThrowCException(name + ": Parameter " + "display-mode" + " has unknown value: " + mode +
                            ". Can only be " + "curve" + ", " + "curve-gradient" + " or " + "gradient",
                        {kSource});
    // The position in kModes is the mode number that BuildCurve and DrawOpenGL compare with
    // kCurve, kGradient and the others, so the order of the texts must match those constants.
    mDisplayMode = static_cast<std::int32_t>(found - std::begin(kModes));
    mShowFrequencyLabels = boolean("display-frequency-labels", true);
    mShowAmplitudeLabels = boolean("display-amplitude-labels", true);
    mLabelsOnTop = boolean("frequency-labels-on-top", true);
    mFlipCurve = boolean("flip-curve", false);
    // Keeps the lower end above zero, where a logarithmic axis has no position.
    settings.minFrequency = std::max(1.0f, number("min-frequency", 1.0f));
    mDbInterval = element.Int("db-lines-interval", 12);
    // DbLineLevels takes a remainder by this number and counts down by it: 0 would divide by zero,
    // and a negative one would move away from the end of the loop.
    if (mDbInterval <= 0)
        ThrowCException(name + ": Attribute " + "db-lines-interval" +
                            " has value: " + std::to_string(mDbInterval) + ". Should be > 0 ",
                        {kSource});
    mClipCurve = boolean("clip-curve-in-bounds", true);
    settings.maxFrequency = std::min(22050.0f, number("max-frequency", 22050.0f));
    settings.timeAverageMs = number("time-avg-ms", 70.0f);
    // A period under 1 ms, or one that truncates to 0, is raised to 1.
    mPullPeriodMs = std::max(1, static_cast<int>(number("pull-period-ms", 10.0f)));
    mCurveThickness = number("spectrum-curve-thickness", 4.0f);
    settings.windowFollowsSampleRate = boolean("window-size-follows-sample-rate", false);
    settings.tiltDbPerOctave = number("tilt-amount", 0.0f);
    settings.tiltCentreFrequency = number("tilt-center-frequency", 1000.0f);
    // Streams, enabled flags and levels belong to the analysis object, so anything set on the
    // former one is gone after this.
    mAnalysis = std::make_unique<SpectrumAnalysis>(settings, n);
}

void Spectrum::OnParameterChanged(std::uint32_t paramId)
{
    OnParamValueChanged(paramId);
}

// Attaches the stream whose pointer the parameter carries as data. Ids outside mParamIds are
// ignored. The timer is stopped first, and this method starts it again only once a stream has been
// set.
void Spectrum::OnParamValueChanged(std::uint32_t paramId)
{
    DeclarativeUI::GuardGuiCallback(
        "OnParamValueChanged", this,
        [&]
        {
            const auto found = std::find(mParamIds.begin(), mParamIds.end(), paramId);
            if (found == mParamIds.end())
                return;
            const auto index = static_cast<std::size_t>(found - mParamIds.begin());
            stopTimer();
            const auto data = GetBinding(index).controller ? GetBinding(index).controller->GetData()
                                                           : std::vector<std::uint8_t>();
            WrapperLib::IFeedbackStream* stream = nullptr;
            // The bytes are copied, not cast, because a byte buffer promises no alignment for a
            // pointer. Data that is too short leaves the stream null.
            if (data.size() >= sizeof stream)
                std::memcpy(&stream, data.data(), sizeof stream);
            if (stream == nullptr)
                return;
            // One analysis serves every stream: it takes the rate of the
            // stream bound last, so a new host rate that reaches the
            // streams one at a time is followed.
            const float rate = stream->GetSampleRate();
            mAnalysis->SetStream(index, stream);
            // Prepares the analysis again only for a different rate, so rebinding at the same rate
            // skips that step.
            if (rate != mAnalysis->GetSampleRate())
                mAnalysis->PrepareAnalysis(rate, getWidth());
            startTimer(mPullPeriodMs);
        });
}

// Treats each parameter as just changed, which picks up streams whose data was there before the
// element finished loading.
void Spectrum::UpdateAfterChildrenLoading()
{
    for (const std::uint32_t id : std::vector<std::uint32_t>(mParamIds))
        OnParamValueChanged(id);
}

void Spectrum::InitAfterAllGUILoaded(juce::Component*)
{
    // May start the timer before a stream exists; timerCallback then returns early until each one
    // is set.
    startTimer(mPullPeriodMs);
}

// One pass of the display: process the streams, rebuild the curves with data that are enabled,
// repaint. Nothing is processed while the component is not showing, and a single unset stream
// holds back the others too.
void Spectrum::timerCallback()
{
    if (!isShowing())
        return;
    for (std::size_t i = 0; i < mParamIds.size(); ++i)
        if (mAnalysis->GetStream(i) == nullptr)
            return;
    // Without a new result the old geometry stays, and no repaint is asked for.
    if (!mAnalysis->ProcessStreams())
        return;
    // The geometry is built here, on the message thread; the OpenGL pass
    // only draws it.
    for (std::size_t i = 0; i < mParamIds.size(); ++i)
        if (mAnalysis->HasData(i) && mAnalysis->IsEnabled(i))
            BuildCurve(i);
    repaint();
}

void Spectrum::mouseDown(const juce::MouseEvent&)
{
    // With auto scale a click forgets the measured range; the next BuildCurve starts measuring
    // again from the current levels.
    if (!mAutoScale)
        return;
    mMinDb = kEmptyMin;
    mMaxDb = kEmptyMax;
    repaint();
}

// Fits the per-stream lists to one entry per pixel column. The curve lists are reset to zeros, the
// vertex lists emptied with their room reserved, so that BuildCurve need not grow them on each
// pass.
void Spectrum::UpdateChildBounds()
{
    SmartComponent::UpdateChildBounds();
    const auto w = static_cast<std::size_t>(std::max(0, getWidth()));
    for (std::size_t i = 0; i < mParamIds.size(); ++i)
    {
        mCurves[i].assign(w, {});
        mGradients[i].assign(w, {});
        mStrokes[i].clear();
        mStrokes[i].reserve(w * 4 + 8);
        mFills[i].clear();
        // Matches what BuildCurve writes: two numbers per column plus two closing corners, 1204
        // for a width of 600.
        mFills[i].reserve(w * 2 + 4);
    }
    // The analysis has to know the new width too, since its levels are matched to the columns by
    // index.
    mAnalysis->PrepareAnalysis(mAnalysis->GetSampleRate(), getWidth());
}

// Converts the levels of one stream into what the display mode draws: a stroke, a fill polygon,
// opacities per column or a mix. Both working lists start out with the level in dB; curve then
// turns into pixels above the bottom edge, gradient into an alpha of 0..1.
void Spectrum::BuildCurve(std::size_t s)
{
    const std::vector<float>& levels = mAnalysis->GetLevels(s);
    auto& curve = mCurves.at(s);
    auto& gradient = mGradients.at(s);
    // Levels and columns can differ in number, so only the columns present in both are written.
    const std::size_t w = std::min(levels.size(), curve.size());
    for (std::size_t j = 0; j < w; ++j)
    {
        const float level = levels[j];
        if (mAutoScale)
        {
            // The range can only widen here, within -280 .. 36 dB. It is common to all streams, so
            // a loud one also changes the scale of the others.
            mMinDb = std::max(-280.0f, std::min(mMinDb, level));
            mMaxDb = std::min(36.0f, std::max(mMaxDb, level));
        }
        curve[j] = {static_cast<float>(j), level};
        gradient[j] = {static_cast<float>(j), level};
    }
    const float range = mMaxDb - mMinDb;
    // An empty or reversed range would divide by zero or turn the curve over; the curve then lies
    // at 0 and the alpha is 0.
    const bool scaled = range > 0.0f;
    const auto h = static_cast<float>(getHeight());
    if (mDisplayMode != kGradient)
        for (std::size_t j = 0; j < w; ++j)
        {
            // SetdBScale accepts its limits in either order, but std::clamp needs the lower one
            // first, so they are sorted here.
            const float v = mClipCurve
                                ? std::clamp(curve[j].y, std::min(mMinDb, mMaxDb), std::max(mMinDb, mMaxDb))
                                : curve[j].y;
            // With -160 .. 0 dB and a height of 320, a level of -40 lies at 120 / 160 * 320 = 240
            // pixels from the bottom.
            curve[j].y = scaled ? (v - mMinDb) / range * h : 0.0f;
        }
    if (mDisplayMode == kCurve || mDisplayMode == kPlainCurveOutlined)
        OpenGLGraphicalUtility::StrokePolyline(curve, mStrokes[s], GetScale() * mCurveThickness);
    if (mDisplayMode == kPlainCurve || mDisplayMode == kCurveGradient || mDisplayMode == kPlainCurveOutlined)
    {
        auto& fill = mFills[s];
        fill.clear();
        for (std::size_t j = 0; j < w; ++j)
        {
            fill.push_back(curve[j].x);
            fill.push_back(curve[j].y);
        }
        // Closes the polygon through the bottom right and bottom left corners.
        fill.insert(fill.end(), {static_cast<float>(w), 0.0f, 0.0f, 0.0f});
    }
    if (mDisplayMode == kGradient || mDisplayMode == kCurveGradient)
        for (std::size_t j = 0; j < w; ++j)
        {
            // The alpha is limited to the range even when the curve is not clipped: -40 dB in -160
            // .. 0 gives 0.75, and levels outside give 0 or 1.
            float a = scaled ? (std::min(std::max(gradient[j].y, mMinDb), mMaxDb) - mMinDb) / range : 0.0f;
            if (mExpAlpha)
                a = mAlphaMapping.Map(a);
            gradient[j].y = a;
        }
}

// Gives the range that the grid and its labels use, held within -280 .. 36 dB. Until auto scale
// has measured something it returns -180 and -220, so the divisions by hi - lo have a real span to
// work with.
void Spectrum::GridRange(float& hi, float& lo) const
{
    if (mMaxDb == kEmptyMax || mMinDb == kEmptyMin)
    {
        hi = -180.0f;
        lo = -220.0f;
        return;
    }
    hi = std::min(mMaxDb, 36.0f);
    lo = std::max(mMinDb, -280.0f);
}

// Lists the multiples of the interval from the top downwards, the bottom itself excluded. A
// maximum of 30 with an interval of 12 starts at 24; 0 .. -160 gives 0, -12 and so on down to
// -156.
std::vector<int> Spectrum::DbLineLevels() const
{
    float hi = 0.0f;
    float lo = 0.0f;
    GridRange(hi, lo);
    std::vector<int> levels;
    const int top = static_cast<int>(hi);
    const int bottom = static_cast<int>(lo);
    for (int l = top - top % mDbInterval; l > bottom; l -= mDbInterval)
        levels.push_back(l);
    return levels;
}

// Draws from back to front: dB lines, frequency lines, highlighted lines, then the spectra. It
// works from the lists BuildCurve left behind and computes no levels itself.
void Spectrum::DrawOpenGL()
{
    using namespace juce::gl;
    if (GetRenderContext() == nullptr)
        return;
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const float s = GetScale();
    const float fp = GetFontSize();
    auto projection = [&](bool yDown) { OpenGLGraphicalUtility::LoadPixelProjection(w, h, yDown); };
    // The grid is drawn with y counted from the bottom, even for a flipped curve.
    projection(false);
    float hi = 0.0f;
    float lo = 0.0f;
    GridRange(hi, lo);
    OpenGLGraphicalUtility::SetColour(mGridColour);
    if (mDisplayMode != kGradient)
    {
        // Keeps the lines clear of the dB texts, which Paint writes in a box 3 font sizes wide at
        // the left.
        const float x0 = mShowAmplitudeLabels ? 3.2f * fp : 0.0f;
        for (const int l : DbLineLevels())
        {
            const float y = (static_cast<float>(l) - lo) * h / (hi - lo);
            // Drops lines too close to the top edge. Paint uses the same limit for the texts, so
            // the two must change together.
            if (h - y > 1.1f * fp)
            {
                // The projection is not flipped yet, so the line is mirrored by hand to match the
                // curve drawn later.
                if (mFlipCurve)
                    glRectf(x0, h - y, w, h - y - s);
                else
                    glRectf(x0, y, w, y + s);
            }
        }
    }
    const float labelStrip = mShowFrequencyLabels ? fp : 0.0f;
    for (const auto& line : mAnalysis->GetGridLines())
    {
        // Lines marked as shortened stop before the strip with the frequency texts; the others run
        // the full height.
        const float f = line.shortened ? 1.0f : 0.0f;
        if (mLabelsOnTop)
            glRectf(line.position, 0.0f, line.position + s, h - f * labelStrip);
        else
            glRectf(line.position, f * labelStrip, line.position + s, h);
    }
    OpenGLGraphicalUtility::SetColour(mHighlightColour);
    for (const auto& label : mAnalysis->GetLabels())
    {
        if (mLabelsOnTop)
            glRectf(label.position, 0.0f, label.position + 2.0f * s, h - labelStrip);
        else
            glRectf(label.position, labelStrip, label.position + 2.0f * s, h);
    }
    // Turning the axis over lets the unchanged vertex lists hang from the top. It comes after the
    // grid, which has done its own mirroring.
    if (mFlipCurve)
        projection(true);
    for (std::size_t i = 0; i < mParamIds.size(); ++i)
    {
        if (!mAnalysis->HasData(i) || !mAnalysis->IsEnabled(i))
            continue;
        const juce::Colour colour = mColours[i];
        auto gradientColumns = [&]
        {
            for (const auto& point : mGradients[i])
            {
                const float a = point.y;
                // The outer cases keep values beyond 0..1 from wrapping in the 8-bit alpha.
                // Between them 0.5 gives 127, and values just below 1 reach 255.
                const int alpha = a <= 0.0f ? 0 : (a >= 1.0f ? 255 : static_cast<int>(a * 255.996f));
                OpenGLGraphicalUtility::SetColour(colour.withAlpha(static_cast<juce::uint8>(alpha)));
                glRectf(point.x, 0.0f, point.x + 1.0f, h);
            }
        };
        switch (mDisplayMode)
        {
        case kCurve:
            OpenGLGraphicalUtility::SetColour(colour);
            OpenGLGraphicalUtility::DrawTriangleStrip(mStrokes[i]);
            break;
        case kGradient:
            gradientColumns();
            break;
        case kPlainCurve:
            OpenGLGraphicalUtility::FillPath(mFills[i], {0.0f, 0.0f, w, h}, colour);
            break;
        case kCurveGradient:
            // The gradient columns are passed as the drawing to be limited to the polygon under
            // the curve.
            OpenGLGraphicalUtility::StencilFill(mFills[i], gradientColumns);
            break;
        default:
            OpenGLGraphicalUtility::FillPath(mFills[i], {0.0f, 0.0f, w, h}, colour);
            // The outline follows the fill, so it lies on top and keeps its own colour.
            OpenGLGraphicalUtility::SetColour(mOutlineColours[i]);
            OpenGLGraphicalUtility::DrawTriangleStrip(mStrokes[i]);
            break;
        }
    }
}

// Writes the texts that belong to the lines of DrawOpenGL, using the same label list, dB levels
// and range so that both agree on the positions.
void Spectrum::Paint(juce::Graphics& g)
{
    const float fp = GetFontSize();
    const int h = getHeight();
    g.setFont(GetScaledFont());
    g.setColour(mHighlightColour);
    if (mShowFrequencyLabels)
        for (const auto& label : mAnalysis->GetLabels())
        {
            // Centres a box 100 pixels wide on the line: a position of 300 gives 250 .. 350.
            const int x = static_cast<int>(label.position - 50.0f);
            if (mLabelsOnTop)
                g.drawText(label.text, x, 0, 100, static_cast<int>(fp), juce::Justification::centred, false);
            else
                g.drawText(label.text, x, static_cast<int>(static_cast<float>(h) - 0.8f * fp), 100,
                           static_cast<int>(fp), juce::Justification::centredBottom, false);
        }
    // In gradient mode the level appears as opacity and not as height, so a dB scale has no
    // meaning.
    if (mDisplayMode == kGradient || !mShowAmplitudeLabels)
        return;
    float hi = 0.0f;
    float lo = 0.0f;
    GridRange(hi, lo);
    for (const int l : DbLineLevels())
    {
        // Texts for the two ends of the range are left out, as half of each would fall outside the
        // display.
        if (l == static_cast<int>(hi) || l == static_cast<int>(lo))
            continue;
        // Distance of the line from the top edge, the counterpart of y in DrawOpenGL, which counts
        // from the bottom. At 0 .. -160 dB and a height of 320, -12 dB gives 24.
        const float t = (hi - static_cast<float>(l)) * static_cast<float>(h) / (hi - lo);
        if (!(t > 1.1f * fp))
            continue;
        // Half a font size up puts the middle of the text on its line. For a flipped curve the
        // same distance counts from the bottom edge.
        const int y = mFlipCurve ? static_cast<int>(static_cast<float>(h) - t - 0.5f * fp)
                                 : static_cast<int>(t - 0.5f * fp);
        g.drawText(std::to_string(l) + "dB", 0, y, static_cast<int>(3.0f * fp), static_cast<int>(fp),
                   juce::Justification::centredRight, false);
    }
}

} // namespace Velkaro::JuceVelkaroLib
