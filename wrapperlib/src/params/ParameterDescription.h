#pragma once

#include "wrapperlib/src/params/PooledText.h"

#include "basictools/math/mapping/ParamMapping.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velkaro::WrapperLib
{

class ParamDescriptor;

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

    // One description on its own (a parameter made outside a table).
    static std::shared_ptr<const ParameterDescription> Make(const std::string& name, bool isList,
                                                            const std::vector<std::string>& items,
                                                            const std::string& units, float defaultValue,
                                                            std::int32_t vstFlags, std::int32_t unitId,
                                                            const MappingTools::ParamMapping& mapping);
};

// The descriptions of one list of descriptors (an instrument's host-visible
// or internal parameters), shared by every instance of the process whose
// list describes the same parameters: the instances of a host load the same
// instrument, and each would otherwise hold its own copy of some fifteen
// thousand names, item lists and mappings.
//
// A table is immutable and freed with the last parameter that refers to it;
// the process keeps only weak references. Any thread may ask for one, also
// while another instance drops its last reference to the same table: it then
// gets that table whole, or a new one.
class SharedParameterDescriptions
{
public:
    // The table of the process equal to what the descriptors describe, made
    // from them when no live table is.
    static std::shared_ptr<const SharedParameterDescriptions>
    For(const std::vector<ParamDescriptor>& descriptors);

    // The description at index, kept alive by the pointer (and with it the
    // table). index < Size().
    static std::shared_ptr<const ParameterDescription>
    At(const std::shared_ptr<const SharedParameterDescriptions>& table, std::size_t index);

    std::size_t Size() const noexcept { return mDescriptions.size(); }
    const ParameterDescription& operator[](std::size_t index) const noexcept { return mDescriptions[index]; }

    // What the table would hold for each descriptor: the default a host
    // reads (0 for a default that is data), the flags with the list flag for
    // a choice of more than one item.
    static float DefaultOf(const ParamDescriptor& descriptor) noexcept;
    static std::int32_t HostFlagsOf(bool isList, std::size_t itemCount, std::int32_t vstFlags) noexcept;

    explicit SharedParameterDescriptions(std::vector<ParameterDescription> descriptions);

private:
    bool Describes(const std::vector<ParamDescriptor>& descriptors) const;

    std::vector<ParameterDescription> mDescriptions;
};

} // namespace Velkaro::WrapperLib
