#include "jucevelkarolib/src/declarativeui/Signals.h"

#include <functional>
#include <tuple>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/SignalConnector.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

namespace
{
// Where a look-up that found nothing says it was raised: the registries' own
// module name, the same for signals and slots, never the path the file was
// compiled from.
constexpr const char* kSignalLookupSource = "jucevelkarolib/src/DeclarativeUI/Signals";
} // namespace

bool operator<(const ConnectionKey& left, const ConnectionKey& right) noexcept
{
    // std::less gives a total order even for unrelated addresses.
    const std::less<const void*> before;
    if (left.source != right.source)
        return before(left.source, right.source);
    if (left.signal != right.signal)
        return left.signal < right.signal;
    if (left.destination != right.destination)
        return before(left.destination, right.destination);
    return left.slot < right.slot;
}

bool operator==(const ConnectionKey& left, const ConnectionKey& right) noexcept
{
    return std::tie(left.source, left.signal, left.destination, left.slot) ==
           std::tie(right.source, right.signal, right.destination, right.slot);
}

Signals::Signals() = default;

// Frees handles and pointers only: the signal objects belong to the
// registering object, and their destruction is what ends their connections.
Signals::~Signals() = default;

bool Signals::RegisterSignalImpl(const std::string&)
{
    return false;
}

bool Signals::AddSignal(std::string_view name, FunctionType type, int signatureType, boost::any value)
{
    auto& log = GetLogger();
    if (type != signatureType)
    {
        log.Log("internal", CLog::Error, GuiLogLocation(__FILE__, __LINE__, "RegisterSignal"), "signal ",
                name, " is declared ", GetFunctionTypeName(type), " but its signature is ",
                GetFunctionTypeName(signatureType), "; not registered");
        return false;
    }
    const std::string key(name);
    if (mSignals.find(key) != mSignals.end())
    {
        log.Log("internal", CLog::Warning,
                "[RegisterSignal] signal is registered for the second time : ", name);
        return false;
    }
    mSignals.emplace(key, SignalSlotEntry{key, type, std::move(value)});
    return true;
}

bool Signals::GetSignal(const std::string& name, SignalSlotEntry& out)
{
    auto found = mSignals.find(name);
    if (found == mSignals.end())
    {
        auto& log = GetLogger();
        if (!RegisterSignalImpl(name))
        {
            log.Log("internal", CLog::Warning, GuiLogLocation(__FILE__, __LINE__, "GetSignal"),
                    "this signal has not been created: ", name);
            return false;
        }
        // The hook may have added several entries: look again rather than
        // keep anything from before it ran.
        found = mSignals.find(name);
        if (found == mSignals.end())
        {
            log.Log("internal", CLog::Error, GuiLogLocation(__FILE__, __LINE__, "GetSignal"),
                    "SHOULD NEVER HAPPEN - this signal is not registered: ", name);
            return false;
        }
    }
    out = found->second;
    return true;
}

FunctionType Signals::CheckSignalRegistered(const std::string& name)
{
    SignalSlotEntry entry;
    if (!GetSignal(name, entry))
        ThrowCException("this signal is not registered: " + name, {kSignalLookupSource});
    return entry.type;
}

std::set<ConnectionKey> Signals::GetConnections() const
{
    std::set<ConnectionKey> keys;
    for (const auto& [key, connection] : mConnections)
        if (connection.connected())
            keys.insert(key);
    return keys;
}

void Signals::DropEndedConnections()
{
    for (auto it = mConnections.begin(); it != mConnections.end();)
    {
        if (it->second.connected())
            ++it;
        else
            it = mConnections.erase(it);
    }
}

bool Signals::Disconnect(ConnectionKey key)
{
    if (key.source != this || key.destination == nullptr)
        return false;
    // A record whose destination registry is gone must not lead to a look-up
    // on that destination: its address no longer names a live object.
    const auto found = mConnections.find(key);
    if (found != mConnections.end() && !found->second.connected())
    {
        mConnections.erase(found);
        return false;
    }
    SignalConnector connector(this, const_cast<Slots*>(key.destination));
    return connector.Disconnect(key.signal, key.slot);
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
