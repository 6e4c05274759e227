/*
 * Checks that the processor list finds entries by exact name, numbers them in the order they were
 * added, and answers an unknown name with a default entry and an error line in the log.
 */
#include <gtest/gtest.h>

#include "tests/wrapperlib/WrapperLogLines.h"
#include "wrapperlib/src/VelkaroProcessor/ProcessorDescriptors.h"

namespace
{

using Velkaro::WrapperLib::ProcessorDescriptors;

TEST(ProcessorDescriptors, FindsWholeNamesOnlyAndFallsBackToTheDefault)
{
    const wrapperlib_test::LogLines log("description error\n");
    ProcessorDescriptors descriptors; // a private list, not the process-wide one
    descriptors.Add("./libzamProcessor.so", "ZamMain", true);
    descriptors.Add("./libzamProcessor.so", "ZamMainFx", false);

    EXPECT_EQ(descriptors.FindByName("ZamMainFx").mIndex, 1);
    EXPECT_EQ(descriptors.FindByName("ZamMain").mIndex, 0);
    EXPECT_TRUE(descriptors.FindByName("ZamMain").mIsMain);
    // "Zam" begins both stored names, so a prefix search would wrongly find one.
    const auto& missing = descriptors.FindByName("Zam");
    EXPECT_EQ(missing.mIndex, -1);
    EXPECT_TRUE(missing.mName.empty());
    EXPECT_FALSE(missing.mIsMain);
    EXPECT_TRUE(log.Contains("description", "error", "ProcessorDescriptors: processor not found: Zam"));
    EXPECT_EQ(descriptors.FindMain()->mName, "ZamMain");
    EXPECT_TRUE(descriptors.Contains("ZamMainFx"));
    EXPECT_FALSE(descriptors.Contains(""));
}

} // namespace
