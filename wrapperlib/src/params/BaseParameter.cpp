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

namespace
{

// The one list of the process equal to items, made from items when no
// parameter holds one. The pool keeps weak references only (a list goes with
// its last parameter) and is never destroyed, so parameters that outlive the
// module's statics still free theirs.
std::shared_ptr<const std::vector<std::string>> InternedParameterItems(const std::vector<std::string>& items)
{
    static const auto empty = std::make_shared<const std::vector<std::string>>();
    if (items.empty())
        return empty;
    using Lists = std::vector<std::weak_ptr<const std::vector<std::string>>>;
    static std::mutex* const mutex = new std::mutex();
    static auto* const pool = new std::unordered_map<std::size_t, Lists>();
    std::size_t hash = items.size();
    for (const std::string& item : items)
        hash = hash * 1000003u ^ std::hash<std::string>{}(item);
    std::lock_guard<std::mutex> lock(*mutex);
    Lists& lists = (*pool)[hash];
    for (auto it = lists.begin(); it != lists.end();)
    {
        std::shared_ptr<const std::vector<std::string>> held = it->lock();
        if (!held)
        {
            it = lists.erase(it);
            continue;
        }
        if (*held == items)
            return held;
        ++it;
    }
    auto made = std::make_shared<const std::vector<std::string>>(items);
    lists.push_back(made);
    return made;
}

} // namespace

BaseParameter::BaseParameter(std::uint32_t id, const std::string& name, bool isList,
                             const std::vector<std::string>& items, const std::string& units,
                             float defaultValue)
    : mId(id), mName(name), mItems(InternedParameterItems(items)), mUnits(units), mIsList(isList),
      mDefaultValue(defaultValue)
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
    for (IParamListener* listener : snapshot)
        if (mListeners.count(listener) != 0)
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
