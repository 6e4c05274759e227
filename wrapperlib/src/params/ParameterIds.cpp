/*
 * Makes a parameter name unique per slot: "Gain" in slot 2 becomes "_Slot2_Gain", in slot 0 it
 * stays "Gain".
 */
#include "wrapperlib/src/params/ParameterIds.h"

namespace Velkaro::WrapperLib
{

std::string GetSlotParamName(uint32_t slot, std::string_view name)
{
    if (slot == 0)
        return std::string(name);
    std::string full = ParameterIds::kSlotNamePrefix;
    full += std::to_string(slot);
    full += '_';
    full += name;
    return full;
}

} // namespace Velkaro::WrapperLib
