/*
 * Turns samples pulled from feedback streams into one smoothed decibel level per pixel column, and
 * lays out the matching frequency axis. PrepareAnalysis has to succeed first: it sizes the window,
 * hop, column edges and buffers that the rest reads, and ProcessStreams does nothing until then.
 * ProcessStreams fills the frame of each bound stream and hands a full one to AnalyseFrame, which
 * windows and transforms it, reduces it through ColumnValue and keeps the overlap for the next
 * frame. The transform, magnitude and overlap buffers are shared, so frames are analysed one after
 * another, while collected samples and levels belong to their stream.
 */
#include "jucevelkarolib/src/widgets/signals/FrequencyAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// A power of two has a single bit set, so clearing the lowest one leaves 0: 16 & 15 is 0, but 12 &
// 11 is 8. The comparison with 2 is needed because 0 and 1 pass the bit test as well.
bool IsPowerOfTwoAtLeast2(std::uint64_t n)
{
    return n >= 2 && (n & (n - 1)) == 0;
}

// The largest transform the analysis sizes (a million samples, 22 s at
// 48 kHz): a larger window, given or reached by following the rate, is cut
// to it rather than asking the message thread for gigabytes.
constexpr std::uint64_t kLargestSpectrumWindow = std::uint64_t{1} << 20;

// An amplitude of 1 gives 0 dB and 0.5 about -6 dB. Zero has no finite logarithm and becomes
// kNothingDb, while a tiny positive magnitude may still come out lower than that.
float DecibelsOf(float magnitude)
{
    return magnitude > 0.0f ? 20.0f * std::log10(magnitude) : SpectrumAnalysis::kNothingDb;
}

} // namespace

// The stream count is fixed here; the methods that take an index throw std::out_of_range past it.
SpectrumAnalysis::SpectrumAnalysis(const Settings& settings, std::size_t streamCount)
    : mSettings(settings), mStreams(streamCount)
{
    // At least 1 Hz, so that the logarithms and divisions by the lowest frequency in the layouts
    // stay finite.
    mSettings.minFrequency = std::max(1.0f, mSettings.minFrequency);
    mSettings.maxFrequency = std::min(22050.0f, mSettings.maxFrequency);
}

float SpectrumAnalysis::FastLog2(float x) noexcept
{
    // Reads the exponent straight from the float's bits. 12 is 1.5 * 2^3, so the exponent is 3, t
    // is 0.5 and the cubic gives 0.590: 3.590 against the true 3.585. The sign bit is ignored and
    // 0 yields -127, so only positive input makes sense.
    std::uint32_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    const int exponent = static_cast<int>((bits >> 23) & 0xFFu) - 127;
    bits = (bits & 0x007FFFFFu) | 0x3F800000u;
    float mantissa = 0.0f;
    std::memcpy(&mantissa, &bits, sizeof mantissa);
    const float t = mantissa - 1.0f;
    return static_cast<float>(exponent) + ((0.16404256f * t - 0.6067376f) * t + 1.442695f) * t;
}

// The pointer is borrowed: it must stay valid until it is replaced or set to null, which makes
// ProcessStreams skip the entry. Samples already collected stay in the frame.
void SpectrumAnalysis::SetStream(std::size_t index, WrapperLib::IFeedbackStream* stream)
{
    mStreams.at(index).source = stream;
}

// A disabled stream is still pulled and keeps its overlap, so it resumes with current samples; its
// levels stand still meanwhile.
void SpectrumAnalysis::SetEnabled(std::size_t index, bool enabled)
{
    mStreams.at(index).enabled = enabled;
}

void SpectrumAnalysis::ClearSmoothed(std::size_t index)
{
    Stream& stream = mStreams.at(index);
    std::fill(stream.smoothed.begin(), stream.smoothed.end(), 0.0f);
}

std::size_t SpectrumAnalysis::GetOverlapSize() const
{
    return mOverlap.size();
}

void SpectrumAnalysis::PrepareAnalysis(float sampleRate, int columns)
{
    if (!(sampleRate > 0.0f) || !std::isfinite(sampleRate))
        return;
    mSampleRate = sampleRate;
    mColumns = std::max(0, columns);
    // The window must be a power of two of at least 2 for the transform.
    std::uint64_t n = IsPowerOfTwoAtLeast2(mSettings.windowSize) ? mSettings.windowSize : 16384;
    n = std::min(n, kLargestSpectrumWindow);
    if (mSettings.windowFollowsSampleRate)
    {
        // The constant is 1 / 44100, so e counts octaves above 44.1 kHz: 96 kHz gives log2(2.18) =
        // 1.12, rounded to 1, and a window of 16384 becomes 32768. The window then covers a
        // similar time at both rates.
        const float e = std::round(std::log2(sampleRate * 2.2675737e-05f));
        // Slower rates than 44.1 kHz keep the window size.
        for (float doubling = 1.0f; doubling <= e && n < kLargestSpectrumWindow; doubling += 1.0f)
            n <<= 1;
    }
    mFftSize = static_cast<std::size_t>(n);
    const std::size_t size = mFftSize;
    mFft = Platform::RealFftPlan(size);
    mFftInput.Resize(size);
    mFftOutput.Resize(size + 4);

    mWindow.resize(size);
    double sum = 0.0;
    for (std::size_t i = 0; i < size; ++i)
    {
        mWindow[i] =
            0.5f - 0.5f * std::cos(static_cast<float>(i) * 6.2831855f / static_cast<float>(size - 1));
        sum += mWindow[i];
    }
    // The inverse of the window's mean, about 2 for a long window; it restores the amplitude that
    // windowing takes away.
    mWindowGain = static_cast<float>(static_cast<double>(size) / sum);

    // The hop stays within 1..N so every frame moves the analysis on.
    double hop = static_cast<double>(size) / 2.0;
    // overlapFactor wins over hopMs, and with both negative the hop is half the window. For 16384
    // samples a factor of 4 hops by 4096 and keeps 12288; without a factor, 10 ms at 48 kHz hops
    // by 480.
    if (mSettings.overlapFactor >= 0.0f)
        hop = mSettings.overlapFactor > 0.0f ? std::floor(static_cast<double>(size) / mSettings.overlapFactor)
                                             : static_cast<double>(size);
    else if (mSettings.hopMs >= 0.0f)
        hop = std::min(static_cast<double>(size), std::floor(sampleRate * mSettings.hopMs * 0.001));
    mHop = static_cast<std::size_t>(std::clamp(hop, 1.0, static_cast<double>(size)));
    mOverlap.assign(size - mHop, 0.0f);

    const float framesPerSecond = mSettings.hopMs > 0.0f && !(mSettings.overlapFactor >= 0.0f)
                                      ? 999.99994f / mSettings.hopMs
                                      : sampleRate / static_cast<float>(mHop);
    // The share of the way to the new value that a level moves per frame. With 70 ms and 100
    // frames per second it is 1 - exp(-2.2 / 7) = 0.27; an averaging time of 0 gives 1, which
    // means no smoothing.
    mSmoothing = 1.0f - std::exp(-2.2f / (mSettings.timeAverageMs * 0.001f * framesPerSecond));
    if (!std::isfinite(mSmoothing))
        mSmoothing = 1.0f;

    mBinCount = size / 2;
    // One magnitude more than the bins used: the interpolation at the top
    // edge reads the bin above it.
    mMagnitudes.assign(mBinCount + 1, 0.0f);
    const auto w = static_cast<std::size_t>(mColumns);
    mCentres.assign(w, 0.0f);
    mColumnValues.assign(w, 0.0f);
    mTiltGains.assign(w, 1.0f);
    mEdges.assign(w + 1, 0.0f);
    for (Stream& stream : mStreams)
    {
        // The frame being collected goes on with the new analysis, up to
        // the new size; a frame that no longer fits ends one sample short.
        stream.frame.resize(size, 0.0f);
        // ProcessStreams subtracts the fill from the frame size in unsigned arithmetic, so a
        // larger fill would wrap around to a huge request.
        stream.fill = std::min(stream.fill, size - 1);
        // The levels start again only when the columns change.
        if (stream.smoothed.size() != w || stream.levels.size() != w)
        {
            stream.smoothed.assign(w, 0.0f);
            stream.levels.assign(w, kNothingDb);
            stream.hasData = false;
        }
    }

    const float nyquist = sampleRate * 0.5f;
    mBinWidth = nyquist / static_cast<float>(mBinCount);
    // Keeps the axis at least one bin below Nyquist: at 44.1 kHz with 16384 samples a bin is 2.69
    // Hz wide, so the limit is 22050 - 3 = 22047 Hz.
    const float nyquistEff = nyquist - std::ceil(mBinWidth);
    const float fmax = std::min(mSettings.maxFrequency, nyquistEff);
    const float fmin = std::min(mSettings.minFrequency, fmax);
    // The layouts divide by w - 1 and by the width of the range, so they need two columns and a
    // range that is not empty. Passing this test also means that fmin is the configured minimum,
    // hence at least 1 Hz.
    if (mColumns >= 2 && fmax > fmin)
    {
        LayOutColumns(fmin, fmax, nyquistEff);
        LayOutGrid(fmin, fmax);
    }
    else
    {
        mGrid.clear();
        mLabels.clear();
    }
}

void SpectrumAnalysis::LayOutColumns(float fmin, float fmax, float nyquistEff)
{
    const int w = mColumns;
    const bool logAxis = mSettings.logAxis;
    if (logAxis)
    {
        // Centres grow by a constant factor: 10 to 1000 Hz over 3 columns gives a ratio of 10 and
        // centres at 10, 100 and 1000.
        const float ratio =
            std::pow(10.0f, (std::log10(fmax) - std::log10(fmin)) / static_cast<float>(w - 1));
        mCentres[0] = std::pow(10.0f, std::log10(fmin));
        for (int i = 1; i < w; ++i)
            mCentres[static_cast<std::size_t>(i)] = mCentres[static_cast<std::size_t>(i - 1)] * ratio;
    }
    else
        for (int i = 0; i < w; ++i)
            mCentres[static_cast<std::size_t>(i)] =
                fmin + static_cast<float>(i) * (fmax - fmin) / static_cast<float>(w - 1);

    const float span = 0.30103f * FastLog2(fmax / fmin);
    float step = 0.0f;
    float h = 1.0f;
    float lo = 0.0f;
    float hi = 0.0f;
    if (logAxis)
    {
        // The outer edges lie half a step beyond the end centres. For 10 to 1000 Hz and 3 columns
        // the step is about 0.667 decades and h about 2.15, so the edges run from 4.64 to 2154 Hz.
        step = span / static_cast<float>(w);
        h = std::pow(10.0f, step / 2.0f);
        lo = fmin / h;
        hi = h * fmax;
    }
    else
    {
        step = (fmax - fmin) / static_cast<float>(w - 1);
        lo = fmin - step / 2.0f;
        hi = fmax + step / 2.0f;
    }
    std::size_t start = 0;
    std::size_t count = static_cast<std::size_t>(w) + 1;
    // Only a linear axis gets here, as fmin / h is positive. The first edge is pinned to 0 and the
    // even spacing starts at the second: with fmin 1 and a step of 200, lo moves from -99 to 101.
    if (lo < 0.0f)
    {
        mEdges[0] = 0.0f;
        start = 1;
        count = static_cast<std::size_t>(w);
        if (!logAxis)
            lo = fmin + step / 2.0f;
    }
    // Likewise the last edge is pinned to the limit, and the spaced edges end one position
    // earlier.
    if (hi > nyquistEff)
    {
        hi = logAxis ? fmax / h : fmax - step / 2.0f;
        mEdges[static_cast<std::size_t>(w)] = nyquistEff;
        --count;
    }
    // Two linear columns with both ends pinned leave a single edge in the middle; the spacing
    // below would divide by count - 1 = 0.
    if (count == 1)
        mEdges[start] = lo;
    else if (logAxis)
    {
        const float ratio =
            std::pow(10.0f, (std::log10(hi) - std::log10(lo)) / static_cast<float>(count - 1));
        mEdges[start] = std::pow(10.0f, std::log10(lo));
        for (std::size_t j = 1; j < count; ++j)
            mEdges[start + j] = mEdges[start + j - 1] * ratio;
    }
    else
        for (std::size_t j = 0; j < count; ++j)
            mEdges[start + j] = lo + static_cast<float>(j) * (hi - lo) / static_cast<float>(count - 1);

    // The gain is linear, since it multiplies magnitudes: 6 dB per octave with a centre of 1 kHz
    // gives 10^0.3, about 2, at 2 kHz. Without a tilt the gains stay at the 1 set by
    // PrepareAnalysis.
    if (mSettings.tiltDbPerOctave != 0.0f)
        for (int i = 0; i < w; ++i)
            mTiltGains[static_cast<std::size_t>(i)] = std::pow(
                10.0f, mSettings.tiltDbPerOctave * 0.05f *
                           std::log2(mCentres[static_cast<std::size_t>(i)] / mSettings.tiltCentreFrequency));
}

void SpectrumAnalysis::LayOutGrid(float fmin, float fmax)
{
    const float w = static_cast<float>(mColumns);
    mGrid.clear();
    mLabels.clear();
    if (mSettings.logAxis)
    {
        const int gridCount = 27 - static_cast<int>(std::ceil(0.1f * fmin - 1.0f)) +
                              static_cast<int>(std::floor(0.0001f * fmax - 1.0f));
        const float denominator = FastLog2(fmax / fmin);
        auto x = [&](float f) { return (w - 1.0f) * (FastLog2(f) + FastLog2(1.0f / fmin)) / denominator; };
        long long f = 10 * static_cast<long long>(std::ceil(0.1f * fmin + 0.000001f));
        long long step = 10;
        long long decade = 100;
        for (int i = 0; i < gridCount; ++i)
        {
            // After 90 comes 100, which reaches the decade, so the line goes to 200 and the step
            // to 100. The decade itself is left to the labels below.
            if (f >= decade)
            {
                f = 2 * decade;
                step *= 10;
                decade *= 10;
            }
            const long long quotient = f / step;
            mGrid.push_back({x(static_cast<float>(f)), quotient == 8 || quotient == 9});
            f += step;
        }
        for (const long long label : {100LL, 1000LL, 10000LL})
            mLabels.push_back({x(static_cast<float>(label)), label <= 999
                                                                 ? std::to_string(label) + "Hz"
                                                                 : std::to_string(label / 1000) + "kHz"});
        return;
    }
    // One line per kHz, with multiples of 5 kHz left to the labels: 1 to 22050 Hz gives g = 22, 4
    // labels (5, 10, 15 and 20 kHz) and 18 plain lines.
    const int g = static_cast<int>(std::floor(0.001f * fmax) - std::floor(0.001f * fmin));
    const int labelCount = static_cast<int>(std::floor(0.2f * static_cast<float>(g)));
    const int gridCount = g - labelCount;
    auto x = [&](float f) { return (f - fmin) * w / (fmax - fmin); };
    float f = 1000.0f;
    for (int i = 0; i < gridCount; ++i)
    {
        mGrid.push_back({x(f), false});
        const float next = f + 1000.0f;
        f = std::fmod(0.001f * next, 5.0f) < 0.5f ? f + 2000.0f : next;
    }
    for (int i = 1; i <= labelCount; ++i)
        mLabels.push_back({x(5000.0f * static_cast<float>(i)), std::to_string(5 * i) + "kHz"});
}

float SpectrumAnalysis::ColumnValue(int column) const
{
    const float bw = mBinWidth;
    // Clamping to one bin below the top keeps the reads at i0 + 1 and i1 + 1 inside mMagnitudes,
    // which has mBinCount + 1 entries.
    const auto last = static_cast<float>(mBinCount) - 1.0f;
    const float e0 = std::clamp(mEdges[static_cast<std::size_t>(column)] / bw, 0.0f, last);
    const float e1 = std::clamp(mEdges[static_cast<std::size_t>(column) + 1] / bw, 0.0f, last);
    const auto i0 = static_cast<std::size_t>(e0);
    const auto i1 = static_cast<std::size_t>(e1);
    const float* mag = mMagnitudes.data();
    const float p = mag[i0] + (mag[i0 + 1] - mag[i0]) * (e0 - static_cast<float>(i0));
    const float q = mag[i1] + (mag[i1 + 1] - mag[i1]) * (e1 - static_cast<float>(i1));
    // The column shows its loudest point, so a narrow peak survives in a wide column. Edges at
    // bins 4.25 and 6.5 compare the two interpolated values with bins 5 and 6; a column inside one
    // bin uses the interpolated values alone.
    float value = std::max(p, q);
    for (std::size_t i = i0 + 1; i <= i1; ++i)
        value = std::max(value, mag[i]);
    if (mSettings.tiltDbPerOctave != 0.0f)
        value *= mTiltGains[static_cast<std::size_t>(column)];
    return value;
}

void SpectrumAnalysis::AnalyseFrame(Stream& stream)
{
    const std::size_t n = mFftSize;
    float* frame = stream.frame.data();
    // The overlap has to be saved before the window is multiplied into the frame in place, or the
    // next frame would start with samples already windowed.
    std::copy(frame + mHop, frame + n, mOverlap.begin());
    float sum = 0.0f;
    for (std::size_t i = 0; i < n; ++i)
    {
        frame[i] *= mWindow[i];
        sum += frame[i];
    }
    const auto w = static_cast<std::size_t>(mColumns);
    if (stream.enabled && mColumns >= 2)
    {
        const float c = mSmoothing;
        if (sum != 0.0f)
        {
            mFftInput.CopyFrom(frame, n, 0);
            mFft.Forward(mFftInput.Data(), mFftOutput.Data());
            const float* spectrum = mFftOutput.Data();
            for (std::size_t k = 0; k <= mBinCount; ++k)
                mMagnitudes[k] =
                    std::sqrt(spectrum[2 * k] * spectrum[2 * k] + spectrum[2 * k + 1] * spectrum[2 * k + 1]);
            // A full-scale sine on a bin has a magnitude near N / 4 after the window; 2 / (N / 2)
            // = 4 / N brings it to 1, that is 0 dB.
            const float a = mWindowGain / static_cast<float>(mBinCount);
            for (std::size_t j = 0; j < w; ++j)
            {
                const float v = ColumnValue(static_cast<int>(j)) * a;
                stream.smoothed[j] += c * (v - stream.smoothed[j]);
                stream.levels[j] = DecibelsOf(stream.smoothed[j]);
            }
            stream.hasData = true;
        }
        else
        {
            // Silence needs no transform: this is the same smoothing with a new value of 0. The
            // stream has data until no column is above kNothingDb.
            bool any = false;
            for (std::size_t j = 0; j < w; ++j)
            {
                stream.smoothed[j] *= 1.0f - c;
                stream.levels[j] = DecibelsOf(stream.smoothed[j]);
                any = any || stream.levels[j] > kNothingDb;
            }
            stream.hasData = any;
        }
    }
    // The saved tail becomes the start of the next frame, and new samples are appended after it.
    std::copy(mOverlap.begin(), mOverlap.end(), frame);
    stream.fill -= mHop;
}

bool SpectrumAnalysis::ProcessStreams()
{
    if (mFftSize < 2)
        return false;
    bool completed = false;
    for (Stream& stream : mStreams)
    {
        if (stream.source == nullptr)
            continue;
        for (;;)
        {
            // Never 0, because the hop is at least 1 and each analysis lowers the fill by it. A
            // backlog is worked off frame by frame until the source delivers less than asked for.
            const std::size_t wanted = mFftSize - stream.fill;
            const std::size_t got = stream.source->Pop(stream.frame.data() + stream.fill, wanted);
            stream.fill += got;
            if (stream.fill < mFftSize)
                break;
            AnalyseFrame(stream);
            completed = true;
        }
    }
    return completed;
}

} // namespace Velkaro::JuceVelkaroLib
