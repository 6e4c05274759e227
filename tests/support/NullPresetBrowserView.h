#pragma once

// A browser window that does nothing: every request of the browser
// controller is accepted and dropped, no header, no featured switch. Test
// windows derive from it and override only what they record.

#include <string>

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/presetbrowser/IPresetBrowserView.h"

namespace Velkaro::Testing
{

class NullPresetBrowserView : public JuceVelkaroLib::DeclarativeUI::SmartComponent,
                              public JuceVelkaroLib::IPresetBrowserView
{
public:
    explicit NullPresetBrowserView(const std::string& name) : SmartComponent(name) {}
    void RefreshResultList(bool) override {}
    void SelectCurrentPreset() override {}
    void SetSelectedRow(int, bool) override {}
    void CloseSidePanels() override {}
    void OnResultSelectionChanged() override {}
    void OnCurrentPresetIndexChanged(int) override {}
    void ClearSearchBox() override {}
    void EmitShowHideBanksPanel(int) override {}
    void ResetResultListHeader(int) override {}
    void ScrollResultsToTop() override {}
    bool HasResultListHeader() const override { return false; }
    bool SwitchFeaturedOrderOff() override { return false; }
};

} // namespace Velkaro::Testing
