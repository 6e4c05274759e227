/*
 * Holds a parameter's value and tells its listeners about changes. Update records whether the
 * value changed, stores it, calls SetValue and then notifies according to the mode, while
 * StoreValue only stores.
 */
#include "wrapperlib/src/Params/BaseParameter.h"

#include "wrapperlib/interfaces/IParamListener.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"

#include <vector>

namespace Velkaro::WrapperLib
{

BaseParameter::BaseParameter(std::uint32_t id, const std::string& name, bool isList,
                             const std::vector<std::string>& items, const std::string& units,
                             float defaultValue)
    : mId(id), mName(name), mIsList(isList), mItems(items), mUnits(units), mDefaultValue(defaultValue)
{
    mListeners.max_load_factor(1.0f);
    (void)mUserTag;
}

void BaseParameter::AddListener(IParamListener* listener)
{
    if (listener != nullptr)
        mListeners.insert(listener);
}

bool BaseParameter::RemoveListener(IParamListener* listener)
{
    if (mListeners.erase(listener) != 0)
        return true;
    GetLogger().Log("internal", CLog::Warning, "could not find listener to remove ", "BaseParameter", ":",
                    __LINE__, " [ ", "RemoveListener", " ] ");
    return false;
}

void BaseParameter::NotifyListeners(std::int32_t source)
{
    // Cleared before the callbacks, so a change that a listener makes during them is not wiped
    // afterwards.
    mChanged = false;
    NotifyListeners(GetValue(), source);
}

void BaseParameter::NotifyListeners(const ParamValue& value, std::int32_t source)
{
    // A listener may add or remove listeners of this parameter from inside
    // its callback: walk a snapshot so the set is never iterated while it
    // changes.
    const std::vector<IParamListener*> snapshot(mListeners.begin(), mListeners.end());
    mNotifying = true;
    // A listener removed by an earlier callback of this round is skipped, as it may no longer
    // exist. One added during the round is not in the snapshot and is first told next time.
    for (IParamListener* listener : snapshot)
        if (mListeners.count(listener) != 0)
            listener->ParamChanged(mId, value, source);
    mNotifying = false;
}

void BaseParameter::Update(const ParamValue& value, std::int32_t source, NotifyMode mode)
{
    // Data values count as changed without a comparison. The flag is only ever set here, so a
    // change that was not notified still makes a later kWhenChanged update with an equal value
    // notify.
    if (value.IsData() || mValue.IsData() || value != mValue)
        mChanged = true;
    mValue = value;
    SetValue(value, source);
    if (mode == NotifyMode::kAlways || (mode == NotifyMode::kWhenChanged && mChanged))
        NotifyListeners(source);
}

void BaseParameter::StoreValue(const ParamValue& value)
{
    mValue = value;
}

} // namespace Velkaro::WrapperLib
