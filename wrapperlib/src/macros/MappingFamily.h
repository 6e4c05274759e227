#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "wrapperlib/src/macros/MappingEntry.h"
#include "wrapperlib/src/params/ParameterIds.h"

namespace Velkaro::WrapperLib
{

// One family of destinations that mappable parameters can drive, as the
// mapping file declares it (or as generated for a macro).
struct MappingFamily
{
    // How the pages are chosen.
    static constexpr int32_t kSinglePage = 0;
    static constexpr int32_t kPagePerInstrument = 1;
    static constexpr int32_t kPagePerSlot = 2;
    // Destination slots other than a fixed slot.
    static constexpr int32_t kCurrentSlot = -1;
    static constexpr int32_t kAnySlot = -2;

    std::string mName;
    int32_t mKind = kSinglePage;
    std::vector<MappingPage> mPages;
    bool mDefaultMapping = true;
    std::array<std::string, 3> mSlotPrefixes;
    int32_t mBlockIndex = -1;
    int32_t mDestinationSlot = kCurrentSlot;

    // A stored target, relative to a destination slot, as a full id: "any"
    // keeps full ids, -1 stays -1.
    static int32_t AbsoluteTarget(int32_t stored, int32_t destinationSlot)
    {
        if (stored == -1 || destinationSlot == kAnySlot)
            return stored;
        return stored + destinationSlot * static_cast<int32_t>(ParameterIds::kSlotStride);
    }
    // The family of macro `number` (1-based) in a slot's families.
    static std::string MacroName(std::size_t number) { return "Macro" + std::to_string(number) + "_Mapped"; }
};

} // namespace Velkaro::WrapperLib
