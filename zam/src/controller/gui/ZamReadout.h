#pragma once

#include <cstdint>
#include <vector>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/ParamTooltipEntry.h"

namespace Velkaro::Zam
{

// The read-out of a widget bound to several parameters (a range's ends, a
// sample's markers): the one binding the pointer is on or drags, by its
// display name and value text as the host shows them. Appends nothing for
// an id none of the widget's bindings has; true when it appended.
bool ZamReadoutOf(JuceVelkaroLib::DeclarativeUI::IViewControlled& view, std::uint32_t paramId,
                  std::vector<JuceVelkaroLib::ParamTooltipEntry>& entries);

} // namespace Velkaro::Zam
