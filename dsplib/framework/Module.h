#pragma once

#include "dsplib/framework/ProcessBlock.h"

#include <cstdint>
#include <string>

namespace Velkaro::dsp
{

class ModuleParameter;

// Base of every DSP object of the engine: a name (may be empty), the most
// input and output channels it accepts, the sample rate it is told, a reset,
// parameters addressed by a local index and a block-processing entry point.
//
// Threading: not thread-safe and lock-free; every call comes from the
// engine's audio thread (parameter changes arrive between blocks).
// Allocation: only in constructors and SetSampleRate (SetSampleRateImpl);
// Reset, the parameter calls and Process are noexcept and allocate nothing.
// Ownership: a module is held by value by its parent (container member,
// cloner array, variant slot); nothing is shared.
class Module
{
public:
    Module(std::string name, uint32_t maxInputs, uint32_t maxOutputs);
    virtual ~Module();

    Module(const Module&) = default;
    Module& operator=(const Module&) = default;
    Module(Module&&) = default;
    Module& operator=(Module&&) = default;

    // Applies the rate (SetSampleRateImpl, then a full Reset) when it does
    // not exceed GetMaxSampleRate(); a higher rate leaves the module as it
    // was. May allocate.
    virtual void SetSampleRate(float rate);
    virtual float GetMaxSampleRate() const noexcept;
    // End-of-life notification passed down the module tree; empty here.
    virtual void Terminate();
    // ResetImpl(full), then the first-block flag is raised.
    virtual void Reset(bool full) noexcept;

    virtual bool SetParameter(uint32_t index, float normalized) noexcept = 0;
    virtual float GetParameter(uint32_t index) noexcept = 0;
    virtual std::string GetParameterName(uint32_t index) const = 0;
    virtual bool SetParameterPlain(uint32_t index, float plain) noexcept = 0;
    virtual uint32_t GetParameterCount() const noexcept = 0;
    // The record behind a local index (its kind, range and steps), for what
    // describes the parameter table; null for an index without one or a
    // module that keeps no records. Read-only.
    virtual const ModuleParameter* FindParameterRecord(uint32_t /*index*/) const noexcept { return nullptr; }

    // Refuses (false) a block with more inputs or outputs than the module
    // declares; otherwise runs ProcessImpl and clears the first-block flag.
    virtual bool Process(ProcessBlock& block) noexcept;

    const std::string& GetName() const noexcept { return mName; }
    uint32_t GetMaxInputs() const noexcept { return mMaxInputs; }
    uint32_t GetMaxOutputs() const noexcept { return mMaxOutputs; }
    // True after construction and every Reset until a block was processed.
    bool IsFirstBlock() const noexcept { return mFirstBlock; }

    // The same reads under the names the voice layer's code uses.
    float GetNormalizedValue(uint32_t index) noexcept { return GetParameter(index); }
    bool SetPlainValue(uint32_t index, float plain) noexcept { return SetParameterPlain(index, plain); }
    bool SetPlainParameter(uint32_t index, float plain) noexcept { return SetParameterPlain(index, plain); }

protected:
    virtual void SetSampleRateImpl(float rate) = 0;
    virtual void ResetImpl(bool full) noexcept = 0;
    virtual bool ProcessImpl(ProcessBlock& block) noexcept = 0;

    bool AcceptsChannels(const ProcessBlock& block) const noexcept
    {
        return block.mNumInputs <= mMaxInputs && block.mNumOutputs <= mMaxOutputs;
    }
    void SetFirstBlock(bool firstBlock) noexcept { mFirstBlock = firstBlock; }

private:
    std::string mName;
    uint32_t mMaxInputs;
    uint32_t mMaxOutputs;
    bool mFirstBlock = true;
};

// The fixed parameter count of a module class, known when a container type
// is formed: every module class used as a container member declares
// `static constexpr uint32_t kParameterCount`.
template <class M> inline constexpr uint32_t kModuleParameterCount = M::kParameterCount;

} // namespace Velkaro::dsp
