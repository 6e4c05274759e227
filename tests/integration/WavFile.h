#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace Velkaro::IntegrationTests
{
// A RIFF/WAVE reader of its own, independent of the toolkit that wrote the
// file: PCM 16/24/32-bit and IEEE float 32-bit, plain or extensible headers.
struct SWavFile
{
    int mFormatTag = 0; // 1 PCM, 3 IEEE float (the extensible sub-format's tag when extensible)
    int mChannels = 0;
    int mSampleRate = 0;
    int mBitsPerSample = 0;
    std::vector<std::vector<double>> mSamples; // [channel][frame], full scale 1.0

    size_t GetFrames() const { return mSamples.empty() ? 0 : mSamples.front().size(); }
};

// Throws std::runtime_error naming what is wrong with the file.
SWavFile ReadWavFile(const std::filesystem::path& path);

double Peak(const std::vector<double>& samples, size_t begin, size_t end);
double Rms(const std::vector<double>& samples, size_t begin, size_t end);

// Frequency from the rate of upward zero crossings between begin and end.
double ZeroCrossingFrequency(const std::vector<double>& samples, size_t begin, size_t end, int sampleRate);

// The fundamental between begin and end from the normalised autocorrelation
// (the shortest period of 40 Hz to 4 kHz that repeats nearly as well as the
// best one, so harmonics and octave errors do not pass for the pitch); 0 for
// silence.
double PeriodicFrequency(const std::vector<double>& samples, size_t begin, size_t end, int sampleRate);

// 20 log10 of the RMS between begin and end; -300 for digital silence.
double RmsDecibels(const std::vector<double>& samples, size_t begin, size_t end);
} // namespace Velkaro::IntegrationTests
