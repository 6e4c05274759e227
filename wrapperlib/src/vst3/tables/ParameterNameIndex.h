#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Velkaro::WrapperLib
{

class ParameterDescriptors;

// Slot 0's parameter names in byte order beside the full id a name look-up
// gives: a state's names (a sorted map) are matched in one merged pass
// instead of one hashed look-up each. Sorting some ten thousand long names
// is the costly part of applying the first preset, and every instance of one
// instrument reads the same tables, so an index is built once for a table
// and shared (Share), never changed afterwards.
//
// Any thread once built; Share serialises on its own lock.
class ParameterNameIndex
{
public:
    using Entries = std::vector<std::pair<std::string_view, std::uint32_t>>;

    explicit ParameterNameIndex(const ParameterDescriptors& tables);
    ParameterNameIndex(const ParameterNameIndex&) = delete;
    ParameterNameIndex& operator=(const ParameterNameIndex&) = delete;

    // The index of these tables: one already built for the same tables when
    // they hold the same names in the same places, else a new one. The last
    // index handed out is kept while no instance holds it, so an instance
    // made after the last one closed finds it too.
    static std::shared_ptr<const ParameterNameIndex> Share(const ParameterDescriptors& tables);

    // Sorted by name, one entry per name, without names no look-up finds.
    const Entries& GetEntries() const noexcept { return mEntries; }

private:
    bool SameTables(const ParameterDescriptors& tables) const noexcept;

    // What the index was built from: the tables' address and, in table
    // order (host-visible, then internal), every descriptor's name, one
    // after another, and its length.
    const ParameterDescriptors* mTables = nullptr;
    std::size_t mVstCount = 0;
    std::size_t mInternalCount = 0;
    std::string mSourceText;
    std::vector<std::uint32_t> mSourceLengths;
    // Views into mSourceText.
    Entries mEntries;
};

} // namespace Velkaro::WrapperLib
