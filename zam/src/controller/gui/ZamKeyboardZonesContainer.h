#pragma once

#include <memory>
#include <string>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::Zam
{

class ZamKeyboardSelector;

// "zam_keyboard_zones_container": the strip of the zones' key ranges. Its
// zone selectors ("zam_keyboard_selector" children) are laid out one row
// each, top to bottom, over the full width; a "zam_keyboard_zones_background"
// child fills the whole container behind them. The row of the selected zone
// ("SelectedZone", where 0 also means zone 1) is outlined. GUI message
// thread only.
class ZamKeyboardZonesContainer final : public JuceVelkaroLib::DeclarativeUI::SmartComponent,
                                        public JuceVelkaroLib::DeclarativeUI::IViewControlled
{
public:
    static constexpr const char* kSource = "zam/src/controller/gui/ZamKeyboardZonesContainer";

    ZamKeyboardZonesContainer(const std::string& name,
                              JuceVelkaroLib::DeclarativeUI::IParameterControllerGenerator* generator,
                              std::uint32_t selectedZoneId);
    ~ZamKeyboardZonesContainer() override;

    static std::unique_ptr<JuceVelkaroLib::DeclarativeUI::SmartComponent>
    Create(const Node* node, const std::string& name, JuceVelkaroLib::DeclarativeUI::SShared& shared);

    // 1..8.
    int GetSelectedZone();
    // The selector of the selected zone, null when no row shows it.
    ZamKeyboardSelector* GetSelectedRow();

    void OnParameterChanged(std::uint32_t paramId) override;
    void UpdateChildBounds() override;
    void paintOverChildren(juce::Graphics& g) override;
    void InitAfterAllGUILoaded(juce::Component* rootView) override;
};

} // namespace Velkaro::Zam
