#pragma once

#include "wrapperlib/src/params/ParamInterface.h"
#include "wrapperlib/src/params/ParameterDescription.h"
#include "wrapperlib/src/params/PooledText.h"

#include <memory>
#include <optional>
#include <unordered_set>

namespace Velkaro::WrapperLib
{

// What every parameter object keeps: id, name, items, units, default, the
// stored value with its changed mark, and the listeners. The name, items and
// the rest of what it was made as are its description, immutable and shared
// with the same parameter of every instance of the process that loaded the
// same instrument; the parameter keeps of its own only what was changed on
// it (a new name, units, default or mapping), its value and its listeners.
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
    // description: never null.
    BaseParameter(std::uint32_t id, std::shared_ptr<const ParameterDescription> description);

    void AddListener(IParamListener* listener) override;
    bool RemoveListener(IParamListener* listener) override;
    const std::string& GetName() const override
    {
        return mChanges && mChanges->mName ? *mChanges->mName : mDescription->mName;
    }
    std::uint32_t GetId() const override { return mId; }
    float GetDefaultValue() const override { return mDefaultValue; }
    bool IsList() const override { return mDescription->mIsList; }
    std::uint32_t GetItemCount() const override
    {
        return static_cast<std::uint32_t>(mDescription->mItems->size());
    }
    void NotifyListeners(std::int32_t source) override;
    void AttachListener(IParamListener* listener) override { AddListener(listener); }
    bool DetachListener(IParamListener* listener) override { return RemoveListener(listener); }
    void SetName(const std::string& name) override;
    void SetDefaultValue(float value) override { mDefaultValue = value; }
    void NotifyListeners(const ParamValue& value, std::int32_t source) override;

    // Stores a copy of the value (the changed mark follows), hands it to the
    // concrete parameter, then notifies as the mode says.
    void Update(const ParamValue& value, std::int32_t source, NotifyMode mode);
    // Stores the value without the set-value hook and without notifying.
    void StoreValue(const ParamValue& value);
    bool HasChanged() const { return mChanged; }
    void SetChanged(bool changed) { mChanged = changed; }
    const std::string& GetUnits() const
    {
        return mChanges && mChanges->mUnits ? mChanges->mUnits->Get() : mDescription->mUnits.Get();
    }
    void SetUnits(const std::string& units);
    const std::vector<std::string>& GetItems() const { return *mDescription->mItems; }
    bool HasListener(IParamListener* listener) const
    {
        return mListeners && mListeners->count(listener) != 0;
    }
    bool HasListeners() const { return mListeners && !mListeners->empty(); }
    std::size_t GetListenerCount() const { return mListeners ? mListeners->size() : 0; }
    const ParameterDescription& GetDescription() const noexcept { return *mDescription; }

protected:
    // What was changed on this parameter since it was made as described;
    // each one unset reads the description's.
    struct Changes
    {
        std::optional<std::string> mName;
        std::optional<PooledText> mUnits;
        std::optional<MappingTools::ParamMapping> mMapping;
    };

    // The changes, made with the first one: most parameters never change.
    Changes& GetChanges();
    const Changes* FindChanges() const noexcept { return mChanges.get(); }

    ParamValue mValue;

private:
    using Listeners = std::unordered_set<IParamListener*>;

    std::shared_ptr<const ParameterDescription> mDescription; // never null
    std::unique_ptr<Changes> mChanges;
    // Made with the first listener: most parameters of an instance have none.
    std::unique_ptr<Listeners> mListeners;
    std::uint32_t mId;
    float mDefaultValue;
    bool mNotifying{false};
    bool mChanged{false};
};

} // namespace Velkaro::WrapperLib
