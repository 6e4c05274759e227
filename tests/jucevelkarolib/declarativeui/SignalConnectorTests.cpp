/*
 * Checks how named signals are joined to named slots through SignalConnector: what is refused,
 * what is logged, and what happens when an end is destroyed or a running slot changes the
 * connections. The fixture gives each test a log capture, a journal and an emitter, and the test
 * adds its own receivers. Receivers append a tagged line to the shared journal when a slot runs
 * and when they are destroyed, so comparing the whole journal proves which slots ran, how often
 * and in what order. Refusals are seen in the returned bool and, in many tests, in the number of
 * matching log lines.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/declarativeui/SignalConnector.h"

#include "DeclarativeUITestSupport.h"
#include "SignalSlotFixtures.h"

namespace
{

using namespace declarativeui_test;
using Journal = std::vector<std::string>;

class SignalConnectorTest : public testing::Test
{
protected:
    // Declared before mEmitter, so the capture exists while the emitter registers its signals and
    // until the emitter is gone.
    LogCapture mLog;
    // Shared ownership lets a receiver write its last line from its destructor and lets the test
    // read that line after the receiver is gone.
    std::shared_ptr<Journal> mJournal = std::make_shared<Journal>();
    // As a fixture member it outlives the receivers declared in a test body, so those are
    // destroyed first, often while still connected.
    Emitter mEmitter;
};

// The single journal line shows both halves of the rule: the refused call added no second run of
// the slot and did not undo the first connection.
TEST_F(SignalConnectorTest, SecondConnectOfTheSamePairIsRefusedAndTheSlotRunsOnce)
{
    Receiver receiver("r", mJournal);
    SignalConnector connector(&mEmitter, &receiver);
    ASSERT_TRUE(connector.Connect("Void", "Void"));
    EXPECT_FALSE(connector.Connect("Void", "Void"));
    EXPECT_EQ(mLog.Count("internal", "error", "[SignalConnector::Connect] connection already exists Void"),
              1u);
    mEmitter.mVoid();
    EXPECT_EQ(*mJournal, Journal{"r.Void"});
}

// A signal and a slot of different kinds, with the text logged when joining them is tried. The
// text leaves out the location prefix, which the test checks on its own.
struct MismatchCase
{
    const char* signal;
    const char* slot;
    const char* message;
};

class SignalConnectorMismatch : public SignalConnectorTest, public testing::WithParamInterface<MismatchCase>
{
};

TEST_P(SignalConnectorMismatch, IsRefusedNamingBothKinds)
{
    Receiver receiver("r", mJournal);
    EXPECT_FALSE(SignalConnector(&mEmitter, &receiver).Connect(GetParam().signal, GetParam().slot));
    const std::string message = mLog.MessageOf(GetParam().message);
    // With position 0, rfind can match only at the very start, so this is a prefix test. What
    // stands between the colon and the function name is left unchecked.
    EXPECT_EQ(message.rfind("SignalConnector.cpp:", 0), 0u) << message;
    EXPECT_NE(message.find(" [ CheckConnection ] "), std::string::npos) << message;
    EXPECT_EQ(mLog.Count("description", "error", GetParam().message), 1u);
    // A refused pair must leave no record behind, or a later look at the connections would report
    // a link that does not exist.
    EXPECT_TRUE(mEmitter.GetConnections().empty());
}

// An int converts to a double in C++, yet the first pair is refused: kinds must be equal, not
// merely convertible. The second pair shows that surplus arguments are not dropped either.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SignalConnectorMismatch,
    testing::Values(
        MismatchCase{"Int", "Double",
                     "The signal type e_void_int is not compatible with the slot type e_void_double"},
        MismatchCase{
            "StringIntInt", "Int",
            "The signal type e_void_string_int_int is not compatible with the slot type e_void_int"}));

// Kind seven is e_void_string_int_int, counting the enumerators from zero. The second emission
// comes after the disconnect, so any trace of "again" in the journal would mean the slot was still
// attached.
TEST_F(SignalConnectorTest, KindSevenConnectsAndDisconnectsLikeAnyOther)
{
    Receiver receiver("r", mJournal);
    SignalConnector connector(&mEmitter, &receiver);
    ASSERT_TRUE(connector.Connect("StringIntInt", "StringIntInt"));
    mEmitter.mStringIntInt("a b", 3, -4);
    EXPECT_TRUE(connector.Disconnect("StringIntInt", "StringIntInt"));
    mEmitter.mStringIntInt("again", 0, 0);
    EXPECT_EQ(*mJournal, Journal{"r.StringIntInt a b 3 -4"});
}

TEST_F(SignalConnectorTest, SlotsRunInTheOrderTheyWereConnected)
{
    Receiver a("a", mJournal);
    Receiver b("b", mJournal);
    Receiver c("c", mJournal);
    // Connected as b, c, a, which is neither the declaration order nor its reverse, so an order
    // taken from the receivers' addresses would be likely to show. The connectors are temporaries,
    // and the connections outlast them.
    ASSERT_TRUE(SignalConnector(&mEmitter, &b).Connect("Int", "Int"));
    ASSERT_TRUE(SignalConnector(&mEmitter, &c).Connect("Int", "Int"));
    ASSERT_TRUE(SignalConnector(&mEmitter, &a).Connect("Int", "Int"));
    mEmitter.mInt(1);
    EXPECT_EQ(*mJournal, (Journal{"b.Int 1", "c.Int 1", "a.Int 1"}));
}

TEST_F(SignalConnectorTest, OneSignalToTwoDestinationsGivesTwoConnectionsUndoneSeparately)
{
    Receiver a("a", mJournal);
    Receiver b("b", mJournal);
    ASSERT_TRUE(SignalConnector(&mEmitter, &a).Connect("Void", "Void"));
    ASSERT_TRUE(SignalConnector(&mEmitter, &b).Connect("Void", "Void"));
    EXPECT_EQ(mEmitter.GetConnections().size(), 2u);
    // A new connector with the same two ends can undo what an earlier one made, because the
    // connection is found by its ends and names, not by the connector object.
    EXPECT_TRUE(SignalConnector(&mEmitter, &a).Disconnect("Void", "Void"));
    mEmitter.mVoid();
    EXPECT_EQ(*mJournal, Journal{"b.Void"});
    EXPECT_TRUE(SignalConnector(&mEmitter, &b).Disconnect("Void", "Void"));
    EXPECT_TRUE(mEmitter.GetConnections().empty());
}

TEST_F(SignalConnectorTest, DisconnectSucceedsOnceAfterConnectAndNeverForAPairNotConnected)
{
    Receiver receiver("r", mJournal);
    SignalConnector connector(&mEmitter, &receiver);
    EXPECT_FALSE(connector.Disconnect("Void", "Void"));
    EXPECT_EQ(mLog.Count("internal", "error", "[SignalConnector::Disconnect] connection does not exist Void"),
              1u);
    ASSERT_TRUE(connector.Connect("Void", "Void"));
    EXPECT_TRUE(connector.Disconnect("Void", "Void"));
    EXPECT_FALSE(connector.Disconnect("Void", "Void"));
    // The count runs over the whole test: one line from the call before Connect, none from the
    // successful Disconnect, one from the repeated call, which makes two.
    EXPECT_EQ(mLog.Count("internal", "error", "[SignalConnector::Disconnect] connection does not exist Void"),
              2u);
    // the pair may be joined again
    EXPECT_TRUE(connector.Connect("Void", "Void"));
    mEmitter.mVoid();
    EXPECT_EQ(*mJournal, Journal{"r.Void"});
}

TEST_F(SignalConnectorTest, UnknownSignalIsReportedWithoutLookingUpTheSlot)
{
    Receiver receiver("r", mJournal);
    // "Lazy" is a slot that the receiver would create through its hook on look-up. The hook count
    // of zero below therefore proves that the slot side was not reached.
    EXPECT_FALSE(SignalConnector(&mEmitter, &receiver).Connect("Nothing", "Lazy"));
    EXPECT_EQ(mLog.Count("description", "error",
                         "[ CheckConnection ] The signal Nothing does not exist in this component"),
              1u);
    EXPECT_EQ(receiver.mHookCalls, 0);
}

TEST_F(SignalConnectorTest, UnknownSlotIsReportedAfterTheSignalWasFound)
{
    Receiver receiver("r", mJournal);
    EXPECT_FALSE(SignalConnector(&mEmitter, &receiver).Connect("Void", "Nothing"));
    EXPECT_EQ(mLog.Count("description", "error",
                         "[ CheckConnection ] The slot Nothing does not exist in this component"),
              1u);
    // This second line comes from the slot registry itself, which shows that the look-up went as
    // far as the receiver's hook before failing.
    EXPECT_EQ(mLog.Count("internal", "warning", "this slot has not been created: Nothing"), 1u);
}

TEST_F(SignalConnectorTest, BuiltInEndsAreCreatedOnDemandAndConnect)
{
    Receiver receiver("r", mJournal);
    // The emitter's mLazy is null until this call makes the hook create it, so the assertion must
    // hold before the pointer is dereferenced on the next line.
    ASSERT_TRUE(SignalConnector(&mEmitter, &receiver).Connect("Lazy", "Lazy"));
    (*mEmitter.mLazy)();
    EXPECT_EQ(*mJournal, Journal{"r.Lazy"});
}

// In both halves the names exist and the kinds agree, so the refusal comes from the later step
// that takes the slot function or signal pointer out of its entry, as the Connect prefix in the
// messages shows.
TEST_F(SignalConnectorTest, EmptySlotFunctionOrNullSignalIsRefused)
{
    Slots slots;
    slots.RegisterSlot<void()>("Empty", e_void_void, nullptr);
    EXPECT_FALSE(SignalConnector(&mEmitter, &slots).Connect("Void", "Empty"));
    EXPECT_EQ(mLog.Count("internal", "error",
                         "[SignalConnector::Connect] any_cast<boost::signals2::slot<??? *> failed "),
              1u);

    Signals signals;
    // The signature is spelled out because nullptr gives the compiler nothing to deduce it from.
    signals.RegisterSignal<void()>("Null", e_void_void, nullptr);
    Receiver receiver("r", mJournal);
    EXPECT_FALSE(SignalConnector(&signals, &receiver).Connect("Null", "Void"));
    EXPECT_EQ(mLog.Count("internal", "error",
                         "[SignalConnector::Connect] any_cast<boost::signals2::signal<??? *> failed "),
              1u);
    EXPECT_TRUE(signals.GetConnections().empty());
}

// The names used are valid on the end that is present, so the null pointer alone accounts for each
// refusal.
TEST_F(SignalConnectorTest, NullRegistriesAreRefusedWithoutACrash)
{
    Receiver receiver("r", mJournal);
    EXPECT_FALSE(SignalConnector(nullptr, &receiver).Connect("Void", "Void"));
    EXPECT_FALSE(SignalConnector(&mEmitter, nullptr).Connect("Void", "Void"));
    EXPECT_FALSE(SignalConnector(&mEmitter, nullptr).Disconnect("Void", "Void"));
}

// ---- lifetimes

// A destroyed destination must never be called, and its stale record must
// neither block new connections nor lead to a look-up on the dead object.
TEST_F(SignalConnectorTest, DestroyedDestinationIsNeverCalledAndItsRecordIsDropped)
{
    // Held by a unique_ptr so that the test can destroy it in the middle, while it is connected.
    auto receiver = std::make_unique<Receiver>("gone", mJournal);
    Receiver stays("stays", mJournal);
    ASSERT_TRUE(SignalConnector(&mEmitter, receiver.get()).Connect("Int", "Int"));
    ASSERT_TRUE(SignalConnector(&mEmitter, &stays).Connect("Int", "Int"));
    // The key has to be built before the reset, because afterwards receiver.get() returns null and
    // the key would no longer describe the old connection.
    const ConnectionKey staleKey{&mEmitter, "Int", receiver.get(), "Int"};
    receiver.reset();

    mEmitter.mInt(5);
    EXPECT_EQ(*mJournal, (Journal{"gone destroyed", "stays.Int 5"}));
    const auto keys = mEmitter.GetConnections();
    EXPECT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys.count(staleKey), 0u);
    EXPECT_FALSE(mEmitter.Disconnect(staleKey)); // touches nothing: ASan would catch a look-up

    // a new destination, possibly at the same address, connects afresh
    Receiver next("next", mJournal);
    EXPECT_TRUE(SignalConnector(&mEmitter, &next).Connect("Int", "Int"));
    mEmitter.mInt(6);
    // The journal's last two lines are "stays.Int 6" and "next.Int 6", as the older connection
    // runs first. Only the last line matters here.
    EXPECT_EQ(mJournal->back(), "next.Int 6");
}

TEST_F(SignalConnectorTest, DestroyedSourceEndsItsConnectionsAndTheDestinationLivesOn)
{
    Receiver receiver("r", mJournal);
    {
        // The source dies at the closing brace while still connected, and the receiver must come
        // out of that able to accept new connections.
        Emitter source;
        ASSERT_TRUE(SignalConnector(&source, &receiver).Connect("Void", "Void"));
        source.mVoid();
    }
    EXPECT_EQ(*mJournal, Journal{"r.Void"});
    // the destination's slots still connect to other sources
    EXPECT_TRUE(SignalConnector(&mEmitter, &receiver).Connect("Void", "Void"));
}

TEST_F(SignalConnectorTest, DestroyingTheSignalsRegistryAloneDisconnectsNothing)
{
    Receiver receiver("r", mJournal);
    // Declared outside the block so that it outlives the registry, which is given only its
    // address. The connection lives in the signal, so it still fires once the registry is gone.
    SignalOf<e_void_void> signal;
    {
        Signals registry;
        registry.RegisterSignal("Outlives", e_void_void, &signal);
        ASSERT_TRUE(SignalConnector(&registry, &receiver).Connect("Outlives", "Void"));
    }
    signal();
    EXPECT_EQ(*mJournal, Journal{"r.Void"});
}

TEST_F(SignalConnectorTest, ReleasedSlotsAreNoLongerCalledAndMayBeConnectedAgain)
{
    Receiver receiver("r", mJournal);
    ASSERT_TRUE(SignalConnector(&mEmitter, &receiver).Connect("Int", "Int"));
    // Release ends the connections but keeps the slots registered, which is why "Int" connects
    // again below without a new registration.
    receiver.Release();
    mEmitter.mInt(1);
    EXPECT_TRUE(mJournal->empty());
    EXPECT_TRUE(mEmitter.GetConnections().empty());
    EXPECT_TRUE(SignalConnector(&mEmitter, &receiver).Connect("Int", "Int"));
    mEmitter.mInt(2);
    EXPECT_EQ(*mJournal, Journal{"r.Int 2"});
}

// A slot that changes the connections of the signal that is running it.
class Reentrant : public Slots
{
public:
    // The lambdas capture this, so they are valid only while the object lives. Each writes its
    // word to the journal before it touches a connection, so the journal shows that the slot was
    // entered whatever the change then does.
    Reentrant(Emitter& emitter, std::shared_ptr<Journal> journal)
        : mEmitter(emitter), mJournal(std::move(journal))
    {
        RegisterSlot<void()>("DisconnectSelf", e_void_void,
                             [this]
                             {
                                 mJournal->push_back("self");
                                 mResult =
                                     SignalConnector(&mEmitter, this).Disconnect("Void", "DisconnectSelf");
                             });
        RegisterSlot<void()>("DisconnectAll", e_void_void,
                             [this]
                             {
                                 mJournal->push_back("all");
                                 // Each Disconnect removes a record during the loop, so the loop
                                 // depends on GetConnections handing out a set of its own.
                                 // Disconnect stands before mResult in the condition, so the
                                 // remaining keys are still tried after a failure.
                                 for (const ConnectionKey& key : mEmitter.GetConnections())
                                     mResult = mEmitter.Disconnect(key) && mResult;
                             });
        RegisterSlot<void()>("ConnectMore", e_void_void,
                             [this]
                             {
                                 // This runs on each emission, so from the second one on the pair
                                 // already exists and Connect refuses it. The result is ignored
                                 // for that reason.
                                 mJournal->push_back("more");
                                 SignalConnector(&mEmitter, this).Connect("Void", "Plain");
                             });
        RegisterSlot<void()>("Plain", e_void_void, [this] { mJournal->push_back("plain"); });
    }

    Emitter& mEmitter;
    std::shared_ptr<Journal> mJournal;
    // Starts as true, so true alone does not prove that a slot ran; the tests also compare the
    // journal.
    bool mResult = true;
};

TEST_F(SignalConnectorTest, SlotThatDisconnectsItselfDuringTheSignalIsSafe)
{
    Reentrant reentrant(mEmitter, mJournal);
    Receiver after("after", mJournal);
    ASSERT_TRUE(SignalConnector(&mEmitter, &reentrant).Connect("Void", "DisconnectSelf"));
    ASSERT_TRUE(SignalConnector(&mEmitter, &after).Connect("Void", "Void"));
    // The first emission gives "self" and then "after.Void": ending the running connection must
    // not make the signal skip the next slot. The second emission gives only "after.Void".
    mEmitter.mVoid();
    EXPECT_TRUE(reentrant.mResult);
    mEmitter.mVoid();
    EXPECT_EQ(*mJournal, (Journal{"self", "after.Void", "after.Void"}));
    EXPECT_EQ(mEmitter.GetConnections().size(), 1u);
}

TEST_F(SignalConnectorTest, SlotThatDisconnectsEveryConnectionDuringTheSignalStopsTheRest)
{
    Reentrant reentrant(mEmitter, mJournal);
    Receiver after("after", mJournal);
    // This slot must be connected first, so that it removes the other connections before their
    // turn. The Int connection shows that links on signals other than the running one go too.
    ASSERT_TRUE(SignalConnector(&mEmitter, &reentrant).Connect("Void", "DisconnectAll"));
    ASSERT_TRUE(SignalConnector(&mEmitter, &after).Connect("Void", "Void"));
    ASSERT_TRUE(SignalConnector(&mEmitter, &after).Connect("Int", "Int"));
    mEmitter.mVoid();
    mEmitter.mVoid();
    mEmitter.mInt(3);
    EXPECT_TRUE(reentrant.mResult);
    EXPECT_EQ(*mJournal, Journal{"all"});
    EXPECT_TRUE(mEmitter.GetConnections().empty());
}

TEST_F(SignalConnectorTest, SlotThatConnectsAnotherDuringTheSignalTakesEffectNextTime)
{
    Reentrant reentrant(mEmitter, mJournal);
    ASSERT_TRUE(SignalConnector(&mEmitter, &reentrant).Connect("Void", "ConnectMore"));
    // A slot connected while the signal runs is not called in that same run, so this emission
    // gives "more" alone. The next gives "more" and "plain", and its repeated connect is refused,
    // leaving two connections, not three.
    mEmitter.mVoid();
    EXPECT_EQ(*mJournal, Journal{"more"});
    mEmitter.mVoid();
    EXPECT_EQ(*mJournal, (Journal{"more", "more", "plain"}));
    EXPECT_EQ(mEmitter.GetConnections().size(), 2u);
}

// A slot that destroys the object whose signal is running it.
TEST_F(SignalConnectorTest, DestinationDestroyedByAnEarlierSlotOfTheSameSignalIsSkipped)
{
    auto victim = std::make_unique<Receiver>("victim", mJournal);
    Slots killer;
    // The lambda refers to the test's own unique_ptr, and it is connected ahead of the victim so
    // that the victim is gone when its turn comes. A "victim.Void" line would mean a call into a
    // destroyed object.
    killer.RegisterSlot<void()>("Kill", e_void_void, [&] { victim.reset(); });
    ASSERT_TRUE(SignalConnector(&mEmitter, &killer).Connect("Void", "Kill"));
    ASSERT_TRUE(SignalConnector(&mEmitter, victim.get()).Connect("Void", "Void"));
    mEmitter.mVoid();
    EXPECT_EQ(*mJournal, Journal{"victim destroyed"});
}

} // namespace
