// The spectrum analyser's work per timer tick at its largest default size:
// two streams, a 16384-sample window advancing by half of it, 1500 columns.
// One iteration completes one frame of each stream.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "jucevelkarolib/src/widgets/signals/FrequencyAnalysis.h"

namespace
{

using Velkaro::JuceVelkaroLib::SpectrumAnalysis;

// Hands out a steady noise-like signal, as many samples as asked.
class EndlessStream : public Velkaro::WrapperLib::IFeedbackStream
{
public:
    float GetSampleRate() const noexcept override { return 48000.0f; }
    std::size_t Pop(float* out, std::size_t maxCount) noexcept override
    {
        const std::size_t n = std::min(maxCount, mBudget);
        for (std::size_t i = 0; i < n; ++i)
        {
            mState = mState * 1664525u + 1013904223u;
            out[i] = static_cast<float>(mState >> 8) * (1.0f / 16777216.0f) - 0.5f;
        }
        mBudget -= n;
        return n;
    }
    std::size_t GetReadyCount() const noexcept override { return mBudget; }
    std::size_t mBudget = 0;

private:
    std::uint32_t mState = 1;
};

void BM_SpectrumTickTwoStreams(benchmark::State& state)
{
    SpectrumAnalysis::Settings settings;
    SpectrumAnalysis analysis(settings, 2);
    EndlessStream a;
    EndlessStream b;
    analysis.SetStream(0, &a);
    analysis.SetStream(1, &b);
    analysis.PrepareAnalysis(48000.0f, 1500);
    a.mBudget = b.mBudget = analysis.GetFftSize();
    analysis.ProcessStreams();
    for (auto _ : state)
    {
        a.mBudget = b.mBudget = analysis.GetHop();
        benchmark::DoNotOptimize(analysis.ProcessStreams());
    }
}
BENCHMARK(BM_SpectrumTickTwoStreams)->Unit(benchmark::kMicrosecond);

} // namespace
