/*
 * Shows progress in three forms: a wrapped JUCE bar, a filled strip and a circular arc. Start
 * takes a pointer to a watched value, a poll timer picks up its changes, and Stop ends the
 * display, either directly or when the hide timer fires. The bound form feeds parameter changes
 * into the bar's own value and status text, then decides between starting it and letting it hide.
 * The watched value is read through the pointer for as long as the bar runs, so it must outlive
 * that.
 */
#include "jucevelkarolib/src/widgets/info/StatusBar.h"

#include <cmath>
#include <stdexcept>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/widgets/tooltips/ParamTooltipManager.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;

namespace
{

// A NaN fails both comparisons and so counts as outside, which the bars treat as progress of
// unknown extent.
bool InUnitRange(double v)
{
    return v >= 0.0 && v <= 1.0;
}

std::vector<std::uint32_t> StatusBarIds(const DeclarativeUI::ParametersAttributes& attributes)
{
    std::vector<std::uint32_t> ids = attributes.ListedOrCurrentIds();
    return ids;
}

// The bound form of a bar when the element names parameters, else the plain
// one; configure sets the bar's own attributes on either.
template <typename T, typename Configure>
std::unique_ptr<SmartComponent> MakeStatusBar(const SmartComponent::Node* node, const std::string& name,
                                              DeclarativeUI::SShared& shared, Configure&& configure)
{
    if (node == nullptr)
        ThrowCException("No element for status bar " + name, {"jucevelkarolib/src/widgets/StatusBar"});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    const std::vector<std::uint32_t> ids = StatusBarIds(parameters);
    // Only a bar with parameters gets the bound form, whose constructor relies on at least one id.
    if (ids.empty())
    {
        auto bar = std::make_unique<T>(name);
        configure(*bar);
        return bar;
    }
    const UIBuilderUtils::ElementReader element(node, shared);
    // The hide delay is in milliseconds, one second unless the element sets it.
    const int hide = element.Int("time-to-hide", 1000);
    auto bar = std::make_unique<StatusBarControlled<T>>(name, shared.mGenerator, ids, hide);
    configure(*bar);
    DeclarativeUI::ParametersAttributes::InitViewControlled(*node, name, shared, parameters, *bar, false,
                                                            bar->mExtras);
    ParamTooltipManager::Register(shared, *bar, *bar, parameters);
    return bar;
}

} // namespace

// ---------------------------------------------------------------- IStatusBar

IStatusBar::~IStatusBar()
{
    stopTimer(kHideTimer);
    stopTimer(kPollTimer);
}

void IStatusBar::Stop()
{
    stopTimer(kHideTimer);
}

// The hide timer fires once, since Stop also stops it. Stop is virtual, so the concrete bar does
// its own clearing as well.
void IStatusBar::timerCallback(int timerId)
{
    if (timerId == kHideTimer)
        Stop();
}

void IStatusBar::SetValue(double value, bool showPercentage)
{
    // Stored before Start, which reads the value through the pointer it is given.
    mValue.store(value);
    Start(&mValue, showPercentage, "");
}

void IStatusBar::Paint(juce::Graphics& g)
{
    FillShape(g, false, false, UnsetColour(), false);
}

// ---------------------------------------------------------------- StatusBar

StatusBar::~StatusBar()
{
    stopTimer(kPollTimer);
    if (mBar != nullptr)
        removeChildComponent(mBar.get());
}

std::unique_ptr<SmartComponent> StatusBar::Create(const Node* node, const std::string& name,
                                                  DeclarativeUI::SShared& shared)
{
    return MakeStatusBar<StatusBar>(node, name, shared, [](StatusBar&) {});
}

// Builds a new JUCE bar for each start, after removing the one before it.
void StatusBar::Start(const Watched* watched, bool showPercentage, const std::string& text)
{
    if (mBar != nullptr)
    {
        stopTimer(kHideTimer);
        removeChildComponent(mBar.get());
        mBar.reset();
    }
    mWatched = watched;
    mShown = watched != nullptr ? watched->load() : 0.0;
    // The JUCE bar keeps a reference to the plain double it is given. The watched value is
    // therefore copied into mShown, which must live as long as the bar.
    mBar = std::make_unique<juce::ProgressBar>(mShown);
    if (!IsUnset(GetForegroundColour()))
        mBar->setColour(juce::ProgressBar::foregroundColourId, GetForegroundColour());
    // The text is used only when no percentage is wanted; setting it replaces JUCE's own
    // percentage display.
    if (!showPercentage)
        mBar->setTextToDisplay(juce::String::fromUTF8(text.c_str()));
    // Leaves one pixel free above, below and at the right: a 200 by 20 component holds a 199 by 18
    // bar.
    mBar->setBounds(0, 1, getWidth() - 1, getHeight() - 2);
    addAndMakeVisible(mBar.get());
    startTimer(kPollTimer, 100);
}

void StatusBar::timerCallback(int timerId)
{
    if (timerId == kPollTimer)
    {
        // Only the copy is refreshed here, as the JUCE bar redraws itself from it.
        if (mWatched != nullptr)
            mShown = mWatched->load();
        return;
    }
    IStatusBar::timerCallback(timerId);
}

void StatusBar::Stop()
{
    IStatusBar::Stop();
    stopTimer(kPollTimer);
    if (mBar != nullptr)
    {
        removeChildComponent(mBar.get());
        mBar.reset();
    }
    // Dropping the pointer ends the need for the watched value to stay alive.
    mWatched = nullptr;
}

// ---------------------------------------------------------------- polling bars

std::string IPollingStatusBar::PercentText(double v, const std::string& prefix, bool concatenate)
{
    const std::string head = concatenate ? prefix + ": " : std::string();
    if (!InUnitRange(v))
        return head;
    return head + std::to_string(static_cast<long long>(std::round(v * 100.0))) + "%";
}

// Can be called again while running: both timers are stopped first, so a pending hide can't cut
// the new display short.
void IPollingStatusBar::Start(const Watched* watched, bool showPercentage, const std::string& text)
{
    stopTimer(kHideTimer);
    stopTimer(kPollTimer);
    mWatched = watched;
    mActive = true;
    mLastValue = watched != nullptr ? watched->load() : 0.0;
    mShowPercentage = showPercentage;
    mStatusText = text;
    SetText(showPercentage ? PercentText(mLastValue, text, mConcatenate) : text);
    if (isVisible())
    {
        // The bar's own value needs no polling within 0 to 1, because those who set it call Start
        // again. Outside that range the timer is still needed to drive the moving band.
        if (watched != &mValue || !InUnitRange(mLastValue))
            startTimer(kPollTimer, static_cast<int>(mPollingInterval));
        repaint();
    }
}

// The watched pointer stays set, so painting relies on mActive to know that the bar has ended.
void IPollingStatusBar::Stop()
{
    IStatusBar::Stop();
    mActive = false;
    mValue.store(0.0);
    stopTimer(kPollTimer);
}

// A start made while hidden only records its state; polling begins here once the bar is shown.
// Hiding stops the polling but not a pending hide timer.
void IPollingStatusBar::visibilityChanged()
{
    SmartComponent::visibilityChanged();
    if (isVisible() && mActive)
        startTimer(kPollTimer, static_cast<int>(mPollingInterval));
    else
        stopTimer(kPollTimer);
}

void IPollingStatusBar::timerCallback(int timerId)
{
    if (timerId != kPollTimer)
    {
        IStatusBar::timerCallback(timerId);
        return;
    }
    // An unchanged value within 0 to 1 costs no repaint. One outside is repainted on every poll,
    // since its band moves with the clock.
    if (mWatched != nullptr && mWatched->load() != mLastValue)
    {
        mLastValue = mWatched->load();
        if (InUnitRange(mLastValue) && mShowPercentage)
            SetText(PercentText(mLastValue, mStatusText, mConcatenate));
        repaint();
    }
    else if (!InUnitRange(mLastValue))
        repaint();
}

std::unique_ptr<SmartComponent> ProgressBar::Create(const Node* node, const std::string& name,
                                                    DeclarativeUI::SShared& shared)
{
    // Guarded against null because this runs before MakeStatusBar makes its own check; the
    // callback below runs only after that check.
    const std::string element = node != nullptr ? xml_tools::NameOf(*node) : std::string();
    return MakeStatusBar<ProgressBar>(
        node, name, shared,
        [&](ProgressBar& bar)
        {
            if (const auto* a = node->first_attribute("full-hide"))
                bar.SetFullHide(xml_tools::GetBoolWithConstants(a, element, shared.mNumericConstants));
            if (const auto* a = node->first_attribute("concatenate-percent-and-status"))
                bar.SetConcatenate(xml_tools::GetBoolWithConstants(a, element, shared.mNumericConstants));
        });
}

void ProgressBar::Paint(juce::Graphics& g)
{
    // With full hide an idle bar paints nothing at all, not even its background.
    if (mFullHide && !mActive)
        return;
    FillShape(g, false, false, UnsetColour(), false);
    if (mWatched != nullptr && mActive)
    {
        const float w = static_cast<float>(getWidth());
        // Read once, so that the range test and the width use the same value even if it changes
        // meanwhile.
        const double v = mWatched->load();
        float from = 0.0f;
        float to = 0.0f;
        if (InUnitRange(v))
            to = static_cast<float>(v) * w;
        else
        {
            // Milliseconds within a cycle of two seconds, from 0 to 1999.
            const auto t = static_cast<int>((juce::Time::getHighResolutionTicks() /
                                             (juce::Time::getHighResolutionTicksPerSecond() / 1000000)) %
                                            2000000 / 1000);
            // Moves a band of 0.4 of the width from left to right. At 1000 ms f is 0.7 and the
            // band covers 0.3 to 0.7 of the width; near the end of the cycle it has left at the
            // right edge.
            const float f = static_cast<float>(t) * 0.0007f;
            from = std::max(0.0f, (f - 0.4f) * w);
            to = std::min(f * w, w);
        }
        // Keeps the clip for rounded corners to the bar alone; the border and text below are drawn
        // without it.
        juce::Graphics::ScopedSaveState saved(g);
        if (const std::uint32_t corners = GetRoundedCorners(); corners != kNoSide)
        {
            const juce::Rectangle<float> area = getLocalBounds().toFloat();
            const float radius = GetCornerSize();
            juce::Path shape;
            shape.addRoundedRectangle(area.getX(), area.getY(), area.getWidth(), area.getHeight(), radius,
                                      radius, (corners & kTopLeftMask) != 0, (corners & kTopRightMask) != 0,
                                      (corners & kBottomLeftMask) != 0, (corners & kBottomRightMask) != 0);
            g.reduceClipRegion(shape);
        }
        g.setColour(GetForegroundColour());
        g.fillRect(
            juce::Rectangle<float>(from, 0.0f, std::max(0.0f, to - from), static_cast<float>(getHeight())));
    }
    // The drawable's border and text go over the bar; its fill went under it.
    if (HasBorder())
    {
        juce::Rectangle<float> area;
        DrawOutline(g, GetBorderColour(), area, GetEffectiveBorderThickness());
    }
    DrawText(g, false);
}

std::unique_ptr<SmartComponent> CircularStatusBar::Create(const Node* node, const std::string& name,
                                                          DeclarativeUI::SShared& shared)
{
    return MakeStatusBar<CircularStatusBar>(
        node, name, shared,
        [&](CircularStatusBar& bar)
        {
            const UIBuilderUtils::ElementReader element(node, shared);
            // Both sizes are stored unscaled, and Paint multiplies them by the current scale.
            bar.SetRadius(element.BoundedFloat("radius", 3.4028235e38f, name));
            bar.SetThickness(element.BoundedFloat("thickness", 3.4028235e38f, name));
        });
}

void CircularStatusBar::Paint(juce::Graphics& g)
{
    FillShape(g, false, false, UnsetColour(), false);
    if (mWatched == nullptr || !mActive)
        return;
    const double v = mWatched->load();
    if (!InUnitRange(v))
    {
        // Without a known extent there is no arc to draw, so the ordinary painting takes its
        // place.
        VDrawable::Paint(g);
        return;
    }
    const float s = GetScale();
    juce::Path arc;
    // The arc starts at the top and runs clockwise, so 0.25 ends at the right. The radius is the
    // middle of the stroke: radius 20 and thickness 4 at scale 1.5 cover 27 to 33 pixels from the
    // centre.
    arc.addCentredArc(static_cast<float>(getWidth()) / 2.0f, static_cast<float>(getHeight()) / 2.0f,
                      mRadius * s, mRadius * s, 0.0f, 0.0f,
                      static_cast<float>(v) * juce::MathConstants<float>::twoPi, true);
    g.setColour(GetForegroundColour());
    g.strokePath(
        arc, juce::PathStrokeType(mThickness * s, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

// ---------------------------------------------------------------- bound bars

template <typename T>
StatusBarControlled<T>::StatusBarControlled(const std::string& name,
                                            DeclarativeUI::IParameterControllerGenerator* generator,
                                            const std::vector<std::uint32_t>& ids, int timeToHideMs)
    : T(name), IViewControlled(generator, ids, this), mTimeToHide(timeToHideMs)
{
    // Needs a non-empty list: the first id is the progress and must not be a data parameter.
    mProgressParamId = ids.front();
    if (GetParameterController(mProgressParamId)->IsData())
        throw std::runtime_error("StatusBar first param should be a float (Progress)");
    // A status parameter is taken only from a list of exactly two ids, and it must be a data
    // parameter.
    if (ids.size() == 2)
    {
        mStatusParamId = ids[1];
        if (!GetParameterController(mStatusParamId)->IsData())
            throw std::runtime_error("StatusBar second param should be data (Status)");
    }
}

// Records the change even while hidden, then picks what to show. With progress 0.5 the bar runs
// with a percentage. At 0 or 1 without a status text it is left to hide after the delay. With a
// text, the text replaces the percentage and stays at 0, but hides after the delay at 1.
template <typename T> void StatusBarControlled<T>::OnParameterChanged(std::uint32_t paramId)
{
    if (paramId == mProgressParamId)
        this->mValue.store(GetParameterController(paramId)->GetValue());
    else if (paramId == mStatusParamId)
        this->mStatusText = GetParameterController(paramId)->GetDataText();
    else
        return;
    if (!this->isVisible())
        return;
    const double x = this->mValue.load();
    // A copy, because Start takes its text by reference and may assign mStatusText itself.
    const std::string s = this->mStatusText;
    if (x > 0.0 && x < 1.0)
        this->Start(&this->mValue, true, s);
    else if (s.empty())
    {
        // A countdown already running isn't restarted, so repeated changes at the end can't keep
        // the bar up.
        if (!this->isTimerRunning(IStatusBar::kHideTimer))
            this->startTimer(IStatusBar::kHideTimer, mTimeToHide);
    }
    else
    {
        this->Start(&this->mValue, false, s);
        // Comes after Start, which can stop the hide timer.
        if (x >= 1.0 && !this->isTimerRunning(IStatusBar::kHideTimer))
            this->startTimer(IStatusBar::kHideTimer, mTimeToHide);
    }
    this->repaint();
}

// The member definitions live in this source file, so each bar type used elsewhere in bound form
// needs its instantiation here.
template class StatusBarControlled<StatusBar>;
template class StatusBarControlled<ProgressBar>;
template class StatusBarControlled<CircularStatusBar>;

} // namespace Velkaro::JuceVelkaroLib
