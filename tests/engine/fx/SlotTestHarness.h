#pragma once

// A small slot over the test modules and a driver that feeds it a smooth
// stereo sine block by block and keeps everything it wrote.

#include "SlotTestModules.h"

#include "dsplib/framework/AudioBuffer.h"
#include "dsplib/framework/ModuleParameter.h"
#include "dsplib/framework/ProcessBlock.h"
#include "engine/fx/BypassedModule.h"
#include "engine/fx/ModuleVariant.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <tuple>
#include <vector>

namespace Velkaro::Testing
{

using AlphaType = ProbeModule<5, 4>; // two private inputs: slot channels 3 and 4
using BetaType = ProbeModule<3, 2>;  // none
// ProbeContainer: four inputs, one private: slot channel 5

// Bands: 0 no effect, 1-4 "Alpha", 5-6 "Beta", 7-10 "Gamma" (7-9 its inner
// probe, 10 its "Mix"); own records 11-15, then "Dry_Wet" at 16, which is
// linked to Alpha's P0 (1), Beta's P0 (5) and Gamma's "Mix" (10, which
// itself forwards to 7).
class TestSlot
    : public engine::ModuleVariant<3, 2, engine::BypassedModule, AlphaType, BetaType, ProbeContainer>
{
public:
    static constexpr uint32_t kDryWet = kBaseOwnCount;
    static constexpr uint32_t kParameterCount = kMemberParameterCount + kBaseOwnCount + 1;
    static constexpr uint32_t kInputCount = 6;

    enum Type : uint32_t
    {
        kNoEffect = 0,
        kAlpha,
        kBeta,
        kGamma,
    };

    TestSlot()
        : ModuleVariant("Slot", kInputCount, {dsp::ModuleParameter("Dry_Wet")}, std::tuple<>{},
                        std::forward_as_tuple("Alpha"), std::forward_as_tuple("Beta"),
                        std::forward_as_tuple("Gamma"))
    {
        AddLinkedIndex(kDryWet, 1);
        AddLinkedIndex(kDryWet, 5);
        AddLinkedIndex(kDryWet, 10);
        SetParameter(OwnIndex(kCopyOnBypass), 1.0f);
    }

    AlphaType& Alpha() noexcept { return GetMember<kAlpha>(); }
    BetaType& Beta() noexcept { return GetMember<kBeta>(); }
    ProbeContainer& Gamma() noexcept { return GetMember<kGamma>(); }

    // Normalised "ModuleType" value in the middle of type t's step.
    static float TypeValue(uint32_t type) noexcept { return (static_cast<float>(type) + 0.5f) / kNumTypes; }
};

// Drives a slot with a 100 Hz sine of amplitude 0.5 (right channel phase
// shifted) at 44100 Hz, 44-frame blocks.
template <class Slot> struct SlotDriver
{
    static constexpr float kRate = 44100.0f;
    static constexpr uint32_t kFrames = 44;
    static constexpr float kFrequency = 100.0f;
    static constexpr float kAmplitude = 0.5f;

    Slot& mSlot;
    uint32_t mNumInputs;
    dsp::AudioBuffer mInputs;
    dsp::AudioBuffer mOutputs{2, kFrames};
    uint64_t mFrame = 0;
    std::vector<float> mOut[2];
    std::vector<float> mIn[2];

    SlotDriver(Slot& slot, uint32_t numInputs)
        : mSlot(slot), mNumInputs(numInputs), mInputs(numInputs, kFrames)
    {
    }

    static float Input(uint32_t channel, uint64_t frame) noexcept
    {
        const double t = static_cast<double>(frame) / kRate;
        return kAmplitude *
               static_cast<float>(std::sin(2.0 * std::numbers::pi * kFrequency * t + 0.3 * channel));
    }

    dsp::ProcessBlock MakeBlock() noexcept
    {
        dsp::ProcessBlock block;
        block.mInputs = mInputs.GetChannels();
        block.mNumInputs = mNumInputs;
        block.mOutputs = mOutputs.GetChannels();
        block.mNumOutputs = 2;
        block.mNumFrames = kFrames;
        return block;
    }

    bool RunBlock()
    {
        for (uint32_t c = 0; c < 2; ++c)
            for (uint32_t i = 0; i < kFrames; ++i)
                mInputs.GetChannel(c)[i] = Input(c, mFrame + i);
        dsp::ProcessBlock block = MakeBlock();
        const bool result = mSlot.Process(block);
        for (uint32_t c = 0; c < 2; ++c)
            for (uint32_t i = 0; i < kFrames; ++i)
            {
                mOut[c].push_back(mOutputs.GetChannel(c)[i]);
                mIn[c].push_back(mInputs.GetChannel(c)[i]);
            }
        mFrame += kFrames;
        return result;
    }

    // Largest step between neighbouring output samples from sample `from` on.
    float LargestJump(std::size_t from = 1) const
    {
        float largest = 0.0f;
        for (uint32_t c = 0; c < 2; ++c)
            for (std::size_t i = std::max<std::size_t>(from, 1); i < mOut[c].size(); ++i)
                largest = std::max(largest, std::fabs(mOut[c][i] - mOut[c][i - 1]));
        return largest;
    }
};

} // namespace Velkaro::Testing
