#pragma once

#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/tutorials/TELookAndFeel.h"
#include "jucevelkarolib/src/tutorials/TutoCompObserver.h"

namespace Velkaro::JuceVelkaroLib
{
class TutoEditorController;
} // namespace Velkaro::JuceVelkaroLib

namespace Velkaro::JuceVelkaroLib::TutoEditor
{

// One body item of the current step in the step editor: its text, its style
// (1 to 9) and "Remove". Edits go straight into the controller's current
// step; an index the step no longer has changes nothing. The removal is run
// after the click has returned, since the step editor rebuilds (and so
// destroys) its rows when told of it. GUI message thread only.
class SubstepComponent : public juce::Component,
                         public juce::Button::Listener,
                         public juce::TextEditor::Listener,
                         public juce::ComboBox::Listener,
                         public TutoCompObserver
{
public:
    static constexpr juce::uint32 kBackgroundArgb = 0xFFFFFFFFu;

    SubstepComponent(TutoEditorController* controller, int index);
    ~SubstepComponent() override;

    // Shows an item without counting as an edit.
    void SetContents(const std::string& text, int style);
    int GetIndex() const noexcept { return mIndex; }
    juce::TextEditor& GetTextEditor() noexcept { return mTextEditor; }
    juce::ComboBox& GetStyleChooser() noexcept { return mStyleChooser; }
    juce::TextButton& GetRemoveButton() noexcept { return mRemoveButton; }

    void resized() override;
    void paint(juce::Graphics& g) override;
    void buttonClicked(juce::Button* button) override;
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void comboBoxChanged(juce::ComboBox* comboBox) override;
    void Update() override {}

private:
    int mIndex = 0;
    juce::TextEditor mTextEditor;
    juce::ComboBox mStyleChooser;
    juce::TextButton mRemoveButton;
    juce::Component::SafePointer<TutoEditorController> mController;
    TELookAndFeel mLookAndFeel;
};

} // namespace Velkaro::JuceVelkaroLib::TutoEditor
