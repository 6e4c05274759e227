/*
 * Declares the slider feature that combines a feedback display with a modulation destination. The
 * manager's side switches it on and picks the data block through the overrides, while the slider's
 * side calls the Feature methods; both meet in mModAssigned and the parameter indices that
 * SetAttributes resolves.
 */
#pragma once

#include "jucevelkarolib/src/actions/modulation/ModulationManagerDest.h"
#include "jucevelkarolib/src/widgets/sliders/WithFeedback.h"

namespace Velkaro::JuceVelkaroLib
{

// Shows and edits the amount by which the selected modulation source moves
// the slider's parameter; the modulation manager selects the source through
// the ModulationManagerDest operations.
class WithModulationDisplay : public WithFeedback, public ModulationManagerDest
{
public:
    WithModulationDisplay() = default;

    void SetAttributes(const Node* node, const std::string& name, DeclarativeUI::SShared& shared,
                       const Params& params);
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    void PaintFeature(juce::Graphics& g) const;
    void OnParamValueChangedFeature(int paramId);
    void CollectParamSnapshotFeature(std::vector<ParamTooltipEntry>& records);
    void OnMouseEventFeature(const juce::MouseEvent& event, int& paramId);
    float GetDragSensitivityFeature(const juce::MouseEvent& event, int paramId) const;
    DragValue ComputeDragValueFeature(int paramId, float startValue, float delta) const;

    int GetAmountParamIdx() const override { return mAmountParamIdx; }
    int GetActivatedParamIdx() const override { return mActivatedParamIdx; }
    int GetAssignedParamIdx() const override { return mAssignedParamIdx; }
    void SetDestIndex(std::size_t index) override;
    // The midpoint of the stored 0 to 1 range, which unfolds to an amount of zero.
    float GetNeutralAmount() const override { return 0.5f; }
    void SetModulationAssigned(bool on) override;

    juce::Colour mModColour{0xFFE88723u};
    juce::Colour mModInactiveColour{0xFFA0A0A0u};
    juce::Colour mModNoAmountColour{0xFFA0A0A0u};
    // Zero alpha disables the hover colour.
    juce::Colour mModHoverColour{0x00FFFFFFu};
    // Modifier bits that must all be held to edit the amount; 0 requires none.
    std::int32_t mAmountClickMods = 0;
    std::int32_t mBaseClickMods = 1;
    bool mModReverse = false;
    bool mShowEmptyAmount = false;
    bool mUseDestIndexAsFeedbackOffset = false;
    // Scales the painted span, not the stored amount.
    float mRangeMultiplier = 1.0f;
    // Width in units of the stored amount; 0 turns the sticking off.
    float mDeadZone = 0.075f;
    int mAmountParamIdx = 0;
    // Negative after SetAttributes when no parameter carries the title.
    int mActivatedParamIdx = 0;
    bool mModAssigned = false;
    bool mBipolar = false;
    bool mAssignAlwaysOn = false;
    // Carries 1 or 0.
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mHasModulation;

private:
    void UpdateDisplayMode();
};

} // namespace Velkaro::JuceVelkaroLib
