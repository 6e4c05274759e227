/*
 * Checks the focus outline geometry through tables of rectangles with hand-written expected
 * results, plus one randomised run. The tables cover the stages separately: insetting a rectangle
 * from the frame border, normalising a list of rectangles in place, and turning a list into an
 * outline path. Paths are compared as lists of integer corners, which Corners extracts, and
 * ShowRects prints the rectangles when a check fails. The tests share no state, so they can run in
 * any order.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "jucevelkarolib/src/tutorials/TutoFocusGeometry.h"

namespace
{

namespace Geometry = Velkaro::JuceVelkaroLib::TutoFocusGeometry;
using Rect = juce::Rectangle<int>;
using Rects = std::vector<Rect>;

std::string ShowRects(const Rects& rects)
{
    std::string text;
    for (const Rect& r : rects)
        text += "(" + r.toString().toStdString() + ") ";
    return text;
}

// The corners of each sub-path of a path made of lines only.
std::vector<std::vector<juce::Point<int>>> Corners(const juce::Path& path)
{
    // Only start and line elements are recorded. A closing element adds no point, so a closed
    // rectangle yields four corners and not a repeated first one.
    std::vector<std::vector<juce::Point<int>>> subPaths;
    for (juce::Path::Iterator it(path); it.next();)
    {
        // The path stores floats. The casts truncate, which loses nothing while the corners are
        // whole numbers, as they are for integer rectangles of this size.
        const juce::Point<int> p(static_cast<int>(it.x1), static_cast<int>(it.y1));
        if (it.elementType == juce::Path::Iterator::startNewSubPath)
            subPaths.push_back({p});
        else if (it.elementType == juce::Path::Iterator::lineTo)
            subPaths.back().push_back(p);
    }
    return subPaths;
}

TEST(TutoFocusGeometry, InsetKeepsTheOutlineInsideTheFrame)
{
    // Rectangles are x, y, width, height, so a moved left or top edge must also shrink the size.
    // For {-20, 2, 100, 10} the right edge stays at 80 and the bottom at 12, giving {4, 4, 76, 8}.
    struct Case
    {
        Rect in;
        Rect out;
    };
    // An 800 x 600 frame.
    const Case cases[] = {
        {{0, 0, 200, 100}, {4, 4, 196, 96}},         // top-left corner
        {{300, 500, 500, 100}, {300, 500, 496, 96}}, // bottom-right corner
        {{10, 10, 50, 50}, {10, 10, 50, 50}},        // clear of every border
        {{5, 5, 10, 10}, {5, 5, 10, 10}},            // 5 is far enough
        {{4, 4, 10, 10}, {4, 4, 10, 10}},            // 4 - 4 = no inset
        {{-20, 2, 100, 10}, {4, 4, 76, 8}},          // partly off screen
        {{700, 100, 96, 50}, {700, 100, 92, 50}},    // within 4 of the right border
        {{700, 100, 95, 50}, {700, 100, 95, 50}},    // just clear of it
        {{100, 500, 50, 96}, {100, 500, 50, 92}},    // within 4 of the bottom border
        {{0, 100, 796, 50}, {4, 100, 792, 50}},      // clear of the right once moved off the left
        {{100, 0, 50, 596}, {100, 4, 50, 592}},      // clear of the bottom once moved off the top
    };
    for (const Case& c : cases)
        EXPECT_EQ(Geometry::InsetFromBorder(c.in, 800, 600), c.out) << c.in.toString();
}

TEST(TutoFocusGeometry, NormalisingMakesNeighboursMeetCornerToCorner)
{
    struct Case
    {
        const char* name;
        Rects in;
        Rects out;
    };
    // The bar spans y 10 to 30 and is widened to the column's right edge at 160. The column keeps
    // what lies above, y 0 to 10, and below, y 30 to 100.
    const Case cases[] = {
        {"single", {{1, 2, 3, 4}}, {{1, 2, 3, 4}}},
        {"a bar beside a column",
         {{10, 10, 100, 20}, {110, 0, 50, 100}},
         {{10, 10, 150, 20}, {110, 0, 50, 10}, {110, 30, 50, 70}}},
        {"stacked with the same width merge", {{0, 0, 10, 10}, {0, 10, 10, 5}}, {{0, 0, 10, 15}}},
        {"stacked, the upper one last", {{0, 10, 10, 5}, {0, 0, 10, 10}}, {{0, 0, 10, 15}}},
        {"side by side with the same height merge", {{0, 0, 10, 10}, {10, 0, 5, 10}}, {{0, 0, 15, 10}}},
        {"side by side, the left one last", {{10, 0, 5, 10}, {0, 0, 10, 10}}, {{0, 0, 15, 10}}},
        {"apart stay apart", {{0, 0, 10, 10}, {50, 50, 10, 10}}, {{0, 0, 10, 10}, {50, 50, 10, 10}}},
    };
    for (const Case& c : cases)
    {
        // Normalising changes its argument, so it gets a copy of the const table row.
        Rects rects = c.in;
        Geometry::NormaliseRectangles(rects);
        // Vector equality also compares order, so the expected lists fix the sequence of the
        // results.
        EXPECT_EQ(rects, c.out) << c.name << ": " << ShowRects(rects);
    }
}

TEST(TutoFocusGeometry, TheOutlineRunsClockwiseAroundEachCluster)
{
    struct Case
    {
        const char* name;
        Rects in;
        std::vector<std::vector<juce::Point<int>>> corners;
    };
    // Each expected walk starts at a bottom-left corner and goes up first, which is clockwise with
    // y growing downwards. Points where rectangles meet stay in the list even on a straight edge,
    // such as {160, 10} and {160, 30}.
    const Case cases[] = {
        {"one rectangle", {{10, 20, 30, 40}}, {{{10, 60}, {10, 20}, {40, 20}, {40, 60}}}},
        {"a bar beside a column",
         {{10, 10, 150, 20}, {110, 0, 50, 10}, {110, 30, 50, 70}},
         {{{10, 30},
           {10, 10},
           {110, 10},
           {110, 0},
           {160, 0},
           {160, 10},
           {160, 30},
           {160, 100},
           {110, 100},
           {110, 30}}}},
        {"two clusters",
         {{0, 0, 10, 10}, {50, 50, 10, 10}},
         {{{0, 10}, {0, 0}, {10, 0}, {10, 10}}, {{50, 60}, {50, 50}, {60, 50}, {60, 60}}}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Corners(Geometry::toOutlinePath(c.in)), c.corners) << c.name;
}

TEST(TutoFocusGeometry, EveryWalkEndsEvenOverRectanglesThatDoNotMeetEdgeToEdge)
{
    // Overlapping, unnormalised rectangles: the walk may never come back to
    // its start; it must stop within its bound all the same.
    std::mt19937 random(12345);
    // The small grid makes overlaps frequent, and sizes start at 1 so that no rectangle is empty.
    std::uniform_int_distribution<int> coordinate(0, 12);
    std::uniform_int_distribution<int> size(1, 6);
    std::uniform_int_distribution<int> count(2, 7);
    for (int round = 0; round < 3000; ++round)
    {
        Rects rects;
        const int n = count(random);
        for (int i = 0; i < n; ++i)
            rects.emplace_back(coordinate(random), coordinate(random), size(random), size(random));
        const auto subPaths = Corners(Geometry::toOutlinePath(rects));
        ASSERT_LE(subPaths.size(), rects.size()) << ShowRects(rects);
        // Corners records the starting point before any line, hence the one extra corner allowed
        // beyond the step bound.
        for (const auto& corners : subPaths)
            ASSERT_LE(corners.size(), Geometry::MaxWalkSteps(rects.size()) + 1) << ShowRects(rects);
    }
}

} // namespace
