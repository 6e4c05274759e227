#include "dsplib/effects/StereoPan.h"

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "dsplib/effects/common/EngineBlockSplitter.h"
#include "dsplib/effects/common/PlainClamp.h"
#include "dsplib/framework/EngineBlockSize.h"
#include "dsplib/generators/PlainIndex.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

namespace Velkaro::dsp
{

namespace
{

constexpr double kStereoPanSmoothingTime = 0.05; // seconds: LFO, "Amount" and the crossover glide
constexpr float kQuarterPi = std::numbers::pi_v<float> * 0.25f;

std::vector<std::string> StereoPanOwnNames()
{
    return {"Amount", "LoMono", "LoMonoCutoff", "PanMode", "Invert"};
}

} // namespace

StereoPan::StereoPan()
    : ModuleContainer("StereoPan", kNumInputs, kNumOutputs, StereoPanOwnNames(), std::forward_as_tuple("LFO"),
                      std::forward_as_tuple("MultibandSplitter")),
      mLfoSmoothers{SmootherInterpLPF(kStereoPanSmoothingTime), SmootherInterpLPF(kStereoPanSmoothingTime)},
      mAmountSmoother(kStereoPanSmoothingTime), mCutoffSmoother(kStereoPanSmoothingTime)
{
    GetOwnParameterRecord(kLoMonoCutoff)
        .SetMapping(MappingTools::PotardMappingType::Linear, false, 50.0f, 200.0f);
    GetOwnParameterRecord(kLoMonoCutoff).SetPlainValue(150.0f);
    GetOwnParameterRecord(kPanMode).SetDiscrete(2, 0.0f, 1.0f);

    LFO& lfo = GetLfo();
    lfo.SetParameterPlain(LFO::kWaveform, static_cast<float>(LFO::kSine));
    lfo.SetParameter(LFO::kControlRate, 1.0f);
    lfo.SetParameter(LFO::kStereo, 1.0f);
    lfo.SetParameter(LFO::kStereoSpread, 0.5f); // 180 degrees: the channels move in opposite phase
    lfo.SetParameterPlain(LFO::kPhaseInit, 0.0f);

    MultibandSplitter& splitter = GetSplitter();
    splitter.SetParameter(MultibandSplitter::kLowMidCrossover, 0.0f);
    splitter.SetParameter(MultibandSplitter::kMidHighCrossover, 0.0f);
    splitter.SetParameter(MultibandSplitter::kLowOnOff, 1.0f);
    splitter.SetParameter(MultibandSplitter::kHighOnOff, 0.0f);
    splitter.SetParameter(MultibandSplitter::kStereo, 1.0f);
}

StereoPan::~StereoPan() = default;

void StereoPan::SetSampleRateImpl(float rate)
{
    // The container has already applied the rate to the LFO and the splitter.
    mBlockSize = GetEngineBlockSize(rate);
    mRows.assign(static_cast<size_t>(kRowCount) * mBlockSize, 0.0f);
    for (SmootherInterpLPF& smoother : mLfoSmoothers)
        smoother.SetSampleRate(1, mBlockSize, static_cast<double>(rate));
    mAmountSmoother.SetSampleRate(1, mBlockSize, static_cast<double>(rate));
    mCutoffSmoother.SetSampleRate(mBlockSize, static_cast<double>(rate));
    mInvSampleRate = 1.0f / rate;
}

void StereoPan::ResetImpl(bool) noexcept
{
    for (SmootherInterpLPF& smoother : mLfoSmoothers)
        smoother.Jump(0.0f);
    mAmountSmoother.Jump(ClampPlain(OwnPlain(kAmount), 0.0f, 1.0f));
    mCutoffSmoother.Jump(ClampToRecord(OwnPlain(kLoMonoCutoff), GetOwnParameterRecord(kLoMonoCutoff)));
}

bool StereoPan::Prepare(ProcessBlock&) noexcept
{
    if (IsOwnParameterChanged(kLoMono))
        mLoMono = GetOwnParameterRecord(kLoMono).GetNormalizedValue() > 0.5f;
    if (IsOwnParameterChanged(kLoMonoCutoff))
        mCutoffSmoother.SetTarget(
            ClampToRecord(OwnPlain(kLoMonoCutoff), GetOwnParameterRecord(kLoMonoCutoff)));
    GetSplitter().SetParameterPlain(MultibandSplitter::kLowMidCrossover, mCutoffSmoother.Next());
    if (IsOwnParameterChanged(kPanMode))
        mPanLaw = PlainToIndex(OwnPlain(kPanMode), kSineLaw); // an index: held to the two laws
    if (IsOwnParameterChanged(kInvert))
        mInvert = GetOwnParameterRecord(kInvert).GetNormalizedValue() > 0.5f;
    return true;
}

bool StereoPan::ProcessImpl(ProcessBlock& block) noexcept
{
    ForEachEngineBlock(block, mBlockSize, [this](ProcessBlock& piece) { RenderBlock(piece); });
    return true;
}

void StereoPan::RenderBlock(ProcessBlock& block) noexcept
{
    const uint32_t frames = block.mNumFrames;
    auto input = [&](uint32_t c) -> float*
    { return block.mInputs != nullptr && c < block.mNumInputs ? block.mInputs[c] : nullptr; };
    float* outL = block.mOutputs != nullptr && block.mNumOutputs > 0 ? block.mOutputs[0] : nullptr;
    float* outR = block.mOutputs != nullptr && block.mNumOutputs > 1 ? block.mOutputs[1] : nullptr;
    if (outL == nullptr && outR == nullptr)
        return;
    float* inL = input(kLeftInput);
    // A missing right input pans the left signal into both channels.
    float* inR = input(kRightInput) != nullptr ? input(kRightInput) : inL;
    if (inL == nullptr)
    {
        for (float* out : {outL, outR})
            if (out != nullptr)
                std::fill(out, out + frames, 0.0f);
        return;
    }

    float* amount = GetRow(kAmountRow);
    const float a =
        ClampPlain(GetOwnParameterRecord(kAmount).GetModulatedValue(block, kAmountInput), 0.0f, 1.0f);
    mAmountSmoother.SetTarget(a);
    mAmountSmoother.FillBlock(amount, frames);

    // The LFO runs on its own block: input 2 of this block as its rate
    // modulation, its two outputs into the LFO rows.
    float* lfoRows[2] = {GetRow(kLfoLeftRow), GetRow(kLfoRightRow)};
    lfoRows[0][0] = 0.0f; // an output the LFO leaves unwritten (mono) reads as centre
    lfoRows[1][0] = 0.0f;
    float* lfoInputs[1] = {input(kLfoInput)};
    ProcessBlock lfoBlock = block;
    lfoBlock.mInputs = lfoInputs;
    lfoBlock.mNumInputs = lfoInputs[0] != nullptr ? 1u : 0u;
    lfoBlock.mOutputs = lfoRows;
    lfoBlock.mNumOutputs = 2;
    GetLfo().Process(lfoBlock);
    for (uint32_t c = 0; c < 2; ++c)
    {
        mLfoSmoothers[c].SetTarget(ClampPlain(lfoRows[c][0], -1.0f, 1.0f));
        mLfoSmoothers[c].FillBlock(lfoRows[c], frames);
    }

    // Sources are taken from this block every time: a pointer kept from an
    // earlier block would read whatever buffer the owner used back then.
    const float* srcL = inL;
    const float* srcR = inR;
    const float* lowL = nullptr;
    const float* lowR = nullptr;
    if (mLoMono)
    {
        float* splitIn[2] = {inL, inR};
        float* splitOut[4] = {GetRow(kLowLeftRow), GetRow(kLowRightRow), GetRow(kRestLeftRow),
                              GetRow(kRestRightRow)};
        ProcessBlock splitBlock = block;
        splitBlock.mInputs = splitIn;
        splitBlock.mNumInputs = 2;
        splitBlock.mOutputs = splitOut;
        splitBlock.mNumOutputs = 4;
        if (GetSplitter().Process(splitBlock))
        {
            lowL = splitOut[0];
            lowR = splitOut[1];
            srcL = splitOut[2];
            srcR = splitOut[3];
        }
    }

    const float s = mInvert ? -1.0f : 1.0f;
    const float* lfoL = lfoRows[0];
    const float* lfoR = lfoRows[1];
    for (uint32_t i = 0; i < frames; ++i)
    {
        const float depth = s * amount[i];
        float gL = 1.0f + depth * lfoL[i];
        float gR = 1.0f + depth * lfoR[i];
        if (mPanLaw == kSineLaw)
        {
            const float norm = 1.0f / std::sin((1.0f + amount[i]) * kQuarterPi);
            gL = std::sin(gL * kQuarterPi) * norm;
            gR = std::sin(gR * kQuarterPi) * norm;
        }
        // Every source sample is read before any output is written: an
        // output may be the very buffer a source points at.
        const float l = srcL[i];
        const float r = srcR[i];
        const float mono = lowL != nullptr ? 0.5f * (lowL[i] + lowR[i]) : 0.0f;
        if (outL != nullptr)
            outL[i] = gL * l + mono;
        if (outR != nullptr)
            outR[i] = gR * r + mono;
    }
}

} // namespace Velkaro::dsp
