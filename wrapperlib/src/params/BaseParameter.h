#pragma once

#include "wrapperlib/src/params/ParamInterface.h"
#include "wrapperlib/src/params/ParameterDescription.h"
#include "wrapperlib/src/params/PooledText.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velkaro::WrapperLib
{

// What every parameter object keeps: id, name, items, units, default, the
// stored value with its changed mark, and the listeners. The name, items and
// the rest of what it was made as are its description, immutable and shared
// with the same parameter of every instance of the process that loaded the
// same instrument; the parameter keeps of its own only its id, value and
// marks. What few parameters ever have (a new name, default, units or
// mapping, listeners, names chosen among, a host default of their own) is a
// side record made with the first of them: an instrument has some fifteen
// thousand parameters per instance, and most never get any. The listeners
// are the common one: a parameter that only has listeners holds no record of
// changes.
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
    BaseParameter(std::uint32_t id, ParameterDescriptionHold description);

    void AddListener(IParamListener* listener) override;
    bool RemoveListener(IParamListener* listener) override;
    const std::string& GetName() const override
    {
        const Changes* changes = FindChanges();
        return changes != nullptr && changes->mName ? *changes->mName : mDescription->mName;
    }
    std::uint32_t GetId() const override { return mId; }
    float GetDefaultValue() const override
    {
        const Changes* changes = FindChanges();
        return changes != nullptr && changes->mDefaultValue ? *changes->mDefaultValue
                                                            : mDescription->mDefaultValue;
    }
    bool IsList() const override { return mDescription->mIsList; }
    std::uint32_t GetItemCount() const override
    {
        return static_cast<std::uint32_t>(mDescription->mItems->size());
    }
    void NotifyListeners(std::int32_t source) override;
    void AttachListener(IParamListener* listener) override { AddListener(listener); }
    bool DetachListener(IParamListener* listener) override { return RemoveListener(listener); }
    void SetName(const std::string& name) override;
    void SetDefaultValue(float value) override;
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
        const Changes* changes = FindChanges();
        return changes != nullptr && changes->mUnits ? changes->mUnits->Get() : mDescription->mUnits.Get();
    }
    void SetUnits(const std::string& units);
    const std::vector<std::string>& GetItems() const { return *mDescription->mItems; }
    bool HasListener(IParamListener* listener) const;
    bool HasListeners() const { return mExtras && mExtras->mFirstListener != nullptr; }
    std::size_t GetListenerCount() const;
    const ParameterDescription& GetDescription() const noexcept { return *mDescription; }

protected:
    // What was changed on this parameter since it was made as described
    // (each one unset reads the description's), and what few parameters
    // have at all.
    struct Changes
    {
        std::optional<std::string> mName;
        std::optional<PooledText> mUnits;
        std::optional<MappingTools::ParamMapping> mMapping;
        // The names a host parameter chooses among, null for its items; the
        // process's one copy of that list.
        const std::vector<std::string>* mChoices{nullptr};
        // A host default that is not the default's (the value the engine
        // starts a parameter at, a program to start with).
        std::optional<double> mHostDefault;
        // A default other than the description's.
        std::optional<float> mDefaultValue;
    };

    // The changes record, made with the first change.
    Changes& GetChanges();
    const Changes* FindChanges() const noexcept { return mExtras ? mExtras->mChanges.get() : nullptr; }

private:
    // The side record. Many parameters of an instance get a listener or two
    // (the editor's, an action's) and nothing else: those pay for the list
    // alone, the changes are a record of their own.
    struct Extras
    {
        // Each listener once, in the order they were added: most parameters
        // have one, kept in the record itself; null while none is left (the
        // others are then none too).
        IParamListener* mFirstListener{nullptr};
        std::vector<IParamListener*> mMoreListeners;
        std::unique_ptr<Changes> mChanges;
    };

    Extras& GetExtras();

protected:
    // The value's own room ends short of a word: the marks below sit in
    // what is left of it.
    [[no_unique_address]] ParamValue mValue;

private:
    bool mNotifying{false};
    bool mChanged{false};
    ParameterDescriptionHold mDescription;
    std::unique_ptr<Extras> mExtras;
    std::uint32_t mId;
    // The rest of the last word stays free for a concrete parameter's own
    // marks.
};

} // namespace Velkaro::WrapperLib
