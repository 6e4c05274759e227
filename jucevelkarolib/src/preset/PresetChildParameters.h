#pragma once

// Moving the values of one child (voice, patch, program) of the edited
// preset to another child through the parameter bridge. Each operation
// reaches its preset manager through the bridge; the bridge's selection is
// the caller's.

#include <cstdint>
#include <vector>

#include "jucevelkarolib/src/preset/PresetData.h"

namespace Velkaro::JuceVelkaroLib
{

class IPresetParamWrapper;

// The ids of the slot's selected parameters that belong to the child, in
// the bridge's order.
std::vector<uint32_t> GetChildParameterIds(IPresetParamWrapper& wrapper, int32_t child, int32_t slot);
// The present values of the child's parameters; names carry the slot's
// part prefix.
PresetData BuildChildPresetData(IPresetParamWrapper& wrapper, int32_t child, int32_t slot);
// Gives child `target` of the slot the present values of child `source`.
// Always true.
bool CopyChildParameters(IPresetParamWrapper& wrapper, int32_t source, int32_t target, int32_t slot);
// Brings the preset's values to the present parameter versions and applies
// what concerns the whole slot, unless the part slot it names has no name
// or pack. The values themselves are applied by the caller.
void ApplyPresetDataToParameters(IPresetParamWrapper& wrapper, const std::vector<uint32_t>& ids,
                                 PresetData& preset, int32_t slot);

} // namespace Velkaro::JuceVelkaroLib
