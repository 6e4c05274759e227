#pragma once

#include "wrapperlib/src/params/ParamInterface.h"
#include "wrapperlib/src/params/PooledText.h"

#include <memory>
#include <unordered_set>

namespace Velkaro::WrapperLib
{

// What every parameter object keeps: id, name, items, units, default, the
// stored value with its changed mark, and the listeners. The items are
// immutable and shared by every parameter of the process given the same list
// (the instances of a process hold the same lists, some hundred items long).
//
// Not locked: listeners are added, removed and notified on the message thread
// only, never from inside a notification of the same parameter.
class BaseParameter : public ParamInterface
{
public:
    // When to tell the listeners after Update stored a value.
    enum class NotifyMode : int
    {
        kNever = 0,
        kAlways = 1,
        kWhenChanged = 2,
    };

    BaseParameter(std::uint32_t id, const std::string& name, bool isList,
                  const std::vector<std::string>& items, const std::string& units, float defaultValue);

    void AddListener(IParamListener* listener) override;
    bool RemoveListener(IParamListener* listener) override;
    const std::string& GetName() const override { return mName; }
    std::uint32_t GetId() const override { return mId; }
    float GetDefaultValue() const override { return mDefaultValue; }
    bool IsList() const override { return mIsList; }
    std::uint32_t GetItemCount() const override { return static_cast<std::uint32_t>(mItems->size()); }
    void NotifyListeners(std::int32_t source) override;
    void AttachListener(IParamListener* listener) override { AddListener(listener); }
    bool DetachListener(IParamListener* listener) override { return RemoveListener(listener); }
    void SetName(const std::string& name) override { mName = name; }
    void SetDefaultValue(float value) override { mDefaultValue = value; }
    void NotifyListeners(const ParamValue& value, std::int32_t source) override;

    // Stores a copy of the value (the changed mark follows), hands it to the
    // concrete parameter, then notifies as the mode says.
    void Update(const ParamValue& value, std::int32_t source, NotifyMode mode);
    // Stores the value without the set-value hook and without notifying.
    void StoreValue(const ParamValue& value);
    bool HasChanged() const { return mChanged; }
    void SetChanged(bool changed) { mChanged = changed; }
    const std::string& GetUnits() const { return mUnits; }
    void SetUnits(const std::string& units) { mUnits = units; }
    const std::vector<std::string>& GetItems() const { return *mItems; }
    bool HasListener(IParamListener* listener) const { return mListeners.count(listener) != 0; }
    bool HasListeners() const { return !mListeners.empty(); }
    std::size_t GetListenerCount() const { return mListeners.size(); }

protected:
    ParamValue mValue;

private:
    std::uint32_t mId;
    std::string mName;
    std::unordered_set<IParamListener*> mListeners;
    std::shared_ptr<const std::vector<std::string>> mItems; // never null
    PooledText mUnits;                                      // alike in most parameters: one pooled copy
    bool mIsList;
    bool mNotifying{false};
    bool mChanged{false};
    float mDefaultValue;
    std::int32_t mUserTag{-1};
};

} // namespace Velkaro::WrapperLib
