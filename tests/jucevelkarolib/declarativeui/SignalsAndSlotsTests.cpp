/*
 * Tests the table of kind names, then every pairing of kinds, then the Signals and Slots
 * registries on their own: registration, look-up through the creation hook, disconnecting by key
 * and the order of the connection set. Tests that depend on a kind turn its number into a template
 * argument with VisitFunctionType, and SignatureArguments derives from the signature both the call
 * and the text it should produce. Registry tests read an entry back and cast its value to the
 * exact stored type, which shows which object was kept.
 */
#include <sstream>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/declarativeui/SignalConnector.h"

#include "DeclarativeUITestSupport.h"
#include "SignalSlotFixtures.h"

namespace
{

using namespace declarativeui_test;

// ---- FunctionType

TEST(FunctionType, NameTableGivesEveryEnumeratorNameAndNothingOutside)
{
    // Indexed by the enumerator's value, so the order here pins the numbers as well as the names.
    // The loop runs to kFunctionTypeCount, so a new kind needs its name added at the matching
    // position.
    const char* expected[] = {
        "e_void_void",   "e_void_int",           "e_void_int_int",    "e_void_int_float",
        "e_void_string", "e_void_string_string", "e_void_string_int", "e_void_string_int_int",
        "e_void_double", "e_void_double_double", "e_void_double_int"};
    for (int type = 0; type < kFunctionTypeCount; ++type)
        EXPECT_STREQ(GetFunctionTypeName(type), expected[type]) << type;
    // With eleven kinds the valid range is 0 to 10, so -1 and 11 are the nearest values outside
    // it. The result must be an empty string and not a null pointer, which EXPECT_STREQ tells
    // apart.
    EXPECT_STREQ(GetFunctionTypeName(-1), "");
    EXPECT_STREQ(GetFunctionTypeName(11), "");
}

// Sample argument of each parameter type and its printed form.
template <typename T> T SampleArgument();
template <> int SampleArgument<int>()
{
    return -7;
}
// 2.5 and the 1.25 below are exact in binary, so they print the same digits on both sides of the
// comparison.
template <> float SampleArgument<float>()
{
    return 2.5f;
}
template <> double SampleArgument<double>()
{
    return 1.25;
}
template <> const std::string& SampleArgument<const std::string&>()
{
    // Static because the function returns a reference, which would dangle if the string were a
    // local.
    static const std::string text = "text";
    return text;
}

// Left undefined on purpose of the specialisation below: a signature that does not return void
// fails to compile instead of being tested wrongly.
template <typename Signature> struct SignatureArguments;
template <typename... A> struct SignatureArguments<void(A...)>
{
    // Expands to one sample per parameter, so void(int, float) is fired as signal(-7, 2.5f) and
    // void() as signal().
    template <typename Signal> static void Fire(Signal& signal) { signal(SampleArgument<A>()...); }

    // The fold over the comma operator runs from left to right, so the text follows the parameter
    // order. A string and two ints give "text;-7;-7;", and a signature without parameters gives an
    // empty string.
    static std::string Expected()
    {
        std::ostringstream text;
        ((text << SampleArgument<A>() << ";"), ...);
        return text.str();
    }

    // The returned function keeps a reference to out, so the string must outlive every call. It
    // replaces the text and does not append, so it shows the last call only.
    static std::function<void(A...)> Recorder(std::string& out)
    {
        return [&out](A... arguments)
        {
            std::ostringstream text;
            ((text << arguments << ";"), ...);
            out = text.str();
        };
    }
};

// Every kind connects to its own kind and delivers the arguments unchanged,
// and refuses every other kind.
TEST(SignalConnector, EveryKindConnectsOnlyToItsOwnKindAndDeliversItsArguments)
{
    LogCapture log;
    for (int kind = 0; kind < kFunctionTypeCount; ++kind)
    {
        // SignalOf and FunctionSignature need the kind at compile time, while the loop has only a
        // number. VisitFunctionType bridges the two by calling the lambda with the matching Type.
        VisitFunctionType(
            kind,
            [&]<FunctionType Type>()
            {
                using Arguments = SignatureArguments<typename FunctionSignature<Type>::type>;
                // The registries are new for each kind, so the names "Signal" and "Slot" can be
                // reused without being refused as duplicates.
                Signals source;
                Slots destination;
                SignalOf<Type> signal;
                // Must differ from every expected text. An empty start value would hide a missing
                // call for the kind without arguments, whose expected text is itself empty.
                std::string received = "not called";
                EXPECT_TRUE(source.RegisterSignal("Signal", Type, &signal));
                EXPECT_TRUE(destination.RegisterSlot<typename FunctionSignature<Type>::type>(
                    "Slot", Type, Arguments::Recorder(received)));
                // one slot of every other kind, to be refused
                for (int other = 0; other < kFunctionTypeCount; ++other)
                    if (other != kind)
                        VisitFunctionType(
                            other,
                            [&]<FunctionType Other>()
                            {
                                // The generic lambda accepts any arguments, and wrapping it in
                                // SlotFunctionOf gives it the exact type for its kind. The number
                                // in the name, as in "Other3", keeps the ten names apart.
                                return destination.RegisterSlot<typename FunctionSignature<Other>::type>(
                                    "Other" + std::to_string(other), Other,
                                    SlotFunctionOf<Other>([](auto&&...) {}));
                            });

                SignalConnector connector(&source, &destination);
                // The refusals are tried before the valid pair, ten for each of the eleven kinds,
                // so they also show that a failed attempt does not spoil the signal for the
                // connection that follows.
                for (int other = 0; other < kFunctionTypeCount; ++other)
                {
                    if (other != kind)
                    {
                        EXPECT_FALSE(connector.Connect("Signal", "Other" + std::to_string(other)))
                            << kind << "/" << other;
                    }
                }
                EXPECT_TRUE(connector.Connect("Signal", "Slot")) << kind;
                Arguments::Fire(signal);
                EXPECT_EQ(received, Arguments::Expected()) << GetFunctionTypeName(kind);
                // Ten refusals and one success must leave exactly one record.
                EXPECT_EQ(source.GetConnections().size(), 1u);
                return true;
            });
    }
}

// ---- registration

TEST(Signals, DeclaredKindThatDisagreesWithTheSignatureIsRefused)
{
    LogCapture log;
    Signals signals;
    SignalOf<e_void_int> signal;
    // The pointer's type says void(int) while the declared kind says double. Registration has to
    // catch this, because the connector compares kinds and would otherwise trust the wrong one.
    EXPECT_FALSE(signals.RegisterSignal("Wrong", e_void_double, &signal));
    SignalSlotEntry entry;
    // The failed look-up shows that the refused signal was not stored under its name.
    EXPECT_FALSE(signals.GetSignal("Wrong", entry));
    EXPECT_EQ(log.Count("internal", "error", "[ RegisterSignal ] signal Wrong is declared e_void_double"),
              1u);
}

TEST(Slots, DeclaredKindThatDisagreesWithTheSignatureIsRefused)
{
    LogCapture log;
    Slots slots;
    // Here the template argument gives the true signature, and the second argument is the claim
    // that is checked against it.
    EXPECT_FALSE(slots.RegisterSlot<void(int)>("Wrong", e_void_string, [](int) {}));
    SignalSlotEntry entry;
    EXPECT_FALSE(slots.GetSlot("Wrong", entry));
    EXPECT_EQ(log.Count("internal", "error", "[ RegisterSlot ] slot Wrong is declared e_void_string"), 1u);
}

TEST(Signals, SecondRegistrationOfANameKeepsTheFirstEntryAndWarnsOnce)
{
    LogCapture log;
    Signals signals;
    SignalOf<e_void_int> first;
    SignalOf<e_void_int> second;
    EXPECT_TRUE(signals.RegisterSignal("Changed", e_void_int, &first));
    // Same name and same kind, so only the repeated name can cause the refusal.
    EXPECT_FALSE(signals.RegisterSignal("Changed", e_void_int, &second));
    SignalSlotEntry entry;
    ASSERT_TRUE(signals.GetSignal("Changed", entry));
    EXPECT_EQ(entry.type, e_void_int);
    // The cast must name the exact pointer type, since boost::any_cast throws on any other.
    // Comparing addresses tells the first signal from the second.
    EXPECT_EQ(boost::any_cast<SignalOf<e_void_int>*>(entry.value), &first);
    EXPECT_EQ(log.Count("internal", "warning",
                        "[RegisterSignal] signal is registered for the second time : Changed"),
              1u);
}

TEST(Slots, SecondRegistrationOfANameKeepsTheFirstFunctionAndWarnsOnce)
{
    LogCapture log;
    Slots slots;
    int called = 0;
    EXPECT_TRUE(slots.RegisterSlot<void(int)>("Set", e_void_int, [&](int) { called = 1; }));
    // The second function has another kind and would set called to 2, so both the stored type and
    // the call below reveal which registration won.
    EXPECT_FALSE(slots.RegisterSlot<void(double)>("Set", e_void_double, [&](double) { called = 2; }));
    SignalSlotEntry entry;
    ASSERT_TRUE(slots.GetSlot("Set", entry));
    EXPECT_EQ(entry.type, e_void_int);
    // The cast yields the stored function, which is called at once; the argument 0 is ignored by
    // the lambda.
    boost::any_cast<SlotFunctionOf<e_void_int>>(entry.value)(0);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(log.Count("internal", "warning", "[RegisterSlot] slot is registered for the second time : Set"),
              1u);
}

// Inherits both registries and uses one name in each, with different kinds, so that an entry taken
// from the wrong registry would show in its type.
class Both : public Signals, public Slots
{
public:
    Both()
    {
        RegisterSignal("Clicked", e_void_int, &mClicked);
        RegisterSlot<void()>("Clicked", e_void_void, [] {});
    }
    SignalOf<e_void_int> mClicked;
};

TEST(SignalsAndSlots, SignalAndSlotOfOneNameInOneObjectAreKeptApart)
{
    Both both;
    SignalSlotEntry signal;
    SignalSlotEntry slot;
    ASSERT_TRUE(both.GetSignal("Clicked", signal));
    ASSERT_TRUE(both.GetSlot("Clicked", slot));
    EXPECT_EQ(signal.type, e_void_int);
    EXPECT_EQ(slot.type, e_void_void);
}

// ---- look-ups through the creation hook

TEST(Signals, LookUpCreatesABuiltInSignalOnceAndKeepsIt)
{
    Emitter emitter;
    SignalSlotEntry entry;
    ASSERT_TRUE(emitter.GetSignal("Lazy", entry));
    ASSERT_TRUE(emitter.GetSignal("Lazy", entry));
    // Two look-ups but one hook call: the first registers the signal, and the second finds it
    // without asking the hook.
    EXPECT_EQ(emitter.mHookCalls, 1);
    EXPECT_EQ(entry.name, "Lazy");
    // The entry must point to the very object the emitter owns, not to another signal of the same
    // kind.
    EXPECT_EQ(boost::any_cast<SignalOf<e_void_void>*>(entry.value), emitter.mLazy.get());
}

TEST(Slots, LookUpCreatesABuiltInSlotOnceAndKeepsIt)
{
    auto journal = std::make_shared<std::vector<std::string>>();
    Receiver receiver("r", journal);
    SignalSlotEntry entry;
    ASSERT_TRUE(receiver.GetSlot("Lazy", entry));
    ASSERT_TRUE(receiver.GetSlot("Lazy", entry));
    EXPECT_EQ(receiver.mHookCalls, 1);
    // Calling the entry writes the first journal line. It has to come before the check below,
    // because front() on an empty vector is undefined.
    boost::any_cast<SlotFunctionOf<e_void_void>>(entry.value)();
    EXPECT_EQ(journal->front(), "r.Lazy");
}

// A name to look up, with the level and text expected in the log. The logged text ends with the
// name, so the tests join the two; text becomes a std::string first because two C strings cannot
// be added.
struct UnknownNameCase
{
    const char* name;
    const char* level;
    const char* text;
};

class UnknownSignal : public testing::TestWithParam<UnknownNameCase>
{
};

TEST_P(UnknownSignal, LookUpFailsWithOneLineAndLeavesTheOutputAlone)
{
    LogCapture log;
    Emitter emitter;
    // Filled with recognisable values so that a failed look-up that wrote to its output would be
    // noticed.
    SignalSlotEntry entry{"before", e_void_double, {}};
    EXPECT_FALSE(emitter.GetSignal(GetParam().name, entry));
    EXPECT_EQ(entry.name, "before");
    EXPECT_EQ(entry.type, e_void_double);
    const std::string message = log.MessageOf(std::string(GetParam().text) + GetParam().name);
    EXPECT_EQ(message.rfind("Signals.cpp:", 0), 0u) << message;
    EXPECT_NE(message.find(" [ GetSignal ] "), std::string::npos) << message;
    EXPECT_EQ(log.Count("internal", GetParam().level, std::string(GetParam().text) + GetParam().name), 1u);
}

// The two names fail by different routes. For "Nothing" the hook returns false, which is only a
// warning; for "Liar" it returns true although the name is still absent, which is logged as an
// error.
INSTANTIATE_TEST_SUITE_P(
    Registry, UnknownSignal,
    testing::Values(UnknownNameCase{"Nothing", "warning", "this signal has not been created: "},
                    UnknownNameCase{"Liar", "error",
                                    "SHOULD NEVER HAPPEN - this signal is not registered: "}));

// A class of its own, because parameter values are bound to a fixture class and these cases carry
// the slot wording.
class UnknownSlot : public testing::TestWithParam<UnknownNameCase>
{
};

TEST_P(UnknownSlot, LookUpFailsWithOneLineAndLeavesTheOutputAlone)
{
    LogCapture log;
    // The receiver holds the only reference to this journal, which its destructor still needs for
    // its last line.
    Receiver receiver("r", std::make_shared<std::vector<std::string>>());
    SignalSlotEntry entry{"before", e_void_double, {}};
    EXPECT_FALSE(receiver.GetSlot(GetParam().name, entry));
    EXPECT_EQ(entry.name, "before");
    const std::string message = log.MessageOf(std::string(GetParam().text) + GetParam().name);
    EXPECT_EQ(message.rfind("Slots.cpp:", 0), 0u) << message;
    EXPECT_NE(message.find(" [ GetSlot ] "), std::string::npos) << message;
    EXPECT_EQ(log.Count("internal", GetParam().level, std::string(GetParam().text) + GetParam().name), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Registry, UnknownSlot,
    testing::Values(UnknownNameCase{"Nothing", "warning", "this slot has not been created: "},
                    UnknownNameCase{"Liar", "error", "SHOULD NEVER HAPPEN - this slot is not registered: "}));

// The exception text is the message then "(" file ":" line ")".
void ExpectThrownFrom(const std::function<void()>& call, const std::string& message, const std::string& file)
{
    try
    {
        call();
        // Reached only when the call returns normally. An exception of another type is not caught
        // here and leaves the function, so the test fails in that case too.
        ADD_FAILURE() << "nothing thrown";
    }
    catch (const Velkaro::CException& error)
    {
        const std::string text = error.what();
        // The message, then where it was raised: the module's own source
        // name, never the path it was built from.
        EXPECT_EQ(text.rfind(message + "(" + file + ":", 0), 0u) << text;
    }
}

TEST(SignalsAndSlots, CheckRegisteredGivesTheKindOrThrowsNamingTheMissingName)
{
    auto journal = std::make_shared<std::vector<std::string>>();
    Emitter emitter;
    Receiver receiver("r", journal);
    EXPECT_EQ(emitter.CheckSignalRegistered("StringIntInt"), e_void_string_int_int);
    // "Lazy" is not registered yet on this new emitter, so this check also goes through the
    // creation hook before it reports the kind.
    EXPECT_EQ(emitter.CheckSignalRegistered("Lazy"), e_void_void);
    EXPECT_EQ(receiver.CheckSlotRegistered("Double"), e_void_double);
    ExpectThrownFrom([&] { emitter.CheckSignalRegistered("Missing"); },
                     "this signal is not registered: Missing", "jucevelkarolib/src/DeclarativeUI/Signals");
    ExpectThrownFrom([&] { receiver.CheckSlotRegistered("Missing"); }, "this slot is not registered: Missing",
                     "jucevelkarolib/src/DeclarativeUI/Signals");
}

TEST(Signals, ObjectWithoutConnectionsHasAnEmptyConnectionSet)
{
    // The emitter has registered signals, which alone must not show up as connections.
    Emitter emitter;
    EXPECT_TRUE(emitter.GetConnections().empty());
}

TEST(Signals, DisconnectRefusesKeysOfAnotherRegistryOrWithoutDestinationSilently)
{
    LogCapture log;
    auto journal = std::make_shared<std::vector<std::string>>();
    Emitter emitter;
    Emitter other;
    Receiver receiver("r", journal);
    ASSERT_TRUE(SignalConnector(&emitter, &receiver).Connect("Void", "Void"));
    // Cleared after the connection is made, so the check for an empty log covers the two refused
    // calls alone.
    log.Clear();
    // Each refused key differs from the real one in a single field: this one names another source,
    // the next has no destination. The emission that follows shows that the real connection
    // survived both.
    EXPECT_FALSE(emitter.Disconnect(ConnectionKey{&other, "Void", &receiver, "Void"}));
    EXPECT_FALSE(emitter.Disconnect(ConnectionKey{&emitter, "Void", nullptr, "Void"}));
    EXPECT_TRUE(log.Lines().empty());
    emitter.mVoid();
    EXPECT_EQ(*journal, std::vector<std::string>{"r.Void"});
    // The set holds one key at this point, so begin() is valid and is that connection.
    EXPECT_TRUE(emitter.Disconnect(*emitter.GetConnections().begin()));
    emitter.mVoid();
    EXPECT_EQ(journal->size(), 1u);
}

TEST(Signals, ConnectionsAreOrderedBySourceSignalDestinationAndSlot)
{
    auto journal = std::make_shared<std::vector<std::string>>();
    Emitter emitter;
    Receiver a("a", journal);
    Receiver b("b", journal);
    SignalConnector toA(&emitter, &a);
    SignalConnector toB(&emitter, &b);
    // The four pairs are connected in an order that differs from the sorted one, so a set that
    // merely kept the order of arrival would fail.
    ASSERT_TRUE(toB.Connect("Void", "Void"));
    ASSERT_TRUE(toA.Connect("Int", "Int"));
    ASSERT_TRUE(toA.Connect("Void", "Void"));
    ASSERT_TRUE(toB.Connect("Int", "Int"));
    // Which of two locals has the lower address is not fixed, so the test works it out. std::less
    // gives a total order even for unrelated pointers, where the plain operator need not, and the
    // casts select the Slots part that a key refers to.
    const Slots* first =
        std::less<const void*>()(static_cast<const Slots*>(&a), static_cast<const Slots*>(&b))
            ? static_cast<const Slots*>(&a)
            : static_cast<const Slots*>(&b);
    const Slots* second = first == &a ? static_cast<const Slots*>(&b) : static_cast<const Slots*>(&a);
    // Stored once so that begin() and end() below belong to the same set.
    const std::set<ConnectionKey> keys = emitter.GetConnections();
    const std::vector<ConnectionKey> ordered(keys.begin(), keys.end());
    // The signal name ranks above the destination, so both "Int" keys precede both "Void" keys,
    // and the address decides only within each pair.
    const std::vector<ConnectionKey> expected = {{&emitter, "Int", first, "Int"},
                                                 {&emitter, "Int", second, "Int"},
                                                 {&emitter, "Void", first, "Void"},
                                                 {&emitter, "Void", second, "Void"}};
    EXPECT_EQ(ordered, expected);
}

} // namespace
