#pragma once

// What the processor adapter needs of the synth it runs: a module with the
// flat parameter index space (members first, then the synth's own records)
// and the synth services the engine interface reaches.

#include "dsplib/framework/Module.h"
#include "engine/processor/ProcessorRecords.h"

#include <concepts>
#include <cstddef>
#include <cstdint>

namespace Velkaro::Processor
{

// Content of a data parameter as the synth hands it out; size 0 when the
// index holds no data.
struct SynthParameterData
{
    uint64_t mSize = 0;
    const void* mData = nullptr;
};

// One of the synth's outgoing lists (value changes or data changes for the
// plug-in). The processor hands the entries out and sets the count back to 0.
template <class Entry> struct SynthOutputList
{
    static constexpr uint32_t kCapacity = 64;

    int64_t mCount = 0;
    Entry mEntries[kCapacity] = {};
};

// A synth the processor can run:
// - kMemberParameterCount flat indices belong to its members, followed by
//   GetOwnParameterCount() own records (the host records); kParameterCount
//   is the sum, and kPanicIndex is the own record whose value of 0.5 or more
//   resets the synth;
// - SetOwnParameter sets own record j as a container does (change flag,
//   value, then its linked indices) without any rule of the synth's own;
// - the Module operations (SetSampleRate, Reset, Terminate, parameter calls,
//   Process) are those of the module tree.
template <class S>
concept ProcessorSynth = std::derived_from<S, dsp::Module> && std::default_initializable<S> &&
    requires(S& synth, uint32_t index, float value, const void* data, uint32_t* size, std::size_t capacity,
             char* buffer)
{
    {
        S::kMemberParameterCount
        } -> std::convertible_to<uint32_t>;
    {
        S::kParameterCount
        } -> std::convertible_to<uint32_t>;
    {
        S::kPanicIndex
        } -> std::convertible_to<uint32_t>;
    {
        synth.SetOwnParameter(index, value)
        } -> std::same_as<bool>;
    {synth.OnPanic()};
    {
        synth.SetParameterData(index, data, size)
        } -> std::same_as<bool>;
    {synth.GetParameterDisplayText(index, capacity, buffer)};
    {
        synth.GetParameterData(index)
        } -> std::same_as<SynthParameterData>;
    {
        synth.GetOutputValueChanges()
        } -> std::same_as<SynthOutputList<ParamValueChange>&>;
    {
        synth.GetOutputDataChanges()
        } -> std::same_as<SynthOutputList<ParamDataChange>&>;
};

} // namespace Velkaro::Processor
