// The piano roll under load: painting a 16-row, 64-step pattern with a note
// in every other cell and the playback line running, at 1280 x 320 pixels.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/declarativeui/IParameterController.h"
#include "jucevelkarolib/src/widgets/keyboard/PianoRoll.h"

namespace
{

using namespace Velkaro::JuceVelkaroLib;
using DeclarativeUI::IParameterController;
using DeclarativeUI::IParameterControllerGenerator;
using DeclarativeUI::IViewControlled;
using DeclarativeUI::SmartComponent;

constexpr int kRollBenchRows = 16;
constexpr int kRollBenchSteps = 64;

// Id 4 is the note grid; the others are plain values (running, step 5).
class RollBenchController : public IParameterController
{
public:
    explicit RollBenchController(std::uint32_t id) : mId(id)
    {
        // Controllers with another id keep mData empty, in step with IsData, which is true for id
        // 4 alone.
        if (mId != 4)
            return;
        // 16 * 64 gives 1024 floats, of which the 512 at even indices become 1. As both dimensions
        // are even, the notes line up in straight lines instead of a checkerboard, whether the
        // cells run by row or by step.
        std::vector<float> notes(kRollBenchRows * kRollBenchSteps, 0.0f);
        for (std::size_t i = 0; i < notes.size(); i += 2)
            notes[i] = 1.0f;
        // The floats are passed on as their raw bytes in the machine's own layout, 4096 bytes with
        // a four-byte float. The assign copies them, which it must, since notes ends with the
        // constructor.
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(notes.data());
        mData.assign(bytes, bytes + notes.size() * sizeof(float));
    }
    // Step 5 is given as a fraction of the last step index, 63, so about 0.079; that 63 is
    // kRollBenchSteps - 1 written out and has to change with it. Id 3 falls through to 0.
    float GetValue() override { return mId == 1 ? 1.0f : (mId == 2 ? 5.0f / 63.0f : 0.0f); }
    int GetItemCount() override { return 0; }
    int GetItemIndex() override { return 0; }
    const std::vector<std::string>& GetItemNames() override { return mNames; }
    const std::string& GetDisplayName() override { return mName; }
    std::string GetValueText() override { return {}; }
    void SetValue(bool, float) override {}
    bool IsData() override { return mId == 4; }
    // Each call returns a fresh copy of the whole grid, so a caller pays for the 4096 bytes every
    // time.
    std::vector<std::uint8_t> GetData() override { return mData; }

private:
    std::uint32_t mId;
    std::vector<std::uint8_t> mData;
    std::vector<std::string> mNames;
    std::string mName = "roll bench";
};

class RollBenchGenerator : public IParameterControllerGenerator
{
public:
    std::unique_ptr<IParameterController> CreateParameterController(std::uint32_t id, SmartComponent*,
                                                                    IViewControlled*) override
    {
        return std::make_unique<RollBenchController>(id);
    }
};

void BM_PianoRollPaint16x64(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // Declared after JUCE's initialiser and before the roll, so that it outlives the roll that is
    // given its address.
    RollBenchGenerator generator;
    PianoRoll roll("bench roll", &generator, {1, 2, 3, 4},
                   {"IsRunning", "PositionPointerCurrentStep", "PositionPointerInStep", "SequencerState"},
                   kRollBenchRows, kRollBenchSteps, {});
    roll.setBounds(0, 0, 1280, 320);
    // These are the ids whose controllers hold something other than zero; id 3 reads 0 and is not
    // announced. It happens before the loop, so the timing covers painting alone.
    for (const std::uint32_t id : {1u, 2u, 4u})
        roll.OnParameterChanged(id);
    juce::Image image(juce::Image::ARGB, 1280, 320, true);
    for (auto _ : state)
    {
        juce::Graphics g(image);
        roll.Paint(g);
        benchmark::DoNotOptimize(image.getPixelAt(10, 10));
    }
}
BENCHMARK(BM_PianoRollPaint16x64)->Unit(benchmark::kMillisecond);

} // namespace
