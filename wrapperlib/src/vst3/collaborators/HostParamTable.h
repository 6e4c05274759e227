#pragma once

#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/VstParam.h"

#include "pluginterfaces/base/smartpointer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Velkaro::WrapperLib
{

// Slot 0's host parameters, filled when the slot's parameters are made and
// emptied with them: by id (ids are their indices), a look-up without the
// SDK container's map or a cast, and in the host's order (what a musician
// automates first, by rank), which holds their creation references. Written
// on the message thread; the look-ups take no lock and allocate nothing.
class HostParamTable
{
public:
    // The host's order of a host-visible table: indices into it. Every
    // automatable parameter before the first one that is not; among the
    // automatable ones the lower rank first; the table's order otherwise.
    static std::vector<std::uint32_t> HostOrderOf(const std::vector<ParamDescriptor>& descriptors);

    // Takes the parameters made for slot 0's host-visible table, in table
    // order, with their creation references.
    void Fill(const std::vector<ParamDescriptor>& visibles, std::vector<Steinberg::IPtr<VstParam>> made);
    // The host's order lets its references go first, then the look-up.
    void Clear()
    {
        mInHostOrder.clear();
        mById.clear();
    }

    // Null for an id without one.
    VstParam* Find(std::uint32_t id) const noexcept { return id < mById.size() ? mById[id] : nullptr; }
    // What the collaborators that look parameters up by id read.
    const std::vector<VstParam*>& ById() const noexcept { return mById; }
    const std::vector<Steinberg::IPtr<VstParam>>& InHostOrder() const noexcept { return mInHostOrder; }

private:
    std::vector<VstParam*> mById;
    std::vector<Steinberg::IPtr<VstParam>> mInHostOrder;
};

} // namespace Velkaro::WrapperLib
