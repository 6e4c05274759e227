/*
 * Checks a simulated cable at three levels: the chain of particles, the stepping that moves it,
 * and the style that draws it. A typical test sets fields of a physics struct, builds a cable on
 * its address, calls Update with timestamps in milliseconds and then reads the particles or the
 * style's alpha. Time reaches the simulation only through those timestamps, so no test waits on a
 * clock. On the drawing side GetCableBounds lays the style over the particles, HasMoved compares
 * later positions with that layout, and UpdateIfMoved renews it when the difference is large
 * enough. Shade, stroke and step arithmetic is checked directly, without a moving cable.
 */
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "appearance/AppearanceFixture.h"
#include "jucevelkarolib/src/widgets/cables/Cable.h"

namespace
{

using Velkaro::JuceVelkaroLib::Cable;
using Velkaro::JuceVelkaroLib::CableParticle;
using Velkaro::JuceVelkaroLib::CableStyle;
using Velkaro::WrapperLib::SCablePhysics;

// Tests that build a cable or a style derive from this fixture, while the pure arithmetic and the
// bare particle chain further down use plain TEST.
class CableTest : public AppearanceTest::Fixture
{
protected:
    // Cables keep the address of this struct and read it again on later updates, so a test can
    // move the finger or change a force between two calls. As a member it outlives the cables,
    // which are locals of the test bodies.
    SCablePhysics mPhysics;
};

TEST_F(CableTest, NewCableLiesOnTheStraightLineWithSagWeightsPeakingInTheMiddle)
{
    // A length of 390 carries 40 particles, so there are 39 gaps of exactly 10 and the positions
    // can be compared without a tolerance.
    Cable cable("Cable", &mPhysics, 0, 0, 390, 0);
    const auto& particles = cable.GetParticles();
    ASSERT_EQ(particles.size(), 40u);
    EXPECT_EQ(cable.GetStyle().GetThickness(), 5);
    for (std::size_t i = 0; i < particles.size(); ++i)
    {
        EXPECT_EQ(particles[i].GetPosition().x, 10.0 * static_cast<double>(i)) << i;
        EXPECT_DOUBLE_EQ(particles[i].GetPosition().y, 0.0) << i;
        // Only the two end particles are fixed; they stand for the plugs, and forces act on the
        // rest.
        EXPECT_EQ(particles[i].IsMovable(), i != 0 && i != 39) << i;
        // The links are addresses of elements in the cable's own vector, so anything that
        // reallocates or reorders that vector after linking would leave them dangling.
        EXPECT_EQ(particles[i].GetPrevious(), i == 0 ? nullptr : &particles[i - 1]) << i;
        EXPECT_EQ(particles[i].GetNext(), i == 39 ? nullptr : &particles[i + 1]) << i;
    }
    // The weight depends on the distance from the middle index 19.5 as a share of 19.5. At either
    // end that share is 1, so the root is 0. With an even count no particle sits on the middle
    // itself, so 19 and 20 share a peak just under 50.
    EXPECT_DOUBLE_EQ(particles.front().GetSagWeight(), 0.0);
    EXPECT_DOUBLE_EQ(particles.back().GetSagWeight(), 0.0);
    // 50 · sqrt(1 − (0.5 / 19.5)²)
    EXPECT_NEAR(particles[19].GetSagWeight(), 49.9836, 1e-3);
    EXPECT_NEAR(particles[20].GetSagWeight(), 49.9836, 1e-3);
    EXPECT_DOUBLE_EQ(particles[0].GetMass(), 0.01);
    EXPECT_DOUBLE_EQ(particles[0].GetInverseMass(), 100.0);
    EXPECT_DOUBLE_EQ(cable.GetStraightLength(), 390.0);
    EXPECT_DOUBLE_EQ(cable.GetTensionFactor(), 0.9);
}

TEST_F(CableTest, TensionDriftsAThousandthOfTheWayToThePhysicsTensionPerStep)
{
    Cable cable("Cable", &mPhysics, 0, 0, 390, 0);
    double expected = 0.9;
    const struct
    {
        // The cable turns the time since its previous update into steps. A first update at 10
        // gives one step, 40 comes 30 ms later and gives three, and a repeated 40 has no elapsed
        // time but still gives the minimum of one.
        std::int32_t now;
        int steps;
    } updates[] = {{10, 1}, {40, 3}, {40, 1}};
    for (const auto& u : updates)
    {
        cable.Update(u.now);
        // The gap is taken afresh in each step, so three steps are not the same as one step of
        // three thousandths. The tolerance of 1e-12 is tight enough to tell them apart.
        for (int i = 0; i < u.steps; ++i)
            expected += 0.001 * (mPhysics.mCableTension - expected);
        EXPECT_NEAR(cable.GetTensionFactor(), expected, 1e-12) << u.now;
    }
}

TEST_F(CableTest, GravityMakesTheInnerParticlesHangWhileTheEndsStayPut)
{
    // The default finger rests near the start plug and would push it aside.
    mPhysics.mFingerX = -4000.0;
    mPhysics.mFingerY = -4000.0;
    Cable cable("Cable", &mPhysics, 0, 0, 390, 0);
    std::int32_t now = 0;
    // Each update is 20 ms after the last and so runs two steps, about forty in all, enough for
    // each inner particle to leave the line.
    for (int i = 0; i < 20; ++i)
        cable.Update(now += 20);

    const auto& particles = cable.GetParticles();
    EXPECT_EQ(particles.front().GetPosition(), (CableParticle::Vector{0.0, 0.0}));
    EXPECT_EQ(particles.back().GetPosition(), (CableParticle::Vector{390.0, 0.0}));
    // Writing i + 1 < size() leaves out the fixed last particle and avoids subtracting from an
    // unsigned size.
    for (std::size_t i = 1; i + 1 < particles.size(); ++i)
        EXPECT_GT(particles[i].GetPosition().y, 0.0) << i;
    // The chain is symmetric, so the middle hangs lowest.
    EXPECT_GT(particles[19].GetPosition().y, particles[5].GetPosition().y);
    // Indices 10 and 29 add up to 39, which makes them mirror images about the middle. A small
    // tolerance is needed because the chain is solved in one order and rounding differs between
    // the halves.
    EXPECT_NEAR(particles[10].GetPosition().y, particles[29].GetPosition().y, 1e-6);
}

TEST_F(CableTest, ANegligibleMassKeepsTheCableStraight)
{
    // A mass this small gets an inverse mass of 0 instead of a huge reciprocal. A particle with
    // inverse mass 0 does not respond to forces, so even the hundred steps of the update at 2000
    // leave y at exactly 0.
    mPhysics.mMass = 1e-26;
    Cable cable("Cable", &mPhysics, 0, 0, 390, 0);
    EXPECT_DOUBLE_EQ(cable.GetParticles()[5].GetInverseMass(), 0.0);
    cable.Update(2000);
    for (const auto& particle : cable.GetParticles())
        EXPECT_DOUBLE_EQ(particle.GetPosition().y, 0.0);
}

// Bending pushes both neighbours of a bent particle; the forces follow the
// two-sided law, computed here from each side's own directions.
TEST(CableBending, ABentParticlePushesItsNeighboursAndAStraightOrStiffnessFreeOneDoesNot)
{
    using Vector = CableParticle::Vector;
    // Directions shorter than the minimum length become the zero vector, which avoids a division
    // by zero when two particles coincide.
    auto unit = [](Vector v)
    {
        const double length = std::sqrt(v.x * v.x + v.y * v.y);
        return length < CableParticle::kMinimumLength ? Vector{} : Vector{v.x / length, v.y / length};
    };
    struct Case
    {
        Vector previous, middle, next;
        double stiffness;
    };
    // In the first case the chain turns a right angle with stiffness 2. The directions are u = (1,
    // 0) and v = (0, 1), so s1 = 2 and the next particle is pushed by (2, 0). From the other side
    // s2 = -2 and the previous one is pushed by (0, -2). Both pushes open the bend. The third case
    // is collinear, so its cross products are 0, and the fourth has no stiffness.
    const Case cases[] = {{{0, 0}, {10, 0}, {10, 10}, 2.0},
                          {{0, 0}, {10, 0}, {20, 3}, 0.5},
                          {{0, 0}, {10, 0}, {20, 0}, 2.0},
                          {{0, 0}, {10, 0}, {10, 10}, 0.0}};
    for (const Case& c : cases)
    {
        CableParticle chain[3];
        const Vector at[3] = {c.previous, c.middle, c.next};
        // The particles get no physics struct: bending needs only positions, links and the
        // stiffness set below.
        for (int i = 0; i < 3; ++i)
            chain[i].Init(nullptr, at[i].x, at[i].y, 0.0, 1.0);
        // Both links of the middle particle must be set before ApplyBending, since it reads the
        // positions of both neighbours and adds force to them.
        chain[0].SetNext(&chain[1]);
        chain[1].SetPrevious(&chain[0]);
        chain[1].SetNext(&chain[2]);
        chain[2].SetPrevious(&chain[1]);
        chain[1].SetBendingStiffness(c.stiffness);
        chain[1].ApplyBending();

        const Vector u = unit(c.middle - c.previous);
        const Vector v = unit(c.next - c.middle);
        const Vector a = unit(c.middle - c.next);
        const Vector b = unit(c.previous - c.middle);
        const double s1 = (u.x * v.y - u.y * v.x) * c.stiffness;
        const double s2 = (a.x * b.y - a.y * b.x) * c.stiffness;
        const Vector toNext = Vector(v.y, -v.x) * s1;
        const Vector toPrevious = Vector(b.y, -b.x) * s2;
        EXPECT_DOUBLE_EQ(chain[2].GetExternalForce().x, toNext.x) << c.stiffness;
        EXPECT_DOUBLE_EQ(chain[2].GetExternalForce().y, toNext.y) << c.stiffness;
        EXPECT_DOUBLE_EQ(chain[0].GetExternalForce().x, toPrevious.x) << c.stiffness;
        EXPECT_DOUBLE_EQ(chain[0].GetExternalForce().y, toPrevious.y) << c.stiffness;
        EXPECT_EQ(chain[1].GetExternalForce(), Vector{}) << "the bent particle itself gets nothing";
    }
}

TEST(CableSteps, OneStepStandsForTenMillisecondsWithinOneToAHundred)
{
    // Elapsed time is divided by ten and truncated, so 19 gives 1 and 25 gives 2, then held
    // between 1 and 100. The lower bound also catches a clock that runs backwards, as with -30.
    // The upper one keeps a long pause, here a whole day, from running millions of steps in one
    // update.
    const struct
    {
        std::int64_t elapsed;
        std::int64_t steps;
    } cases[] = {{0, 1}, {5, 1}, {19, 1}, {25, 2}, {999, 99}, {2000, 100}, {86400000, 100}, {-30, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(Cable::StepsFor(c.elapsed), c.steps) << c.elapsed;
}

TEST_F(CableTest, TheFingerPushesTheCableAway)
{
    // The copy is made before the finger is placed, so the two cables read separate structs and
    // the finger set below affects only the second.
    SCablePhysics noFinger = mPhysics;
    noFinger.mFingerActive = false;
    Cable free("Free", &noFinger, 0, 0, 390, 0);
    free.SetMouseHeld(true);
    mPhysics.mFingerX = 195.0;
    mPhysics.mFingerY = 8.0; // just below the middle
    Cable pushed("Pushed", &mPhysics, 0, 0, 390, 0);
    std::int32_t now = 0;
    for (int i = 0; i < 10; ++i)
    {
        now += 20;
        free.Update(now);
        pushed.Update(now);
    }
    // y grows downwards, so a finger below the line pushes the cable up, to a smaller y than the
    // free cable has under the same gravity.
    EXPECT_LT(pushed.GetParticles()[19].GetPosition().y, free.GetParticles()[19].GetPosition().y);
}

TEST_F(CableTest, MoveEndDragsTheInnerParticlesInProportion)
{
    Cable cable("Cable", &mPhysics, 0, 0, 390, 0);
    // The end shifts by (78, 39), and particle k takes k/39 of that, which is (2k, k). Particle 5
    // therefore goes from (50, 0) to (60, 5). The numbers divide evenly, which permits exact
    // comparison.
    cable.MoveEnd(390 + 78, 39);
    const auto& particles = cable.GetParticles();
    EXPECT_EQ(particles.back().GetPosition(), (CableParticle::Vector{468.0, 39.0}));
    EXPECT_EQ(particles.front().GetPosition(), (CableParticle::Vector{0.0, 0.0}));
    for (std::size_t k = 1; k + 1 < particles.size(); ++k)
    {
        EXPECT_EQ(particles[k].GetPosition().x, 10.0 * k + 2.0 * k) << k;
        EXPECT_EQ(particles[k].GetPosition().y, 1.0 * k) << k;
    }
    // The straight length is measured again from the new ends; it does not stay at the 390 the
    // cable was built with.
    EXPECT_NEAR(cable.GetStraightLength(), std::hypot(468.0, 39.0), 1e-9);
}

struct HoverCase
{
    const char* label;
    juce::Point<double> finger;
    float alphaAfter;
    bool held = false;
};

class CableHoverFade : public CableTest, public ::testing::WithParamInterface<HoverCase>
{
};

TEST_P(CableHoverFade, FadesOnlyWhileThePointerRestsOnTheCableAwayFromThePlugs)
{
    // An inactive finger no longer pushes the chain, but its position still counts as the pointer
    // for hovering.
    mPhysics.mFingerActive = false;
    mPhysics.mFingerX = GetParam().finger.x;
    mPhysics.mFingerY = GetParam().finger.y;
    mPhysics.mGravity = 0.0; // keep the chain on its line
    Cable cable("Cable", &mPhysics, 0, 0, 390, 0);
    cable.SetMouseHeld(GetParam().held);
    std::int32_t now = 1000;
    // Forty updates cover 800 ms. Even if the full 300 ms wait takes fifteen of them, more remain
    // than the eight tenths between 1.0 and 0.2, so the alpha has settled when it is read.
    for (int i = 0; i < 40; ++i)
        cable.Update(now += 20);
    EXPECT_NEAR(cable.GetStyle().getAlpha(), GetParam().alphaAfter, 0.01f);
}

// The start plug's reach includes its edge: 20.0 away still prevents the fade, 20.5 does not. A
// held cable stays fully opaque even with the pointer on it. The labels become test names, so they
// may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Pointer, CableHoverFade,
                         ::testing::Values(HoverCase{"OnTheMiddle", {195.0, 5.0}, 0.2f},
                                           HoverCase{"FarAway", {195.0, 300.0}, 0.8f},
                                           HoverCase{"NearTheStartPlug", {10.0, 0.0}, 0.8f},
                                           HoverCase{"AtTheStartPlugsReach", {20.0, 0.0}, 0.8f},
                                           HoverCase{"JustPastTheStartPlugsReach", {20.5, 0.0}, 0.2f},
                                           HoverCase{"NearTheEndPlug", {385.0, 3.0}, 0.8f},
                                           HoverCase{"HeldByTheMouse", {195.0, 5.0}, 1.0f, true}),
                         [](const ::testing::TestParamInfo<HoverCase>& info)
                         { return std::string(info.param.label); });

TEST_F(CableTest, HoverFadeWaitsThreeHundredMillisecondsBeforeFading)
{
    mPhysics.mFingerActive = false;
    mPhysics.mGravity = 0.0;
    mPhysics.mFingerX = 195.0;
    mPhysics.mFingerY = 300.0;
    Cable cable("Cable", &mPhysics, 0, 0, 390, 0);
    cable.Update(1000); // not hovered: 1.0 → 0.8, last time not hovered 1000
    EXPECT_NEAR(cable.GetStyle().getAlpha(), 0.8f, 0.01f);
    mPhysics.mFingerX = 195.0;
    mPhysics.mFingerY = 5.0;
    // Exactly 300 ms after the last time without hover is still too early; the wait must be
    // exceeded, which happens at 1301.
    cable.Update(1300);
    EXPECT_NEAR(cable.GetStyle().getAlpha(), 0.8f, 0.01f);
    cable.Update(1301);
    EXPECT_NEAR(cable.GetStyle().getAlpha(), 0.7f, 0.01f);
    // Down a tenth per update to 0.2, then back up a tenth per update once
    // the pointer has left.
    for (const float alpha : {0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.2f})
    {
        // The timestamp stays the same on purpose: the fade moves per update, not per elapsed
        // millisecond. The repeated 0.2 at the end of the list shows that the fade stops there.
        cable.Update(1310);
        EXPECT_NEAR(cable.GetStyle().getAlpha(), alpha, 0.01f);
    }
    mPhysics.mFingerY = 300.0;
    for (const float alpha : {0.3f, 0.4f})
    {
        cable.Update(1320);
        EXPECT_NEAR(cable.GetStyle().getAlpha(), alpha, 0.01f);
    }
}

TEST_F(CableTest, BlackGivesABlackShadeTableAndAMidGreyHighlight)
{
    CableStyle style("Style", 5, 40);
    style.SetColour(juce::Colours::black);
    for (std::size_t i = 0; i < CableStyle::kShadeCount; ++i)
        EXPECT_EQ(style.GetShade(i).getARGB(), 0xFF000000u) << i;
    // Each channel moves 128/255 of the way to white, so 0 becomes 128, or 0x80.
    EXPECT_EQ(style.GetLightColour().getARGB(), 0xFF808080u);
}

TEST_F(CableTest, ShadesRunFromTheDarkToTheLightColour)
{
    CableStyle style("Style", 5, 40);
    const juce::Colour colour(0xFF4060A0u);
    style.SetColour(colour);
    const juce::Colour dark = colour.withMultipliedBrightness(0.5f);
    const juce::Colour light = colour.withMultipliedBrightness(2.0f).withMultipliedSaturation(0.5f);
    EXPECT_EQ(style.GetShade(0).getARGB(), dark.getARGB());
    EXPECT_EQ(style.GetShade(255).getARGB(), light.getARGB());
    // Blue is the strongest channel of this colour. Doubling the brightness is capped at full, so
    // blue climbs from about 80 in the dark colour to 255 in the light one, and it must never step
    // back between neighbours.
    for (std::size_t i = 1; i < CableStyle::kShadeCount; ++i)
        EXPECT_GE(style.GetShade(i).getBlue(), style.GetShade(i - 1).getBlue()) << i;
    // 64 − trunc((64 − 255) × 128 / 255) = 64 + 95
    EXPECT_EQ(style.GetLightColour().getRed(), 159);
}

TEST(CableStrokes, ThicknessGivesTheNestedStrokesWidthsAndShades)
{
    // The outermost stroke is two thirds of the thickness wide and each further one is a pixel
    // narrower: thickness 5 gives 10/3, 7/3 and 4/3. The first takes the darkest shade and, where
    // there are several, the last takes the lightest. A single stroke stays at shade 0.
    struct Case
    {
        int thickness;
        std::vector<float> widths;
        std::vector<int> shades;
    } cases[] = {
        {5, {10.0f / 3.0f, 7.0f / 3.0f, 4.0f / 3.0f}, {0, 170, 255}},
        {1, {2.0f / 3.0f}, {0}},
        {2, {4.0f / 3.0f}, {0}},
        {8, {16.0f / 3.0f, 13.0f / 3.0f, 10.0f / 3.0f, 7.0f / 3.0f}, {0, 85, 170, 255}},
    };
    for (const auto& c : cases)
    {
        // The count has to match before the loop runs, because the loop indexes the expected
        // vectors by stroke number.
        ASSERT_EQ(CableStyle::StrokeCount(c.thickness), static_cast<int>(c.widths.size())) << c.thickness;
        for (int j = 0; j < CableStyle::StrokeCount(c.thickness); ++j)
        {
            EXPECT_NEAR(CableStyle::StrokeWidth(j, c.thickness), c.widths[static_cast<std::size_t>(j)], 1e-5f)
                << c.thickness << " stroke " << j;
            EXPECT_EQ(CableStyle::StrokeShadeIndex(j, c.thickness), c.shades[static_cast<std::size_t>(j)])
                << c.thickness << " stroke " << j;
        }
    }
}

TEST_F(CableTest, HasMovedAddsTheRootsOfThePerPointDisplacements)
{
    // Positions are rounded to whole pixels first, so shifts of 0.4 vanish. Then the square root
    // of each point's distance is summed, and the total must reach 11. Ten points one pixel off
    // give 10 and do not count, eleven do. One point 121 off gives 11, while 120 gives 10.95 and
    // falls short.
    struct Case
    {
        const char* label;
        std::vector<std::pair<std::size_t, juce::Point<double>>> moves; // particle index, shift
        bool moved;
    } cases[] = {
        {"StillRoundsToItsPoints", {{3, {0.4, 0.0}}, {7, {0.0, -0.4}}}, false},
        {"TenParticlesOnePixelOff",
         {{1, {1, 0}},
          {2, {1, 0}},
          {3, {1, 0}},
          {4, {1, 0}},
          {5, {1, 0}},
          {6, {1, 0}},
          {7, {1, 0}},
          {8, {1, 0}},
          {9, {1, 0}},
          {10, {1, 0}}},
         false},
        {"ElevenParticlesOnePixelOff",
         {{1, {1, 0}},
          {2, {1, 0}},
          {3, {1, 0}},
          {4, {1, 0}},
          {5, {1, 0}},
          {6, {1, 0}},
          {7, {1, 0}},
          {8, {1, 0}},
          {9, {1, 0}},
          {10, {1, 0}},
          {11, {0, 1}}},
         true},
        {"OneParticle121PixelsOff", {{20, {121, 0}}}, true},
        {"OneParticle120PixelsOff", {{20, {120, 0}}}, false},
    };
    for (const auto& c : cases)
    {
        Cable cable("Cable", &mPhysics, 0, 0, 390, 0);
        // This records the points that HasMoved compares against, so it has to come before the
        // shifts.
        cable.GetStyle().GetCableBounds(cable.GetParticles());
        for (const auto& [index, shift] : c.moves)
            cable.GetParticles()[index].MoveBy(shift.x, shift.y);
        EXPECT_EQ(cable.GetStyle().HasMoved(cable.GetParticles()), c.moved) << c.label;
    }
}

TEST_F(CableTest, CableBoundsFollowTheChainWithAMargin)
{
    Cable cable("Cable", &mPhysics, 20, 50, 176, 50);
    cable.GetStyle().GetCableBounds(cable.GetParticles());
    // The margin is 10 on each side: the chain spans x 20 to 176, so the width is 156 + 20 = 176
    // and the height is 0 + 20. The path is relative to the widget, which is why it starts at (10,
    // 10).
    EXPECT_EQ(cable.GetStyle().getBounds(), juce::Rectangle<int>(10, 40, 176, 20));
    EXPECT_EQ(cable.GetStyle().GetPoints().front(), juce::Point<int>(20, 50));
    EXPECT_EQ(cable.GetStyle().GetPath().getBounds(), juce::Rectangle<float>(10.0f, 10.0f, 156.0f, 0.0f));

    // A move too small to matter leaves the widget as it is.
    cable.UpdateIfMoved();
    EXPECT_EQ(cable.GetStyle().getBounds(), juce::Rectangle<int>(10, 40, 176, 20));

    cable.MoveEnd(176, 150);
    cable.UpdateIfMoved();
    // The end dropped by 100, so the height grows from 20 to 120 while the top and the width stay.
    EXPECT_EQ(cable.GetStyle().getBounds(), juce::Rectangle<int>(10, 40, 176, 120));
}

TEST_F(CableTest, PaintsATubeAlongThePathAndNothingElse)
{
    Cable cable("Cable", &mPhysics, 20, 50, 180, 50);
    cable.SetColour(juce::Colour(0xFFD02020u));
    cable.GetStyle().GetCableBounds(cable.GetParticles());
    CableStyle& style = cable.GetStyle();
    ASSERT_EQ(style.getBounds(), juce::Rectangle<int>(10, 40, 180, 20));

    juce::Image image(juce::Image::ARGB, style.getWidth(), style.getHeight(), true);
    {
        juce::Graphics g(image);
        // Painting straight into an image needs no window, and passing true leaves the component's
        // own alpha out, so the pixel alphas come from the strokes alone.
        style.paintEntireComponent(g, true);
    }
    // The centre line is drawn by the innermost, lightest stroke.
    const juce::Colour centre = image.getPixelAt(90, 10);
    EXPECT_EQ(centre.getAlpha(), 0xFF);
    EXPECT_GT(centre.getRed(), centre.getGreen());
    EXPECT_GE(centre.getRed(), style.GetShade(0).getRed());
    // The outer stroke is half transparent: 3.33 px wide reaches 1 px off the line.
    EXPECT_GT(image.getPixelAt(90, 11).getAlpha(), 0);
    // Far from the line, and beyond the rounded ends, nothing is drawn.
    EXPECT_EQ(image.getPixelAt(90, 3).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(90, 17).getAlpha(), 0);
    // Inside the widget the path runs from x 10 to 170, so 3 and 176 lie at least six pixels past
    // its ends, beyond what the round caps cover.
    EXPECT_EQ(image.getPixelAt(3, 10).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(176, 10).getAlpha(), 0);
}

TEST_F(CableTest, TheStyleNeverTakesMouseClicks)
{
    Cable cable("Cable", &mPhysics, 0, 0, 100, 0);
    // Both flags start as true, so the test fails if the call leaves either one unwritten.
    bool self = true;
    bool children = true;
    cable.GetStyle().getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);
}

} // namespace
