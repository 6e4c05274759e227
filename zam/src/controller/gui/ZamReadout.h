#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/ParamTooltipEntry.h"

namespace Velkaro::Zam
{

// The read-out of a widget bound to several parameters (a range's ends, a
// sample's markers): the one binding the pointer is on or drags, by the name
// the musician knows it by ("ZONE 2 LOW KEY", "LOOP END"; its display name
// when the name is empty) and its value text as the host shows it. Appends
// nothing for an id none of the widget's bindings has; true when it
// appended.
bool ZamReadoutOf(JuceVelkaroLib::DeclarativeUI::IViewControlled& view, std::uint32_t paramId,
                  std::vector<JuceVelkaroLib::ParamTooltipEntry>& entries, const std::string& name = {});

// "ZONE 3 " for zone 3, nothing for 0 (a widget of the selected zone).
std::string ZamZoneReadoutPrefix(int zone);

// The name the read-out of a widget above gives a zone's parameter, by the
// parameter's name after "KeyboardZone<k>_" ("LowNote"): a zone row's key
// and velocity ranges name their zone ("ZONE 2 LOW KEY"; nothing before it
// for zone 0, the selected zone), the sample's markers do not ("LOOP END").
// Empty for a parameter none of them shows.
std::string ZamReadoutName(const std::string& suffix, int zone);

// Every zone's parameter those widgets show, with the name its read-out
// gives it ({"KeyboardZone2_LowNote", "ZONE 2 LOW KEY"}): how the edit
// history and the macro destinations name them.
std::vector<std::pair<std::string, std::string>> ZamReadoutNames();

} // namespace Velkaro::Zam
