/*
 * Checks the table-driven curve on its own and then the registry that stores such curves by name.
 * The curve tests build a table directly, read it with Map and search it with Unmap, including
 * inputs off either end and NaN, and check which tables the constructor refuses. The registry
 * tests hand over ownership of a table and keep a raw pointer to recognise it when it is looked up
 * again.
 */
#include "basictools/math/mapping/TablePotardMapping.h"

#include "basictools/Exception.h"
#include "basictools/math/mapping/PotardMappingUtils.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace Velkaro::MappingTools
{
namespace
{

struct TablePoint
{
    bool mForward;
    float mInput;
    float mExpected;
};

TEST(TablePotardMapping, InterpolatesBetweenEvenlySpacedValues)
{
    // Three values sit at knob positions 0, 0.5 and 1. Position 0.75 is halfway through the second
    // segment, so Map gives 10 + 0.5 * 90 = 55, and Unmap(55) leads back to 0.75.
    const TablePotardMapping table({0.0f, 10.0f, 100.0f});
    const TablePoint points[] = {
        {true, 0.0f, 0.0f},    {true, 0.25f, 5.0f},   {true, 0.5f, 10.0f},  {true, 0.75f, 55.0f},
        {true, 1.0f, 100.0f},  {false, 55.0f, 0.75f}, {false, -3.0f, 0.0f}, {false, 100.0f, 1.0f},
        {false, 250.0f, 1.0f}, {false, 0.0f, 0.0f},   {false, 10.0f, 0.5f}, {false, 5.0f, 0.25f},
        {true, -1.0f, 0.0f},   {true, 2.0f, 100.0f},
    };
    for (const TablePoint& p : points)
    {
        const float result = p.mForward ? table.Map(p.mInput) : table.Unmap(p.mInput);
        EXPECT_NEAR(p.mExpected, result, 1e-5f) << (p.mForward ? "Map(" : "Unmap(") << p.mInput << ")";
    }
    // The table's own numbers come out unscaled, so a caller must not apply a range on top.
    EXPECT_TRUE(table.ReturnsPlainValues());
}

TEST(TablePotardMapping, OneValueTableIsConstant)
{
    // A single value has no segment to interpolate in. Unmap can then just pick a side: 0 up to
    // and including the value, 1 above it.
    const TablePotardMapping table({7.0f});
    for (float x : {0.0f, 0.3f, 1.0f})
        EXPECT_EQ(7.0f, table.Map(x));
    EXPECT_EQ(0.0f, table.Unmap(7.0f));
    EXPECT_EQ(0.0f, table.Unmap(6.0f));
    EXPECT_EQ(1.0f, table.Unmap(7.5f));
}

TEST(TablePotardMapping, KeepsTheValuesAndOneMoreCopyOfTheLast)
{
    const TablePotardMapping table({1.0f, 2.0f, 4.0f});
    EXPECT_EQ((std::vector<float>{1.0f, 2.0f, 4.0f, 4.0f}), table.GetTable());
    // The count leaves out the repeated last value, so it is one less than the size of GetTable().
    EXPECT_EQ(3u, table.GetValueCount());
}

TEST(TablePotardMapping, UnmapInvertsMap)
{
    // Uneven steps on both sides of 0 give segments of very different slope, and strictly
    // increasing values let Unmap find one position for each value.
    const TablePotardMapping table({-6.0f, -1.0f, 0.0f, 0.5f, 3.0f, 20.0f});
    for (int i = 0; i <= 100; ++i)
    {
        const float x = static_cast<float>(i) / 100.0f;
        EXPECT_NEAR(x, table.Unmap(table.Map(x)), 1e-5f) << x;
    }
}

TEST(TablePotardMapping, NaNKnobPositionReadsTheFirstValue)
{
    const TablePotardMapping table({2.0f, 3.0f});
    EXPECT_EQ(2.0f, table.Map(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(0.0f, table.Unmap(std::numeric_limits<float>::quiet_NaN()));
}

struct BadTable
{
    std::vector<float> mValues;
    const char* mMessage;
};

TEST(TablePotardMapping, RefusesEmptyAndNotStrictlyIncreasingTables)
{
    const BadTable cases[] = {
        {{}, "TablePotardMapping: empty table."},
        {{1.0f, 2.0f, 2.0f}, "TablePotardMapping: table is not striclty increasing."},
        {{3.0f, 1.0f}, "TablePotardMapping: table is not striclty increasing."},
        {{0.0f, std::numeric_limits<float>::quiet_NaN()},
         "TablePotardMapping: table is not striclty increasing."},
    };
    for (const BadTable& c : cases)
    {
        try
        {
            TablePotardMapping table(c.mValues);
            FAIL() << "accepted a table of " << c.mValues.size() << " values";
        }
        catch (const std::invalid_argument& e)
        {
            // Compares the whole text, so any change to the wording in the class shows up here.
            EXPECT_STREQ(c.mMessage, e.what());
        }
    }
}

TEST(TablePotardMappingRegistry, FindsRegisteredTablesByExactName)
{
    auto mapping = std::make_unique<TablePotardMapping>(std::vector<float>{0.0f, 1.0f});
    // Taken before the move, which leaves the unique_ptr empty. The registry then owns the object,
    // and this pointer serves for comparison.
    const TablePotardMapping* registered = mapping.get();
    // The registry outlasts a single test, so the names used here must differ between tests.
    PotardMappingUtils::RegisterTableMapping("RegistryTestCutoff", std::move(mapping));
    EXPECT_EQ(registered, PotardMappingUtils::FindTableMapping("RegistryTestCutoff"));
    EXPECT_EQ(nullptr, PotardMappingUtils::FindTableMapping("registrytestcutoff"));
    EXPECT_EQ(nullptr, PotardMappingUtils::FindTableMapping("RegistryTestMissing"));
}

TEST(TablePotardMappingRegistry, RefusesANameRegisteredTwiceAndKeepsTheFirst)
{
    auto first = std::make_unique<TablePotardMapping>(std::vector<float>{0.0f, 1.0f});
    const TablePotardMapping* kept = first.get();
    PotardMappingUtils::RegisterTableMapping("RegistryTestTwice", std::move(first));
    try
    {
        PotardMappingUtils::RegisterTableMapping(
            "RegistryTestTwice", std::make_unique<TablePotardMapping>(std::vector<float>{5.0f}));
        FAIL() << "registered a name twice";
    }
    catch (const CException& e)
    {
        EXPECT_EQ(0u,
                  std::string(e.what()).rfind("TablePotardMapping 'RegistryTestTwice' already exists.", 0))
            << e.what();
    }
    // The refused call must leave the earlier entry alone, since pointers to it may already be in
    // use.
    EXPECT_EQ(kept, PotardMappingUtils::FindTableMapping("RegistryTestTwice"));
}

} // namespace
} // namespace Velkaro::MappingTools
