#include "wrapperlib/src/params/ParameterDescription.h"

#include "wrapperlib/src/params/ConvertUtf8ToUtf16.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/VstParam.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <unordered_map>

namespace Velkaro::WrapperLib
{
namespace
{

constexpr std::size_t kHostUnitsLength = 127;

// The process's one copy of a unit text as the host shows it. The pool only
// grows (an instrument has a few dozen units) and is never destroyed, so
// parameters that outlive the module's statics still read theirs.
const std::u16string* InternedHostUnits(const std::string& units)
{
    static std::mutex* const mutex = new std::mutex();
    static auto* const pool = new std::set<std::u16string, std::less<>>();
    std::u16string shown = ConvertUtf8ToUtf16(VstParam::ShownUnitText(units));
    shown.resize(std::min(shown.size(), kHostUnitsLength));
    std::lock_guard<std::mutex> lock(*mutex);
    return &*pool->insert(std::move(shown)).first;
}

std::size_t HashOfItemTexts(const std::vector<std::string>& items) noexcept
{
    std::size_t hash = items.size();
    for (const std::string& item : items)
        hash = hash * 1000003u ^ std::hash<std::string>{}(item);
    return hash;
}

// The one list of the process equal to items, made from items when no
// parameter holds one. The pool keeps weak references only (a list goes with
// its last parameter) and is never destroyed, so parameters that outlive the
// module's statics still free theirs.
std::shared_ptr<const std::vector<std::string>> InternedItems(const std::vector<std::string>& items)
{
    static const auto empty = std::make_shared<const std::vector<std::string>>();
    if (items.empty())
        return empty;
    using Lists = std::vector<std::weak_ptr<const std::vector<std::string>>>;
    static std::mutex* const mutex = new std::mutex();
    static auto* const pool = new std::unordered_map<std::size_t, Lists>();
    const std::size_t hash = HashOfItemTexts(items);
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

std::uint32_t FloatBits(float value) noexcept
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Bit for bit, so that a NaN range compares equal to itself and -0 differs
// from 0 as the texts made from them may.
bool SameMapping(const MappingTools::ParamMapping& a, const MappingTools::ParamMapping& b) noexcept
{
    return FloatBits(a.mMin) == FloatBits(b.mMin) && FloatBits(a.mMax) == FloatBits(b.mMax) &&
           a.mSteps == b.mSteps && a.mFineSteps == b.mFineSteps && a.mMapping == b.mMapping &&
           a.mInverted == b.mInverted;
}

void MixInto(std::size_t& hash, std::size_t value) noexcept
{
    hash ^= value + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
}

std::size_t HashOfDescriptors(const std::vector<ParamDescriptor>& descriptors) noexcept
{
    std::size_t hash = descriptors.size();
    for (const ParamDescriptor& descriptor : descriptors)
    {
        MixInto(hash, std::hash<std::string>{}(descriptor.mDisplayName));
        MixInto(hash, std::hash<std::string>{}(descriptor.mUnit.Get()));
        MixInto(hash, HashOfItemTexts(descriptor.GetItemNames()));
        MixInto(hash, FloatBits(descriptor.mMapping.mMin));
        MixInto(hash, FloatBits(descriptor.mMapping.mMax));
        MixInto(hash, std::hash<const void*>{}(descriptor.mMapping.mMapping));
        MixInto(hash, static_cast<std::size_t>(descriptor.mVstFlags));
        MixInto(hash, FloatBits(SharedParameterDescriptions::DefaultOf(descriptor)));
    }
    return hash;
}

ParameterDescription DescriptionOf(const ParamDescriptor& descriptor)
{
    ParameterDescription description;
    description.mName = descriptor.mDisplayName;
    description.mItems = InternedItems(descriptor.GetItemNames());
    description.mMapping = descriptor.mMapping;
    description.mUnits = descriptor.mUnit;
    description.mHostUnits = InternedHostUnits(descriptor.mUnit);
    description.mDefaultValue = SharedParameterDescriptions::DefaultOf(descriptor);
    description.mVstFlags = SharedParameterDescriptions::HostFlagsOf(
        descriptor.mIsList, descriptor.GetItemCount(), descriptor.mVstFlags);
    description.mUnitId = descriptor.mVstUnitId;
    description.mIsList = descriptor.mIsList;
    return description;
}

// The tables the process holds, by their hash; never destroyed, so that a
// table dropped during the module's static destruction still goes.
struct DescriptionTableStore
{
    std::mutex mutex;
    std::unordered_multimap<std::size_t, std::weak_ptr<const SharedParameterDescriptions>> tables;

    // A live table equal to what the descriptors describe; the store's lock
    // is held.
    std::shared_ptr<const SharedParameterDescriptions>
    Find(std::size_t hash, const std::vector<ParamDescriptor>& descriptors,
         bool (*describes)(const SharedParameterDescriptions&, const std::vector<ParamDescriptor>&))
    {
        auto [it, end] = tables.equal_range(hash);
        while (it != end)
        {
            std::shared_ptr<const SharedParameterDescriptions> held = it->second.lock();
            if (!held)
            {
                it = tables.erase(it);
                continue;
            }
            if (describes(*held, descriptors))
                return held;
            ++it;
        }
        return nullptr;
    }
};

DescriptionTableStore& DescriptionTables()
{
    static auto* const store = new DescriptionTableStore();
    return *store;
}

} // namespace

ParameterDescriptionHold ParameterDescription::Make(const std::string& name, bool isList,
                                                    const std::vector<std::string>& items,
                                                    const std::string& units, float defaultValue,
                                                    std::int32_t vstFlags, std::int32_t unitId,
                                                    const MappingTools::ParamMapping& mapping)
{
    std::vector<ParameterDescription> one(1);
    ParameterDescription& description = one.front();
    description.mName = name;
    description.mItems = InternedItems(items);
    description.mMapping = mapping;
    description.mUnits = units;
    description.mHostUnits = InternedHostUnits(units);
    description.mDefaultValue = defaultValue;
    description.mVstFlags = SharedParameterDescriptions::HostFlagsOf(isList, items.size(), vstFlags);
    description.mUnitId = unitId;
    description.mIsList = isList;
    return SharedParameterDescriptions::At(
        std::make_shared<const SharedParameterDescriptions>(std::move(one)), 0);
}

SharedParameterDescriptions::SharedParameterDescriptions(std::vector<ParameterDescription> descriptions)
    : mDescriptions(std::move(descriptions))
{
    for (ParameterDescription& description : mDescriptions)
        description.mTable = this;
}

void SharedParameterDescriptions::TakeHold() const
{
    std::lock_guard<std::mutex> lock(mHoldMutex);
    if (mHolds++ == 0)
        mKeptAlive = shared_from_this();
}

void SharedParameterDescriptions::LetHold() const
{
    // The last reference may go with the lock released: the table and its
    // mutex go with it.
    std::shared_ptr<const SharedParameterDescriptions> last;
    {
        std::lock_guard<std::mutex> lock(mHoldMutex);
        if (--mHolds == 0)
            last = std::move(mKeptAlive);
    }
}

float SharedParameterDescriptions::DefaultOf(const ParamDescriptor& descriptor) noexcept
{
    return descriptor.mDefaultValue.IsFloat() ? descriptor.mDefaultValue.GetFloat() : 0.0f;
}

std::int32_t SharedParameterDescriptions::HostFlagsOf(bool isList, std::size_t itemCount,
                                                      std::int32_t vstFlags) noexcept
{
    // A choice is a list for the host: it shows the item texts and offers
    // them in a menu.
    return isList && itemCount > 1 ? vstFlags | ParamDescriptor::kVstIsList : vstFlags;
}

bool SharedParameterDescriptions::Describes(const std::vector<ParamDescriptor>& descriptors) const
{
    if (descriptors.size() != mDescriptions.size())
        return false;
    for (std::size_t i = 0; i < descriptors.size(); ++i)
    {
        const ParamDescriptor& descriptor = descriptors[i];
        const ParameterDescription& description = mDescriptions[i];
        if (description.mName != descriptor.mDisplayName || !(description.mUnits == descriptor.mUnit) ||
            description.mIsList != descriptor.mIsList || description.mUnitId != descriptor.mVstUnitId ||
            FloatBits(description.mDefaultValue) != FloatBits(DefaultOf(descriptor)) ||
            description.mVstFlags !=
                HostFlagsOf(descriptor.mIsList, descriptor.GetItemCount(), descriptor.mVstFlags) ||
            !SameMapping(description.mMapping, descriptor.mMapping) ||
            *description.mItems != descriptor.GetItemNames())
            return false;
    }
    return true;
}

std::shared_ptr<const SharedParameterDescriptions>
SharedParameterDescriptions::For(const std::vector<ParamDescriptor>& descriptors)
{
    const std::size_t hash = HashOfDescriptors(descriptors);
    DescriptionTableStore& store = DescriptionTables();
    const auto matches = [](const SharedParameterDescriptions& table,
                            const std::vector<ParamDescriptor>& wanted) { return table.Describes(wanted); };
    {
        std::lock_guard<std::mutex> lock(store.mutex);
        if (auto held = store.Find(hash, descriptors, matches))
            return held;
    }
    // Made outside the lock: another instance may make the same table
    // meanwhile, and the first one stored is the one both keep.
    std::vector<ParameterDescription> descriptions;
    descriptions.reserve(descriptors.size());
    for (const ParamDescriptor& descriptor : descriptors)
        descriptions.push_back(DescriptionOf(descriptor));
    auto made = std::make_shared<const SharedParameterDescriptions>(std::move(descriptions));
    std::lock_guard<std::mutex> lock(store.mutex);
    if (auto held = store.Find(hash, descriptors, matches))
        return held;
    store.tables.emplace(hash, made);
    return made;
}

ParameterDescriptionHold
SharedParameterDescriptions::At(const std::shared_ptr<const SharedParameterDescriptions>& table,
                                std::size_t index)
{
    return ParameterDescriptionHold(table->mDescriptions[index]);
}

} // namespace Velkaro::WrapperLib
