/*
 * Keeps a table of host parameters indexed by id, and the list of ids in the order the host sees
 * them. Fill empties the table, sorts the descriptors with HostOrderOf, and passes the resulting
 * ids to ShareOrder, which gives equal lists to several tables as one constant object. The table
 * owns one reference to each parameter it holds, and Clear gives them back.
 */
#include "wrapperlib/src/vst3/collaborators/HostParamTable.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace Velkaro::WrapperLib
{

std::vector<std::uint32_t> HostParamTable::HostOrderOf(const std::vector<ParamDescriptor>& descriptors)
{
    std::vector<std::uint32_t> order(descriptors.size());
    for (std::size_t j = 0; j < order.size(); ++j)
        order[j] = static_cast<std::uint32_t>(j);
    // Automatable parameters come first, by mHostOrder; ties and the others keep descriptor order,
    // which needs the stable sort. A fixed one, then automatable ones of order 5 and 2, gives 2,
    // 1, 0.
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

std::shared_ptr<const HostParamTable::Order> HostParamTable::ShareOrder(Order ids)
{
    // Never destroyed: instances may close while the module's statics go.
    static std::mutex* const mutex = new std::mutex();
    // Weak entries let a list die with its last table; a later search drops the expired entry.
    static auto* const orders = new std::vector<std::weak_ptr<const Order>>();
    std::lock_guard<std::mutex> lock(*mutex);
    for (auto it = orders->begin(); it != orders->end();)
    {
        std::shared_ptr<const Order> held = it->lock();
        if (!held)
        {
            it = orders->erase(it);
            continue;
        }
        if (*held == ids)
            return held;
        ++it;
    }
    auto made = std::make_shared<const Order>(std::move(ids));
    orders->push_back(made);
    return made;
}

// Entry j of made must belong to descriptor j.
void HostParamTable::Fill(const std::vector<ParamDescriptor>& visibles,
                          std::vector<Steinberg::IPtr<VstParam>> made)
{
    Clear();
    std::uint32_t largest = 0;
    for (const auto& param : made)
        largest = std::max(largest, param->GetId());
    // Ids 3 and 7 give eight entries, null in the gaps.
    mById.assign(made.empty() ? 0 : largest + 1, nullptr);
    Order ids;
    ids.reserve(made.size());
    for (const std::uint32_t j : HostOrderOf(visibles))
        ids.push_back(made[j]->GetId());
    // The look-up takes over the creation references.
    for (const auto& param : made)
    {
        // A repeated id keeps the later parameter and releases the earlier.
        VstParam*& held = mById[param->GetId()];
        if (held != nullptr)
            held->release();
        held = param.get();
        held->addRef();
    }
    mHostOrder = ShareOrder(std::move(ids));
}

void HostParamTable::Clear()
{
    mHostOrder.reset();
    // Nothing finds a parameter while the references go.
    std::vector<VstParam*> held = std::move(mById);
    mById.clear();
    // Each release matches one addRef in Fill.
    while (!held.empty())
    {
        if (held.back() != nullptr)
            held.back()->release();
        held.pop_back();
    }
}

} // namespace Velkaro::WrapperLib
