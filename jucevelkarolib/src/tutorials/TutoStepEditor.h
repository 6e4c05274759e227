#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/tutorials/TELookAndFeel.h"
#include "jucevelkarolib/src/tutorials/TutoCompObserver.h"

namespace Velkaro::JuceVelkaroLib
{
class SpellChecker;
class TutoEditorController;
} // namespace Velkaro::JuceVelkaroLib

namespace Velkaro::JuceVelkaroLib::TutoEditor
{

class SubstepComponent;

// The panel of the tutorial editor that edits the current step: its title,
// its preloaded preset, its texts and images, up to six buttons it switches
// on or off, its zones, and a spell check of its texts. It rebuilds itself
// from the controller's current step after every change; edits go straight
// into the controller's step records, and the controller's SaveTuto writes
// them back. The three picking modes (components, zones, a signal target)
// are exclusive: entering one switches the other modes' buttons off.
// GUI message thread only; nothing a handler does throws into the toolkit.
class TutoStepEditor : public juce::Component,
                       public juce::Button::Listener,
                       public juce::TextEditor::Listener,
                       public juce::ComboBox::Listener,
                       public TutoCompObserver
{
public:
    static constexpr int kSignalRowCount = 6;
    static constexpr juce::uint32 kBackgroundArgb = 0xFF27272Du;
    static constexpr juce::uint32 kAddTextArgb = 0xFF008000u;
    static constexpr juce::uint32 kModeButtonArgb = 0xFF00008Bu;
    static constexpr juce::uint32 kTargetButtonArgb = 0xFF006400u;
    // Characters of which one is dropped from the end of a word before its
    // spelling is checked.
    static constexpr const char* kTrailingPunctuation = "?,;:!+&-;.";

    explicit TutoStepEditor(TutoEditorController* controller);
    ~TutoStepEditor() override;

    void Update() override;
    void RefreshSignalRows();
    void CommitZones();

    // The warning lines of one text: one per misspelt word that has
    // suggestions, the word, " -> " and each suggestion followed by " ".
    static std::vector<std::string> SpellWarningsOf(const SpellChecker& checker, const std::string& text);
    // Why the last preset save failed; empty after a success.
    const std::string& GetPresetError() const noexcept { return mPresetError; }

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void comboBoxChanged(juce::ComboBox* comboBox) override;

    // ---- The controls, for the window's tests.
    juce::Label& GetTitleLabel() noexcept { return mTitleLabel; }
    juce::TextEditor& GetTitleEditor() noexcept { return mTitleEditor; }
    juce::Label& GetPresetLabel() noexcept { return mPresetLabel; }
    juce::TextButton& GetSavePresetButton() noexcept { return mSavePresetButton; }
    juce::TextButton& GetAddTextButton() noexcept { return mAddTextButton; }
    juce::TextButton& GetComponentSelectionButton() noexcept { return mComponentSelectionButton; }
    juce::TextButton& GetZonesButton() noexcept { return mZonesButton; }
    juce::TextButton& GetCheckSpellButton() noexcept { return mCheckSpellButton; }
    juce::TextButton& GetTargetButton(int row) { return *mTargetButtons.at(row); }
    juce::ComboBox& GetSlotSelector(int row) { return *mSlotSelectors.at(row); }
    juce::Viewport& GetBodyViewport() noexcept { return mBodyViewport; }
    juce::Viewport& GetWarningViewport() noexcept { return mWarningViewport; }
    juce::Label& GetWarningsLabel() noexcept { return mWarningsLabel; }
    std::vector<SubstepComponent*> GetBodyRows() const;
    std::vector<juce::Label*> GetWarningLabels() const;

private:
    void ClickTargetButton(int row);
    void ClickComponentSelection();
    void ClickZones();
    void AddText();
    void SavePreset();
    void CheckSpell();
    void ChangeSlot(int row);
    void DeleteBodyRows();
    void DeleteWarningLabels();
    static int TextWidth(const juce::Label& label);

    juce::Component::SafePointer<TutoEditorController> mController;
    juce::Label mTitleLabel;
    juce::TextEditor mTitleEditor;
    juce::Label mPresetLabel;
    juce::TextButton mSavePresetButton;
    juce::Component mBodyRows;
    juce::Viewport mBodyViewport;
    juce::TextButton mAddTextButton;
    juce::Component mWarningRows;
    juce::Viewport mWarningViewport;
    juce::Label mWarningsLabel;
    juce::TextButton mComponentSelectionButton;
    juce::TextButton mZonesButton;
    juce::TextButton mCheckSpellButton;
    TELookAndFeel mLookAndFeel;
    std::map<int, std::unique_ptr<juce::TextButton>> mTargetButtons;
    std::map<int, std::unique_ptr<juce::ComboBox>> mSlotSelectors;
    juce::Colour mBackgroundColour{kBackgroundArgb};
    float mBottomBarHeight = 30.0f;
    float mBottomButtonWidth = 50.0f;
    float mWideWidth = 250.0f;
    float mRowHeight = 30.0f;
    float mWarningLineHeight = 16.0f;
    float mBodyRowHeight = 60.0f;
    float mBodyRowGap = 5.0f;
    float mMargin = 10.0f;
    std::string mPresetError;
};

} // namespace Velkaro::JuceVelkaroLib::TutoEditor
