#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// "step-sequencer": a row of step sliders (its named children, one per step)
// with the sequence's length, playing step and, when on, one link and one
// accent parameter per step. The sliders' own dragging is replaced by tools
// that set many steps in one gesture: free draw (0), straight line (1) and
// centre (2); a popup-menu press with the draw tool lets the sliders drag
// themselves until the release. Every step a gesture touches keeps one open
// edit gesture until the release on a step. GUI message thread only.
class StepSequencer : public DeclarativeUI::SmartComponent,
                      public DeclarativeUI::IViewControlled,
                      public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/bareditors/StepSequencer";

    enum Tool : std::int32_t
    {
        kDraw = 0,
        kLine = 1,
        kCentre = 2,
        kSliderMode = 3,
    };

    struct SStepSequencerAttribute
    {
        std::uint64_t maxStep = 0;
        std::int64_t minStep = 0;
        juce::Colour accentColour{0x00000000u};
        juce::Colour currentColour{0x00000000u};
        juce::Colour axisColour{0x00000000u};
        bool link = true;
        bool accent = true;
        bool glowOnAxis = false;
        bool drawGradient = true;
        float gradientAlpha = 0.3f;
        bool uniformStepsColour = false;
    };

    // Throws Velkaro::CException for fewer than two steps or too few link or
    // accent parameters.
    StepSequencer(const std::string& name, const SStepSequencerAttribute& attributes,
                  DeclarativeUI::IParameterControllerGenerator* generator,
                  const std::vector<std::uint32_t>& paramIds);

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void UpdateChildBounds() override;
    void Paint(juce::Graphics& g) override;
    void PaintDebugFrame(juce::Graphics& g) override;

    void ComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void MousePressed(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void MouseDragged(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void MouseReleased(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    // What a step's press, drag and release do to the steps under the
    // pointer; the three listener calls above come here.
    void OnStepMouseDown(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event);
    void OnStepMouseDrag(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event);
    void OnStepMouseUp(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event);
    void OnParameterChanged(std::uint32_t paramId) override;

    void ReadParameters();
    void RefreshSteps();
    void SetStepValue(std::int64_t step, float value);
    void ApplyTool(int x, int y);
    // 0 .. 2; anything else is ignored.
    void SelectCurrentTool(int tool);
    void EraseAll();
    void Randomize();

    // The step under x in the sequencer's coordinates.
    std::int64_t StepAt(int x) const;
    // 1 at the top, 0 at the bottom (not clamped).
    float HeightValueAt(int y) const;

    // ---- State, for tests.
    int GetCurrentTool() const noexcept { return mCurrentTool; }
    std::int64_t GetPlayStep() const noexcept { return mPlayStep; }
    std::int64_t GetLength() const noexcept { return mLength; }
    std::uint64_t GetStepCount() const noexcept { return mStepCount; }
    std::size_t GetTouchedStepCount() const noexcept { return mTouchedSteps.size(); }
    // The background colour of step i's group (alternating groups of four).
    std::vector<juce::Colour> GetStepBackgrounds() const;

private:
    std::int64_t ParamValueIndex(std::int64_t position) const;
    float ParamValueAt(std::int64_t position);
    void SetStepsDragEditing(bool sliderDrags);
    void EndTouchedGestures(DeclarativeUI::SmartComponent* except);
    juce::Point<int> PressPoint(DeclarativeUI::SmartComponent& step, const juce::MouseEvent& event) const;
    juce::Point<int> DragPoint(DeclarativeUI::SmartComponent& step, const juce::MouseEvent& event) const;

    std::vector<float> mLinkValues;
    std::vector<std::int32_t> mStepWidths;
    std::vector<float> mAccentValues;
    std::int32_t mCurrentTool = kDraw;
    std::int32_t mSavedTool = kDraw;
    std::int64_t mDragStartStep = 0;
    float mDragStartValue = 0.0f;
    std::int64_t mDragStep = 0;
    float mDragValue = 0.0f;
    std::int64_t mPlayStep = 0;
    std::int64_t mLength = 0;
    std::uint64_t mStepCount = 0;
    std::int64_t mMinStepCount = 0;
    std::vector<std::uint32_t> mParamIds;
    juce::Colour mStepBgColour;
    juce::Colour mStepFgColour;
    juce::Colour mAccentColour;
    juce::Colour mCurrentColour;
    juce::Colour mInactiveColour;
    juce::Colour mAxisColour;
    float mGradientAlpha = 0.3f;
    bool mDrawGradient = true;
    bool mGlowOnAxis = false;
    bool mUniformStepsColour = false;
    std::int64_t mLengthParamIndex = 0;
    std::int64_t mPlayStepParamIndex = 1;
    std::int64_t mLinkParamBase = 1;
    std::int64_t mAccentParamBase = 1;
    bool mLink = true;
    bool mAccent = true;
    std::vector<DeclarativeUI::SmartComponent*> mTouchedSteps;
};

} // namespace Velkaro::JuceVelkaroLib
