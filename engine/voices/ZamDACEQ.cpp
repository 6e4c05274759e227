#include "engine/voices/ZamDACEQ.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace Velkaro::dsp
{

namespace
{

// The shelf of the output stage, pre-multiplied from shelf gain factor
// A = 10^(2/40) = 1.1220185, corner 600 Hz and quality 1.3:
constexpr float kTwoPiCorner = 3769.9114f;     // 2 pi x 600 Hz
constexpr float kShelfGain = 1.1220185f;       // A
constexpr float kAPlusOne = 2.1220183f;        // A + 1
constexpr float kAMinusOne = 0.12201846f;      // A - 1
constexpr float kAlphaScale = 0.8148106f;      // 2 sqrt(A) / (2 Q)
constexpr float kB1Constant = -0.27381393f;    // -2 A (A - 1)
constexpr float kB1CosineFactor = -4.7618876f; // -2 A (A + 1)
constexpr float kA1Constant = 0.24403691f;     // 2 (A - 1)
constexpr float kA1CosineFactor = -4.2440367f; // -2 (A + 1)

} // namespace

ZamDACEQ::ZamDACEQ(const std::string& name)
    : UnitModule(name, kNumInputs, kNumOutputs, std::vector<std::string>())
{
}

ZamDACEQ::~ZamDACEQ() = default;

ZamDACEQ::Coefficients ZamDACEQ::ComputeCoefficients(float rate) noexcept
{
    const float w = kTwoPiCorner / rate;
    const float s = std::sin(w);
    const float c = std::cos(w);
    const float d = kAPlusOne - kAMinusOne * c;
    const float n = kAPlusOne + kAMinusOne * c;
    const float alpha = kAlphaScale * s;
    const float a0 = d + alpha;

    Coefficients k;
    k.b0 = kShelfGain * (n + alpha) / a0;
    k.b1 = (kB1Constant + kB1CosineFactor * c) / a0;
    k.b2 = kShelfGain * (n - alpha) / a0;
    k.a1 = (kA1Constant + kA1CosineFactor * c) / a0;
    k.a2 = (d - alpha) / a0;
    return k;
}

void ZamDACEQ::SetSampleRateImpl(float rate)
{
    // A rate of 0 or below would divide the corner into infinity and fill
    // the section with NaN; such a rate leaves the coefficients as they were.
    if (!(rate > 0.0f))
        return;
    // The running state is kept: the base resets the module right after.
    mCoefficients = ComputeCoefficients(rate);
}

void ZamDACEQ::ResetImpl(bool /*full*/) noexcept
{
    for (ChannelState& state : mState)
        state = ChannelState();
}

bool ZamDACEQ::Prepare(ProcessBlock& /*block*/) noexcept
{
    return true;
}

bool ZamDACEQ::ProcessImpl(ProcessBlock& block) noexcept
{
    const uint32_t frames = block.mNumFrames;
    const uint32_t outputs = block.mOutputs != nullptr ? block.mNumOutputs : 0u;
    const Coefficients k = mCoefficients;
    bool complete = outputs >= kNumOutputs;
    // Both channels in one loop, so their recurrences overlap instead of
    // running one after the other; per channel the arithmetic is the same.
    // Only where no channel's output is the other's input.
    if (complete && block.mNumInputs >= kNumInputs && block.mInputs != nullptr)
    {
        const float* inLeft = block.mInputs[0];
        const float* inRight = block.mInputs[1];
        float* outLeft = block.mOutputs[0];
        float* outRight = block.mOutputs[1];
        if (inLeft != nullptr && inRight != nullptr && outLeft != nullptr && outRight != nullptr &&
            outLeft != inRight && outRight != inLeft && outLeft != outRight)
        {
            if (mBatch != nullptr)
            {
                mBatch->Defer(*this, block.mNumFrames, block);
                return true;
            }
            float l1 = mState[0].z1;
            float l2 = mState[0].z2;
            float r1 = mState[1].z1;
            float r2 = mState[1].z2;
            for (uint32_t i = 0; i < frames; ++i)
            {
                const float xl = inLeft[i];
                const float xr = inRight[i];
                const float yl = k.b0 * xl + l1;
                const float yr = k.b0 * xr + r1;
                l1 = k.b1 * xl + l2 - k.a1 * yl;
                r1 = k.b1 * xr + r2 - k.a1 * yr;
                l2 = k.b2 * xl - k.a2 * yl;
                r2 = k.b2 * xr - k.a2 * yr;
                outLeft[i] = yl;
                outRight[i] = yr;
            }
            mState[0].z1 = l1;
            mState[0].z2 = l2;
            mState[1].z1 = r1;
            mState[1].z2 = r2;
            return true;
        }
    }
    for (uint32_t ch = 0; ch < kNumOutputs && ch < outputs; ++ch)
    {
        float* out = block.mOutputs[ch];
        if (out == nullptr)
        {
            complete = false;
            continue;
        }
        const float* in = ch < block.mNumInputs && block.mInputs != nullptr ? block.mInputs[ch] : nullptr;
        // A missing input channel is silence, not a read through null.
        if (in == nullptr)
        {
            for (uint32_t i = 0; i < frames; ++i)
                out[i] = 0.0f;
            complete = false;
            continue;
        }
        // Locals so the stores to out (which may be in) cannot alias the state.
        float z1 = mState[ch].z1;
        float z2 = mState[ch].z2;
        for (uint32_t i = 0; i < frames; ++i)
        {
            const float x = in[i];
            const float y = k.b0 * x + z1;
            z1 = k.b1 * x + z2 - k.a1 * y;
            z2 = k.b2 * x - k.a2 * y;
            out[i] = y;
        }
        mState[ch].z1 = z1;
        mState[ch].z2 = z2;
    }
    return complete;
}

void ZamDACEQ::KeepDeferred(BatchWaiting& waiting, uint32_t slot, ZamDACEQ& stage,
                            const ProcessBlock& block) noexcept
{
    const Coefficients& k = stage.mCoefficients;
    for (uint32_t ch = 0; ch < kNumOutputs; ++ch)
        waiting.mJobs[kNumOutputs * slot + ch] = {k.b0,
                                                  k.b1,
                                                  k.b2,
                                                  k.a1,
                                                  k.a2,
                                                  &stage.mState[ch].z1,
                                                  &stage.mState[ch].z2,
                                                  block.mInputs[ch],
                                                  block.mOutputs[ch]};
}

void ZamDACEQ::RunDeferred(BatchWaiting& waiting, ZamDACEQ* const*, const uint32_t* frames,
                           uint32_t count) noexcept
{
    static_assert(kNumOutputs == 2, "a voice's jobs are its left and right channel");
    // A voice whose channels hold the same memory and the same block (a mono
    // sample in the middle) is filtered once: the right channel's section
    // would repeat the left one's arithmetic bit for bit, so its memory and
    // output are copied from the left one's afterwards. The jobs of a run
    // are packed in place (a voice's move to slots at or before its own);
    // the folded right channels wait beside them.
    struct Folded
    {
        uint32_t left; // the left channel's slot in the packed run
        float* z1;
        float* z2;
        float* out;
    };
    Folded folded[kVoiceBatchCapacity];
    BiquadLanes::Job* jobs = waiting.mJobs;
    uint32_t first = 0;
    while (first < count)
    {
        const uint32_t blockFrames = frames[first];
        BiquadLanes::Job* run = jobs + kNumOutputs * first;
        uint32_t used = 0;
        uint32_t folds = 0;
        uint32_t end = first;
        for (; end < count && frames[end] == blockFrames; ++end)
        {
            const BiquadLanes::Job left = jobs[2 * end];
            const BiquadLanes::Job right = jobs[2 * end + 1];
            const bool mono =
                std::bit_cast<uint32_t>(*left.z1) == std::bit_cast<uint32_t>(*right.z1) &&
                std::bit_cast<uint32_t>(*left.z2) == std::bit_cast<uint32_t>(*right.z2) &&
                (left.in == right.in || std::memcmp(left.in, right.in, blockFrames * sizeof(float)) == 0);
            if (mono)
                folded[folds++] = {used, right.z1, right.z2, right.out};
            run[used++] = left;
            if (!mono)
                run[used++] = right;
        }
        BiquadLanes::Filter(run, used, blockFrames);
        for (uint32_t i = 0; i < folds; ++i)
        {
            const BiquadLanes::Job& left = run[folded[i].left];
            *folded[i].z1 = *left.z1;
            *folded[i].z2 = *left.z2;
            if (folded[i].out != left.out)
                std::memcpy(folded[i].out, left.out, blockFrames * sizeof(float));
        }
        first = end;
    }
}

} // namespace Velkaro::dsp
