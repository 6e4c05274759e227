// The sample widgets' heavier steps: the waveform outline of six seconds of
// stereo at 1500 columns, the read of such a file for drawing, and a sample
// list filled again from a bank of 2000 files. Run under xvfb-run -a.

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/samplebrowser/SampleList.h"
#include "jucevelkarolib/src/widgets/samples/SampleWaveformViewer.h"

namespace
{

namespace fs = std::filesystem;
using Velkaro::JuceVelkaroLib::SampleList;
using Velkaro::JuceVelkaroLib::SampleWaveformViewer;

// A data parameter that holds nothing: the viewer is loaded directly.
class SampleBenchParameter : public Velkaro::JuceVelkaroLib::DeclarativeUI::IParameterController
{
public:
    // The values are fixed: with no items and 0.0 as its value, the parameter gives the viewer
    // nothing to pick a sample by, so the benchmarks name the file themselves through LoadFile.
    float GetValue() override { return 0.0f; }
    int GetItemCount() override { return 0; }
    int GetItemIndex() override { return 0; }
    const std::vector<std::string>& GetItemNames() override { return mNames; }
    const std::string& GetDisplayName() override { return mName; }
    std::string GetValueText() override { return {}; }
    void SetValue(bool, float) override {}
    bool IsData() override { return true; }

private:
    // Held as members because GetItemNames and GetDisplayName return references, which must stay
    // valid after the call.
    std::vector<std::string> mNames;
    std::string mName = "Sample";
};

// Answers each request with a fresh parameter that the caller owns, whatever the id, component or
// view passed in, so the viewer can be built without a plug-in behind it.
class SampleBenchGenerator : public Velkaro::JuceVelkaroLib::DeclarativeUI::IParameterControllerGenerator
{
public:
    std::unique_ptr<Velkaro::JuceVelkaroLib::DeclarativeUI::IParameterController>
    CreateParameterController(std::uint32_t, Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponent*,
                              Velkaro::JuceVelkaroLib::DeclarativeUI::IViewControlled*) override
    {
        return std::make_unique<SampleBenchParameter>();
    }
};

// The folder has a fixed name and is not removed at exit, so the files written by one run are
// found again by the next. Creating it when it already exists does nothing.
fs::path SampleBenchFolder()
{
    const fs::path folder = fs::temp_directory_path() / "tavorin-sample-widgets-bench";
    fs::create_directories(folder);
    return folder;
}

// Six seconds of 44.1 kHz stereo noise, written once.
std::string SixSecondStereoFile()
{
    // Only the file's existence is tested. A change to the length, rate or noise below needs
    // another file name, or the old file deleted, to take effect.
    const fs::path path = SampleBenchFolder() / "six-seconds.wav";
    if (fs::exists(path))
        return path.string();
    juce::File file(path.string());
    auto stream = std::make_unique<juce::FileOutputStream>(file);
    juce::WavAudioFormat format;
    // The writer deletes the stream in its own destructor, so the unique_ptr gives it up
    // afterwards; two owners would delete it twice. The writer is destroyed on return, which
    // completes the file before the caller opens it.
    std::unique_ptr<juce::AudioFormatWriter> writer(
        format.createWriterFor(stream.get(), 44100.0, 2, 16, {}, 0));
    (void)stream.release();
    // 264600 frames for each channel.
    const int frames = 6 * 44100;
    juce::AudioBuffer<float> buffer(2, frames);
    // The fixed seed gives the same noise wherever the file is written, so the figures compare
    // between runs.
    juce::Random random(1);
    // nextFloat gives 0 up to but not including 1, which the scaling turns into -1 up to but not
    // including 1.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample(c, i, random.nextFloat() * 2.0f - 1.0f);
    writer->writeFromAudioSampleBuffer(buffer, 0, frames);
    return path.string();
}

void BM_WaveformOutlineSixSecondsStereo1500Columns(benchmark::State& state)
{
    // Declared first so that it is destroyed last, after the viewer that needs JUCE running.
    juce::ScopedJuceInitialiser_GUI juce;
    SampleBenchGenerator generator;
    SampleWaveformViewer viewer("bench", &generator, 0);
    viewer.setSize(1500, 100);
    // Loading stays outside the timed loop, which then measures the outline alone: 264600 frames
    // over 1500 columns, about 176 frames a column.
    if (!viewer.LoadFile(SixSecondStereoFile()))
    {
        state.SkipWithError("the sample file cannot be read");
        return;
    }
    for (auto _ : state)
    {
        viewer.ComputeOutline();
        benchmark::DoNotOptimize(viewer.GetTopColumns().data());
    }
}
BENCHMARK(BM_WaveformOutlineSixSecondsStereo1500Columns)->Unit(benchmark::kMillisecond);

void BM_WaveformReadSixSecondsStereo(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    SampleBenchGenerator generator;
    SampleWaveformViewer viewer("bench", &generator, 0);
    viewer.setSize(1500, 100);
    // Fetched before the loop, so writing the file on a first run is not timed.
    const std::string path = SixSecondStereoFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(viewer.LoadFile(path));
}
BENCHMARK(BM_WaveformReadSixSecondsStereo)->Unit(benchmark::kMillisecond);

void BM_SampleListRefill2000Files(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const fs::path bank = SampleBenchFolder() / "bank";
    fs::create_directories(bank);
    // Each file holds just the four characters RIFF, without any audio. Files left by an earlier
    // run are kept, and this preparation is not timed.
    for (int i = 0; i < 2000; ++i)
    {
        const fs::path file = bank / ("sample" + std::to_string(i) + ".wav");
        if (!fs::exists(file))
            std::ofstream(file) << "RIFF";
    }
    SampleList list("bench");
    // Matches the ending given to the bank's files above.
    list.mExtensions = {".wav"};
    list.setSize(300, 100);
    for (auto _ : state)
        list.SetFolder(bank.string(), true, false, false);
}
BENCHMARK(BM_SampleListRefill2000Files)->Unit(benchmark::kMillisecond);

} // namespace
