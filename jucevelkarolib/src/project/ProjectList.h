#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/signals2.hpp>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/declarativeui/MouseEnterGroup.h"
#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/widgets/lists/SCList.h"

namespace Velkaro::JuceVelkaroLib
{

class IPresetDragSource;
class IPresetManager;
class MessagePopup;
class PlaylistController;
class ProjectController;

// One row of the project list: a project's name; its text takes the hover
// colour while the pointer is over the row or any of its children.
class ProjectItemComponent : public DeclarativeUI::SmartComponent, public DeclarativeUI::MouseEnterGroup
{
public:
    ProjectItemComponent(const std::string& name, std::string projectName);

    void mouseExit(const juce::MouseEvent& event) override;
    void SetCurrent(bool current);
    void SetHighlighted(bool highlighted);
    bool IsCurrent() const { return mIsCurrent; }
    const std::string& GetProjectName() const { return mProjectName; }

    juce::Colour mBackgroundColour;
    juce::Colour mCurrentBackgroundColour;
    juce::Colour mTextColour;
    juce::Colour mCurrentTextColour;
    juce::Colour mHoverTextColour;

protected:
    void OnMouseEnterGroup(const juce::MouseEvent& event) override;
    void OnMouseExitGroup(const juce::MouseEvent& event) override;

private:
    bool mIsCurrent = false;
    std::string mProjectName;
};

// The list of the user's projects, one row per project ("Project_" + name),
// the current one marked. A click opens a project (the load is posted to the
// message thread); a popup-menu click offers export and delete (after a
// confirmation); presets dragged from the browser are added to the current
// project's playlist, or, dropped on (or resting 400 ms over) another
// project, that project is opened and they are added to it once it has
// loaded, and to no other. Built from "project-list", named "Project List".
// GUI message thread only.
class ProjectList : public SCList, public juce::DragAndDropTarget, private juce::Timer
{
public:
    static constexpr const char* kName = "Project List";
    static constexpr const char* kElement = "project-list";
    static constexpr const char* kRowPrefix = "Project_";
    static constexpr int kRowHeight = 80;
    static constexpr int kSpringDelayMs = 400;
    static constexpr float kMinRowFontHeight = 0.1f;
    static constexpr float kMaxRowFontHeight = 10000.0f;

    // Throws std::runtime_error "The preset Browser Controller hasn't been
    // created yet" without one.
    ProjectList(const std::string& name, IPresetManager& presetManager);
    ~ProjectList() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);
    void ReadColours(DeclarativeUI::SShared& shared, const Node* node);

    void InitAfterAllGUILoaded(juce::Component* rootView) override;
    void UpdateChildBounds() override;

    // The store is ready: the list shows itself and builds its rows.
    void OnProjectsReady();
    void UpdateList();
    std::vector<std::string> GetItems() const;
    ProjectItemComponent* GetRow(int index) const;

    void SetCurrentProject(const std::string& name);
    void PlaceCurrentMark(DeclarativeUI::SmartComponent* component);
    bool SelectProject(const std::string& name);
    // Keyboard highlight of the browser's list navigation; an index outside
    // the rows changes nothing.
    void HighlightItem(int index);
    int GetHighlightedItem() const { return mHighlightActive ? mHighlightRow : -1; }
    void OpenRow(int index, bool showBrowsePanelOnLoad);
    // Opens the named project (a click on its row); the current one is not
    // reloaded, its playlist view opens instead. Either way the row is
    // selected and the browser leaves keyboard browsing for the current
    // preset. Throws without a browser controller, before anything starts.
    void LoadConcert(int index, const std::string& name);
    void OpenPlaylistView();
    void ClosePlaylistView();
    // The end of a load of project loaded: presets dropped for that very
    // project are added when it succeeded; in every case they are forgotten.
    void AddPendingPresets(bool loadSucceeded, const std::string& loaded);
    bool IsCurrentMarkShown() const { return mCurrentMarkShown; }
    bool IsProjectOpen() const { return !mCurrentProject.empty(); }
    void DeleteProject(const std::string& name, bool closePlaylistView);
    void ExportRow(const std::string& name);
    void HandleRowMenuResult(const std::string& name, int id);

    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void ComponentMoved(DeclarativeUI::SmartComponent* component) override;

    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;

    bool IsShowingCurrent() const { return mShowCurrent; }
    const std::vector<PresetData>& GetPendingPresets() const { return mPendingPresets; }

private:
    void timerCallback() override;
    void ApplyTextInset(ProjectItemComponent& row) const;
    juce::Font RowFont() const;
    int RowAt(juce::Point<int> position) const;
    static IPresetDragSource* SourceOf(const SourceDetails& details);
    void SetSourceCursor(const SourceDetails& details, bool copying);

    DeclarativeUI::SmartComponent* mBrowsePanel = nullptr;
    MessagePopup* mMessagePopup = nullptr;
    DeclarativeUI::SmartComponent* mCreateButton = nullptr;
    DeclarativeUI::SmartComponent* mStageToolbar = nullptr;
    DeclarativeUI::SmartComponent* mCurrentMark = nullptr;
    IPresetManager& mPresetManager;
    ProjectController* mController = nullptr;
    PlaylistController* mPlaylistController = nullptr;
    juce::Colour mTextColourActive;
    juce::Colour mTextColourHover;
    juce::Colour mBackgroundColourActive;
    int mHighlightRow = 0;
    bool mHighlightActive = false;
    boost::signals2::signal<void()> mShouldOpenPlaylistView;
    boost::signals2::signal<void()> mShouldClosePlaylistView;
    boost::signals2::signal<void()> mGoOnStage;
    bool mShowBrowsePanelOnLoad = false;
    bool mShowCurrent = false;
    bool mCurrentMarkShown = false;
    int mDragRow = 0;
    bool mDragOverRow = false;
    int mSpringRow = 0;
    bool mSpringDone = false;
    IPresetDragSource* mDragSource = nullptr;
    juce::Component::SafePointer<juce::Component> mDragSourceComponent;
    std::vector<PresetData> mPendingPresets;
    // The project the pending presets were dropped on.
    std::string mPendingTarget;
    std::string mCurrentProject;
    std::unique_ptr<juce::FileChooser> mFileChooser;
};

} // namespace Velkaro::JuceVelkaroLib
