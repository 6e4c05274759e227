#pragma once

#include "wrapperlib/src/vst3/IStandaloneHostLink.h"
#include "wrapperlib/src/vst3/collaborators/ComponentPart.h"

namespace Velkaro::WrapperLib
{

// The plug-in object's answer to a standalone host that loaded the module
// and asked the component for its link (kStandaloneHostLinkIid): the host's
// messages reach the object's standalone-host listener, and the host's own
// listener becomes the object's standalone host (a ComponentPart).
class StandaloneHostEntry final : public ComponentPart<IStandaloneHostLink>
{
public:
    using ComponentPart::ComponentPart;

    void PLUGIN_API OnStandaloneHostMessage(Steinberg::int32 kind, const char* text) override;
    void PLUGIN_API SetStandaloneHostListener(JuceVelkaroLib::IStandaloneHost* host) override;
};

} // namespace Velkaro::WrapperLib
