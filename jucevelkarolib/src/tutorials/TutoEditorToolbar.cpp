/*
 * Runs the tutorial editor's toolbar, whose row of controls switches between normal use, title
 * entry and delete confirmation, with the commands behind its menu. Clicks and menu results end in
 * calls to the controller, which holds the loaded tutorial, and to the engine, which holds the
 * tutorial list. Commands that work on the tutorial's file save the loaded model first, since
 * edits may not be on disk yet. The name label doubles as the status line. Archiving and
 * conversion finish later and report through safe pointers, because the toolbar may be gone by
 * then.
 */
#include "jucevelkarolib/src/tutorials/TutoEditorToolbar.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "basictools/AtomicFile.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/ThreadName.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/dialogs/VelkaroDialog.h"
#include "jucevelkarolib/src/host/FileChooserLaunch.h"
#include "jucevelkarolib/src/host/PopupMenuLaunch.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/tutorials/TutoEditorController.h"
#include "jucevelkarolib/src/tutorials/TutoEditorWindow.h"
#include "jucevelkarolib/src/tutorials/TutorialAction.h"
#include "ziptool/src/DeflatedArchive.h"

namespace Velkaro::JuceVelkaroLib::TutoEditor
{

namespace fs = std::filesystem;

namespace
{

constexpr const char* kToolbarNameExistsText = "Name already exists, save under another name.";
constexpr const char* kToolbarInvalidTitleText = "This title cannot name a file, use another one.";

// Decodes the bytes explicitly as UTF-8, because the juce::String constructor that takes a plain
// char pointer expects ASCII and would spoil accented names and paths.
juce::String ToolbarUtf8(const std::string& text)
{
    return juce::String::fromUTF8(text.c_str(), static_cast<int>(text.size()));
}

// Writes the bytes beside the path first and renames them over it, so that
// a failed write leaves whatever was there; a new file is the user's alone.
bool ToolbarWriteWhole(const fs::path& path, const std::string& bytes)
{
    // An empty string coming back counts as success. Any other text is dropped, so callers word
    // their own message.
    return ReplaceFileContents(fs::absolute(path).string(), bytes).empty();
}

// Reads the source into memory before the destination is touched, so a source that cannot be
// opened leaves the destination as it was. An empty source sets a fail bit on the string stream
// only and is still copied, as an empty file.
bool ToolbarCopyWhole(const fs::path& from, const fs::path& to)
{
    std::ifstream in(from, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return !in.bad() && ToolbarWriteWhole(to, bytes.str());
}

// A tutorial name that stays inside the folder it is written to.
bool ToolbarIsPlainName(const std::string& name)
{
    // The exports append ".xml" to the name and join it to a folder, so "a/b" would point into
    // another directory. The leading dot test rules out "..", and hidden files with it.
    return !name.empty() && name.front() != '.' && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

} // namespace

// All controls are created and added hidden, then the menu button and the name label are shown.
// The save button stays hidden until a tutorial is loaded or SetMode returns to normal.
TutoEditorToolbar::TutoEditorToolbar(TutoEditorController& controller, ContentWindow& contentWindow)
    : mController(&controller), mContentWindow(&contentWindow)
{
    mMenuButton.setButtonText("Menu");
    mMenuButton.setColour(juce::TextButton::buttonColourId, juce::Colour(kMenuArgb));
    // JUCE buttons keep only a reference to a look-and-feel and do not own it, which is why the
    // destructor detaches this member again.
    mMenuButton.setLookAndFeel(&mLookAndFeel);
    mTutoNameLabel.setJustificationType(juce::Justification::centred);
    mSaveButton.setButtonText("Save");
    mSaveButton.setColour(juce::TextButton::buttonColourId, juce::Colour(kSaveArgb));
    mSaveButton.setLookAndFeel(&mLookAndFeel);
    mTitlePromptLabel.setText("Define the tutorial title:", juce::dontSendNotification);
    mConfirmTitleButton.setButtonText("Save");
    mCancelTitleButton.setButtonText("Cancel");
    mNameExistsLabel.setText(kToolbarNameExistsText, juce::dontSendNotification);
    mConfirmDeleteButton.setButtonText("Yes");
    mCancelDeleteButton.setButtonText("No");
    mDeletePromptLabel.setText("Delete the current tutorial ?", juce::dontSendNotification);

    for (juce::Button* button :
         {static_cast<juce::Button*>(&mMenuButton), static_cast<juce::Button*>(&mSaveButton),
          static_cast<juce::Button*>(&mConfirmTitleButton), static_cast<juce::Button*>(&mCancelTitleButton),
          static_cast<juce::Button*>(&mConfirmDeleteButton),
          static_cast<juce::Button*>(&mCancelDeleteButton)})
        button->addListener(this);
    // The casts give the braced list a single element type; labels, buttons and an editor would
    // not deduce one on their own.
    for (juce::Component* child :
         {static_cast<juce::Component*>(&mMenuButton), static_cast<juce::Component*>(&mTutoNameLabel),
          static_cast<juce::Component*>(&mSaveButton), static_cast<juce::Component*>(&mTitlePromptLabel),
          static_cast<juce::Component*>(&mTitleEditor), static_cast<juce::Component*>(&mConfirmTitleButton),
          static_cast<juce::Component*>(&mCancelTitleButton),
          static_cast<juce::Component*>(&mNameExistsLabel),
          static_cast<juce::Component*>(&mConfirmDeleteButton),
          static_cast<juce::Component*>(&mCancelDeleteButton),
          static_cast<juce::Component*>(&mDeletePromptLabel)})
        addChildComponent(*child);
    mMenuButton.setVisible(true);
    mTutoNameLabel.setVisible(true);
}

TutoEditorToolbar::~TutoEditorToolbar()
{
    // Destroying a std::thread that is still joinable ends the program, so the worker is waited
    // for here. Closing the editor during an export therefore blocks until the archive is done,
    // and the result it posts then finds a null safe pointer.
    JoinExport();
    mParseDialog.reset();
    mMenuButton.setLookAndFeel(nullptr);
    mSaveButton.setLookAndFeel(nullptr);
}

// Does nothing when no worker was started or it was already joined. Waiting on the message thread
// cannot deadlock, because the worker only posts its result with callAsync and does not wait for
// it to be handled.
void TutoEditorToolbar::JoinExport()
{
    if (mExportWorker.joinable())
        mExportWorker.join();
}

void TutoEditorToolbar::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // Fractions are cut off, so neighbouring parts may not meet exactly: at width 503 the name
    // spans 100 to 401 and the save button starts at 402.
    const auto part = [w](float share) { return static_cast<int>(static_cast<float>(w) * share); };
    mMenuButton.setBounds(0, 0, part(0.2f), h);
    mTutoNameLabel.setBounds(part(0.2f), 0, part(0.6f), h);
    mSaveButton.setBounds(part(0.8f), 0, part(0.2f), h);
    // The title and delete controls lie over the normal ones, which works because SetMode shows
    // one group at a time. Their buttons mix fixed offsets with shares of the width: at width 1000
    // the title buttons start at 400 and 600, the delete buttons at 200 and 400.
    mTitlePromptLabel.setBounds(10, 0, 200, h);
    mTitleEditor.setBounds(200, 0, 200, h);
    mConfirmTitleButton.setBounds(400, 0, part(0.2f), h);
    mCancelTitleButton.setBounds(400 + part(0.2f), 0, part(0.2f), h);
    mNameExistsLabel.setBounds(10, 0, 200, h);
    mDeletePromptLabel.setBounds(10, 0, 200, h);
    mConfirmDeleteButton.setBounds(200, 0, part(0.2f), h);
    mCancelDeleteButton.setBounds(200 + part(0.2f), 0, part(0.2f), h);
}

void TutoEditorToolbar::paint(juce::Graphics& g)
{
    g.fillAll(mBackgroundColour);
}

// Every mode above kModeTitle counts as delete confirmation. mNameExistsLabel belongs to none of
// the groups, so the code that leaves title mode hides it itself. The save button appears in
// normal mode even with no tutorial loaded; SaveCurrent then returns at once.
void TutoEditorToolbar::SetMode(int mode)
{
    mMode = mode;
    const bool normal = mode == kModeNormal;
    const bool title = mode == kModeTitle;
    const bool remove = mode > kModeTitle;
    mMenuButton.setVisible(normal);
    mTutoNameLabel.setVisible(normal);
    mSaveButton.setVisible(normal);
    mTitlePromptLabel.setVisible(title);
    mTitleEditor.setVisible(title);
    mConfirmTitleButton.setVisible(title);
    mCancelTitleButton.setVisible(title);
    mConfirmDeleteButton.setVisible(remove);
    mCancelDeleteButton.setVisible(remove);
    mDeletePromptLabel.setVisible(remove);
    if (mContentWindow != nullptr)
        mContentWindow->ShowStepPanels(normal);
}

void TutoEditorToolbar::buttonClicked(juce::Button* button)
{
    DeclarativeUI::GuardGuiCallback("click", nullptr,
                                    [&]
                                    {
                                        if (button == &mMenuButton)
                                            ShowMenu();
                                        else if (button == &mSaveButton)
                                            SaveCurrent();
                                        else if (button == &mConfirmTitleButton)
                                            ConfirmTitle();
                                        else if (button == &mCancelTitleButton)
                                        {
                                            // Cancelling drops the duplicate request along with
                                            // the prompt. The warning has to be hidden separately
                                            // because SetMode does not handle it.
                                            mIsDuplicate = false;
                                            SetMode(kModeNormal);
                                            mNameExistsLabel.setVisible(false);
                                        }
                                        else if (button == &mConfirmDeleteButton)
                                            DeleteCurrentTutorial();
                                        else if (button == &mCancelDeleteButton)
                                            SetMode(kModeNormal);
                                    });
}

// Fills names with the list the menu is built from and numbers the load entries from
// kFirstLoadItem, so that HandleMenuResult can turn a result back into a name by subtraction. No
// fixed item may use an id in that range, as the switch there tests the fixed ids first. Without
// an engine the names are empty and so is the submenu.
juce::PopupMenu TutoEditorToolbar::BuildMenu(std::vector<std::string>& names) const
{
    names.clear();
    if (const TutorialAction* engine = mController->GetTutoAction())
        names = engine->GetTutorialNames();
    juce::PopupMenu load;
    for (std::size_t i = 0; i < names.size(); ++i)
        load.addItem(kFirstLoadItem + static_cast<int>(i), ToolbarUtf8(names[i]));
    juce::PopupMenu menu;
    menu.addItem(kItemNew, "New");
    menu.addItem(kItemDuplicate, "Duplicate");
    menu.addSubMenu("Load", load);
    menu.addSeparator();
    menu.addItem(kItemParse, kParseItemText);
    menu.addSeparator();
    menu.addItem(kItemDelete, "Delete");
    menu.addItem(kItemExport, "Export");
    menu.addItem(kItemExportAll, "Export All");
    menu.addSeparator();
    menu.addItem(kItemRun, "Run Tuto");
    return menu;
}

void TutoEditorToolbar::ShowMenu()
{
    // The callback shares ownership of the names, so the result is matched against the list the
    // user saw, even if the engine has reloaded its tutorials in the meantime.
    auto names = std::make_shared<std::vector<std::string>>();
    juce::PopupMenu menu = BuildMenu(*names);
    const juce::Component::SafePointer<TutoEditorToolbar> self(this);
    LaunchPopupMenu(
        menu,
        juce::PopupMenu::Options().withTargetComponent(&mMenuButton).withMinimumWidth(mMenuButton.getWidth()),
        [self, names](int result)
        {
            if (self != nullptr)
                DeclarativeUI::GuardGuiCallback("menu", nullptr,
                                                [&] { self->HandleMenuResult(result, *names); });
        });
}

void TutoEditorToolbar::HandleMenuResult(int result, const std::vector<std::string>& names)
{
    switch (result)
    {
    // JUCE reports 0 when the menu is dismissed without a choice.
    case 0:
        return;
    case kItemNew:
    case kItemDuplicate:
        SetMode(kModeTitle);
        // New and Duplicate share one title prompt; ConfirmTitle reads this flag to choose between
        // the template and a copy of the loaded file.
        mIsDuplicate = result == kItemDuplicate;
        return;
    case kItemDelete:
        // This only asks. The file is removed by DeleteCurrentTutorial once the user presses the
        // confirm button.
        SetMode(kModeDelete);
        return;
    case kItemExport:
    case kItemExportAll:
        ChooseExportFolder(result == kItemExportAll);
        return;
    case kItemRun:
        RunCurrentTutorial();
        return;
    case kItemParse:
        OpenParseDialog();
        return;
    default:
        break;
    }
    // A result of kFirstLoadItem + 2 selects names[2]. A result below kFirstLoadItem wraps round
    // to a huge index, which is why the result itself is tested before the index is used.
    const auto index = static_cast<std::size_t>(result - kFirstLoadItem);
    if (result >= kFirstLoadItem && index < names.size())
        LoadTutoFromName(names[index]);
    else
        // This line keeps its own category: log filters and readers select it by that name.
        GetLogger().Log("TutoEditor", CLog::Error, "[ButtonClicked] id ", std::to_string(index),
                        " not found");
}

// Ends any status message as well: the label gets back its text, colour and empty tooltip, and an
// empty mStatus tells SaveCurrent that there is nothing to restore.
void TutoEditorToolbar::ShowName(const std::string& name)
{
    mTutoName = name;
    mStatus.clear();
    mTutoNameLabel.setText(ToolbarUtf8(name), juce::dontSendNotification);
    mTutoNameLabel.setColour(juce::Label::textColourId, juce::Colours::white);
    mTutoNameLabel.setTooltip({});
}

// Takes over the name label but leaves mTutoName alone, so that the name can be put back later.
// The tooltip repeats the message, which may be longer than the label can show. Errors are also
// logged, plain progress messages are not.
void TutoEditorToolbar::ShowStatus(const std::string& message, bool error)
{
    mStatus = message;
    if (error)
        LogError("tutorials", "[TutoEditorToolbar] " + message);
    mTutoNameLabel.setText(ToolbarUtf8(message), juce::dontSendNotification);
    mTutoNameLabel.setColour(juce::Label::textColourId,
                             error ? juce::Colour(kErrorArgb) : juce::Colours::white);
    mTutoNameLabel.setTooltip(ToolbarUtf8(message));
}

// A false result and an exception both become a status message, and callers receive no result.
// Since a successful save can also replace the label's text, a caller with a message of its own
// must show it after this call.
void TutoEditorToolbar::SaveCurrent()
{
    if (!mController->IsTutoLoaded())
        return;
    std::string failure;
    try
    {
        if (!mController->SaveTuto())
            failure = "The tutorial could not be saved to " + mController->GetTutoFilePath() + ".";
    }
    catch (const std::exception& error)
    {
        failure = std::string("The tutorial could not be saved: ") + error.what();
    }
    if (!failure.empty())
        ShowStatus(failure, true);
    else if (!mStatus.empty())
        ShowName(mTutoName);
}

// An exception ends here as a status message, so callers carry on with whatever list the engine
// then holds. Indexes taken from the list before this call must not be used after it.
void TutoEditorToolbar::ReloadEngine()
{
    TutorialAction* engine = mController->GetTutoAction();
    if (engine == nullptr)
        return;
    try
    {
        engine->ReloadTutorials(engine->GetShared());
    }
    catch (const std::exception& error)
    {
        // The file on disk is kept as written; the list holds what was read
        // before the failing file until it is mended.
        GetLogger().Log("tutorials", CLog::Error, "[ReloadEngine] ", error.what());
        ShowStatus("The tutorials could not all be read again; see the log.", true);
    }
}

// An empty result means there is nowhere to write; ConfirmTitle and ParseTutorials both stop on it
// before changing any file.
std::string TutoEditorToolbar::GetTargetFolder() const
{
    const TutorialAction* engine = mController->GetTutoAction();
    if (engine == nullptr)
        return "";
    // Only the user's copy: the engine's own folder is the installed bundle
    // (or, climbing out of it, somewhere no tutorial of ours belongs).
    return TutorialAction::GetUserTutorialFolder(engine->GetTutorialFolder());
}

// Goes from the name to an index in the engine's list, then to the file path that the controller
// loads. A false result from LoadTuto and an exception both end up as text in failure, which is
// shown last.
void TutoEditorToolbar::LoadTutoFromName(const std::string& name)
{
    TutorialAction* engine = mController->GetTutoAction();
    std::string failure;
    if (engine == nullptr)
        GetLogger().Log("tutorials", CLog::Error, "[LoadTutoFromName] mTutoAction is null");
    else if (const int index = engine->FindTutorialByName(name); index < 0)
        // Never another tutorial in its place: a save would then write the
        // wrong file under this name.
        failure = "No tutorial is named " + name + ".";
    else if (const Tutorial* tutorial = engine->GetTutorial(index))
    {
        try
        {
            if (!mController->LoadTuto(tutorial->mPath))
                failure = "The tutorial file " + tutorial->mPath + " no longer exists.";
        }
        catch (const std::exception& error)
        {
            failure = error.what();
        }
    }
    // ShowName has to come before ShowStatus, because it clears the status and would wipe the
    // failure from the label.
    ShowName(name);
    if (!failure.empty())
        ShowStatus(failure, true);
    // The button starts hidden, so the first load reveals it. While a title or delete prompt is
    // open it stays hidden, as it could overlap those controls.
    mSaveButton.setVisible(mMode == kModeNormal);
}

// Decides whether a title can become a file name once ".xml" is added. The length is counted in
// UTF-8 bytes, not characters: 100 two-byte letters already reach the limit. With the extension
// the longest name is 204 bytes, under the 255 that common file systems allow.
bool TutoEditorToolbar::IsValidTitle(const std::string& title)
{
    if (title.empty() || title.size() > 200 || title == "." || title == "..")
        return false;
    const unsigned char first = static_cast<unsigned char>(title.front());
    const unsigned char last = static_cast<unsigned char>(title.back());
    if (first == ' ' || first == '.' || last == ' ' || last == '.')
        return false;
    // The cast matters where char is signed: 0xC3, the first byte of many accented letters, would
    // otherwise be negative and be refused as a control character.
    for (const char c : title)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}

// Writes the new tutorial's file, reloads the engine's list and opens the file in the editor. A
// refusal leaves the title mode and mIsDuplicate as they were, so the user can simply try another
// title.
void TutoEditorToolbar::ConfirmTitle()
{
    const std::string title = mTitleEditor.getText().toStdString();
    // Returns void, which lets each check below show its reason and leave in a single return
    // statement.
    const auto refuse = [this](const char* text)
    {
        mNameExistsLabel.setText(text, juce::dontSendNotification);
        mNameExistsLabel.setVisible(true);
    };
    if (!IsValidTitle(title))
        return refuse(kToolbarInvalidTitleText);
    const std::string folderText = GetTargetFolder();
    if (folderText.empty())
        return refuse("No tutorial folder: the tutorial cannot be created.");
    const fs::path folder(folderText);
    const fs::path file = folder / (title + ".xml");
    std::error_code error;
    const TutorialAction* engine = mController->GetTutoAction();
    // symlink_status looks at the link itself, so even a link whose target is missing counts as a
    // taken name. The engine is asked too, because a tutorial of that name may be stored under a
    // different path.
    if (fs::exists(fs::symlink_status(file, error)) ||
        (engine != nullptr && engine->FindTutorialByName(title) >= 0))
        return refuse(kToolbarNameExistsText);

    // The template also serves a duplicate request made while no tutorial is loaded.
    std::string content = kTemplate;
    if (mIsDuplicate && mController->IsTutoLoaded())
    {
        // The copy is read from disk, so unsaved edits have to be written there first.
        SaveCurrent();
        std::ifstream in(mController->GetTutoFilePath(), std::ios::binary);
        std::ostringstream bytes;
        if (in)
            bytes << in.rdbuf();
        content = bytes.str();
    }
    bool madeFolder = true;
    try
    {
        IPresetManager::CreateFolders(folder.string());
    }
    catch (const std::exception& folderError)
    {
        GetLogger().Log("TutoEditor", CLog::Error, std::string("[ConfirmTitle] ") + folderError.what());
        madeFolder = false;
    }
    // The new file is written while the current tutorial is still loaded, so a failure here leaves
    // the editor on the tutorial it had.
    if (!madeFolder || !ToolbarWriteWhole(file, content))
        return refuse("The tutorial file cannot be written, nothing was changed.");

    // The outgoing tutorial is saved before LoadTuto puts another one in the controller, and the
    // list is read again so that it can include the new file.
    SaveCurrent();
    ReloadEngine();
    std::string failure;
    try
    {
        mController->LoadTuto(file.string());
    }
    catch (const std::exception& loadError)
    {
        failure = loadError.what();
    }
    ShowName(title);
    if (!failure.empty())
        ShowStatus(failure, true);
    mIsDuplicate = false;
    SetMode(kModeNormal);
    mNameExistsLabel.setVisible(false);
    // A refusal may have put another text in the label, so the usual one is restored for the next
    // prompt.
    mNameExistsLabel.setText(kToolbarNameExistsText, juce::dontSendNotification);
}

// std::filesystem::remove does not treat a missing file as an error, so a tutorial whose file is
// already gone is still unloaded. The same happens with an empty path, for which nothing is
// removed and the error stays clear.
void TutoEditorToolbar::DeleteCurrentTutorial()
{
    const std::string path = mController->GetTutoFilePath();
    std::error_code error;
    if (!path.empty())
        fs::remove(path, error);
    // Normal mode comes back before either outcome is reported, because the label that carries the
    // message is hidden in delete mode.
    SetMode(kModeNormal);
    if (error)
    {
        // The model stays: the author still has the tutorial the file holds.
        ShowStatus("The tutorial file " + path + " cannot be deleted (" + error.message() + ").", true);
        return;
    }
    mController->UnloadTuto();
    ShowName("");
}

void TutoEditorToolbar::RunCurrentTutorial()
{
    if (!mController->IsTutoLoaded())
        return;
    // The engine starts tutorials from its own list, which it reads from the files. The edits must
    // therefore be saved first and the list reloaded after that; in the other order the run would
    // use the earlier text.
    SaveCurrent();
    TutorialAction* engine = mController->GetTutoAction();
    if (engine == nullptr)
        return;
    ReloadEngine();
    // Looked up again: the list was just read anew.
    const int index = engine->FindTutorialByPath(mController->GetTutoFilePath());
    if (index < 0)
    {
        ShowStatus("The tutorial is not in the tutorial list and cannot be run.", true);
        return;
    }
    try
    {
        engine->StartTutorial(static_cast<std::size_t>(index));
    }
    catch (const std::exception& error)
    {
        ShowStatus(std::string("The tutorial cannot be run: ") + error.what(), true);
    }
}

void TutoEditorToolbar::ChooseExportFolder(bool all)
{
    // Held as a member because the chooser has to outlive this call until its callback runs. A
    // later export request replaces it.
    mFolderChooser = std::make_unique<juce::FileChooser>(
        all ? "Export all tutorials into: " : "Export current tutorial into: ", juce::File(), "*");
    const juce::Component::SafePointer<TutoEditorToolbar> self(this);
    LaunchFileChooser(*mFolderChooser,
                      juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                      [self, all](const juce::FileChooser& chooser)
                      {
                          if (self == nullptr)
                              return;
                          const juce::Array<juce::File> results = chooser.getResults();
                          // A cancelled chooser returns no files, so the export ends without a
                          // message.
                          if (results.isEmpty() || results[0].getFullPathName().isEmpty())
                              return;
                          const std::string folder = results[0].getFullPathName().toStdString();
                          DeclarativeUI::GuardGuiCallback("export", nullptr,
                                                          [&]
                                                          {
                                                              if (all)
                                                                  self->ExportAll(folder);
                                                              else
                                                                  self->ExportCurrent(folder);
                                                          });
                      });
}

// Copies the saved file under its listed name, or under its own file name when it is not in the
// list or the listed name is not plain. For example, intro.xml listed as "First steps" becomes
// "First steps.xml", but listed as "Mix/EQ" it stays "intro.xml".
bool TutoEditorToolbar::ExportCurrent(const std::string& folder)
{
    if (!mController->IsTutoLoaded())
    {
        ShowStatus("No tutorial is loaded: nothing to export.", true);
        return false;
    }
    SaveCurrent();
    const std::string path = mController->GetTutoFilePath();
    std::string name = fs::path(path).stem().string();
    if (const TutorialAction* engine = mController->GetTutoAction())
    {
        const int index = engine->FindTutorialByPath(path);
        const std::vector<std::string> names = engine->GetTutorialNames();
        if (index >= 0 && static_cast<std::size_t>(index) < names.size() && ToolbarIsPlainName(names[index]))
            name = names[static_cast<std::size_t>(index)];
    }
    const fs::path destination = fs::path(folder) / (name + ".xml");
    if (!ToolbarCopyWhole(path, destination))
    {
        ShowStatus("The tutorial could not be exported to " + destination.string() + ".", true);
        return false;
    }
    ShowStatus("Tutorial exported to " + destination.string(), false);
    return true;
}

// Copies the tutorials and presets into a time-stamped folder on the calling thread, then leaves
// the zipping to a worker. A true result means that the archive was started, not that it was
// written; the outcome appears later in the status label.
bool TutoEditorToolbar::ExportAll(const std::string& folder)
{
    const TutorialAction* engine = mController->GetTutoAction();
    if (engine == nullptr)
    {
        ShowStatus("No tutorial list: nothing to export.", true);
        return false;
    }
    // The flag is cleared by the callback posted to the message thread, not by the worker, so the
    // worker itself does not touch it.
    if (mExportRunning)
    {
        ShowStatus("An export is still being written.", true);
        return false;
    }
    SaveCurrent();
    std::error_code error;
    const fs::path exportFolder =
        fs::path(folder) / (std::string(kExportPrefix) + TutoEditorController::GetTimeStamp());
    const fs::path presets = exportFolder / "presets";
    // create_directory returns false without an error when the folder already exists, so testing
    // the result as well keeps an export from mixing with an earlier one of the same name.
    if (!fs::create_directory(exportFolder, error) || error || !fs::create_directory(presets, error) || error)
    {
        ShowStatus("The export folder " + exportFolder.string() + " cannot be created.", true);
        return false;
    }
    std::string failure;
    // A failed copy does not end the loop, so the remaining tutorials are still written. The last
    // failure is the one reported, and it stops the export before any archive is made, leaving the
    // folder on disk.
    for (const auto& [path, name] : engine->GetTutorialPathsAndNames())
        if (!ToolbarIsPlainName(name) || !ToolbarCopyWhole(path, exportFolder / (name + ".xml")))
            failure = "The tutorial " + name + " could not be exported.";
    const fs::path presetsFolder(mController->GetTutoPresetsFolder());
    // A missing presets folder is no failure; the tutorials are then exported with an empty
    // "presets" folder.
    if (fs::is_directory(presetsFolder, error))
        for (fs::directory_iterator it(presetsFolder, error), end; !error && it != end; it.increment(error))
        {
            std::error_code typeError;
            // Only the presets themselves: a link or a folder would take the
            // archive outside the tutorials' presets.
            if (fs::symlink_status(it->path(), typeError).type() != fs::file_type::regular)
                continue;
            fs::copy_file(it->path(), presets / it->path().filename(), typeError);
            if (typeError)
                failure = "The preset " + it->path().filename().string() + " could not be exported.";
        }
    if (!failure.empty())
    {
        ShowStatus(failure, true);
        return false;
    }

    // A worker that has finished is still joinable, and assigning a new thread over a joinable one
    // would end the program. The wait is short, as mExportRunning is already false by now.
    JoinExport();
    mExportRunning = true;
    ShowStatus("Exporting the tutorials...", false);
    const juce::Component::SafePointer<TutoEditorToolbar> self(this);
    const std::string source = exportFolder.string();
    // The worker gets its own copies of the path and the safe pointer. It only carries the pointer
    // along; the test for null happens on the message thread, where components live and die.
    mExportWorker = std::thread(
        [self, source]
        {
            NameCurrentThread("Tavorin export");
            bool written = false;
            try
            {
                Velkaro::DeflatedArchive archive;
                // The chain stops at the first failure, so Commit is not reached unless the
                // archive was created and the whole folder added.
                written = archive.Create(source + ".zip") && archive.AddDirectory(source) && archive.Commit();
            }
            catch (...)
            {
                // An exception that left the thread function would end the program, so it becomes
                // an ordinary failed result.
                written = false;
            }
            // JUCE components may be changed only on the message thread, so the result is posted
            // there.
            juce::MessageManager::callAsync(
                [self, source, written]
                {
                    if (self == nullptr)
                        return;
                    self->mExportRunning = false;
                    if (written)
                        self->ShowStatus("Tutorials exported to " + source + ".zip", false);
                    else
                        self->ShowStatus("The archive " + source + ".zip could not be written.", true);
                });
        });
    return true;
}

void TutoEditorToolbar::OpenParseDialog()
{
    mParseDialog = std::make_unique<VelkaroDialog>("TEST", 500, 150, this, true);
    mParseDialog->SetTitle("Parse Tutorials from Google Docs");
    mParseDialog->SetMessage(
        "WARNING ! Parsing tutorials from Google Docs will erase the current ones, hence deleting zones and "
        "linked presets. A backup will be created in the tutorial root folder.",
        -1);
    // ParseTutorials reads the field back by kIdFieldName, so both places must use the same key.
    mParseDialog->AddTextEditor(kIdFieldName, "Tuto ID", "Tuto ID", 75, 150, {}, false);
    const juce::Component::SafePointer<TutoEditorToolbar> self(this);
    mParseDialog->AddButton("Parse", [self](VelkaroDialog& dialog)
                            { return self != nullptr && self->ParseTutorials(dialog); });
    mParseDialog->ShowModal();
}

// Checks the input, starts the converter and returns while it works. The result is false on every
// path, even after a successful start; the completion callback reports the outcome and hides the
// dialog on success.
bool TutoEditorToolbar::ParseTutorials(VelkaroDialog& dialog)
{
    dialog.CollectValues();
    const std::string identifier = dialog.GetAttributeValue(kIdFieldName);
    if (identifier.empty())
    {
        dialog.SetMessage("Error parsing the tutorial (internal).", -1);
        return false;
    }
    // A second run is refused because it would be given the same target folder as the one still
    // working.
    if (mConverter.IsRunning())
    {
        dialog.SetMessage("The tutorials are being parsed, please wait.", -1);
        return false;
    }
    // The program and token paths are formed by plain concatenation with no separator added, so
    // one must already be part of the joined texts.
    const std::string converterFolder = TutoConverter::GetConverterFolder();
    std::error_code error;
    if (!fs::is_directory(converterFolder, error))
    {
        dialog.SetMessage("The parser hasn't been found in : " + converterFolder, -1);
        return false;
    }
    const std::string target = GetTargetFolder();
    if (target.empty())
    {
        dialog.SetMessage("Error parsing the tutorial (internal).", -1);
        return false;
    }
    // The backup then holds the latest edits.
    SaveCurrent();
    const juce::Component::SafePointer<TutoEditorToolbar> self(this);
    // The dialog has its own safe pointer because it can go away while the toolbar lives on. The
    // tutorials are then still reloaded, just without a message.
    const juce::Component::SafePointer<VelkaroDialog> shown(&dialog);
    const bool started =
        mConverter.Start(converterFolder + TutoConverter::kProgramName, identifier,
                         converterFolder + TutoConverter::kTokenName, target, mConverterTimeLimitMs,
                         [self, shown](const TutoConverter::Result& result)
                         {
                             if (self == nullptr)
                                 return;
                             DeclarativeUI::GuardGuiCallback(
                                 "parse", nullptr,
                                 [&]
                                 {
                                     // Edits made during the run are saved before the list is read
                                     // again. A failed run skips both steps.
                                     if (result.success)
                                     {
                                         // Unless the run moved it to the backup.
                                         std::error_code missing;
                                         // Saving after the file was moved away could write the
                                         // old tutorial back among the new ones.
                                         if (fs::exists(self->mController->GetTutoFilePath(), missing))
                                             self->SaveCurrent();
                                         self->ReloadEngine();
                                     }
                                     if (VelkaroDialog* dialog = shown.getComponent())
                                     {
                                         // After a failure the dialog stays open with the message,
                                         // so the user can read it.
                                         dialog->SetMessage(result.message, -1);
                                         if (result.success)
                                             dialog->Hide("");
                                     }
                                 });
                         });
    dialog.SetMessage(started ? "Parsing the tutorials, please wait..."
                              : "The parser could not be started; the tutorials were left as they were.",
                      -1);
    return false;
}

} // namespace Velkaro::JuceVelkaroLib::TutoEditor
