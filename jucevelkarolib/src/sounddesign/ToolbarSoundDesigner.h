#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/appearance/VLookAndFeel.h"
#include "jucevelkarolib/src/sounddesign/SDLookAndFeel.h"

namespace Velkaro::JuceVelkaroLib
{

class SoundDesignerModeController;

// The pack chooser: its list is rebuilt from the preset database at every
// click, the packs of this instrument by lower-case name, then "Result
// List".
class ComboBoxSoundDesigner : public juce::ComboBox
{
public:
    explicit ComboBoxSoundDesigner(SoundDesignerModeController& controller);
    // Refills the items; false, with the failure in the status line, when
    // there is no preset browser.
    bool RefillItems();
    void mouseDown(const juce::MouseEvent& event) override;

private:
    SoundDesignerModeController& mController;
};

// The strip at the top of the window: the pack chooser on the left half,
// the validate button on the right half.
class ToolbarSoundDesigner : public juce::Component,
                             public juce::Button::Listener,
                             public juce::ComboBox::Listener
{
public:
    explicit ToolbarSoundDesigner(SoundDesignerModeController& controller);
    ~ToolbarSoundDesigner() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void comboBoxChanged(juce::ComboBox* box) override;
    void buttonClicked(juce::Button* button) override;

    // The pack choice as the combo box reports it (also for tests).
    void ChoosePack(const std::string& name);

    ComboBoxSoundDesigner& GetPackComboBox() { return mPackComboBox; }
    juce::TextButton& GetRefreshButton() { return mRefreshButton; }

private:
    SoundDesignerModeController& mController;
    ComboBoxSoundDesigner mPackComboBox;
    juce::TextButton mRefreshButton;
    SDLookAndFeel mLookAndFeel;
    VLookAndFeel mComboLookAndFeel;
};

} // namespace Velkaro::JuceVelkaroLib
