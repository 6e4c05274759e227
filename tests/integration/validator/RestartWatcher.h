#pragma once
// The host side of an edit controller's component handler, as far as the
// cases ask of it: how often the plug-in asked the host to restart for a
// reason (latency, parameter values), on whichever thread it asked. Edits
// are taken and forgotten.
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <atomic>

namespace Velkaro::PluginChecks
{

class CRestartWatcher final : public Steinberg::Vst::IComponentHandler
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
        if ((flags & Steinberg::Vst::kLatencyChanged) != 0)
            ++mLatencyChanges;
        if ((flags & Steinberg::Vst::kParamValuesChanged) != 0)
            ++mValuesChanged;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        QUERY_INTERFACE(iid, obj, Steinberg::FUnknown::iid, Steinberg::Vst::IComponentHandler)
        QUERY_INTERFACE(iid, obj, Steinberg::Vst::IComponentHandler::iid, Steinberg::Vst::IComponentHandler)
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    std::atomic<int> mLatencyChanges{0};
    std::atomic<int> mValuesChanged{0};
};

} // namespace Velkaro::PluginChecks
