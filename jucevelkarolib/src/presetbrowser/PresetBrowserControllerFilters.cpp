// The browser controller's filters as the controller keyboard sees them:
// clearing them, the category buttons, the library switches, and the spoken
// context of a browse step. Message thread only.

#include <algorithm>
#include <utility>

#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/IPresetBrowserView.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserFilterColumns.h"
#include "jucevelkarolib/src/speech/ITextToSpeechManager.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// The types the category buttons 1 to 8 select; 9 selects the multi
// presets' variation.
constexpr const char* kCategoryTypes[] = {"Piano", "Electric Piano", "Organ",    "Pad",
                                          "Bass",  "Synth Lead",     "Sequence", "Keys"};
constexpr int32_t kMultiCategory = 9;
constexpr const char* kMultiVariation = "Multi";

} // namespace

void PresetBrowserController::KeepHighlightInResults()
{
    const std::vector<PresetDataId> results = GetResultIds();
    if (HighlightedPosition(results) >= 0)
        return;
    const int32_t current = CurrentPosition(results);
    if (current >= 0)
        mHighlightedPreset = results[static_cast<std::size_t>(current)];
    else if (!results.empty())
        mHighlightedPreset = results.front();
    else
        mHighlightedPreset.reset();
}

void PresetBrowserController::ResetFilters(bool refresh)
{
    mSearchText.clear();
    mResultOptions.mSearchText.clear();
    // The tags keep their choice: no control of the keyboard reaches them.
    for (SmartFilledController* column :
         {static_cast<SmartFilledController*>(&GetPacksController()),
          static_cast<SmartFilledController*>(&GetFilterTypesController()),
          static_cast<SmartFilledController*>(&GetFilterSubtypesController()),
          static_cast<SmartFilledController*>(&GetFilterCharacteristicsController()),
          static_cast<SmartFilledController*>(&GetFilterVariationsController()),
          static_cast<SmartFilledController*>(&GetFilterDesignersController())})
        column->SetSelectedItems({}, false);
    // The bank list keeps its choice unless the results are refreshed too.
    if (refresh)
        GetBankListController().SetSelectedItems({}, false);
    if (mBrowserWindow != nullptr)
        mBrowserWindow->ClearSearchBox();
    mColumnViews->ForgetActiveFilters();
    RebuildFilterViews();
    if (mBrowserWindow != nullptr)
        mBrowserWindow->EmitShowHideBanksPanel(0);
    if (refresh)
        UpdateResults(true, true);
    if (mBrowserWindow != nullptr)
        mBrowserWindow->SetSelectedRow(mCurrentIndex, true);
}

std::set<std::string> PresetBrowserController::GetSelectedTypes() const
{
    return mFilterColumns->mTypes.GetSelection();
}

std::vector<std::string> PresetBrowserController::GetSelectedPacks() const
{
    const std::set<std::string>& packs = mFilterColumns->mPacks.GetSelection();
    return {packs.begin(), packs.end()};
}

bool PresetBrowserController::SelectHardwareFilter(int32_t, int32_t)
{
    // The keyboard's filter buttons recall filter snapshots, and the index
    // keeps none: there is nothing to select.
    return false;
}

void PresetBrowserController::SelectCategory(int32_t current, int32_t requested)
{
    // The lit button pressed again switches its category off.
    const int32_t category = current != 0 && current == requested ? 0 : requested;
    ResetFilters(false);
    if (category >= 1 && category <= static_cast<int32_t>(std::size(kCategoryTypes)))
        GetFilterTypesController().SetSelectedItems({kCategoryTypes[category - 1]}, false);
    else if (category == kMultiCategory)
        GetFilterVariationsController().SetSelectedItems({kMultiVariation}, false);
    const std::set<std::string>& types = GetFilterTypesController().GetSelection();
    const std::set<std::string>& variations = GetFilterVariationsController().GetSelection();
    if (types.size() == 1)
        GetTextToSpeechManager().Speak("Select " + *types.begin());
    else if (variations.size() == 1)
        GetTextToSpeechManager().Speak("Select " + *variations.begin());
    UpdateResults(true, true);
    RebuildFilterViews();
    if (mPresetManager != nullptr)
        mPresetManager->SetCategoryParameter(static_cast<float>(category));
    mBrowseAccumulator = 0.0f;
    KeepHighlightInResults();
    ToggleSelectionTimer();
}

void PresetBrowserController::ShowUserPresets()
{
    const bool wasShown = mResultOptions.mUserPresetsOnly;
    mResultOptions.mUserPresetsOnly = true;
    if (mBrowserWindow != nullptr)
    {
        // The user's presets show their banks in the third column.
        if (!wasShown)
            mBrowserWindow->ResetResultListHeader(1);
        mBrowserWindow->ScrollResultsToTop();
    }
    UpdateResults(true, true);
}

void PresetBrowserController::ShowFavorites()
{
    ResetFilters(false);
    LeaveModes();
    mResultOptions.mFavoritesOnly = true;
    if (mBrowserWindow != nullptr)
        mBrowserWindow->ScrollResultsToTop();
    UpdateResults(true, true);
}

void PresetBrowserController::ShowRecent()
{
    ResetFilters(false);
    LeaveModes();
    mResultOptions.mRecentlyOpenedOnly = true;
    if (mBrowserWindow != nullptr)
        mBrowserWindow->ScrollResultsToTop();
    UpdateResults(true, true);
}

void PresetBrowserController::GetBrowsingSummary(const HardwareDisplayName& record)
{
    std::string prefix = "Browsing " + record.title + ", ";
    // On a list of presets the prefix counts them, spoken as words: "2 presets".
    if (mCurrentNode != nullptr)
    {
        const int32_t kind = mCurrentNode->mKind;
        if (kind == NavigationNode::kFinal || kind == NavigationNode::kUserPresets ||
            kind == NavigationNode::kRecentlyPlayed || kind == NavigationNode::kLikedSounds)
        {
            const std::size_t count = GetResultIds().size();
            prefix += std::to_string(count) + (count == 1 ? " preset, " : " presets, ");
        }
    }
    Announce(prefix, record.name);
}

} // namespace Velkaro::JuceVelkaroLib
