// The oscilloscope's 20 ms step at 48 kHz and 1200 pixels: pulling the
// samples owed, finding the trigger of a 440 Hz note and resampling one
// period across the width. (The stream's own read is timed with the stream
// buffer, in bench/wrapperlib.)

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/declarativeui/IParameterController.h"
#include "jucevelkarolib/src/widgets/scopes/Oscilloscope.h"
#include "tests/support/IgnoreXErrors.h"
#include "wrapperlib/interfaces/IFeedbackStream.h"

namespace
{

namespace ScopeUI = Velkaro::JuceVelkaroLib::DeclarativeUI;

// An endless 440 Hz sine at 48 kHz, copied from one second of samples.
class ScopeBenchStream : public Velkaro::WrapperLib::IFeedbackStream
{
public:
    // One second holds exactly 440 whole cycles, so jumping from the last sample back to the first
    // continues the wave without a step.
    ScopeBenchStream() : mSecond(48000)
    {
        for (std::size_t i = 0; i < mSecond.size(); ++i)
            mSecond[i] = 0.8f * std::sin(6.2831853f * 440.0f * static_cast<float>(i) / 48000.0f);
    }
    float GetSampleRate() const noexcept override { return 48000.0f; }
    // Every request is met in full, and the phase carries over to the next call, so successive
    // reads join up.
    std::size_t Pop(float* out, std::size_t maxCount) noexcept override
    {
        for (std::size_t i = 0; i < maxCount; ++i, mPhase = (mPhase + 1) % mSecond.size())
            out[i] = mSecond[mPhase];
        return maxCount;
    }
    // The count is fixed at 0.2 seconds of samples and does not shrink on Pop, so the stream never
    // appears to run dry.
    std::size_t GetReadyCount() const noexcept override { return 9600; }

private:
    std::vector<float> mSecond;
    std::size_t mPhase = 0;
};

class ScopeBenchController : public ScopeUI::IParameterController
{
public:
    explicit ScopeBenchController(std::vector<std::uint8_t> data) : mData(std::move(data)) {}
    float GetValue() override { return 0.0f; }
    int GetItemCount() override { return 0; }
    int GetItemIndex() override { return 0; }
    const std::vector<std::string>& GetItemNames() override { return mNames; }
    const std::string& GetDisplayName() override { return mName; }
    std::string GetValueText() override { return {}; }
    void SetValue(bool, float) override {}
    // The content travels as raw bytes through GetData; GetValue has nothing to offer here and
    // returns 0.
    bool IsData() override { return true; }
    std::vector<std::uint8_t> GetData() override { return mData; }

private:
    std::vector<std::uint8_t> mData;
    std::vector<std::string> mNames;
    std::string mName = "bench";
};

class ScopeBenchGenerator : public ScopeUI::IParameterControllerGenerator
{
public:
    explicit ScopeBenchGenerator(Velkaro::WrapperLib::IFeedbackStream* stream) : mStream(stream) {}
    std::unique_ptr<ScopeUI::IParameterController>
    CreateParameterController(std::uint32_t id, ScopeUI::SmartComponent*, ScopeUI::IViewControlled*) override
    {
        std::vector<std::uint8_t> data(sizeof(float));
        if (id == 1)
        {
            // For id 1 the bytes are those of the pointer itself, not of the stream, so the stream
            // has to outlive whoever decodes them.
            data.resize(sizeof mStream);
            std::memcpy(data.data(), &mStream, sizeof mStream);
        }
        else
        {
            // Any other id yields the note frequency, equal to the sine's, which makes one period
            // about 109 samples (48000 / 440).
            const float note = 440.0f;
            std::memcpy(data.data(), &note, sizeof note);
        }
        return std::make_unique<ScopeBenchController>(data);
    }

private:
    Velkaro::WrapperLib::IFeedbackStream* mStream;
};

void BM_OscilloscopeTickAt1200Pixels(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Velkaro::Testing::IgnoreXErrors();
    // Without a display the benchmark ends here with an error, instead of reporting the time of
    // ticks that draw nothing.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        state.SkipWithError("no display: the scope draws only while showing");
        return;
    }
    ScopeBenchStream stream;
    ScopeBenchGenerator generator(&stream);
    // Ids 1 and 2 select the stream pointer and the note in the generator.
    Velkaro::JuceVelkaroLib::Oscilloscope scope("scope", &generator, {1, 2});
    scope.setBounds(0, 0, 1200, 300);
    scope.UpdateAfterChildrenLoading();
    // A component without a parent needs its own desktop window before JUCE can count it as
    // showing.
    scope.addToDesktop(0);
    scope.setVisible(true);
    scope.OnParamValueChanged(1);
    scope.OnParamValueChanged(2);
    // Stopping the timer leaves the explicit Tick calls below as the only steps.
    scope.stopTimer();
    for (auto _ : state)
    {
        // The elapsed time is set anew before each step, so every iteration owes 20 ms, or 960
        // samples, however fast the loop runs.
        scope.SetLastReadAgo(std::chrono::milliseconds(20));
        scope.Tick();
        benchmark::DoNotOptimize(scope.GetDisplay().data());
    }
    // The redraw count tells whether the ticks really drew.
    state.counters["redraws"] = scope.GetRedrawCount();
    scope.removeFromDesktop();
}
BENCHMARK(BM_OscilloscopeTickAt1200Pixels)->Unit(benchmark::kMicrosecond);

} // namespace
