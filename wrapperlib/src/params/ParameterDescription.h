#pragma once

#include "wrapperlib/src/params/PooledText.h"

#include "basictools/math/mapping/ParamMapping.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Velkaro::WrapperLib
{

class ParamDescriptor;
class ParameterDescriptionHold;
class SharedParameterDescriptions;

// What a parameter object is before anything is done to it: its name, items,
// units, default and, for the host, its mapping, flags and unit. Immutable
// once made; the parameter keeps apart only what is changed on it.
struct ParameterDescription
{
    std::string mName;
    std::shared_ptr<const std::vector<std::string>> mItems; // never null; pooled
    MappingTools::ParamMapping mMapping;
    PooledText mUnits;
    const std::u16string* mHostUnits = nullptr; // never null once made; the process's one copy
    float mDefaultValue = 0.0f;
    std::int32_t mVstFlags = 0; // as the host reads them: a choice carries the list flag
    std::int32_t mUnitId = 0;
    bool mIsList = false;
    // The table that holds this description; set by the table.
    const SharedParameterDescriptions* mTable = nullptr;

    // One description on its own (a parameter made outside a table): a
    // table of one.
    static ParameterDescriptionHold Make(const std::string& name, bool isList,
                                         const std::vector<std::string>& items, const std::string& units,
                                         float defaultValue, std::int32_t vstFlags, std::int32_t unitId,
                                         const MappingTools::ParamMapping& mapping);
};

// The descriptions of one list of descriptors (an instrument's host-visible
// or internal parameters), shared by every instance of the process whose
// list describes the same parameters: the instances of a host load the same
// instrument, and each would otherwise hold its own copy of some fifteen
// thousand names, item lists and mappings.
//
// A table is immutable and freed with the last parameter that refers to it
// (each holds it through a ParameterDescriptionHold) and the last pointer to
// it; the process keeps only weak references. Any thread may ask for one,
// also while another instance drops its last reference to the same table: it
// then gets that table whole, or a new one.
class SharedParameterDescriptions : public std::enable_shared_from_this<SharedParameterDescriptions>
{
public:
    // The table of the process equal to what the descriptors describe, made
    // from them when no live table is.
    static std::shared_ptr<const SharedParameterDescriptions>
    For(const std::vector<ParamDescriptor>& descriptors);

    // The description at index, kept alive by the hold (and with it the
    // table). index < Size().
    static ParameterDescriptionHold At(const std::shared_ptr<const SharedParameterDescriptions>& table,
                                       std::size_t index);

    std::size_t Size() const noexcept { return mDescriptions.size(); }
    const ParameterDescription& operator[](std::size_t index) const noexcept { return mDescriptions[index]; }

    // What the table would hold for each descriptor: the default a host
    // reads (0 for a default that is data), the flags with the list flag for
    // a choice of more than one item.
    static float DefaultOf(const ParamDescriptor& descriptor) noexcept;
    static std::int32_t HostFlagsOf(bool isList, std::size_t itemCount, std::int32_t vstFlags) noexcept;

    explicit SharedParameterDescriptions(std::vector<ParameterDescription> descriptions);

private:
    friend class ParameterDescriptionHold;

    bool Describes(const std::vector<ParamDescriptor>& descriptors) const;
    // A hold taken or let go. The first hold is taken while a pointer to
    // the table lives (At's); the last one let go may free the table.
    void TakeHold() const;
    void LetHold() const;

    std::vector<ParameterDescription> mDescriptions;
    // While any hold lasts, the table keeps itself.
    mutable std::mutex mHoldMutex;
    mutable std::size_t mHolds = 0;
    mutable std::shared_ptr<const SharedParameterDescriptions> mKeptAlive;
};

// A parameter's reference to its description: the description's address
// alone (a parameter object of every instance holds one, so it is one
// pointer rather than two), keeping the description's table alive while the
// hold lasts. Never null once made; a moved-from hold is empty.
class ParameterDescriptionHold
{
public:
    ParameterDescriptionHold(ParameterDescriptionHold&& other) noexcept
        : mDescription(std::exchange(other.mDescription, nullptr))
    {
    }
    ParameterDescriptionHold(const ParameterDescriptionHold&) = delete;
    ParameterDescriptionHold& operator=(const ParameterDescriptionHold&) = delete;
    ParameterDescriptionHold& operator=(ParameterDescriptionHold&&) = delete;
    ~ParameterDescriptionHold()
    {
        if (mDescription != nullptr)
            mDescription->mTable->LetHold();
    }

    const ParameterDescription& operator*() const noexcept { return *mDescription; }
    const ParameterDescription* operator->() const noexcept { return mDescription; }

private:
    friend class SharedParameterDescriptions;
    explicit ParameterDescriptionHold(const ParameterDescription& description) : mDescription(&description)
    {
        description.mTable->TakeHold();
    }

    const ParameterDescription* mDescription;
};

} // namespace Velkaro::WrapperLib
