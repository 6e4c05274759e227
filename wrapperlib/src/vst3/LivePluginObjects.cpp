/*
 * Keeps a process-wide list of plug-in object pointers, with one mutex held through each search,
 * change or count. The pointers are compared but never dereferenced, and the list doesn't own the
 * objects.
 */
#include "wrapperlib/src/vst3/LivePluginObjects.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace Velkaro::WrapperLib::LivePluginObjects
{
namespace
{

struct LiveObjectList
{
    std::mutex mutex;
    std::vector<BaseController*> objects;
};

LiveObjectList& LiveObjects()
{
    // Never destroyed: a host may release instances from static destructors.
    static auto* list = new LiveObjectList();
    return *list;
}

} // namespace

// Returns false for a pointer already listed, which keeps entries unique: adding the same object
// twice leaves Count at 1, and one Remove clears it.
bool Add(BaseController* object)
{
    auto& list = LiveObjects();
    const std::lock_guard<std::mutex> lock(list.mutex);
    if (std::find(list.objects.begin(), list.objects.end(), object) != list.objects.end())
        return false;
    list.objects.push_back(object);
    return true;
}

bool Remove(BaseController* object)
{
    auto& list = LiveObjects();
    const std::lock_guard<std::mutex> lock(list.mutex);
    const auto found = std::find(list.objects.begin(), list.objects.end(), object);
    if (found == list.objects.end())
        return false;
    list.objects.erase(found);
    return true;
}

// The answer describes the list while the lock was held; another thread may change it once this
// returns.
bool Contains(const BaseController* object)
{
    auto& list = LiveObjects();
    const std::lock_guard<std::mutex> lock(list.mutex);
    return std::find(list.objects.begin(), list.objects.end(), object) != list.objects.end();
}

std::size_t Count()
{
    auto& list = LiveObjects();
    const std::lock_guard<std::mutex> lock(list.mutex);
    return list.objects.size();
}

} // namespace Velkaro::WrapperLib::LivePluginObjects
