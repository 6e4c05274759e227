/*
 * Supplies two small concrete registries for the tests: Emitter owns real signal objects and
 * registers their addresses, while Receiver registers slots that write to a journal shared with
 * the test. Looking up a name that is not registered leads to the overridden hook, which counts
 * the attempt and can create the "Lazy" entry at that moment.
 */
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/Signals.h"
#include "jucevelkarolib/src/declarativeui/Slots.h"

namespace declarativeui_test
{

using namespace Velkaro::JuceVelkaroLib::DeclarativeUI;

// An object with signals: fixed ones registered at construction, and
// built-in ones made by the hook. "Liar" makes the hook claim success
// without registering anything.
class Emitter : public Signals
{
public:
    Emitter()
    {
        // The registry is given bare addresses, so the signals must be members that stay in place
        // for as long as they are registered.
        RegisterSignal("Void", e_void_void, &mVoid);
        RegisterSignal("Int", e_void_int, &mInt);
        RegisterSignal("StringIntInt", e_void_string_int_int, &mStringIntInt);
    }

    SignalOf<e_void_void> mVoid;
    SignalOf<e_void_int> mInt;
    SignalOf<e_void_string_int_int> mStringIntInt;
    // Null until the hook first runs for "Lazy".
    std::unique_ptr<SignalOf<e_void_void>> mLazy;
    int mHookCalls = 0;

protected:
    bool RegisterSignalImpl(const std::string& name) override
    {
        // Counted before the name is examined, so failed attempts count as well.
        ++mHookCalls;
        if (name == "Lazy")
        {
            // The signal must exist before its pointer is registered. Once registered, the name no
            // longer leads here, so the object is not replaced while the registry points to it.
            mLazy = std::make_unique<SignalOf<e_void_void>>();
            return RegisterSignal("Lazy", e_void_void, mLazy.get());
        }
        return name == "Liar";
    }
};

// An object with slots that record their calls in a shared journal.
class Receiver : public Slots
{
public:
    explicit Receiver(std::string tag, std::shared_ptr<std::vector<std::string>> journal)
        : mTag(std::move(tag)), mJournal(std::move(journal))
    {
        RegisterSlot<void()>("Void", e_void_void, [this] { mJournal->push_back(mTag + ".Void"); });
        RegisterSlot<void(int)>("Int", e_void_int,
                                [this](int v) { mJournal->push_back(mTag + ".Int " + std::to_string(v)); });
        // std::to_string prints a double with six decimals, so 1.25 would appear as "1.250000".
        RegisterSlot<void(double)>("Double", e_void_double,
                                   [this](double v)
                                   { mJournal->push_back(mTag + ".Double " + std::to_string(v)); });
        RegisterSlot<void(const std::string&, int, int)>("StringIntInt", e_void_string_int_int,
                                                         [this](const std::string& s, int a, int b) {
                                                             mJournal->push_back(mTag + ".StringIntInt " + s +
                                                                                 " " + std::to_string(a) +
                                                                                 " " + std::to_string(b));
                                                         });
    }

    // Runs before the Slots base is destroyed and while the tag and journal are still alive, so
    // this line can be written even when the receiver is still connected.
    ~Receiver() override { mJournal->push_back(mTag + " destroyed"); }

    // Ends every connection made to this receiver's slots.
    void Release() { ReleaseSlotConnections(); }

    int mHookCalls = 0;

protected:
    bool RegisterSlotImpl(const std::string& name) override
    {
        ++mHookCalls;
        if (name == "Lazy")
            return RegisterSlot<void()>("Lazy", e_void_void, [this] { mJournal->push_back(mTag + ".Lazy"); });
        return name == "Liar";
    }

private:
    std::string mTag;
    std::shared_ptr<std::vector<std::string>> mJournal;
};

} // namespace declarativeui_test
