/*
 * Answers a plug-in's host queries with the name "Ardour" and refuses to create objects; its
 * reference count is a constant, so whoever makes it must keep it alive until the plug-in has let
 * go.
 */
#pragma once
// A host context that names itself as Ardour does, for the cases that play
// the plug-in the way Ardour calls it.
#include <pluginterfaces/vst/ivsthostapplication.h>

#include <string>

namespace Velkaro::PluginChecks
{

class CArdourNamedHost final : public Steinberg::Vst::IHostApplication
{
public:
    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override
    {
        const std::string text = "Ardour";
        // The bound takes in the terminating zero: 6 letters and the zero fill 7 of the 128
        // places.
        for (size_t i = 0; i <= text.size(); ++i)
            name[i] = static_cast<Steinberg::Vst::TChar>(text.c_str()[i]);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID, Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNotImplemented;
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        // The macro returns on a match, so the lines after both are reached for other ids only.
        QUERY_INTERFACE(iid, obj, Steinberg::FUnknown::iid, Steinberg::Vst::IHostApplication)
        QUERY_INTERFACE(iid, obj, Steinberg::Vst::IHostApplication::iid, Steinberg::Vst::IHostApplication)
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

} // namespace Velkaro::PluginChecks
