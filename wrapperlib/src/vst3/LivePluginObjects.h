#pragma once

#include <cstddef>

namespace Velkaro::WrapperLib
{

class BaseController;

// The plug-in objects of the process that are initialised. Changed only by
// initialize and terminate, which hosts call on their UI thread; guarded all
// the same, because a host may initialise instances from worker threads.
//
// The bookkeeping is by membership, not by counting calls: a repeated
// initialize adds nothing, a terminate without a successful entry removes
// nothing, so a failed or doubled call can never make the last object think
// others remain (or the other way round).
namespace LivePluginObjects
{

// True when the object was added (false when it was already listed).
bool Add(BaseController* object);
// True when the object was listed and has been removed.
bool Remove(BaseController* object);
bool Contains(const BaseController* object);
std::size_t Count();

} // namespace LivePluginObjects
} // namespace Velkaro::WrapperLib
