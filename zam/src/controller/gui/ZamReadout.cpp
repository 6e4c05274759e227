#include "zam/src/controller/gui/ZamReadout.h"

#include <cstddef>
#include <string>
#include <utility>

namespace Velkaro::Zam
{

bool ZamReadoutOf(JuceVelkaroLib::DeclarativeUI::IViewControlled& view, std::uint32_t paramId,
                  std::vector<JuceVelkaroLib::ParamTooltipEntry>& entries)
{
    for (std::size_t i = 0; i < view.GetBindingCount(); ++i)
    {
        const JuceVelkaroLib::DeclarativeUI::ParameterBinding& bound = view.GetBinding(i);
        if (bound.paramId != paramId || bound.controller == nullptr)
            continue;
        JuceVelkaroLib::ParamTooltipEntry entry;
        entry.paramId = bound.paramId;
        entry.title = bound.controller->GetDisplayName();
        entry.text = bound.controller->GetValueText();
        entry.kind = JuceVelkaroLib::DefaultTooltipKind.load();
        entry.value = std::to_string(bound.controller->GetValue());
        entry.displayName = entry.title;
        entries.push_back(std::move(entry));
        return true;
    }
    return false;
}

} // namespace Velkaro::Zam
