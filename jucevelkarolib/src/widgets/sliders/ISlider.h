#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/widgets/sliders/ISliderAttribute.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::IParameterController;
using DeclarativeUI::IViewControlled;
class ISlider;

// Kinds handed to the mouse hook.
enum SliderMouseEvent : int
{
    kSliderMouseDown = 0,
    kSliderMouseUp = 1,
    kSliderMouseDrag = 2,
    kSliderMouseDoubleClick = 3,
    kSliderMouseWheelDrag = 4,
    kSliderMouseMove = 5,
};

// The answer of a drag-value rule: the value, and whether the drag restarts
// from here (the pointer's present position becomes the new origin).
struct DragValue
{
    float value = -1.0f;
    bool reanchor = false;
};

// Statistics of a feedback history, also a marker record: the first two
// fields are a range (start, end), the third a middle, the last two alphas
// or positions. The views read it in this field order.
struct FeedbackStats
{
    float min = 0.0f;
    float max = 0.0f;
    float average = 0.0f;
    float minPosition = 0.0f;
    float maxPosition = 0.0f;
};

struct RegionPaintFlags
{
    bool editing = false;
    bool hovered = false;
};

// Automatic glide back to the default after a mouse-up.
class ISliderTimerReset : public juce::Timer
{
public:
    explicit ISliderTimerReset(ISlider& owner) : mOwner(owner) {}
    ~ISliderTimerReset() override { stopTimer(); }
    void timerCallback() override;

    std::int32_t mDuration = 0;
    std::int32_t mStepsLeft = 0;
    float mStartValue = 0.0f;

private:
    ISlider& mOwner;
};

// Hover level fade in and out.
class ISliderTimerHover : public juce::Timer
{
public:
    explicit ISliderTimerHover(ISlider& owner) : mOwner(owner) {}
    ~ISliderTimerHover() override { stopTimer(); }
    void timerCallback() override;

    bool mFadeIn = false;

private:
    ISlider& mOwner;
};

// Moves the pointer on the screen; a seam so that tests (and hosts where
// warping is refused) can see where the slider puts it back.
class IPointerWarp
{
public:
    virtual ~IPointerWarp() = default;
    virtual void EnableUnbounded(const juce::MouseInputSource& source, bool enable) = 0;
    virtual void SetPosition(juce::Point<float> screenPosition) = 0;
    static IPointerWarp& Get();
    // Null restores the toolkit's own.
    static void Set(IPointerWarp* warp);
};

// Base of every parameter-bound slider view: value model, drag, fine tune,
// wheel, double-click and automatic reset, the slider slots and signal, and
// the view hooks the features draw and decide through. Values handled here
// are view values: the parameter's normalised value, or 1 - it when the
// slider is reversed; only the controller calls use the parameter's own.
//
// Every edit gesture begun here (mouse-down, wheel step, double-click, one
// automatic-reset step) is ended, whatever happens in between: a slider
// disabled in mid-drag still ends its gesture at mouse-up, and the gesture's
// parameter is the one fixed at mouse-down. GUI message thread only.
class ISlider : public DeclarativeUI::SmartComponent,
                public DeclarativeUI::IViewControlled,
                public ISliderAttribute
{
public:
    static constexpr const char* kViewsSource = "jucevelkarolib/src/widgets/sliders/SliderViews";
    static constexpr float kNoOverride = 1000.0f;

    ISlider(const std::string& name, const ISliderAttribute& attributes,
            DeclarativeUI::IParameterControllerGenerator* generator,
            const std::vector<std::uint32_t>& paramIds);
    ~ISlider() override;

    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;
    static const DeclarativeUI::AttributesMap& GetSliderAttributesMap();

    // ---- IViewControlled hooks.
    void OnParameterChanged(std::uint32_t paramId) override
    {
        OnParamValueChanged(static_cast<int>(paramId));
    }
    void OnParamIdChanged(std::size_t index, std::uint32_t paramId) override;
    void CollectParamSnapshot(std::vector<ParamTooltipEntry>& entries) override;

    // ---- Slider operations, in their order.
    virtual void OnParamValueChanged(int paramId);
    virtual void SetGhostValue(float value) { mGhostValue = value; }
    virtual std::string GetValueText(int paramId);
    virtual void SetParamIdxToPaint(long long index);
    virtual juce::Rectangle<float> GetThumbBounds(int thumbSize, float viewValue) const;
    virtual void PaintValueSpan(juce::Graphics&, juce::Colour, juce::Colour, bool, float, float) const {}
    virtual void PaintValueRange(juce::Graphics&, juce::Colour, juce::Colour, RegionPaintFlags, float,
                                 float) const
    {
    }
    virtual void PaintValueMark(juce::Graphics&, juce::Colour, juce::Colour, int, float) const {}
    virtual void RepaintValueArea(float, float) { repaint(); }
    virtual void RepaintValueArea2(const float*, const float*) { repaint(); }
    virtual void PaintMarker(juce::Graphics& g, const FeedbackStats& marker, juce::Colour base,
                             juce::Colour overlay, int paramId) const
    {
        PaintValueMark(g, base, overlay, paramId, marker.average);
    }
    virtual bool HandleMouseEvent(int kind, const juce::MouseEvent&, int& paramId);
    virtual bool HandleMouseWheel(const juce::MouseEvent&, const juce::MouseWheelDetails&, int&)
    {
        return false;
    }
    virtual bool FeaturesHandleMouse() const { return true; }
    virtual float GetDragStepOverride(const juce::MouseEvent&, int) const { return kNoOverride; }
    virtual DragValue ComputeDragValue(int, float base, float delta) const { return {base + delta, false}; }
    virtual float SetNormalizedValue(int paramId, const MappingTools::ParamMapping& mapping,
                                     bool fineDecimals, float viewValue);
    virtual bool HitTestValueArea() const { return isMouseOver(false); }
    // The features' own attributes, read after the view's (the composer
    // reads them in feature order; a plain view has none).
    virtual void SetFeatureAttributes(const Node*, const std::string&, DeclarativeUI::SShared&,
                                      const DeclarativeUI::ParametersAttributes&)
    {
    }

    // ---- Mouse.
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseMove(const juce::MouseEvent& event) override;

    void UpdateAfterChildrenLoading() override;
    void Paint(juce::Graphics&) override {}

    // Step per pixel for this event.
    float GetDragStep(const juce::MouseEvent& event, int paramId) const;
    // Opens the gesture and the drag state (features that take a drag over
    // call it too).
    void MouseDownAt(const juce::MouseEvent& event, int paramId, float viewValue);
    float MouseDrag(const juce::MouseEvent& event, int paramId, bool apply, bool restart, float current,
                    float step);

    // The open edit gestures (the press's first, features may open more on
    // other parameters): each begun once, each ended exactly once.
    void BeginEditGesture(int paramId);
    void EndEditGesture();
    void EndEditGesture(int paramId);
    bool IsGestureOpen(int paramId) const noexcept;
    int GetGestureParamId() const noexcept { return mGestures.empty() ? -1 : mGestures.front(); }

    // ---- Small accessors.
    float GetViewValue(int paramId = -1);
    float ToView(float normalized) const noexcept { return mReverse ? 1.0f - normalized : normalized; }
    void SetViewValue(float viewValue);
    int GetPaintedParamId() const;
    int GetCurrentParamId();
    MappingTools::ParamMapping GetEffectiveMapping(int paramId);
    void SetEditGesture(int paramId, bool begin);
    DragDirection GetDragDirection() const noexcept { return mDragDirection; }
    void SetUnboundedDrag(bool on) noexcept { mUnboundedDrag = on; }
    // Locked, a drag leaves the value alone (an owner edits it instead).
    void SetDragLocked(bool locked) noexcept { mDragLocked = locked; }
    bool IsDragLocked() const noexcept { return mDragLocked; }
    // Height now over height at load; 1 while no load height was recorded.
    float GetZoom() const noexcept;
    const MidiAssignable* FindMidiAssignable(int paramId) const;
    juce::Colour GetLearnColour(int paramId) const;
    void MoveInParent(float viewValue);
    bool IsEnabledInTree() const { return !IsDisabledInTree(); }
    // Scale of the shared render context; 1 without one.
    float GetRenderScale() const noexcept;
    // Signals of the binding, for the features.
    void EmitHasValue(double value);

    // What the binding keeps of the element besides the bindings.
    DeclarativeUI::ViewControlledExtras mViewExtras;

    float mGuiOldValueNormalized = 0.0f;
    std::uint32_t mDragParamId = 0xFFFFFFFFu;
    float mDragSensitivity = 0.0f;
    float mDragAnchorScreen = 0.0f;
    float mDragAnchorLocal = 0.0f;
    bool mDragRelative = false;
    float mWheelAccumulator = 0.0f;
    bool mDragOutOfRange = false;
    std::int32_t mMouseEventKind = kSliderMouseDrag;
    float mGhostValue = -1.0f;
    float mFineTuneOffset = 0.0f;
    ISliderTimerReset mResetTimer;
    ISliderTimerHover mHoverTimer;
    float mHoverLevel = 0.0f;
    bool mIsDragging = false;
    std::int32_t mLoadedHeight = 0;
    long long mParamIdxToPaint = 0;
    float mLastPaintedValue = -1.0f;
    std::int32_t mDisplayMode = 0;
    std::uint32_t mActiveParamId = 0xFFFFFFFFu;
    bool mDragLocked = false;

    // The pointer's coordinate along the drag axis.
    float AxisScreen(const juce::MouseEvent& event) const;
    float AxisLocal(const juce::MouseEvent& event) const;
    float AxisLocalOf(const juce::MouseEvent& event) const { return AxisLocal(event); }

protected:
    void EndHandedOverGestures() override { EndEditGesture(); }
    // Registers the slot name that reads its text as a hexadecimal ARGB
    // colour (ParseHexColourOrUnset) into colour, a member of this slider,
    // and repaints.
    void RegisterColourSlot(const char* name, juce::Colour& colour);

private:
    friend class ISliderTimerReset;
    void RegisterSliderSlots();
    bool IsLearnDisplayOn();

    DeclarativeUI::SignalOf<DeclarativeUI::e_void_double_double> mValueScaledChanged;
    std::vector<int> mGestures;
};

} // namespace Velkaro::JuceVelkaroLib
