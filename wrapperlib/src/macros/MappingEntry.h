#pragma once

#include <array>
#include <string>
#include <vector>

#include "wrapperlib/src/macros/MappingCondition.h"

namespace Velkaro::WrapperLib
{

// The destination a row takes while the named controller keyboard is
// connected.
struct MappingLayoutItem
{
    std::string mName;
    std::string mParam;
    bool operator==(const MappingLayoutItem&) const = default;
};

// What one destination row of a mapping family points to by default, with
// the range and envelope a fresh destination gets.
struct MappingEntry
{
    // Positions of the formula texts.
    enum Formula : std::size_t
    {
        kMin = 0,
        kMax,
        kEnvYMin,
        kEnvXMid,
        kEnvYMid,
        kEnvYMax,
        kFormulaCount
    };
    // An envelope has at most 32 points.
    static constexpr std::size_t kMaxSteps = 31;

    std::string mName;
    std::array<std::string, kFormulaCount> mFormulas;
    std::vector<std::string> mSteps;
    bool mSelectable = true;
    std::string mDisplayName;
    std::vector<MappingCondition> mConditions;
    std::vector<MappingLayoutItem> mLayout;
};

using MappingPage = std::vector<MappingEntry>;

// What a destination row takes from its entry once a variant is chosen: the
// destination name, the six formula texts and the step formulas.
struct MappingTexts
{
    std::string mName;
    std::array<std::string, MappingEntry::kFormulaCount> mFormulas;
    std::vector<std::string> mSteps;
};

} // namespace Velkaro::WrapperLib
