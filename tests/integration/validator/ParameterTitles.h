#pragma once
// The host parameters of an instance of the bundle host by their titles, as
// a host that shows them by name finds them.
#include "BundleHost.h"

#include <gtest/gtest.h>

#include <string>

namespace Velkaro::PluginChecks
{

// The title of a parameter, as plain text.
inline std::string TitleOf(const Steinberg::Vst::ParameterInfo& info)
{
    std::string title;
    for (const Steinberg::Vst::TChar* c = info.title; *c != 0 && c < info.title + 128; ++c)
        title += static_cast<char>(*c);
    return title;
}

// The id of the host parameter of that title; fails the case when absent.
inline Steinberg::Vst::ParamID IdOfTitle(CVst3Instance& instance, const std::string& title)
{
    for (const Steinberg::Vst::ParameterInfo& info : instance.Parameters())
        if (TitleOf(info) == title)
            return info.id;
    ADD_FAILURE() << "no parameter " << title;
    return Steinberg::Vst::kNoParamId;
}

} // namespace Velkaro::PluginChecks
