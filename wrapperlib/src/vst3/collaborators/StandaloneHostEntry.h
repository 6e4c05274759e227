#pragma once

#include "wrapperlib/src/vst3/IStandaloneHostLink.h"

namespace Velkaro::WrapperLib
{

class BaseController;

// The plug-in object's answer to a standalone host that loaded the module
// and asked the component for its link (kStandaloneHostLinkIid): the host's
// messages reach the object's standalone-host listener, and the host's own
// listener becomes the object's standalone host. It shares the object's
// reference count and interfaces, as a part of the component.
class StandaloneHostEntry final : public IStandaloneHostLink
{
public:
    explicit StandaloneHostEntry(BaseController& controller) : mController(controller) {}

    StandaloneHostEntry(const StandaloneHostEntry&) = delete;
    StandaloneHostEntry& operator=(const StandaloneHostEntry&) = delete;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    void PLUGIN_API OnStandaloneHostMessage(Steinberg::int32 kind, const char* text) override;
    void PLUGIN_API SetStandaloneHostListener(JuceVelkaroLib::IStandaloneHost* host) override;

private:
    BaseController& mController;
};

} // namespace Velkaro::WrapperLib
