#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include "engine/voices/ZamSampleData.h"
#include "sndfile/MachineSampleCodec.h"

namespace
{

using Velkaro::engine::MachineSampleCodec;
using Velkaro::engine::ZamRawSampleData;
using Velkaro::engine::ZamSampleData;
using Velkaro::simd::AlignedFloatVector;

// The companding law written the way the telephone standard states it:
// magnitude = ((2·step + 33) << segment) − 33, on a full scale of 8031.
double StandardLevel(std::uint8_t byte)
{
    const int segment = (byte >> 4) & 7;
    const int step = byte & 15;
    const int level = ((2 * step + 33) << segment) - 33;
    return ((byte & 0x80) ? -level : level) / 8031.0;
}

TEST(MachineSampleCodec, EveryByteExpandsToTheStandardLevel)
{
    for (int byte = 0; byte < 256; ++byte)
        EXPECT_NEAR(MachineSampleCodec::ExpandByte(static_cast<std::uint8_t>(byte)),
                    StandardLevel(static_cast<std::uint8_t>(byte)), 1e-6)
            << "byte " << byte;
}

struct ExpandCase
{
    std::uint8_t byte;
    double level; // out of 8031
};

TEST(MachineSampleCodec, NamedBytesExpandToTheirLevels)
{
    const ExpandCase cases[] = {{0x00, 0}, {0x0F, 30}, {0x25, 139}, {0x7F, 8031}, {0x8F, -30}, {0xA5, -139}};
    for (const ExpandCase& c : cases)
        EXPECT_NEAR(MachineSampleCodec::ExpandByte(c.byte), c.level / 8031.0, 1e-6) << int(c.byte);
}

struct QuantizeCase
{
    float sample;
    std::uint8_t byte;
};

TEST(MachineSampleCodec, QuantiserTruncatesTowardsZeroAndSaturates)
{
    const QuantizeCase cases[] = {
        {0.0f, 0x00},
        {33.0f / 8031.0f, 0x10},  // exactly the first threshold: segment 1, step 0
        {32.9f / 8031.0f, 0x0F},  // just below: segment 0, step 15 (level 30)
        {31.9f / 8031.0f, 0x0F},  // between levels 30 and 32 goes down to 30
        {140.0f / 8031.0f, 0x25}, // 99 + 5 × 8 = 139 ≤ 140 < 147
        {-140.0f / 8031.0f, 0xA5},
        {1.0f, 0x7F},
        {3.5f, 0x7F},
        {-1.0f, 0xFF},
        {-12.0f, 0xFF},
        // Once cast to an unsigned integer unchecked: undefined behaviour.
        {std::numeric_limits<float>::quiet_NaN(), 0x00},
        {std::numeric_limits<float>::infinity(), 0x7F},
        {-std::numeric_limits<float>::infinity(), 0xFF},
        {3e38f, 0x7F},
    };
    for (const QuantizeCase& c : cases)
        EXPECT_EQ(MachineSampleCodec::QuantizeSample(c.sample), c.byte) << c.sample;
}

TEST(MachineSampleCodec, QuantiserPicksTheLargestLevelNotAboveTheInput)
{
    for (int i = -4000; i <= 4000; ++i)
    {
        const float x = static_cast<float>(i) / 4000.0f;
        const std::uint8_t byte = MachineSampleCodec::QuantizeSample(x);
        const double level = StandardLevel(byte);
        EXPECT_LE(std::fabs(level), std::fabs(x) + 1e-6) << x;
        // The next level up would already exceed the input.
        const int magnitude = byte & 0x7F;
        if (magnitude < 0x7F)
        {
            EXPECT_GT(StandardLevel(static_cast<std::uint8_t>(magnitude + 1)), std::fabs(x) - 1e-6) << x;
        }
        if (x != 0.0f)
        {
            EXPECT_EQ(byte & 0x80, x < 0 ? 0x80 : 0) << x;
        }
    }
}

// Amplitude of one frequency over a stretch of a signal (correlation with
// sine and cosine over whole periods).
double Amplitude(const float* samples, std::size_t count, double frequency, double rate)
{
    double s = 0;
    double c = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        const double phase = 2 * std::numbers::pi * frequency * static_cast<double>(i) / rate;
        s += samples[i] * std::sin(phase);
        c += samples[i] * std::cos(phase);
    }
    return 2 * std::hypot(s, c) / static_cast<double>(count);
}

AlignedFloatVector Sine(double frequency, double amplitude, double rate, std::size_t count)
{
    AlignedFloatVector out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * frequency * i / rate));
    return out;
}

Velkaro::dsp::SampleDescription NoInstrument()
{
    return {};
}

// The converter's filters as transfer functions, evaluated on the unit
// circle: pre-emphasis at 96 kHz, then high-pass and de-emphasis at the
// machine rate, with the encoder and decoder gains. The resamplers are flat
// in this band.
double ModelGainDb(double frequency)
{
    using C = std::complex<double>;
    const C z96 = std::polar(1.0, -2 * std::numbers::pi * frequency / 96000.0);
    const double a = 0.63829815;
    const double p = 0.27659634;
    const C pre = (a + 0.0048977882) + (p * a - a) * z96 / (1.0 - p * z96);
    const C zm = std::polar(1.0, -2 * std::numbers::pi * frequency / 27778.0);
    const C highPass = 0.9910332 * (1.0 - zm) / (1.0 - 0.98206633 * zm);
    const C lowPass = 0.0022568239 * (1.0 + zm) / (1.0 - 0.99548638 * zm);
    return 20 * std::log10(std::abs(3.2359366 * 258.91144 * pre * highPass * lowPass));
}

class CodecResponse : public ::testing::TestWithParam<double>
{
};

TEST_P(CodecResponse, EncodeDecodeGainFollowsTheConverterModel)
{
    const double frequency = GetParam();
    const double amplitude = 0.25;
    const ZamSampleData record(Sine(frequency, amplitude, 44100, 44100), NoInstrument(), 44100.0f);
    ASSERT_GT(record.mNumFrames, 40000u);
    // Measure away from the fade-in and the filters' settling.
    const std::size_t start = 9600;
    const std::size_t length = 28800; // 0.6 s at 48 kHz: whole periods of every case
    const double measured = Amplitude(record.mChannels[0].data() + start, length, frequency, 48000.0);
    // The 8-bit quantiser truncates towards zero, which costs a few tenths
    // of a dB on top of the filters.
    EXPECT_NEAR(20 * std::log10(measured / amplitude), ModelGainDb(frequency), 0.6) << frequency << " Hz";
}

INSTANTIATE_TEST_SUITE_P(MachineSampleCodec, CodecResponse, ::testing::Values(100.0, 1000.0, 4000.0, 8000.0));

TEST(MachineSampleCodec, ConverterModelIsNearUnityInTheMidBandAndDarkensTheTop)
{
    EXPECT_NEAR(ModelGainDb(1000), -0.2, 0.15);
    EXPECT_NEAR(ModelGainDb(8000), -4.0, 0.3);
    EXPECT_NEAR(ModelGainDb(12000), -12.0, 0.5);
}

TEST(MachineSampleCodec, OneSecondAt44100GivesTheMachineAndOutputLengths)
{
    const ZamSampleData record(Sine(440, 0.5, 44100, 44100), NoInstrument(), 44100.0f);
    EXPECT_EQ(record.mNumChannels, 1);
    EXPECT_EQ(record.mSampleRate, 48000.0f);
    EXPECT_EQ(record.mNumFramesAtMachineRate, 27786u);
    EXPECT_EQ(record.mChannels[0].size(), 48008u);
    EXPECT_NEAR(static_cast<double>(record.mNumFrames), 48000.0, 16.0);
    EXPECT_TRUE(record.mChannels[1].empty());
    EXPECT_LT(std::fabs(record.mChannels[0][0]), 1e-3f); // the decoder fades in from silence
}

TEST(MachineSampleCodec, StereoRecordHasTwoEquallyLongChannels)
{
    const ZamSampleData record(Sine(440, 0.5, 48000, 24000), Sine(660, 0.5, 48000, 24000), NoInstrument(),
                               48000.0f);
    EXPECT_EQ(record.mNumChannels, 2);
    EXPECT_NEAR(static_cast<double>(record.mNumFrames), 24000.0, 16.0);
    EXPECT_GE(record.mChannels[1].size(), record.mNumFrames);
    EXPECT_GE(record.mChannels[0].size(), record.mNumFrames);
    EXPECT_GT(Amplitude(record.mChannels[1].data() + 4800, 9600, 660, 48000), 0.3);
}

TEST(MachineSampleCodec, EmptySourceGivesARecordWithoutFrames)
{
    const ZamSampleData mono(AlignedFloatVector{}, NoInstrument(), 44100.0f);
    EXPECT_EQ(mono.mNumFrames, 0u);
    const ZamRawSampleData raw(0, nullptr, NoInstrument(), 27778.0f);
    EXPECT_EQ(raw.mNumFrames, 0u);
}

// The dither comes from the source's own frames, never the clock: a sample
// converts to the same bits in every instance and every run (a restored
// project sounds as it was saved), and another source dithers differently.
TEST(MachineSampleCodec, DitherFollowsTheSourceNotTheClock)
{
    const AlignedFloatVector source = Sine(440, 0.001, 44100, 4410); // near the dither level
    const ZamSampleData first(source, NoInstrument(), 44100.0f);
    const ZamSampleData second(source, NoInstrument(), 44100.0f);
    ASSERT_EQ(first.mNumFrames, second.mNumFrames);
    EXPECT_EQ(first.mChannels[0], second.mChannels[0]);
    EXPECT_EQ(first.mCodec.GetDitherState(), second.mCodec.GetDitherState());

    AlignedFloatVector nudged = source;
    nudged[100] += 1e-6f;
    const ZamSampleData other(nudged, NoInstrument(), 44100.0f);
    EXPECT_NE(other.mCodec.GetDitherState(), first.mCodec.GetDitherState());

    const ZamSampleData stereoA(source, nudged, NoInstrument(), 44100.0f);
    const ZamSampleData stereoB(source, nudged, NoInstrument(), 44100.0f);
    EXPECT_EQ(stereoA.mChannels[0], stereoB.mChannels[0]);
    EXPECT_EQ(stereoA.mChannels[1], stereoB.mChannels[1]);
}

TEST(MachineSampleCodec, SameSeedEncodesTheSameBytes)
{
    const AlignedFloatVector source = Sine(440, 0.3, 44100, 4410);
    std::vector<std::uint8_t> a(4000);
    std::vector<std::uint8_t> b(4000);
    MachineSampleCodec first(77);
    MachineSampleCodec second(77);
    const int na = first.Encode(source.data(), 4410, a.data(), 4000, 44100.0f);
    const int nb = second.Encode(source.data(), 4410, b.data(), 4000, 44100.0f);
    ASSERT_GT(na, 2700);
    EXPECT_EQ(na, nb);
    EXPECT_EQ(a, b);
    EXPECT_EQ(first.GetDitherState(), second.GetDitherState());
}

// NaN, infinities and huge floats from a float file once reached the
// quantiser as NaN; they must encode exactly like silence and full scale.
TEST(MachineSampleCodec, NonFiniteSamplesEncodeAsSilenceAndFullScale)
{
    const float inf = std::numeric_limits<float>::infinity();
    AlignedFloatVector odd = Sine(440, 0.3, 44100, 4410);
    AlignedFloatVector clean = odd;
    const struct
    {
        std::size_t index;
        float odd;
        float clean;
    } replaced[] = {{100, std::numeric_limits<float>::quiet_NaN(), 0.0f},
                    {900, inf, 1.0f},
                    {901, -inf, -1.0f},
                    {2000, 3e38f, 1.0f},
                    {3000, -3e38f, -1.0f}};
    for (const auto& r : replaced)
    {
        odd[r.index] = r.odd;
        clean[r.index] = r.clean;
    }
    std::vector<std::uint8_t> oddBytes(4000);
    std::vector<std::uint8_t> cleanBytes(4000);
    MachineSampleCodec first(9);
    MachineSampleCodec second(9);
    const int n = first.Encode(odd.data(), 4410, oddBytes.data(), 4000, 44100.0f);
    ASSERT_GT(n, 2700);
    ASSERT_EQ(second.Encode(clean.data(), 4410, cleanBytes.data(), 4000, 44100.0f), n);
    EXPECT_EQ(oddBytes, cleanBytes);

    const ZamSampleData record(odd, NoInstrument(), 44100.0f);
    ASSERT_GT(record.mNumFrames, 0u);
    for (std::size_t i = 0; i < record.mNumFrames; ++i)
        ASSERT_TRUE(std::isfinite(record.mChannels[0][i])) << i;
}

TEST(MachineSampleCodec, TooSmallCapacitiesAreRefusedOrRespected)
{
    const AlignedFloatVector source = Sine(440, 0.3, 44100, 4410);
    std::vector<std::uint8_t> bytes(4000);
    MachineSampleCodec codec(5);
    EXPECT_EQ(codec.Encode(source.data(), 4410, bytes.data(), 100, 44100.0f), -1);
    const int n = codec.Encode(source.data(), 4410, bytes.data(), 4000, 44100.0f);
    ASSERT_GT(n, 0);
    // A short output capacity is never written past.
    std::vector<float> out(104, 7.0f);
    const int decoded = codec.Decode(bytes.data(), n, out.data(), 100);
    EXPECT_TRUE(decoded == -1 || decoded == 100) << decoded;
    for (std::size_t i = 100; i < out.size(); ++i)
        EXPECT_EQ(out[i], 7.0f);
    EXPECT_EQ(codec.Decode(bytes.data(), 0, out.data(), 100), 0);
    EXPECT_EQ(codec.Encode(source.data(), 0, bytes.data(), 4000, 44100.0f), 0);

    // One byte short of the encoded length is refused, the exact length is
    // enough.
    std::vector<std::uint8_t> exact(static_cast<std::size_t>(n) + 4, 0xEEu);
    EXPECT_EQ(MachineSampleCodec(5).Encode(source.data(), 4410, exact.data(), n - 1, 44100.0f), -1);
    EXPECT_EQ(exact[static_cast<std::size_t>(n) - 1], 0xEEu);
    EXPECT_EQ(MachineSampleCodec(5).Encode(source.data(), 4410, exact.data(), n, 44100.0f), n);
    // A missing input with samples to read is refused.
    EXPECT_EQ(codec.Decode(nullptr, n, out.data(), 100), -1);
    EXPECT_EQ(codec.Encode(nullptr, 4410, bytes.data(), 4000, 44100.0f), -1);
}

TEST(MachineSampleCodec, RawBytesDecodeToTheOutputRate)
{
    std::vector<std::uint8_t> bytes(27778);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = MachineSampleCodec::QuantizeSample(
            static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 500 * i / 27778.0)));
    const ZamRawSampleData record(static_cast<std::uint32_t>(bytes.size()), bytes.data(), NoInstrument(),
                                  27778.0f);
    EXPECT_EQ(record.mNumChannels, 1);
    EXPECT_EQ(record.mSampleRate, 48000.0f);
    EXPECT_EQ(record.mChannels[0].size(), 48008u);
    EXPECT_NEAR(static_cast<double>(record.mNumFrames), 48000.0, 16.0);
    // The raw path has no pre-emphasis to undo, so the de-emphasis shows:
    // what comes out is the decoder's own response, clearly non-silent.
    EXPECT_GT(Amplitude(record.mChannels[0].data() + 9600, 28800, 500, 48000), 0.01);
}

// The decoder alone: its output over the expanded bytes, at the tone's
// frequency, is the high-pass, the de-emphasis and the +48.26 dB gain (the
// resampler is flat here). The tone's own bytes are measured after
// expansion, so the quantiser's error is no part of the comparison.
TEST(MachineSampleCodec, DecoderGainIsItsFiltersAndGainOverTheExpandedBytes)
{
    using C = std::complex<double>;
    for (const double frequency : {200.0, 1000.0, 4000.0})
    {
        SCOPED_TRACE(::testing::Message() << frequency << " Hz");
        std::vector<std::uint8_t> bytes(27778);
        std::vector<float> expanded(bytes.size());
        for (std::size_t i = 0; i < bytes.size(); ++i)
        {
            bytes[i] = MachineSampleCodec::QuantizeSample(
                static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * frequency * i / 27778.0)));
            expanded[i] = MachineSampleCodec::ExpandByte(bytes[i]);
        }
        MachineSampleCodec codec(1);
        std::vector<float> out(48008);
        const std::int32_t frames = codec.Decode(bytes.data(), static_cast<std::int32_t>(bytes.size()),
                                                 out.data(), static_cast<std::int32_t>(out.size()));
        ASSERT_GT(frames, 40000);

        const C z = std::polar(1.0, -2 * std::numbers::pi * frequency / 27778.0);
        const C highPass = 0.9910332 * (1.0 - z) / (1.0 - 0.98206633 * z);
        const C lowPass = 0.0022568239 * (1.0 + z) / (1.0 - 0.99548638 * z);
        const double input = Amplitude(expanded.data() + 5556, 16667, frequency, 27778.0);
        const double measured = Amplitude(out.data() + 9600, 28800, frequency, 48000.0);
        EXPECT_NEAR(20 * std::log10(measured / input),
                    20 * std::log10(258.91144 * std::abs(highPass * lowPass)), 0.02);
    }
}

// The encoder alone: a tone from a 96 kHz source comes out of the quantiser
// at the input level x +10.2 dB x the pre-emphasis at its frequency, less
// what truncating a tone of that level costs (measured on an ideal tone of
// the expected level through the same quantiser).
TEST(MachineSampleCodec, EncoderGainIsItsEmphasisAndGainBeforeTheQuantiser)
{
    using C = std::complex<double>;
    const auto quantisedAmplitude = [](double level, double frequency)
    {
        std::vector<float> x(16667);
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = MachineSampleCodec::ExpandByte(MachineSampleCodec::QuantizeSample(
                static_cast<float>(level * std::sin(2 * std::numbers::pi * frequency * i / 27778.0 + 0.3))));
        return Amplitude(x.data(), x.size(), frequency, 27778.0);
    };
    constexpr double kLevel = 0.9;
    for (const double frequency : {300.0, 2000.0, 8000.0})
    {
        SCOPED_TRACE(::testing::Message() << frequency << " Hz");
        const AlignedFloatVector input = Sine(frequency, kLevel, 96000, 96000);
        MachineSampleCodec codec(1);
        std::vector<std::uint8_t> bytes(27800);
        const std::int32_t count =
            codec.Encode(input.data(), static_cast<std::int32_t>(input.size()), bytes.data(),
                         static_cast<std::int32_t>(bytes.size()), 96000.0f);
        ASSERT_GT(count, 27000);
        std::vector<float> expanded(static_cast<std::size_t>(count));
        for (std::size_t i = 0; i < expanded.size(); ++i)
            expanded[i] = MachineSampleCodec::ExpandByte(bytes[i]);

        const C z = std::polar(1.0, -2 * std::numbers::pi * frequency / 96000.0);
        const double a = 0.63829815;
        const double p = 0.27659634;
        const C emphasis = (a + 0.0048977882) + (p * a - a) * z / (1.0 - p * z);
        const double level = kLevel * 3.2359366 * std::abs(emphasis);
        const double measured = Amplitude(expanded.data() + 5556, 16667, frequency, 27778.0);
        EXPECT_NEAR(20 * std::log10(measured / quantisedAmplitude(level, frequency)), 0.0, 0.04)
            << "level " << level;
    }
}

// The decoder fades its first 20 samples in by i / 20: a single click at
// sample 10 comes out at half the level of the same click past the fade
// (the filters and the resampler after the fade are linear).
TEST(MachineSampleCodec, DecoderFadesInOverTwentySamples)
{
    const auto energyOfClickAt = [](std::size_t at)
    {
        std::vector<std::uint8_t> bytes(2000, 0x00);
        bytes[at] = MachineSampleCodec::QuantizeSample(0.5f);
        MachineSampleCodec codec(1);
        std::vector<float> out(3600);
        const std::int32_t frames = codec.Decode(bytes.data(), static_cast<std::int32_t>(bytes.size()),
                                                 out.data(), static_cast<std::int32_t>(out.size()));
        EXPECT_GT(frames, 3000);
        double energy = 0.0;
        for (float v : out)
            energy += static_cast<double>(v) * v;
        return energy;
    };
    const double faded = energyOfClickAt(10);
    const double full = energyOfClickAt(40);
    ASSERT_GT(full, 0.0);
    EXPECT_NEAR(std::sqrt(faded / full), 0.5, 0.03);
    EXPECT_NEAR(std::sqrt(energyOfClickAt(25) / full), 1.0, 0.03);
}

TEST(MachineSampleCodec, DecodedSilenceStaysSilent)
{
    const std::vector<std::uint8_t> bytes(1000, 0x00);
    const ZamRawSampleData record(1000, bytes.data(), NoInstrument(), 27778.0f);
    ASSERT_GT(record.mNumFrames, 1700u);
    for (std::uint64_t i = 0; i < record.mNumFrames; ++i)
        ASSERT_EQ(record.mChannels[0][i], 0.0f);
}

} // namespace
