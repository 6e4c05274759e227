#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Velkaro::WrapperLib
{

// A rule that sets other parameters when a destination is chosen.
struct MappingLink
{
    std::string mName;
    std::string mLinkedParam;
    float mLinkedValue = 1.0f;
    float mLinkedIfValue = -1.0f;
    std::string mLinkedParam2;
    float mLinkedValue2 = 1.0f;
    float mLinkedIfValue2 = -1.0f;
};

// Shows a parameter under another name, optionally only while a list
// parameter is on one step.
struct MappingDisplayItem
{
    std::string mParam;
    std::string mDisplayName;
    std::string mConditionParam;
    int32_t mConditionStep = -1;
};

// Shows a parameter under the text another (data) parameter holds.
struct MappingNameItem
{
    std::string mName;
    std::string mDisplayParamName;
    bool operator==(const MappingNameItem&) const = default;
};

// The per-instrument lists read with the mapping entries.
struct ParamMappingInstrumentData
{
    std::vector<MappingLink> mLinks;
    std::vector<MappingNameItem> mNames;
    std::vector<MappingDisplayItem> mDisplays;
    std::vector<std::string> mBipolarNames;
};

} // namespace Velkaro::WrapperLib
