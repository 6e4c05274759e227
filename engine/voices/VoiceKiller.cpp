#include "engine/voices/VoiceKiller.h"

#include "dsplib/framework/EngineBlockSize.h"

#include <algorithm>

namespace Velkaro::dsp
{

VoiceKiller::VoiceKiller(const std::string& name)
    : UnitModule(name, kNumInputs, kNumOutputs, std::vector<std::string>{"State"}), mRamp(kFadeSeconds, 1.0)
{
    mGain.Resize(kDefaultEngineBlockSize);
    SetParameterDiscrete(kState, 3, 0.0f, 1.0f);
    SetParameterPlain(kState, 0.0f);
    mRamp.Jump(0.0f);
}

VoiceKiller::~VoiceKiller() = default;

void VoiceKiller::SetSampleRateImpl(float rate)
{
    if (!(rate > 0.0f))
        return;
    mRamp.SetSampleRate(1, rate);
    mGain.Resize(GetEngineBlockSize(rate));
}

void VoiceKiller::ResetImpl(bool /*full*/) noexcept
{
    mRamp.SetRamp(1.0f, 0.0f);
    SetParameterPlain(kState, 0.0f);
}

bool VoiceKiller::Prepare(ProcessBlock& /*block*/) noexcept
{
    // A fade always starts from full level, also after an earlier fade.
    if (IsParameterChanged(kState) && GetState() == kFading)
        mRamp.SetRamp(1.0f, 0.0f);
    return true;
}

bool VoiceKiller::ProcessImpl(ProcessBlock& block) noexcept
{
    const uint32_t state = GetState();
    if (state == kPassThrough)
        return true;
    if (block.mOutputs == nullptr)
        return true;
    const uint32_t frames = block.mNumFrames;
    const uint32_t outputs = std::min<uint32_t>(block.mNumOutputs, kNumOutputs);

    if (state != kFading)
    {
        for (uint32_t c = 0; c < outputs; ++c)
            if (float* out = block.mOutputs[c])
                std::fill(out, out + frames, 0.0f);
        return true;
    }

    // Every frame is faded, also the last one to three of a block whose
    // length is not a multiple of 4, and a block longer than the gain
    // buffer is served in pieces: no frame of a voice being cut escapes at
    // full level.
    const auto capacity = static_cast<uint32_t>(mGain.Size());
    float* const gain = mGain.Data();
    for (uint32_t start = 0; start < frames; start += capacity)
    {
        const uint32_t count = std::min(capacity, frames - start);
        if (mRamp.IsSettled())
            std::fill(gain, gain + count, mRamp.GetTarget());
        else
            for (uint32_t i = 0; i < count; ++i)
                gain[i] = mRamp.Next();
        for (uint32_t c = 0; c < outputs; ++c)
        {
            float* out = block.mOutputs[c];
            if (out == nullptr)
                continue;
            const float* in = c < block.mNumInputs && block.mInputs != nullptr && block.mInputs[c] != nullptr
                                  ? block.mInputs[c]
                                  : out;
            for (uint32_t i = 0; i < count; ++i)
                out[start + i] = gain[i] * in[start + i];
        }
    }
    if (mRamp.IsSettled())
        SetParameterPlain(kState, static_cast<float>(kSilent));
    return true;
}

} // namespace Velkaro::dsp
