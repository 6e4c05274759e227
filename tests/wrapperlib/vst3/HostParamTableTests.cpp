#include <gtest/gtest.h>

#include "wrapperlib/src/params/VstParam.h"
#include "wrapperlib/src/vst3/collaborators/HostParamTable.h"

#include "pluginterfaces/base/smartpointer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Velkaro::WrapperLib::HostParamTable;
using Velkaro::WrapperLib::ParamDescriptor;
using Velkaro::WrapperLib::VstParam;

// A host-visible table whose parameters at the given places are fixed (not
// automatable), and the parameters made for it.
struct MadeTable
{
    explicit MadeTable(std::uint32_t count, std::uint32_t fixedEvery = 0) : visibles(count)
    {
        for (std::uint32_t id = 0; id < count; ++id)
        {
            const bool fixed = fixedEvery != 0 && id % fixedEvery == 0;
            visibles[id].mVstFlags = fixed ? 0 : ParamDescriptor::kVstCanAutomate;
            made.push_back(Steinberg::owned(new VstParam(id, false, "P" + std::to_string(id), "",
                                                         visibles[id].mVstFlags, 0.0f, {}, 0, {})));
        }
    }
    std::vector<ParamDescriptor> visibles;
    std::vector<Steinberg::IPtr<VstParam>> made;
};

// Two instances of one table hold one host order of the process, each with
// its own parameters; a table of another order holds its own.
TEST(HostParamTable, InstancesOfOneTableShareTheirHostOrder)
{
    MadeTable one(40, 3);
    MadeTable two(40, 3);
    MadeTable other(40, 4);
    HostParamTable first;
    HostParamTable second;
    HostParamTable third;
    first.Fill(one.visibles, one.made);
    second.Fill(two.visibles, two.made);
    third.Fill(other.visibles, other.made);
    ASSERT_NE(first.HostOrder(), nullptr);
    EXPECT_EQ(first.HostOrder(), second.HostOrder());
    EXPECT_NE(third.HostOrder(), first.HostOrder());

    const std::vector<std::uint32_t> order = HostParamTable::HostOrderOf(one.visibles);
    ASSERT_EQ(first.HostCount(), order.size());
    for (std::size_t rank = 0; rank < order.size(); ++rank)
    {
        SCOPED_TRACE(rank);
        EXPECT_EQ(first.InHostOrder(rank), one.made[order[rank]].get());
        EXPECT_EQ(second.InHostOrder(rank), two.made[order[rank]].get());
        EXPECT_EQ(first.Find(order[rank]), one.made[order[rank]].get());
    }
}

// The table holds its parameters' creation references: they outlive the
// list they came in, and go when it is cleared; the last holder's end frees
// the shared order.
TEST(HostParamTable, TheTableHoldsItsParametersAndTheLastHolderFreesTheOrder)
{
    std::weak_ptr<const HostParamTable::Order> order;
    {
        HostParamTable first;
        HostParamTable second;
        {
            MadeTable one(10, 2);
            first.Fill(one.visibles, one.made);
            MadeTable two(10, 2);
            second.Fill(two.visibles, std::move(two.made));
            for (const auto& param : one.made)
                EXPECT_EQ(param->getRefCount(), 2u);
        }
        ASSERT_EQ(first.HostCount(), 10u);
        EXPECT_EQ(first.InHostOrder(0)->getRefCount(), 1u);
        EXPECT_EQ(first.InHostOrder(9)->GetName(), "P8");
        order = first.HostOrder();
        first.Clear();
        EXPECT_EQ(first.HostCount(), 0u);
        EXPECT_EQ(first.Find(0), nullptr);
        EXPECT_FALSE(order.expired());
    }
    EXPECT_TRUE(order.expired());
}

// A table filled while another instance of it lets its order go is whole.
TEST(HostParamTable, ATableFilledWhileAnotherIsClearedIsWhole)
{
    MadeTable kept(200, 5);
    std::atomic<bool> stop{false};
    std::thread clearer(
        [&]
        {
            MadeTable other(200, 5);
            while (!stop.load())
            {
                HostParamTable table;
                table.Fill(other.visibles, other.made);
            }
        });
    const std::vector<std::uint32_t> order = HostParamTable::HostOrderOf(kept.visibles);
    for (int round = 0; round < 300; ++round)
    {
        HostParamTable table;
        table.Fill(kept.visibles, kept.made);
        ASSERT_EQ(table.HostCount(), order.size());
        for (std::size_t rank = 0; rank < order.size(); ++rank)
            ASSERT_EQ(table.InHostOrder(rank), kept.made[order[rank]].get()) << rank;
    }
    stop.store(true);
    clearer.join();
}

} // namespace
