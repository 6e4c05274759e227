#pragma once

#include "wrapperlib/src/params/ControllerIds.h"

#include <cstdint>

namespace Velkaro::WrapperLib
{

// The ids the plug-in object hands out to its parameter listeners and to
// anyone that needs a change origin of its own: kFirstListenerId, then every
// second number; after a wrap the numbers skip past the fixed origins
// (0 to kFirstListenerId) instead of handing one out again. Message thread.
class ListenerIdSequence
{
public:
    std::uint32_t Take()
    {
        const std::uint32_t id = mNextParamListenerId;
        mNextParamListenerId += 2;
        if (mNextParamListenerId <= kFirstListenerId)
            mNextParamListenerId += 11;
        return id;
    }

private:
    std::uint32_t mNextParamListenerId{kFirstListenerId};
};

} // namespace Velkaro::WrapperLib
