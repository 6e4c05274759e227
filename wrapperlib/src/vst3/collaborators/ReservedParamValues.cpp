#include "wrapperlib/src/vst3/collaborators/ReservedParamValues.h"

#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/IParamActionHost.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/params/ReservedParamNames.h"
#include "wrapperlib/src/params/VstParam.h"
#include "wrapperlib/src/vst3/collaborators/HostParamTable.h"
#include "wrapperlib/src/vst3/collaborators/ReservedParamRows.h"

#include <algorithm>
#include <cstring>

namespace Velkaro::WrapperLib
{
namespace
{

// The index of a name in the 47-entry reserved table.
std::size_t ReservedIndexOf(const char* name)
{
    for (std::size_t i = 0; i < ReservedParamNames::kReserved.size(); ++i)
        if (ReservedParamNames::kReserved[i] != nullptr &&
            std::strcmp(ReservedParamNames::kReserved[i], name) == 0)
            return i;
    return ReservedParamNames::kReserved.size();
}

} // namespace

std::int32_t ReservedParamValues::IdByName(const char* name) const
{
    const std::size_t index = ReservedIndexOf(name);
    return index < ReservedParamNames::kReservedCount ? mParts.reserved.Ids(0)[index] : -1;
}

float ReservedParamValues::Read(std::int32_t id) const
{
    if (id == -1)
        return -1.0f;
    BaseParameter* param = mParts.params.FindParameter(static_cast<std::uint32_t>(id));
    if (param == nullptr)
        return -1.0f;
    // A host's MIDI controller asks on the host's thread while the message
    // thread may ask too: a host-visible value is read from its atomically
    // published copy, never through the parameter's shared value.
    if (const auto* visible = dynamic_cast<const VstParam*>(param))
        return static_cast<float>(visible->GetPublishedNormalized());
    const ParamValue& value = param->GetValue();
    if (value.IsFloat())
        return value.GetFloat();
    // A 4-byte data value holds a float; anything else reads as none.
    if (value.GetSize() == sizeof(float))
    {
        float number = 0.0f;
        std::memcpy(&number, value.GetData(), sizeof number);
        return number;
    }
    return -1.0f;
}

std::int32_t ReservedParamValues::ItemIndex(std::int32_t id) const
{
    if (id == -1)
        return -1;
    const ParamDescriptor& descriptor = mParts.descriptors.GetDescriptor(static_cast<std::uint32_t>(id));
    const auto count = static_cast<std::int32_t>(descriptor.GetItemCount());
    if (count <= 0)
        return 0;
    const float value = Read(id);
    return std::clamp(static_cast<std::int32_t>(value * static_cast<float>(count)), 0, count - 1);
}

bool ReservedParamValues::IsHostParameter(std::uint32_t id) const
{
    return !ParameterIds::IsInternal(id) && mParts.hostParams.Find(id) != nullptr;
}

} // namespace Velkaro::WrapperLib
