#include "dsplib/effects/LowPassGate.h"

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "dsplib/effects/common/DenormalFlush.h"
#include "dsplib/effects/common/EngineBlockSplitter.h"
#include "dsplib/effects/common/PlainClamp.h"
#include "dsplib/effects/common/StereoChannels.h"
#include "dsplib/framework/EngineBlockSize.h"
#include "dsplib/generators/PlainIndex.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <string>

namespace Velkaro::dsp
{

namespace
{

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kLn2 = 0.6931472f;

// Junction constant of the LED driver and the smallest LED current (about
// 3.8204e-5 A, computed with the fast exponential as the model was fitted).
constexpr float kK0 = -10.81235f;
const float kMinLedCurrent = LowPassGate::FastExp2(-14.675192f);

constexpr double kLevelSmoothingTime = 0.25;
constexpr float kOversamplingLimit = 88200.0f;
constexpr float kInputScaleSingle = 0.2f;
constexpr float kInputScaleDouble = 0.4f;
constexpr float kOutputScale = -5.0f;
constexpr float kInputPrewarp = 61338.367f; // 2 pi x 19524.6 Hz / 2
constexpr float kLightRelease = 43.982296f; // 14 pi: 22.7 ms
constexpr float kSectionLimit = 20000.0f;
// Prewarped frequencies stay below the tangent's pole at half the rate.
constexpr float kMaxPrewarpAngle = 0.45f * kPi;
constexpr float kRestOutput = 0.51891017f;
constexpr float kRestCurrent = 0.001034594f;
constexpr std::array<float, 4> kDownRest = {0.49642423f, -0.19105619f, 0.37062111f, -0.11482748f};

struct VactrolPreset
{
    float mAttack;  // normalised
    float mRelease; // normalised
};
constexpr std::array<VactrolPreset, 3> kVactrolPresets = {{{0.09f, 0.08f}, {0.15f, 0.037f}, {0.3f, 0.009f}}};

std::vector<std::string> LowPassGateParameterNames()
{
    return {"Mode",           "LedOut",      "LevelAmount", "LevelOffset", "VactrolAttack",
            "VactrolRelease", "VactrolTime", "Stereo",      "AudioRate"};
}

float LowPassGateClamp(float x, float low, float high) noexcept
{
    return ClampPlain(x, low, high);
}

} // namespace

float LowPassGate::FastLog2(float x) noexcept
{
    if (!(x > 0.0f))
        return -126.0f;
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    const int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFFu) - 127;
    const float mantissa = std::bit_cast<float>((bits & 0x007FFFFFu) | 0x3F800000u);
    return static_cast<float>(exponent) +
           ((0.16404256f * mantissa - 1.0988653f) * mantissa + 3.148298f) * mantissa - 2.2134752f;
}

float LowPassGate::FastExp2(float x) noexcept
{
    if (!(x >= -126.0f))
        return 0.0f;
    const float clipped = std::min(x, 127.0f);
    const float whole = std::floor(clipped);
    const float f = clipped - whole;
    return std::ldexp(1.0f + f * (0.6931472f + f * (0.22741129f + f * 0.07944154f)),
                      static_cast<int32_t>(whole));
}

float LowPassGate::WrightOmegaCoarse(float x) noexcept
{
    if (x > 20.0f)
        return x - kLn2 * FastLog2(x);
    if (x > 0.0f)
        return ((((-1.6799623e-6f * x + 0.00014539552f) * x - 0.004629406f) * x + 0.07086761f) * x +
                0.36189625f) *
                   x +
               0.56714326f;
    if (x >= -7.0f)
        return ((((-1.7108663e-5f * x + 0.00011650704f) * x + 0.008224752f) * x + 0.08612126f) * x +
                0.36189625f) *
                   x +
               0.56714326f;
    return 0.0f; // below -7, or NaN
}

float LowPassGate::WrightOmega(float x) noexcept
{
    if (!(x > -30.0f))
        return 0.0f;
    float g;
    if (x > 350.0f)
        g = x - 2044.3862f / x;
    else if (x > 32.0f)
        g = ((-2.0760349e-7f * x + 0.00016743991f) * x + 0.9561891f) * x - 2.1176875f;
    else if (x > 6.0f)
        g = ((-0.00010832377f * x + 0.009024379f) * x + 0.7214779f) * x - 0.13368292f;
    else if (x > -0.25f)
        g = ((-0.0036335797f * x + 0.07079238f) * x + 0.36098954f) * x + 0.56705457f;
    else if (x > -3.0f)
        g = ((0.0072383923f * x + 0.0861209f) * x + 0.3666153f) * x + 0.56767285f;
    else if (x > -4.75f)
        g = (0.007850807f * x + 0.055142358f) / ((0.1937962f * x + 0.69293773f) * x + 1.0f);
    else if (x > -6.5f)
        g = (0.0004937137f * x + 0.0043322616f) / ((0.07029207f * x + 0.49564344f) * x + 1.0f);
    else
        g = FastExp2(1.4405326f * x - 0.016222028f);
    const float delta = x - g - kLn2 * FastLog2(g);
    const float theta = (g + 1.0f) * (g + 1.0f + 0.6666667f * delta);
    return g * (1.0f + delta * (theta - 0.5f * delta) / ((theta - delta) * (g + 1.0f)));
}

LowPassGate::LowPassGate()
    : UnitModule("LowPassGate", kNumInputs, kNumOutputs, LowPassGateParameterNames()),
      mLevelSmoother(kLevelSmoothingTime)
{
    using MappingTools::PotardMappingType::Exponential;
    using MappingTools::PotardMappingType::Linear;
    SetParameterDiscrete(kMode, 3, 0.0f, 1.0f);
    SetParameterMapping(kLedOut, Linear, false, 0.0f, 1.0f);
    SetParameterMapping(kLevelAmount, Exponential, false, 0.0f, 1.0f, 2.0f);
    SetParameterMapping(kLevelOffset, Linear, false, 0.0f, 1.0f);
    SetParameterMapping(kVactrolAttack, Linear, false, 0.000001f, 0.05f);
    SetParameterMapping(kVactrolRelease, Linear, false, 100000.0f, 1000000000.0f);
    SetParameterDiscrete(kVactrolTime, 3, 0.0f, 1.0f);
    SetParameterDiscrete(kStereo, 2, 0.0f, 1.0f);
    SetParameterPlain(kLedOut, 0.0f);
    SetParameterPlain(kVactrolTime, 1.0f);
    SetParameter(kStereo, 1.0f);
}

LowPassGate::~LowPassGate() = default;

void LowPassGate::SetSampleRateImpl(float rate)
{
    mRate = rate > 0.0f ? rate : 44100.0f;
    const float fs = mRate;
    mLevelSmoother.SetSampleRate(1, fs);
    mBlockSize = GetEngineBlockSize(rate);
    mRamps.assign(2 * static_cast<size_t>(mBlockSize), 0.0f);
    mRamps.shrink_to_fit();

    // The input low-pass's prewarped 19524.6 Hz would pass the tangent's pole
    // below about 39 kHz; it is held below the rate's Nyquist limit instead.
    const float g = std::tan(std::min(kInputPrewarp / fs, kMaxPrewarpAngle));
    const float h = 1.0f / (1.0f + g);
    mAi0 = 2.0f * g * h - 1.0f;
    mBi0 = -1.8602941f * g * h;

    mOversampling = fs >= kOversamplingLimit ? 1u : 2u;
    mOversampledRate = static_cast<float>(mOversampling) * fs;
    mTwoRate = 2.0f * fs;
    const float big = mOversampledRate;
    mMaxCutoff = std::min(kSectionLimit, kMaxPrewarpAngle / kPi * big);

    mE = std::exp(-233.3446f / fs);
    const float me = 1.0f - mE;
    auto& d = mD;
    d[1] = 13.000878f * me;
    d[2] = -12.986385f * me;
    const float rd = 1.0f + 267.81689f * me;
    d[3] = -1.0f / rd;
    d[4] = -1.6713479e-7f * me / rd;
    d[5] = std::log(-d[4]) + 1.6347557f;
    d[6] = -1.0f / (rd - d[2]);
    d[8] = std::log(-4285.5073f * me * d[6]) - 22.332705f;
    d[9] = -1.0f / (rd - 267.51834f * me);
    d[10] = 1.6713479e-7f * me * d[9];
    d[11] = std::log(-d[10]) + 1.6347557f;
    d[7] = -0.22764112f * kK0 * d[2] * d[6] + d[10];

    mLr1 = kLightRelease / fs;
    mLr2 = std::exp(-kLightRelease / fs);
    mG1 = 0.02044f * fs;
    mG3 = 0.00013333333f * fs;
    mG4 = -0.02f * fs;
    mH1 = 0.0060606059f * big;
    mH2 = 8.5454548e-7f * big * big;
    mH3 = 2.88204e-6f * big * big;
    mH4 = 0.050581f * big;
    mH5 = 0.02044f * big;
    mH6 = 0.000141f * big;
    mCe = std::exp(-96.7118f / big);
}

void LowPassGate::ApplyVactrolPreset() noexcept
{
    mVactrolTime = static_cast<uint32_t>(PlainToIndex(GetParamValue(kVactrolTime), 2));
    const VactrolPreset& preset = kVactrolPresets[mVactrolTime];
    SetParameter(kVactrolAttack, preset.mAttack);
    SetParameter(kVactrolRelease, preset.mRelease);
}

void LowPassGate::UpdateVactrolAttack() noexcept
{
    const float tau = ClampToRecord(GetParamValue(kVactrolAttack), GetParameterRecord(kVactrolAttack));
    const float alpha = mTwoRate * tau;
    mKa = 1.0f / (1.0f + alpha);
    mKb = (1.0f - alpha) / (1.0f + alpha);
}

void LowPassGate::UpdateVactrolRelease() noexcept
{
    mReleaseStep = ClampToRecord(GetParamValue(kVactrolRelease), GetParameterRecord(kVactrolRelease)) / mRate;
}

void LowPassGate::UpdatePotentiometer(float position) noexcept
{
    const float pv = LowPassGateClamp(position, 0.0f, 1.0f);
    const float pw = pv * (1.0f - pv);
    const float den = 1.0f + 0.8010811f * pw;
    mPa = 0.029317535f * pv * (3.4f - pv) / den;
    mPb = (-0.010686241f * pw - 0.012876261f) / den;
}

void LowPassGate::InstallMode(uint32_t mode) noexcept
{
    mMode = mode;
    if (mode == 0)
    {
        mBi = mBi0;
        mBi1 = mBi0;
        mAi = mAi0;
        mKappa1 = 14898.42f;
        mKappa2 = 11739.201f;
        mCm = mCe;
        mDm = 0.0f;
        mLawB = false;
        return;
    }
    mBi = -0.9705882f;
    mBi1 = 0.0f;
    mAi = 0.0f;
    mKappa1 = 2200000.0f;
    mKappa2 = 79.49797f;
    mCm = mode == 1 ? mCe : 0.0f;
    mDm = mode == 1 ? 0.0f : 1.0f;
    mLawB = mode == 2;
}

void LowPassGate::UpdateModeConstants() noexcept
{
    const auto& nu = mNu;
    mM1 = 1.0f / (1.0f - nu[6] * mCm);
    mM2 = mDm * mM1;
    mM3 = mCm * mM1;
    mM4 = nu[5] * mM3;
    mM5 = nu[9] * mM3;
    mX0 = nu[6] * mM2;
    mX1 = nu[5] + nu[6] * mM4;
    mX2 = nu[9] + nu[6] * mM5;
    mX5 = mX2 - 2.001f;
}

void LowPassGate::ResetImpl(bool) noexcept
{
    mLevelSmoother.Jump(GetParamValue(kLevelAmount));
    ApplyVactrolPreset();
    UpdateVactrolAttack();
    UpdateVactrolRelease();
    mControlEnd = 0.0f;
    mLevelEnd = LowPassGateClamp(GetParamValue(kLevelOffset), 0.0f, 1.0f);
    std::fill(mRamps.begin(), mRamps.end(), 0.0f);
    mAudioRate = GetParamValue(kAudioRate) > 0.5f;

    mSd = 1.0f;
    mLight = 0.0f;
    mGPrev = 2.5e-9f;
    mRv = 400000000.0f;
    mK = 2.5e-9f;
    for (ChannelState& ch : mState)
    {
        ch = ChannelState{};
        ch.mW = kRestCurrent;
        ch.mW1 = kRestCurrent;
        ch.mVo = kRestOutput;
        ch.mVo1 = kRestOutput;
        ch.mOx1 = kRestOutput;
        if (mOversampling == 2)
            ch.mDown = kDownRest;
    }
    UpdatePotentiometer(GetParamValue(kLevelAmount));

    const float c = 1.3030303f;
    const float sigma = mG1 + mG3;
    mHa = (c - sigma) / (c + sigma);
    mHb = mG4 / (c + sigma);

    const float pq = mH2 - c * mH3;
    const float qq = mH1 - c * mH4;
    const float sq = mH1 - c * mH5;
    const float d = 1.0f / (c - pq - qq);
    auto& nu = mNu;
    nu[1] = 2.0f * d * (pq + c);
    nu[2] = d * (c - pq + qq);
    nu[3] = 39090.906f * d;
    const float aq = d * (sq - c);
    const float bq = -d * (sq + c);
    nu[4] = -15000.0f * bq;
    nu[5] = -15000.0f * aq;
    nu[6] = -mH6 * aq;
    nu[7] = 2.0f * d * pq;
    nu[8] = mH6 * bq;
    nu[9] = 15.0f * aq;
    nu[10] = -39.090908f * d;
    nu[11] = 15.0f * bq;
    UpdateModeConstants();
}

bool LowPassGate::Prepare(ProcessBlock&) noexcept
{
    ApplyVactrolPreset();
    if (IsParameterChanged(kVactrolAttack))
        UpdateVactrolAttack();
    if (IsParameterChanged(kVactrolRelease))
        UpdateVactrolRelease();
    if (IsParameterChanged(kMode))
    {
        // 0 below 0.5, 1 below 1.5, else 2; NaN and negatives are mode 0.
        InstallMode(static_cast<uint32_t>(PlainToIndex(GetParamValue(kMode) + 0.5f, 2)));
        UpdateModeConstants();
    }
    if (IsParameterChanged(kStereo))
        mChannels = GetParamValue(kStereo) >= 0.5f ? 2u : 1u;
    if (IsParameterChanged(kAudioRate))
        mAudioRate = GetParamValue(kAudioRate) > 0.5f;
    return true;
}

bool LowPassGate::ProcessImpl(ProcessBlock& block) noexcept
{
    ForEachEngineBlock(block, mBlockSize, [this](ProcessBlock& piece) { RenderBlock(piece); });
    return true;
}

float LowPassGate::Filter(std::array<float, 4>& z, float x) noexcept
{
    constexpr float b0 = 0.043332368f;
    constexpr float b1 = 0.17332947f;
    constexpr float b2 = 0.25999421f;
    const float y = b0 * x + z[0];
    z[0] = FlushTiny(b1 * x + 1.151526f * y + z[1]);
    z[1] = FlushTiny(b2 * x - 1.3424125f * y + z[2]);
    z[2] = FlushTiny(b1 * x + 0.762187f * y + z[3]);
    z[3] = FlushTiny(b0 * x - 0.26461843f * y);
    return y;
}

void LowPassGate::ComputeCoefficients(FrameCoefficients& c) const noexcept
{
    const float big = mOversampledRate;
    const float l0 = mKappa1 * mK;
    const float l = l0 / (1.0f + l0);
    const float f1 = mKappa2 * (1.0f + l0);
    if (f1 < mMaxCutoff)
    {
        const float g1 = std::tan(kPi * f1 / big);
        c.a1 = 2.0f * g1 / (1.0f + g1) - 1.0f;
        c.b1 = l * g1 / (1.0f + g1);
        c.L1 = c.b1;
    }
    else
    {
        c.a1 = c.b1 = 0.0f;
        c.L1 = l;
    }
    float n2;
    float m2;
    if (!mLawB)
    {
        const float f2 = 1.4468631e9f * mK;
        if (f2 < mMaxCutoff)
        {
            const float g2 = std::tan(kPi * f2 / big);
            c.a2 = 2.0f * g2 / (1.0f + g2) - 1.0f;
            c.b2 = 0.5f * g2 / (1.0f + g2);
            n2 = c.b2;
        }
        else
        {
            c.a2 = c.b2 = 0.0f;
            n2 = 0.5f;
        }
        c.c2 = 0.0f;
        m2 = 0.0f;
    }
    else
    {
        const float o2 = 1.0f + 4400000.0f * mK;
        const float n0 = 2200000.0f * mK / o2;
        const float f2 = 14.703894f * o2;
        if (f2 < mMaxCutoff)
        {
            const float g2 = std::tan(kPi * f2 / big);
            const float h2 = g2 / (1.0f + g2);
            c.a2 = 2.0f * h2 - 1.0f;
            c.b2 = n0 * h2;
            c.c2 = 0.95528454f - 0.95528454f * h2;
            n2 = c.b2;
            m2 = c.c2;
        }
        else
        {
            c.a2 = c.b2 = c.c2 = 0.0f;
            n2 = n0;
            m2 = 0.0f;
        }
    }
    c.o = 1.0f / (1.0f - mX0 * m2);
    c.nn = n2 * c.o;
    c.om = c.o * m2;
    c.p = mX1 * c.om;
    c.q = mX2 * c.om;
    c.rr = 1.0f / (1.0f - c.nn * c.L1);
    c.rl = c.rr * c.L1;
    c.rln = c.rl * c.nn;
    c.rlp = c.p * c.rl;
    c.rlq = c.rl * c.q;
    c.pd = 1.0f / (c.rlp - mX1 - (c.rlp * c.nn + c.p) * mX0);
    c.s = 23.038784f * c.pd;
    c.ci = (c.nn * mX0 * (c.rln + 1.0f) - c.rln) * c.pd;
    c.c0 = c.s * c.s + ((c.rlq * c.nn + c.q) * mX0 - c.rlq + mX5) * c.pd;
}

float LowPassGate::SolveNetwork(ChannelState& ch, float j, const FrameCoefficients& c) const noexcept
{
    const auto& nu = mNu;
    const float pn = nu[7] * ch.mQq + nu[8] * ch.mQq1 + nu[3] * ch.mW + nu[4] * ch.mW1 + nu[10] + nu[11] -
                     nu[1] * ch.mVo - nu[2] * ch.mVo1;
    const float dn = mM1 * mCm * (ch.mQq - ch.mVo) + mM3 * pn;
    const float qn = c.o * (c.b2 * ch.mZ - c.a2 * ch.mPp - c.c2 * ch.mVo) + c.om * pn;
    const float hn = c.rr * (c.b1 * ch.mPp - c.a1 * ch.mY1s) + c.rl * qn;
    const float rq =
        c.ci * j + c.c0 - 2.001f * 0.49975014f * c.pd * (hn - pn - nu[6] * (mM2 * (c.nn * hn + qn) + dn));
    const float dd = dn + mM5;
    const float xs = c.rln * j + hn + c.rlq;

    float w = 0.0f, y = 0.0f, z = 0.0f, pp = 0.0f, qm = 0.0f, vo = 0.0f;
    bool conducts = false;
    if (rq > 0.0f)
    {
        const float root = std::sqrt(rq);
        w = rq + c.s * c.s + 2.0f * c.s * root;
        y = c.rlp * w + xs;
        z = y + j;
        pp = c.p * w + qn + c.q + c.nn * z;
        qm = mM2 * pp + dd + mM4 * w;
        vo = nu[6] * qm + nu[5] * w + pn + nu[9];
        conducts = y - vo >= -2.001f;
    }
    if (!conducts)
    {
        w = 0.0f;
        y = xs;
        z = xs + j;
        pp = c.nn * z + qn + c.q;
        qm = mM2 * pp + dd;
        vo = nu[6] * qm + pn + nu[9];
    }
    ch.mY1s = FlushTiny(y);
    ch.mZ = FlushTiny(z);
    ch.mPp = FlushTiny(pp);
    ch.mQq1 = ch.mQq;
    ch.mQq = FlushTiny(qm);
    ch.mW1 = ch.mW;
    ch.mW = FlushTiny(w);
    ch.mVo1 = ch.mVo;
    ch.mVo = vo;
    return vo;
}

void LowPassGate::RenderBlock(ProcessBlock& block) noexcept
{
    const uint32_t n = block.mNumFrames;
    const StereoChannels channels = StereoChannels::Resolve(block, mChannels);
    if (channels.mCount == 0 || n == 0)
    {
        channels.CompleteOutputs(0, n);
        return;
    }
    const uint32_t count = channels.mCount;
    const float* gate =
        block.mInputs != nullptr && block.mNumInputs > kGateInput ? block.mInputs[kGateInput] : nullptr;

    // 1. Control ramp from the gate's first sample (an absent gate is 0).
    float* controlRamp = mRamps.data();
    float* levelRamp = mRamps.data() + mBlockSize;
    {
        const float target = gate != nullptr ? LowPassGateClamp(gate[0], -1.0f, 1.0f) : 0.0f;
        const float step = (target - mControlEnd) / static_cast<float>(n);
        float v = mControlEnd;
        for (uint32_t i = 0; i < n; ++i)
            controlRamp[i] = v += step;
        mControlEnd = controlRamp[n - 1];
    }

    // 2. Input scaling.
    const float scale = mOversampling == 1 ? kInputScaleSingle : kInputScaleDouble;
    for (uint32_t c = 0; c < count; ++c)
        for (uint32_t i = 0; i < n; ++i)
            channels.mOut[c][i] = FlushTiny(channels.mIn[c][i]) * scale;

    // 3. Potentiometer: a new target starts moving in the following block.
    bool potMoving = !mLevelSmoother.IsSettled();
    const float amount = GetParameterRecord(kLevelAmount).GetModulatedValue(block, kLevelAmountInput);
    if (amount != mLevelSmoother.GetTarget())
        mLevelSmoother.SetTarget(amount);

    // 4. Level ramp.
    {
        const float offset = GetParameterRecord(kLevelOffset).GetModulatedValue(block, kLevelOffsetInput);
        const float target = LowPassGateClamp(0.8f * offset + 0.2f, 0.0f, 1.0f);
        const float step = (target - mLevelEnd) / static_cast<float>(n);
        float v = mLevelEnd;
        for (uint32_t i = 0; i < n; ++i)
            levelRamp[i] = v += step;
        mLevelEnd = levelRamp[n - 1];
    }

    const auto& d = mD;
    FrameCoefficients coeff{};
    for (uint32_t i = 0; i < n; ++i)
    {
        // 5.1 Input stage.
        float t[2] = {0.0f, 0.0f};
        for (uint32_t c = 0; c < count; ++c)
        {
            ChannelState& ch = mState[c];
            const float vin = channels.mOut[c][i];
            t[c] = LowPassGateClamp(mBi * vin + mBi1 * ch.mVin1 - mAi * ch.mT1, -13.0f, 13.0f);
            ch.mVin1 = vin;
            ch.mT1 = FlushTiny(t[c]);
        }

        // 5.2 Potentiometer.
        if (potMoving)
        {
            UpdatePotentiometer(mLevelSmoother.Next());
            potMoving = !mLevelSmoother.IsSettled();
        }
        const float gd = 0.73f * mPa;

        // 5.3-5.4 Drive voltage.
        const float cv =
            mAudioRate && gate != nullptr ? LowPassGateClamp(gate[i], -1.0f, 1.0f) : controlRamp[i];
        const float lv = levelRamp[i];
        const float vd = (LowPassGateClamp((11.376f * cv - 0.376f) * gd + 0.5843205f * lv - 0.019312983f,
                                           -0.026456f, 0.77398f) +
                          mPb) *
                         89.579308f;

        // 5.5 LED driver.
        const float u = d[1] * vd + mSd;
        float y = d[6] * u + d[7];
        float v = std::min(-0.195f * std::max(-5.1282053f * y + d[8], 0.0f) - y, 3.9f);
        const float a = vd + 4.5867687e-6f;
        float b = a - 20.599907f * v;
        float cw = 4.3928795f * (b - v) + kK0;
        if (!(cw >= 0.0f))
        {
            y = d[9] * (d[2] * a + u) + d[10];
            v = std::min(-0.195f * std::max(-5.1282053f * y + d[11], 0.0f) - y, 3.9f);
            b = a - 20.599907f * v;
            cw = 4.3928795f * (b - v) + kK0;
        }
        const float e = LowPassGateClamp(b - 0.22764112f * WrightOmegaCoarse(cw), -13.0f, 13.0f);
        const float u2 = d[3] * (d[2] * e + u) + d[4];
        const float u3 = std::min(-0.195f * WrightOmega(-5.1282053f * u2 + d[5]) - u2, 3.9f);
        mSd = FlushTiny(mE * u3);

        // 5.6 Light: rises at once, falls with 22.7 ms.
        float hl = 37.037037f * std::max(0.009714738f * u3 - 0.00637118f, 0.0f);
        if (hl < mLight)
            hl = hl * mLr1 + mLight * mLr2;
        mLight = FlushTiny(LowPassGateClamp(hl, 0.0f, 1.0f));

        // 5.7 LED current and resistance.
        const float il = 0.0030303029f * (LowPassGateClamp(vd - 20.599907f * u3, -13.0f, 13.0f) - e);
        const float r = FastExp2(26.98211f / (0.30103f * FastLog2(std::max(il, kMinLedCurrent)) + 5.361742f));

        // 5.8 Vactrol.
        const float gIn = 1.0f / r;
        if (r < mRv)
        {
            mK = mKa * (mGPrev + gIn) - mKb * mK;
            if (!(mK > 0.0f))
                mK = gIn;
            mRv = 1.0f / mK;
        }
        else
        {
            mRv = std::min(mRv + mReleaseStep, r);
            mK = 1.0f / mRv;
        }
        mGPrev = gIn;

        // 5.9-5.11 Network and output high-pass.
        ComputeCoefficients(coeff);
        for (uint32_t c = 0; c < count; ++c)
        {
            ChannelState& ch = mState[c];
            float vn;
            if (mOversampling == 1)
            {
                vn = SolveNetwork(ch, t[c], coeff);
            }
            else
            {
                Filter(ch.mDown, SolveNetwork(ch, Filter(ch.mUp, t[c]), coeff));
                vn = Filter(ch.mDown, SolveNetwork(ch, Filter(ch.mUp, 0.0f), coeff));
            }
            const float yh = mHb * (ch.mOx1 - vn) - mHa * ch.mOy1;
            ch.mOx1 = vn;
            ch.mOy1 = FlushTiny(yh);
            channels.mOut[c][i] = ch.mOy1;
        }
    }

    // 6. Output gain.
    for (uint32_t c = 0; c < count; ++c)
        for (uint32_t i = 0; i < n; ++i)
            channels.mOut[c][i] *= kOutputScale;
    // In mono the right output is the processed left one.
    channels.CompleteOutputs(0, n);

    // 7. Meter.
    SetParameter(kLedOut, mLight);
}

} // namespace Velkaro::dsp
