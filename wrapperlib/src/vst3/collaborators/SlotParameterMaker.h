#pragma once

#include "wrapperlib/src/params/InternalParam.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/VstParam.h"

#include "pluginterfaces/base/smartpointer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Velkaro::WrapperLib
{

// Makes a slot's parameter objects from its descriptor tables: one per
// descriptor, in table order, each with the id of its slot and index, over
// the description the instances of a process share, and a value of its own.
// A descriptor without a name is logged and still made. Message thread (or
// the host's initialising thread); allocates.
class SlotParameterMaker
{
public:
    // The internal parameters, at their defaults.
    static std::vector<std::unique_ptr<InternalParam>>
    MakeInternals(std::uint32_t slot, const std::vector<ParamDescriptor>& internals);
    // The host-visible parameters, holding their creation references. A
    // default that is data is logged: the parameter starts at 0.
    static std::vector<Steinberg::IPtr<VstParam>> MakeVisibles(std::uint32_t slot,
                                                               const std::vector<ParamDescriptor>& visibles);
    // Lets a slot's parameter objects go, the last made first.
    template <typename Param> static void ReleaseLastFirst(std::vector<Param>& params)
    {
        while (!params.empty())
            params.pop_back();
    }
};

} // namespace Velkaro::WrapperLib
