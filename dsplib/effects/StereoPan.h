#pragma once

#include "basictools/AlignedAllocator.h"
#include "dsplib/filters/MultibandSplitter.h"
#include "dsplib/framework/ModuleContainer.h"
#include "dsplib/framework/Smoother.h"
#include "dsplib/generators/LFO.h"

#include <cstdint>

namespace Velkaro::dsp
{

// Auto-panner: its own LFO moves the left and right gains in opposite phase
// with a linear or a sine law; optionally the bass below a cut-off stays mono
// and centred while only the rest is panned, split off by a Linkwitz-Riley
// crossover. The LFO is taken once per block (control rate) and smoothed per
// frame. No dry/wet mix of its own.
//
// Flat parameters: 0..21 the LFO's, 22..26 the splitter's, 27..31 its own.
// Inputs: 0 left, 1 right, 2 the LFO's rate modulation, 3 modulation of
// "Amount". Outputs: 0 left, 1 right.
//
// Audio thread only. The work buffers are sized in SetSampleRateImpl;
// Prepare and ProcessImpl allocate nothing.
class StereoPan : public ModuleContainer<LFO, MultibandSplitter>
{
public:
    enum OwnParameter : uint32_t
    {
        kAmount = 0,   // 0..1: modulation depth
        kLoMono,       // normalised > 0.5: the bass stays mono and is not panned
        kLoMonoCutoff, // Hz, linear 50..200: crossover of the mono bass
        kPanMode,      // stepped 0, 1: see PanLaw
        kInvert,       // normalised > 0.5: the movement is inverted
        kOwnParameterCount,
    };

    enum PanLaw : int32_t
    {
        kLinearLaw = 0,
        kSineLaw = 1,
    };

    enum Input : uint32_t
    {
        kLeftInput = 0,
        kRightInput,
        kLfoInput,
        kAmountInput,
        kNumInputs,
    };

    static constexpr uint32_t kNumOutputs = 2;
    static constexpr uint32_t kLfoOffset = kMemberOffsets[0];
    static constexpr uint32_t kSplitterOffset = kMemberOffsets[1];
    static constexpr uint32_t kOwnOffset = kMemberParameterCount;
    static constexpr uint32_t kParameterCount = kMemberParameterCount + kOwnParameterCount;

    StereoPan();
    ~StereoPan() override;

    LFO& GetLfo() noexcept { return GetMember<0>(); }
    MultibandSplitter& GetSplitter() noexcept { return GetMember<1>(); }

    // Working values, for inspection.
    bool IsLoMono() const noexcept { return mLoMono; }
    int32_t GetPanLaw() const noexcept { return mPanLaw; }
    float GetCutoffInUse() const noexcept { return mCutoffSmoother.GetCurrent(); }

protected:
    void SetSampleRateImpl(float rate) override;
    void ResetImpl(bool full) noexcept override;
    bool Prepare(ProcessBlock& block) noexcept override;
    bool ProcessImpl(ProcessBlock& block) noexcept override;

private:
    void RenderBlock(ProcessBlock& block) noexcept;
    float OwnPlain(OwnParameter p) noexcept { return GetOwnParameterRecord(p).GetPlainValue(); }

    uint32_t mBlockSize = 44;
    float mInvSampleRate = 1.0f / 44100.0f;
    bool mLoMono = false;
    bool mInvert = false;
    int32_t mPanLaw = kLinearLaw;

    SmootherInterpLPF mLfoSmoothers[2];
    SmootherInterpLPF mAmountSmoother;
    SmootherLPF mCutoffSmoother;

    // Rows of one engine block, one allocation.
    enum Row : uint32_t
    {
        kLfoLeftRow = 0,
        kLfoRightRow,
        kAmountRow,
        kLowLeftRow,
        kLowRightRow,
        kRestLeftRow,
        kRestRightRow,
        kRowCount,
    };
    float* GetRow(Row row) noexcept { return mRows.data() + static_cast<size_t>(row) * mBlockSize; }
    simd::AlignedFloatVector mRows;
};

} // namespace Velkaro::dsp
