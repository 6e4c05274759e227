/*
 * Checks a signal dispatcher from declaration to relay: which declarations are refused and with
 * what text, which slots a good one registers, and what its targets receive. Most tests are tables
 * whose rows become XML through Dispatcher and are then built by the fixture. The targets are
 * probes p and q, whose calls land in a journal as text such as "p.Int 5", so value, receiver and
 * order are compared together. The fixture has to be reset and the build has to succeed before
 * slots are called. The last test skips XML and makes the same calls from code.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/actions/dispatch/SignalDispatcher.h"
#include "tests/jucevelkarolib/actions/ActionTestSupport.h"

namespace
{

using namespace ActionTest;
using Velkaro::JuceVelkaroLib::SignalDispatcher;

// Despite its name this holds one component, panel, which the component lookup test uses as a
// target. The other tests pass it because a build takes component XML as well as action XML.
constexpr const char* kNoComponents = R"(<smartcomponent title="panel" x="0" y="0" w="10" h="10"/>)";

// Builds the action XML shared by the table tests. The titles are fixed because other code here
// relies on them: p and q are what target elements name and what journal entries start with, while
// d is the title that BuildDispatcher looks up and that the expected messages quote.
std::string Dispatcher(const std::string& attributes, const std::string& children)
{
    // The literal ends with a space, so the attributes can follow title directly. With
    // slot_transfered="DropInt" and no children, the result is two probes and an empty
    // signal_dispatcher element that carries the title d and that one attribute.
    return R"(<probe title="p"/><probe title="q"/><signal_dispatcher title="d" )" + attributes + ">" +
           children + "</signal_dispatcher>";
}

class SignalDispatcherTest : public ActionFixture
{
protected:
    // Returns null when the build fails, so callers assert on the pointer before using it and
    // print the builder's last error to explain the failure.
    SignalDispatcher* BuildDispatcher(const std::string& attributes, const std::string& children)
    {
        // Resetting first lets a loop build one dispatcher per row under the same titles p, q and
        // d.
        Reset();
        if (!Build(kNoComponents, Dispatcher(attributes, children)))
            return nullptr;
        return ActionAs<SignalDispatcher>("d");
    }
};

// One refused declaration per row. Together the rows pin the order-free rules: slot kind known,
// target element and title valid, target slot present and of the signature that the kind sends,
// and nb-generated-slots and arguments given where needed and absent where useless.
TEST_F(SignalDispatcherTest, DeclarationErrorsNameTheFault)
{
    // Some rows depend on how a value is read. The count "0-2" is reported as -2, so it is
    // evaluated as an expression and not cut at the first digit. The arguments "1,,2" split into
    // "1", "" and "2", and the empty middle entry is refused. "-1" is refused as a ReindexInt1
    // argument too, so a list entry has to be a non-negative integer or "_".
    const struct
    {
        const char* attributes;
        const char* children;
        // A fragment of the expected error. Several rows keep just the tail of a sentence already
        // pinned in full by an earlier row.
        const char* message;
    } cases[] = {
        {"", "", "Attribute (slot_transfered) required not defined"},
        {R"(slot_transfered="Bogus")", "", "The SignalDispatcher d cannot handle slot Bogus"},
        {R"(slot_transfered="SignalAllInt")", R"(<child title="p" slot="Int"/>)",
         "[SIGNAL DISPATCHER] Unknown node child(operator()"},
        {R"(slot_transfered="SignalAllInt")", R"(<target slot="Int"/>)",
         "SignalDispatcher : a child with no title can't have any attributes"},
        {R"(slot_transfered="SignalAllInt")", R"(<target title="nobody" slot="Int"/>)",
         "The SignalDispatcher target component nobody has not been found."},
        {R"(slot_transfered="SignalAllInt")", R"(<target title="p"/>)",
         "Attribute (slot) required not defined"},
        {R"(slot_transfered="SignalAllInt")", R"(<target title="p" slot="Nope"/>)",
         "The SignalDispatcher d cannot connect to unknown slot Nope for component p"},
        {R"(slot_transfered="SignalAllInt" arguments="1")", R"(<target title="p" slot="Int"/>)",
         "SignalDispatcher d: \"arguments\" are useless for slot SignalAllInt"},
        {R"(slot_transfered="SignalAllInt")", R"(<target title="p" slot="Void"/>)",
         "The SignalDispatcher d should connect to a slot void(int) for component p"},
        {R"(slot_transfered="SignalAllVoid")", R"(<target title="p" slot="Int"/>)",
         "should connect to a slot void(void) for component p"},
        {R"(slot_transfered="SignalAllDoubleDouble")", R"(<target title="p" slot="Double"/>)",
         "should connect to a slot void(double, double) for component p"},
        {R"(slot_transfered="String_AddIdx" nb-generated-slots="2")", R"(<target title="p" slot="String"/>)",
         "should connect to a slot void(string,int) for component p"},
        {R"(slot_transfered="Double_AddIdx" nb-generated-slots="2")", R"(<target title="p" slot="Double"/>)",
         "should connect to a slot void(double,int) for component p"},
        {R"(slot_transfered="Void_AddIdx" nb-generated-slots="2")",
         R"(<target title="p" slot="Int"/><target title="q" slot="Int"/>)",
         "The SignalDispatcher d cannot have more than one child for slot Void_AddIdx"},
        {R"(slot_transfered="Void_AddIdx" nb-generated-slots="0-2")", R"(<target title="p" slot="Int"/>)",
         "SignalDispatcher d: 'nb-generated-slots' must not be negative (-2)"},
        {R"(slot_transfered="And" nb-generated-slots="-1")", R"(<target title="p" slot="Int"/>)",
         "must not be negative (-1)"},
        {R"(slot_transfered="And")", R"(<target title="p" slot="Int"/>)",
         "SignalDispatcher d: slot And requires a 'nb-generated-slots' attribute"},
        {R"(slot_transfered="OrVoid" nb-generated-slots="2")", "",
         "The SignalDispatcher d must have at least one child for slot OrVoid"},
        {R"(slot_transfered="ReindexVoid")", R"(<target title="p" slot="Int"/>)",
         "SignalDispatcher d: must have an \"arguments\" attribute for slot ReindexVoid"},
        {R"(slot_transfered="ReindexVoid" arguments="1,,2")", R"(<target title="p" slot="Int"/>)",
         "SignalDispatcher d: bad argument \"\"  for ReindexVoid. Expected integer or \"_\"."},
        {R"(slot_transfered="ReindexInt1" arguments="-1")", R"(<target title="p" slot="IntInt"/>)",
         "bad argument \"-1\"  for ReindexInt1."},
        {R"(slot_transfered="ReindexInt2" arguments="1")", R"(<target title="p" slot="Int"/>)",
         "should connect to a slot void(int,int) for component p"},
        {R"(slot_transfered="DropInt")", "",
         "The SignalDispatcher d must have exactly one child for slot DropInt"},
        {R"(slot_transfered="DropString")", R"(<target title="p" slot="Int"/>)",
         "should connect to a slot void() for component p"},
        {R"(slot_transfered="DropIntInt" nb-generated-slots="1")", R"(<target title="p" slot="Void"/>)",
         "SignalDispatcher d: slot DropIntInt doesn't use 'nb-generated-slots' attribute."},
        {R"(slot_transfered="DropStringInt" nb-generated-slots="1")", R"(<target title="p" slot="Void"/>)",
         "doesn't use 'nb-generated-slots' attribute."},
    };
    for (const auto& c : cases)
    {
        const std::string error = BuildError(kNoComponents, Dispatcher(c.attributes, c.children));
        // Searching for a fragment, not comparing the whole text, lets the error carry extra
        // context such as its source location.
        EXPECT_NE(error.find(c.message), std::string::npos)
            << c.attributes << c.children << "\n -> " << error;
    }
    // Failures other than the unknown element are located in the source file.
    const std::string error = BuildError(kNoComponents, Dispatcher(R"(slot_transfered="Bogus")", ""));
    // The fragment stops at the colon, so whatever follows the path may change without breaking
    // this check. The path itself is matched as literal text.
    EXPECT_NE(error.find("(jucevelkarolib/src/actions/SignalDispatcher:"), std::string::npos) << error;
}

// Registered names don't always repeat the kind. OrVoid and AndVoid register Or_0 and And_0 style
// names, each with a negated twin, and the kinds that relay a value to all children add Reemit,
// which SignalAllVoid lacks because it has no value to store.
TEST_F(SignalDispatcherTest, SlotsAreRegisteredPerKind)
{
    // Counts set the numbered slots from zero: 3 gives suffixes 0 to 2. "2.9" gives suffix 1 but
    // not 2, so the fraction is dropped and not rounded up to 3. Leaving the count out of
    // Void_AddIdx still builds, with no numbered slot, whereas And refuses that. DropStringInt
    // without a child also builds but registers no slot, whereas DropInt without one is an error.
    const struct
    {
        const char* attributes;
        const char* children;
        std::vector<std::string> present;
        // Names that must not exist: the index just past the count, the bare kind name, or a name
        // formed from the kind where the gate uses a shorter one.
        std::vector<std::string> absent;
    } cases[] = {
        {R"(slot_transfered="Void_AddIdx" nb-generated-slots="3")",
         R"(<target title="p" slot="Int"/>)",
         {"Void_AddIdx_0", "Void_AddIdx_1", "Void_AddIdx_2"},
         {"Void_AddIdx_3", "Void_AddIdx"}},
        {R"(slot_transfered="Void_AddIdx")", R"(<target title="p" slot="Int"/>)", {}, {"Void_AddIdx_0"}},
        {R"(slot_transfered="Double_AddIdx" nb-generated-slots="2.9")",
         "",
         {"Double_AddIdx_1"},
         {"Double_AddIdx_2"}},
        {R"(slot_transfered="Or" nb-generated-slots="2")",
         R"(<target title="p" slot="Int"/>)",
         {"Or_0", "OrNot_0", "Or_1", "OrNot_1"},
         {"Or_2", "Or"}},
        {R"(slot_transfered="OrVoid" nb-generated-slots="2")",
         R"(<target title="p" slot="Void"/>)",
         {"Or_0", "OrNot_0", "Or_1", "OrNot_1"},
         {"OrVoid_0"}},
        {R"(slot_transfered="AndVoid" nb-generated-slots="1")",
         R"(<target title="p" slot="Void"/>)",
         {"And_0", "AndNot_0"},
         {"AndVoid_0"}},
        {R"(slot_transfered="SignalAllInt")", "", {"SignalAllInt", "Reemit"}, {}},
        {R"(slot_transfered="SignalAllVoid")", "", {"SignalAllVoid"}, {"Reemit"}},
        {R"(slot_transfered="DropStringInt")", "", {}, {"DropStringInt"}},
    };
    for (const auto& c : cases)
    {
        SignalDispatcher* d = BuildDispatcher(c.attributes, c.children);
        ASSERT_NE(d, nullptr) << c.attributes << mBuilder->GetLastError();
        for (const auto& name : c.present)
            EXPECT_TRUE(d->HasRegisteredSlot(name)) << c.attributes << " " << name;
        for (const auto& name : c.absent)
            EXPECT_FALSE(d->HasRegisteredSlot(name)) << c.attributes << " " << name;
    }
}

// Splitting keeps the text of each entry as it is. Checking that an entry is an integer or "_"
// happens later, when the dispatcher is built.
TEST_F(SignalDispatcherTest, ArgumentsSplitAtCommas)
{
    using List = std::vector<std::string>;
    EXPECT_EQ(SignalDispatcher::SplitArguments("1,_,3"), (List{"1", "_", "3"}));
    // A single leading comma is dropped, which is what lets the ReindexString row below write ",3"
    // and find 3 at index 0.
    EXPECT_EQ(SignalDispatcher::SplitArguments(",1,2"), (List{"1", "2"}));
    // Empty entries in the middle and at the end are kept, so positions still match the indexes
    // that callers send.
    EXPECT_EQ(SignalDispatcher::SplitArguments("1,,2,"), (List{"1", "", "2", ""}));
    // Empty input gives one empty entry, not an empty list.
    EXPECT_EQ(SignalDispatcher::SplitArguments(""), (List{""}));
    // Spaces are not trimmed.
    EXPECT_EQ(SignalDispatcher::SplitArguments(" 1"), (List{" 1"}));
}

// Runs calls through a built dispatcher and compares everything the probes received, in order. The
// template argument of CallSlot names the signature of the slot being called, which often differs
// from that of the target: Void_AddIdx_2 takes nothing, yet its target gets an int.
TEST_F(SignalDispatcherTest, RelaysReachTheirTargets)
{
    const struct
    {
        const char* attributes;
        const char* children;
        // Makes the calls for one row. It gets the dispatcher as a parameter because a new one is
        // built for each row.
        std::function<void(SignalDispatcher&)> call;
        Journal expected;
    } cases[] = {
        {R"(slot_transfered="TransfertIntToChildren")",
         R"(<target title="p" slot="Int"/><target title="q" slot="Int"/><target/>)",
         [](SignalDispatcher& d)
         {
             // The second argument picks the child, counting from zero in declaration order, so
             // index 1 sends 7 to q.
             CallSlot<e_void_int_int>(d, "TransfertIntToChildren", 7, 1);
             CallSlot<e_void_int_int>(d, "TransfertIntToChildren", 7, 2); // the placeholder swallows it
             // There are three children, the placeholder included, so 3 is one past the end.
             // Neither this call nor the one with -1 may reach a probe.
             CallSlot<e_void_int_int>(d, "TransfertIntToChildren", 7, 3);
             CallSlot<e_void_int_int>(d, "TransfertIntToChildren", 7, -1);
         },
         {"q.Int 7"}},
        {R"(slot_transfered="TransfertVoidToChildren")",
         R"(<target title="p" slot="Void"/>)",
         [](SignalDispatcher& d) { CallSlot<e_void_int>(d, "TransfertVoidToChildren", 0); },
         {"p.Void"}},
        {R"(slot_transfered="TransfertStringToChildren")",
         R"(<target/><target title="q" slot="String"/>)",
         [](SignalDispatcher& d)
         {
             // Index 0 is the placeholder, so "a" vanishes. A bare target therefore reserves an
             // index without needing a receiver.
             CallSlot<e_void_string_int>(d, "TransfertStringToChildren", std::string("a"), 0);
             CallSlot<e_void_string_int>(d, "TransfertStringToChildren", std::string("b"), 1);
         },
         {"q.String b"}},
        {R"(slot_transfered="Void_AddIdx" nb-generated-slots="3")",
         R"(<target title="p" slot="Int"/>)",
         [](SignalDispatcher& d)
         {
             // Calling 2 before 0 shows that the index sent comes from the slot's own suffix, not
             // from a count of calls.
             CallSlot<e_void_void>(d, "Void_AddIdx_2");
             CallSlot<e_void_void>(d, "Void_AddIdx_0");
         },
         {"p.Int 2", "p.Int 0"}},
        {R"(slot_transfered="String_AddIdx" nb-generated-slots="2")",
         R"(<target title="p" slot="StringInt"/>)",
         [](SignalDispatcher& d) { CallSlot<e_void_string>(d, "String_AddIdx_1", std::string("x")); },
         {"p.StringInt x 1"}},
        {R"(slot_transfered="Double_AddIdx" nb-generated-slots="2")",
         "",
         [](SignalDispatcher& d) { CallSlot<e_void_double>(d, "Double_AddIdx_1", 0.5); },
         {}},
        {R"(slot_transfered="SignalAllInt")",
         R"(<target title="p" slot="Int"/><target title="q" slot="Int"/>)",
         [](SignalDispatcher& d)
         {
             // With no stored value Reemit does nothing, so the four expected entries come from
             // the two calls below: one pass over p and q for the signal, another for the repeat.
             CallSlot<e_void_void>(d, "Reemit"); // nothing stored yet
             CallSlot<e_void_int>(d, "SignalAllInt", 5);
             CallSlot<e_void_void>(d, "Reemit");
         },
         {"p.Int 5", "q.Int 5", "p.Int 5", "q.Int 5"}},
        {R"(slot_transfered="SignalAllString")",
         R"(<target title="p" slot="String"/>)",
         [](SignalDispatcher& d)
         {
             CallSlot<e_void_string>(d, "SignalAllString", std::string("hi"));
             CallSlot<e_void_void>(d, "Reemit");
         },
         {"p.String hi", "p.String hi"}},
        {R"(slot_transfered="SignalAllDoubleDouble")",
         R"(<target title="p" slot="DoubleDouble"/>)",
         [](SignalDispatcher& d)
         {
             // Both numbers have to be stored for the repeat to match.
             CallSlot<e_void_double_double>(d, "SignalAllDoubleDouble", 1.5, 2.5);
             CallSlot<e_void_void>(d, "Reemit");
         },
         {"p.DoubleDouble 1.5 2.5", "p.DoubleDouble 1.5 2.5"}},
        {R"(slot_transfered="SignalAllDouble")",
         R"(<target title="p" slot="Double"/>)",
         [](SignalDispatcher& d)
         {
             CallSlot<e_void_double>(d, "SignalAllDouble", 0.25);
             CallSlot<e_void_void>(d, "Reemit");
         },
         {"p.Double 0.25", "p.Double 0.25"}},
        {R"(slot_transfered="SignalAllVoid")",
         R"(<target title="q" slot="Void"/><target title="p" slot="Void"/>)",
         [](SignalDispatcher& d) { CallSlot<e_void_void>(d, "SignalAllVoid"); },
         {"q.Void", "p.Void"}},
        {R"(slot_transfered="ReindexVoid" arguments="4,_,9")",
         R"(<target title="p" slot="Int"/>)",
         [](SignalDispatcher& d)
         {
             // Traces the list "4,_,9": input 0 sends 4, input 1 hits "_" and sends nothing, input
             // 2 sends 9, and input 3 lies past the end and sends nothing. In the two-int rows one
             // argument is the index to translate and the other passes through: ReindexInt1 turns
             // (2, 50) into (12, 50), and ReindexInt2 turns (50, 2) into (50, 12).
             for (int i = 0; i < 4; ++i)
                 CallSlot<e_void_int>(d, "ReindexVoid", i);
         },
         {"p.Int 4", "p.Int 9"}},
        {R"(slot_transfered="ReindexInt1" arguments="10,11,12")",
         R"(<target title="p" slot="IntInt"/>)",
         [](SignalDispatcher& d) { CallSlot<e_void_int_int>(d, "ReindexInt1", 2, 50); },
         {"p.IntInt 12 50"}},
        {R"(slot_transfered="ReindexInt2" arguments="10,11,12")",
         R"(<target title="p" slot="IntInt"/>)",
         [](SignalDispatcher& d) { CallSlot<e_void_int_int>(d, "ReindexInt2", 50, 2); },
         {"p.IntInt 50 12"}},
        {R"(slot_transfered="ReindexString" arguments=",3")",
         R"(<target title="p" slot="StringInt"/>)",
         [](SignalDispatcher& d) { CallSlot<e_void_string_int>(d, "ReindexString", std::string("s"), 0); },
         {"p.StringInt s 3"}},
        {R"(slot_transfered="DropString")",
         R"(<target title="p" slot="Void"/>)",
         [](SignalDispatcher& d) { CallSlot<e_void_string>(d, "DropString", std::string("ignored")); },
         {"p.Void"}},
        {R"(slot_transfered="DropInt")",
         R"(<target title="p" slot="Void"/>)",
         [](SignalDispatcher& d) { CallSlot<e_void_int>(d, "DropInt", 3); },
         {"p.Void"}},
        {R"(slot_transfered="DropIntInt")",
         R"(<target title="p" slot="Void"/>)",
         [](SignalDispatcher& d) { CallSlot<e_void_int_int>(d, "DropIntInt", 3, 4); },
         {"p.Void"}},
        {R"(slot_transfered="DropStringInt" arguments="x")",
         R"(<target title="p" slot="Void"/><target title="q" slot="Void"/>)",
         [](SignalDispatcher& d) { CallSlot<e_void_string_int>(d, "DropStringInt", std::string("s"), 1); },
         {"p.Void"}},
    };
    for (const auto& c : cases)
    {
        SignalDispatcher* d = BuildDispatcher(c.attributes, c.children);
        ASSERT_NE(d, nullptr) << c.attributes << mBuilder->GetLastError();
        // The dispatcher is new for this row, so no value stored by an earlier row can be repeated
        // by Reemit.
        c.call(*d);
        EXPECT_EQ(TakeJournal(), c.expected) << c.attributes;
    }
}

// Separates two kinds of silence: a call with nowhere to go is logged as an error, while an index
// mapped to "_" is dropped on purpose and leaves no log line.
TEST_F(SignalDispatcherTest, MissingChildrenAreLoggedNotCalled)
{
    // One capture spans all three dispatchers built below, so each count relies on its message
    // text being different from the others.
    declarativeui_test::LogCapture log;
    SignalDispatcher* d =
        BuildDispatcher(R"(slot_transfered="TransfertIntToChildren")", R"(<target title="p" slot="Int"/>)");
    ASSERT_NE(d, nullptr) << mBuilder->GetLastError();
    CallSlot<e_void_int_int>(*d, "TransfertIntToChildren", 7, 3);
    CallSlot<e_void_int_int>(*d, "TransfertIntToChildren", 7, -1);
    EXPECT_EQ(log.Count("gui", "error", "The SignalDispatcher d doesnt have children index 3"), 1u);
    EXPECT_EQ(log.Count("gui", "error", "The SignalDispatcher d doesnt have children index -1"), 1u);

    d = BuildDispatcher(R"(slot_transfered="ReindexVoid" arguments="4,_,9")",
                        R"(<target title="p" slot="Int"/>)");
    ASSERT_NE(d, nullptr);
    // The list has three entries, so the valid inputs are 0 to 2 and 3 is the first one refused.
    CallSlot<e_void_int>(*d, "ReindexVoid", 3);
    EXPECT_EQ(log.Count("gui", "error", "Index 3 out of range for SignalDispatcher d in Reindex mode."), 1u);
    // No target this time, so even a valid index has no receiver.
    d = BuildDispatcher(R"(slot_transfered="ReindexInt1" arguments="4,_")", "");
    ASSERT_NE(d, nullptr);
    // Index 0 maps to 4, but with no child to call it is reported with the same out of range text
    // as a bad index. The mode name in the message is Reindex_IdxFirst, not the slot name
    // ReindexInt1.
    CallSlot<e_void_int_int>(*d, "ReindexInt1", 0, 1);
    CallSlot<e_void_int_int>(*d, "ReindexInt1", 1, 1); // "_": silent
    EXPECT_EQ(
        log.Count("gui", "error", "Index 0 out of range for SignalDispatcher d in Reindex_IdxFirst mode."),
        1u);
    EXPECT_EQ(log.Count("gui", "error", "Index 1 out of range"), 0u);
    EXPECT_TRUE(mJournal.empty());
}

// Truth tables: each row is one input update and the calls it makes.
TEST_F(SignalDispatcherTest, GatesEmitOnlyWhenTheirResultChanges)
{
    // The Int gates send 0 or 1 whenever the result changes. The Void gates have no value to send,
    // so they call the target when the result becomes true and stay silent when it becomes false.
    const struct
    {
        const char* kind;
        const char* slot;
        // Slot name and value, applied in order to the same dispatcher. A plain slot and its Not
        // twin write the same input: in the first row AndNot_1 with 1 turns input 1 off, so the
        // result drops from 1 to 0, and AndNot_1 with 0 turns it back on.
        std::vector<std::pair<std::string, int>> updates;
        Journal expected;
    } cases[] = {
        {"And",
         "Int",
         {{"And_0", 1}, {"And_1", 1}, {"And_1", 2}, {"AndNot_1", 1}, {"AndNot_1", 0}},
         {"p.Int 0", "p.Int 1", "p.Int 0", "p.Int 1"}},
        // A negative value is false through the negated slot too.
        {"And", "Int", {{"And_0", 1}, {"AndNot_1", -3}, {"And_0", 0}}, {"p.Int 0"}},
        {"Or",
         "Int",
         {{"Or_0", -5}, {"OrNot_0", -5}, {"Or_1", 3}, {"Or_0", 1}, {"Or_1", 0}, {"Or_0", 0}},
         {"p.Int 0", "p.Int 1", "p.Int 0"}},
        {"OrVoid",
         "Void",
         {{"Or_0", 0}, {"Or_1", 1}, {"Or_0", 1}, {"Or_1", 0}, {"Or_0", 0}, {"OrNot_1", 0}},
         {"p.Void", "p.Void"}},
        {"AndVoid",
         "Void",
         {{"AndNot_0", 0}, {"And_1", 1}, {"And_1", 1}, {"And_0", 0}, {"And_0", 1}},
         {"p.Void", "p.Void"}},
    };
    for (const auto& c : cases)
    {
        SignalDispatcher* d =
            BuildDispatcher(std::string("slot_transfered=\"") + c.kind + "\" nb-generated-slots=\"2\"",
                            std::string("<target title=\"p\" slot=\"") + c.slot + "\"/>");
        ASSERT_NE(d, nullptr) << c.kind << mBuilder->GetLastError();
        // One state per input, then the last result. The marker kNoGateResult differs from both 0
        // and 1, so the first update always counts as a change: And_0 set to 1 with And_1 still 0
        // sends "p.Int 0" at once. Starting from 0 would lose that first entry.
        EXPECT_EQ(d->GetGateStates(), (std::vector<std::int32_t>{0, 0, SignalDispatcher::kNoGateResult}));
        // The call is expected to succeed even for updates that emit nothing, so a silent gate
        // can't be mistaken for a misspelled slot name.
        for (const auto& [slot, value] : c.updates)
            EXPECT_TRUE(CallSlot<e_void_int>(*d, slot, value)) << slot;
        EXPECT_EQ(TakeJournal(), c.expected) << c.kind;
    }
}

TEST_F(SignalDispatcherTest, ConnectedSignalsDriveTheDispatcher)
{
    // Three sources into one int target, told apart by the added index.
    Reset();
    // Each connect element ties a probe's Void signal to its own numbered slot: a to suffix 0 and
    // b to suffix 1.
    ASSERT_TRUE(Build(kNoComponents, R"(<probe title="p"/><probe title="a"/><probe title="b"/>
        <signal_dispatcher title="d" slot_transfered="Void_AddIdx" nb-generated-slots="2">
        <target title="p" slot="Int"/></signal_dispatcher>
        <connect title="c1" src="a" signal="Void" dest="d" slot="Void_AddIdx_0"/>
        <connect title="c2" src="b" signal="Void" dest="d" slot="Void_AddIdx_1"/>)"))
        << mBuilder->GetLastError();
    auto* a = ActionAs<Probe>("a");
    auto* b = ActionAs<Probe>("b");
    // Firing b first makes the journal order 1 then 0, so the result can't come from simple
    // counting.
    b->mVoid();
    a->mVoid();
    EXPECT_EQ(TakeJournal(), (Journal{"p.Int 1", "p.Int 0"}));
}

TEST_F(SignalDispatcherTest, AComponentIsFoundBeforeAnActionOfTheSameName)
{
    Reset();
    // The target names the panel component declared in kNoComponents, not an action. Its
    // OpenOrClose slot must accept an int to pass the signature check for SignalAllInt.
    ASSERT_TRUE(Build(kNoComponents, R"(<signal_dispatcher title="d" slot_transfered="SignalAllInt">
        <target title="panel" slot="OpenOrClose"/></signal_dispatcher>)"))
        << mBuilder->GetLastError();
    auto* d = ActionAs<SignalDispatcher>("d");
    ASSERT_NE(d, nullptr);
    // Compares addresses as Slots pointers, which proves that the child refers to that very
    // component.
    EXPECT_EQ(d->GetChildren().at(0).mSlots, static_cast<Slots*>(Component("panel")));
}

// The modulation manager's way: built from code, never from XML.
TEST(SignalDispatcherCodeTest, ADispatcherBuiltFromCodeRelays)
{
    // The journal and probes are declared before the dispatcher, so they are destroyed after it
    // and its child pointers stay valid for its whole life.
    Journal journal;
    Probe p("p", journal), q("q", journal);
    SignalDispatcher d("mod", "SignalAllInt", 0, {});
    d.AddChild(&p, "p", "Int");
    // A null child with empty names is the code form of a bare target element. It takes a position
    // and is skipped when the children are called.
    d.AddChild(nullptr, "", "");
    d.AddChild(&q, "q", "Int");
    // Validates the declaration and registers the slots, so it has to run before Reemit can be
    // called by name below.
    d.CheckAndRecordSlots();
    d.CallChildren(3);
    d.CallChildren(std::string("ignored")); // no child of that signature
    // No child takes a void call, so this adds nothing either, and the journal still holds just
    // the two Int entries.
    d.CallChildren();
    EXPECT_EQ(journal, (Journal{"p.Int 3", "q.Int 3"}));
    // The slot exists and the call succeeds, although there is no value to repeat: the direct
    // CallChildren(3) above bypassed the SignalAllInt slot, which is what stores one.
    EXPECT_TRUE(CallSlot<e_void_void>(d, "Reemit"));
    EXPECT_EQ(journal.size(), 2u) << "CallChildren stores nothing to re-emit";

    // The constructor accepts the negative count. The exception comes from CheckAndRecordSlots,
    // and no numbered slot may be left registered after it.
    SignalDispatcher bad("bad", "Void_AddIdx", -3, {});
    EXPECT_THROW(bad.CheckAndRecordSlots(), Velkaro::CException);
    EXPECT_FALSE(bad.HasRegisteredSlot("Void_AddIdx_0"));
}

} // namespace
