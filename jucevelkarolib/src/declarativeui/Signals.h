#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/declarativeui/SignalSlotEntry.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

class Signals;
class Slots;

// The identity of one connection made from a signal of source to a slot of
// destination. Neither registry is owned. Ordered by source address, signal
// name, destination address, slot name.
struct ConnectionKey
{
    const Signals* source = nullptr;
    std::string signal;
    const Slots* destination = nullptr;
    std::string slot;

    friend bool operator<(const ConnectionKey& left, const ConnectionKey& right) noexcept;
    friend bool operator==(const ConnectionKey& left, const ConnectionKey& right) noexcept;
};

// Per-object registry of named, typed signals and of the connections made
// from them. The registering object owns its signal objects (they must live
// as long as it does); the registry only points to them. Built-in signals
// are made on demand through RegisterSignalImpl. GUI message thread only.
class Signals
{
public:
    Signals();
    virtual ~Signals();

    Signals(const Signals&) = delete;
    Signals& operator=(const Signals&) = delete;

    // Records a signal under a name. A name registered before keeps its
    // first entry (one warning line). A type that disagrees with the signal's
    // signature is refused with an error line, so a later connection can
    // never extract the signal as the wrong type. True when recorded.
    template <typename Signature>
    bool RegisterSignal(std::string_view name, FunctionType type, boost::signals2::signal<Signature>* signal)
    {
        static_assert(kFunctionTypeOf<Signature> >= 0, "not a signature of the FunctionType set");
        return AddSignal(name, type, kFunctionTypeOf<Signature>, boost::any(signal));
    }

    // Copies the entry of a name into out, creating a built-in signal through
    // RegisterSignalImpl on first request. False (and one log line, out left
    // as it was) when the name is unknown; never throws.
    bool GetSignal(const std::string& name, SignalSlotEntry& out);

    // The kind of a signal; throws Velkaro::CException "this signal is not
    // registered: " + name when it neither exists nor can be created.
    FunctionType CheckSignalRegistered(const std::string& name);

    // A copy of the keys of the live connections made from this registry.
    // Connections whose destination is gone are left out.
    std::set<ConnectionKey> GetConnections() const;

    // Undoes the connection named by a key whose source is this registry.
    // False for a key of another registry, one without destination, or one
    // whose destination is already gone (the stale record is dropped without
    // touching the destination).
    bool Disconnect(ConnectionKey key);

protected:
    // Creation hook for built-in signals: registers the named signal through
    // RegisterSignal and returns true, or returns false for a name it does
    // not know. The base knows none.
    virtual bool RegisterSignalImpl(const std::string& name);

private:
    friend class SignalConnector;

    bool AddSignal(std::string_view name, FunctionType type, int signatureType, boost::any value);

    // Forgets records whose connection has ended (signal destroyed,
    // destination registry destroyed, or disconnected by its handle).
    void DropEndedConnections();

    std::unordered_map<std::string, SignalSlotEntry> mSignals;
    // Handles own nothing: dropping one disconnects nothing.
    std::map<ConnectionKey, boost::signals2::connection> mConnections;
};

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
