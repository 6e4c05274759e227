// The preset text archive of a full preset (every value of the synth's
// parameter table), as the plug-in state and preset files carry it.

#include <benchmark/benchmark.h>

#include <string>

#include "jucevelkarolib/src/preset/PresetArchive.h"

namespace
{

using Velkaro::JuceVelkaroLib::PresetData;

constexpr int kFullPresetValues = 12652;

PresetData MakeFullBenchPreset()
{
    PresetData preset;
    preset.mId.mName = "Full";
    preset.mId.mPackName = "Bench";
    preset.mId.mInstrumentId = 53;
    // The running number keeps every key unique while the zone cycles from 1 to 8: i = 9 gives
    // KeyboardZone2_Parameter9. Values stay below 1, with i = 6326 giving 0.5.
    for (int i = 0; i < kFullPresetValues; ++i)
        preset
            .mParameterValues["KeyboardZone" + std::to_string(i % 8 + 1) + "_Parameter" + std::to_string(i)] =
            static_cast<float>(i) / kFullPresetValues;
    // The path is only text to be archived; nothing here opens it.
    for (int zone = 1; zone <= 8; ++zone)
        preset.mStringValues["KeyboardZone" + std::to_string(zone) + "_SamplePath"] =
            "/home/user/Samples/zone.wav";
    return preset;
}

void BM_WriteFullPreset(benchmark::State& state)
{
    PresetData preset = MakeFullBenchPreset();
    for (auto _ : state)
        benchmark::DoNotOptimize(Velkaro::JuceVelkaroLib::WritePresetDataToString(preset));
}
BENCHMARK(BM_WriteFullPreset)->Unit(benchmark::kMillisecond);

void BM_ReadFullPreset(benchmark::State& state)
{
    PresetData preset = MakeFullBenchPreset();
    // The text is made once, ahead of the loop, so that writing does not count towards the reading
    // time.
    const std::string text = Velkaro::JuceVelkaroLib::WritePresetDataToString(preset);
    state.SetBytesProcessed(0);
    for (auto _ : state)
    {
        // A new object each round means that reading starts from an empty preset, not one filled
        // by the round before. Building and destroying it is timed too.
        PresetData read;
        Velkaro::JuceVelkaroLib::ReadPresetDataFromString(read, text);
        benchmark::DoNotOptimize(read);
    }
    // The library turns this total into a rate. It needs the final iteration count, hence its
    // place after the loop: 10 rounds over a text of 1,000,000 bytes make 10,000,000.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadFullPreset)->Unit(benchmark::kMillisecond);

} // namespace
