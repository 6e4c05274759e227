#include "wrapperlib/src/vst3/collaborators/HostParamTable.h"

#include <algorithm>

namespace Velkaro::WrapperLib
{

std::vector<std::uint32_t> HostParamTable::HostOrderOf(const std::vector<ParamDescriptor>& descriptors)
{
    std::vector<std::uint32_t> order(descriptors.size());
    for (std::size_t j = 0; j < order.size(); ++j)
        order[j] = static_cast<std::uint32_t>(j);
    std::stable_sort(order.begin(), order.end(),
                     [&descriptors](std::uint32_t a, std::uint32_t b)
                     {
                         const ParamDescriptor& x = descriptors[a];
                         const ParamDescriptor& y = descriptors[b];
                         const bool xAutomates = (x.mVstFlags & ParamDescriptor::kVstCanAutomate) != 0;
                         const bool yAutomates = (y.mVstFlags & ParamDescriptor::kVstCanAutomate) != 0;
                         if (xAutomates != yAutomates)
                             return xAutomates;
                         return xAutomates && x.mHostOrder < y.mHostOrder;
                     });
    return order;
}

void HostParamTable::Fill(const std::vector<ParamDescriptor>& visibles,
                          std::vector<Steinberg::IPtr<VstParam>> made)
{
    mById.reserve(made.size());
    for (const auto& param : made)
    {
        const std::uint32_t id = param->GetId();
        if (id >= mById.size())
            mById.resize(id + 1, nullptr);
        mById[id] = param.get();
    }
    // The host's order takes over the creation references.
    for (const std::uint32_t j : HostOrderOf(visibles))
        mInHostOrder.push_back(made[j]);
}

} // namespace Velkaro::WrapperLib
