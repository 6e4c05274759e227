#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/actions/modulation/ModulationManagerDest.h"
#include "jucevelkarolib/src/widgets/controls/ButtonControlled.h"

namespace Velkaro::JuceVelkaroLib
{

// "modbutton": an on/off button that is also a destination of the
// modulation manager. While a source is selected, a click switches the
// routing amount (its second, "Mod Amount" parameter) instead of its own
// parameter, and an overlay in the modulation colour shows the amount on.
// An optional third parameter tells whether the engine imposes the value
// (0 off, 1 not assigned off, 2 not assigned on, 3 on); in states 1 and 2 the
// button is disabled and shows its "img-assigned-off" / "img-assigned-on"
// images. GUI message thread only.
class ModulableButton : public ButtonControlled, public ModulationManagerDest
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/ModulableButton";
    static constexpr std::uint32_t kDefaultModulationArgb = 0xFFE88723u;

    ModulableButton(const std::string& name, bool toggle,
                    DeclarativeUI::IParameterControllerGenerator* generator,
                    const std::vector<std::uint32_t>& paramIds);

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    // ModulationManagerDest.
    int GetAmountParamIdx() const override { return 1; }
    int GetActivatedParamIdx() const override { return -1; }
    int GetAssignedParamIdx() const override { return -1; }
    void SetDestIndex(std::size_t) override {}
    float GetNeutralAmount() const override { return 0.0f; }
    void SetModulationAssigned(bool on) override { SetModulationState(on ? 1 : 0); }

    void SetModulationState(int state);
    // Only the on/off parameter follows the state; the others belong to the
    // modulation and to the engine.
    void UpdateParameterFromState() override;
    void OnParameterChanged(std::uint32_t paramId) override;
    virtual void OnParamValueChanged(std::uint32_t paramId);
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void Paint(juce::Graphics& g) override;
    void CollectParamSnapshot(std::vector<ParamTooltipEntry>& entries) override;

    bool IsModulated() const noexcept { return mModulated; }
    bool HasFeedback() const noexcept { return mHasFeedback; }
    int GetFeedbackState() const noexcept { return mFeedbackState; }
    juce::Colour GetModulationColour() const noexcept { return mModulationColour; }

private:
    // The controller of a binding by position (the plain look-up by id
    // answers the current binding's).
    DeclarativeUI::IParameterController* BoundController(std::size_t index) const;
    std::uint32_t ModulationId() const { return GetParamIdFromIdx(1); }
    bool ModulationOn();
    void ToggleModulation();
    void ApplyEnabledRule();

    bool mModulated = false;
    bool mHasFeedback = false;
    juce::Colour mModulationColour{kDefaultModulationArgb};
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mHasModulationSignal;
    int mFeedbackState = 0;
};

} // namespace Velkaro::JuceVelkaroLib
