#include <gtest/gtest.h>

#include "wrapperlib/src/remote/RemoteController.h"

namespace
{

using Velkaro::WrapperLib::RemoteController;

TEST(RemoteController, KeepsOneNameTablePerSlotAndServesNothingYet)
{
    RemoteController remote(nullptr, "tavorin-test");
    EXPECT_FALSE(remote.IsServing());
    EXPECT_EQ(remote.GetServiceName(), "tavorin-test");
    remote.SetParamId(0, "Cutoff", 12);
    remote.SetParamId(1, "Cutoff", 1000012);
    remote.SetParamId(3, "Cutoff", 99);
    EXPECT_EQ(remote.FindParamId(0, "Cutoff"), 12u);
    EXPECT_EQ(remote.FindParamId(1, "Cutoff"), 1000012u);
    EXPECT_FALSE(remote.FindParamId(3, "Cutoff").has_value());
    EXPECT_FALSE(remote.FindParamId(0, "cutoff").has_value());
    remote.ClearSlotTable(0);
    EXPECT_FALSE(remote.FindParamId(0, "Cutoff").has_value());
    EXPECT_EQ(remote.FindParamId(1, "Cutoff"), 1000012u);
}

} // namespace
