/*
 * Additive oscillator that sums up to 512 sine partials, each with its own phase, frequency index
 * and pair of channel amplitudes, and mixes in an inner oscillator that also frequency-modulates
 * them. Prepare turns parameters and inputs into block values; ProcessImpl relies on those to work
 * out pitch, modulator, stereo gains and target amplitudes, and RenderSamples then glides towards
 * the targets sample by sample. The amplitude stages hand results on through shared member arrays,
 * some of them reused as scratch, so their order is fixed. Phases, smoothers and pan motion carry
 * over from block to block.
 */
#include "dsplib/oscillators/HarmonicOsc.h"

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "dsplib/framework/EngineBlockSize.h"
#include "dsplib/generators/PlainIndex.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace Velkaro::dsp
{

namespace
{

const std::vector<std::string>& HarmonicOscParameterNames()
{
    static const std::vector<std::string> names = {"HarmNb",
                                                   "Limit",
                                                   "AmpSmoother",
                                                   "Tilt",
                                                   "TiltOffset",
                                                   "OddEven",
                                                   "FormSection",
                                                   "FormDepth",
                                                   "FormAB",
                                                   "FormA",
                                                   "FormB",
                                                   "HiPassOn",
                                                   "LoPassOn",
                                                   "Ratio",
                                                   "FM",
                                                   "SelEffect",
                                                   "ClusterSelect",
                                                   "ClusterWindow",
                                                   "ClusterSize",
                                                   "ClusterDW",
                                                   "PartialSelect",
                                                   "PartialWindow",
                                                   "ParSeFM",
                                                   "ParSeGain",
                                                   "ShepSelect",
                                                   "ShepWindow",
                                                   "ShepPhi",
                                                   "ShepGain",
                                                   "SelStereo",
                                                   "StereoOdd",
                                                   "StereoEven",
                                                   "StereoRndDepth",
                                                   "StereoRndRate",
                                                   "StereoPerDepth",
                                                   "StereoPeriods",
                                                   "Volume",
                                                   "ModOscVolume",
                                                   "ModOscWf",
                                                   "ModOscTuningMode",
                                                   "ModOscCoarse",
                                                   "ModOscFreq",
                                                   "ModOscFine",
                                                   "Freq",
                                                   "Coarse",
                                                   "Fine",
                                                   "Quantize",
                                                   "Scale",
                                                   "KeyTrack",
                                                   "MasterTuneFactor"};
    return names;
}

// Modulation inputs.
enum Input : uint32_t
{
    // These numbers index block.mInputs, so inserting an entry moves every input after it.
    kInHarmNb = 0,
    kInTilt,
    kInTiltOffset,
    kInOddEven,
    kInFormSection,
    kInFormDepth,
    kInFormAB,
    kInRatio,
    kInFM,
    kInClusterSize,
    kInClusterDW,
    kInPartialSelect,
    kInPartialWindow,
    kInParSeFM,
    kInParSeGain,
    kInShepSelect,
    kInShepWindow,
    kInShepPhi,
    kInShepGain,
    kInStereoOdd,
    kInStereoEven,
    kInStereoRndDepth,
    kInStereoRndRate,
    kInStereoPerDepth,
    kInStereoPeriods,
    kInVolume,
    kInModOscVolume,
    kInModOscFreq, // also the inner oscillator's input 0 outside the fixed mode
    kInModOscInput1,
    kInCoarse,
    kInFine,
};

// Work channels.
enum Work : uint32_t
{
    // The first three channels receive the inner oscillator's outputs; the first of them is both
    // the FM signal and the modulator heard in the mix.
    kWorkOsc0 = 0,
    kWorkOsc1,
    kWorkOsc2,
    kWorkGain,
    kWorkRatio,
    kWorkSpare0,
    kWorkSpare1,
    kWorkCount,
};

// Indexed by the plain value of "Limit": 3 gives 64 partials.
constexpr std::array<uint32_t, 7> kLimits = {8, 16, 32, 64, 128, 256, 512};
constexpr float kHarmonicOscMiddleC = 261.62558f;
constexpr float kHarmonicOscMinFrequency = 0.01f;
constexpr float kHarmonicOscMaxFrequency = 40000.0f;
constexpr float kHighestPartial = 16000.0f;     // Hz: partials at or above it are skipped
constexpr float kPhaseScale = 65536.0f;         // 16.16 fixed point
// One octave is about 113.8 bins, so harmonic 2 sits near bin 114 and harmonic 8 near bin 341.
constexpr float kFormantPerDecade = 377.96158f; // 1024 bins over log10(512)
constexpr uint32_t kFormantBins = 1024;
constexpr uint32_t kEdgeSize = 128;
// A full FM amount with a modulator sample of 1 shifts a partial by this many Hz, whatever its
// number.
constexpr float kFmHz = 4000.0f;
// Equals 1 / (1 + e^3.6), the value the odd/even curves have at their low end, so subtracting it
// brings the weaker set down to 0.
constexpr float kOddEvenFloor = 0.026597f;
constexpr float kTwoToMinus16 = 1.0f / 65536.0f;
constexpr double kTwoToMinus32 = 1.0 / 4294967296.0;
constexpr uint32_t kPhaseSeed = 123456789u;
// Partials past the active count still summed while their amplitude fades.
constexpr uint32_t kFadeTail = 10;

// NaN gives lo.
float HarmonicOscClamp(float x, float lo, float hi) noexcept
{
    // The comparison with lo comes first because it is false for NaN. Callers must pass lo no
    // greater than hi; infinities end at the nearer bound.
    return x >= lo ? (x < hi ? x : hi) : lo;
}

uint32_t ClampIndex(float x, uint32_t last) noexcept
{
    return static_cast<uint32_t>(PlainToIndex(x, static_cast<int32_t>(last)));
}

float Frac(float x) noexcept
{
    // Also wraps negative values upwards: -0.25 gives 0.75.
    return x - std::floor(x);
}

const std::vector<float>& SineTable()
{
    static const std::vector<float> table = []
    {
        std::vector<float> t(HarmonicOsc::kSineSize);
        // 9.58738e-5 is about 2 pi / 65536, so 65536 entries make one full turn, which matches an
        // index taken from the upper 16 bits of a 16.16 phase.
        for (uint32_t i = 0; i < HarmonicOsc::kSineSize; ++i)
            t[i] = static_cast<float>(std::sin(static_cast<double>(i) * 9.58738e-5));
        return t;
    }();
    return table;
}

// A bump in log frequency: centre and width in formant bins.
double Bump(double bin, double centre, double width)
{
    const double x = (bin - centre) / width;
    return std::exp(-0.5 * x * x);
}

// Twelve spectral envelopes over 1024 log-frequency bins (bin j stands for
// harmonic 10^(j / 377.96)), stored in 1024..2047 of 3072 entries that are 1
// elsewhere: low-passes, a band-pass, a high-pass, vowel-like formant pairs
// and triples and a notch.
const std::vector<float>& FormantShapes()
{
    static const std::vector<float> shapes = []
    {
        using S = HarmonicOsc;
        // The entries outside the middle third keep this 1, so a harmonic pushed past either end
        // of a shape passes unchanged when the edge filters are off.
        std::vector<float> all(static_cast<size_t>(S::kFormantShapeCount) * S::kFormantShapeSize, 1.0f);
        for (uint32_t s = 0; s < S::kFormantShapeCount; ++s)
            for (uint32_t j = 0; j < kFormantBins; ++j)
            {
                const double b = j;
                double v = 1.0;
                switch (s)
                {
                case 0:
                    // Flat up to about harmonic 8, then down by a factor of e every 60 bins until
                    // the floor of 0.001.
                    v = b < 342 ? 1.0 : std::max(0.001, std::exp(-(b - 342) / 60.0));
                    break;
                case 1:
                    v = b < 116 ? 1.0 : std::max(0.001, std::exp(-(b - 116) / 40.0));
                    break;
                case 2:
                    v = Bump(b, 500, 40);
                    break;
                case 3:
                    v = 1.0 - std::exp(-b / 300.0);
                    break;
                case 4:
                    // The larger of the two bumps is taken rather than their sum, so overlapping
                    // peaks do not build up above their own heights. The outer max keeps a small
                    // floor between them.
                    v = std::max(0.004, std::max(Bump(b, 330, 50), 0.5 * Bump(b, 700, 60)));
                    break;
                case 5:
                    v = std::max(0.004, std::max(Bump(b, 560, 70), 0.8 * Bump(b, 820, 60)));
                    break;
                case 6:
                    v = std::max(0.019, std::max(Bump(b, 340, 40), 0.4 * Bump(b, 600, 50)));
                    break;
                case 7:
                    v = std::max(0.009, 0.45 + 0.4 * Bump(b, 570, 80) - 0.3 * Bump(b, 900, 60));
                    break;
                case 8:
                    // Two dips, at bins 341 and 680, each reaching the 0.008 floor; outside
                    // 305..718 the shape is flat.
                    v = b < 305 || b > 718 ? 1.0 : std::max(0.008, 1.0 - Bump(b, 341, 30) - Bump(b, 680, 20));
                    break;
                case 9:
                    v = std::max(0.0001, std::max(Bump(b, 340, 60), 0.55 * Bump(b, 800, 80)));
                    break;
                case 10:
                    v = 0.3 + 0.2 * Bump(b, 340, 60) - 0.2 * Bump(b, 570, 50);
                    break;
                default:
                    v = std::max(0.0035, 0.8 * std::exp(-b / 1500.0) - 0.3 * Bump(b, 800, 100));
                    break;
                }
                all[static_cast<size_t>(s) * S::kFormantShapeSize + kFormantBins + j] = static_cast<float>(v);
            }
        return all;
    }();
    return shapes;
}

const std::array<float, kEdgeSize>& HighPassCurve()
{
    static const std::array<float, kEdgeSize> curve = []
    {
        std::array<float, kEdgeSize> c{};
        // Rises from about -59.5 dB at entry 0 to 0 dB at entry 127, in steps of 0.46875 dB.
        // LowPassCurve is its mirror image.
        for (uint32_t j = 0; j < kEdgeSize; ++j)
            c[j] = static_cast<float>(std::pow(10.0, -(127.0 - j) * 0.46875 / 20.0));
        return c;
    }();
    return curve;
}

const std::array<float, kEdgeSize>& LowPassCurve()
{
    static const std::array<float, kEdgeSize> curve = []
    {
        std::array<float, kEdgeSize> c{};
        for (uint32_t j = 0; j < kEdgeSize; ++j)
            c[j] = static_cast<float>(std::pow(10.0, -static_cast<double>(j) * 0.46875 / 20.0));
        return c;
    }();
    return curve;
}

float Interpolate(const float* table, uint32_t i, float r) noexcept
{
    // Reads entry i + 1 as well, so i must stay below the table's last index.
    return table[i] + (table[i + 1] - table[i]) * r;
}

// Formant value of one shape at position p (0..3071).
float FormantAt(const float* shape, float p, bool highPass, bool lowPass) noexcept
{
    // Stopping at the last but one entry leaves room for the second point of the interpolation.
    p = HarmonicOscClamp(p, 0.0f, static_cast<float>(HarmonicOsc::kFormantShapeSize - 2));
    const uint32_t i = static_cast<uint32_t>(p);
    const float r = p - static_cast<float>(i);
    // Positions below the shape's span are wholly cut or wholly passed, depending on the high-pass
    // switch; the branch after it does the same above the span for the low-pass.
    if (i >= 1 && i <= kFormantBins)
        return highPass ? 0.0f : 1.0f;
    if (i >= 2 * kFormantBins - 1)
        return lowPass ? 0.0f : 1.0f;
    float v = Interpolate(shape, i, r);
    // The index into the edge curve runs from 1 to 126, so the interpolation's second read ends at
    // entry 127, the last. Taking the minimum lets the edge lower the shape but not raise it.
    if (highPass && i >= kFormantBins + 1 && i <= kFormantBins + 126)
        v = std::min(v, Interpolate(HighPassCurve().data(), i - kFormantBins, r));
    if (lowPass && i >= 1921 && i <= 2046)
        v = std::min(v, Interpolate(LowPassCurve().data(), i - 1920, r));
    return v;
}

// Raised cosine over a log2-warped span lo..hi around centre c, half width h.
float WindowAt(uint32_t k, float c, float h) noexcept
{
    // x goes from 1 at the lower edge to 2 at the upper one, so its log2 covers 0..1 and the
    // window is 0 at both edges. The peak lies where x is the square root of 2, below the centre:
    // with c = 10 and h = 4 the span is 6..14 and the peak is near 9.3. The half width must not be
    // 0; the callers' windows make it at least 1.
    const float x = (static_cast<float>(k) - (c - h)) / (2.0f * h) + 1.0f;
    const float pi = std::numbers::pi_v<float>;
    return 0.5f + 0.5f * std::sin(2.0f * pi * std::log2(std::max(x, 1e-6f)) - 0.5f * pi);
}

} // namespace

HarmonicOsc::HarmonicOsc(const std::string& name)
    : UnitModule(name, kInputCount, 3, HarmonicOscParameterNames()), mModOsc("ModOsc"),
      mPositiveTilt({0.0f, 0.003f, 0.006f, 0.009f, 0.012f, 0.017f, 0.025f, 0.04f, 0.067f, 0.12f, 1.0f}),
      mNegativeTilt({0.0f, 0.004f, 0.008f, 0.014f, 0.022f, 0.032f, 0.045f, 0.06f, 0.1f, 0.2f, 1.0f}),
      mSine(SineTable().data()), mRatio(0.01), mCount(0.05), mFmSmoother(0.05), mClusterSmoother(0.05),
      mOddPosition(0.01), mEvenPosition(0.01), mInnerGain(0.0), mPhaseRandom(kPhaseSeed), mPanRandom(0)
{
    using namespace MappingTools::PotardMappingType;
    struct Mapped
    {
        uint32_t index;
        uint32_t kind;
        float min;
        float max;
        float curve;
    };
    // Each row gives a parameter's mapping kind, its plain range and its curve. Modulated clamps
    // to these ranges, so later code depends on them, for instance on a tilt offset of at least 1
    // for the logarithm in ComputeTilt and a cluster size of at least 1 for the divisions in
    // FoldCluster.
    const Mapped mapped[] = {
        {kHarmNb, Exponential, 1, 512, 8},
        {kTilt, Linear, -1, 1, 1},
        {kTiltOffset, Exponential, 1, 512, 8},
        {kOddEven, Linear, -1, 1, 1},
        {kFormSection, Linear, -1, 1, 1},
        {kFormDepth, Linear, 0, 2, 1},
        {kFormAB, Linear, -1, 1, 1},
        {kRatio, Linear, -1, 5, 1},
        {kFM, Linear, 0, 1, 1},
        {kClusterSize, Linear, 1, 20, 1},
        {kClusterDW, Exponential, 0, 100, -5},
        {kPartialSelect, Exponential, 1, 512, 8},
        {kPartialWindow, Exponential, 1, 1024, 8},
        {kParSeFM, Linear, -1, 1, 1},
        {kParSeGain, BipolarExp, -60, 60, 5},
        {kShepSelect, Exponential, 1, 512, 8},
        {kShepWindow, Exponential, 1, 1024, 8},
        {kShepPhi, Linear, 0, 1, 1},
        {kShepGain, BipolarExp, -60, 60, 5},
        {kStereoOdd, Linear, -1, 1, 1},
        {kStereoEven, Linear, -1, 1, 1},
        {kStereoRndDepth, Linear, 0, 1, 1},
        {kStereoRndRate, Linear, 0, 1, 1},
        {kStereoPerDepth, Linear, 0, 1, 1},
        {kStereoPeriods, Linear, 0, 1, 1},
        {kVolume, Exponential, -70, 0, -1.5f},
        {kModOscVolume, Exponential, -70, 0, -1.5f},
        {kModOscCoarse, Linear, 0, 1, 1},
        {kModOscFreq, Exponential, 20, 20000, 4.85547f},
        {kModOscFine, Linear, -1, 1, 1},
        {kFreq, Linear, kHarmonicOscMinFrequency, kHarmonicOscMaxFrequency, 1},
        {kCoarse, Linear, -60, 60, 1},
        {kFine, Linear, -1, 1, 1},
        {kMasterTuneFactor, Linear, 0, 2, 1},
    };
    for (const Mapped& m : mapped)
        SetParameterMapping(m.index, m.kind, false, m.min, m.max, m.curve, 0.5f);
    struct Stepped
    {
        uint32_t index;
        uint32_t count;
        float start;
    };
    // Rows hold the number of steps and the first plain value. The cluster parameters start at 1
    // because they count partials from 1, and are turned into indices when read.
    const Stepped stepped[] = {
        {kLimit, 7, 0},           {kAmpSmoother, 2, 0}, {kFormA, 12, 0},    {kFormB, 12, 0},
        {kHiPassOn, 2, 0},        {kLoPassOn, 2, 0},    {kSelEffect, 3, 0}, {kClusterSelect, 512, 1},
        {kClusterWindow, 512, 1}, {kSelStereo, 3, 0},   {kModOscWf, 10, 0}, {kModOscTuningMode, 3, 0},
        {kQuantize, 2, 0},        {kScale, 4096, 0},    {kKeyTrack, 2, 0},
    };
    for (const Stepped& s : stepped)
        SetParameterDiscrete(s.index, s.count, s.start, 1.0f);
    // The tune factor multiplies every base frequency, so 1 is the neutral value.
    SetParameterPlain(kMasterTuneFactor, 1.0f);

    // 73 semitone steps from -36 to 36, which puts 0 semitones at the normalised middle.
    // ReadPitchAndModulator uses that middle to switch the transposition off.
    mModOsc.SetParameterDiscrete(ModOsc::kSemitone, 73, -36.0f, 1.0f);
    mModOsc.SetParameterMapping(ModOsc::kFinetune, Linear, false, -1.0f, 1.0f);

    for (uint32_t k = 0; k < kMaxPartials; ++k)
    {
        mFrequencyIndex[k] = static_cast<float>(k);
        const float direction = k % 2 == 0 ? 1.0f : -1.0f;
        mPanDirection[k] = direction;
        // The bound gets the sign of the direction, which the bounce test in ComputeStereoGains
        // relies on.
        mPanBound[k] = direction * static_cast<float>(mPanRandom.Next() * kTwoToMinus32);
        mPanNew[k] = mPanRandom.NextBipolar();
    }
    // Calling these once here builds their static tables now, so the first audio block neither
    // allocates nor computes them.
    FormantShapes();
    HighPassCurve();
    LowPassCurve();
}

HarmonicOsc::~HarmonicOsc() = default;

const float* HarmonicOsc::GetFormantShape(uint32_t shape) noexcept
{
    // An index past the last shape gives the last one. The pointer leads into a static table and
    // stays valid after the oscillator is gone.
    return FormantShapes().data() +
           static_cast<size_t>(std::min(shape, kFormantShapeCount - 1)) * kFormantShapeSize;
}

void HarmonicOsc::SetSampleRateImpl(float rate)
{
    mSampleRate = rate;
    mBlockSize = GetEngineBlockSize(rate);
    mWork.Resize(kWorkCount, mBlockSize);
    mModOsc.SetSampleRate(rate);

    // Increments are in table steps per sample, with 65536 steps to a turn. At 48000 Hz the 16 kHz
    // limit becomes about 21845 steps.
    mDeltaMax = kPhaseScale * kHighestPartial / rate;
    mFmScale = kPhaseScale * kFmHz / rate;
    mPanAdvance = 254016.02f / rate;
    // One-pole coefficient with a time constant of about 4 ms, applied per sample to the partial
    // amplitudes. At 48000 Hz it is about 0.0052.
    mAlpha = 1.0f - std::exp(-249.99998f / rate);
    const double blockRate = static_cast<double>(rate) / mBlockSize;
    // The ratio is filled in for every sample and so runs at the audio rate. The smoothers in the
    // loop below advance once per block and need the block rate, or their times would be wrong.
    mRatio.SetSampleRate(1, rate);
    for (SmootherLPF* s : {&mCount, &mFmSmoother, &mClusterSmoother, &mOddPosition, &mEvenPosition})
        s->SetSampleRate(1, blockRate);
    mInnerGain.SetSampleRate(1, mBlockSize, rate);

    // Seeding again gives the same cluster phase offsets after every rate change. Partial 0 keeps
    // an offset of 0, so the spread leaves the fundamental's phase alone.
    mPhaseRandom.SetSeed(kPhaseSeed);
    mPhaseOffset[0] = 0.0f;
    for (uint32_t k = 1; k < kMaxPartials; ++k)
        mPhaseOffset[k] = static_cast<float>(mPhaseRandom.Next()) * kTwoToMinus16;

    mRollOff[0] = 1.0f;
    // Falls by about 1.8 dB per octave, starting slightly high: the second harmonic gets about
    // 0.91. The amplitude stages multiply by this twice, once in ComputeFormants and once in
    // SplitOddEvenAndStereo.
    for (uint32_t k = 1; k < kMaxPartials; ++k)
        mRollOff[k] =
            HarmonicOscClamp(std::exp2(0.1660964f - 0.3f * std::log2(static_cast<float>(k + 1))), 0.0f, 1.0f);

    // -70 dB, the bottom of the "ModOscVolume" range, about 0.000316. RunInnerOscillator treats a
    // gain at or below it as off.
    mInnerGainFloor = std::pow(10.0f, -70.0f / 20.0f);

    for (uint32_t i = 0; i < mFormantCoefficients.size(); ++i)
    {
        // Settling times shrink as the partial number grows: 0.4 s for partial 0, about 0.03 s for
        // partial 6. The factor 5 in the exponent means five time constants, so a partial covers
        // over 99 % of a change in its time.
        const double u = 1.0 - i / 12.0;
        const double t = 0.4 * (std::exp(5.0 * u) - 1.0) / (std::exp(5.0) - 1.0);
        mFormantCoefficients[i] = static_cast<float>(1.0 - std::exp(-5.0 / (t * blockRate)));
    }
    // The number of blocks in 0.4 s, the longest of the settling times above, so a smoothing run
    // lasts until partial 0 has settled too.
    mFormantBlocks = static_cast<uint32_t>(std::ceil(0.4 * blockRate));
}

void HarmonicOsc::ResetImpl(bool full) noexcept
{
    mModOsc.Reset(full);
    // The phases and mAppliedOffset have to be cleared together: SpreadClusterPhases adds the
    // difference to what it applied before, and a stale record would leave the phases off by the
    // old amount.
    mPhase.fill(0);
    for (PartialArray* a : {&mIncrement, &mTargetL, &mTargetR, &mBlockL, &mBlockR, &mCurrentL, &mCurrentR,
                            &mSmoothedA, &mSmoothedB, &mAppliedOffset})
        a->fill(0.0f);
    // One random shift is shared by all partials from 1 up, so each reset starts the pan motion
    // elsewhere while the spacing between those partials stays the same.
    const float shift = static_cast<float>(mPhaseRandom.Next()) * kTwoToMinus16;
    for (uint32_t k = 1; k < kMaxPartials; ++k)
        mPanPhase[k] = Frac((mPanPhase[k] + shift) / kPhaseScale) * kPhaseScale;
    // No clamped count can equal -1, so the next ReadPartialCount works out the active count and
    // top fade afresh.
    mLastCount = -1.0f;
    mFormantRun = 0;
}

float HarmonicOsc::Modulated(const ProcessBlock& block, uint32_t parameter, uint32_t input) noexcept
{
    ModuleParameter& record = GetParameterRecord(parameter);
    const float value = record.GetModulatedValue(block, input);
    // A plain value set directly can be anything; keep it in the record's range.
    const auto& mapping = record.GetMapping();
    // The two ends are sorted first because the clamp needs its lower bound first. A NaN becomes
    // the lower end of the range.
    return HarmonicOscClamp(value, std::min(mapping.mMin, mapping.mMax),
                            std::max(mapping.mMin, mapping.mMax));
}

float HarmonicOsc::NormalizedPlusInput(const ProcessBlock& block, uint32_t parameter, uint32_t input) noexcept
{
    // Works in normalised units, unlike Modulated, and takes the input's first sample for the
    // whole block.
    float value = GetParameter(parameter);
    if (IsInputConnected(block, input))
        value += block.mInputs[input][0];
    return HarmonicOscClamp(value, 0.0f, 1.0f);
}

void HarmonicOsc::UpdatePitch() noexcept
{
    // Without key tracking the base stays at middle C whatever "Freq" says.
    mBase = mKeyTrack
                ? HarmonicOscClamp(GetParamValue(kFreq), kHarmonicOscMinFrequency, kHarmonicOscMaxFrequency)
                : kHarmonicOscMiddleC;
    mTune = HarmonicOscClamp(GetParamValue(kMasterTuneFactor), 0.0f, 2.0f);
    const float semitones = HarmonicOscClamp(GetParamValue(kCoarse), -60.0f, 60.0f) +
                            HarmonicOscClamp(GetParamValue(kFine), -1.0f, 1.0f);
    // With a base of 440 Hz, a tune factor of 1 and +12 semitones this gives 880 Hz, which at
    // 48000 Hz is a step of about 1201.5.
    mBaseFrequency = mTune * mBase * std::exp2(semitones / 12.0f);
    mFrequency = mBaseFrequency;
    // The fundamental's phase step in table entries per sample; RenderSamples scales it for each
    // partial.
    mDelta0 = mFrequency * kPhaseScale / mSampleRate;
}

bool HarmonicOsc::Prepare(ProcessBlock& block) noexcept
{
    ReadParameters(block);
    return true;
}

void HarmonicOsc::ReadParameters(const ProcessBlock& block) noexcept
{
    const bool first = IsFirstBlock();

    if (IsParameterChanged(kLimit))
        mLimit = kLimits[ClampIndex(GetParamValue(kLimit), kLimits.size() - 1)];
    const bool limitChanged = IsParameterChanged(kLimit);

    if (IsParameterChanged(kSelEffect))
    {
        // The normalised values 0, 0.5 and 1 become 0, 1 and 2.
        mEffect = PlainToIndex(2.0f * GetParameter(kSelEffect), kShepard);
        // Cluster and Shepard modes leave shifted frequency indices behind, so a change of effect
        // puts every partial back on its own harmonic.
        for (uint32_t k = 0; k < kMaxPartials; ++k)
            mFrequencyIndex[k] = static_cast<float>(k);
    }

    // Comes after the limit and the effect, both of which it uses, and before ReadShepard, whose
    // window is clamped to the active count found here.
    ReadPartialCount(block, first, limitChanged);
    ReadPitchAndModulator(block, limitChanged);
    ReadRatioFmAndTilt(block, first);
    ReadFormants(block);
    ReadSeriesAndCluster(block, first);
    ReadShepard(block, first);
    ReadStereo(block, first, limitChanged);

    // The -0.45 is a fixed trim of 9 dB: a volume of 0 dB gives a gain of about 0.355.
    mOutputGain = std::pow(10.0f, Modulated(block, kVolume, kInVolume) / 20.0f - 0.45f);
}

void HarmonicOsc::ReadPartialCount(const ProcessBlock& block, bool first, bool limitChanged) noexcept
{
    // The Shepard glide moves the partials above its window up by one slot, so one more slot is
    // needed to hold the topmost.
    float countTarget = Modulated(block, kHarmNb, kInHarmNb) + (mEffect == kShepard ? 1.0f : 0.0f);
    countTarget = HarmonicOscClamp(countTarget, 0.0f, static_cast<float>(mLimit));
    if (first)
        mCount.Jump(countTarget);
    else
        mCount.SetTarget(countTarget);
    const float count = mCount.Next();
    if (count != mLastCount || limitChanged)
    {
        mLastCount = count;
        const float ceiling = std::ceil(count);
        mActive = static_cast<uint32_t>(HarmonicOscClamp(ceiling, 1.0f, static_cast<float>(mLimit)));
        // Fades the topmost partial with the fraction of the count. A count of 5.5 gives 6 active
        // partials and a fade of 2^0.5 - 1, about 0.41; just above 5 the fade is near 0 and at 6
        // it is 1, so partials come and go without a step. A count of 0 leaves one partial with a
        // fade of 0.
        mTopFade = HarmonicOscClamp(std::exp2(count - static_cast<float>(mActive) + 1.0f) - 1.0f, 0.0f, 1.0f);
        // A newly active partial has no current formant value, so smoothing must run again even if
        // no formant parameter moved.
        mFormantRun = 0;
    }
}

void HarmonicOsc::ReadPitchAndModulator(const ProcessBlock& block, bool limitChanged) noexcept
{
    // Taken anew for this block's length when the limit changes too.
    if (IsParameterChanged(kAmpSmoother) || limitChanged)
    {
        const float frames = static_cast<float>(block.mNumFrames > 0 ? block.mNumFrames : mBlockSize);
        const float time = GetParamValue(kAmpSmoother) > 0.5f ? 0.6f : 0.02f;
        // The block smoothing covers over 99 % of a change in 0.02 s or 0.6 s. At 100 blocks a
        // second the fast setting gives 1 - e^-2.5, about 0.92 per block, and the slow one about
        // 0.08.
        mBeta = 1.0f - std::exp(-5.0f / ((mSampleRate / frames) * time));
    }
    if (IsParameterChanged(kKeyTrack))
        mKeyTrack = GetParamValue(kKeyTrack) > 0.5f;
    const bool tuneChanged = IsParameterChanged(kFreq) || IsParameterChanged(kMasterTuneFactor);
    if (tuneChanged || IsParameterChanged(kCoarse) || IsParameterChanged(kFine) ||
        IsParameterChanged(kKeyTrack))
    {
        UpdatePitch();
        if (tuneChanged)
            mModOsc.SetParameterPlain(ModOsc::kFreq, HarmonicOscClamp(mBase * mTune, kHarmonicOscMinFrequency,
                                                                      kHarmonicOscMaxFrequency));
        mPitchModulated = false;
    }

    if (IsParameterChanged(kModOscWf))
        mModOsc.SetParameter(ModOsc::kWaveform, GetParameter(kModOscWf));
    if (IsParameterChanged(kModOscTuningMode))
    {
        mTuningMode = PlainToIndex(GetParamValue(kModOscTuningMode), 2);
        // Mode 2 sets the frequency in Hz, so the semitone control is held at its middle, 0
        // semitones. Leaving that mode sends the stored coarse value again, since changes made
        // meanwhile were not passed on.
        mModOsc.SetParameter(ModOsc::kSemitone, mTuningMode == 2 ? 0.5f : GetParameter(kModOscCoarse));
    }
    if (IsParameterChanged(kModOscCoarse) && mTuningMode != 2)
        mModOsc.SetParameter(ModOsc::kSemitone, GetParameter(kModOscCoarse));
    if (IsParameterChanged(kModOscFine))
        mModOsc.SetParameter(ModOsc::kFinetune, GetParameter(kModOscFine));
    if (IsParameterChanged(kQuantize))
        mQuantize = GetParamValue(kQuantize) > 0.5f;
    if (IsParameterChanged(kScale))
        BuildScaleTable(mScale, ClampIndex(GetParamValue(kScale), 4095));
}

void HarmonicOsc::ReadRatioFmAndTilt(const ProcessBlock& block, bool first) noexcept
{
    // Sets the target here; the smoother itself advances in ProcessImpl, where a value is produced
    // for each sample. The FM amount below advances one step per block instead.
    const float ratio = Modulated(block, kRatio, kInRatio);
    if (first)
        mRatio.Jump(ratio);
    else
        mRatio.SetTarget(ratio);

    const float fm = Modulated(block, kFM, kInFM);
    if (first)
        mFmSmoother.Jump(fm);
    else
        mFmSmoother.SetTarget(fm);
    mFmAmount = mFmSmoother.Next();

    const float tau = Modulated(block, kTilt, kInTilt);
    // A positive tilt gives a negative mTiltS, which makes ComputeTilt thin out the partials below
    // the pivot; a negative tilt thins out those above it.
    mTiltS = tau > 0.0f ? -mPositiveTilt.Map(tau) : mNegativeTilt.Map(-tau);
    mTiltOffset = Modulated(block, kTiltOffset, kInTiltOffset);

    mOddEven = NormalizedPlusInput(block, kOddEven, kInOddEven);
}

void HarmonicOsc::ReadFormants(const ProcessBlock& block) noexcept
{
    const float depth = Modulated(block, kFormDepth, kInFormDepth);
    // The range 0..2 is split in two: up to 1 it is plain depth, and beyond that the depth stays
    // at 1 while the boost grows with the fifth power. A setting of 1.5 gives a boost of 100 x
    // 0.5^5 = 3.125, and 2 gives 100.
    mFormDepth = HarmonicOscClamp(depth, 0.0f, 1.0f);
    const float boost = HarmonicOscClamp(depth - 1.0f, 0.0f, 1.0f);
    mFormBoost = 100.0f * boost * boost * boost * boost * boost;
    mFormSection = Modulated(block, kFormSection, kInFormSection);
    mFormMix = NormalizedPlusInput(block, kFormAB, kInFormAB);
    mShapeA = PlainToIndex(GetParamValue(kFormA), kFormantShapeCount - 1);
    mShapeB = PlainToIndex(GetParamValue(kFormB), kFormantShapeCount - 1);
    mHighPass = GetParamValue(kHiPassOn) > 0.5f;
    mLowPass = GetParamValue(kLoPassOn) > 0.5f;
    // The values that restart the formant smoothing when they change. The A/B mix is left out
    // because it is applied after the smoothing, in every block.
    const std::array<float, 6> formantKey = {mFormDepth,
                                             mFormSection,
                                             static_cast<float>(mShapeA),
                                             static_cast<float>(mShapeB),
                                             mHighPass ? 1.0f : 0.0f,
                                             mLowPass ? 1.0f : 0.0f};
    if (formantKey != mLastFormantKey)
    {
        mLastFormantKey = formantKey;
        mFormantRun = 0;
    }
}

void HarmonicOsc::ReadSeriesAndCluster(const ProcessBlock& block, bool first) noexcept
{
    const uint32_t lastLimit = mLimit - 1;
    // The parameter counts partials from 1, the arrays from 0. The upper bound is exclusive where
    // the window is used: partial 10 with a window of 4 gives centre 9, half width 2.5 and bounds
    // 7 and 11, so partials 7 to 10 are touched.
    mSeriesCentre = Modulated(block, kPartialSelect, kInPartialSelect) - 1.0f;
    mSeriesHalf = Modulated(block, kPartialWindow, kInPartialWindow) * 0.5f + 0.5f;
    mSeriesLo = ClampIndex(std::ceil(mSeriesCentre - mSeriesHalf), lastLimit);
    mSeriesHi = ClampIndex(std::floor(mSeriesCentre + mSeriesHalf), lastLimit);
    mSeriesFm = Modulated(block, kParSeFM, kInParSeFM);
    mSeriesGain = Modulated(block, kParSeGain, kInParSeGain);

    const float clusterMix = Modulated(block, kClusterDW, kInClusterDW) * 0.01f;
    if (first)
        mClusterSmoother.Jump(clusterMix);
    else
        mClusterSmoother.SetTarget(clusterMix);
    mClusterMix = HarmonicOscClamp(mClusterSmoother.Next(), 0.0f, 1.0f);
    mClusterSize = Modulated(block, kClusterSize, kInClusterSize);
    mClusterStart = ClampIndex(std::ceil(GetParamValue(kClusterSelect) - 1.0f), lastLimit);
    const float window = HarmonicOscClamp(GetParamValue(kClusterWindow), 1.0f, 512.0f);
    // The span covers window x size partials: a window of 8 with a size of 2.5 reaches 20 past the
    // start, as far as the limit allows.
    mClusterEnd =
        ClampIndex(std::floor(window * mClusterSize) + static_cast<float>(mClusterStart), lastLimit);
}

void HarmonicOsc::ReadShepard(const ProcessBlock& block, bool first) noexcept
{
    const uint32_t lastActive = mActive - 1;
    mShepCentre = Modulated(block, kShepSelect, kInShepSelect) - 1.0f;
    mShepHalf = Modulated(block, kShepWindow, kInShepWindow) * 0.5f + 0.5f;
    mShepLo = ClampIndex(std::ceil(mShepCentre - mShepHalf), lastActive);
    mShepHi = ClampIndex(std::floor(mShepCentre + mShepHalf), lastActive);
    // The previous phase is saved before it is overwritten, so GlideShepard can tell a wrap from a
    // small move. In the first block both are equal and no wrap is seen.
    mLastShepPhi = first ? Modulated(block, kShepPhi, kInShepPhi) : mShepPhi;
    mShepPhi = Modulated(block, kShepPhi, kInShepPhi);
    mShepGain = Modulated(block, kShepGain, kInShepGain);
}

void HarmonicOsc::ReadStereo(const ProcessBlock& block, bool first, bool limitChanged) noexcept
{
    if (IsParameterChanged(kSelStereo))
        mStereoMode = PlainToIndex(2.0f * GetParameter(kSelStereo), kStereoPeriodic);
    const float odd = NormalizedPlusInput(block, kStereoOdd, kInStereoOdd);
    const float even = NormalizedPlusInput(block, kStereoEven, kInStereoEven);
    if (first)
    {
        mOddPosition.Jump(odd);
        mEvenPosition.Jump(even);
    }
    else
    {
        mOddPosition.SetTarget(odd);
        mEvenPosition.SetTarget(even);
    }

    const float randomDepth = NormalizedPlusInput(block, kStereoRndDepth, kInStereoRndDepth);
    if (randomDepth != mLastRandomDepth || limitChanged)
    {
        mLastRandomDepth = randomDepth;
        mRandomDepth[0] = 0.0f;
        for (uint32_t k = 1; k < kMaxPartials; ++k)
            mRandomDepth[k] = HarmonicOscClamp((1.0f + 0.005859375f * k) * randomDepth - 0.1f, 0.0f, 1.0f);
    }
    mRandomRate = NormalizedPlusInput(block, kStereoRndRate, kInStereoRndRate) * 0.01f;
    const float periodicDepth = NormalizedPlusInput(block, kStereoPerDepth, kInStereoPerDepth);
    if (periodicDepth != mLastPeriodicDepth || limitChanged)
    {
        mLastPeriodicDepth = periodicDepth;
        mPeriodicDepth[0] = 0.0f;
        for (uint32_t k = 1; k < kMaxPartials; ++k)
            mPeriodicDepth[k] = HarmonicOscClamp((2.0f + 0.005859375f * k) * periodicDepth, 0.0f, 1.0f);
    }
    const float periods = NormalizedPlusInput(block, kStereoPeriods, kInStereoPeriods);
    if (periods != mLastPeriods)
    {
        mLastPeriods = periods;
        for (uint32_t k = 0; k < kMaxPartials; ++k)
        {
            // At a setting of 1 each partial lags the one before by half a turn. The old offset is
            // taken out before the new one goes in, so the motion accumulated so far is kept.
            const float offset = -32768.0f * periods * static_cast<float>(k);
            // Adding 256 whole turns does not change the fraction. It keeps the argument above 0
            // for 512 partials, whose lowest offset is -255.5 turns.
            mPanPhase[k] =
                Frac((mPanPhase[k] - mPanPhaseOffset[k] + offset) / kPhaseScale + 256.0f) * kPhaseScale;
            mPanPhaseOffset[k] = offset;
        }
    }
}

void HarmonicOsc::ModulatePitch(const ProcessBlock& block) noexcept
{
    const bool coarseIn = IsInputConnected(block, kInCoarse);
    const bool fineIn = IsInputConnected(block, kInFine);
    if (coarseIn || fineIn)
    {
        const float plainCoarse = HarmonicOscClamp(GetParamValue(kCoarse), -60.0f, 60.0f);
        float coarse = coarseIn ? Modulated(block, kCoarse, kInCoarse) : plainCoarse;
        const float fine =
            fineIn ? Modulated(block, kFine, kInFine) : HarmonicOscClamp(GetParamValue(kFine), -1.0f, 1.0f);
        // Quantises just the distance the modulation adds, not the knob itself. With the knob at 5
        // and a modulated value of 7.3, the 2.3 is quantised and then added back to 5.
        if (coarseIn && mQuantize)
            coarse = plainCoarse + mScale.QuantizeToFloat(coarse - plainCoarse);
        mFrequency = mBase * mTune * std::exp2((coarse + fine) / 12.0f);
        mPitchModulated = true;
    }
    else if (mPitchModulated)
    {
        // With both inputs disconnected, the pitch from UpdatePitch comes back; otherwise the last
        // modulated value would stay.
        mFrequency = mBaseFrequency;
        mPitchModulated = false;
    }
    mDelta0 = mFrequency * kPhaseScale / mSampleRate;
}

void HarmonicOsc::RunInnerOscillator(ProcessBlock& block, uint32_t frames) noexcept
{
    float frequency = mFrequency;
    // Mode 1 follows the key without coarse, fine or pitch modulation, mode 2 uses its own
    // frequency scaled by the master tune, and otherwise the modulator follows the partials' full
    // pitch.
    if (mTuningMode == 1)
        frequency = mBase * mTune;
    else if (mTuningMode == 2)
        frequency = mTune * Modulated(block, kModOscFreq, kInModOscFreq);
    mModOsc.SetParameterPlain(
        ModOsc::kFreq, HarmonicOscClamp(frequency, kHarmonicOscMinFrequency, kHarmonicOscMaxFrequency));

    auto input = [&](uint32_t i) -> float*
    { return i < block.mNumInputs && block.mInputs ? block.mInputs[i] : nullptr; };
    // In mode 2 this input has already modulated the frequency above, so it is withheld from the
    // inner oscillator to avoid being applied twice.
    float* inputs[2] = {mTuningMode == 2 ? nullptr : input(kInModOscFreq), input(kInModOscInput1)};
    float* outputs[3] = {mWork.GetChannel(kWorkOsc0), mWork.GetChannel(kWorkOsc1),
                         mWork.GetChannel(kWorkOsc2)};
    ProcessBlock sub = block;
    sub.mInputs = inputs;
    sub.mNumInputs = 2;
    sub.mOutputs = outputs;
    sub.mNumOutputs = 3;
    sub.mNumFrames = frames;
    // If the inner oscillator does not run, channel 0 would still hold an older block, and that
    // would be used for both FM and the mix.
    if (!mModOsc.Process(sub))
        mWork.ClearChannel(kWorkOsc0);
    // The third output carries the modulator before its volume is applied.
    if (block.mNumOutputs > 2 && block.mOutputs != nullptr && block.mOutputs[2] != nullptr)
        std::copy_n(outputs[0], frames, block.mOutputs[2]);

    // Inner gain.
    float* gain = mWork.GetChannel(kWorkGain);
    const float target = std::pow(10.0f, Modulated(block, kModOscVolume, kInModOscVolume) / 20.0f);
    // Read before FillBlock advances the ramp, so the test below knows where this block started.
    const float start = mInnerGain.GetCurrent();
    // Only a new target starts a ramp: setting the same one again mid-ramp
    // would restart it and stretch it past one engine block.
    if (IsFirstBlock())
        mInnerGain.Jump(target);
    else if (target != mInnerGain.GetTarget())
        mInnerGain.SetTarget(target);
    mInnerGain.FillBlock(gain, frames);
    // The bottom of the range counts as fully off, not as -70 dB. The start value is checked as
    // well, so a ramp down to the floor is still played to its end.
    if (mInnerGain.IsSettled() && target <= mInnerGainFloor && (IsFirstBlock() || start <= mInnerGainFloor))
        std::fill_n(gain, frames, 0.0f);
}

void HarmonicOsc::ComputeStereoGains() noexcept
{
    const uint32_t active = mActive;
    switch (mStereoMode)
    {
    case kStereoOddEven:
    {
        const float odd = mOddPosition.Next();
        const float even = mEvenPosition.Next();
        // The fundamental stays centred in this mode.
        mGainL[0] = mGainR[0] = 1.0f;
        for (uint32_t k = 1; k < active; ++k)
        {
            const float position = k % 2 == 1 ? even : odd; // odd k: even harmonic numbers
            // The two gains add up to 2: a position of 0.5 gives 1 and 1, and 0 gives 2 on the
            // left and 0 on the right.
            mGainL[k] = 2.0f - 2.0f * position;
            mGainR[k] = 2.0f * position;
        }
        break;
    }
    case kStereoRandom:
    {
        // The accumulator is the blend from the old random pans to the new ones. Once it passes 1
        // the new values become the old and fresh ones are drawn, which at the highest rate of
        // 0.01 per block takes about 100 blocks.
        if (mRandomAccumulator > 1.0f)
        {
            // Runs to the limit rather than the active count, so partials that join later already
            // have moving pans.
            for (uint32_t k = 0; k < mLimit; ++k)
            {
                mPanOld[k] = mPanNew[k];
                mPanNew[k] = mPanRandom.NextBipolar();
            }
            mRandomAccumulator = 0.0f;
        }
        const float a = mRandomAccumulator;
        for (uint32_t k = 0; k < active; ++k)
        {
            mPanPosition[k] += mRandomRate * mPanDirection[k];
            // A slow drift is added to the blend and turns back at a random bound. With a bound of
            // 0.3 and an upward direction the test becomes true once the position passes 0.3; the
            // direction then flips and the next bound is drawn on the other side.
            if (std::fabs(mPanBound[k] + mPanPosition[k]) > std::fabs(2.0f * mPanBound[k]))
            {
                const float previous = mPanDirection[k];
                mPanDirection[k] = -previous;
                mPanBound[k] = -previous * static_cast<float>(mPanRandom.Next() * kTwoToMinus32);
            }
            const float pan =
                ((mPanNew[k] - mPanOld[k]) * a + mPanOld[k] + mPanPosition[k]) * 0.5f * mRandomDepth[k];
            // Left and right add up to 2, so panning moves a partial without changing the sum of
            // its two gains.
            mGainL[k] = 1.0f + pan;
            mGainR[k] = 1.0f - pan;
        }
        mRandomAccumulator += mRandomRate;
        break;
    }
    default:
    {
        for (uint32_t k = 0; k < active; ++k)
        {
            // Advances once per block, and the per-partial offsets from ReadStereo keep the
            // partials apart along the same sine.
            mPanPhase[k] = Frac((mPanPhase[k] + mPanAdvance) / kPhaseScale) * kPhaseScale;
            const float pan = SineAt(mPanPhase[k]) * mPeriodicDepth[k];
            mGainL[k] = 1.0f + pan;
            mGainR[k] = 1.0f - pan;
        }
        break;
    }
    }
}

float HarmonicOsc::SineAt(float phase) const noexcept
{
    const float p = HarmonicOscClamp(phase, 0.0f, static_cast<float>(kSineSize) - 1e-3f);
    const uint32_t i = static_cast<uint32_t>(p);
    const float r = p - static_cast<float>(i);
    const float a = mSine[i];
    // The mask takes the last entry's neighbour back to entry 0, which needs a table size that is
    // a power of two.
    const float b = mSine[(i + 1) & (kSineSize - 1)];
    return a + (b - a) * r;
}

void HarmonicOsc::ComputeAmplitudes(float firstRatio) noexcept
{
    const uint32_t active = mActive;
    const bool first = IsFirstBlock();
    // Each stage reads what the one before wrote: tilt and formants give mStage1, the effect gives
    // mStage2, and the stereo split puts its result in mTargetL and mTargetR. Folding and block
    // smoothing work from those before the glide overwrites them with the final targets.
    ComputeTilt(active);
    ComputeFormants(active, first);
    ApplyPartialEffect(active);
    SplitOddEvenAndStereo(active);
    FoldCluster(active);
    SmoothBlock(active, first);
    GlideShepard(active, firstRatio);
    // Comes after the glide because the glide rewrites the targets. The fade belongs to the slot,
    // so it goes on whatever amplitude ended up in the top one.
    mTargetL[active - 1] *= mTopFade;
    mTargetR[active - 1] *= mTopFade;
    // Partials above the active count get a target of 0, so their current amplitudes glide down in
    // RenderSamples instead of stopping at once.
    std::fill(mTargetL.begin() + active, mTargetL.end(), 0.0f);
    std::fill(mTargetR.begin() + active, mTargetR.end(), 0.0f);
    SpreadClusterPhases();
}

void HarmonicOsc::ComputeTilt(uint32_t active) noexcept
{
    // Tilt about partial number theta.
    const float g = 3.321928f * mTiltS < -126.0f ? 0.0f : std::pow(10.0f, mTiltS);
    const float logTheta = std::log2(mTiltOffset);
    const uint32_t kTheta = static_cast<uint32_t>(mTiltOffset);
    for (uint32_t k = 0; k < active; ++k)
    {
        // Just one side of the pivot is attenuated. With an offset of 4 and mTiltS = 0.1, g is
        // about 1.259 and harmonic 8, one octave above, gets 2^(25 x 0.259 x -1), about 0.011,
        // while harmonics up to 4 keep 1. With mTiltS = 0, g is 1 and every factor is 1.
        const bool shaped = mTiltS <= 0.0f ? k < kTheta : k >= kTheta;
        const float slope = mTiltS <= 0.0f ? 90.0f : 25.0f;
        mTiltFactor[k] = shaped ? std::min(1.0f, std::exp2(slope * (g - 1.0f) *
                                                           (logTheta - std::log2(static_cast<float>(k + 1)))))
                                : 1.0f;
    }
}

void HarmonicOsc::ComputeFormants(uint32_t active, bool first) noexcept
{
    // Formants.
    const float* shapeA = GetFormantShape(static_cast<uint32_t>(mShapeA));
    const float* shapeB = GetFormantShape(static_cast<uint32_t>(mShapeB));
    // At 0 harmonic 1 lies at the start of the shape's span. Raising the section moves the
    // harmonics down the table, which moves the envelope up in frequency.
    const float sectionOffset = 1024.0f * (1.0f - mFormSection);
    for (uint32_t k = 0; k < active; ++k)
    {
        const float p = kFormantPerDecade * std::log10(static_cast<float>(k + 1)) + sectionOffset;
        mFormantA[k] = FormantAt(shapeA, p, mHighPass, mLowPass);
        mFormantB[k] = FormantAt(shapeB, p, mHighPass, mLowPass);
    }
    if (first)
    {
        std::copy_n(mFormantA.begin(), active, mSmoothedA.begin());
        std::copy_n(mFormantB.begin(), active, mSmoothedB.begin());
        // Marks the run as finished, since the smoothed values already equal their targets.
        mFormantRun = mFormantBlocks;
    }
    else if (mFormantRun < mFormantBlocks)
    {
        for (uint32_t k = 0; k < active; ++k)
        {
            if (k < mFormantCoefficients.size())
            {
                mSmoothedA[k] += (mFormantA[k] - mSmoothedA[k]) * mFormantCoefficients[k];
                mSmoothedB[k] += (mFormantB[k] - mSmoothedB[k]) * mFormantCoefficients[k];
            }
            else
            {
                // Partials beyond the coefficient list take their new value at once; RenderSamples
                // still glides their amplitude.
                mSmoothedA[k] = mFormantA[k];
                mSmoothedB[k] = mFormantB[k];
            }
        }
        ++mFormantRun;
    }
    for (uint32_t k = 0; k < active; ++k)
    {
        const float mixed = mFormMix * mSmoothedB[k] + (1.0f - mFormMix) * mSmoothedA[k];
        // Depth 0 gives 0.65 and so a factor of 1 after the offset below. At depth 1 a shape value
        // of 0.5 gives 0.15 and a factor of 0.5; a boost of 3.125 raises that 0.15 to 0.62 and the
        // factor to 0.97. The boost drives values above 0.35 towards 1 and those below towards 0,
        // which sharpens the shape.
        const float v = (0.65f - mFormDepth + mixed * mFormDepth) * (1.0f + mFormBoost);
        mFormantFactor[k] = HarmonicOscClamp(v, -0.35f, 0.65f) + 0.35f;
        mStage1[k] = mFormantFactor[k] * mTiltFactor[k] * mRollOff[k];
    }
}

void HarmonicOsc::ApplyPartialEffect(uint32_t active) noexcept
{
    // Partial effect.
    std::copy_n(mStage1.begin(), active, mStage2.begin());
    if (mEffect != kCluster)
    {
        const bool series = mEffect == kPartialSeries;
        const uint32_t lo = series ? mSeriesLo : mShepLo;
        const uint32_t windowHi = series ? mSeriesHi : mShepHi;
        // Amplitudes exist for active partials only, so the gain loop stops there although the
        // window reaches further.
        const uint32_t hi = std::min(windowHi, active);
        const float c = series ? mSeriesCentre : mShepCentre;
        const float h = series ? mSeriesHalf : mShepHalf;
        const float gainDb = series ? mSeriesGain : mShepGain;
        // The whole window, also above the active partials: the series FM
        // reads it for the fading ones there (and cluster mode uses the
        // array as scratch).
        for (uint32_t k = lo; k < windowHi; ++k)
            mWindow[k] = WindowAt(k, c, h);
        for (uint32_t k = lo; k < hi; ++k)
        {
            // The gain adds an amount scaled by the roll-off instead of multiplying, so a boost
            // can bring up a partial that tilt or formants silenced. With an amplitude of 0.2, a
            // roll-off of 0.5 and a full window, about +6 dB gives 0.7, while -60 dB takes away
            // nearly 0.5 and clamps to 0.
            const float q = HarmonicOscClamp(
                mStage1[k] + (std::pow(10.0f, mWindow[k] * gainDb / 20.0f) - 1.0f) * mRollOff[k], 0.0f, 1.0f);
            mStage2[k] = (gainDb < 0.0f || q > mStage1[k]) ? q : mStage1[k];
        }
    }
}

void HarmonicOsc::SplitOddEvenAndStereo(uint32_t active) noexcept
{
    // Odd/even balance; the roll-off counts a second time here.
    const float e = mOddEven;
    // The two curves mirror each other about 0.5, where both are about 0.68. At 0 the even
    // harmonics vanish and the odd ones get about 0.97.
    const float evenHarmonics = 1.0f / (1.0f + std::exp(3.6f - 9.0f * e)) - kOddEvenFloor;
    const float oddHarmonics = 1.0f / (1.0f + std::exp(9.0f * e - 5.4f)) - kOddEvenFloor;
    // The fundamental takes the stronger of the two, so it survives when the balance goes fully to
    // the even harmonics.
    mOddEvenFactor[0] = std::max(evenHarmonics, oddHarmonics);
    for (uint32_t k = 1; k < active; ++k)
        mOddEvenFactor[k] = k % 2 == 1 ? evenHarmonics : oddHarmonics;

    // Stage 3 and the stereo split: kept in mTargetL/R for now.
    PartialArray& left3 = mTargetL;
    PartialArray& right3 = mTargetR;
    for (uint32_t k = 0; k < active; ++k)
    {
        const float a3 = mOddEvenFactor[k] * mStage2[k] * mRollOff[k];
        left3[k] = a3 * mGainL[k];
        right3[k] = a3 * mGainR[k];
    }
}

void HarmonicOsc::FoldCluster(uint32_t active) noexcept
{
    // Cluster: partials folded onto the first ones of the span.
    const PartialArray& left3 = mTargetL;
    const PartialArray& right3 = mTargetR;
    PartialArray& left4 = mWindow; // reused as scratch only in cluster mode
    // Free to use as scratch here because RenderSamples rewrites it for every sample before
    // reading it.
    PartialArray& right4 = mFmDepth;
    if (mEffect == kCluster)
    {
        const uint32_t s0 = mClusterStart;
        const uint32_t s1 = mClusterEnd;
        const float z = mClusterSize;
        // Fractional cluster sizes blend two whole ones, z0 and z0 + 1, weighted by zeta.
        const float z0 = std::max(1.0f, std::floor(z));
        const float zeta = z - z0;
        const float d = mClusterMix;
        for (uint32_t k = 0; k < std::min(s0, active); ++k)
        {
            left4[k] = left3[k];
            right4[k] = right3[k];
            mFrequencyIndex[k] = static_cast<float>(k);
        }
        const uint32_t spanEnd = std::min(s1, active);
        for (uint32_t j = 0; s0 + j < spanEnd; ++j)
        {
            // With a size of 2.25, partial 5 of the span takes three quarters from source 2 and
            // one quarter from source 1, at a full mix. Its frequency index blends the same way,
            // to 1.75 past the start, so neighbouring partials crowd together.
            const uint32_t a = s0 + static_cast<uint32_t>(std::floor(static_cast<float>(j) / z0));
            const uint32_t b = s0 + static_cast<uint32_t>(std::floor(static_cast<float>(j) / (z0 + 1.0f)));
            const uint32_t k = s0 + j;
            left4[k] = (1 - d) * left3[k] + zeta * d * left3[b] + (1 - zeta) * d * left3[a];
            right4[k] = (1 - d) * right3[k] + zeta * d * right3[b] + (1 - zeta) * d * right3[a];
            mFrequencyIndex[k] = zeta * d * b + (1 - zeta) * d * a + (1 - d) * k;
        }
        // The number of sources the span has used up. For a span 4..12 and a size of 2 that is 4,
        // so partial 12 continues with source 8, right after the last one folded into the span.
        // Sources stop at the last active partial.
        const uint32_t q = static_cast<uint32_t>(std::ceil(static_cast<float>(s1 - s0) / z));
        for (uint32_t k = s1; k < active; ++k)
        {
            const uint32_t from = std::min(k - (s1 - s0) + q, active - 1);
            left4[k] = d * left3[from] + (1 - d) * left3[k];
            right4[k] = d * right3[from] + (1 - d) * right3[k];
            mFrequencyIndex[k] = d * from + (1 - d) * k;
        }
    }
}

void HarmonicOsc::SmoothBlock(uint32_t active, bool first) noexcept
{
    // Block smoothing, of the folded partials in cluster mode.
    const PartialArray* l4 = mEffect == kCluster ? &mWindow : &mTargetL;
    const PartialArray* r4 = mEffect == kCluster ? &mFmDepth : &mTargetR;
    for (uint32_t k = 0; k < active; ++k)
    {
        if (first)
        {
            mBlockL[k] = (*l4)[k];
            mBlockR[k] = (*r4)[k];
        }
        else
        {
            // In cluster mode the folded amplitudes are the ones smoothed, so a change of span or
            // size is eased as well. The first block copies them to avoid a fade from 0.
            mBlockL[k] += ((*l4)[k] - mBlockL[k]) * mBeta;
            mBlockR[k] += ((*r4)[k] - mBlockR[k]) * mBeta;
        }
    }
}

void HarmonicOsc::GlideShepard(uint32_t active, float firstRatio) noexcept
{
    // Shepard glide.
    mShepWrapped = false;
    if (mEffect == kShepard)
    {
        const uint32_t lo = mShepLo;
        const uint32_t hi = mShepHi;
        const float phi = mShepPhi;
        const float jump = phi - mLastShepPhi;
        // The phase runs over 0..1 and wraps, so a fall of more than half, say from 0.98 to 0.02,
        // means the glide went on upwards past the end.
        if (jump < -0.5f)
        {
            // After an upward wrap, slot k sounds at the frequency slot k - 1 had just reached, so
            // it takes over that slot's phase to stay continuous. Going downwards reads each phase
            // before it is overwritten; the opposite wrap runs upwards for the same reason.
            for (uint32_t k = hi; k >= std::max(lo, 1u) && k > 0; --k)
                mPhase[k] = mPhase[k - 1];
            mShepWrapped = true;
        }
        else if (jump > 0.5f)
        {
            for (uint32_t k = lo; k <= hi && k + 1 < kMaxPartials; ++k)
                mPhase[k] = mPhase[k + 1];
            mShepWrapped = true;
        }
        for (uint32_t k = 0; k < active; ++k)
        {
            float l;
            float r;
            float f;
            if (k < lo)
            {
                l = mBlockL[k];
                r = mBlockR[k];
                f = static_cast<float>(k);
            }
            else if (k == lo)
            {
                // The window's first slot fades in with the phase while the slot at hi fades out
                // by 1 - phi, so at the wrap, where the slots change roles, both ends are silent.
                l = phi * mBlockL[k];
                r = phi * mBlockR[k];
                // With a ratio of 1 or more this brings slot 0 from half the fundamental up to the
                // fundamental, one octave per glide. The max avoids dividing by a small, zero or
                // negative ratio.
                f = lo == 0 ? (0.5f * phi - 0.5f) / std::max(firstRatio, 1.0f)
                            : static_cast<float>(lo) - 1.0f + phi;
            }
            else if (k < hi)
            {
                // Inside the window a slot slides from its lower neighbour's harmonic to its own,
                // and its amplitude follows in step.
                l = mBlockL[k - 1] + (mBlockL[k] - mBlockL[k - 1]) * phi;
                r = mBlockR[k - 1] + (mBlockR[k] - mBlockR[k - 1]) * phi;
                f = static_cast<float>(k) - 1.0f + phi;
            }
            else if (k == hi)
            {
                l = (1.0f - phi) * mBlockL[k - 1];
                r = (1.0f - phi) * mBlockR[k - 1];
                f = static_cast<float>(hi) - 1.0f + phi;
            }
            else
            {
                // Above the window the slots stand still but sit one place higher, because the
                // slot at hi ends its glide on harmonic index hi.
                l = mBlockL[k - 1];
                r = mBlockR[k - 1];
                f = static_cast<float>(k) - 1.0f;
            }
            mTargetL[k] = l;
            mTargetR[k] = r;
            mFrequencyIndex[k] = f;
        }
    }
    else
    {
        std::copy_n(mBlockL.begin(), active, mTargetL.begin());
        std::copy_n(mBlockR.begin(), active, mTargetR.begin());
    }
}

void HarmonicOsc::SpreadClusterPhases() noexcept
{
    // Cluster phase spread.
    if (mEffect == kCluster)
        for (uint32_t k = 0; k < mLimit; ++k)
        {
            const float applied = mPhaseOffset[k] * mClusterMix;
            // Adds just the change since the last block, so the offset is not piled up. With an
            // offset of 10000 steps, a mix going from 0.1 to 0.3 moves the phase by 2000 steps. A
            // negative change wraps as an unsigned number and so moves the phase back.
            const float change = applied - mAppliedOffset[k];
            mPhase[k] += static_cast<uint32_t>(static_cast<int64_t>(std::lround(change * kPhaseScale)));
            mAppliedOffset[k] = applied;
        }
}

void HarmonicOsc::RenderSamples(ProcessBlock& block, uint32_t frames) noexcept
{
    const float* inner = mWork.GetChannel(kWorkOsc0);
    const float* gain = mWork.GetChannel(kWorkGain);
    const float* ratio = mWork.GetChannel(kWorkRatio);
    float* outL = block.mNumOutputs > 0 && block.mOutputs ? block.mOutputs[0] : nullptr;
    float* outR = block.mNumOutputs > 1 && block.mOutputs ? block.mOutputs[1] : nullptr;
    const uint32_t limit = mLimit;
    // Some partials just above the active count are still summed, so those switched off can finish
    // their fade.
    const uint32_t summed = std::min(mActive + kFadeTail, limit);
    const bool series = mEffect == kPartialSeries;
    const bool first = IsFirstBlock();
    const uint32_t active = mActive;

    for (uint32_t t = 0; t < frames; ++t)
    {
        const float m = inner[t];
        for (uint32_t k = 0; k < kMaxPartials; ++k)
            mFmDepth[k] = mFmAmount * m;
        if (series)
            for (uint32_t k = mSeriesLo; k < std::min(mSeriesHi, limit); ++k)
                mFmDepth[k] =
                    HarmonicOscClamp(std::min(2.0f * mSeriesFm * mWindow[k], 1.0f) + mFmAmount, 0.0f, 1.0f) *
                    m;

        if (first)
        {
            std::copy_n(mTargetL.begin(), active, mCurrentL.begin());
            std::copy_n(mTargetR.begin(), active, mCurrentR.begin());
        }
        else if (mShepWrapped && t == 0)
        {
            std::copy_n(mTargetL.begin(), limit, mCurrentL.begin());
            std::copy_n(mTargetR.begin(), limit, mCurrentR.begin());
        }
        else
        {
            for (uint32_t k = 0; k < limit; ++k)
            {
                mCurrentL[k] += (mTargetL[k] - mCurrentL[k]) * mAlpha;
                mCurrentR[k] += (mTargetR[k] - mCurrentR[k]) * mAlpha;
            }
        }

        float left = 0.0f;
        float right = 0.0f;
        for (uint32_t k = 0; k < summed; ++k)
        {
            // Partials at or above 16 kHz either way round would alias.
            if (std::fabs(mIncrement[k]) < mDeltaMax)
            {
                // The upper 16 bits of the 16.16 phase pick the entry, without interpolation. The
                // test above uses the increment set at the end of the previous sample.
                const float s = mSine[mPhase[k] >> 16];
                left += s * mCurrentL[k];
                right += s * mCurrentR[k];
            }
        }

        const float r = ratio[t];
        for (uint32_t k = 0; k < limit; ++k)
        {
            // With a ratio of 1, index 2 gives three times the fundamental step, the third
            // harmonic. A ratio of 2 gives 1, 3, 5 and so on, and 0 puts every partial on the
            // fundamental. The FM term is the same number of Hz for every partial of equal depth.
            const float increment = mDelta0 * (1.0f + mFrequencyIndex[k] * r) + mFmScale * mFmDepth[k];
            // A non-finite step would spoil the phase for good, so the partial holds its place for
            // that sample instead.
            mIncrement[k] = std::isfinite(increment) ? increment : 0.0f;
            // Whole table turns do not move the phase; keeping the step below
            // one turn keeps the fixed-point conversion in range.
            const float turn = std::fmod(std::fabs(mIncrement[k]), kPhaseScale);
            const uint32_t step = static_cast<uint32_t>(std::lround(turn * kPhaseScale));
            // Unsigned wrap-around of the 32-bit phase is the end of the sine's turn, so a step
            // backwards is the two's complement of the step.
            mPhase[k] += mIncrement[k] < 0.0f ? 0u - step : step;
        }

        // The modulator enters both channels alike with its own volume and is not scaled by the
        // output gain.
        const float mixed = gain[t] * m;
        if (outL != nullptr)
            outL[t] = mixed + left * mOutputGain;
        if (outR != nullptr)
            outR[t] = mixed + right * mOutputGain;
    }
}

bool HarmonicOsc::ProcessImpl(ProcessBlock& block) noexcept
{
    // The work channels hold mBlockSize samples, so a longer block is refused before anything is
    // written.
    if (block.mNumFrames > mBlockSize)
        return false;
    const uint32_t frames = block.mNumFrames;

    // The inner oscillator may follow mFrequency, so the pitch has to be settled first.
    ModulatePitch(block);
    RunInnerOscillator(block, frames);

    float* ratio = mWork.GetChannel(kWorkRatio);
    mRatio.FillBlock(ratio, frames);
    // The glide needs one ratio for the block. An empty block has no first sample, so the
    // smoother's current value stands in.
    const float firstRatio = frames > 0 ? ratio[0] : mRatio.GetCurrent();

    // The stereo gains must be ready before the amplitudes, which are multiplied by them during
    // the odd/even split.
    ComputeStereoGains();
    ComputeAmplitudes(firstRatio);
    RenderSamples(block, frames);
    return true;
}

} // namespace Velkaro::dsp
