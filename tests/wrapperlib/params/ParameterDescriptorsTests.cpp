/*
 * Checks the tables that give parameter descriptors their ids, together with the descriptors, item
 * lists and version numbers that go with them. Host parameters are numbered from 0 and internal
 * ones from 0x80000000, and one name index spans both lists. The small helpers fill fresh tables
 * by name, after which a test looks descriptors up, binds them or marks them by id or name. Where
 * a failure is reported through the log, the capture is created before the calls whose lines it is
 * asked for.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "basictools/Exception.h"
#include "tests/wrapperlib/WrapperLogLines.h"
#include "wrapperlib/src/params/ItemList.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/ParameterDescriptors.h"
#include "wrapperlib/src/params/VersionTriple.h"

namespace
{

using Velkaro::CException;
using Velkaro::WrapperLib::ParamDescriptor;
using Velkaro::WrapperLib::ParameterDescriptors;

ParamDescriptor Named(const std::string& name)
{
    ParamDescriptor descriptor;
    descriptor.mName = name;
    return descriptor;
}

// Numbering restarts at 0 on each call, so two calls on the same tables need different prefixes; a
// repeated name would be refused with an exception.
void AddVst(ParameterDescriptors& tables, std::size_t count, const std::string& prefix, bool helper = false)
{
    for (std::size_t i = 0; i < count; ++i)
        tables.AddVstDescriptor(Named(prefix + std::to_string(i)), helper);
}

void AddInternal(ParameterDescriptors& tables, std::size_t count, const std::string& prefix)
{
    for (std::size_t i = 0; i < count; ++i)
        tables.AddInternalDescriptor(Named(prefix + std::to_string(i)));
}

TEST(ParamDescriptor, DefaultDescriptorIsUnfilled)
{
    const ParamDescriptor descriptor;
    EXPECT_TRUE(descriptor.mName.empty());
    EXPECT_TRUE(descriptor.mDefaultValue.IsFloat());
    EXPECT_EQ(descriptor.mDefaultValue.GetFloat(), 0.5f);
    EXPECT_EQ(descriptor.mResetValue, 0.5f);
    EXPECT_EQ(descriptor.mVstFlags, 1);
    EXPECT_EQ(descriptor.mVstUnitId, 0);
    // In these five index fields -1 stands for not set, since 0 is a valid index.
    for (const int32_t field : {descriptor.mProcessorIndex, descriptor.mProcessorParamIndex,
                                descriptor.mSingleId, descriptor.mMappedSlot, descriptor.mMappingIndex})
        EXPECT_EQ(field, -1);
    EXPECT_EQ(descriptor.mNbMapping, 1);
    EXPECT_TRUE(descriptor.mShouldBeSentToEngine);
    // Bits 0, 1 and 16 are set from the start, which makes the word 0x10003. Code that writes a
    // whole flags word replaces these defaults too.
    EXPECT_EQ(descriptor.GetFlagsWord(), (1u << 0) | (1u << 1) | (1u << 16));
    EXPECT_EQ(descriptor.mMapping.mMin, 0.0f);
    EXPECT_EQ(descriptor.mMapping.mMax, 1.0f);
    EXPECT_EQ(descriptor.mMapping.mSteps, -1);
    ASSERT_NE(descriptor.mMapping.mMapping, nullptr);
    EXPECT_FLOAT_EQ(descriptor.mMapping.NormalizedToPlain(0.25f), 0.25f);
    EXPECT_TRUE(descriptor.GetItemNames().empty());
    EXPECT_TRUE(descriptor.CanAutomate());
}

TEST(ParamDescriptor, FlagsWordRoundTripsEveryBit)
{
    // Setting one bit at a time shows that none of the 18 is dropped or spills into a neighbour.
    for (unsigned bit = 0; bit < 18; ++bit)
    {
        ParamDescriptor descriptor;
        descriptor.SetFlagsWord(uint64_t{1} << bit);
        EXPECT_EQ(descriptor.GetFlagsWord(), uint64_t{1} << bit) << bit;
    }
    // The round trip alone would not notice two fields trading places in both directions, so named
    // fields are also tied to their bits: these two together give 0x810, bits 4 and 11.
    ParamDescriptor descriptor;
    descriptor.SetFlagsWord(0);
    descriptor.mOptimizeLoad = 1;
    descriptor.mIgnoreOnLoad = 1;
    EXPECT_EQ(descriptor.GetFlagsWord(), 0x800u | 0x10u);
}

TEST(ParamDescriptor, AutomationNeedsTheFlagAndAtMostOneMapping)
{
    struct Case
    {
        int32_t flags;
        int32_t mappings;
        bool automatable;
    };
    // Only bit 0 of the flags counts, so the extra bit 16 in the last case does no harm. Zero
    // mappings are as acceptable as one; two rule automation out.
    for (const Case c :
         {Case{1, 1, true}, Case{1, 2, false}, Case{0, 1, false}, Case{1 | (1 << 16), 0, true}})
    {
        ParamDescriptor descriptor;
        descriptor.mVstFlags = c.flags;
        descriptor.mNbMapping = c.mappings;
        EXPECT_EQ(descriptor.CanAutomate(), c.automatable) << c.flags << " " << c.mappings;
    }
}

TEST(ParameterDescriptors, IdsByListAndNameIndex)
{
    ParameterDescriptors tables;
    tables.Reserve(4, 4);
    EXPECT_EQ(tables.AddVstDescriptor(Named("Cutoff"), false), 0u);
    EXPECT_EQ(tables.AddVstDescriptor(Named("Resonance"), false), 1u);
    // The top bit marks an internal id and the rest is the index in that list, so both lists count
    // from 0 without their ids colliding.
    EXPECT_EQ(tables.AddInternalDescriptor(Named("SamplePath")), 0x80000000u);
    EXPECT_EQ(tables.AddInternalDescriptor(Named("Zone")), 0x80000001u);

    EXPECT_EQ(tables.GetVstParamCount(), 2u);
    EXPECT_EQ(tables.GetInternalParamCount(), 2u);
    EXPECT_EQ(tables.GetDescriptor(1).mName, "Resonance");
    EXPECT_EQ(tables.GetDescriptor(0x80000001u).mName, "Zone");
    EXPECT_EQ(tables.GetIdByName("SamplePath"), 0x80000000u);
    EXPECT_FALSE(tables.GetIdByName("Nothing").has_value());
    // A failed search has to leave the caller's variable alone; 77 is a value that no entry here
    // could have produced.
    uint32_t id = 77;
    EXPECT_FALSE(tables.FindIdByName("Nothing", id));
    EXPECT_EQ(id, 77u);
}

TEST(ParameterDescriptors, DuplicateNameAcrossListsIsRefusedAndNothingAppended)
{
    ParameterDescriptors tables;
    tables.AddVstDescriptor(Named("Volume"), false);
    try
    {
        tables.AddInternalDescriptor(Named("Volume"));
        FAIL() << "duplicate accepted";
    }
    catch (const CException& error)
    {
        // Searching backwards from position 0 can match only at the start, so this tests the
        // beginning of the message and allows more text after it.
        EXPECT_EQ(std::string(error.what()).rfind("Volume: duplicate parameter name.", 0), 0u)
            << error.what();
    }
    // The refusal must come before anything is stored: the internal list stays empty and the name
    // still leads to the host parameter's id 0.
    EXPECT_EQ(tables.GetInternalParamCount(), 0u);
    EXPECT_EQ(tables.GetIdByName("Volume"), 0u);
}

TEST(ParameterDescriptors, FirstMidiHelperIsFixedByTheFirstFlaggedDescriptor)
{
    ParameterDescriptors tables;
    EXPECT_FALSE(tables.HasMIDICCHelpers());
    AddVst(tables, 3, "p");
    AddVst(tables, 2, "helper", true);
    AddVst(tables, 2, "late", true);
    // Three plain parameters take ids 0 to 2, so the first helper is 3. The later batch starts at
    // 5 and must not move that mark.
    EXPECT_EQ(tables.GetFirstMIDICCHelperVstIndex(), 3u);
}

TEST(ParameterDescriptors, UnsetMidiHelperIsAnAssertionLog)
{
    const wrapperlib_test::LogLines capture("internal error\n");
    ParameterDescriptors tables;
    // Asking before any helper exists logs the failed assertion and still returns the all-ones
    // marker, so a caller must not use the result as an index unchecked.
    EXPECT_EQ(tables.GetFirstMIDICCHelperVstIndex(), 0xFFFFFFFFu);
    EXPECT_TRUE(capture.Contains("internal", "error", "mFirstMIDIHelper != static_cast<uint32_t>(~0)"));
    EXPECT_TRUE(capture.Contains("internal", "error", "First midi helper index is not initialized"));
}

TEST(ParameterDescriptors, BadIdsLogAndGiveTheDefaultDescriptor)
{
    const wrapperlib_test::LogLines capture("internal error\nparameters error\n");
    ParameterDescriptors tables;
    AddVst(tables, 2, "v");

    EXPECT_TRUE(tables.GetDescriptor(0x80000000u).mName.empty());
    EXPECT_TRUE(capture.Contains("internal", "error", "[ GetDescriptor ] out of range internal param idx "));
    EXPECT_TRUE(capture.Contains("internal", "error", "[LOG] ## mInternalParamDescriptors.size() = 0"));
    // The const view selects the read-only look-up, which has its own fallback path. With two host
    // parameters, id 2 is the first one out of range.
    EXPECT_TRUE(std::as_const(tables).GetDescriptor(2).mName.empty());
    EXPECT_TRUE(capture.Contains("internal", "error", "out of range vst param id "));
    EXPECT_TRUE(capture.Contains("internal", "error", "[LOG] ## inId = 2"));

    // A write through the changeable look-up never reaches the shared default.
    tables.GetDescriptor(9).mName = "scribble";
    EXPECT_TRUE(std::as_const(tables).GetDescriptor(9).mName.empty());

    // The setters report a bad id by returning false and log it under another category than the
    // look-ups do.
    EXPECT_FALSE(tables.SetDescriptorPlugInsBinding(5, 10));
    EXPECT_TRUE(capture.Contains("parameters", "error",
                                 "[ SetDescriptorPlugInsBinding ] out of range vst param index "));
    EXPECT_FALSE(tables.SetShouldBeSentToEngine(0x80000003u, false));
    EXPECT_TRUE(capture.Contains("parameters", "error",
                                 "[ SetShouldBeSentToEngine ] out of range internal param index "));
    // The logged number is the index within the internal list, so 0x80000003 appears as 3.
    EXPECT_TRUE(capture.Contains("parameters", "error", "[LOG] ## param_index = 3"));
    // The refused binding to engine index 10 must not leave an entry behind in the reverse map.
    EXPECT_TRUE(tables.GetProcessorParamToId().empty());

    // Unlike the look-ups by id, this one has no default descriptor to fall back on and throws.
    EXPECT_THROW(tables.GetDescriptorForVelkaroMandatoryParameter(7), CException);
}

TEST(ParameterDescriptors, EngineBindingReplacesAnEarlierIdForTheSameIndex)
{
    ParameterDescriptors tables;
    AddVst(tables, 2, "v");
    AddInternal(tables, 1, "i");
    EXPECT_TRUE(tables.SetDescriptorPlugInsBinding(0, 40));
    EXPECT_TRUE(tables.SetDescriptorPlugInsBinding(0x80000000u, 40));
    EXPECT_EQ(tables.GetDescriptor(0).mProcessorParamIndex, 40);
    EXPECT_EQ(tables.GetDescriptor(0x80000000u).mProcessorParamIndex, 40);
    // The reverse map holds one id per engine index, so the later binding wins. Both descriptors
    // keep 40 all the same, which means the map cannot be rebuilt from the descriptors without
    // knowing the order of binding.
    EXPECT_EQ(tables.GetProcessorParamToId().at(40), 0x80000000u);
    EXPECT_TRUE(tables.SetShouldBeSentToEngine(1, false));
    EXPECT_FALSE(tables.GetDescriptor(1).mShouldBeSentToEngine);
}

TEST(ParameterDescriptors, ReservedRangesCountFromTheEndOrTheHelpers)
{
    struct Case
    {
        std::size_t vst;
        std::size_t helpersAfter;
        std::size_t internal;
        uint32_t id;
        bool reserved;
    };
    // The host range is the last 81 parameters before the first helper: of 100, ids from 19 on.
    // Five helpers after them leave that start at 19, where counting from the full 105 would give
    // 24, and the helpers themselves are reserved too. The internal range is the last 54, so of 60
    // it starts at index 6. Lists shorter than their range, 80 host or 30 internal, have nothing
    // reserved, so the subtraction must not wrap below zero.
    const Case cases[] = {
        {100, 0, 0, 18, false},
        {100, 0, 0, 19, true},
        {100, 0, 0, 99, true},
        {80, 0, 0, 0, false},
        {81, 0, 0, 0, true},
        {100, 5, 0, 18, false},
        {100, 5, 0, 19, true},
        {100, 5, 0, 100, true},
        {0, 0, 30, 0x80000000u, false},
        {0, 0, 30, 0x8000001Du, false},
        {0, 0, 60, 0x80000005u, false},
        {0, 0, 60, 0x80000006u, true},
    };
    for (const Case& c : cases)
    {
        ParameterDescriptors tables;
        AddVst(tables, c.vst, "v");
        AddVst(tables, c.helpersAfter, "h", true);
        AddInternal(tables, c.internal, "i");
        EXPECT_EQ(tables.IsReservedParameter(c.id), c.reserved)
            << c.vst << "+" << c.helpersAfter << "/" << c.internal << " id " << c.id;
    }
}

TEST(ParameterDescriptors, ReservedControllersTakeAutomationAndLearnAway)
{
    const wrapperlib_test::LogLines capture("midi info\n");
    ParameterDescriptors tables;
    AddVst(tables, 3, "v");
    AddInternal(tables, 1, "i");
    // Names are resolved at the time of the call, so the parameters have to be in the tables
    // already. An unknown name adds no entry to either map.
    tables.AddReservedMidiControllerParam("v2", 129);
    tables.AddReservedMidiControllerParam("i0", 128);
    tables.AddReservedMidiControllerParam("unknown", 1);
    tables.AddChannelMidiControllerParam("v1", -1, 74);
    tables.AddChannelMidiControllerParam("unknown", 3, 74);

    EXPECT_EQ(tables.GetDescriptor(2).mVstFlags, 0);
    EXPECT_EQ(tables.GetDescriptor(2).mMidiAssignable, 0u);
    // The internal parameter gets its reserved entry as well, yet keeps its assignable mark; the
    // host parameter v2 loses both its mark and its flags.
    EXPECT_EQ(tables.GetDescriptor(0x80000000u).mMidiAssignable, 1u);
    EXPECT_EQ(tables.GetReservedMidiControllerParams().size(), 2u);
    EXPECT_EQ(tables.GetChannelMidiControllerParams().size(), 1u);
    // The key is the pair of channel and controller, and the value is the parameter's id: v1 is 1.
    EXPECT_EQ(tables.GetChannelMidiControllerParams().at({-1, 74}), 1u);

    int32_t controller = -5;
    // The result is a status in which 0 means found and 1 means not found, so it must not be read
    // as a boolean.
    EXPECT_EQ(tables.FindMidiControllerForParam(2, controller), 0);
    EXPECT_EQ(controller, 129);
    EXPECT_EQ(tables.FindMidiControllerForParam(0, controller), 1);
    EXPECT_TRUE(capture.Contains("midi", "info", "cannot found steinberg id for parameter"));

    tables.ClearMidiAssignable();
    for (uint32_t id = 0; id < 3; ++id)
        EXPECT_EQ(tables.GetDescriptor(id).mMidiAssignable, 0u);
}

TEST(ParameterDescriptors, ItemListsKeepTheirAddress)
{
    ParameterDescriptors tables;
    ParamDescriptor descriptor = Named("Mode");
    // The descriptor refers to a list owned by the tables, so filling the list through this
    // reference afterwards is seen by the descriptor too.
    Velkaro::WrapperLib::ItemList& list = descriptor.CreateItemList(tables);
    list.mItemNames = {"Off", "On"};
    list.mProcessorValues = {0, 1};
    // A hundred further lists force the storage to grow. If growth moved the elements, both the
    // reference and the descriptor's link to its list would dangle.
    for (int i = 0; i < 100; ++i)
        tables.AddItemList();
    tables.AddVstDescriptor(std::move(descriptor), false);
    EXPECT_EQ(tables.GetDescriptor(0).GetItemNames(), (std::vector<std::string>{"Off", "On"}));
    EXPECT_EQ(tables.GetDescriptor(0).GetItemProcessorValues(), (std::vector<int32_t>{0, 1}));
    // The engine values 0 and 1 equal the items' positions, and the list reports them as implicit.
    EXPECT_TRUE(list.mImplicitProcessorValues);
}

// A list parameter's value stands for the item whose share of the range it
// falls in; 1.0 and above are the last item, below 0 and NaN the first.
TEST(ParameterDescriptors, TheItemOfAValueIsItsShareOfTheItemCount)
{
    struct Case
    {
        float value;
        std::size_t items;
        int item;
    };
    // The item is the value times the count, rounded down and kept in range: 0.2499 of 4 gives
    // 0.9996 and item 0, 0.25 gives item 1, and 1.0 gives 4, which is held at 3. An empty list
    // yields 0, so a caller must check the count before indexing with it.
    const Case cases[] = {{0.0f, 4, 0}, {0.2499f, 4, 0}, {0.25f, 4, 1},         {0.99f, 4, 3}, {1.0f, 4, 3},
                          {1.5f, 4, 3}, {-0.1f, 4, 0},   {std::nanf(""), 4, 0}, {0.5f, 0, 0},  {1.0f, 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Velkaro::WrapperLib::ItemIndexOf(c.value, c.items), c.item) << c.value << " of " << c.items;
}

// An appended list's engine values follow on from the list it joins.
TEST(ParameterDescriptors, AnAppendedListCountsOnFromTheListItJoins)
{
    Velkaro::WrapperLib::ItemList list;
    list.mItemNames = {"Off", "On"};
    list.mProcessorValues = {0, 1};
    Velkaro::WrapperLib::ItemList more;
    more.mItemNames = {"Half", "Full"};
    more.mProcessorValues = {0, 1};
    // The joined values 0 and 1 are shifted by 2 to become 2 and 3; copied unchanged, two items
    // would share each engine value.
    list.Append(more);
    EXPECT_EQ(list.mItemNames, (std::vector<std::string>{"Off", "On", "Half", "Full"}));
    EXPECT_EQ(list.mProcessorValues, (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST(VersionTriple, ParsesAndOrders)
{
    using Velkaro::WrapperLib::ParseVersionTriple;
    using Velkaro::WrapperLib::VersionTriple;
    struct Case
    {
        const char* text;
        VersionTriple expected;
    };
    // Missing parts count as 0, and so does a part without digits, though the parts after it are
    // still read. Letters after the digits are ignored, and a number too large for 32 bits stops
    // at 2147483647 instead of overflowing.
    const Case cases[] = {
        {"1.2.3", {1, 2, 3}},
        {"4", {4, 0, 0}},
        {"4.5", {4, 5, 0}},
        {"", {0, 0, 0}},
        {"1.10.2x", {1, 10, 2}},
        {"7.a.3", {7, 0, 3}},
        {"99999999999.1", {2147483647, 1, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseVersionTriple(c.text), c.expected) << c.text;
    // Parts compare as numbers from the left, so 9 comes before 10, which a text comparison would
    // reverse, and a higher first part outweighs whatever follows. Equal versions are not less
    // than each other, as sorting requires.
    EXPECT_TRUE((VersionTriple{1, 9, 9} < VersionTriple{1, 10, 0}));
    EXPECT_FALSE((VersionTriple{2, 0, 0} < VersionTriple{1, 99, 99}));
    EXPECT_FALSE((VersionTriple{1, 2, 3} < VersionTriple{1, 2, 3}));
}

} // namespace
