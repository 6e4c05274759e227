#pragma once

#include <functional>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/sounddesign/SDLookAndFeel.h"
#include "jucevelkarolib/src/sounddesign/SoundDesignerModeController.h"
#include "jucevelkarolib/src/sounddesign/TypeaheadEditor.h"

namespace Velkaro::JuceVelkaroLib
{

// The "Utilities" page: batch edits of the chosen pack's presets (name
// affixes and format, the instrument, one parameter read or written, the
// macros) and the browser's result list rebuilt. Every control reads its
// values at the click and hands them to the controller's operation.
class TabUtils : public juce::Component,
                 public juce::Button::Listener,
                 public juce::ComboBox::Listener,
                 public ObserverSoundDesigner
{
public:
    explicit TabUtils(SoundDesignerModeController& controller);
    ~TabUtils() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* box) override;
    void OnStateChanged(int32_t&) override {}
    void OnPackChanged() override;

    // "Reset RL": the browser's result list rebuilt unless a rebuild runs.
    void RefreshResultList();
    // "GET" / "SET".
    void RunParameterAction();
    // The value field's input rule for the operator shown.
    bool IsSetOperator() const;
    // A batch edit rewrites the listed files: the question says what it
    // does to them, and only Ok runs it (run directly when no pack is
    // chosen: it then stops before any file).
    void AskThenRun(const std::string& title, const std::string& what, std::function<void()> edit);

    SoundDesignerModeController* mController;

private:
    SDLookAndFeel mLookAndFeel;

public:
    juce::Label mAffixLabel;
    juce::TextEditor mAffixField;
    juce::ComboBox mPositionBox;
    juce::ComboBox mActionBox;
    juce::TextButton mAffixButton;
    juce::Label mFormatLabel;
    juce::TextButton mFormatButton;
    juce::TextButton mCheckButton;
    juce::Label mParameterLabel;
    TypeaheadEditor mParameterField;
    juce::ComboBox mOperatorBox;
    juce::TextEditor mValueField;
    juce::TextButton mParameterButton;
    juce::TextButton mResetButton;
    juce::Label mInstrumentLabel;
    juce::ComboBox mInstrumentBox;
    juce::TextButton mInstrumentButton;
    // The two operations the page carries without offering them (no
    // caption, no listener, hidden).
    juce::TextButton mConvertButton;
    juce::Label mMacrosLabel;
    juce::TextButton mMacroAllButton;
    juce::TextButton mMacro1Button;
    juce::TextButton mMacro2Button;
    juce::TextButton mMacro3Button;
    juce::TextButton mMacro4Button;
    juce::Label mBasePresetLabel;
    juce::ComboBox mBasePresetBox;
    juce::TextButton mDuplicateButton;

private:
    juce::Colour mBackgroundColour = juce::Colour::fromString("FF27272d");
    int32_t mSeparatorThickness = 2;
};

} // namespace Velkaro::JuceVelkaroLib
