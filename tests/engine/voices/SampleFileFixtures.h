#pragma once

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempRoot.h"
#include "tests/support/WaitUntil.h"

namespace voices_test
{

// A fresh private folder standing for every special folder (TAVORIN_ROOT),
// removed with its contents at the end of the scope.
class ScopedTestRoot : public Velkaro::Testing::TempRoot
{
public:
    ScopedTestRoot() : TempRoot("tavorin-voices"), mPath(GetPath().string()) {}

    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
};

// One loop of the optional sampler chunk.
struct WavLoop
{
    std::uint32_t start = 0;
    std::uint32_t end = 0;
};

// A RIFF/WAVE writer of our own, so the fixtures do not come from the code
// under test: 32-bit float (format 3) or 16-bit PCM (format 1) frames,
// interleaved, and an optional sampler chunk ("smpl") with a root note and
// forward loops.
struct WavSpec
{
    int channels = 1;
    int rate = 44100;
    bool floatFormat = true;
    std::vector<float> interleaved;
    std::optional<int> rootNote; // writes a sampler chunk when set
    std::vector<WavLoop> loops;
};

// A 16-bit pulse of frames frames at 48 kHz, a quarter of each 200-frame
// period up and the rest down, on every one of channels channels.
inline WavSpec PulseSpec(int channels, int frames)
{
    WavSpec spec;
    spec.channels = channels;
    spec.rate = 48000;
    spec.floatFormat = false;
    for (int frame = 0; frame < frames; ++frame)
        for (int channel = 0; channel < channels; ++channel)
            spec.interleaved.push_back((frame % 200) < 50 ? 0.5f : -0.5f);
    return spec;
}

inline void PutU32(std::vector<unsigned char>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
inline void PutU16(std::vector<unsigned char>& out, std::uint16_t v)
{
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}
inline void PutTag(std::vector<unsigned char>& out, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(tag[i]));
}
inline void PutBytes(std::vector<unsigned char>& out, const std::vector<unsigned char>& bytes)
{
    for (unsigned char b : bytes)
        out.push_back(b);
}

inline std::vector<unsigned char> MakeWav(const WavSpec& spec)
{
    const int bytesPerSample = spec.floatFormat ? 4 : 2;
    std::vector<unsigned char> fmt;
    PutU16(fmt, spec.floatFormat ? 3 : 1);
    PutU16(fmt, static_cast<std::uint16_t>(spec.channels));
    PutU32(fmt, static_cast<std::uint32_t>(spec.rate));
    PutU32(fmt, static_cast<std::uint32_t>(spec.rate * spec.channels * bytesPerSample));
    PutU16(fmt, static_cast<std::uint16_t>(spec.channels * bytesPerSample));
    PutU16(fmt, static_cast<std::uint16_t>(8 * bytesPerSample));

    std::vector<unsigned char> data;
    for (float x : spec.interleaved)
    {
        if (spec.floatFormat)
        {
            std::uint32_t bits = 0;
            std::memcpy(&bits, &x, 4);
            PutU32(data, bits);
        }
        else
        {
            PutU16(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(x * 32768.0f)));
        }
    }

    std::vector<unsigned char> body;
    PutTag(body, "WAVE");
    PutTag(body, "fmt ");
    PutU32(body, static_cast<std::uint32_t>(fmt.size()));
    PutBytes(body, fmt);
    if (spec.floatFormat)
    {
        // Non-PCM formats carry a fact chunk with the frame count.
        PutTag(body, "fact");
        PutU32(body, 4);
        PutU32(body,
               static_cast<std::uint32_t>(spec.interleaved.size() / static_cast<std::size_t>(spec.channels)));
    }
    PutTag(body, "data");
    PutU32(body, static_cast<std::uint32_t>(data.size()));
    PutBytes(body, data);
    if (spec.rootNote)
    {
        PutTag(body, "smpl");
        PutU32(body, static_cast<std::uint32_t>(36 + 24 * spec.loops.size()));
        PutU32(body, 0);                                                  // manufacturer
        PutU32(body, 0);                                                  // product
        PutU32(body, static_cast<std::uint32_t>(1000000000 / spec.rate)); // sample period, ns
        PutU32(body, static_cast<std::uint32_t>(*spec.rootNote));
        PutU32(body, 0); // pitch fraction
        PutU32(body, 0); // SMPTE format
        PutU32(body, 0); // SMPTE offset
        PutU32(body, static_cast<std::uint32_t>(spec.loops.size()));
        PutU32(body, 0); // sampler data
        for (std::size_t i = 0; i < spec.loops.size(); ++i)
        {
            PutU32(body, static_cast<std::uint32_t>(i)); // cue id
            PutU32(body, 0);                             // forward
            PutU32(body, spec.loops[i].start);
            PutU32(body, spec.loops[i].end);
            PutU32(body, 0); // fraction
            PutU32(body, 0); // endless
        }
    }

    std::vector<unsigned char> file;
    PutTag(file, "RIFF");
    PutU32(file, static_cast<std::uint32_t>(body.size()));
    PutBytes(file, body);
    return file;
}

inline void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A mono file at `rate`: a quarter second of `lowHz`, then a quarter second
// an octave higher.
inline WavSpec TwoToneSpec(double rate, double lowHz)
{
    WavSpec spec;
    spec.rate = static_cast<int>(rate);
    const std::size_t half = static_cast<std::size_t>(0.25 * rate);
    for (std::size_t i = 0; i < 2 * half; ++i)
    {
        const double hz = i < half ? lowHz : 2.0 * lowHz;
        spec.interleaved.push_back(
            0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate)));
    }
    return spec;
}

inline void WriteWav(const std::string& path, const WavSpec& spec)
{
    WriteBytes(path, MakeWav(spec));
}

// A 42-byte FLAC file: the signature and a stream-information block that
// claims totalFrames 16-bit frames, and not one frame of audio after it.
inline std::vector<unsigned char> MakeHeaderOnlyFlac(std::uint32_t rate, int channels,
                                                     std::uint64_t totalFrames)
{
    std::vector<unsigned char> file;
    file.reserve(42);
    PutTag(file, "fLaC");
    // The last metadata block, of type 0 and 34 bytes; blocks of 4096 frames,
    // frame sizes unknown.
    for (unsigned char byte : {0x80, 0x00, 0x00, 34, 0x10, 0x00, 0x10, 0x00, 0, 0, 0, 0, 0, 0})
        file.push_back(byte);
    const std::uint64_t packed = (static_cast<std::uint64_t>(rate) << 44) |
                                 (static_cast<std::uint64_t>(channels - 1) << 41) |
                                 (std::uint64_t{15} << 36) | (totalFrames & 0xFFFFFFFFFull);
    for (int shift = 56; shift >= 0; shift -= 8)
        file.push_back(static_cast<unsigned char>(packed >> shift));
    file.resize(42, 0); // no checksum
    return file;
}

// frames of a ramp, distinct per channel: channel c of frame i is
// (i % 1000) / 1000 × (c ? −1 : 1) × 0.5, exact in 32-bit float files.
inline std::vector<float> Ramp(int frames, int channels)
{
    std::vector<float> out;
    out.reserve(static_cast<std::size_t>(frames * channels));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out.push_back(static_cast<float>(i % 1000) / 1000.0f * (c % 2 ? -0.5f : 0.5f) + 0.01f * c);
    return out;
}

// A mono 44.1 kHz sine of `seconds` at `hz` written to `path`.
inline void WriteSineWav(const std::string& path, double hz, float amplitude, double seconds)
{
    WavSpec spec;
    spec.rate = 44100;
    const auto frames = static_cast<std::size_t>(seconds * spec.rate);
    spec.interleaved.reserve(frames);
    for (std::size_t i = 0; i < frames; ++i)
        spec.interleaved.push_back(amplitude *
                                   static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * i / spec.rate)));
    WriteWav(path, spec);
}

// A mono 48 kHz pulse of a quarter duty, a period of `period` frames at
// +-0.5, `frames` long, written to `path`: a sample of a musician's own,
// unlike any shipped one.
inline void WritePulseWav(const std::string& path, int period, int frames)
{
    WavSpec spec;
    spec.rate = 48000;
    for (int frame = 0; frame < frames; ++frame)
        spec.interleaved.push_back((frame % period) < period / 4 ? 0.5f : -0.5f);
    WriteWav(path, spec);
}

// A one-second mono loop of a bright tone at 44.1 kHz, root A3: eight
// harmonics of 220.5 Hz, a whole number of periods, so the loop point is
// seamless. Full-load renders and benchmarks play it on every voice.
inline void WriteBrightToneLoop(const std::string& path, double amplitude)
{
    WavSpec spec;
    spec.rootNote = 57;
    spec.loops.push_back({0, 44099});
    for (int i = 0; i < 44100; ++i)
    {
        double s = 0.0;
        for (int h = 1; h <= 8; ++h)
            s += std::sin(2.0 * std::numbers::pi * 220.5 * h * i / 44100.0) / h;
        spec.interleaved.push_back(static_cast<float>(amplitude * s));
    }
    WriteWav(path, spec);
}

// A raw file as the bank importer writes it: 4 bytes, the length field,
// 12 bytes, then the payload. The bytes around the length are not read.
inline std::vector<unsigned char> RawFile(std::uint32_t length, const std::vector<unsigned char>& payload)
{
    std::vector<unsigned char> file(4, 0x5A);
    for (int i = 0; i < 4; ++i)
        file.push_back(static_cast<unsigned char>(length >> (8 * i)));
    file.insert(file.end(), 12, 0xA5);
    file.insert(file.end(), payload.begin(), payload.end());
    return file;
}

// A tone in the machine's byte format: sign bit, segment and step from a
// sine at 440 Hz over the machine's rate.
inline std::vector<unsigned char> TonePayload(std::size_t count)
{
    std::vector<unsigned char> bytes(count);
    for (std::size_t n = 0; n < count; ++n)
    {
        const double x = std::sin(2.0 * 3.141592653589793 * 440.0 * n / 27778.0);
        const auto level = static_cast<unsigned>(std::fabs(x) * 100.0); // 0..100 of the 0..127 range
        bytes[n] = static_cast<unsigned char>((x < 0.0 ? 0x80u : 0u) | std::min(level, 127u));
    }
    return bytes;
}

// Hands a file to a zone's "SamplePath" data parameter.
template <class TZone> bool SendSamplePath(TZone& zone, const std::string& path)
{
    auto length = static_cast<std::uint32_t>(path.size());
    return zone.SetSamplePathData(path.data(), &length);
}

// Runs block() until the zone has taken its sample (it is no longer
// silent): the loader threads work meanwhile.
template <class TZone, class Block> bool WaitUntilSampleTaken(TZone& zone, Block&& block)
{
    return Velkaro::Testing::WaitUntil(
        [&]
        {
            block();
            return !zone.IsSilent();
        });
}

} // namespace voices_test
