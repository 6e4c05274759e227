#include "wrapperlib/src/params/BaseParameter.h"

#include "wrapperlib/interfaces/IParamListener.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"

#include <algorithm>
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
    : mDescription(std::move(description)), mId(id), mDefaultValue(mDescription->mDefaultValue)
{
}

void BaseParameter::SetName(const std::string& name)
{
    const Changes* made = FindChanges();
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

BaseParameter::Changes& BaseParameter::GetChanges()
{
    Extras& extras = GetExtras();
    if (!extras.mChanges)
        extras.mChanges = std::make_unique<Changes>();
    return *extras.mChanges;
}

bool BaseParameter::HasListener(IParamListener* listener) const
{
    return mExtras && std::find(mExtras->mListeners.begin(), mExtras->mListeners.end(), listener) !=
                          mExtras->mListeners.end();
}

void BaseParameter::AddListener(IParamListener* listener)
{
    if (listener == nullptr || HasListener(listener))
        return;
    GetExtras().mListeners.push_back(listener);
}

bool BaseParameter::RemoveListener(IParamListener* listener)
{
    if (mExtras)
    {
        auto& listeners = mExtras->mListeners;
        if (const auto found = std::find(listeners.begin(), listeners.end(), listener);
            found != listeners.end())
        {
            listeners.erase(found);
            return true;
        }
    }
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
    if (!HasListeners())
        return;
    const std::vector<IParamListener*> snapshot = mExtras->mListeners;
    mNotifying = true;
    for (IParamListener* listener : snapshot)
        if (HasListener(listener))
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
