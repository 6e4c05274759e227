// ctest-labels: tsan
#include <gtest/gtest.h>

#include <cmath>

#include "declarativeui/OpenGLTestSupport.h"
#include "jucevelkarolib/src/graphics/OpenGLGraphicalUtility.h"

namespace oglu_test
{
namespace
{

namespace U = Velkaro::JuceVelkaroLib::OpenGLGraphicalUtility;
using U::Point;

// An absolute tolerance, meant for single-precision coordinates that stay within a few tens of
// units.
constexpr float kTolerance = 1.0e-4f;

void ExpectPoint(Point actual, Point expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, kTolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, kTolerance) << what;
}

TEST(OpenGLGraphicalUtilityTest, FlattenedCubicFollowsTheBernsteinForm)
{
    // Controls at thirds of a straight line make x(t) = 3t exactly.
    const std::vector<U::BezierSegment> line{{{0, 0}, {1, 0}, {2, 0}, {3, 0}}};
    U::PointList points;
    U::FlattenPath(line, points);
    // Twenty equal steps of t give 21 points, so index i stands for t = i / 20: index 10 is 0.5
    // and index 5 is 0.25.
    ASSERT_EQ(points.size(), 21u);
    ExpectPoint(points.front(), {0, 0}, "start");
    ExpectPoint(points.back(), {3, 0}, "end");
    ExpectPoint(points[10], {1.5f, 0}, "t = 0.5");

    // A curved segment against the closed form at t = 0.25.
    const U::BezierSegment curve{{0, 0}, {0, 4}, {4, 4}, {4, 0}};
    // The same list is passed again and must be replaced, not extended; otherwise index 5 would
    // still hold the straight line's point.
    U::FlattenPath({curve}, points);
    const float t = 0.25f, u = 0.75f;
    // The control points at zero drop out of the sums, which leaves x = 0.5625 + 0.0625 = 0.625
    // and y = 1.6875 + 0.5625 = 2.25.
    ExpectPoint(points[5], {3 * u * t * t * 4 + t * t * t * 4, 3 * u * u * t * 4 + 3 * u * t * t * 4},
                "t = 0.25");

    U::FlattenPath({}, points);
    EXPECT_TRUE(points.empty());
}

TEST(OpenGLGraphicalUtilityTest, StrokeHasTheRequestedWidthAlongEverySegment)
{
    struct Case
    {
        const char* what;
        U::PointList points;
        float width;
        std::size_t vertexCount;
    };
    // Each segment contributes four vertices, two at either end, and fewer than two points give
    // none. The closed square has 4 * 4 = 16 for its sides and another 4 because the first side is
    // repeated to close the strip.
    const Case cases[] = {
        {"no point", {}, 2, 0},
        {"one point", {{1, 1}}, 2, 0},
        {"segment", {{0, 0}, {10, 0}}, 2, 4},
        {"right angle", {{0, 0}, {10, 0}, {10, 10}}, 4, 8},
        // A turn whose directions' dot product is -0.6 still takes a mitre.
        {"sharp turn", {{0, 0}, {10, 0}, {4, 8}}, 2, 8},
        {"closed square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 2, 20},
    };
    for (const Case& c : cases)
    {
        U::VertexList strip;
        U::StrokePolyline(c.points, strip, c.width);
        // The strip is a flat list of x and y, so it holds two floats for each vertex.
        ASSERT_EQ(strip.size(), c.vertexCount * 2) << c.what;
        // Each stroked segment adds pairs of vertices on either side of the
        // path; every pair is one width apart measured across the segment.
        for (std::size_t v = 0; v + 3 < strip.size(); v += 4)
        {
            const Point a(strip[v], strip[v + 1]);
            const Point b(strip[v + 2], strip[v + 3]);
            // The two vertices of a pair lie at equal distances on opposite sides of the path, at
            // a mitred corner too, so their midpoint must fall on some segment.
            const Point mid = (a + b) * 0.5f;
            const bool onPath = [&]
            {
                for (std::size_t i = 0; i + 1 < c.points.size(); ++i)
                {
                    const juce::Line<float> segment(c.points[i], c.points[i + 1]);
                    Point nearest;
                    if (segment.getDistanceFromPoint(mid, nearest) < kTolerance)
                        return true;
                }
                return false;
            }();
            EXPECT_TRUE(onPath) << c.what << ": pair " << v / 4 << " is centred on the path";
        }
    }
    U::VertexList strip;
    U::StrokePolyline({{0, 0}, {10, 0}}, strip, 2);
    // Half the width is 1. At each end the vertex on the +y side comes first, and this alternation
    // is what makes the list a valid triangle strip.
    EXPECT_EQ(strip, (U::VertexList{0, 1, 0, -1, 10, 1, 10, -1}));

    // Past the limit (a dot product of -0.8) the joint gets a bevel
    // triangle of three more vertices.
    U::StrokePolyline({{0, 0}, {10, 0}, {2, 6}}, strip, 2);
    EXPECT_EQ(strip.size(), 11u * 2);

    // A path counts as closed when its last point repeats the first.
    U::StrokePolyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, strip, 2);
    // The strip closes: it ends with the first side (0,0)-(10,0) again, whose
    // end pair is the mitre of the corner at (10,0).
    ExpectPoint({strip[strip.size() - 4], strip[strip.size() - 3]}, {9, 1}, "closing joint inside");
    ExpectPoint({strip[strip.size() - 2], strip[strip.size() - 1]}, {11, -1}, "closing joint outside");
}

TEST(OpenGLGraphicalUtilityTest, StrokeSurvivesRepeatedPoints)
{
    U::VertexList strip;
    // The first segment has no length, so normalising its direction would divide zero by zero. A
    // single NaN vertex would spoil the triangles that share it.
    U::StrokePolyline({{0, 0}, {0, 0}, {5, 0}}, strip, 2);
    for (const float value : strip)
        EXPECT_TRUE(std::isfinite(value));
}

TEST(OpenGLGraphicalUtilityTest, HitTestCountsEdgesAndCornersAsInside)
{
    const std::vector<U::Triangle> triangles{{{0, 0}, {10, 0}, {0, 10}}};
    struct Case
    {
        Point p;
        bool inside;
    };
    // The slanted edge is x + y = 10, so (5, 5) lies on it and (6, 6) is beyond it. The point at y
    // = -0.01 keeps any slack at the edges below a hundredth of a unit.
    const Case cases[] = {{{2, 2}, true},  {{5, 5}, true},   {{5, 0}, true},      {{0, 0}, true},
                          {{6, 6}, false}, {{-1, 1}, false}, {{5, -0.01f}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(U::HitTestTriangles(triangles, c.p), c.inside) << c.p.toString();
    EXPECT_FALSE(U::HitTestTriangles({}, {0, 0}));
    // The three corners are collinear and the point lies on them. As edges count as inside, side
    // tests alone would all come out zero and accept it, so a triangle without area has to be
    // ruled out separately.
    EXPECT_FALSE(U::HitTestTriangles({{{0, 0}, {1, 1}, {2, 2}}}, {1, 1}))
        << "a degenerate triangle covers nothing";
}

TEST(OpenGLGraphicalUtilityTest, ArcPointsRunFromStartToEndAngle)
{
    U::PointList points{{9, 9}};
    // Four steps make five points, which with the one already there gives six. Angles start at the
    // x axis and turn towards +y: 0 is (1, 0) and a quarter turn is (0, 1).
    U::AppendArcPoints(points, {0, 0}, 4, 1.0f, 0.0f, juce::MathConstants<float>::halfPi);
    ASSERT_EQ(points.size(), 6u) << "existing points stay";
    ExpectPoint(points[1], {1, 0}, "first");
    ExpectPoint(points[5], {0, 1}, "last");
    // Starts at 1 to pass over the point that was there before.
    for (std::size_t i = 1; i < points.size(); ++i)
        EXPECT_NEAR(points[i].getDistanceFromOrigin(), 1.0f, kTolerance);
    // An arc whose start and end angles are equal adds nothing, not even a single point.
    U::AppendArcPoints(points, {0, 0}, 4, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(points.size(), 6u);
}

TEST(OpenGLGraphicalUtilityTest, PathsBecomeOnePolylinePerClosedSubPath)
{
    U::PolylineList polylines;
    juce::Path moves;
    // Sub-paths that only move and never draw must leave no polyline behind.
    moves.startNewSubPath(1, 1);
    moves.startNewSubPath(5, 5);
    U::PathToPolylines(moves, polylines);
    EXPECT_TRUE(polylines.empty());

    juce::Path rectangles;
    rectangles.addRectangle(0, 0, 10, 5);
    rectangles.addRectangle(20, 20, 4, 4);
    U::PathToPolylines(rectangles, polylines);
    ASSERT_EQ(polylines.size(), 2u);
    for (const auto& polyline : polylines)
    {
        // Four corners plus the first one repeated, the form that StrokePolyline treats as closed.
        ASSERT_EQ(polyline.size(), 5u);
        ExpectPoint(polyline.back(), polyline.front(), "closed");
    }
}

TEST(OpenGLGraphicalUtilityTest, EdgeShadowAlphaIsClampedAndQuantised)
{
    struct Case
    {
        float alpha;
        float expected;
    };
    // Alpha is cut down to whole steps of 1/255: 0.5 * 255 = 127.5 becomes 127. NaN needs its own
    // care because every ordered comparison with it is false, so a plain clamp may let it pass.
    const Case cases[] = {
        {2.0f, 1.0f}, {1.0f, 1.0f}, {-1.0f, 0.0f}, {std::nanf(""), 0.0f}, {0.5f, 127.0f / 255.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(U::EdgeShadowAlpha(c.alpha), c.expected) << c.alpha;
}

TEST(OpenGLGraphicalUtilityTest, ShaderTableHasSixNamedEntries)
{
    const auto& shaders = U::GetShaderSources();
    const char* names[] = {"Default Useless Shader", "Blur Shader X", "Blur Shader Y",
                           "Texture Shader",         "Convo Blur X",  "Convo Blur Y"};
    // Compares by position as well as by name, so reordering the table fails here.
    for (std::size_t i = 0; i < U::kShaderCount; ++i)
        EXPECT_EQ(shaders[i].name, names[i]);
    EXPECT_EQ(shaders[0].vertexShader, "nothing");
    // The last entry blurs vertically, so its samples must step along the y texture coordinate.
    EXPECT_NE(shaders[5].fragmentShader.find("gl_TexCoord[0].y - float(j) / height"), std::string::npos);
}

// No context exists in this test, so the null check has to come before the first OpenGL call and
// before the drawing callback.
TEST(OpenGLGraphicalUtilityTest, NullFrameBufferReturnsMinusOneWithoutOpenGL)
{
    bool drawn = false;
    EXPECT_EQ(U::RenderToFrameBuffer(nullptr, juce::Colours::black, [&] { drawn = true; }, {}), -1);
    EXPECT_FALSE(drawn);
}

// ---------------------------------------------------------------- against software rendering

class OpenGLGraphicalUtilityContextTest : public ::testing::Test
{
protected:
    // A skip raised during set-up also keeps the test body from running, so the bodies may rely on
    // a started host. Machines without OpenGL report skipped tests instead of failures.
    void SetUp() override
    {
        host = std::make_unique<opengl_test::OpenGLHost>();
        if (!host->Start())
            GTEST_SKIP() << "no OpenGL context could be made here";
    }
    void TearDown() override { host.reset(); }

    // Runs draw in a 64 x 64 window with y up and reads the pixels back.
    std::vector<juce::uint8> Draw(const std::function<void()>& draw)
    {
        std::vector<juce::uint8> pixels;
        // The callback captures pixels and draw by reference, so RunOnGL must not return before it
        // has finished.
        host->RunOnGL(
            [&]
            {
                using namespace juce::gl;
                const int n = opengl_test::OpenGLHost::kSize;
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                // glClear obeys the scissor box, so a leftover one would leave old pixels outside
                // it.
                glDisable(GL_SCISSOR_TEST);
                glViewport(0, 0, n, n);
                glMatrixMode(GL_PROJECTION);
                // glOrtho multiplies the current matrix, hence the identity first. The projection
                // then makes one unit one pixel, with y = 0 at the bottom edge.
                glLoadIdentity();
                glOrtho(0, n, 0, n, -1, 1);
                glMatrixMode(GL_MODELVIEW);
                glLoadIdentity();
                glClearColor(0, 0, 0, 1);
                // Stencil filling builds on the values already in the buffer, so each drawing has
                // to start from zero.
                glClearStencil(0);
                glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
                // The depth can only be queried while the context is current, so the result is
                // kept in a member for the test to look at after Draw returns.
                GLint stencilBits = 0;
                glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
                hasStencil = stencilBits > 0;
                draw();
                pixels = opengl_test::OpenGLHost::ReadPixels();
            });
        return pixels;
    }

    // Pixels where the OpenGL result and a software rendering of the same
    // path (y flipped to the image's downward rows) disagree on coverage.
    static int Mismatches(const std::vector<juce::uint8>& gl, const juce::Path& path, int& covered)
    {
        const int n = opengl_test::OpenGLHost::kSize;
        juce::Image reference(juce::Image::ARGB, n, n, true);
        {
            juce::Graphics g(reference);
            g.setColour(juce::Colours::white);
            // The flip turns y into n - y, because image rows count downwards while OpenGL counts
            // upwards.
            g.fillPath(path, juce::AffineTransform::verticalFlip(static_cast<float>(n)));
        }
        int mismatches = 0;
        covered = 0;
        for (int row = 0; row < n; ++row)
            for (int x = 0; x < n; ++x)
            {
                // Row 20 from OpenGL matches image row 64 - 1 - 20 = 43. Software edges are
                // antialiased, so a pixel counts as covered from about half coverage upwards.
                const bool soft = reference.getPixelAt(x, n - 1 - row).getAlpha() > 127;
                const bool hard = opengl_test::OpenGLHost::At(gl, x, row).getRed() > 127;
                // Counts the software pixels alone, which lets callers make sure that the
                // reference is not empty before they trust a low mismatch count.
                covered += soft ? 1 : 0;
                mismatches += soft != hard ? 1 : 0;
            }
        return mismatches;
    }

    // Declared before host, so it is destroyed after it and JUCE stays initialised for as long as
    // the host exists.
    juce::ScopedJuceInitialiser_GUI mJuce;
    std::unique_ptr<opengl_test::OpenGLHost> host;
    bool hasStencil = false;
};

TEST_F(OpenGLGraphicalUtilityContextTest, StencilFillOfAStarLeavesItsCentreEmptyLikeEvenOddSoftware)
{
    // A five-pointed star drawn as one self-crossing polygon.
    U::PointList star;
    juce::Path reference;
    for (int i = 0; i < 5; ++i)
    {
        // Each step turns 2 * 72 = 144 degrees, starting at the top, so every second tip is joined
        // and the sides cross each other.
        const float angle = juce::MathConstants<float>::halfPi +
                            static_cast<float>(i * 2) * 2.0f * juce::MathConstants<float>::pi / 5.0f;
        star.emplace_back(32.0f + 28.0f * std::cos(angle), 32.0f + 28.0f * std::sin(angle));
    }
    reference.startNewSubPath(star[0]);
    for (std::size_t i = 1; i < star.size(); ++i)
        reference.lineTo(star[i]);
    reference.closeSubPath();
    // JUCE paths fill by non-zero winding unless told otherwise. The outline goes round the centre
    // twice, so that rule would fill the pentagon, while even-odd leaves it empty.
    reference.setUsingNonZeroWinding(false);

    const auto pixels = Draw(
        [&] {
            U::FillPath(U::ToVertexList(star), {0, 0, 64, 64}, juce::Colours::white);
        });
    // This can only be asked after Draw, which sets the flag.
    if (!hasStencil)
        GTEST_SKIP() << "no stencil buffer";
    int covered = 0;
    const int mismatches = Mismatches(pixels, reference, covered);
    EXPECT_GT(covered, 400);
    // Scales with the shape: for 600 covered pixels, up to 29 may differ.
    EXPECT_LT(mismatches, covered / 20) << "edge pixels may differ, nothing more";
    EXPECT_LT(opengl_test::OpenGLHost::At(pixels, 32, 32).getRed(), 128) << "the inner pentagon stays empty";
}

TEST_F(OpenGLGraphicalUtilityContextTest, StrokedSegmentCoversTheSameBandAsSoftwareStroke)
{
    U::VertexList strip;
    U::StrokePolyline({{8, 20}, {56, 44}}, strip, 6.0f);
    const auto pixels = Draw(
        [&]
        {
            // The strip carries positions only, so the colour has to be set before it is drawn.
            U::SetColour(juce::Colours::white);
            U::DrawTriangleStrip(strip);
        });
    juce::Path line;
    line.startNewSubPath(8, 20);
    line.lineTo(56, 44);
    juce::Path reference;
    // Butt ends match StrokePolyline, which stops exactly at the end points; square or round caps
    // would add a mismatch at both ends.
    juce::PathStrokeType(6.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath(reference, line);
    int covered = 0;
    const int mismatches = Mismatches(pixels, reference, covered);
    // The band is about 54 long and 6 wide, some 320 pixels with a large share along its edges, so
    // the limit is looser than for the star.
    EXPECT_GT(covered, 200);
    EXPECT_LT(mismatches, covered / 10);
}

// A colour set for drawing keeps its own channels: bytes become fractions
// of 255.
TEST_F(OpenGLGraphicalUtilityContextTest, SetColourGivesTheColoursOwnChannels)
{
    // Three different channel values, so that swapped channels show up, and full alpha, so that
    // blending cannot change them.
    const juce::Colour colour(0xFF804020u);
    U::VertexList strip;
    // A stroke 64 wide along the middle row covers the whole window, which keeps the sampled pixel
    // far from any edge.
    U::StrokePolyline({{0, 32}, {64, 32}}, strip, 64.0f);
    const auto pixels = Draw(
        [&]
        {
            U::SetColour(colour);
            U::DrawTriangleStrip(strip);
        });
    const juce::Colour drawn = opengl_test::OpenGLHost::At(pixels, 32, 32);
    EXPECT_NEAR(drawn.getRed(), 0x80, 1);
    EXPECT_NEAR(drawn.getGreen(), 0x40, 1);
    EXPECT_NEAR(drawn.getBlue(), 0x20, 1);
}

} // namespace
} // namespace oglu_test
