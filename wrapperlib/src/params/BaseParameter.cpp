/*
 * Keeps a parameter's own state apart from its shared description and tells listeners about new
 * values. Setters compare with the description first: a differing value goes into a side record
 * made on demand, an equal one removes the override, and getters fall back to the description.
 * Update stores a value, passes it to the concrete parameter and then notifies as its mode asks,
 * with the changed mark carrying unreported changes from one call to the next.
 */
#include "wrapperlib/src/params/BaseParameter.h"

#include "wrapperlib/interfaces/IParamListener.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace Velkaro::WrapperLib
{

BaseParameter::BaseParameter(std::uint32_t id, const std::string& name, bool isList,
                             const std::vector<std::string>& items, const std::string& units,
                             float defaultValue)
    : BaseParameter(id, ParameterDescription::Make(name, isList, items, units, defaultValue, 0, 0, {}))
{
}

BaseParameter::BaseParameter(std::uint32_t id, ParameterDescriptionHold description)
    : mDescription(std::move(description)), mId(id)
{
}

void BaseParameter::SetDefaultValue(float value)
{
    // Bit for bit: a default of -0 or a NaN of its own stays as it was set.
    const bool described =
        std::bit_cast<std::uint32_t>(value) == std::bit_cast<std::uint32_t>(mDescription->mDefaultValue);
    const Changes* made = FindChanges();
    // Setting what the description already says, with no override in place, must not create a
    // record, or merely applying defaults would cost memory for each parameter.
    if (described && (made == nullptr || !made->mDefaultValue))
        return;
    Changes& changes = GetChanges();
    // Going back to the described value drops the override. With 0.5 described, setting 0.7 stores
    // 0.7, and setting 0.5 again empties the field so that reads come from the description.
    if (described)
        changes.mDefaultValue.reset();
    else
        changes.mDefaultValue = value;
}

void BaseParameter::SetName(const std::string& name)
{
    const Changes* made = FindChanges();
    // The check for an existing override matters: without it, going back to the described name
    // would return here and leave the old override in force.
    if (name == mDescription->mName && (made == nullptr || !made->mName))
        return;
    Changes& changes = GetChanges();
    if (name == mDescription->mName)
        changes.mName.reset();
    else
        changes.mName = name;
}

void BaseParameter::SetUnits(const std::string& units)
{
    const Changes* made = FindChanges();
    if (units == mDescription->mUnits.Get() && (made == nullptr || !made->mUnits))
        return;
    Changes& changes = GetChanges();
    if (units == mDescription->mUnits.Get())
        changes.mUnits.reset();
    else
        changes.mUnits = PooledText(units);
}

BaseParameter::Extras& BaseParameter::GetExtras()
{
    if (!mExtras)
        mExtras = std::make_unique<Extras>();
    return *mExtras;
}

// Makes both levels of the side record if needed, so code that only reads should use FindChanges,
// which allocates nothing and may return null.
BaseParameter::Changes& BaseParameter::GetChanges()
{
    Extras& extras = GetExtras();
    if (!extras.mChanges)
        extras.mChanges = std::make_unique<Changes>();
    return *extras.mChanges;
}

bool BaseParameter::HasListener(IParamListener* listener) const
{
    return mExtras && listener != nullptr &&
           (mExtras->mFirstListener == listener ||
            std::find(mExtras->mMoreListeners.begin(), mExtras->mMoreListeners.end(), listener) !=
                mExtras->mMoreListeners.end());
}

std::size_t BaseParameter::GetListenerCount() const
{
    // An empty first slot means no listeners at all, since removal moves the next one up into it.
    if (!mExtras || mExtras->mFirstListener == nullptr)
        return 0;
    return 1 + mExtras->mMoreListeners.size();
}

void BaseParameter::AddListener(IParamListener* listener)
{
    // Null and repeated listeners are ignored, so one removal is enough however often a listener
    // was added.
    if (listener == nullptr || HasListener(listener))
        return;
    Extras& extras = GetExtras();
    if (extras.mFirstListener == nullptr)
        extras.mFirstListener = listener;
    else
        extras.mMoreListeners.push_back(listener);
}

bool BaseParameter::RemoveListener(IParamListener* listener)
{
    if (HasListener(listener))
    {
        // With A, B and C registered, removing A leaves B first and C in the list. Removing B or C
        // only takes it out of the list, where HasListener has already shown it to be.
        auto& more = mExtras->mMoreListeners;
        if (mExtras->mFirstListener == listener)
        {
            // The next one added becomes the first: the order is kept.
            mExtras->mFirstListener = more.empty() ? nullptr : more.front();
            if (!more.empty())
                more.erase(more.begin());
        }
        else
            more.erase(std::find(more.begin(), more.end(), listener));
        return true;
    }
    GetLogger().Log("internal", CLog::Warning, "could not find listener to remove ", "BaseParameter", ":",
                    __LINE__, " [ ", "RemoveListener", " ] ");
    return false;
}

void BaseParameter::NotifyListeners(std::int32_t source)
{
    // Cleared before the callbacks, so a change made from inside one can set the mark again
    // without it being wiped afterwards. It is cleared even when nobody listens.
    mChanged = false;
    NotifyListeners(GetValue(), source);
}

void BaseParameter::NotifyListeners(const ParamValue& value, std::int32_t source)
{
    // A listener may add or remove listeners of this parameter from inside
    // its callback: walk a snapshot so the set is never iterated while it
    // changes.
    if (!HasListeners())
        return;
    mNotifying = true;
    // A single listener is called directly, which spares the common case the allocation of a
    // snapshot.
    if (mExtras->mMoreListeners.empty())
        mExtras->mFirstListener->ParamChanged(mId, value, source);
    else
    {
        std::vector<IParamListener*> snapshot;
        snapshot.reserve(1 + mExtras->mMoreListeners.size());
        snapshot.push_back(mExtras->mFirstListener);
        snapshot.insert(snapshot.end(), mExtras->mMoreListeners.begin(), mExtras->mMoreListeners.end());
        // A listener removed by an earlier callback is skipped, as it may no longer exist. One
        // added during the walk is not in the snapshot and waits for the next notification.
        for (IParamListener* listener : snapshot)
            if (HasListener(listener))
                listener->ParamChanged(mId, value, source);
    }
    mNotifying = false;
}

void BaseParameter::Update(const ParamValue& value, std::int32_t source, NotifyMode mode)
{
    // Data values count as changed without being compared. The mark is set here but never cleared,
    // so a change stored with kNever is still reported by a later kWhenChanged update, even one
    // with an equal value.
    if (value.IsData() || mValue.IsData() || value != mValue)
        mChanged = true;
    mValue = value;
    SetValue(value, source);
    if (mode == NotifyMode::kAlways || (mode == NotifyMode::kWhenChanged && mChanged))
        NotifyListeners(source);
}

// Leaves the changed mark alone. A later Update with an equal value that is not data then finds no
// difference.
void BaseParameter::StoreValue(const ParamValue& value)
{
    mValue = value;
}

} // namespace Velkaro::WrapperLib
