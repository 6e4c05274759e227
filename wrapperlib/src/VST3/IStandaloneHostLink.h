#pragma once

#include <pluginterfaces/base/funknown.h>

namespace Velkaro::WrapperLib
{

// How a standalone host that loads the plug-in's VST3 module reaches the
// plug-in object's standalone-host listener. The module keeps its classes
// hidden, so the program that loads it cannot cast the component to the
// plug-in object: it asks the component for this interface instead, and the
// plug-in object answers with itself. The message is the listener's own
// (kind 0: the MIDI input port the host chose; kind 1: the host wants the
// remote console), and runs on the host's calling thread.
class IStandaloneHostLink : public Steinberg::FUnknown
{
public:
    virtual void PLUGIN_API OnStandaloneHostMessage(Steinberg::int32 kind, const char* text) = 0;
};

inline constexpr Steinberg::TUID kStandaloneHostLinkIid =
    INLINE_UID(0x5A7E1C02, 0x84B94D6F, 0x9C3A21E4, 0x7D50B8A1);

} // namespace Velkaro::WrapperLib
