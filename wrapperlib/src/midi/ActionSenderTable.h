#pragma once

#include "wrapperlib/src/midi/ControllerAction.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velkaro::Platform
{
class IMidiOutputPort;
}

namespace Velkaro::WrapperLib
{

using Platform::IMidiOutputPort;
class ParamValue;
class ParamDescriptor;

// The MIDI messages of the controller actions, by action type and protocol
// version: system-exclusive messages that set a control's value, a light, a
// light colour or the two-line display, and RPN or NRPN controller messages
// on channel 1. A type and version without a sender is not supported (the
// controllers file refuses it). Senders keep no state.
class ActionSenderTable
{
public:
    // descriptor: the bound parameter's descriptor (its range, curve and RPN
    // scale).
    using Sender = void (*)(IMidiOutputPort& output, const ControllerAction& action, const ParamValue& value,
                            const ParamDescriptor& descriptor);
    // A linear 0..1 parameter with scale 1, for actions bound to none.
    static const ParamDescriptor& PlainDescriptor();

    // The product's three-byte system-exclusive manufacturer id.
    static constexpr std::uint8_t kManufacturerId[3] = {0x00, 0x5A, 0x4D};
    static constexpr std::size_t kDisplayLineLength = 16;

    // Null when the pair has no sender.
    static Sender Find(std::uint64_t type, std::uint64_t version);

    static void SetValue1(IMidiOutputPort& output, const ControllerAction& action, const ParamValue& value,
                          const ParamDescriptor& descriptor = PlainDescriptor());
    static void SetValue2(IMidiOutputPort& output, const ControllerAction& action, const ParamValue& value,
                          const ParamDescriptor& descriptor = PlainDescriptor());
    static void SetLed1(IMidiOutputPort& output, const ControllerAction& action, const ParamValue& value,
                        const ParamDescriptor& descriptor = PlainDescriptor());
    static void SetLed2(IMidiOutputPort& output, const ControllerAction& action, const ParamValue& value,
                        const ParamDescriptor& descriptor = PlainDescriptor());
    static void SetLedColor(IMidiOutputPort& output, const ControllerAction& action, const ParamValue& value,
                            const ParamDescriptor& descriptor = PlainDescriptor());
    static void DisplayString(IMidiOutputPort& output, const ControllerAction& action,
                              const ParamValue& value, const ParamDescriptor& descriptor = PlainDescriptor());
    static void SetRpn(IMidiOutputPort& output, const ControllerAction& action, const ParamValue& value,
                       const ParamDescriptor& descriptor = PlainDescriptor());
    static void SetNrpn(IMidiOutputPort& output, const ControllerAction& action, const ParamValue& value,
                        const ParamDescriptor& descriptor = PlainDescriptor());

    // The 14-bit data of a plain value times the scale as RPN and NRPN carry
    // it (two's complement for negative values); false when it cannot be sent.
    static bool RpnData(float value, std::uint16_t& data, float scale = 1.0f);
    // The display message for a UTF-8 text of up to two lines, each shown as
    // 7-bit characters, one per letter.
    static std::vector<std::uint8_t> DisplayMessage(const std::string& utf8);
};

} // namespace Velkaro::WrapperLib
