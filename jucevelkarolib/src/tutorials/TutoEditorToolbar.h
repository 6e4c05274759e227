#pragma once

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/tutorials/TELookAndFeel.h"
#include "jucevelkarolib/src/tutorials/TutoConverter.h"

namespace Velkaro::JuceVelkaroLib
{
class TutoEditorController;
class VelkaroDialog;
} // namespace Velkaro::JuceVelkaroLib

namespace Velkaro::JuceVelkaroLib::TutoEditor
{

class ContentWindow;

// The strip along the top of the tutorial editor's left column: a menu of
// whole-tutorial operations (new, duplicate, load, convert, delete, export,
// export all, run), the current tutorial's name and "Save". It shows one of
// three rows at a time: the normal row, the title entry of a new tutorial
// and the confirmation of a delete.
//
// New tutorials are written under the per-user root, never into the bundle.
// The menu, the folder chooser and the converter dialog never run a modal
// loop: their answers arrive later, to a toolbar that may be gone by then
// (they hold it by SafePointer). The export archive is written on a worker
// thread; the converter runs as a child process. Outcomes the author must
// know of (a refused title, a failed write, an export's end) are shown in
// the name label and logged. Nothing a handler does throws into the toolkit.
// GUI message thread only.
class TutoEditorToolbar : public juce::Component, public juce::Button::Listener
{
public:
    enum Mode : int
    {
        kModeNormal = 0,
        kModeTitle = 1,
        kModeDelete = 2,
    };
    enum MenuItem : int
    {
        kItemNew = 1,
        kItemDuplicate = 2,
        kItemDelete = 3,
        kItemExport = 4,
        kItemExportAll = 5,
        kItemRun = 6,
        kItemParse = 7,
        kFirstLoadItem = 8,
    };
    static constexpr juce::uint32 kBackgroundArgb = 0xFF27272Du;
    static constexpr juce::uint32 kMenuArgb = 0xFF00008Bu;
    static constexpr juce::uint32 kSaveArgb = 0xFF008000u;
    static constexpr juce::uint32 kErrorArgb = 0xFFFF6060u;
    static constexpr const char* kParseItemText = "Parse Google Docs";
    static constexpr const char* kExportPrefix = "export_tutorials_";
    static constexpr const char* kIdFieldName = "tuto_id";
    // The whole template of a new tutorial: one empty step.
    static constexpr const char* kTemplate = "<rootnode>\n\t<screen cond=\"next\" title=\"Empty Title\">\n\t"
                                             "</screen>\n</rootnode>";

    TutoEditorToolbar(TutoEditorController& controller, ContentWindow& contentWindow);
    ~TutoEditorToolbar() override;

    void resized() override;
    void paint(juce::Graphics& g) override;
    void buttonClicked(juce::Button* button) override;

    void SetMode(int mode);
    int GetMode() const noexcept { return mMode; }

    // The menu as it would show now, and what choosing an item of it does.
    juce::PopupMenu BuildMenu(std::vector<std::string>& names) const;
    void HandleMenuResult(int result, const std::vector<std::string>& names);

    void LoadTutoFromName(const std::string& name);
    // The confirmation of the title entry: a new or duplicated tutorial.
    void ConfirmTitle();
    void DeleteCurrentTutorial();
    void RunCurrentTutorial();
    // The exports into a chosen folder (the folder chooser's answer).
    bool ExportCurrent(const std::string& folder);
    bool ExportAll(const std::string& folder);
    bool IsExporting() const noexcept { return mExportRunning; }

    void OpenParseDialog();
    // The dialog's "Parse": checks, then starts the converter. False keeps
    // the dialog open; a run that succeeds closes it when it ends.
    bool ParseTutorials(VelkaroDialog& dialog);
    VelkaroDialog* GetParseDialog() const noexcept { return mParseDialog.get(); }
    TutoConverter& GetConverter() noexcept { return mConverter; }
    // Where new tutorials go: the user's copy of the engine's folder; empty
    // without an engine or when that folder has no per-user copy (a new
    // tutorial is then refused, never written into the bundle).
    std::string GetTargetFolder() const;
    // The converter's time limit, for a run that may not hang the editor
    // for ever.
    void SetConverterTimeLimit(int milliseconds) noexcept { mConverterTimeLimitMs = milliseconds; }

    // A title a tutorial file may be named after: not empty, no separator,
    // control character, leading or trailing blank or dot.
    static bool IsValidTitle(const std::string& title);

    // ---- The children, for the editor's tests.
    juce::TextButton& GetMenuButton() noexcept { return mMenuButton; }
    juce::Label& GetTutoNameLabel() noexcept { return mTutoNameLabel; }
    juce::TextButton& GetSaveButton() noexcept { return mSaveButton; }
    juce::Label& GetTitlePromptLabel() noexcept { return mTitlePromptLabel; }
    juce::TextEditor& GetTitleEditor() noexcept { return mTitleEditor; }
    juce::TextButton& GetConfirmTitleButton() noexcept { return mConfirmTitleButton; }
    juce::TextButton& GetCancelTitleButton() noexcept { return mCancelTitleButton; }
    juce::Label& GetNameExistsLabel() noexcept { return mNameExistsLabel; }
    juce::TextButton& GetConfirmDeleteButton() noexcept { return mConfirmDeleteButton; }
    juce::TextButton& GetCancelDeleteButton() noexcept { return mCancelDeleteButton; }
    juce::Label& GetDeletePromptLabel() noexcept { return mDeletePromptLabel; }
    bool IsDuplicate() const noexcept { return mIsDuplicate; }
    // The last outcome shown in the name label; empty after a plain action.
    const std::string& GetStatus() const noexcept { return mStatus; }

private:
    void ShowMenu();
    void ChooseExportFolder(bool all);
    void ShowName(const std::string& name);
    void ShowStatus(const std::string& message, bool error);
    void SaveCurrent();
    void ReloadEngine();
    void JoinExport();

    TutoEditorController* mController;
    ContentWindow* mContentWindow;
    TELookAndFeel mLookAndFeel;
    juce::TextButton mMenuButton;
    juce::Label mTutoNameLabel;
    juce::TextButton mSaveButton;
    juce::Label mTitlePromptLabel;
    juce::TextEditor mTitleEditor;
    juce::TextButton mConfirmTitleButton;
    juce::TextButton mCancelTitleButton;
    juce::Label mNameExistsLabel;
    juce::TextButton mConfirmDeleteButton;
    juce::TextButton mCancelDeleteButton;
    juce::Label mDeletePromptLabel;
    std::unique_ptr<VelkaroDialog> mParseDialog;
    juce::Colour mBackgroundColour{kBackgroundArgb};
    bool mIsDuplicate = false;

    int mMode = kModeNormal;
    std::string mTutoName;
    std::string mStatus;
    std::unique_ptr<juce::FileChooser> mFolderChooser;
    TutoConverter mConverter;
    int mConverterTimeLimitMs = TutoConverter::kDefaultTimeLimitMs;
    std::thread mExportWorker;
    bool mExportRunning = false;
};

} // namespace Velkaro::JuceVelkaroLib::TutoEditor
