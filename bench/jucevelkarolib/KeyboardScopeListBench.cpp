// Lists, the keyboard selector and the sound-design tips overlay under
// load: painting a window of a 20,000-row result list and moving the
// pointer over it, painting a 128-key selector 1500 pixels wide, and
// painting the overlay over 300 highlighted containers, and one block of
// 8820 noisy samples added to a feedback tracer.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/declarativeui/IParameterController.h"
#include "jucevelkarolib/src/widgets/keyboard/KeyboardSelector.h"
#include "jucevelkarolib/src/widgets/lists/ResultList.h"
#include "jucevelkarolib/src/widgets/overlays/HighlightContainer.h"
#include "jucevelkarolib/src/widgets/overlays/HighlightOverlay.h"
#include "jucevelkarolib/src/widgets/scopes/FeedbackTracer.h"
#include "tests/support/IgnoreXErrors.h"

namespace
{

using namespace Velkaro::JuceVelkaroLib;
using DeclarativeUI::IParameterController;
using DeclarativeUI::IParameterControllerGenerator;
using DeclarativeUI::IViewControlled;
using DeclarativeUI::SmartComponent;

// Feeds list, keyboard, overlay and tracer widgets with fixed data and calls their painting or
// input methods directly. The widgets that need parameters get them through a generator, which
// makes one of these controllers per id; the id alone decides the answers, and written values are
// dropped. Paint benchmarks draw into an in-memory image and read a pixel back so that the work
// counts as used. Only the overlay benchmark puts its components on the desktop, because it
// depends on the containers really showing.
class ListBenchController : public IParameterController
{
public:
    explicit ListBenchController(std::uint32_t id) : mId(id) {}
    float GetValue() override { return mId == 10 ? 0.3f : (mId == 11 ? 0.7f : 1.0f); }
    int GetItemCount() override { return 0; }
    int GetItemIndex() override { return 0; }
    const std::vector<std::string>& GetItemNames() override { return mNames; }
    const std::string& GetDisplayName() override { return mName; }
    std::string GetValueText() override { return {}; }
    void SetValue(bool, float) override {}
    bool IsData() override { return mId == 3; }
    std::vector<std::uint8_t> GetData() override { return HighlightContainer::RegionBytes(0.2f, 0.4f); }

private:
    std::uint32_t mId;
    std::vector<std::string> mNames;
    std::string mName = "bench";
};

class ListBenchGenerator : public IParameterControllerGenerator
{
public:
    std::unique_ptr<IParameterController> CreateParameterController(std::uint32_t id, SmartComponent*,
                                                                    IViewControlled*) override
    {
        // Passes the id on, since it selects the values: the keyboard's ids 10 and 11 read 0.3 and
        // 0.7, the tip containers' ids 0 to 2 read 1, and their id 3 is the one that reports data.
        return std::make_unique<ListBenchController>(id);
    }
};

SResultListInfos ListBenchInfos()
{
    SResultListInfos infos;
    infos.font = "Inter-Regular.ttf";
    infos.fontSize = 12.0f;
    infos.rowHeight = 20.0f;
    infos.padding = 0.01f;
    infos.bgHoverColour = juce::Colour(0xFF303030u);
    infos.bgActiveColour = juce::Colour(0xFF505050u);
    infos.textHoverColour = juce::Colour(0xFFEEEEEEu);
    infos.textActiveColour = juce::Colour(0xFFFFFF00u);
    infos.textGreyColour = juce::Colour(0xFF999999u);
    return infos;
}

// One object is both the list and the source of its rows: it hands itself to ResultList, which
// then asks for cell texts through GetText.
class BenchList : public ResultList, public SRows<std::vector<std::string>>
{
public:
    BenchList() : ResultList("bench list", ListBenchInfos(), *this)
    {
        for (int i = 0; i < 20000; ++i)
            mRows.push_back({"Preset number " + std::to_string(i), "Category " + std::to_string(i % 17)});
        // The second column starts as a copy of the first and so keeps its margin; only the width
        // differs. The two fractions add up to 1.
        SResultListColumn first;
        first.widthFraction = 0.6f;
        first.marginFraction = 0.01f;
        SResultListColumn second = first;
        second.widthFraction = 0.4f;
        GetColumns() = {first, second};
        setBounds(0, 0, 400, 400);
        UpdateAfterChildrenLoading();
        // These two rows lie just below row 10000, where the paint benchmark's window begins, so
        // the painted part includes selected rows.
        SetSelection({10005, 10006}, false);
    }
    std::string GetText(int row, int column) const override
    {
        // The range is checked while the numbers are still signed: a row of -1 cast to std::size_t
        // would become a huge index. Cells outside the 20000 rows and two columns read as empty
        // text.
        if (row < 0 || row >= GetRowCount() || column < 0 || column > 1)
            return {};
        return mRows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    }
    void OnRowsChanged() override {}
};

void BM_ResultListPaintWindowOf20000Rows(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    BenchList list;
    juce::Image image(juce::Image::ARGB, 400, 400, true);
    // Row 10000 is in the middle of the list, so painting has many rows both above and below the
    // window.
    const int top = 10000 * list.GetRowHeight();
    for (auto _ : state)
    {
        juce::Graphics g(image);
        // Moves the list up until row 10000 is at the top of the image. The clip is set after the
        // shift and is thus in list coordinates; it limits painting to the 400 visible pixels.
        g.setOrigin({0, -top});
        g.reduceClipRegion(0, top, 400, 400);
        list.Paint(g);
        benchmark::DoNotOptimize(image.getPixelAt(200, 10));
    }
}
BENCHMARK(BM_ResultListPaintWindowOf20000Rows)->Unit(benchmark::kMillisecond);

void BM_ResultListMouseMoveOver20000Rows(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    BenchList list;
    const int top = 10000 * list.GetRowHeight();
    int step = 0;
    for (auto _ : state)
    {
        // Walks through 20 rows and starts over, so each event lands on another row than the one
        // before. The extra 5 pixels put the pointer inside the row and not on its border.
        const float y = static_cast<float>(top + (step++ % 20) * list.GetRowHeight() + 5);
        list.mouseMove(juce::MouseEvent(
            juce::Desktop::getInstance().getMainMouseSource(), {50.0f, y}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
            &list, &list, juce::Time::getCurrentTime(), {50.0f, y}, juce::Time::getCurrentTime(), 0, false));
        benchmark::DoNotOptimize(list.GetHoverRow());
    }
}
BENCHMARK(BM_ResultListMouseMoveOver20000Rows)->Unit(benchmark::kMicrosecond);

void BM_KeyboardSelectorPaint128Keys(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ListBenchGenerator generator;
    KeyboardSelectorAttributes attributes;
    attributes.keyCount = 128;
    attributes.whiteInactive = juce::Colour(0xFF808080u);
    attributes.whiteActive = juce::Colours::white;
    attributes.blackInactive = juce::Colour(0xFF202020u);
    attributes.blackActive = juce::Colours::black;
    attributes.fading = juce::Colour(0x80FF0000u);
    attributes.fadingBar = attributes.fading;
    // Ids and names are paired by position: 10 is the first note, 11 the last. With the
    // generator's values the two are at 0.3 and 0.7, and the other three parameters are at 1.
    KeyboardSelector selector("bench keys", &generator, {10, 11, 12, 13, 14},
                              {"FirstNote", "LastNote", "RootNote", "LowFading", "HighFading"}, attributes);
    selector.setBounds(0, 0, 1500, 80);
    // Reports each of the five parameters as changed once, before the timing, so that this
    // handling is not part of the measured paint.
    for (std::uint32_t id = 10; id <= 14; ++id)
        selector.OnParameterChanged(id);
    juce::Image image(juce::Image::ARGB, 1500, 80, true);
    for (auto _ : state)
    {
        juce::Graphics g(image);
        selector.Paint(g);
        benchmark::DoNotOptimize(image.getPixelAt(700, 40));
    }
}
BENCHMARK(BM_KeyboardSelectorPaint128Keys)->Unit(benchmark::kMillisecond);

void BM_HighlightOverlayOver300Containers(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Velkaro::Testing::IgnoreXErrors();
    ListBenchGenerator generator;
    SmartComponent root("bench root");
    root.setBounds(0, 0, 1500, 1000);
    HighlightOverlay overlay(HighlightOverlay::kName, {});
    overlay.setBounds(root.getLocalBounds());
    overlay.SetBackgroundColour(juce::Colour(0x80000000u));
    // The vector owns the containers; the root and the overlay only refer to them. It is declared
    // after the generator, so the containers are destroyed while the generator still exists.
    std::vector<std::unique_ptr<HighlightContainer>> containers;
    for (int i = 0; i < 300; ++i)
    {
        containers.push_back(std::make_unique<HighlightContainer>(
            "tip " + std::to_string(i), &generator, std::vector<std::uint32_t>{0, 1, 2, 3},
            std::vector<std::string>{"highlight-on", "highlight-edit", "highlight-hover",
                                     "highlighted-region"},
            "knob", "knob Text"));
        // A grid of 25 columns and 12 rows with gaps of 10 pixels. The last container, 299, is at
        // (1440, 880) and ends at (1490, 950), still inside the root's 1500 x 1000.
        containers.back()->setBounds((i % 25) * 60, (i / 25) * 80, 50, 70);
        root.addAndMakeVisible(*containers.back());
        overlay.AddContainer(containers.back().get());
    }
    // Added after the containers, which places the overlay in front of them.
    root.addAndMakeVisible(overlay);
    // JUCE counts a component as showing only if its top-level parent is on the desktop and
    // visible, so the root needs a real window here.
    root.addToDesktop(0);
    root.setVisible(true);
    juce::RectangleList<int> area(overlay.getLocalBounds());
    overlay.SubtractUncoveredAreas(area);
    // If the first container's rectangle is still whole after the subtraction, the containers were
    // not taken into account and the timing would mean nothing. The error keeps the loop from
    // running, and the root is still taken off the desktop at the end.
    if (area.containsRectangle(containers.front()->getBounds()))
        state.SkipWithError("the containers are not showing");
    juce::Image image(juce::Image::ARGB, 1500, 1000, true);
    for (auto _ : state)
    {
        if (state.range(0) == 0)
        {
            // Made anew in each iteration because the subtraction changes the list; a reused one
            // would already have the areas cut out.
            juce::RectangleList<int> covered(overlay.getLocalBounds());
            overlay.SubtractUncoveredAreas(covered);
            benchmark::DoNotOptimize(covered.getNumRectangles());
            continue;
        }
        juce::Graphics g(image);
        overlay.Paint(g);
        // This pixel lies in the gap between the first containers, which end at column 50 and row
        // 70 while their neighbours begin at 60 and 80.
        benchmark::DoNotOptimize(image.getPixelAt(55, 75));
    }
    root.removeFromDesktop();
}
// Argument: the uncovered areas alone (0) or the whole paint (1).
BENCHMARK(BM_HighlightOverlayOver300Containers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FeedbackTracerNoisyBlockOf8820(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ListBenchGenerator generator;
    FeedbackTracer tracer("bench trace", &generator, {7});
    tracer.setBounds(0, 0, 600, 100);
    // Room for five blocks, as 5 x 8820 = 44100, so the first few iterations fill the history.
    tracer.SetHistorySize(44100);
    // A fixed seed gives the same noise in each run, which keeps timings comparable. The samples
    // are from 0 up to but not including 1, and the same block is added each time.
    juce::Random random(42);
    std::vector<float> block(8820);
    for (float& sample : block)
        sample = random.nextFloat();
    for (auto _ : state)
    {
        tracer.AddSamples(block);
        benchmark::DoNotOptimize(tracer.GetHistory().size());
    }
}
BENCHMARK(BM_FeedbackTracerNoisyBlockOf8820)->Unit(benchmark::kMillisecond);

} // namespace
