#pragma once
// A host that records the restarts the plug-in object asks it for.

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <vector>

namespace Velkaro::Testing
{

class RestartRecorder final : public Steinberg::Vst::IComponentHandler
{
public:
    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue) override
    {
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override
    {
        mFlags.push_back(flags);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void**) override
    {
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    // How many restarts asked for exactly these flags.
    int Count(Steinberg::int32 flag) const
    {
        int n = 0;
        for (auto f : mFlags)
            n += f == flag ? 1 : 0;
        return n;
    }
    // How many restarts asked for these flags among others.
    int CountHaving(Steinberg::int32 flag) const
    {
        int n = 0;
        for (auto f : mFlags)
            n += (f & flag) != 0 ? 1 : 0;
        return n;
    }
    std::vector<Steinberg::int32> mFlags;
};

} // namespace Velkaro::Testing
