#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <juce_opengl/juce_opengl.h>

// Stateless drawing helpers for the OpenGL hook of OpenGL-rendered widgets.
// They use the fixed-function pipeline of a compatibility context and must be
// called on the thread where that context is current (the widgets' DrawOpenGL
// hook); the geometry functions (FlattenPath, StrokePolyline, ToVertexList,
// AddVertex, HitTestTriangles, AppendArcPoints, PathToPolylines) make no
// OpenGL call and run anywhere. Angles are in radians.
namespace Velkaro::JuceVelkaroLib::OpenGLGraphicalUtility
{

using Point = juce::Point<float>;
using PointList = std::vector<Point>;
using PolylineList = std::vector<PointList>;
// x then y of each vertex.
using VertexList = std::vector<float>;

struct BezierSegment
{
    Point start;
    Point control1;
    Point control2;
    Point end;
};

struct Triangle
{
    Point a;
    Point b;
    Point c;
};

struct ShaderSource
{
    std::string name;
    std::string vertexShader;
    std::string fragmentShader;
};

inline constexpr std::size_t kShaderCount = 6;

// Entry 0 stands for "no program" and is never compiled.
const std::array<ShaderSource, kShaderCount>& GetShaderSources();

// 20 points per segment (t = 0, 0.05, ... about 0.95), then the end point of
// the last segment. An empty list gives no point.
void FlattenPath(const std::vector<BezierSegment>& segments, PointList& out);
// A triangle strip of the given width along the polyline (mitred joints,
// a bevel triangle where a turn is sharper than about 139 degrees). A
// polyline whose last point lies within 0.0001 of its first is closed. Fewer
// than two points give an empty strip.
void StrokePolyline(const PointList& points, VertexList& out, float width);
void StrokePath(const std::vector<BezierSegment>& segments, VertexList& out, float width);
void ToVertexList(const PointList& points, VertexList& out);
VertexList ToVertexList(const PointList& points);
void AddVertex(VertexList& vertices, Point point);
void DrawTriangleStrip(const VertexList& vertices);
void DrawTriangles(const std::vector<Triangle>& triangles);
// Edges and corners count as inside.
bool HitTestTriangles(const std::vector<Triangle>& triangles, Point point);
// Fills the polygon (even-odd rule) with a colour over the given rectangle.
void FillPath(const VertexList& polygon, const juce::Rectangle<float>& area, juce::Colour colour);
// Marks the polygon's inside in the stencil buffer (even-odd), lets cover
// draw only there, and leaves the stencil buffer cleared. Expects it clear.
void StencilFill(const VertexList& polygon, const std::function<void()>& cover);
// Draws into the frame buffer and returns its texture id; -1 without a frame
// buffer (no OpenGL call), 0 when it does not exist on the GPU.
int RenderToFrameBuffer(juce::OpenGLFrameBuffer* frameBuffer, juce::Colour clearColour,
                        const std::function<void()>& draw, const juce::Rectangle<float>& area);
void SetColour(float red, float green, float blue, float alpha);
void SetColour(juce::Colour colour);
// Maps (0, 0)-(width, height) onto the viewport, y up (y down when yDown),
// depths -depth..depth, and leaves the model-view matrix current as it was.
void LoadPixelProjection(double width, double height, bool yDown = false, double depth = 1.0);
// count + 1 points from start to end; nothing when start >= end. Count is at
// least 1.
void AppendArcPoints(PointList& points, Point centre, std::size_t count, float radius, float startAngle,
                     float endAngle);
// Appends the flattened sub-paths; a closed sub-path ends with its first
// point again.
void PathToPolylines(const juce::Path& path, PolylineList& polylines);
void DrawArcBand(std::size_t count, Point centre, juce::Colour colourA, juce::Colour colourB, float radiusA,
                 float radiusB, float startAngle, float endAngle);
// Open ends are offset along their one existing direction.
void DrawPolylineRibbon(const PointList& points, juce::Colour inner, juce::Colour outer, float width);
// A glow along the polyline: a band of the given width on the left of the
// walking direction (outside a clockwise outline on screen), in colour at the
// line fading to the same colour at outerAlpha at the band's outer edge.
void DrawGlowPolyline(const PointList& points, juce::Colour colour, float width, juce::uint8 outerAlpha);
void DrawTexturedQuad(unsigned int texture, const juce::Rectangle<int>& area, bool flip, bool clear);
void CopyTextureToTexture(unsigned int source, unsigned int destination, unsigned int frameBuffer,
                          const juce::Rectangle<int>& area, bool flip, bool clear);
void DrawEdgeShadow(float width, float height, float bandX, float bandY, float alpha);

// The edge alpha DrawEdgeShadow uses: 0 for alpha <= 0 or NaN, 1 for alpha
// >= 1, else the nearest lower 8-bit step.
float EdgeShadowAlpha(float alpha) noexcept;

} // namespace Velkaro::JuceVelkaroLib::OpenGLGraphicalUtility
