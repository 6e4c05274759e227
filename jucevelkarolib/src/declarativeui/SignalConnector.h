#pragma once

#include <string>

#include "jucevelkarolib/src/declarativeui/SignalSlotEntry.h"
#include "jucevelkarolib/src/declarativeui/Signals.h"
#include "jucevelkarolib/src/declarativeui/Slots.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

// Joins a named signal of source to a named slot of destination when both
// exist (built-in ones are created on demand) and have the same FunctionType,
// and parts them again. Every connection is recorded in source's connection
// table, so it is made once and can be undone by name. A short-lived local
// object; refusals are a false result and one error line, never a throw.
class SignalConnector
{
public:
    SignalConnector(Signals* source, Slots* destination) noexcept;
    virtual ~SignalConnector();

    // True when both ends exist and their kinds agree; the entries are filled
    // as far as the look-ups got. The slot is not looked up when the signal
    // is missing.
    bool CheckConnection(const std::string& signalName, const std::string& slotName,
                         SignalSlotEntry& signalEntry, SignalSlotEntry& slotEntry);

    // Connects the slot after every slot already connected to the signal.
    // The connection ends by itself when the destination registry goes away.
    bool Connect(const std::string& signalName, const std::string& slotName);

    bool Disconnect(const std::string& signalName, const std::string& slotName);

private:
    // CheckConnection, and a kind that names a real FunctionType; a refusal
    // logs under caller's name.
    bool CheckUsableConnection(const std::string& signalName, const std::string& slotName,
                               SignalSlotEntry& signalEntry, SignalSlotEntry& slotEntry, const char* caller);

    Signals* mSource;
    Slots* mDestination;
};

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
