/*
 * Checks the arithmetic of a single timed move and the clock that feeds it, with no component
 * involved. The first Step starts the count, and later ones turn the time since then into a
 * position, which never passes the end. Step returns true on the tick that ends a move which had a
 * distance to go.
 */
#include <cstdint>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/actions/layout/AnimationClock.h"
#include "jucevelkarolib/src/actions/layout/MoveAnimation.h"

namespace
{

using Velkaro::JuceVelkaroLib::AnimationClock;
using Velkaro::JuceVelkaroLib::MoveAnimation;

MoveAnimation TestMove(int sx, int sy, int ex, int ey)
{
    MoveAnimation move;
    move.mStartX = sx;
    move.mStartY = sy;
    move.mEndX = ex;
    move.mEndY = ey;
    // Any index but -1 will do, since -1 is what a finished move leaves here.
    move.mItem = 1;
    return move;
}

TEST(MoveAnimationTest, PositionFollowsTheElapsedTime)
{
    // A move of 100 pixels right and 30 up over 500 ms, ticked at uneven
    // times from 1000 ms on.
    const struct
    {
        // Positions are cut, not rounded: at 1251 y is 100 - 30 * 251 / 500 = 84.94 and shows as
        // 84. At 1500 the end is reached but the move is still open; the first tick beyond it,
        // here 1517, finishes it.
        std::int64_t now;
        int x, y;
        bool finished;
    } ticks[] = {{1000, 0, 100, false}, {1100, 20, 94, false},  {1250, 50, 85, false}, {1251, 50, 84, false},
                 {1499, 99, 70, false}, {1500, 100, 70, false}, {1517, 100, 70, true}};
    MoveAnimation move = TestMove(0, 100, 100, 70);
    for (const auto& t : ticks)
    {
        int x = 0;
        int y = 0;
        EXPECT_EQ(move.Step(t.now, 500, x, y), t.finished) << t.now;
        EXPECT_EQ(x, t.x) << t.now;
        EXPECT_EQ(y, t.y) << t.now;
    }
    EXPECT_TRUE(move.IsFinished());
    EXPECT_EQ(move.mItem, -1);
}

TEST(MoveAnimationTest, NeverPassesItsEndAndEndsAtOnceWithoutDuration)
{
    MoveAnimation late = TestMove(10, 0, 0, 0);
    int x = 0;
    int y = 0;
    late.Step(5, 100, x, y);
    EXPECT_TRUE(late.Step(5000, 100, x, y));
    EXPECT_EQ(x, 0);

    for (const int duration : {0, -5})
    {
        MoveAnimation move = TestMove(0, 0, 40, 0);
        EXPECT_TRUE(move.Step(7, duration, x, y)) << duration;
        EXPECT_EQ(x, 40);
        EXPECT_TRUE(move.IsFinished());
    }

    MoveAnimation still = TestMove(3, 3, 3, 3);
    EXPECT_FALSE(still.Step(7, 100, x, y)) << "no displacement: no pending resize";
    EXPECT_TRUE(still.IsFinished());
}

TEST(MoveAnimationTest, ReversedMoveRunsBackFromWhereItIs)
{
    MoveAnimation move = TestMove(0, 0, 200, 0);
    int x = 0;
    int y = 0;
    // After 200 of 400 ms the move is at 100 of 200. Reversed there at 300, it needs the same 200
    // ms to return, so it is at 0 at 500.
    move.Step(100, 400, x, y);
    move.Step(300, 400, x, y);
    EXPECT_EQ(x, 100);
    move.Reverse(400);
    move.Step(300, 400, x, y);
    EXPECT_EQ(x, 100) << "turns back where it is";
    move.Step(500, 400, x, y);
    EXPECT_EQ(x, 0) << "back after the time it had travelled";
}

std::int64_t sAnimationTestNow = 0;

TEST(AnimationClockTest, SourceCanBeReplacedAndRestored)
{
    // The lambda captures nothing, which is why the time it returns lives outside the test.
    AnimationClock::SetSource([] { return sAnimationTestNow; });
    sAnimationTestNow = 1234;
    EXPECT_EQ(AnimationClock::NowMs(), 1234);
    AnimationClock::SetSource(nullptr);
    const std::int64_t a = AnimationClock::NowMs();
    EXPECT_GT(a, 0);
    EXPECT_GE(AnimationClock::NowMs(), a);
}

} // namespace
