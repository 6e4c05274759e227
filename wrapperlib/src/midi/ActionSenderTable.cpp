/*
 * Turns a controller action and a parameter value into MIDI messages for a hardware controller.
 * Find picks the sender for an action type and protocol version, and that sender reads the value,
 * chooses the bytes and passes them to the output port. Value, LED and colour senders share
 * SendControl, which builds the SysEx frame of either version; RPN and NRPN senders emit control
 * changes instead, and the text sender builds its own two-line frame. Nothing is remembered
 * between calls, so a message depends only on the arguments.
 */
#include "wrapperlib/src/midi/ActionSenderTable.h"

#include "wrapperlib/interfaces/ParamValue.h"
#include "wrapperlib/src/params/ParamDescriptor.h"

#include "platform/midiports/IMidiOutputPort.h"

#include "basictools/Logger.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace Velkaro::WrapperLib
{
namespace
{

using Bytes = std::vector<std::uint8_t>;

// The digit at the end of each name is the protocol version whose frame carries the byte; the
// colour command has a version two form only.
constexpr std::uint8_t kCommandValue1 = 0x02;
constexpr std::uint8_t kCommandLed1 = 0x08;
constexpr std::uint8_t kCommandValue2 = 0x00;
constexpr std::uint8_t kCommandLed2 = 0x10;
constexpr std::uint8_t kCommandLedColor2 = 0x11;

enum class SenderVersion
{
    One,
    Two
};

float SenderFloatOf(const ParamValue& value)
{
    // Bytes where a float is expected read as 0 (GetFloat logs it).
    return value.GetFloat();
}

// -1 means that no value is configured and gives 127; other values are used as they are, cut to
// eight bits.
std::uint8_t SenderOnValue(const ControllerAction& action)
{
    return static_cast<std::uint8_t>(action.mOnValue == -1 ? 127 : action.mOnValue);
}

void SendMidiMessage(IMidiOutputPort& output, const Bytes& message)
{
    // The level is tested first so that the hex text is not built for every message when debug
    // logging is off.
    if (GetLogger().IsEnabled("midi", CLog::Debug))
    {
        std::string text;
        // Two hex digits, a space and the terminating NUL fill the four characters exactly.
        char hex[4];
        for (const std::uint8_t byte : message)
        {
            std::snprintf(hex, sizeof hex, "%02x ", byte);
            text += hex;
        }
        GetLogger().Log("midi", CLog::Debug, text);
    }
    output.SendNow({message});
}

void SendControl(IMidiOutputPort& output, SenderVersion version, std::uint8_t command, std::int32_t item,
                 std::uint8_t value)
{
    // 0xF0 and 0xF7 open and close a SysEx message. The version one frame cuts item and value to
    // seven bits, so item 130 would go out as 2.
    const auto* id = ActionSenderTable::kManufacturerId;
    if (version == SenderVersion::One)
        SendMidiMessage(output, {0xF0, id[0], id[1], id[2], 0x02, command, 0x03,
                                 static_cast<std::uint8_t>(item & 0x7F),
                                 static_cast<std::uint8_t>(value & 0x7F), 0xF7});
    else
        SendMidiMessage(output, {0xF0, id[0], id[1], id[2], 0x7F, 0x42, 0x02, 0x00, command,
                                 static_cast<std::uint8_t>(item & 0xFF), value, 0xF7});
}

// The display's character set is 7-bit ASCII. A letter of the Latin-1
// range (an accented name typed by the user) shows as its plain letter, any
// other character, or a broken UTF-8 sequence, as one question mark: the
// bytes of UTF-8 cut to 7 bits would show two unrelated characters.
constexpr char kLatin1Letters[] = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYPs"
                                  "aaaaaaaceeeeiiiidnooooo/ouuuuypy";

// Each character of the input, whole or broken, yields one output character, so DisplayMessage can
// count display columns by string length.
std::string DisplayCharacters(const std::string& text)
{
    std::string shown;
    shown.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size())
    {
        const auto lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x80)
        {
            shown += static_cast<char>(lead);
            ++at;
            continue;
        }
        // The lead byte tells how long the sequence should be. A stray continuation byte (0x80 to
        // 0xBF) counts as a sequence of one.
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        std::size_t taken = 1;
        // Stops at the first byte that does not continue the sequence, so a truncated character
        // does not swallow the one after it.
        while (taken < length && at + taken < text.size() &&
               (static_cast<unsigned char>(text[at + taken]) & 0xC0) == 0x80)
            ++taken;
        char letter = '?';
        if (length == 2 && taken == 2)
        {
            // For the bytes C3 A9 this gives 0xE9, which is entry 41 of the letter table, a plain
            // e. The table has 64 entries, one for each code from 0xC0 to 0xFF; the no-break space
            // 0xA0 becomes a space.
            const unsigned point = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(text[at + 1]) & 0x3Fu);
            if (point >= 0xC0 && point <= 0xFF)
                letter = kLatin1Letters[point - 0xC0];
            else if (point == 0xA0)
                letter = ' ';
        }
        shown += letter;
        at += taken;
    }
    return shown;
}

std::string JoinItems(const std::vector<std::int32_t>& items)
{
    std::ostringstream text;
    for (std::size_t i = 0; i < items.size(); ++i)
        text << (i == 0 ? "" : ",") << items[i];
    return text.str();
}

// The debug lines of an item list: its items switched off, then the one
// switched on.
struct SelectionLogTexts
{
    const char* offBegin;
    const char* offEnd;
    const char* onBegin;
    const char* onEnd;
};

constexpr SelectionLogTexts kValueSelectionTexts{"SetValue: set itemids [", "] values to 0.",
                                                 "SetValue: set itemid ", " value to "};
constexpr SelectionLogTexts kLedSelectionTexts{"SetLed: set itemids [", "] LEDs to 0.", "SetLed: set itemid ",
                                               " LED to "};

// An item list: every item off, then the entry the value selects on.
void SendSelection(IMidiOutputPort& output, SenderVersion version, std::uint8_t command,
                   const ControllerAction& action, float value, const SelectionLogTexts& texts)
{
    // A list without items sends nothing and logs nothing.
    const auto& items = action.mItems;
    if (items.empty())
        return;
    GetLogger().Log("midi", CLog::Debug, texts.offBegin, JoinItems(items), texts.offEnd);
    // Item 0 is an empty place in the list: it gets no message, yet it still takes up a share of
    // the value range below.
    for (const std::int32_t item : items)
        if (item != 0)
            SendControl(output, version, command, item, 0);
    const auto n = static_cast<std::int64_t>(items.size());
    // The range is split into n equal steps. With 4 items, 0.5 selects index 2, while 1.0 would
    // give 4 and is clamped to 3, so the top value selects the last item.
    const std::int64_t position = std::clamp<std::int64_t>(static_cast<std::int64_t>(n * value), 0, n - 1);
    const std::int32_t chosen = items[static_cast<std::size_t>(position)];
    // Selecting an empty place leaves all the items off.
    if (chosen == 0)
        return;
    GetLogger().Log("midi", CLog::Debug, texts.onBegin, chosen, texts.onEnd,
                    static_cast<int>(SenderOnValue(action)));
    // This has to follow the loop above, which would otherwise switch the chosen item off again.
    SendControl(output, version, command, chosen, SenderOnValue(action));
}

void SendValue(IMidiOutputPort& output, SenderVersion version, const ControllerAction& action,
               const ParamValue& value)
{
    const float number = SenderFloatOf(value);
    const std::uint8_t command = version == SenderVersion::One ? kCommandValue1 : kCommandValue2;
    // An item id of 0 means that the action addresses its list of items instead of a single one.
    if (action.mItemId == 0)
    {
        SendSelection(output, version, command, action, number, kValueSelectionTexts);
        return;
    }
    // A configured value from 0 to 127 is sent whatever the parameter's value is. Otherwise the
    // value is scaled by 128: 0.5 gives 64, and 1.0 gives 128, clamped to 127.
    std::uint8_t byte = 0;
    if (action.mOnValue >= 0 && action.mOnValue <= 127)
        byte = static_cast<std::uint8_t>(action.mOnValue);
    else
        byte = static_cast<std::uint8_t>(std::clamp(static_cast<int>(number * 128.0f), 0, 127));
    GetLogger().Log("midi", CLog::Debug, "SetValue: itemid ", action.mItemId, ", value ",
                    static_cast<int>(byte), " (float val: ", number, ")");
    SendControl(output, version, command, action.mItemId, byte);
}

void SendLed(IMidiOutputPort& output, SenderVersion version, const ControllerAction& action,
             const ParamValue& value)
{
    const float number = SenderFloatOf(value);
    const std::uint8_t command = version == SenderVersion::One ? kCommandLed1 : kCommandLed2;
    if (action.mItemId == 0)
    {
        SendSelection(output, version, command, action, number, kLedSelectionTexts);
        return;
    }
    // The LED is either off or at its configured value; exactly 0.5 still counts as off.
    const std::uint8_t byte = number > 0.5f ? SenderOnValue(action) : 0;
    GetLogger().Log("midi", CLog::Debug, "SetLed: itemid ", action.mItemId, ", LED value ",
                    static_cast<int>(byte), " (float val: ", number, ")");
    SendControl(output, version, command, action.mItemId, byte);
}

// RPN and NRPN differ only in the two controller numbers that select the parameter; data and order
// are the same.
void SendRpnNrpn(bool nrpn, IMidiOutputPort& output, const ControllerAction& action, const ParamValue& value,
                 const ParamDescriptor& descriptor)
{
    const float number = SenderFloatOf(value);
    // The controller shows the parameter's own value: the knob position goes
    // through the parameter's curve and range and the controller's 14-bit
    // scale. A position outside 0..1 is not a value of the parameter and is
    // not sent (the plain range cannot be the test: a knob position lies
    // outside most parameters' plain ranges).
    if (!std::isfinite(number) || number < 0.0f || number > 1.0f)
        return;
    // RpnData leaves data unset when it refuses a value, so its result must be tested before data
    // is used.
    std::uint16_t data = 0;
    if (!ActionSenderTable::RpnData(descriptor.mMapping.NormalizedToPlain(number), data,
                                    descriptor.mRpnScaleFactor))
        return;
    GetLogger().Log("midi", CLog::Notice, "==> MSB : ", (data >> 7) & 0x7F, " LSB : ", data & 0x7F,
                    " / Param : ", action.mItemId, " / ValueNorm : ", number, " / Data Sent : ", data);
    // The item id serves as the 14-bit parameter number, split into two 7-bit halves: 300 is sent
    // as LSB 44 and MSB 2.
    const auto parameter = static_cast<std::uint32_t>(action.mItemId);
    const std::uint8_t numberLsb = nrpn ? 0x62 : 0x64;
    const std::uint8_t numberMsb = nrpn ? 0x63 : 0x65;
    // The parameter number comes before the data entry bytes (0x26 and 0x06), because a receiver
    // applies data to the parameter selected last. 0xB0 is a control change on the first channel.
    // These messages bypass SendMidiMessage, so the notice above is their only log line here.
    output.SendNow({{0xB0, numberLsb, static_cast<std::uint8_t>(parameter & 0x7F)},
                    {0xB0, numberMsb, static_cast<std::uint8_t>((parameter >> 7) & 0x7F)},
                    {0xB0, 0x26, static_cast<std::uint8_t>(data & 0x7F)},
                    {0xB0, 0x06, static_cast<std::uint8_t>((data >> 7) & 0x7F)}});
}

} // namespace

// Returns nullptr for an unknown type or version and for pairs without a sender, so the result
// must be tested before it is called.
ActionSenderTable::Sender ActionSenderTable::Find(std::uint64_t type, std::uint64_t version)
{
    // Rows are indexed by action type and columns by version less one, so a new type must be
    // inserted at its own numeric position. Colour and display text have no version one sender,
    // and one type has none at all.
    static constexpr Sender kTable[kControllerActionTypeCount][2] = {
        {&SetValue1, &SetValue2}, {&SetLed1, &SetLed2}, {nullptr, &SetLedColor}, {nullptr, &DisplayString},
        {nullptr, nullptr},       {&SetRpn, &SetRpn},   {&SetNrpn, &SetNrpn}};
    // Both arguments are unsigned: version 0 has to be refused here, or version - 1 would wrap to
    // a huge index.
    if (type >= kControllerActionTypeCount || version < 1 || version > 2)
        return nullptr;
    return kTable[type][version - 1];
}

// The descriptor is unused here and in the LED, colour and text senders; it is a parameter so that
// they all fit the one Sender signature.
void ActionSenderTable::SetValue1(IMidiOutputPort& output, const ControllerAction& action,
                                  const ParamValue& value, const ParamDescriptor&)
{
    SendValue(output, SenderVersion::One, action, value);
}

void ActionSenderTable::SetValue2(IMidiOutputPort& output, const ControllerAction& action,
                                  const ParamValue& value, const ParamDescriptor&)
{
    SendValue(output, SenderVersion::Two, action, value);
}

void ActionSenderTable::SetLed1(IMidiOutputPort& output, const ControllerAction& action,
                                const ParamValue& value, const ParamDescriptor&)
{
    SendLed(output, SenderVersion::One, action, value);
}

void ActionSenderTable::SetLed2(IMidiOutputPort& output, const ControllerAction& action,
                                const ParamValue& value, const ParamDescriptor&)
{
    SendLed(output, SenderVersion::Two, action, value);
}

void ActionSenderTable::SetLedColor(IMidiOutputPort& output, const ControllerAction& action,
                                    const ParamValue& value, const ParamDescriptor&)
{
    const float number = SenderFloatOf(value);
    // In this branch the parameter's value plays no part: the items get the on value even when the
    // parameter is at 0.
    if (action.mItemId == 0)
    {
        // Every item of a list takes the colour; nothing is selected.
        if (action.mItems.empty())
            return;
        GetLogger().Log("midi", CLog::Debug, "SetLed: set itemids [", JoinItems(action.mItems),
                        "] LEDs color to ", static_cast<int>(SenderOnValue(action)));
        for (const std::int32_t item : action.mItems)
            if (item != 0)
                SendControl(output, SenderVersion::Two, kCommandLedColor2, item, SenderOnValue(action));
        return;
    }
    // A single item does follow the value: above 0.5 it takes the configured colour, otherwise 0.
    const std::uint8_t byte = number > 0.5f ? SenderOnValue(action) : 0;
    GetLogger().Log("midi", CLog::Debug, "SetLedColor: itemid ", action.mItemId, ", LED color",
                    static_cast<int>(byte), " (float val: ", number, ")");
    SendControl(output, SenderVersion::Two, kCommandLedColor2, action.mItemId, byte);
}

std::vector<std::uint8_t> ActionSenderTable::DisplayMessage(const std::string& utf8)
{
    // Converted before the split, so the line length counts characters and not UTF-8 bytes.
    const std::string text = DisplayCharacters(utf8);
    std::string first;
    std::string second;
    std::size_t at = 0;
    while (at < text.size() && text[at] != '\n' && first.size() < kDisplayLineLength)
        first += text[at++];
    // Skips the newline that ended the first line, which would otherwise end the second one at
    // once. Without a newline, text beyond the first line's length runs on into the second, and
    // what does not fit there is dropped.
    if (at < text.size() && text[at] == '\n')
        ++at;
    while (at < text.size() && text[at] != '\n' && second.size() < kDisplayLineLength)
        second += text[at++];
    // The second line is padded with spaces to full length, while the first is sent at the length
    // it has.
    second.resize(kDisplayLineLength, ' ');
    const auto* id = kManufacturerId;
    Bytes message = {0xF0, id[0], id[1], id[2], 0x7F, 0x42, 0x04, 0x00, 0x60, 0x01};
    // A zero byte closes each line in the message, so a NUL inside the text has to end its line
    // early.
    const auto appendLine = [&message](const std::string& line)
    {
        for (const char c : line)
        {
            const auto byte = static_cast<std::uint8_t>(static_cast<unsigned char>(c) & 0x7F);
            if (byte == 0)
                break;
            message.push_back(byte);
        }
    };
    appendLine(first);
    message.push_back(0x00);
    message.push_back(0x02);
    appendLine(second);
    message.push_back(0x00);
    message.push_back(0xF7);
    return message;
}

void ActionSenderTable::DisplayString(IMidiOutputPort& output, const ControllerAction&,
                                      const ParamValue& value, const ParamDescriptor&)
{
    // Only a value made of bytes can be text; a float or an empty value sends nothing.
    if (value.IsFloat() || value.GetSize() == 0)
        return;
    const auto* bytes = reinterpret_cast<const char*>(value.GetData());
    // The text ends at its first NUL, as the display parameter pads it.
    const std::string text(bytes, std::find(bytes, bytes + value.GetSize(), '\0'));
    GetLogger().Log("midi", CLog::Debug, "DisplayString: value ", text);
    // Text that starts with a NUL is empty, and the display then keeps what it shows.
    if (text.empty())
        return;
    SendMidiMessage(output, DisplayMessage(text));
}

bool ActionSenderTable::RpnData(float value, std::uint16_t& data, float scale)
{
    // The sign is dropped here and taken from value again below; a negative scale makes the
    // product negative and is refused.
    const float scaled = std::fabs(value) * 8192.0f * scale;
    // Beyond 14 bits nothing can be sent; cutting such a value to 16 bits
    // would send an unrelated small one instead.
    if (!std::isfinite(scaled) || scaled < 0.0f || scaled >= 16385.0f)
        return false;
    std::uint32_t n = static_cast<std::uint32_t>(scaled);
    if (value >= 0.0f)
    {
        // Exact powers of two step down by one. At scale 1, 1.0 becomes 8191, which keeps it apart
        // from -1.0, sent as 8192, and 2.0 becomes 16383, the largest 14-bit number.
        if (n == 8192)
            n = 8191;
        if (n == 4096)
            n = 4095;
        if (n == 16384)
            n = 16383;
        data = static_cast<std::uint16_t>(n);
        return true;
    }
    // A negative value too small to reach one step would give 16384, which needs a fifteenth bit,
    // so it is sent as 16383, the code for minus one step.
    const std::uint32_t negative = n == 0 ? 16383 : 16384 - n;
    if (negative > 16383)
        return false;
    data = static_cast<std::uint16_t>(negative);
    return true;
}

const ParamDescriptor& ActionSenderTable::PlainDescriptor()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const ParamDescriptor plain;
    return plain;
}

void ActionSenderTable::SetRpn(IMidiOutputPort& output, const ControllerAction& action,
                               const ParamValue& value, const ParamDescriptor& descriptor)
{
    SendRpnNrpn(false, output, action, value, descriptor);
}

void ActionSenderTable::SetNrpn(IMidiOutputPort& output, const ControllerAction& action,
                                const ParamValue& value, const ParamDescriptor& descriptor)
{
    SendRpnNrpn(true, output, action, value, descriptor);
}

} // namespace Velkaro::WrapperLib
