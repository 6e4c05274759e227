#pragma once

#include "basictools/math/mapping/IPotardMapping.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <unordered_map>

namespace Velkaro::MappingTools
{

// The process-wide store of knob curves, one object per distinct
// (type, p, q), so that every parameter with the same curve shares it.
//
// Every plug-in instance of a host process (and every thread that builds
// parameters) uses the same cache: look-ups share a reader lock, a miss
// builds the curve under the writer lock after looking again. Entries are
// never removed or replaced, and the cache itself is never destroyed, so a
// curve handed out stays valid until the process is gone, also for static
// destructors and host threads that outlive them.
class PotardMappingCache
{
public:
    static PotardMappingCache& GetInstance();

    // The shared curve for the key, built on first use. An unknown type throws
    // CException "Potard Mapping not found."; a shape the curve refuses throws
    // its CException, as does a shape whose curve would give infinities or
    // NaN on 0..1. Nothing is stored when it throws.
    const IPotardMapping* GetMapping(uint32_t type, float p, float q);

    // Number of distinct curves built so far.
    std::size_t GetSize() const;

    PotardMappingCache(const PotardMappingCache&) = delete;
    PotardMappingCache& operator=(const PotardMappingCache&) = delete;

private:
    PotardMappingCache();
    ~PotardMappingCache() = default;

    // Both shape values always take part, also for curves that ignore them.
    // They compare as floats, except that every NaN matches every NaN, so a
    // NaN key is found again instead of growing the cache on each look-up.
    struct Key
    {
        uint32_t mType;
        float mP;
        float mQ;
    };
    struct KeyHash
    {
        std::size_t operator()(const Key& key) const noexcept;
    };
    struct KeyEqual
    {
        bool operator()(const Key& a, const Key& b) const noexcept;
    };

    mutable std::shared_mutex mMutex;
    std::unordered_map<Key, std::unique_ptr<const IPotardMapping>, KeyHash, KeyEqual> mMappings;
};

} // namespace Velkaro::MappingTools
