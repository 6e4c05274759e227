#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "wrapperlib/src/macros/MappingCondition.h"

namespace Velkaro::WrapperLib
{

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
    // (controller keyboard name, destination) pairs.
    std::vector<std::pair<std::string, std::string>> mLayout;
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
