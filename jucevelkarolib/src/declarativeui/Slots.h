#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/declarativeui/SignalSlotEntry.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

// Per-object registry of named, typed slot functions, which it owns. Built-in
// slots are made on demand through RegisterSlotImpl. Every connection made to
// a slot of this registry tracks the registry's lifetime: once the registry
// is destroyed (or ReleaseSlotConnections is called) a signal never calls its
// slots again, so a slot function never runs on a destroyed object.
// GUI message thread only.
class Slots
{
public:
    Slots();
    virtual ~Slots();

    Slots(const Slots&) = delete;
    Slots& operator=(const Slots&) = delete;

    // Copies a slot function under a name. Callers name the signature
    // (RegisterSlot<void(int)>(name, e_void_int, lambda)). A name registered
    // before keeps its first entry (one warning line); a type that disagrees
    // with the signature is refused with an error line. True when recorded.
    template <typename Signature>
    bool RegisterSlot(std::string_view name, FunctionType type, std::function<Signature> function)
    {
        static_assert(kFunctionTypeOf<Signature> >= 0, "not a signature of the FunctionType set");
        return AddSlot(name, type, kFunctionTypeOf<Signature>, boost::any(std::move(function)));
    }

    // Copies the entry of a name, slot function included, into out, creating
    // a built-in slot through RegisterSlotImpl on first request. False (and
    // one log line, out left as it was) when the name is unknown.
    bool GetSlot(const std::string& name, SignalSlotEntry& out);

    // Whether a slot of that name is registered already; never creates one
    // and never logs.
    bool HasRegisteredSlot(const std::string& name) const { return mSlots.find(name) != mSlots.end(); }

    // The kind of a slot; throws Velkaro::CException "this slot is not
    // registered: " + name when it neither exists nor can be created.
    FunctionType CheckSlotRegistered(const std::string& name);

protected:
    // Creation hook for built-in slots; the base knows none.
    virtual bool RegisterSlotImpl(const std::string& name);

    // Ends every connection made to this registry's slots at once. A derived
    // class calls it first thing in its destructor, so that no signal reaches
    // a slot while the derived part is being torn down (the registry's own
    // destructor runs only after the derived members are gone). Later
    // connections to this registry work again.
    void ReleaseSlotConnections() noexcept;

private:
    friend class SignalConnector;

    bool AddSlot(std::string_view name, FunctionType type, int signatureType, boost::any value);

    // Lives exactly as long as connections to this registry may call it;
    // every connection tracks it.
    std::weak_ptr<void> GetLifetimeToken() const noexcept { return mLifetimeToken; }

    std::unordered_map<std::string, SignalSlotEntry> mSlots;
    std::shared_ptr<void> mLifetimeToken;
};

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
