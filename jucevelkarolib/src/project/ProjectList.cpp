/*
 * Shows the stored projects as a column of rows and turns clicks, menu choices and preset drags
 * into calls on the project controller. The list registers itself once the interface is loaded,
 * and OnProjectsReady then reveals it and has UpdateList build the rows from the controller's
 * names. A plain click or a drag resting on a row goes through OpenRow to LoadConcert, which opens
 * the view of the current project or posts a load of another one. Presets dropped on a project
 * that is not current wait in the pending fields until AddPendingPresets learns how that load
 * ended. Rows are replaced at each rebuild, so delayed callbacks carry a project name and a
 * guarded pointer to the list, not a row.
 */
#include "jucevelkarolib/src/project/ProjectList.h"

#include <algorithm>
#include <stdexcept>

#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/host/FileChooserLaunch.h"
#include "jucevelkarolib/src/host/PopupMenuLaunch.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/IPresetDragSource.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/project/ProjectController.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// The constructor and LoadConcert both get the browser here, so a manager that cannot supply one
// leads to the same runtime_error in either place, whatever standard exception it raised itself.
PresetBrowserController& ListBrowserOf(IPresetManager& manager)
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

// ---- rows ------------------------------------------------------------------------

ProjectItemComponent::ProjectItemComponent(const std::string& name, std::string projectName)
    : SmartComponent(name), MouseEnterGroup(static_cast<juce::Component&>(*this)),
      mProjectName(std::move(projectName))
{
    // The true flag extends the listening to nested children, so the group also sees the pointer
    // while it is over a child of the row.
    addMouseListener(&GetGroupMouseListener(), true);
}

// The base class handler is deliberately not called from here: OnMouseExitGroup calls it, once the
// group reports that the pointer has left the row as a whole.
void ProjectItemComponent::mouseExit(const juce::MouseEvent&)
{
    // Crossing between the row and its children reports nothing: the group
    // tells when the pointer really leaves.
    if (IsMouseOverGroup())
        repaint();
}

// Picks from the colours stored in the row, so those must be filled in first, as UpdateList does.
// The text returns to its unhighlighted colour even when the row was highlighted before the call.
void ProjectItemComponent::SetCurrent(bool current)
{
    mIsCurrent = current;
    SetBackgroundColour(current ? mCurrentBackgroundColour : mBackgroundColour);
    SetTextColour(current ? mCurrentTextColour : mTextColour);
    repaint();
}

// Being current outranks being highlighted: a current row keeps its current text colour for either
// argument, and only the other rows switch between hover and normal colour. The background is left
// alone.
void ProjectItemComponent::SetHighlighted(bool highlighted)
{
    SetTextColour(mIsCurrent ? mCurrentTextColour : (highlighted ? mHoverTextColour : mTextColour));
    repaint();
}

void ProjectItemComponent::OnMouseEnterGroup(const juce::MouseEvent&)
{
    SetHighlighted(true);
}

void ProjectItemComponent::OnMouseExitGroup(const juce::MouseEvent& event)
{
    SetHighlighted(false);
    SmartComponent::mouseExit(event);
}

// ---- the list ----------------------------------------------------------------------

ProjectList::ProjectList(const std::string& name, IPresetManager& presetManager)
    : SCList(name, false), mPresetManager(presetManager)
{
    // Throws when there is no browser yet, so no list comes into being without its two
    // controllers. They are kept as plain pointers and the destructor still calls through
    // mController, so the project controller has to outlive the list.
    PresetBrowserController& browser = ListBrowserOf(presetManager);
    mController = &browser.GetProjectController();
    mPlaylistController = &browser.GetPlaylistController();
    using namespace DeclarativeUI;
    RegisterSignal("ShouldOpenPlaylistView", e_void_void, &mShouldOpenPlaylistView);
    RegisterSignal("ShouldClosePlaylistView", e_void_void, &mShouldClosePlaylistView);
    RegisterSignal("GoOnStage", e_void_void, &mGoOnStage);
    // Zero takes the current look off all rows and hides the mark; another value brings them back.
    // Setting the flag alone would change nothing on screen, so the current project is applied
    // again right after.
    RegisterSlot<void(int)>("display-activeness", e_void_int,
                            [this](int value)
                            {
                                GuardGuiCallback("display-activeness", this,
                                                 [&]
                                                 {
                                                     mShowCurrent = value != 0;
                                                     SetCurrentProject(mController->GetCurrentProjectName());
                                                 });
                            });
    // The list is its own listener: this is how clicks on its rows reach ComponentClicked and its
    // own moves reach ComponentMoved. The destructor takes the registration back.
    AddListener(this);
}

// The timer stops first so that no spring delay fires into a list being torn down. The
// controller's pointer is cleared only while it still names this list; if another list has
// registered since, that registration stays.
ProjectList::~ProjectList()
{
    stopTimer();
    RemoveListener(this);
    if (mController != nullptr && mController->GetListComponent() == this)
        mController->SetProjectList(nullptr);
}

// The manager is checked before it is dereferenced for the constructor. A null node is allowed and
// gives a list with its default attributes and colours.
std::unique_ptr<DeclarativeUI::SmartComponent> ProjectList::Create(const Node* node, const std::string& name,
                                                                   DeclarativeUI::SShared& shared)
{
    if (shared.mPresetManager == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    auto list = std::make_unique<ProjectList>(name, *shared.mPresetManager);
    if (node != nullptr)
    {
        list->SetSpecificAttributes(node, shared);
        list->ReadColours(shared, node);
    }
    return list;
}

// A missing attribute leaves the field at the value it had. The active background falls back on
// the hover text colour, so text-color-hover has to be read before bg-active-color; in the other
// order the fallback would copy the default instead.
void ProjectList::ReadColours(DeclarativeUI::SShared& shared, const Node* node)
{
    const UIBuilderUtils::ElementReader element(node, shared);
    const auto read = [&](const char* name, juce::Colour& into)
    {
        if (const auto* attribute = element.Find(name))
        {
            into = VColour::GetColourFromAttribute(attribute, shared);
            return true;
        }
        return false;
    };
    read("text-color-active", mTextColourActive);
    read("text-color-hover", mTextColourHover);
    if (!read("bg-active-color", mBackgroundColourActive))
        mBackgroundColourActive = mTextColourHover;
}

// The list stays hidden until OnProjectsReady. Registration with the controller comes last because
// it can lead straight to that call, which needs the widgets already looked up.
void ProjectList::InitAfterAllGUILoaded(juce::Component* rootView)
{
    SCList::SmartComponent::InitAfterAllGUILoaded(rootView);
    setVisible(false);
    // The rows' font is fixed by the list at each layout, not by their height.
    SetResizeFont(false);
    SetFitOnChildResize(false);
    SetAllowMultipleSelection(false);
    SetActiveColour(GetHoverColour());
    SetNormalColour(GetBackgroundColour());
    auto* root = dynamic_cast<DeclarativeUI::SmartComponent*>(rootView);
    // Each lookup may give null, when the root is not a SmartComponent or holds no component of
    // that name, so later uses test the pointer first. The popup is also null when the component
    // found has another type.
    const auto find = [root](const char* name)
    { return root != nullptr ? root->FindChild(name, true, 0) : nullptr; };
    mMessagePopup = dynamic_cast<MessagePopup*>(find(MessagePopup::kName));
    mBrowsePanel = find("Playlist Browse Panel");
    mCurrentMark = find("Selected Playlist Button Icon");
    mCreateButton = find("Create New Project Button");
    mStageToolbar = find("Toolbar_Preset_Stage");
    if (mCreateButton != nullptr)
        mCreateButton->setEnabled(false);
    if (mStageToolbar != nullptr)
        mStageToolbar->setEnabled(false);
    // The controller shows the list as soon as it has read its projects,
    // whichever of the two comes first.
    mController->SetProjectList(this);
}

// Undoes the hiding and disabling done in InitAfterAllGUILoaded. It may run again at a later
// refresh: the widgets are then merely set to the state they have, and the rows are rebuilt.
void ProjectList::OnProjectsReady()
{
    setVisible(true);
    if (mCreateButton != nullptr)
        mCreateButton->setEnabled(true);
    if (mStageToolbar != nullptr)
        mStageToolbar->setEnabled(true);
    UpdateList();
}

// Gives null for an index outside the list, -1 included, and for an item that is not a project
// row. Callers rely on this and test the result instead of checking the range themselves.
ProjectItemComponent* ProjectList::GetRow(int index) const
{
    if (index < 0 || index >= static_cast<int>(GetItemCount()))
        return nullptr;
    return dynamic_cast<ProjectItemComponent*>(GetItem(index));
}

// The names come from the rows, so they show the state of the last UpdateList and not what the
// projects folder holds now.
std::vector<std::string> ProjectList::GetItems() const
{
    std::vector<std::string> names;
    for (int i = 0; i < static_cast<int>(GetItemCount()); ++i)
        if (const ProjectItemComponent* row = GetRow(i))
            names.push_back(row->GetProjectName());
    return names;
}

// Builds the rows anew instead of comparing old and new names, so row pointers and indices taken
// before the call must not be used after it.
void ProjectList::UpdateList()
{
    RemoveAllItems();
    ClearSelection();
    // The remembered highlight is an index. After the rebuild it could point at another project,
    // and the next HighlightItem would then reset the wrong row.
    mHighlightActive = false;
    const float scale = GetScale();
    const int rowHeight = static_cast<int>(kRowHeight * scale);
    const std::vector<std::string> names = mController->GetProjectList();
    for (const std::string& name : names)
    {
        auto row = std::make_unique<ProjectItemComponent>(kRowPrefix + name, name);
        row->mBackgroundColour = GetBackgroundColour();
        row->mCurrentBackgroundColour = mBackgroundColourActive;
        row->mTextColour = GetTextColour();
        row->mCurrentTextColour = mTextColourHover;
        row->mHoverTextColour = mTextColourActive;
        row->SetBackgroundColour(row->mBackgroundColour);
        row->SetRenderContext(GetRenderContext());
        row->setSize(getWidth(), rowHeight);
        row->SetEllipsize(true);
        row->SetJustification(GetJustification());
        // Needs the row's size set above, because the text width is worked out from the row's
        // width.
        ApplyTextInset(*row);
        row->SetText(name);
        row->SetTextColour(row->mTextColour);
        // The unique pointer is empty once AddItem has taken it, so the address is kept beforehand
        // for the repaint that follows.
        ProjectItemComponent* added = row.get();
        AddItem(std::move(row), true);
        added->repaint();
    }
    // The product is cut to whole pixels once for the total but once per row above. With a row
    // height of 25, a scale of 1.5 and three rows, the rows are 37 high, 111 together, while this
    // asks for 112. UpdateChildBounds then fits the list to its rows.
    setSize(getWidth(),
            static_cast<int>(static_cast<float>(kRowHeight) * scale * static_cast<float>(names.size())));
    SCList::UpdateAfterChildrenLoading();
    // The new rows carry no current state yet, so the controller's current project is applied to
    // them here.
    SetCurrentProject(mController->GetCurrentProjectName());
    UpdateChildBounds();
    repaint();
}

// Recomputes position, height and font of each row from the present scale, which lets a scale
// change reuse the existing rows. Heights are cut to whole pixels before they are added up, so
// consecutive rows meet without gaps.
void ProjectList::UpdateChildBounds()
{
    const int rowHeight = static_cast<int>(kRowHeight * GetScale());
    int y = 0;
    for (int i = 0; i < static_cast<int>(GetItemCount()); ++i)
        if (ProjectItemComponent* row = GetRow(i))
        {
            // The lower bound matters for a list without width yet: 0 - 1 would give a negative
            // row width.
            row->setBounds(0, y, std::max(0, getWidth() - 1), rowHeight);
            y += rowHeight;
            row->SetResizeFont(false);
            row->SetFont(RowFont());
            row->UpdateChildBounds();
            row->repaint();
        }
    // The rows stacked again from the first, and the list as tall as they
    // are, so a scale change needs no new list.
    if (GetItemCount() > 0)
        ReorganizeToFit(0);
    repaint();
    SmartComponent::UpdateChildBounds();
}

void ProjectList::ApplyTextInset(ProjectItemComponent& row) const
{
    // The list's own text inset, on both sides of the row's text; the row
    // keeps it as a share of its width, so later widths keep the margins.
    const int inset = GetTextX();
    if (inset <= 0)
        return;
    row.SetTextX(inset);
    // A row 200 wide with an inset of 10 gets a text width of 180. For a row only 15 wide the
    // result would be -5, so it is raised to 1.
    row.SetTextWidth(std::max(1, row.getWidth() - 2 * inset));
}

juce::Font ProjectList::RowFont() const
{
    // The list's height follows its row count, so a size relative to that
    // height would grow with every project: the rows take the list's font
    // at the size it was designed at, scaled like the rows themselves.
    juce::Font font = GetFont();
    // A font height of 14 at scale 1.5 asks for 21, which is then held between the two limits. The
    // change is made on a local copy, so repeated layouts start from the design size and do not
    // multiply the scale again.
    font.setHeight(std::clamp(font.getHeight() * GetScale(), kMinRowFontHeight, kMaxRowFontHeight));
    return font;
}

// The mark is hidden first and shown again only when a row matches, so a name without a row, or a
// list told not to show the current project, ends with no mark.
void ProjectList::SetCurrentProject(const std::string& name)
{
    mCurrentProject = name;
    if (mCurrentMark != nullptr)
        mCurrentMark->setVisible(false);
    mCurrentMarkShown = false;
    for (int i = 0; i < static_cast<int>(GetItemCount()); ++i)
        if (ProjectItemComponent* row = GetRow(i))
        {
            const bool current = mShowCurrent && row->GetProjectName() == name;
            row->SetCurrent(current);
            if (current && mCurrentMark != nullptr)
            {
                mCurrentMark->setVisible(true);
                mCurrentMarkShown = true;
                PlaceCurrentMark(this);
            }
        }
    // An empty name means that no project is open, so its view is closed. The check on the
    // controller holds this back until it is initialized, since an empty name before that says
    // nothing yet. UpdateList comes through here too, so a rebuild without a current project also
    // closes the view.
    if (name.empty() && mController->IsInitialized())
        ClosePlaylistView();
}

// ComponentMoved passes on whichever component moved, and only a move of the list itself counts.
// Vertically the middle of the mark goes to the middle of the row: for a row at y 40 and 20 high
// that is 50 in the list, so a mark 10 high starts at 45 before conversion to its parent's
// coordinates.
void ProjectList::PlaceCurrentMark(DeclarativeUI::SmartComponent* component)
{
    if (component != this || mCurrentMark == nullptr)
        return;
    const std::string current = mController->GetCurrentProjectName();
    for (int i = 0; i < static_cast<int>(GetItemCount()); ++i)
        if (ProjectItemComponent* row = GetRow(i); row != nullptr && row->GetProjectName() == current)
        {
            const juce::Point<int> inList(mCurrentMark->getX() + mCurrentMark->getWidth() / 2,
                                          row->getY() + row->getHeight() / 2);
            juce::Component* parent = mCurrentMark->getParentComponent();
            const juce::Point<int> centre = parent != nullptr ? parent->getLocalPoint(this, inList) : inList;
            mCurrentMark->setTopLeftPosition(centre.x - mCurrentMark->getWidth() / 2,
                                             centre.y - mCurrentMark->getHeight() / 2);
            return;
        }
}

void ProjectList::ComponentMoved(DeclarativeUI::SmartComponent* component)
{
    GuardGuiCallback("ComponentMoved", this, [&] { PlaceCurrentMark(component); });
}

// Compares exactly, case included, with the names the rows took at the last UpdateList. A project
// stored since then has no row and gives false, with the selection unchanged.
bool ProjectList::SelectProject(const std::string& name)
{
    for (int i = 0; i < static_cast<int>(GetItemCount()); ++i)
        if (const ProjectItemComponent* row = GetRow(i); row != nullptr && row->GetProjectName() == name)
        {
            SelectItem(i, true);
            return true;
        }
    return false;
}

// Keeps at most one row lit through this path. Calling it with 2 and then 5 lights row 5 and
// resets row 2; calling it with 5 again must not reset row 5, hence the comparison. An index
// without a row leaves the previous highlight in place.
void ProjectList::HighlightItem(int index)
{
    ProjectItemComponent* row = GetRow(index);
    if (row == nullptr)
        return;
    row->SetHighlighted(true);
    if (mHighlightActive && mHighlightRow != index)
        if (ProjectItemComponent* previous = GetRow(mHighlightRow))
            previous->SetHighlighted(false);
    mHighlightRow = index;
    mHighlightActive = true;
}

void ProjectList::OpenRow(int index, bool showBrowsePanelOnLoad)
{
    if (const ProjectItemComponent* row = GetRow(index))
    {
        // Stored before the load starts because OpenPlaylistView reads it, and that may happen
        // only later. Clicks pass false for the normal view, a preset drag passes true for the
        // browse panel.
        mShowBrowsePanelOnLoad = showBrowsePanelOnLoad;
        LoadConcert(index, row->GetProjectName());
    }
}

// The name decides what is opened; the index only decides which row gets selected. The project
// that is already current is not loaded again, its view simply opens at once.
void ProjectList::LoadConcert(int index, const std::string& name)
{
    // Nothing starts without the browser that follows the opened project.
    PresetBrowserController& browser = ListBrowserOf(mPresetManager);
    mPresetManager.IncrementUsageStatistic("Concert", "Load");
    if (name == mController->GetCurrentProjectName())
        OpenPlaylistView();
    else
    {
        // After the current event: the click that asked must not see the
        // rows rebuilt under it.
        const juce::Component::SafePointer<ProjectList> self(this);
        ProjectController* controller = mController;
        juce::MessageManager::callAsync(
            [self, controller, name]
            {
                // The list may be destroyed before the message is delivered, so it is tested
                // first. The load neither reloads the same project nor skips the prompt, so
                // unsaved changes are asked about before the project is left.
                if (self != nullptr)
                    GuardGuiCallback("LoadProject", self.getComponent(),
                                     [&] { controller->LoadProject(name, false, false, true); });
            });
    }
    // This runs before the posted load, so the row is selected without waiting for the outcome.
    SelectItem(index, true);
    // The browser ends any keyboard browsing and shows the current preset
    // again; the names it answers are the browser's own business.
    static_cast<void>(browser.RefreshCurrentSelection());
}

// With the flag set, the browse panel takes the place of the signal. If there is no such panel
// nothing opens and the signal is not sent either, the case itemDropped allows for.
void ProjectList::OpenPlaylistView()
{
    if (mShowBrowsePanelOnLoad)
    {
        if (mBrowsePanel != nullptr)
            mBrowsePanel->setVisible(true);
    }
    else
        mShouldOpenPlaylistView();
}

void ProjectList::ClosePlaylistView()
{
    mShouldClosePlaylistView();
}

// The pending presets are dropped whatever the outcome. If they wait for project B and a load of C
// is reported first, nothing is added and both fields are emptied, so a later load of B does not
// receive them.
void ProjectList::AddPendingPresets(bool loadSucceeded, const std::string& loaded)
{
    // Only the load of the project they were dropped on takes them: a load
    // that another action started in between must not receive them.
    if (loadSucceeded && !mPendingPresets.empty() && loaded == mPendingTarget &&
        mPlaylistController != nullptr)
        mPlaylistController->AddPresetsToPlaylist(mPendingPresets, -1, -1);
    mPendingPresets.clear();
    mPendingTarget.clear();
}

// Only asks; the deletion happens in the Delete button's callback. Without the popup nothing is
// deleted, since there would be no confirmation. The view, if it is to close, closes before the
// project goes away.
void ProjectList::DeleteProject(const std::string& name, bool closePlaylistView)
{
    if (mMessagePopup == nullptr)
        return;
    const std::string& word = mController->GetItemWord();
    const juce::Component::SafePointer<ProjectList> self(this);
    ProjectController* controller = mController;
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Warning");
    mMessagePopup->SetMessage(
        "Are you sure you want to delete " + word + " \"" + name +
        "\" ? This will delete any presets it contains. This process cannot be undone.");
    mMessagePopup->SetButton(
        1, "Cancel", [] { return true; }, true, true);
    mMessagePopup->SetButton(
        0, "Delete",
        [self, controller, name, closePlaylistView]
        {
            if (closePlaylistView && self != nullptr)
                self->ClosePlaylistView();
            controller->DeleteProject(name);
            return true;
        },
        true, true);
    mMessagePopup->Show({});
}

void ProjectList::ExportRow(const std::string& name)
{
    const std::string& word = mController->GetItemWord();
    const juce::File proposed = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory)
                                    .getChildFile(juce::String(name + ".vplst"));
    // The dialog runs asynchronously, so the chooser is held in a member: a local one would be
    // destroyed when this method returns, while its dialog is still open.
    mFileChooser =
        std::make_unique<juce::FileChooser>(juce::String("Export " + word + " to"), proposed, "*.vplst");
    const juce::Component::SafePointer<ProjectList> self(this);
    LaunchFileChooser(*mFileChooser,
                      juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                          juce::FileBrowserComponent::warnAboutOverwriting,
                      [self, name](const juce::FileChooser& chooser)
                      {
                          const juce::File chosen = chooser.getResult();
                          // A cancelled dialog yields an empty file, which must not reach the
                          // export as a destination.
                          if (self == nullptr || chosen == juce::File())
                              return;
                          GuardGuiCallback("ExportProject", self.getComponent(),
                                           [&] {
                                               self->mController->ExportProject(
                                                   name, chosen.getFullPathName().toStdString(), false);
                                           });
                      });
}

// The ids are those given to the menu in ComponentClicked and have to change together with them. A
// menu dismissed without a choice reports 0 and falls through both tests.
void ProjectList::HandleRowMenuResult(const std::string& name, int id)
{
    if (id == 1)
        ExportRow(name);
    else if (id == 2)
        DeleteProject(name, false);
}

// The clicked component is matched with the rows by address, so a click on anything that is not a
// row of this list does nothing.
void ProjectList::ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event)
{
    GuardGuiCallback("ComponentClicked", this,
                     [&]
                     {
                         for (int i = 0; i < static_cast<int>(GetItemCount()); ++i)
                         {
                             ProjectItemComponent* row = GetRow(i);
                             if (row == nullptr || row != component)
                                 continue;
                             // The control key makes any click a menu click,
                             // as the right button does.
                             if (event.mods.isPopupMenu() || event.mods.isCtrlDown())
                             {
                                 const std::string& word = mController->GetItemWord();
                                 juce::PopupMenu menu;
                                 menu.addItem(1, "Export " + word);
                                 menu.addItem(2, "Delete " + word);
                                 const juce::Component::SafePointer<ProjectList> self(this);
                                 // The name is copied because the menu is answered later: by then
                                 // the rows may have been rebuilt, and a row pointer or index
                                 // would be stale.
                                 const std::string name = row->GetProjectName();
                                 LaunchPopupMenu(menu, juce::PopupMenu::Options().withMousePosition(),
                                                 [self, name](int id)
                                                 {
                                                     if (self != nullptr)
                                                         GuardGuiCallback(
                                                             "RowMenu", self.getComponent(),
                                                             [&] { self->HandleRowMenuResult(name, id); });
                                                 });
                             }
                             else
                                 OpenRow(i, false);
                             return;
                         }
                     });
}

// ---- preset drags -------------------------------------------------------------------

IPresetDragSource* ProjectList::SourceOf(const SourceDetails& details)
{
    // Null both when the source component has been deleted during the drag and when it is not a
    // source of presets; the latter is what makes the list decline foreign drags.
    return dynamic_cast<IPresetDragSource*>(details.sourceComponent.get());
}

void ProjectList::SetSourceCursor(const SourceDetails& details, bool copying)
{
    if (juce::Component* source = details.sourceComponent.get())
        source->setMouseCursor(copying ? juce::MouseCursor::CopyingCursor : juce::MouseCursor::NormalCursor);
}

// The position is in the list's own coordinates. The result is -1 where no row lies, for instance
// below the last one.
int ProjectList::RowAt(juce::Point<int> position) const
{
    for (int i = 0; i < static_cast<int>(GetItemCount()); ++i)
        if (const ProjectItemComponent* row = GetRow(i);
            row != nullptr && row->getBounds().contains(position))
            return i;
    return -1;
}

bool ProjectList::isInterestedInDragSource(const SourceDetails& details)
{
    return SourceOf(details) != nullptr;
}

void ProjectList::itemDragEnter(const SourceDetails&)
{
    // Row 0 is a real row, so mDragRow means something only while mDragOverRow is true. The same
    // holds for mSpringRow and mSpringDone.
    mDragRow = 0;
    mDragOverRow = false;
}

void ProjectList::itemDragMove(const SourceDetails& details)
{
    const int row = RowAt(details.localPosition);
    // A row the resting drag has already opened is not armed again, or it would reopen for as long
    // as the pointer stayed there. After row 3 has opened, moving within it lands in the branch
    // below, while moving to row 4 arms row 4.
    if (row >= 0 && !(mSpringDone && mSpringRow == row))
    {
        mDragRow = row;
        mDragOverRow = true;
        mDragSource = SourceOf(details);
        // The component is remembered beside the interface pointer, which cannot tell whether its
        // object still exists; timerCallback looks at the component before using the source.
        mDragSourceComponent = details.sourceComponent.get();
        // Starting a running timer begins its delay again, so each move postpones the opening and
        // a row opens only once the pointer has rested on it.
        startTimer(kSpringDelayMs);
        SetSourceCursor(details, true);
        return;
    }
    stopTimer();
    SetSourceCursor(details, false);
    mDragRow = 0;
    mDragOverRow = false;
}

// Forgetting the spring state lets the same row open again when the drag comes back. The row
// fields are reset by itemDragEnter on the next entry.
void ProjectList::itemDragExit(const SourceDetails& details)
{
    stopTimer();
    SetSourceCursor(details, false);
    mSpringRow = 0;
    mSpringDone = false;
}

void ProjectList::timerCallback()
{
    // JUCE timers repeat until stopped, and one rest of the pointer should open the row once.
    stopTimer();
    GuardGuiCallback("timerCallback", this,
                     [&]
                     {
                         // A source gone since the last move is not touched.
                         if (!mDragOverRow || mDragSource == nullptr || mDragSourceComponent == nullptr)
                             return;
                         mSpringDone = true;
                         mSpringRow = mDragRow;
                         if (mDragSource->GetDraggedPresets().empty())
                             mDragSource->BeginDrag();
                         const juce::Component::SafePointer<ProjectList> self(this);
                         // Installed before the row is opened. When the drag ends, the browse
                         // panel shown for it is hidden again and the flag cleared, so that the
                         // next project opens in its normal view.
                         mDragSource->mOnDragEnded = [self]
                         {
                             if (self == nullptr)
                                 return;
                             if (self->mBrowsePanel != nullptr)
                                 self->mBrowsePanel->setVisible(false);
                             self->mShowBrowsePanelOnLoad = false;
                         };
                         OpenRow(mDragRow, true);
                         // Disarms the row, so letting go on it without a further arming is not
                         // taken as a drop on the row; itemDropped makes its one exception through
                         // mSpringRow.
                         mDragRow = 0;
                         mDragOverRow = false;
                     });
}

// The spring fields are read before they are reset, since they decide whether the drop belongs to
// the row just opened. A drop with no armed row changes no playlist and only clears the drag
// state.
void ProjectList::itemDropped(const SourceDetails& details)
{
    stopTimer();
    SetSourceCursor(details, false);
    // Without a browse panel to drop into, the row whose project the resting
    // drag opened is where the presets are let go: they join that project.
    if (const int under = RowAt(details.localPosition);
        mBrowsePanel == nullptr && !mDragOverRow && mSpringDone && under >= 0 && under == mSpringRow)
    {
        mDragRow = under;
        mDragOverRow = true;
    }
    mSpringRow = 0;
    mSpringDone = false;
    IPresetDragSource* source = SourceOf(details);
    const ProjectItemComponent* row = GetRow(mDragRow);
    if (row != nullptr && mDragOverRow && source != nullptr)
    {
        // The dragged set can still be empty when the drop comes before the timer has called
        // BeginDrag; the source's selection is then used instead.
        std::vector<PresetData> presets =
            !source->GetDraggedPresets().empty() ? source->GetDraggedPresets() : source->GetSelectedPresets();
        if (row->GetProjectName() == mController->GetCurrentProjectName())
        {
            // Presets need a playlist to go into, so a current project without one gets an
            // untitled playlist first.
            if (mPlaylistController->GetPlaylists().empty())
                mPlaylistController->CreateUntitledPlaylist();
            mPlaylistController->AddPresetsToPlaylist(presets, -1, -1);
        }
        else
        {
            // Both fields are set before the row is opened, because AddPendingPresets compares the
            // loaded project with the target once the load is reported.
            mPendingPresets = std::move(presets);
            mPendingTarget = row->GetProjectName();
            OpenRow(mDragRow, true);
        }
    }
    mDragRow = 0;
    mDragOverRow = false;
}

} // namespace Velkaro::JuceVelkaroLib
