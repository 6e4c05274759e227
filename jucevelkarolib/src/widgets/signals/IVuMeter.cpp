/*
 * Moves a meter's level and peak towards the value of one bound parameter, leaving the drawing to
 * derived views. SetSpecificAttributes turns times into ticks, and UpdateAfterChildrenLoading
 * starts the timer if something has to fall over time. A parameter change stores the mapped value
 * in mTargetLevel; UpdateLevels, run by the timer or directly when no timer runs, then moves
 * mLevel and mPeak and asks the view whether to repaint.
 */
#include "jucevelkarolib/src/widgets/signals/IVuMeter.h"

#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/math/mapping/VuMeterMapping.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// Milliseconds to whole 40 ms ticks, truncated; huge values stay in range
// and a value that is not a number is no tick at all.
std::int32_t MeterTicksOfMs(float milliseconds)
{
    // 400 ms gives 10 ticks and 39 ms gives 0, which the level and peak treat as an immediate
    // drop.
    const double ticks = static_cast<double>(milliseconds) * 0.025;
    if (!std::isfinite(ticks))
        return ticks > 0.0 ? std::numeric_limits<std::int32_t>::max() : 0;
    return static_cast<std::int32_t>(
        std::clamp(ticks, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                   static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

// Negative and non-finite sizes become 0, which switches the peak off in SetSpecificAttributes.
std::int32_t MeterPixelsOf(float pixels)
{
    if (!std::isfinite(pixels))
        return 0;
    return static_cast<std::int32_t>(std::clamp(
        static_cast<double>(pixels), 0.0, static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

// One fall step of 1 / steps towards the target, never below it and never
// above full scale.
float MeterFallTowards(float position, float target, std::int32_t steps)
{
    // With 10 steps a level of 0.5 falls to 0.4, or stops at 0.45 if that is the target. The steps
    // must be above 0, which UpdateLevels checks before calling.
    const float candidate = position - 1.0f / static_cast<float>(steps);
    return candidate < target ? target : std::min(candidate, 1.0f);
}

} // namespace

IVuMeter::IVuMeter(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   std::uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, paramId, this)
{
}

IVuMeter::~IVuMeter()
{
    stopTimer();
}

// The current parameter id wins, with -1 meaning there is none; otherwise the first listed id is
// taken, or kNoParamId for an empty list. A missing element throws.
std::uint32_t IVuMeter::BoundParamId(const Node* node, const std::string& name,
                                     DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for vumeter " + name, {kSource});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    if (parameters.currentParamId != -1)
        return static_cast<std::uint32_t>(parameters.currentParamId);
    return parameters.paramIds.empty() ? kNoParamId : parameters.paramIds.front();
}

void IVuMeter::SetSpecificAttributes(const Node* node, DeclarativeUI::SShared& shared)
{
    const UIBuilderUtils::ElementReader element(node, shared);
    mVertical = !element.Bool("horizontal", false);
    mReleaseSteps = MeterTicksOfMs(element.Float("release-time", 400.0f));
    // Without its own time the peak falls as fast as the level, cut to
    // whole ticks.
    const float peakReleaseDefault = static_cast<float>(static_cast<double>(mReleaseSteps) * kTickMs);
    mPeakReleaseSteps = MeterTicksOfMs(element.Float("peak-release-time", peakReleaseDefault));
    mPeakHoldTicks = MeterTicksOfMs(element.Float("peak-hold-time", 400.0f));
    mPeakCursorSize = MeterPixelsOf(element.Float("peak-cursor-size", 0.0f));
    // The peak needs a hold of at least one tick and a cursor of at least one pixel, so with the
    // default cursor size of 0 it is off.
    mPeakEnabled = mPeakHoldTicks > 0 && mPeakCursorSize > 0;
    mInvert = element.Bool("invert", false);
    // Without the attribute the mapping stays as it was; an unknown name throws instead of falling
    // back.
    if (element.Find("vu-mapping") != nullptr)
    {
        const std::string mapping = element.String("vu-mapping", "");
        if (mapping == "ppm")
            mMapping = kPpmMapping;
        else if (mapping == "param")
            mMapping = kParamMapping;
        else
            ThrowCException(std::string("vu-mapping") + "argument for component " + getName().toStdString() +
                                "is not a valid vu-meter mapping.",
                            {kSource});
    }
}

void IVuMeter::OnLevelChanged() {}

void IVuMeter::OnPeakChanged() {}

// Gives the position on the meter's scale. In parameter mode a plain value of -15 in a range of
// -60 to 0 becomes 45 / 60 = 0.75; a missing controller, or an empty or non-finite range, reads as
// 0.
float IVuMeter::MapLevel(float normalised)
{
    if (mMapping == kPpmMapping)
        return MappingTools::MeterLevelOfAmplitude(normalised);
    if (GetBindingCount() == 0 || !GetBinding(0).controller)
        return 0.0f;
    const MappingTools::ParamMapping mapping = GetParameterController(kNoParamId)->GetMapping();
    const float range = mapping.mMax - mapping.mMin;
    if (!(range != 0.0f) || !std::isfinite(range))
        return 0.0f;
    // The plain value's place in its range, so a range that does not start
    // at 0 still fills the meter from its minimum.
    const float position = (mapping.NormalizedToPlain(normalised) - mapping.mMin) / range;
    return std::isfinite(position) ? position : 0.0f;
}

void IVuMeter::OnParameterChanged(std::uint32_t paramId)
{
    OnParamValueChanged(paramId);
}

// The id is ignored, as the value is read from the bound controller.
void IVuMeter::OnParamValueChanged(std::uint32_t)
{
    DeclarativeUI::GuardGuiCallback("OnParamValueChanged", this,
                                    [&]
                                    {
                                        if (GetBindingCount() == 0 || !GetBinding(0).controller)
                                            return;
                                        mTargetLevel =
                                            MapLevel(GetParameterController(kNoParamId)->GetValue());
                                        // While the timer runs only the target is stored, so the
                                        // speed of the fall does not depend on how often the
                                        // parameter changes.
                                        if (!isTimerRunning())
                                            UpdateLevels();
                                    });
}

void IVuMeter::timerCallback()
{
    UpdateLevels();
}

void IVuMeter::UpdateAfterChildrenLoading()
{
    // The ratio is taken from the size at this moment: a cursor of 4 pixels on a length of 200
    // gives 0.02.
    const int length = mVertical ? getHeight() : getWidth();
    // A meter without length keeps the default ratio rather than dividing
    // by zero.
    if (length > 0)
        mPeakCursorRatio = static_cast<float>(mPeakCursorSize) / static_cast<float>(length);
    // With nothing to animate no timer is started, and parameter changes update the meter
    // directly.
    if (mReleaseSteps > 0 || mPeakEnabled)
        startTimer(kTickMs);
}

void IVuMeter::UpdateLevels()
{
    const float oldLevel = mLevel;
    // A rise is taken over at once, and so is a fall when the release has no steps. With 10 steps,
    // full scale to 0 takes 10 ticks, or 400 ms.
    if (mLevel > mTargetLevel && mReleaseSteps > 0)
        mLevel = MeterFallTowards(mLevel, mTargetLevel, mReleaseSteps);
    else
        mLevel = mTargetLevel;
    OnLevelChanged();
    // The levels move on while the meter is hidden; only the repaint is skipped.
    if (isShowing() && NeedsRepaint(false, oldLevel, mLevel))
        repaint();
    if (!mPeakEnabled)
        return;
    const float oldPeak = mPeak;
    // The peak follows the target rather than the falling level. Reaching or passing the peak
    // reloads the hold, so with 10 hold ticks the peak stands for 10 ticks below it and starts to
    // fall on the 11th.
    if (mPeak > mTargetLevel)
    {
        if (mPeakHoldCounter > 0)
            --mPeakHoldCounter;
        else if (mPeakReleaseSteps > 0)
            mPeak = MeterFallTowards(mPeak, mTargetLevel, mPeakReleaseSteps);
        else
            mPeak = mTargetLevel;
    }
    else
    {
        mPeak = mTargetLevel;
        mPeakHoldCounter = mPeakHoldTicks;
    }
    OnPeakChanged();
    if (isShowing() && NeedsRepaint(true, oldPeak, mPeak))
        repaint();
}

} // namespace Velkaro::JuceVelkaroLib
