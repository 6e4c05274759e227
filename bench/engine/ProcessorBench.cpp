// Cost of the processor adapter itself: routing of parameter values by flat
// index, and one engine block around a synth that does next to nothing.
#include "engine/params/VoiceParams.h"
#include "engine/processor/DsplibProcessor.h"
#include "tests/engine/processor/StandInSynth.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace Velkaro::Processor;

namespace
{

// The least a synth can be: one member, the two records the adapter needs,
// and a block that echoes its MIDI.
class TrivialSynth final : public Velkaro::dsp::ModuleContainer<VoiceParams>
{
    using Container = Velkaro::dsp::ModuleContainer<VoiceParams>;

public:
    // The single own parameter follows the member parameters in the flat index, so kPanicIndex is
    // also the last valid index. The + 1 must match the number of names in the constructor's
    // own-parameter list.
    static constexpr uint32_t kParameterCount = kMemberParameterCount + 1;
    static constexpr uint32_t kPanicIndex = kMemberParameterCount;

    TrivialSynth() : Container("", 0, 2, {"Panic"}, std::forward_as_tuple("GlobalParams")) {}

    // Own indices count from zero; adding kMemberParameterCount turns own 0 into flat index
    // kPanicIndex.
    bool SetOwnParameter(uint32_t own, float value) noexcept
    {
        return Container::SetParameter(kMemberParameterCount + own, value);
    }
    void OnPanic() noexcept {}
    bool SetParameterData(uint32_t, const void*, uint32_t*) noexcept { return false; }
    // With a capacity of 0 the buffer is not touched, not even for the terminator.
    void GetParameterDisplayText(uint32_t, std::size_t capacity, char* buffer) noexcept
    {
        if (capacity > 0)
            buffer[0] = '\0';
    }
    SynthParameterData GetParameterData(uint32_t) noexcept { return {}; }
    SynthOutputList<ParamValueChange>& GetOutputValueChanges() noexcept { return mValues; }
    SynthOutputList<ParamDataChange>& GetOutputDataChanges() noexcept { return mData; }

protected:
    void SetSampleRateImpl(float) override {}
    void ResetImpl(bool) noexcept override {}
    bool Prepare(Velkaro::dsp::ProcessBlock&) noexcept override { return true; }
    // Copies the input events to the output queue in order and leaves the audio outputs unwritten,
    // so the synth's share of a block grows only with its event count.
    bool ProcessImpl(Velkaro::dsp::ProcessBlock& block) noexcept override
    {
        for (uint32_t i = 0; i < block.mEventsIn->mCount; ++i)
            block.mEventsOut->Push(block.mEventsIn->mEvents[i]);
        return true;
    }

private:
    // Handed out by reference from the getters above; nothing in this class adds an entry.
    SynthOutputList<ParamValueChange> mValues;
    SynthOutputList<ParamDataChange> mData;
};

struct ProcessorDeleter
{
    void operator()(IProcessor* processor) const { delete processor; }
};

// Returns a processor that has been through Init and then SetUp at 44.1 kHz, so callers can set
// parameters or run blocks at once.
template <class Synth> std::unique_ptr<IProcessor, ProcessorDeleter> MakeReadyProcessor()
{
    std::unique_ptr<IProcessor, ProcessorDeleter> processor(DsplibProcessor<Synth>::Create());
    processor->Init(nullptr);
    const ProcessSetup setup{44100.0f};
    processor->SetUp(&setup);
    return processor;
}

// One value change per index, spread over every band of the index space.
void BM_SetParameterRouting(benchmark::State& state)
{
    auto processor = MakeReadyProcessor<Testing::StandInSynth>();
    std::vector<uint32_t> indices;
    // The stride visits 0, 97, ... 12610, which is 131 indices. The last index, 12649, is not a
    // multiple of 97 and is added by hand, giving 132 sets per iteration.
    for (uint32_t index = 0; index < 12650; index += 97)
        indices.push_back(index);
    indices.push_back(12649);
    float value = 0.0f;
    for (auto _ : state)
    {
        for (const uint32_t index : indices)
            benchmark::DoNotOptimize(processor->SetParameter(index, value));
        // Changes on every pass, so no index is set twice running to the same value; it wraps to 0
        // before leaving the range 0 to 1.
        value = value < 0.9f ? value + 0.1f : 0.0f;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(indices.size()));
}
BENCHMARK(BM_SetParameterRouting);

// One engine block of 44 frames with the given number of MIDI packets.
void BM_EngineBlock(benchmark::State& state)
{
    auto owner = MakeReadyProcessor<TrivialSynth>();
    // The cast is unchecked, so the created processor must really implement IProcessor_V5. The
    // reference borrows from `owner`.
    auto& processor = static_cast<IProcessor_V5&>(*owner);
    // Both arrays must hold at least mFrameCount samples, set to 44 below.
    alignas(16) float left[44] = {};
    alignas(16) float right[44] = {};
    float* outputs[2] = {left, right};
    VelkaroProcessData data{};
    data.mOutputs = outputs;
    data.mOutputChannelCount = 2;
    data.mFrameCount = 44;
    data.mTempo = 120.0f;
    const VelkaroMIDIPacket packet = MakeMidiPacket(0x90, 60, 100);
    const auto events = static_cast<uint32_t>(state.range(0));
    for (auto _ : state)
    {
        // The call order is parameter changes between BeginBlock and EndParameterChanges, then
        // events, then Process. The one parameter set is part of each row, including the row with
        // no events.
        processor.BeginBlock();
        processor.SetParameter(0, 0.5f);
        processor.EndParameterChanges();
        for (uint32_t i = 0; i < events; ++i)
            processor.AddEvent(&packet);
        processor.Process(&data);
        benchmark::DoNotOptimize(data.mOutputEventCount);
        // Makes the compiler treat the output arrays as read, so writes to them cannot be dropped.
        benchmark::ClobberMemory();
    }
    // Items are blocks, not MIDI packets.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EngineBlock)->Arg(0)->Arg(8)->Arg(254);

} // namespace
