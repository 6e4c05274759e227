// The controller keyboard's browse tree: instruments, types and their
// subtypes, the user's library and banks. The filter encoder walks a level,
// its push enters the entry it stands on (selecting it in the level's filter
// column), and a backward turn that cannot move leaves the level. While the
// browser is open the tree hovers and clicks the browser's own elements.
// Message thread only.

#include <algorithm>

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/FilterColumnKinds.h"
#include "jucevelkarolib/src/presetbrowser/PacksController.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/project/ProjectController.h"
#include "jucevelkarolib/src/speech/ITextToSpeechManager.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

constexpr const char* kRootName = "Root";
// Entered while leaving: never descends on its own.
constexpr int32_t kLeavingMode = 3;

// The event sits at the centre of the element in its own coordinates, with the same point and time
// for press and release, a click count of 1 and no drag. The default modifiers carry no button or
// key flags, so a handler that asks which button is down sees none.
juce::MouseEvent NavigationMouseEvent(juce::Component& item)
{
    const juce::Point<float> centre = item.getLocalBounds().getCentre().toFloat();
    const juce::Time now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), centre, juce::ModifierKeys(),
                            juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &item, &item, now, centre, now, 1, false);
}

// Calls the element's own mouse handlers directly; the real pointer does not move. A null element
// is accepted, since nodes such as My Library have none.
void HoverNavigationItem(juce::Component* item, bool hovered)
{
    if (item == nullptr)
        return;
    const juce::MouseEvent event = NavigationMouseEvent(*item);
    if (hovered)
        item->mouseEnter(event);
    else
        item->mouseExit(event);
    item->repaint();
}

// The entry index lies among the node's entries: an enabled item of a
// list-driven node's column, else a child.
bool IsNavigationEntry(const NavigationNode& node, int32_t index)
{
    if (node.mListDriven)
    {
        if (node.mProvider == nullptr)
            return false;
        // Enabled indices can have gaps, so a range check would not do: with {0, 2} enabled, 1 is
        // no entry although it is below 2.
        const std::vector<int32_t> enabled = node.mProvider->GetEnabledIndices();
        return std::find(enabled.begin(), enabled.end(), index) != enabled.end();
    }
    return index >= 0 && index < static_cast<int32_t>(node.mChildren.size());
}

} // namespace

// Gives null as long as no view is set. A node built then holds no element, and entering it does
// without the click.
juce::Component* PresetBrowserController::FindNavigationViewItem(const std::string& name) const
{
    if (mPresetBrowserView == nullptr)
        return nullptr;
    return mPresetBrowserView->FindChild(name, true, 0);
}

// Rebuilds the whole tree from the controllers active now, so it has to run again for a later
// change of activity to show. The order of the calls is the order the encoder walks, and the first
// node added is where leaving to the root lands. My Library is added unconditionally, so the root
// has at least one child.
void PresetBrowserController::BuildNavigationTree()
{
    // The nodes go: nothing may stand on one of them.
    mCurrentNode = nullptr;
    mNavigationRoot.mChildren.clear();
    mNavigationRoot.mName = kRootName;
    mNavigationRoot.mKind = NavigationNode::kFinal;
    mNavigationRoot.mCurrentIndex = 0;
    mNavigationRoot.mListDriven = false;
    mNavigationRoot.mAutoDescend = NavigationNode::kNoAutoDescend;

    if (GetFilterVariationsController().IsActive())
    {
        NavigationNode& instruments =
            AddNavigationNode(mNavigationRoot, "Instruments", NavigationNode::kInstruments,
                              &GetFilterVariationsController(), FindNavigationViewItem("Instruments"));
        AddNavigationListLevel(instruments, NavigationNode::kFinal, NavigationNode::kNoAutoDescend, nullptr,
                               nullptr);
    }
    if (GetFilterTypesController().IsActive())
    {
        // The types and their subtypes share one element, so climbing back to the subtypes clicks
        // the same element as entering the types.
        juce::Component* typesItem = FindNavigationViewItem("Types");
        NavigationNode& types = AddNavigationNode(mNavigationRoot, "Types", NavigationNode::kTypes,
                                                  &GetFilterTypesController(), typesItem);
        NavigationNode& subtypes =
            AddNavigationListLevel(types, NavigationNode::kSubtypes, NavigationNode::kNoAutoDescend,
                                   &GetFilterSubtypesController(), typesItem);
        AddNavigationListLevel(subtypes, NavigationNode::kFinal, NavigationNode::kWithoutApplying, nullptr,
                               nullptr);
    }
    NavigationNode& library =
        AddNavigationNode(mNavigationRoot, "My Library", NavigationNode::kLibrary, nullptr, nullptr);
    AddNavigationNode(library, "Recently Played", NavigationNode::kRecentlyPlayed, nullptr,
                      FindNavigationViewItem("Recently Played"));
    AddNavigationNode(library, "Liked Sounds", NavigationNode::kLikedSounds, nullptr,
                      FindNavigationViewItem("Liked Sounds"));
    AddNavigationNode(library, "My Presets", NavigationNode::kUserPresets, nullptr,
                      FindNavigationViewItem("My Presets"));
    if (GetPacksController().IsActive())
    {
        NavigationNode& banks = AddNavigationNode(mNavigationRoot, "My Banks", NavigationNode::kBanks,
                                                  &GetPacksController(), FindNavigationViewItem("My Banks"));
        AddNavigationListLevel(banks, NavigationNode::kFinal, NavigationNode::kNoAutoDescend, nullptr,
                               nullptr);
    }
}

// Pushes the current node's index out to what the user sees. An index of -1 matches no child, so a
// call with it takes the hover off all of them; LeaveNavigationNode and ResetNavigation use that
// before they move on.
void PresetBrowserController::RefreshNavigationHighlight()
{
    if (mCurrentNode == nullptr)
        return;
    NavigationNode& node = *mCurrentNode;
    // The column also gets the part of a step gathered so far, which is why a turn too small to
    // move the index still refreshes.
    if (node.mProvider != nullptr)
        node.mProvider->SetCursorIndex(node.mCurrentIndex, mBrowseAccumulator);
    if (node.mListDriven)
    {
        // The entries of a list-driven node are rows of its column, marked through the cursor
        // above. Its one used child stands for whichever row is chosen, so that child's element is
        // hovered whatever the index.
        if (!node.mChildren.empty())
            HoverNavigationItem(node.mChildren.front()->mViewItem.getComponent(), true);
        return;
    }
    // Each child gets either an enter or an exit, so the one hovered before loses its hover
    // without being remembered.
    for (std::size_t i = 0; i < node.mChildren.size(); ++i)
        HoverNavigationItem(node.mChildren[i]->mViewItem.getComponent(),
                            static_cast<int32_t>(i) == node.mCurrentIndex);
    if (node.mKind == NavigationNode::kProjectItem && mProjectController != nullptr)
        mProjectController->HighlightListItem(node.mCurrentIndex);
}

void PresetBrowserController::ReadUnreadColumns()
{
    // Soon after the start the columns are read only once the index's
    // start-up pass ends: a keyboard's step onto the types before that reads
    // them now, so that it stands on a type the index holds, not on an
    // empty list (which chose a filter of no name, dropped at the pass's end).
    const SmartFilledController& types = GetFilterTypesController();
    // An "all" entry does not count as content: a list with one holds nothing else at size 1, a
    // list without one is unread at size 0.
    if (types.GetItems().size() <= (types.HasAllEntry() ? 1u : 0u))
        UpdateSmartFilledControllers(false);
}

void PresetBrowserController::ClickNavigationItem(NavigationNode& node)
{
    juce::Component* item = node.mViewItem.getComponent();
    // A disabled element takes no click, as it takes none from the mouse.
    if (item == nullptr || !item->isEnabled())
        return;
    const juce::MouseEvent event = NavigationMouseEvent(*item);
    item->mouseDown(event);
    item->mouseUp(event);
    item->repaint();
}

// Makes the entry under the cursor the only selection of its column. A node without a provider,
// such as My Library, leaves the filters as they are.
void PresetBrowserController::ApplyNavigationSelection()
{
    if (mCurrentNode == nullptr || mCurrentNode->mProvider == nullptr)
        return;
    SmartFilledController& provider = *mCurrentNode->mProvider;
    // Read before the reset, so the selection names the entry the cursor stood on whatever the
    // reset does to the column.
    const std::string name = mCurrentNode->GetEntryName(mCurrentNode->mCurrentIndex);
    ResetFilters(false);
    provider.SetSelectedItems({name}, true);
    RebuildFilterViews();
}

// Moves within the current level by whole steps. Without a current node the step count is not
// used: the turn only opens the types. On a node without children it walks the preset list if that
// is being browsed, else leaves the node.
void PresetBrowserController::StepNavigationNode(int32_t steps, int32_t mode)
{
    if (mCurrentNode == nullptr)
    {
        ReadUnreadColumns();
        // The first turn stands on the types.
        mCurrentNode = &mNavigationRoot;
        const auto& children = mNavigationRoot.mChildren;
        const auto types =
            std::find_if(children.begin(), children.end(),
                         [](const auto& child) { return child->mKind == NavigationNode::kTypes; });
        // Without a types level, leaving from no node lands on the root's first entry instead.
        if (types == children.end())
        {
            LeaveNavigationNode();
            return;
        }
        mNavigationRoot.mCurrentIndex = static_cast<int32_t>(types - children.begin());
        EnterNavigationNode(mode, true);
        return;
    }
    NavigationNode& node = *mCurrentNode;
    if (!node.HasChildren())
    {
        if (mBrowsingPresetList)
        {
            BrowsePresets(steps, 0.0f);
            return;
        }
        // From below a subtype this call re-enters the type and ends on the subtype list, which
        // the next check then leaves too, ending on the types.
        LeaveNavigationNode();
        // A subtype list stands for its type's presets: it goes too.
        if (mCurrentNode != nullptr && mCurrentNode->mKind == NavigationNode::kSubtypes)
            LeaveNavigationNode();
        return;
    }
    int32_t index = node.mCurrentIndex;
    // The provider decides where the cursor lands. Without one the index stays, so a backward turn
    // leaves the level.
    if (node.mListDriven)
    {
        if (node.mProvider != nullptr)
            index = node.mProvider->MoveCursor(node.mCurrentIndex, steps);
    }
    else
    {
        // Added in 64 bits so that a large step cannot overflow, then clamped: with four children,
        // index 2 and 5 steps give 7, cut to 3, while -5 steps give -3, raised to 0.
        const int64_t moved = int64_t{node.mCurrentIndex} + steps;
        const auto last = static_cast<int64_t>(node.mChildren.size()) - 1;
        index = static_cast<int32_t>(moved < 0 ? 0 : std::min(moved, last));
    }
    // Only a backward turn that changed nothing goes past this point. From index 1, -3 steps reach
    // 0 and stay on the level; the next -1 finds 0 again and leaves. Zero steps refresh the
    // highlight, and a browsed preset list is not left this way.
    if (index != node.mCurrentIndex || steps >= 0 || mBrowsingPresetList)
    {
        node.mCurrentIndex = index;
        RefreshNavigationHighlight();
        return;
    }
    // A backward turn on the first entry: the types end navigation, any
    // other level is left.
    if (node.mKind == NavigationNode::kTypes)
        mCurrentNode = nullptr;
    else
        LeaveNavigationNode();
}

// Goes one level down from the current entry: apply its selection, click or show what the child
// stands for, read the node again, then move to the child. The mode is passed to
// OnNavigationEntered, with 0 suppressing that call; kLeavingMode also stops the automatic
// descent. With apply false the filters are not set from the entry.
void PresetBrowserController::EnterNavigationNode(int32_t mode, bool apply)
{
    if (mCurrentNode == nullptr)
        return;
    mBrowseAccumulator = 0.0f;
    NavigationNode* node = mCurrentNode;
    // Taken before the selection and the click can change the list; it later names the level below
    // and the concert to load.
    const std::string chosen = node->GetEntryName(node->mCurrentIndex);
    if (!node->HasChildren())
    {
        if (mBrowsingPresetList)
            ValidateHighlighted();
    }
    else
    {
        NavigationNode* child =
            node->mListDriven ? node->mChildren.front().get() : node->GetChildClamped(node->mCurrentIndex);
        if (apply)
            ApplyNavigationSelection();
        // The element's own click handler does the work where there is an element. The library
        // lists are opened directly only when theirs was not found.
        if (child->mViewItem != nullptr)
            ClickNavigationItem(*child);
        else if (child->mKind == NavigationNode::kLikedSounds)
            ShowFavorites();
        else if (child->mKind == NavigationNode::kRecentlyPlayed)
            ShowRecent();
        else if (child->mKind == NavigationNode::kUserPresets)
        {
            ResetFilters(false);
            mResultOptions.mFavoritesOnly = false;
            mResultOptions.mRecentlyOpenedOnly = false;
            ShowUserPresets();
        }
        // A click may have moved the navigation: the node is read again.
        node = mCurrentNode;
        if (node != nullptr && node->HasChildren())
        {
            // The click may have changed the entries too: an index of 3 in a node now holding
            // three children goes back to 0.
            if (!IsNavigationEntry(*node, node->mCurrentIndex))
                node->mCurrentIndex = 0;
            NavigationNode* next = node->mListDriven ? node->mChildren.front().get()
                                                     : node->GetChildClamped(node->mCurrentIndex);
            // The one child serves every row of the list, so it takes the chosen row's name, which
            // GetTreeContext then returns as the title.
            if (node->mListDriven)
                next->mName = chosen;
            mCurrentNode = next;
            if (next->HasChildren())
            {
                // One step forward from before the start, so that the provider picks the first row
                // to stand on; index 0 itself might be disabled.
                next->mCurrentIndex =
                    next->mListDriven ? (next->mProvider != nullptr ? next->mProvider->MoveCursor(-1, 1) : 0)
                                      : 0;
                RefreshNavigationHighlight();
                // Skips a level that offers no choice. With one entry it goes on down, applying
                // that entry only for kApplying and only if this call applies; with none, only
                // kWithoutApplying goes on. While leaving this must not happen, or climbing up
                // would drop straight back into the level just left.
                if (mode != kLeavingMode && next->mListDriven &&
                    next->mAutoDescend != NavigationNode::kNoAutoDescend)
                {
                    const int32_t entries = next->CountEntries();
                    if (entries == 1)
                        EnterNavigationNode(1, next->mAutoDescend == NavigationNode::kApplying && apply);
                    else if (entries == 0 && next->mAutoDescend == NavigationNode::kWithoutApplying)
                        EnterNavigationNode(1, false);
                }
            }
            else
            {
                // The preset encoder takes over: it stands on a result.
                KeepHighlightInResults();
            }
        }
    }
    // After an automatic descent the inner call has already reported the deeper level, so this
    // report comes second.
    if (mode != 0)
        OnNavigationEntered(mode);
    if (mCurrentNode != nullptr && mCurrentNode->mKind == NavigationNode::kConcert &&
        mProjectController != nullptr)
        mProjectController->LoadConcertFromList(mCurrentNode->mCurrentIndex, chosen);
}

// Clears the filters and result options, then climbs one level or more. It may be called without a
// current node, which counts as climbing to the root.
void PresetBrowserController::LeaveNavigationNode()
{
    mResultOptions.mRecentlyOpenedOnly = false;
    mResultOptions.mUserPresetsOnly = false;
    mResultOptions.mFavoritesOnly = false;
    ResetFilters(true);
    mBrowseAccumulator = 0.0f;
    if (mCurrentNode != nullptr)
        mCurrentNode = mCurrentNode->mParent;
    // Clicking the parent's element brings the browser to the level climbed to, as entering it
    // would.
    if (mCurrentNode != nullptr && mCurrentNode->mViewItem != nullptr)
        ClickNavigationItem(*mCurrentNode);
    RefreshNavigationHighlight();
    // The root is only passed through. Index -1 takes the hover off its children, then index 0 is
    // entered, so leaving a top level lands on the root's first entry: the instruments if active,
    // else the types, else My Library.
    if (mCurrentNode == nullptr || mCurrentNode == &mNavigationRoot)
    {
        mCurrentNode = &mNavigationRoot;
        mNavigationRoot.mCurrentIndex = -1;
        RefreshNavigationHighlight();
        mNavigationRoot.mCurrentIndex = 0;
        EnterNavigationNode(kLeavingMode, true);
        return;
    }
    // The reset above also dropped the selection that led here, so the level above is entered
    // again to apply it. Leaving a subtype's presets climbs to the subtypes, steps on to the
    // types, applies the type and comes back down to its subtypes.
    if (mCurrentNode->mParent != nullptr && mCurrentNode->mParent->mProvider != nullptr)
    {
        mCurrentNode = mCurrentNode->mParent;
        EnterNavigationNode(kLeavingMode, true);
    }
    else
        OnNavigationEntered(kLeavingMode);
    // A level that would descend on its own at once is no level to stand on.
    if (mCurrentNode != nullptr && mCurrentNode->mAutoDescend != NavigationNode::kNoAutoDescend &&
        mCurrentNode->CountEntries() <= 1)
        LeaveNavigationNode();
}

// Playlist mode takes precedence over the tree, and its entry is never reported as the current
// one.
HardwareDisplayName PresetBrowserController::GetBrowsingContext(bool* labelIsCurrent)
{
    if (labelIsCurrent != nullptr)
        *labelIsCurrent = false;
    if (IsPlaylistModeActive() && HasPlaylistController())
        return {GetPlaylistEntrySection(), GetPlaylistEntryLabel(true)};
    return GetTreeContext(labelIsCurrent);
}

// The title is the level's name and the name is the entry under the cursor, or the highlighted
// preset while the preset list is browsed.
HardwareDisplayName PresetBrowserController::GetTreeContext(bool* labelIsCurrent) const
{
    if (labelIsCurrent != nullptr)
        *labelIsCurrent = false;
    if (mCurrentNode == nullptr)
        return {};
    const NavigationNode& node = *mCurrentNode;
    if (!node.HasChildren() && mBrowsingPresetList)
    {
        // The browsed preset list: the highlighted preset.
        const std::vector<PresetDataId> results = GetResultIds();
        const int32_t position = HighlightedPosition(results);
        // Returning here keeps -1 from being used as an index, and from matching a CurrentPosition
        // that might be -1 as well.
        if (position < 0)
            return {node.mName, {}};
        if (labelIsCurrent != nullptr)
            *labelIsCurrent = position == CurrentPosition(results);
        return {node.mName, results[static_cast<std::size_t>(position)].mName};
    }
    return {node.mName, node.GetEntryName(node.mCurrentIndex)};
}

// Stands on the types without entering one, so no filter is applied. Without a types level the
// result is empty and nothing changes.
HardwareDisplayName PresetBrowserController::ActivateFilterCategory()
{
    // The types level, standing on the applied type (else the first).
    const auto& children = mNavigationRoot.mChildren;
    const auto types = std::find_if(children.begin(), children.end(),
                                    [](const auto& child) { return child->mKind == NavigationNode::kTypes; });
    if (types == children.end())
        return {};
    ReadUnreadColumns();
    mBrowseAccumulator = 0.0f;
    mFilterBrowsing = true;
    NavigationNode& node = **types;
    mNavigationRoot.mCurrentIndex = static_cast<int32_t>(types - children.begin());
    mCurrentNode = &node;
    const std::set<std::string>& selected = GetFilterTypesController().GetSelection();
    const std::vector<std::string>& items = GetFilterTypesController().GetItems();
    // Only a single selected type counts as applied; with none or several the cursor goes to the
    // first row.
    const auto applied =
        selected.size() == 1 ? std::find(items.begin(), items.end(), *selected.begin()) : items.end();
    // The applied type must also be enabled. With items A, B, C and C selected, the index is 2 if
    // C is enabled, else the provider's first choice.
    node.mCurrentIndex =
        applied != items.end() && IsNavigationEntry(node, static_cast<int32_t>(applied - items.begin()))
            ? static_cast<int32_t>(applied - items.begin())
            : GetFilterTypesController().MoveCursor(-1, 1);
    RefreshNavigationHighlight();
    return GetBrowsingContext();
}

HardwareDisplayName PresetBrowserController::StepFilter(int32_t step, float fraction)
{
    // Turns the step and the fraction into whole steps before the modes part, so the code below
    // handles whole steps only.
    const int32_t steps = TakeBrowseSteps(step, fraction);
    mFilterBrowsing = true;
    if (IsPlaylistModeActive() && HasPlaylistController())
        return StepPlaylistFilter(steps);
    StepNavigationNode(steps, 1);
    // A turn that adds up to no whole step may still refresh the cursor but is not reported as a
    // change.
    if (steps != 0)
        OnNavigationChanged();
    const HardwareDisplayName label = GetBrowsingContext();
    if (!label.name.empty())
        GetTextToSpeechManager().Speak(label.name);
    return label;
}

HardwareDisplayName PresetBrowserController::ActivateFilter(bool)
{
    if (IsPlaylistModeActive() && HasPlaylistController())
    {
        LoadHighlightedPlaylistEntry();
        return {GetPlaylistEntrySection(), GetPlaylistEntryLabel(true)};
    }
    // Nothing has been opened by a turn yet, so the push only returns the highlighted preset's
    // name.
    if (mCurrentNode == nullptr)
        return GetHighlightedDisplayName();
    EnterNavigationNode(1, true);
    return GetBrowsingContext();
}

// Ends filter browsing and hands the display back to the highlighted preset, or to the playlist
// selection in playlist mode.
HardwareDisplayName PresetBrowserController::ResetNavigation()
{
    mFilterBrowsing = false;
    mBrowseAccumulator = 0.0f;
    if (mCurrentNode != nullptr)
    {
        // The highlight has to go while the node is still current, as RefreshNavigationHighlight
        // does nothing without one.
        mCurrentNode->mCurrentIndex = -1;
        RefreshNavigationHighlight();
        mCurrentNode = nullptr;
    }
    HardwareDisplayName label;
    if (IsPlaylistModeActive() && HasPlaylistController())
    {
        const auto [playlist, entry] = GetPlaylistSelectionNames(GetPlaylistController());
        label = {playlist, entry};
    }
    else
    {
        KeepHighlightInResults();
        label = GetHighlightedDisplayName();
    }
    // The counterpart of the 0.0f that BeginBrowsing sends when it opens the tree; the two calls
    // have to stay paired.
    if (mPresetManager != nullptr)
        mPresetManager->SetHardwareFilterMode(1.0f);
    return label;
}

// One call may climb several levels, since LeaveNavigationNode also skips levels without a choice.
HardwareDisplayName PresetBrowserController::NavigateBack(float)
{
    LeaveNavigationNode();
    return GetBrowsingContext();
}

HardwareDisplayName PresetBrowserController::BeginBrowsing()
{
    mBrowseAccumulator = 0.0f;
    // In playlist mode the tree opens only if filter browsing was already on and CanBrowse allows
    // it. The flag is therefore tested before it is set: a first call there only sets it and
    // returns the playlist entry, and a second can reach this branch.
    if (!IsPlaylistModeActive() || (mFilterBrowsing && CanBrowse()))
    {
        mFilterBrowsing = true;
        // With no current node this lands on the root's first entry. It also clears the filters,
        // so browsing starts from unfiltered results.
        LeaveNavigationNode();
        const HardwareDisplayName context = GetBrowsingContext();
        GetTextToSpeechManager().Speak("Browsing " + context.title + ", " + context.name);
        if (mPresetManager != nullptr)
        {
            mPresetManager->SetHardwareFilterMode(0.0f);
            mPresetManager->ShowHardwareDisplayText(
                mPresetManager->FormatHardwareDisplayName(context.title, context.name, false, true));
        }
        return context;
    }
    mFilterBrowsing = true;
    if (!HasPlaylistController())
        return {};
    return {GetPlaylistEntrySection(), GetPlaylistEntryLabel(true)};
}

} // namespace Velkaro::JuceVelkaroLib
