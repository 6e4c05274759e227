// The parameters as the remote console names them.
#include "wrapperlib/src/vst3/collaborators/ConsoleParamNames.h"

#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/ParameterDescriptors.h"

namespace Velkaro::WrapperLib
{

bool ConsoleParamNames::ResolveConsoleParam(std::uint32_t slot, const std::string& name,
                                            std::uint32_t& fullId) const
{
    if (slot == 0)
        return mDescriptors.GetParamIdFromFullName(name, fullId);
    if (!mDescriptors.IsSlotMapped(slot))
        return false;
    std::uint32_t idInSlot = 0;
    if (!mDescriptors.FindParamIdByName(slot, name, idInSlot))
        return false;
    fullId = slot * 1000000u + idInSlot;
    return true;
}

ConsoleParamInfo ConsoleParamNames::GetConsoleParamInfo(std::uint32_t fullId) const
{
    const ParamDescriptor& descriptor = mDescriptors.GetDescriptor(fullId);
    ConsoleParamInfo info;
    info.mIsData = descriptor.mDefaultValue.IsData();
    info.mIsDiscrete = descriptor.mIsList || descriptor.GetItemCount() > 0;
    info.mValueCount = descriptor.GetItemCount();
    info.mMapping = descriptor.mMapping;
    return info;
}

std::vector<std::pair<std::string, std::uint32_t>>
ConsoleParamNames::GetConsoleParamNames(std::uint32_t slot) const
{
    const ParameterDescriptors& tables = mDescriptors.GetInstrumentParamDesc(slot);
    std::vector<std::pair<std::string, std::uint32_t>> names;
    // Each parameter under its id and, when it differs, the name the editor
    // and the host show.
    const auto add = [&names, slot](const ParamDescriptor& descriptor, std::uint32_t id)
    {
        names.emplace_back(descriptor.mName, slot * 1000000u + id);
        if (!descriptor.mDisplayName.empty() && descriptor.mDisplayName != descriptor.mName)
            names.emplace_back(descriptor.mDisplayName, slot * 1000000u + id);
    };
    for (std::uint32_t i = 0; i < tables.GetVstParamCount(); ++i)
        add(tables.GetDescriptor(i), i);
    for (std::uint32_t i = 0; i < tables.GetInternalParamCount(); ++i)
        add(tables.GetDescriptor(0x80000000u | i), 0x80000000u | i);
    return names;
}

} // namespace Velkaro::WrapperLib
