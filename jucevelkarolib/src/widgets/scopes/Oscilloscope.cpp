/*
 * Draws one period of a sample stream and holds it steady by starting each frame at a level
 * crossing. Once the stream parameter delivers a stream, a timer runs Tick, which reads the
 * samples due into a history, finds the trigger and resamples one period to a value per pixel
 * column. The frequencies parameter sets the period's length. A drawn frame leaves the history
 * only at the next tick, so its trigger position and sample count must survive until then. The
 * OpenGL variant shares all this and differs in how it draws the trace.
 */
#include "jucevelkarolib/src/widgets/scopes/Oscilloscope.h"

#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/graphics/OpenGLGraphicalUtility.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>

#include <juce_opengl/juce_opengl.h>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/NumberText.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/RenderContext.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// Periods are in seconds; the cap holds one cycle of 12.5 Hz.
constexpr float kScopeMaxPeriod = 0.08f;
constexpr float kScopeDefaultPeriod = 0.02f;
constexpr float kScopeFitTolerance = 0.05f;
constexpr int kScopeTickMs = 20;
constexpr int kScopeInitPollMs = 100;
constexpr float kScopeSilentLevel = 0.001f;

// The distance from p0 to the nearest multiple of b: for 11 and 4 the remainder 3 becomes 1, as 12
// is closer than 8.
float ScopeMisfit(float p0, float b)
{
    const float r = std::fmod(p0, b);
    return r < b / 2.0f ? r : b - r;
}

// Removes every later period that divides an earlier one exactly, until one
// period is left.
void ScopeDropMultiples(std::vector<float>& periods)
{
    for (std::size_t i = 0; i < periods.size() && periods.size() > 1; ++i)
        for (std::size_t j = i + 1; j < periods.size() && periods.size() > 1;)
        {
            if (std::fmod(periods[i], periods[j]) == 0.0f)
                periods.erase(periods.begin() + static_cast<std::ptrdiff_t>(j));
            else
                ++j;
        }
}

// The "zoom" attribute, read from the element alone.
void ReadScopeZoom(const rapidxml::xml_node<char>* node, Oscilloscope& scope)
{
    if (const auto* zoom = node->first_attribute("zoom"))
        scope.SetZoom(Velkaro::NumberText::LeadingFloat(xml_tools::ValueOf(*zoom)));
}

// The stream's id comes first, the frequencies' second. The null check also covers ReadScopeZoom,
// which both factories call afterwards and which uses the node unchecked.
std::vector<std::uint32_t> ReadScopeIds(const rapidxml::xml_node<char>* node, const std::string& name,
                                        DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for oscilloscope " + name, {Oscilloscope::kSource});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    std::vector<std::uint32_t> ids = parameters.paramIds;
    if (ids.empty() && parameters.currentParamId >= 0)
        ids.push_back(static_cast<std::uint32_t>(parameters.currentParamId));
    if (ids.size() < 2)
        ThrowCException("[Oscilloscope] " + name + ": needs a stream parameter and a frequencies parameter.",
                        {Oscilloscope::kSource});
    return ids;
}

} // namespace

Oscilloscope::Oscilloscope(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<std::uint32_t>& paramIds)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mStreamId(paramIds.at(0)),
      mFrequenciesId(paramIds.at(1)), mInitTimer(*this, paramIds.at(0))
{
    SetTextColour(juce::Colour(0xFFAAAAAAu));
    if (GetDisabledTextColour().getARGB() == kUnsetColourArgb)
        SetDisabledTextColour(juce::Colour(0xFFAAAAAAu));
    SetTextColour(GetEnabledTextColour());
    DeclarativeUI::IParameterController* frequencies =
        GetBindingCount() > 1 ? GetBinding(1).controller.get() : nullptr;
    if (frequencies == nullptr || !frequencies->IsData())
        ThrowCException("[Oscilloscope] Paremeter used for frequencies data is not a data.", {kSource});
    // The block's present size fixes the number of frequencies; later blocks are copied up to that
    // count.
    mFrequencies.assign(frequencies->GetData().size() / sizeof(float), 0.0f);
    mLastRead = Clock::now();
}

Oscilloscope::~Oscilloscope()
{
    mInitTimer.stopTimer();
    stopTimer();
}

std::unique_ptr<DeclarativeUI::SmartComponent> Oscilloscope::Create(const Node* node, const std::string& name,
                                                                    DeclarativeUI::SShared& shared)
{
    auto scope = std::make_unique<Oscilloscope>(name, shared.mGenerator, ReadScopeIds(node, name, shared));
    ReadScopeZoom(node, *scope);
    return scope;
}

bool Oscilloscope::ComputeDisplayPeriod(const std::vector<float>& frequencies, float& period)
{
    std::vector<float> periods;
    for (const float f : frequencies)
        if (f > 0.0f)
            periods.push_back(1.0f / f);
    if (periods.empty())
        return false;
    std::sort(periods.begin(), periods.end(), std::greater<float>());
    ScopeDropMultiples(periods);
    while (periods.size() >= 2)
    {
        ScopeDropMultiples(periods);
        if (periods.size() == 1)
            break;
        const float p0 = periods.front();
        std::vector<float> others(periods.begin() + 1, periods.end());
        std::stable_sort(others.begin(), others.end(),
                         [p0](float a, float b)
                         {
                             const float ma = ScopeMisfit(p0, a);
                             const float mb = ScopeMisfit(p0, b);
                             return ma != mb ? ma > mb : a > b;
                         });
        const float p1 = others.front();
        // A misfit within 5 % of p0 gives k = 0 and keeps p0. Otherwise the excess is counted in
        // steps of 5 % of p1, rounded up: 100 Hz and 150 Hz have periods 0.01 and 0.00667 and a
        // misfit of 0.00333, so k is 9 and the new period 0.07.
        const float k = std::max(
            0.0f, std::ceil((ScopeMisfit(p0, p1) - kScopeFitTolerance * p0) / (kScopeFitTolerance * p1)));
        others.front() = p0 + k * p1;
        periods = std::move(others);
    }
    period = std::min(periods.front(), kScopeMaxPeriod);
    return true;
}

// A fifth-degree polynomial from y0 at t = 0 to y1 at t = 1. Its slope and curvature at both ends
// are the central differences of the samples around them, so consecutive pieces join without a
// kink.
float Oscilloscope::Interpolate(float ym1, float y0, float y1, float y2, float t) noexcept
{
    const float c0 = y0;
    const float c1 = (y1 - ym1) / 2.0f;
    const float c2 = (ym1 + y1) / 2.0f - y0;
    const float c3 = 4.5f * (y1 - y0) - 1.5f * (y2 - ym1);
    const float c4 = 2.5f * (y2 - ym1) - 7.5f * (y1 - y0);
    const float c5 = 3.0f * (y1 - y0) + ym1 - y2;
    return c0 + t * (c1 + t * (c2 + t * (c3 + t * (c4 + t * c5))));
}

void Oscilloscope::UpdateAfterChildrenLoading()
{
    // The stream may not exist yet at this point, so the init timer keeps asking for it.
    mInitTimer.startTimer(kScopeInitPollMs);
    mDisplayPeriod = kScopeDefaultPeriod;
    mPeriodSamples = static_cast<int>(std::floor(mSampleRate * kScopeDefaultPeriod));
}

void Oscilloscope::UpdateChildBounds()
{
    SmartComponent::UpdateChildBounds();
    // One value per pixel column; after a resize the trace is flat until the next frame is drawn.
    mDisplay.assign(static_cast<std::size_t>(std::max(0, getWidth())), 0.0f);
}

void Oscilloscope::OnParameterChanged(std::uint32_t paramId)
{
    OnParamValueChanged(paramId);
}

void Oscilloscope::ApplyDisplayPeriod()
{
    float period = mDisplayPeriod;
    if (ComputeDisplayPeriod(mFrequencies, period))
        mDisplayPeriod = period;
    // Also without notes: a new rate keeps the period in seconds, not in
    // samples, so the period shown is the period drawn.
    mPeriodSamples = static_cast<int>(std::floor(mDisplayPeriod * mSampleRate));
    // Two periods, so that a crossing found in the first still has a whole period after it; 960
    // samples give 1924. The search offset belonged to the old period and is reset.
    mMaxHistory = 2 * mPeriodSamples + 4;
    mSearchStart = 0;
}

void Oscilloscope::OnParamValueChanged(std::uint32_t paramId)
{
    DeclarativeUI::GuardGuiCallback(
        "OnParamValueChanged", this,
        [&]
        {
            if (paramId == mStreamId)
            {
                // No tick may read the old stream while it is being replaced. The timer starts
                // again only for a stream that is not null.
                stopTimer();
                DeclarativeUI::IParameterController* controller = GetBinding(0).controller.get();
                if (controller == nullptr)
                    return;
                const auto data = controller->GetData();
                WrapperLib::IFeedbackStream* stream = nullptr;
                // The block holds the stream's address as raw bytes; a shorter block counts as no
                // stream.
                if (data.size() >= sizeof stream)
                    std::memcpy(&stream, data.data(), sizeof stream);
                mStream = stream;
                if (stream == nullptr)
                    return;
                const float rate = stream->GetSampleRate();
                if (rate > 0.0f)
                {
                    // Samples from before must not mix with the new stream's. ApplyDisplayPeriod
                    // has to run before the reserve, because it sets mMaxHistory.
                    mSampleRate = rate;
                    mHistory.clear();
                    ApplyDisplayPeriod();
                    mHistory.reserve(static_cast<std::size_t>(mMaxHistory) * 2 + 64);
                }
                mLastRead = Clock::now();
                startTimer(kScopeTickMs);
            }
            else if (paramId == mFrequenciesId)
            {
                const auto data = GetBinding(1).controller->GetData();
                const std::size_t n = std::min(mFrequencies.size(), data.size() / sizeof(float));
                if (n > 0)
                    std::memcpy(mFrequencies.data(), data.data(), n * sizeof(float));
                // Tick applies the change once the scope is showing; a hidden one only remembers
                // it.
                mFrequenciesChanged = true;
            }
        });
}

// While hidden, Tick keeps mLastFrameSilent current but not mDisplay. Without the forced redraw, a
// scope shown again during silence would skip drawing and keep its old trace.
void Oscilloscope::NotifyVisibilityChanged(bool showing)
{
    if (showing)
        mForceRedraw = true;
    SmartComponent::NotifyVisibilityChanged(showing);
}

// Acts as though the stream parameter had changed, again and again, and stops at the first
// callback that finds a stream.
void Oscilloscope::InitTimer::timerCallback()
{
    if (!mOwner.HasStream())
        mOwner.OnParamValueChanged(mStreamId);
    else
        stopTimer();
}

void Oscilloscope::SetLastReadAgo(std::chrono::nanoseconds ago)
{
    mLastRead = Clock::now() - ago;
}

void Oscilloscope::timerCallback()
{
    Tick();
}

// Sets mTriggerPosition to the first crossing from mSearchStart on, or to 0 if there is none, and
// tells whether a whole period follows it. The history must not be empty, which Tick's length
// check ensures.
bool Oscilloscope::FindTrigger()
{
    const std::size_t size = mHistory.size();
    const auto [mnIt, mxIt] = std::minmax_element(mHistory.begin(), mHistory.end());
    const float mn = *mnIt;
    const float mx = *mxIt;
    float level = mn + (mx - mn) * 0.5f;
    // Zero is the level for a signal that swings to both sides and for near silence. A signal on
    // one side uses the middle of its range: 0.2 to 0.6 triggers at 0.4.
    if ((mn < -kScopeSilentLevel && mx >= kScopeSilentLevel) ||
        (mn >= -kScopeSilentLevel && mx < kScopeSilentLevel))
        level = 0.0f;
    if (mSearchStart >= size - 1)
        mSearchStart = 0;
    std::size_t found = 0;
    bool crossing = false;
    for (std::size_t i = static_cast<std::size_t>(mSearchStart); i + 1 < size; ++i)
    {
        const float a = mHistory[i];
        const float b = mHistory[i + 1];
        // Rising crossings count at a level of 0 or more, falling ones below 0. The strict test on
        // a means the two samples differ, so the division below is never by 0.
        if (level >= 0.0f ? (a < level && level <= b) : (a > level && level >= b))
        {
            found = i;
            crossing = true;
            break;
        }
    }
    // The crossing's place between its two samples: the same fraction for a
    // falling crossing as for a rising one (both differences change sign).
    mTriggerPosition = crossing ? static_cast<float>(found) +
                                      (level - mHistory[found]) / (mHistory[found + 1] - mHistory[found])
                                : 0.0f;
    return static_cast<double>(mTriggerPosition) + mPeriodSamples <= static_cast<double>(size);
}

void Oscilloscope::Tick()
{
    // Dropping up to the end of the drawn period lets the next frame follow on, and dropping at
    // least the new samples keeps the history from growing: trigger 100, period 960 and 1500 new
    // samples drop 1500, not 1060.
    if (mFrameConsumed)
    {
        const auto drop = std::min(
            mHistory.size(),
            static_cast<std::size_t>(std::max(static_cast<long long>(mTriggerPosition) + mPeriodSamples,
                                              static_cast<long long>(mNewSamples))));
        mHistory.erase(mHistory.begin(), mHistory.begin() + static_cast<std::ptrdiff_t>(drop));
        mFrameConsumed = false;
    }
    if (mFrequenciesChanged && isShowing())
    {
        ApplyDisplayPeriod();
        mFrequenciesChanged = false;
    }
    if (mStream != nullptr)
    {
        const Clock::time_point now = Clock::now();
        // 64-bit nanoseconds: a long pause reads what the ring still holds
        // instead of nothing.
        const std::int64_t elapsed =
            std::chrono::duration_cast<std::chrono::nanoseconds>(now - mLastRead).count();
        if (elapsed > 0)
        {
            mLastRead = now;
            const double owed = std::trunc(static_cast<double>(elapsed) * 1e-9 * mSampleRate);
            mNewSamples =
                static_cast<int>(std::min(owed, static_cast<double>(std::numeric_limits<int>::max())));
        }
        if (mNewSamples >= 0)
        {
            // Samples ready beyond the count due stay in the stream. The history grows first to
            // give Pop room and is then cut to what Pop delivered.
            const std::size_t count =
                std::min(mStream->GetReadyCount(), static_cast<std::size_t>(mNewSamples));
            const std::size_t start = mHistory.size();
            mHistory.resize(start + count);
            const std::size_t got = count == 0 ? 0 : mStream->Pop(mHistory.data() + start, count);
            mHistory.resize(start + got);
            if (got > 0)
                mNewSamples = static_cast<int>(got);
        }
    }
    // Waits for enough samples to search and draw, and also rules out an empty history for the
    // code below.
    if (mHistory.size() <= static_cast<std::size_t>(std::max(0, mMaxHistory)))
        return;
    const bool silent = std::all_of(mHistory.begin(), mHistory.end(), [](float v) { return v == 0.0f; });
    if (!isShowing())
    {
        mLastFrameSilent = silent;
        mFrameConsumed = true;
        return;
    }
    // Without a whole period after the trigger the frame is not consumed, so later ticks can add
    // the samples it lacks.
    if (mPeriodSamples <= 0 || !FindTrigger())
        return;
    const auto period = static_cast<std::uint64_t>(mPeriodSamples);
    if (mNewSamples > mPeriodSamples)
    {
        // If the next tick drops just the fresh samples, the search then starts whole periods
        // after this trigger, which keeps the phase: period 960, 1500 fresh samples and trigger
        // 100 give 1920 + 100 - 1500 = 520. Rounding up to whole periods keeps the value from
        // going negative before the unsigned cast.
        const auto fresh = static_cast<std::uint64_t>(mNewSamples);
        const std::uint64_t whole = ((fresh + period - 1) / period) * period;
        mSearchStart = static_cast<std::uint64_t>(std::floor(static_cast<double>(whole) + mTriggerPosition -
                                                             static_cast<double>(fresh))) %
                       period;
    }
    else
        mSearchStart = 0;
    // The first silent frame is still drawn, so that the trace goes flat; further ones would
    // change nothing and are skipped unless a redraw is forced.
    if (!(silent && mLastFrameSilent && !mForceRedraw))
    {
        const int width = static_cast<int>(mDisplay.size());
        const double end = static_cast<double>(mTriggerPosition) + mPeriodSamples;
        // The interpolation reaches one sample back and two ahead, so indices outside the history
        // or past the drawn period read as 0.
        const auto sample = [&](long long index)
        {
            return index >= 0 && static_cast<double>(index) < end &&
                           static_cast<std::size_t>(index) < mHistory.size()
                       ? mHistory[static_cast<std::size_t>(index)]
                       : 0.0f;
        };
        for (int j = 0; j < width; ++j)
        {
            // Spreads the period over the width, starting at the fractional trigger position: with
            // 960 samples on 480 columns, each column moves on by 2.
            const double x = static_cast<double>(mTriggerPosition) +
                             static_cast<double>(j) * mPeriodSamples / static_cast<double>(width);
            const auto n = static_cast<long long>(std::floor(x));
            const auto t = static_cast<float>(x - static_cast<double>(n));
            mDisplay[static_cast<std::size_t>(j)] =
                Interpolate(sample(n - 1), sample(n), sample(n + 1), sample(n + 2), t);
        }
        ++mRedraws;
        repaint();
        mForceRedraw = false;
    }
    mLastFrameSilent = silent;
    mFrameConsumed = true;
}

void Oscilloscope::Paint(juce::Graphics& g)
{
    SmartComponent::Paint(g);
    g.setColour(GetTextColour());
    g.drawText("Sample rate : " + std::to_string(mSampleRate) + " Hz", juce::Rectangle<int>(10, 10, 300, 30),
               juce::Justification::topLeft);
    g.drawText("Period : " + std::to_string(mDisplayPeriod) + " s", juce::Rectangle<int>(10, 40, 300, 30),
               juce::Justification::topLeft);
    const int width = std::min(getWidth(), static_cast<int>(mDisplay.size()));
    if (width <= 0)
        return;
    const int half = getHeight() / 2;
    juce::Path path;
    path.startNewSubPath(0.0f, static_cast<float>(half));
    // Positive samples go up: 0.5 with half = 100 and zoom 1 gives y = 50.
    for (int i = 0; i + 1 < width; ++i)
        path.lineTo(static_cast<float>(i),
                    std::trunc(-(mDisplay[static_cast<std::size_t>(i)] * static_cast<float>(half) * mZoom)) +
                        static_cast<float>(half));
    g.setColour(juce::Colour(kTraceArgb));
    g.strokePath(path, juce::PathStrokeType(2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

// ---------------------------------------------------------------- OpenGL

OpenGLOscilloscope::OpenGLOscilloscope(const std::string& name,
                                       DeclarativeUI::IParameterControllerGenerator* generator,
                                       const std::vector<std::uint32_t>& paramIds)
    : Oscilloscope(name, generator, paramIds)
{
    SetOpenGLRendered(true);
}

std::unique_ptr<DeclarativeUI::SmartComponent>
OpenGLOscilloscope::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    auto scope =
        std::make_unique<OpenGLOscilloscope>(name, shared.mGenerator, ReadScopeIds(node, name, shared));
    ReadScopeZoom(node, *scope);
    return scope;
}

// Goes past Oscilloscope::Paint to the base class, so neither the texts nor the 2D path are drawn;
// the trace comes from DrawOpenGL.
void OpenGLOscilloscope::Paint(juce::Graphics& g)
{
    SmartComponent::Paint(g);
}

// Builds the trace as pairs of polylines, the two sides of bands that DrawOpenGL fills. Both sides
// need the same number of points, so each step appends to both. Here y grows with the sample
// value, the reverse of Oscilloscope::Paint.
std::vector<OpenGLOscilloscope::Strip> OpenGLOscilloscope::BuildStrips(float scale) const
{
    using P = juce::Point<float>;
    const std::vector<float>& display = GetDisplay();
    const int width = std::min(getWidth(), static_cast<int>(display.size()));
    const auto half = static_cast<float>(getHeight() / 2);
    const float zoom = GetZoom();
    const float g = std::max(3.4f * scale, 1.5f);
    std::vector<P> centre{{0.0f, half}};
    std::vector<P> haloUp{{0.0f, 1.1f * half}};
    std::vector<P> haloDown{{0.0f, 0.9f * half}};
    std::vector<P> edgeUp{{0.0f, half + g}};
    std::vector<P> edgeDown{{0.0f, half - g}};
    std::vector<P> upper{{0.0f, 1.3f * half}};
    std::vector<P> lower{{0.0f, 0.7f * half}};
    std::vector<P> middle{{0.0f, half}};
    // The wide band has one point per block, set back by half a block to its middle: 600 pixels
    // give blocks of 40 and a shift of 20.
    const int block = width / 15;
    const float shift = static_cast<float>(width / 30);
    float mx = half;
    float mn = half;
    const auto yOf = [&](int i) { return zoom * half * display[static_cast<std::size_t>(i)] + half; };
    for (int i = 1; i <= width - 2; ++i)
    {
        const float x = static_cast<float>(i);
        const float y = yOf(i);
        centre.emplace_back(x, y);
        haloUp.emplace_back(x, y + 0.1f * half);
        haloDown.emplace_back(x, y - 0.1f * half);
        // a is the rise over one pixel, and (-a, 1) times b is the normal with length g, which
        // keeps the line equally thick where it is steep: a = 0.75 gives the offset (-0.6 g, 0.8
        // g).
        const float a =
            (display[static_cast<std::size_t>(i + 1)] - display[static_cast<std::size_t>(i)]) * zoom * half;
        const float b = g / std::sqrt(1.0f + a * a);
        edgeUp.emplace_back(x - a * b, y + b);
        edgeDown.emplace_back(x + a * b, y - b);
        // A scope narrower than 15 pixels has no blocks: no band.
        if (block > 0)
        {
            mx = std::max(mx, y);
            mn = std::min(mn, y);
            if (i % block == block - 1)
            {
                upper.emplace_back(x - shift, mx + 0.3f * half);
                lower.emplace_back(x - shift, mn - 0.3f * half);
                middle.emplace_back(x - shift, y);
                // The next block's range starts from this value, so neighbouring blocks always
                // share a level.
                mx = y;
                mn = y;
            }
        }
    }
    if (block > 0)
    {
        const auto x = static_cast<float>(width - 1);
        upper.emplace_back(x, mx + 0.3f * half);
        lower.emplace_back(x, mn - 0.3f * half);
        middle.emplace_back(x, (mn + mx) / 2.0f);
    }
    // The order is back to front: the faint wide band, the halo, then the line itself. In each
    // strip the outer side has the lower alpha.
    std::vector<Strip> strips{
        {upper, middle, 0x0046FFC6u, 0x1446FFC6u},  {lower, middle, 0x0046FFC6u, 0x1446FFC6u},
        {haloUp, centre, 0x0046FFC6u, 0x3346FFC6u}, {haloDown, centre, 0x0046FFC6u, 0x3346FFC6u},
        {edgeUp, centre, 0x0C46FFC6u, 0xFF46FFC6u}, {edgeDown, centre, 0x0C46FFC6u, 0xFF46FFC6u},
    };
    // A very narrow scope leaves lists of a single point, which form no quad. Equal sizes let
    // DrawOpenGL index b with the count of a.
    strips.erase(std::remove_if(strips.begin(), strips.end(),
                                [](const Strip& s) { return s.a.size() != s.b.size() || s.a.size() < 2; }),
                 strips.end());
    return strips;
}

void OpenGLOscilloscope::DrawOpenGL()
{
    using namespace juce::gl;
    const DeclarativeUI::RenderContext* context = GetRenderContext();
    if (context == nullptr)
        return;
    OpenGLGraphicalUtility::LoadPixelProjection(getWidth(), getHeight(), false, 10.0);
    glLoadIdentity();
    const auto colour = [](std::uint32_t argb)
    {
        const juce::Colour c(argb);
        glColor4f(c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha());
    };
    for (const Strip& strip : BuildStrips(context->scale))
    {
        glBegin(GL_QUADS);
        // Each quad joins two neighbouring points of both sides, listed around its outline so that
        // it does not cross itself. The colour is set per side, and OpenGL's default smooth
        // shading blends between them.
        for (std::size_t k = 0; k + 1 < strip.a.size(); ++k)
        {
            colour(strip.argbA);
            glVertex2f(strip.a[k + 1].x, strip.a[k + 1].y);
            glVertex2f(strip.a[k].x, strip.a[k].y);
            colour(strip.argbB);
            glVertex2f(strip.b[k].x, strip.b[k].y);
            glVertex2f(strip.b[k + 1].x, strip.b[k + 1].y);
        }
        glEnd();
    }
}

} // namespace Velkaro::JuceVelkaroLib
