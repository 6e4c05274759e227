/*
 * Looks up a signal and a slot by name, compares their kinds, and then makes or ends the boost
 * connection between them. Connect and Disconnect both begin with CheckUsableConnection, which
 * builds on CheckConnection, so the connection table is touched only after both entries have been
 * filled. That table lives in the source registry and keeps the handle a later Disconnect needs,
 * which is why one connector can make a connection and another can undo it.
 */
#include "jucevelkarolib/src/declarativeui/SignalConnector.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

// Either pointer may be null: CheckConnection then refuses, and since Connect and Disconnect start
// there, neither goes on to use it.
SignalConnector::SignalConnector(Signals* source, Slots* destination) noexcept
    : mSource(source), mDestination(destination)
{
}

SignalConnector::~SignalConnector() = default;

bool SignalConnector::CheckConnection(const std::string& signalName, const std::string& slotName,
                                      SignalSlotEntry& signalEntry, SignalSlotEntry& slotEntry)
{
    auto& log = GetLogger();
    // The look-up may register a built-in signal on first request, so even a plain check can add
    // an entry to the source registry.
    if (mSource == nullptr || !mSource->GetSignal(signalName, signalEntry))
    {
        log.Log("description", CLog::Error, GuiLogLocation(__FILE__, __LINE__, "CheckConnection"),
                "The signal ", signalName, " does not exist in this component");
        return false;
    }
    if (mDestination == nullptr || !mDestination->GetSlot(slotName, slotEntry))
    {
        log.Log("description", CLog::Error, GuiLogLocation(__FILE__, __LINE__, "CheckConnection"),
                "The slot ", slotName, " does not exist in this component");
        return false;
    }
    if (signalEntry.type == slotEntry.type)
        return true;
    log.Log("description", CLog::Error, GuiLogLocation(__FILE__, __LINE__, "CheckConnection"),
            "The signal type ", GetFunctionTypeName(signalEntry.type),
            " is not compatible with the slot type ", GetFunctionTypeName(slotEntry.type));
    return false;
}

bool SignalConnector::CheckUsableConnection(const std::string& signalName, const std::string& slotName,
                                            SignalSlotEntry& signalEntry, SignalSlotEntry& slotEntry,
                                            const char* caller)
{
    if (!CheckConnection(signalName, slotName, signalEntry, slotEntry))
        return false;
    // Two kinds can be equal and still lie outside the FunctionType set. Connect turns the kind
    // into a template argument, which needs a real one.
    if (IsValidFunctionType(signalEntry.type))
        return true;
    GetLogger().Log("description", CLog::Error, GuiLogLocation(__FILE__, __LINE__, caller),
                    "This signal type does not exist");
    return false;
}

bool SignalConnector::Connect(const std::string& signalName, const std::string& slotName)
{
    SignalSlotEntry signalEntry;
    SignalSlotEntry slotEntry;
    if (!CheckUsableConnection(signalName, slotName, signalEntry, slotEntry, "Connect"))
        return false;

    auto& log = GetLogger();
    // A record whose connection ended (its destination went away) must not
    // block a new connection under the same key.
    mSource->DropEndedConnections();

    // Turns the run-time kind into a compile-time one: for e_void_int the lambda runs with the
    // signal and function types of void(int).
    return VisitFunctionType(
        signalEntry.type,
        [&]<FunctionType Type>()
        {
            // The cast fits because registration refuses an entry whose declared kind differs from
            // its signature. The test below catches a signal that was registered as a null
            // pointer.
            auto* signal = boost::any_cast<SignalOf<Type>*>(signalEntry.value);
            if (signal == nullptr)
            {
                log.Log("internal", CLog::Error,
                        "[SignalConnector::Connect] any_cast<boost::signals2::signal<??? *> failed ");
                return false;
            }
            // An empty std::function can be registered, but calling it would throw when the signal
            // fires, so it is refused here.
            SlotFunctionOf<Type> function = boost::any_cast<SlotFunctionOf<Type>>(slotEntry.value);
            if (!function)
            {
                log.Log("internal", CLog::Error,
                        "[SignalConnector::Connect] any_cast<boost::signals2::slot<??? *> failed ");
                return false;
            }
            ConnectionKey key{mSource, signalEntry.name, mDestination, slotEntry.name};
            // Ended records were dropped above, so a record found here stands for a live
            // connection. Connecting again would run the slot twice per emission, with room for
            // only one handle.
            if (mSource->mConnections.count(key) != 0)
            {
                log.Log("internal", CLog::Error, "[SignalConnector::Connect] connection already exists ",
                        signalName);
                return false;
            }
            // Tracking the destination's lifetime token: once the destination
            // registry is gone the signal skips and drops this slot instead of
            // calling into a destroyed object.
            typename SignalOf<Type>::slot_type slot(std::move(function));
            slot.track_foreign(mDestination->GetLifetimeToken());
            mSource->mConnections.emplace(std::move(key), signal->connect(slot));
            return true;
        });
}

bool SignalConnector::Disconnect(const std::string& signalName, const std::string& slotName)
{
    SignalSlotEntry signalEntry;
    SignalSlotEntry slotEntry;
    if (!CheckUsableConnection(signalName, slotName, signalEntry, slotEntry, "Disconnect"))
        return false;

    const ConnectionKey key{mSource, signalEntry.name, mDestination, slotEntry.name};
    const auto found = mSource->mConnections.find(key);
    // A record can outlast its connection, for example after the destination released its slots.
    // It is cleared away here, but the result is still false because nothing was disconnected.
    if (found == mSource->mConnections.end() || !found->second.connected())
    {
        if (found != mSource->mConnections.end())
            mSource->mConnections.erase(found);
        GetLogger().Log("internal", CLog::Error, "[SignalConnector::Disconnect] connection does not exist ",
                        signalName);
        return false;
    }
    // Forget the record before disconnecting: freeing the slot function may
    // run destructors that reach this same table.
    boost::signals2::connection connection = found->second;
    mSource->mConnections.erase(found);
    connection.disconnect();
    return true;
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
