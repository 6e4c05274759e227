#include "engine/voices/ZamVCA.h"

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "dsplib/framework/EngineBlockSize.h"

#include <xmmintrin.h>

#include <cmath>
#include <vector>

namespace Velkaro::Processor
{

using dsp::ProcessBlock;

namespace
{

const std::vector<std::string>& ParameterNames()
{
    static const std::vector<std::string> names = {"Amp", "Pan", "Fade", "VCAMinMod", "VCAMaxMod"};
    return names;
}

// Ranges of the records, also the clamps applied to plain values read from
// them: a plain value can be set to anything (NaN included) and 10^(x/20) of
// a large one is infinite.
constexpr float kAmpMin = -80.0f;
constexpr float kAmpMax = 12.0f;
constexpr float kFadeMin = -34.0f;
constexpr float kFadeMax = 0.0f;
constexpr float kWindowEdgeMin = -10.0f;
constexpr float kWindowEdgeMax = 10.0f;
constexpr float kCurve = -3.0f; // Amp and Fade knob curve

// Window controls beyond this reach saturate every window (edges within
// +-10, width at most 20); clamping the smoother's target here keeps it
// finite without changing any factor.
constexpr float kControlReach = 32.0f;

constexpr double kGainTime = 0.01;    // s: time constant 2 ms
constexpr double kWindowTime = 0.005; // s: time constant 1 ms

// NaN counts as the low end.
inline float ClampFinite(float x, float lo, float hi) noexcept
{
    return x > lo ? (x < hi ? x : hi) : lo;
}

inline float DecibelsToGain(float dB) noexcept
{
    return std::pow(10.0f, 0.05f * dB);
}

// The scalar forms of minps / maxps: the second operand wins when either is
// NaN, so the twins clamp NaN alike.
inline float MinPs(float a, float b) noexcept
{
    return a < b ? a : b;
}

inline float MaxPs(float a, float b) noexcept
{
    return a > b ? a : b;
}

inline bool HasChannel(float* const* channels, uint32_t count, uint32_t index) noexcept
{
    return channels != nullptr && index < count && channels[index] != nullptr;
}

} // namespace

ZamVCA::ZamVCA(const std::string& name)
    : UnitModule(name, kNumInputs, kNumOutputs, ParameterNames()), mLeftGain(kGainTime),
      mRightGain(kGainTime), mWindowControl(kWindowTime)
{
    using MappingTools::PotardMappingType::Exponential;
    using MappingTools::PotardMappingType::Linear;
    SetParameterMapping(kAmp, Exponential, false, kAmpMin, kAmpMax, kCurve);
    SetParameterMapping(kFade, Exponential, false, kFadeMin, kFadeMax, kCurve);
    SetParameterMapping(kVCAMinMod, Linear, false, kWindowEdgeMin, kWindowEdgeMax);
    SetParameterMapping(kVCAMaxMod, Linear, false, kWindowEdgeMin, kWindowEdgeMax);
    MarkParameterChanged(kPan);
}

ZamVCA::~ZamVCA() = default;

ZamVCA::Window ZamVCA::MakeWindow(float lower, float upper) noexcept
{
    const float lo = ClampFinite(lower, kWindowEdgeMin, kWindowEdgeMax);
    const float hi = ClampFinite(upper, kWindowEdgeMin, kWindowEdgeMax);
    const float span = hi - lo;
    Window window;
    window.lower = lo;
    // A width under 1 is replaced by 1, so the crossfade never divides by 0;
    // the offset then moves the ramp to end at the upper edge.
    window.inverseWidth = 1.0f / (span > 1.0f ? span : 1.0f);
    const float offset = 1.0f - span;
    window.offset = offset > 0.0f ? offset : 0.0f;
    return window;
}

void ZamVCA::SetSampleRateImpl(float rate)
{
    // A rate of 0 or below gives no time base for the smoothers.
    if (!(rate > 0.0f))
        return;
    mBlockSize = dsp::GetEngineBlockSize(rate);
    mWork.Resize(4u * static_cast<size_t>(mBlockSize));
    mLeftGain.SetSampleRate(1, rate);
    mRightGain.SetSampleRate(1, rate);
    mWindowControl.SetSampleRate(1, rate);
}

void ZamVCA::ResetImpl(bool /*full*/) noexcept
{
    // Nothing of its own: the raised first-block flag snaps the smoothers.
}

bool ZamVCA::Prepare(ProcessBlock& block) noexcept
{
    float pan = GetParameter(kPan);
    if (block.mNumInputs > kPanInput && dsp::IsInputConnected(block, kPanInput))
        pan += block.mInputs[kPanInput][0];
    // Clamped with or without modulation: Pan is an unclamped record, and a
    // position outside 0..1 would turn one side's gain negative or above A.
    mPan = ClampFinite(pan, 0.0f, 1.0f);

    if (IsParameterChanged(kAmp))
        mVoiceGain = DecibelsToGain(ClampFinite(GetParamValue(kAmp), kAmpMin, kAmpMax));
    if (IsParameterChanged(kFade))
        mFadeGain = DecibelsToGain(ClampFinite(GetParamValue(kFade), kFadeMin, kFadeMax));
    if (IsParameterChanged(kVCAMinMod) || IsParameterChanged(kVCAMaxMod))
    {
        const float lo = GetParamValue(kVCAMinMod);
        const float hi = GetParamValue(kVCAMaxMod);
        mWindowActive = lo != hi;
        mWindow = MakeWindow(lo, hi);
    }
    return true;
}

void ZamVCA::Silence(ProcessBlock& block) noexcept
{
    for (uint32_t ch = 0; ch < kNumOutputs; ++ch)
        if (HasChannel(block.mOutputs, block.mNumOutputs, ch))
            for (uint32_t i = 0; i < block.mNumFrames; ++i)
                block.mOutputs[ch][i] = 0.0f;
}

bool ZamVCA::ProcessImpl(ProcessBlock& block) noexcept
{
    const uint32_t frames = block.mNumFrames;
    const bool hasSignal = HasChannel(block.mInputs, block.mNumInputs, kLeftInput) &&
                           HasChannel(block.mInputs, block.mNumInputs, kRightInput) &&
                           HasChannel(block.mInputs, block.mNumInputs, kEnvelopeInput) &&
                           HasChannel(block.mOutputs, block.mNumOutputs, 0) &&
                           HasChannel(block.mOutputs, block.mNumOutputs, 1);
    // The work buffers hold one engine block (none before the sample rate).
    if (!hasSignal || frames > mBlockSize)
    {
        Silence(block);
        return false;
    }

    const float twoA = 2.0f * mVoiceGain;
    const float leftTarget = twoA * MinPs(1.0f - mPan, 0.5f);
    const float rightTarget = twoA * MinPs(mPan, 0.5f);
    const bool windowInput = block.mNumInputs > kWindowInput && dsp::IsInputConnected(block, kWindowInput);
    const float control =
        windowInput ? ClampFinite(block.mInputs[kWindowInput][0], -kControlReach, kControlReach) : 1.0f;
    if (IsFirstBlock())
    {
        mLeftGain.Snap(leftTarget);
        mRightGain.Snap(rightTarget);
        mWindowControl.Snap(control);
    }
    else
    {
        mLeftGain.SetTarget(leftTarget);
        mRightGain.SetTarget(rightTarget);
    }
    // A held voice's gains have settled: they are the same in every frame,
    // and the frames take them from registers instead of two filled buffers.
    const bool held = mLeftGain.IsSettled() && mRightGain.IsSettled();
    float* const leftGainBuffer = mWork.Data();
    float* const rightGainBuffer = leftGainBuffer + mBlockSize;
    float* const controlBuffer = rightGainBuffer + mBlockSize;
    float* const envelopeBuffer = controlBuffer + mBlockSize;
    if (!held)
    {
        mLeftGain.FillBlock(leftGainBuffer, frames);
        mRightGain.FillBlock(rightGainBuffer, frames);
    }

    const float* envelope = block.mInputs[kEnvelopeInput];
    if (mWindowActive && windowInput)
    {
        mWindowControl.SetTarget(control);
        mWindowControl.FillBlock(controlBuffer, frames);
        for (uint32_t i = 0; i < frames; ++i)
            envelopeBuffer[i] = envelope[i];
        ApplyWindow(envelopeBuffer, controlBuffer, mWindow, frames);
        envelope = envelopeBuffer;
    }

    if (held)
        ApplyHeldGains(block.mOutputs[0], block.mOutputs[1], block.mInputs[kLeftInput],
                       block.mInputs[kRightInput], mLeftGain.GetCurrent(), mRightGain.GetCurrent(), envelope,
                       mFadeGain, frames);
    else
        ApplyGains(block.mOutputs[0], block.mOutputs[1], block.mInputs[kLeftInput],
                   block.mInputs[kRightInput], leftGainBuffer, rightGainBuffer, envelope, mFadeGain, frames);
    return true;
}

void ZamVCA::ApplyWindow(float* envelope, const float* control, const Window& window,
                         uint32_t frames) noexcept
{
    const __m128 lower = _mm_set1_ps(window.lower);
    const __m128 inverseWidth = _mm_set1_ps(window.inverseWidth);
    const __m128 offset = _mm_set1_ps(window.offset);
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    uint32_t i = 0;
    for (; i + 4 <= frames; i += 4)
    {
        const __m128 c = _mm_loadu_ps(control + i);
        __m128 factor = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(c, lower), inverseWidth), offset);
        factor = _mm_min_ps(_mm_max_ps(factor, zero), one);
        _mm_storeu_ps(envelope + i, _mm_mul_ps(_mm_loadu_ps(envelope + i), factor));
    }
    ApplyWindowScalar(envelope + i, control + i, window, frames - i);
}

void ZamVCA::ApplyWindowScalar(float* envelope, const float* control, const Window& window,
                               uint32_t frames) noexcept
{
    for (uint32_t i = 0; i < frames; ++i)
    {
        const float factor = (control[i] - window.lower) * window.inverseWidth + window.offset;
        envelope[i] *= MinPs(MaxPs(factor, 0.0f), 1.0f);
    }
}

void ZamVCA::ApplyGains(float* outLeft, float* outRight, const float* inLeft, const float* inRight,
                        const float* gainLeft, const float* gainRight, const float* envelope, float fade,
                        uint32_t frames) noexcept
{
    const __m128 fg = _mm_set1_ps(fade);
    uint32_t i = 0;
    for (; i + 4 <= frames; i += 4)
    {
        const __m128 e = _mm_loadu_ps(envelope + i);
        const __m128 gl = _mm_loadu_ps(gainLeft + i);
        const __m128 gr = _mm_loadu_ps(gainRight + i);
        const __m128 left = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(gl, _mm_loadu_ps(inLeft + i)), e), fg);
        const __m128 right = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(gr, _mm_loadu_ps(inRight + i)), e), fg);
        _mm_storeu_ps(outLeft + i, left);
        _mm_storeu_ps(outRight + i, right);
    }
    ApplyGainsScalar(outLeft + i, outRight + i, inLeft + i, inRight + i, gainLeft + i, gainRight + i,
                     envelope + i, fade, frames - i);
}

void ZamVCA::ApplyHeldGains(float* outLeft, float* outRight, const float* inLeft, const float* inRight,
                            float gainLeft, float gainRight, const float* envelope, float fade,
                            uint32_t frames) noexcept
{
    const __m128 fg = _mm_set1_ps(fade);
    const __m128 gl = _mm_set1_ps(gainLeft);
    const __m128 gr = _mm_set1_ps(gainRight);
    uint32_t i = 0;
    for (; i + 4 <= frames; i += 4)
    {
        const __m128 e = _mm_loadu_ps(envelope + i);
        const __m128 left = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(gl, _mm_loadu_ps(inLeft + i)), e), fg);
        const __m128 right = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(gr, _mm_loadu_ps(inRight + i)), e), fg);
        _mm_storeu_ps(outLeft + i, left);
        _mm_storeu_ps(outRight + i, right);
    }
    for (; i < frames; ++i)
    {
        const float e = envelope[i];
        const float left = gainLeft * inLeft[i] * e * fade;
        const float right = gainRight * inRight[i] * e * fade;
        outLeft[i] = left;
        outRight[i] = right;
    }
}

void ZamVCA::ApplyGainsScalar(float* outLeft, float* outRight, const float* inLeft, const float* inRight,
                              const float* gainLeft, const float* gainRight, const float* envelope,
                              float fade, uint32_t frames) noexcept
{
    for (uint32_t i = 0; i < frames; ++i)
    {
        const float e = envelope[i];
        const float left = gainLeft[i] * inLeft[i] * e * fade;
        const float right = gainRight[i] * inRight[i] * e * fade;
        outLeft[i] = left;
        outRight[i] = right;
    }
}

} // namespace Velkaro::Processor
