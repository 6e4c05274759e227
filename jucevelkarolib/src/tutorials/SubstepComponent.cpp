/*
 * Edits one body item of the controller's current step. Each change in the text box or style
 * chooser looks the item up again by index and writes to it directly, so the row holds no copy of
 * the model. Removal is posted to the message loop and works only on captured values, since the
 * row may be destroyed before it runs.
 */
#include "jucevelkarolib/src/tutorials/SubstepComponent.h"

#include "jucevelkarolib/src/tutorials/TutoEditorController.h"
#include "jucevelkarolib/src/tutorials/Tutorial.h"

namespace Velkaro::JuceVelkaroLib::TutoEditor
{

namespace
{

// The item the row edits, or null when no tutorial is loaded, no step is
// current or the step has no item at that index.
TutoBodyItem* EditedItem(TutoEditorController* controller, int index)
{
    // IsTutoLoaded is asked before GetCurrentStep, so the step is fetched only while a tutorial is
    // loaded.
    TutoEditorStep* step =
        controller != nullptr && controller->IsTutoLoaded() ? controller->GetCurrentStep() : nullptr;
    if (step == nullptr || index < 0 || static_cast<std::size_t>(index) >= step->body.size())
        return nullptr;
    // The pointer leads into the step's body and must not be kept: adding or removing items can
    // invalidate it. The callers use it at once.
    return &step->body[static_cast<std::size_t>(index)];
}

} // namespace

SubstepComponent::SubstepComponent(TutoEditorController* controller, int index)
    : mIndex(index), mController(controller)
{
    mTextEditor.setMultiLine(true);
    mTextEditor.addListener(this);
    addAndMakeVisible(mTextEditor);
    // The author picks among the named styles; "title" is the step's own.
    for (int style = 1; style <= 9; ++style)
        mStyleChooser.addItem(TutorialTextStyleName(static_cast<TutorialTextStyle>(style)), style);
    mStyleChooser.addListener(this);
    addAndMakeVisible(mStyleChooser);
    mRemoveButton.setButtonText("Remove");
    mRemoveButton.setLookAndFeel(&mLookAndFeel);
    mRemoveButton.addListener(this);
    addAndMakeVisible(mRemoveButton);
}

// The button must let go of mLookAndFeel here: that member is declared last and so destroyed
// first, while the button still exists.
SubstepComponent::~SubstepComponent()
{
    mRemoveButton.removeListener(this);
    mRemoveButton.setLookAndFeel(nullptr);
    mStyleChooser.removeListener(this);
    mTextEditor.removeListener(this);
}

void SubstepComponent::SetContents(const std::string& text, int style)
{
    // The false argument suppresses the change message, and the chooser below is set without
    // notification; otherwise showing an item would write it back to the step through the
    // listeners.
    mTextEditor.setText(juce::String::fromUTF8(text.c_str(), static_cast<int>(text.size())), false);
    mStyleChooser.setSelectedId(style, juce::dontSendNotification);
}

void SubstepComponent::resized()
{
    // Seven eighths of the width go to the text and a sixteenth each to the chooser and the
    // button. At 800 by 40 the text is 700 wide, and the other two are 50 by 20 at x 700 and 750,
    // both at y 10.
    const int w = getWidth();
    const int h = getHeight();
    mTextEditor.setBounds(0, 0, 7 * w / 8, h);
    mStyleChooser.setBounds(7 * w / 8, h / 4, w / 16, h / 2);
    mRemoveButton.setBounds(15 * w / 16, h / 4, w / 16, h / 2);
}

void SubstepComponent::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(kBackgroundArgb));
}

void SubstepComponent::textEditorTextChanged(juce::TextEditor& editor)
{
    if (TutoBodyItem* item = EditedItem(mController.getComponent(), mIndex))
        item->text = editor.getText().toStdString();
}

void SubstepComponent::comboBoxChanged(juce::ComboBox* comboBox)
{
    // Item ids equal the style numbers, so the id is stored as it is.
    const int style = comboBox->getSelectedId();
    if (TutoBodyItem* item = EditedItem(mController.getComponent(), mIndex);
        item != nullptr && style >= 0 && style <= 9)
        item->style = style;
}

void SubstepComponent::buttonClicked(juce::Button* button)
{
    if (button != &mRemoveButton)
        return;
    // The lambda captures the controller and the index but not this. The SafePointer turns null if
    // the controller is deleted before the message runs.
    const juce::Component::SafePointer<TutoEditorController> controller = mController;
    const int index = mIndex;
    juce::MessageManager::callAsync(
        [controller, index]
        {
            TutoEditorController* model = controller.getComponent();
            TutoEditorStep* step =
                model != nullptr && model->IsTutoLoaded() ? model->GetCurrentStep() : nullptr;
            if (step == nullptr)
                return;
            // The item goes first, so that observers told by Notify already see the shortened
            // step.
            step->RemoveBodyItem(index);
            model->Notify();
            model->RebuildSelectionFromStep();
        });
}

} // namespace Velkaro::JuceVelkaroLib::TutoEditor
