/*
 * Checks how PackLayoutItems divides a length among items in a row, with a table of worked cases
 * and two tests for repeated and empty input. The helpers fill in the input fields, and the call
 * writes position, size and length back into the same vector. The written length is also the next
 * call's input, so a repeated call depends on the one before.
 */
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/actions/layout/LayoutPacking.h"

namespace
{

using Velkaro::JuceVelkaroLib::LayoutPackItem;
using Velkaro::JuceVelkaroLib::PackLayoutItems;

// The defaults describe a visible item without effective limits at scale 1, so a case spells out
// only what it tests.
LayoutPackItem PackItem(float length, bool visible = true, int minLength = 0, int maxLength = INT_MAX,
                        float scale = 1.0f)
{
    LayoutPackItem item;
    item.mLength = length;
    item.mVisible = visible;
    item.mMinLength = minLength;
    item.mMaxLength = maxLength;
    item.mScale = scale;
    item.mCurrentMain = static_cast<int>(length);
    item.mCurrentCross = 10;
    return item;
}

// The fixed item is placed at its base, 40, while its earlier length of 50 is what the others give
// up: 241 - 50 = 191, or 95.5 each.
LayoutPackItem FixedPackItem(float length, float base)
{
    LayoutPackItem item = PackItem(length);
    item.mFixed = true;
    item.mBaseLength = base;
    return item;
}

// The length follows the cross size: 20 long by 10 across becomes 20 * 20 / 10 = 40 at cross 20. A
// cross of 0 gives no ratio, so the length stays 20.
LayoutPackItem KeepRatioPackItem(float length, int cross)
{
    LayoutPackItem item = PackItem(length);
    item.mKeepRatio = true;
    item.mCurrentCross = cross;
    return item;
}

// Expected positions, sizes and lengths come from an independent Python
// reading of the packing rules (round half away from zero, carry to the next
// visible item), run once and stored here.
TEST(LayoutPackingTest, WidthsMatchTheReference)
{
    // In the first case 301 / 3 = 100.33 is placed as 100, the remainder makes the next 100.67 and
    // so 101, and the third is 100. Limits carry too, after multiplication by the scale: a minimum
    // of 80 * 2 = 160 takes 60 from the neighbour, leaving 40.
    const struct
    {
        std::string name;
        std::vector<LayoutPackItem> items;
        int main, cross;
        std::vector<std::pair<int, int>> placed; // (pos, size)
        // Minimum and maximum change the placed size but not the length. A hidden item is scaled
        // too but takes no room, so the next item gets the same position.
        std::vector<float> lengths;
    } cases[] = {
        {"rounding carry",
         {PackItem(100), PackItem(100), PackItem(100)},
         301,
         10,
         {{0, 100}, {100, 101}, {201, 100}},
         {100.3333f, 100.3333f, 100.3333f}},
        {"maximum",
         {PackItem(100, true, 0, 50), PackItem(100), PackItem(100)},
         300,
         10,
         {{0, 50}, {50, 150}, {200, 100}},
         {100, 100, 100}},
        {"hidden middle",
         {PackItem(100), PackItem(100, false), PackItem(100)},
         300,
         10,
         {{0, 150}, {150, 150}, {150, 150}},
         {150, 150, 150}},
        {"minimum x scale",
         {PackItem(100, true, 80, INT_MAX, 2.0f), PackItem(100, true, 0, INT_MAX, 2.0f),
          PackItem(100, true, 0, INT_MAX, 2.0f)},
         300,
         10,
         {{0, 160}, {160, 40}, {200, 100}},
         {100, 100, 100}},
        {"maximum x scale",
         {PackItem(100, true, 0, 30, 2.0f), PackItem(100, true, 0, INT_MAX, 2.0f),
          PackItem(100, true, 0, INT_MAX, 2.0f)},
         300,
         10,
         {{0, 60}, {60, 140}, {200, 100}},
         {100, 100, 100}},
        {"fixed and proportional",
         {FixedPackItem(50, 40), PackItem(100), PackItem(100)},
         241,
         10,
         {{0, 40}, {40, 96}, {136, 95}},
         {40, 95.5f, 95.5f}},
        {"no room", {PackItem(100), PackItem(100)}, 0, 10, {{0, 1}, {1, 0}}, {0.5f, 0.5f}},
        {"keep ratio",
         {KeepRatioPackItem(20, 10), PackItem(100), PackItem(100)},
         240,
         20,
         {{0, 40}, {40, 100}, {140, 100}},
         {40, 100, 100}},
        {"keep ratio without cross size",
         {KeepRatioPackItem(20, 0), PackItem(100), PackItem(100)},
         240,
         20,
         {{0, 20}, {20, 110}, {130, 110}},
         {20, 110, 110}},
    };
    // Copied by value because packing changes the items and the table is const.
    for (auto c : cases)
    {
        PackLayoutItems(c.items, c.main, c.cross);
        ASSERT_EQ(c.items.size(), c.placed.size()) << c.name;
        for (std::size_t i = 0; i < c.items.size(); ++i)
        {
            EXPECT_EQ(c.items[i].mPos, c.placed[i].first) << c.name << " item " << i;
            EXPECT_EQ(c.items[i].mSize, c.placed[i].second) << c.name << " item " << i;
            EXPECT_NEAR(c.items[i].mLength, c.lengths[i], 1e-3) << c.name << " item " << i;
        }
    }
}

TEST(LayoutPackingTest, ProportionsComeBackWhenRoomReturns)
{
    std::vector<LayoutPackItem> items{PackItem(100), PackItem(300)};
    // With no room the lengths still add up to 1, as 0.25 and 0.75; if both fell to 0, the ratio
    // of 1 to 3 would be lost.
    PackLayoutItems(items, 0, 10);
    EXPECT_NEAR(items[0].mLength + items[1].mLength, 1.0f, 1e-6);
    PackLayoutItems(items, 400, 10);
    EXPECT_EQ(items[0].mSize, 100);
    EXPECT_EQ(items[1].mSize, 300);
}

TEST(LayoutPackingTest, EmptyListIsLeftAlone)
{
    std::vector<LayoutPackItem> items;
    PackLayoutItems(items, 300, 10);
    EXPECT_TRUE(items.empty());
}

} // namespace
