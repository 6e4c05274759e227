#pragma once

// Small module types for exercising the effect-slot machinery: each records
// what reached it (resets, blocks, the input table, the changed flags it saw)
// and has a simple, known response.

#include "dsplib/framework/ModuleContainer.h"
#include "dsplib/framework/ProcessBlock.h"
#include "dsplib/framework/UnitModule.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Velkaro::Testing
{

// Stereo one-pole low-pass y += kCoefficient x (x - y), times a gain:
// out = gain x y, gain = plain value of parameter 0 (identity; 0 at
// construction). The filter state makes a reset audible: a cleared state
// restarts the output from 0. Parameters "P0" .. "P<kParams - 1>".
template <uint32_t kInputs, uint32_t kParams> class ProbeModule : public dsp::UnitModule
{
public:
    static constexpr uint32_t kParameterCount = kParams;
    static constexpr float kCoefficient = 0.01f;

    explicit ProbeModule(std::string name) : dsp::UnitModule(std::move(name), kInputs, 2, Names()) {}

    uint32_t mResets = 0;
    uint32_t mBlocks = 0;
    uint32_t mLastInputCount = 0;
    std::array<const float*, kInputs> mLastInputs{};
    std::array<bool, kParams> mChangedSeen{};
    bool mRefuse = false; // Prepare answers false

protected:
    void SetSampleRateImpl(float) override {}
    void ResetImpl(bool) noexcept override
    {
        ++mResets;
        mState = {};
    }
    bool Prepare(dsp::ProcessBlock&) noexcept override
    {
        for (uint32_t i = 0; i < kParams; ++i)
            mChangedSeen[i] = mChangedSeen[i] || IsParameterChanged(i);
        return !mRefuse;
    }
    bool ProcessImpl(dsp::ProcessBlock& block) noexcept override
    {
        ++mBlocks;
        mLastInputCount = block.mNumInputs;
        for (uint32_t i = 0; i < kInputs; ++i)
            mLastInputs[i] = i < block.mNumInputs ? block.mInputs[i] : nullptr;
        const float gain = GetParamValue(0);
        for (uint32_t c = 0; c < 2 && c < block.mNumOutputs; ++c)
        {
            const float* in = block.mInputs[c];
            float* out = block.mOutputs[c];
            for (uint32_t i = 0; i < block.mNumFrames; ++i)
            {
                mState[c] += kCoefficient * (in[i] - mState[c]);
                out[i] = gain * mState[c];
            }
        }
        return true;
    }

private:
    static std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (uint32_t i = 0; i < kParams; ++i)
            names.push_back("P" + std::to_string(i));
        return names;
    }

    std::array<float, 2> mState{};
};

// A container-based type: one probe member named "Inner" (3 parameters) and
// one own record "Mix", which it links to the inner probe's gain.
class ProbeContainer : public dsp::ModuleContainer<ProbeModule<4, 3>>
{
public:
    static constexpr uint32_t kParameterCount = kMemberParameterCount + 1;

    explicit ProbeContainer(std::string name)
        : ModuleContainer(std::move(name), 4, 2, {"Mix"}, std::forward_as_tuple("Inner"))
    {
        AddLinkedIndex(0, 0);
    }

    ProbeModule<4, 3>& Inner() noexcept { return GetMember<0>(); }
    uint32_t mResets = 0;

protected:
    void SetSampleRateImpl(float) override {}
    void ResetImpl(bool) noexcept override { ++mResets; }
    bool Prepare(dsp::ProcessBlock&) noexcept override { return true; }
    bool ProcessImpl(dsp::ProcessBlock& block) noexcept override { return GetMember<0>().Process(block); }
};

} // namespace Velkaro::Testing
