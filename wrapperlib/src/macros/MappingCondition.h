#pragma once

#include <array>
#include <string>
#include <vector>

namespace Velkaro::WrapperLib
{

// One conditional variant of a mapping entry: up to three tests on other
// parameters choose between the variant's destination and its alternative.
// A threshold of -1 is not set.
struct MappingCondition
{
    static constexpr float kNotSet = -1.0f;

    std::string mIfParam;
    float mDiscreteValue = kNotSet;
    float mNotDiscreteValue = kNotSet;
    float mValue = kNotSet;
    float mGreaterThan = kNotSet;
    float mLessThan = kNotSet;
    // The condition parameter's data must name a sample.
    bool mSampleActive = false;

    std::string mAndIfParam;
    float mAndDiscreteValue = kNotSet;
    float mAndNotDiscreteValue = kNotSet;
    float mAndValue = kNotSet;
    float mAndNotValue = kNotSet;
    float mAndGreaterThan = kNotSet;
    float mAndLessThan = kNotSet;

    std::string mAnd2IfParam;
    float mAnd2DiscreteValue = kNotSet;
    float mAnd2NotDiscreteValue = kNotSet;
    float mAnd2Value = kNotSet;
    float mAnd2NotValue = kNotSet;

    std::string mParam;
    std::string mElseParam;
    std::string mDisplayName;
    std::string mElseDisplayName;

    // The entry's own formulas, copied: a variant replaces only the
    // destination name.
    std::array<std::string, 6> mFormulas;
    std::vector<std::string> mSteps;
};

} // namespace Velkaro::WrapperLib
