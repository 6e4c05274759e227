/*
 * Runs the project panel: slots and menu choices become calls on the ProjectController, with the
 * save popup asking for names and the message popup for confirmations or refusals. The panel is
 * built first, then finds its own children, and finally looks up the popups and the project list
 * under the root view before it registers itself with the controller. Answers arrive later through
 * callbacks, which hold a SafePointer because the panel may be gone by then. The name, the
 * modified mark and the date shown are read back from the controller on each update.
 */
#include "jucevelkarolib/src/project/ProjectComponent.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include "basictools/Log.h"
#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/host/FileChooserLaunch.h"
#include "jucevelkarolib/src/host/PopupMenuLaunch.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/BrowserToolbarPreset.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/project/IPlaylistPresetEditor.h"
#include "jucevelkarolib/src/project/ProjectController.h"
#include "jucevelkarolib/src/project/ProjectList.h"
#include "jucevelkarolib/src/project/ProjectSavePopup.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// Lengths are in bytes, not characters. A name of 23 bytes or more is cut to at most 19 and gets
// three dots, so the result has at most 22 bytes, or 23 with the modified mark.
constexpr size_t kLongNameBytes = 23;
constexpr size_t kCutBytes = 19;

// Replaces whatever standard exception the manager throws for a missing browser by one
// runtime_error, the same that Create throws without a preset manager.
PresetBrowserController& PanelBrowserOf(IPresetManager& manager)
{
    try
    {
        return manager.GetPresetBrowserController();
    }
    catch (const std::exception&)
    {
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    }
}

} // namespace

ProjectComponent::ProjectComponent(const std::string& name, IPresetManager& presetManager)
    : SmartComponent(name), mPresetManager(presetManager)
{
    mBrowser = &PanelBrowserOf(presetManager);
    mController = &mBrowser->GetProjectController();
    using namespace DeclarativeUI;
    // Wraps a slot's work so that it runs through GuardGuiCallback under the slot's name. The work
    // is moved into the returned function, which therefore stays valid after the constructor's
    // locals are gone; what is kept as a bare pointer, so it must be a string literal or live as
    // long.
    const auto guarded = [this](const char* what, std::function<void()> work)
    { return [this, what, work = std::move(work)] { GuardGuiCallback(what, this, work); }; };
    RegisterSlot<void()>("SaveProject", e_void_void, guarded("SaveProject", [this] { SaveProject(); }));
    RegisterSlot<void()>("SaveProjectAs", e_void_void, guarded("SaveProjectAs", [this] { SaveProjectAs(); }));
    RegisterSlot<void()>("NewProject", e_void_void, guarded("NewProject", [this] { NewProject(); }));
    RegisterSlot<void()>("LoadDemoProject", e_void_void,
                         guarded("LoadDemoProject", [this] { OpenDemoProject(); }));
    RegisterSlot<void()>(
        "RestoreUserDemoProject", e_void_void,
        guarded("RestoreUserDemoProject", [this] { mController->RestoreUserDemoProject(); }));
    // The slot's signature carries an int, which guarded cannot wrap, so the guard is written out
    // here. The number itself is not used: a change in the playlists only refreshes the date line.
    RegisterSlot<void(int)>(
        "PlaylistNbChanged", e_void_int,
        [this](int) { GuardGuiCallback("PlaylistNbChanged", this, [this] { UpdateProjectDate(); }); });
    RegisterSlot<void()>("ShowCurrentConcertMenu", e_void_void,
                         guarded("ShowCurrentConcertMenu", [this] { ShowCurrentConcertMenu(); }));
}

ProjectComponent::~ProjectComponent()
{
    // Unregisters only itself: when another panel has registered with the controller in the
    // meantime, that registration must stay. The controller has to outlive the panel for this
    // call.
    if (mController != nullptr && mController->GetProjectComponent() == this)
        mController->SetProjectComponent(nullptr);
}

std::unique_ptr<DeclarativeUI::SmartComponent>
ProjectComponent::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    // Tested before the reference is formed, since the constructor takes the manager by reference
    // and could no longer detect a null.
    if (shared.mPresetManager == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    auto panel = std::make_unique<ProjectComponent>(name, *shared.mPresetManager);
    if (node != nullptr)
        panel->SetSpecificAttributes(node, shared);
    return panel;
}

void ProjectComponent::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // A GUI description may leave these children out. Each pointer is then null, and the code that
    // uses one tests it first.
    mSaveContainer = FindChild("Save Current Project Container", true, 0);
    mMenuButton = FindChild("Current Concert Menu Button", true, 0);
    mNameDisplay = FindChild("Current Concert Name Display", true, 0);
    mDescriptionDisplay = FindChild("Current Concert Description", true, 0);
    mButtonsGroup = FindChild("Project Panel Buttons", true, 0);
}

void ProjectComponent::InitAfterAllGUILoaded(juce::Component* rootView)
{
    SmartComponent::InitAfterAllGUILoaded(rootView);
    auto* root = dynamic_cast<DeclarativeUI::SmartComponent*>(rootView);
    // Gives null both for a name that is not found and for a root that is no SmartComponent. The
    // dynamic_cast of a null pointer is null again, so the tests below cover a missing component
    // and one of the wrong type alike.
    const auto find = [root](const char* name)
    { return root != nullptr ? root->FindChild(name, true, 0) : nullptr; };
    mSavePopup = dynamic_cast<ProjectSavePopup*>(find(ProjectSavePopup::kName));
    if (mSavePopup == nullptr)
        throw std::runtime_error("Mandatory component ProjectSavePopup not found, projects are disabled.");
    mMessagePopup = dynamic_cast<MessagePopup*>(find(MessagePopup::kName));
    if (mMessagePopup == nullptr)
        throw std::runtime_error("Mandatory component MessagePopup not found  in BrowserToolbarPreset");
    mProjectList = dynamic_cast<ProjectList*>(find(ProjectList::kName));
    if (mProjectList == nullptr)
        throw std::runtime_error("Mandatory component Project List not found  in BrowserToolbarPreset");
    // The playlist view is optional here: the menu's playlist-preset entry
    // is offered only with it. The view's class lives above this layer; its
    // preset operations are reached through the interface it implements. A
    // component of that name that is no playlist view is a broken GUI.
    mPlaylistsFilter = find("Playlists Filter");
    mPlaylistEditor = dynamic_cast<IPlaylistPresetEditor*>(mPlaylistsFilter);
    if (mPlaylistsFilter != nullptr && mPlaylistEditor == nullptr)
        throw std::runtime_error("Mandatory component Playlists Filter not found  in BrowserToolbarPreset");
    // Registered only after the mandatory lookups have succeeded: an exception above leaves the
    // controller without a pointer to a panel that lacks its popups or its list.
    mController->SetProjectComponent(this);
    const std::string stored = mController->GetStoredCurrentProjectName();
    UpdateProjectName(stored.empty() ? kUnsavedName : stored);
}

std::string ProjectComponent::DisplayedName(const std::string& name, bool modified)
{
    std::string text = name;
    if (text.size() >= kLongNameBytes)
    {
        // Byte 19 is the first one dropped. When it is a UTF-8 continuation byte (10xxxxxx), the
        // cut would fall inside a character, so it moves back to that character's first byte: for
        // a two-byte character at 18 and 19 the cut becomes 18 and the character is dropped whole.
        // A plain 22-byte name does not get here.
        size_t cut = kCutBytes;
        // Back to the start of a character: a cut never splits one.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text = text.substr(0, cut) + "...";
    }
    // The mark is added after the cut, so a shortened name still shows it.
    if (modified)
        text += "*";
    return text;
}

// Turns a decimal count of seconds since the epoch into the line shown under the name, in local
// time; "86400" gives "Last updated on 02/01/1970" where local time is UTC. Text that cannot be
// converted gives an empty line rather than an error.
std::string ProjectComponent::DateLine(const std::string& seconds)
{
    // strtoull would accept leading spaces and a sign, and would turn "-1" into a huge value, so
    // anything but digits is turned away first.
    if (seconds.empty() || seconds.find_first_not_of("0123456789") != std::string::npos)
        return {};
    // strtoull sets errno on overflow but does not clear it on success, so an old value must be
    // removed first. A text such as "99999999999999999999" is all digits yet exceeds 64 bits, and
    // is caught only by this test.
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(seconds.c_str(), &end, 10);
    if (errno != 0 || end == nullptr || *end != '\0')
        return {};
    const std::time_t when = static_cast<std::time_t>(value);
    std::tm local{};
    if (::localtime_r(&when, &local) == nullptr)
        return {};
    char text[32] = {};
    // strftime returns 0 when the text does not fit, and the buffer's content is then unspecified.
    if (std::strftime(text, sizeof(text), "%d/%m/%Y", &local) == 0)
        return {};
    return std::string("Last updated on ") + text;
}

void ProjectComponent::UpdateProjectName(const std::string& name)
{
    if (mNameDisplay == nullptr)
        return;
    // An empty name means there is no current project any more, so an open playlist view is
    // closed. This waits until the controller is initialized.
    if (name.empty() && mProjectList != nullptr && mController->IsInitialized())
        mProjectList->ClosePlaylistView();
    const bool modified = mController->IsProjectModified();
    // The save controls show only while there are changes to save, in step with the star after the
    // name.
    if (mSaveContainer != nullptr)
        mSaveContainer->setVisible(modified);
    // No current project (none stored at start-up, or the current one
    // deleted): the panel names the unsaved one rather than show nothing.
    mNameDisplay->SetText(DisplayedName(name.empty() ? kUnsavedName : name, modified));
    mNameDisplay->repaint();
    if (mButtonsGroup != nullptr)
    {
        // Placed after SetText, so that the buttons follow the right edge the name display has
        // now. Only the horizontal position changes, and the new bounds are then stored.
        mButtonsGroup->setTopLeftPosition(mNameDisplay->getRight(), mButtonsGroup->getY());
        mButtonsGroup->StoreBoundsInParent();
    }
    UpdateProjectDate();
}

void ProjectComponent::UpdateProjectDate()
{
    if (mDescriptionDisplay == nullptr)
        return;
    mDescriptionDisplay->SetText(DateLine(mController->GetCurrentProjectDate()));
    mDescriptionDisplay->repaint();
}

void ProjectComponent::OpenDemoProject()
{
    // The question is asked only when a modified preset would be lost. Without the popup the demo
    // opens directly.
    if (!mPresetManager.IsModified() || mMessagePopup == nullptr)
    {
        mController->LoadDemoProject();
        return;
    }
    const juce::Component::SafePointer<ProjectComponent> self(this);
    // The popup is shared with ShowRefusal and PromptSaveBeforeAction, so it is reset before its
    // texts, buttons and outside-click setting are filled in.
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Warning");
    mMessagePopup->mIgnoreOutsideClick = true;
    mMessagePopup->SetMessage("Opening the demo will override your current preset. Make sure you have saved "
                              "your modifications before continuing.");
    mMessagePopup->SetButton(
        0, "Ok",
        [self]
        {
            // Once this popup has closed: the opening may ask about the
            // current project in it.
            juce::MessageManager::callAsync(
                [self]
                {
                    // Tested inside the posted call and not before it, because the panel can be
                    // deleted while the message waits in the queue.
                    if (self != nullptr)
                        DeclarativeUI::GuardGuiCallback("LoadDemoProject", self.getComponent(),
                                                        [&] { self->mController->LoadDemoProject(); });
                });
            return true;
        },
        true, true);
    mMessagePopup->SetButton(
        1, "Cancel", [] { return true; }, true, true);
    mMessagePopup->SetEscapeButton(1);
    mMessagePopup->Show({});
}

// Asks whether to save before an action. "No" runs the action alone, "Yes" calls SaveProject
// before it. The action may be empty, and its own result is not used. It is copied into both
// buttons, so it must own or guard what it refers to until the user answers. Without the message
// popup, neither the question nor the action takes place.
void ProjectComponent::PromptSaveBeforeAction(const std::string& message, std::function<bool()> action)
{
    if (mMessagePopup == nullptr)
        return;
    const juce::Component::SafePointer<ProjectComponent> self(this);
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Warning");
    mMessagePopup->SetMessage(message);
    mMessagePopup->SetButton(
        1, "No",
        [action]
        {
            if (action)
                action();
            return true;
        },
        true, true);
    mMessagePopup->SetButton(
        0, "Yes",
        [self, action]
        {
            if (self != nullptr)
                self->SaveProject();
            if (action)
                action();
            return true;
        },
        true, true);
    mMessagePopup->Show({});
}

void ProjectComponent::SaveProject()
{
    // A project with no stored name has nowhere to be saved to yet, so the user is asked for a
    // name first.
    if (!mController->GetStoredCurrentProjectName().empty())
    {
        mController->SaveProject();
        return;
    }
    LogNotice("project", "Trying to save a new project. Redirecting to SaveAs.");
    SaveProjectAs();
}

void ProjectComponent::ShowRefusal(const std::string& message)
{
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Action canceled");
    mMessagePopup->SetMessage(message);
    mMessagePopup->SetButton(
        1, "Ok", [] { return true; }, false, true);
    mMessagePopup->Show({});
}

void ProjectComponent::SaveProjectAs()
{
    if (mSavePopup == nullptr)
        return;
    const juce::Component::SafePointer<ProjectComponent> self(this);
    // The proposal differs from the current name: "Live" is offered as "Live Copy".
    mSavePopup->SetTexts(mController->GetCurrentProjectName() + " Copy", "Save As");
    mSavePopup->Open(
        [self](const std::string& name)
        {
            if (self == nullptr)
                return;
            ProjectController& projects = *self->mController;
            std::string message;
            // The name is checked when the user confirms it, and message receives the reason that
            // ShowRefusal then displays.
            if (projects.IsProjectNameAvailable(name, projects.GetItemWord(), message))
                projects.SaveProjectAs(name);
            else
                self->ShowRefusal(message);
        },
        {});
    if (mProjectList != nullptr)
        mProjectList->UpdateList();
}

void ProjectComponent::NewProject()
{
    if (mSavePopup == nullptr)
        return;
    // Counted when the dialog is requested, so a dialog that is cancelled counts too.
    mPresetManager.IncrementUsageStatistic("Concert", "New");
    const juce::Component::SafePointer<ProjectComponent> self(this);
    mSavePopup->SetTexts({}, "New " + mController->GetItemWord());
    mSavePopup->Open(
        [self](const std::string& name)
        {
            if (self == nullptr)
                return;
            ProjectController& projects = *self->mController;
            std::string message;
            if (projects.IsProjectNameAvailable(name, projects.GetItemWord(), message))
                projects.CreateNewProject(name, false, true);
            else
                self->ShowRefusal(message);
        },
        {});
}

// The ids are the contract with HandleMenuResult, and ShowCurrentConcertMenu places its separators
// by them: a changed id must be changed in all three. Entries 7 and 10 depend on the state at the
// moment the menu opens.
std::vector<ProjectComponent::MenuEntry> ProjectComponent::BuildMenuEntries() const
{
    const std::string& word = mController->GetItemWord();
    std::vector<MenuEntry> entries{
        {1, "Save " + word + " As"}, {2, "Rename " + word}, {3, "Revert changes on " + word},
        {4, "Import Preset"},        {5, "Export " + word}, {6, "Delete " + word}};
    if (mPlaylistEditor != nullptr && mPlaylistEditor->CanSaveSelectedPresetAs())
        entries.push_back({7, "Save Preset As"});
    float bypass = 1.0f;
    // A preference that was never stored counts as 1, so the entry starts out ticked. A stored 0
    // unticks it and also removes "Update Preset" from the menu.
    const bool ticked =
        !mPresetManager.GetFloatPreference(PlaylistController::kAutosaveBypassPreference, bypass) ||
        bypass == 1.0f;
    entries.push_back({9, "Revert changes when switching Preset", ticked});
    if (ticked)
        entries.push_back({10, "Update Preset"});
    return entries;
}

void ProjectComponent::ShowCurrentConcertMenu()
{
    juce::PopupMenu menu;
    for (const MenuEntry& entry : BuildMenuEntries())
    {
        if (entry.mId == 7 || entry.mId == 9)
            menu.addSeparator();
        // JUCE reserves item id 0 for a menu closed without a choice, so the entries start at 1
        // and a dismissal ends in the default case of HandleMenuResult.
        menu.addItem(entry.mId, entry.mText, true, entry.mTicked);
    }
    juce::PopupMenu::Options options;
    if (mMenuButton != nullptr)
        options = options.withTargetComponent(mMenuButton);
    const juce::Component::SafePointer<ProjectComponent> self(this);
    LaunchPopupMenu(menu, options,
                    [self](int id)
                    {
                        if (self != nullptr)
                            DeclarativeUI::GuardGuiCallback("ShowCurrentConcertMenu", self.getComponent(),
                                                            [&] { self->HandleMenuResult(id); });
                    });
}

void ProjectComponent::HandleMenuResult(int id)
{
    // A copy, since the rename callback below keeps the name until the popup is answered, when the
    // controller's current project may be another.
    const std::string current = mController->GetCurrentProjectName();
    const std::string& word = mController->GetItemWord();
    switch (id)
    {
    case 1:
        SaveProjectAs();
        break;
    case 2:
        if (mSavePopup != nullptr)
        {
            const juce::Component::SafePointer<ProjectComponent> self(this);
            mSavePopup->SetTexts(current, "Rename " + word);
            mSavePopup->Open(
                [self, current](const std::string& name)
                {
                    if (self != nullptr)
                        self->RenameProject(current, name);
                },
                {});
        }
        break;
    case 3:
        // Reverting means loading the current project again from its stored state.
        mController->LoadProject(current, true, true, true);
        break;
    case 4:
        // The playlist editor imports into the playlists; a GUI without it
        // may still have the preset toolbar's import.
        if (mPlaylistEditor != nullptr)
            mPlaylistEditor->ImportPreset();
        else if (BrowserToolbarPreset* toolbar = mBrowser->GetToolbarBrowser())
            toolbar->Import("*");
        break;
    case 5:
        ExportCurrentProject();
        break;
    case 6:
        if (mProjectList != nullptr)
            mProjectList->DeleteProject(current, true);
        break;
    case 7:
        // Asked again although the menu has already checked it: the selection can change while the
        // menu is open.
        if (mPlaylistEditor != nullptr && mPlaylistEditor->CanSaveSelectedPresetAs())
            mPlaylistEditor->SaveSelectedPresetAs();
        break;
    case 9:
    {
        float bypass = 1.0f;
        const bool ticked =
            !mPresetManager.GetFloatPreference(PlaylistController::kAutosaveBypassPreference, bypass) ||
            bypass == 1.0f;
        // Writes the opposite of the tick shown. With nothing stored the entry is ticked and 0 is
        // written; the next choice reads 0 and writes 1. The reading must stay the same as in
        // BuildMenuEntries, or the first choice would seem to do nothing.
        mPresetManager.SetFloatPreference(PlaylistController::kAutosaveBypassPreference, false,
                                          ticked ? 0.0f : 1.0f);
        break;
    }
    case 10:
    {
        BrowserToolbarPreset* toolbar = mBrowser->GetToolbarBrowser();
        PlaylistController& playlists = mBrowser->GetPlaylistController();
        const int32_t entry = playlists.GetSelectedEntry();
        // The same conditions as in PlaylistProjectModule::Save: a modified preset and a selected
        // entry that is in range and no placeholder. The range is tested before the entry is read.
        if (toolbar != nullptr && mPresetManager.IsModified() && entry >= 0 &&
            entry < static_cast<int32_t>(playlists.GetEntries().size()) &&
            !playlists.GetEntries()[entry].mPlaceholder)
        {
            toolbar->SavePreset(false, 0);
            mController->SetProjectModified(true);
        }
        break;
    }
    default:
        break;
    }
}

void ProjectComponent::ExportCurrentProject()
{
    const std::string current = mController->GetCurrentProjectName();
    const std::string& word = mController->GetItemWord();
    const juce::File proposed = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory)
                                    .getChildFile(juce::String(current + ".vplst"));
    // The chooser is kept in a member because it must live until its asynchronous dialog has
    // finished; a local one would be destroyed on return. A further export replaces it.
    mFileChooser =
        std::make_unique<juce::FileChooser>(juce::String("Export " + word + " to"), proposed, "*.vplst");
    const juce::Component::SafePointer<ProjectComponent> self(this);
    LaunchFileChooser(*mFileChooser,
                      juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                          juce::FileBrowserComponent::warnAboutOverwriting,
                      [self, current](const juce::FileChooser& chooser)
                      {
                          const juce::File chosen = chooser.getResult();
                          // A cancelled dialog gives an empty File, and nothing is exported then.
                          if (self == nullptr || chosen == juce::File())
                              return;
                          DeclarativeUI::GuardGuiCallback(
                              "ExportProject", self.getComponent(),
                              [&] {
                                  self->mController->ExportProject(
                                      current, chosen.getFullPathName().toStdString(), false);
                              });
                      });
}

// Renames by saving the project under the new name and then deleting the old one. An unchanged
// name returns before the availability check, which looks at the names already in use.
void ProjectComponent::RenameProject(const std::string& oldName, const std::string& newName)
{
    if (newName == oldName)
        return;
    std::string message;
    if (!mController->IsProjectNameAvailable(newName, mController->GetItemWord(), message))
    {
        ShowRefusal(message);
        return;
    }
    const std::vector<std::string> before = mController->GetProjectList();
    // A failed save must stop here, before the deletion below, or the project would be lost under
    // both names.
    if (!mController->SaveProjectAs(newName))
        return;
    const std::vector<std::string> after = mController->GetProjectList();
    // The new entry is found by comparing the two lists, which works when exactly one name was
    // added and the others kept their order. From {A, C} to {A, B, C} the loop stops at 1, on B.
    // For a name added at the end it stops at before.size(), still a valid index because after is
    // one longer.
    if (mProjectList != nullptr && after.size() == before.size() + 1)
    {
        size_t i = 0;
        while (i < before.size() && before[i] == after[i])
            ++i;
        if (!after[i].empty())
        {
            mProjectList->UpdateList();
            mProjectList->SelectProject(after[i]);
        }
    }
    // The old project goes last, once its copy exists and the list has moved its selection to it.
    mController->DeleteProject(oldName);
}

void RegisterProjectComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    // Outside the main editor the panel stands as a plain component.
    registry.Add(ProjectComponent::kElement, &ProjectComponent::Create,
                 DeclarativeUI::ComponentFactoryRegistry::kPlaceholderOutsideMainEditor);
    // Registered together with the panel, because InitAfterAllGUILoaded throws when the list or
    // the save popup is missing from the GUI.
    registry.Add(ProjectList::kElement, &ProjectList::Create);
    RegisterProjectSavePopupFactory(registry);
}

} // namespace Velkaro::JuceVelkaroLib
