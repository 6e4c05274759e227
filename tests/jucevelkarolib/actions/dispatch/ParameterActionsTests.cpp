// The actions that pass parameter values on: the data dispatcher, the
// discrete converters and their builder wiring, the linked parameter
// dispatcher, the copier, the linked views, exclusive combo boxes and the
// group voice manager.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/actions/dispatch/DataDispatcher.h"
#include "jucevelkarolib/src/actions/dispatch/DiscreteParamConverter.h"
#include "jucevelkarolib/src/actions/dispatch/DiscreteSignalConverter.h"
#include "jucevelkarolib/src/actions/dispatch/ExclusiveComboboxValue.h"
#include "jucevelkarolib/src/actions/dispatch/GroupVoiceManager.h"
#include "jucevelkarolib/src/actions/dispatch/LinkedComponentParamDispatcher.h"
#include "jucevelkarolib/src/actions/dispatch/ParamCopier.h"
#include "jucevelkarolib/src/actions/dispatch/ViewLinked.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/controls/Combobox.h"
#include "tests/jucevelkarolib/actions/ActionTestSupport.h"

namespace
{

using namespace ActionTest;
using namespace Velkaro::JuceVelkaroLib;
using WidgetTest::WidgetParam;

// Minimal component tree for tests that exercise actions and need no particular widget. Tests
// about combo boxes or buttons pass their own markup to Build instead.
constexpr const char* kPanel = R"(<smartcomponent title="panel" x="0" y="0" w="10" h="10"/>)";

// Packs floats back to back in the machine's own byte order, four bytes each, which is the layout
// the dispatcher tests read back. Copying with memcpy avoids any alignment demand on the byte
// buffer.
std::vector<std::uint8_t> Floats(std::initializer_list<float> values)
{
    // Sized up front so the loop can write through data(). Two values give 8 bytes, with the
    // second starting at offset 4.
    std::vector<std::uint8_t> bytes(values.size() * 4);
    std::size_t at = 0;
    for (const float v : values)
    {
        std::memcpy(bytes.data() + at, &v, 4);
        at += 4;
    }
    return bytes;
}

// Adds parameter builders to the shared action fixture. Tests fill mTable.parameters by id, build
// the actions from markup, then drive them through the builder or by calling slots by name.
class ParameterActionsTest : public ActionFixture
{
protected:
    // Hands out a reference into the table, so a test can read what an action wrote or set a value
    // quietly. Assigning through it is a plain field write and triggers no reaction, unlike
    // mBuilder->Change.
    WidgetParam& P(std::uint32_t id) { return mTable.parameters[id]; }
    // A parameter with named items still holds a normalised value. The expectations below read an
    // index as value times item count, rounded down and capped at the last item: 0.6 of 4 items is
    // 2.4, so index 2. Setting index i of n through an action mostly gives i / (n - 1), so index 3
    // of 5 becomes 0.75.
    static WidgetParam Discrete(int items, float value = 0.0f)
    {
        WidgetParam p;
        p.name = "discrete";
        for (int i = 0; i < items; ++i)
            p.items.push_back("item" + std::to_string(i));
        p.value = value;
        return p;
    }
    // Takes the bytes by value and moves them in, so callers can pass a temporary or keep their
    // own copy. The isData flag marks the parameter as carrying bytes instead of a normalised
    // value.
    static WidgetParam Data(std::vector<std::uint8_t> bytes)
    {
        WidgetParam p;
        p.name = "data";
        p.isData = true;
        p.data = std::move(bytes);
        return p;
    }
};

// ---- Data dispatcher ----

TEST_F(ParameterActionsTest, BlocksAreCutByByteOffsetsBothWays)
{
    // Source layout: 0.25 in bytes 0 to 3, 9.0 in 4 to 7, 0.75 in 8 to 11, the single byte 255 at
    // 12 and six raw bytes at 13 to 18, which makes 19.
    std::vector<std::uint8_t> source = Floats({0.25f, 9.0f, 0.75f});
    source.push_back(255);
    source.insert(source.end(), {1, 2, 3, 4, 5, 6});
    ASSERT_EQ(source.size(), 19u);
    mTable.parameters[1] = Data(source);
    mTable.parameters[2] = {"A"};
    mTable.parameters[3] = {"B"};
    mTable.parameters[4] = {"C"};
    mTable.parameters[5] = Data({});
    // Offsets come from the order and sizes of the blocks. The first gives no size and takes 4
    // bytes, the skip moves past bytes 4 to 7, and the others start at 8, 12 and 13. Reordering
    // the elements would therefore change which bytes each destination receives.
    ASSERT_TRUE(Build(kPanel, R"(<data_dispatcher title="d" param="1" build_data_when_children_changed="1">
        <data_block forward_to="2"/><data_block skip="4"/><data_block forward_to="3" block_size="4"/>
        <data_block forward_to="4" block_size="1"/><data_block forward_to="5" block_size="6"/></data_dispatcher>)"))
        << mBuilder->GetLastError();
    // Runs the forward direction: the source is cut up and each piece goes to its destination.
    mBuilder->Notify(1);
    EXPECT_FLOAT_EQ(P(2).value, 0.25f);
    EXPECT_FLOAT_EQ(P(3).value, 0.75f);
    // A one-byte block is scaled by 255, so the byte 255 arrives as 1.0.
    EXPECT_FLOAT_EQ(P(4).value, 1.0f);
    // The destination is a data parameter, so its six bytes arrive unchanged, without any scaling.
    EXPECT_EQ(P(5).data, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));

    // Back: a destination moved rebuilds the source at the same offsets; the
    // skipped bytes keep theirs, the 1-byte block rounds.
    mBuilder->Change(4, 0.5f);
    // Each change triggers its own rebuild. Byte 12 must still hold the result of the previous
    // change after this one replaces bytes 8 to 11.
    mBuilder->Change(3, 0.5f);
    const std::vector<std::uint8_t>& rebuilt = P(1).data;
    ASSERT_EQ(rebuilt.size(), 19u);
    float value = 0.0f;
    // Offset 4 is the skipped block. No destination supplies these bytes, so they have to be
    // carried over from the old source.
    std::memcpy(&value, rebuilt.data() + 4, 4);
    EXPECT_EQ(value, 9.0f) << "skipped bytes untouched";
    std::memcpy(&value, rebuilt.data() + 8, 4);
    EXPECT_EQ(value, 0.5f);
    EXPECT_EQ(rebuilt[12], 128) << "round(0.5 x 255)";
    EXPECT_EQ(std::vector<std::uint8_t>(rebuilt.begin() + 13, rebuilt.end()),
              (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
}

TEST_F(ParameterActionsTest, BlocksThatDoNotFitAreLoggedAndLeftAlone)
{
    declarativeui_test::LogCapture log;
    // Six bytes hold one whole 4-byte block. The second block would need bytes 4 to 7, two more
    // than there are.
    mTable.parameters[1] = Data({1, 2, 3, 4, 5, 6});
    mTable.parameters[2] = {"A"};
    // The starting value 0.125 is a marker: finding it unchanged later proves that the block that
    // did not fit wrote nothing.
    mTable.parameters[3] = {"B", {}, 0.125f};
    ASSERT_TRUE(Build(kPanel, R"(<data_dispatcher title="d" param="1" build_data_when_children_changed="1">
        <data_block forward_to="2"/><data_block forward_to="3"/></data_dispatcher>)"))
        << mBuilder->GetLastError();
    // Puts a known float into the first block and leaves bytes 4 and 5 alone. Writing straight
    // into the table sends nothing, so the dispatcher first sees it at the Notify that follows.
    std::memcpy(P(1).data.data(), Floats({0.5f}).data(), 4);
    mBuilder->Notify(1);
    EXPECT_FLOAT_EQ(P(2).value, 0.5f);
    EXPECT_FLOAT_EQ(P(3).value, 0.125f);
    EXPECT_EQ(log.Count("parameters", "error",
                        "[ UpdateViewFromModel ] Data Dispatcher : there is more target blocks"),
              1u);
    // Now the return direction: the first block is written back to bytes 0 to 3, while the second
    // is reported and must not make the source grow to 8 bytes.
    mBuilder->Change(2, 0.25f);
    EXPECT_EQ(P(1).data.size(), 6u) << "the source keeps its length";
    // The error of the return direction carries its own tag, so it is counted apart from the
    // forward one above.
    EXPECT_EQ(log.Count("parameters", "error", "[ UpdateViewWhenChildrenChange ]"), 1u);
    float first = 0.0f;
    std::memcpy(&first, P(1).data.data(), 4);
    EXPECT_EQ(first, 0.25f);
}

// With forward_to on the dispatcher itself and no child blocks, the whole value goes to one
// parameter.
TEST_F(ParameterActionsTest, ForwardModeCopiesIndicesWithOffsetAndCondition)
{
    // The source is index 2 in every row, since 0.6 x 4 is 2.4. Offset 9 asks for index 11 and is
    // held at 4, which is 1.0; offset -5 asks for -3 and is held at 0. In the third row the
    // destination is at index 1, as 0.3 x 5 is 1.5, and the condition wants 0.
    const struct
    {
        const char* attributes;
        float destination;
        float expected;
    } cases[] = {
        {R"(dest_offset="1")", 0.1f, 0.75f},                   // index 2 + 1 of 5 values
        {R"(dest_offset="1")", 0.7f, 0.7f},                    // already at index 3: left as it is
        {R"(dest_offset="1" if_dest_equals="0")", 0.3f, 0.3f}, // destination at index 1: held back
        {R"(dest_offset="9")", 0.1f, 1.0f},                    // clamped to the last value
        {R"(dest_offset="-5")", 0.5f, 0.0f},                   // and to the first
    };
    for (const auto& c : cases)
    {
        Reset();
        mTable.parameters[1] = Discrete(4, 0.6f);
        mTable.parameters[2] = Discrete(5, c.destination);
        ASSERT_TRUE(Build(kPanel, std::string(R"(<data_dispatcher title="d" param="1" forward_to="2" )") +
                                      c.attributes + "/>"))
            << mBuilder->GetLastError();
        // The second row matters for its exact value: index 3 of 5 would be written as 0.75, so
        // finding 0.7 shows that an equal index causes no write.
        mBuilder->Notify(1);
        EXPECT_FLOAT_EQ(P(2).value, c.expected) << c.attributes;
    }
    // Continuous values are copied as they are, under the same condition.
    const struct
    {
        const char* attributes;
        float expected;
    } continuous[] = {{"", 0.6f}, {R"(if_dest_equals="0.25")", 0.6f}, {R"(if_dest_equals="0.5")", 0.25f}};
    // For continuous parameters if_dest_equals is compared with the destination's value instead of
    // an index. The destination starts at 0.25, so a condition of 0.25 lets 0.6 through and one of
    // 0.5 leaves 0.25 in place.
    for (const auto& c : continuous)
    {
        Reset();
        mTable.parameters[1] = {"Source", {}, 0.6f};
        mTable.parameters[2] = {"Destination", {}, 0.25f};
        ASSERT_TRUE(Build(kPanel, std::string(R"(<data_dispatcher title="d" param="1" forward_to="2" )") +
                                      c.attributes + "/>"))
            << mBuilder->GetLastError();
        mBuilder->Notify(1);
        EXPECT_FLOAT_EQ(P(2).value, c.expected) << c.attributes;
    }
    // Malformed child blocks make the build fail with a message naming the culprit. Both 0 and -1
    // are tried because 0 is the nearest size that must be refused.
    const struct
    {
        const char* children;
        const char* message;
    } refusals[] = {
        {R"(<block forward_to="2"/>)", "[DATA DISPATCHER] Unknown node block"},
        {R"(<data_block forward_to="2" block_size="0"/>)",
         "[DATA DISPATCHER] block_size must be positive, not 0"},
        {R"(<data_block forward_to="2" block_size="-1"/>)",
         "[DATA DISPATCHER] block_size must be positive, not -1"},
    };
    for (const auto& r : refusals)
    {
        const std::string error = BuildError(kPanel, std::string(R"(<data_dispatcher title="d" param="1">)") +
                                                         r.children + "</data_dispatcher>");
        EXPECT_NE(error.find(r.message), std::string::npos) << r.children << "\n -> " << error;
    }
}

// ---- Discrete converters ----

TEST_F(ParameterActionsTest, ConvertersEmitTheEntryOfAnIndex)
{
    // Each row pairs a converter with the signal and probe slot that match its type, then lists
    // the slot calls to make and the journal they must produce. A call expected to emit nothing
    // simply has no journal entry.
    const struct
    {
        const char* element;
        const char* signal;
        const char* slot;
        std::function<void(Slots&)> calls;
        Journal expected;
    } cases[] = {
        {R"(<discrete_signal_converter title="c" type="string"/>)",
         "StringChanged",
         "String",
         [](Slots& c)
         {
             // Without children a string converter turns the index itself into text. No range
             // applies then, so -1 is emitted too, and ConvertVoid has no entries to send.
             CallSlot<e_void_int>(c, "Convert", 7);
             CallSlot<e_void_int>(c, "Convert", -1);
             CallSlot<e_void_void>(c, "ConvertVoid");
         },
         {"p.String 7", "p.String -1"}},
        {R"(<discrete_signal_converter title="c" type="int"><child int="10"/><child int="20"/><child int="30"/>
            </discrete_signal_converter>)",
         "IntChanged",
         "Int",
         [](Slots& c)
         {
             // Index 1 gives 20. Index 3 is one past the three entries and gives nothing.
             // ConvertVoid then sends all three entries in order, which accounts for the remaining
             // 10, 20 and 30.
             CallSlot<e_void_int>(c, "Convert", 1);
             CallSlot<e_void_int>(c, "Convert", 3);
             CallSlot<e_void_void>(c, "ConvertVoid");
         },
         {"p.Int 20", "p.Int 10", "p.Int 20", "p.Int 30"}},
        {R"(<discrete_signal_converter title="c" type="int"><child int="10"/><child ignore="1" int1="4"/>
            <child int="30"/></discrete_signal_converter>)",
         "IntChanged",
         "Int",
         [](Slots& c)
         {
             // An ignored entry keeps its place in the numbering but is never sent: Convert with 1
             // is silent and ConvertVoid goes from 10 to 30. Its int1 attribute is accepted here
             // because an int converter takes its value from int.
             CallSlot<e_void_int>(c, "Convert", 1);
             CallSlot<e_void_void>(c, "ConvertVoid");
         },
         {"p.Int 10", "p.Int 30"}},
        {R"(<discrete_signal_converter title="c" type="string"><child string="On"/></discrete_signal_converter>)",
         "StringChanged",
         "String",
         [](Slots& c)
         {
             // The arguments are the new text and the index of the entry to replace. Entry 0
             // changes from On to Off, and that is what the later Convert sends.
             CallSlot<e_void_string_int>(c, "ChangeChildValue", std::string("Off"), 0);
             CallSlot<e_void_string_int>(c, "ChangeChildValue", std::string("x"), 1); // outside: ignored
             CallSlot<e_void_int>(c, "Convert", 0);
         },
         {"p.String Off"}},
        {R"(<discrete_signal_converter title="c" type="color"><child color="ff102030"/></discrete_signal_converter>)",
         "ColorChanged",
         "String",
         [](Slots& c) { CallSlot<e_void_int>(c, "Convert", 0); },
         {"p.String FF102030"}},
        {R"(<discrete_signal_converter title="c" type="string_int"><child string="s" int="2"/>
            </discrete_signal_converter>)",
         "StringIntChanged",
         "StringInt",
         [](Slots& c)
         {
             // Entries made of two values cannot be replaced through this slot, so it is not
             // registered for the paired types.
             EXPECT_FALSE(c.HasRegisteredSlot("ChangeChildValue"));
             CallSlot<e_void_int>(c, "Convert", 0);
         },
         {"p.StringInt s 2"}},
        {R"(<discrete_signal_converter title="c" type="int_int"><child int1="1" int2="100"/>
            </discrete_signal_converter>)",
         "IntIntChanged",
         "IntInt",
         [](Slots& c)
         {
             EXPECT_FALSE(c.HasRegisteredSlot("ChangeChildValue"));
             CallSlot<e_void_int>(c, "Convert", 0);
         },
         {"p.IntInt 1 100"}},
    };
    for (const auto& c : cases)
    {
        Reset();
        // The probe is declared with the converter, and the connect element joins them by title.
        // The probe's slots write the journal, which is how an emitted value becomes visible to
        // the test.
        ASSERT_TRUE(Build(kPanel, std::string(R"(<probe title="p"/>)") + c.element +
                                      R"(<connect title="k" src="c" signal=")" + c.signal +
                                      R"(" dest="p" slot=")" + c.slot + R"("/>)"))
            << c.element << mBuilder->GetLastError();
        // The calls go through the slot table by name and signature, the same way markup
        // connections reach the converter.
        c.calls(*ActionAs<Slots>("c"));
        // Taking the journal also empties it, so each check sees just the lines recorded since the
        // previous one.
        EXPECT_EQ(TakeJournal(), c.expected) << c.element;
    }
}

TEST_F(ParameterActionsTest, ConverterDeclarationAndWiringErrors)
{
    // Parameter 1 has three items, so a parameter converter declaring a single child does not
    // match it. Parameter 2 has no items at all and is refused as the source of a discrete
    // converter.
    mTable.parameters[1] = Discrete(3);
    mTable.parameters[2] = {"plain"};
    // Rows run from the element's own attributes to its children and then its wiring. Two sit
    // right at a limit: 2147483648 is one more than an int can hold, and a constant of 4 is one
    // more than the three entries allow, with 3 itself still accepted.
    const struct
    {
        const char* element;
        const char* message;
    } cases[] = {
        {R"(<discrete_signal_converter title="c"/>)", "Attribute (type) required not defined"},
        {R"(<discrete_signal_converter title="c" type="float"/>)",
         "[discrete_signal_converter] Unknown type float"},
        {R"(<discrete_param_converter title="c" type="float" param="1"/>)",
         "[discrete_param_converter] Unknown type float"},
        {R"(<discrete_signal_converter title="c" type="int"><item int="1"/></discrete_signal_converter>)",
         "[discrete_signal_converter] Unknown node item"},
        {R"(<discrete_signal_converter title="c" type="int"><child ignore="1" int="1"/></discrete_signal_converter>)",
         "[discrete_signal_converter] ignored child can't have a value."},
        {R"(<discrete_signal_converter title="c" type="int"><child/></discrete_signal_converter>)",
         "Attribute (int) required not defined"},
        {R"(<discrete_signal_converter title="c" type="int"><child int="2147483648"/></discrete_signal_converter>)",
         ": attribute int too big: 2147483648 (max 2147483647)"},
        {R"(<discrete_constant_converter title="c" type="int"><child int="1"/></discrete_constant_converter>)",
         "Attribute (constant) required not defined"},
        {R"(<discrete_constant_converter title="c" type="int" constant="4"><child int="1"/><child int="2"/>
            <child int="3"/></discrete_constant_converter>)",
         ": attribute constant too big: 4 (max 3)"},
        {R"(<discrete_signal_converter title="c" type="int" src="p"/>)",
         "[discrete converter] can't have attribute src without attribute signal."},
        {R"(<discrete_signal_converter title="c" type="int" signal="Int"/>)",
         "[discrete converter] can't have attribute src without attribute signal."},
        {R"(<discrete_signal_converter title="c" type="int" slot="Int"/>)",
         "[discrete converter] can't have attribute dest without attribute slot."},
        {R"(<discrete_signal_converter title="c" type="int" dest="p"/>)",
         "[discrete converter] can't have attribute dest without attribute slot."},
        {R"(<discrete_signal_converter title="c" type="int" src="nobody" signal="Int"/>)",
         "Connector src (nobody) not found on component or listener"},
        {R"(<discrete_signal_converter title="c" type="int" src="p" signal="String"/>)",
         "Cannot connect signal String from component  (p) to discrete converter (c)"},
        {R"(<discrete_signal_converter title="c" type="int" dest="nobody" slot="Int"/>)",
         "Connector dest (nobody) not found on component or listener"},
        {R"(<discrete_signal_converter title="c" type="int" dest="p" slot="String"/>)",
         "Cannot connect discrete converter (c) to slot String for component (p)"},
        {R"(<discrete_param_converter title="c" type="string" param="2"/>)",
         "IViewControlled - The parameter "},
        {R"(<discrete_param_converter title="c" type="int" param="1"><child int="1"/></discrete_param_converter>)",
         " discrete values but this not match to the component nb values ("},
    };
    for (const auto& c : cases)
    {
        // The probe is always present, so a wiring error naming p is about a signal or slot that
        // does not fit, while one naming nobody is about a missing component.
        const std::string error = BuildError(kPanel, std::string(R"(<probe title="p"/>)") + c.element);
        // Searches for a fragment, because the full error may wrap the message in further context.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.element << "\n -> " << error;
    }
}

TEST_F(ParameterActionsTest, TheBuilderWiresConvertersBothWays)
{
    // A constant converter tells its destination its entry once connected.
    ASSERT_TRUE(Build(kPanel, R"(<probe title="p"/><probe title="q"/>
        <discrete_constant_converter title="k" type="int" constant="1" dest="p" slot="Int">
        <child int="5"/><child int="6"/><child int="7"/></discrete_constant_converter>
        <discrete_signal_converter title="c" type="int" src="q" signal="Int" dest="p" slot="Int">
        <child int="40"/><child int="41"/></discrete_signal_converter>
        <discrete_signal_converter title="v" type="int" src="q" signal="Void" dest="p" slot="Int">
        <child int="1"/><child int="2"/></discrete_signal_converter>)"))
        << mBuilder->GetLastError();
    // Of the three converters the constant one alone speaks during the build: entry 1 of 5, 6 and
    // 7 is 6. The other two wait for a signal from q.
    EXPECT_EQ(TakeJournal(), (Journal{"p.Int 6"}));
    // The two signals of q feed different converters. The Int signal reaches c, which turns index
    // 1 into 41; the Void signal reaches v, which sends both of its entries.
    ActionAs<Probe>("q")->mInt(1);
    ActionAs<Probe>("q")->mVoid();
    EXPECT_EQ(TakeJournal(), (Journal{"p.Int 41", "p.Int 1", "p.Int 2"}))
        << "a void signal feeds ConvertVoid";

    // The number of entries itself is a constant the converter accepts; it
    // names no entry, so nothing reaches the destination.
    Reset();
    ASSERT_TRUE(Build(kPanel, R"(<probe title="p"/>
        <discrete_constant_converter title="k" type="int" constant="3" dest="p" slot="Int">
        <child int="5"/><child int="6"/><child int="7"/></discrete_constant_converter>)"))
        << mBuilder->GetLastError();
    EXPECT_EQ(TakeJournal(), Journal{});
}

TEST_F(ParameterActionsTest, AParameterConverterFollowsAndSetsItsParameters)
{
    // The value 0.5 over three items is 1.5, so the parameter starts at index 1, Square.
    mTable.parameters[1] = {"Wave", {"Saw", "Square", "Noise"}, 0.5f};
    ASSERT_TRUE(Build(kPanel, R"(<probe title="p"/>
        <discrete_param_converter title="c" type="string" param="1" dest="p" slot="String"/>)"))
        << mBuilder->GetLastError();
    auto* c = ActionAs<DiscreteParamConverter>("c");
    // No child elements were declared, so a string converter takes its entries from the names of
    // the parameter's items.
    ASSERT_EQ(c->GetChildren().size(), 3u);
    EXPECT_EQ(TakeJournal(), (Journal{"p.String Square"})) << "once the editor is built";
    // 0.9 x 3 is 2.7, which selects index 2, and the converter sends the new entry without any
    // slot being called.
    mBuilder->Change(1, 0.9f);
    EXPECT_EQ(TakeJournal(), (Journal{"p.String Noise"}));

    Reset();
    mTable.parameters[1] = Discrete(5, 0.0f);
    ASSERT_TRUE(Build(
        kPanel, R"(<discrete_param_converter title="c" type="int" param="1" signal_on_param_changed="0"/>)"))
        << mBuilder->GetLastError();
    auto& slots = *ActionAs<Slots>("c");
    // The rows run in order on one parameter. Index 4 of 5 items writes 4 / 4, and the numbered
    // slot writes 2 / 4. Indices 5 and -1 lie outside, so the 0.5 left by the second row must
    // still be there after both.
    const struct
    {
        std::function<void()> call;
        float expected;
    } writes[] = {
        {[&] { CallSlot<e_void_int>(slots, "SetParamValue", 4); }, 1.0f},
        {[&] { CallSlot<e_void_void>(slots, "SetParamValue_2"); }, 0.5f},
        {[&] { CallSlot<e_void_int>(slots, "SetParamValue", 5); }, 0.5f},
        {[&] { CallSlot<e_void_int>(slots, "SetParamValue", -1); }, 0.5f},
    };
    for (const auto& w : writes)
    {
        w.call();
        EXPECT_FLOAT_EQ(P(1).value, w.expected);
    }
    // Five items end at index 4, so no numbered slot exists for 5.
    EXPECT_FALSE(slots.HasRegisteredSlot("SetParamValue_5"));

    // Two parameters, int_int: the first int of one, the second of the other.
    Reset();
    // The first parameter is at index 1 and the second at index 0, as 0.6 x 2 is 1.2 and 0.1 x 2
    // is 0.2. The pair therefore takes int1 from the second child, 2, and int2 from the first
    // child, 100.
    mTable.parameters[1] = Discrete(2, 0.6f);
    mTable.parameters[2] = Discrete(2, 0.1f);
    ASSERT_TRUE(
        Build(kPanel, R"(<probe title="p"/><discrete_param_converter title="c" type="int_int" param="1"
        param2="2" signal_on_param_changed="0" dest="p" slot="IntInt"><child int1="1" int2="100"/>
        <child int1="2" int2="200"/></discrete_param_converter>)"))
        << mBuilder->GetLastError();
    // Since signal_on_param_changed is 0, the conversion has to be requested explicitly.
    CallSlot<e_void_void>(*ActionAs<Slots>("c"), "ConvertAndSignalParam");
    EXPECT_EQ(TakeJournal(), (Journal{"p.IntInt 2 100"}));

    // An ignored entry on either side sends nothing.
    for (const char* children : {R"(<child int1="1" int2="100" ignore="1"/><child int1="2" int2="200"/>)",
                                 R"(<child int1="1" int2="100"/><child int1="2" int2="200" ignore="1"/>)"})
    {
        // The first variant ignores the child that param2 points at, the second the one that param
        // points at. Half a pair is never sent in either case.
        Reset();
        ASSERT_TRUE(Build(
            kPanel,
            std::string(R"(<probe title="p"/><discrete_param_converter title="c" type="int_int")"
                        R"( param="1" param2="2" signal_on_param_changed="0" dest="p" slot="IntInt">)") +
                children + "</discrete_param_converter>"))
            << mBuilder->GetLastError();
        CallSlot<e_void_void>(*ActionAs<Slots>("c"), "ConvertAndSignalParam");
        EXPECT_TRUE(TakeJournal().empty()) << children;
    }
}

// ---- Linked parameters ----

TEST_F(ParameterActionsTest, LinkedParametersFollowTheMaster)
{
    // The master goes from 0.5 to 0.6. A relative link moves the follower by the same 0.1, from
    // 0.2 to 0.3, while an absolute link gives it the master's 0.6. The last row shows that the
    // flag must be written as 1: the word true leaves the link relative.
    const struct
    {
        const char* flags;
        float expected;
    } cases[] = {{"", 0.3f},
                 {R"(keep_diff="1")", 0.3f},
                 {R"(absolute_link="1")", 0.6f},
                 {R"(absolute_link="true")", 0.3f}};
    for (const auto& c : cases)
    {
        Reset();
        mTable.parameters[11] = {"Vol1_A", {}, 0.5f};
        mTable.parameters[12] = {"Vol2_A", {}, 0.2f};
        mTable.parameters[13] = {"Vol3_A", {}, 0.9f};
        // Stands in for the lookup from parameter name to id: Vol1_A, Vol2_A and Vol3_A become 11,
        // 12 and 13, and -1 means there is no such name.
        mBuilder->GetShared().mGetParamId = [](const std::string&, const std::string& text,
                                               bool&) -> std::int32_t
        {
            // The size check comes before substr and the character access, so a short name is
            // rejected without reading past its end.
            if (text.rfind("Vol", 0) == 0 && text.size() == 6 && text.substr(4) == "_A")
                return 10 + (text[3] - '0');
            return -1;
        };
        // The dispatcher composes the names itself from the prefix, a number counted from 1 and
        // the suffix.
        ASSERT_TRUE(Build(kPanel, std::string(R"(<linkedcompparamdispatcher title="l" param_prefix="Vol"
            param_suffix="_A" params_count="3" )") +
                                      c.flags + "/>"))
            << mBuilder->GetLastError();
        auto& slots = *ActionAs<Slots>("l");
        CallSlot<e_void_int_float>(slots, "lcpdParamChanged", 11, 0.7f); // no master yet
        EXPECT_FLOAT_EQ(P(12).value, 0.2f);
        // The first argument is the position in the list counted from 0, the second the state.
        // State 3 makes a parameter the master and state 1 a follower, so Vol1_A leads and Vol2_A
        // follows.
        CallSlot<e_void_int_int>(slots, "LinkedComponentParamDispatcherStatus", 0, 3);
        CallSlot<e_void_int_int>(slots, "LinkedComponentParamDispatcherStatus", 1, 1);
        CallSlot<e_void_int_int>(slots, "LinkedComponentParamDispatcherStatus", 2, 2); // ignored
        CallSlot<e_void_int_int>(slots, "LinkedComponentParamDispatcherStatus", 7, 1); // outside: ignored
        CallSlot<e_void_int_int>(slots, "LinkedComponentParamDispatcherStatus", 3, 3); // one past: ignored
        // The follower ends at 0.3, which is 0.2 plus 0.6 minus 0.5. The 0.7 sent before there was
        // a master therefore plays no part in the difference.
        CallSlot<e_void_int_float>(slots, "lcpdParamChanged", 11, 0.6f);
        // Compared with a tolerance because a relative move adds and subtracts floats, which need
        // not land exactly on 0.3.
        EXPECT_NEAR(P(12).value, c.expected, 1e-6) << c.flags;
        EXPECT_FLOAT_EQ(P(13).value, 0.9f) << "not linked";
    }

    // A follower pushed past the top stops there.
    mTable.parameters[11].value = 0.9f;
    // The dispatcher is still the one from the last row above, which links relatively. A move of
    // 0.1 from 0.95 would reach 1.05, so the result has to be held at 1.0.
    mTable.parameters[12].value = 0.95f;
    auto& slots = *ActionAs<Slots>("l");
    CallSlot<e_void_int_int>(slots, "LinkedComponentParamDispatcherStatus", 0, 3);
    CallSlot<e_void_int_int>(slots, "LinkedComponentParamDispatcherStatus", 1, 1);
    CallSlot<e_void_int_float>(slots, "lcpdParamChanged", 11, 1.0f);
    EXPECT_FLOAT_EQ(P(12).value, 1.0f);
}

// ---- Parameter copier ----

class CopierTest : public ParameterActionsTest
{
protected:
    // S = 2 blocks of 4 (ids 100..103 and 108..111), selectors 1 and 2,
    // target 3 with items none, 1, 2.
    bool BuildCopier(const std::string& extra = "")
    {
        // A selector counts as on when its value is 1.0. By default block 0 is selected and block
        // 1, at 0.5, is not.
        mTable.parameters[1] = {"SelA", {}, 1.0f};
        mTable.parameters[2] = {"SelB", {}, 0.5f};
        mTable.parameters[3] = {"Target", {"none", "1", "2"}, 0.0f};
        // Ids 104 to 107 are created as well although no block owns them. Each value encodes its
        // id, for example 0.08 for 108, so a pasted value tells where it came from; the last
        // field, 0.9, is the value a reset gives.
        for (std::uint32_t id = 100; id < 112; ++id)
            mTable.parameters[id] = {
                "P" + std::to_string(id), {}, static_cast<float>(id - 100) / 100.0f, 0.9f};
        // The fake writes the start and end of undo groups into the same log as the table, so
        // tests can check their order against the writes between them. The builder receives a
        // plain pointer and the fixture keeps ownership.
        mPresetManager = std::make_unique<WidgetTest::FakePresetManager>(mTable.log);
        mBuilder->mPresetManager = mPresetManager.get();
        // The listed parameters are the selectors, the first and last id of block 0, then the
        // target. Ids 100 to 103 make a block of 4, and a jump of 4 puts the next one at 108. Copy
        // and paste signals go to the same probe slots, so in the journal an Int line is a block
        // index and a Void line closes the operation, whichever it was.
        return Build(
            kPanel,
            R"(<probe title="p"/><param_copier title="cp" selectors_count="2" jump="4" )" + extra +
                R"(><multiple_params param="1"/><multiple_params param="2"/><multiple_params param="100"/>
            <multiple_params param="103"/><multiple_params param="3"/></param_copier>
            <connect title="k1" src="cp" signal="CopySignal" dest="p" slot="Int"/>
            <connect title="k2" src="cp" signal="PasteSignal" dest="p" slot="Int"/>
            <connect title="k3" src="cp" signal="CopySignalVoid" dest="p" slot="Void"/>
            <connect title="k4" src="cp" signal="PasteSignalVoid" dest="p" slot="Void"/>)");
    }
    Slots& Copier() { return *ActionAs<Slots>("cp"); }
    std::unique_ptr<WidgetTest::FakePresetManager> mPresetManager;
};

TEST_F(CopierTest, BlocksAreLaidOutAndCheckedAtCreation)
{
    ASSERT_TRUE(BuildCopier()) << mBuilder->GetLastError();
    auto* copier = ActionAs<ParamCopier>("cp");
    // Order matters here: selectors first, then the blocks expanded from their two end ids, then
    // the target. The jumped ids 104 to 107 must not appear.
    EXPECT_EQ(copier->GetIds(),
              (std::vector<std::uint32_t>{1, 2, 100, 101, 102, 103, 108, 109, 110, 111, 3}));
    // Two selectors need five parameters in all: the selectors, the first and last id, and the
    // target. Here the target is absent, leaving four.
    const std::string error =
        BuildError(kPanel, R"(<param_copier title="cp" selectors_count="2"><multiple_params param="1"/>
        <multiple_params param="2"/><multiple_params param="100"/><multiple_params param="103"/></param_copier>)");
    EXPECT_NE(error.find("[ParamCopier] invalid number of parameters :4"), std::string::npos) << error;
    // With no selectors the first two entries are the ends of the block, so 103 followed by 100
    // describes a range running backwards.
    const std::string backwards = BuildError(kPanel, R"(<param_copier title="cp" selectors_count="0">
        <multiple_params param="103"/><multiple_params param="100"/><multiple_params param="1"/></param_copier>)");
    EXPECT_NE(backwards.find("must not come before the first"), std::string::npos) << backwards;
}

TEST_F(CopierTest, CopyAndPasteWriteTheBlocksAsOneUndoStep)
{
    ASSERT_TRUE(BuildCopier(R"(transaction_name="Paste to slot @")")) << mBuilder->GetLastError();
    // SelA alone is fully on, so block 0 is copied and announced by its index.
    CallSlot<e_void_void>(Copier(), "Copy");
    EXPECT_EQ(TakeJournal(), (Journal{"p.Int 0", "p.Void"}));
    // Counts parameters, not blocks: one block of four.
    EXPECT_EQ(ActionAs<ParamCopier>("cp")->GetCopiedCount(), 4);

    // Target item 0 is "no block": nothing is pasted.
    mTable.log.clear();
    // The void signal still marks the end of the paste, although no block was written.
    CallSlot<e_void_void>(Copier(), "Paste");
    EXPECT_EQ(TakeJournal(), (Journal{"p.Void"}));
    EXPECT_FLOAT_EQ(P(108).value, 0.08f);

    // One block copied, pasted at block 0: the block after it is left alone.
    P(3).value = 0.5f; // item 1: block 0
    // Item 1 stands for block 0, so the block is pasted onto itself. It is announced as a normal
    // paste, and the check that follows makes sure that block 1 did not change.
    CallSlot<e_void_void>(Copier(), "Paste");
    EXPECT_EQ(TakeJournal(), (Journal{"p.Int 0", "p.Void"}));
    for (std::uint32_t k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(P(108 + k).value, 0.08f + static_cast<float>(k) / 100.0f) << k;
    // Cleared so that the undo checks below cover nothing but the PasteFirst and PasteLast pair.
    mTable.log.clear();

    P(3).value = 0.9f; // item 2: block 1
    // Both calls paste. PasteFirst also opens the undo group and PasteLast closes it, so
    // everything written by the pair becomes a single step.
    CallSlot<e_void_void>(Copier(), "PasteFirst");
    CallSlot<e_void_void>(Copier(), "PasteLast");
    for (std::uint32_t k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(P(108 + k).value, static_cast<float>(k) / 100.0f) << k;
    EXPECT_EQ(TakeJournal(), (Journal{"p.Int 1", "p.Void", "p.Int 1", "p.Void"}));
    // Begin must be the first line and end the last: a write outside them would not belong to the
    // undo step.
    EXPECT_EQ(mTable.log.front(), "undo begin");
    EXPECT_EQ(mTable.log.back(), "undo end");
    EXPECT_EQ(std::count(mTable.log.begin(), mTable.log.end(), "undo begin"), 1);

    // A group left open ends at the next "PasteFirst" and with the copier.
    mTable.log.clear();
    CallSlot<e_void_void>(Copier(), "PasteFirst");
    // The second call closes the group of the first before opening its own, which gives one end so
    // far and leaves one group open.
    CallSlot<e_void_void>(Copier(), "PasteFirst");
    EXPECT_EQ(std::count(mTable.log.begin(), mTable.log.end(), "undo end"), 1);
    mTable.log.clear();
    // Destroying the builder takes the copier with it, and the copier must then close the group
    // that is still open.
    mBuilder.reset();
    EXPECT_EQ(std::count(mTable.log.begin(), mTable.log.end(), "undo end"), 1);
}

TEST_F(CopierTest, CopyWithoutAFullySelectedBlockLeavesNothingToPaste)
{
    ASSERT_TRUE(BuildCopier()) << mBuilder->GetLastError();
    // Just under 1.0, so the selector is not fully on. With SelB at 0.5 no block qualifies for the
    // copy.
    P(1).value = 0.99f;
    CallSlot<e_void_void>(Copier(), "Copy");
    EXPECT_EQ(TakeJournal(), (Journal{"p.Void"}));
    // Item 1 is a valid target, block 0. If nothing is pasted, the empty copy is the reason and
    // not the target.
    P(3).value = 0.5f;
    CallSlot<e_void_void>(Copier(), "Paste");
    // Differs from a paste with a copy in hand but no block to write, which still sends the void
    // signal.
    EXPECT_TRUE(TakeJournal().empty()) << "not even the void paste signal";
    EXPECT_FLOAT_EQ(P(100).value, 0.0f);
}

// Copied blocks land at the target and after it, as far as there are blocks.
TEST_F(CopierTest, PasteShiftsTheCopiedBlocksToTheTargetClippedToTheBlocks)
{
    ASSERT_TRUE(BuildCopier()) << mBuilder->GetLastError();
    // With both selectors on, the copy holds two blocks, eight parameters in all.
    P(2).value = 1.0f;
    CallSlot<e_void_void>(Copier(), "Copy");
    EXPECT_EQ(TakeJournal(), (Journal{"p.Int 0", "p.Int 1", "p.Void"}));
    EXPECT_EQ(ActionAs<ParamCopier>("cp")->GetCopiedCount(), 8);

    // Item 0, target -1: block 0 receives copied block 1.
    CallSlot<e_void_void>(Copier(), "Paste");
    // The copy keeps its spacing: with the target at -1, copied block 0 would land at -1 and is
    // dropped, while copied block 1 lands at 0. One index is therefore announced.
    EXPECT_EQ(TakeJournal(), (Journal{"p.Int 0", "p.Void"}));
    for (std::uint32_t k = 0; k < 4; ++k)
    {
        EXPECT_FLOAT_EQ(P(100 + k).value, 0.08f + static_cast<float>(k) / 100.0f) << k;
        EXPECT_FLOAT_EQ(P(108 + k).value, 0.08f + static_cast<float>(k) / 100.0f) << k;
    }

    // PasteAtIndex takes a block index directly. At 1, copied block 0 lands on block 1 and copied
    // block 1 would land on 2, which does not exist. At 5 both fall past the end, and at -2 they
    // would land on -2 and -1, so nothing is written.
    const struct
    {
        int index;
        Journal journal;
    } cases[] = {{1, {"p.Int 1", "p.Void"}}, {5, {"p.Void"}}, {-2, {"p.Void"}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.index);
        CallSlot<e_void_int>(Copier(), "PasteAtIndex", c.index);
        EXPECT_EQ(TakeJournal(), c.journal);
    }
    // Block 1 receives 0.00 to 0.03, the values block 0 had when it was copied. Block 0 itself was
    // overwritten with 0.08 to 0.11 by the first paste, so the data must come from the copy and
    // not from the live parameters.
    for (std::uint32_t k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(P(108 + k).value, static_cast<float>(k) / 100.0f) << k;
}

TEST_F(CopierTest, UndoTransactionIsNamedAfterTheTargetBlockOrTheCopier)
{
    // The first @ becomes the number of the target slot, 2 for block 1; a second @ is kept as it
    // is.
    const struct
    {
        const char* attributes;
        const char* expected;
    } cases[] = {
        {R"(transaction_name="Paste to slot @ of @")", "Paste to slot 2 of @"},
        // Without a name of its own the transaction takes the copier's.
        {"", "cp"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        Reset();
        ASSERT_TRUE(BuildCopier(c.attributes)) << mBuilder->GetLastError();
        P(3).value = 0.9f; // item 2: block 1
        CallSlot<e_void_void>(Copier(), "PasteFirst");
        CallSlot<e_void_void>(Copier(), "PasteLast");
        // One name for two pastes, because the pair shares a single undo group.
        EXPECT_EQ(mPresetManager->mUndo.mNames, (std::vector<std::string>{c.expected}));
    }
}

TEST_F(CopierTest, ResetCopiesPasteIntoSelectedAndGuardedIndices)
{
    // In this mode the selectors choose where to paste. The target parameter stays on its none
    // item throughout the test, and the paste below still takes place.
    ASSERT_TRUE(BuildCopier(R"(paste-in-selected="1")")) << mBuilder->GetLastError();
    CallSlot<e_void_int>(Copier(), "PasteAtIndex", 0);
    CallSlot<e_void_void>(Copier(), "Paste");
    EXPECT_FLOAT_EQ(P(100).value, 0.0f) << "untouched: nothing was copied yet";
    EXPECT_TRUE(TakeJournal().empty()) << "no paste is announced before a copy";

    CallSlot<e_void_int>(Copier(), "CopyAtIndexAsReset", 1);
    EXPECT_EQ(TakeJournal(), (Journal{"p.Int 1", "p.Void"}));
    // Index 2 is the first one past the two blocks. The count of 0 also shows that a failed copy
    // discards the four parameters copied just before.
    for (const int beyond : {2, 5}) // no such block: copies nothing
    {
        CallSlot<e_void_int>(Copier(), "CopyAtIndex", beyond);
        EXPECT_EQ(ActionAs<ParamCopier>("cp")->GetCopiedCount(), 0) << beyond;
    }
    // Changed before the copy is taken again, since the failed copies above left nothing to paste
    // and the copier reads the parameters when it copies.
    P(109).resetable = false;
    CallSlot<e_void_int>(Copier(), "CopyAtIndexAsReset", 1);
    // Leaves SelA as the one selector that is on, so block 0 is the destination for what was taken
    // from block 1.
    P(2).value = 0.0f;
    CallSlot<e_void_void>(Copier(), "Paste");
    EXPECT_FLOAT_EQ(P(100).value, 0.9f) << "the defaults, into the selected block only";
    // Parameter 101 receives from 109, the second of its block, and 109 has just been marked as
    // having no reset.
    EXPECT_FLOAT_EQ(P(101).value, 0.09f) << "a parameter without a reset gives its current value";
    EXPECT_FLOAT_EQ(P(108).value, 0.08f);
}

TEST_F(CopierTest, AStoppedDataCopyKeepsNoPartOfItsBlock)
{
    declarativeui_test::LogCapture log;
    ASSERT_TRUE(BuildCopier(R"(is_data="1")")) << mBuilder->GetLastError();
    // The parameters turn into data ones after the build, each holding its own id as a single
    // byte. The copier reads them at the moment of copying, so this is early enough.
    for (std::uint32_t id = 100; id < 112; ++id)
        mTable.parameters[id] = Data({static_cast<std::uint8_t>(id)});
    // The oversized parameter is the third of block 0, so 100 and 101 have already been taken when
    // the copy stops.
    mTable.parameters[102] = Data(std::vector<std::uint8_t>(2000, 1));
    CallSlot<e_void_void>(Copier(), "Copy");
    EXPECT_EQ(
        log.Count("parameters", "error", "[Param Copier] : param data is bigger than max allowed : 2000"),
        1u);
    EXPECT_EQ(ActionAs<ParamCopier>("cp")->GetCopiedCount(), 0) << "the partial block is rolled back";
    EXPECT_EQ(TakeJournal(), (Journal{"p.Void"}));
    mTable.parameters[102] = Data({7});
    // With parameter 102 small again the same copy goes through, showing that the failed attempt
    // left nothing behind.
    CallSlot<e_void_void>(Copier(), "Copy");
    P(3).value = 0.9f;
    CallSlot<e_void_void>(Copier(), "Paste");
    // Position in the block is kept: 102 is the third of block 0 and 110 the third of block 1.
    EXPECT_EQ(P(110).data, (std::vector<std::uint8_t>{7}));

    // The most a parameter may hold is copied with its block; one byte more
    // is refused.
    for (const auto& [size, copied] : {std::pair<std::size_t, int>{1280, 4}, {1281, 0}})
    {
        // The second size runs while the copy made with the first is still held, so a count of 0
        // also means that the refused copy replaced the earlier one.
        mTable.parameters[102] = Data(std::vector<std::uint8_t>(size, 2));
        CallSlot<e_void_void>(Copier(), "Copy");
        EXPECT_EQ(ActionAs<ParamCopier>("cp")->GetCopiedCount(), copied) << size;
    }
}

// ---- Linked views ----

TEST_F(ParameterActionsTest, LinkedViewsKeepTheirListInStep)
{
    // Every row changes the middle parameter of 0.2, 0.5 and 0.8. Notified mode copies the value
    // to all. Increasing mode keeps the list in ascending order: going up to 0.9 lifts the later
    // 0.8 and leaves 0.2, going down to 0.1 lowers the earlier 0.2 and leaves 0.8.
    const struct
    {
        const char* mode;
        float change;
        std::vector<float> expected;
    } cases[] = {
        {"notified", 0.9f, {0.9f, 0.9f, 0.9f}},
        {"notified", 0.1f, {0.1f, 0.1f, 0.1f}},
        {"increasing", 0.9f, {0.2f, 0.9f, 0.9f}},
        {"increasing", 0.1f, {0.1f, 0.1f, 0.8f}},
    };
    for (const auto& c : cases)
    {
        Reset();
        mTable.parameters[1] = {"A", {}, 0.2f};
        mTable.parameters[2] = {"B", {}, 0.5f};
        mTable.parameters[3] = {"C", {}, 0.8f};
        ASSERT_TRUE(Build(kPanel, std::string(R"(<view_linked title="v" mode=")") + c.mode + R"(">
            <multiple_params param="1"/><multiple_params param="2"/><multiple_params param="3"/></view_linked>)"))
            << mBuilder->GetLastError();
        mBuilder->Change(2, c.change);
        EXPECT_EQ((std::vector<float>{P(1).value, P(2).value, P(3).value}), c.expected) << c.mode << c.change;
    }

    // Discrete increasing: index / count, a later target of 3 items goes to its last.
    Reset();
    mTable.parameters[1] = Discrete(5, 0.7f); // index 3
    mTable.parameters[2] = Discrete(3, 0.0f);
    ASSERT_TRUE(
        Build(kPanel, R"(<view_linked title="v" mode="discrete-increasing"><multiple_params param="1"/>
        <multiple_params param="2"/></view_linked>)"))
        << mBuilder->GetLastError();
    // Index 3 does not exist among three items, so the target ends at 1.0, its last one.
    mBuilder->Notify(1);
    EXPECT_FLOAT_EQ(P(2).value, 1.0f);
    // A later target already at the source's index keeps its own value.
    mTable.parameters[1] = Discrete(5, 0.25f); // index 1
    // Index over count would write 1/3 here, which also reads as index 1. Finding exactly 0.5
    // shows that the target was not written.
    mTable.parameters[2] = Discrete(3, 0.5f);  // index 1
    mBuilder->Notify(1);
    EXPECT_FLOAT_EQ(P(2).value, 0.5f);
}

TEST_F(ParameterActionsTest, LinkedViewsWriteOnlyTheTargetsThatMustMove)
{
    // Counts the table writes for one id. The space after the number keeps id 1 from matching
    // lines for 10 or 11.
    const auto writes = [this](std::uint32_t id)
    {
        const std::string set = "set " + std::to_string(id) + " ";
        return std::count_if(mTable.log.begin(), mTable.log.end(),
                             [&set](const std::string& line) { return line.rfind(set, 0) == 0; });
    };
    const auto build = [this](const char* mode)
    {
        Reset();
        mTable.parameters[1] = {"A", {}, 0.2f};
        mTable.parameters[2] = {"B", {}, 0.5f};
        mTable.parameters[3] = {"C", {}, 0.8f};
        EXPECT_TRUE(Build(kPanel, std::string(R"(<view_linked title="v" mode=")") + mode + R"(">
            <multiple_params param="1"/><multiple_params param="2"/><multiple_params param="3"/></view_linked>)"))
            << mBuilder->GetLastError();
        // Emptied after the build so that the counts cover only what the test itself causes.
        mTable.log.clear();
    };

    build("increasing");
    // Raising the middle value to 0.8 makes it equal to the later one, the boundary of the
    // ascending rule, and 0.2 before it is already lower. Neither neighbour needs a write.
    mBuilder->Change(2, 0.8f);
    EXPECT_EQ(writes(3), 0) << "a later value equal to the source already follows it";
    EXPECT_EQ(writes(1), 0);

    // Notified: a parameter told not to notify neither follows nor leads.
    build("notified");
    // Takes the position in the list counted from 0 and an on/off flag, so position 2 is parameter
    // 3.
    ASSERT_TRUE(CallSlot<e_void_int_int>(*ActionAs<Slots>("v"), "Parameter_NotifyIdx", 2, 0));
    mBuilder->Change(1, 0.9f);
    EXPECT_FLOAT_EQ(P(2).value, 0.9f);
    EXPECT_FLOAT_EQ(P(3).value, 0.8f);
    EXPECT_EQ(writes(3), 0);
    // The excluded parameter changes itself this time, and the two others must stay at 0.9.
    mBuilder->Change(3, 0.1f);
    EXPECT_FLOAT_EQ(P(1).value, 0.9f);
    EXPECT_FLOAT_EQ(P(2).value, 0.9f);
    ASSERT_TRUE(CallSlot<e_void_int_int>(*ActionAs<Slots>("v"), "Parameter_NotifyIdx", 2, 1));
    mBuilder->Change(1, 0.4f);
    EXPECT_FLOAT_EQ(P(3).value, 0.4f) << "notifying again, it follows again";
}

TEST_F(ParameterActionsTest, LinkingAndUnlinkingApplyAffinityAndResets)
{
    // The fourth field is the reset value. Each differs from all the current values, so a reset
    // can be told from a link or from no change.
    mTable.parameters[1] = {"A", {}, 0.2f, 0.05f};
    mTable.parameters[2] = {"B", {}, 0.5f, 0.15f};
    mTable.parameters[3] = {"C", {}, 0.8f, 0.25f};
    mTable.parameters[4] = {"Link", {}, 0.0f};
    // The number in rst-on-unlink is a position counted from 0, so 1 selects parameter 2.
    // Parameter 4 sits outside the list and switches the link on and off.
    ASSERT_TRUE(
        Build(kPanel, R"(<view_linked_controlled title="v" param="4" link-affinity="max" rst-on-unlink="1"
        start-as-unlinked="1"><multiple_params param="1"/><multiple_params param="2"/><multiple_params param="3"/>
        </view_linked_controlled>)"))
        << mBuilder->GetLastError();
    auto* v = ActionAs<ViewLinkedControlled>("v");
    EXPECT_EQ(v->GetLinkedIds(), (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_FALSE(v->IsLinked());
    EXPECT_FLOAT_EQ(P(2).value, 0.5f) << "starting unlinked resets nothing";
    mBuilder->Change(4, 1.0f);
    EXPECT_TRUE(v->IsLinked());
    // With affinity max, linking brings all three to the highest current value, 0.8.
    EXPECT_EQ((std::vector<float>{P(1).value, P(2).value, P(3).value}),
              (std::vector<float>{0.8f, 0.8f, 0.8f}));
    mBuilder->Change(4, 0.0f);
    EXPECT_FLOAT_EQ(P(2).value, 0.15f) << "its reset flag, on unlinking";
    // Without a reset flag a parameter keeps the linked value; it does not return to the 0.2 it
    // had before linking.
    EXPECT_FLOAT_EQ(P(1).value, 0.8f);

    // In the third row the positions are separated by semicolons: 0 is fine, but 3 lies past a
    // list of two. The discrete mode is refused because the parameters here have no items.
    const struct
    {
        const char* element;
        const char* message;
    } errors[] = {
        {R"(<view_linked title="v" mode="sideways"><multiple_params param="1"/></view_linked>)",
         "Unknown mode sideways for ViewLinked(GetSynchronousModeFromXml"},
        {R"(<view_linked title="v" link-affinity="mid"><multiple_params param="1"/></view_linked>)",
         "Unknown affinity mid for ViewLinked(CreateVL"},
        {R"(<view_linked title="v" rst-on-unlink="0;3"><multiple_params param="1"/><multiple_params param="2"/>
            </view_linked>)",
         "[ViewLinked] Resettable idx bigger than param list size.(CreateVL"},
        {R"(<view_linked title="v" mode="discrete-increasing"><multiple_params param="1"/></view_linked>)",
         "Trying to use the discrete inscreasing mode with non discrete parameters"},
        {R"(<view_linked title="v" ignore-updates-condition="0"><multiple_params param="1"/></view_linked>)",
         "[ViewLinked] v have ignore-updates-condition attribute set to 1 but no idx is set. "},
        {R"(<view_linked title="v" start-as-unlinked="yes"><multiple_params param="1"/></view_linked>)",
         "Invalid argument for attribute"},
        {R"(<view_linked_controlled title="v" param="1"><multiple_params param="1"/></view_linked_controlled>)",
         "ViewLinkedControlled requires a paramId"},
    };
    for (const auto& e : errors)
    {
        const std::string error = BuildError(kPanel, e.element);
        EXPECT_NE(error.find(e.message), std::string::npos) << e.element << "\n -> " << error;
    }
}

// ---- Exclusive combo-box values ----

TEST_F(ParameterActionsTest, ExclusiveItemsAreDisabledInEveryBox)
{
    for (std::uint32_t id = 1; id <= 3; ++id)
        mTable.parameters[id] = Discrete(8);
    // Adding half a step puts the value in the middle of its item, so rounding cannot tip it into
    // a neighbour: 2.5 / 8 reads as index 2. Boxes 1 and 3 hold item 2, box 2 holds item 5.
    mTable.parameters[1].value = 2.5f / 8.0f;
    mTable.parameters[2].value = 5.5f / 8.0f;
    mTable.parameters[3].value = 2.5f / 8.0f;
    // The last listed title belongs to a plain component and not to a combo box, and the build
    // must succeed all the same.
    ASSERT_TRUE(Build(R"(<combobox title="c1" x="0" y="0" w="50" h="20" param="1"/>
        <combobox title="c2" x="0" y="20" w="50" h="20" param="2"/><combobox title="c3" x="0" y="40" w="50" h="20" param="3"/>
        <smartcomponent title="label" x="0" y="60" w="5" h="5"/>)",
                      R"(<exclusive_combobox title="x" non-excl-values="0"><multiple_params param="1"/>
        <multiple_params param="2"/><multiple_params param="3"/><combobox title="c1"/><combobox title="c2"/>
        <combobox title="c3"/><combobox title="label"/></exclusive_combobox>)"))
        << mBuilder->GetLastError();
    // Each parameter is announced once, so the action learns which item every box holds before the
    // checks begin.
    for (std::uint32_t id = 1; id <= 3; ++id)
        mBuilder->Notify(id);
    const auto disabled = [&](int item)
    {
        return std::vector<bool>{Widget<Combobox>("c1")->IsItemDisabled(item),
                                 Widget<Combobox>("c2")->IsItemDisabled(item),
                                 Widget<Combobox>("c3")->IsItemDisabled(item)};
    };
    // A taken item is disabled in all the boxes, including the one that holds it.
    EXPECT_EQ(disabled(2), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(disabled(5), (std::vector<bool>{true, true, true}));
    // Box 1 moves from item 2 to item 4: the item it leaves is enabled everywhere and the one it
    // takes is disabled everywhere.
    mBuilder->Change(1, 4.5f / 8.0f);
    EXPECT_EQ(disabled(2), (std::vector<bool>{false, false, false}))
        << "enabled although slot 3 still holds it";
    EXPECT_EQ(disabled(4), (std::vector<bool>{true, true, true}));
    // Item 5 is released by the move. Item 0 is listed in non-excl-values, so any number of boxes
    // may hold it and it is never disabled.
    mBuilder->Change(2, 0.0f);
    EXPECT_EQ(disabled(0), (std::vector<bool>{false, false, false})) << "non-exclusive";
    EXPECT_EQ(disabled(5), (std::vector<bool>{false, false, false}));
    // A box destroyed leaves the others served.
    Destroy("c1");
    // The action still lists the title of the destroyed box, so it has to pass over it and reach
    // the two that remain.
    mBuilder->Change(3, 6.5f / 8.0f);
    EXPECT_TRUE(Widget<Combobox>("c2")->IsItemDisabled(6));
    EXPECT_TRUE(Widget<Combobox>("c3")->IsItemDisabled(6));

    // Three items against the eight of parameter 1: an item index would not mean the same thing in
    // both boxes.
    mTable.parameters[4] = Discrete(3);
    const std::string error = BuildError(kPanel, R"(<exclusive_combobox title="x"><multiple_params param="1"/>
        <multiple_params param="4"/></exclusive_combobox>)");
    EXPECT_NE(error.find("[ExclusiveComboboxValue] Not all the parameters have the same number of items"),
              std::string::npos)
        << error;
    const std::string unknown =
        BuildError(kPanel, R"(<exclusive_combobox title="x"><multiple_params param="1"/>
        <label title="panel"/></exclusive_combobox>)");
    EXPECT_NE(unknown.find("[ExclusiveComboboxValue] Unknown node label"), std::string::npos) << unknown;
}

// ---- Group voice manager ----

TEST_F(ParameterActionsTest, GroupVoicesLightTheirEditedGroup)
{
    for (std::uint32_t id = 1; id <= 4; ++id)
        mTable.parameters[id] = Discrete(4);
    // Each voice's parameter holds its group as an index among four: 0.0 and 0.1 are group 0, and
    // 0.6 is 2.4, so group 2. Voices 1 and 2 share one group, voices 3 and 4 another.
    mTable.parameters[1].value = 0.0f;
    mTable.parameters[2].value = 0.1f;
    mTable.parameters[3].value = 0.6f;
    mTable.parameters[4].value = 0.6f;
    mTable.parameters[9] = Discrete(4);
    std::string components;
    std::string children;
    // Gives each voice a combo box for its group, bound to the parameter with the voice's number,
    // and a button to edit it. The children elements pair them by title.
    for (int v = 1; v <= 4; ++v)
    {
        const std::string n = std::to_string(v);
        components += R"(<combobox title="g)" + n + R"(" x="0" y="0" w="40" h="20" param=")" + n + R"("/>)";
        components += R"(<button title="e)" + n + R"(" x="50" y="0" w="20" h="20"/>)";
        children += R"(<children group_component="g)" + n + R"(" edit_component="e)" + n + R"("/>)";
    }
    WidgetTest::FakePresetManager presets(mTable.log);
    mBuilder->mPresetManager = &presets;
    // Parameter 9 carries the edited group. The probe listens to the manager and also to the combo
    // box of voice 2, so the journal can show in which order the two speak.
    ASSERT_TRUE(
        Build(components, R"(<probe title="p"/><groupvoicemanager title="gv" nb-voices="4" param="9">)" +
                              children + R"(</groupvoicemanager>
        <connect title="k" src="gv" signal="CurrentEditedGroupChanged" dest="p" slot="Int"/>
        <connect title="m" src="g2" signal="ParameterValueChangedWithParamId" dest="p" slot="IntFloat"/>)"))
        << mBuilder->GetLastError();
    auto* gv = ActionAs<GroupVoiceManager>("gv");
    ASSERT_NE(gv, nullptr);
    EXPECT_EQ(gv->GetListenerName(), "gv_Listener");
    EXPECT_EQ(TakeJournal(), (Journal{"p.Int 0"})) << "the first voice's group once built";

    // Groups 0, 0, 2, 2: G1 and G3, then a new group.
    const juce::PopupMenu menu = gv->BuildGroupMenu();
    std::vector<std::string> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        items.push_back(it.getItem().text.toStdString() + ":" + std::to_string(it.getItem().itemID));
    // An item's id is its group index plus one, which leaves 0 for the header and the separator.
    // Groups 1 and 3 have no voices and are not offered. The entry for a new group takes the id
    // after the last possible group, 5 with four voices.
    EXPECT_EQ(items, (std::vector<std::string>{"Assign To:0", "G1:1", "G3:3", ":0", "Create New group:5"}));

    // Editing voice 3 makes its group 2 the current one. The button of voice 4 lights up as well
    // because it belongs to the same group.
    gv->ComponentClicked(Component("e3"), WidgetTest::MouseAt(*Component("e3"), 1, 1));
    EXPECT_EQ(TakeJournal(), (Journal{"p.Int 2"}));
    EXPECT_TRUE(Widget<Button>("e4")->GetToggleState());
    EXPECT_FALSE(Widget<Button>("e1")->GetToggleState());

    // The arguments are the voice index from 0 and the id of the chosen menu item, so voice 1 is
    // the second voice, with parameter 2. A JUCE popup menu gives 0 when it is closed without a
    // choice, and the voice then keeps its group.
    gv->OnGroupMenuResult(1, 0); // dismissed
    EXPECT_FLOAT_EQ(P(2).value, 0.1f);
    // Drops anything recorded by the dismissal, so the next check starts clean.
    TakeJournal();
    gv->OnGroupMenuResult(1, 4); // group 3
    // Id 4 is group 3, the last of four items, written as 3 / 3.
    EXPECT_FLOAT_EQ(P(2).value, 1.0f);
    EXPECT_EQ(gv->GetCurrentEditedGroup(), 3);
    EXPECT_EQ(TakeJournal(), (Journal{"p.IntFloat 2 1", "p.Int 3"}))
        << "the box announces its parameter's move, then the group is announced";

    gv->OnGroupMenuResult(1, 1); // the first item: group 0
    EXPECT_FLOAT_EQ(P(2).value, 0.0f);
    EXPECT_EQ(gv->GetCurrentEditedGroup(), 0);

    // A new group needs the preset parameter wrapper: refused before the
    // loading state is touched.
    EXPECT_THROW(gv->OnGroupMenuResult(0, 5), Velkaro::CException);

    // The edited group can also be set from its own parameter: 0.6 x 4 is 2.4, so group 2.
    mBuilder->Change(9, 0.6f);
    EXPECT_EQ(gv->GetCurrentEditedGroup(), 2);
    TakeJournal();
    mBuilder->Change(9, 0.6f);
    EXPECT_TRUE(TakeJournal().empty()) << "the group already current";

    // The button is named for both roles, and it is refused as the group component because that
    // one has to be a combo box.
    const std::string error = BuildError(R"(<button title="e" x="0" y="0" w="5" h="5"/>)",
                                         R"(<groupvoicemanager title="gv" nb-voices="1" param="9">
        <children group_component="e" edit_component="e"/></groupvoicemanager>)");
    EXPECT_NE(error.find("Child component e should be a combobox for GroupVoiceManager gv"),
              std::string::npos)
        << error;
}

TEST_F(ParameterActionsTest, AGroupVoiceManagerKeepsToItsVoices)
{
    // Capturing starts before the build, so errors logged while the manager is being set up are
    // counted too.
    declarativeui_test::LogCapture log;
    mTable.parameters[1] = Discrete(3, 1.0f); // index 2: a group only a third voice could have
    mTable.parameters[2] = Discrete(3, 0.5f); // index 1
    // The boxes offer three items while there are two voices, so the valid groups are 0 and 1 and
    // a box can hold an index beyond them.
    mTable.parameters[9] = Discrete(2);
    std::string components;
    for (const char* n : {"1", "2"})
        components += std::string(R"(<combobox title="g)") + n + R"(" x="0" y="0" w="40" h="20" param=")" +
                      n + R"("/><button title="e)" + n + R"(" x="50" y="0" w="20" h="20"/>)";
    ASSERT_TRUE(Build(components, R"(<groupvoicemanager title="gv" nb-voices="2" param="9">
        <children group_component="g1" edit_component="e1"/><children group_component="g2" edit_component="e2"/>
        </groupvoicemanager>)"))
        << mBuilder->GetLastError();
    auto* gv = ActionAs<GroupVoiceManager>("gv");
    ASSERT_NE(gv, nullptr);
    EXPECT_EQ(gv->GetVoiceGroupIdx(1), 1);
    // The stored index 2 is not clamped to the last group, 1: it falls back to group 0.
    EXPECT_EQ(gv->GetVoiceGroupIdx(0), 0) << "as many as the voices is past the last group";
    // At least one report is expected instead of an exact number, so the test does not depend on
    // how often the manager reads the value.
    EXPECT_GE(log.Count("parameters", "error",
                        "GroupVoiceManager : Invalid Value for GroupID recorded for combobox g1 : 2"),
              1u);

    // An empty string from BuildError means that the build succeeded. 4096 voices is the largest
    // number accepted, and one more is refused by name.
    EXPECT_EQ(BuildError("", R"(<groupvoicemanager title="gv" nb-voices="4096" param="9"/>)"), "");
    EXPECT_NE(BuildError("", R"(<groupvoicemanager title="gv" nb-voices="4097" param="9"/>)")
                  .find("GroupVoiceManager gv: nb-voices out of range: 4097"),
              std::string::npos);
}

} // namespace
