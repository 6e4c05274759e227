/*
 * Turns a slot's descriptor tables into parameter objects, following the same steps for internal
 * and host-visible ones: fetch the shared descriptions for the whole table, then build one object
 * per descriptor. The index ties the parts together, as it picks the descriptor, its shared
 * description and the number inside the id. A faulty descriptor is therefore logged but still
 * built, because a gap would leave later objects at positions that no longer match their ids.
 */
#include "wrapperlib/src/vst3/collaborators/SlotParameterMaker.h"

#include "wrapperlib/src/params/ControllerIds.h"
#include "wrapperlib/src/params/ParameterDescription.h"
#include "wrapperlib/src/params/ParameterIds.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"

namespace Velkaro::WrapperLib
{
namespace
{

void CheckNamed(const ParamDescriptor& descriptor)
{
    if (descriptor.mName.empty())
        GetLogger().Log("internal", CLog::Error, "descriptor is not initialized");
}

// A host-visible parameter whose default is data starts at 0.
void CheckDefaultIsFloat(const ParamDescriptor& descriptor)
{
    if (!descriptor.mDefaultValue.IsFloat())
        GetLogger().Log("internal", CLog::Error, "GetFloat called on a ParamValue containing data.");
}

} // namespace

std::vector<std::unique_ptr<InternalParam>>
SlotParameterMaker::MakeInternals(std::uint32_t slot, const std::vector<ParamDescriptor>& internals)
{
    std::vector<std::unique_ptr<InternalParam>> made;
    made.reserve(internals.size());
    // Must come from the same table as the loop below, since At picks a description by position
    // alone.
    const auto described = SharedParameterDescriptions::For(internals);
    for (std::size_t i = 0; i < internals.size(); ++i)
    {
        const ParamDescriptor& descriptor = internals[i];
        CheckNamed(descriptor);
        // The last argument tells the two tables apart (true here, false for the host-visible
        // ones), as both count their indexes from 0.
        const std::uint32_t id = ParameterIds::Make(slot, static_cast<std::uint32_t>(i), true);
        auto param = std::make_unique<InternalParam>(id, SharedParameterDescriptions::At(described, i));
        param->StoreValue(descriptor.mDefaultValue);
        param->SetValue(descriptor.mDefaultValue, InternalOrigin);
        made.push_back(std::move(param));
    }
    return made;
}

std::vector<Steinberg::IPtr<VstParam>>
SlotParameterMaker::MakeVisibles(std::uint32_t slot, const std::vector<ParamDescriptor>& visibles)
{
    std::vector<Steinberg::IPtr<VstParam>> made;
    made.reserve(visibles.size());
    // The instances of a process share one table of what the parameters
    // are; each parameter keeps its value and what is changed on it.
    const auto described = SharedParameterDescriptions::For(visibles);
    for (std::size_t j = 0; j < visibles.size(); ++j)
    {
        const ParamDescriptor& descriptor = visibles[j];
        CheckNamed(descriptor);
        CheckDefaultIsFloat(descriptor);
        const std::uint32_t id = ParameterIds::Make(slot, static_cast<std::uint32_t>(j), false);
        // The object is born with one reference, which owned takes over without adding another. A
        // plain IPtr would add its own, and the object would never be freed.
        made.push_back(Steinberg::owned(new VstParam(id, SharedParameterDescriptions::At(described, j))));
    }
    return made;
}

} // namespace Velkaro::WrapperLib
