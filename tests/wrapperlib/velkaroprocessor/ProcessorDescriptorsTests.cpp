/*
 * Checks the two lookups of a descriptor list filled through Add: FindByName compares whole names,
 * while FindByFullName searches the library paths for a piece of text. In these lists mIndex
 * follows the order of the Add calls, starting at 0. A lookup that finds nothing still yields a
 * usable record, with mIndex -1 and empty fields, and the tests read the error it logs through
 * LogLines.
 */
#include <gtest/gtest.h>

#include "tests/wrapperlib/WrapperLogLines.h"
#include "wrapperlib/src/velkaroprocessor/ProcessorDescriptors.h"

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
    // "Zam" begins both stored names, so a prefix or substring match would give index 0 here
    // instead of the default.
    const auto& missing = descriptors.FindByName("Zam");
    EXPECT_EQ(missing.mIndex, -1);
    EXPECT_TRUE(missing.mName.empty());
    EXPECT_FALSE(missing.mIsMain);
    EXPECT_TRUE(log.Contains("description", "error", "ProcessorDescriptors: processor not found: Zam"));
    EXPECT_EQ(descriptors.FindMain()->mName, "ZamMain");
    EXPECT_TRUE(descriptors.Contains("ZamMainFx"));
    EXPECT_FALSE(descriptors.Contains(""));
}

// An instrument loaded into a slot finds its engine by a piece of the
// library's file name: the first library, in contents order, that holds it.
TEST(ProcessorDescriptors, FindsAnEngineByAPieceOfItsLibraryName)
{
    ProcessorDescriptors descriptors;
    descriptors.Add("./libzamProcessor.so", "Zam", true);
    descriptors.Add("./libzamProcessorX.so", "X", false);
    struct Row
    {
        const char* name;
        int index;
    };
    // "zamProcessorX" skips record 0, whose path has ".so" right after "zamProcessor"; "Processor"
    // and the empty string occur in both paths, so record 0 wins.
    for (const Row& row : {Row{"zamProcessorX", 1}, Row{"zamProcessor", 0}, Row{"Processor", 0}, Row{"", 0},
                           Row{"libzamProcessorX.so", 1}})
        EXPECT_EQ(descriptors.FindByFullName(row.name).mIndex, row.index) << row.name;

    const wrapperlib_test::LogLines log("description error\n");
    const auto& missing = descriptors.FindByFullName("Tavorin");
    EXPECT_EQ(missing.mIndex, -1);
    EXPECT_TRUE(missing.mType.empty());
    EXPECT_TRUE(
        log.Contains("description", "error",
                     "The processor fullname has not been found in any libpath xml tags for Tavorin"));
    // The empty piece matched record 0 above, but here there is no path to hold it.
    ProcessorDescriptors none;
    EXPECT_EQ(none.FindByFullName("").mIndex, -1) << "no records: the default";
}

} // namespace
