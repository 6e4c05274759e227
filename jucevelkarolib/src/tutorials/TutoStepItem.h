#pragma once

#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/tutorials/TELookAndFeel.h"

namespace Velkaro::JuceVelkaroLib
{
class TutoEditorController;
} // namespace Velkaro::JuceVelkaroLib

namespace Velkaro::JuceVelkaroLib::TutoEditor
{

// One row of the tutorial editor's step list: "Step n: " and the start of
// the step's title, an outline on the current step, a lighter fill under the
// mouse. A click anywhere selects the step; "Remove" removes it. The editor
// window rebuilds every row after a change, so the controller is called
// after the click has returned: the row may be destroyed by what it starts.
// GUI message thread only.
class TutoStepItem : public juce::ToggleButton, public juce::Button::Listener
{
public:
    static constexpr int kTitleLength = 50;
    static constexpr juce::uint32 kRemoveArgb = 0xFF8B0000u;
    static constexpr juce::uint32 kBackgroundArgb = 0xFF27272Du;
    static constexpr juce::uint32 kSelectedArgb = 0xFF007491u;
    static constexpr juce::uint32 kHoverArgb = 0xFF47474Du;

    TutoStepItem(TutoEditorController* controller, int stepId, int number, const std::string& title,
                 bool selected);
    ~TutoStepItem() override;

    // The first 50 code points of the title, then without its line feeds.
    static juce::String ShownTitle(const std::string& title);

    int GetStepId() const noexcept { return mStepId; }
    bool IsSelected() const noexcept { return mIsSelected; }
    bool IsHovered() const noexcept { return mIsHovered; }
    const juce::Label& GetStepNumberLabel() const noexcept { return mStepNumberLabel; }
    const juce::Label& GetStepTitleLabel() const noexcept { return mStepTitleLabel; }
    juce::TextButton& GetRemoveButton() noexcept { return mRemoveButton; }

    void resized() override;
    void paint(juce::Graphics& g) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void buttonClicked(juce::Button* button) override;

private:
    juce::Component::SafePointer<TutoEditorController> mController;
    juce::Label mStepNumberLabel;
    juce::Label mStepTitleLabel;
    juce::TextButton mRemoveButton;
    TELookAndFeel mLookAndFeel;
    int mStepId = 0;
    juce::Colour mBackgroundColour{kBackgroundArgb};
    juce::Colour mSelectedColour{kSelectedArgb};
    juce::Colour mHoverColour{kHoverArgb};
    bool mIsHovered = false;
    bool mIsSelected = false;
};

} // namespace Velkaro::JuceVelkaroLib::TutoEditor
