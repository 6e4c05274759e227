/*
 * Runs three effect slots over one block, either in series or side by side with their outputs
 * summed. Prepare picks up routing and enable changes; ProcessImpl then passes the input through
 * when disabled, or else collects each slot's extra inputs, runs the slots through RunSlot and
 * records whether an effect ran. Intermediate signals live in scratch pairs sized by the sample
 * rate, so a rate must be set before effects can process.
 */
#include "engine/fx/FXContainer.h"

#include "dsplib/framework/EngineBlockSize.h"
#include "dsplib/generators/PlainIndex.h"

#include <algorithm>
#include <string>
#include <tuple>

namespace Velkaro::engine
{

namespace
{

constexpr uint32_t kScratchBuffers = 8;

} // namespace

FXContainer::FXContainer()
    : ModuleContainer(std::string(), kNumInputs, kNumOutputs, {}, std::make_tuple(std::string("FX1")),
                      std::make_tuple(std::string("FX2")), std::make_tuple(std::string("FX3")))
{
    AddOwnParameter(dsp::ModuleParameter("FX_Routing", 2, 0.0f, 1.0f));
    AddOwnParameter(dsp::ModuleParameter("FX_Enable", 2, 0.0f, 1.0f));
}

FXContainer::~FXContainer() = default;

// An index without a record leaves out as the caller set it.
void FXContainer::GetPlainValueByIndex(uint32_t index, float& out) noexcept
{
    if (const dsp::ModuleParameter* record = FindParameterRecord(index))
        out = record->NormalizedToPlain(GetParameter(index));
}

// GetMember takes its index at compile time, hence the branches; a slot other than 1 or 2 means
// slot 0.
FXVariant& FXContainer::GetSlot(uint32_t slot) noexcept
{
    if (slot == 1)
        return GetMember<1>();
    if (slot == 2)
        return GetMember<2>();
    return GetMember<0>();
}

void FXContainer::SetSampleRateImpl(float rate)
{
    mBlockLength = dsp::GetEngineBlockSize(rate);
    mScratch.assign(static_cast<std::size_t>(kScratchBuffers) * mBlockLength, 0.0f);
    mScratch.shrink_to_fit();
}

bool FXContainer::Prepare(dsp::ProcessBlock&) noexcept
{
    // Cleared first, so a block that is then bypassed or refused does not keep the previous
    // block's result.
    mRanEffect = false;
    // A plain value set directly may be anything; out of range is held to
    // the nearest routing, NaN to serial, so a block never goes unwritten.
    if (IsOwnParameterChanged(kRouting))
        mRouting = dsp::PlainToIndex(GetOwnParameterRecord(kRouting).GetPlainValue(), kParallel);
    // Switching off clears every effect once, so switching on again starts
    // from silence rather than from a stale tail. NaN counts as off.
    if (IsOwnParameterChanged(kEnable) && !(GetOwnParameterRecord(kEnable).GetNormalizedValue() >= 0.5f))
        Reset(false);
    return true;
}

bool FXContainer::ProcessImpl(dsp::ProcessBlock& block) noexcept
{
    const uint32_t frames = block.mNumFrames;
    auto input = [&](uint32_t c) -> float*
    { return block.mInputs != nullptr && c < block.mNumInputs ? block.mInputs[c] : nullptr; };
    auto output = [&](uint32_t c) -> float*
    { return block.mOutputs != nullptr && c < block.mNumOutputs ? block.mOutputs[c] : nullptr; };

    // Comes before the length check, so passing through works for a block of any length and before
    // a rate is set. Each output takes only its own input here: with input 1 absent, output 1 is
    // silent.
    if (!(GetOwnParameterRecord(kEnable).GetNormalizedValue() >= 0.5f))
    {
        for (uint32_t c = 0; c < kNumOutputs; ++c)
        {
            float* out = output(c);
            if (out == nullptr)
                continue;
            const float* in = input(c);
            if (in == nullptr)
                std::fill(out, out + frames, 0.0f);
            else if (in != out)
                std::copy(in, in + frames, out);
        }
        return true;
    }
    // The scratch pairs hold one engine block; no rate yet, or a longer
    // block, is refused with the outputs untouched.
    if (frames > mBlockLength)
        return false;

    for (uint32_t slot = 0; slot < kNumSlots; ++slot)
    {
        SlotInputs& inputs = mSlotInputs[slot];
        // Drops the pointers of the previous block. Channels 0 and 1 are filled later by RunSlot,
        // since they depend on the routing.
        inputs.fill(nullptr);
        for (const uint32_t channel : FXVariant::kFirstSignalChannels)
            inputs[channel] = input(kFirstSignalInput + slot);
        for (const uint32_t channel : FXVariant::kSecondSignalChannels)
            inputs[channel] = input(kSecondSignalInput + slot);
    }

    float* pair1[kNumOutputs] = {Scratch(0), Scratch(1)};
    float* pair2[kNumOutputs] = {Scratch(2), Scratch(3)};
    float* pair3[kNumOutputs] = {Scratch(4), Scratch(5)};
    // An absent output channel is rendered into scratch and dropped: the
    // effect types write both of their outputs.
    float* outputs[kNumOutputs] = {output(0) != nullptr ? output(0) : pair3[0],
                                   output(1) != nullptr ? output(1) : pair3[1]};

    if (mRouting == kParallel)
    {
        // All three slots read the container's input and write to scratch, so an output buffer
        // that is also the input is not overwritten until every slot has run.
        RunSlot(0, block, input(0), input(1), pair1);
        RunSlot(1, block, input(0), input(1), pair2);
        RunSlot(2, block, input(0), input(1), pair3);
        NoteEffectsRun();
        for (uint32_t c = 0; c < kNumOutputs; ++c)
        {
            float* out = output(c);
            if (out == nullptr)
                continue;
            for (uint32_t i = 0; i < frames; ++i)
                out[i] = (pair2[c][i] + pair1[c][i] + pair3[c][i]) * kParallelGain;
        }
        return true;
    }

    // Each slot must finish before the next reads its pair; the last writes straight to the
    // outputs, which saves a copy.
    RunSlot(0, block, input(0), input(1), pair1);
    RunSlot(1, block, pair1[0], pair1[1], pair2);
    RunSlot(2, block, pair2[0], pair2[1], outputs);
    NoteEffectsRun();
    return true;
}

// Has to follow the RunSlot calls, as it asks the slots about their latest block.
void FXContainer::NoteEffectsRun() noexcept
{
    mRanEffect = false;
    for (uint32_t slot = 0; slot < kNumSlots; ++slot)
        mRanEffect = mRanEffect || GetSlot(slot).RanTypeLastBlock();
}

// Fills in the main channel pair and hands the slot a block of its own with the caller's length
// and transport fields. ProcessImpl must already have set the other channels.
bool FXContainer::RunSlot(uint32_t slot, const dsp::ProcessBlock& block, float* left, float* right,
                          float** outputs) noexcept
{
    SlotInputs& inputs = mSlotInputs[slot];
    inputs[0] = left;
    inputs[1] = right;
    dsp::ProcessBlock inner;
    inner.mInputs = inputs.data();
    inner.mNumInputs = FXVariant::kNumInputs;
    inner.mOutputs = outputs;
    inner.mNumOutputs = kNumOutputs;
    inner.mNumFrames = block.mNumFrames;
    inner.mTempo = block.mTempo;
    inner.mSongPosition = block.mSongPosition;
    inner.mPlaying = block.mPlaying;
    inner.mOffline = block.mOffline;
    return GetSlot(slot).Process(inner);
}

} // namespace Velkaro::engine
