/*
 * Reads a WAV file into one vector of doubles per channel and measures level and pitch over
 * stretches of those samples. ReadWavFile walks the chunks, takes the layout from the format chunk
 * and decodes the data chunk through DecodeSample, throwing std::runtime_error on input it cannot
 * use. The measuring functions keep no state and work on one channel, over a half-open range from
 * begin to end in samples. They cut the end to the vector's size and return a fixed value when
 * there is nothing to measure.
 */
#include "WavFile.h"

#include "HostRunner.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace Velkaro::IntegrationTests
{
namespace
{
// Little-endian, so 44 AC 00 00 reads as 44100. Each byte passes through uint8_t first; a signed
// char of 0x80 or more would otherwise spread its sign over the higher bytes.
uint32_t U32(const std::string& b, size_t at)
{
    if (at + 4 > b.size())
        throw std::runtime_error("WAV file truncated");
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

uint16_t U16(const std::string& b, size_t at)
{
    if (at + 2 > b.size())
        throw std::runtime_error("WAV file truncated");
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

// Returns full scale as 1.0. The integer branch does not check the position itself; it relies on
// the caller having verified that the whole chunk lies inside the buffer.
double DecodeSample(const std::string& b, size_t at, int formatTag, int bits)
{
    if (formatTag == 3 && bits == 32)
    {
        const uint32_t raw = U32(b, at);
        float value = 0.0f;
        // Copies the bit pattern; a cast would convert the integer's numeric value instead.
        std::memcpy(&value, &raw, sizeof value);
        return value;
    }
    if (formatTag != 1)
        throw std::runtime_error("unsupported WAV sample format " + std::to_string(formatTag));
    int64_t value = 0;
    const int bytes = bits / 8;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<int64_t>(static_cast<uint8_t>(b[at + static_cast<size_t>(i)])) << (8 * i);
    // The weight of the sign bit, also the full-scale divisor. For 24 bits it is 8388608: FF FF FF
    // reads as 16777215, becomes -1 after subtracting 16777216, and yields about -1.2e-7.
    const int64_t sign = int64_t{1} << (bits - 1);
    if (value & sign)
        value -= sign << 1;
    return static_cast<double>(value) / static_cast<double>(sign);
}
} // namespace

// Returns at the first data chunk, so chunks after it are not looked at, and unknown chunks before
// it are skipped.
SWavFile ReadWavFile(const std::filesystem::path& path)
{
    const std::string b = ReadWholeFile(path);
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0)
        throw std::runtime_error("not a RIFF/WAVE file: " + path.string());

    SWavFile wav;
    bool haveFormat = false;
    size_t pos = 12;
    while (pos + 8 <= b.size())
    {
        const std::string id = b.substr(pos, 4);
        const uint32_t size = U32(b, pos + 4);
        const size_t body = pos + 8;
        // Checked before the body is used, so the decoding loop below can index by the chunk's
        // size.
        if (body + size > b.size())
            throw std::runtime_error("WAV chunk \"" + id + "\" runs past the end of the file");
        if (id == "fmt ")
        {
            wav.mFormatTag = U16(b, body);
            wav.mChannels = U16(b, body + 2);
            wav.mSampleRate = static_cast<int>(U32(b, body + 4));
            wav.mBitsPerSample = U16(b, body + 14);
            if (wav.mFormatTag == 0xFFFE) // extensible: the sub-format GUID starts with the tag
                wav.mFormatTag = U16(b, body + 24);
            haveFormat = true;
        }
        else if (id == "data")
        {
            // The frame size is computed from these fields, and a zero in either would lead to a
            // division by zero below.
            if (!haveFormat || wav.mChannels <= 0 || wav.mBitsPerSample % 8 != 0 || wav.mBitsPerSample == 0)
                throw std::runtime_error("WAV data before a usable format chunk");
            const size_t frameBytes =
                static_cast<size_t>(wav.mChannels) * static_cast<size_t>(wav.mBitsPerSample / 8);
            // Whole frames only; bytes of an incomplete last frame are dropped. In 24-bit stereo a
            // frame is 6 bytes and the second channel starts at byte 3.
            const size_t frames = size / frameBytes;
            wav.mSamples.assign(static_cast<size_t>(wav.mChannels), std::vector<double>(frames));
            for (size_t f = 0; f < frames; ++f)
                for (int c = 0; c < wav.mChannels; ++c)
                    wav.mSamples[static_cast<size_t>(c)][f] = DecodeSample(
                        b, body + f * frameBytes + static_cast<size_t>(c * wav.mBitsPerSample / 8),
                        wav.mFormatTag, wav.mBitsPerSample);
            return wav;
        }
        // Chunks start at even offsets, so a body of 5 bytes is followed by one padding byte that
        // its size does not count.
        pos = body + size + (size & 1);
    }
    throw std::runtime_error("WAV file has no data chunk: " + path.string());
}

double Peak(const std::vector<double>& samples, size_t begin, size_t end)
{
    double peak = 0.0;
    for (size_t i = begin; i < std::min(end, samples.size()); ++i)
        peak = std::max(peak, std::abs(samples[i]));
    return peak;
}

// A full sine of amplitude A gives A / sqrt(2). An empty range gives 0, which a check for silence
// would accept.
double Rms(const std::vector<double>& samples, size_t begin, size_t end)
{
    end = std::min(end, samples.size());
    if (end <= begin)
        return 0.0;
    double sum = 0.0;
    for (size_t i = begin; i < end; ++i)
        sum += samples[i] * samples[i];
    return std::sqrt(sum / static_cast<double>(end - begin));
}

// Counts rising crossings, so it suits a signal that rises through zero once per period; strong
// overtones can add crossings and raise the result.
double ZeroCrossingFrequency(const std::vector<double>& samples, size_t begin, size_t end, int sampleRate)
{
    end = std::min(end, samples.size());
    // Interpolated crossing instants, first to last, so the estimate does not
    // depend on where the window cuts the period.
    double first = -1.0;
    double last = -1.0;
    int crossings = 0;
    for (size_t i = begin + 1; i < end; ++i)
        if (samples[i - 1] < 0.0 && samples[i] >= 0.0)
        {
            // Linear interpolation: -0.1 at sample 10 and 0.3 at sample 11 cross at 10.25. The
            // divisor is above zero, since the first value is negative and the second is not.
            const double t = static_cast<double>(i - 1) + (-samples[i - 1]) / (samples[i] - samples[i - 1]);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    if (crossings < 2)
        return 0.0;
    // n crossings span n - 1 periods: five of them over 400 samples at 48000 Hz make 480 Hz.
    return (crossings - 1) * static_cast<double>(sampleRate) / (last - first);
}

// Finds the shift at which the signal best matches itself, so overtones do not mislead it as they
// can a crossing count. It searches 40 to 4000 Hz, which is lags 12 to 1200 at 48000 Hz, and
// returns 0 when the range is too short or no clear period is found.
double PeriodicFrequency(const std::vector<double>& samples, size_t begin, size_t end, int sampleRate)
{
    end = std::min(end, samples.size());
    const size_t minLag = static_cast<size_t>(sampleRate / 4000);
    const size_t maxLag = static_cast<size_t>(sampleRate / 40);
    if (end <= begin || end - begin <= 2 * maxLag || minLag < 1)
        return 0.0;
    const size_t count = end - begin - maxLag;
    // Holds one lag beyond the search range, so the peak test at maxLag has a right-hand
    // neighbour.
    std::vector<double> correlation(maxLag + 2, 0.0);
    for (size_t lag = minLag; lag <= maxLag + 1; ++lag)
    {
        double product = 0.0;
        double first = 0.0;
        double second = 0.0;
        for (size_t i = begin; i < begin + count; ++i)
        {
            product += samples[i] * samples[i + lag];
            first += samples[i] * samples[i];
            second += samples[i + lag] * samples[i + lag];
        }
        // Dividing by both energies keeps the value between -1 and 1 whatever the level, which
        // lets the fixed thresholds below work for quiet signals too.
        correlation[lag] = first > 0.0 && second > 0.0 ? product / std::sqrt(first * second) : 0.0;
    }
    const double best = *std::max_element(correlation.begin() + static_cast<std::ptrdiff_t>(minLag),
                                          correlation.begin() + static_cast<std::ptrdiff_t>(maxLag) + 1);
    if (best <= 0.5)
        return 0.0;
    // Multiples of the period match almost as well as the period itself: 440 Hz at 48000 Hz peaks
    // near lags 109, 218 and 327. Taking the first peak within 5 percent of the best avoids
    // reporting an octave too low.
    for (size_t lag = minLag + 1; lag <= maxLag; ++lag)
    {
        const double here = correlation[lag];
        if (here < 0.95 * best || here < correlation[lag - 1] || here < correlation[lag + 1])
            continue;
        // Parabolic interpolation of the peak.
        const double left = correlation[lag - 1];
        const double right = correlation[lag + 1];
        const double curve = left - 2.0 * here + right;
        // Neighbours of 0.90 and 0.96 around a peak of 1.00 move it by about 0.21 of a sample
        // towards the larger one. Three equal values have no curve and leave the lag as it is.
        const double offset = curve != 0.0 ? 0.5 * (left - right) / curve : 0.0;
        return static_cast<double>(sampleRate) / (static_cast<double>(lag) + offset);
    }
    return 0.0;
}

// An RMS of 0.1 gives -20 dB. Silence gives -300, a finite floor in place of the minus infinity of
// log10(0), so results can still be compared and subtracted.
double RmsDecibels(const std::vector<double>& samples, size_t begin, size_t end)
{
    const double rms = Rms(samples, begin, end);
    return rms > 0.0 ? 20.0 * std::log10(rms) : -300.0;
}
} // namespace Velkaro::IntegrationTests
