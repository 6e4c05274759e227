/*
 * Registers one extra instrument at run time and hands back its index, so a fixture can create
 * slot 1's parameters from it. The id constants mirror the order in which the descriptors are
 * added below: visible and internal parameters are numbered separately, both from offset 0. Adding
 * or moving a descriptor therefore means renumbering the constants, or tests address the wrong
 * parameter.
 */
#pragma once

// A part-slot instrument of our own for slot 1: two zones' sample records
// and engine paths and one folder table (sized as the product sizes them),
// polyphony and unison selectors, and the reserved voice-limit parameter.

#include "wrapperlib/src/params/InstrumentParamDescArray.h"
#include "wrapperlib/src/params/ParameterDescriptors.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velkaro::Testing
{

namespace PartSlotIds
{
constexpr std::uint32_t kSlot1 = 1000000u;
// The top bit keeps the two numberings apart: kLevel and kRecord1 share offset 0 and differ in
// this bit alone.
constexpr std::uint32_t kInternal = 0x80000000u;
constexpr std::uint32_t kLevel = kSlot1 + 0;
constexpr std::uint32_t kPolyphony = kSlot1 + 1;
constexpr std::uint32_t kUnison = kSlot1 + 2;
constexpr std::uint32_t kUnisonOn = kSlot1 + 3;
constexpr std::uint32_t kRecord1 = kInternal | (kSlot1 + 0);
constexpr std::uint32_t kPath1 = kInternal | (kSlot1 + 1);
constexpr std::uint32_t kRecord2 = kInternal | (kSlot1 + 2);
constexpr std::uint32_t kPath2 = kInternal | (kSlot1 + 3);
constexpr std::uint32_t kIndexer = kInternal | (kSlot1 + 4);
constexpr std::uint32_t kPolyLimiter = kInternal | (kSlot1 + 5);
} // namespace PartSlotIds

inline std::int32_t PartSlotInstrumentIndex()
{
    // A function-local static runs the lambda once, so repeated calls from many fixtures return
    // the same index instead of growing the array again.
    static const std::int32_t index = []
    {
        using WrapperLib::ParamDescriptor;
        using WrapperLib::ParamValue;
        auto* array = CSingleton<WrapperLib::InstrumentParamDescArray>::GetInstance();
        // The old count is the new entry's index: with 3 entries, at is 3 and the array grows to
        // 4.
        const std::size_t at = array->GetCount();
        array->Resize(at + 1);
        auto& tables = array->GetAt(at);
        const auto visible = [&tables](const std::string& name, float value, std::vector<std::string> items)
        {
            ParamDescriptor d;
            d.mName = d.mDisplayName = name;
            d.mDefaultValue = ParamValue(value);
            // Without items the parameter is not marked as a list; Level relies on this to serve
            // as the non-discrete case.
            if (!items.empty())
            {
                d.mIsList = true;
                d.CreateItemList(tables).mItemNames = std::move(items);
            }
            tables.AddVstDescriptor(d, false);
        };
        visible("Level", 0.5f, {});
        // Five items lie 0.25 apart on the normalised range, so 0.75 selects "8" and 1.0 selects
        // "16".
        visible("Polyphony", 0.0f, {"1", "2", "4", "8", "16"});
        visible("Unison", 0.0f, {"1", "2", "4"});
        visible("UnisonOn", 1.0f, {});
        const auto data = [&tables](const std::string& name, std::size_t size)
        {
            ParamDescriptor d;
            d.mName = d.mDisplayName = name;
            d.mDefaultValue = ParamValue(nullptr, size);
            tables.AddInternalDescriptor(d);
        };
        data("Zone1_UserSample", 297);
        data("Zone1_SamplePath", 0);
        data("Zone2_UserSample", 297);
        data("Zone2_SamplePath", 0);
        data("SamplesIndexer", 4296);
        ParamDescriptor limit;
        limit.mName = limit.mDisplayName = "PolyLimiter";
        limit.mDefaultValue = ParamValue(0.0f);
        tables.AddInternalDescriptor(limit);
        return static_cast<std::int32_t>(at);
    }();
    return index;
}

} // namespace Velkaro::Testing
