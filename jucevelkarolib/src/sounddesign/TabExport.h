#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/sounddesign/SDLookAndFeel.h"
#include "jucevelkarolib/src/sounddesign/SoundDesignerModeController.h"

namespace Velkaro::JuceVelkaroLib
{

// The "Export" page: five exports of the chosen pack into the export
// folder, and the choice of that folder. Each export is a task of the
// controller; three are written here: the pack as CSV, its comments, and
// the spelling findings of the last validation. The export buttons are
// disabled while any task runs.
class TabExport : public juce::Component, public juce::Button::Listener, public ObserverSoundDesigner
{
public:
    explicit TabExport(SoundDesignerModeController& controller);
    ~TabExport() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void OnPackChanged() override {}
    void OnStateChanged(int32_t& currentTab) override;

    // Task bodies (worker thread).
    void ExportPackToCsv();
    void ExportPackComments();
    void ExportSpellIssues();
    // The end of the folder choice: stores and shows the folder.
    void UseExportFolder(const std::string& path);

    juce::TextButton mYamlButton{"Export to .Yaml"};
    juce::TextButton mInAppButton{"Export to InApp"};
    juce::TextButton mCsvButton{"Export to .CSV"};
    juce::TextButton mCommentsButton{"Export Comments"};
    juce::TextButton mSpellButton{"Spell Issues"};
    juce::TextButton mSelectFolderButton{"Select Folder"};
    juce::Label mFolderLabel;

private:
    std::unique_ptr<juce::FileChooser> mFileChooser;
    SoundDesignerModeController* mController;
    juce::Colour mBackgroundColour = juce::Colour::fromString("FF27272d");
    SDLookAndFeel mLookAndFeel;
};

} // namespace Velkaro::JuceVelkaroLib
