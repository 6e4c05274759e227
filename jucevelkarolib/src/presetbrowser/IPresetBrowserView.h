#pragma once

#include <cstdint>
#include <string>

namespace Velkaro::JuceVelkaroLib
{

// What the browser controller asks of the attached browser window: the
// window lives with the editor, the controller with the preset manager,
// so the controller reaches the window only through this while it is
// attached. Message thread only.
class IPresetBrowserView
{
public:
    // Rebuilds the result list's rows from the controller's results, then,
    // with selectCurrent, selects the loaded preset's row.
    virtual void RefreshResultList(bool selectCurrent) = 0;
    virtual void SelectCurrentPreset() = 0;
    // Selects one row (-1: none) and, with scroll, brings it into view.
    virtual void SetSelectedRow(int row, bool scroll) = 0;
    virtual void CloseSidePanels() = 0;
    // The result button's signal ("ShowHideResultButton"): 1 while a filter
    // list stays open, 0 once it closed.
    virtual void EmitShowHideResultButton(int /*value*/) {}
    virtual void OnResultSelectionChanged() = 0;
    virtual void OnCurrentPresetIndexChanged(int index) = 0;
    // The filters were reset: the search box is emptied without telling
    // anyone, and the banks panel is told to close (value 0).
    virtual void ClearSearchBox() = 0;
    virtual void EmitShowHideBanksPanel(int value) = 0;
    // The result list's header goes back to its first labels; the third
    // column takes thirdColumnChoice unless it is -1.
    virtual void ResetResultListHeader(int thirdColumnChoice) = 0;
    virtual void ScrollResultsToTop() = 0;
    // Whether the window shows a result-list header (sorts and switches).
    virtual bool HasResultListHeader() const = 0;
    // A sort chosen on a column ends the featured order: the header's
    // featured switch, when it has one, goes off and its listeners and the
    // controller hear of it without the results being run again. false
    // when there is no such switch.
    virtual bool SwitchFeaturedOrderOff() = 0;
    // A preset was loaded: the window selects its row again and tells its
    // GUI that no other preset is on display.
    virtual void FollowLoadedPreset() { SelectCurrentPreset(); }
    // Presets were imported into the bank: the window's bank name and bank
    // image signals announce it.
    virtual void EmitBankNameAndImage(const std::string& /*pack*/) {}

protected:
    ~IPresetBrowserView() = default;
};

} // namespace Velkaro::JuceVelkaroLib
