/*
 * Hands out one shared immutable copy per distinct configuration list: a lookup by content walks
 * the live entries under a mutex, and the caller's list is moved in only when none matches.
 * Equality works down from list to configuration to assignment tables. The returned shared_ptr is
 * what keeps a list alive.
 */
#include "jucevelkarolib/src/midi/SharedMidiConfigList.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace Velkaro::JuceVelkaroLib
{

namespace
{

bool SameCC(const CCAssignment& a, const CCAssignment& b)
{
    return a.mParamId == b.mParamId && a.mMinimum == b.mMinimum && a.mMaximum == b.mMaximum &&
           a.mRelative == b.mRelative && a.mTakeoverMode == b.mTakeoverMode &&
           a.mFromConfiguration == b.mFromConfiguration;
}

bool SameNumbers(const std::map<uint32_t, RPNAssignment>& a, const std::map<uint32_t, RPNAssignment>& b)
{
    // The four-iterator form also compares lengths, so a table with an extra entry is unequal
    // rather than read past its end. Both maps iterate in key order, which makes pairwise
    // comparison enough.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const auto& x, const auto& y)
                      {
                          return x.first == y.first && x.second.mParamId == y.second.mParamId &&
                                 x.second.mMinimum == y.second.mMinimum &&
                                 x.second.mMaximum == y.second.mMaximum &&
                                 x.second.mSendByAction == y.second.mSendByAction;
                      });
}

bool SameList(const SharedMidiConfigList::List& a, const SharedMidiConfigList::List& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), &SharedMidiConfigList::Same);
}

} // namespace

bool SharedMidiConfigList::Same(const MidiConfigData& a, const MidiConfigData& b)
{
    return a.mName == b.mName && a.mGlobalTakeoverMode == b.mGlobalTakeoverMode &&
           a.mModified == b.mModified &&
           std::equal(a.mCCAssignments.begin(), a.mCCAssignments.end(), b.mCCAssignments.begin(),
                      b.mCCAssignments.end(), &SameCC) &&
           SameNumbers(a.mRPNAssignments, b.mRPNAssignments) &&
           SameNumbers(a.mNRPNAssignments, b.mNRPNAssignments);
}

std::shared_ptr<const SharedMidiConfigList::List> SharedMidiConfigList::For(List list)
{
    struct Store
    {
        std::mutex mutex;
        std::vector<std::weak_ptr<const List>> live;
    };
    // Never destroyed: a holder may outlive the module's statics.
    static Store* const store = new Store();
    std::lock_guard<std::mutex> lock(store->mutex);
    std::vector<std::weak_ptr<const List>>& live = store->live;
    // Expired entries are dropped on each request, so the vector doesn't keep growing with lists
    // nobody holds.
    live.erase(std::remove_if(live.begin(), live.end(), [](const auto& weak) { return weak.expired(); }),
               live.end());
    // lock() may still give null here, since a holder can release the last reference without
    // taking the mutex.
    for (const std::weak_ptr<const List>& weak : live)
        if (std::shared_ptr<const List> held = weak.lock(); held != nullptr && SameList(*held, list))
            return held;
    auto made = std::make_shared<const List>(std::move(list));
    live.push_back(made);
    return made;
}

// This list stays outside the store, so For() with an empty list returns another object: compare
// contents, not pointers.
std::shared_ptr<const SharedMidiConfigList::List> SharedMidiConfigList::Empty()
{
    // Never destroyed, as the store.
    static const std::shared_ptr<const List>* const empty =
        new std::shared_ptr<const List>(std::make_shared<const List>());
    return *empty;
}

} // namespace Velkaro::JuceVelkaroLib
