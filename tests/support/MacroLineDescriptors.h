#pragma once

// The hidden parameters behind each line of a macro's mapping table, as an
// instrument's contents declare them: per macro "MacroN" and line L, the
// target row "MacroN_MappedL" (no target: -1), its amount, base, total,
// min and max, the envelope's point count "MacroN PointsL" and the points'
// coordinates "MacroN Xp_L" / "MacroN Yp_L". Tests and benchmarks that
// build a macro instrument by hand add these rows through here.

#include <cstdint>
#include <string>

#include "wrapperlib/src/params/ParameterDescriptors.h"

namespace Velkaro::Testing
{

struct MacroLineDefaults
{
    float amount = 0.0f;
    // The point count parameter's normalised default.
    float pointCount = 0.0f;
    // Points spread from 0 to 1 along both axes; otherwise every point at 0.
    bool spreadPoints = false;
};

// A parameter named name (shown by the same name) with its default, driven by
// the macro named mappable when that is not empty.
inline WrapperLib::ParamDescriptor MakeMacroDescriptor(const std::string& name, const std::string& mappable,
                                                       float value)
{
    WrapperLib::ParamDescriptor d;
    d.mName = d.mDisplayName = name;
    d.mMappableParamName = mappable;
    d.mDefaultValue = WrapperLib::ParamValue(value);
    return d;
}

inline void AddMacroLineDescriptors(WrapperLib::ParameterDescriptors& tables, int macros, int lines,
                                    int points, const MacroLineDefaults& defaults)
{
    using WrapperLib::ParamDescriptor;
    using WrapperLib::ParamValue;
    const auto make = MakeMacroDescriptor;
    const int32_t none = -1;
    for (int n = 1; n <= macros; ++n)
    {
        const std::string macro = "Macro" + std::to_string(n);
        for (int row = 1; row <= lines; ++row)
        {
            const std::string line = std::to_string(row);
            ParamDescriptor target = make(macro + "_Mapped" + line, macro, 0.0f);
            target.mIsMappingParam = true;
            target.mMappingIndex = row - 1;
            target.mDefaultValue = ParamValue(&none, sizeof none);
            tables.AddInternalDescriptor(target);
            const struct
            {
                const char* name;
                bool ParamDescriptor::*role;
                float value;
            } roles[] = {
                {" Amount", &ParamDescriptor::mIsMappingAmountParam, defaults.amount},
                {" Base", &ParamDescriptor::mIsMappingBaseValueParam, 0.0f},
                {" Total", &ParamDescriptor::mIsMappingTotalValueParam, 0.0f},
                {" Min", &ParamDescriptor::mIsMappingMinValueParam, 0.0f},
                {" Max", &ParamDescriptor::mIsMappingMaxValueParam, 1.0f},
            };
            for (const auto& role : roles)
            {
                ParamDescriptor d = make(macro + role.name + line, macro, role.value);
                d.*role.role = true;
                d.mMappingIndex = row - 1;
                tables.AddInternalDescriptor(d);
            }
            ParamDescriptor count = make(macro + " Points" + line, macro, defaults.pointCount);
            count.mIsMappingAmountEnvParam = true;
            count.mMappingIndex = row - 1;
            auto& steps = count.CreateItemList(tables).mItemNames;
            for (int p = 0; p < points; ++p)
                steps.push_back(std::to_string(p + 1));
            tables.AddInternalDescriptor(count);
            for (const char* axis : {"X", "Y"})
                for (int p = 0; p < points; ++p)
                {
                    const float at =
                        defaults.spreadPoints && points > 1 ? static_cast<float>(p) / (points - 1) : 0.0f;
                    ParamDescriptor d = make(macro + " " + axis + std::to_string(p) + "_" + line, macro, at);
                    d.mIsMappingAmountEnvParam = true;
                    d.mMappingIndex = row - 1;
                    tables.AddInternalDescriptor(d);
                }
        }
    }
}

} // namespace Velkaro::Testing
