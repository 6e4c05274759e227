#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "tests/wrapperlib/WrapperLogLines.h"
#include "wrapperlib/src/params/InstrumentParamDescArray.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/ParameterIds.h"

namespace
{

using Velkaro::WrapperLib::GetSlotParamName;
using Velkaro::WrapperLib::InstrumentParamDescArray;
using Velkaro::WrapperLib::InstrumentParamDescProxy;
using Velkaro::WrapperLib::ParamDescriptor;
using Velkaro::WrapperLib::ParameterDescriptors;
namespace ParameterIds = Velkaro::WrapperLib::ParameterIds;

// A fresh instrument table of its own in the process-wide array, so tests
// never see each other's descriptors: 3 host-visible ("v0".."v2") and 2
// internal ("i0", "i1") parameters.
int32_t MakeInstrument()
{
    InstrumentParamDescArray* array = CSingleton<InstrumentParamDescArray>::GetInstance();
    const std::size_t index = std::max<std::size_t>(array->GetCount(), 1);
    array->Resize(index + 1);
    ParameterDescriptors& tables = array->GetAt(index);
    for (int i = 0; i < 3; ++i)
    {
        ParamDescriptor descriptor;
        descriptor.mName = "v" + std::to_string(i);
        tables.AddVstDescriptor(descriptor, false);
    }
    for (int i = 0; i < 2; ++i)
    {
        ParamDescriptor descriptor;
        descriptor.mName = "i" + std::to_string(i);
        tables.AddInternalDescriptor(descriptor);
    }
    return static_cast<int32_t>(index);
}

TEST(ParameterIds, SplitAndMake)
{
    struct Case
    {
        uint32_t id;
        uint32_t slot;
        uint32_t index;
        bool internal;
        uint32_t idInSlot;
    };
    const Case cases[] = {
        {7, 0, 7, false, 7},
        {1000007, 1, 7, false, 7},
        {0x80000000u + 2000003u, 2, 3, true, 0x80000003u},
        {0x80000000u, 0, 0, true, 0x80000000u},
        {1000000, 1, 0, false, 0},
        {3000000, 3, 0, false, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ParameterIds::GetSlot(c.id), c.slot) << c.id;
        EXPECT_EQ(ParameterIds::GetIndex(c.id), c.index) << c.id;
        EXPECT_EQ(ParameterIds::IsInternal(c.id), c.internal) << c.id;
        EXPECT_EQ(ParameterIds::GetIdInSlot(c.id), c.idInSlot) << c.id;
        EXPECT_EQ(ParameterIds::Make(c.slot, c.index, c.internal), c.id) << c.id;
        EXPECT_EQ(ParameterIds::FromIdInSlot(c.slot, c.idInSlot), c.id) << c.id;
    }
}

TEST(ParameterIds, SlotNames)
{
    EXPECT_EQ(GetSlotParamName(0, "Cutoff"), "Cutoff");
    EXPECT_EQ(GetSlotParamName(2, "Cutoff"), "_Slot2_Cutoff");
}

TEST(ParameterIds, SlotValueTables)
{
    Velkaro::WrapperLib::SlotParamValueTable table(2);
    table[1].mVstValues.assign(4, 0.0f);
    table[1].mInternalValues.assign(4, 0.0f);
    Velkaro::WrapperLib::SetSlotParamValue(1000002, table, 0.5f);
    Velkaro::WrapperLib::SetSlotParamValue(0x80000000u + 1000003u, table, 0.25f);
    EXPECT_EQ(table[1].mVstValues[2], 0.5f);
    EXPECT_EQ(table[1].mInternalValues[3], 0.25f);
    EXPECT_EQ(Velkaro::WrapperLib::GetSlotParamValue(0x80000000u + 1000003u, table), 0.25f);
}

TEST(InstrumentParamDescArray, FindNeverGivesTheMainInstrumentAndGetAtChecks)
{
    InstrumentParamDescArray* array = CSingleton<InstrumentParamDescArray>::GetInstance();
    array->Resize(1);
    const std::size_t count = array->GetCount();
    EXPECT_EQ(array->FindInstrument(0), nullptr);
    EXPECT_EQ(array->FindInstrument(count), nullptr);
    EXPECT_THROW(array->GetAt(count), std::out_of_range);
    array->Resize(count); // never shrinks, never adds for a count it has
    EXPECT_EQ(array->GetCount(), count);
    EXPECT_THROW(array->Resize(InstrumentParamDescArray::kMaxInstruments + 1), std::length_error);
}

// Every table but the main instrument's is found by its index.
TEST(InstrumentParamDescArray, FindGivesEachTableAfterTheMainOne)
{
    InstrumentParamDescArray* array = CSingleton<InstrumentParamDescArray>::GetInstance();
    array->Resize(3);
    for (std::size_t i = 1; i < array->GetCount(); ++i)
        EXPECT_EQ(array->FindInstrument(i), &array->GetAt(i)) << i;
}

TEST(InstrumentParamDescProxy, SecondProxyAddsNoTable)
{
    const InstrumentParamDescProxy first;
    const std::size_t count = CSingleton<InstrumentParamDescArray>::GetInstance()->GetCount();
    const InstrumentParamDescProxy second;
    EXPECT_EQ(CSingleton<InstrumentParamDescArray>::GetInstance()->GetCount(), count);
    EXPECT_EQ(second.GetInstrumentIndexForSlot(0), 0);
    EXPECT_EQ(second.GetInstrumentIndexForSlot(1), -1);
    EXPECT_FALSE(second.IsSlotMapped(1));
    EXPECT_FALSE(second.IsSlotMapped(3));
}

TEST(InstrumentParamDescProxy, SlotAccessThrowsWithItsLog)
{
    const wrapperlib_test::LogLines log("parameters error\ninternal error\n");
    InstrumentParamDescProxy proxy;
    try
    {
        proxy.GetInstrumentParamDesc(3);
        FAIL();
    }
    catch (const std::out_of_range& error)
    {
        EXPECT_STREQ(error.what(), "out of range slot id");
    }
    EXPECT_TRUE(log.Contains("parameters", "error", "[ GetInstrumentParamDesc ] out of range slot id "));
    EXPECT_TRUE(log.Contains("parameters", "error", "[LOG] ## mSlotToDescriptorsIndex.size() = 3"));
    try
    {
        proxy.GetInstrumentParamDesc(1);
        FAIL();
    }
    catch (const std::out_of_range& error)
    {
        EXPECT_STREQ(error.what(), "empty slot");
    }
    EXPECT_TRUE(log.Contains("parameters", "error", "slot 1 is not mapped to an InstrumentParamDesc"));
    EXPECT_FALSE(proxy.SetInstrumentIndexForSlot(3, 0));
    EXPECT_TRUE(log.Contains("internal", "error", "[ SetInstrumentIndexForSlot ] out of range slot id "));

    const wrapperlib_test::LogLines none("internal error\n");
    const InstrumentParamDescProxy empty(0);
    EXPECT_TRUE(none.Contains("internal", "error", "SetInstrumentIndexForSlot"));
}

TEST(InstrumentParamDescProxy, EmptySlotsAnswerTheirFailureValues)
{
    const wrapperlib_test::LogLines log("parameters error\nmidi info\n");
    InstrumentParamDescProxy proxy;
    EXPECT_TRUE(proxy.GetDescriptor(1, 0).mName.empty());
    EXPECT_TRUE(proxy.GetDescriptor(1000001u).mName.empty());
    EXPECT_TRUE(log.GetLines().empty()) << "an empty slot's descriptor is not an error";

    EXPECT_EQ(proxy.GetVstParamCount(1), 0u);
    EXPECT_EQ(proxy.GetInternalParamCount(7), 0u);
    EXPECT_EQ(proxy.GetFirstMIDICCHelperVstIndex(2), 0xFFFFFFFFu);
    EXPECT_TRUE(proxy.IsSlotParamIndexOutOfRange(1, 0, true));
    uint32_t id = 55;
    EXPECT_FALSE(proxy.GetParamId(1, 0, true, id));
    EXPECT_FALSE(proxy.FindParamIdByName(1, "v0", id));
    EXPECT_FALSE(proxy.GetParamIdFromProcessorParamIndex(1, 0, id));
    EXPECT_EQ(proxy.GetReservedMidiControllerParam(1, 7, id), 0);
    EXPECT_EQ(proxy.GetChannelMidiControllerParam(2, 0, 7, id), 0);
    EXPECT_EQ(id, 55u);

    // Writes through an empty slot's descriptor land nowhere.
    proxy.SetDescriptorUnit(1000000u, "Hz");
    EXPECT_TRUE(proxy.GetDescriptor(1000000u).mUnit.empty());
}

TEST(InstrumentParamDescProxy, ResolvesIdsNamesAndEngineIndexes)
{
    const wrapperlib_test::LogLines log("parameters error\ninternal error\nmidi info\n");
    InstrumentParamDescProxy proxy;
    const int32_t instrument = MakeInstrument();
    ASSERT_TRUE(proxy.SetInstrumentIndexForSlot(1, instrument));
    ParameterDescriptors& tables = proxy.GetInstrumentParamDesc(1);

    EXPECT_EQ(proxy.GetDescriptor(1000002u).mName, "v2");
    EXPECT_EQ(proxy.GetDescriptor(0x80000000u + 1000001u).mName, "i1");
    EXPECT_EQ(proxy.GetDescriptor(1, 0x80000000u).mName, "i0");

    uint32_t slot = 0;
    EXPECT_TRUE(proxy.GetSlotIdFromParamId(0x80000000u + 1000001u, slot));
    EXPECT_EQ(slot, 1u);
    EXPECT_FALSE(proxy.GetSlotIdFromParamId(3000000u, slot));
    EXPECT_EQ(slot, 3u);
    EXPECT_TRUE(log.Contains("internal", "error",
                             "ParameterDescriptors.cpp:556 [ GetSlotIdFromParamId ] out of range slot id "));
    for (const char* value : {"[LOG] ## outSlotId = 3", "[LOG] ## mSlotToDescriptorsIndex.size() = 3"})
        EXPECT_TRUE(log.ContainsText(value)) << value;

    struct RangeCase
    {
        uint32_t index;
        bool hostVisible;
        bool outOfRange;
        uint32_t id;
    };
    for (const RangeCase c :
         {RangeCase{2, true, false, 1000002u}, RangeCase{3, true, true, 0},
          RangeCase{1, false, false, 0x80000000u + 1000001u}, RangeCase{2, false, true, 0}})
    {
        EXPECT_EQ(proxy.IsSlotParamIndexOutOfRange(1, c.index, c.hostVisible), c.outOfRange) << c.index;
        uint32_t id = 0;
        EXPECT_EQ(proxy.GetParamId(1, c.index, c.hostVisible, id), !c.outOfRange) << c.index;
        if (!c.outOfRange)
            EXPECT_EQ(id, c.id);
    }
    EXPECT_TRUE(
        log.Contains("parameters", "error", "InstrumentParamDescProxy: out of range vst param index "));
    EXPECT_TRUE(
        log.Contains("parameters", "error", "InstrumentParamDescProxy: out of range internal param index "));
    EXPECT_TRUE(log.Contains("parameters", "error", "[LOG] ## inSlotParamIdx = 3"));

    uint32_t id = 0;
    EXPECT_TRUE(proxy.FindParamIdByName(1, "i1", id));
    EXPECT_EQ(id, 0x80000001u);
    EXPECT_TRUE(proxy.FindParamIdByName(1, "v1xyz", 2, &id));
    EXPECT_EQ(id, 1u);
    EXPECT_EQ(proxy.GetFullParamIdByName(1, "i1"), 0x80000000u + 1000001u);
    EXPECT_FALSE(proxy.GetParamIdByName(1, "nothing").has_value());

    ASSERT_TRUE(tables.SetDescriptorPlugInsBinding(0x80000001u, 500));
    ASSERT_TRUE(tables.SetDescriptorPlugInsBinding(2, 501));
    EXPECT_TRUE(proxy.GetParamIdFromProcessorParamIndex(1, 500, id));
    EXPECT_EQ(id, 0x80000000u + 1000001u);
    EXPECT_TRUE(proxy.GetParamIdFromProcessorParamIndex(1, 501, id));
    EXPECT_EQ(id, 1000002u);
    EXPECT_FALSE(proxy.GetParamIdFromProcessorParamIndex(1, 502, id));

    tables.AddReservedMidiControllerParam("v1", 74);
    tables.AddChannelMidiControllerParam("v2", -1, 1);
    uint32_t index = 99;
    EXPECT_EQ(proxy.GetReservedMidiControllerParam(1, 74, index), 0);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(proxy.GetReservedMidiControllerParam(1, 75, index), 1);
    EXPECT_TRUE(log.Contains("midi", "info", "VST reserved not defined in parameter for steinberg id"));
    EXPECT_EQ(proxy.GetChannelMidiControllerParam(1, -1, 1, index), 0);
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(proxy.GetChannelMidiControllerParam(1, 0, 1, index), 1);

    proxy.SetDescriptorUnit(1000000u, "Hz");
    proxy.SetReversedLinkMaster(1000001u, 1000002u);
    EXPECT_EQ(tables.GetDescriptor(0).mUnit, "Hz");
    EXPECT_EQ(tables.GetDescriptor(1).mReversedLinkMasterId, 1000002u);
}

TEST(InstrumentParamDescProxy, FullNamesPickTheirSlot)
{
    const wrapperlib_test::LogLines log("parameters error\n");
    InstrumentParamDescProxy proxy;
    const int32_t zero = MakeInstrument();
    const int32_t one = MakeInstrument();
    ASSERT_TRUE(proxy.SetInstrumentIndexForSlot(0, zero));
    ASSERT_TRUE(proxy.SetInstrumentIndexForSlot(1, one));
    // Names of slot 0 that merely start like a slot prefix.
    ParameterDescriptors& slot0 = proxy.GetInstrumentParamDesc(0);
    for (const char* name : {"_Slot1v0", "_Slot_v0", "_Slot1"})
    {
        ParamDescriptor descriptor;
        descriptor.mName = name;
        slot0.AddVstDescriptor(descriptor, false);
    }

    struct Case
    {
        const char* name;
        bool found;
        uint32_t id;
    };
    const Case cases[] = {
        {"v2", true, 2},
        {"_Slot1_v2", true, 1000002u},
        {"_Slot1_i1", true, 0x80000000u + 1000001u},
        {"_Slot1v0", true, 3},    // digits not followed by "_": whole name, slot 0
        {"_Slot_v0", true, 4},    // no digits: whole name, slot 0
        {"_Slot1", true, 5},      // ends after the digits
        {"_Slot2_v0", false, 0},  // slot 2 is empty
        {"_Slot12_v0", false, 0}, // slot 12 does not exist
        {"_Slot99999999999_v0", false, 0},
        {"_Slot1_missing", false, 0},
    };
    for (const Case& c : cases)
    {
        uint32_t id = 0;
        EXPECT_EQ(proxy.GetParamIdFromFullName(c.name, id), c.found) << c.name;
        if (c.found)
            EXPECT_EQ(id, c.id) << c.name;
    }
    EXPECT_TRUE(log.Contains("parameters", "error", "[LOG] ## inSlotId = 12"));
}

TEST(InstrumentParamDescProxy, MidiHelperRange)
{
    EXPECT_TRUE(InstrumentParamDescProxy::IsInMidiHelperRange(100, 100));
    EXPECT_TRUE(InstrumentParamDescProxy::IsInMidiHelperRange(100, 2179));
    EXPECT_FALSE(InstrumentParamDescProxy::IsInMidiHelperRange(100, 2180));
    EXPECT_FALSE(InstrumentParamDescProxy::IsInMidiHelperRange(100, 99));
    EXPECT_FALSE(InstrumentParamDescProxy::IsInMidiHelperRange(0xFFFFFFFFu, 5));
}

} // namespace
