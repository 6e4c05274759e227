#pragma once

#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/VstParam.h"

#include "pluginterfaces/base/smartpointer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Velkaro::WrapperLib
{

// Slot 0's host parameters, filled when the slot's parameters are made and
// emptied with them: by id (ids are their indices), a look-up without the
// SDK container's map or a cast, which holds their creation references, and
// in the host's order (what a musician automates first, by rank). The order
// is a list of ids, the same in every instance of a table: instances with
// equal orders hold one list of the process's, freed with its last holder.
// Written on the message thread; the look-ups take no lock and allocate
// nothing.
class HostParamTable
{
public:
    using Order = std::vector<std::uint32_t>;

    HostParamTable() = default;
    ~HostParamTable() { Clear(); }
    HostParamTable(const HostParamTable&) = delete;
    HostParamTable& operator=(const HostParamTable&) = delete;

    // The host's order of a host-visible table: indices into it. Every
    // automatable parameter before the first one that is not; among the
    // automatable ones the lower rank first; the table's order otherwise.
    static std::vector<std::uint32_t> HostOrderOf(const std::vector<ParamDescriptor>& descriptors);
    // The process's list equal to ids: one another table holds, else ids.
    static std::shared_ptr<const Order> ShareOrder(Order ids);

    // Takes the parameters made for slot 0's host-visible table, in table
    // order, with their creation references.
    void Fill(const std::vector<ParamDescriptor>& visibles, std::vector<Steinberg::IPtr<VstParam>> made);
    // The host's order goes first, then the look-up lets its references go,
    // the last id first.
    void Clear();

    // Null for an id without one.
    VstParam* Find(std::uint32_t id) const noexcept { return id < mById.size() ? mById[id] : nullptr; }
    // What the collaborators that look parameters up by id read.
    const std::vector<VstParam*>& ById() const noexcept { return mById; }
    std::size_t HostCount() const noexcept { return mHostOrder ? mHostOrder->size() : 0; }
    // The parameter at a rank of the host's order (below HostCount()).
    VstParam* InHostOrder(std::size_t rank) const noexcept { return mById[(*mHostOrder)[rank]]; }
    const std::shared_ptr<const Order>& HostOrder() const noexcept { return mHostOrder; }

private:
    // Each entry holds one reference.
    std::vector<VstParam*> mById;
    std::shared_ptr<const Order> mHostOrder;
};

} // namespace Velkaro::WrapperLib
