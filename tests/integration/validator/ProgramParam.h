#pragma once
// The host's program-change parameter of an instance of the bundle host, as
// a host that follows the program list finds it.
#include "BundleHost.h"

namespace Velkaro::PluginChecks
{

// The first program-change parameter (the first MIDI channel's) and the
// normalised value of its program at `index`.
struct SProgramParam
{
    Steinberg::Vst::ParamID mId = Steinberg::Vst::kNoParamId;
    Steinberg::int32 mSteps = 0;
    double ValueOf(int index) const { return static_cast<double>(index) / mSteps; }
};

inline SProgramParam ProgramParamOf(CVst3Instance& instance)
{
    for (const Steinberg::Vst::ParameterInfo& info : instance.Parameters())
        if ((info.flags & Steinberg::Vst::ParameterInfo::kIsProgramChange) != 0 && info.stepCount > 0)
            return {info.id, info.stepCount};
    return {};
}

} // namespace Velkaro::PluginChecks
