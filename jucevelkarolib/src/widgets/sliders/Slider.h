#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/math/mapping/ParamMapping.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

class Slider;

// Glides a released slider back to its parameter's default value.
class TimerReset : public juce::Timer
{
public:
    ~TimerReset() override { stopTimer(); }
    void timerCallback() override;

    Slider* mOwner = nullptr;
};

// The plain parameter slider of the "knob" and "fader" elements: by style a
// knob drawn from an image strip, a vertical or horizontal fader cursor, a
// bar, a fader over a bar, a draggable (and typeable) number or a draggable
// icon. A drag is one edit gesture, values are quantised to the display
// precision of the mapping, Control (or the right button) fine-tunes, a
// double-click resets to the default, and a released slider may glide back
// to the default. A translucent ghost may show a second value.
class Slider : public DeclarativeUI::SmartComponent,
               public DeclarativeUI::IViewControlled,
               public juce::TextEditor::Listener
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/Slider";

    enum SliderStyle : std::int32_t
    {
        kRotaryKnob = 0,
        kVerticalFader = 1,
        kVerticalBar = 2,
        kVerticalFaderAndBar = 3,
        kHorizontalFader = 4,
        kHorizontalBar = 5,
        kHorizontalFaderAndBar = 6,
        kDraggableText = 7,
        kDraggableIcon = 8,
    };

    struct SSliderAttribute
    {
        std::string image;
        std::int32_t imageNb = 0;
        SliderStyle style = kRotaryKnob;
        MappingTools::ParamMapping mapping;
        std::int32_t mappingPrecision = -1;
        std::int32_t mappingPrecisionFineTune = -1;
        std::int32_t automaticResetMs = -1;
        std::int32_t faderCursorSize = 0;
        bool styleReverse = false;
        bool ownMapping = false;
        std::int32_t discreteValueOffset = 0;
        float origin = 0.0f;
        bool fineTune = true;
        bool followMouse = false;
        bool unboundedDrag = true;
        bool circular = false;
        bool showGhost = false;
        float innerWidth = 1.0f;
        std::int32_t shiftPx = 0;
        std::int32_t croppingMin = 0;
        std::int32_t croppingMax = 0;
    };

    Slider(const std::string& name, const SSliderAttribute& attributes,
           DeclarativeUI::IParameterControllerGenerator* generator, std::uint32_t paramId);
    Slider(const std::string& name, const SSliderAttribute& attributes,
           DeclarativeUI::IParameterControllerGenerator* generator,
           const std::vector<std::uint32_t>& paramIds);
    ~Slider() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);
    static SSliderAttribute GetSliderAttribute(const Node* node, DeclarativeUI::SShared& shared);
    static bool IsHorizontal(SliderStyle style) noexcept;
    // The contrasting translucent colour the bars draw a ghost value in.
    static juce::Colour GhostColour(juce::Colour foreground);

    // ---- Values.
    // The current parameter as shown: discretised, then reversed.
    float GetDisplayedValue();
    float PlainOf(float normalized) const;
    virtual void SetNormalizedValue(float value);
    // Pixels of mouse travel for the whole range; sets fine-tuning on.
    virtual float GetSensitivity(const juce::MouseEvent& event);
    virtual std::string GetValueText(int paramIndex);
    virtual void SetGhostValue(float value);
    void OnParameterChanged(std::uint32_t paramId) override;
    virtual void OnSliderValueChanged(std::uint32_t paramId);

    // ---- Toolkit and component hooks.
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    bool hitTest(int x, int y) override;
    // A slider hidden mid-drag closes its gesture.
    void visibilityChanged() override;
    void UpdateAfterChildrenLoading() override;
    void UpdateChildBounds() override;
    void SizeFromImage(const std::string& imageName) override;
    void Paint(juce::Graphics& g) override;

    void textEditorTextChanged(juce::TextEditor&) override {}
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;
    void inputAttemptWhenModal() override;

    // ---- Drawing (in SliderDrawing.cpp).
    void PaintImageStrip(juce::Graphics& g, const std::string& imageName);
    void PaintFaderCursor(juce::Graphics& g, float value);
    juce::Rectangle<int> GetFaderCursorBounds(const juce::Image& image, float value) const;
    // Frame n (from 1) of the strip, or the plain image of a one-frame slider.
    VelkaroImageManager::ImageHandle FrameImage(const std::string& imageName, int frame) const;

    // ---- State, for derived widgets and tests.
    SliderStyle GetStyle() const noexcept { return mStyle; }
    int GetFrameIndex() const noexcept { return mFrameIndex; }
    int GetGhostFrameIndex() const noexcept { return mGhostFrameIndex; }
    int GetImageCount() const noexcept { return mImageCount; }
    int GetDiscreteCount() const noexcept { return mDiscreteCount; }
    bool IsReversed() const noexcept { return mReverse; }
    bool IsEditing() const noexcept { return mEditing; }
    bool IsFineTuning() const noexcept { return mFineTuneActive; }
    bool IsValueEditorShown() const;
    const MappingTools::ParamMapping& GetMapping() const noexcept { return mMapping; }
    float GetInnerWidth() const noexcept { return mInnerWidth; }
    // Locked, a drag leaves the value alone (an owner edits it instead).
    void SetDragLocked(bool locked) noexcept { mDragLocked = locked; }
    bool IsDragLocked() const noexcept { return mDragLocked; }
    void SetUnboundedDrag(bool on) noexcept { mUnboundedDrag = on; }
    // Set (the default), a press near the value's position keeps the value;
    // clear, every press moves the value to the pointer.
    void SetNoJumpOnPress(bool on) noexcept { mJumpOutsideCursorOnly = on; }
    bool IsNoJumpOnPress() const noexcept { return mJumpOutsideCursorOnly; }
    // The slider's one edit gesture on its parameter, for an owner that edits
    // it: opened only while none is open, closed only while one is.
    void OpenGesture();
    void CloseGesture();

protected:
    bool RegisterSignalImpl(const std::string& name) override;
    void EndHandedOverGestures() override { CloseGesture(); }
    void Init(const SSliderAttribute& attributes);
    // The discrete count of the current parameter; a continuous one with a
    // discrete value offset throws, naming source and line.
    void UpdateDiscreteCount(int line, const char* source = kSource);
    bool IsLearning() const;
    void OpenValueEditor();
    void CloseValueEditor();
    // What every slider element's factory reads first: its parameter
    // binding, its slider attributes and the id the slider is made for (the
    // current parameter, else the first listed, else 0). Without an element
    // it throws "No element for <what> <name>".
    struct SliderElement
    {
        DeclarativeUI::ParametersAttributes parameters;
        SSliderAttribute attributes;
        std::uint32_t firstParamId = 0;
    };
    static SliderElement ReadSliderElement(const Node* node, const std::string& name,
                                           DeclarativeUI::SShared& shared, const char* what);
    // Loads the element's image or strip under "image"; what names the
    // widget in the error, source and the lines its site.
    void LoadSliderImage(const SSliderAttribute& attributes, const std::string& name, const char* what,
                         int stripLine, int imageLine, const char* source = kSource);
    // Size from the image, the element's parameter binding and tooltip.
    void BindParameters(const Node& node, const std::string& name, DeclarativeUI::SShared& shared,
                        const DeclarativeUI::ParametersAttributes& parameters);

    DeclarativeUI::ViewControlledExtras mExtras;

private:
    friend class TimerReset;

    int FrameOf(float value) const;
    void ResetStep();
    void PlaceMouseOnValue(const juce::MouseEvent& event);

    bool mMouseMoved = false;
    std::int32_t mImageCount = 0;
    std::int32_t mDiscreteCount = -1;
    std::int32_t mDiscretizationSteps = -1;
    float mGuiOldValueNormalized = 0.0f;
    float mLastMouseX = 0.0f;
    float mLastMouseY = 0.0f;
    SliderStyle mStyle = kRotaryKnob;
    bool mReverse = false;
    bool mCircular = false;
    std::int32_t mFaderCursorSize = 0;
    MappingTools::ParamMapping mMapping;
    float mFineTuneResidual = 0.0f;
    bool mFineTuneActive = false;
    bool mFineTune = true;
    bool mFollowMouse = false;
    TimerReset mResetTimer;
    std::int32_t mResetDurationMs = 0;
    std::int32_t mResetStepsLeft = 0;
    float mResetStartValue = 0.0f;
    bool mDragLocked = false;
    bool mJumpOutsideCursorOnly = true;
    std::int32_t mDiscreteValueOffset = 0;
    float mOrigin = 0.0f;
    std::int32_t mFrameIndex = 1;
    std::int32_t mCroppingMin = 0;
    std::int32_t mCroppingMax = 0;
    std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_double_double>> mValueScaledChangedSignal;
    std::unique_ptr<juce::TextEditor> mTextEditor;
    juce::Colour mFocusedBackgroundColour{0x00FFFFFFu};
    juce::Colour mFocusedBorderColour{0x00FFFFFFu};
    bool mTypeValue = false;
    bool mShowGhost = false;
    float mGhostValue = -1.0f;
    std::int32_t mGhostFrameIndex = 1;
    float mInnerWidth = 1.0f;
    std::int32_t mShiftPx = 0;
    std::int32_t mInitialHeight = 0;
    bool mUnboundedDrag = true;
    bool mEditing = false;
};

} // namespace Velkaro::JuceVelkaroLib
