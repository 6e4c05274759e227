#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace Velkaro::engine
{

// One contiguous run of flat parameter indices owned by one module.
struct ParameterBand
{
    uint32_t mFirst = 0;
    uint32_t mCount = 0;

    // One unsigned comparison: an index below mFirst wraps to a large local
    // index and fails like one past the end. An empty band holds nothing.
    constexpr bool Contains(uint32_t index) const noexcept
    {
        return mCount != 0 && index - mFirst <= mCount - 1;
    }
    constexpr uint32_t GetLast() const noexcept { return mFirst + mCount - 1; }
};

// The owner of a flat index: band position and local index, or kNone.
struct ParameterLocation
{
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    uint32_t mBand = kNone;
    uint32_t mLocal = 0;

    constexpr bool IsFound() const noexcept { return mBand != kNone; }
};

// Bands tested in ascending order; the first that holds the index wins.
template <std::size_t N>
constexpr ParameterLocation LocateParameter(const std::array<ParameterBand, N>& bands,
                                            uint32_t index) noexcept
{
    for (std::size_t b = 0; b < N; ++b)
        if (bands[b].Contains(index))
            return {static_cast<uint32_t>(b), index - bands[b].mFirst};
    return {};
}

// Bands laid end to end from index 0, from their counts.
template <std::size_t N>
constexpr std::array<ParameterBand, N> MakeContiguousBands(const std::array<uint32_t, N>& counts) noexcept
{
    std::array<ParameterBand, N> bands{};
    uint32_t first = 0;
    for (std::size_t b = 0; b < N; ++b)
    {
        bands[b] = {first, counts[b]};
        first += counts[b];
    }
    return bands;
}

// The engine's flat parameter space as the host sees it: the synth's twelve
// modules in their fixed order, then the synth's own records from
// kFirstSynthOwnIndex. Host automation, presets and the plug-in's parameter
// list all address these numbers, so they are pinned here and the synth's
// module tree is checked against them (EngineBandsMatch) rather than
// derived from it: a module whose parameter count changes must fail to
// build instead of silently moving every later index.
//
// Seam: the synth class itself is not here. It is a module container over
// the twelve members above, so its set, read, name and plain-set calls reach
// a member by these bands through the container's own routing (an index
// nobody owns reports false and reads 0); it static_asserts
// EngineBandsMatch(kMemberOffsets) and serves indices from
// kFirstSynthOwnIndex on from its own records.
namespace EngineParameterBands
{

enum Member : uint32_t
{
    kGlobalParams = 0,
    kArpSeq,
    kKeyboardZone1,
    kKeyboardZone2,
    kKeyboardZone3,
    kKeyboardZone4,
    kKeyboardZone5,
    kKeyboardZone6,
    kKeyboardZone7,
    kKeyboardZone8,
    kModulations,
    kFXContainer,
    kNumMembers,
};

inline constexpr uint32_t kKeyboardZoneParameterCount = 1462;
inline constexpr uint32_t kModulationsParameterCount = 120;
inline constexpr uint32_t kFXContainerParameterCount = 674;

inline constexpr std::array<ParameterBand, kNumMembers> kBands = MakeContiguousBands<kNumMembers>({
    20,                          // "GlobalParams"
    19,                          // "ArpSeq"
    kKeyboardZoneParameterCount, // "KeyboardZone1" .. "KeyboardZone8"
    kKeyboardZoneParameterCount, kKeyboardZoneParameterCount, kKeyboardZoneParameterCount,
    kKeyboardZoneParameterCount, kKeyboardZoneParameterCount, kKeyboardZoneParameterCount,
    kKeyboardZoneParameterCount,
    kModulationsParameterCount, // "Modulations"
    kFXContainerParameterCount, // the global effect chain (empty name)
});

inline constexpr uint32_t kFirstSynthOwnIndex = kBands[kNumMembers - 1].GetLast() + 1;

static_assert(kBands[kArpSeq].mFirst == 20);
static_assert(kBands[kKeyboardZone1].mFirst == 39);
static_assert(kBands[kKeyboardZone8].GetLast() == 11734);
static_assert(kBands[kModulations].mFirst == 11735);
static_assert(kBands[kFXContainer].mFirst == 11855);
static_assert(kFirstSynthOwnIndex == 12529);

// Band of keyboard zone k (0 .. 7).
constexpr const ParameterBand& KeyboardZone(uint32_t zone) noexcept
{
    return kBands[kKeyboardZone1 + (zone < 8 ? zone : 7)];
}

constexpr ParameterLocation Locate(uint32_t index) noexcept
{
    return LocateParameter(kBands, index);
}

// True when a container's member offsets (ModuleContainer::kMemberOffsets:
// each member's first flat index, then the first own index) are exactly
// these bands. The synth static_asserts it.
template <std::size_t N>
constexpr bool EngineBandsMatch(const std::array<uint32_t, N>& memberOffsets) noexcept
{
    if (N != kNumMembers + 1)
        return false;
    for (std::size_t b = 0; b < kNumMembers; ++b)
        if (memberOffsets[b] != kBands[b].mFirst)
            return false;
    return memberOffsets[kNumMembers] == kFirstSynthOwnIndex;
}

} // namespace EngineParameterBands

} // namespace Velkaro::engine
