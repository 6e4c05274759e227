// The pointer behaviour every slider view inherits: press, drag, release,
// wheel, double-click, hover and the reset glide.
#include "jucevelkarolib/src/widgets/sliders/ISlider.h"

#include <cmath>

#include "basictools/Log.h"
#include "basictools/Logger.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{
constexpr int kSliderPopupModifiers =
    juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::rightButtonModifier;

bool SliderCanMoveUnbounded(const juce::MouseEvent& event)
{
    return event.source.isMouse() && event.source.canDoUnboundedMovement();
}
} // namespace

float ISlider::AxisScreen(const juce::MouseEvent& event) const
{
    const juce::Point<float> screen = event.getScreenPosition().toFloat();
    return mDragDirection == Horizontal ? screen.x : screen.y;
}

float ISlider::AxisLocal(const juce::MouseEvent& event) const
{
    juce::Point<float> local = event.getEventRelativeTo(const_cast<ISlider*>(this)).position;
    // A slider that moves under the pointer measures in its parent, so that a
    // drag follows the pointer's travel and not its own movement (a wheel
    // step's made-up position is its own and stays local).
    if (mMoveInParent && mMouseEventKind != kSliderMouseWheelDrag && getParentComponent() != nullptr)
        local += getPosition().toFloat();
    return mDragDirection == Horizontal ? local.x : local.y;
}

float ISlider::GetDragStep(const juce::MouseEvent& event, int paramId) const
{
    const float override = GetDragStepOverride(event, paramId);
    if (std::fabs(override) != kNoOverride)
        return override;
    auto* self = const_cast<ISlider*>(this);
    const int n = self->GetParameterController(static_cast<std::uint32_t>(paramId))->GetItemCount();
    float step = 0.0f;
    if (mFollowMouse)
        step =
            1.0f / static_cast<float>(std::max(1, mDragDirection == Horizontal ? getWidth() : getHeight()));
    else if (mFineTune && (event.mods.getRawFlags() & kSliderPopupModifiers) != 0)
    {
        step = mFineSensitivity;
        if (n - 1 > 0)
            step = std::max(step, 0.005f / static_cast<float>(n - 1));
    }
    else
    {
        step = mSensitivity;
        if (n - 1 > 0)
            step = n > 26 ? 0.06666667f / static_cast<float>(n - 1)
                          : std::max(step, 0.02f / static_cast<float>(n - 1));
    }
    return override < 0.0f ? -step : step;
}

void ISlider::MouseDownAt(const juce::MouseEvent& event, int paramId, float viewValue)
{
    // The gesture's parameter is fixed here; mouse-up ends this one.
    BeginEditGesture(paramId);
    IParameterController* controller = GetParameterController(static_cast<std::uint32_t>(paramId));
    const MappingTools::ParamMapping mapping = GetEffectiveMapping(paramId);
    mFineTuneOffset =
        FineTuneOffset(mapping, mapping.NormalizedToPlain(mReverse ? 1.0f - viewValue : viewValue));
    controller->OnControlClicked((event.mods.getRawFlags() & kSliderPopupModifiers) != 0, false);
    if (IsLearnDisplayOn())
        return;
    mGuiOldValueNormalized = viewValue;
    mDragParamId = static_cast<std::uint32_t>(paramId);
    mDragSensitivity = GetDragStep(event, paramId);
    mDragAnchorScreen = AxisScreen(event);
    mDragAnchorLocal = AxisLocal(event);
    mDragRelative = false;
}

void ISlider::mouseDown(const juce::MouseEvent& event)
{
    if (IsDisabledInTree())
        return;
    if (mUnboundedDrag && SliderCanMoveUnbounded(event))
        IPointerWarp::Get().EnableUnbounded(event.source, true);
    int id = GetCurrentParamId();
    if (!HandleMouseEvent(kSliderMouseDown, event, id))
    {
        mActiveParamId = static_cast<std::uint32_t>(id);
        MouseDownAt(event, id, GetViewValue(id));
    }
    SmartComponent::mouseDown(event);
}

void ISlider::mouseDrag(const juce::MouseEvent& event)
{
    if (IsDisabledInTree())
        return;
    mIsDragging = true;
    if (!mDragLocked && !IsLearnDisplayOn())
    {
        int id = GetCurrentParamId();
        if (!HandleMouseEvent(mMouseEventKind, event, id))
        {
            mActiveParamId = static_cast<std::uint32_t>(id);
            const float step = GetDragStep(event, id);
            MouseDrag(event, id, true, false, GetViewValue(id), step);
        }
    }
    SmartComponent::mouseDrag(event);
}

float ISlider::MouseDrag(const juce::MouseEvent& event, int paramId, bool apply, bool restart, float current,
                         float step)
{
    if (static_cast<std::uint32_t>(paramId) != mDragParamId || restart)
    {
        mDragParamId = static_cast<std::uint32_t>(paramId);
        mGuiOldValueNormalized = current;
        mDragAnchorScreen = AxisScreen(event);
        mDragAnchorLocal = AxisLocal(event);
        mDragSensitivity = step;
    }
    else if (step != mDragSensitivity)
        mDragRelative = true;

    float d = 0.0f;
    if (mDragRelative)
        d = mDragDirection == Horizontal ? AxisScreen(event) - mDragAnchorScreen
                                         : mDragAnchorScreen - AxisScreen(event);
    else
        d = mDragDirection == Horizontal ? AxisLocal(event) - mDragAnchorLocal
                                         : mDragAnchorLocal - AxisLocal(event);
    const float base = mDragRelative ? current : mGuiOldValueNormalized;
    const DragValue computed = ComputeDragValue(paramId, base, d * step);
    float value = computed.value;
    const float unrounded = value;
    if (mValueWrap && paramId == GetPaintedParamId())
    {
        value = std::fmod(value, 1.0f);
        if (value < 0.0f)
            value += 1.0f;
    }
    else
    {
        mDragOutOfRange = value < 0.0f || value > 1.0f;
        value = std::max(0.0f, std::min(value, 1.0f));
    }
    if (value != current && apply)
        value = SetNormalizedValue(paramId, GetEffectiveMapping(paramId), mFineSensitivity <= step, value);
    if (computed.reanchor && (base == unrounded || value != base))
    {
        mGuiOldValueNormalized = value;
        mDragAnchorLocal = AxisLocal(event);
    }
    GetLogger().Log("gui_event", CLog::Notice,
                    "ISlider::MouseDrag mGuiOldValueNormalized=", mGuiOldValueNormalized,
                    " - mParamFloatValue=", value, "\n[LOG] ## inSensitivity = ", step,
                    "\n[LOG] ## mouseDiff = ", d * step, "\n[LOG] ## offset = ", d);
    if (value != base)
        mDragAnchorScreen = AxisScreen(event);
    return value;
}

void ISlider::mouseUp(const juce::MouseEvent& event)
{
    const bool enabled = !IsDisabledInTree();
    if (mUnboundedDrag && SliderCanMoveUnbounded(event))
    {
        IPointerWarp::Get().EnableUnbounded(event.source, false);
        if (enabled && mIsDragging)
        {
            juce::Point<float> local;
            bool move = true;
            switch (mDragReleasePos)
            {
            case Click:
                local = event.mouseDownPosition;
                break;
            case Middle:
                local = {static_cast<float>(getWidth() / 2), static_cast<float>(getHeight() / 2)};
                break;
            case Value:
            {
                const int thumb = static_cast<int>(GetZoom() * 8.0f);
                const juce::Rectangle<float> r = GetThumbBounds(thumb, GetViewValue(GetPaintedParamId()));
                local = {std::trunc(r.getCentreX()), std::trunc(r.getCentreY())};
                break;
            }
            default:
                move = false;
                break;
            }
            if (move)
                IPointerWarp::Get().SetPosition(localPointToGlobal(local));
        }
    }
    if (mHoverAnimation && !isMouseOver(false) && mIsDragging)
    {
        mHoverTimer.stopTimer();
        mHoverTimer.mFadeIn = false;
        mHoverTimer.startTimer(20);
    }
    mIsDragging = false;
    if (!enabled)
    {
        // Disabled in mid-drag: the host still gets the end of the gesture.
        EndEditGesture();
        return;
    }
    int id = GetCurrentParamId();
    const bool handled = HandleMouseEvent(kSliderMouseUp, event, id);
    EndEditGesture();
    if (!handled)
    {
        mResetTimer.stopTimer();
        mResetTimer.mStepsLeft =
            static_cast<int>(std::ceil(static_cast<float>(mResetTimer.mDuration) * 0.1f));
        mResetTimer.mStartValue = GetViewValue();
        if (mResetTimer.mDuration > 0)
            mResetTimer.startTimer(std::min(mResetTimer.mDuration, 10));
    }
    mWheelAccumulator = 0.0f;
    if (mUseWheel)
        mDragParamId = IViewControlled::kNoParamId;
    SmartComponent::mouseUp(event);
}

void ISlider::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (IsDisabledInTree() || IsLearnDisplayOn())
        return;
    int id = GetCurrentParamId();
    if (!HandleMouseEvent(kSliderMouseDoubleClick, event, id))
    {
        IParameterController* controller = GetParameterController(static_cast<std::uint32_t>(id));
        if (controller->AllowsDoubleClickReset())
        {
            mFineTuneOffset = 0.0f;
            const float value = event.mods.isCtrlDown()
                                    ? GetParameterController(IViewControlled::kNoParamId)->GetValue()
                                    : controller->GetDefaultValue();
            // A reset is a gesture of its own when no press left one open.
            const bool ownGesture = !IsGestureOpen(id);
            if (ownGesture)
                BeginEditGesture(id);
            mGuiOldValueNormalized = SetNormalizedValue(id, GetEffectiveMapping(id), false, ToView(value));
            if (ownGesture)
                EndEditGesture(id);
        }
    }
    SmartComponent::mouseDoubleClick(event);
}

void ISlider::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (IsDisabledInTree() || wheel.isInertial)
        return;
    const bool shiftOnly = event.mods.getRawFlags() == juce::ModifierKeys::shiftModifier;
    if (!mUseWheel || (shiftOnly && mDragDirection == Vertical))
    {
        juce::Component::mouseWheelMove(event, wheel);
        return;
    }
    int id = GetCurrentParamId();
    if (HandleMouseWheel(event, wheel, id))
        return;
    const float delta = shiftOnly ? wheel.deltaX : wheel.deltaY;
    // Every wheel step is one complete host gesture.
    const int target = GetCurrentParamId();
    const bool ownGesture = !IsGestureOpen(target);
    if (ownGesture)
        BeginEditGesture(target);
    IParameterController* controller = GetParameterController(static_cast<std::uint32_t>(target));
    const int n = controller->GetItemCount();
    if (mDiscreteWheel && n >= 1)
    {
        float step = n > 1 ? 1.0f / static_cast<float>(n - 1) : 0.0f;
        if (std::signbit(delta))
            step = -step;
        SetNormalizedValue(target, GetEffectiveMapping(target), false, GetViewValue(target) + step);
    }
    else
    {
        mDragRelative = true;
        // The wheel's travel drives a drag along the slider's own axis.
        const auto travelled = [&](float pixels)
        {
            const juce::Point<float> position(0.0f, static_cast<float>(std::lround(pixels)));
            return juce::MouseEvent(event.source, position, event.mods, event.pressure, event.orientation,
                                    event.rotation, event.tiltX, event.tiltY, this, this, event.eventTime,
                                    juce::Point<float>(), event.mouseDownTime, event.getNumberOfClicks(),
                                    true);
        };
        if (mDragParamId != static_cast<std::uint32_t>(target))
        {
            // A turn starts where the wheel stands before this notch, so
            // that the first notch moves the value as every later one does.
            const juce::MouseEvent start = travelled(mWheelAccumulator);
            mDragParamId = static_cast<std::uint32_t>(target);
            mGuiOldValueNormalized = GetViewValue(target);
            mDragAnchorScreen = AxisScreen(start);
            mDragSensitivity = GetDragStep(start, target);
        }
        const float acc = mWheelAccumulator - 20.0f * delta;
        const juce::MouseEvent synthetic = travelled(acc);
        mDragAnchorLocal = 0.0f;
        mMouseEventKind = kSliderMouseWheelDrag;
        mouseDrag(synthetic);
        mMouseEventKind = kSliderMouseDrag;
        mIsDragging = false;
        if (!mDragOutOfRange)
            mWheelAccumulator = acc;
    }
    if (ownGesture)
        EndEditGesture(target);
}

void ISlider::mouseEnter(const juce::MouseEvent& event)
{
    if (IsDisabledInTree())
        return;
    mWheelAccumulator = 0.0f;
    if (mUseWheel)
        mDragParamId = IViewControlled::kNoParamId;
    if (mHoverAnimation)
    {
        mHoverTimer.stopTimer();
        mHoverTimer.mFadeIn = true;
        mHoverTimer.startTimer(20);
    }
    SmartComponent::mouseEnter(event);
}

void ISlider::mouseExit(const juce::MouseEvent& event)
{
    if (IsDisabledInTree())
        return;
    if (mHoverAnimation && !mIsDragging)
    {
        mHoverTimer.stopTimer();
        mHoverTimer.mFadeIn = false;
        mHoverTimer.startTimer(20);
    }
    SmartComponent::mouseExit(event);
}

void ISlider::mouseMove(const juce::MouseEvent& event)
{
    SmartComponent::mouseMove(event);
    int id = static_cast<int>(mActiveParamId);
    HandleMouseEvent(kSliderMouseMove, event, id);
    mActiveParamId = static_cast<std::uint32_t>(id);
    if (mActiveParamId == IViewControlled::kNoParamId)
        mActiveParamId = GetParamIdFromIdx(0);
}

} // namespace Velkaro::JuceVelkaroLib
