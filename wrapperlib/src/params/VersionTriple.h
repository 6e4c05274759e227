#pragma once

#include <cstdint>
#include <string_view>

namespace Velkaro::WrapperLib
{

// A version major.minor.patch, as versioned item lists and mappings of a
// parameter are keyed.
struct VersionTriple
{
    int32_t mMajor = 0;
    int32_t mMinor = 0;
    int32_t mPatch = 0;

    bool operator<(const VersionTriple& other) const noexcept
    {
        if (mMajor != other.mMajor)
            return mMajor < other.mMajor;
        if (mMinor != other.mMinor)
            return mMinor < other.mMinor;
        return mPatch < other.mPatch;
    }
    bool operator==(const VersionTriple& other) const noexcept = default;
};

// Reads "major.minor.patch": each part is the decimal digits at its start
// (stopping at the first non-digit); a missing part is 0. Digits that would
// overflow an int32 saturate at its maximum.
VersionTriple ParseVersionTriple(std::string_view text) noexcept;

} // namespace Velkaro::WrapperLib
