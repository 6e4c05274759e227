#pragma once

#include "basictools/AlignedAllocator.h"
#include "dsplib/framework/EngineBlockSize.h"
#include "dsplib/framework/ModuleContainer.h"
#include "dsplib/framework/ModuleParameter.h"
#include "dsplib/framework/ProcessBlock.h"
#include "dsplib/framework/Smoother.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Velkaro::engine
{

// Gives a module without a dry/wet control one: "DryWet" (plain = normalised,
// 0 dry .. 1 wet), smoothed per sample over 10 ms, crossfades output channels
// kFirstChannel .. kFirstChannel + kChannelCount - 1 of the wrapped module
// against the same input channels.
//
// The wrapped module M takes the wrapper's first `wrappedInputs` inputs; the
// input after them modulates "DryWet". The wrapper has an empty name, so the
// wrapped module's names pass through unprefixed and the control is just
// "DryWet". M must leave its inputs untouched: the dry signal is read from
// them after it ran.
//
// Audio thread only; the weight buffer is sized in SetSampleRateImpl, the
// block path allocates nothing.
template <class M, uint32_t kFirstChannel, uint32_t kChannelCount>
class WithDryWet : public dsp::ModuleContainer<M>
{
    using Container = dsp::ModuleContainer<M>;

public:
    static constexpr uint32_t kDryWetIndex = Container::kMemberParameterCount;
    static constexpr uint32_t kParameterCount = Container::kMemberParameterCount + 1;
    static constexpr double kSmoothingSeconds = 0.01;

    // The wrapped module default-constructed.
    explicit WithDryWet(uint32_t wrappedInputs)
        : Container(std::string(), wrappedInputs + 1, kFirstChannel + kChannelCount, {"DryWet"}),
          mWrappedInputs(wrappedInputs, nullptr)
    {
    }

    // The wrapped module built from the tuple's arguments.
    template <class Args>
    WithDryWet(uint32_t wrappedInputs, Args&& wrappedArgs)
        : Container(std::string(), wrappedInputs + 1, kFirstChannel + kChannelCount, {"DryWet"},
                    std::forward<Args>(wrappedArgs)),
          mWrappedInputs(wrappedInputs, nullptr)
    {
    }

    ~WithDryWet() override = default;

    WithDryWet(const WithDryWet&) = delete;
    WithDryWet& operator=(const WithDryWet&) = delete;

    M& GetWrapped() noexcept { return this->template GetMember<0>(); }
    const M& GetWrapped() const noexcept { return this->template GetMember<0>(); }
    const dsp::SmootherLPF& GetSmoother() const noexcept { return mSmoother; }

protected:
    void SetSampleRateImpl(float rate) override
    {
        mWeights.assign(dsp::GetEngineBlockSize(rate), 0.0f);
        mWeights.shrink_to_fit();
        mSmoother.SetSampleRate(1, rate);
    }

    void ResetImpl(bool) noexcept override { mSmoother.Jump(ClampedDryWet(DryWetRecord().GetPlainValue())); }

    bool Prepare(dsp::ProcessBlock&) noexcept override { return true; }

    // Runs the wrapped module, then mixes. A block longer than the weight
    // buffer (no sample rate yet), one without the mixed output channels, or
    // one the wrapped module refused leaves the outputs untouched (false):
    // mixing would read outputs nobody wrote.
    bool ProcessImpl(dsp::ProcessBlock& block) noexcept override
    {
        const uint32_t frames = block.mNumFrames;
        if (frames > mWeights.size() || block.mOutputs == nullptr ||
            block.mNumOutputs < kFirstChannel + kChannelCount)
            return false;

        // The wrapped module sees exactly its own inputs; those the block
        // lacks are absent rather than read past the block's table.
        const uint32_t wrappedCount = static_cast<uint32_t>(mWrappedInputs.size());
        for (uint32_t i = 0; i < wrappedCount; ++i)
            mWrappedInputs[i] = block.mInputs != nullptr && i < block.mNumInputs ? block.mInputs[i] : nullptr;
        dsp::ProcessBlock inner = block;
        inner.mInputs = mWrappedInputs.data();
        inner.mNumInputs = wrappedCount;
        inner.mNumOutputs = kFirstChannel + kChannelCount;
        if (!GetWrapped().Process(inner))
            return false;

        // An identity record stores a plain value unclamped; a weight beyond
        // 0..1 would amplify and invert instead of mixing.
        const float dryWet = ClampedDryWet(DryWetRecord().GetModulatedValue(block, wrappedCount));
        if (dryWet != mSmoother.GetTarget())
            mSmoother.SetTarget(dryWet);
        float* weights = mWeights.data();
        if (mSmoother.IsSettled())
            std::fill(weights, weights + frames, mSmoother.GetTarget());
        else
            for (uint32_t i = 0; i < frames; ++i)
                weights[i] = mSmoother.Next();

        for (uint32_t c = kFirstChannel; c < kFirstChannel + kChannelCount; ++c)
        {
            float* out = block.mOutputs[c];
            if (out == nullptr)
                continue;
            const float* dry = DrySource(block, c);
            for (uint32_t i = 0; i < frames; ++i)
                out[i] = weights[i] * out[i] + (dry != nullptr ? (1.0f - weights[i]) * dry[i] : 0.0f);
        }
        return true;
    }

private:
    dsp::ModuleParameter& DryWetRecord() noexcept { return this->GetOwnParameterRecord(0); }

    static float ClampedDryWet(float value) noexcept
    {
        if (!(value > 0.0f))
            return 0.0f; // NaN included
        return value < 1.0f ? value : 1.0f;
    }

    // Input channel c, or the first mixed input when c is absent (a mono
    // source is the dry signal of both sides).
    const float* DrySource(const dsp::ProcessBlock& block, uint32_t c) const noexcept
    {
        const uint32_t wrappedCount = static_cast<uint32_t>(mWrappedInputs.size());
        auto input = [&](uint32_t i) -> const float* {
            return block.mInputs != nullptr && i < block.mNumInputs && i < wrappedCount ? block.mInputs[i]
                                                                                        : nullptr;
        };
        const float* own = input(c);
        return own != nullptr ? own : input(kFirstChannel);
    }

    dsp::SmootherLPF mSmoother{kSmoothingSeconds};
    simd::AlignedFloatVector mWeights;
    std::vector<float*> mWrappedInputs;
};

} // namespace Velkaro::engine
