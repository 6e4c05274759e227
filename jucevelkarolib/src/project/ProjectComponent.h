#pragma once

#include <functional>
#include <memory>
#include <string>

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

class IPlaylistPresetEditor;
class IPresetManager;
class MessagePopup;
class PresetBrowserController;
class ProjectController;
class ProjectList;
class ProjectSavePopup;

namespace DeclarativeUI
{
class ComponentFactoryRegistry;
}

// The project panel of the preset browser's toolbar: the current project's
// name (a star while it has unsaved changes) and last-save date, the project
// menu, and slots through which buttons of the GUI save, start a new project
// or open and close the demo project. Names are asked for in the project name
// popup; refusals and questions go to the message popup. Menus and file
// choosers are asynchronous and find the panel gone safely. Built from the
// element "project-panel", named "Project Main Panel". GUI message thread.
class ProjectComponent : public DeclarativeUI::SmartComponent
{
public:
    static constexpr const char* kName = "Project Main Panel";
    static constexpr const char* kElement = "project-panel";
    static constexpr const char* kUnsavedName = "New Concert (unsaved)";

    // Throws std::runtime_error when the preset manager has no preset
    // browser controller.
    ProjectComponent(const std::string& name, IPresetManager& presetManager);
    ~ProjectComponent() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void UpdateAfterChildrenLoading() override;
    // Throws "Mandatory component ..." for a missing popup or list.
    void InitAfterAllGUILoaded(juce::Component* rootView) override;

    void UpdateProjectName(const std::string& name);
    void UpdateProjectDate();
    // Asks whether to save first; both answers then run action.
    void PromptSaveBeforeAction(const std::string& message, std::function<bool()> action);
    void SaveProject();
    void SaveProjectAs();
    void NewProject();
    // Opens the demo project, whose first preset replaces the sound: with
    // unsaved edits of the sound it asks first (Ok opens, Cancel or Escape
    // keeps the sound).
    void OpenDemoProject();
    void ShowCurrentConcertMenu();
    // Runs the project menu's entry id as if it had been chosen.
    void HandleMenuResult(int id);
    void RenameProject(const std::string& oldName, const std::string& newName);

    // The menu's entries for the current state: {id, text, ticked}.
    struct MenuEntry
    {
        int mId = 0;
        std::string mText;
        bool mTicked = false;
    };
    std::vector<MenuEntry> BuildMenuEntries() const;

    // The name display's text for a name: cut to 19 bytes plus "..." from
    // 23 bytes on (never inside a character), "*" when modified.
    static std::string DisplayedName(const std::string& name, bool modified);
    // "Last updated on dd/mm/yyyy" (local time) for decimal seconds; empty
    // for a text that is not a number.
    static std::string DateLine(const std::string& seconds);

    PresetBrowserController* GetPresetBrowserController() const { return mBrowser; }
    ProjectController& GetController() const { return *mController; }

private:
    void ShowRefusal(const std::string& message);
    void ExportCurrentProject();

    PresetBrowserController* mBrowser = nullptr;
    ProjectController* mController = nullptr;
    IPresetManager& mPresetManager;
    DeclarativeUI::SmartComponent* mMenuButton = nullptr;
    DeclarativeUI::SmartComponent* mDescriptionDisplay = nullptr;
    DeclarativeUI::SmartComponent* mButtonsGroup = nullptr;
    DeclarativeUI::SmartComponent* mSaveContainer = nullptr;
    MessagePopup* mMessagePopup = nullptr;
    ProjectSavePopup* mSavePopup = nullptr;
    ProjectList* mProjectList = nullptr;
    DeclarativeUI::SmartComponent* mPlaylistsFilter = nullptr;
    // The playlist editor's preset operations, when the GUI has the editor.
    IPlaylistPresetEditor* mPlaylistEditor = nullptr;
    DeclarativeUI::SmartComponent* mNameDisplay = nullptr;
    std::unique_ptr<juce::FileChooser> mFileChooser;
};

// "project-panel", "project-list" and "project-save-popup".
void RegisterProjectComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
