// Painting composed knobs: 128 modulation knobs of 96x96 with a feedback
// trace drawn whole, 32 feedback knobs refreshed at 60 Hz by partial
// repaints, and the feedback push of 64 histories of 8820 values.

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/widgets/sliders/Sliders.h"
#include "jucevelkarolib/src/widgets/sliders/WithFeedback.h"

namespace
{

using namespace Velkaro::JuceVelkaroLib;

// An entry with bytes counts as a data parameter, one without as a plain value;
// BenchController::IsData decides by that alone.
struct BenchParam
{
    float value = 0.3f;
    std::vector<std::uint8_t> bytes;
};

// The controllers a knob reads its parameters through: values and data held
// here, no host behind them.
class BenchController : public IParameterController
{
public:
    // Keeps a reference to the generator's entry, so a value or block written there is seen at the
    // next read. The entry must outlive the controller.
    explicit BenchController(BenchParam& param) : mParam(param) {}
    float GetValue() override { return mParam.value; }
    int GetItemCount() override { return 0; }
    int GetItemIndex() override { return 0; }
    const std::vector<std::string>& GetItemNames() override { return mNames; }
    const std::string& GetDisplayName() override { return mName; }
    std::string GetValueText() override { return "0"; }
    void SetValue(bool, float value) override { mParam.value = value; }
    bool IsData() override { return !mParam.bytes.empty(); }
    // Hands out a pointer into the vector itself, without a copy. It stays valid as long as the
    // vector is not resized, which is why PushFeedback overwrites the bytes in place.
    const std::uint8_t* GetDataView(std::size_t& size) override
    {
        size = mParam.bytes.size();
        return mParam.bytes.data();
    }

private:
    BenchParam& mParam;
    std::vector<std::string> mNames;
    std::string mName = "p";
};

class BenchGenerator : public DeclarativeUI::IParameterControllerGenerator
{
public:
    std::unique_ptr<IParameterController> CreateParameterController(std::uint32_t id,
                                                                    DeclarativeUI::SmartComponent*,
                                                                    DeclarativeUI::IViewControlled*) override
    {
        // An id not yet in the map gets a default entry here, with value 0.3 and no bytes. The
        // knob's main parameter comes about this way, as KnobBench fills in only the other two.
        return std::make_unique<BenchController>(mParams[id]);
    }
    // A map keeps its entries in place while others are added. The controllers' references depend
    // on that, since each further knob inserts new ids.
    std::map<std::uint32_t, BenchParam> mParams;
};

// Builds the knobs from XML text through CreateSlider, with the generator supplying their
// parameters. PushFeedback later finds a knob's feedback block by the id scheme set up here.
struct KnobBench
{
    explicit KnobBench(int count, const std::string& type, std::size_t feedbackBytes)
    {
        mShared.mGenerator = &mGenerator;
        // The param attributes below are written as decimal numbers, so the text is the id itself.
        // Text that does not start with a number would make stoi throw.
        mShared.mGetParamId = [](const std::string&, const std::string& text, bool&)
        { return std::stoi(text); };
        for (int i = 0; i < count; ++i)
        {
            // Every knob has ten ids to itself and uses three: main, modulation amount and
            // feedback. Knob 0 has 1, 2 and 3; knob 5 has 51, 52 and 53.
            const int base = 10 * i + 1;
            mGenerator.mParams[static_cast<std::uint32_t>(base + 1)].value = 0.75f;
            // A size of 0 leaves the vector empty, and the feedback parameter then reports that it
            // is not data.
            mGenerator.mParams[static_cast<std::uint32_t>(base + 2)].bytes.assign(feedbackBytes, 100);
            const std::string xml = "<softknob title='k' param='" + std::to_string(base) + "' type='" + type +
                                    "' fg-color='ffe0a020' bg-color='ff303030' feedback-data-type='byte' "
                                    "mod-assign-always-on='1'>"
                                    "<multiple_params param='" +
                                    std::to_string(base) +
                                    "' title='main'/>"
                                    "<multiple_params param='" +
                                    std::to_string(base + 1) +
                                    "' title='mod-amount'/>"
                                    "<multiple_params param='" +
                                    std::to_string(base + 2) + "' title='feedback'/></softknob>";
            // rapidxml parses in place: it writes into the text, and its nodes point there. The
            // text therefore needs a writable, zero-terminated buffer that outlives the document.
            mTexts.push_back(xml + '\0');
            rapidxml::xml_document<char> document;
            document.parse<0>(mTexts.back().data());
            mKnobs.push_back(CreateSlider(*document.first_node(), "k" + std::to_string(i), nullptr, mShared));
            mKnobs.back()->setBounds(0, 0, 96, 96);
            // The builder would apply the element's colours; here they are set.
            mKnobs.back()->SetForegroundColour(juce::Colour(0xffe0a020u));
            mKnobs.back()->SetBackgroundColour(juce::Colour(0xff303030u));
            mKnobs.back()->UpdateAfterChildrenLoading();
        }
    }

    // Members are destroyed in reverse order, so the knobs go first, then what they were built
    // from, and JUCE last. Keep this order when adding members.
    juce::ScopedJuceInitialiser_GUI mJuce;
    BenchGenerator mGenerator;
    DeclarativeUI::SShared mShared;
    std::vector<std::string> mTexts;
    std::vector<std::unique_ptr<ISlider>> mKnobs;
};

// Fills the knob's whole block with one level and notifies the knob as a parameter change would.
// The index must be the knob's place in mKnobs: index 5 gives id 53, the feedback id built for
// knob 5.
void PushFeedback(KnobBench& bench, ISlider& knob, int index, std::uint8_t level)
{
    const auto id = static_cast<std::uint32_t>(10 * index + 3);
    auto& bytes = bench.mGenerator.mParams[id].bytes;
    std::memset(bytes.data(), level, bytes.size());
    knob.OnParameterChanged(id);
}

void BM_Paint128ModulationKnobsWhole(benchmark::State& state)
{
    KnobBench bench(128, "modulation", 147);
    juce::Image image(juce::Image::ARGB, 96, 96, true);
    // Gives every knob a trace before the timing starts, at its own level from 0 to 127.
    for (int i = 0; i < 128; ++i)
        PushFeedback(bench, *bench.mKnobs[static_cast<std::size_t>(i)], i, static_cast<std::uint8_t>(i));
    for (auto _ : state)
    {
        for (auto& knob : bench.mKnobs)
        {
            // All knobs paint onto the same image, which is not cleared in between, so clearing
            // adds nothing to the measured time.
            juce::Graphics g(image);
            knob->paintEntireComponent(g, false);
        }
        benchmark::DoNotOptimize(image.getPixelAt(48, 48));
    }
    // Reports the rate in knobs rather than in passes over all 128.
    state.SetItemsProcessed(state.iterations() * 128);
}
BENCHMARK(BM_Paint128ModulationKnobsWhole)->Unit(benchmark::kMillisecond);

// The knob's own drawing alone, the yardstick of the trace's cost.
void BM_Paint128PlainKnobs(benchmark::State& state)
{
    // No type and an empty feedback block, and nothing is pushed. Count and size equal those of
    // the modulation benchmark, so the two times can be compared directly.
    KnobBench bench(128, "", 0);
    juce::Image image(juce::Image::ARGB, 96, 96, true);
    for (auto _ : state)
    {
        for (auto& knob : bench.mKnobs)
        {
            juce::Graphics g(image);
            knob->paintEntireComponent(g, false);
        }
        benchmark::DoNotOptimize(image.getPixelAt(48, 48));
    }
}
BENCHMARK(BM_Paint128PlainKnobs)->Unit(benchmark::kMillisecond);

// One 60 Hz frame of 32 feedback knobs: new feedback, then only the area the
// trace changed is painted again.
void BM_Frame32FeedbackKnobsPartial(benchmark::State& state)
{
    KnobBench bench(32, "feedback", 147);
    juce::Image image(juce::Image::ARGB, 96, 96, true);
    int frame = 0;
    for (auto _ : state)
    {
        ++frame;
        for (int i = 0; i < 32; ++i)
        {
            ISlider& knob = *bench.mKnobs[static_cast<std::size_t>(i)];
            auto* feedback = dynamic_cast<WithFeedback*>(&knob);
            // A copy, because the push below changes the knob's own statistics.
            const FeedbackStats before = feedback->mFeedbackStats;
            // Moves each knob on by 7 levels a frame, wrapping at 256, with neighbours 13 apart.
            // In frame 1 knob 0 gets 7 and knob 31 gets 410 % 256 = 154.
            PushFeedback(bench, knob, i, static_cast<std::uint8_t>((frame * 7 + i * 13) % 256));
            const FeedbackStats after = feedback->mFeedbackStats;
            // The range spans the old and the new trace, so the area the old one leaves is
            // repainted too.
            const float low = std::min(before.min, after.min);
            const float high = std::max(before.max, after.max);
            juce::Path arc;
            // Maps 0 to -2.67 radians, 0.5 to 0 (straight up) and 1 to 2.67, clockwise around the
            // centre of the 96x96 knob.
            arc.addCentredArc(48.0f, 48.0f, 40.0f, 40.0f, 0.0f, (2.0f * low - 1.0f) * 2.67f,
                              (2.0f * high - 1.0f) * 2.67f, true);
            juce::Graphics g(image);
            // The margin of 12 pixels leaves room around the arc's line. It also keeps an area to
            // paint when low equals high: at 0.5 the arc shrinks to the point (48, 8), and the box
            // is still about 24 by 24 before the image edge cuts it.
            g.reduceClipRegion(arc.getBounds().expanded(12.0f).getSmallestIntegerContainer());
            knob.paintEntireComponent(g, false);
        }
        benchmark::DoNotOptimize(image.getPixelAt(48, 48));
    }
}
BENCHMARK(BM_Frame32FeedbackKnobsPartial)->Unit(benchmark::kMillisecond);

// 64 histories of 8820 values, each given one 60 Hz block of 147 values.
void BM_FeedbackPush64Histories(benchmark::State& state)
{
    KnobBench bench(64, "feedback", 147);
    for (int i = 0; i < 64; ++i)
    {
        auto* feedback = dynamic_cast<WithFeedback*>(bench.mKnobs[static_cast<std::size_t>(i)].get());
        // The size is set before the history is cleared and filled. 60 blocks of 147 values make
        // 8820, so the timed pushes meet a history that has already been given its full length.
        feedback->mHistorySize = 8820;
        feedback->ClearHistory();
        for (int block = 0; block < 60; ++block)
            PushFeedback(bench, *bench.mKnobs[static_cast<std::size_t>(i)], i,
                         static_cast<std::uint8_t>(block));
    }
    int round = 0;
    for (auto _ : state)
    {
        ++round;
        // The cast wraps the level after 255, so round 256 pushes 0 and consecutive rounds still
        // differ. One iteration is 64 pushes, one for each knob.
        for (int i = 0; i < 64; ++i)
            PushFeedback(bench, *bench.mKnobs[static_cast<std::size_t>(i)], i,
                         static_cast<std::uint8_t>(round));
    }
}
BENCHMARK(BM_FeedbackPush64Histories)->Unit(benchmark::kMicrosecond);

} // namespace
