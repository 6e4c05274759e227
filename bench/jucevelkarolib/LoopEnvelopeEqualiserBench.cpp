// The loopable multi-segment envelope editor with 64 bent points over
// 256,000 pixels (a zoom of 256 on a 1000 pixel view), painting the visible
// 1000 pixels with grid, loop region and pins; and the multi-band
// equaliser view with 8 bands 1500 pixels wide, one band parameter change
// recomputing the combined response.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/declarativeui/IParameterController.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/widgets/effects/MultiBandEQ.h"
#include "jucevelkarolib/src/widgets/envelopes/LoopableMultipointEnvelopEditor.h"

namespace
{

using namespace Velkaro::JuceVelkaroLib;
using DeclarativeUI::IParameterController;
using DeclarativeUI::IViewControlled;

// Both benchmarks here run on one table of parameters keyed by id. A generator hands out
// controllers that refer straight into that table, and the widgets read their values through those
// controllers. Each fixture fills the table first, then builds its widget from ids and a small XML
// text, then lays it out. The paint benchmark draws a window of the finished envelope, while the
// equaliser benchmark changes one table entry and tells the band itself. In both fixtures the
// widget is the last member, so it is destroyed before the table and JUCE.
struct EnvelopeEqBenchParameter
{
    float value = 0.0f;
    std::vector<std::string> items;
    Velkaro::MappingTools::ParamMapping mapping;
};

// Parameters by id; writes land in the table and reach the view at once.
class EnvelopeEqBenchController : public IParameterController
{
public:
    // The controller keeps a reference to the table entry, not a copy, so the generator's table
    // has to outlive it.
    EnvelopeEqBenchController(std::uint32_t id, EnvelopeEqBenchParameter& parameter, IViewControlled* view)
        : mId(id), mParameter(parameter), mView(view)
    {
    }
    float GetValue() override { return mParameter.value; }
    int GetItemCount() override { return static_cast<int>(mParameter.items.size()); }
    int GetItemIndex() override
    {
        // An empty list gives 0 at once, since std::clamp must not be called with an upper bound
        // of -1. Otherwise the value is scaled and truncated: with 64 items, 0.15625 gives 10, and
        // 1.0 gives 64, which is clamped to 63.
        const int count = GetItemCount();
        return count < 1
                   ? 0
                   : std::clamp(static_cast<int>(mParameter.value * static_cast<float>(count)), 0, count - 1);
    }
    const std::vector<std::string>& GetItemNames() override { return mParameter.items; }
    const std::string& GetDisplayName() override { return mName; }
    std::string GetValueText() override { return std::string(); }
    void SetValue(bool, float value) override
    {
        // The store comes before the notification, so a view that reads the value inside its
        // callback already gets the new one.
        mParameter.value = value;
        if (mView != nullptr)
            mView->OnParameterChanged(mId);
    }
    Velkaro::MappingTools::ParamMapping GetMapping() override { return mParameter.mapping; }

private:
    std::uint32_t mId;
    EnvelopeEqBenchParameter& mParameter;
    IViewControlled* mView;
    std::string mName = "p";
};

class EnvelopeEqBenchGenerator : public DeclarativeUI::IParameterControllerGenerator
{
public:
    std::unique_ptr<IParameterController> CreateParameterController(std::uint32_t id,
                                                                    DeclarativeUI::SmartComponent*,
                                                                    IViewControlled* view) override
    {
        // An id not yet in the table gets a default entry here: value 0, no items.
        return std::make_unique<EnvelopeEqBenchController>(id, parameters[id], view);
    }
    // A std::map keeps its elements in place when others are added. The references held by
    // controllers depend on that; a vector growing here would break them.
    std::map<std::uint32_t, EnvelopeEqBenchParameter> parameters;
};

struct EnvelopeEqLoopBench
{
    static constexpr int kPoints = 64;

    EnvelopeEqLoopBench()
    {
        std::vector<std::uint32_t> ids;
        std::vector<std::string> names;
        const std::vector<std::string> steps(kPoints, "s");
        for (int i = 0; i < kPoints; ++i)
        {
            // Even ids 0 to 126 rise evenly from 0 to 1, and the odd ids between them alternate
            // between 0.2 and 0.8.
            generator.parameters[static_cast<std::uint32_t>(2 * i)].value =
                static_cast<float>(i) / static_cast<float>(kPoints - 1);
            generator.parameters[static_cast<std::uint32_t>(2 * i + 1)].value = i % 2 == 0 ? 0.2f : 0.8f;
        }
        // There is one value fewer than there are points, one for each gap between neighbours: ids
        // 128 to 190.
        for (int i = 0; i + 1 < kPoints; ++i)
            generator.parameters[static_cast<std::uint32_t>(2 * kPoints + i)].value = 0.8f;
        for (std::uint32_t id = 0; id < 3 * kPoints - 1; ++id)
        {
            ids.push_back(id);
            names.push_back("v");
        }
        // The extra parameters start at 1000, well clear of the ids 0 to 190 used above.
        const std::uint32_t count = 1000;
        generator.parameters[count] = {1.0f, steps, {}};
        // Dividing by the item count makes GetItemIndex return the intended step: 10/64 gives
        // index 10, and 40/64 below gives 40.
        generator.parameters[count + 1] = {10.0f / kPoints, steps, {}};
        generator.parameters[count + 2] = {40.0f / kPoints, steps, {}};
        generator.parameters[count + 3] = {1.0f, {}, {}};
        generator.parameters[count + 4] = {1.0f, {}, {}};
        // Each id and its name are pushed together, so both lists stay aligned by position, with
        // 196 entries each.
        for (const auto& [id, name] :
             std::vector<std::pair<std::uint32_t, std::string>>{{count, "EnvelopLastActivePointIndex"},
                                                                {count + 1, "Loop Start"},
                                                                {count + 2, "Sustain Point"},
                                                                {count + 3, "Display Sust Point"},
                                                                {count + 4, "Snap To Grid"}})
        {
            ids.push_back(id);
            names.push_back(name);
        }
        editor = std::make_unique<LoopableMultipointEnvelopEditor>("bench", &generator, ids);
        std::string text =
            R"(<e segment-color="ffff8000" max-points="64" grid-size="64" pin-color="ffffffff" )"
            R"(loop-color="30ffffff" border-color="ffffffff"/>)";
        // rapidxml parses in place: it needs a writable, zero-terminated buffer, and its nodes
        // point into it. The text therefore has to live as long as the document is read.
        text.push_back('\0');
        rapidxml::xml_document<char> document;
        document.parse<0>(text.data());
        editor->SetSpecificAttributes(names, document.first_node(), shared);
        editor->setBounds(0, 0, 256000, 200);
        editor->UpdateAfterChildrenLoading();
    }

    juce::ScopedJuceInitialiser_GUI juce;
    DeclarativeUI::SShared shared;
    EnvelopeEqBenchGenerator generator;
    std::unique_ptr<LoopableMultipointEnvelopEditor> editor;
};

void BM_PaintLoopEnvelope64PointsAtZoom256(benchmark::State& state)
{
    EnvelopeEqLoopBench bench;
    juce::Image image(juce::Image::ARGB, 1000, 200, true);
    // The view shows the stretch around the loop.
    const int offset = bench.editor->GetStartPin().getX() - 100;
    for (auto _ : state)
    {
        // A new Graphics for each pass starts with a fresh origin and clip, so the shift below
        // does not add up over iterations.
        juce::Graphics g(image);
        g.setOrigin({-offset, 0});
        // The clip is given in the shifted coordinates, hence the offset again. It covers image
        // columns 0 to 999, with the start pin's left edge at column 100.
        g.reduceClipRegion(offset, 0, 1000, 200);
        bench.editor->Paint(g);
        bench.editor->PaintDebugFrame(g);
        benchmark::DoNotOptimize(image.getPixelAt(10, 10));
    }
}
BENCHMARK(BM_PaintLoopEnvelope64PointsAtZoom256)->Unit(benchmark::kMillisecond);

struct EnvelopeEqEqualiserBench
{
    EnvelopeEqEqualiserBench()
    {
        std::string text = R"(<multibandeq>)";
        const char* types[] = {"LowShelf", "Peak", "Peak", "Peak", "Peak", "Peak", "Peak", "HiShelf"};
        for (std::uint32_t k = 0; k < 8; ++k)
        {
            EnvelopeEqBenchParameter frequency;
            frequency.mapping.mMin = 10.0f;
            frequency.mapping.mMax = 20000.0f;
            frequency.value = 0.01f + 0.1f * static_cast<float>(k);
            EnvelopeEqBenchParameter gain;
            gain.mapping.mMin = -12.0f;
            gain.mapping.mMax = 12.0f;
            gain.value = k % 2 == 0 ? 0.7f : 0.3f;
            EnvelopeEqBenchParameter q;
            q.mapping.mMin = 0.1f;
            q.mapping.mMax = 10.0f;
            q.value = 0.1f;
            generator.parameters[4 * k] = frequency;
            generator.parameters[4 * k + 1] = gain;
            generator.parameters[4 * k + 2] = q;
            generator.parameters[4 * k + 3].value = 1.0f;
            const auto param = [k](int offset, const char* title)
            {
                // Band k owns the four ids from 4k on. For k = 3, offset 1 yields param="13" with
                // the title "Gain".
                return R"(<multiple_params param=")" +
                       std::to_string(4 * k + static_cast<std::uint32_t>(offset)) + R"(" title=")" + title +
                       R"("/>)";
            };
            text += std::string(R"(<band type=")") + types[k] + R"(">)" + param(0, "Freq") +
                    param(1, "Gain") + param(2, "Q") + param(3, "Active") + "</band>";
        }
        text += "</multibandeq>";
        text.push_back('\0');
        // The text moves into a member before parsing because the document, also a member, keeps
        // pointing into it after the constructor ends.
        source = text;
        document.parse<0>(source.data());
        // The generator must be in place before Create, which receives it only through the shared
        // object.
        shared.mGenerator = &generator;
        auto created = MultiBandEQ::Create(document.first_node(), "eq", shared);
        // Ownership passes straight from the returned pointer to eq. The cast is unchecked and
        // relies on Create making a MultiBandEQ.
        eq.reset(static_cast<MultiBandEQ*>(created.release()));
        eq->setBounds(0, 0, 1500, 300);
        eq->UpdateChildBounds();
    }

    juce::ScopedJuceInitialiser_GUI juce;
    DeclarativeUI::SShared shared;
    EnvelopeEqBenchGenerator generator;
    std::string source;
    rapidxml::xml_document<char> document;
    std::unique_ptr<MultiBandEQ> eq;
};

void BM_EqualiserOneChangeOf8BandsAt1500Pixels(benchmark::State& state)
{
    EnvelopeEqEqualiserBench bench;
    MultiBandEQ::Band& band = bench.eq->GetBand(3);
    int step = 0;
    for (auto _ : state)
    {
        // Id 13 is 4 * 3 + 1, the gain of band 3. Alternating 0.2 and 0.8 makes every iteration a
        // real change, and writing to the table bypasses SetValue, so the band has to be told by
        // the next call.
        bench.generator.parameters[13].value = (step++ % 2) == 0 ? 0.2f : 0.8f;
        band.OnParameterChanged(13);
        benchmark::DoNotOptimize(bench.eq->GetCurve().data());
    }
}
BENCHMARK(BM_EqualiserOneChangeOf8BandsAt1500Pixels)->Unit(benchmark::kMillisecond);

} // namespace
