/*
 * Turns view values into parameter values and back for parameter-bound sliders, and keeps
 * position, value text, signals and host edit gestures in step with them. A write goes through
 * SetNormalizedValue, which undoes the reversal, snaps or rounds, stores the result and emits the
 * signals. A change reported by a parameter goes through OnParamValueChanged, which reacts only
 * when it concerns the painted parameter. Open gestures are listed in mGestures, so an id opened
 * by BeginEditGesture is closed once, at the latest by the destructor. The two timers act on their
 * owning slider: one writes values step by step towards the default, the other only changes
 * mHoverLevel and repaints.
 */
#include "jucevelkarolib/src/widgets/sliders/ISlider.h"

#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/StringUtils.h"
#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/declarativeui/RenderContext.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{
// Rounds by printing and reading back, as the value texts do, so that a
// written value and its text always agree.
float SliderRoundTo(int decimals, float value)
{
    return std::strtof(FloatToString(decimals, value).c_str(), nullptr);
}

class ToolkitPointerWarp final : public IPointerWarp
{
public:
    void EnableUnbounded(const juce::MouseInputSource& source, bool enable) override
    {
        // The toolkit call is not const, so it needs a copy. A MouseInputSource is a light handle,
        // and the copy still controls the same pointer.
        juce::MouseInputSource copy = source;
        copy.enableUnboundedMouseMovement(enable, false);
    }
    void SetPosition(juce::Point<float> screenPosition) override
    {
        juce::Desktop::setMousePosition(screenPosition.roundToInt());
    }
};

// Get and Set share this one slot. A function-local static is ready on first use, whatever the
// order in which other statics are initialised.
IPointerWarp*& SliderWarpOverride()
{
    static IPointerWarp* warp = nullptr;
    return warp;
}
} // namespace

IPointerWarp& IPointerWarp::Get()
{
    static ToolkitPointerWarp toolkit;
    IPointerWarp* custom = SliderWarpOverride();
    return custom != nullptr ? *custom : toolkit;
}

// The pointer is stored without taking ownership: the caller keeps the object alive until another
// Set replaces it.
void IPointerWarp::Set(IPointerWarp* warp)
{
    SliderWarpOverride() = warp;
}

// ---------------------------------------------------------------- construction

ISlider::ISlider(const std::string& name, const ISliderAttribute& attributes,
                 DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<std::uint32_t>& paramIds)
    : DeclarativeUI::SmartComponent(name), DeclarativeUI::IViewControlled(generator, paramIds, this),
      ISliderAttribute(attributes), mResetTimer(*this), mHoverTimer(*this)
{
    SetClickedOnPress(true);
    // A slider's parameter tooltip pops up unless its element says otherwise.
    SetParamTooltipPopup(true);
    // mMapping has to be filled before the fine-tune offset below is computed from it.
    if (!mUseOwnMapping)
        mMapping = GetParameterController(DeclarativeUI::IViewControlled::kNoParamId)->GetMapping();
    mGuiOldValueNormalized = GetViewValue();
    mFineTuneOffset = FineTuneOffset(mMapping, mGuiOldValueNormalized);
    // Virtual calls made here reach ISlider's own versions, since a derived part does not exist
    // yet. mLastPaintedValue starts at -1, outside the 0 to 1 view range, so the first value
    // counts as a change.
    OnParamValueChanged(GetCurrentParamId());
    RegisterSliderSlots();
    // -1 means no override. With only mPrecision given, as 2, both the coarse and the fine
    // decimals become 2. This runs after mFineTuneOffset was taken, so the offset still rests on
    // the mapping's own decimals.
    if (mPrecision != -1)
    {
        mMapping.mSteps = mPrecision;
        mMapping.mFineSteps = mFinePrecision != -1 ? mFinePrecision : mPrecision;
    }
    // Only the duration is set here; the timer is not started.
    if (mAutomaticResetMs != -1)
        mResetTimer.mDuration = mAutomaticResetMs;
}

ISlider::~ISlider()
{
    // Timers stop first, so no tick can open a new gesture during teardown. The gestures must be
    // closed in this body, because ending one needs the controllers of a base class that is
    // destroyed later.
    mHoverTimer.stopTimer();
    mResetTimer.stopTimer();
    // A slider destroyed in mid-gesture still closes it at the host.
    EndEditGesture();
}

void ISlider::RegisterSliderSlots()
{
    using namespace DeclarativeUI;
    RegisterSignal<void(double, double)>("ValueScaledChanged", e_void_double_double, &mValueScaledChanged);
    // The slots capture this, which may be gone when a signal fires. The SafePointer turns null
    // once the component is deleted, so each slot tests it before touching a member.
    juce::Component::SafePointer<juce::Component> self(this);
    RegisterSlot<void(int)>("SetParamIdxToPaint", e_void_int,
                            [this, self](int index)
                            {
                                if (self != nullptr)
                                    SetParamIdxToPaint(index);
                            });
    RegisterSlot<void(int)>("DisableWheel", e_void_int,
                            [this, self](int n)
                            {
                                if (self == nullptr)
                                    return;
                                // The argument works as a flag: 1 turns the wheel off, 0 or less
                                // turns it on again and also forgets the drag parameter. The
                                // accumulator is cleared either way, so nothing gathered before
                                // the switch carries over.
                                if (n > 0)
                                    mUseWheel = false;
                                else
                                {
                                    mUseWheel = true;
                                    mDragParamId = IViewControlled::kNoParamId;
                                }
                                mWheelAccumulator = 0.0f;
                            });
    RegisterSlot<void(const std::string&)>("SetSliderTooltip", e_void_string,
                                           [this, self](const std::string& text)
                                           {
                                               // The text may hold an '@', which
                                               // CollectParamSnapshot replaces with the value text.
                                               if (self != nullptr)
                                                   mStandardTooltip = text;
                                           });
    RegisterSlot<void(int)>("Reverse", e_void_int,
                            [this, self](int n)
                            {
                                if (self != nullptr)
                                    mReverse = n > 0;
                            });
    // The ghost value arrives through "SetParamValue" on every slider.
    RegisterSlot<void(double)>("SetParamValue", e_void_double,
                               [this, self](double value)
                               {
                                   if (self != nullptr)
                                       SetGhostValue(static_cast<float>(value));
                               });
}

void ISlider::RegisterColourSlot(const char* name, juce::Colour& colour)
{
    // The lambda keeps a reference to colour, and this pointer is its only guard. That holds only
    // while colour is a member of this slider and so lives exactly as long.
    juce::Component::SafePointer<juce::Component> self(this);
    RegisterSlot<void(const std::string&)>(name, DeclarativeUI::e_void_string,
                                           [this, self, &colour](const std::string& text)
                                           {
                                               if (self == nullptr)
                                                   return;
                                               colour = juce::Colour(ParseHexColourOrUnset(text));
                                               repaint();
                                           });
}

const DeclarativeUI::AttributesMap& ISlider::GetSliderAttributesMap()
{
    // Built once, on the first call, and then shared by all sliders; it extends the table of
    // SmartComponent.
    static const DeclarativeUI::AttributesMap table = []
    {
        using C = ISliderAttribute;
        DeclarativeUI::AttributesMap map("slider", SmartComponent::GetSmartComponentAttributesMap());
        // The direction is reflected as an unsigned value; any value other
        // than the two directions is kept (it drags as vertical).
        map.DefAccessors(
               SliderAttribute::kHorizontal,
               [](const ISlider& slider) { return static_cast<std::uint32_t>(slider.mDragDirection); },
               [](ISlider& slider, std::uint32_t direction)
               { slider.mDragDirection = static_cast<C::DragDirection>(direction); },
               0u)
            .DefReadWrite(SliderAttribute::kReverse, &C::mReverse, false)
            .DefReadWrite(SliderAttribute::kMappingPrecisionFinetune, &C::mFinePrecision, -1)
            .DefReadWrite(SliderAttribute::kFineTune, &C::mFineTune, true)
            .DefReadWrite(SliderAttribute::kShowStandardTooltip, &C::mStandardTooltip, std::string())
            .DefReadWrite(SliderAttribute::kFollowMouse, &C::mFollowMouse, false)
            .DefReadWrite(SliderAttribute::kUnboundedDrag, &C::mUnboundedDrag, true)
            .DefReadWrite(SliderAttribute::kDragReleasePos, &C::mDragReleasePos, 0,
                          [](const std::string& text, const std::string& owner)
                          { return ParseDragReleasePos(text, owner); })
            .DefReadWrite(SliderAttribute::kValueWrap, &C::mValueWrap, false)
            .DefReadWrite(SliderAttribute::kDiscreteValueOffset, &C::mDiscreteValueOffset, 0)
            .DefReadWrite(SliderAttribute::kUseWheel, &C::mUseWheel, false)
            .DefReadWrite(SliderAttribute::kDiscreteWheel, &C::mDiscreteWheel, false)
            .DefReadWrite(SliderAttribute::kSliderTooltip, &C::mSliderTooltip, true);
        return map;
    }();
    return table;
}

const DeclarativeUI::AttributesMap& ISlider::GetAttributesMap() const
{
    return GetSliderAttributesMap();
}

// ---------------------------------------------------------------- values

int ISlider::GetCurrentParamId()
{
    IParameterController* controller = GetParameterController(IViewControlled::kNoParamId);
    // The controller chosen for "no id" is traced back to its binding by address. If two bindings
    // share a controller, the first one's id is returned; without a match the result is -1.
    for (std::size_t i = 0; i < GetBindingCount(); ++i)
        if (GetBinding(i).controller.get() == controller)
            return static_cast<int>(GetBinding(i).paramId);
    return -1;
}

float ISlider::GetViewValue(int paramId)
{
    // The default argument -1 becomes 0xFFFFFFFF in this cast, the value mDragParamId also starts
    // with.
    return ToView(GetParameterController(static_cast<std::uint32_t>(paramId))->GetValue());
}

void ISlider::SetViewValue(float viewValue)
{
    // No gesture is opened here; a caller that wants the host to see one has to begin and end it
    // around this call.
    const int id = GetCurrentParamId();
    SetNormalizedValue(id, GetEffectiveMapping(id), false, viewValue);
}

int ISlider::GetPaintedParamId() const
{
    return static_cast<int>(GetParamIdFromIdx(mParamIdxToPaint));
}

MappingTools::ParamMapping ISlider::GetEffectiveMapping(int paramId)
{
    if (mUseOwnMapping)
        return mMapping;
    return GetParameterController(static_cast<std::uint32_t>(paramId))->GetMapping();
}

float ISlider::GetRenderScale() const noexcept
{
    const DeclarativeUI::RenderContext* context = GetRenderContext();
    return context != nullptr ? context->scale : 1.0f;
}

float ISlider::GetZoom() const noexcept
{
    // Views that never recorded their load height scale by 1, not by h / 0.
    if (mLoadedHeight <= 0)
        return 1.0f;
    return static_cast<float>(getHeight()) / static_cast<float>(mLoadedHeight);
}

const MidiAssignable* ISlider::FindMidiAssignable(int paramId) const
{
    if (GetBindingCount() == 0)
        return nullptr;
    // An id that matches no binding falls back to the first binding below, so null is returned
    // only when there are no bindings at all.
    for (std::size_t i = 0; i < GetBindingCount(); ++i)
        if (static_cast<int>(GetBinding(i).paramId) == paramId)
            return &GetBinding(i).midi;
    return &GetBinding(0).midi;
}

juce::Colour ISlider::GetLearnColour(int paramId) const
{
    const MidiAssignable* midi = FindMidiAssignable(paramId);
    // Without a binding the colour has alpha 0, so an overlay drawn with it is invisible.
    return juce::Colour(midi != nullptr ? midi->GetLearnOverlayColour() : 0x00FFFFFFu);
}

bool ISlider::IsLearnDisplayOn()
{
    const MidiAssignable* midi = FindMidiAssignable(GetCurrentParamId());
    return midi != nullptr && midi->IsLearnDisplayActive();
}

float ISlider::SetNormalizedValue(int paramId, const MappingTools::ParamMapping& mapping, bool fineDecimals,
                                  float viewValue)
{
    IParameterController* controller = GetParameterController(static_cast<std::uint32_t>(paramId));
    // From here on v is the parameter's own value: on a reversed slider, view value 0.25 becomes
    // 0.75.
    float v = mReverse ? 1.0f - viewValue : viewValue;
    const int n = controller->GetItemCount();
    if (n >= 1)
    {
        // Snaps to one of n equal bands. With four items, 0.6 gives 2.4, so index 2, stored as
        // 2/3; 1.0 gives 4 and is clamped to 3. The range test comes before the cast because
        // converting an out-of-range double to int is undefined; NaN fails the test too and ends
        // at index 0.
        const double product = static_cast<double>(v) * n;
        int index = (product >= -2147483648.0 && product < 2147483648.0) ? static_cast<int>(product)
                                                                         : std::numeric_limits<int>::min();
        index = std::max(0, std::min(index, n - 1));
        // A single item would divide by zero, so it is stored as 0.
        v = n == 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(n - 1);
        if (auto* signal = GetDiscreteValueChangedSignal())
            (*signal)(index);
    }
    else if (mapping.mSteps != -1)
    {
        // Both roundings start from the unrounded plain value, so fine decimals are not lost to
        // the coarse step. With one coarse decimal, 12.34 becomes 12.3, and an offset of 0.03
        // makes it 12.33; with fineDecimals and two fine decimals it stays 12.34 and the offset is
        // not added. A mapping whose mSteps is -1 skips all of this.
        const float plain = mapping.NormalizedToPlain(v);
        float r = SliderRoundTo(mapping.mSteps, plain);
        if (fineDecimals)
            r = SliderRoundTo(mapping.mFineSteps, plain);
        else if (mFineTuneOffset != 0.0f)
            r += mFineTuneOffset;
        v = mapping.PlainToNormalized(r);
    }
    // The value is stored before these signals go out, while the discrete signal above was sent
    // earlier, so its receivers may still read the old parameter value.
    SetParamValue(static_cast<std::uint32_t>(paramId), true, v);
    mValueScaledChanged(static_cast<double>(paramId), static_cast<double>(mapping.NormalizedToPlain(v)));
    if (auto* signal = GetValueChangedSignal())
        (*signal)(static_cast<double>(v));
    if (auto* signal = GetValueChangedWithIdSignal())
        (*signal)(paramId, v);
    // Returns the snapped or rounded value in view terms, which can differ from the viewValue
    // passed in.
    return ToView(v);
}

std::string ISlider::GetValueText(int paramId)
{
    IParameterController* controller = GetParameterController(static_cast<std::uint32_t>(paramId));
    const int n = controller->GetItemCount();
    const float normalized = controller->GetValue();
    if (n >= 1)
    {
        // The item is the parameter's, whichever way the slider runs.
        int index = static_cast<int>(static_cast<float>(n) * normalized);
        index = std::max(0, std::min(index, n - 1));
        return std::to_string(index + mDiscreteValueOffset);
    }
    const MappingTools::ParamMapping effective = GetEffectiveMapping(paramId);
    const float plain = effective.NormalizedToPlain(normalized);
    const MappingTools::ParamMapping decimalsFrom =
        mHasPrecisionOverride ? mMapping : controller->GetMapping();
    // A value with a non-zero fine offset is printed with the fine decimals, so the text does not
    // hide its fine-tuned part.
    const int decimals =
        FineTuneOffset(decimalsFrom, plain) != 0.0f ? decimalsFrom.mFineSteps : decimalsFrom.mSteps;
    return FloatToString(decimals, plain);
}

void ISlider::OnParamValueChanged(int paramId)
{
    const std::uint32_t painted = GetParamIdFromIdx(mParamIdxToPaint);
    // When no particular parameter is painted, every id except -1 is accepted; otherwise only the
    // painted id is.
    if (painted == IViewControlled::kNoParamId ? paramId != -1 : static_cast<int>(painted) != paramId)
        return;
    const float v = GetViewValue(static_cast<int>(painted));
    // Equal values skip the move and the repaint, but the signal below is still sent.
    if (v != mLastPaintedValue)
    {
        if (mMoveInParent)
            MoveInParent(v);
        mLastPaintedValue = v;
        repaint();
    }
    EmitHasValue(static_cast<double>(v));
}

void ISlider::EmitHasValue(double value)
{
    if (auto* signal = GetValueChangedSignal())
        (*signal)(value);
}

void ISlider::SetParamIdxToPaint(long long index)
{
    mParamIdxToPaint = index;
    const std::uint32_t id = GetParamIdFromIdx(index);
    const float v = GetViewValue(static_cast<int>(id));
    // Recorded here so that a later report of the same value does not repaint again. The repaint
    // below is unconditional, because the newly painted parameter may happen to have the same
    // value as the previous one.
    mLastPaintedValue = v;
    if (mMoveInParent)
        MoveInParent(v);
    repaint();
}

void ISlider::OnParamIdChanged(std::size_t index, std::uint32_t paramId)
{
    // mMapping describes the painted binding, so a new id at another index leaves it alone.
    if (static_cast<long long>(index) == mParamIdxToPaint)
        mMapping = GetParameterController(paramId)->GetMapping();
}

void ISlider::MoveInParent(float viewValue)
{
    juce::Component* parent = getParentComponent();
    if (parent == nullptr)
        return;
    // The place follows the parameter's own value: a reversed slider at view
    // value 1 (parameter 0) sits at the bottom, or at the left.
    int x = getX();
    int y = getY();
    // The free travel is the parent's size minus the slider's. In a parent 200 high, a slider 20
    // high at view value 0.75, not reversed, gets y = 180 * 0.25 = 45.
    if (mDragDirection != Vertical)
        x = static_cast<int>(static_cast<float>(parent->getWidth() - getWidth()) *
                             (mReverse ? 1.0f - viewValue : viewValue));
    else
        y = static_cast<int>(static_cast<float>(parent->getHeight() - getHeight()) *
                             (mReverse ? viewValue : 1.0f - viewValue));
    // An unchanged pixel position ends here, so small value changes do not store the bounds again.
    if (x == getX() && y == getY())
        return;
    setTopLeftPosition(x, y);
    if (auto* smartParent = GetParentSmartComponent())
        smartParent->StoreBoundsInParent();
    StoreBoundsInParent();
}

void ISlider::CollectParamSnapshot(std::vector<ParamTooltipEntry>& entries)
{
    // Cleared before the early return, so a slider with its tooltip off hands back an empty list,
    // not the caller's old entries.
    entries.clear();
    if (!mSliderTooltip)
        return;
    IViewControlled::CollectParamSnapshot(entries);
    if (entries.empty() || mStandardTooltip.empty())
        return;
    // Only the first '@' is replaced, and only in the last entry: "Gain @ dB" with the value text
    // "3.5" gives "Gain 3.5 dB". A text without '@' leaves the entries as they were collected.
    const std::size_t at = mStandardTooltip.find('@');
    if (at == std::string::npos)
        return;
    std::string text = mStandardTooltip;
    text.replace(at, 1, entries.back().text);
    entries.back().text = text;
}

juce::Rectangle<float> ISlider::GetThumbBounds(int thumbSize, float viewValue) const
{
    const float size = static_cast<float>(thumbSize);
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    // View value 1 is at the top: with height 120, thumb size 20 and view value 0.75, y is 100 *
    // 0.25 = 25. The thumb stays inside the slider for view values from 0 to 1.
    if (mDragDirection == Vertical)
        return {0.0f, (h - size) * (1.0f - viewValue), w, size};
    if (mDragDirection == Horizontal)
        return {(w - size) * viewValue, 0.0f, size, h};
    return {};
}

bool ISlider::HandleMouseEvent(int, const juce::MouseEvent&, int&)
{
    return false;
}

void ISlider::UpdateAfterChildrenLoading()
{
    // GetZoom divides by this height, so zoom 1 is the size the slider has at this moment.
    mLoadedHeight = getHeight();
}

void ISlider::SetEditGesture(int paramId, bool begin)
{
    // Goes straight to the controller without touching mGestures. EndEditGesture will not close a
    // gesture begun this way, so the caller must pair the two calls itself.
    if (begin)
        GetParameterController(static_cast<std::uint32_t>(paramId))->BeginEdit();
    else
        GetParameterController(static_cast<std::uint32_t>(paramId))->EndEdit();
}

void ISlider::BeginEditGesture(int paramId)
{
    // A second begin for the same id is ignored, so one end is enough to close it.
    if (IsGestureOpen(paramId))
        return;
    GetParameterController(static_cast<std::uint32_t>(paramId))->BeginEdit();
    mGestures.push_back(paramId);
}

bool ISlider::IsGestureOpen(int paramId) const noexcept
{
    return std::find(mGestures.begin(), mGestures.end(), paramId) != mGestures.end();
}

void ISlider::EndEditGesture(int paramId)
{
    const auto found = std::find(mGestures.begin(), mGestures.end(), paramId);
    if (found == mGestures.end())
        return;
    // The id leaves the list before the controller is called. A nested call then finds nothing
    // left to end, and the loop in the overload without arguments always moves on.
    mGestures.erase(found);
    DeclarativeUI::GuardGuiCallback(
        "EndEditGesture", nullptr,
        [&] { GetParameterController(static_cast<std::uint32_t>(paramId))->EndEdit(); });
}

void ISlider::EndEditGesture()
{
    // Closes the newest first. The id is passed by value, so erasing it from the list does not
    // affect the call.
    while (!mGestures.empty())
        EndEditGesture(mGestures.back());
}

// ---------------------------------------------------------------- timers

void ISliderTimerReset::timerCallback()
{
    // Each tick is a single shot, restarted at the end with its own interval.
    stopTimer();
    ISlider& slider = mOwner;
    const int id = slider.GetCurrentParamId();
    IParameterController* controller = slider.GetParameterController(static_cast<std::uint32_t>(id));
    const float def = slider.ToView(controller->GetDefaultValue());
    // One step per 10 ms, rounded up: 95 ms gives 10 steps.
    const float steps = std::ceil(static_cast<float>(mDuration) * 0.1f);
    // Linear from mStartValue to the default. With 100 ms, ten steps left, start 1.0 and default
    // 0.5, this tick writes 9 * 0.5 / 10 + 0.5 = 0.95; with one step left the first term is 0, so
    // the default itself is written.
    const float value = (static_cast<float>(mStepsLeft) - 1.0f) * (mStartValue - def) / steps + def;
    // Each glide step is a complete gesture, so the host records it.
    const bool ownGesture = !slider.IsGestureOpen(id);
    // A gesture already open on this parameter belongs to someone else, so it is used and left
    // open.
    if (ownGesture)
        slider.BeginEditGesture(id);
    slider.SetNormalizedValue(id, slider.GetEffectiveMapping(id), false, value);
    if (ownGesture)
        slider.EndEditGesture(id);
    if (mStepsLeft >= 2)
    {
        // Computed before the count drops. For 100 ms, ten steps left give 0, raised to 1 below;
        // nine give 10, and eight give 20, limited to 10. The lower bound also covers a negative
        // result, as with 95 ms and ten steps.
        const int interval = (mDuration - 10 * mStepsLeft) < 11 ? mDuration - 10 * mStepsLeft : 10;
        --mStepsLeft;
        startTimer(std::max(1, interval));
    }
}

void ISliderTimerHover::timerCallback()
{
    float level = mOwner.mHoverLevel + (mFadeIn ? 0.16f : -0.16f);
    // The timer stops only once the level passes an end. Fading in from 0, six ticks reach about
    // 0.96 and the seventh overshoots, stops the timer and is clamped to 1. That last tick still
    // repaints, so the final level is shown.
    if (level < 0.0f || level > 1.0f)
        stopTimer();
    mOwner.mHoverLevel = std::max(0.0f, std::min(level, 1.0f));
    mOwner.repaint();
}

} // namespace Velkaro::JuceVelkaroLib
