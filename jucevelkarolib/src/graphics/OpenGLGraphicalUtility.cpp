/*
 * Turns curves, polylines and arcs into flat x, y lists and draws them with fixed-function OpenGL.
 * Strokes go from FlattenPath through StrokePolyline into a triangle strip; fills go through
 * StencilFill, which marks the shape in the stencil and then lets a callback paint over it. The
 * geometry half makes no GL calls, while the drawing half needs a current context and works on its
 * state directly. Several drawing functions leave matrices, blending or bindings changed, so
 * callers must set up what they need afterwards.
 */
#include "jucevelkarolib/src/graphics/OpenGLGraphicalUtility.h"

#include <cmath>

namespace Velkaro::JuceVelkaroLib::OpenGLGraphicalUtility
{

using namespace juce::gl;

namespace
{
// Flattening step of a Bezier segment, summed in single precision.
constexpr float kFlattenStep = 0.05f;
// Only sizes a reservation. Rounding in the summed step may shift the real count by a point
// without harm.
constexpr std::size_t kPointsPerSegment = 20;
// Below this distance the last point of a polyline is its first one.
constexpr float kClosedDistance = 0.0001f;
// Joints turning sharper than acos(-0.75), about 139 degrees, get a bevel.
constexpr float kMitreLimit = -0.75f;
// About 1/255, so a colour byte of 128 becomes roughly 0.502.
constexpr float kByteToUnit = 0.003921569f;

float Dot(Point a, Point b) noexcept
{
    return a.x * b.x + a.y * b.y;
}

// A zero vector stays zero instead of becoming NaN, so coincident points
// never poison the geometry.
Point Unit(Point v) noexcept
{
    const float length = std::sqrt(Dot(v, v));
    return length > 0.0f ? Point(v.x / length, v.y / length) : Point();
}

// A quarter turn: direction (1, 0) has normal (0, 1). Negating the result gives the other side of
// the line.
Point Normal(Point direction) noexcept
{
    return {-direction.y, direction.x};
}

// The offset at a joint whose incoming direction has normal na and whose
// outgoing one has normal nb: the mitre, or the plain normal for a turn
// sharper than the limit.
Point JointOffset(Point da, Point db, float halfWidth) noexcept
{
    const Point nb = Normal(db);
    if (Dot(da, db) >= kMitreLimit)
    {
        const Point mitre = Unit(Normal(da) + nb);
        // The cosine of half the turn. Dividing by it lengthens the mitre so that both edges stay
        // halfWidth from the line: a right angle from (1, 0) to (0, 1) gives 0.707 and a mitre
        // 1.414 half widths long. At the limit of -0.75 it is about 0.354, which caps the mitre
        // near 2.83 half widths.
        const float along = Dot(mitre, nb);
        // A zero db, from coincident points, makes this 0. The fallback then gives a zero offset
        // instead of a division by zero.
        if (along > 0.0f)
            return mitre * (halfWidth / along);
    }
    return nb * halfWidth;
}

const char* const kPassThroughTab = "void main()\n"
                                    "{\n"
                                    "\tgl_TexCoord[0] = gl_MultiTexCoord0;\n"
                                    "\tgl_Position = gl_ProjectionMatrix * gl_ModelViewMatrix * gl_Vertex;\n"
                                    "}\n";

// The same program as the one above; only the indentation differs.
const char* const kPassThroughSpaces =
    "void main()\n"
    "{\n"
    "    gl_TexCoord[0] = gl_MultiTexCoord0;\n"
    "    gl_Position = gl_ProjectionMatrix * gl_ModelViewMatrix * gl_Vertex;\n"
    "}\n";

// Builds the fragment shader that blurs along one axis. The offsets are pasted in as arguments of
// vec2, so they may use the shader's own x, y, i, e_step and r, and must be renamed together with
// them.
std::string BlurShader(const char* sizeName, const char* plusOffset, const char* minusOffset)
{
    // The sample count grows more slowly than the radius once it is large. For blurSize 16 it is
    // min(11.2, 12.57), cut to 11 steps on each side, spaced 16 / 11 = 1.45 texels apart, with a
    // base weight of bloom / 23.
    return std::string("uniform sampler2D texture0;\n"
                       "uniform float ") +
           sizeName +
           ";\n"
           "uniform float blurSize;\n"
           "uniform float bloom;\n"
           "void main()\n"
           "{\n"
           "\tfloat pi = 3.141592653589793;\n"
           "\tfloat e_step = 1.0 / " +
           sizeName +
           ";\n"
           "\tfloat radius = max(blurSize, 0.0);\n"
           "\tfloat steps = float(int(min(radius * 0.7, sqrt(radius) * pi)));\n"
           "\tfloat r = radius / steps;\n"
           "\tfloat t = bloom / (steps * 2.0 + 1.0);\n"
           "\tfloat x = gl_TexCoord[0].x;\n"
           "\tfloat y = gl_TexCoord[0].y;\n"
           "\tvec4 sum = texture2D(texture0, vec2(x, y)) * t;\n"
           "\tint i;\n"
           "\tfor (i = 1; float(i) <= steps; i++)\n"
           "\t{\n"
           "\t\tfloat v = (cos(float(i) / (steps + 1.0) / pi) + 1.0) * 0.5;\n"
           "\t\tsum += texture2D(texture0, vec2(" +
           plusOffset +
           ")) * v * t;\n"
           "\t\tsum += texture2D(texture0, vec2(" +
           minusOffset +
           ")) * v * t;\n"
           "\t}\n"
           "\tgl_FragColor = sum;\n"
           "}\n";
}

std::string GlowShader(const char* sizeName, const char* sample)
{
    // Gaussian weights over twice the truncated sigma on each side: sigma 3 takes 13 samples, from
    // -6 to 6. Dividing by the summed weight keeps the brightness independent of where the kernel
    // is cut, so only glowMultiplier changes it.
    return std::string("uniform sampler2D sourceTexture;\n"
                       "uniform float sigma;\n"
                       "uniform float glowMultiplier;\n"
                       "uniform float ") +
           sizeName +
           ";\n"
           "float glow = 1.0 / (sigma * sigma * 2.0 * 3.14159);\n"
           "float blurWeight(float x)\n"
           "{\n"
           "    return glow * exp(-x * x / (2.0 * sigma * sigma));\n"
           "}\n"
           "void main()\n"
           "{\n"
           "    vec4 color = vec4(0.0);\n"
           "    float weight = 0.0;\n"
           "    int KERNEL_SIZE = 2 * int(sigma);\n"
           "    for (int j = -KERNEL_SIZE; j <= KERNEL_SIZE; j++)\n"
           "    {\n"
           "        color += texture2D(sourceTexture, " +
           sample +
           ") * blurWeight(float(j));\n"
           "        weight += blurWeight(float(j));\n"
           "    }\n"
           "    gl_FragColor = glowMultiplier * color / weight;\n"
           "}\n";
}
} // namespace

const std::array<ShaderSource, kShaderCount>& GetShaderSources()
{
    // Built once, on the first call, so the returned reference stays valid for the rest of the
    // program. The blurs come in pairs because each shader works along a single axis.
    static const std::array<ShaderSource, kShaderCount> sources{{
        {"Default Useless Shader", "nothing", "nothing"},
        {"Blur Shader X", kPassThroughTab,
         BlurShader("width", "x + float(i) * e_step * r, y", "x - float(i) * e_step * r, y")},
        {"Blur Shader Y", kPassThroughTab,
         BlurShader("height", "x, y + float(i) * e_step * r", "x, y - float(i) * e_step * r")},
        {"Texture Shader", kPassThroughTab,
         "uniform sampler2D texture0;\n"
         "void main()\n"
         "{\n"
         "\tgl_FragColor = texture2D(texture0, gl_TexCoord[0].st);\n"
         "}\n"},
        {"Convo Blur X", kPassThroughSpaces,
         GlowShader("width", "vec2(gl_TexCoord[0].x + float(j) / width, gl_TexCoord[0].y)")},
        {"Convo Blur Y", kPassThroughSpaces,
         GlowShader("height", "vec2(gl_TexCoord[0].x, gl_TexCoord[0].y - float(j) / height)")},
    }};
    return sources;
}

// ---------------------------------------------------------------- geometry

void FlattenPath(const std::vector<BezierSegment>& segments, PointList& out)
{
    out.clear();
    if (segments.empty())
        return;
    out.reserve(segments.size() * kPointsPerSegment + 1);
    for (const BezierSegment& s : segments)
        for (float t = 0.0f; t < 1.0f; t += kFlattenStep)
        {
            const float u = 1.0f - t;
            // The cubic Bezier formula. t starts at 0 and the loop stops before 1, so a segment
            // adds its start but leaves its end to the next segment, and connected segments do not
            // double their joints.
            out.push_back(s.start * (u * u * u) + s.control1 * (3.0f * u * u * t) +
                          s.control2 * (3.0f * u * t * t) + s.end * (t * t * t));
        }
    // Only the last segment has no successor to supply its end point.
    out.push_back(segments.back().end);
}

// Emits left and right vertex pairs for one triangle strip, with an extra triangle where a turn is
// too sharp for a mitre. Fewer than two points leave the output empty.
void StrokePolyline(const PointList& points, VertexList& out, float width)
{
    out.clear();
    const std::size_t n = points.size();
    if (n < 2)
        return;
    const float hw = width * 0.5f;

    // W carries one extra point before and two after each stroked segment,
    // so every joint can see both of its neighbours.
    PointList w;
    std::size_t segmentCount = 0;
    const bool closed = n > 2 && points.front().getDistanceFrom(points.back()) < kClosedDistance;
    if (!closed)
    {
        w.reserve(n + 2);
        // Mirroring the neighbour through the end point continues the line straight on, so the end
        // is cut square. For (0, 0) and (10, 0) the added points are (-10, 0) and (20, 0).
        w.push_back(points[0] * 2.0f - points[1]);
        w.insert(w.end(), points.begin(), points.end());
        w.push_back(points[n - 1] * 2.0f - points[n - 2]);
        segmentCount = n - 1;
    }
    else
    {
        // The last point is the first; the last segment repeats the first one
        // so that the strip closes.
        w.reserve(n + 3);
        // A closed square A B C D A becomes D A B C D A B C, and its five stroked segments are AB,
        // BC, CD, DA and AB again.
        w.push_back(points[n - 2]);
        w.insert(w.end(), points.begin(), points.end() - 1);
        w.push_back(points[0]);
        w.push_back(points[1]);
        // With three points, points[2] is the closing duplicate of the first, so the first is used
        // directly.
        w.push_back(n > 3 ? points[2] : points[0]);
        segmentCount = n;
    }

    // Four vertices of two floats per segment. Bevels add three more vertices each, for which the
    // vector grows by itself.
    out.reserve(segmentCount * 8);
    for (std::size_t i = 1; i <= segmentCount; ++i)
    {
        const Point prev = w[i - 1];
        const Point cur = w[i];
        const Point next = w[i + 1];
        const Point da = Unit(cur - prev);
        const Point db = Unit(next - cur);
        const Point na = Normal(da);
        const Point nb = Normal(db);
        Point startOffset = JointOffset(da, db, hw);
        if (Dot(da, db) < kMitreLimit)
        {
            // The gap opens on the outer side of the turn: right of the path
            // for a left turn, left of it for a right turn.
            const float turn = da.x * db.y - da.y * db.x;
            if (turn >= 0.0f)
            {
                AddVertex(out, cur - nb * hw);
                AddVertex(out, cur - na * hw);
            }
            else
            {
                AddVertex(out, cur + na * hw);
                AddVertex(out, cur + nb * hw);
            }
            // The centre completes the bevel triangle between the outer corners of the two
            // segments.
            AddVertex(out, cur);
            startOffset = nb * hw;
        }
        // At a mitred joint this pair equals the end pair of the segment before, so the strip
        // gains only triangles without area there.
        AddVertex(out, cur + startOffset);
        AddVertex(out, cur - startOffset);
        // The end uses the rule the next segment's start uses, so both agree
        // on the shared joint.
        const Point dc = Unit(w[i + 2] - next);
        // Reading w[i + 2] is why the list needs two extra points at its end.
        const Point endOffset = JointOffset(db, dc, hw);
        AddVertex(out, next + endOffset);
        AddVertex(out, next - endOffset);
    }
}

void StrokePath(const std::vector<BezierSegment>& segments, VertexList& out, float width)
{
    PointList points;
    FlattenPath(segments, points);
    StrokePolyline(points, out, width);
}

void ToVertexList(const PointList& points, VertexList& out)
{
    // Replaces the old contents: (1, 2) and (3, 4) become 1, 2, 3, 4.
    out.resize(points.size() * 2);
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        out[2 * i] = points[i].x;
        out[2 * i + 1] = points[i].y;
    }
}

VertexList ToVertexList(const PointList& points)
{
    VertexList out;
    ToVertexList(points, out);
    return out;
}

void AddVertex(VertexList& vertices, Point point)
{
    vertices.push_back(point.x);
    vertices.push_back(point.y);
}

bool HitTestTriangles(const std::vector<Triangle>& triangles, Point point)
{
    for (const Triangle& t : triangles)
    {
        // Barycentric coordinates in double precision, so points on an edge
        // are not lost to rounding.
        const double v0x = t.c.x - t.a.x, v0y = t.c.y - t.a.y;
        const double v1x = t.b.x - t.a.x, v1y = t.b.y - t.a.y;
        const double v2x = point.x - t.a.x, v2y = point.y - t.a.y;
        const double d00 = v0x * v0x + v0y * v0y;
        const double d01 = v0x * v1x + v0y * v1y;
        const double d02 = v0x * v2x + v0y * v2y;
        const double d11 = v1x * v1x + v1y * v1y;
        const double d12 = v1x * v2x + v1y * v2y;
        const double denominator = d00 * d11 - d01 * d01;
        if (denominator == 0.0)
            continue; // a degenerate triangle covers nothing
        const double u = (d11 * d02 - d01 * d12) / denominator;
        const double v = (d00 * d12 - d01 * d02) / denominator;
        // Points on an edge count as inside, and the winding of the triangle does not matter. For
        // a (0, 0), b (10, 0), c (0, 10) and point (2, 3), u is 0.3 and v is 0.2, so it is a hit.
        if (u >= 0.0 && v >= 0.0 && u + v <= 1.0)
            return true;
    }
    return false;
}

void AppendArcPoints(PointList& points, Point centre, std::size_t count, float radius, float startAngle,
                     float endAngle)
{
    points.reserve(points.size() + count + 1);
    // An empty or reversed range adds nothing, which also keeps the division by count below valid.
    if (startAngle >= endAngle || count == 0)
        return;
    const float step = (endAngle - startAngle) / static_cast<float>(count);
    // One more point than count, since both ends are included. Each angle is computed from i
    // rather than summed, so rounding does not pile up along the arc.
    for (std::size_t i = 0; i <= count; ++i)
    {
        const float angle = static_cast<float>(i) * step + startAngle;
        points.emplace_back(std::cos(angle) * radius + centre.x, std::sin(angle) * radius + centre.y);
    }
}

void PathToPolylines(const juce::Path& path, PolylineList& polylines)
{
    bool drawable = false;
    // A path made only of moves and closes has nothing to draw and must add no polylines.
    for (juce::Path::Iterator it(path); !drawable && it.next();)
        drawable = it.elementType == juce::Path::Iterator::lineTo ||
                   it.elementType == juce::Path::Iterator::quadraticTo ||
                   it.elementType == juce::Path::Iterator::cubicTo;
    if (!drawable)
        return;
    bool startNew = true;
    for (juce::PathFlatteningIterator it(path); it.next();)
    {
        if (startNew)
            polylines.emplace_back();
        // Each flattened segment adds its start, and the closing one its end as well, so a closed
        // triangle gives A, B, C, A. New polylines are appended to those already in the list.
        polylines.back().emplace_back(it.x1, it.y1);
        if (it.closesSubPath)
        {
            polylines.back().emplace_back(it.x2, it.y2);
            startNew = true;
        }
        else
            startNew = false;
    }
}

float EdgeShadowAlpha(float alpha) noexcept
{
    // Written as a negation so that NaN ends up as 0 too.
    if (!(alpha > 0.0f))
        return 0.0f;
    if (alpha >= 1.0f)
        return 1.0f;
    // Snaps to the steps of an 8-bit channel: 0.5 gives 127.998, cut to 127, and so about 0.498.
    return static_cast<float>(static_cast<int>(alpha * 255.996f)) / 255.0f;
}

// ---------------------------------------------------------------- OpenGL

void DrawTriangleStrip(const VertexList& vertices)
{
    glEnableClientState(GL_VERTEX_ARRAY);
    // The pointer refers to client memory, so no buffer may be bound to GL_ARRAY_BUFFER, or it
    // would be taken as an offset. Colour and matrices are those current at the call.
    glVertexPointer(2, GL_FLOAT, 0, vertices.data());
    glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(vertices.size() / 2));
    glDisableClientState(GL_VERTEX_ARRAY);
}

void DrawTriangles(const std::vector<Triangle>& triangles)
{
    glBegin(GL_TRIANGLES);
    for (const Triangle& t : triangles)
    {
        glVertex2f(t.a.x, t.a.y);
        glVertex2f(t.b.x, t.b.y);
        glVertex2f(t.c.x, t.c.y);
    }
    glEnd();
}

void FillPath(const VertexList& polygon, const juce::Rectangle<float>& area, juce::Colour colour)
{
    // The rectangle is the only thing painted, so area must enclose the polygon; whatever sticks
    // out stays unpainted.
    StencilFill(polygon,
                [&]
                {
                    SetColour(colour);
                    glRectf(area.getX(), area.getY(), area.getRight(), area.getBottom());
                });
}

void StencilFill(const VertexList& polygon, const std::function<void()>& cover)
{
    if (polygon.empty())
        return;
    glEnable(GL_STENCIL_TEST);
    // Only sets the value for the glClear at the end. The fan starts from what the stencil holds,
    // which that clear leaves at 0 for the next call.
    glClearStencil(0);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // Every fragment fails the test on purpose, so the first operation, the invert, runs for each
    // triangle covering a pixel. Pixels covered an odd number of times end up set, which lets a
    // simple fan handle concave outlines by the even-odd rule.
    glStencilFunc(GL_NEVER, 0, 1);
    glStencilOp(GL_INVERT, GL_INVERT, GL_INVERT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, polygon.data());
    glDrawArrays(GL_TRIANGLE_FAN, 0, static_cast<GLsizei>(polygon.size() / 2));
    glDisableClientState(GL_VERTEX_ARRAY);

    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilFunc(GL_EQUAL, 1, 1);
    // Each marked pixel is reset as soon as it is painted, so overlapping geometry in cover blends
    // only once. The callback must leave the stencil state alone.
    glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    if (cover)
        cover();
    glDisable(GL_STENCIL_TEST);
    glClear(GL_STENCIL_BUFFER_BIT);
}

int RenderToFrameBuffer(juce::OpenGLFrameBuffer* frameBuffer, juce::Colour clearColour,
                        const std::function<void()>& draw, const juce::Rectangle<float>& area)
{
    // Callers can tell three results apart: -1 for no buffer, 0 for one that is not valid,
    // otherwise the texture id.
    if (frameBuffer == nullptr)
        return -1;
    const bool exists = frameBuffer->isValid();
    int width = 0;
    int height = 0;
    if (exists)
    {
        frameBuffer->makeCurrentRenderingTarget();
        width = frameBuffer->getWidth();
        height = frameBuffer->getHeight();
    }
    glViewport(0, 0, width, height);
    glEnable(GL_SCISSOR_TEST);
    // For an invalid buffer the box is 0 by 0, which keeps the clear below from touching whatever
    // target is bound.
    glScissor(0, 0, width, height);
    const bool useArea = area.getWidth() > 0.0f && area.getHeight() > 0.0f;
    // An area sets the drawing units, not the resolution: 400x300 on an 800x600 buffer makes one
    // unit two pixels. Its position is not used.
    LoadPixelProjection(useArea ? area.getWidth() : static_cast<double>(width),
                        useArea ? area.getHeight() : static_cast<double>(height));
    // Applies to the model-view matrix, because LoadPixelProjection returns in that mode.
    glLoadIdentity();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(clearColour.getFloatRed(), clearColour.getFloatGreen(), clearColour.getFloatBlue(),
                 clearColour.getFloatAlpha());
    glClear(GL_COLOR_BUFFER_BIT);
    if (draw)
        draw();
    int texture = 0;
    if (exists)
    {
        texture = static_cast<int>(frameBuffer->getTextureID());
        // Binds framebuffer 0, not the target that was current on entry. Viewport, scissor test,
        // blending and matrices also stay as set here.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    return texture;
}

void SetColour(float red, float green, float blue, float alpha)
{
    glColor4f(red, green, blue, alpha);
}

void LoadPixelProjection(double width, double height, bool yDown, double depth)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // With yDown the origin is the top left corner, otherwise the bottom left. Width and height
    // must not be 0, since glOrtho rejects an empty range.
    glOrtho(0.0, width, yDown ? height : 0.0, yDown ? 0.0 : height, -depth, depth);
    glMatrixMode(GL_MODELVIEW);
}

void SetColour(juce::Colour colour)
{
    glColor4f(colour.getRed() * kByteToUnit, colour.getGreen() * kByteToUnit, colour.getBlue() * kByteToUnit,
              colour.getAlpha() * kByteToUnit);
}

void DrawArcBand(std::size_t count, Point centre, juce::Colour colourA, juce::Colour colourB, float radiusA,
                 float radiusB, float startAngle, float endAngle)
{
    glBegin(GL_QUADS);
    PointList arcA;
    PointList arcB;
    AppendArcPoints(arcA, centre, count, radiusA, startAngle, endAngle);
    AppendArcPoints(arcB, centre, count, radiusB, startAngle, endAngle);
    // Written with i + 1 so that empty arcs do not wrap the unsigned size. The four vertices run
    // around the quad, out along one arc and back along the other; another order would cross its
    // sides.
    for (std::size_t i = 0; i + 1 < arcA.size() && i + 1 < arcB.size(); ++i)
    {
        SetColour(colourA);
        glVertex2f(arcA[i].x, arcA[i].y);
        glVertex2f(arcA[i + 1].x, arcA[i + 1].y);
        SetColour(colourB);
        glVertex2f(arcB[i + 1].x, arcB[i + 1].y);
        glVertex2f(arcB[i].x, arcB[i].y);
    }
    glEnd();
}

void DrawPolylineRibbon(const PointList& points, juce::Colour inner, juce::Colour outer, float width)
{
    const std::size_t n = points.size();
    if (n < 3)
        return;
    // Exact equality, without the small tolerance StrokePolyline allows.
    const bool closed = points.front().x == points.back().x && points.front().y == points.back().y;
    glBegin(GL_QUAD_STRIP);
    for (std::size_t i = 0; i < n; ++i)
    {
        const Point p = points[i];
        // An open end has one neighbour only: it takes itself for the
        // missing one, whose zero direction drops out of the sum.
        const Point prev = i > 0 ? points[i - 1] : (closed ? points[n - 2] : p);
        const Point next = i + 1 < n ? points[i + 1] : (closed ? points[1] : p);
        const Point s = Unit(Unit(p - prev) + Unit(next - p));
        SetColour(inner);
        glVertex2f(p.x, p.y);
        SetColour(outer);
        // The ribbon lies on one side only: a line running along (1, 0) puts its outer edge at (0,
        // -width). Reversing the points moves it to the other side.
        glVertex2f(p.x + width * s.y, p.y - width * s.x);
    }
    glEnd();
}

void DrawGlowPolyline(const PointList& points, juce::Colour colour, float width, juce::uint8 outerAlpha)
{
    // The colour stays the same and only alpha changes across the ribbon, so the fade shows only
    // with blending enabled.
    DrawPolylineRibbon(points, colour, colour.withAlpha(outerAlpha), width);
}

void DrawTexturedQuad(unsigned int texture, const juce::Rectangle<int>& area, bool flip, bool clear)
{
    const auto w = static_cast<float>(area.getWidth());
    const auto h = static_cast<float>(area.getHeight());
    // Multiplies the current matrix instead of replacing it, so the caller has to load the
    // identity first and restore the matrix afterwards.
    glOrtho(0.0, w, 0.0, h, -1.0, 1.0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (clear)
        glClear(GL_COLOR_BUFFER_BIT);
    // Flipping swaps both texture axes, which turns the picture by 180 degrees: corner (0, 0) then
    // samples (1, 1).
    const float a = flip ? 1.0f : 0.0f;
    const float b = flip ? 0.0f : 1.0f;
    glBegin(GL_QUADS);
    glTexCoord2f(a, a);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(a, b);
    glVertex2f(0.0f, h);
    glTexCoord2f(b, b);
    glVertex2f(w, h);
    glTexCoord2f(b, a);
    glVertex2f(w, 0.0f);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void CopyTextureToTexture(unsigned int source, unsigned int destination, unsigned int frameBuffer,
                          const juce::Rectangle<int>& area, bool flip, bool clear)
{
    glActiveTexture(GL_TEXTURE0);
    // Saves the matrix that DrawTexturedQuad is about to multiply.
    glPushMatrix();
    glLoadIdentity();
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    glBindTexture(GL_TEXTURE_2D, destination);
    // The default minifying filter expects mipmaps, and this texture has only level 0.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Allocates fresh storage and drops the old contents, so source and destination must be
    // different textures.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, area.getWidth(), area.getHeight(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    // The destination stays attached to this framebuffer after the call. The viewport is not set
    // here, so the caller's must already match the area.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, destination, 0);
    DrawTexturedQuad(source, area, flip, clear);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPopMatrix();
}

void DrawEdgeShadow(float width, float height, float bandX, float bandY, float alpha)
{
    const float edge = EdgeShadowAlpha(alpha);
    const auto quad = [edge](Point a, Point b, Point c, Point d)
    {
        // The first two corners lie on the outer edge and the last two on the inner side, where
        // the black fades to nothing. This needs blending enabled.
        glColor4f(0.0f, 0.0f, 0.0f, edge);
        glVertex2f(a.x, a.y);
        glVertex2f(b.x, b.y);
        glColor4f(0.0f, 0.0f, 0.0f, 0.0f);
        glVertex2f(c.x, c.y);
        glVertex2f(d.x, d.y);
    };
    glBegin(GL_QUADS);
    // With width 200 and bandX 10 the side bands cover 0 to 10 and 190 to 200. The bands overlap
    // in the corners, which are therefore shaded twice.
    quad({0.0f, 0.0f}, {0.0f, height}, {bandX, height}, {bandX, 0.0f});
    quad({width, 0.0f}, {width, height}, {width - bandX, height}, {width - bandX, 0.0f});
    quad({0.0f, 0.0f}, {width, 0.0f}, {width, bandY}, {0.0f, bandY});
    quad({0.0f, height}, {width, height}, {width, height - bandY}, {0.0f, height - bandY});
    glEnd();
}

} // namespace Velkaro::JuceVelkaroLib::OpenGLGraphicalUtility
