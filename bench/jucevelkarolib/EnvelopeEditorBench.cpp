// The multi-point envelope editor zoomed far in: 64 bent segments over
// 256,000 pixels (a zoom of 256 on a 1000 pixel view). One drag step of a
// point, one change of the point count, and painting the visible 1000
// pixels of the curve.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/widgets/envelopes/IMultiPointEnvelopeEditor.h"

namespace
{

using namespace Velkaro::JuceVelkaroLib;

// Runs the editor's geometry and painting without a window: a subclass computes its points from
// their index, a fixture configures and sizes it, and the benchmarks call the editor directly. The
// sending overrides are empty, so a dragged point changes only what the editor itself holds. The
// painting benchmarks shift a small image over the middle of the wide editor, so only a narrow
// strip of it is inside the clip.
constexpr int kWidth = 256000;
constexpr int kHeight = 200;

// Points spread evenly, alternating levels, every segment bent.
class BenchEnvelope : public IMultiPointEnvelopeEditor
{
public:
    BenchEnvelope() : IMultiPointEnvelopeEditor("bench") {}

    int GetNumberOfPoints() override { return count; }
    // Spreads the points over 0 to 1 whatever the count: with 64 points, point 63 is at 63 / 63 =
    // 1. The count must be at least 2, or the division is by zero.
    float GetPointX(int i) override { return static_cast<float>(i) / static_cast<float>(count - 1); }
    float GetPointY(int i) override { return (i % 2) == 0 ? 0.2f : 0.8f; }
    float GetSegmentCurve(int) override { return 0.8f; }
    float PixelToX(int x) override { return static_cast<float>(x) / static_cast<float>(getWidth()); }
    // Pixel rows grow downwards and levels upwards, hence the flip: at a height of 200, row 60 is
    // level 0.7.
    float PixelToY(int y) override { return 1.0f - static_cast<float>(y) / static_cast<float>(getHeight()); }
    // The argument is a point's index, not a coordinate; the position comes from GetTime, not from
    // GetPointX. Before the editor has a width, every point maps to pixel 0.
    int XToPixel(int i) override { return static_cast<int>(GetTime(i) * static_cast<float>(getWidth())); }
    int YToPixel(int i) override
    {
        return static_cast<int>((1.0f - GetLevel(i)) * static_cast<float>(getHeight()));
    }
    void SendPointValues(int) override {}
    void SendNumberOfPoints() override {}
    void SendSegmentCurve(int) override {}

    int count = 64;
};

struct EnvelopeBench
{
    explicit EnvelopeBench(bool glow = true)
    {
        std::string text = std::string(R"(<e segment-color="ffff8000" max-points="80" draw-glow=")") +
                           (glow ? "1" : "0") + R"("/>)";
        // rapidxml parses the zero-terminated buffer in place and its nodes point into it, so the
        // text must stay alive and unchanged until the attributes have been read.
        text.push_back('\0');
        rapidxml::xml_document<char> document;
        document.parse<0>(text.data());
        editor.SetSpecificAttributes(document.first_node(), shared);
        editor.setBounds(0, 0, kWidth, kHeight);
        editor.UpdateAfterChildrenLoading();
    }

    // Declared first so that JUCE is up before the editor is built and is shut down only after the
    // editor is gone.
    juce::ScopedJuceInitialiser_GUI juce;
    DeclarativeUI::SShared shared;
    BenchEnvelope editor;
};

void BM_DragOnePointOf64At256000Pixels(benchmark::State& state)
{
    EnvelopeBench bench;
    int step = 0;
    for (auto _ : state)
    {
        // The step is raised here, before the next line uses it: the first move is 40 pixels right
        // to row 70, the second 40 left to row 60. Neighbouring points are about 4063 pixels
        // apart, so 40 stays well between them.
        const int x = bench.editor.GetPointHandle(31)->GetCentre().x + ((step++ % 2) == 0 ? 40 : -40);
        bench.editor.MovePoint(x, 60 + (step % 2) * 10, 31, true, false);
        benchmark::DoNotOptimize(bench.editor.GetPath().getBounds());
    }
}
BENCHMARK(BM_DragOnePointOf64At256000Pixels)->Unit(benchmark::kMillisecond);

void BM_PointCountChange64To63At256000Pixels(benchmark::State& state)
{
    EnvelopeBench bench;
    int step = 0;
    for (auto _ : state)
    {
        const int count = (step++ % 2) == 0 ? 63 : 64;
        // Set before the editor is told, because the point positions are computed from it: point
        // 62 is at 62 / 63 with 64 points but at 1 with 63.
        bench.editor.count = count;
        bench.editor.SetNumberOfPoints(count);
        benchmark::DoNotOptimize(bench.editor.GetPath().getBounds());
    }
}
BENCHMARK(BM_PointCountChange64To63At256000Pixels)->Unit(benchmark::kMillisecond);

void BM_PaintVisible1000PixelsOf256000(benchmark::State& state)
{
    EnvelopeBench bench(state.range(0) != 0);
    juce::Image image(juce::Image::ARGB, 1000, kHeight, true);
    for (auto _ : state)
    {
        juce::Graphics g(image);
        // Puts editor column 128000 at image column 0. The clip that follows is therefore in
        // editor coordinates. The shift adds up within one Graphics, so each iteration makes a new
        // one.
        g.setOrigin({-128000, 0});
        g.reduceClipRegion(128000, 0, 1000, kHeight);
        bench.editor.PaintSegments(g);
        benchmark::DoNotOptimize(image.getPixelAt(500, 100));
    }
}
// Argument: with the glow (1) or the plain line (0).
BENCHMARK(BM_PaintVisible1000PixelsOf256000)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// One frame of a drag: a visible point moves, then the visible span is
// painted afresh.
void BM_DragAndPaintVisible1000PixelsOf256000(benchmark::State& state)
{
    EnvelopeBench bench(state.range(0) != 0);
    juce::Image image(juce::Image::ARGB, 1000, kHeight, true);
    int step = 0;
    for (auto _ : state)
    {
        // Point 32 would rest near column 130032, right of the visible span; column 128500 brings
        // it to the middle. The row alternates between 70 and 60, so the curve differs from frame
        // to frame.
        bench.editor.MovePoint(128500, 60 + ((step++ % 2) == 0 ? 10 : 0), 32, true, false);
        juce::Graphics g(image);
        g.setOrigin({-128000, 0});
        g.reduceClipRegion(128000, 0, 1000, kHeight);
        bench.editor.PaintSegments(g);
        benchmark::DoNotOptimize(image.getPixelAt(500, 100));
    }
}
BENCHMARK(BM_DragAndPaintVisible1000PixelsOf256000)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
