#include "zam/src/controller/gui/ZamReadout.h"

#include <cstddef>
#include <string>
#include <utility>

namespace Velkaro::Zam
{

bool ZamReadoutOf(JuceVelkaroLib::DeclarativeUI::IViewControlled& view, std::uint32_t paramId,
                  std::vector<JuceVelkaroLib::ParamTooltipEntry>& entries, const std::string& name)
{
    for (std::size_t i = 0; i < view.GetBindingCount(); ++i)
    {
        const JuceVelkaroLib::DeclarativeUI::ParameterBinding& bound = view.GetBinding(i);
        if (bound.paramId != paramId || bound.controller == nullptr)
            continue;
        JuceVelkaroLib::ParamTooltipEntry entry;
        entry.paramId = bound.paramId;
        entry.title = name.empty() ? bound.controller->GetDisplayName() : name;
        entry.text = bound.controller->GetValueText();
        entry.kind = JuceVelkaroLib::DefaultTooltipKind.load();
        entry.value = std::to_string(bound.controller->GetValue());
        entry.displayName = entry.title;
        entries.push_back(std::move(entry));
        return true;
    }
    return false;
}

std::string ZamZoneReadoutPrefix(int zone)
{
    return zone > 0 ? "ZONE " + std::to_string(zone) + " " : std::string();
}

} // namespace Velkaro::Zam
