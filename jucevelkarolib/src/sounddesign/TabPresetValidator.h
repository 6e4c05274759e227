#pragma once

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/sounddesign/SDLookAndFeel.h"
#include "jucevelkarolib/src/sounddesign/SoundDesignerModeController.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetCheckResult.h"

namespace Velkaro::JuceVelkaroLib
{

class GroupPresetToValidate;
class TabPresetValidator;

// The text of a result row: selecting its row on a press, loading its
// preset on a double click. Never editable.
class CustomLabelListener : public juce::Label
{
public:
    CustomLabelListener(GroupPresetToValidate& group, int32_t row, const std::string& filePath);
    void mouseDown(const juce::MouseEvent& event) override;
    void textWasEdited() override {}

    GroupPresetToValidate* mGroup;
    int32_t mRow;
    std::string mFilePath;
};

// One finding: its text and, for a fixable code, a "Fix" button.
class LinePresetToValidate : public juce::Component, public juce::Button::Listener
{
public:
    LinePresetToValidate(const SoundDesign::PresetCheckResult& result, GroupPresetToValidate& group,
                         int32_t row);
    ~LinePresetToValidate() override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;

    SoundDesign::PresetCheckResult mResult;
    GroupPresetToValidate* mGroup;
    bool mFixable;
    CustomLabelListener mLabel;
    juce::TextButton mFixButton;
    static constexpr float kFixButtonWidth = 30.0f;

private:
    SDLookAndFeel mLookAndFeel;
};

// The findings of one code: a collapse toggle, the code's text with the
// count, "Fix All" for two fixable findings or more, and their list.
class GroupPresetToValidate : public juce::Component, public juce::ListBoxModel, public juce::Button::Listener
{
public:
    GroupPresetToValidate(int32_t code, const std::vector<SoundDesign::PresetCheckResult>& results,
                          bool fixable, SoundDesignerModeController& controller, TabPresetValidator& ownerTab,
                          int width, int height);
    ~GroupPresetToValidate() override;

    void resized() override;
    int getNumRows() override { return static_cast<int>(mResults.size()); }
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow(int row, bool selected, juce::Component* existing) override;
    void buttonClicked(juce::Button* button) override;

    // Fixes and writes every finding of the group whose fix passes, then
    // reports the count. The page is rebuilt meanwhile: this group is gone
    // when it returns.
    void FixAll();

    // The title for a code: its table text (a code without one is named
    // by its number) and the count.
    static std::string GetTitle(int32_t code, std::size_t count);

    std::function<void()> mOnResize;
    TabPresetValidator* mOwnerTab;
    bool mFixable;
    SoundDesignerModeController* mController;
    int32_t mCode;
    std::vector<SoundDesign::PresetCheckResult> mResults;
    juce::ListBox mList;
    static constexpr float kFixAllWidth = 40.0f;
    static constexpr float kHeaderHeight = 20.0f;
    static constexpr float kBottomMargin = 5.0f;
    float mExpandedHeight = 0.0f;
    static constexpr float kRowHeight = 25.0f;
    static constexpr float kIndent = 12.0f;
    juce::ToggleButton mExpandButton;
    juce::TextButton mFixAllButton;
    juce::Label mTitleLabel;

private:
    SDLookAndFeel mLookAndFeel;
    juce::Colour mListBackground = juce::Colour::fromString("FF27272d");
};

// The "Validation" page: the last run's warnings and errors, grouped by
// code, with their fixes, and their export as CSV.
class TabPresetValidator : public juce::Component, public juce::Button::Listener, public ObserverSoundDesigner
{
public:
    TabPresetValidator(SoundDesignerModeController& controller, int width, int height);
    ~TabPresetValidator() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void OnPackChanged() override {}
    void OnStateChanged(int32_t& currentTab) override;

    // The findings as shown again (the page's end of a state change).
    void Rebuild();
    void FillContainerComponent(juce::Component& container,
                                const SoundDesign::PresetCheckResultContainer& results);
    void LayoutResultBox(juce::GroupComponent& box, bool otherBoxEmpty, bool wide);
    void DeselectOtherGroups(GroupPresetToValidate* keep);
    // Asks for the file (asynchronously) and writes it.
    void ExportResultsToCsv();
    // The whole CSV text; the file is written from it in one replacement.
    std::string GetResultsCsv() const;
    static void
    WriteResultRows(std::ostream& out,
                    const std::map<int32_t, std::vector<SoundDesign::PresetCheckResult>>& results);

    std::vector<GroupPresetToValidate*> GetGroups(juce::Component& container) const;

    juce::GroupComponent mWarningsBox;
    juce::GroupComponent mErrorsBox;
    juce::Viewport mWarningsViewport;
    juce::Viewport mErrorsViewport;
    juce::Component mWarningsContainer;
    juce::Component mErrorsContainer;
    juce::TextButton mExportButton;

private:
    void DeleteGroups(juce::Component& container);
    SoundDesignerModeController& mController;
    juce::Colour mBackgroundColour = juce::Colour::fromString("FF27272d");
    SDLookAndFeel mLookAndFeel;
    std::unique_ptr<juce::FileChooser> mFileChooser;
};

} // namespace Velkaro::JuceVelkaroLib
