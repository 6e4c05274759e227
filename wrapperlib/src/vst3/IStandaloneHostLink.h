#pragma once

#include <pluginterfaces/base/funknown.h>

#include "jucevelkarolib/src/host/IStandaloneHost.h"

namespace Velkaro::WrapperLib
{

// How a standalone host that loads the plug-in's VST3 module reaches the
// plug-in object's standalone-host listener. The module keeps its classes
// hidden, so the program that loads it cannot cast the component to the
// plug-in object: it asks the component for this interface instead, and the
// plug-in object answers with itself. The message is the listener's own
// (kind 0: the MIDI input port the host chose; kind 1: the host wants the
// remote console; kind 2: the host asks whether the editor has settled, the
// answer coming back before the call returns as notification kind 3, with
// what has not settled, empty when all has), and runs on the host's calling
// thread.
class IStandaloneHostLink : public Steinberg::FUnknown
{
public:
    virtual void PLUGIN_API OnStandaloneHostMessage(Steinberg::int32 kind, const char* text) = 0;
    // The host's listener of what the plug-in tells its standalone host:
    // kind 1 the controller's MIDI port, kind 2 the MIDI a console command
    // plays (a record of a 64-bit byte count, then a pointer to the bytes,
    // valid during the call), kind 3 the answer to message kind 2. Null lets go of the listener, which the
    // host does before it goes.
    virtual void PLUGIN_API SetStandaloneHostListener(JuceVelkaroLib::IStandaloneHost* host) = 0;
};

inline constexpr Steinberg::TUID kStandaloneHostLinkIid =
    INLINE_UID(0x5A7E1C02, 0x84B94D6F, 0x9C3A21E4, 0x7D50B8A1);

} // namespace Velkaro::WrapperLib
