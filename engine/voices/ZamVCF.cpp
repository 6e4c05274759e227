/*
 * Runs a stereo signal through two second-order low-pass sections in series, closed by a saturated
 * feedback loop and stepped several times per frame. For each block with both inputs and outputs,
 * the controls are read and smoothed by one tick, and the coefficients are recomputed when an
 * input to them has changed. The block is then either left with a batch or filtered at once. A
 * batch run groups neighbouring jobs of equal length and oversampling and sends them down a wide
 * or a four-lane path. Both routes continue from the same per-channel memory, which carries the
 * loop from one block to the next, so the blocks of one filter must run in order.
 */
#include "engine/voices/ZamVCF.h"

#include "engine/voices/ClampFinite.h"
#include "engine/voices/ZamVCFLoop.h"

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "dsplib/framework/EngineBlockSize.h"
#include "dsplib/framework/FastMath.h"

#include <immintrin.h>
#include <xmmintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace Velkaro::dsp
{

using namespace zam_vcf_loop;

namespace
{

// The list is built on the first call and shared by reference afterwards, so later filters do not
// build it again.
const std::vector<std::string>& ParameterNames()
{
    static const std::vector<std::string> names = {"Cutoff", "Resonance", "UpsamplingType", "SampleGain"};
    return names;
}

// Parameter ranges and knob curves. The ranges double as the clamps of plain
// values read back (a plain value may be set to anything, NaN included).
constexpr float kCutoffMin = 65.0f;    // Hz
constexpr float kCutoffMax = 20000.0f; // Hz, also the cap after the frequency control
constexpr float kCutoffCurve = 3.35f;
constexpr float kResonanceMin = 0.0f;
constexpr float kResonanceMax = 4.0f;
constexpr float kResonanceCurve = -3.125f;
constexpr float kGainMinDb = -80.0f;
constexpr float kGainMaxDb = 24.0f;
constexpr float kGainCurve = -3.0f;

constexpr double kZamVCFSmoothingTime = 0.005; // s, per smoother
// A control of 0.2 is one octave and a control of 1 multiplies the cutoff by 32: 500 Hz becomes 16
// kHz, while a control of 2 would pass 20 kHz and is capped.
constexpr float kOctavesPerControlUnit = 5.0f;

// The model, in single precision.
constexpr float kStage1Damping = 0.7161149f;
constexpr float kStage2Damping = 3.3333333f;
constexpr float kStage1FrequencyFactor = 35805744.0f;
constexpr float kStage2FrequencyFactor = 52704624.0f;
// Frequency law: beta = fc x kFrequencyScale x h / step rate, with
// h = min(0.95 + 0.18333334 x 2^(-5.0494328 g), 1.1025).
constexpr float kFrequencyScale = 2.0682241e-7f;
constexpr float kDriftBase = 0.95f;
constexpr float kDriftDepth = 0.18333334f;
constexpr float kDriftExponent = -5.0494328f;
// At g = 1 the sum is about 0.9555. At g = 0 it would be 1.1333, so the cap takes over for gains
// below about 0.053.
constexpr float kDriftCap = 1.1025f;
// Resonance law: k = R x 0.192 x min(0.9 + 0.3685 x 2^(log2(e) x 7.897023e-5
// x (260 - 4 fc)), 1.1495).
constexpr float kResonanceScale = 0.192f;
constexpr float kLog2E = 1.442695f;
constexpr float kResonanceTilt = 7.897023e-5f;
constexpr float kResonancePivot = 260.0f;
constexpr float kResonanceSlope = 4.0f;
constexpr float kResonanceBase = 0.9f;
constexpr float kResonanceDepth = 0.3685f;
// At fc = 65 Hz the exponent is 0 and the sum 1.2685 is capped; at 20 kHz it has fallen to about
// 0.9007. With R = 4, k therefore runs from about 0.883 down to 0.692.
constexpr float kResonanceCap = 1.1495f;
constexpr float kInputTerm = -0.95f;
// Drive law: v = min(1 / g, 10000) x 10^(0.0355 dB - 0.615).
constexpr float kDriveSlope = 0.0355f;
constexpr float kDriveOffset = -0.615f;
// 10000 is the inverse of the gain at -80 dB, so the cap meets the bottom of the range exactly and
// also bounds a gain of 0, whose inverse is infinite.
constexpr float kInverseGainCap = 10000.0f;

// The scalar forms of minps / maxps (the second operand wins on NaN), so the
// scalar twin clamps exactly as the vector path does.
inline float MinPs(float a, float b) noexcept
{
    return a < b ? a : b;
}

inline float MaxPs(float a, float b) noexcept
{
    return a > b ? a : b;
}

inline float Saturate(float x) noexcept
{
    // The input must be the first operand of MaxPs: a NaN then becomes -kSaturatorReach, and the
    // saturator returns a finite value.
    x = MinPs(MaxPs(x, -kSaturatorReach), kSaturatorReach);
    const float x2 = x * x;
    const float s = x * (27.0f + x2) / (27.0f + 9.0f * x2);
    return MinPs(MaxPs(s, -1.0f), 1.0f);
}

// Keeps the operand order and grouping of the scalar form; swapping the operands of min or max
// would change what a NaN turns into.
inline __m128 Saturate(__m128 x) noexcept
{
    x = _mm_min_ps(_mm_max_ps(x, _mm_set1_ps(-kSaturatorReach)), _mm_set1_ps(kSaturatorReach));
    const __m128 x2 = _mm_mul_ps(x, x);
    const __m128 num = _mm_mul_ps(x, _mm_add_ps(_mm_set1_ps(27.0f), x2));
    const __m128 den = _mm_add_ps(_mm_set1_ps(27.0f), _mm_mul_ps(_mm_set1_ps(9.0f), x2));
    const __m128 s = _mm_div_ps(num, den);
    return _mm_min_ps(_mm_max_ps(s, _mm_set1_ps(-1.0f)), _mm_set1_ps(1.0f));
}

// One second-order section with its leading denominator term scaled to 1: y = b0 x + b1 x1 + b2 x2
// - a1 y1 - a2 y2.
struct Section
{
    float b0, b1, b2, a1, a2;
};

// The bilinear low-pass, with damping as 1 / Q and omega in radians per step. Its gain at DC is 1:
// omega = pi / 2 and damping 1 give b = 1/3, 2/3, 1/3 and a = 0, 1/3, so both sums are 4/3.
inline Section LowPassSection(float omega, float damping) noexcept
{
    const float alpha = damping * 0.5f * std::sin(omega);
    const float cosine = std::cos(omega);
    // For omega between 0 and pi the sine is positive, so the divisor stays above 1 and a2 stays
    // below 1.
    const float d = 1.0f / (alpha + 1.0f);
    Section s;
    s.b1 = (1.0f - cosine) * d;
    s.b0 = 0.5f * s.b1;
    s.b2 = s.b0;
    s.a1 = -2.0f * cosine * d;
    s.a2 = (1.0f - alpha) * d;
    return s;
}

// The tests run from the list to the index to the entry, so neither a null list nor an index past
// the count is dereferenced.
inline bool HasChannel(float* const* channels, uint32_t count, uint32_t index) noexcept
{
    return channels != nullptr && index < count && channels[index] != nullptr;
}

} // namespace

ZamVCF::ZamVCF()
    : UnitModule("VCF", kNumInputs, kNumOutputs, ParameterNames()), mCutoffSmoother(kZamVCFSmoothingTime),
      mResonanceSmoother(kZamVCFSmoothingTime), mGainSmoother(kZamVCFSmoothingTime)
{
    using MappingTools::PotardMappingType::BipolarExp;
    using MappingTools::PotardMappingType::Exponential;
    SetParameterMapping(kCutoff, Exponential, false, kCutoffMin, kCutoffMax, kCutoffCurve);
    SetParameterMapping(kResonance, BipolarExp, false, kResonanceMin, kResonanceMax, kResonanceCurve);
    SetParameterDiscrete(kUpsamplingType, 2u, 0.0f, 1.0f);
    SetParameterMapping(kSampleGain, Exponential, false, kGainMinDb, kGainMaxDb, kGainCurve);
    SetParameterPlain(kSampleGain, 0.0f);
    SetParameterPlain(kUpsamplingType, 0.0f);
}

ZamVCF::~ZamVCF() = default;

// Picks the number of loop steps per frame, never less than 1, since callers divide by it.
uint32_t ZamVCF::OversamplingFor(float rate) noexcept
{
    // Written as a negated range so that NaN fails it too; it also keeps the integer conversion
    // below within range.
    if (!(rate > 0.0f && rate < 1.0e9f))
        return 1;
    // The fraction is dropped, so 44100.5 still counts as 44100. A rate of 44099.5 does not match
    // and goes to the division below, where the ceiling asks for 5 steps before the cap.
    const auto whole = static_cast<int64_t>(rate);
    if (whole == 44100 || whole == 48000)
        return 4;
    if (whole == 88200 || whole == 96000)
        return 2;
    const float steps = std::ceil(kModelStepRate / rate);
    // The comparison is made in float before the conversion, so a tiny rate with a huge or
    // infinite quotient gives the maximum instead of an out-of-range cast.
    return steps < static_cast<float>(kMaxOversampling) ? static_cast<uint32_t>(steps) : kMaxOversampling;
}

// Takes the level twice: gain is the smoothed linear factor, while gainDb is the current setting
// without smoothing. During a gain change the two describe different moments, which is why the
// cache key in UpdateControls holds both.
ZamVCF::Coefficients ZamVCF::ComputeCoefficients(float cutoff, float resonance, float gain, float gainDb,
                                                 float stepRate) noexcept
{
    Coefficients k;
    const float inverseGain = 1.0f / gain;
    // At 0 dB with the gain settled this is 10^-0.615 = 0.243; at -80 dB it is 10000 x 10^-3.455 =
    // 3.51. A quieter setting therefore drives the saturator harder.
    k.inputGain = MinPs(inverseGain, kInverseGainCap) * std::pow(10.0f, kDriveSlope * gainDb + kDriveOffset);

    const float tilt = FastPow2(kLog2E * kResonanceTilt * (kResonancePivot - kResonanceSlope * cutoff));
    k.feedback = resonance * kResonanceScale * MinPs(kResonanceBase + kResonanceDepth * tilt, kResonanceCap);

    const float h = MinPs(kDriftBase + kDriftDepth * FastPow2(kDriftExponent * gain), kDriftCap);
    // When the oversampling cap leaves the real step rate below the model's, the corners are still
    // computed for the model's rate. This keeps both angles within the bounds below, at the price
    // of corners that sit lower in Hz.
    const float cornerRate = MaxPs(stepRate, kModelStepRate);
    const float beta = (1.0f / cornerRate) * cutoff * kFrequencyScale * h;
    // At most 0.93 and 1.37 radians (20 kHz, h = 1.1025 at 176.4 kHz).
    k.omega1 = MaxPs(kStage1FrequencyFactor * beta, kMinOmega);
    // The floor matters because the frequency control can push the cutoff far below its knob
    // range; as the second operand it also replaces a NaN.
    k.omega2 = MaxPs(kStage2FrequencyFactor * beta, kMinOmega);

    const Section s1 = LowPassSection(k.omega1, kStage1Damping);
    const Section s2 = LowPassSection(k.omega2, kStage2Damping);
    // Only b0 takes the input term: it weighs the saturated sum of the current step, whereas b1
    // and b2 weigh the unsaturated inputs of earlier steps.
    k.b0 = kInputTerm * s1.b0;
    k.b1 = s1.b1;
    k.b2 = s1.b2;
    k.a1 = s1.a1;
    k.a2 = s1.a2;
    k.c0 = s2.b0;
    k.c1 = s2.b1;
    k.c2 = s2.b2;
    k.d1 = s2.a1;
    k.d2 = s2.a2;
    return k;
}

void ZamVCF::SetSampleRateImpl(float rate)
{
    // A rate of 0 or below gives no step rate to divide by.
    if (!(rate > 0.0f))
        return;
    // Until a valid rate has been stored here, mBlockSize stays 0 and ProcessImpl writes silence.
    mSampleRate = rate;
    mBlockSize = GetEngineBlockSize(rate);
    mOversampling = OversamplingFor(rate);
    // One smoother tick per block at the step rate: each tick closes
    // 1 - exp(-N / (0.2 x 0.005 x OS x fs)) of the distance.
    const double stepRate = static_cast<double>(mOversampling) * static_cast<double>(rate);
    mCutoffSmoother.SetSampleRate(mBlockSize, stepRate);
    mResonanceSmoother.SetSampleRate(mBlockSize, stepRate);
    mGainSmoother.SetSampleRate(mBlockSize, stepRate);
    // The history belongs to steps of the old length, so it is dropped. The cached coefficients
    // need no reset, because the step rate is part of their key.
    ClearMemory();
}

void ZamVCF::ClearMemory() noexcept
{
    for (ChannelState& state : mChannels)
        state = ChannelState();
}

void ZamVCF::ResetImpl(bool /*full*/) noexcept
{
    // The smoothers are left alone: the raised first-block flag sets them
    // to the current values on the next block, without a glide.
    ClearMemory();
}

bool ZamVCF::Prepare(ProcessBlock& /*block*/) noexcept
{
    // The parameters are read per block in ProcessImpl, modulation included.
    return true;
}

// Runs once for each block that is filtered and moves each smoother by one tick, so the
// coefficients hold still within a block. Blocks that end in silence do not come here and leave
// the smoothers where they were.
void ZamVCF::UpdateControls(const ProcessBlock& block) noexcept
{
    // Input 4 is read whenever the block has it (its marker is not
    // consulted); a block without it, or a non-finite value, leaves the
    // cutoff unscaled instead of reading past the channel list.
    float control = 0.0f;
    if (HasChannel(block.mInputs, block.mNumInputs, kFrequencyInput))
        control = block.mInputs[kFrequencyInput][0];
    if (!std::isfinite(control))
        control = 0.0f;

    const float base = ClampFinite(GetParameterRecord(kCutoff).GetModulatedValue(block, kCutoffModInput),
                                   kCutoffMin, kCutoffMax);
    // Only the top is capped: 65 Hz with a control of -1 gives about 2 Hz. A control large enough
    // to overflow exp2 gives infinity, which the minimum turns into 20 kHz.
    const float cutoff = MinPs(base * std::exp2(kOctavesPerControlUnit * control), kCutoffMax);
    const float resonance =
        ClampFinite(GetParameterRecord(kResonance).GetModulatedValue(block, kResonanceModInput),
                    kResonanceMin, kResonanceMax);
    const float gainDb = ClampFinite(GetParamValue(kSampleGain), kGainMinDb, kGainMaxDb);
    // Compared as bits, so the power is taken again only when the setting changes; 0.0 and -0.0
    // count as different, which costs one extra computation and nothing else.
    const uint32_t gainDbKey = std::bit_cast<uint32_t>(gainDb);
    if (!mGainFactorValid || gainDbKey != mGainDbKey)
    {
        mGainFactor = std::pow(10.0f, 0.05f * gainDb);
        mGainDbKey = gainDbKey;
        mGainFactorValid = true;
    }
    const float gain = mGainFactor;

    if (IsFirstBlock())
    {
        mCutoffSmoother.Snap(cutoff);
        mResonanceSmoother.Snap(resonance);
        mGainSmoother.Snap(gain);
    }
    else
    {
        mCutoffSmoother.SetTarget(cutoff);
        mResonanceSmoother.SetTarget(resonance);
        mGainSmoother.SetTarget(gain);
    }
    mCutoff = mCutoffSmoother.Next();
    mResonance = mResonanceSmoother.Next();
    mGain = mGainSmoother.Next();

    const float stepRate = static_cast<float>(mOversampling) * mSampleRate;
    // The key must cover every argument of ComputeCoefficients; one left out would let stale
    // coefficients survive a change. Once the smoothers repeat their values exactly, the sines and
    // powers are skipped.
    const uint32_t key[5] = {std::bit_cast<uint32_t>(mCutoff), std::bit_cast<uint32_t>(mResonance),
                             std::bit_cast<uint32_t>(mGain), gainDbKey, std::bit_cast<uint32_t>(stepRate)};
    // The flag is tested first, since before the first computation the stored key describes no
    // coefficients.
    if (mCoefficientsValid && std::equal(key, key + 5, mCoefficientKey))
        return;
    mCoefficients = ComputeCoefficients(mCutoff, mResonance, mGain, gainDb, stepRate);
    std::copy(key, key + 5, mCoefficientKey);
    mCoefficientsValid = true;
}

bool ZamVCF::ProcessImpl(ProcessBlock& block) noexcept
{
    const uint32_t frames = block.mNumFrames;
    const bool hasOutputs =
        HasChannel(block.mOutputs, block.mNumOutputs, 0) && HasChannel(block.mOutputs, block.mNumOutputs, 1);
    const bool hasInputs = HasChannel(block.mInputs, block.mNumInputs, kLeftInput) &&
                           HasChannel(block.mInputs, block.mNumInputs, kRightInput);
    // Before the first sample rate there is no step rate to run at.
    if (!hasOutputs || !hasInputs || mBlockSize == 0)
    {
        // Each output that exists is cleared even if its partner is missing. The filter memory is
        // kept, so the next full block continues from it.
        for (uint32_t ch = 0; ch < kNumOutputs; ++ch)
            if (HasChannel(block.mOutputs, block.mNumOutputs, ch))
                for (uint32_t i = 0; i < frames; ++i)
                    block.mOutputs[ch][i] = 0.0f;
        return false;
    }
    UpdateControls(block);
    // The job holds pointers to this filter's coefficients and memory and to the block's buffers,
    // not copies. If it is deferred, these must stay alive and unchanged until the batch runs;
    // another UpdateControls before then would replace the coefficients under it.
    VoiceJob job;
    job.coefficients = &mCoefficients;
    job.left = &mChannels[0];
    job.right = &mChannels[1];
    job.inLeft = block.mInputs[kLeftInput];
    job.inRight = block.mInputs[kRightInput];
    job.outLeft = block.mOutputs[0];
    job.outRight = block.mOutputs[1];
    // Once the batch accepts the job, filtering here as well would advance the memory twice for
    // one block.
    if (mBatch != nullptr && mBatch->Defer(*this, frames, job))
        return true;
    FilterStereo(mCoefficients, mChannels[0], mChannels[1], block.mInputs[kLeftInput],
                 block.mInputs[kRightInput], block.mOutputs[0], block.mOutputs[1], frames, mOversampling);
    return true;
}

// The memory is held in registers for the whole block and written back at the end: x is the driven
// input, y the output of stage 1, p the input of stage 2 and q its output, with 1 the latest step
// and 2 the one before. A frame's inputs are loaded before its outputs are stored, so each output
// may be its own input.
void ZamVCF::FilterStereo(const Coefficients& k, ChannelState& left, ChannelState& right, const float* inLeft,
                          const float* inRight, float* outLeft, float* outRight, uint32_t frames,
                          uint32_t oversampling) noexcept
{
    // Lane 0 left, lane 1 right; lanes 2 and 3 carry zeros along.
    const auto pack = [](float l, float r) { return _mm_setr_ps(l, r, 0.0f, 0.0f); };
    __m128 x1 = pack(left.x1, right.x1);
    __m128 x2 = pack(left.x2, right.x2);
    __m128 y1 = pack(left.y1, right.y1);
    __m128 y2 = pack(left.y2, right.y2);
    __m128 p1 = pack(left.p1, right.p1);
    __m128 p2 = pack(left.p2, right.p2);
    __m128 q1 = pack(left.q1, right.q1);
    __m128 q2 = pack(left.q2, right.q2);

    const __m128 v = _mm_set1_ps(k.inputGain);
    const __m128 fbGain = _mm_set1_ps(k.feedback);
    const __m128 w2 = _mm_set1_ps(kFeedbackStage2);
    const __m128 w1 = _mm_set1_ps(kFeedbackStage1);
    const __m128 inject = _mm_set1_ps(kInjection);
    const __m128 b0 = _mm_set1_ps(k.b0);
    const __m128 b1 = _mm_set1_ps(k.b1);
    const __m128 b2 = _mm_set1_ps(k.b2);
    const __m128 a1 = _mm_set1_ps(k.a1);
    const __m128 a2 = _mm_set1_ps(k.a2);
    const __m128 c0 = _mm_set1_ps(k.c0);
    const __m128 c1 = _mm_set1_ps(k.c1);
    const __m128 c2 = _mm_set1_ps(k.c2);
    const __m128 d1 = _mm_set1_ps(k.d1);
    const __m128 d2 = _mm_set1_ps(k.d2);
    const __m128 outGain = _mm_set1_ps(kOutputGain);
    const __m128 average = _mm_set1_ps(1.0f / static_cast<float>(oversampling));

    for (uint32_t j = 0; j < frames; ++j)
    {
        // Single-float loads need no alignment and read nothing past the last frame. The value is
        // then held for all steps of the frame.
        const __m128 u = _mm_mul_ps(_mm_unpacklo_ps(_mm_load_ss(inLeft + j), _mm_load_ss(inRight + j)), v);
        __m128 sum = _mm_setzero_ps();
        for (uint32_t m = 0; m < oversampling; ++m)
        {
            // The feedback uses the outputs of the previous step, so the loop has a delay of one
            // step and no equation to solve.
            const __m128 fb = _mm_mul_ps(fbGain, _mm_sub_ps(_mm_mul_ps(w2, q1), _mm_mul_ps(w1, y1)));
            // The history terms do not wait for the saturators.
            const __m128 history1 = _mm_sub_ps(_mm_add_ps(_mm_mul_ps(b1, x1), _mm_mul_ps(b2, x2)),
                                               _mm_add_ps(_mm_mul_ps(a1, y1), _mm_mul_ps(a2, y2)));
            const __m128 history2 = _mm_sub_ps(_mm_add_ps(_mm_mul_ps(c1, p1), _mm_mul_ps(c2, p2)),
                                               _mm_add_ps(_mm_mul_ps(d1, q1), _mm_mul_ps(d2, q2)));
            const __m128 f = Saturate(fb);
            const __m128 w = Saturate(_mm_add_ps(_mm_mul_ps(inject, f), u));
            const __m128 y = _mm_add_ps(_mm_mul_ps(b0, w), history1);
            // The older value moves first; in the other order both slots would hold the newest
            // one. What is kept is u, not the saturated w.
            x2 = x1;
            x1 = u;
            y2 = y1;
            y1 = y;
            const __m128 q = _mm_add_ps(_mm_mul_ps(c0, y), history2);
            p2 = p1;
            p1 = y;
            q2 = q1;
            q1 = q;
            sum = _mm_add_ps(sum, _mm_mul_ps(outGain, q));
        }
        const __m128 out = _mm_mul_ps(average, sum);
        _mm_store_ss(outLeft + j, out);
        // A single store writes lane 0, so the right channel is first moved there from lane 1.
        _mm_store_ss(outRight + j, _mm_shuffle_ps(out, out, _MM_SHUFFLE(1, 1, 1, 1)));
    }

    const auto store = [](__m128 value, float& l, float& r)
    {
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, value);
        l = lanes[0];
        r = lanes[1];
    };
    store(x1, left.x1, right.x1);
    store(x2, left.x2, right.x2);
    store(y1, left.y1, right.y1);
    store(y2, left.y2, right.y2);
    store(p1, left.p1, right.p1);
    store(p2, left.p2, right.p2);
    store(q1, left.q1, right.q1);
    store(q2, left.q2, right.q2);
}

namespace
{

// NV vectors of two voices each (lanes 0/1 the left/right channel of voice
// 2n, lanes 2/3 those of voice 2n + 1); count is 2 NV - 1 or 2 NV, an absent
// last voice leaving its lanes at zero. The step is FilterChannelScalar's,
// operation for operation, with two shortcuts that change no result:
// - the stage-2 input history always equals the stage-1 output history
//   (both take y at every step), so p1/p2 are read from y1/y2;
// - the input is held for the frame's steps, so the stage-1 input history
//   b1 x1 + b2 x2 takes only three values per frame (before the first step,
//   after it, and from the second on), computed once per frame.
template <uint32_t NV>
void FilterVoiceLanes(const ZamVCF::VoiceJob* jobs, uint32_t count, uint32_t frames,
                      uint32_t oversampling) noexcept
{
    using State = ZamVCF::ChannelState;

    // Only the last vector can lack its second voice: 5 voices need NV = 3, and vector 2 then
    // carries one voice.
    const bool full = count == 2 * NV;
    __m128 y1[NV], y2[NV], q1[NV], q2[NV], x1[NV], x2[NV];
    // The rows follow the order of kLaneTerms, and the names V, FB, B0 and so on index them below,
    // so the two must be changed together.
    __m128 k[12][NV];
    for (uint32_t n = 0; n < NV; ++n)
    {
        const ZamVCF::VoiceJob& a = jobs[2 * n];
        const ZamVCF::VoiceJob* b = 2 * n + 1 < count ? &jobs[2 * n + 1] : nullptr;
        const auto lanes = [&](float State::*member)
        {
            return _mm_setr_ps(a.left->*member, a.right->*member, b != nullptr ? b->left->*member : 0.0f,
                               b != nullptr ? b->right->*member : 0.0f);
        };
        y1[n] = lanes(&State::y1);
        y2[n] = lanes(&State::y2);
        q1[n] = lanes(&State::q1);
        q2[n] = lanes(&State::q2);
        x1[n] = lanes(&State::x1);
        x2[n] = lanes(&State::x2);
        for (uint32_t t = 0; t < 12; ++t)
        {
            // Both channels of a voice share its coefficients, hence each value fills two
            // neighbouring lanes.
            const float ka = a.coefficients->*kLaneTerms[t];
            const float kb = b != nullptr ? b->coefficients->*kLaneTerms[t] : 0.0f;
            k[t][n] = _mm_setr_ps(ka, ka, kb, kb);
        }
    }

    const __m128 w2 = _mm_set1_ps(kFeedbackStage2);
    const __m128 w1 = _mm_set1_ps(kFeedbackStage1);
    const __m128 inject = _mm_set1_ps(kInjection);
    const __m128 outGain = _mm_set1_ps(kOutputGain);
    const __m128 average = _mm_set1_ps(1.0f / static_cast<float>(oversampling));

    for (uint32_t j = 0; j < frames; ++j)
    {
        __m128 u[NV];
        __m128 inputHistory[3][NV];
        __m128 sum[NV];
        for (uint32_t n = 0; n < NV; ++n)
        {
            const ZamVCF::VoiceJob& a = jobs[2 * n];
            const bool hasB = full || n + 1 < NV;
            const float bl = hasB ? jobs[2 * n + 1].inLeft[j] : 0.0f;
            const float br = hasB ? jobs[2 * n + 1].inRight[j] : 0.0f;
            u[n] = _mm_mul_ps(_mm_setr_ps(a.inLeft[j], a.inRight[j], bl, br), k[V][n]);
            // These need the x1 and x2 of the previous frame, so they come before the update
            // below. The third keeps two products rather than (b1 + b2) x u, which could round
            // differently from the scalar step.
            inputHistory[0][n] = _mm_add_ps(_mm_mul_ps(k[B1][n], x1[n]), _mm_mul_ps(k[B2][n], x2[n]));
            inputHistory[1][n] = _mm_add_ps(_mm_mul_ps(k[B1][n], u[n]), _mm_mul_ps(k[B2][n], x1[n]));
            inputHistory[2][n] = _mm_add_ps(_mm_mul_ps(k[B1][n], u[n]), _mm_mul_ps(k[B2][n], u[n]));
            // After two or more held steps both history slots contain u; after a single step the
            // older slot has the previous input. It must read x1 before the next line replaces it.
            x2[n] = oversampling > 1 ? u[n] : x1[n];
            x1[n] = u[n];
            sum[n] = _mm_setzero_ps();
        }
        for (uint32_t m = 0; m < oversampling; ++m)
        {
            const uint32_t h = m < 2 ? m : 2;
            // A step waits for the previous step of the same voice but not for other voices, so
            // taking the vectors in turn gives the processor independent work.
            for (uint32_t n = 0; n < NV; ++n)
            {
                const __m128 fb =
                    _mm_mul_ps(k[FB][n], _mm_sub_ps(_mm_mul_ps(w2, q1[n]), _mm_mul_ps(w1, y1[n])));
                const __m128 history1 = _mm_sub_ps(
                    inputHistory[h][n], _mm_add_ps(_mm_mul_ps(k[A1][n], y1[n]), _mm_mul_ps(k[A2][n], y2[n])));
                // Here y1 and y2 play the part of p1 and p2, so this must be computed before they
                // are shifted below.
                const __m128 history2 =
                    _mm_sub_ps(_mm_add_ps(_mm_mul_ps(k[C1][n], y1[n]), _mm_mul_ps(k[C2][n], y2[n])),
                               _mm_add_ps(_mm_mul_ps(k[D1][n], q1[n]), _mm_mul_ps(k[D2][n], q2[n])));
                const __m128 f = Saturate(fb);
                const __m128 w = Saturate(_mm_add_ps(_mm_mul_ps(inject, f), u[n]));
                const __m128 y = _mm_add_ps(_mm_mul_ps(k[B0][n], w), history1);
                y2[n] = y1[n];
                y1[n] = y;
                const __m128 q = _mm_add_ps(_mm_mul_ps(k[C0][n], y), history2);
                q2[n] = q1[n];
                q1[n] = q;
                sum[n] = _mm_add_ps(sum[n], _mm_mul_ps(outGain, q));
            }
        }
        for (uint32_t n = 0; n < NV; ++n)
        {
            alignas(16) float out[4];
            _mm_store_ps(out, _mm_mul_ps(average, sum[n]));
            const ZamVCF::VoiceJob& a = jobs[2 * n];
            a.outLeft[j] = out[0];
            a.outRight[j] = out[1];
            if (full || n + 1 < NV)
            {
                jobs[2 * n + 1].outLeft[j] = out[2];
                jobs[2 * n + 1].outRight[j] = out[3];
            }
        }
    }

    for (uint32_t n = 0; n < NV; ++n)
    {
        const ZamVCF::VoiceJob& a = jobs[2 * n];
        const ZamVCF::VoiceJob* b = 2 * n + 1 < count ? &jobs[2 * n + 1] : nullptr;
        const auto store = [&](float State::*member, __m128 value)
        {
            alignas(16) float lanes[4];
            _mm_store_ps(lanes, value);
            a.left->*member = lanes[0];
            a.right->*member = lanes[1];
            if (b != nullptr)
            {
                b->left->*member = lanes[2];
                b->right->*member = lanes[3];
            }
        };
        store(&State::x1, x1[n]);
        store(&State::x2, x2[n]);
        store(&State::y1, y1[n]);
        store(&State::y2, y2[n]);
        // Stage 2's input history is written out although this pass never reads it, because the
        // stereo and scalar paths do, and a voice may take another path on its next block.
        store(&State::p1, y1[n]);
        store(&State::p2, y2[n]);
        store(&State::q1, q1[n]);
        store(&State::q2, q2[n]);
    }
}

} // namespace

bool ZamVCF::HasWidePath(WideVectors width) noexcept
{
    return lanes::HasWideVectors(width);
}

// Tries the 512-bit width first and falls back to 256. False means that nothing was filtered and
// the caller still has to do the work.
bool ZamVCF::FilterVoicesWide(const VoiceJob* jobs, uint32_t count, uint32_t frames,
                              uint32_t oversampling) noexcept
{
    const WideVectors width = HasWidePath(WideVectors::k512) ? WideVectors::k512 : WideVectors::k256;
    return FilterVoicesWide(jobs, count, frames, oversampling, width);
}

bool ZamVCF::FilterVoicesWide(const VoiceJob* jobs, uint32_t count, uint32_t frames, uint32_t oversampling,
                              WideVectors width) noexcept
{
    // Checked before any memory or output is touched, so the caller can start another path from
    // the same state.
    if (!HasWidePath(width))
        return false;
    FilterVoicesInLanes(jobs, count, frames, oversampling,
                        width == WideVectors::k512 ? &FilterLanesAvx512 : &FilterLanesAvx2);
    return true;
}

// Fills each pass with whole voices in order, one lane for a mono job and two for a stereo one.
// kWideLanes must be at least 2, or a stereo voice would never fit and the loop would not advance.
void ZamVCF::FilterVoicesInLanes(const VoiceJob* jobs, uint32_t count, uint32_t frames, uint32_t oversampling,
                                 WideLanePass pass) noexcept
{
    // A voice whose two channels hold the same memory and the same block (a
    // mono sample in the middle) takes one lane: the right channel's steps
    // would repeat the left one's bit for bit, so its memory and output are
    // copied from the left one's afterwards.
    WideLane channels[kWideLanes];
    // One flag per voice is enough at this size, since each voice takes at least one lane. The
    // answer is stored because the pass changes the memory and possibly the input it was drawn
    // from.
    bool mono[kWideLanes];
    while (count > 0)
    {
        uint32_t used = 0;
        uint32_t voices = 0;
        for (; voices < count; ++voices)
        {
            const VoiceJob& job = jobs[voices];
            const bool same = IsMonoJob(job, frames);
            // A stereo voice is not split: with one lane left it ends the pass and is examined
            // again as the first voice of the next one.
            if (used + (same ? 1u : 2u) > kWideLanes)
                break;
            mono[voices] = same;
            channels[used++] = {job.coefficients, job.left, job.inLeft, job.outLeft};
            if (!same)
                channels[used++] = {job.coefficients, job.right, job.inRight, job.outRight};
        }
        pass(channels, used, frames, oversampling);
        for (uint32_t v = 0; v < voices; ++v)
            if (mono[v])
            {
                const VoiceJob& job = jobs[v];
                *job.right = *job.left;
                // With a shared output buffer the result is already in place, and memcpy must not
                // be given overlapping ranges.
                if (job.outRight != job.outLeft)
                    std::memcpy(job.outRight, job.outLeft, frames * sizeof(float));
            }
        jobs += voices;
        count -= voices;
    }
}

void ZamVCF::FilterVoices(const VoiceJob* jobs, uint32_t count, uint32_t frames,
                          uint32_t oversampling) noexcept
{
    if (!FilterVoicesWide(jobs, count, frames, oversampling))
        FilterVoicesNarrow(jobs, count, frames, oversampling);
}

void ZamVCF::FilterVoicesNarrow(const VoiceJob* jobs, uint32_t count, uint32_t frames,
                                uint32_t oversampling) noexcept
{
    static_assert(kVoicesPerPass == 8, "the pass below interleaves four vectors of two voices");
    while (count > 0)
    {
        const uint32_t pass = count < kVoicesPerPass ? count : kVoicesPerPass;
        // Rounds up to whole vectors: 11 voices run as a pass of 8 in four vectors, then a pass of
        // 3 in two, the last one half empty.
        switch ((pass + 1) / 2)
        {
        case 1:
            FilterVoiceLanes<1>(jobs, pass, frames, oversampling);
            break;
        case 2:
            FilterVoiceLanes<2>(jobs, pass, frames, oversampling);
            break;
        case 3:
            FilterVoiceLanes<3>(jobs, pass, frames, oversampling);
            break;
        default:
            FilterVoiceLanes<4>(jobs, pass, frames, oversampling);
            break;
        }
        jobs += pass;
        count -= pass;
    }
}

// Comparing bytes is stricter than comparing floats: 0.0 and -0.0 differ, which merely costs a
// second lane, while a match guarantees that both channels would compute the same bits.
bool ZamVCF::IsMonoJob(const VoiceJob& job, uint32_t frames) noexcept
{
    static_assert(sizeof(ChannelState) == 8 * sizeof(float), "the memory is compared as its bytes");
    // Equal input is not enough: channels that differed earlier still carry different histories
    // and must run apart until these match.
    if (std::memcmp(job.left, job.right, sizeof(ChannelState)) != 0)
        return false;
    return job.inLeft == job.inRight || std::memcmp(job.inLeft, job.inRight, frames * sizeof(float)) == 0;
}

// The slot must be the index under which RunDeferred later finds this filter and its frame count.
// The filter itself is not needed here, as the job already points at its memory.
void ZamVCF::KeepDeferred(BatchWaiting& waiting, uint32_t slot, ZamVCF&, const VoiceJob& job) noexcept
{
    waiting.mJobs[slot] = job;
}

// FilterVoices takes one frame count and one oversampling for all its jobs, so the list is cut
// into runs that share both. With equal oversampling, frame counts of 64, 64, 32, 64 make three
// runs; the last 64 does not join the first two, because jobs must lie side by side.
void ZamVCF::RunDeferred(BatchWaiting& waiting, ZamVCF* const* filters, const uint32_t* frames,
                         uint32_t count) noexcept
{
    uint32_t first = 0;
    while (first < count)
    {
        const uint32_t blockFrames = frames[first];
        const uint32_t oversampling = filters[first]->mOversampling;
        uint32_t end = first + 1;
        while (end < count && frames[end] == blockFrames && filters[end]->mOversampling == oversampling)
            ++end;
        FilterVoices(waiting.mJobs + first, end - first, blockFrames, oversampling);
        first = end;
    }
}

// The plain form of the loop for one channel, which the vector paths follow operation for
// operation. It works on a local copy of the memory and stores it back after the last frame.
void ZamVCF::FilterChannelScalar(const Coefficients& k, ChannelState& state, const float* in, float* out,
                                 uint32_t frames, uint32_t oversampling) noexcept
{
    ChannelState s = state;
    const float average = 1.0f / static_cast<float>(oversampling);
    for (uint32_t j = 0; j < frames; ++j)
    {
        const float u = in[j] * k.inputGain;
        float sum = 0.0f;
        for (uint32_t m = 0; m < oversampling; ++m)
        {
            const float fb = k.feedback * (kFeedbackStage2 * s.q1 - kFeedbackStage1 * s.y1);
            // The brackets fix the rounding: two sums and then their difference, as in the vector
            // code. Regrouping the terms here would break the agreement between the paths.
            const float history1 = (k.b1 * s.x1 + k.b2 * s.x2) - (k.a1 * s.y1 + k.a2 * s.y2);
            const float history2 = (k.c1 * s.p1 + k.c2 * s.p2) - (k.d1 * s.q1 + k.d2 * s.q2);
            const float f = Saturate(fb);
            const float w = Saturate(kInjection * f + u);
            const float y = k.b0 * w + history1;
            s.x2 = s.x1;
            s.x1 = u;
            s.y2 = s.y1;
            s.y1 = y;
            const float q = k.c0 * y + history2;
            s.p2 = s.p1;
            s.p1 = y;
            s.q2 = s.q1;
            s.q1 = q;
            sum = sum + kOutputGain * q;
        }
        out[j] = average * sum;
    }
    state = s;
}

} // namespace Velkaro::dsp
