/*
 * Builds one clickable row out of two labels and a button, and turns its clicks into calls on the
 * controller. The row listens to itself as well as to its "Remove" button, so both kinds of click
 * arrive in buttonClicked, which tells them apart by pointer and posts the matching call to the
 * message queue. The hover flag and the selection flag feed only paint; the selection is fixed at
 * construction.
 */
#include "jucevelkarolib/src/tutorials/TutoStepItem.h"

#include <algorithm>

#include "jucevelkarolib/src/tutorials/TutoEditorController.h"

namespace Velkaro::JuceVelkaroLib::TutoEditor
{

TutoStepItem::TutoStepItem(TutoEditorController* controller, int stepId, int number, const std::string& title,
                           bool selected)
    : mController(controller), mStepId(stepId), mIsSelected(selected)
{
    setName("Step " + juce::String(number));
    mStepNumberLabel.setText("Step " + juce::String(number) + ": ", juce::dontSendNotification);
    mStepTitleLabel.setText(ShownTitle(title), juce::dontSendNotification);
    for (juce::Label* label : {&mStepNumberLabel, &mStepTitleLabel})
    {
        // A click on a label is a click of the row.
        label->setInterceptsMouseClicks(false, false);
        addAndMakeVisible(*label);
    }
    mRemoveButton.setButtonText("Remove");
    mRemoveButton.setColour(juce::TextButton::buttonColourId, juce::Colour(kRemoveArgb));
    mRemoveButton.setColour(juce::TextButton::buttonOnColourId, juce::Colour(kRemoveArgb));
    mRemoveButton.setLookAndFeel(&mLookAndFeel);
    addAndMakeVisible(mRemoveButton);
    // The row is itself a button, so registering it as its own listener brings clicks on its free
    // area and labels to buttonClicked.
    addListener(this);
    mRemoveButton.addListener(this);
}

TutoStepItem::~TutoStepItem()
{
    mRemoveButton.removeListener(this);
    removeListener(this);
    // mLookAndFeel is declared after mRemoveButton and so is destroyed before it; the button must
    // let go of it here.
    mRemoveButton.setLookAndFeel(nullptr);
}

juce::String TutoStepItem::ShownTitle(const std::string& title)
{
    // The cut counts decoded characters, so it cannot split a multi-byte one. Line feeds go
    // afterwards: 60 characters with two line feeds among the first 50 show as 48.
    return juce::String::fromUTF8(title.c_str(), static_cast<int>(title.size()))
        .substring(0, kTitleLength)
        .removeCharacters("\n");
}

void TutoStepItem::resized()
{
    const int w = getWidth();
    const int y = static_cast<int>(static_cast<float>(getHeight()) * 0.5f - 10.0f);
    mStepNumberLabel.setBounds(20, y, 50, 20);
    // The title takes half the row, at most 400: a width of 600 gives 300, a width of 1000 gives
    // 400. From a width of 320 on it ends no later than the button starts (90 + 160 = 250 = 320 -
    // 70).
    mStepTitleLabel.setBounds(90, y, static_cast<int>(std::min(static_cast<float>(w) * 0.5f, 400.0f)), 20);
    mRemoveButton.setBounds(w - 70, y, 50, 20);
}

void TutoStepItem::paint(juce::Graphics& g)
{
    // The hover colour is opaque and replaces the background, so the outline has to be drawn last.
    g.fillAll(mBackgroundColour);
    if (mIsHovered)
        g.fillAll(mHoverColour);
    if (mIsSelected)
    {
        g.setColour(mSelectedColour);
        g.drawRect(getLocalBounds(), 2);
    }
}

void TutoStepItem::mouseEnter(const juce::MouseEvent&)
{
    mIsHovered = true;
    repaint();
}

void TutoStepItem::mouseExit(const juce::MouseEvent&)
{
    // Moving onto the "Remove" button also leaves the row and ends the highlight; the labels let
    // the mouse through and keep it.
    mIsHovered = false;
    repaint();
}

void TutoStepItem::buttonClicked(juce::Button* button)
{
    const bool remove = button == &mRemoveButton;
    if (button != this && !remove)
        return;
    // The controller's observers rebuild the list, destroying this row: the
    // call waits until the button's own click handling has returned.
    const juce::Component::SafePointer<TutoEditorController> controller = mController;
    // Copied so that the posted lambda does not need this row, which may be gone when it runs.
    const int id = mStepId;
    juce::MessageManager::callAsync(
        [controller, id, remove]
        {
            if (controller == nullptr)
                return;
            if (remove)
                controller->RemoveStep(id);
            else
                controller->SelectStep(id);
        });
}

} // namespace Velkaro::JuceVelkaroLib::TutoEditor
