#include "wrapperlib/src/params/BaseParameter.h"

#include "wrapperlib/interfaces/IParamListener.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"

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

BaseParameter::BaseParameter(std::uint32_t id, std::shared_ptr<const ParameterDescription> description)
    : mDescription(std::move(description)), mId(id), mDefaultValue(mDescription->mDefaultValue)
{
}

void BaseParameter::SetName(const std::string& name)
{
    if (name == mDescription->mName && mChanges == nullptr)
        return;
    Changes& changes = GetChanges();
    if (name == mDescription->mName)
        changes.mName.reset();
    else
        changes.mName = name;
}

void BaseParameter::SetUnits(const std::string& units)
{
    if (units == mDescription->mUnits.Get() && mChanges == nullptr)
        return;
    Changes& changes = GetChanges();
    if (units == mDescription->mUnits.Get())
        changes.mUnits.reset();
    else
        changes.mUnits = PooledText(units);
}

BaseParameter::Changes& BaseParameter::GetChanges()
{
    if (!mChanges)
        mChanges = std::make_unique<Changes>();
    return *mChanges;
}

void BaseParameter::AddListener(IParamListener* listener)
{
    if (listener == nullptr)
        return;
    if (!mListeners)
    {
        mListeners = std::make_unique<Listeners>();
        mListeners->max_load_factor(1.0f);
    }
    mListeners->insert(listener);
}

bool BaseParameter::RemoveListener(IParamListener* listener)
{
    if (mListeners && mListeners->erase(listener) != 0)
        return true;
    GetLogger().Log("internal", CLog::Warning, "could not find listener to remove ", "BaseParameter", ":",
                    __LINE__, " [ ", "RemoveListener", " ] ");
    return false;
}

void BaseParameter::NotifyListeners(std::int32_t source)
{
    mChanged = false;
    NotifyListeners(GetValue(), source);
}

void BaseParameter::NotifyListeners(const ParamValue& value, std::int32_t source)
{
    // A listener may add or remove listeners of this parameter from inside
    // its callback: walk a snapshot so the set is never iterated while it
    // changes.
    if (!mListeners || mListeners->empty())
        return;
    const std::vector<IParamListener*> snapshot(mListeners->begin(), mListeners->end());
    mNotifying = true;
    for (IParamListener* listener : snapshot)
        if (mListeners->count(listener) != 0)
            listener->ParamChanged(mId, value, source);
    mNotifying = false;
}

void BaseParameter::Update(const ParamValue& value, std::int32_t source, NotifyMode mode)
{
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
